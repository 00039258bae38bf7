// Caller-ID latency: from the last byte of a call record on the line to OnPhoneDetect in the
// host, less the protocol's own fixed waits (RTS pulse 10 ms, 100 ms before the ACK, 100 ms
// after it), over 200 calls through libringscout.so (QLibrary) and the simulated adapter.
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
#include <cstdio>

using namespace ::ringscout;
using tolva::ringscout::sim::SimulatedAdapter;
using Clock = SimulatedAdapter::Clock;

namespace {
struct Sink : IRingScoutAxEvents
{
    int calls = 0;
    Clock::time_point at;
    void OnPhoneDetect(IPhoneNumber *) override
    {
        at = Clock::now();
        ++calls;
    }
    void OnCommError(std::int32_t) override {}
    void OnError(const QString &m) override { std::fprintf(stderr, "OnError: %s\n", qPrintable(m)); }
};
constexpr double kFixedWaitsMs = 10 + 100 + 100;
} // namespace

int main(int argc, char **argv)
{
    tolva::test::isolateEnvironment(); // private settings folder: the port mapping below
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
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
    const QByteArray rec = SimulatedAdapter::record(12, 24, 3, 18, 5, "0312345678");
    for (int i = 0; i < calls; ++i) {
        const int before = sink.calls;
        const Clock::time_point lastByte = adapter.placeCall(rec);
        QElapsedTimer guard;
        guard.start();
        QTimer wake; // ends the wait should a call never arrive
        wake.start(1000);
        while (sink.calls == before && guard.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (sink.calls == before) {
            std::fprintf(stderr, "call %d was not delivered\n", i + 1);
            return 1;
        }
        const double ms = std::chrono::duration<double, std::milli>(sink.at - lastByte).count();
        beyond.push_back(ms - kFixedWaitsMs);
    }
    ringa->Close();
    ringa->release();

    std::vector<double> sorted = beyond;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.size() % 2 ? sorted[sorted.size() / 2]
                                            : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
    std::printf("caller-ID latency beyond the fixed waits (%.0f ms), %d calls:\n", kFixedWaitsMs, calls);
    std::printf("  median %.2f ms   max %.2f ms   min %.2f ms\n", median, sorted.back(), sorted.front());
    return 0;
}
