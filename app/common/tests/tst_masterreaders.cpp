/*
 * Tests the readers that load master tables into records and lists. Each test opens a fixture
 * database with message boxes captured by scripted services, edits rows with plain SQL through the
 * local helper, calls one reader, and checks the fields, the numbering and whether a box was
 * shown. The lists shown are indexed from 1. An empty table gives one blank element, while a
 * failed read or a bad row gives none and shows one critical box whose title names what was being
 * read. The company record is also passed through storeCompInfo, to check the caption suffix and
 * free-item label it leaves in the globals and the master cache.
 */
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/DbBoxes.h"

using namespace tolva;

namespace {
// Runs one statement with its positional values on the database that db() returns, so it only
// works inside a test that has already built its FixtureDb.
void exec(const QString &sql, const QVariantList &values = {})
{
    db().exec(BoundSql(sql, values));
}
} // namespace

// Each slot builds its own ScopedServices and FixtureDb, so no state is carried from one test into
// the next.
class TestMasterReaders : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives Ido and DBTitle as stored, then the expected Ido, free-item name and title
    // suffix. A NULL or ASCII-blank Ido falls back to the default label, but the Ido field keeps
    // its stored value: "  " stays "  ". An ideographic blank counts as a name. A title is wrapped
    // as " (title)" without trimming, so " 支店 " gives " ( 支店 )". An empty or NULL title gives no
    // suffix.
    void compInfoFreeItemAndTitle_data()
    {
        QTest::addColumn<QVariant>("ido");
        QTest::addColumn<QVariant>("dbTitle");
        QTest::addColumn<QString>("idoOut");
        QTest::addColumn<QString>("freeItem");
        QTest::addColumn<QString>("suffix");
        // A QVariant of type QString that holds no value is bound as SQL NULL, not as an empty
        // string.
        const QVariant null = QVariant(QMetaType::fromType<QString>());
        QTest::newRow("NULL Ido, titled") << null << QVariant("本社") << "フリー項目"
                                          << "フリー項目"
                                          << " (本社)";
        QTest::newRow("blank Ido, empty title") << QVariant("  ") << QVariant("") << "  "
                                                << "フリー項目"
                                                << "";
        QTest::newRow("named, NULL title") << QVariant("紹介者") << null << "紹介者"
                                           << "紹介者"
                                           << "";
        QTest::newRow("ideographic blank is a name, title untrimmed")
            << QVariant("　") << QVariant(" 支店 ") << "　"
            << "　"
            << " ( 支店 )";
    }
    void compInfoFreeItemAndTitle()
    {
        QFETCH(QVariant, ido);
        QFETCH(QVariant, dbTitle);
        QFETCH(QString, idoOut);
        QFETCH(QString, freeItem);
        QFETCH(QString, suffix);
        // The services are set up before the fixture, so any box raised while reading lands in
        // s.messages instead of on screen.
        test::ScopedServices s;
        test::FixtureDb fx;
        // There is no WHERE clause, so this sets every row of M_Comp. That is the fixture's single
        // company row.
        exec(QStringLiteral("UPDATE M_Comp SET Ido=?, DBTitle=?, CompName=?, Other=NULL, "
                            "initFlg=1, TelNo_1=?"),
            {ido, dbTitle, QStringLiteral("トルバ商事"), QStringLiteral("03-1234-5678")});
        const CompInfo c = GetCompInfo();
        QCOMPARE(c.Ido, idoOut);
        QCOMPARE(c.FreeItemName, freeItem);
        QCOMPARE(c.TitleSuffix, suffix);
        QCOMPARE(c.CompName, QStringLiteral("トルバ商事"));
        QCOMPARE(c.TelNo_1, QStringLiteral("03-1234-5678"));
        // Other is set to NULL and Address is never set; both read back as an empty QString.
        QCOMPARE(c.Other, QString());
        QCOMPARE(c.Address, QString());
        QCOMPARE(c.initFlg, std::int16_t(1));
        // A successful read raises no box at all.
        QVERIFY(s.messages.shown.isEmpty());

        // storeCompInfo copies the suffix into globals().captionSuffix and the free-item name into
        // masterCache().freeItemLabel.
        storeCompInfo(c);
        QCOMPARE(globals().captionSuffix, c.TitleSuffix);
        QCOMPARE(masterCache().freeItemLabel, freeItem);
    }

    void compInfoWithoutRow()
    {
        test::ScopedServices s;
        test::FixtureDb fx;
        // With the row gone, GetCompInfo returns a default record and shows no box.
        exec(QStringLiteral("DELETE FROM M_Comp"));
        const CompInfo c = GetCompInfo();
        QCOMPARE(c.initFlg, std::int16_t(0));
        QVERIFY(c.FreeItemName.isEmpty());
        QVERIFY(c.TitleSuffix.isEmpty());
        QVERIFY(c.CompName.isEmpty());
        QVERIFY(s.messages.shown.isEmpty());
        storeCompInfo(c);
        // The stored record has an empty free-item name, yet the cache still holds the default
        // label.
        QCOMPARE(masterCache().freeItemLabel, QStringLiteral("フリー項目"));
        QCOMPARE(globals().captionSuffix, QString());
    }

    // Stored numbers out of the 16-bit flag's range, out of 64 bits or not finite end in
    // the overflow box, text that is no number in the type box; never in a wrapped value.
    void compInfoBadFlagGivesBoxAndEmptyRecord_data()
    {
        // Worked limits: 70000 is above the 16-bit maximum of 32767. 9.3e18 is above the 64-bit
        // maximum of about 9.22e18. 9e999 is stored by SQLite as infinity. The text 'inf' is
        // treated as overflow, while 'nan' and 'abc' are type mismatches.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("error");
        const QString overflow = QStringLiteral("オーバーフローしました。");
        QTest::newRow("70000") << "70000" << overflow;
        QTest::newRow("1e300") << "1e300" << overflow;
        QTest::newRow("-1e300") << "-1e300" << overflow;
        QTest::newRow("9.3e18") << "9.3e18" << overflow;
        QTest::newRow("infinity") << "9e999" << overflow;
        QTest::newRow("-infinity") << "-9e999" << overflow;
        QTest::newRow("text inf") << "'inf'" << overflow;
        QTest::newRow("text nan") << "'nan'" << QStringLiteral("型が一致しません。");
        QTest::newRow("text") << "'abc'" << QStringLiteral("型が一致しません。");
    }
    void compInfoBadFlagGivesBoxAndEmptyRecord()
    {
        QFETCH(QString, stored);
        QFETCH(QString, error);
        test::ScopedServices s;
        test::FixtureDb fx;
        // The value is spliced into the SQL unquoted, so the numeric rows are stored as numbers
        // and the quoted rows as text.
        exec(QStringLiteral("UPDATE M_Comp SET initFlg=") + stored + QStringLiteral(", CompName='X'"));
        const CompInfo c = GetCompInfo();
        // Any failure empties the whole record, including the CompName that was set to 'X' in the
        // same row.
        QVERIFY(c.CompName.isEmpty());
        QCOMPARE(s.messages.shown.size(), 1);
        QCOMPARE(s.messages.last().title, QStringLiteral("自社情報の取得"));
        QCOMPARE(s.messages.last().icon, QMessageBox::Critical);
        QVERIFY2(s.messages.last().text.contains(error), qPrintable(s.messages.last().text));
    }

    void mstVer()
    {
        test::ScopedServices s;
        test::FixtureDb fx;
        exec(QStringLiteral("UPDATE V_Mst_Ver SET Gyo_D_Ver='2024/04/01 10:00', Todo_Ver=NULL"));
        MstVer v = GetMstVer();
        QCOMPARE(v.Gyo_D_Ver, QStringLiteral("2024/04/01 10:00"));
        QCOMPARE(v.Todo_Ver, QString());
        exec(QStringLiteral("DELETE FROM V_Mst_Ver"));
        // With no row, every version string is empty and no box is shown.
        v = GetMstVer();
        QVERIFY(v.Gyo_D_Ver.isEmpty() && v.Shiku_Ver.isEmpty());
        QVERIFY(s.messages.shown.isEmpty());
    }

    void emptyTableGivesOneBlankElement()
    {
        test::ScopedServices s;
        test::FixtureDb fx;
        exec(QStringLiteral("DELETE FROM QRX_SUB_TOD"));
        exec(QStringLiteral("DELETE FROM QRX_SUB_GDD"));
        const auto todo = GetTodoList();
        QCOMPARE(todo.count(), 1);
        // Index 1 is the first element. The blank element has empty code and name.
        QVERIFY(todo[1].TodoCD.isEmpty() && todo[1].TodoName.isEmpty());
        const auto dai = GetGyoDaiList();
        QCOMPARE(dai.count(), 1);
        // The blank element's No is 0, unlike real rows, which are numbered from 1.
        QCOMPARE(dai[1].No, 0);
        QVERIFY(s.messages.shown.isEmpty());
    }

    void listsKeepRowOrderAndNumberFromOne()
    {
        test::ScopedServices s;
        test::FixtureDb fx;
        exec(QStringLiteral("DELETE FROM QRX_SUB_GCD"));
        // The middle-category list keeps the inserted order, which is not name order. The city and
        // type lists below come back in code order instead: '01' comes before '13101' and '13102',
        // and '001' comes before '002', whatever order they were inserted in.
        for (const char *name : {"小売業", "建設業", "医療"})
            exec(QStringLiteral("INSERT INTO QRX_SUB_GCD (GyoDaiName,GyoChuName) VALUES ('大',?)"),
                {QString::fromUtf8(name)});
        const auto chu = GetGyoChuList();
        QCOMPARE(chu.count(), 3);
        QCOMPARE(chu[1].No, 1);
        QCOMPARE(chu[3].No, 3);
        QCOMPARE(chu[1].GyoChuName, QStringLiteral("小売業"));
        QCOMPARE(chu[3].GyoChuName, QStringLiteral("医療"));

        exec(QStringLiteral("DELETE FROM QRX_SUB_CID"));
        exec(QStringLiteral("INSERT INTO QRX_SUB_CID VALUES ('13','東京都','13102',NULL),"
                            "('01','北海道','01100','札幌市'),('13','東京都','13101','千代田区')"));
        const auto shiku = GetShikuList();
        QCOMPARE(shiku.count(), 3);
        QCOMPARE(shiku[1].ShikuName, QStringLiteral("札幌市"));
        QCOMPARE(shiku[2].ShikuCD, QStringLiteral("13101"));
        // The city inserted with a NULL name sorts last by its code and reads as an empty name.
        QCOMPARE(shiku[3].ShikuName, QString());

        exec(QStringLiteral("DELETE FROM QRX_SUB_GSD"));
        exec(
            QStringLiteral("INSERT INTO QRX_SUB_GSD VALUES (NULL,'中','小B','002'),('大','中','小A','001')"));
        const auto gyo = GetGyoList();
        QCOMPARE(gyo.count(), 2);
        QCOMPARE(gyo[1].GyoShoName, QStringLiteral("小A"));
        // A NULL major-category name in the type table is not an error here. It reads as an empty
        // string.
        QCOMPARE(gyo[2].GyoDaiName, QString());
        QVERIFY(s.messages.shown.isEmpty());
    }

    void nullNameEndsThroughErrorBox_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("title");
        QTest::newRow("major") << "QRX_SUB_GDD"
                               << "業種マスタ大分類の取得";
        QTest::newRow("middle") << "QRX_SUB_GCD"
                                << "業種マスタ中分類の取得";
    }
    // A NULL name in the major or middle table ends the whole read. The reader returns no elements
    // at all (not one blank element) and shows a single critical box.
    void nullNameEndsThroughErrorBox()
    {
        QFETCH(QString, table);
        QFETCH(QString, title);
        test::ScopedServices s;
        test::FixtureDb fx;
        exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (GyoDaiName) VALUES (NULL)"));
        const int count
            = table == QLatin1String("QRX_SUB_GDD") ? GetGyoDaiList().count() : GetGyoChuList().count();
        QCOMPARE(count, 0);
        QCOMPARE(s.messages.shown.size(), 1);
        QCOMPARE(s.messages.last().title, title);
        QCOMPARE(s.messages.last().icon, QMessageBox::Critical);
        // The box text opens with a fixed first line ending in CR LF and closes with 】.
        QVERIFY(s.messages.last().text.startsWith(QStringLiteral("エラーが発生しました\r\n")));
        QVERIFY(s.messages.last().text.endsWith(QStringLiteral("】")));
    }

    void failedSelectGivesNoElement()
    {
        test::ScopedServices s;
        test::FixtureDb fx;
        // With the table dropped the SELECT fails. The reader returns no elements, and the box
        // names the missing table.
        exec(QStringLiteral("DROP TABLE QRX_SUB_CID"));
        QCOMPARE(GetShikuList().count(), 0);
        QCOMPARE(s.messages.last().title, QStringLiteral("市区町村マスタの取得"));
        QVERIFY(s.messages.last().text.contains(QStringLiteral("QRX_SUB_CID")));
    }

    void chagListDates()
    {
        test::ScopedServices s;
        test::FixtureDb fx;
        // The fixture already holds ChagCD 1, so the two inserted rows make three. They come back
        // ordered by code: 1, 3, 7.
        exec(QStringLiteral(
            "INSERT INTO M_Chag (ChagCD,ChagName_Kanji,InDate,OutDate,DelDate) VALUES "
            "(7,'退職者',NULL,'2010/03/31','2011/4/1 10:00:00'),(3,NULL,'2001/04/01','',NULL)"));
        const auto list = GetChagList();
        QCOMPARE(list.count(), 3);
        QCOMPARE(list[1].ChagCD, 1);
        QCOMPARE(list[2].ChagCD, 3);
        QCOMPARE(list[2].ChagName_Kanji, QString());
        QCOMPARE(list[2].InDate, QStringLiteral("2001/04/01"));
        // An empty-string OutDate compares equal to an empty QString.
        QCOMPARE(list[2].OutDate, QString());
        QCOMPARE(list[3].ChagCD, 7);
        QCOMPARE(list[3].OutDate, QStringLiteral("2010/03/31"));
        QCOMPARE(list[3].InDate, QString());
        // The stored DelDate '2011/4/1 10:00:00' comes back as a date only, with month and day
        // padded to two digits.
        QCOMPARE(list[3].DelDate, QStringLiteral("2011/04/01"));
        QVERIFY(s.messages.shown.isEmpty());
    }

    // The list holds only middle-category names used by customers that are not deleted and that
    // exist in QRX_SUB_GCD. 小売業 is used twice and is listed once, even though it appears under two
    // major categories.
    void usedGyoChuList()
    {
        test::ScopedServices s;
        test::FixtureDb fx;
        exec(QStringLiteral("DELETE FROM QRX_SUB_GCD"));
        exec(QStringLiteral("INSERT INTO QRX_SUB_GCD (GyoDaiName,GyoChuName) VALUES "
                            "('D','建設業'),('D','小売業'),('D','医療'),('E','小売業')"));
        // No customers at all gives the one blank element.
        QCOMPARE(GetUsedGyoChuList().count(), 1); // no customers: one blank element
        exec(QStringLiteral("INSERT INTO T_CUST_MAIN (CustNo,GyoDai,DelDate) VALUES "
                            "(1,'小売業',NULL),(2,'小売業',NULL),(3,'医療','2020/01/01 00:00:00'),"
                            "(4,'未登録業種',NULL),(5,'建設業',NULL),(6,NULL,NULL)"));
        // From the customer rows, 医療 is dropped as deleted, 未登録業種 as absent from the master table,
        // and the NULL row is dropped too.
        const auto used = GetUsedGyoChuList();
        QStringList names;
        for (const UsedGyoChuRec &r : used)
            names << r.GyoChuName;
        // Sorting first means only which names appear is checked, not the order the reader returns
        // them in.
        names.sort();
        QCOMPARE(names, QStringList({QStringLiteral("小売業"), QStringLiteral("建設業")}));
        QCOMPARE(used[1].No, 1);
        QCOMPARE(used[2].No, 2);
        QVERIFY(s.messages.shown.isEmpty());
    }
};

TOLVA_TEST_MAIN(TestMasterReaders)
#include "tst_masterreaders.moc"
