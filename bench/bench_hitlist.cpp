// The workbench hit list over 100,000 generated customers, from where the user's search ends: the
// window's SR_List_View (read, fill, show) beside the sqlite3 shell running the same SELECT, and
// the whole process's memory once the hits are shown. Then, as before, the model fill and one
// header sort beside the SELECT read into a RowSet.
// The memory of a second search: in processes of their own, the window shown, the search listed
// and its viewport painted, then the same search again; the peak of the whole process during
// the second over the peak during the first (median of five processes).
// Run: build/bench/bench_hitlist [customers]
#include "SqliteCli.h"
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "common/ProcessSettings.h"
#include "customer/SearchSql.h"
#include "search/F13_CUST_SR_INFO.h"
#include "search/HitListModel.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "ui/ScreenRoutines.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace tolva;

namespace {

void generate(const QString &path, int customers)
{
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gen"));
    d.setDatabaseName(path);
    d.open();
    QSqlQuery q(d);
    d.transaction();
    q.prepare(QStringLiteral(
        "INSERT INTO T_CUST_MAIN (CustNo, CustType, CustClass, CompName_Kanji, CompName_Kana, Post,"
        " Tanto, ZipCD, Todo, addr1, addr2, addr3, tel1, tel2, email, fax, GyoDai, sex, birthday,"
        " MailNo_Flg, FAXNo_Flg, DMNo_Flg, biko, GyoSho) VALUES"
        " (?,?,?,?,?,'営業部','山田',?,'東京都','千代田区',?,?,?,?,?,?,'小売業',?,?,0,0,0,'備考です',?)"));
    for (int i = 1; i <= customers; ++i) {
        q.addBindValue(i);
        q.addBindValue(i % 3 == 0 ? 1 : 0);
        q.addBindValue(i % 2);
        q.addBindValue(QStringLiteral("株式会社テスト商事%1").arg((i * 7919) % customers));
        q.addBindValue(QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬﾃｽﾄ%1").arg(i));
        q.addBindValue(i % 5 == 0
                ? QVariant()
                : QVariant(QStringLiteral("100-%1").arg(i % 10000, 4, 10, QLatin1Char('0'))));
        q.addBindValue(QStringLiteral("%1-%2").arg(i % 9 + 1).arg(i % 30 + 1));
        q.addBindValue(QStringLiteral("第%1ビル").arg(i % 50));
        q.addBindValue(QStringLiteral("03-%1").arg(i, 8, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("06-%1").arg(i, 8, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("c%1@example.jp").arg(i));
        q.addBindValue(QStringLiteral("03-9%1").arg(i, 7, 10, QLatin1Char('0')));
        q.addBindValue(i % 3);
        q.addBindValue(QStringLiteral("19%1/0%2/1%3").arg(50 + i % 50).arg(1 + i % 9).arg(i % 10));
        q.addBindValue(QStringLiteral("F%1").arg(i % 100));
        q.exec();
    }
    d.commit();
    d.close();
}

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

BoundSql everyone()
{
    SearchConditions c;
    c.ticked[CondAddress] = true;
    return SearchSql::select(SearchSql::tail(c, SearchTarget::Workbench), SearchTarget::Workbench);
}

// The search as the user sees it end: listed, laid out and the visible rows painted.
void listAndPaint(search::F13_CUST_SR_INFO &w, const BoundSql &sql)
{
    w.SR_List_View(sql);
    w.Lsv_SRList->viewport()->repaint();
    QCoreApplication::processEvents();
}

// One process: the window shown, the search, the same search again. Prints the peak during
// each and the resident memory after the first, in MiB.
int refillChild(const QString &path)
{
    test::ScopedServices services;
    globals().dbPath = path;
    if (db().open() != DbOpenStatus::Opened)
        return 1;
    masterCache().freeItemLabel = QStringLiteral("フリー項目");
    const BoundSql sql = everyone();
    search::F13_CUST_SR_INFO w;
    w.show();
    w.repaint();
    QCoreApplication::processEvents();
    bench::resetPeak();
    listAndPaint(w, sql);
    const double first = bench::peakMib(), after = bench::rssMib();
    bench::resetPeak();
    listAndPaint(w, sql);
    const double second = bench::peakMib();
    std::printf("%.1f %.1f %.1f %d\n", first, second, after, w.model()->rowCount());
    db().close();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    applyProcessSettings(); // as the program does at start
    QApplication app(argc, argv);
    applyApplicationSettings();
    if (argc == 3 && QByteArray(argv[1]) == "--refill")
        return refillChild(QString::fromLocal8Bit(argv[2]));
    const int customers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/CORA-CustData.mdb");
    test::FixtureDb::makeFile(path, 5);
    generate(path, customers);
    QSqlDatabase::removeDatabase(QStringLiteral("gen"));
    test::ScopedServices services;
    globals().dbPath = path;
    if (db().open() != DbOpenStatus::Opened)
        return 1;
    masterCache().freeItemLabel = QStringLiteral("フリー項目");

    // The second search, in processes of their own (first, so that nothing of this one counts).
    std::vector<double> firstPeak, secondPeak, refillRatio;
    for (int round = 0; round < 5; ++round) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--refill"), path});
        p.waitForFinished(-1);
        const QStringList f
            = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        if (f.size() != 4 || f[3].toInt() != customers) {
            std::fprintf(stderr, "refill child failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        firstPeak.push_back(f[0].toDouble());
        secondPeak.push_back(f[1].toDouble());
        refillRatio.push_back(f[1].toDouble() / f[0].toDouble());
        std::printf("refill round %d: first search peak %s MiB (%s MiB after), second search peak %s MiB\n",
            round + 1, qPrintable(f[0]), qPrintable(f[2]), qPrintable(f[1]));
    }

    const BoundSql sql = everyone();
    search::F13_CUST_SR_INFO w;
    w.show();
    db().select(sql); // warm the page cache

    // The user's path: the search's rows listed and shown, beside the shell. Each round lists
    // one hit first, so that the search reads its rows anew (a repeat shares the shown rows).
    SearchConditions few;
    few.ticked[CondCustNo] = true;
    few.custNo = QStringLiteral("1");
    const BoundSql one
        = SearchSql::select(SearchSql::tail(few, SearchTarget::Workbench), SearchTarget::Workbench);
    std::vector<double> cli, click;
    for (int round = 0; round < 5; ++round) {
        cli.push_back(bench::cliMs(path, sql, {}));
        w.SR_List_View(one);
        QElapsedTimer t;
        t.start();
        listAndPaint(w, sql);
        click.push_back(ms(t));
    }
    const double rssShown = bench::rssMib();
    const int shown = w.model()->rowCount();

    std::vector<double> base, fill, sort;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        const RowSet rows = db().select(sql);
        base.push_back(ms(t));
        t.restart();
        w.model()->fill(rows);
        w.Lsv_SRList->doItemsLayout();
        QCoreApplication::processEvents();
        fill.push_back(ms(t));
        t.restart();
        LsvSort(w.Lsv_SRList, 5);
        w.Lsv_SRList->doItemsLayout();
        QCoreApplication::processEvents();
        sort.push_back(ms(t));
    }
    // A refill with a few hits gives the memory of the large list back.
    w.SR_List_View(one);
    QCoreApplication::processEvents();
    const double rssRefilled = bench::rssMib();

    const double shell = bench::median(cli), k = bench::median(click);
    const double b = bench::median(base), f = bench::median(fill), s = bench::median(sort);
    rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("customers: %d, hits shown: %d\n", customers, shown);
    std::printf(
        "sqlite3 shell, same SELECT: %8.2f ms\nSR_List_View (read, fill, show): %8.2f ms\n", shell, k);
    std::printf(
        "SELECT into RowSet: %8.2f ms\nfill model and view: %8.2f ms\nheader sort: %8.2f ms\n", b, f, s);
    std::printf("memory: %.1f MiB with the hits shown, %.1f MiB after a refill of one hit, peak %.1f MiB\n",
        rssShown, rssRefilled, double(ru.ru_maxrss) / 1024.0);
    std::printf("second search (median of 5 processes): peak %.1f MiB, the first's %.1f MiB\n",
        bench::median(secondPeak), bench::median(firstPeak));
    std::printf("RESULT workbench_rss_100k_mib %.1f goal <= 150\n", rssShown);
    std::printf("RESULT workbench_refill_peak_over_first %.2f goal <= 1.1\n", bench::median(refillRatio));
    std::printf("RESULT hitlist_fill_cli_ratio %.2f goal <= 2\n", k / shell);
    std::printf("RESULT bench_hitlist_fill_ratio %.2f goal <= 1.5\n", f / b);
    std::printf("RESULT bench_hitlist_sort_ratio %.2f goal <= 0.5\n", s / b);
    return 0;
}
