// Contains search for a three-character name with kanji variants over 100,000 customers,
// against a plain LIKE '%name%' on the same file. Run on demand:
//   build/bench/bench_namematch [customers]
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "ui/DbBoxes.h"
#include "namematch/CompNameLike.h"
#include "namematch/KanjiTbl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolva;

namespace {

QString makeName(QRandomGenerator &rng)
{
    static const QStringList heads{QStringLiteral("株式会社"), QStringLiteral("有限会社"), QString(), QString(),
                                   QString(), QStringLiteral("合同会社")};
    static const QStringList tails{QStringLiteral("商店"), QStringLiteral("工業"), QStringLiteral("商事"),
                                   QStringLiteral("建設"), QStringLiteral(" 本店"), QStringLiteral("屋"),
                                   QString()};
    // Kanji that mix with the searched name and its variants.
    static const QString pool = QStringLiteral("高髙島嶌嶋隝屋山田中川辺邊邉本村松井上木林森藤崎﨑会會東西南北");
    QString core;
    const int len = 2 + rng.bounded(3);
    for (int i = 0; i < len; ++i)
        core += pool.at(rng.bounded(pool.size()));
    return heads.at(rng.bounded(heads.size())) + core + tails.at(rng.bounded(tails.size()));
}

double medianMs(const BoundSql &q, int *hits)
{
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        *hits = db().select(q).count();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int customers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/CORA-CustData.mdb");
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gen"));
        d.setDatabaseName(path);
        d.open();
        QSqlQuery q(d);
        q.exec(QStringLiteral("CREATE TABLE T_CUST_MAIN (CustNo INTEGER PRIMARY KEY, CompName_Kana TEXT,"
                              " CompName_Kanji TEXT, DelDate TEXT)"));
        d.transaction();
        q.prepare(QStringLiteral("INSERT INTO T_CUST_MAIN (CustNo, CompName_Kanji) VALUES (?, ?)"));
        QRandomGenerator rng(20260401);
        for (int i = 1; i <= customers; ++i) {
            q.addBindValue(i);
            q.addBindValue(makeName(rng));
            if (!q.exec()) {
                std::fprintf(stderr, "insert failed: %s\n", qPrintable(q.lastError().text()));
                return 1;
            }
        }
        d.commit();
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gen"));

    globals().dbPath = path;
    DBOpen();
    if (!db().isOpen())
        return 1;
    initKanjiTable();

    const QString name = QStringLiteral("高島屋");
    const QString head = QStringLiteral("SELECT CustNo FROM T_CUST_MAIN WHERE DelDate IS NULL");

    const CompNameLike cond = MakeCompNameLike(name, 2);
    BoundSql variants(head);
    variants.append(cond.sql());
    BoundSql plain(head);
    plain.append(QStringLiteral(" AND CompName_Kanji LIKE ?"), {QStringLiteral("%") + name + QStringLiteral("%")});

    int variantHits = 0;
    int plainHits = 0;
    db().select(plain); // warm the page cache
    const double tPlain = medianMs(plain, &plainHits);
    const double tVariants = medianMs(variants, &variantHits);

    std::printf("customers: %d, name: %s, variant patterns: %lld\n", customers, qPrintable(name),
                static_cast<long long>(cond.patterns().size()));
    std::printf("plain LIKE '%%name%%':   %8.2f ms  (%d hits)\n", tPlain, plainHits);
    std::printf("variant condition:      %8.2f ms  (%d hits)\n", tVariants, variantHits);
    std::printf("ratio variant/plain:    %8.2f\n", tPlain > 0 ? tVariants / tPlain : 0.0);
    return 0;
}
