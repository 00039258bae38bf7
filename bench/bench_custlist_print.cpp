// The workbench's customer-list print of 10,000 ticked customers: from the click on the print
// button until the report would open (work table made and filled). Medians of five rounds.
// Run: build/bench/bench_custlist_print [customers]
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "common/ProcessSettings.h"
#include "customer/SearchSql.h"
#include "report/ReportPresenter.h"
#include "search/F13_CUST_SR_INFO.h"
#include "testsupport/ScriptedServices.h"

#include "BenchCustomers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    applyProcessSettings(); // as the program does at start
    QApplication app(argc, argv);
    const int customers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/CORA-CustData.mdb");
    makeCustomerFile(path, customers);
    test::ScopedServices services;
    globals().dbPath = path;
    if (db().open() != DbOpenStatus::Opened)
        return 1;
    masterCache().freeItemLabel = QStringLiteral("フリー項目");

    search::F13_CUST_SR_INFO w;
    SearchConditions c;
    c.ticked[CondAddress] = true;
    w.m_STR_SR_SQL = SearchSql::select(SearchSql::tail(c, SearchTarget::Workbench), SearchTarget::Workbench);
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
    return 0;
}
