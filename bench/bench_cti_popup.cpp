// Incoming-call pop-up: time from the simulated adapter's call to the pop-up shown by the
// customer window in wait mode, with 100,000 customers in the database, beside the time from
// the same kind of call to OnPhoneDetect of a plain sink (the component alone). The two are
// measured alternately in the same run, each on its own simulated adapter.
//
//   bench_cti_popup [calls] [customers] [library path]
#include "customer/F01_CUST_MAIN.h"
#include "customer/F93_CTI_Window.h"
#include "callerid/RingScout.h"
#include "callerid/sim/SimulatedAdapter.h"
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "common/ProcessSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ::ringscout;
using tolva::ringscout::sim::SimulatedAdapter;
using Clock = SimulatedAdapter::Clock;

namespace {

// Plain event sink for the component alone: it stamps the time of each OnPhoneDetect and counts
// the calls; the main loop reads the stamp only after the count has risen.
struct Sink final : IRingScoutAxEvents
{
    int calls = 0;
    Clock::time_point at;
    void OnPhoneDetect(IPhoneNumber *) override
    {
        at = Clock::now();
        ++calls;
    }
    // Comm errors are ignored; other errors are only printed to stderr.
    void OnCommError(std::int32_t) override {}
    void OnError(const QString &m) override { std::fprintf(stderr, "OnError: %s\n", qPrintable(m)); }
};

// Notes when a pop-up is shown.
struct ShowWatch : QObject
{
    int shown = 0;
    Clock::time_point at;
    // Installed on the whole application: it notes the time and count of each Show event sent to
    // an F93_CTI_Window, and returns false so the event is still delivered.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<tolva::customer::F93_CTI_Window *>(o)) {
            at = Clock::now();
            ++shown;
        }
        return false;
    }
};

// Takes the vector by value so the caller's order stays as it was; an empty vector gives 0, and an
// even count averages the middle two, so {1,3,5,7} gives 4.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

QString phoneOf(int i)
{
    // "03" followed by i zero-padded to 8 digits; for example, 42 becomes "0300000042".
    return QStringLiteral("03%1").arg(i, 8, 10, QLatin1Char('0'));
}

// Inserts every customer inside one transaction and returns false at the first insert that fails.
bool fill(int customers)
{
    QSqlDatabase d = tolva::db().handle();
    if (!d.transaction())
        return false;
    QSqlQuery q(d);
    q.prepare(QStringLiteral("INSERT INTO T_CUST_MAIN (CustNo, CustType, CustClass, CompName_Kanji, CompName_Kana,"
                             " tel1, tel1_SR, tel2_SR) VALUES (?, 0, 0, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= customers; ++i) {
        const QString tel = phoneOf(i);
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("顧客%1").arg(i));
        q.addBindValue(QStringLiteral("ｺｷｬｸ%1").arg(i));
        // tel1 is stored hyphenated, so "0300000042" becomes "03-0000-0042"; tel1_SR holds the
        // same digits without hyphens, and tel2_SR holds a separate 090 number.
        q.addBindValue(tel.left(2) + QLatin1Char('-') + tel.mid(2, 4) + QLatin1Char('-') + tel.mid(6));
        q.addBindValue(tel);
        q.addBindValue(QStringLiteral("090%1").arg(i, 8, 10, QLatin1Char('0')));
        if (!q.exec())
            return false;
    }
    q.finish();
    return d.commit();
}

// Processes events until done() holds or 10 seconds pass. WaitForMoreEvents blocks while no event
// arrives, so the repeating 500 ms timer wakes the loop and lets the 10-second guard be checked.
template <typename Done> bool waitFor(Done done)
{
    QElapsedTimer guard;
    guard.start();
    QTimer wake; // ends the wait should a call never arrive
    wake.start(500);
    while (!done() && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

void setPort(const QString &name, const SimulatedAdapter &s)
{
    QSettings st(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVA_VINTRA2"),
                 QStringLiteral("TOLVA_VINTRA2"));
    // Stores, under the port name, the simulated adapter's device path and its side-channel path;
    // COM1 and COM2 are the names used later for the window and for the component alone.
    st.setValue(QStringLiteral("RINGSCOUT/") + name, s.devicePath());
    st.setValue(QStringLiteral("RINGSCOUT/") + name + QStringLiteral("_LINES"), s.sideChannelPath());
}

} // namespace

int main(int argc, char **argv)
{
    tolva::test::isolateEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tolva::applyProcessSettings(); // as the program does at start
    QApplication app(argc, argv);
    // atoi gives 0 on text that is not a number, and max then raises it to 1.
    const int calls = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const int customers = argc > 2 ? std::max(1, atoi(argv[2])) : 100000;
    QString path = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    // The library is taken from the third argument, otherwise from TOLVA_BINARY_DIR, otherwise
    // from a path relative to this executable.
    if (path.isEmpty())
        path = qEnvironmentVariableIsSet("TOLVA_BINARY_DIR")
                   ? qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/bin/libringscout.so")
                   : QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/libringscout.so");

    tolva::test::ScopedServices services;
    tolva::test::FixtureDb fixture;
    if (!fill(customers)) {
        std::fprintf(stderr, "customers not written\n");
        return 1;
    }
    tolva::globals().loginChagCD = QStringLiteral("1");
    tolva::globals().custSubWinFlg = 0;

    QTemporaryDir dir;
    // Each measurement has its own adapter, so a call placed for one side is never delivered to
    // the other.
    SimulatedAdapter windowLine(dir.path(), QStringLiteral("ttyWIN"));
    SimulatedAdapter bareLine(dir.path(), QStringLiteral("ttyBARE"));
    if (!windowLine.start() || !bareLine.start()) {
        std::fprintf(stderr, "simulated adapters did not start\n");
        return 1;
    }
    setPort(QStringLiteral("COM1"), windowLine);
    setPort(QStringLiteral("COM2"), bareLine);

    // The component alone, on COM2.
    Library lib(path);
    if (!lib.load()) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(path), qPrintable(lib.errorString()));
        return 1;
    }
    IRingScoutAx *ringa = lib.createRingScoutAx();
    Sink sink;
    ringa->Advise(&sink, nullptr);
    ringa->setPortName(QStringLiteral("COM2"));
    // ReadMemory serves here as a check that the adapter answers; on failure the component's
    // LastError is printed.
    if (!ringa->Open() || !ringa->ReadMemory(1, nullptr)) {
        std::fprintf(stderr, "bare adapter not reachable (LastError %d)\n", ringa->LastError());
        return 1;
    }

    // The customer window in wait mode finds its adapter on COM1.
    tolva::customer::F01_CUST_MAIN::setRingScoutPath(path);
    auto *window = new tolva::customer::F01_CUST_MAIN;
    window->show();
    // The CTI button puts the window into wait mode; isWaiting confirms this before any call is
    // placed.
    window->findChild<QPushButton *>(QStringLiteral("cmd_CTI"))->click();
    if (!window->isWaiting()) {
        std::fprintf(stderr, "wait mode did not start\n");
        return 1;
    }
    ShowWatch watch;
    app.installEventFilter(&watch);

    std::vector<double> bare, popup;
    for (int i = 0; i < calls; ++i) {
        // Every call a different stored customer, spread over the table.
        const int custNo = 1 + static_cast<int>((static_cast<long long>(i) * 7919) % customers);
        const QByteArray rec = SimulatedAdapter::record(12, 24, 3, 18, 5, phoneOf(custNo).toLatin1());

        // The count is taken before the call is placed, so waitFor waits for this call's delivery
        // and not an earlier one.
        const int sinkBefore = sink.calls;
        auto start = Clock::now();
        bareLine.placeCall(rec);
        if (!waitFor([&] { return sink.calls > sinkBefore; })) {
            std::fprintf(stderr, "bare call %d was not delivered\n", i + 1);
            return 1;
        }
        // Latency in milliseconds, from just before placeCall to the moment the sink stamped its
        // time.
        bare.push_back(std::chrono::duration<double, std::milli>(sink.at - start).count());

        const int shownBefore = watch.shown;
        start = Clock::now();
        windowLine.placeCall(rec);
        if (!waitFor([&] { return watch.shown > shownBefore; })) {
            std::fprintf(stderr, "pop-up %d was not shown\n", i + 1);
            return 1;
        }
        popup.push_back(std::chrono::duration<double, std::milli>(watch.at - start).count());
        // Deleting each pop-up keeps them from piling up, so the next call's Show comes from a
        // newly shown window.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<tolva::customer::F93_CTI_Window *>(w))
                delete w;
    }
    app.removeEventFilter(&watch);
    delete window;
    ringa->Close();
    ringa->release();

    const double b = median(bare), p = median(popup);
    std::printf("customers: %d, calls: %d\n", customers, calls);
    std::printf("call to OnPhoneDetect of a plain sink: median %.2f ms\n", b);
    std::printf("call to the pop-up shown:              median %.2f ms\n", p);
    // When the bare median is 0, the ratio is printed as 0 so there is no division by zero.
    std::printf("RESULT cti_popup_median_ratio %.3f goal <= 1.2\n", b > 0 ? p / b : 0.0);
    return 0;
}
