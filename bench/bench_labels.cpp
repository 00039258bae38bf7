// 1,000 address labels on the 10-up sheet against the customer list of the same 1,000 rows:
// each layout is run and written to PDF several times in the same process. The labels carry
// fewer controls per record than the list, so they must not take longer. Then the same from the
// user's click: the label window's print button (work table filled from the ticked hit-list
// rows, labels written to PDF) against the workbench's list print button for the same 1,000
// ticked customers.
// Run: build/bench/bench_labels [rounds]
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/ProcessSettings.h"
#include "fax/P01_CustList.h"
#include "customer/SearchSql.h"
#include "labels/DMPrtSet.h"
#include "labels/LabelWindows.h"
#include "labels/P02_DM_S_10.h"
#include "report/ReportOutput.h"
#include "report/ReportPresenter.h"
#include "report/ReportRunner.h"
#include "search/F13_CUST_SR_INFO.h"
#include "testsupport/ScriptedServices.h"
#include "ui/WindowRegistry.h"

#include "BenchCustomers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

using namespace tolva;

namespace {

// Column names of the customer list work table. makeTable creates one TEXT column per entry in
// this order, so the 13 values built for each row in main must follow the same order.
const char *kListColumns[] = {"顧客番号", "区分", "種別", "会社名", "部署", "担当者", "電話番号1",
    "電話番号2", "メールアドレス", "ＦＡＸ番号", "郵便番号", "住所", "備考"};
// Column names of the label work table. The 9 values built per row in main bind to these by
// position, so "Prt_No" receives the row number.
const char *kLabelColumns[]
    = {"Prt_No", "顧客番号", "郵便番号", "都道府県", "市区町村", "ビル名他", "会社名", "部署", "担当者"};

// Creates `table` with each column quoted as TEXT and one "?" per column, then inserts rows 1 to
// `rows`. values(i) must return exactly N values, because they bind by position.
template <size_t N>
void makeTable(QSqlDatabase &d, const QString &table, const char *const (&columns)[N], int rows,
    const std::function<QVariantList(int)> &values)
{
    QStringList defs, marks;
    for (const char *c : columns) {
        defs << QStringLiteral("\"%1\" TEXT").arg(QString::fromUtf8(c));
        marks << QStringLiteral("?");
    }
    QSqlQuery q(d);
    q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, defs.join(',')));
    // All rows go in one transaction, so SQLite commits once instead of once per INSERT.
    d.transaction();
    q.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(',')));
    // Rows start at 1, so the zero-padded customer numbers run 000001 to 001000 for 1,000 rows.
    for (int i = 1; i <= rows; ++i) {
        for (const QVariant &x : values(i))
            q.addBindValue(x);
        q.exec();
    }
    d.commit();
}

// Mean seconds per round, and the page count of the last round.
struct Timing
{
    double seconds = 0;
    int pages = 0;
};

Timing measure(report::ReportBase &(*make)(), int rounds, const QString &pdf)
{
    Timing t;
    for (int r = 0; r < rounds; ++r) {
        report::ReportBase &layout = make();
        QElapsedTimer timer;
        timer.start();
        const report::PageModel m = report::ReportRunner::run(layout);
        report::ReportOutput::writePdf(m, pdf);
        t.seconds += timer.nsecsElapsed() / 1e9;
        t.pages = m.pageCount();
        // The factory lambdas return *new, so this function owns each layout and must free it.
        delete &layout;
    }
    t.seconds /= rounds;
    return t;
}

// The report window as a PDF: the layout written page by page as it is laid out.
class PdfWindowPresenter : public report::ReportPresenter
{
public:
    // Every report writes to this one path, so each PDF replaces the previous one.
    QString path;
    // Only present() adds to this count. Reports handed over as ready pages through presentPages
    // are written but not counted.
    int pagesShown = 0; // of every report shown
    void present(QWidget *, report::ReportBase &report) override
    {
        pagesShown += report::ReportOutput::writePdf(report, path);
    }
    void presentPages(QWidget *, report::ReportBase &, report::PageModel pages) override
    {
        report::ReportOutput::writePdf(pages, path);
    }
};

// Takes the vector by value and sorts the copy. With an even size it takes the upper middle: 4
// values give index 2.
double medianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Both print buttons over the same ticked customers; returns labels over list.
double printButtons(test::ScopedServices &services, int rows, int rounds, const QString &folder)
{
    // Gives the buttons a customer file of their own, so they do not read the work tables built in
    // main.
    const QString path = folder + QStringLiteral("/CORA-CustData.mdb");
    makeCustomerFile(path, rows);
    globals().dbPath = path;
    globals().loginChagCD = QStringLiteral("1");
    // With both work table names cleared, each print button has to make and fill its own table.
    globals().custPrtDB.clear(); // the work tables of the layout runs above are gone
    labels::dmPrtDB().clear();
    db().open();
    search::F13_CUST_SR_INFO workbench;
    SearchConditions c;
    c.ticked[CondAddress] = true;
    // The hit list is filled from the select built from these conditions. cmd_ALL_CHK then ticks
    // every hit, so both buttons print the same rows.
    workbench.m_STR_SR_SQL
        = SearchSql::select(SearchSql::tail(c, SearchTarget::Workbench), SearchTarget::Workbench);
    workbench.SR_List_View(workbench.m_STR_SR_SQL);
    workbench.cmd_ALL_CHK->click();
    labels::registerWindows();
    QWidget *labelWindow = WindowRegistry::create(QStringLiteral("F70_HC_DM"), nullptr);
    // The window is shown and events are processed before its children are looked up by object
    // name.
    labelWindow->show();
    QCoreApplication::processEvents();
    auto *labelPrint = labelWindow->findChild<QPushButton *>(QStringLiteral("cmd_DM_PRT"));
    labelWindow->findChild<QLineEdit *>(QStringLiteral("Txt_Title"))->setText(QStringLiteral("春の案内"));

    PdfWindowPresenter pdf;
    pdf.path = folder + QStringLiteral("/shown.pdf");
    // Every report shown by the buttons goes to PdfWindowPresenter instead of a window. The
    // presenter is reset to nullptr once the rounds are done.
    report::ReportServices::setPresenter(&pdf);
    std::vector<double> list, labels;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        workbench.cmd_PRINT->click();
        list.push_back(t.nsecsElapsed() / 1e6);
        // One answer is queued per round, before the label click, for the print history question
        // that the label print asks.
        services.messages.answers.enqueue(QMessageBox::No); // no print history
        t.restart();
        labelPrint->click();
        labels.push_back(t.nsecsElapsed() / 1e6);
    }
    report::ReportServices::setPresenter(nullptr);
    delete labelWindow;
    // Expected total is rounds × 243 × rows / 1000. For 5 rounds of 1,000 rows that is 1,215. A
    // mismatch is only printed, together with the last message box text, and the run goes on.
    if (pdf.pagesShown != rounds * (143 + 100) * rows / 1000)
        std::printf("the print buttons made %d pages (last box: %s)\n", pdf.pagesShown,
            services.messages.shown.isEmpty() ? "" : qPrintable(services.messages.last().text));
    const double listMs = medianMs(list), labelMs = medianMs(labels);
    std::printf("print buttons, %d ticked: customer list %.1f ms, labels 10-up %.1f ms\n", rows, listMs, labelMs);
    // A value above 1 means the label button took longer than the list button, compared by median.
    return labelMs / listMs;
}

} // namespace

int main(int argc, char *argv[])
{
    // Runs without a display unless the caller has already chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    applyProcessSettings(); // as the program does at start
    QApplication app(argc, argv);
    // A missing argument gives 5 rounds. Zero, negative or non-numeric input becomes 1 through
    // qMax.
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const int rows = 1000;

    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("bench.mdb"));
    const QString listTable = QStringLiteral("PRT_CustList20260401090030");
    const QString labelTable = QStringLiteral("PRT_DM_Y20260401090030");
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        d.setDatabaseName(path);
        if (!d.open()) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
            return 1;
        }
        makeTable(d, listTable, kListColumns, rows, [](int i) {
            return QVariantList {QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("顧客"),
                QStringLiteral("企業"), QStringLiteral("株式会社テスト商事%1").arg(i),
                QStringLiteral("営業部第一課"), QStringLiteral("山田 太郎 様"),
                QStringLiteral("03-1234-5678"), QStringLiteral("090-1234-5678"),
                QStringLiteral("info%1@example.co.jp").arg(i), QStringLiteral("03-1234-5679"),
                QStringLiteral("〒100-0001"), QStringLiteral("東京都千代田区千代田１－１テストビル３階"),
                QStringLiteral("年末のご挨拶済み。次回訪問は来月の予定。")};
        });
        makeTable(d, labelTable, kLabelColumns, rows, [](int i) {
            return QVariantList {QString::number(i), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                QStringLiteral("〒100-0001"), QStringLiteral("東京都"),
                QStringLiteral("千代田区千代田１－１"), QStringLiteral("テストビル３階"),
                QStringLiteral("株式会社テスト商事%1").arg(i), QStringLiteral("営業部第一課"),
                QStringLiteral("山田 太郎 様")};
        });
        // The connection object is closed and goes out of scope before removeDatabase, so Qt does
        // not find the connection still in use.
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    test::ScopedServices services;
    globals().dbPath = path;
    // The layouts read their rows from the tables named here, so these names must match the tables
    // just made.
    globals().custPrtDB = listTable;
    labels::dmPrtDB() = labelTable;
    labels::DMPrtSet &s = labels::dmPrtSet();
    s.Line_Flg = 1;
    s.CustID_Flg = 1;
    s.PrtNo_Flg = 1;
    // db() opens the file named by globals().dbPath, which must be set first.
    db().open();
    if (!db().isOpen()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }

    // One warm-up of each, so font loading is not counted against the first.
    measure([]() -> report::ReportBase & { return *new P01_CustList; }, 1, tmp.filePath("warm.pdf"));
    measure([]() -> report::ReportBase & { return *new P02_DM_S_10; }, 1, tmp.filePath("warm.pdf"));
    const Timing list = measure([]() -> report::ReportBase & { return *new P01_CustList; }, rounds,
        tmp.filePath(QStringLiteral("list.pdf")));
    const Timing labels = measure([]() -> report::ReportBase & { return *new P02_DM_S_10; }, rounds,
        tmp.filePath(QStringLiteral("labels.pdf")));
    struct rusage ru
    { };
    // On Linux ru_maxrss is in kilobytes, hence the division by 1024 for MB.
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%d rows, %d rounds\n", rows, rounds);
    std::printf("customer list (run + PDF): %8.1f ms, %d pages\n", list.seconds * 1000, list.pages);
    std::printf("labels 10-up (run + PDF):  %8.1f ms, %d pages\n", labels.seconds * 1000, labels.pages);
    std::printf("peak memory:               %8.1f MB (ru_maxrss)\n", ru.ru_maxrss / 1024.0);
    // Closed here because printButtons points dbPath at another file and opens it again.
    db().close();
    QTemporaryDir clicks;
    const double buttons = printButtons(services, rows, rounds, clicks.path());
    db().close();
    // Ratio of the mean run-plus-PDF seconds. Above 1 means the labels were slower than the list.
    std::printf("RESULT bench_labels_time_ratio %.3f goal <= 1.0\n", labels.seconds / list.seconds);
    std::printf("RESULT labels_print_button_ratio %.3f goal <= 1.0\n", buttons);
    return 0;
}
