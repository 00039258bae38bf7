// The workbench's CSV export over 200,000 generated customers from the click on its button (the
// file chooser and the confirmation answered at once; the search again, CP932 text written to a
// temporary file as it is made, renamed into place), beside the sqlite3 shell writing the same
// SELECT with -csv -header to a file, in alternated rounds. The search read into a RowSet is
// shown as well, with the former goal against it.
// Run: build/bench/bench_csvexport [customers]
#include "SqliteCli.h"
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "common/ProcessSettings.h"
#include "customer/SearchSql.h"
#include "search/F13_CUST_SR_INFO.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolva;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    applyProcessSettings(); // as the program does at start
    QApplication app(argc, argv);
    const int customers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/CORA-CustData.mdb");
    test::FixtureDb::makeFile(path, 5);
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gen"));
        d.setDatabaseName(path);
        d.open();
        QSqlQuery q(d);
        d.transaction();
        q.prepare(QStringLiteral(
            "INSERT INTO T_CUST_MAIN (CustNo, CustType, CompName_Kanji, CompName_Kana, ZipCD, Todo,"
            " addr1, addr2, tel1, email, biko, GyoSho) VALUES (?,0,?,?,'100-0001','東京都',"
            "'千代田区',?,'03-1234-5678',?,?,?)"));
        for (int i = 1; i <= customers; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("株式会社①髙橋商事%1").arg(i));
            q.addBindValue(QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬﾀｶﾊｼ%1").arg(i));
            q.addBindValue(QStringLiteral("%1-%2-3").arg(i % 9 + 1).arg(i % 20));
            q.addBindValue(QStringLiteral("c%1@example.jp").arg(i));
            q.addBindValue(QStringLiteral("備考 \"%1\"").arg(i));
            q.addBindValue(QStringLiteral("F%1").arg(i % 100));
            q.exec();
        }
        d.commit();
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gen"));
    test::ScopedServices services;
    globals().dbPath = path;
    if (db().open() != DbOpenStatus::Opened)
        return 1;
    masterCache().freeItemLabel = QStringLiteral("フリー項目");

    SearchConditions c;
    c.ticked[CondAddress] = true;
    const BoundSql sql
        = SearchSql::select(SearchSql::tail(c, SearchTarget::Workbench), SearchTarget::Workbench);
    const QString out = dir.path() + QStringLiteral("/export.csv");
    search::F13_CUST_SR_INFO w;
    w.m_STR_SR_SQL = sql;
    w.lbl_SrCnt->setText(QStringLiteral("%1件").arg(customers));
    db().select(sql); // warm the page cache
    const QString cliOut = dir.path() + QStringLiteral("/cli.csv");
    std::vector<double> base, whole, cli;
    qsizetype bytes = 0;
    int hits = 0;
    for (int round = 0; round < 5; ++round) {
        cli.push_back(bench::cliMs(path, sql, {QStringLiteral("-csv"), QStringLiteral("-header")}, cliOut));
        QElapsedTimer t;
        t.start();
        hits = db().select(sql).count(); // the rows are freed again, as the export frees its own
        base.push_back(double(t.nsecsElapsed()) / 1e6);
        services.files.answers << out;
        services.messages.answers << QMessageBox::Ok;
        t.restart();
        w.cmd_CSV->click();
        whole.push_back(double(t.nsecsElapsed()) / 1e6);
        bytes = QFileInfo(out).size();
        if (services.messages.last().text != QStringLiteral("正常に顧客情報CSVファイルを保存しました。")) {
            std::printf("the export failed: %s\n", qPrintable(services.messages.last().text));
            return 1;
        }
    }
    const double b = bench::median(base), click = bench::median(whole), shell = bench::median(cli);
    std::printf("customers: %d, rows: %d, file: %lld bytes (sqlite3: %lld bytes)\n", customers, hits,
        static_cast<long long>(bytes), static_cast<long long>(QFileInfo(cliOut).size()));
    std::printf(
        "sqlite3 -csv -header to a file: %8.2f ms\nSELECT into RowSet: %8.2f ms\nclick to file: %8.2f ms\n",
        shell, b, click);
    std::printf("RESULT csvexport_%dk_cli_ratio %.2f goal <= 1.5\n", customers / 1000, click / shell);
    std::printf("RESULT bench_csvexport_ratio %.2f goal <= 2\n", click / b);
    return 0;
}
