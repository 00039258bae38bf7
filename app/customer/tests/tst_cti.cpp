// Wait mode of the customer window with the built caller-ID component and the simulated adapter
// on a pseudo-terminal, and the incoming-call pop-up.
#include "FakeNumber.h"
#include "WindowFixture.h"
#include "callerid/RingScout.h"
#include "callerid/sim/SimulatedAdapter.h"
#include "common/AppSettings.h"
#include "customer/F93_CTI_Window.h"
#include "testsupport/LayoutCheck.h"
#include "testsupport/LockWaitProbe.h"
#include "testsupport/TestMain.h"
#include "ui/LockWaitFeedback.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <optional>

using namespace tolva;
using namespace tolva::customer;
using namespace tolva::customer::test;
using tolva::ringscout::sim::SimulatedAdapter;
using Ev = SimulatedAdapter::Event;

namespace {

QString libraryPath()
{
    // When TOLVA_BINARY_DIR is unset, qEnvironmentVariable yields an empty string and the path
    // becomes "/bin/libringscout.so".
    return qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/bin/libringscout.so");
}

void setPortSetting(const QString &key, const QString &value)
{
    // The INI file is chosen by format, user scope and identical organization and application
    // names; every key goes under the RINGSCOUT group.
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVA_VINTRA2"),
        QStringLiteral("TOLVA_VINTRA2"));
    s.setValue(QStringLiteral("RINGSCOUT/") + key, value);
    // sync writes the change to the file before returning, so the window that opens the port next
    // reads it.
    s.sync();
}

// Every port name leads nowhere unless mapped to an adapter afterwards.
void unmapAllPorts(const QString &dir)
{
    // COM1 through COM9 each point at a ttyNONEn path inside the temporary directory, for example
    // COM3 to <dir>/ttyNONE3, and get an empty _LINES entry. No adapter in these tests uses those
    // names.
    for (int i = 1; i <= 9; ++i) {
        setPortSetting(QStringLiteral("COM%1").arg(i), dir + QStringLiteral("/ttyNONE%1").arg(i));
        setPortSetting(QStringLiteral("COM%1_LINES").arg(i), QString());
    }
}

void mapPort(const QString &name, const SimulatedAdapter &s)
{
    // The port name takes the adapter's device path, and name_LINES takes its side-channel path.
    setPortSetting(name, s.devicePath());
    setPortSetting(name + QStringLiteral("_LINES"), s.sideChannelPath());
}

QList<F93_CTI_Window *> popups()
{
    // Flushes pending deleteLater calls first, so pop-ups already closed are not counted; only
    // visible ones are returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<F93_CTI_Window *> list;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<F93_CTI_Window *>(w); p && p->isVisible())
            list << p;
    return list;
}

QList<F01_CUST_MAIN *> customerWindows()
{
    // Same flush as popups(), so a customer window that was just closed drops out of the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<F01_CUST_MAIN *> list;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<F01_CUST_MAIN *>(w); c && c->isVisible())
            list << c;
    return list;
}

// Deletes the windows left by a test without asking their close questions.
void closeAll()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Deleting directly skips the close event and so any question it would ask. Only pop-ups and
    // customer windows flagged WA_DeleteOnClose are deleted; others are left to whoever holds
    // them.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->testAttribute(Qt::WA_DeleteOnClose)
            && (qobject_cast<F93_CTI_Window *>(w) || qobject_cast<F01_CUST_MAIN *>(w)))
            delete w;
}

bool disconnectedNow(const SimulatedAdapter &s)
{
    // True once the adapter's last recorded event is Disconnected; gives up after 5000 ms.
    return s.waitFor(
        [](const QList<Ev> &ev) { return !ev.isEmpty() && ev.last().kind == Ev::Disconnected; }, 5000);
}

QByteArray call(const QByteArray &number)
{
    // Builds a call record from the same five values, in the same order, that FakeNumber returns
    // from Month through Minute, followed by the number.
    return SimulatedAdapter::record(4, 1, 3, 9, 30, number);
}

bool shown(QWidget *w, const char *name)
{
    // isVisibleTo checks against w, so the answer holds even before w itself is shown; child
    // aborts the run if no control has that name.
    return child(w, name)->isVisibleTo(w);
}

QString labelText(QWidget *w, const char *name)
{
    return child<QLabel>(w, name)->text();
}

} // namespace

// init and cleanup run around every test function, and each test builds its own WindowFixture, so
// database, globals and scripted services start fresh each time.
class TestCti : public QObject
{
    Q_OBJECT
private slots:
    // Points the window at the built caller-ID library before each test; tests that must not load
    // it set a path to a missing file afterwards.
    void init() { F01_CUST_MAIN::setRingScoutPath(libraryPath()); }
    void cleanup()
    {
        // Windows go first, while the path is still set, then the path is cleared for the next
        // test.
        closeAll();
        F01_CUST_MAIN::setRingScoutPath({});
    }

    // One customer window goes through the whole of wait mode: the port scan, then a known, an
    // unknown and a withheld caller, two calls in a row, line and record errors, and finally
    // closing.
    void waitModeEndToEnd()
    {
        WindowFixture fx;
        insertCustomer(42, QStringLiteral("山田太郎"),
            {{"tel1", "03-1234-5678"}, {"tel1_SR", "0312345678"}, {"CompName_Kana", "ﾔﾏﾀﾞ"}});
        QTemporaryDir dir;
        unmapAllPorts(dir.path());
        // COM1 … COM4 lead nowhere but COM2, whose adapter never raises CTS; COM5 answers.
        SimulatedAdapter silent(dir.path(), QStringLiteral("ttySILENT"));
        QVERIFY(silent.start());
        // CTS is dropped after start, so COM2 opens but is then given up (checked below), and the
        // scan moves on to COM5.
        silent.setCts(false);
        mapPort(QStringLiteral("COM2"), silent);
        SimulatedAdapter adapter(dir.path(), QStringLiteral("ttyCID"));
        QVERIFY(adapter.start());
        mapPort(QStringLiteral("COM5"), adapter);

        auto w = fx.full();
        w->show();
        // Before waiting, only the start button shows; starting swaps it for chk_popup and the
        // stop button.
        QVERIFY(shown(w.get(), "cmd_CTI"));
        QVERIFY(!shown(w.get(), "chk_popup"));
        click(w.get(), "cmd_CTI");
        // A successful start shows no message box.
        QVERIFY(fx.services.messages.shown.isEmpty());
        QVERIFY(w->isWaiting());
        QVERIFY(!shown(w.get(), "cmd_CTI"));
        QVERIFY(shown(w.get(), "chk_popup"));
        // The start button keeps its text while hidden.
        QCOMPARE(child<QPushButton>(w.get(), "cmd_CTI")->text(), QStringLiteral("CTI待機モード"));
        const QList<Ev> silentEvents = silent.events();
        // A Connected event on the silent adapter proves the scan really opened COM2 before moving
        // past it.
        QVERIFY(std::any_of(
            silentEvents.cbegin(), silentEvents.cend(), [](const Ev &e) { return e.kind == Ev::Connected; }));
        QVERIFY(!silent.connected()); // tried and closed again
        QVERIFY(adapter.connected());

        // A stored customer, the number delivered as digits.
        adapter.placeCall(call("0312345678"));
        // The call travels through the pseudo-terminal asynchronously, so the count is polled for
        // up to 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(popups().size(), 1, 10000);
        F93_CTI_Window *known = popups().first();
        QCOMPARE(known->windowTitle(), QStringLiteral("着信(0312345678)  -CTI Window-"));
        QCOMPARE(labelText(known, "Lbl_Tel"), QStringLiteral("0312345678"));
        QCOMPARE(labelText(known, "Lbl_Cust_No"), QStringLiteral("42"));
        QCOMPARE(labelText(known, "Lbl_Name"), QStringLiteral("山田太郎"));
        // The shown date matches both the fixture clock (2026-04-01 09:30:15) and the record's
        // values; seconds are not shown.
        QCOMPARE(labelText(known, "Lbl_Date"), QStringLiteral("2026/04/01 09:30"));
        QVERIFY(shown(known, "Cmd_CustView") && !shown(known, "Cmd_CustNew") && shown(known, "Lbl_Name_T"));
        // With no parent, the pop-up survives the customer window, as the end of this test checks;
        // it is not kept on top in this test.
        QVERIFY(!known->parentWidget());
        QVERIFY(!(known->windowFlags() & Qt::WindowStaysOnTopHint));
        click(known, "Cmd_CustView");
        QTRY_COMPARE(popups().size(), 0);
        // Cmd_CustView opens through TestOpener, which records exactly one opening of
        // F01_CUST_MAIN.
        QCOMPARE(fx.opener.opened, QStringList {QStringLiteral("F01_CUST_MAIN")});
        F01_CUST_MAIN *shownCust = nullptr;
        // The window the pop-up opened is any visible customer window other than the fixture's
        // own.
        for (F01_CUST_MAIN *c : customerWindows())
            if (c != w.get())
                shownCust = c;
        QVERIFY(shownCust);
        // It opens in single-customer mode on customer 42, with the name loaded and no CTI button.
        QVERIFY(shownCust->isOneCustomer());
        QCOMPARE(shownCust->curCustNo(), QStringLiteral("42"));
        QCOMPARE(child<QLineEdit>(shownCust, "txt_CompName_Kanji")->text(), QStringLiteral("山田太郎"));
        QVERIFY(!shown(shownCust, "cmd_CTI"));

        // An unknown number: a new record with the number as delivered.
        adapter.placeCall(call("0598765432"));
        QTRY_COMPARE_WITH_TIMEOUT(popups().size(), 1, 10000);
        F93_CTI_Window *unknown = popups().first();
        QCOMPARE(labelText(unknown, "Lbl_Name"), QStringLiteral("(該当なし)"));
        QCOMPARE(labelText(unknown, "Lbl_Cust_No"), QString());
        QVERIFY(!shown(unknown, "Cmd_CustView") && shown(unknown, "Cmd_CustNew"));
        // The button under the shown one is out of the way: hidden and disabled.
        QVERIFY(!child(unknown, "Cmd_CustView")->isEnabled() && child(unknown, "Cmd_CustNew")->isEnabled());
        click(unknown, "Cmd_CustNew");
        QTRY_COMPARE(popups().size(), 0);
        F01_CUST_MAIN *added = nullptr;
        for (F01_CUST_MAIN *c : customerWindows())
            if (c != w.get() && c != shownCust)
                added = c;
        QVERIFY(added);
        // custMode 1 is a new record, and the delivered number is copied into Txt_tel1 unchanged.
        QCOMPARE(added->custMode(), 1);
        QCOMPARE(child<QLineEdit>(added, "Txt_tel1")->text(), QStringLiteral("0598765432"));

        // A withheld number: only the close button.
        adapter.placeCall(call("P"));
        // A record carrying "P" as its number is shown as withheld.
        QTRY_COMPARE_WITH_TIMEOUT(popups().size(), 1, 10000);
        F93_CTI_Window *withheld = popups().first();
        QCOMPARE(withheld->windowTitle(), QStringLiteral("着信(非通知)  -CTI Window-"));
        QCOMPARE(labelText(withheld, "Lbl_Tel"), QStringLiteral("非通知"));
        for (const char *hidden :
            {"Cmd_CustView", "Cmd_CustNew", "Lbl_Cust_No_T", "Lbl_Cust_No", "Lbl_Name_T", "Lbl_Name"})
            QVERIFY2(!shown(withheld, hidden), hidden);
        QVERIFY(shown(withheld, "Cmd_Close"));

        // Two calls in a row: two more pop-ups; the first stays. The second call waits for the
        // first one's pop-up, so a loaded machine cannot merge the adapter's two CTS pulses.
        adapter.placeCall(call("0312345678"));
        QTRY_COMPARE_WITH_TIMEOUT(popups().size(), 2, 10000);
        adapter.placeCall(call("0598765432"));
        QTRY_COMPARE_WITH_TIMEOUT(popups().size(), 3, 10000);

        // A line error: the box, and wait mode goes on.
        adapter.lineError(0x8);
        // Error code 0x8 appears in the box as decimal 8.
        QTRY_COMPARE_WITH_TIMEOUT(fx.services.messages.shown.size(), 1, 10000);
        QCOMPARE(fx.services.messages.last().icon, QMessageBox::Critical);
        QCOMPARE(fx.services.messages.last().title, QStringLiteral("F01_CUST_MAIN(ringa_OnCommError)"));
        QCOMPARE(fx.services.messages.last().text, QStringLiteral("回線エラー（CommErrCode=8)"));
        // A line error leaves wait mode running.
        QVERIFY(w->isWaiting());
        // A broken record: the component's error box.
        adapter.placeCall(call("0312345678").left(20));
        // Cutting the record to its first 20 bytes makes it unreadable, which produces the
        // component's ringa_OnError box instead of a pop-up.
        QTRY_COMPARE_WITH_TIMEOUT(fx.services.messages.shown.size(), 2, 10000);
        QCOMPARE(fx.services.messages.last().title, QStringLiteral("F01_CUST_MAIN(ringa_OnError)"));
        QVERIFY(fx.services.messages.last().text.startsWith(QStringLiteral("電話着信エラー: ")));
        QVERIFY(w->isWaiting());

        // Closing the window closes the port; the pop-ups live on.
        QVERIFY(w->close());
        // Closing the customer window closes the port, but the three open pop-ups stay.
        QVERIFY(disconnectedNow(adapter));
        QCOMPARE(popups().size(), 3);
    }

    // Both rows expect the same open error: in one the library loads but every port leads nowhere;
    // in the other the library file is missing.
    void noAdapterGivesTheStartError_data()
    {
        QTest::addColumn<bool>("libraryLoads");
        QTest::newRow("no adapter") << true;
        QTest::newRow("component missing") << false;
    }
    void noAdapterGivesTheStartError()
    {
        QFETCH(bool, libraryLoads);
        WindowFixture fx;
        QTemporaryDir dir;
        unmapAllPorts(dir.path());
        if (!libraryLoads)
            F01_CUST_MAIN::setRingScoutPath(dir.path() + QStringLiteral("/libringscout.so"));
        auto w = fx.full();
        click(w.get(), "cmd_CTI");
        QCOMPARE(fx.services.messages.shown.size(), 1);
        QCOMPARE(fx.services.messages.last().icon, QMessageBox::Critical);
        QCOMPARE(
            fx.services.messages.last().title, globals().appTitle + QStringLiteral(" CTI機器起動エラー"));
        QCOMPARE(fx.services.messages.last().text,
            QStringLiteral("CTI機器(リンガ)を起動できませんでした。(オープンエラー）\r\n"
                           "CTI機器の電源、接続、ドライバーのインストールなどを確認してください。"));
        // After the error, the window stays out of wait mode with the start button shown.
        QVERIFY(!w->isWaiting());
        QVERIFY(shown(w.get(), "cmd_CTI"));
        QCOMPARE(child<QPushButton>(w.get(), "cmd_CTI")->text(), QStringLiteral("CTI待機モード"));
    }

    // The always-on-top option: it is saved when ticked, applied to pop-ups, left intact by
    // stopping, and read back by a window created later.
    void popupOptionAndStop()
    {
        WindowFixture fx;
        QTemporaryDir dir;
        unmapAllPorts(dir.path());
        SimulatedAdapter adapter(dir.path(), QStringLiteral("ttyCID"));
        QVERIFY(adapter.start());
        mapPort(QStringLiteral("COM1"), adapter);
        // Saving "0" first makes the window start with the box unticked, whatever earlier runs
        // left in the file.
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("CTICHECK"), QStringLiteral("0"));
        {
            auto w = fx.full();
            click(w.get(), "cmd_CTI");
            QVERIFY(w->isWaiting());
            QVERIFY(!child<QCheckBox>(w.get(), "chk_popup")->isChecked());
            click(w.get(), "chk_popup");
            // A tick is saved at once as "1".
            QCOMPARE(
                AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("CTICHECK")), QStringLiteral("1"));
            adapter.placeCall(call("0312345678"));
            QTRY_COMPARE_WITH_TIMEOUT(popups().size(), 1, 10000);
            QVERIFY(popups().first()->windowFlags() & Qt::WindowStaysOnTopHint);
            // Stopping closes the port and leaves the pop-up open.
            click(w.get(), "cmd_CTI_STOP");
            QVERIFY(!w->isWaiting());
            QVERIFY(shown(w.get(), "cmd_CTI") && !shown(w.get(), "chk_popup"));
            QVERIFY(disconnectedNow(adapter));
            QCOMPARE(popups().size(), 1);
        }
        // A new window reads the option back when it starts waiting.
        adapter.clearEvents();
        // The first window was destroyed at the end of the block above; this new one has to read
        // "1" from the settings.
        auto w = fx.full();
        click(w.get(), "cmd_CTI");
        QVERIFY(w->isWaiting());
        QVERIFY(child<QCheckBox>(w.get(), "chk_popup")->isChecked());
        click(w.get(), "chk_popup");
        QCOMPARE(AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("CTICHECK")), QStringLiteral("0"));
        adapter.placeCall(call("P"));
        QTRY_COMPARE_WITH_TIMEOUT(popups().size(), 2, 10000);
        // The on-top pop-up from the first window is still open, so only the withheld call's
        // pop-up is picked out, by its title.
        for (F93_CTI_Window *p : popups())
            if (p->windowTitle().contains(QStringLiteral("非通知")))
                QVERIFY(!(p->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(w->close());
        QVERIFY(disconnectedNow(adapter));
    }

    // 常に前面 unticked, then the settings file broken by hand while the window waits: wait mode
    // started again keeps the saved choice (the file's last whole state) and its adapter with the
    // port settings read last; a tick that cannot be saved says so in one box and goes back.
    void brokenSettingsFileWhileWaiting()
    {
        WindowFixture fx;
        QTemporaryDir dir;
        unmapAllPorts(dir.path());
        SimulatedAdapter adapter(dir.path(), QStringLiteral("ttyCID"));
        QVERIFY(adapter.start());
        mapPort(QStringLiteral("COM1"), adapter);
        // Starting from a saved "1", the untick below saves "0" while the file is still whole.
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("CTICHECK"), QStringLiteral("1"));
        auto w = fx.full();
        click(w.get(), "cmd_CTI");
        QVERIFY(w->isWaiting());
        QVERIFY(child<QCheckBox>(w.get(), "chk_popup")->isChecked());
        click(w.get(), "chk_popup");
        QVERIFY(fx.services.messages.shown.isEmpty());
        click(w.get(), "cmd_CTI_STOP");
        QVERIFY(disconnectedNow(adapter));
        // Clearing the events makes the next disconnect check look only at this second session.
        adapter.clearEvents();

        QFile file(AppSettings::filePath());
        // Appending a line that is not a setting breaks the file while the window is still
        // waiting.
        QVERIFY(file.open(QIODevice::Append));
        file.write("stray line\n");
        file.close();
        // The guard strips the stray line when the test leaves, even through a failed check, so
        // later tests read a whole file.
        const auto mend = qScopeGuard([&] {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray bytes = file.readAll();
            file.close();
            bytes.replace("stray line\n", "");
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
            file.close();
        });

        click(w.get(), "cmd_CTI");
        QVERIFY(w->isWaiting());
        QVERIFY(fx.services.messages.shown.isEmpty());
        // The restart shows the last whole state of the file, "0", not a default.
        QVERIFY(!child<QCheckBox>(w.get(), "chk_popup")->isChecked());
        click(w.get(), "chk_popup");
        // The failed save of the tick produces exactly one box, naming the file and the unreadable
        // line; the box goes back to unticked and the stored value stays "0".
        QCOMPARE(fx.services.messages.shown.size(), 1);
        const QString text = fx.services.messages.last().text;
        QVERIFY2(text.contains(QStringLiteral("設定ファイル ") + AppSettings::filePath()), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(" 行目を読み取れません（")), qPrintable(text));
        QVERIFY(!child<QCheckBox>(w.get(), "chk_popup")->isChecked());
        QCOMPARE(AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("CTICHECK")), QStringLiteral("0"));
        adapter.placeCall(call("0312345678"));
        QTRY_COMPARE_WITH_TIMEOUT(popups().size(), 1, 10000);
        // With the tick reverted, the pop-up is not kept on top.
        QVERIFY(!(popups().first()->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(w->close());
        QVERIFY(disconnectedNow(adapter));
    }

    // The adapter goes away while the window waits (its pty closed): the component's error
    // reaches the window's box and the window leaves wait mode; started again, it takes calls.
    void adapterGoneEndsWaitMode()
    {
        WindowFixture fx;
        QTemporaryDir dir;
        unmapAllPorts(dir.path());
        // Held by unique_ptr so the adapter, and with it the pseudo-terminal, can be destroyed in
        // the middle of the test.
        auto adapter = std::make_unique<SimulatedAdapter>(dir.path(), QStringLiteral("ttyCID"));
        QVERIFY(adapter->start());
        mapPort(QStringLiteral("COM1"), *adapter);
        auto w = fx.full();
        click(w.get(), "cmd_CTI");
        QVERIFY(w->isWaiting());

        adapter.reset();
        // Read errors surface asynchronously, so the box is polled for up to 8 s.
        QTRY_COMPARE_WITH_TIMEOUT(fx.services.messages.shown.size(), 1, 8000);
        QCOMPARE(fx.services.messages.last().icon, QMessageBox::Critical);
        QCOMPARE(fx.services.messages.last().title, QStringLiteral("F01_CUST_MAIN(ringa_OnError)"));
        QCOMPARE(fx.services.messages.last().text, QStringLiteral("電話着信エラー: 読み込みできません。"));
        QVERIFY(!w->isWaiting());
        QVERIFY(shown(w.get(), "cmd_CTI") && !shown(w.get(), "cmd_CTI_STOP") && !shown(w.get(), "chk_popup"));
        // Waiting 300 ms more and still counting one box shows the error is reported once, not on
        // every failed read.
        QTest::qWait(300);
        QCOMPARE(fx.services.messages.shown.size(), 1);

        // The new adapter gets the same directory and name, and COM1 is not mapped again, so the
        // test expects it to take the mapped device path again.
        adapter = std::make_unique<SimulatedAdapter>(dir.path(), QStringLiteral("ttyCID"));
        QVERIFY(adapter->start());
        click(w.get(), "cmd_CTI");
        QVERIFY(w->isWaiting());
        adapter->placeCall(call("0312345678"));
        QTRY_COMPARE_WITH_TIMEOUT(popups().size(), 1, 10000);
    }

    // Wait mode's start and stop stand in each other's place, and the keyboard goes with them:
    // a Space on either never leaves it on 「？」 or 閉じる.
    void keyboardFollowsTheWaitButtons()
    {
        WindowFixture fx;
        QTemporaryDir dir;
        unmapAllPorts(dir.path());
        SimulatedAdapter adapter(dir.path(), QStringLiteral("ttyCID"));
        QVERIFY(adapter.start());
        mapPort(QStringLiteral("COM1"), adapter);
        // Created through the registry with WA_DeleteOnClose, as the shell does; the QPointer
        // notices deletion, and cleanup's closeAll frees it.
        QPointer<QWidget> w = WindowRegistry::create(QStringLiteral("F01_CUST_MAIN"), nullptr);
        QVERIFY(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        // Keys only reach the buttons once the window is active; activate waits up to 5 s for
        // that.
        QVERIFY(activate(w));
        QWidget *start = child(w, "cmd_CTI");
        QWidget *stop = child(w, "cmd_CTI_STOP");
        start->setFocus();
        QTest::keyClick(start, Qt::Key_Space);
        QVERIFY(shown(w, "cmd_CTI_STOP"));
        // Focus may move after the key event returns, so it is polled.
        QTRY_COMPARE(QApplication::focusWidget(), stop);
        QTest::keyClick(stop, Qt::Key_Space);
        QVERIFY(shown(w, "cmd_CTI"));
        QTRY_COMPARE(QApplication::focusWidget(), start);
        // No URL opened and no box shown means the Space presses never landed on another button.
        QVERIFY(fx.services.urls.opened.isEmpty());
        QVERIFY(fx.services.messages.shown.isEmpty());
    }

    void handlerWithFakeNumber()
    {
        WindowFixture fx;
        // The handler is called directly with FakeNumber objects, so no library is loaded.
        F01_CUST_MAIN::setRingScoutPath(QStringLiteral("/nonexistent/libringscout.so"));
        // A customer without phone numbers has empty keys.
        insertCustomer(7, QStringLiteral("電話なし"), {{"tel1_SR", ""}, {"tel2_SR", ""}});
        // Customer 8 has the matching number but a Deldate, so only customer 9, through tel2_SR,
        // can match below.
        insertCustomer(8, QStringLiteral("削除済み"), {{"tel1_SR", "0311112222"}, {"Deldate", "2026/01/01"}});
        insertCustomer(9, QStringLiteral("二番目の電話"), {{"tel2_SR", "0311112222"}});
        auto w = fx.full();

        FakeNumber noDigits(::ringscout::ntValidNumber, QStringLiteral("--"));
        // "--" has no digits, so its key is empty; the "(該当なし)" result shows that an empty key
        // does not match customer 7, whose keys are empty.
        w->ringa_OnPhoneDetect(&noDigits);
        QCOMPARE(popups().size(), 1);
        QCOMPARE(labelText(popups().first(), "Lbl_Name"), QStringLiteral("(該当なし)"));
        QVERIFY(shown(popups().first(), "Cmd_CustNew"));
        closeAll();

        // Hyphens and full-width digits reduce to the stored key; a deleted row never matches.
        FakeNumber wide(::ringscout::ntValidNumber, QStringLiteral("０３-1111-2222"));
        w = fx.full();
        w->ringa_OnPhoneDetect(&wide);
        QCOMPARE(labelText(popups().first(), "Lbl_Cust_No"), QStringLiteral("9"));
        closeAll();

        // Renaming the table makes the lookup itself fail, as opposed to finding nothing.
        db().exec(BoundSql(QStringLiteral("ALTER TABLE T_CUST_MAIN RENAME TO T_CUST_MAIN_X")));
        FakeNumber number(::ringscout::ntValidNumber, QStringLiteral("0311112222"));
        w = fx.full();
        w->ringa_OnPhoneDetect(&number);
        QCOMPARE(fx.services.messages.shown.size(), 1);
        QCOMPARE(fx.services.messages.last().title, QStringLiteral("F01_CUST_MAIN(ringa_OnPhoneDetect)"));
        // The pop-up still opens after the failed lookup, showing the number.
        QCOMPARE(popups().size(), 1);
        QCOMPARE(labelText(popups().first(), "Lbl_Tel"), QStringLiteral("0311112222"));
        // Not "(該当なし)": the caller may well be a customer.
        QVERIFY(!shown(popups().first(), "Lbl_Name") && !shown(popups().first(), "Cmd_CustNew"));
        QCOMPARE(
            labelText(popups().first(), "Lbl_Lookup"), QStringLiteral("顧客情報を照会できませんでした。"));
        QVERIFY(shown(popups().first(), "Cmd_Retry"));
        // Looking again while the fault lasts names it in the pop-up's own box.
        click(popups().first(), "Cmd_Retry");
        // Retry reports the still-failing lookup under the pop-up's own title, and Retry stays
        // available.
        QCOMPARE(fx.services.messages.shown.size(), 2);
        QCOMPARE(fx.services.messages.last().title, QStringLiteral("F93_CTI_Window(Cmd_Retry_Click)"));
        QVERIFY(shown(popups().first(), "Cmd_Retry"));
    }

    // The look-up of a call as the pop-up shows it, the calling number 20 digits long. A
    // look-up that did not finish never reads as "no such customer": it says so, offers no new
    // record and lets the user look again; the call's wait is short and shows no box.
    void callOutcomes_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("lock"); // none, abort (中止), timeout
        QTest::addColumn<QString>("name"); // Lbl_Name, shown when not empty
        QTest::addColumn<QString>("custNo");
        QTest::addColumn<QString>("lookup"); // Lbl_Lookup, shown when not empty
        QTest::addColumn<QStringList>("buttons"); // the buttons shown
        // The same 20-digit number is stored for customer 42, so the "found" row and both lock
        // rows look up a real customer.
        const QString stored = QStringLiteral("12345678901234567890");
        const QString busy
            = QStringLiteral("他のパソコンがデータを使用中のため、\n顧客情報を照会できませんでした。");
        QTest::newRow("found") << stored << "none" << QStringLiteral("山田太郎") << "42" << QString()
                               << QStringList {"Cmd_CustView", "Cmd_Close"};
        QTest::newRow("not found") << QStringLiteral("98765432109876543210") << "none"
                                   << QStringLiteral("(該当なし)") << QString() << QString()
                                   << QStringList {"Cmd_CustNew", "Cmd_Close"};
        // abort and timeout differ only in how the wait ends; both must show the busy text and
        // Retry.
        QTest::newRow("given up") << stored << "abort" << QString() << QString() << busy
                                  << QStringList {"Cmd_Retry", "Cmd_Close"};
        QTest::newRow("timed out") << stored << "timeout" << QString() << QString() << busy
                                   << QStringList {"Cmd_Retry", "Cmd_Close"};
    }
    void callOutcomes()
    {
        QFETCH(QString, number);
        QFETCH(QString, lock);
        QFETCH(QString, name);
        QFETCH(QString, custNo);
        QFETCH(QString, lookup);
        QFETCH(QStringList, buttons);
        WindowFixture fx;
        F01_CUST_MAIN::setRingScoutPath(QStringLiteral("/nonexistent/libringscout.so"));
        insertCustomer(42, QStringLiteral("山田太郎"), {{"tel1_SR", "12345678901234567890"}});
        installLockWaitFeedback();
        // For abort, a zero delay makes the wait window appear at once; the other rows keep 2000
        // ms.
        setLockWaitWindowDelayMs(lock == QLatin1String("abort") ? 0 : 2000);
        auto w = fx.full();
        FakeNumber n(::ringscout::ntValidNumber, number);
        {
            std::optional<tolva::test::OtherPc> other;
            std::optional<tolva::test::WaitWatcher> watcher;
            qint64 waited = -1;
            Database::LockWaitListener previous;
            if (lock != QLatin1String("none")) {
                // A second connection on the fixture's file begins an exclusive transaction and
                // writes, so this process's lookup has to wait for the lock.
                other.emplace(fx.db.path());
                QVERIFY(other->exec(QStringLiteral("BEGIN EXCLUSIVE")));
                QVERIFY(other->exec(QStringLiteral("UPDATE T_CUST_MAIN SET biko = biko")));
                watcher.emplace(lock == QLatin1String("abort") ? tolva::test::WaitWatcher::End::Abort
                                                               : tolva::test::WaitWatcher::End::TimeOut);
                // Setting an empty listener returns the current one. The wrapper records how many
                // milliseconds the wait lasted when it ended, then forwards every stage to the
                // previous listener.
                previous = Database::setLockWaitListener({});
                Database::setLockWaitListener([&](Database::LockWaitStage stage, qint64 ms) {
                    if (stage == Database::LockWaitStage::Ended)
                        waited = ms;
                    return previous(stage, ms);
                });
            }
            w->ringa_OnPhoneDetect(&n);
            if (watcher) {
                // The previous listener is restored before any check, so a failing check cannot
                // leave the wrapper installed.
                Database::setLockWaitListener(previous);
                // Exactly one wait, with the wait cursor, for the whole lookup.
                QCOMPARE(watcher->waits, 1);
                QVERIFY(watcher->waitCursor);
                // The wait window still shows after its delay, also on the call's short wait.
                QCOMPARE(watcher->windowText, lockWaitWindowText());
                if (lock == QLatin1String("timeout")) {
                    // A few seconds, not the 30 s of every other statement, which stay.
                    QVERIFY2(waited >= 3000 && waited < 10000, qPrintable(QString::number(waited)));
                    QCOMPARE(db().busyTimeoutMs(), 30000);
                }
            }
            // No box: neither "もう一度実行してください", which a caller cannot do, nor any other.
            QCOMPARE(fx.services.messages.shown.size(), 0);
            QCOMPARE(popups().size(), 1);
            F93_CTI_Window *p = popups().first();
            QCOMPARE(labelText(p, "Lbl_Tel"), number);
            QCOMPARE(p->windowTitle(), QStringLiteral("着信(") + number + QStringLiteral(")  -CTI Window-"));
            QCOMPARE(labelText(p, "Lbl_Cust_No"), custNo);
            // The number and name labels show together, only when a name is expected.
            for (const char *l : {"Lbl_Cust_No_T", "Lbl_Cust_No", "Lbl_Name_T", "Lbl_Name"})
                QCOMPARE(shown(p, l), !name.isEmpty());
            if (!name.isEmpty())
                QCOMPARE(labelText(p, "Lbl_Name"), name);
            auto *lookupLabel = p->findChild<QLabel *>(QStringLiteral("Lbl_Lookup"));
            // Lbl_Lookup may not exist at all; a missing label counts as not shown.
            QCOMPARE(lookupLabel && lookupLabel->isVisibleTo(p), !lookup.isEmpty());
            if (!lookup.isEmpty())
                QCOMPARE(lookupLabel->text(), lookup);
            QStringList shownButtons;
            // Every visible button must also be enabled; the names are sorted so the comparison
            // ignores layout order.
            for (QPushButton *b : p->findChildren<QPushButton *>())
                if (b->isVisibleTo(p)) {
                    QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
                    shownButtons << b->objectName();
                }
            shownButtons.sort();
            QStringList expected = buttons;
            expected.sort();
            QCOMPARE(shownButtons, expected);
            // Every state fits its window, the 20-digit number whole.
            const QStringList findings = tolva::test::LayoutCheck().check(p);
            QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
            // Committing inside the block releases the lock before the other connection's optional
            // goes away.
            if (other)
                QVERIFY(other->exec(QStringLiteral("COMMIT")));
        }
        // Put back to 2000 ms, so the retry below and later tests use the normal delay.
        setLockWaitWindowDelayMs(2000);
        if (lock == QLatin1String("none"))
            return;
        // Once the other PC is done, looking again finds the caller.
        F93_CTI_Window *p = popups().first();
        // With the lock released, Retry finds customer 42 and swaps to the found layout: no box,
        // and Retry and Lbl_Lookup hidden.
        click(p, "Cmd_Retry");
        QCOMPARE(fx.services.messages.shown.size(), 0);
        QCOMPARE(labelText(p, "Lbl_Cust_No"), QStringLiteral("42"));
        QCOMPARE(labelText(p, "Lbl_Name"), QStringLiteral("山田太郎"));
        QVERIFY(shown(p, "Lbl_Name") && shown(p, "Cmd_CustView") && !shown(p, "Cmd_CustNew"));
        QVERIFY(!shown(p, "Cmd_Retry") && !shown(p, "Lbl_Lookup"));
    }

    void numberKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("tel");
        // Each kind value is paired with the text expected in Lbl_Tel; kind 9 expects an empty
        // label.
        QTest::newRow("out of range") << 2 << QStringLiteral("表示圏外");
        QTest::newRow("public phone") << 3 << QStringLiteral("公衆電話");
        QTest::newRow("no number") << 4 << QStringLiteral("?");
        QTest::newRow("error") << 5 << QStringLiteral("エラー");
        QTest::newRow("unknown kind") << 9 << QString();
    }
    void numberKinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, tel);
        WindowFixture fx;
        F01_CUST_MAIN::setRingScoutPath(QStringLiteral("/nonexistent/libringscout.so"));
        auto w = fx.full();
        // Every row uses the same digits, so the label and the title depend on the kind alone.
        FakeNumber n(static_cast<::ringscout::NumberType>(kind), QStringLiteral("0312345678"));
        w->ringa_OnPhoneDetect(&n);
        QCOMPARE(popups().size(), 1);
        QCOMPARE(labelText(popups().first(), "Lbl_Tel"), tel);
        QCOMPARE(popups().first()->windowTitle(),
            QStringLiteral("着信(") + tel + QStringLiteral(")  -CTI Window-"));
        // For these kinds there is no lookup: neither the name nor the new-record button is shown.
        QVERIFY(!shown(popups().first(), "Lbl_Name") && !shown(popups().first(), "Cmd_CustNew"));
    }

    void blinking()
    {
        WindowFixture fx;
        // Left alone: yellow until the last tick of the countdown.
        auto *p = new F93_CTI_Window;
        p->show();
        // The timer blinks every 700 ms; the test calls the tick slot itself instead of waiting.
        QVERIFY(p->BlinkTimer->isActive());
        QCOMPARE(p->BlinkTimer->interval(), 700);
        const QColor yellow = p->DetectedLabel->palette().color(QPalette::Window);
        // kBlinkTicks - 1 ticks leave the label yellow, with its text, and the timer still
        // running.
        for (int i = 1; i < F93_CTI_Window::kBlinkTicks; ++i)
            p->BlinkTimer_Timer();
        QCOMPARE(p->DetectedLabel->text(), QStringLiteral("着　　信"));
        QCOMPARE(p->DetectedLabel->palette().color(QPalette::Window), yellow);
        QVERIFY(p->BlinkTimer->isActive());
        // The last tick sets the grey (204, 204, 204) background and the final text, and stops the
        // timer.
        p->BlinkTimer_Timer();
        QCOMPARE(p->DetectedLabel->text(), QStringLiteral("着信がありました。"));
        QCOMPARE(p->DetectedLabel->palette().color(QPalette::Window), QColor(204, 204, 204));
        QVERIFY(!p->BlinkTimer->isActive());
        p->close();

        // A click on a label greys at once; after that a click changes nothing.
        p = new F93_CTI_Window;
        p->show();
        // After one tick, a click on Lbl_Date greys the label immediately and sets the count to 0.
        p->BlinkTimer_Timer();
        QTest::mouseClick(p->Lbl_Date, Qt::LeftButton);
        QCOMPARE(p->blinkCount(), 0);
        QCOMPARE(p->DetectedLabel->text(), QStringLiteral("着信がありました。"));
        QVERIFY(!p->BlinkTimer->isActive());
        // A later manual tick and a click on the window body leave the count at 0 and the text
        // unchanged.
        p->BlinkTimer_Timer();
        QTest::mouseClick(p, Qt::LeftButton);
        QCOMPARE(p->blinkCount(), 0);
        QCOMPARE(p->DetectedLabel->text(), QStringLiteral("着信がありました。"));

        // Esc closes it; a button that does not fit the state does nothing.
        p->Lbl_Cust_No->setText(QStringLiteral("12"));
        // With a customer number set, Cmd_CustNew does not match the state, so nothing opens and
        // the window stays.
        p->Cmd_CustNew_Click();
        QVERIFY(p->isVisible());
        QVERIFY(fx.opener.opened.isEmpty());
        QPointer<F93_CTI_Window> guard(p);
        QVERIFY(activate(p));
        // Keys just as it takes the keyboard were meant for the window before: they do nothing,
        // Enter and Space on its focused button neither.
        p->Cmd_Close->setFocus();
        // Esc, Return and Space sent right after the window becomes active are ignored, even on
        // the focused Cmd_Close.
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space})
            QTest::keyClick(QApplication::focusWidget(), key);
        QVERIFY(p->isVisible());
        // Moving the scripted clock forward by kKeyGuardMs ends the guard, so the next Esc closes
        // the window.
        fx.services.clock.current = fx.services.clock.current.addMSecs(F93_CTI_Window::kKeyGuardMs);
        QTest::keyClick(p, Qt::Key_Escape);
        // Running deferred deletes lets the QPointer confirm the pop-up has been deleted, not just
        // hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }
};

TOLVA_TEST_MAIN(TestCti)
#include "tst_cti.moc"
