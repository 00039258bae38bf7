/*
 * Tests the workbench's list print. The print is refused when nothing is ticked; otherwise the
 * work table name comes from the clock, the rows follow the displayed order, and the table and
 * global are cleared afterwards. The tests also cover the next-second name when one is taken and a
 * failing insert. ProbePresenter takes the place of the report display and reads the work table at
 * the moment the report would show. fillsAllRowsOrNone checks that
 * HitListExport::insertCustListRows fills its table in a single transaction.
 */
#include "common/DbError.h"
#include "common/WorkTables.h"
#include "customer/SearchSql.h"
#include "customer/tests/CustomerRows.h"
#include "customer/tests/WindowFixture.h"
#include "report/ReportBase.h"
#include "report/ReportPresenter.h"
#include "search/F13_CUST_SR_INFO.h"
#include "search/HitListExport.h"
#include "search/HitListModel.h"
#include "testsupport/TestMain.h"
#include "ui/ScreenRoutines.h"

#include <QTreeView>

using namespace tolva;
using namespace tolva::search;
using tolva::customer::test::WindowFixture;
using tolva::test::addCustomer;

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Reads the work table while the report would be shown.
class ProbePresenter : public report::ReportPresenter
{
public:
    // Name and rows seen during present; both stay empty when no report was shown.
    QString table;
    QList<QStringList> rows;
    void present(QWidget *, report::ReportBase &) override
    {
        // custPrtDB names the work table only while the report is shown; the test later checks
        // that it is empty again.
        table = globals().custPrtDB;
        const RowSet rs = db().select(BoundSql(QStringLiteral("SELECT * FROM \"%1\"").arg(table)));
        for (int i = 0; i < rs.count(); ++i) {
            QStringList r;
            // This column order fixes the layout of the expected rows below.
            for (const char *c : {"顧客番号", "区分", "種別", "会社名", "郵便番号", "住所", "備考"})
                r << rs.text(i, QString::fromUtf8(c));
            rows << r;
        }
    }
    void presentPages(QWidget *, report::ReportBase &, report::PageModel) override { }
};

// Temp tables are listed in sqlite_temp_master, so only work tables on this connection count.
bool tableExists(const QString &name)
{
    return db().scalar(
                   BoundSql(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name = ?"), {name}))
               .toInt()
        > 0;
}

} // namespace

class TestCustListPrint : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> fx;
    ProbePresenter probe;

private slots:
    void init()
    {
        fx = std::make_unique<WindowFixture>();
        report::ReportServices::setPresenter(&probe);
        // Assigning afresh clears what the previous test captured, while the object registered
        // just above stays the same.
        probe = ProbePresenter();
        // Customer 2 has a full address and a note, 5 has a different type and class, and 9 has
        // only addr3.
        addCustomer(2,
            {{"CustType", 0}, {"CustClass", 0}, {"CompName_Kanji", "O'Brien"}, {"ZipCD", "100-0001"},
                {"Todo", u("東京都")}, {"addr1", u("千代田区")}, {"addr2", "1-1"}, {"biko", u("メモ")}});
        addCustomer(5, {{"CustType", 1}, {"CustClass", 1}, {"CompName_Kanji", u("佐藤")}});
        addCustomer(
            9, {{"CustType", 0}, {"CustClass", 0}, {"CompName_Kanji", u("阿部")}, {"addr3", u("ビル")}});
        // A fixed clock makes the table name predictable. The digits after the date are hour,
        // second and minute, so 10:05:09 gives 100905.
        fx->services.clock.current = QDateTime(QDate(2026, 3, 4), QTime(10, 5, 9));
    }
    void cleanup()
    {
        report::ReportServices::setPresenter(nullptr);
        fx.reset();
    }

    void printsTheTickedRowsAsShown()
    {
        F13_CUST_SR_INFO w;
        SearchConditions c;
        c.ticked[CondAddress] = true;
        w.m_STR_SR_SQL
            = SearchSql::select(SearchSql::tail(c, SearchTarget::Workbench), SearchTarget::Workbench);
        w.SR_List_View(w.m_STR_SR_SQL);
        // With nothing ticked, the warning names the list print and no table is made.
        QTest::mouseClick(w.cmd_PRINT, Qt::LeftButton);
        QCOMPARE(fx->services.messages.last().text,
            u("お客様が選択されていません。\r\n一覧印刷をしたいお客様にチェックを付けてください。"));
        QVERIFY(probe.table.isEmpty());

        LsvSort(w.Lsv_SRList, 2); // descending: 9, 5, 2
        for (int r : {0, 2})
            w.model()->setData(w.model()->index(r, 0), Qt::Checked, Qt::CheckStateRole);
        QTest::mouseClick(w.cmd_PRINT, Qt::LeftButton);
        QCOMPARE(probe.table, QStringLiteral("PRT_CustList20260304100905"));
        QCOMPARE(probe.rows.size(), 2);
        QCOMPARE(probe.rows.at(0),
            (QStringList {"000009", u("顧客"), u("企業"), u("阿部"), QString(), u("ビル"), QString()}));
        QCOMPARE(probe.rows.at(1),
            (QStringList {"000002", u("顧客"), u("企業"), "O'Brien", u("〒100-0001"), u("東京都千代田区1-1"),
                u("メモ")}));
        // After the report the table is gone and the global is cleared, but the ticks stay.
        QVERIFY(!tableExists(probe.table));
        QVERIFY(globals().custPrtDB.isEmpty());
        QCOMPARE(w.model()->tickedCount(), 2);

        // A name still taken on this connection: the next second.
        createWorkTable(QStringLiteral("PRT_CustList20260304100905"));
        QTest::mouseClick(w.cmd_PRINT, Qt::LeftButton);
        QCOMPARE(probe.table, QStringLiteral("PRT_CustList20260304101005")); // 10:05:10 as HHssmm

        // A failing insert: the table goes, the box names the print.
        dropWorkTable(QStringLiteral("PRT_CustList20260304100905"));
        probe.table.clear();
        db().exec(BoundSql("CREATE TEMP TRIGGER no_ins BEFORE INSERT ON PRT_CustList BEGIN SELECT 1; END"));
        db().exec(BoundSql("DROP TRIGGER no_ins"));
        db().exec(BoundSql("DROP TABLE PRT_CustList"));
        // A NOT NULL CHECK that only 'x' passes is meant to make the print's insert fail.
        db().exec(BoundSql("CREATE TABLE PRT_CustList (顧客番号 TEXT NOT NULL CHECK (顧客番号 = 'x'))"));
        QTest::mouseClick(w.cmd_PRINT, Qt::LeftButton);
        QVERIFY(probe.table.isEmpty());
        // The error box title names the window and its handler.
        QCOMPARE(fx->services.messages.last().title, QStringLiteral("F13_CUST_SR_INFO(Cmd_Print_Click)"));
        QVERIFY(globals().custPrtDB.isEmpty());
        QVERIFY(!tableExists(QStringLiteral("PRT_CustList20260304100905")));
    }

    // The work table fills in one transaction: a row that fails leaves none of the earlier ones.
    void fillsAllRowsOrNone()
    {
        const QString table = QStringLiteral("PRT_CustList20260304100905");
        // The CHECK rejects the name 'NG', so the second row below fails after the first has been
        // inserted.
        db().exec(BoundSql(QStringLiteral("CREATE TEMP TABLE \"%1\" (顧客番号, 区分, 種別, 会社名 CHECK (会社名 <> "
                                          "'NG'), 部署, 担当者, 電話番号1, 電話番号2, メールアドレス, ＦＡＸ番号, "
                                          "郵便番号, 住所, 備考)")
                               .arg(table)));
        // A 25-text row with the number at 2 and the name at 5.
        const auto row = [](const QString &no, const QString &name) {
            QStringList r(25);
            r[2] = no;
            r[5] = name;
            return r;
        };
        const auto count = [&] {
            return db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table))).toInt();
        };
        QVERIFY_THROWS_EXCEPTION(DbError,
            HitListExport::insertCustListRows(table, {row("000001", "A"), row("000002", "NG")}));
        // The throw left neither row behind and no open transaction.
        QCOMPARE(count(), 0);
        QVERIFY(!db().inTransaction());
        HitListExport::insertCustListRows(table, {row("000001", "A"), row("000002", "B")});
        QCOMPARE(count(), 2);
        dropWorkTable(table);
    }
};

TOLVA_TEST_MAIN(TestCustListPrint)
#include "tst_custlistprint.moc"
