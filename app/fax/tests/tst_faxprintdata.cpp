/*
 * Tests the fax work-table fill and the send-run record, each against a fresh fixture database.
 * init builds the database, clears the work table name held by faxPrtDB(), and sets the logged-in
 * user and the sender; cleanup drops the database. The helpers count work tables in both the
 * temporary and the main schema, and read the current table by the name faxPrtDB() holds. The
 * cases cover name lines, marker expansion, fills of many recipients and of one, failures part way
 * through, and recording a run with its counter and locking.
 */
#include "FaxFixture.h"

#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/DbError.h"
#include "fax/FaxPrint.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/OtherPc.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <memory>

using namespace tolva;
using namespace tolva::fax;

namespace {
int count(const QString &sql)
{
    // Runs a scalar query such as COUNT(*) and returns the value as an int.
    return db().scalar(BoundSql(sql)).toInt();
}
int workTables()
{
    // A work table may be temporary or persistent, so both catalogues are counted; the tests
    // expect a total of 0 or 1.
    return count(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name LIKE 'PRT_FAX_SEND2%'"))
        + count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'PRT_FAX_SEND2%'"));
}
RowSet rows()
{
    // Reads whichever work table faxPrtDB() names, so a fill must have run first.
    return db().select(BoundSql(QStringLiteral("SELECT * FROM ") + faxPrtDB()));
}
} // namespace

class TestFaxPrintData : public QObject
{
    Q_OBJECT

    test::ScopedServices services;
    std::unique_ptr<test::FixtureDb> fx;

private slots:
    void init()
    {
        fx = std::make_unique<test::FixtureDb>();
        // Each test starts with no work table name recorded.
        faxPrtDB().clear();
        globals().loginChagCD = QStringLiteral("1");
        test::setSender();
    }
    void cleanup() { fx.reset(); }

    void nameLines_data()
    {
        // The padded company name is trimmed. The honorific goes on the last non-empty line: 様
        // after a half-width blank on the company line, ご担当者様 after a blank on the department, or
        // 様 after a full-width blank on the contact.
        QTest::addColumn<QString>("post");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("neither") << ""
                                 << "" << QStringList {"テスト商事 様", "", ""};
        QTest::newRow("department only") << "総務部"
                                         << "" << QStringList {"テスト商事", "総務部 ご担当者様", ""};
        QTest::newRow("contact only") << ""
                                      << "山田" << QStringList {"テスト商事", "", "山田　様"};
        QTest::newRow("both") << "総務部"
                              << "山田" << QStringList {"テスト商事", "総務部", "山田　様"};
        // Half- and full-width blanks alone count as empty, giving the same lines as "neither".
        QTest::newRow("blanks only") << "  "
                                     << "　 " << QStringList {"テスト商事 様", "", ""};
    }
    void nameLines()
    {
        QFETCH(QString, post);
        QFETCH(QString, contact);
        QFETCH(QStringList, lines);
        const NameLines n
            = fax::nameLines(test::faxRecipient(1, QStringLiteral(" テスト商事 "), post, contact));
        QCOMPARE((QStringList {n.comp, n.post, n.chag}), lines);
    }

    void markers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("post");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expanded");
        // Only 【@…@】 with ASCII at signs is a marker. Values are inserted as they are, blanks
        // kept, and a value that itself looks like a marker is not expanded again.
        QTest::newRow("every marker") << "商事"
                                      << "部"
                                      << "【@名前・会社名@】【@部署名@】【@担当者名@】【@都道府県@】【@"
                                         "市区町村@】【@顧客番号@】【@業種大分類@】"
                                      << "商事部山田東京都千代田区000007卸売業";
        QTest::newRow("repeated") << "商事"
                                  << ""
                                  << "【@名前・会社名@】と【@名前・会社名@】"
                                  << "商事と商事";
        QTest::newRow("blanks kept") << "商事"
                                     << "  "
                                     << "[【@部署名@】]"
                                     << "[  ]";
        QTest::newRow("full-width at signs") << "商事"
                                             << ""
                                             << "【＠名前・会社名＠】"
                                             << "【＠名前・会社名＠】";
        QTest::newRow("other brackets") << "商事"
                                        << ""
                                        << "[@名前・会社名@]"
                                        << "[@名前・会社名@]";
        QTest::newRow("value holding a marker") << "【@部署名@】社"
                                                << "営業部"
                                                << "【@名前・会社名@】/【@部署名@】"
                                                << "【@部署名@】社/営業部";
        QTest::newRow("no marker") << "商事"
                                   << ""
                                   << "ご案内"
                                   << "ご案内";
    }
    void markers()
    {
        QFETCH(QString, name);
        QFETCH(QString, post);
        QFETCH(QString, text);
        QFETCH(QString, expanded);
        QCOMPARE(expandMarkers(text, test::faxRecipient(1, name, post, QStringLiteral("山田"))), expanded);
    }

    void fillAllWritesEveryRecipientInOrder()
    {
        const auto list = test::fourRecipients();
        FaxPrintData::fillAll(list, test::faxTexts());
        // Rows follow the list order; customer numbers keep their leading zeros.
        const RowSet r = rows();
        QCOMPARE(r.count(), 4);
        QCOMPARE(r.text(0, "Prt_No"), QStringLiteral("000007")); // six digits kept
        QCOMPARE(r.text(3, "Prt_No"), QStringLiteral("000028"));
        QCOMPARE(r.text(0, "FAXTitle"), QStringLiteral("一番商事様へ資料送付"));
        QCOMPARE(r.text(2, "FAXHonbun1"), QStringLiteral("拝啓　佐藤様\r\nいつもお世話になります。"));
        QCOMPARE(r.text(1, "FAXSendPost"), QStringLiteral("総務部 ご担当者様"));
        QCOMPARE(r.text(3, "FAXSendComp"), QStringLiteral("O'Hara商会"));
        QCOMPARE(r.text(0, "FAXMyComp"), QStringLiteral("株式会社トルバ"));
        QCOMPARE(r.text(0, "FAXMyAddr"), QStringLiteral("東京都千代田区丸の内１－１"));
        QCOMPARE(r.text(0, "FAXMyZipCD"), QStringLiteral("100-0005"));
        QCOMPARE(r.text(0, "FAXNo"), QStringLiteral("03-5555-0001"));
        // The whole fill uses a single work table.
        QCOMPARE(workTables(), 1);
        // The preview fill drops the print's table and leaves one row, its title whole as the
        // print's: the title box sets a long one smaller.
        FaxRecipient longName = list[2];
        longName.name = QString(40, QChar(0x3042));
        FaxPrintData::fillOne(longName, test::faxTexts());
        QCOMPARE(workTables(), 1);
        const RowSet one = rows();
        QCOMPARE(one.count(), 1);
        QCOMPARE(one.text(0, "FAXTitle"), longName.name + QStringLiteral("様へ資料送付"));
        // The single row holds this recipient's customer number.
        QVERIFY(one.text(0, "FAXHonbun2").contains(QStringLiteral("000021")));
        // dropWorkTable removes the table and clears the stored name.
        FaxPrintData::dropWorkTable();
        QCOMPARE(workTables(), 0);
        QVERIFY(faxPrtDB().isEmpty());
    }

    void emptyListDoesNothing()
    {
        FaxPrintData::fillAll(test::fourRecipients(), test::faxTexts());
        const QString before = faxPrtDB();
        // An empty list leaves the existing table and its name untouched.
        FaxPrintData::fillAll({}, test::faxTexts());
        QCOMPARE(faxPrtDB(), before);
        QCOMPARE(workTables(), 1);
    }

    void emptySenderGivesEmptyColumns()
    {
        // With a default CompInfo, every sender column comes out as an empty string.
        masterCache().compInfo = CompInfo();
        FaxPrintData::fillOne(test::fourRecipients()[0], test::faxTexts());
        const RowSet r = rows();
        for (const char *c :
            {"FAXMyComp", "FAXMyPost", "FAXMyChag", "FAXMyZipCD", "FAXMyAddr", "FAXMyTel", "FAXMyFax"})
            QCOMPARE(r.text(0, c), QString());
    }

    void failedCopyStopsTheFill()
    {
        // Renaming the source table makes the fill's copy fail. The fill must throw DbError and
        // leave neither a table nor a name behind.
        db().exec(BoundSql(QStringLiteral("ALTER TABLE PRT_FAX_SEND RENAME TO PRT_FAX_SEND_gone")));
        QVERIFY_THROWS_EXCEPTION(DbError, FaxPrintData::fillAll(test::fourRecipients(), test::faxTexts()));
        QVERIFY(faxPrtDB().isEmpty());
        QCOMPARE(workTables(), 0);
    }

    void recordRun()
    {
        const fax::FaxTexts texts = test::faxTexts();
        // The run name is trimmed and its ASCII quotes become ’ in both tables; the send type is
        // stored as 2.
        QCOMPARE(FaxPrintData::recordRun(QStringLiteral(" 秋の'案内' "), texts, 2, test::fourRecipients()),
            FaxPrintData::RecordResult::Recorded);
        const RowSet run = db().select(BoundSql("SELECT * FROM T_FAX_SEND_DATA"));
        QCOMPARE(run.count(), 1);
        QCOMPARE(run.text(0, "FAXName"), QStringLiteral("秋の’案内’"));
        QCOMPARE(run.text(0, "FAXTitle"), texts.title); // unexpanded
        QCOMPARE(run.text(0, "FAXHonbun2"), texts.body);
        QCOMPARE(run.value(0, "FAXSendType").toInt(), 2);
        QCOMPARE(run.text(0, "FAXSendDate"), QStringLiteral("2026/04/01 09:30:00"));
        QVERIFY(run.isNull(0, "DelDate"));
        // One T_FAX_R row per recipient, linked to the run by its number.
        QCOMPARE(count(QStringLiteral(
                     "SELECT COUNT(*) FROM T_FAX_R WHERE FAX_Send_D_No = %1 AND FAXName = '秋の’案内’'")
                           .arg(run.value(0, "FAX_Send_D_No").toInt())),
            4);
    }

    void recordFailuresWriteNothing()
    {
        // With the counter row's LockFlg set, recordRun returns CounterFailed instead of throwing.
        db().exec(BoundSql(QStringLiteral("UPDATE T_MAX_FAX_KnrNo SET LockFlg = 1")));
        QCOMPARE(FaxPrintData::recordRun(QStringLiteral("案内"), test::faxTexts(), 0, test::fourRecipients()),
            FaxPrintData::RecordResult::CounterFailed);
        // The trigger rejects only one of the four recipients, the one with customer number 21, so
        // the insert fails part way. The counts below show nothing was kept.
        db().exec(
            BoundSql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON T_FAX_R WHEN NEW.CustNo = 21 "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        QVERIFY_THROWS_EXCEPTION(DbError,
            FaxPrintData::recordRun(QStringLiteral("案内"), test::faxTexts(), 0, test::fourRecipients()));
        QCOMPARE(count("SELECT COUNT(*) FROM T_FAX_SEND_DATA"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM T_FAX_R"), 0);
    }

    // Another PC keeping the file past the wait is no counter failure (whose box asks to log in
    // again): the run fails as busy, for the window's lock-wait box, with nothing written.
    void recordWaitingForAnotherPcFailsAsBusy()
    {
        // A second connection to the same file takes the write lock with BEGIN IMMEDIATE.
        test::OtherPc other(fx->path());
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        // A 100 ms busy timeout makes recordRun give up quickly. The usual 30000 is restored and
        // the other connection commits before any check, so later tests are not blocked.
        db().setBusyTimeoutMs(100);
        bool busy = false;
        try {
            FaxPrintData::recordRun(QStringLiteral("案内"), test::faxTexts(), 0, test::fourRecipients());
        } catch (const DbError &e) {
            busy = e.isBusy();
        }
        db().setBusyTimeoutMs(30000);
        QVERIFY(other.exec(QStringLiteral("COMMIT")));
        QVERIFY(busy);
        QCOMPARE(count("SELECT COUNT(*) FROM T_FAX_SEND_DATA"), 0);
        // The busy failure leaves no counter row locked.
        QCOMPARE(count("SELECT COUNT(*) FROM T_MAX_FAX_KnrNo WHERE LockFlg <> 0"), 0);
    }
};

TOLVA_TEST_MAIN(TestFaxPrintData)
#include "tst_faxprintdata.moc"
