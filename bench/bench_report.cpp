// Customer list of 1,000 rows: runs the layout and writes the PDF several times, then prints
// pages per second for the run alone and for run plus PDF, and the peak memory of the process.
// Run: build/bench/bench_report [rounds]
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "ui/DbBoxes.h"
#include "fax/P01_CustList.h"
#include "report/ReportOutput.h"
#include "report/ReportRunner.h"
#include "testsupport/ScriptedServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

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
        const QVariantList v{QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("顧客"),
                             QStringLiteral("企業"), QStringLiteral("株式会社テスト商事%1").arg(i),
                             QStringLiteral("営業部第一課"), QStringLiteral("山田 太郎 様"),
                             QStringLiteral("03-1234-5678"), QStringLiteral("090-1234-5678"),
                             QStringLiteral("info%1@example.co.jp").arg(i), QStringLiteral("03-1234-5679"),
                             QStringLiteral("〒100-0001"), QStringLiteral("東京都千代田区千代田１－１テストビル３階"),
                             QStringLiteral("年末のご挨拶済み。次回訪問は来月の予定。")};
        for (const QVariant &x : v)
            q.addBindValue(x);
        q.exec();
    }
    d.commit();
    d.close();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const int rows = 1000;

    QTemporaryDir tmp;
    const QString table = QStringLiteral("PRT_CustList20260401090030");
    const QString path = tmp.filePath(QStringLiteral("bench.mdb"));
    if (!makeDatabase(path, table, rows)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
        return 1;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    test::ScopedServices services;
    globals().dbPath = path;
    globals().custPrtDB = table;
    DBOpen();
    if (!db().isOpen()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }

    qint64 runNs = 0, pdfNs = 0;
    int pages = 0;
    for (int r = 0; r < rounds; ++r) {
        P01_CustList report;
        QElapsedTimer t;
        t.start();
        const report::PageModel m = report::ReportRunner::run(report);
        runNs += t.nsecsElapsed();
        t.restart();
        report::ReportOutput::writePdf(m, tmp.filePath(QStringLiteral("list.pdf")));
        pdfNs += t.nsecsElapsed();
        pages = m.pageCount();
    }
    struct rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const double runS = runNs / 1e9 / rounds;
    const double pdfS = pdfNs / 1e9 / rounds;
    std::printf("customer list: %d rows, %d pages, %d rounds\n", rows, pages, rounds);
    std::printf("layout only:    %8.1f ms/run  %8.1f pages/s\n", runS * 1000, pages / runS);
    std::printf("layout + PDF:   %8.1f ms/run  %8.1f pages/s\n", (runS + pdfS) * 1000, pages / (runS + pdfS));
    std::printf("PDF size:       %8.1f KB\n", QFileInfo(tmp.filePath(QStringLiteral("list.pdf"))).size() / 1024.0);
    std::printf("peak memory:    %8.1f MB (ru_maxrss)\n", ru.ru_maxrss / 1024.0);
    db().close();
    return 0;
}
