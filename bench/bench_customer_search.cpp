// The customer search over 100,000 generated customers and 300,000 memos:
//  1. the workbench's 25-column SELECT with a name (kanji variants), a street and an any-word memo
//     condition, beside the same statement with a plain LIKE name test;
//  2. the customer window's result list filling 5,000 rows (SR_List_View), beside reading the
//     same rows into a RowSet alone, and listing one row (what a click costs whatever its rows);
//  3. the customer window's full list (a search without conditions, all customers) through
//     SR_List_View with the window shown and the list's viewport painted, beside the sqlite3
//     shell running the same SELECT;
//  4. the memory of a second full list: in processes of their own, the window shown, the full
//     list listed and painted, then again; the peak of the whole process during the second
//     over the peak during the first (median of five processes).
// Run: build/bench/bench_customer_search [customers]
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/LikePattern.h"
#include "common/MasterCache.h"
#include "common/ProcessSettings.h"
#include "customer/F01_CUST_MAIN.h"
#include "customer/SearchSql.h"
#include "namematch/KanjiTbl.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"

#include "SqliteCli.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tolva;

namespace {

QString pick(QRandomGenerator &rng, const QStringList &from)
{
    return from.at(int(rng.bounded(qsizetype(from.size()))));
}

bool generate(const QString &path, int customers)
{
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gen"));
    d.setDatabaseName(path);
    if (!d.open())
        return false;
    QSqlQuery q(d);
    const QStringList heads {QStringLiteral("株式会社"), QString(), QString(), QStringLiteral("有限会社")};
    const QString pool = QStringLiteral("高髙島嶋山田中川辺邊本村松井上木林森藤崎会東西南北");
    const QStringList tails {
        QStringLiteral("商店"), QStringLiteral("工業"), QStringLiteral("商事"), QStringLiteral(" 本店")};
    const QStringList todo {QStringLiteral("東京都"), QStringLiteral("大阪府"), QStringLiteral("愛知県"),
        QStringLiteral("福岡県")};
    const QStringList words {QStringLiteral("見積"), QStringLiteral("請求"), QStringLiteral("打合せ"),
        QStringLiteral("訪問"), QStringLiteral("電話"), QStringLiteral("納品"), QStringLiteral("来店"),
        QStringLiteral("案内")};
    QRandomGenerator rng(20261212);
    d.transaction();
    q.prepare(QStringLiteral(
        "INSERT INTO T_CUST_MAIN (CustNo, CustType, CustClass, CompName_Kanji, CompName_Kana,"
        " Todo, addr1, addr2, addr3, tel1, tel1_SR, email, biko, GyoSho, MailNo_Flg, FAXNo_Flg,"
        " DMNo_Flg, NewDate) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,0,0,?)"));
    for (int i = 1; i <= customers; ++i) {
        QString core;
        for (int k = 0, n = 2 + int(rng.bounded(3)); k < n; ++k)
            core += pool.at(int(rng.bounded(qsizetype(pool.size()))));
        const QString street = QStringLiteral("%1-%2-%3")
                                   .arg(rng.bounded(9) + 1)
                                   .arg(rng.bounded(20) + 1)
                                   .arg(rng.bounded(30) + 1);
        const QString tel = QStringLiteral("03%1").arg(rng.bounded(100000000), 8, 10, QLatin1Char('0'));
        q.addBindValue(i);
        q.addBindValue(i % 3 == 0 ? 1 : 0);
        q.addBindValue(i % 2);
        q.addBindValue(pick(rng, heads) + core + pick(rng, tails));
        q.addBindValue(QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ ﾃｽﾄ%1").arg(i));
        q.addBindValue(pick(rng, todo));
        q.addBindValue(QStringLiteral("中央区"));
        q.addBindValue(street);
        q.addBindValue(i % 4 == 0 ? QVariant() : QVariant(QStringLiteral("第%1ビル").arg(i % 50)));
        q.addBindValue(tel);
        q.addBindValue(tel);
        q.addBindValue(QStringLiteral("c%1@example.jp").arg(i));
        q.addBindValue(pick(rng, words) + QStringLiteral(" ") + pick(rng, words));
        q.addBindValue(QStringLiteral("F%1").arg(i % 1000));
        q.addBindValue(QStringLiteral("2026/%1/%2 10:00:00")
                           .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                           .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        if (!q.exec()) {
            std::fprintf(stderr, "insert failed: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    q.prepare(QStringLiteral("INSERT INTO T_MEMO (MEMO_KnrNo, CustNo, ST_MEMO, Memo_Date, NewDate, DelDate)"
                             " VALUES (?,?,?,?,?,?)"));
    for (int m = 1; m <= customers * 3; ++m) {
        q.addBindValue(m);
        q.addBindValue(1 + int(rng.bounded(customers)));
        q.addBindValue(
            QStringLiteral("本日%1の件。%2について連絡あり。").arg(pick(rng, words), pick(rng, words)));
        q.addBindValue(QStringLiteral("2026/03/%1 09:00").arg(1 + m % 28, 2, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("2026/03/%1 09:00:00").arg(1 + m % 28, 2, 10, QLatin1Char('0')));
        q.addBindValue(m % 10 == 0 ? QVariant(QStringLiteral("2026/03/30 00:00:00")) : QVariant());
        if (!q.exec()) {
            std::fprintf(stderr, "insert failed: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    d.commit();
    d.close();
    return true;
}

BoundSql fullList()
{
    return SearchSql::select(
        SearchSql::tail(SearchConditions(), SearchTarget::CustomerMain), SearchTarget::CustomerMain);
}

// The list as the user sees it end: listed, laid out and the visible rows painted.
void listAndPaint(customer::F01_CUST_MAIN &window, QTreeView *list, const BoundSql &sql)
{
    window.SR_List_View(sql);
    list->viewport()->repaint();
    QCoreApplication::processEvents();
}

// One process: the window shown, the full list, the same list again. Prints the peak during
// each and the resident memory after the first, in MiB.
int refillChild(const QString &path)
{
    test::ScopedServices services;
    globals().dbPath = path;
    if (db().open() != DbOpenStatus::Opened)
        return 1;
    initKanjiTable();
    masterCache().freeItemLabel = QStringLiteral("フリー項目");
    globals().custSubWinFlg = 0;
    customer::F01_CUST_MAIN window;
    auto *list = window.findChild<QTreeView *>(QStringLiteral("Lsv_SRList"));
    window.show();
    window.repaint();
    QCoreApplication::processEvents();
    const BoundSql all = fullList();
    bench::resetPeak();
    listAndPaint(window, list, all);
    const double first = bench::peakMib(), after = bench::rssMib();
    bench::resetPeak();
    listAndPaint(window, list, all);
    const double second = bench::peakMib();
    std::printf("%.1f %.1f %.1f %d\n", first, second, after, list->model()->rowCount());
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
    if (!generate(path, customers))
        return 1;
    QSqlDatabase::removeDatabase(QStringLiteral("gen"));
    test::ScopedServices services;
    globals().dbPath = path;
    if (db().open() != DbOpenStatus::Opened)
        return 1;
    initKanjiTable();
    masterCache().freeItemLabel = QStringLiteral("フリー項目");

    // 1. The workbench SELECT.
    SearchConditions c;
    c.ticked[CondAddress] = c.ticked[CondMemo] = true;
    c.todo = QStringLiteral("東京都");
    c.addr = QStringLiteral("1-2");
    c.memo = QStringLiteral("見積 請求");
    c.memoAllWords = false;
    const QString name = QStringLiteral("高島");
    BoundSql plainTail = SearchSql::tail(c, SearchTarget::Workbench);
    plainTail.append(QStringLiteral(" AND "))
        .append(LikePattern::contains(QStringLiteral("CompName_Kanji"), name));
    const BoundSql plain = SearchSql::select(plainTail, SearchTarget::Workbench);
    c.ticked[CondName] = true;
    c.name = name;
    const BoundSql full
        = SearchSql::select(SearchSql::tail(c, SearchTarget::Workbench), SearchTarget::Workbench);

    int plainHits = 0, fullHits = 0;
    db().select(plain); // warm the page cache
    const double tPlain = bench::medianMs([&] { plainHits = db().select(plain).count(); }, 7);
    const double tFull = bench::medianMs([&] { fullHits = db().select(full).count(); }, 7);
    std::printf("customers: %d, memos: %d\n", customers, customers * 3);
    std::printf("plain LIKE name, street, memo words: %8.2f ms (%d hits)\n", tPlain, plainHits);
    std::printf("variant name, street, memo words:    %8.2f ms (%d hits)\n", tFull, fullHits);

    // 2. The customer window's result list, 5,000 rows.
    BoundSql list(SearchSql::head(SearchTarget::CustomerMain));
    list.append(
        QStringLiteral(" FROM T_CUST_MAIN WHERE DelDate IS NULL AND CustNo <= ? ORDER BY CustNo"), {5000});
    globals().custSubWinFlg = 0;
    customer::F01_CUST_MAIN window;
    auto *resultList = window.findChild<QTreeView *>(QStringLiteral("Lsv_SRList"));
    window.show();
    window.repaint();
    QCoreApplication::processEvents();
    // Each listing follows a list of one customer, so that it reads its rows anew (a repeat
    // shares the shown rows).
    BoundSql one(SearchSql::head(SearchTarget::CustomerMain));
    one.append(
        QStringLiteral(" FROM T_CUST_MAIN WHERE DelDate IS NULL AND CustNo <= ? ORDER BY CustNo"), {1});
    const auto listOne = [&] { window.SR_List_View(one); };
    int listed = 0;
    const double tRead = bench::medianMs([&] { listed = db().select(list).count(); }, 7);
    const double tFill = bench::medianMs([&] { listAndPaint(window, resultList, list); }, 7, listOne);
    std::printf("RowSet of %d rows:                  %8.2f ms\n", listed, tRead);
    std::printf(
        "SR_List_View of the same rows:      %8.2f ms (%d listed)\n", tFill, resultList->model()->rowCount());
    // What a listing costs whatever its rows: the visible rows and the header painted, the first
    // customer and his memos shown.
    const double tOne = bench::medianMs(
        [&] { listAndPaint(window, resultList, one); }, 7, [&] { window.SR_List_View(list); });
    std::printf("SR_List_View of one row:            %8.2f ms\n", tOne);
    if (!services.messages.shown.isEmpty())
        std::printf("box shown: %s\n", qPrintable(services.messages.last().text));

    // 3. The full list, from where the search dialog closes.
    const BoundSql all = fullList();
    std::vector<double> cli, allTimes;
    for (int round = 0; round < 5; ++round) {
        cli.push_back(bench::cliMs(path, all, {}));
        listOne();
        QElapsedTimer t;
        t.start();
        listAndPaint(window, resultList, all);
        allTimes.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double tCli = bench::median(cli), tAll = bench::median(allTimes);
    std::printf("sqlite3 shell, full list SELECT:    %8.2f ms\n", tCli);
    std::printf(
        "SR_List_View, full list:            %8.2f ms (%d listed)\n", tAll, resultList->model()->rowCount());

    // 4. A second full list, in processes of their own.
    std::vector<double> firstPeak, secondPeak, refill;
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
        refill.push_back(f[1].toDouble() / f[0].toDouble());
        std::printf("refill round %d: first list peak %s MiB (%s MiB after), second list peak %s MiB\n",
            round + 1, qPrintable(f[0]), qPrintable(f[2]), qPrintable(f[1]));
    }
    std::printf("second full list (median): peak %.1f MiB, the first's %.1f MiB\n", bench::median(secondPeak),
        bench::median(firstPeak));

    std::printf("RESULT customer_search_cli_ratio %.2f goal <= 2\n", tAll / tCli);
    std::printf("RESULT customer_refill_peak_over_first %.2f goal <= 1.1\n", bench::median(refill));
    std::printf(
        "RESULT bench_customer_search_select_ratio %.2f goal <= 8\n", tPlain > 0 ? tFull / tPlain : 0.0);
    std::printf(
        "RESULT bench_customer_search_listview_ratio %.2f goal <= 2\n", tRead > 0 ? tFill / tRead : 0.0);
    return 0;
}
