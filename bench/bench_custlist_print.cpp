// The workbench's customer-list print of 10,000 ticked customers: from the click on the print
// button until the report would open (work table made and filled). Medians of five rounds.
// Memory, in processes of their own (1,000 and 10,000 customers listed and all ticked): from the
// click on the print button, the report window shown and its preview painted, then closed; the
// whole process's peak during the print, and what it holds after the close over before the
// click. Medians of five processes each.
// Run: build/bench/bench_custlist_print [customers]
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "common/ProcessSettings.h"
#include "customer/SearchSql.h"
#include "report/ReportPresenter.h"
#include "report/ReportViewer.h"
#include "report/ReportWindow.h"
#include "search/F13_CUST_SR_INFO.h"
#include "testsupport/ScriptedServices.h"

#include "BenchCustomers.h"
#include "SqliteCli.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolva;

namespace {

// Stands where the report window opens: notes the time and the rows the report would read.
class StopPresenter : public report::ReportPresenter
{
public:
    QElapsedTimer *clock = nullptr;
    double openedMs = 0;
    int rows = 0;
    void present(QWidget *, report::ReportBase &) override
    {
        openedMs = double(clock->nsecsElapsed()) / 1e6;
        rows = db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(globals().custPrtDB)))
                   .toInt();
    }
    void presentPages(QWidget *, report::ReportBase &, report::PageModel) override { }
};

SearchConditions everyone()
{
    SearchConditions c;
    c.ticked[CondAddress] = true;
    return c;
}

// One process: the hits listed and ticked, then the print through the report window, shown,
// painted and closed. Prints the peak during the print and the memory after the close over
// before the click, in MiB, and the rows shown.
int printChild(const QString &path)
{
    test::ScopedServices services;
    globals().dbPath = path;
    if (db().open() != DbOpenStatus::Opened)
        return 1;
    masterCache().freeItemLabel = QStringLiteral("フリー項目");
    search::F13_CUST_SR_INFO w;
    w.show();
    w.m_STR_SR_SQL
        = SearchSql::select(SearchSql::tail(everyone(), SearchTarget::Workbench), SearchTarget::Workbench);
    w.SR_List_View(w.m_STR_SR_SQL);
    w.cmd_ALL_CHK->click();
    w.repaint();
    QCoreApplication::processEvents();
    int pages = 0;
    QTimer::singleShot(0, [&] {
        auto *r = qobject_cast<report::ReportWindow *>(QApplication::activeModalWidget());
        if (!r)
            return;
        r->repaint();
        pages = r->viewer()->pageCount();
        r->accept();
    });
    const double before = bench::rssMib();
    const double anonBefore = bench::statusMib("RssAnon"), fileBefore = bench::statusMib("RssFile");
    bench::resetPeak();
    w.cmd_PRINT->click();
    QCoreApplication::processEvents();
    const double peak = bench::peakMib(), after = bench::rssMib();
    const double anon = bench::statusMib("RssAnon") - anonBefore,
                 file = bench::statusMib("RssFile") - fileBefore;
    // The same print again: what a later print keeps, once the report's fonts and the print
    // support are loaded.
    QTimer::singleShot(0, [] {
        if (auto *r = qobject_cast<report::ReportWindow *>(QApplication::activeModalWidget())) {
            r->repaint();
            r->accept();
        }
    });
    const double again = bench::rssMib();
    w.cmd_PRINT->click();
    QCoreApplication::processEvents();
    std::fprintf(stderr,
        "first print keeps %+.1f MiB anonymous, %+.1f MiB mapped files; a second print %+.1f MiB\n", anon,
        file, bench::rssMib() - again);
    std::printf("%.1f %.1f %d\n", peak, after - before, pages);
    db().close();
    return 0;
}

struct PrintMemory
{
    double peak = 0;
    double kept = 0;
};

PrintMemory measurePrint(const QString &path)
{
    std::vector<double> peaks, kept;
    for (int round = 0; round < 5; ++round) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--print"), path});
        p.waitForFinished(-1);
        const QStringList f
            = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        if (f.size() != 3 || f[2].toInt() == 0) {
            std::fprintf(stderr, "print child failed: %s\n", p.readAllStandardError().constData());
            return {};
        }
        if (round == 0)
            for (const QByteArray &line : p.readAllStandardError().split('\n'))
                if (line.startsWith("first print"))
                    std::printf("%s\n", line.constData());
        peaks.push_back(f[0].toDouble());
        kept.push_back(f[1].toDouble());
    }
    return {bench::median(peaks), bench::median(kept)};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    applyProcessSettings(); // as the program does at start
    QApplication app(argc, argv);
    applyApplicationSettings();
    if (argc == 3 && QByteArray(argv[1]) == "--print")
        return printChild(QString::fromLocal8Bit(argv[2]));
    const int customers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/CORA-CustData.mdb");
    makeCustomerFile(path, customers);
    test::ScopedServices services;
    globals().dbPath = path;
    if (db().open() != DbOpenStatus::Opened)
        return 1;
    masterCache().freeItemLabel = QStringLiteral("フリー項目");

    // Memory, each size in processes of its own.
    const QString small = dir.path() + QStringLiteral("/small.mdb");
    makeCustomerFile(small, customers / 10);
    const PrintMemory one = measurePrint(small), ten = measurePrint(path);
    if (one.peak <= 0 || ten.peak <= 0)
        return 1;
    std::printf("print of %d ticked: peak %.1f MiB; of %d: peak %.1f MiB, %.1f MiB kept after the close\n",
        customers / 10, one.peak, customers, ten.peak, ten.kept);

    search::F13_CUST_SR_INFO w;
    w.m_STR_SR_SQL
        = SearchSql::select(SearchSql::tail(everyone(), SearchTarget::Workbench), SearchTarget::Workbench);
    w.SR_List_View(w.m_STR_SR_SQL);
    w.show();
    w.cmd_ALL_CHK->click();

    QElapsedTimer clock;
    StopPresenter stop;
    stop.clock = &clock;
    report::ReportServices::setPresenter(&stop);
    std::vector<double> opened, total;
    for (int round = 0; round < 5; ++round) {
        services.clock.current = QDateTime(QDate(2026, 3, 4), QTime(10, 5, round));
        stop.rows = 0;
        clock.start();
        w.cmd_PRINT->click();
        total.push_back(double(clock.nsecsElapsed()) / 1e6);
        opened.push_back(stop.openedMs);
        if (stop.rows != customers) {
            std::printf("the work table held %d rows, not %d\n", stop.rows, customers);
            return 1;
        }
    }
    report::ReportServices::setPresenter(nullptr);
    for (auto *v : {&opened, &total})
        std::sort(v->begin(), v->end());
    std::printf("%d ticked customers: click to report %.0f ms, with the drop after it %.0f ms\n", customers,
        opened[2], total[2]);
    std::printf("RESULT custlist_print_10k_seconds %.3f goal <= 1\n", opened[2] / 1000.0);
    std::printf("RESULT custlist_print_peak_rss_10k_over_1k %.2f goal <= 1.3\n", ten.peak / one.peak);
    std::printf("RESULT custlist_print_rss_after_close_mib %.1f goal <= 5\n", ten.kept);
    return 0;
}
