/*
 * Checks the NAME_LIKE_ANY SQL function that NameLikeFunction::install registers on a SQLite
 * connection. The function takes a name and a value built by spellingsValue from a list of LIKE
 * patterns. It returns 1 when the name, with its first ASCII blank removed, matches any pattern
 * using '!' as escape, 0 when none match, and NULL for a NULL name. One in-memory connection
 * serves the whole class. A seeded random run compares the function with the same match written in
 * plain SQLite, and table-driven cases pin down the edges.
 */
#include "common/NameLikeFunction.h"
#include "testsupport/TestMain.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

using namespace tolva;

namespace {

// The reference expression removes only the first ASCII blank from n using instr and substr, then
// applies LIKE with '!' as escape. Its second column calls the function under test. Both read the
// three bound values from a one-row subquery. For example, "山崎 商店" becomes "山崎商店" before matching.
const QString kStandard
    = QStringLiteral("CASE WHEN instr(n, ' ') = 0 THEN n ELSE substr(n, 1, instr(n, ' ') "
                     "- 1) || substr(n, instr(n, ' ') + 1) END"
                     " LIKE p ESCAPE '!', NAME_LIKE_ANY(n, s) FROM (SELECT ? AS n, ? AS p, ? AS s)");

// The length is drawn from 0 to maxLen inclusive, because bounded excludes its upper limit. Each
// character is picked from the given alphabet.
QString randomText(QRandomGenerator &rng, const QString &alphabet, int maxLen)
{
    // A literal rather than QString(), so an empty result binds as empty text and not as NULL. A
    // NULL would make LIKE yield NULL.
    QString out = QStringLiteral(""); // empty, never NULL
    const int len = rng.bounded(maxLen + 1);
    for (int i = 0; i < len; ++i)
        out += alphabet.at(rng.bounded(alphabet.size()));
    return out;
}

} // namespace

class TestNameLikeFunction : public QObject
{
    Q_OBJECT

    QSqlDatabase m_db;

    // Returns the first column of the first row. If prepare or exec fails, it returns the error
    // text prefixed with "prepare: " or "exec: ", so callers can tell a failure from a value.
    QVariant eval(const QString &expr, const QVariantList &values)
    {
        QSqlQuery q(m_db);
        if (!q.prepare(QStringLiteral("SELECT ") + expr))
            return QStringLiteral("prepare: ") + q.lastError().text();
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return QStringLiteral("exec: ") + q.lastError().text();
        return q.value(0);
    }

private slots:
    void initTestCase()
    {
        // A named connection keeps it apart from the default connection. It is removed under the
        // same name in cleanupTestCase.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fn"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(m_db.open());
        QVERIFY(NameLikeFunction::install(m_db));
    }
    void cleanupTestCase()
    {
        m_db.close();
        // The handle is dropped before removeDatabase, because Qt warns when a connection is
        // removed while copies of it are still alive.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("fn"));
    }

    // Random names and patterns over blanks of both widths, ASCII letters of both cases, wide
    // letters, kanji, the wildcards and the escape character: the function agrees with the
    // standard expression.
    void agreesWithSqliteLike()
    {
        // The fixed seed makes the 20000 cases the same on every run, so any failure can be
        // reproduced.
        QRandomGenerator rng(4711);
        // Names draw on both blank widths. Patterns have no blanks but list %, _ and ! twice, so
        // wildcards and escapes come up more often.
        const QString names = QStringLiteral("aAbB 　山崎嵜%_!ｱＡａ1");
        const QString pats = QStringLiteral("aAbB山崎嵜%%__!!ｱＡａ1");
        QSqlQuery q(m_db);
        QVERIFY(q.prepare(QStringLiteral("SELECT ") + kStandard));
        for (int i = 0; i < 20000; ++i) {
            const QString name = randomText(rng, names, 7);
            const QString pattern = randomText(rng, pats, 5);
            q.bindValue(0, name);
            q.bindValue(1, pattern);
            // A single-pattern list, so the function must give exactly what plain LIKE gives.
            q.bindValue(2, NameLikeFunction::spellingsValue({pattern}));
            QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
            QVERIFY2(q.value(0).toInt() == q.value(1).toInt(),
                qPrintable(QStringLiteral("'%1' LIKE '%2'").arg(name, pattern)));
        }
    }

    void cases_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QVariant>("result");
        const QVariant null(QMetaType::fromType<QString>());
        // Only the first ASCII blank is removed. "山崎  商店" becomes "山崎 商店", and a wide blank is
        // never removed, so both following rows give 0.
        QTest::newRow("first blank removed") << QVariant(QStringLiteral("山崎 商店"))
                                             << QStringList {QStringLiteral("山崎商店")} << QVariant(1);
        QTest::newRow("second blank stays") << QVariant(QStringLiteral("山崎  商店"))
                                            << QStringList {QStringLiteral("山崎商店")} << QVariant(0);
        QTest::newRow("wide blank stays") << QVariant(QStringLiteral("山崎　商店"))
                                          << QStringList {QStringLiteral("山崎商店")} << QVariant(0);
        QTest::newRow("any spelling")
            << QVariant(QStringLiteral("山嵜商店"))
            << QStringList {QStringLiteral("山崎%"), QStringLiteral("%嵜%")} << QVariant(1);
        // An empty spelling list matches nothing and gives 0, not NULL.
        QTest::newRow("no spelling") << QVariant(QStringLiteral("山嵜商店")) << QStringList {} << QVariant(0);
        QTest::newRow("NULL name") << null << QStringList {QStringLiteral("%")} << QVariant();
        // A number is matched as its text, "12345".
        QTest::newRow("number as text")
            << QVariant(12345) << QStringList {QStringLiteral("%34%")} << QVariant(1);
        // _ matches exactly one character, and a kanji counts as one.
        QTest::newRow("_ is one kanji")
            << QVariant(QStringLiteral("山崎")) << QStringList {QStringLiteral("山_")} << QVariant(1);
        QTest::newRow("_ is not two")
            << QVariant(QStringLiteral("山崎嵜")) << QStringList {QStringLiteral("山_")} << QVariant(0);
        // In "%0!%%", the pair !% is a literal percent sign, so the name must contain "0%".
        QTest::newRow("escaped % is literal")
            << QVariant(QStringLiteral("100%円")) << QStringList {QStringLiteral("%0!%%")} << QVariant(1);
        QTest::newRow("escaped % is no run")
            << QVariant(QStringLiteral("1000円")) << QStringList {QStringLiteral("%0!%%")} << QVariant(0);
        QTest::newRow("escaped _ is no character")
            << QVariant(QStringLiteral("CxD")) << QStringList {QStringLiteral("C!_D%")} << QVariant(0);
        QTest::newRow("escaped escape, then a run")
            << QVariant(QStringLiteral("G!x")) << QStringList {QStringLiteral("G!!%")} << QVariant(1);
        // Escaping an ordinary character makes it literal. ASCII letters still match without
        // regard to case, so !a matches A.
        QTest::newRow("escaped kanji, escaped letter ignores case")
            << QVariant(QStringLiteral("山A")) << QStringList {QStringLiteral("!山!a")} << QVariant(1);
        QTest::newRow("lone escape at the end matches nothing")
            << QVariant(QStringLiteral("G!")) << QStringList {QStringLiteral("G!")} << QVariant(0);
        // 300 patterns plus one holding a double quote and a backslash show that spellingsValue
        // carries long lists and quote characters through intact.
        QStringList many;
        for (int i = 0; i < 300; ++i)
            many << QStringLiteral("%x%1y%").arg(i);
        many << QStringLiteral("%\"quoted\\\"%");
        QTest::newRow("300 spellings, quotes")
            << QVariant(QStringLiteral("a\"quoted\\\"b")) << many << QVariant(1);
    }
    void cases()
    {
        QFETCH(QVariant, name);
        QFETCH(QStringList, patterns);
        QFETCH(QVariant, result);
        const QVariant got
            = eval(QStringLiteral("NAME_LIKE_ANY(?, ?)"), {name, NameLikeFunction::spellingsValue(patterns)});
        // NULL-ness is compared first, because toInt on a NULL would give 0 and hide a difference.
        QCOMPARE(got.isNull(), result.isNull());
        if (!result.isNull())
            QCOMPARE(got.toInt(), result.toInt());
    }

    void nullSpellingsAndBadValue()
    {
        const QVariant null(QMetaType::fromType<QString>());
        // NULL spellings give NULL.
        QVERIFY(eval(QStringLiteral("NAME_LIKE_ANY('a', ?)"), {null}).isNull());
        // Plain text 'x' is not a value made by spellingsValue, so the statement fails and eval
        // returns its "exec:" text.
        QVERIFY(eval(QStringLiteral("NAME_LIKE_ANY('a', 'x')"), {})
                    .toString()
                    .startsWith(QStringLiteral("exec:")));
    }
};

TOLVA_TEST_MAIN(TestNameLikeFunction)
#include "tst_namelikefunction.moc"
