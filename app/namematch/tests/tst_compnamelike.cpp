/*
 * Checks MakeCompNameLike against a fixture customer table. Each case passes typed text and a
 * mode, compares the LIKE patterns produced, then runs the condition in every SQL form and
 * compares the matching customer numbers. initTestCase fills T_CUST_MAIN from kCustomers and loads
 * the variant table before any case runs, and every later slot relies on both. On the stored side
 * only the first half-width blank of the name is removed (kExpr). On the typed side all half-width
 * and full-width blanks go, and each variant row exchanges one form at a time into more patterns.
 * The last slots swap KanjiChk for their own rows and then put the saved rows back.
 */
#include "common/Database.h"
#include "common/LikePattern.h"
#include "common/NameLikeFunction.h"
#include "namematch/CompNameLike.h"
#include "namematch/KanjiTbl.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/TestMain.h"

#include <memory>

using namespace tolva;

namespace {

// One fixture row. A null kanji or kana is written as SQL NULL, and a deleted row gets a DelDate
// so that run() skips it.
struct Customer
{
    int custNo;
    QVariant kanji;
    QVariant kana;
    bool deleted = false;
};

// Stored names chosen around the cases below: blanks inside stored names, variant forms,
// a NULL name, a deleted row, quotes and wildcard characters.
const QList<Customer> kCustomers = {
    {1, QStringLiteral("渡辺会計"), QStringLiteral("ﾜﾀﾅﾍﾞｶｲｹｲ")},
    {2, QStringLiteral("渡邊会計事務所"), {}},
    {3, QStringLiteral("渡邉會計"), {}}, // two exchanges at once: never generated
    {4, QStringLiteral("渡辺 會計"), {}}, // first half-width blank is dropped
    {5, QStringLiteral("山崎 商店"), QStringLiteral("ﾔﾏｻﾞｷ ｼｮｳﾃﾝ")},
    {6, QStringLiteral("株式会社山崎商店"), {}},
    {7, QStringLiteral("山\uFA11商店"), {}},
    {8, QStringLiteral("山嵜商店本店"), {}},
    {9, QStringLiteral("山崎　商店"), {}}, // a full-width blank stays
    {10, QStringLiteral("山崎  商店"), {}}, // the second half-width blank stays
    {11, {}, QStringLiteral("ﾔﾏｻﾞｷｼｮｳﾃﾝ")}, // NULL name
    {12, QStringLiteral("齋藤商事"), {}},
    {13, QStringLiteral("斉藤工業"), {}},
    {14, QStringLiteral("斎藤"), {}},
    {15, QStringLiteral("國國"), {}},
    {16, QStringLiteral("圀國"), {}},
    {17, QStringLiteral("国圀"), {}},
    {18, QStringLiteral("O'Brien商会"), {}},
    {19, QStringLiteral("x'OR'1'='1商会"), {}},
    {20, QStringLiteral("100%商事"), {}},
    {21, QStringLiteral("100円商事"), {}},
    {22, QStringLiteral("AXB商事"), {}},
    {23, QStringLiteral("山崎商店"), {}, true},
    {24, QStringLiteral("国國"), {}},
    {25, QStringLiteral("新渡辺会計"), {}},
    {26, QStringLiteral("國際國交流"), {}},
    {27, QStringLiteral("國際国"), {}},
    {28, QStringLiteral("abc商事"), {}}, // LIKE ignores ASCII case
    {29, QStringLiteral(" 山崎商店"), {}}, // a leading blank is the first one
    {30, QStringLiteral("山崎商店 "), {}},
    {31, QStringLiteral("ＡＢＣ商事"), {}}, // wide letters keep their case
    {32, QStringLiteral("ａｂｃ商事"), {}},
    {33, QStringLiteral("渡辺会計"), {}, true},
    {34, QStringLiteral(""), {}}, // empty, not NULL
    {35, QStringLiteral("a_b!商事"), {}},
};

// The customer numbers that a lone "%" matches: rows with a non-NULL name that are not deleted, in
// kCustomers order, which is ascending. Customer 34 is included because its empty string is not
// NULL.
QList<int> allNamed()
{
    QList<int> out;
    for (const Customer &c : kCustomers)
        if (!c.kanji.isNull() && !c.deleted)
            out << c.custNo;
    return out;
}

// Prefix mode's shape: each name followed by one %.
QStringList prefixed(const QStringList &names)
{
    QStringList out;
    for (const QString &n : names)
        out << n + QLatin1Char('%');
    return out;
}

// Contains mode's shape: each name between two %.
QStringList contained(const QStringList &names)
{
    QStringList out;
    for (const QString &n : names)
        out << QLatin1Char('%') + n + QLatin1Char('%');
    return out;
}

// The condition text starts with " AND ", so it is appended straight after the live-row filter.
// The rows are ordered so that they compare with the expected lists.
QList<int> run(const BoundSql &condition)
{
    BoundSql q(QStringLiteral("SELECT CustNo FROM T_CUST_MAIN WHERE DelDate IS NULL"));
    q.append(condition).append(QStringLiteral(" ORDER BY CustNo"));
    QList<int> out;
    for (const RowView &r : db().select(q))
        out << r.value(0).toInt();
    return out;
}

// The stored name with its first half-width blank removed. For "渡辺 會計", instr gives 3, so
// substr(…, 1, 2) || substr(…, 4) yields "渡辺會計". A name with no blank is used unchanged, and a
// second blank, as in customer 10, stays.
const QString kExpr = QStringLiteral("CASE WHEN instr(CompName_Kanji, ' ') = 0 THEN CompName_Kanji"
                                     " ELSE substr(CompName_Kanji, 1, instr(CompName_Kanji, ' ') - 1)"
                                     " || substr(CompName_Kanji, instr(CompName_Kanji, ' ') + 1) END");

} // namespace

class TestCompNameLike : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FixtureDb> m_fx;

private slots:
    // Starts from an empty T_CUST_MAIN so that only kCustomers can match.
    void initTestCase()
    {
        m_fx = std::make_unique<test::FixtureDb>();
        QVERIFY(db().isOpen());
        db().exec(BoundSql("DELETE FROM T_CUST_MAIN"));
        // A null of string type, bound for each missing kana, name and DelDate.
        const QVariant null(QMetaType::fromType<QString>());
        for (const Customer &c : kCustomers) {
            db().exec(BoundSql(
                QStringLiteral("INSERT INTO T_CUST_MAIN (CustNo, CompName_Kana, CompName_Kanji, DelDate)"
                               " VALUES (?, ?, ?, ?)"),
                {c.custNo, c.kana.isNull() ? null : c.kana, c.kanji.isNull() ? null : c.kanji,
                    c.deleted ? QVariant(QStringLiteral("2026/01/05 10:00:00")) : null}));
        }
        // Loaded after the rows. With an empty table MakeCompNameLike throws for non-blank text,
        // as unloadedTableFailsLoudly shows.
        initKanjiTable();
    }

    void cleanupTestCase() { m_fx.reset(); }

    void matchesStoredNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QList<int>>("found");

        // Only one position is exchanged per pattern, so 渡辺会計 yields its three single exchanges
        // and never 渡邉會計. Customer 3 is therefore missed, while customer 4 matches through the
        // blank dropped from its stored name.
        const QStringList watanabe {QStringLiteral("渡辺会計"), QStringLiteral("渡辺會計"),
            QStringLiteral("渡邊会計"), QStringLiteral("渡邉会計")};
        QTest::newRow("full-width blank, prefix")
            << QStringLiteral("渡辺　会計") << 1 << prefixed(watanabe) << QList<int> {1, 2, 4};
        QTest::newRow("full-width blank, contains")
            << QStringLiteral("渡辺　会計") << 2 << contained(watanabe) << QList<int> {1, 2, 4, 25};

        const QStringList yamazaki {
            QStringLiteral("山崎商店"), QStringLiteral("山嵜商店"), QStringLiteral("山\uFA11商店")};
        // Typed blanks vanish. Stored names 5, 29 and 30 match once their first blank is removed.
        // Customer 9 (full-width blank) and customer 10 (second blank) do not match.
        QTest::newRow("half-width blank, prefix")
            << QStringLiteral("山崎 商店") << 1 << prefixed(yamazaki) << QList<int> {5, 7, 8, 29, 30};
        // Prefix mode misses customer 6, whose name starts with 株式会社.
        QTest::newRow("prefix misses a longer name")
            << QStringLiteral("山崎商店") << 1 << prefixed(yamazaki) << QList<int> {5, 7, 8, 29, 30};
        QTest::newRow("contains finds it")
            << QStringLiteral("山崎商店") << 2 << contained(yamazaki) << QList<int> {5, 6, 7, 8, 29, 30};
        // A tab is not treated as a blank. It stays in every pattern and the variants are still
        // generated, so nothing matches.
        QTest::newRow("tab stays in the name")
            << QStringLiteral("山崎\t商店") << 1
            << prefixed({QStringLiteral("山崎\t商店"), QStringLiteral("山嵜\t商店"),
                   QStringLiteral("山\uFA11\t商店")})
            << QList<int> {};

        // 斎 and 齋 share a row but 斉 is not in it, so customer 13 stays out.
        QTest::newRow("斎 does not meet 斉")
            << QStringLiteral("斎藤") << 1 << prefixed({QStringLiteral("斎藤"), QStringLiteral("齋藤")})
            << QList<int> {12, 14};
        // Each position is exchanged on its own. The first 国 gives 國 and 圀, and the second 國 gives
        // 国 and 圀: five patterns in all, with the typed spelling first.
        QTest::newRow("two forms of one row")
            << QStringLiteral("国國") << 1
            << prefixed({QStringLiteral("国國"), QStringLiteral("國國"), QStringLiteral("圀國"),
                   QStringLiteral("国国"), QStringLiteral("国圀")})
            << QList<int> {15, 16, 17, 24};
        // A form that occurs twice takes the same replacement at both places in one pattern. So
        // 國際国 is never produced, and customer 27 misses.
        QTest::newRow("a form twice is exchanged at both places")
            << QStringLiteral("国際国") << 1
            << prefixed({QStringLiteral("国際国"), QStringLiteral("國際國"), QStringLiteral("圀際圀")})
            << QList<int> {26};

        // Empty or blank-only text gives a lone "%" (or "%%" in contains mode). That matches every
        // named live row but not customer 11, whose name is NULL.
        QTest::newRow("empty, prefix") << QString() << 1 << QStringList {QStringLiteral("%")} << allNamed();
        QTest::newRow("empty, contains")
            << QString() << 2 << QStringList {QStringLiteral("%%")} << allNamed();
        QTest::newRow("blanks only, prefix")
            << QStringLiteral(" 　 ") << 1 << QStringList {QStringLiteral("%")} << allNamed();
        QTest::newRow("blanks only, contains")
            << QStringLiteral("　") << 2 << QStringList {QStringLiteral("%%")} << allNamed();

        // The quote travels in the bound value, not in the SQL text.
        QTest::newRow("no form of the table, quote is data")
            << QStringLiteral("O'Brien") << 1 << QStringList {QStringLiteral("O'Brien%")} << QList<int> {18};
        // Blanks are removed from the typed text first, so the bound value reads x'OR'1'='1 and
        // finds only customer 19.
        QTest::newRow("injection text is data")
            << QStringLiteral("x' OR '1'='1") << 2 << QStringList {QStringLiteral("%x'OR'1'='1%")}
            << QList<int> {19};
        // '!' is the escape character. A typed % becomes !%, a typed _ becomes !_ and a typed !
        // becomes !!, so each matches only itself.
        QTest::newRow("typed % is literal")
            << QStringLiteral("100%") << 1 << QStringList {QStringLiteral("100!%%")} << QList<int> {20};
        QTest::newRow("typed _ is literal, ASCII case is ignored")
            << QStringLiteral("A_B") << 1 << QStringList {QStringLiteral("A!_B%")} << QList<int> {35};
        // Once escaped, _ no longer matches 崎 in customer 5.
        QTest::newRow("_ does not stand for a kanji")
            << QStringLiteral("山_商店") << 1 << QStringList {QStringLiteral("山!_商店%")} << QList<int> {};
        QTest::newRow("the escape character is literal")
            << QStringLiteral("b!") << 2 << QStringList {QStringLiteral("%b!!%")} << QList<int> {35};
        QTest::newRow("wildcard characters and letters only")
            << QStringLiteral("%B%") << 2 << QStringList {QStringLiteral("%!%B!%%")} << QList<int> {};
        // The LIKE in use folds ASCII case, so ABC finds abc (customer 28), while ＡＢＣ and ａｂｃ stay
        // apart.
        QTest::newRow("ASCII case is ignored, wide case is not")
            << QStringLiteral("ABC") << 1 << QStringList {QStringLiteral("ABC%")} << QList<int> {28};
        QTest::newRow("wide letters as typed")
            << QStringLiteral("ＡＢＣ") << 1 << QStringList {QStringLiteral("ＡＢＣ%")} << QList<int> {31};
        // For this text mode 7 gives the same contains patterns and rows as mode 2.
        QTest::newRow("trailing blank is dropped")
            << QStringLiteral("山崎商店") << 7 << contained(yamazaki) << QList<int> {5, 6, 7, 8, 29, 30};
    }
    // Runs one case. The typed text must come back unchanged. The patterns must appear in order as
    // the bound values, with one ? each, and the name itself must never be spliced into the SQL
    // text. Then the standard, function and default forms must all return the same rows.
    void matchesStoredNames()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(QStringList, patterns);
        QFETCH(QList<int>, found);

        const QString typed = text;
        const CompNameLike cond = MakeCompNameLike(text, short(mode));
        QCOMPARE(text, typed);
        QCOMPARE(cond.patterns(), patterns);

        const BoundSql sql = cond.sql(CompNameLike::Form::Standard);
        QCOMPARE(sql.values.size(), patterns.size());
        QCOMPARE(sql.sql.count(QLatin1Char('?')), patterns.size());
        for (int i = 0; i < patterns.size(); ++i)
            QCOMPARE(sql.values.at(i).toString(), patterns.at(i));
        QString name = text;
        // Compared without blanks because the patterns drop them. Empty text would be contained in
        // any SQL string, hence the guard.
        name.remove(QLatin1Char(' ')).remove(QChar(u'\u3000'));
        if (!name.isEmpty())
            QVERIFY(!sql.sql.contains(name));

        QCOMPARE(run(sql), found);
        // The same rows by the function (with or without the instr test), the form in use.
        QVERIFY(db().hasNameLikeFunction());
        QCOMPARE(run(cond.sql(CompNameLike::Form::Function)), found);
        QCOMPARE(run(cond.sql()), found);
    }

    void clauseLayout()
    {
        const CompNameLike cond = MakeCompNameLike(QStringLiteral("渡辺　会計"), 1);
        const BoundSql sql = cond.sql(CompNameLike::Form::Standard);
        const QString like = QStringLiteral(" LIKE ? ESCAPE '!'");
        const QString expected = QStringLiteral(" AND (") + kExpr + like + QStringLiteral(" OR ") + kExpr
            + like + QStringLiteral(" OR ") + kExpr + like + QStringLiteral(" OR ") + kExpr + like
            + QStringLiteral(")");
        QCOMPARE(sql.sql, expected);
        // firstBlankRemoved builds exactly kExpr for the column it is given.
        QCOMPARE(CompNameLike::firstBlankRemoved(QStringLiteral("CompName_Kanji")), kExpr);

        // The function form: one instr test on 渡 (in every spelling), all spellings in one value.
        const BoundSql fn = cond.sql();
        QCOMPARE(fn.sql,
            QStringLiteral(" AND ((instr(CompName_Kanji, ?) > 0 AND NAME_LIKE_ANY(CompName_Kanji, ?)))"));
        // Two values however many patterns there are: the character that instr tests, and every
        // spelling packed by spellingsValue.
        QCOMPARE(fn.values.size(), 2);
        QCOMPARE(fn.values.at(0).toString(), QStringLiteral("渡"));
        QCOMPARE(fn.values.at(1).toString(), NameLikeFunction::spellingsValue(cond.patterns()));
        QVERIFY(!fn.sql.contains(QStringLiteral("渡")));

        // Without the function on the connection the standard form is used.
        db().close();
        QCOMPARE(cond.sql().sql, sql.sql);
        db().open();
        QVERIFY(db().hasNameLikeFunction());
    }

    // The search dialogs add the kana reading as one more alternative of the group.
    void callerAlternativeJoinsTheGroup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kana");
        QTest::addColumn<QList<int>>("found");
        // Customer 11 has a NULL name and is found only through its kana.
        QTest::newRow("kana finds a row the kanji misses") << QStringLiteral(
            "山崎商店") << QStringLiteral("ﾔﾏｻﾞｷｼｮｳﾃﾝ") << QList<int> {5, 6, 7, 8, 11, 29, 30};
        QTest::newRow("kanji finds what the kana misses")
            << QStringLiteral("渡辺会計") << QStringLiteral("ﾜﾀﾅﾍﾞｶｲｹｲ") << QList<int> {1, 2, 4, 25};
        // With nothing typed both alternatives are "%%". COALESCE makes the kana test true for
        // every live row, so customer 11 joins allNamed().
        QTest::newRow("nothing typed still balances the group")
            << QString() << QString() << allNamed() + QList<int> {11};
    }
    void callerAlternativeJoinsTheGroup()
    {
        QFETCH(QString, text);
        QFETCH(QString, kana);
        QFETCH(QList<int>, found);
        // orAlternative adds the kana test as one more OR alternative, so rows matched by either
        // the kanji or the kana come back.
        CompNameLike cond = MakeCompNameLike(text, 2);
        // Stored kana also lose their first blank, so customer 5's ﾔﾏｻﾞｷ ｼｮｳﾃﾝ matches the
        // unspaced reading. COALESCE turns a NULL kana into '' for the contains test.
        const QString kanaExpr = CompNameLike::firstBlankRemoved(QStringLiteral("CompName_Kana"));
        cond.orAlternative(
            LikePattern::contains(QStringLiteral("COALESCE(") + kanaExpr + QStringLiteral(", '')"), kana));
        // allNamed() + {11} is out of order, while run() returns ascending numbers.
        std::sort(found.begin(), found.end());
        QCOMPARE(run(cond.sql(CompNameLike::Form::Standard)), found);
        QCOMPARE(run(cond.sql(CompNameLike::Form::Function)), found);
    }

    // With no variant rows loaded, non-empty text throws std::runtime_error. Empty text needs no
    // table and still yields "%". The saved rows are put back for the later slots.
    void unloadedTableFailsLoudly()
    {
        const std::vector<KanjiChkRec> saved = KanjiChk();
        setKanjiChk({});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, MakeCompNameLike(QStringLiteral("山崎"), 1));
        QCOMPARE(MakeCompNameLike(QString(), 1).patterns(), QStringList {QStringLiteral("%")});
        setKanjiChk(saved);
    }

    // Only a row whose count reads exactly "2" exchanges its forms. Rows counted "9", empty or
    // "02" add nothing even though each carries two forms, so only 庚 gives a second pattern.
    void rowsWithOtherCountsAddNothing()
    {
        const std::vector<KanjiChkRec> saved = KanjiChk();
        setKanjiChk(GetKanjiChkTbl({QStringLiteral("1,9,甲,乙,,,,,,"), QStringLiteral("2,,丙,丁,,,,,,"),
            QStringLiteral("3,02,戊,己,,,,,,"), QStringLiteral("4,2,庚,辛,,,,,,")}));
        QCOMPARE(MakeCompNameLike(QStringLiteral("甲丙戊庚"), 1).patterns(),
            (QStringList {QStringLiteral("甲丙戊庚%"), QStringLiteral("甲丙戊辛%")}));
        setKanjiChk(saved);
    }
};

TOLVA_TEST_MAIN(TestCompNameLike)
#include "tst_compnamelike.moc"
