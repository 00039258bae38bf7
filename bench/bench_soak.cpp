// Long session: opens and closes every window of the main menu through the program's window
// opener, offscreen, and measures how the process grows per window opened and closed once the
// first cycles have filled what fills once. Resident memory (RSS) is what the user sees; the heap
// in use (mallinfo2) tells heap growth from pages the allocator keeps or the kernel counts late.
//
//   bench_soak [cycles] [warm-up cycles] [window,window,...]   (default 1000, 200, every window)
#include "common/AppGlobals.h"
#include "namematch/KanjiTbl.h"
#include "report/ReportFonts.h"
#include "shell/WindowService.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "common/ProcessSettings.h"
#include "ui/JapaneseLocale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
// The cache's fill is declared for Qt's own tests only, but exported; it tells the style's
// pixmap cache filling to its limit from a leak.
#define Q_TEST_QPIXMAPCACHE
#include <QPixmapCache>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <malloc.h>

namespace {

// The modeless windows the main menu and the system menu open.
const QStringList kWindows {QStringLiteral("F01_CUST_MAIN"), QStringLiteral("F13_CUST_SR_INFO"),
    QStringLiteral("F20_RIREKI"), QStringLiteral("F12_MEMO_SR"), QStringLiteral("F06_Schedule"),
    QStringLiteral("F03_EmpMst"), QStringLiteral("F40_Note"), QStringLiteral("F30_SYSTEM_MENU")};

double rssKib()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble();
    return 0;
}

double heapKib()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / 1024.0;
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Opens each window as the menu does and closes it as the user does; false when one did not open
// or outlived its close.
bool cycle(const QStringList &windows, tolva::test::ScopedServices &services)
{
    for (const QString &name : windows) {
        const tolva::WindowResult r = tolva::WindowOpener::instance().open(name);
        if (!r.opened || !r.window) {
            std::fprintf(stderr, "%s did not open\n", qPrintable(name));
            return false;
        }
        QPointer<QWidget> w(r.window);
        QCoreApplication::processEvents();
        w->close();
        settle();
        if (w) {
            std::fprintf(stderr, "%s is still there after its close\n", qPrintable(name));
            return false;
        }
    }
    services.messages.clear(); // the scripted boxes keep what they showed
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    tolva::test::isolateEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tolva::applyProcessSettings(); // as the program does at start
    QApplication app(argc, argv);
    tolva::applyApplicationSettings();
    QApplication::setQuitOnLastWindowClosed(false);
    tolva::installJapaneseLocale();
    tolva::report::installReportFonts();
    tolva::SetKanjiTbl();
    const int cycles = argc > 1 ? std::max(2, atoi(argv[1])) : 1000;
    const int warmUp = argc > 2 ? std::clamp(atoi(argv[2]), 1, cycles - 1) : std::min(200, cycles / 5);
    // One window or a few, to tell which grows.
    const QStringList windows = argc > 3 ? QString::fromLocal8Bit(argv[3]).split(QLatin1Char(','), Qt::SkipEmptyParts)
                                         : kWindows;

    tolva::test::ScopedServices services;
    tolva::test::FixtureDb fixture;
    for (int i = 1; i <= 50; ++i)
        tolva::test::FixtureDb::addCustomer({{QStringLiteral("CompName_Kanji"), QStringLiteral("顧客%1").arg(i)},
            {QStringLiteral("CompName_Kana"), QStringLiteral("ｺｷｬｸ%1").arg(i)}});
    tolva::globals().loginChagCD = QStringLiteral("1");
    tolva::globals().loginChagName = QStringLiteral("管理者");
    tolva::shell::installWindowService();

    const int perCycle = static_cast<int>(windows.size());
    QElapsedTimer timer;
    timer.start();
    double rss0 = 0, heap0 = 0;
    for (int i = 1; i <= cycles; ++i) {
        if (!cycle(windows, services))
            return 1;
        if (i == warmUp) {
            malloc_trim(0);
            rss0 = rssKib();
            heap0 = heapKib();
        }
        if (i % 100 == 0 || i == cycles)
            std::printf("cycle %5d: RSS %8.0f KiB, heap in use %8.0f KiB, pixmap cache %5d of %d KiB, %.1f s\n", i,
                rssKib(), heapKib(), QPixmapCache::totalUsed(), QPixmapCache::cacheLimit(), timer.elapsed() / 1000.0);
        std::fflush(stdout);
    }
    malloc_trim(0);
    const double opened = static_cast<double>(cycles - warmUp) * perCycle;
    const double rssGrowth = (rssKib() - rss0) / opened;
    const double heapGrowth = (heapKib() - heap0) / opened;
    std::printf("windows per cycle: %d, cycles: %d, measured after cycle %d\n", perCycle, cycles, warmUp);
    std::printf("heap in use: %.3f KiB per window opened and closed\n", heapGrowth);
    // What the pixmap cache holds comes back when it is emptied; what stays would be a leak.
    const int cacheUsed = QPixmapCache::totalUsed();
    QPixmapCache::clear();
    malloc_trim(0);
    std::printf("pixmap cache: %d KiB used of its %d KiB limit; emptied, the heap in use is %.0f KiB (%.3f KiB per"
                " window above cycle %d)\n",
        cacheUsed, QPixmapCache::cacheLimit(), heapKib(), (heapKib() - heap0) / opened, warmUp);
    std::printf("RESULT soak_kib_per_window_cycle %.3f goal <= 1\n", rssGrowth);
    return 0;
}
