// Caller-ID stress: many calls through libringscout.so (QLibrary) and simulated adapters while
// every core is kept busy. Each port has its own adapter on a pseudo-terminal and a thread that
// places one call after the other, each as soon as the one before has reached the host's sink
// (OnPhoneDetect on the thread that opened the ports) or has been given up after 10 s. Every
// record carries its port and sequence number, so a call counts only when its own record
// arrives. Baseline in the same run: the calls placed, against which the lost ones are counted.
//
//   bench_callerid_stress [calls] [ports] [library path]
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
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace ::ringscout;
using tolva::ringscout::sim::SimulatedAdapter;

namespace {

constexpr int kGuardMs = 10000;

// One port's calls as its sink sees them, shared with the thread that places them.
struct Line final : IRingScoutAxEvents
{
    std::mutex mutex;
    std::condition_variable arrived;
    QString last;
    int delivered = 0;
    int errors = 0;
    void OnPhoneDetect(IPhoneNumber *p) override
    {
        std::lock_guard g(mutex);
        last = p->Number();
        ++delivered;
        arrived.notify_all();
    }
    void OnCommError(std::int32_t) override { }
    void OnError(const QString &m) override
    {
        std::lock_guard g(mutex);
        ++errors;
        std::fprintf(stderr, "OnError: %s\n", qPrintable(m));
    }
};

QByteArray numberOf(int port, int seq)
{
    return QByteArray::number(port).rightJustified(4, '0') + QByteArray::number(seq).rightJustified(6, '0');
}

} // namespace

int main(int argc, char **argv)
{
    tolva::test::isolateEnvironment(); // private settings folder: the port mapping below
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? std::max(1, atoi(argv[1])) : 20000;
    const int ports = argc > 2 ? std::clamp(atoi(argv[2]), 1, 500) : 100;
    QString path = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    if (path.isEmpty())
        path = qEnvironmentVariableIsSet("TOLVA_BINARY_DIR")
            ? qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/bin/libringscout.so")
            : QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/libringscout.so");

    QTemporaryDir dir;
    std::vector<std::unique_ptr<SimulatedAdapter>> adapters;
    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVA_VINTRA2"),
            QStringLiteral("TOLVA_VINTRA2"));
        for (int p = 0; p < ports; ++p) {
            adapters.push_back(
                std::make_unique<SimulatedAdapter>(dir.path(), QStringLiteral("tty%1").arg(p)));
            if (!adapters.back()->start()) {
                std::fprintf(stderr, "simulated adapter %d did not start\n", p);
                return 1;
            }
            const QString key = QStringLiteral("RINGSCOUT/COM%1").arg(p + 1);
            s.setValue(key, adapters.back()->devicePath());
            s.setValue(key + QStringLiteral("_LINES"), adapters.back()->sideChannelPath());
        }
    }
    Library lib(path);
    if (!lib.load()) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(path), qPrintable(lib.errorString()));
        return 1;
    }
    std::vector<std::unique_ptr<Line>> lines;
    std::vector<IRingScoutAx *> objects;
    for (int p = 0; p < ports; ++p) {
        lines.push_back(std::make_unique<Line>());
        IRingScoutAx *ringa = lib.createRingScoutAx();
        ringa->Advise(lines.back().get(), nullptr);
        ringa->setPortName(QStringLiteral("COM%1").arg(p + 1));
        if (!ringa->Open()) {
            std::fprintf(stderr, "port %d did not open (LastError %d)\n", p + 1, ringa->LastError());
            return 1;
        }
        objects.push_back(ringa);
    }

    // Every core busy for the whole run.
    std::atomic<bool> stopLoad {false};
    std::vector<std::thread> load;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
        load.emplace_back([&] {
            volatile unsigned long spin = 0;
            while (!stopLoad.load(std::memory_order_relaxed))
                spin = spin + 1;
        });

    std::atomic<int> lost {0}, placed {0}, running {ports};
    std::vector<std::thread> callers;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int p = 0; p < ports; ++p) {
        const int share = calls / ports + (p < calls % ports ? 1 : 0);
        callers.emplace_back([&, p, share] {
            Line &line = *lines[static_cast<size_t>(p)];
            for (int i = 0; i < share; ++i) {
                const QByteArray number = numberOf(p, i);
                adapters[static_cast<size_t>(p)]->placeCall(
                    SimulatedAdapter::record(12, 24, 3, 18, 5, number));
                ++placed;
                std::unique_lock g(line.mutex);
                if (!line.arrived.wait_for(g, std::chrono::milliseconds(kGuardMs),
                        [&] { return line.last == QString::fromLatin1(number); })) {
                    ++lost;
                    std::fprintf(stderr, "port %d: call %d was not delivered\n", p + 1, i + 1);
                }
                g.unlock();
                if (i % 64 == 63)
                    adapters[static_cast<size_t>(p)]->clearEvents();
            }
            if (--running == 0)
                QMetaObject::invokeMethod(
                    &app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
        });
    }
    app.exec();
    for (std::thread &t : callers)
        t.join();
    const double seconds = elapsed.elapsed() / 1000.0;
    double loadAvg[1] = {0};
    getloadavg(loadAvg, 1);
    stopLoad = true;
    for (std::thread &t : load)
        t.join();

    int delivered = 0, errors = 0;
    for (int p = 0; p < ports; ++p) {
        objects[static_cast<size_t>(p)]->Close();
        objects[static_cast<size_t>(p)]->release();
        delivered += lines[static_cast<size_t>(p)]->delivered;
        errors += lines[static_cast<size_t>(p)]->errors;
    }
    std::printf("%d calls placed on %d ports in %.1f s with every core busy (load average %.1f on %u "
                "cores): %d delivered, %d OnError\n",
        placed.load(), ports, seconds, loadAvg[0], std::thread::hardware_concurrency(), delivered, errors);
    std::printf("RESULT callerid_stress_lost_calls %d goal <= 0\n", lost.load());
    return 0;
}
