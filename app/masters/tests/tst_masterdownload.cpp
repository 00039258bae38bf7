/*
 * Tests MasterDownload and the F33_GyoMST window that runs it. It first checks staleness() date
 * comparison and replace() table loading directly, then runs whole downloads against a local
 * HttpTestServer that serves a version page and .DSD files encoded through Cp932Codec. Server
 * points the update URL setting at that server, store sets the cached versions in
 * masterCache().mstVer, and rows snapshots tables as pipe-joined strings for before-and-after
 * comparisons. Further cases cover a disk that fills, another connection holding the write lock,
 * version-page failures in each net mode, and an unset server address, checking boxes, state
 * labels, tables and V_Mst_Ver.
 */
#include "common/AppSettings.h"
#include "common/Cp932Codec.h"
#include "common/Database.h"
#include "common/DbError.h"
#include "common/ErrorText.h"
#include "common/MasterCache.h"
#include "common/NetSettings.h"
#include "common/SettingKeys.h"
#include "masters/F33_GyoMST.h"
#include "masters/MasterDownload.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/FormHarness.h"
#include "testsupport/FullDisk.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/LockWaitProbe.h"
#include "testsupport/TestMain.h"
#include "ui/LockWaitFeedback.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace tolva;

namespace {

// Each row becomes its columns in SELECT * order, joined by '|'. A NULL column turns into an empty
// string, which is why the version rows end in "|||".
QStringList rows(const QString &table)
{
    QStringList out;
    for (const RowView &r : db().select(BoundSql(QStringLiteral("SELECT * FROM ") + table))) {
        QStringList f;
        for (int i = 0; i < r.count(); ++i)
            f << r.value(i).toString();
        out << f.join(QLatin1Char('|'));
    }
    return out;
}

// Builds the header, then one "tag【value】<br>" per value in the order GDD, GCD, GSD, TOD, CID. A
// null QString omits that entry, but an empty one keeps it. The GCD tag is lower case, yet fullRun
// records GCD's version, so the entry is matched regardless of case.
QString page(const QStringList &values)
{
    QString p = QStringLiteral("<html><body>PATRONAREL【2.0.0】<br>");
    const QStringList tags
        = {"QRX_SUB_GDD.DSD", "qrx_sub_gcd.dsd", "QRX_SUB_GSD.DSD", "QRX_SUB_TOD.DSD", "QRX_SUB_CID.DSD"};
    for (int i = 0; i < values.size(); ++i)
        if (!values.at(i).isNull())
            p += tags.at(i) + QStringLiteral("【") + values.at(i) + QStringLiteral("】<br>");
    return p + QStringLiteral("</body></html>");
}

// The constructor points kUpdateUrl at the server's "/m/" path and sets NET_Mode to 1. file()
// serves the text, encoded to CP932, with status 200 at "/m/" plus the name.
struct Server
{
    test::HttpTestServer http;
    Server()
    {
        AppSettings::save(
            QStringLiteral("SETUP"), QString::fromLatin1(settingkey::kUpdateUrl), http.url("/m/"));
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("NET_Mode"), 1);
    }
    void file(const char *name, const QString &text)
    {
        http.setRoute(QByteArray("/m/") + name, 200, Cp932Codec::fromUnicode(text));
    }
};

void store(const QStringList &versions)
{
    MstVer v;
    v.Gyo_D_Ver = versions.value(0);
    v.Gyo_C_Ver = versions.value(1);
    v.Gyo_S_Ver = versions.value(2);
    v.Todo_Ver = versions.value(3);
    v.Shiku_Ver = versions.value(4);
    masterCache().mstVer = v;
}

} // namespace

class TestMasterDownload : public QObject
{
    Q_OBJECT

private slots:
    void staleness_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("result");
        // Comparison is to the minute, so "10:00:01" and "10:00:59" count as equal. An unpadded
        // page date "2024/1/5 9:30" still parses and is later than 09:00, so it is stale. A stored
        // value that is not a date counts as stale. A page value that is not a date, or is empty,
        // gives BadPageValue.
        const int stale = int(MasterDownload::Staleness::Stale);
        const int current = int(MasterDownload::Staleness::Current);
        const int bad = int(MasterDownload::Staleness::BadPageValue);
        QTest::newRow("nothing stored") << ""
                                        << "2024/01/05 10:00" << stale;
        QTest::newRow("equal") << "2024/01/05 10:00"
                               << "2024/01/05 10:00" << current;
        QTest::newRow("seconds only") << "2024/01/05 10:00:01"
                                      << "2024/01/05 10:00:59" << current;
        QTest::newRow("older") << "2024/01/04 23:59"
                               << "2024/01/05 00:00" << stale;
        QTest::newRow("later stored") << "2024/02/01"
                                      << "2024/01/05 10:00" << current;
        QTest::newRow("unpadded page") << "2024/01/05 09:00"
                                       << "2024/1/5 9:30" << stale;
        QTest::newRow("stored not a date") << "abc"
                                           << "2024/01/05 10:00" << stale;
        QTest::newRow("page not a date") << "2024/01/05 10:00"
                                         << "soon" << bad;
        QTest::newRow("empty page value") << ""
                                          << "" << bad;
    }
    void staleness()
    {
        QFETCH(QString, stored);
        QFETCH(QString, page);
        QFETCH(int, result);
        QCOMPARE(int(MasterDownload::staleness(stored, page)), result);
    }

    void replaceRules()
    {
        test::FixtureDb fx;
        // Resets the index 3 table, QRX_SUB_TOD, to a single row.
        db().exec(BoundSql(QStringLiteral("DELETE FROM QRX_SUB_TOD")));
        db().exec(BoundSql(QStringLiteral("INSERT INTO QRX_SUB_TOD VALUES ('13','東京都')")));
        using L = MasterDownload::Load;
        // A line of the wrong field count, an apostrophe, or no row at all: old rows stay.
        QCOMPARE(MasterDownload::replace(3, QStringLiteral("01,北海道\n02,青森県,x\n")), L::Refused);
        QCOMPARE(MasterDownload::replace(3, QStringLiteral("01,北'海道\n")), L::Refused);
        QCOMPARE(MasterDownload::replace(3, QStringLiteral("\n01,北海道\n")), L::Refused);
        QCOMPARE(rows("QRX_SUB_TOD"), QStringList {"13|東京都"});
        // CR LF reads as LF; lines after the first empty one are not loaded; quotes stay.
        QCOMPARE(
            MasterDownload::replace(3, QStringLiteral("01,\"北海道\"\r\n02,青森県\r\n\r\n03,岩手県\r\n")),
            L::Replaced);
        QCOMPARE(rows("QRX_SUB_TOD"), (QStringList {"01|\"北海道\"", "02|青森県"}));
        // A large-class line keeps its comma.
        QCOMPARE(MasterDownload::replace(0, QStringLiteral("製造業,その他")), L::Replaced);
        QCOMPARE(rows("QRX_SUB_GDD"), QStringList {"製造業,その他"});
    }

    // A disk that fills up during the load: the engine's own error, never a follow-up of it,
    // and the table keeps every old row and nothing else.
    void fullDiskKeepsTheOldRows()
    {
        // FullDisk is set up before the fixture, so the fixture's database writes go through it.
        test::FullDisk disk;
        test::FixtureDb fx;
        // A load before, as in a session that has written already.
        QCOMPARE(MasterDownload::replace(3, QStringLiteral("13,東京都\n")), MasterDownload::Load::Replaced);
        QString file;
        // arg pads to four digits ("0000,県0000"). Ten thousand lines exceed the 64 KiB that
        // fullAfter allows, so the load must fail part-way.
        for (int i = 0; i < 10000; ++i)
            file += QStringLiteral("%1,県%1\n").arg(i, 4, 10, QLatin1Char('0'));
        disk.fullAfter(64 * 1024);
        QString error;
        // replace throws DbError. The message must be the engine's "database or disk is full"
        // text, the table must be back to its single old row, and no transaction may remain open.
        try {
            MasterDownload::replace(3, file);
        } catch (const DbError &e) {
            error = e.message();
        }
        QVERIFY(disk.refusedWrites() > 0);
        QVERIFY2(error.contains(QStringLiteral("database or disk is full")), qPrintable(error));
        QCOMPARE(rows("QRX_SUB_TOD"), QStringList {"13|東京都"});
        QVERIFY(!db().inTransaction());
    }

    void fullRun()
    {
        test::FixtureDb fx;
        test::FormHarness h;
        db().exec(BoundSql(QStringLiteral("DELETE FROM QRX_SUB_CID")));
        db().exec(BoundSql(QStringLiteral("INSERT INTO QRX_SUB_CID VALUES ('13','東京都','13103','港区')")));
        Server s;
        const QString v = QStringLiteral("2024/03/01 12:00");
        // All five entries carry v. Traced against store: GDD (empty) and GCD (older) are stale
        // and load. GSD is stale but its line is one field short, so it errors. TOD equals v and
        // is reported as having no newer version. CID gets an HTML body, errors, and keeps its old
        // row.
        s.http.setRoute("/m/ver_info.html", 200, Cp932Codec::fromUnicode(page({v, v, v, v, v})));
        s.file("QRX_SUB_GDD.DSD", QStringLiteral("製造業\n卸売業\n"));
        s.file("QRX_SUB_GCD.DSD", QStringLiteral("製造業,食料品製造業,0901\r\n"));
        s.file("QRX_SUB_GSD.DSD", QStringLiteral("製造業,食料品製造業,パン製造業\n")); // one field short
        s.file("QRX_SUB_TOD.DSD", QStringLiteral("01,北海道\n13,東京都\n"));
        s.http.setRoute("/m/QRX_SUB_CID.DSD", 200, QByteArray("\r\n<html>error</html>"));
        store({"", "2024/02/01 00:00", "", "2024/03/01 12:00", ""});
        F33_GyoMST w;
        QVERIFY(h.open(&w));
        QVERIFY(h.click("Cmd_DATAGet"));
        QVERIFY(h.expectBox(
            QStringLiteral("マスタデータの更新が完了しました。\n顧客管理システムを再起動してください。")));
        QCOMPARE(h.text("lbl_state_0"), QStringLiteral(" 更新しました。"));
        QCOMPARE(h.text("lbl_state_2"), QStringLiteral(" 取得時にエラーが発生しました。"));
        QCOMPARE(h.text("lbl_state_3"), QStringLiteral(" 最新版は配付されていません。"));
        QCOMPARE(h.text("lbl_state_4"), QStringLiteral(" 取得時にエラーが発生しました。"));
        QCOMPARE(rows("QRX_SUB_GDD"), (QStringList {"製造業", "卸売業"}));
        QCOMPARE(rows("QRX_SUB_GSD"), QStringList());
        QCOMPARE(rows("QRX_SUB_CID"), QStringList {"13|東京都|13103|港区"});
        // Only the replaced masters record the page's version.
        QCOMPARE(rows("V_Mst_Ver"), QStringList {"2024/03/01 12:00|2024/03/01 12:00|||"});
        QCOMPARE(masterCache().gyoDaiList.count(), 2);
        // The button is disabled after a run that completed.
        QVERIFY(!h.get<QPushButton>("Cmd_DATAGet")->isEnabled());
    }

    // A master load that waits for another PC shows the wait and ends the run: 中止 without a
    // box, the time-out with the lock-wait box under the window's title, never the network
    // error or the completion box; no master, version or row state changes, and the button
    // stays for a retry.
    void waitForAnotherPcEndsTheRun_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::newRow("中止") << true;
        QTest::newRow("time-out") << false;
    }
    void waitForAnotherPcEndsTheRun()
    {
        QFETCH(bool, abort);
        test::FixtureDb fx;
        test::FormHarness h;
        // A delay of 0 shows the wait window at once. The busy timeout is 30 s when the watcher
        // aborts and 300 ms when the wait should time out.
        installLockWaitFeedback();
        setLockWaitWindowDelayMs(0);
        db().setBusyTimeoutMs(abort ? 30000 : 300);
        Server s;
        const QString v = QStringLiteral("2024/03/01 12:00");
        s.http.setRoute("/m/ver_info.html", 200, Cp932Codec::fromUnicode(page({v, v, v, v, v})));
        s.file("QRX_SUB_GDD.DSD", QStringLiteral("製造業\n卸売業\n"));
        s.file("QRX_SUB_TOD.DSD", QStringLiteral("01,北海道\n13,東京都\n"));
        // GDD and TOD are stale, so a load is attempted and has to wait for the lock. The other
        // masters are current.
        store({"", v, v, "", v});
        const QStringList gdd = rows("QRX_SUB_GDD"), tod = rows("QRX_SUB_TOD"), ver = rows("V_Mst_Ver");
        F33_GyoMST w;
        QVERIFY(h.open(&w));
        // The second connection opens the same fixture file, and BEGIN IMMEDIATE takes the write
        // lock before the click.
        test::OtherPc other(fx.path());
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        {
            // The block scope ends the watcher before the shared delay and timeout are restored
            // for later tests.
            test::WaitWatcher watcher(
                abort ? test::WaitWatcher::End::Abort : test::WaitWatcher::End::TimeOut);
            QVERIFY(h.click("Cmd_DATAGet"));
            QVERIFY(other.exec(QStringLiteral("COMMIT")));
            QCOMPARE(watcher.waits, 1);
            QVERIFY(watcher.waitCursor);
            QCOMPARE(watcher.windowText, lockWaitWindowText());
        }
        db().setBusyTimeoutMs(30000);
        setLockWaitWindowDelayMs(2000);
        const auto &shown = h.services.messages.shown;
        // Aborting shows no box. The time-out shows one box, titled with the form and the method.
        QCOMPARE(shown.size(), abort ? 0 : 1);
        if (!abort) {
            QCOMPARE(shown.last().title, QStringLiteral("F33_GyoMST(UpdateMasterData)"));
            QCOMPARE(shown.last().text, lockWaitTimeoutText());
        }
        QCOMPARE(rows("QRX_SUB_GDD"), gdd);
        QCOMPARE(rows("QRX_SUB_TOD"), tod);
        QCOMPARE(rows("V_Mst_Ver"), ver);
        // No state label, a hidden progress bar and an enabled button show that the run left the
        // rows untouched.
        QCOMPARE(h.text("lbl_state_0"), QString());
        QVERIFY(h.get<QProgressBar>("PB1_0")->isHidden());
        QVERIFY(h.get<QPushButton>("Cmd_DATAGet")->isEnabled());
        QVERIFY(!db().inTransaction());
    }

    void missingEntryAndErrors()
    {
        test::FixtureDb fx;
        test::FormHarness h;
        Server s;
        const QString v = QStringLiteral("2024/03/01 12:00");
        // The null GSD value omits that entry, so the page gives box B. With store({}) everything
        // is stale, lbl_state_2 is marked and lbl_state_1 stays empty.
        s.http.setRoute("/m/ver_info.html", 200, Cp932Codec::fromUnicode(page({v, v, QString(), v, v})));
        store({});
        F33_GyoMST w;
        QVERIFY(h.open(&w));
        QVERIFY(h.click("Cmd_DATAGet"));
        QVERIFY(h.expectBox(
            QStringLiteral(
                "バージョン情報が取得できませんでした。ネットワークが切断されている可能性があります。"),
            QMessageBox::Critical));
        QVERIFY(h.expectNoBox());
        QCOMPARE(h.text("lbl_state_2"), QStringLiteral(" 取得時にエラーが発生しました。"));
        QCOMPARE(h.text("lbl_state_1"), QString());
        QVERIFY(h.get<QPushButton>("Cmd_DATAGet")->isEnabled());

        // An unanswered page (404): box A, every row marked.
        s.http.setRoute("/m/ver_info.html", 404, QByteArray("gone"));
        QVERIFY(h.click("Cmd_DATAGet"));
        QVERIFY(h.expectBox(
            QStringLiteral("ネットワークエラー。ネットワークが切断されている可能性があります。")));
        QCOMPARE(h.text("lbl_state_4"), QStringLiteral(" 取得時にエラーが発生しました。"));

        // Everything current: box C.
        s.http.setRoute("/m/ver_info.html", 200, Cp932Codec::fromUnicode(page({v, v, v, v, v})));
        store({v, v, v, v, v});
        QVERIFY(h.click("Cmd_DATAGet"));
        QVERIFY(h.expectBox(QStringLiteral("現在、データベースには最新のデータが登録されています。")));
    }

    // A version page that cannot be fetched is box A, a page without the entries box B; with
    // Type A a server that cannot be reached raises the transfer error, which interrupts the
    // update with box E. The masters and the version row stay as they were.
    void versionPageFailures_data()
    {
        QTest::addColumn<int>("netMode");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("rowState");
        const QString a
            = QStringLiteral("ネットワークエラー。ネットワークが切断されている可能性があります。");
        const QString b = QStringLiteral(
            "バージョン情報が取得できませんでした。ネットワークが切断されている可能性があります。");
        const QString e
            = QStringLiteral("ネットワークエラーが発生しました。インターネットとの接続を確認してください。");
        const QString fetch = QStringLiteral("データ取得エラー");
        const QString failed = QStringLiteral(" 取得時にエラーが発生しました。");
        const int critical = QMessageBox::Critical;
        // Four rows per mode, twelve in all. Only mode 0 with an unreachable server expects box E
        // as a Warning under "マスタ更新エラー", with no row marked. Every other row expects a Critical
        // box under "データ取得エラー" and the failed row text.
        for (int mode : {0, 1, 2}) {
            const QByteArray m = " (mode " + QByteArray::number(mode) + ")";
            if (mode == 0)
                QTest::newRow("unreachable" + m)
                    << mode << "unreachable" << QStringLiteral("マスタ更新エラー") << e
                    << int(QMessageBox::Warning) << QString();
            else
                QTest::newRow("unreachable" + m) << mode << "unreachable" << fetch << a << critical << failed;
            QTest::newRow("404" + m) << mode << "404" << fetch << a << critical << failed;
            QTest::newRow("empty page" + m) << mode << "empty" << fetch << a << critical << failed;
            QTest::newRow("no entries" + m) << mode << "no entries" << fetch << b << critical << failed;
        }
    }

    void versionPageFailures()
    {
        QFETCH(int, netMode);
        QFETCH(QString, state);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, icon);
        QFETCH(QString, rowState);
        test::FixtureDb fx;
        test::FormHarness h;
        Server s;
        // The unreachable case points the URL at a localhost port with no listener. The "no
        // entries" case serves only the header word, which gives box B.
        if (state == "unreachable")
            AppSettings::save(QStringLiteral("SETUP"), QString::fromLatin1(settingkey::kUpdateUrl),
                QStringLiteral("http://127.0.0.1:%1/m/").arg(test::HttpTestServer::unusedPort()));
        else if (state == "404")
            s.http.setRoute("/m/ver_info.html", 404, QByteArray("gone"));
        else if (state == "empty")
            s.http.setRoute("/m/ver_info.html", 200, QByteArray());
        else
            s.http.setRoute("/m/ver_info.html", 200, QByteArray("<html><body>PATRONAREL</body></html>"));
        // netSettings is restored right after the click and before the QVERIFY, so a failed click
        // cannot leave the changed mode for later tests.
        const NetSettings kept = netSettings();
        netSettings().netMode = netMode;
        store({});
        const QStringList tables
            = {"QRX_SUB_GDD", "QRX_SUB_GCD", "QRX_SUB_GSD", "QRX_SUB_TOD", "QRX_SUB_CID", "V_Mst_Ver"};
        QList<QStringList> before;
        // Snapshots all five masters and V_Mst_Ver, so the test can confirm that a failed version
        // page changes none of them.
        for (const QString &t : tables)
            before << rows(t);
        F33_GyoMST w;
        QVERIFY(h.open(&w));
        const bool clicked = h.click("Cmd_DATAGet");
        netSettings() = kept;
        QVERIFY(clicked);
        QVERIFY(h.expectBox(text, QMessageBox::Icon(icon)));
        QVERIFY(h.expectNoBox());
        QCOMPARE(h.services.messages.last().title, title);
        for (int i = 0; i < tables.size(); ++i)
            QCOMPARE(rows(tables.at(i)), before.at(i));
        QCOMPARE(h.text("lbl_state_0"), rowState);
        QVERIFY(h.get<QPushButton>("Cmd_DATAGet")->isEnabled());
    }

    // A fresh install has no update server: the user is told so in plain words and whom to ask,
    // no fetch is tried and no row is marked as failed.
    void noUpdateServerSaysSo()
    {
        test::FixtureDb fx;
        test::FormHarness h;
        // An empty update URL gives the Information box; no fetch is tried, no row is marked and
        // the button stays enabled.
        AppSettings::save(QStringLiteral("SETUP"), QString::fromLatin1(settingkey::kUpdateUrl), QString());
        F33_GyoMST w;
        QVERIFY(h.open(&w));
        QVERIFY(h.click("Cmd_DATAGet"));
        QVERIFY(h.expectBox(QStringLiteral("マスタデータの取得先（更新サーバーのアドレス）が、"
                                           "このパソコンに設定されていません。\n"
                                           "このシステムを設置したシステム担当者に、"
                                           "取得先の設定を依頼してください。"),
            QMessageBox::Information));
        QVERIFY(h.expectNoBox());
        QCOMPARE(h.text("lbl_state_0"), QString());
        QVERIFY(h.get<QPushButton>("Cmd_DATAGet")->isEnabled());
    }
};

TOLVA_TEST_MAIN(TestMasterDownload)
#include "tst_masterdownload.moc"
