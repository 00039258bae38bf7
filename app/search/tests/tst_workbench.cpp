/*
 * Tests the search workbench F13_CUST_SR_INFO without a real screen server: filling the hit list
 * and its history panes, the tick buttons and the checks before a launch, the rows it hands out as
 * the SelCustList, deletion with its questions about edit locks, the CSV export read back through
 * the import, and the wait when another PC holds the database. Each slot gets a fresh
 * WindowFixture from init, with three customers and their histories. Replies to boxes and file
 * dialogs are queued on the fixture's services before a click and used in order. The texts of the
 * boxes shown and the names of the windows opened are recorded for the checks that follow.
 */
#include "common/AppSettings.h"
#include "common/Cp932Codec.h"
#include "common/ErrorText.h"
#include "common/SelCustList.h"
#include "common/TextConv.h"
#include "common/VbColor.h"
#include "common/WebLinks.h"
#include "customer/F01_CUST_SR.h"
#include "customer/SearchSql.h"
#include "customer/tests/CustomerRows.h"
#include "customer/tests/WindowFixture.h"
#include "maintenance/ImportFile.h"
#include "search/F12_MEMO_SR.h"
#include "search/F13_CUST_SR_INFO.h"
#include "search/HitListExport.h"
#include "search/HitListModel.h"
#include "search/SearchWindows.h"
#include "testsupport/LockWaitProbe.h"
#include "testsupport/StrayLine.h"
#include "testsupport/TestMain.h"
#include "ui/LockWaitFeedback.h"
#include "ui/ScreenRoutines.h"
#include "ui/WindowRegistry.h"

#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeView>

using namespace tolva;
using namespace tolva::search;
using tolva::customer::test::WindowFixture;
using tolva::test::addCustomer;
using tolva::test::insertInto;

namespace {

// Turns a UTF-8 literal into a QString, so the Japanese expectations compare with the window's
// texts and the fixture's values.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// The workbench query most tests fill the list with; with the fixture's customers it gives 3 hits,
// 7, 45 and 123, unless a test adds or deletes some.
BoundSql everyone()
{
    SearchConditions c;
    c.ticked[CondAddress] = true; // nothing chosen: every live customer
    return SearchSql::select(SearchSql::tail(c, SearchTarget::Workbench), SearchTarget::Workbench);
}

// Ticks or unticks a row as a click on its box would, through CheckStateRole on column 0 of the
// model.
void handTick(F13_CUST_SR_INFO &w, int row, bool on = true)
{
    w.model()->setData(w.model()->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

// Finds a hit by the zero-padded number shown in column 2, e.g. "000045", because sorting and
// refilling move rows; gives -1 when no row shows it.
int rowOf(F13_CUST_SR_INFO &w, const QString &no)
{
    for (int r = 0; r < w.model()->rowCount(); ++r)
        if (w.model()->texts(r).at(2) == no)
            return r;
    return -1;
}

// A device that takes `limit` bytes, then fails every write.
class FailingDevice : public QBuffer
{
public:
    explicit FailingDevice(qint64 limit) : m_limit(limit) { }

protected:
    // Refuses a whole write that would pass the limit and keeps none of it: with limit 100 and 90
    // bytes held, a 20-byte write returns -1, so the data holds exactly the writes that went in
    // before.
    qint64 writeData(const char *data, qint64 len) override
    {
        return size() + len > m_limit ? -1 : QBuffer::writeData(data, len);
    }

private:
    // A write that ends exactly at this size still goes through; only going past it fails.
    qint64 m_limit;
};

} // namespace

// Most slots open the workbench with no screen, fill it from everyone() and drive its buttons by
// clicks, then check the recorded boxes, opened windows and database rows.
class TestWorkbench : public QObject
{
    Q_OBJECT

private:
    // Made in init and dropped in cleanup, so each test starts from a fixture of its own.
    std::unique_ptr<WindowFixture> fx;

private slots:
    // Registers the search windows with an empty dialog standing in for F80_HC_FAX, then adds 7
    // with every field set, 45 with an email of two blanks and no city, and 123 with no email or
    // fax number and remarks holding a character CP932 lacks.
    void init()
    {
        fx = std::make_unique<WindowFixture>();
        search::registerWindows();
        // These tests check the launch, not the FAX window: an empty dialog stands in for it.
        WindowRegistry::add(
            QStringLiteral("F80_HC_FAX"), [](QWidget *parent) { return new QDialog(parent); });
        addCustomer(7,
            {{"CustType", 0}, {"CustClass", 0}, {"CompName_Kanji", u("山田’商店")}, {"Post", u("営業部")},
                {"Tanto", u("山田")}, {"ZipCD", "100-0001"}, {"Todo", u("東京都")}, {"addr1", u("千代田区")},
                {"addr2", "1-1"}, {"email", "a@example.jp"}, {"fax", "03-1111"}, {"GyoDai", u("小売業")},
                {"sex", 2}, {"MailNo_Flg", 0}, {"FAXNo_Flg", 1}, {"DMNo_Flg", 0},
                {"biko", u("備考\"引用\"")}});
        addCustomer(45,
            {{"CustType", 1}, {"CustClass", 1}, {"CompName_Kanji", u("田中")}, {"email", "  "},
                {"Todo", u("大阪府")}, {"fax", "06-2222"}, {"FAXNo_Flg", 0}, {"sex", 1}});
        addCustomer(123,
            {{"CustType", 0}, {"CustClass", 0}, {"CompName_Kanji", u("①髙橋")}, {"Todo", u("東京都")},
                {"addr1", u("港区")}, {"MailNo_Flg", 1}, {"biko", u("彅鷗")}});
        // Two mail sends for 45, numbers 9 and 11; 11 has no title and the later date, so it lists
        // first in the history pane.
        insertInto("T_MAIL_R",
            {{"CustNo", 45}, {"MAIL_Send_D_No", 9}, {"MAIL_Send_Title", u("案内")},
                {"MailSendDate", "2026/03/01 10:20:30"}});
        insertInto(
            "T_MAIL_R", {{"CustNo", 45}, {"MAIL_Send_D_No", 11}, {"MailSendDate", "2026/03/05 08:00:00"}});
        // One DM row with no date and one FAX row, so 45's history counts are 2 mails, 1 DM and 1
        // FAX.
        insertInto("T_DM_R", {{"CustNo", 45}, {"DMPrtTitle", u("年賀")}});
        insertInto(
            "T_FAX_R", {{"CustNo", 45}, {"FAXName", u("FAX案内")}, {"FAXDate", "2026/02/01 09:00:00"}});
    }
    void cleanup()
    {
        fx.reset();
        // The workbench sets itself as the SelCustList; this clears that setting so the next test
        // starts with none.
        SelCustList::set(nullptr);
    }

    // The workbench, its condition dialog and the memo search open centred on the screen, the
    // dialog too although the workbench is its parent.
    void opensCentred()
    {
        // Shows the window, then counts it as centred when its frame centre and the available
        // screen area's centre are at most 4 pixels apart, x and y differences added.
        const auto centred = [](QWidget *w) {
            w->show();
            return (w->frameGeometry().center() - w->screen()->availableGeometry().center()).manhattanLength()
                <= 4;
        };
        F13_CUST_SR_INFO w;
        // Moved to the corner before each check, so a pass cannot come from where the window
        // already stood.
        w.move(0, 0);
        QVERIFY(centred(&w));
        w.move(0, 0);
        // The dialog is measured against the screen, not against its parent, which stands in the
        // corner.
        customer::F01_CUST_SR dialog(SearchTarget::Workbench, &w);
        QVERIFY(centred(&dialog));
        F12_MEMO_SR memo;
        QVERIFY(centred(&memo));
    }

    // The pane headings are drawn in their colours: light grey text on dark blue and dark grey.
    void headingColours()
    {
        F13_CUST_SR_INFO w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QImage shot = w.grab().toImage();
        // Samples the heading's colour 2 pixels in from its right edge at mid-height, in one grab
        // of the whole window.
        const auto at = [&](QWidget *heading) {
            const QRect r(heading->mapTo(&w, QPoint(0, 0)), heading->size());
            return QColor(shot.pixel(r.right() - 2, r.center().y()));
        };
        QCOMPARE(at(w.findChild<QLabel *>(QStringLiteral("Lbl_SRList"))), vbColor(0x404040));
        QLabel *conditions = nullptr;
        // The conditions heading is found by its text rather than by name; with more than one
        // match the last one is taken.
        for (QLabel *l : w.findChildren<QLabel *>())
            if (l->text() == u(" 検索条件"))
                conditions = l;
        QVERIFY(conditions);
        QCOMPARE(at(conditions), vbColor(0x800000));
    }

    void positionsThroughSelCustList()
    {
        F13_CUST_SR_INFO w;
        // The window and the list instance are one object, so rows() below reads this window's
        // hits.
        QCOMPARE(&SelCustList::instance(), static_cast<SelCustList *>(&w));
        w.m_STR_SR_SQL = everyone();
        w.SR_List_View(w.m_STR_SR_SQL);
        QCOMPARE(w.lbl_SrCnt->text(), u("3件"));
        handTick(w, 0);
        handTick(w, 1);
        // A ticked row shows * in column 0 and its name, column 5, in bold.
        QCOMPARE(w.model()->texts(0).at(0), QStringLiteral("*"));
        QVERIFY(w.model()->data(w.model()->index(0, 5), Qt::FontRole).value<QFont>().bold());
        LsvSort(w.Lsv_SRList, 2); // descending by number: 123, 45, 7
        // rows() gives only the ticked hits, in the order the view shows after the sort: 45 before
        // 7, although 7 came first in the filling.
        const QList<QStringList> rows = SelCustList::instance().rows();
        QCOMPARE(rows.size(), 2);
        const QStringList &a = rows.at(0); // 45
        const QStringList &b = rows.at(1); // 7
        QCOMPARE(a.at(2), QStringLiteral("000045"));
        QCOMPARE(b.at(2), QStringLiteral("000007"));
        QCOMPARE(b.at(3), u("顧客"));
        QCOMPARE(a.at(4), u("個人"));
        QCOMPARE(b.at(4), u("企業"));
        QCOMPARE(b.at(5), u("山田’商店"));
        QCOMPARE(b.at(6), u("営業部"));
        QCOMPARE(b.at(7), u("山田"));
        QCOMPARE(a.at(10), QStringLiteral("  ")); // untrimmed
        QCOMPARE(b.at(11), QStringLiteral("03-1111"));
        QCOMPARE(b.at(12), u("〒100-0001"));
        QCOMPARE(a.at(12), QString()); // no lone mark
        QCOMPARE(b.at(13), u("東京都"));
        QCOMPARE(b.at(14), u("千代田区"));
        QCOMPARE(b.at(15), QStringLiteral("1-1"));
        QCOMPARE(b.at(16), QString());
        QCOMPARE(b.at(17), u("小売業"));
        QCOMPARE(b.at(18), QString()); // sex 2
        QCOMPARE(a.at(18), u("女"));
        QCOMPARE(a.at(20), u("○")); // NULL opt-out
        QCOMPARE(b.at(21), u("×"));
        QCOMPARE(b.at(23), u("備考\"引用\""));
        // Each row holds 25 texts, column 0 being the tick mark and column 2 the padded number.
        QCOMPARE(rows.at(0).size(), 25);
    }

    void tickButtonsAndLaunchChecks()
    {
        F13_CUST_SR_INFO w;
        w.m_STR_SR_SQL = everyone();
        w.SR_List_View(w.m_STR_SR_SQL);
        const int r7 = rowOf(w, "000007"), r45 = rowOf(w, "000045"), r123 = rowOf(w, "000123");
        QTest::mouseClick(w.cmd_NO_CHK, Qt::LeftButton); // no tick: nothing changes
        QCOMPARE(w.model()->tickedCount(), 0);
        handTick(w, r123); // no address: the mail rule drops it
        // The mail check sets ticks from its rule over every hit, not only the ticked ones: 7 and
        // 45 gain ticks they did not have, while 123 loses its own.
        QTest::mouseClick(w.cmd_MAILCHK, Qt::LeftButton);
        QVERIFY(w.model()->isTicked(r7) && w.model()->isTicked(r45) && !w.model()->isTicked(r123));
        // The FAX check recomputes the same way: 7 drops out and 45 stays ticked.
        QTest::mouseClick(w.cmd_FAX_CHK, Qt::LeftButton);
        QVERIFY(!w.model()->isTicked(r7) && w.model()->isTicked(r45));
        QTest::mouseClick(w.cmd_DM_CHK, Qt::LeftButton); // 45 has no city; 123's NULL opt-out allows
        QVERIFY(w.model()->isTicked(r7) && !w.model()->isTicked(r45) && w.model()->isTicked(r123));

        // A failing ticked row: its warning, nothing opens, ticks and highlight stay.
        QTest::mouseClick(w.cmd_ALL_CHK, Qt::LeftButton);
        // With all three ticked, 45 lacks a city and the DM launch is refused; 45 is also
        // highlighted, so the check shows the highlight survives the refusal along with the ticks.
        w.selectRow(r45);
        QTest::mouseClick(w.cmd_DM, Qt::LeftButton);
        QCOMPARE(fx->services.messages.last().text,
            u("市区町村が設定されていないお客様が選択されています。\r\n市区町村が設定されているお客様だけを選"
              "択してください。"));
        QVERIFY(fx->opener.opened.isEmpty());
        QCOMPARE(w.model()->tickedCount(), 3);
        QCOMPARE(w.currentRow(), r45);
        QTest::mouseClick(w.cmd_NO_CHK, Qt::LeftButton);
        // With no tick left, the FAX launch shows the no-selection message and opens nothing.
        QTest::mouseClick(w.cmd_FAX, Qt::LeftButton);
        QCOMPARE(fx->services.messages.last().text,
            u("お客様が選択されていません。\r\nFAX送信をしたいお客様にチェックを付けてください。"));

        // A launch that passes opens the window and highlights the remembered row again.
        QTest::mouseClick(w.cmd_FAX_CHK, Qt::LeftButton);
        // The opener closes each window as soon as it is shown, so the launched window ends at
        // once.
        fx->opener.onShown = [](QWidget *opened) { opened->close(); };
        QTest::mouseClick(w.cmd_FAX, Qt::LeftButton);
        QCOMPARE(fx->opener.opened, QStringList {"F80_HC_FAX"});
        QCOMPARE(w.currentRow(), r45);
        // 2件 is 45's mail count: the history panes follow the highlight, which is put back on 45
        // after the launch.
        QCOMPARE(w.lbl_MailRCnt->text(), u("2件"));
    }

    void researchAndZeroHits()
    {
        F13_CUST_SR_INFO w;
        w.m_STR_SR_SQL = everyone();
        // Given padded, the remembered number is stored unpadded after the filling, "45", and the
        // row showing 000045 is highlighted.
        w.m_Str_CurCustNo = QStringLiteral("000045");
        w.SR_List_View(w.m_STR_SR_SQL);
        QCOMPARE(w.model()->texts(w.currentRow()).at(2), QStringLiteral("000045"));
        QCOMPARE(w.m_Str_CurCustNo, QStringLiteral("45"));
        handTick(w, 0);
        w.SR_List_View(w.m_STR_SR_SQL); // each filling starts unticked, 45 highlighted again
        QCOMPARE(w.model()->tickedCount(), 0);
        QCOMPARE(w.model()->texts(w.currentRow()).at(2), QStringLiteral("000045"));
        // Histories newest first, dates shortened, empty dates and titles empty.
        QCOMPARE(w.Lsv_MailRList->topLevelItem(0)->text(0), QStringLiteral("11"));
        // Mail send 11 was stored without a title, so its title cell is empty.
        QCOMPARE(w.Lsv_MailRList->topLevelItem(0)->text(2), QString());
        // Dates lose their seconds: 10:20:30 shows as 10:20.
        QCOMPARE(w.Lsv_MailRList->topLevelItem(1)->text(1), QStringLiteral("2026/03/01 10:20"));
        // The DM row was inserted with no date, so its date cell is empty.
        QCOMPARE(w.Lsv_DMRList->topLevelItem(0)->text(1), QString());
        QCOMPARE(w.lbl_FAXRCnt->text(), u("1件"));

        // A search for number 999, which no customer has: the zero-hit box, 0件, the remembered
        // number reset to "0" and the buttons that act on hits hidden.
        SearchConditions none;
        none.ticked[CondCustNo] = true;
        none.custNo = "999";
        w.m_STR_SR_SQL
            = SearchSql::select(SearchSql::tail(none, SearchTarget::Workbench), SearchTarget::Workbench);
        w.SR_List_View(w.m_STR_SR_SQL);
        QCOMPARE(fx->services.messages.last().text, u("検索結果は０件です"));
        QCOMPARE(w.lbl_SrCnt->text(), u("0件"));
        QCOMPARE(w.m_Str_CurCustNo, QStringLiteral("0"));
        for (QPushButton *b : {w.cmd_det, w.cmd_PRINT, w.cmd_del, w.cmd_CSV, w.cmd_MAIL, w.cmd_FAX, w.cmd_DM})
            QVERIFY(b->isHidden());
        // The history panes empty together with the list.
        QCOMPARE(w.Lsv_MailRList->topLevelItemCount(), 0);
    }

    // Remarks of many lines keep each hit one row of one line; the data keeps the line breaks
    // for the export and the print.
    void longRemarksKeepRowsOneLine()
    {
        F13_CUST_SR_INFO w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.m_STR_SR_SQL = everyone();
        // Refills the list and measures the first hit's row through its name column, so each
        // measure reads the remarks as the database holds them at that time.
        const auto rowHeight = [&w] {
            w.SR_List_View(w.m_STR_SR_SQL);
            return w.Lsv_SRList->visualRect(w.model()->index(0, 5)).height();
        };
        const int one = rowHeight();
        QVERIFY(one > 0);
        QStringList lines;
        // Sixty lines joined by CR LF and stored as every customer's remarks; the row height must
        // still equal the one-line height measured before.
        for (int i = 1; i <= 60; ++i)
            lines << u("備考%1行目").arg(i);
        db().exec(BoundSql(
            QStringLiteral("UPDATE T_CUST_MAIN SET biko = ?"), {lines.join(QStringLiteral("\r\n"))}));
        QCOMPARE(rowHeight(), one);
        // The display role joins the lines with spaces, while texts() keeps the CR LF breaks for
        // the export and the print.
        QCOMPARE(w.model()->data(w.model()->index(0, 23)).toString(), lines.join(QLatin1Char(' ')));
        QCOMPARE(w.model()->texts(0).at(23), lines.join(QStringLiteral("\r\n")));
    }

    void customerAndHistoryButtons()
    {
        F13_CUST_SR_INFO w;
        w.m_STR_SR_SQL = everyone();
        w.SR_List_View(w.m_STR_SR_SQL);
        w.selectRow(rowOf(w, "000045"));
        // Row 0 gets a tick while 45 is highlighted: the detail button goes by the highlight, so
        // selCustNo becomes 45.
        handTick(w, 0);
        fx->opener.onShown = [](QWidget *opened) { opened->close(); };
        QTest::mouseClick(w.cmd_det, Qt::LeftButton);
        QCOMPARE(fx->opener.opened, QStringList {"F01_CUST_MAIN"});
        // The customer window is reached through globals: selCustNo names the customer, and
        // custSubWinFlg is set to 1.
        QCOMPARE(globals().selCustNo, 45L);
        QCOMPARE(globals().custSubWinFlg, 1);
        QCOMPARE(w.model()->tickedCount(), 1); // no save: no new search
        // The FAX history button opens F01_Rireki_List for the same customer, with rirekiKind set
        // to 2.
        QTest::mouseClick(w.Cmd_FAX_det, Qt::LeftButton);
        QCOMPARE(fx->opener.opened.last(), QStringLiteral("F01_Rireki_List"));
        QCOMPARE(globals().selCustNo, 45L);
        QCOMPARE(globals().rirekiKind, 2);
    }

    // The remembered row is highlighted again after the launched window; the last row when the
    // list has meanwhile become shorter.
    void rehighlightAfterLaunch()
    {
        F13_CUST_SR_INFO w;
        w.m_STR_SR_SQL = everyone();
        w.SR_List_View(w.m_STR_SR_SQL);
        // Row 2 highlighted and 45 ticked, so the FAX launch passes its check; the launched window
        // then refills the list with 7 alone, row 2 is gone and the highlight falls to the last
        // row, row 0.
        w.selectRow(2);
        handTick(w, rowOf(w, "000045"));
        SearchConditions one;
        one.ticked[CondCustNo] = true;
        one.custNo = "7";
        fx->opener.onShown = [&](QWidget *opened) {
            w.SR_List_View(
                SearchSql::select(SearchSql::tail(one, SearchTarget::Workbench), SearchTarget::Workbench));
            opened->close();
        };
        QTest::mouseClick(w.cmd_FAX, Qt::LeftButton);
        QCOMPARE(fx->opener.opened, QStringList {"F80_HC_FAX"});
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.currentRow(), 0);
        QCOMPARE(w.m_Str_CurCustNo, QStringLiteral("7"));
        // 7 has no mail history, so the pane follows the new highlight with 0件.
        QCOMPARE(w.lbl_MailRCnt->text(), u("0件"));
    }

    // Help and logo go to the maker's site; a history list sorts by a clicked header; Esc closes.
    void linksSortAndEsc()
    {
        F13_CUST_SR_INFO w;
        w.show();
        w.m_STR_SR_SQL = everyone();
        w.m_Str_CurCustNo = QStringLiteral("45");
        w.SR_List_View(w.m_STR_SR_SQL);
        // Help opens help/cs.html under the help base URL and the logo the base URL itself; the
        // fixture's URL service records both in click order.
        QTest::mouseClick(w.Cmd_HELP, Qt::LeftButton);
        auto *logo = w.findChild<QLabel *>(QStringLiteral("Image1"));
        QVERIFY(logo);
        QTest::mouseClick(logo, Qt::LeftButton, {}, logo->rect().center());
        QCOMPARE(fx->services.urls.opened,
            (QList<QUrl> {QUrl(helpBaseUrl() + QStringLiteral("help/cs.html")), QUrl(helpBaseUrl())}));

        // The order flips on every click, the first giving descending.
        w.Lsv_MailRList->header()->sectionClicked(0);
        QCOMPARE(w.Lsv_MailRList->topLevelItem(0)->text(0), QStringLiteral("9")); // "9" > "11" as text
        // The flip carries across columns: this second click, although on the date column, sorts
        // ascending, so 9, the older send, comes first.
        w.Lsv_MailRList->header()->sectionClicked(1);
        QCOMPARE(w.Lsv_MailRList->topLevelItem(0)->text(0), QStringLiteral("9")); // oldest first

        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The window is made active first so that Esc is handled as it is from the keyboard; it
        // closes the window, leaving it hidden.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    // The summary reads "3月1日～4月30日" and "from～to"; the history headings carry their names.
    void summaryCaptionsAndHeadings()
    {
        F13_CUST_SR_INFO w;
        // Joins the texts of the labels at the first label's height that lie within 160 pixels to
        // its right, taken left to right, so a row reads as it shows on the screen.
        const auto rowText = [&w](const char *first) {
            auto *v = w.findChild<QLabel *>(QLatin1String(first));
            QList<QLabel *> row;
            for (QLabel *l : v->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
                if (l->y() == v->y() && l->x() >= v->x() && l->x() + l->width() <= v->x() + 160)
                    row << l;
            std::sort(row.begin(), row.end(), [](QLabel *a, QLabel *b) { return a->x() < b->x(); });
            QString text;
            for (QLabel *l : row)
                text += l->text();
            return text;
        };
        // Sets a value label as a search would; the units and the ～ between the values come from
        // the fixed labels of the row.
        const auto set = [&w](const char *name, const char *text) {
            w.findChild<QLabel *>(QLatin1String(name))->setText(QString::fromUtf8(text));
        };
        set("Lbl_SRBirthday_MA", "3");
        set("Lbl_SRBirthday_DA", "1");
        set("Lbl_SRBirthday_MB", "4");
        set("Lbl_SRBirthday_DB", "30");
        set("Lbl_SRcustdate_BA", "2026/01/01");
        set("Lbl_SRcustdate_BB", "2026/03/31");
        set("Lbl_SRmemodate_BA", "2026/02/01");
        set("Lbl_SRmemodate_BB", "2026/02/28");
        QCOMPARE(rowText("Lbl_SRBirthday_MA"), u("3月1日～4月30日"));
        QCOMPARE(rowText("Lbl_SRcustdate_BA"), u("2026/01/01～2026/03/31"));
        QCOMPARE(rowText("Lbl_SRmemodate_BA"), u("2026/02/01～2026/02/28"));
        const std::pair<const char *, const char *> headings[] = {{"Lbl_MAILRList", " メール送信履歴"},
            {"Lbl_DMRList", " DM送付履歴"}, {"Lbl_FAXRList", " FAX送信履歴"}};
        for (const auto &[name, text] : headings) {
            auto *l = w.findChild<QLabel *>(QLatin1String(name));
            QVERIFY2(l, name);
            QCOMPARE(l->text(), u(text));
        }
    }

    void failingHistoryLoader()
    {
        F13_CUST_SR_INFO w;
        // With T_MAIL_R dropped the mail load fails with a box titled after the window and the
        // loader, while the DM and FAX panes still fill: one failing pane does not stop the
        // others.
        db().exec(BoundSql("DROP TABLE T_MAIL_R"));
        w.m_STR_SR_SQL = everyone();
        w.m_Str_CurCustNo = QStringLiteral("45");
        w.SR_List_View(w.m_STR_SR_SQL);
        QCOMPARE(fx->services.messages.last().title, QStringLiteral("F13_CUST_SR_INFO(Mail_R_Load)"));
        QCOMPARE(w.lbl_DMRCnt->text(), u("1件"));
        QCOMPARE(w.lbl_FAXRCnt->text(), u("1件"));
    }

    void deletion()
    {
        F13_CUST_SR_INFO w;
        w.m_STR_SR_SQL = everyone();
        w.SR_List_View(w.m_STR_SR_SQL);
        QTest::mouseClick(w.cmd_del, Qt::LeftButton);
        QCOMPARE(fx->services.messages.shown.size(), 1); // the warning only
        // 45 and 123 ticked and 7 highlighted; Yes then No to the two confirmations deletes
        // nothing, so all 3 customers remain.
        handTick(w, rowOf(w, "000045"));
        handTick(w, rowOf(w, "000123"));
        w.selectRow(rowOf(w, "000007"));
        fx->services.messages.answers << QMessageBox::Yes << QMessageBox::No;
        QTest::mouseClick(w.cmd_del, Qt::LeftButton);
        QCOMPARE(db().scalar(BoundSql("SELECT COUNT(*) FROM T_CUST_MAIN")).toInt(), 3);

        // A trigger failing the second customer: nothing deleted, ticks kept.
        db().exec(BoundSql("CREATE TRIGGER no_del BEFORE DELETE ON T_FAX_R WHEN OLD.CustNo = 45"
                           " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        // The trigger refuses deleting 45's FAX history, so two Yes answers reach a delete that
        // fails; 3 customers and both of 45's mails remain, and the ticks stay.
        fx->services.messages.answers << QMessageBox::Yes << QMessageBox::Yes;
        QTest::mouseClick(w.cmd_del, Qt::LeftButton);
        QCOMPARE(fx->services.messages.last().title, QStringLiteral("F13_CUST_SR_INFO(cmd_del)"));
        QCOMPARE(db().scalar(BoundSql("SELECT COUNT(*) FROM T_CUST_MAIN")).toInt(), 3);
        QCOMPARE(db().scalar(BoundSql("SELECT COUNT(*) FROM T_MAIL_R")).toInt(), 2);
        QCOMPARE(w.model()->tickedCount(), 2);

        // Without the trigger the same ticks delete 45 and 123 from the customer table and each
        // history table, and the refill leaves 7 alone, highlighted.
        db().exec(BoundSql("DROP TRIGGER no_del"));
        fx->services.messages.answers << QMessageBox::Yes << QMessageBox::Yes;
        QTest::mouseClick(w.cmd_del, Qt::LeftButton);
        QCOMPARE(fx->services.messages.last().text, u("顧客情報を削除しました。"));
        for (const char *t : {"T_CUST_MAIN", "T_MEMO", "T_DM_R", "T_FAX_R", "T_MAIL_R"})
            QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CustNo IN (45, 123)")
                                              .arg(QString::fromLatin1(t))))
                         .toInt(),
                0);
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.model()->texts(w.currentRow()).at(2), QStringLiteral("000007"));

        // Everything deleted: the zero-hit state.
        QTest::mouseClick(w.cmd_ALL_CHK, Qt::LeftButton);
        fx->services.messages.answers << QMessageBox::Yes << QMessageBox::Yes;
        QTest::mouseClick(w.cmd_del, Qt::LeftButton);
        QCOMPARE(w.model()->rowCount(), 0);
        QCOMPARE(w.lbl_SrCnt->text(), u("0件"));
        QCOMPARE(w.m_Str_CurCustNo, QStringLiteral("0"));
        // With no hits the delete button is hidden, as after a zero-hit search.
        QVERIFY(w.cmd_del->isHidden());
    }

    void deletionOfCustomersDeletedElsewhere()
    {
        F13_CUST_SR_INFO w;
        w.m_STR_SR_SQL = everyone();
        w.SR_List_View(w.m_STR_SR_SQL);
        handTick(w, rowOf(w, "000045"));
        handTick(w, rowOf(w, "000123"));
        // OtherPc works on the same database file outside the window, standing for a second
        // machine.
        tolva::test::OtherPc other(fx->db.path());
        // 45 is deleted between the tick and the click: the delete goes on with 123, and its done
        // message adds that 1 was already deleted elsewhere.
        QVERIFY(other.exec(QStringLiteral("DELETE FROM T_CUST_MAIN WHERE CustNo = 45")));
        fx->services.messages.answers << QMessageBox::Yes << QMessageBox::Yes;
        QTest::mouseClick(w.cmd_del, Qt::LeftButton);
        QCOMPARE(fx->services.messages.last().text,
            u("顧客情報を削除しました。\r\n（1件は他のパソコンで既に削除されていました。）"));

        handTick(w, rowOf(w, "000007"));
        // When every ticked customer is already gone, the box says so and the list is read again;
        // that finds none and shows the zero-hit box.
        QVERIFY(other.exec(QStringLiteral("DELETE FROM T_CUST_MAIN WHERE CustNo = 7")));
        fx->services.messages.answers << QMessageBox::Yes << QMessageBox::Yes;
        QTest::mouseClick(w.cmd_del, Qt::LeftButton);
        const auto &shown = fx->services.messages.shown;
        QCOMPARE(
            shown.at(shown.size() - 2).text, u("選択された顧客情報は他のパソコンで既に削除されています。"));
        QCOMPARE(shown.last().text, u("検索結果は０件です")); // the list read again
        QCOMPARE(w.model()->rowCount(), 0);
    }

    // The bulk delete reads the edit locks of the ticked customers when pressed and asks whether
    // to delete the edited ones too or leave them; a lock taken while a question is open deletes
    // nothing and is asked about in turn.
    void bulkDeleteAsksAboutEditedCustomers_data()
    {
        // ticked names the customers ticked; atPress is run by the other PC before the click;
        // atConfirmation is run when the click's first box opens; answers are the replies in
        // order; boxes are every text expected; left are the numbers remaining.
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("atPress");
        QTest::addColumn<QString>("atConfirmation");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QList<qint64>>("left");
        const QString by5 = u("UPDATE T_CUST_MAIN SET Lock_Date = '2026/04/01 09:00:00', Lock_ChagCD = 5"
                              " WHERE CustNo IN (45, 7)");
        const QString by3 = u("UPDATE T_CUST_MAIN SET Lock_Date = '2026/04/01 09:05:00', Lock_ChagCD = 3"
                              " WHERE CustNo = 123");
        const QString by9 = u("UPDATE T_CUST_MAIN SET Lock_Date = '2026/04/01 09:00:00', Lock_ChagCD = 9"
                              " WHERE CustNo = 45");
        // The lock question: how many of the ticked customers are edited, and by whom.
        const auto some = [](int ticked, int edited, const char *who) {
            // Counts first, then one line per holder as passed, then the question whose No deletes
            // the rest: some(3, 2, ...) reads as 2 of 3 ticked being edited.
            return u("現在、選択された顧客データ%1件のうち%2件は、次の方が編集中です。\r\n")
                       .arg(ticked)
                       .arg(edited)
                + u(who) + u("編集ロックを強制解除して、編集中の顧客データも削除しますか？\r\n")
                + u("「いいえ」で編集中の顧客データを残して削除します。");
        };
        // The form used when every ticked customer is edited: the count in brackets and no line
        // offering to delete the others.
        const auto all = [](int ticked, const char *who) {
            return u("現在、選択された顧客データ（%1件）は、次の方が編集中です。\r\n").arg(ticked) + u(who)
                + u("編集ロックを強制解除して削除しますか？");
        };
        const QString first = u("選択された顧客データが完全に削除されます。\r\nこのまま継続しますか？");
        const QString second
            = u("選択された顧客データを完全に削除します。\r\n(※元には戻せません)\r\nよろしいですか？");
        const QString done = u("顧客情報を削除しました。");
        const int yes = QMessageBox::Yes, no = QMessageBox::No, cancel = QMessageBox::Cancel;
        const QStringList three = {"000007", "000045", "000123"};
        const char *sato = "・佐藤さん（2件）\r\n";
        // Staff 5 locks 7 and 45; No to the lock question leaves those two and, after the two
        // confirmations, deletes 123.
        QTest::newRow("leave the edited ones")
            << three << by5 << QString() << QList<int> {no, yes, yes}
            << QStringList {some(3, 2, sato), first, second, done} << QList<qint64> {7, 45};
        // Yes deletes all three; the refill then finds none and shows the zero-hit box.
        QTest::newRow("delete them too")
            << three << by5 << QString() << QList<int> {yes, yes, yes}
            << QStringList {some(3, 2, sato), first, second, done, u("検索結果は０件です")}
            << QList<qint64> {};
        // Cancel at the lock question ends the click with nothing deleted.
        QTest::newRow("cancel") << three << by5 << QString() << QList<int> {cancel}
                                << QStringList {some(3, 2, sato)} << QList<qint64> {7, 45, 123};
        // Only 45 ticked and locked by staff 9, who appears by ID; in this form No deletes
        // nothing, unlike No in the partial form.
        QTest::newRow("every ticked one edited, No")
            << QStringList {"000045"} << by9 << QString() << QList<int> {no}
            << QStringList {all(1, "・ID「9」の従業員（1件）\r\n")} << QList<qint64> {7, 45, 123};
        QTest::newRow("every ticked one edited, Yes")
            << QStringList {"000045"} << by9 << QString() << QList<int> {yes, yes, yes}
            << QStringList {all(1, "・ID「9」の従業員（1件）\r\n"), first, second, done}
            << QList<qint64> {7, 123};
        // No lock at the press; staff 3 locks 123 as the first confirmation opens, so after two
        // Yes the lock question comes for it, and No leaves 123 while 7 and 45 are deleted.
        QTest::newRow("locked during the confirmation")
            << three << QString() << by3 << QList<int> {yes, yes, no}
            << QStringList {first, second, some(3, 1, "・鈴木さん（1件）\r\n"), done} << QList<qint64> {123};
        // Staff 3 locks 123 while the lock question about 7 and 45 is open; after No and two Yes
        // the recheck finds all three ticked customers edited and asks the all-edited question,
        // where No deletes nothing.
        QTest::newRow("locked during the lock question")
            << three << by5 << by3 << QList<int> {no, yes, yes, no}
            << QStringList {some(3, 2, sato), first, second,
                   all(3, "・佐藤さん（2件）\r\n・鈴木さん（1件）\r\n")}
            << QList<qint64> {7, 45, 123};
    }
    void bulkDeleteAsksAboutEditedCustomers()
    {
        QFETCH(QStringList, ticked);
        QFETCH(QString, atPress);
        QFETCH(QString, atConfirmation);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, boxes);
        QFETCH(QList<qint64>, left);
        F13_CUST_SR_INFO w;
        w.m_STR_SR_SQL = everyone();
        w.SR_List_View(w.m_STR_SR_SQL);
        for (const QString &no : ticked)
            handTick(w, rowOf(w, no));
        // Staff member 5 is registered after this program read its staff list.
        tolva::test::OtherPc other(fx->db.path());
        QVERIFY(other.exec(u("INSERT INTO M_Chag (ChagCD, ChagName_Kanji) VALUES (5, '佐藤')")));
        if (!atPress.isEmpty())
            QVERIFY(other.exec(atPress));
        // Boxes of the setup are dropped, so shown holds only the boxes of the click.
        fx->services.messages.clear();
        for (int a : answers)
            fx->services.messages.answers << QMessageBox::StandardButton(a);
        // Set at the first box, so the confirmation-time SQL runs once however many boxes follow.
        bool locked = false;
        fx->services.messages.onShow = [&](const tolva::test::ShownBox &b) {
            // The first question of the click is open when the other PC starts editing.
            if (!atConfirmation.isEmpty() && !locked) {
                locked = true;
                QVERIFY(other.exec(atConfirmation));
            }
            Q_UNUSED(b);
        };
        QTest::mouseClick(w.cmd_del, Qt::LeftButton);
        fx->services.messages.onShow = nullptr;
        QStringList shown;
        for (const auto &b : fx->services.messages.shown)
            shown << b.text;
        QCOMPARE(shown, boxes);
        QList<qint64> rows;
        const RowSet rs = db().select(BoundSql("SELECT CustNo FROM T_CUST_MAIN ORDER BY CustNo"));
        for (int i = 0; i < rs.count(); ++i)
            rows << rs.value(i, QStringLiteral("CustNo")).toLongLong();
        QCOMPARE(rows, left);
        // Whichever way the click ends, refused, cancelled or done, no transaction may stay open.
        QVERIFY(!db().inTransaction());
    }

    // A ticked customer that a customer window of this program edits under the staff code's lock:
    // the bulk delete is refused as that customer's own delete is, brings the editing window
    // forward and deletes nothing; once the edit ended, the delete goes ahead.
    void bulkDeleteRefusedWhileAWindowHereEdits_data()
    {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("refusal");
        const QString end = u("そのウィンドウで「更新する」か「取　消」を押してから削除してください。");
        QTest::newRow("one of two ticked")
            << QStringList {"000045", "000123"}
            << u("選択された顧客データ2件のうち1件は、このパソコンの別のウィンドウで編集中です。\r\n") + end;
        QTest::newRow("the only ticked one")
            << QStringList {"000045"}
            << u("選択された顧客データ（1件）は、このパソコンの別のウィンドウで編集中です。\r\n") + end;
    }
    void bulkDeleteRefusedWhileAWindowHereEdits()
    {
        QFETCH(QStringList, ticked);
        QFETCH(QString, refusal);
        // A customer window of this program on 45 is put into edit mode, custMode 2, by its update
        // button; the lock it holds carries staff code 1, checked below.
        auto editor = fx->popup(1, 45);
        editor->show();
        tolva::customer::test::click(editor.get(), "cmd_cust_upd");
        QCOMPARE(editor->custMode(), 2);
        F13_CUST_SR_INFO w;
        w.m_STR_SR_SQL = everyone();
        w.SR_List_View(w.m_STR_SR_SQL);
        for (const QString &no : ticked)
            handTick(w, rowOf(w, no));
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        fx->services.messages.clear();
        fx->services.messages.answers << QMessageBox::Yes << QMessageBox::Yes << QMessageBox::Yes;
        QTest::mouseClick(w.cmd_del, Qt::LeftButton);
        // One box only, an information box, and the editing window comes forward; the lock, edit
        // mode and ticks all stay.
        QCOMPARE(fx->services.messages.shown.size(), 1);
        QCOMPARE(fx->services.messages.last().text, refusal);
        QCOMPARE(fx->services.messages.last().icon, QMessageBox::Information);
        QTRY_COMPARE(QApplication::activeWindow(), editor.get());
        QCOMPARE(db().scalar(BoundSql("SELECT COUNT(*) FROM T_CUST_MAIN")).toInt(), 3);
        QCOMPARE(db().scalar(BoundSql("SELECT Lock_ChagCD FROM T_CUST_MAIN WHERE CustNo = 45")).toInt(), 1);
        QCOMPARE(editor->custMode(), 2);
        QCOMPARE(w.model()->tickedCount(), ticked.size());

        // Cancel in the editor ends the edit, custMode 0; the same click then gets the two
        // confirmations and deletes the ticked customers.
        tolva::customer::test::click(editor.get(), "cmd_cust_cancel");
        QCOMPARE(editor->custMode(), 0);
        fx->services.messages.clear();
        fx->services.messages.answers << QMessageBox::Yes << QMessageBox::Yes;
        QTest::mouseClick(w.cmd_del, Qt::LeftButton);
        QCOMPARE(fx->services.messages.last().text, u("顧客情報を削除しました。"));
        QCOMPARE(db().scalar(BoundSql("SELECT COUNT(*) FROM T_CUST_MAIN")).toInt(), 3 - ticked.size());
    }

    // Many holders: the question names the five with the most customers and counts the rest,
    // so the box stays on the screen.
    void bulkDeleteQuestionCountsTheFurtherHolders()
    {
        // Eight locked customers: 200 and 201 by staff 10, and 202 to 207 by staff 12 to 17, one
        // each; with all 11 ticked, 8 are edited.
        for (qint64 n = 0; n < 8; ++n)
            addCustomer(200 + n,
                {{"CustType", 0}, {"CustClass", 0}, {"CompName_Kanji", u("多")},
                    {"Lock_Date", "2026/04/01 09:00:00"}, {"Lock_ChagCD", n < 2 ? 10 : 10 + n}});
        F13_CUST_SR_INFO w;
        w.m_STR_SR_SQL = everyone();
        w.SR_List_View(w.m_STR_SR_SQL);
        QTest::mouseClick(w.cmd_ALL_CHK, Qt::LeftButton);
        fx->services.messages.clear();
        fx->services.messages.answers << QMessageBox::Cancel;
        QTest::mouseClick(w.cmd_del, Qt::LeftButton);
        QCOMPARE(fx->services.messages.shown.size(), 1);
        // Staff 10 comes first with 2, then 12 to 15 in ID order among the ties, and 16 and 17 are
        // counted as two more holders with 2 customers.
        QCOMPARE(fx->services.messages.last().text,
            u("現在、選択された顧客データ11件のうち8件は、次の方が編集中です。\r\n"
              "・ID「10」の従業員（2件）\r\n・ID「12」の従業員（1件）\r\n・ID「13」の従業員（1件）\r\n"
              "・ID「14」の従業員（1件）\r\n・ID「15」の従業員（1件）\r\n・ほか2名（2件）\r\n"
              "編集ロックを強制解除して、編集中の顧客データも削除しますか？\r\n"
              "「いいえ」で編集中の顧客データを残して削除します。"));
        // Cancel leaves all 11 customers.
        QCOMPARE(db().scalar(BoundSql("SELECT COUNT(*) FROM T_CUST_MAIN")).toInt(), 11);
    }

    void csvExport()
    {
        F13_CUST_SR_INFO w;
        w.m_STR_SR_SQL = everyone();
        w.SR_List_View(w.m_STR_SR_SQL);
        handTick(w, 0);
        const QString path = fx->db.folder() + QStringLiteral("/out.csv");
        // Cancel in the file dialog, then Cancel at the question: nothing written, nothing shown.
        fx->services.files.answers << QString() << path;
        fx->services.messages.answers << QMessageBox::Cancel;
        QTest::mouseClick(w.cmd_CSV, Qt::LeftButton);
        QTest::mouseClick(w.cmd_CSV, Qt::LeftButton);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(fx->services.messages.shown.size(), 1);
        // CSVPATH stays empty: the folder is remembered only after a file is written.
        QVERIFY(AppSettings::get("SETUP", "CSVPATH").isEmpty());

        // Ok to the question writes the file and stores its folder, with a trailing slash, as
        // CSVPATH.
        fx->services.files.answers << path;
        fx->services.messages.answers << QMessageBox::Ok;
        QTest::mouseClick(w.cmd_CSV, Qt::LeftButton);
        QCOMPARE(fx->services.messages.last().text, u("正常に顧客情報CSVファイルを保存しました。"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Every hit, ticked or not; the quote doubled; NULL and sex 2 without a birthday as "";
        // an address of blanks kept; 彅 as its CP932 pair and 鷗, which CP932 lacks, as "?".
        const QString expected = u(
            "\"顧客番号\",\"区分\",\"種別\",\"名前・会社名カナ\",\"名前・会社名\",\"部署\",\"担当者\","
            "\"郵便番号\","
            "\"都道府県\",\"市区町村\",\"町大字、番地\",\"ビル名など\",\"電話番号(1)\",\"電話番号(2)\","
            "\"メールアドレス\",\"FAX番号\",\"ホームページ\",\"業種\",\"性別\",\"誕生日\",\"ﾒｰﾙ送信\","
            "\"FAX送信\","
            "\"DM送付\",\"備考\",\"フリー項目\"\r\n"
            "\"7\",\"顧客\",\"企業\",\"\",\"山田’商店\",\"営業部\",\"山田\",\"100-0001\",\"東京都\","
            "\"千代田区\","
            "\"1-1\",\"\",\"\",\"\",\"a@example.jp\",\"03-1111\",\"\",\"小売業\",\"\",\"\",\"○\",\"×\",\"○\","
            "\"備考\"\"引用\"\"\",\"\"\r\n"
            "\"45\",\"未顧客\",\"個人\",\"\",\"田中\",\"\",\"\",\"\",\"大阪府\",\"\",\"\",\"\",\"\",\"\",\"  "
            "\","
            "\"06-2222\",\"\",\"\",\"女\",\"\",\"○\",\"○\",\"○\",\"\",\"\"\r\n"
            "\"123\",\"顧客\",\"企業\",\"\",\"①髙橋\",\"\",\"\",\"\",\"東京都\",\"港区\",\"\",\"\",\"\",\"\","
            "\"\","
            "\"\",\"\",\"\",\"男\",\"\",\"×\",\"○\",\"○\",\"彅?\",\"\"\r\n");
        // Compared after decoding, so the expectation reads as text; the byte checks that follow
        // test the encoding itself.
        QCOMPARE(Cp932Codec::toUnicode(bytes), expected);
        QVERIFY(bytes.contains(QByteArray("\"\x87\x40\xFB\xFC\x8B\xB4\"", 8))); // ①髙橋
        QVERIFY(bytes.contains(QByteArray("\"\xFA\x67?\"", 5))); // 彅?
        QCOMPARE(AppSettings::get("SETUP", "CSVPATH"), fx->db.folder() + QStringLiteral("/"));

        // The import reads the file back.
        const ImportFile back(bytes);
        QVERIFY(back.isNewLayout());
        QCOMPARE(back.headerMismatch(), 0);
        // Three records of 25 fields each, the same count as the header, so writer and reader
        // agree on the columns.
        const ImportFile::Records records = back.records();
        QVERIFY(!records.incomplete);
        QCOMPARE(records.rows.size(), 3);
        // One record per customer: the doubled quote splits nothing (the import drops quotes).
        QCOMPARE(records.rows.at(0).size(), 25);
        QCOMPARE(records.rows.at(0).at(23), u("備考引用"));
        QCOMPARE(records.rows.at(0).at(15), u("03-1111"));
        QCOMPARE(records.rows.at(2).at(4), u("①髙橋"));

        // The next dialog opens in the folder of the last export.
        fx->services.files.answers << QString();
        QTest::mouseClick(w.cmd_CSV, Qt::LeftButton);
        // The dialog starts in the remembered folder, with a default file name that begins 顧客情報(.
        QVERIFY(fx->services.files.dirs.last().startsWith(fx->db.folder() + QStringLiteral("/顧客情報(")));
    }

    // An export while the settings file cannot be written: one box says the file was saved,
    // that its folder is not remembered and what to do; the next dialog opens where it did.
    void csvExportWithSettingsNotWritable()
    {
        F13_CUST_SR_INFO w;
        w.m_STR_SR_SQL = everyone();
        w.SR_List_View(w.m_STR_SR_SQL);
        QTemporaryDir before;
        // A folder remembered before the export; the scope guard removes the setting again however
        // the test ends.
        AppSettings::save("SETUP", "CSVPATH", before.path() + QStringLiteral("/"));
        QCOMPARE(AppSettings::get("SETUP", "CSVPATH"), before.path() + QStringLiteral("/"));
        const auto forget = qScopeGuard([&] { AppSettings::remove("SETUP", "CSVPATH"); });
        // Kept alive to the end of the test, so both exports run while the settings cannot be
        // written.
        test::StrayLine broken;
        QVERIFY(broken.ok());
        const QString path = fx->db.folder() + QStringLiteral("/out.csv");
        fx->services.files.answers << path;
        fx->services.messages.answers << QMessageBox::Ok << QMessageBox::Ok;
        QTest::mouseClick(w.cmd_CSV, Qt::LeftButton);
        QVERIFY(QFile::exists(path));
        QCOMPARE(fx->services.messages.shown.size(), 2); // the question, then one box
        const QString text = fx->services.messages.last().text;
        QVERIFY2(text.startsWith(u("顧客情報CSVファイルは保存しました。\n設定を保存できませんでした。\n"))
                && text.contains(u(" 行目を読み取れません（")),
            qPrintable(text));
        QVERIFY2(text.endsWith(
                     u("保存先のフォルダは記憶されていません。次回は、このフォルダを選び直してください。\n"
                       "設定ファイルを直すと、次の保存から記憶します。")),
            qPrintable(text));
        // Nothing in the box asks the user to save again.
        QVERIFY(!text.contains(u("保存してください")));

        fx->services.files.answers << QString();
        QTest::mouseClick(w.cmd_CSV, Qt::LeftButton);
        // The folder remembered before is still where the dialog starts: the failed save did not
        // change it.
        QVERIFY(fx->services.files.dirs.last().startsWith(before.path() + QStringLiteral("/顧客情報(")));
    }

    // Export, import, compare every column: quotes next to commas, doubled quotes and line
    // breaks inside values keep each record whole and each value in its own column.
    void exportReadsBackColumnByColumn()
    {
        // Values built around quotes, commas and line breaks; each one gets its column's name
        // added, so a value that lands in the wrong column fails the compare.
        const QStringList hostile {u("他\",社"), u("\",\""), u("\"\""), u("a\"\"\",b"), u("行1\r\n行2,\""),
            u("\"先頭"), u("末尾\""), u(",")};
        const char *const columns[] = {"CompName_Kana", "CompName_Kanji", "Post", "Tanto", "addr2", "addr3",
            "tel1", "url", "biko", "GyoSho"};
        // One customer per hostile value, numbered from 501, besides the fixture's three.
        qint64 no = 500;
        for (const QString &value : hostile) {
            QVariantMap row {{"CustType", 0}, {"CustClass", 0}, {"Todo", u("東京都")}};
            for (const char *c : columns)
                row.insert(QString::fromLatin1(c), value + QString::fromLatin1(c));
            addCustomer(++no, row);
        }
        const RowSet exported = db().select(everyone());
        // The export is built straight from the search rows, without a window.
        const ImportFile back(HitListExport::csv(exported, u("フリー項目")));
        QCOMPARE(back.headerMismatch(), 0);
        const ImportFile::Records records = back.records();
        QVERIFY(!records.incomplete);
        QCOMPARE(records.rows.size(), exported.count());
        for (int r = 0; r < exported.count(); ++r) {
            const RowView rec = exported.row(r);
            // Each record has as many fields as the row has columns: no value was split or merged.
            QCOMPARE(records.rows.at(r).size(), rec.count());
            // As CP932 holds the value (鷗 of the fixture turns "?"), then cleaned as every item is.
            for (int k = 0; k < rec.count(); ++k)
                QCOMPARE(records.rows.at(r).at(k),
                    CsvItemClean(Cp932Codec::toUnicode(Cp932Codec::fromUnicode(rec.value(k).toString()))));
        }
    }

    // A long export goes out in blocks: the bytes of one piece, a device failing part-way fails
    // the write, and a file that cannot be made throws and leaves nothing.
    void csvWrittenInBlocks()
    {
        // 20000 rows, each with a NULL and a value holding a quote; the whole CSV must pass 2 ×
        // 256 KiB.
        const RowSet rows
            = db().select(BoundSql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                                   " WHERE i < 20000) SELECT i, '名前' || i, NULL, 'a\"b' FROM n"));
        const QByteArray whole = HitListExport::csv(rows, u("フリー項目"));
        QVERIFY(whole.size() > 2 * 256 * 1024);
        QVERIFY(Cp932Codec::toUnicode(whole).endsWith(u("\"20000\",\"名前20000\",\"\",\"a\"\"b\"\r\n")));
        // The device refuses writes once half of the bytes are in: writeCsv reports failure, and
        // what did get in is an exact prefix of the one-piece bytes.
        FailingDevice device(whole.size() / 2);
        device.open(QIODevice::WriteOnly);
        QVERIFY(!HitListExport::writeCsv(device, rows, u("フリー項目")));
        QVERIFY(!device.data().isEmpty());
        QCOMPARE(device.data(), whole.left(device.data().size()));

        const QString missing = fx->db.folder() + QStringLiteral("/missing/out.csv");
        // The target folder does not exist: saveCsv throws and does not create it.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, HitListExport::saveCsv(missing, rows, u("フリー項目")));
        QVERIFY(!QFileInfo::exists(fx->db.folder() + QStringLiteral("/missing")));
    }

    // No row back from the search: a file of 0 bytes.
    void csvExportNoRows()
    {
        F13_CUST_SR_INFO w;
        w.m_STR_SR_SQL = everyone();
        w.SR_List_View(w.m_STR_SR_SQL);
        // The customers are deleted after the filling, so the export's query returns nothing while
        // the list still shows hits.
        db().exec(BoundSql("DELETE FROM T_CUST_MAIN"));
        const QString path = fx->db.folder() + QStringLiteral("/empty.csv");
        fx->services.files.answers << path;
        fx->services.messages.answers << QMessageBox::Ok;
        QTest::mouseClick(w.cmd_CSV, Qt::LeftButton);
        QCOMPARE(QFileInfo(path).size(), 0);
        QVERIFY(QFileInfo::exists(path));
    }
    // Each action that waits for another PC shows the wait; 中止 ends it without a box and the
    // time-out with the lock-wait box under the window's title, both with nothing written and
    // the hit list, its ticks and its count as they were.
    void waitForAnotherPcEnds_data()
    {
        // questions is the number of boxes the action asks before it waits, two confirmations for
        // the delete and one question for the CSV; a time-out adds one more box.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("abort");
        for (const bool abort : {true, false}) {
            const char *end = abort ? "中止" : "time-out";
            QTest::addRow("search dialog's master read, %s", end)
                << "search" << u("業種マスタの取得(SR)") << 0 << abort;
            QTest::addRow("list fill, %s", end) << "fill"
                                                << "F13_CUST_SR_INFO(SR_List_View)" << 0 << abort;
            QTest::addRow("bulk delete, %s", end) << "delete"
                                                  << "F13_CUST_SR_INFO(cmd_del)" << 2 << abort;
            QTest::addRow("CSV export, %s", end) << "csv"
                                                 << "F13_CUST_SR_INFO(cmd_CSV)" << 1 << abort;
            QTest::addRow("list print, %s", end) << "print"
                                                 << "F13_CUST_SR_INFO(Set_CUSTPRTDB_CREATE)" << 0 << abort;
        }
    }
    void waitForAnotherPcEnds()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        QFETCH(int, questions);
        QFETCH(bool, abort);
        // The lock-wait window shows at once; the busy timeout decides how the wait ends: 300 ms
        // gives the time-out, while 30 s leaves time for the watcher's 中止.
        installLockWaitFeedback();
        setLockWaitWindowDelayMs(0);
        db().setBusyTimeoutMs(abort ? 30000 : 300);
        F13_CUST_SR_INFO w;
        w.m_STR_SR_SQL = everyone();
        w.SR_List_View(w.m_STR_SR_SQL);
        handTick(w, rowOf(w, "000045"));
        handTick(w, rowOf(w, "000123"));
        w.selectRow(rowOf(w, "000007"));
        const QString path = fx->db.folder() + QStringLiteral("/out.csv");
        const QString csvFolder = AppSettings::get("SETUP", "CSVPATH");
        tolva::test::OtherPc other(fx->db.path());
        // A write lock stops writes; reads wait only for an exclusive one.
        const bool reads = action != QLatin1String("delete") && action != QLatin1String("print");
        QVERIFY(other.exec(reads ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE")));
        if (reads)
            QVERIFY(other.exec(QStringLiteral("UPDATE T_CUST_MAIN SET biko = biko")));
        fx->services.messages.clear();
        fx->services.messages.answers << QMessageBox::Yes << QMessageBox::Yes;
        tolva::test::WaitWatcher watcher(
            abort ? tolva::test::WaitWatcher::End::Abort : tolva::test::WaitWatcher::End::TimeOut);
        if (action == QLatin1String("search")) {
            // Should the dialog open after all, it is closed rather than left waiting.
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [] {
                QWidget *m = QApplication::activeModalWidget();
                // The lock-wait window itself is left open, so the wait runs to its end.
                if (m && m->objectName() != QLatin1String("LockWaitWindow"))
                    m->close();
            });
            closer.start(50);
            QTest::mouseClick(w.Cmd_SR, Qt::LeftButton);
        } else if (action == QLatin1String("fill")) {
            SearchConditions one;
            one.ticked[CondCustNo] = true;
            one.custNo = "45";
            w.SR_List_View(
                SearchSql::select(SearchSql::tail(one, SearchTarget::Workbench), SearchTarget::Workbench));
        } else if (action == QLatin1String("delete")) {
            QTest::mouseClick(w.cmd_del, Qt::LeftButton);
        } else if (action == QLatin1String("csv")) {
            fx->services.files.answers << path;
            fx->services.messages.answers.clear();
            fx->services.messages.answers << QMessageBox::Ok;
            QTest::mouseClick(w.cmd_CSV, Qt::LeftButton);
        } else {
            QTest::mouseClick(w.cmd_PRINT, Qt::LeftButton);
        }
        // The other PC commits and the timeouts are set back to 30 s and 2 s before the checks.
        QVERIFY(other.exec(QStringLiteral("COMMIT")));
        db().setBusyTimeoutMs(30000);
        setLockWaitWindowDelayMs(2000);

        // Exactly one wait, shown with the wait cursor and the lock-wait window's text.
        QCOMPARE(watcher.waits, 1);
        QVERIFY(watcher.waitCursor);
        QCOMPARE(watcher.windowText, lockWaitWindowText());
        const auto &shown = fx->services.messages.shown;
        QCOMPARE(shown.size(), questions + (abort ? 0 : 1));
        if (!abort) {
            QCOMPARE(shown.last().title, title);
            QCOMPARE(shown.last().text, lockWaitTimeoutText());
            QCOMPARE(shown.last().icon, QMessageBox::Warning);
        }
        // The ended wait changed nothing: three hits, two ticks, 7 highlighted and remembered, no
        // rows deleted, no file written, and CSVPATH and custPrtDB as they were.
        QCOMPARE(w.model()->rowCount(), 3);
        QCOMPARE(w.lbl_SrCnt->text(), u("3件"));
        QCOMPARE(w.model()->tickedCount(), 2);
        QCOMPARE(w.model()->texts(w.currentRow()).at(2), QStringLiteral("000007"));
        QCOMPARE(w.m_Str_CurCustNo, QStringLiteral("7"));
        QCOMPARE(db().scalar(BoundSql("SELECT COUNT(*) FROM T_CUST_MAIN")).toInt(), 3);
        QCOMPARE(db().scalar(BoundSql("SELECT COUNT(*) FROM T_MAIL_R")).toInt(), 2);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(AppSettings::get("SETUP", "CSVPATH"), csvFolder);
        QVERIFY(globals().custPrtDB.isEmpty());
        QVERIFY(!db().inTransaction());
    }
};

// Runs every slot under the project's test main.
TOLVA_TEST_MAIN(TestWorkbench)
#include "tst_workbench.moc"
