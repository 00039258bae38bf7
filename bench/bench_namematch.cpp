// Contains search for a three-character name with kanji variants over 100,000 customers:
// a plain LIKE '%name%', the standard form (one blank-removing LIKE per spelling) and the
// function form (NAME_LIKE_ANY behind an instr test), on a narrow table and on the full
// customer table. The two forms must find the same rows. Run on demand:
//   build/bench/bench_namematch [customers]
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/LikePattern.h"
#include "common/ProcessSettings.h"
#include "namematch/CompNameLike.h"
#include "namematch/KanjiTbl.h"
#include "testsupport/FixtureDb.h"
#include "ui/DbBoxes.h"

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

// Builds a random company name from three parts. The head is picked from six entries, three of
// them empty. The core is 2 to 4 kanji from the pool, and after each one a half-width blank is
// added with chance 1 in 20. The tail comes from eight entries, one empty and two with a leading
// half-width or full-width blank. The blanks put split spellings into some names.
QString makeName(QRandomGenerator &rng)
{
    static const QStringList heads {QStringLiteral("株式会社"), QStringLiteral("有限会社"), QString(),
        QString(), QString(), QStringLiteral("合同会社")};
    static const QStringList tails {QStringLiteral("商店"), QStringLiteral("工業"), QStringLiteral("商事"),
        QStringLiteral("建設"), QStringLiteral(" 本店"), QStringLiteral("屋"), QStringLiteral("　支店"),
        QString()};
    // Kanji that mix with the searched name and its variants.
    static const QString pool
        = QStringLiteral("高髙島嶌嶋隝屋山田中川辺邊邉本村松井上木林森藤崎﨑会會東西南北");
    QString core;
    // bounded(3) yields 0 to 2, so the core has 2, 3 or 4 kanji.
    const int len = 2 + rng.bounded(3);
    for (int i = 0; i < len; ++i) {
        core += pool.at(rng.bounded(pool.size()));
        if (rng.bounded(20) == 0)
            core += QLatin1Char(' ');
    }
    return heads.at(rng.bounded(heads.size())) + core + tails.at(rng.bounded(tails.size()));
}

// Returns n random decimal digits, such as "0381" for n = 4.
QString digits(QRandomGenerator &rng, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + rng.bounded(10));
    return s;
}

// Fills the table of the open connection `c`; the full table gets every column a customer
// usually carries, the narrow one only the name and the deletion date.
bool fill(QSqlDatabase &c, int customers, bool full)
{
    // Inserts all rows in one transaction with a prepared INSERT. It binds 31 values per row for
    // the full table and 3 for the narrow one; the order must match the column list.
    QSqlQuery q(c);
    c.transaction();
    if (full) {
        q.prepare(QStringLiteral(
            "INSERT INTO T_CUST_MAIN (CustNo, CustType, CustClass, CompName_Kana, CompName_Kanji, Post, "
            "Tanto,"
            " ZipCD, Todo, addr1, addr2, addr3, tel1, tel1_SR, tel2, tel2_SR, email, fax, url, GyoDai, "
            "GyoSho,"
            " biko, MailNo_Flg, FAXNo_Flg, DMNo_Flg, sex, birthday, LastUpdate, NewDate, DelDate, Last_Chag)"
            " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    } else {
        q.prepare(
            QStringLiteral("INSERT INTO T_CUST_MAIN (CustNo, CompName_Kanji, DelDate) VALUES (?, ?, ?)"));
    }
    // The fixed seed repeats the same names on every run. The full table draws more random numbers
    // per row (digits, class, sex), so after row 1 its names differ from the narrow table's.
    QRandomGenerator rng(20260401);
    // A null QVariant of string type binds SQL NULL, so these rows pass the DelDate IS NULL
    // filter.
    const QVariant null(QMetaType::fromType<QString>());
    for (int i = 1; i <= customers; ++i) {
        const QString name = makeName(rng);
        // About 1 row in 50 gets a deletion date. For 100,000 customers roughly 2,000 rows are
        // excluded from every query.
        const QVariant del = rng.bounded(50) == 0 ? QVariant(QStringLiteral("2026/01/05 10:00:00")) : null;
        q.addBindValue(i);
        if (full) {
            const QString tel = QStringLiteral("03-") + digits(rng, 4) + QLatin1Char('-') + digits(rng, 4);
            QString telSr = tel;
            telSr.remove(QLatin1Char('-'));
            q.addBindValue(1);
            q.addBindValue(rng.bounded(5));
            q.addBindValue(QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼｬ ﾀｶｼﾏﾔ"));
            q.addBindValue(name);
            q.addBindValue(QStringLiteral("営業部"));
            q.addBindValue(QStringLiteral("山田 太郎"));
            q.addBindValue(digits(rng, 3) + QLatin1Char('-') + digits(rng, 4));
            q.addBindValue(QStringLiteral("東京都"));
            q.addBindValue(QStringLiteral("千代田区丸の内"));
            q.addBindValue(QStringLiteral("１丁目") + digits(rng, 2));
            q.addBindValue(QStringLiteral("丸の内ビルディング ") + digits(rng, 2) + QStringLiteral("階"));
            q.addBindValue(tel);
            q.addBindValue(telSr);
            q.addBindValue(tel);
            q.addBindValue(telSr);
            q.addBindValue(QStringLiteral("info") + digits(rng, 5) + QStringLiteral("@example.co.jp"));
            q.addBindValue(tel);
            q.addBindValue(QStringLiteral("https://www.example.co.jp/") + digits(rng, 6));
            q.addBindValue(QStringLiteral("小売業"));
            q.addBindValue(QStringLiteral("百貨店"));
            q.addBindValue(QStringLiteral("年末に挨拶状を送ること。担当者は午前中に在席。"));
            q.addBindValue(0);
            q.addBindValue(0);
            q.addBindValue(1);
            q.addBindValue(rng.bounded(3));
            q.addBindValue(QStringLiteral("1970/04/01"));
            q.addBindValue(QStringLiteral("2026/03/01 09:00:00"));
            q.addBindValue(QStringLiteral("2020/03/01 09:00:00"));
            q.addBindValue(del);
            q.addBindValue(1);
        } else {
            q.addBindValue(name);
            q.addBindValue(del);
        }
        // Returns false at the first failed insert, without committing.
        if (!q.exec()) {
            std::fprintf(stderr, "insert failed: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    // The commit's success is the result of the whole fill.
    return c.commit();
}

// Median milliseconds of one query, and the CustNo values it returned in result order.
struct Timed
{
    double ms = 0;
    std::vector<int> rows;
};

// The queries take turns, so a load that comes and goes on the machine meets all of them.
std::vector<Timed> measure(const std::vector<BoundSql> &queries)
{
    // Runs 15 rounds, with each query once per round. With 15 sorted times the median is index 7.
    std::vector<Timed> out(queries.size());
    std::vector<std::vector<double>> times(queries.size());
    for (int round = 0; round < 15; ++round) {
        for (size_t k = 0; k < queries.size(); ++k) {
            QElapsedTimer t;
            t.start();
            const RowSet rs = db().select(queries[k]);
            times[k].push_back(t.nsecsElapsed() / 1e6);
            // Rows are kept from round 0 only. compare checks them with ==, so the two forms must
            // agree on order as well as on content.
            if (round == 0)
                for (const RowView &r : rs)
                    out[k].rows.push_back(r.value(0).toInt());
        }
    }
    for (size_t k = 0; k < queries.size(); ++k) {
        std::sort(times[k].begin(), times[k].end());
        out[k].ms = times[k][times[k].size() / 2];
    }
    return out;
}

// Runs the three queries on the database at `path`; returns the ratio new/plain, or -1 when
// the two forms found different rows.
double compare(const char *label, const QString &path, const QString &name)
{
    globals().dbPath = path;
    db().open();
    if (!db().isOpen() || !db().hasNameLikeFunction()) {
        std::fprintf(stderr, "%s: no connection with the function\n", label);
        return -1;
    }
    const QString head = QStringLiteral("SELECT CustNo FROM T_CUST_MAIN WHERE DelDate IS NULL");
    const CompNameLike cond = MakeCompNameLike(name, 2);
    BoundSql plain(head);
    plain.append(QStringLiteral(" AND "))
        .append(LikePattern::contains(QStringLiteral("CompName_Kanji"), name));
    BoundSql oldForm(head);
    oldForm.append(cond.sql(CompNameLike::Form::Standard));
    BoundSql newForm(head);
    newForm.append(cond.sql(CompNameLike::Form::Function));

    // One untimed run first, so the first timed query does not pay for reading the file from disk.
    db().select(plain); // warm the page cache
    const std::vector<Timed> t = measure({plain, oldForm, newForm});
    const Timed &tPlain = t[0], &tOld = t[1], &tNew = t[2];
    // Only the standard and function forms must match. The plain LIKE is the yardstick for the
    // time ratios.
    const bool same = tOld.rows == tNew.rows;
    std::printf("%s table, %s, %lld spellings, instr on \"%s\"\n", label, qPrintable(name),
        static_cast<long long>(cond.patterns().size()), qPrintable(cond.commonLiteral()));
    std::printf("  plain LIKE '%%name%%':  %8.2f ms  (%zu rows)\n", tPlain.ms, tPlain.rows.size());
    std::printf("  standard form:         %8.2f ms  (%zu rows)  ratio %.2f\n", tOld.ms, tOld.rows.size(),
        tOld.ms / tPlain.ms);
    std::printf("  function form:         %8.2f ms  (%zu rows)  ratio %.2f\n", tNew.ms, tNew.rows.size(),
        tNew.ms / tPlain.ms);
    std::printf("  same rows: %s\n", same ? "yes" : "NO");
    db().close();
    // Both failure cases return -1, and main treats any negative value as a failure.
    return same ? tNew.ms / tPlain.ms : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    applyProcessSettings(); // as the program does at start
    QApplication app(argc, argv);
    // Defaults to 100,000. A non-numeric argument gives 0 customers.
    const int customers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString narrowPath = dir.path() + QStringLiteral("/narrow.mdb");
    const QString fullPath = dir.path() + QStringLiteral("/full.mdb");
    try {
        // The full file gets the program's own schema. Its rows are deleted below before fill
        // runs, so only generated customers remain.
        test::FixtureDb::makeFile(fullPath, 5);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // The narrow file makes its own four-column table. The full file reuses T_CUST_MAIN from
    // makeFile.
    for (const bool full : {false, true}) {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gen"));
        d.setDatabaseName(full ? fullPath : narrowPath);
        d.open();
        QSqlQuery q(d);
        if (!full)
            q.exec(QStringLiteral("CREATE TABLE T_CUST_MAIN (CustNo INTEGER PRIMARY KEY, CompName_Kana TEXT,"
                                  " CompName_Kanji TEXT, DelDate TEXT)"));
        else
            q.exec(QStringLiteral("DELETE FROM T_CUST_MAIN"));
        q.finish();
        const bool ok = fill(d, customers, full);
        d.close();
        // Drops the last handle on the connection, so removeDatabase does not find it still in use
        // and the next loop can add "gen" again.
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("gen"));
        if (!ok)
            return 1;
    }
    // The kanji table is loaded before MakeCompNameLike builds the spellings in compare.
    initKanjiTable();

    const QString name = QStringLiteral("高島屋");
    std::printf("customers: %d\n", customers);
    const double narrow = compare("narrow", narrowPath, name);
    const double full = compare("full", fullPath, name);
    std::printf("RESULT namematch_narrow_ratio %.2f goal <= 1.3\n", narrow);
    std::printf("RESULT namematch_full_ratio %.2f goal <= 1.3\n", full);
    // Reports 1 only when both tables found the same rows with both forms. The exit code follows
    // the same test.
    std::printf("RESULT namematch_same_rows %d goal >= 1\n", narrow >= 0 && full >= 0 ? 1 : 0);
    return narrow >= 0 && full >= 0 ? 0 : 1;
}
