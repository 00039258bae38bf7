/*
 * Qt Test cases for the label print data: the three addressee lines built from a recipient's kind,
 * department, contact and substitute; millimetres to twips; the work tables that sheet and
 * postcard fills create, replace and drop; the settings those fills leave in DMPrtSet; and the run
 * records in T_DM_KANRI and T_DM_R. init gives each test a new FixtureDb, an empty DMPrtDB and
 * cleared messages, and cleanup releases the database. The helpers at the top build recipients
 * from search hits and read counts and columns straight from the database, so each check looks at
 * stored rows.
 */
#include "LabelFixture.h"

#include "common/AppGlobals.h"
#include "common/DbError.h"
#include "labels/LabelPrintData.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <memory>

using namespace tolva;
using namespace tolva::labels;

namespace {

// Only indexes 2, 4 to 7 and 12 to 16 of the 25-entry hit are set; the rest stay empty strings.
// For n = 1 the customer number is "000001" and the company "テスト商事1", unpadded unlike
// labelCompany.
DMRecipient recipient(int n, const QString &kind = QStringLiteral("企業"),
    const QString &post = QStringLiteral("営業部"), const QString &contact = QStringLiteral("山田"))
{
    QStringList hit(25);
    hit[2] = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    hit[4] = kind;
    hit[5] = QStringLiteral("テスト商事%1").arg(n);
    hit[6] = post;
    hit[7] = contact;
    hit[12] = QStringLiteral("〒100-0001");
    hit[13] = QStringLiteral("東京都");
    hit[14] = QStringLiteral("千代田区");
    hit[15] = QStringLiteral("千代田１－１");
    hit[16] = QStringLiteral("テストビル");
    return recipientFromHit(n, hit);
}

QList<DMRecipient> recipients(int n)
{
    QList<DMRecipient> list;
    for (int i = 1; i <= n; ++i)
        list << recipient(i);
    return list;
}

int count(const QString &sql)
{
    return db().scalar(BoundSql(sql)).toInt();
}
// Looks in both the temporary and the main schema. The pattern needs a "2" after PRT_DM_Y, so
// neither the PRT_DM_Y template nor a renamed PRT_DM_Y_gone is counted.
int workTables()
{
    return count(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name LIKE 'PRT_DM_Y2%'"))
        + count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'PRT_DM_Y2%'"));
}
// Reads one column of whatever table DMPrtDB names, in select order; the column name is
// double-quoted so any name passes as one identifier.
QStringList column(const QString &col)
{
    QStringList out;
    for (const auto &r : db().select(BoundSql(QStringLiteral("SELECT \"%1\" FROM %2").arg(col, dmPrtDB()))))
        out << r.value(0).toString();
    return out;
}

} // namespace

// Needed so SheetType can be a QTest data column in previewAndPrintRows_data.
Q_DECLARE_METATYPE(tolva::labels::SheetType)

class TestLabelPrintData : public QObject
{
    Q_OBJECT

    test::ScopedServices services;
    std::unique_ptr<test::FixtureDb> fx;

private slots:
    // Each test starts on a new fixture database with no work table named; the login code "1" is
    // what recordRun is expected to store as DMChagCD.
    void init()
    {
        fx = std::make_unique<test::FixtureDb>();
        dmPrtDB().clear();
        globals().loginChagCD = QStringLiteral("1");
        services.messages.clear();
    }
    void cleanup() { fx.reset(); }

    // For a company, the third line is the contact, else the trimmed substitute, else "ご担当者",
    // always followed by " 様". The department gets " 御中" only in the row where contact and
    // substitute are both empty and the department is not.
    void addressee_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("post");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("substitute");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("company, nothing, substitute")
            << "企業"
            << ""
            << ""
            << "ご担当者" << QStringList {"テスト商事1", "", "ご担当者 様"};
        QTest::newRow("company, nothing, emptied") << "企業"
                                                   << ""
                                                   << ""
                                                   << "" << QStringList {"テスト商事1", "", "ご担当者 様"};
        QTest::newRow("company, blank substitute") << "企業"
                                                   << ""
                                                   << ""
                                                   << "  " << QStringList {"テスト商事1", "", "ご担当者 様"};
        QTest::newRow("company, contact") << "企業"
                                          << ""
                                          << "山田"
                                          << "" << QStringList {"テスト商事1", "", "山田 様"};
        QTest::newRow("company, both") << "企業"
                                       << "営業部"
                                       << "山田"
                                       << "代理" << QStringList {"テスト商事1", "営業部", "山田 様"};
        QTest::newRow("company, department, substitute")
            << "企業"
            << "営業部"
            << ""
            << "ご担当者" << QStringList {"テスト商事1", "営業部", "ご担当者 様"};
        QTest::newRow("company, department, emptied")
            << "企業"
            << "営業部"
            << ""
            << "" << QStringList {"テスト商事1", "営業部 御中", "ご担当者 様"};
        // The substitute is trimmed and its ASCII apostrophe comes back as the full-width ’.
        QTest::newRow("substitute with quote") << "企業"
                                               << ""
                                               << ""
                                               << " O'Neil " << QStringList {"テスト商事1", "", "O’Neil 様"};
        // A person, like a blank kind, gets " 様" on the company line and nothing on the other two;
        // for a person, the department and contact given are dropped.
        QTest::newRow("person") << "個人"
                                << "営業部"
                                << "山田"
                                << "ご担当者" << QStringList {"テスト商事1 様", "", ""};
        QTest::newRow("blank kind") << ""
                                    << ""
                                    << ""
                                    << "ご担当者" << QStringList {"テスト商事1 様", "", ""};
        QTest::newRow("blank department and contact") << "企業"
                                                      << "  "
                                                      << " "
                                                      << "" << QStringList {"テスト商事1", "", "ご担当者 様"};
    }
    void addressee()
    {
        QFETCH(QString, kind);
        QFETCH(QString, post);
        QFETCH(QString, contact);
        QFETCH(QString, substitute);
        QFETCH(QStringList, lines);
        const Addressee a = labels::addressee(recipient(1, kind, post, contact), substitute);
        QCOMPARE((QStringList {a.company, a.post, a.tanto}), lines);
    }

    // The cases are the position fields' registry defaults (18.6 and 21.2 for the sheet; 30, 44,
    // 12, 6 and 70 for the postcard) and the sheet bounds 1.0 and 42.0; settingsOfTheFills expects
    // the same twips.
    void twipsOfTheExamples()
    {
        const QList<std::pair<double, int>> cases {{18.6, 1054}, {21.2, 1202}, {30, 1701}, {44, 2494},
            {12, 680}, {6, 340}, {70, 3968}, {1.0, 57}, {42.0, 2381}};
        for (const auto &[mm, twips] : cases)
            QCOMPARE(mmTextToTwips(mm), twips);
    }

    void previewAndPrintRows_data()
    {
        QTest::addColumn<SheetType>("type");
        QTest::addColumn<int>("preview");
        QTest::newRow("10-up") << Sheet10 << 10;
        QTest::newRow("12-up") << Sheet12 << 12;
        QTest::newRow("postcard") << Postcard << 1;
    }
    // A preview fills one page: 10 or 12 labels for a sheet, one card for a postcard. A full fill
    // writes all 30, with running numbers 1 to 30.
    void previewAndPrintRows()
    {
        QFETCH(SheetType, type);
        QFETCH(int, preview);
        const QList<DMRecipient> list = recipients(30);
        auto fillFor = [&](bool all) {
            if (type == Postcard)
                LabelPrintData::fillPostcards(list, QStringLiteral("ご担当者"), PostOptions(), type, all);
            else
                LabelPrintData::fillSheets(list, QStringLiteral("ご担当者"), SheetOptions(), type, all);
        };
        fillFor(false);
        QCOMPARE(column("Prt_No").size(), preview);
        fillFor(false); // a second refresh drops the first table
        QCOMPARE(workTables(), 1);
        // A full fill also replaces the preview table rather than adding a second one.
        fillFor(true);
        QCOMPARE(workTables(), 1);
        const QStringList numbers = column("Prt_No");
        QCOMPARE(numbers.size(), 30);
        QCOMPARE(numbers.first(), QStringLiteral("1"));
        QCOMPARE(numbers.last(), QStringLiteral("30"));
        // Seven recipients: a sheet preview holds all seven.
        if (type != Postcard) {
            LabelPrintData::fillSheets(recipients(7), QString(), SheetOptions(), type, false);
            QCOMPARE(column("Prt_No").size(), 7);
        }
        // Dropping removes the table and clears DMPrtDB.
        LabelPrintData::dropWorkTable();
        QCOMPARE(workTables(), 0);
        QVERIFY(dmPrtDB().isEmpty());
        LabelPrintData::dropWorkTable(); // nothing to drop
    }

    void rowValues()
    {
        // One company with an empty zip and blank-padded street fields, and one person; the same
        // rows are filled as a sheet and then as postcards.
        QList<DMRecipient> list {recipient(1), recipient(2, QStringLiteral("個人"))};
        list[0].zip.clear();
        list[0].street = QStringLiteral("  千代田１－１");
        list[0].cityStreet = QStringLiteral(" 千代田区  千代田１－１ ");
        LabelPrintData::fillSheets(list, QStringLiteral("ご担当者"), SheetOptions(), Sheet10, false);
        QCOMPARE(column("郵便番号"), QStringList({"", "〒100-0001"}));
        QCOMPARE(column("市区町村").first(), QStringLiteral("千代田区  千代田１－１")); // outer blanks only
        // The person's name carries " 様" and the person's contact column stays empty; customer
        // numbers keep their six-digit text.
        QCOMPARE(column("会社名"), QStringList({"テスト商事1", "テスト商事2 様"}));
        QCOMPARE(column("担当者"), QStringList({"山田 様", ""}));
        QCOMPARE(column("顧客番号"), QStringList({"000001", "000002"}));
        LabelPrintData::fillPostcards(list, QStringLiteral("ご担当者"), PostOptions(), Postcard, true);
        QCOMPARE(column("市区町村").first(), QStringLiteral("千代田区千代田１－１")); // no blank between
        LabelPrintData::dropWorkTable();
    }

    void settingsOfTheFills()
    {
        SheetOptions sheet;
        sheet.line = true;
        sheet.prtNo = true;
        LabelPrintData::fillSheets(recipients(1), QString(), sheet, Sheet10, false);
        // A reference to the shared settings, so the checks after the postcard fill read what that
        // fill wrote.
        const DMPrtSet &s = dmPrtSet();
        QCOMPARE(s.Line_Flg, 1);
        QCOMPARE(s.CustID_Flg, 0);
        QCOMPARE(s.PrtNo_Flg, 1);
        // The sheet positions come from the default 18.6 and 21.2 mm, as in twipsOfTheExamples.
        QCOMPARE(s.Prt_Left, 1054);
        QCOMPARE(s.Prt_Top, 1202);
        PostOptions post;
        post.limitText = QStringLiteral("  期限 ");
        post.limit = true;
        post.custId = true;
        LabelPrintData::fillPostcards(recipients(1), QString(), post, Postcard, false);
        // Default postcard positions: left and top 30 mm each, zip 44 and 12, limit 6 and 70; the
        // size 11 is stored unconverted.
        QCOMPARE(s.Prt_Left, 1701);
        QCOMPARE(s.Prt_Top, 1701);
        QCOMPARE(s.Zip_Left, 2494);
        QCOMPARE(s.Zip_Top, 680);
        QCOMPARE(s.Limit_Left, 340);
        QCOMPARE(s.Limit_Top, 3968);
        QCOMPARE(s.Limit_Size, 11);
        QCOMPARE(s.Limit_Text, QStringLiteral("  期限 ")); // copied unchanged
        QCOMPARE(s.Limit_Flg, 1);
        QCOMPARE(s.CustID_POST_Flg, 1);
        QCOMPARE(s.PrtNo_POST_Flg, 0);
        QCOMPARE(s.Line_Flg, 1); // a postcard fill leaves the sheet flags
        LabelPrintData::dropWorkTable();
    }

    void failedFillLeavesNoTable()
    {
        // A position that is no number fails the fill: the new table goes, DMPrtDB is empty.
        SheetOptions bad;
        bad.topMm = QStringLiteral("abc");
        // A position that is no number is reported as a DbError, the same type that a database
        // failure throws.
        QVERIFY_THROWS_EXCEPTION(
            DbError, LabelPrintData::fillSheets(recipients(3), QString(), bad, Sheet10, false));
        QCOMPARE(workTables(), 0);
        QVERIFY(dmPrtDB().isEmpty());
        // A copy that fails (the template is missing) stops the fill before any insert.
        db().exec(BoundSql(QStringLiteral("ALTER TABLE PRT_DM_Y RENAME TO PRT_DM_Y_gone")));
        // The renamed PRT_DM_Y_gone escapes the workTables pattern, so the zero count here speaks
        // only of work tables.
        QVERIFY_THROWS_EXCEPTION(
            DbError, LabelPrintData::fillSheets(recipients(3), QString(), SheetOptions(), Sheet10, false));
        QCOMPARE(workTables(), 0);
        QVERIFY(dmPrtDB().isEmpty());
    }

    void recordRun()
    {
        const QList<DMRecipient> list = recipients(13);
        QCOMPARE(LabelPrintData::recordRun(
                     QStringLiteral(" 春の'案内' "), QStringLiteral("ご担当者"), Sheet12, list),
            LabelPrintData::RecordResult::Recorded);
        QCOMPARE(count("SELECT COUNT(*) FROM T_DM_KANRI"), 1);
        const auto run = db().select(BoundSql("SELECT * FROM T_DM_KANRI")).row(0);
        // Sheet12 is stored as DMSheetType 1; the title is trimmed and its apostrophes turned
        // full-width, in both tables.
        QCOMPARE(run.value("DMSheetType").toInt(), 1);
        QCOMPARE(run.value("DMPrtTitle").toString(), QStringLiteral("春の’案内’"));
        QCOMPARE(run.value("DMTanto").toString(), QStringLiteral("ご担当者"));
        QCOMPARE(run.value("DMPrtDate").toString(), QStringLiteral("2026/04/01 09:30:00"));
        QCOMPARE(run.value("DMChagCD").toInt(), 1);
        QVERIFY(run.isNull("DelDate"));
        const int no = run.value("DMNo").toInt();
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM T_DM_R WHERE DMNo = %1 AND DMPrtTitle = '春の’案内’'")
                      .arg(no)),
            13);
        // The smallest CustNo reads as 1, from customer number "000001".
        QCOMPARE(count("SELECT MIN(CustNo) FROM T_DM_R"), 1);
    }

    void recordFailuresWriteNothing()
    {
        // Counter held by another PC through every attempt.
        db().exec(BoundSql(QStringLiteral("UPDATE T_MAX_DM_KnrNo SET LockFlg = 1")));
        // A held counter comes back as a result, not an exception, and no run row is written.
        QCOMPARE(LabelPrintData::recordRun(QStringLiteral("案内"), QString(), Sheet10, recipients(3)),
            LabelPrintData::RecordResult::CounterFailed);
        QCOMPARE(count("SELECT COUNT(*) FROM T_DM_KANRI"), 0);
        // A recipient insert that fails takes the run row with it.
        db().exec(BoundSql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON T_DM_R WHEN NEW.CustNo = 3 "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        // The trigger refuses only CustNo 3, the third of five recipients; the two zero counts
        // then check that nothing of the run stays in either table.
        QVERIFY_THROWS_EXCEPTION(
            DbError, LabelPrintData::recordRun(QStringLiteral("案内"), QString(), Sheet10, recipients(5)));
        QCOMPARE(count("SELECT COUNT(*) FROM T_DM_KANRI"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM T_DM_R"), 0);
    }
};

// The class is declared in this .cpp with Q_OBJECT, so the generated .moc file is included after
// the test main.
TOLVA_TEST_MAIN(TestLabelPrintData)
#include "tst_labelprintdata.moc"
