// Customer list of 1,000 and 10,000 rows written to PDF page by page as laid out, beside a bare
// QPdfWriter drawing the same number of pages of the same elements: pages per second and the
// peak memory of each, every figure measured in a process of its own. The user's path is
// measured too: from the workbench's print button over as many ticked hits, the report window
// shown with its preview painted, printed from the window to a PDF file and closed.
// Run: build/bench/bench_report
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "common/ProcessSettings.h"
#include "customer/SearchSql.h"
#include "fax/P01_CustList.h"
#include "report/PageRenderer.h"
#include "report/ReportOutput.h"
#include "report/ReportPresenter.h"
#include "report/ReportRunner.h"
#include "report/ReportViewer.h"
#include "report/ReportWindow.h"
#include "report/RowSource.h"
#include "search/F13_CUST_SR_INFO.h"
#include "testsupport/ScriptedServices.h"
#include "ui/DbBoxes.h"

#include "BenchCustomers.h"
#include "SqliteCli.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolva;

namespace {

const char *kColumns[] = {"顧客番号", "区分", "種別", "会社名", "部署", "担当者", "電話番号1", "電話番号2",
    "メールアドレス", "ＦＡＸ番号", "郵便番号", "住所", "備考"};

bool makeDatabase(const QString &path, const QString &table, int rows)
{
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    d.setDatabaseName(path);
    if (!d.open())
        return false;
    QStringList defs, marks;
    for (const char *c : kColumns) {
        defs << QStringLiteral("\"%1\" TEXT").arg(QString::fromUtf8(c));
        marks << QStringLiteral("?");
    }
    QSqlQuery q(d);
    q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, defs.join(',')));
    d.transaction();
    q.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(',')));
    for (int i = 1; i <= rows; ++i) {
        const QVariantList v {QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("顧客"),
            QStringLiteral("企業"), QStringLiteral("株式会社テスト商事%1").arg(i),
            QStringLiteral("営業部第一課"), QStringLiteral("山田 太郎 様"), QStringLiteral("03-1234-5678"),
            QStringLiteral("090-1234-5678"), QStringLiteral("info%1@example.co.jp").arg(i),
            QStringLiteral("03-1234-5679"), QStringLiteral("〒100-0001"),
            QStringLiteral("東京都千代田区千代田１－１テストビル３階"),
            QStringLiteral("年末のご挨拶済み。次回訪問は来月の予定。")};
        for (const QVariant &x : v)
            q.addBindValue(x);
        q.exec();
    }
    d.commit();
    d.close();
    return true;
}

// Page 1 of the run, kept as the model the bare writer draws.
class FirstPage : public report::PageSink
{
public:
    report::PageModel model;
    void begin(const report::PageModel &layout) override { model = layout; }
    void page(const report::Page &page) override
    {
        if (model.pages.empty())
            model.pages.push_back(page);
    }
};

// The peak of this process since it started (VmHWM): getrusage's figure would count the parent's
// memory copied at the fork before the start.
long peakRssKb()
{
    return long(bench::peakMib() * 1024.0);
}

// One measurement in a process of its own, so that the peak memory is that run's alone.
// Prints "pages seconds peak-kB".
const QString kTable = QStringLiteral("PRT_CustList20260401090030");

int child(const QString &mode, const QString &path)
{
    QTemporaryDir tmp;
    const QString table = kTable;
    test::ScopedServices services;
    globals().dbPath = path;
    globals().custPrtDB = table;
    DBOpen();
    if (!db().isOpen())
        return 1;
    const QString pdf = tmp.filePath(QStringLiteral("list.pdf"));
    int pages = 0;
    QElapsedTimer t;
    if (mode == QLatin1String("rows")) {
        t.start();
        report::RowSource src;
        src.open(BoundSql(QStringLiteral("Select * from ") + table));
        pages = src.count();
    } else if (mode == QLatin1String("window")) {
        // The workbench listing every customer of the file, all ticked; its print button makes
        // and fills the work table and opens the report window. Once the window is up and its
        // preview drawn, the window's printing to a file, then the window closes.
        masterCache().freeItemLabel = QStringLiteral("フリー項目");
        search::F13_CUST_SR_INFO w;
        w.show();
        SearchConditions everyone;
        everyone.ticked[CondAddress] = true;
        w.m_STR_SR_SQL
            = SearchSql::select(SearchSql::tail(everyone, SearchTarget::Workbench), SearchTarget::Workbench);
        w.SR_List_View(w.m_STR_SR_SQL);
        w.cmd_ALL_CHK->click();
        w.repaint();
        QCoreApplication::processEvents();
        QTimer::singleShot(0, [&] {
            auto *r = qobject_cast<report::ReportWindow *>(QApplication::activeModalWidget());
            if (!r)
                return;
            r->repaint();
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            r->viewer()->printTo(printer);
            pages = r->viewer()->pageCount();
            r->accept();
        });
        t.start();
        w.cmd_PRINT->click();
    } else if (mode == QLatin1String("runner")) {
        P01_CustList report;
        t.start();
        pages = report::ReportOutput::writePdf(report, pdf);
    } else {
        // The bare writer: QPdfWriter and QPainter drawing the elements of a laid-out page
        // as many times as the run has pages, with no layout and no rows in memory.
        P01_CustList report;
        FirstPage first;
        pages = report::ReportRunner::run(report, first);
        const report::PageModel &m = first.model;
        t.start();
        QFile file(pdf);
        file.open(QIODevice::WriteOnly);
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setPageLayout(m.pageLayout());
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            report::paintPageAtDpi(painter, m.page(0), 1200, 1200);
        }
        painter.end();
    }
    const double secs = t.nsecsElapsed() / 1e9;
    std::printf("%d %.6f %ld\n", pages, secs, peakRssKb());
    db().close();
    return 0;
}

struct Run
{
    int pages = 0;
    double secs = 0;
    double peakMb = 0;
};

Run measure(const QString &self, const QString &mode, int rows, const QString &path)
{
    QProcess p;
    p.start(self, {QStringLiteral("--child"), mode, path});
    p.waitForFinished(-1);
    const QStringList parts
        = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    Run r;
    if (parts.size() == 3) {
        r.pages = parts[0].toInt();
        r.secs = parts[1].toDouble();
        r.peakMb = parts[2].toDouble() / 1024.0;
    } else {
        std::fprintf(
            stderr, "child %s %d failed: %s\n", qPrintable(mode), rows, p.readAllStandardError().constData());
    }
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    applyProcessSettings(); // as the program does at start
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    // The files are made here, so that no child's peak includes writing them.
    QTemporaryDir tmp;
    const int sizes[2] = {1000, 10000};
    QString paths[2], customerPaths[2];
    for (int s = 0; s < 2; ++s) {
        paths[s] = tmp.filePath(QStringLiteral("bench%1.mdb").arg(sizes[s]));
        if (!makeDatabase(paths[s], kTable, sizes[s]))
            return 1;
        QSqlDatabase::removeDatabase(QStringLiteral("bench"));
        customerPaths[s] = tmp.filePath(QStringLiteral("customers%1.mdb").arg(sizes[s]));
        makeCustomerFile(customerPaths[s], sizes[s]);
        QSqlDatabase::removeDatabase(QStringLiteral("gen"));
    }

    const QString self = QCoreApplication::applicationFilePath();
    std::printf("customer list to PDF; each figure from a process of its own\n");
    std::printf(
        "%-8s %7s %7s %10s %10s %12s\n", "rows", "writer", "pages", "seconds", "pages/s", "peak RSS MB");
    // Five rounds; each round measures every writer once, one after the other and every other
    // round the other way round, so that a change of the machine's load weighs on each alike. The medians
    // count, and for the ratios to the bare writer the median of each round's own ratio.
    const char *modes[4] = {"runner", "bare", "window", "rows"};
    const int modeCount = qEnvironmentVariableIsSet("BENCH_ROWS") ? 4 : 3;
    constexpr int kRounds = 5;
    Run runs[2][4];
    double overBare[2][4] = {};
    for (int s = 0; s < 2; ++s) {
        std::vector<Run> rounds[4];
        for (int round = 0; round < kRounds; ++round)
            for (int i = 0; i < modeCount; ++i) {
                const int m = round % 2 ? modeCount - 1 - i : i;
                rounds[m].push_back(measure(
                    self, QString::fromLatin1(modes[m]), sizes[s], m == 2 ? customerPaths[s] : paths[s]));
            }
        for (int m = 0; m < modeCount; ++m) {
            std::vector<double> ratios;
            for (int round = 0; round < kRounds; ++round)
                if (rounds[1][round].secs > 0)
                    ratios.push_back(rounds[m][round].secs / rounds[1][round].secs);
            std::sort(ratios.begin(), ratios.end());
            overBare[s][m] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
            std::vector<Run> &r = rounds[m];
            std::sort(r.begin(), r.end(), [](const Run &a, const Run &b) { return a.secs < b.secs; });
            Run median = r[kRounds / 2];
            std::sort(r.begin(), r.end(), [](const Run &a, const Run &b) { return a.peakMb < b.peakMb; });
            median.peakMb = r[kRounds / 2].peakMb;
            runs[s][m] = median;
            std::printf("%-8d %7s %7d %10.3f %10.1f %12.1f\n", sizes[s], modes[m], median.pages, median.secs,
                median.secs > 0 ? median.pages / median.secs : 0.0, median.peakMb);
        }
    }
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf(
        "RESULT report_peak_rss_10k_over_1k %.2f goal <= 1.2\n", ratio(runs[1][0].peakMb, runs[0][0].peakMb));
    std::printf("RESULT report_time_over_bare_1k %.2f goal <= 2\n", overBare[0][0]);
    std::printf("RESULT report_time_over_bare_10k %.2f goal <= 2\n", overBare[1][0]);
    std::printf("RESULT report_window_peak_rss_10k_over_1k %.2f goal <= 1.3\n",
        ratio(runs[1][2].peakMb, runs[0][2].peakMb));
    std::printf("RESULT report_window_pdf_over_bare_10k %.2f goal <= 2\n", overBare[1][2]);
    return 0;
}
