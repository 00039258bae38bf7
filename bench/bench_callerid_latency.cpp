// Caller-ID latency: from the last byte of a call record on the line to OnPhoneDetect in the
// host, less the protocol's own fixed waits (RTS pulse 10 ms, 100 ms before the ACK, 100 ms
// after it), over 500 calls through libringscout.so (QLibrary) and the simulated adapter, which
// raises CTS first and then sends the record at 9600 baud. Baseline in the same run: how long a
// pseudo-terminal itself takes to hand a byte from its master to a reader waiting on the slave.
// The maximum is ruled by the machine's scheduling (the baseline's own passes 12 ms under
// load), so the goals are the median and the 99th percentile; a call whose own record does not
// reach the host within 10 s counts as lost.
//
//   bench_callerid_latency [calls] [library path]
#include "callerid/RingScout.h"
#include "callerid/sim/SimulatedAdapter.h"
#include "testsupport/TestMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace ::ringscout;
using tolva::ringscout::sim::SimulatedAdapter;
using Clock = SimulatedAdapter::Clock;

namespace {
struct Sink final : IRingScoutAxEvents
{
    QString number;
    Clock::time_point at;
    void OnPhoneDetect(IPhoneNumber *p) override
    {
        at = Clock::now();
        number = p->Number();
    }
    void OnCommError(std::int32_t) override { }
    void OnError(const QString &m) override { std::fprintf(stderr, "OnError: %s\n", qPrintable(m)); }
};
constexpr double kFixedWaitsMs = 10 + 100 + 100;
constexpr double kMedianGoalMs = 2;
constexpr double kP99GoalMs = 6;
constexpr int kGuardMs = 10000;

struct Spread
{
    double median = 0, p99 = 0, max = 0, min = 0;
};

Spread spreadOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    Spread s;
    if (v.empty())
        return s;
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    s.p99 = v[std::min(v.size() - 1, static_cast<size_t>(std::ceil(v.size() * 0.99)) - 1)];
    s.max = v.back();
    s.min = v.front();
    return s;
}

// A byte written to a pty's master until a thread blocked in poll on the slave has read it.
std::vector<double> ptyDelivery(int samples)
{
    std::vector<double> out;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return out;
    const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t {};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    std::atomic<bool> stop {false};
    std::atomic<long long> readAt {0};
    std::thread reader([&] {
        while (!stop) {
            pollfd p {slave, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char c;
                if (::read(slave, &c, 1) == 1)
                    readAt = Clock::now().time_since_epoch().count();
            }
        }
    });
    for (int i = 0; i < samples; ++i) {
        readAt = 0;
        const auto sent = Clock::now();
        if (::write(master, "x", 1) != 1)
            break;
        while (readAt == 0)
            std::this_thread::yield();
        const auto got = Clock::time_point(Clock::duration(readAt.load()));
        out.push_back(std::chrono::duration<double, std::milli>(got - sent).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    reader.join();
    ::close(slave);
    ::close(master);
    return out;
}
} // namespace

int main(int argc, char **argv)
{
    tolva::test::isolateEnvironment(); // private settings folder: the port mapping below
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (path.isEmpty())
        path = qEnvironmentVariableIsSet("TOLVA_BINARY_DIR")
            ? qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/bin/libringscout.so")
            : QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/libringscout.so");

    QTemporaryDir dir;
    SimulatedAdapter adapter(dir.path());
    if (!adapter.start()) {
        std::fprintf(stderr, "simulated adapter did not start\n");
        return 1;
    }
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVA_VINTRA2"),
            QStringLiteral("TOLVA_VINTRA2"));
        s.setValue(QStringLiteral("RINGSCOUT/COM1"), adapter.devicePath());
        s.setValue(QStringLiteral("RINGSCOUT/COM1_LINES"), adapter.sideChannelPath());
    }
    Library lib(path);
    if (!lib.load()) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(path), qPrintable(lib.errorString()));
        return 1;
    }
    IRingScoutAx *ringa = lib.createRingScoutAx();
    Sink sink;
    ringa->Advise(&sink, nullptr);
    ringa->setPortName(QStringLiteral("COM1"));
    if (!ringa->Open() || !ringa->ReadMemory(1, nullptr)) {
        std::fprintf(stderr, "adapter not reachable (LastError %d)\n", ringa->LastError());
        return 1;
    }

    std::vector<double> beyond;
    beyond.reserve(static_cast<size_t>(calls));
    int lost = 0;
    for (int i = 0; i < calls; ++i) {
        // Each call its own number, so a late record is not taken for the next call's.
        const QByteArray number = "03" + QByteArray::number(i).rightJustified(8, '0');
        const Clock::time_point lastByte
            = adapter.placeCall(SimulatedAdapter::record(12, 24, 3, 18, 5, number));
        QElapsedTimer guard;
        guard.start();
        QTimer wake; // ends the wait should a call never arrive
        wake.start(1000);
        while (sink.number != QString::fromLatin1(number) && guard.elapsed() < kGuardMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (sink.number != QString::fromLatin1(number)) {
            std::fprintf(stderr, "call %d was not delivered\n", i + 1);
            ++lost;
            continue;
        }
        const double ms = std::chrono::duration<double, std::milli>(sink.at - lastByte).count();
        beyond.push_back(ms - kFixedWaitsMs);
    }
    ringa->Close();
    ringa->release();

    const Spread base = spreadOf(ptyDelivery(calls));
    const Spread got = spreadOf(beyond);
    std::printf("baseline: pty delivery of one byte, %d samples:\n", calls);
    std::printf("  median %.3f ms   99th percentile %.3f ms   max %.3f ms   min %.3f ms\n", base.median,
        base.p99, base.max, base.min);
    std::printf("caller-ID latency, record's last byte to OnPhoneDetect, beyond the fixed waits "
                "(%.0f ms), %d calls:\n",
        kFixedWaitsMs, calls);
    std::printf("  median %.3f ms   99th percentile %.3f ms   max %.3f ms   min %.3f ms\n", got.median,
        got.p99, got.max, got.min);
    std::printf("RESULT callerid_latency_median_ms %.3f goal <= %.0f\n", got.median, kMedianGoalMs);
    std::printf("RESULT callerid_latency_p99_ms %.3f goal <= %.0f\n", got.p99, kP99GoalMs);
    std::printf("RESULT callerid_lost_calls %d goal <= 0\n", lost);
    return 0;
}
