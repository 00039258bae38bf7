/*
 * Tests the run-history window F20_RIREKI against a fixture database, scripted message boxes and a
 * local HTTP server. The tests cover the run list and its recipient grid, switching between mail
 * and DM modes, and downloading click-tracking CSV files into W_ClickTrack and both grids. They
 * also cover failures (a malformed line, 404, no address, an unreachable server, another PC
 * holding the database) and an answer that arrives after another run was chosen. Tests that open a
 * window first build their own FixtureDb and ScopedServices, so tables and recorded message boxes
 * start empty; initTestCase sets network mode 1 and registers the windows once before them.
 */
#include "common/AppSettings.h"
#include "common/Cp932Codec.h"
#include "common/Database.h"
#include "common/ErrorText.h"
#include "common/NetSettings.h"
#include "common/SettingKeys.h"
#include "history/F20_RIREKI.h"
#include "history/F21_MailDetA.h"
#include "history/HistoryWindows.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/LockWaitProbe.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/WindowRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace tolva;
using namespace tolva::history;
using namespace tolva::test;

namespace {

// Looks up a child control by object name and type; qFatal stops the whole run instead of
// returning null, so a later dereference in a test never meets a missing control.
template <class T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Three runs: 1 without a tracking ID, 2 with the "P" ID P2026, and 3 marked deleted through
// DelDate. Customers 1 to 3 each received run 2 only, so run 2 has three recipients and run 1 has
// none.
void fixtureRows()
{
    db().exec(
        BoundSql("INSERT INTO T_MAIL_SEND_DATA (MAIL_Send_D_No, MailTitle, MailSendDate, ClickTrackID) VALUES"
                 " (1,'first','2026/01/01 10:00:00',NULL),(2,'second','2026/02/01 11:30:00','P2026'),"
                 " (3,'deleted','2026/03/01 00:00:00','S1')"));
    db().exec(
        BoundSql("UPDATE T_MAIL_SEND_DATA SET DelDate = '2026/03/02 00:00:00' WHERE MAIL_Send_D_No = 3"));
    for (int c : {1, 2, 3}) {
        db().exec(BoundSql(
            "INSERT INTO T_CUST_MAIN (CustNo, CompName_Kanji, Post, Tanto) VALUES(?,?,'営業','担当')",
            {c, QStringLiteral("顧客%1").arg(c)}));
        db().exec(BoundSql("INSERT INTO T_MAIL_R (CustNo, MAIL_Send_D_No, MailAddrTo) VALUES(?,2,?)",
            {c, QStringLiteral("<c%1@example.jp>").arg(c)}));
    }
}

} // namespace

class TestF20Rireki : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Proxy variables from the environment are dropped so that no proxy stands between the
        // window's requests and the local test server.
        qunsetenv("http_proxy");
        qunsetenv("ALL_PROXY");
        NetSettings s;
        // Mode 1 is the default for every test; unreachableServerWarns and
        // lateAnswerStaysWithItsRun change it and put the saved value back.
        s.netMode = 1;
        netSettings() = s;
        registerWindows();
        QVERIFY(WindowRegistry::has("F20_RIREKI"));
    }

    void modesAndLists()
    {
        FixtureDb fx;
        ScopedServices services;
        fixtureRows();
        F20_RIREKI w;
        QCOMPARE(w.mode(), 0);
        auto *mail = child<QTreeWidget>(&w, "Lsv_MailList");
        // Two rows, not three: deleted run 3 is left out.
        QCOMPARE(mail->topLevelItemCount(), 2);
        // Newest first: run 2 (February) above run 1 (January), and its time is shown to the
        // minute with the seconds dropped.
        QCOMPARE(mail->topLevelItem(0)->text(3), QString("second"));
        QCOMPARE(mail->topLevelItem(0)->text(2), QString("2026/02/01 11:30"));
        // Column 5 reads 対象 for the run with a tracking ID and 未対象 for the run without one.
        QCOMPARE(mail->topLevelItem(0)->text(5), QStringLiteral("対象"));
        QCOMPARE(mail->topLevelItem(1)->text(5), QStringLiteral("未対象"));
        QVERIFY(mail->isColumnHidden(8) && mail->isColumnHidden(0));
        QCOMPARE(child<QLabel>(&w, "lbl_Cnt")->text(), QStringLiteral("2件"));
        // The newest row is selected on opening, so its three recipients are already in the grid
        // below.
        QCOMPARE(mail->currentItem(), mail->topLevelItem(0));
        auto *grid = child<QTableWidget>(&w, "VSFlexGrid_Mail");
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("顧客3")); // by descending number
        QVERIFY(grid->isColumnHidden(2)); // "P" ID: department hidden
        QVERIFY(!grid->isColumnHidden(4));
        // Enabled because the selected run 2 has a tracking ID.
        QVERIFY(child<QPushButton>(&w, "Cmd_LW_Get")->isEnabled());
        QCOMPARE(child<QLabel>(&w, "lbl_SendCnt")->text(), QStringLiteral("3件"));

        // Moving down selects run 1, which has no ID and no recipients, so both the button and the
        // count follow it.
        w.cmd_down_Click();
        QCOMPARE(mail->currentItem(), mail->topLevelItem(1));
        QVERIFY(!child<QPushButton>(&w, "Cmd_LW_Get")->isEnabled()); // no ID
        QCOMPARE(child<QLabel>(&w, "lbl_SendCnt")->text(), QStringLiteral("0件"));
        w.cmd_down_Click(); // last row: nothing
        QCOMPARE(mail->currentItem(), mail->topLevelItem(1));

        // DM mode: nothing recorded.
        child<QPushButton>(&w, "Opt_Sel_1")->click();
        // Opt_Sel_1 switches to mode 1, hides the mail list and the click grid, and marks itself
        // with a bold font.
        QCOMPARE(w.mode(), 1);
        QVERIFY(mail->isHidden());
        QVERIFY(child<QTableWidget>(&w, "VSFlexGrid_LW")->isHidden());
        QVERIFY(child<QPushButton>(&w, "Opt_Sel_1")->font().bold());
        QCOMPARE(child<QLabel>(&w, "lbl_Cnt")->text(), QStringLiteral("0件"));
        w.cmd_up_Click();
        w.cmd_det_Click(); // inert without rows
        // Neither click on the empty list raised a message box.
        QVERIFY(services.messages.shown.isEmpty());

        // Back to mail: reloaded, the newest run selected again.
        child<QPushButton>(&w, "Opt_Sel_0")->click();
        QCOMPARE(mail->currentItem(), mail->topLevelItem(0));
        // Three recipients again, proving that the grid was reloaded for run 2.
        QCOMPARE(grid->rowCount(), 3);
    }

    void downloadFillsBothViews()
    {
        FixtureDb fx;
        ScopedServices services;
        fixtureRows();
        HttpTestServer server;
        // The click address points at the test server; the window asks for /lw/<tracking ID>.csv,
        // here run 2's P2026.
        AppSettings::save(kSectionSetup, settingkey::kClickUrl, server.url(""));
        // Three CP932 lines: customer 1 visits two pages on 2025/1/5 and customer 2 one page on
        // 1/6; the second field is matched against the customer numbers in the grid.
        server.setRoute("/lw/P2026.csv", 200,
            Cp932Codec::fromUnicode(QStringLiteral("LWSV,1,2025/1/5 9:00,ページA,http://x/a\r\n"
                                                   "LWSV,1,2025/1/5 9:30,ページB,http://x/b\r\n"
                                                   "LWSV,2,2025/1/6 9:00,ページA,http://x/a\r\n")));
        F20_RIREKI w;
        w.Cmd_LW_Get_Click();
        QVERIFY2(services.messages.shown.isEmpty(),
            services.messages.shown.isEmpty() ? "" : qPrintable(services.messages.last().text));
        // The busy cursor is put back after the download.
        QVERIFY(!QApplication::overrideCursor());
        auto *lw = child<QTableWidget>(&w, "VSFlexGrid_LW");
        QCOMPARE(lw->rowCount(), 3);
        // The day heading carries the weekday; 2025/1/5 is a Sunday.
        QCOMPARE(lw->item(0, 0)->text(), QStringLiteral("2025年1月5日 (日)"));
        QCOMPARE(lw->rowSpan(0, 0), 2); // one day cell over its two pages
        auto *grid = child<QTableWidget>(&w, "VSFlexGrid_Mail");
        // Customer 1 takes two grid rows, one per page, so three recipients give four rows and a
        // count of 4件.
        QCOMPARE(grid->rowCount(), 4); // 3, 2, 1 with two pages
        QCOMPARE(grid->item(2, 4)->text(), QStringLiteral("ページA"));
        QCOMPARE(grid->rowSpan(2, 0), 2);
        QCOMPARE(child<QLabel>(&w, "lbl_SendCnt")->text(), QStringLiteral("4件"));

        // A five-field line: error box, the previous rows stay.
        server.setRoute("/lw/P2026.csv", 200, "LWSV,1,2025/1/5,t,u,x\n");
        w.Cmd_LW_Get_Click();
        QCOMPARE(services.messages.last().title, QStringLiteral("F20_RIREKI(Cmd_LW_Get_Click)"));
        // The bad file stored nothing: the three rows of the first download are still in the
        // table.
        QCOMPARE(db().scalar(BoundSql("SELECT COUNT(*) FROM W_ClickTrack")).toInt(), 3);
        QCOMPARE(lw->rowCount(), 3);
        QVERIFY(!QApplication::overrideCursor());

        // 404: the warning, rows kept.
        server.setRoute("/lw/P2026.csv", 404, "gone");
        w.Cmd_LW_Get_Click();
        QCOMPARE(services.messages.last().title, QStringLiteral("クリック追跡情報の取得"));
        QCOMPARE(db().scalar(BoundSql("SELECT COUNT(*) FROM W_ClickTrack")).toInt(), 3);
        QVERIFY(!QApplication::overrideCursor());

        // No service address: the warning without a request.
        const int requests = server.requestCount();
        AppSettings::save(kSectionSetup, settingkey::kClickUrl, "");
        w.Cmd_LW_Get_Click();
        QCOMPARE(server.requestCount(), requests);
        QCOMPARE(services.messages.last().title, QStringLiteral("クリック追跡情報の取得"));
    }

    // A download that cannot reach the server gives the download's own warning, whichever
    // transport fails it, and leaves the previous download as it was.
    void unreachableServerWarns_data()
    {
        // One row per transport mode; the expected warning is the same for each.
        QTest::addColumn<int>("netMode");
        QTest::newRow("type A") << 0;
        QTest::newRow("type B") << 1;
        QTest::newRow("type C") << 2;
    }
    void unreachableServerWarns()
    {
        QFETCH(int, netMode);
        FixtureDb fx;
        ScopedServices services;
        fixtureRows();
        db().exec(BoundSql("INSERT INTO W_ClickTrack (ClickTrackID, Click_CustID, Click_Date, WebTitle, URL)"
                           " VALUES('P2026', 1, '2025/01/05 09:00:00', 't', 'u')"));
        // Restored right after the click and before any QCOMPARE, because a failing QCOMPARE
        // returns from the test and would otherwise leave the mode changed for later tests.
        const NetSettings kept = netSettings();
        netSettings().netMode = netMode;
        AppSettings::save(kSectionSetup, settingkey::kClickUrl,
            QStringLiteral("http://127.0.0.1:%1/").arg(HttpTestServer::unusedPort()));
        F20_RIREKI w;
        w.Cmd_LW_Get_Click();
        netSettings() = kept;
        QCOMPARE(services.messages.shown.size(), 1);
        QCOMPARE(services.messages.last().title, QStringLiteral("クリック追跡情報の取得"));
        QCOMPARE(services.messages.last().icon, QMessageBox::Warning);
        QVERIFY(services.messages.last().text.startsWith(
            QStringLiteral("クリック追跡情報の取得ができませんでした。")));
        // The row seeded above is still the only one, so the failed download left the previous one
        // in place.
        QCOMPARE(db().scalar(BoundSql("SELECT COUNT(*) FROM W_ClickTrack")).toInt(), 1);
        QVERIFY(!QApplication::overrideCursor());
        // The button is usable again after the failure.
        QVERIFY(child<QPushButton>(&w, "Cmd_LW_Get")->isEnabled());
    }

    // Storing a download while another PC holds the database: 中止 ends it without a box, the
    // time-out with the lock-wait box; the previous download stays.
    void downloadWaitsForAnotherPc_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::newRow("中止") << true;
        QTest::newRow("time-out") << false;
    }
    void downloadWaitsForAnotherPc()
    {
        QFETCH(bool, abort);
        FixtureDb fx;
        ScopedServices services;
        fixtureRows();
        db().exec(BoundSql("INSERT INTO W_ClickTrack (ClickTrackID, Click_CustID, Click_Date, WebTitle, URL)"
                           " VALUES('P2026', 1, '2025/01/05 09:00:00', 't', 'u')"));
        HttpTestServer server;
        AppSettings::save(kSectionSetup, settingkey::kClickUrl, server.url(""));
        server.setRoute("/lw/P2026.csv", 200,
            Cp932Codec::fromUnicode(QStringLiteral("LWSV,1,2025/1/5 9:00,ページA,http://x/a\r\n")));
        F20_RIREKI w;
        // The click runs while the fixture database is held from elsewhere; the wait ends by abort
        // or time-out as chosen, and the result reports how many waits were seen.
        const HeldRun run = runWhileHeld(fx.path(),
            abort ? WaitWatcher::End::Abort : WaitWatcher::End::TimeOut, [&w] { w.Cmd_LW_Get_Click(); });
        // At least one wait proves that storing the download actually met the held database.
        QVERIFY(run.waits >= 1);
        QCOMPARE(services.messages.shown.size(), abort ? 0 : 1);
        if (!abort) {
            QCOMPARE(services.messages.last().title, QStringLiteral("F20_RIREKI(Cmd_LW_Get_Click)"));
            QCOMPARE(services.messages.last().text, lockWaitTimeoutText());
        }
        // The seeded title 't' is still there, so neither ending replaced the previous download.
        QCOMPARE(db().scalar(BoundSql("SELECT WebTitle FROM W_ClickTrack")).toString(), QStringLiteral("t"));
        // Lets queued events run before the cursor is checked.
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::overrideCursor());
    }

    // The window stays alive while a fetch waits: an answer that comes after another run was
    // chosen and fetched is not shown for that run.
    void lateAnswerStaysWithItsRun()
    {
        FixtureDb fx;
        ScopedServices services;
        // Run 11 is newer than run 10, so it is selected on opening; customers 1 and 2 received
        // run 11 and customer 3 received run 10.
        db().exec(BoundSql(
            "INSERT INTO T_MAIL_SEND_DATA (MAIL_Send_D_No, MailTitle, MailSendDate, ClickTrackID) VALUES"
            " (10,'ten','2026/01/10 10:00:00','P10'),(11,'eleven','2026/01/11 10:00:00','P11')"));
        for (int c : {1, 2, 3})
            db().exec(BoundSql("INSERT INTO T_CUST_MAIN (CustNo, CompName_Kanji) VALUES(?,?)",
                {c, QStringLiteral("顧客%1").arg(c)}));
        for (const auto &[run, cust] : {std::pair {11, 1}, {11, 2}, {10, 3}})
            db().exec(BoundSql(
                "INSERT INTO T_MAIL_R (CustNo, MAIL_Send_D_No, MailAddrTo) VALUES(?,?,'x@example.jp')",
                {cust, run}));
        HttpTestServer server;
        AppSettings::save(kSectionSetup, settingkey::kClickUrl, server.url(""));
        server.setRoute("/lw/P11.csv", 200,
            Cp932Codec::fromUnicode(QStringLiteral("LWSV,1,2026/1/12 9:00,十一の頁,http://x/11\r\n")), 300);
        server.setRoute("/lw/P10.csv", 200,
            Cp932Codec::fromUnicode(QStringLiteral("LWSV,3,2026/1/11 9:00,十の頁,http://x/10\r\n")));
        const NetSettings kept = netSettings();
        netSettings().netMode = 0; // the fetch that keeps the window alive
        F20_RIREKI w;
        w.show();
        auto *mail = child<QTreeWidget>(&w, "Lsv_MailList");
        // Column 7 holds the run number.
        QCOMPARE(mail->currentItem()->text(7), QString("11"));

        bool chosen = false;
        // A zero-delay timer fires only when the event loop runs, which here is inside the click
        // below while run 11's fetch waits; the check of chosen proves that it ran there.
        QTimer::singleShot(0, &w, [&] {
            // While run 11's fetch waits: choose run 10 and fetch for it.
            w.cmd_down_Click();
            QCOMPARE(mail->currentItem()->text(7), QString("10"));
            child<QPushButton>(&w, "Cmd_LW_Get")->click();
            chosen = true;
        });
        child<QPushButton>(&w, "Cmd_LW_Get")->click();
        netSettings() = kept;
        QVERIFY(chosen);
        // One request per run: both fetches reached the server.
        QCOMPARE(server.requestCount(), 2);
        QVERIFY2(services.messages.shown.isEmpty(),
            services.messages.shown.isEmpty() ? "" : qPrintable(services.messages.last().text));

        // The final state belongs to run 10 alone: only P10 rows are stored, and the grids show
        // customer 3 with 十の頁, so the late answer for run 11 was dropped.
        QCOMPARE(mail->currentItem()->text(7), QString("10"));
        QCOMPARE(db().scalar(BoundSql("SELECT DISTINCT ClickTrackID FROM W_ClickTrack")).toString(),
            QString("P10"));
        auto *lw = child<QTableWidget>(&w, "VSFlexGrid_LW");
        QCOMPARE(lw->rowCount(), 1);
        QCOMPARE(lw->item(0, 1)->text(), QStringLiteral("十の頁"));
        auto *grid = child<QTableWidget>(&w, "VSFlexGrid_Mail");
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("顧客3"));
        QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("十の頁"));
        QCOMPARE(child<QLabel>(&w, "lbl_SendCnt")->text(), QStringLiteral("1件"));
        QVERIFY(child<QPushButton>(&w, "Cmd_LW_Get")->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    void detailCaption()
    {
        // Built with 0 and thirty empty strings; only its title suffix is checked.
        F21_MailDetA w(0, QStringList(30));
        QVERIFY2(w.windowTitle().contains(QStringLiteral(" -履歴一覧詳細-")), qPrintable(w.windowTitle()));
    }

    void escapeCloses()
    {
        FixtureDb fx;
        ScopedServices services;
        F20_RIREKI w;
        w.show();
        // Waits until the window is on screen so the Escape key reaches it.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }
};

TOLVA_TEST_MAIN(TestF20Rireki)
#include "tst_f20rireki.moc"
