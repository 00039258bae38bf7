#include "common/Database.h"
#include "customer/CustomerStore.h"
#include "customer/SearchSql.h"
#include "customer/tests/CustomerRows.h"
#include "namematch/KanjiTbl.h"
#include "search/MemoSearch.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/TestMain.h"

#include <memory>

// Every search that takes the user's text into a LIKE: both condition dialogs (one condition
// builder, run for both targets), the memo window's word search and the duplicate check. The
// typed "%", "_" and the escape character "!" stand only for themselves.
using namespace tolva;
using namespace tolva::test;

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Where the typed text goes.
enum class Kind { Name, Kana, Address, Biko, Memo, Free, MemoWindow, Duplicate };

// Customer 1 holds the typed text literally; customers 2 and up hold what a wildcard (or a
// misread escape character) would let the text match.
const qint64 kLiteral = 1;

void store(Kind kind, qint64 custNo, const QString &value)
{
    QVariantMap c {{"CustType", 0}, {"CustClass", 0}, {"CompName_Kanji", u("無関係")}, {"Todo", u("東京都")}};
    switch (kind) {
    case Kind::Name:
    case Kind::Duplicate:
        c.insert("CompName_Kanji", value);
        break;
    case Kind::Kana:
        c.insert("CompName_Kana", value);
        break;
    case Kind::Address:
        c.insert("addr2", value);
        break;
    case Kind::Biko:
        c.insert("biko", value);
        break;
    case Kind::Free:
        c.insert("GyoSho", value);
        break;
    case Kind::Memo:
    case Kind::MemoWindow:
        addMemo(custNo, custNo, value);
        break;
    }
    addCustomer(custNo, c);
}

QList<qint64> dialogHits(const SearchConditions &c, SearchTarget target)
{
    const BoundSql sql = SearchSql::select(SearchSql::tail(c, target), target);
    QList<qint64> out;
    for (const RowView &r : db().select(sql))
        out << r.value(0).toLongLong();
    return out;
}

// The customers the search for `typed` finds; the statements never hold the typed text.
QList<qint64> found(Kind kind, const QString &typed)
{
    if (kind == Kind::MemoWindow) {
        QList<qint64> out;
        for (const search::MemoHit &h : search::MemoSearch::find(SearchSql::words(typed), true))
            out << h.custNo.toLongLong();
        std::sort(out.begin(), out.end());
        return out;
    }
    if (kind == Kind::Duplicate) {
        const BoundSql cond = customer::duplicateCondition(typed, QString(), std::nullopt);
        if (cond.sql.contains(typed))
            return {-1};
        QList<qint64> out;
        for (const customer::DuplicateRow &r : customer::duplicateRows(customer::duplicateListSql(cond)))
            out << r.custNo;
        std::sort(out.begin(), out.end());
        if (customer::countRows(customer::duplicateCountSql(cond)) != out.size())
            return {-2};
        return out;
    }
    SearchConditions c;
    switch (kind) {
    case Kind::Name:
    case Kind::Kana:
        c.ticked[CondName] = true;
        c.name = typed;
        break;
    case Kind::Address:
        c.ticked[CondAddress] = true;
        c.todo = u("東京都");
        c.addr = typed;
        break;
    case Kind::Biko:
        c.ticked[CondBiko] = true;
        c.biko = typed;
        break;
    case Kind::Memo:
        c.ticked[CondMemo] = true;
        c.memo = typed;
        break;
    case Kind::Free:
        c.ticked[CondFree] = true;
        c.free = typed;
        break;
    default:
        break;
    }
    if (SearchSql::tail(c, SearchTarget::Workbench).sql.contains(typed))
        return {-1};
    const QList<qint64> main = dialogHits(c, SearchTarget::CustomerMain);
    if (dialogHits(c, SearchTarget::Workbench) != main)
        return {-3};
    return main;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestLiteralSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<FixtureDb> m_db;

private slots:
    void initTestCase()
    {
        initKanjiTable();
        m_db = std::make_unique<FixtureDb>();
    }
    void cleanupTestCase() { m_db.reset(); }
    void cleanup()
    {
        db().exec(BoundSql("DELETE FROM T_MEMO"));
        db().exec(BoundSql("DELETE FROM T_CUST_MAIN"));
    }

    void typedTextIsLiteral_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("stored"); // the first holds the text, the others must not match

        // The characters and what each would wrongly match. Every stored value starts with the
        // typed text, so the prefix conditions (free item, duplicate check) find it as well.
        struct Case
        {
            const char *name;
            QString typed;
            QStringList stored;
        };
        const QList<Case> cases = {
            {"%", u("100%"), {u("100%円"), u("1000円"), u("100")}},
            {"_", u("C_D"), {u("C_D社"), u("CxD社"), u("C")}},
            {"escape !", u("E!_F"), {u("E!_F社"), u("E!xF社"), u("E_F社")}},
            {"escape !!", u("G!!%"), {u("G!!%社"), u("G!!x社"), u("G!x社")}},
        };
        const struct
        {
            Kind kind;
            const char *name;
        } kinds[] = {{Kind::Name, "名前・会社名"}, {Kind::Kana, "名前 (kana)"}, {Kind::Address, "住所"},
            {Kind::Biko, "備考"}, {Kind::Memo, "メモ内容"}, {Kind::Free, "フリー項目"},
            {Kind::MemoWindow, "メモ検索"}, {Kind::Duplicate, "重複確認"}};
        for (const auto &k : kinds)
            for (const Case &c : cases)
                QTest::addRow("%s × %s", k.name, c.name) << k.kind << c.typed << c.stored;

        // The variants of a name still match; the "_" beside them stays literal.
        const QStringList variants {u("高C_D商事"), u("高CxD商事"), u("髙CxD商事")};
        QTest::newRow("名前・会社名 × variant and _") << Kind::Name << u("髙C_D") << variants;
        QTest::newRow("重複確認 × variant and _") << Kind::Duplicate << u("髙C_D") << variants;
        // The kana alternative narrows what was typed first: a wide "％" is a "%" there.
        QTest::newRow("名前 (kana) × wide ％")
            << Kind::Kana << u("５０％") << QStringList {u("50%ｵﾌ"), u("500ｵﾌ")};
    }
    void typedTextIsLiteral()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, typed);
        QFETCH(QStringList, stored);
        for (int i = 0; i < stored.size(); ++i)
            store(kind, kLiteral + i, stored.at(i));
        QCOMPARE(found(kind, typed), QList<qint64> {kLiteral});
    }
};

TOLVA_TEST_MAIN(TestLiteralSearch)
#include "tst_literalsearch.moc"
