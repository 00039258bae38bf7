/*
 * Checks the customer search SQL against a small fixture database of six customers and eight
 * memos. Each data row of `conditionHits` ticks one or more conditions through `tick`, then `hits`
 * runs the generated select and the row count from `SearchSql::count` is compared with it.
 * `refusals` and `numberMustBeDigits` cover input that `check` refuses or that `tail` rejects by
 * throwing. Other tests cover the decoded Workbench columns, the summary labels, the large-result
 * question and the overall customer counts. Every test shares the fixture built once in
 * `initTestCase`; `questionAbove5000` points the global database at a second fixture and restores
 * it afterwards, so `counts` still sees the six customers.
 */
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "customer/SearchSql.h"
#include "customer/tests/CustomerRows.h"
#include "namematch/KanjiTbl.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/TestMain.h"
#include "ui/DbBoxes.h"

#include <functional>
#include <memory>

using namespace tolva;
using namespace tolva::test;

using Setup = std::function<void(SearchConditions &)>;
// Both declarations let QTest data columns carry a setup callback and a target value.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(SearchTarget)

namespace {

// The Japanese literals in this file are UTF-8 bytes, so each one goes through `fromUtf8` rather
// than the default narrow-string conversion.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Customers chosen around the conditions: NULLs, stored "’", wildcard characters, blanks,
// deleted rows and memos, variant kanji.
void fillCustomers()
{
    // Customer 1 is a live customer with a kana name containing a blank and a street in addr3 with
    // no addr2. Its remarks hold two words and its free item is "ABC123". Mail, fax and DM are all
    // allowed, and it has a non-empty fax number.
    addCustomer(1,
        {{"CustType", 0}, {"CustClass", 0}, {"CompName_Kanji", u("山田商店")},
            {"CompName_Kana", u("ﾔﾏﾀﾞ ｼｮｳﾃﾝ")}, {"Todo", u("東京都")}, {"addr1", u("千代田区")},
            {"addr3", u("丸の内ビル")}, {"tel1_SR", "0312345678"}, {"biko", u("赤 青")}, {"GyoSho", "ABC123"},
            {"GyoDai", u("小売業")}, {"email", "a@example.jp"}, {"MailNo_Flg", 0}, {"fax", "03-1111"},
            {"FAXNo_Flg", 0}, {"DMNo_Flg", 0}, {"NewDate", "2026/03/01 10:00:00"}, {"sex", 2}});
    // Customer 2 is the only prospect (CustType 1). Its name stores a typographic apostrophe,
    // tel1_SR is empty with the number in tel2_SR, DMNo_Flg is NULL and sex is 1.
    addCustomer(2,
        {{"CustType", 1}, {"CustClass", 1}, {"CompName_Kanji", u("O’Brien")}, {"CompName_Kana", u("ｵﾌﾞﾗｲｴﾝ")},
            {"Todo", u("大阪府")}, {"addr1", u("大阪市")}, {"addr2", u("梅田1-1")}, {"tel1_SR", ""},
            {"tel2_SR", "0661234567"}, {"biko", u("青")}, {"GyoSho", "XYZABC"}, {"fax", ""}, {"FAXNo_Flg", 0},
            {"NewDate", "2026/03/02 00:00:00"}, {"birthday", "1980/12/31"}, {"sex", 1}});
    // Customer 3 has a literal % in its name and its free item, and a typographic apostrophe in
    // addr2. Its two registration and memo times sit at the last second or minute of a day, and
    // its email is blanks only.
    addCustomer(3,
        {{"CustType", 0}, {"CustClass", 1}, {"CompName_Kanji", u("100%商事")}, {"Todo", u("東京都")},
            {"addr1", u("港区")}, {"addr2", u("芝公園’4")}, {"tel1_SR", "0399999999"}, {"biko", u("赤")},
            {"GyoSho", "A%B"}, {"email", "  "}, {"MailNo_Flg", 0}, {"fax", "06"}, {"FAXNo_Flg", 1},
            {"DMNo_Flg", 0}, {"NewDate", "2026/03/02 23:59:59"}, {"birthday", "1990/07/01"}});
    // Customer 4 has the same name and prefecture as customer 1 but carries a DelDate, so no
    // expected hit list and no count includes it.
    addCustomer(4,
        {{"CustType", 0}, {"CustClass", 0}, {"CompName_Kanji", u("山田商店")}, {"Todo", u("東京都")},
            {"DelDate", "2026/03/03 00:00:00"}, {"DMNo_Flg", 0}});
    // Customer 5's name contains a SQL-like fragment with a typographic quote. It is the one row
    // whose MailNo_Flg is 1.
    addCustomer(5,
        {{"CustType", 0}, {"CustClass", 0}, {"CompName_Kanji", u("x’);DELETE--")}, {"email", "b@example.jp"},
            {"MailNo_Flg", 1}, {"DMNo_Flg", 0}, {"birthday", "1985/07/31"}});
    // Customer 6 writes its name with a variant kanji, has an empty tel2_SR with tel1_SR left
    // NULL, and its only memo has NULL text.
    addCustomer(6,
        {{"CustType", 0}, {"CustClass", 0}, {"CompName_Kanji", u("渡邊会計")},
            {"CompName_Kana", u("ﾜﾀﾅﾍﾞｶｲｹｲ")}, {"tel2_SR", ""}, {"biko", u("緑")},
            {"birthday", "2000/01/01"}});

    // Memo 3 (customer 2) is deleted, so memo-word and memo-date searches must skip it. Customer
    // 3's two words sit in separate memos, which separates "all words in one memo" from "any
    // word".
    addMemo(1, 1, u("打合せ 見積"), {{"Memo_Date", "2026/03/05 10:00"}});
    addMemo(2, 1, u("請求"), {{"Memo_Date", "2026/03/07 10:00"}});
    addMemo(3, 2, u("見積"), {{"Memo_Date", "2026/03/06 09:00"}, {"DelDate", "2026/03/06 12:00:00"}});
    addMemo(4, 2, u("打合せ"), {{"Memo_Date", "2026/03/01 09:00"}});
    addMemo(5, 3, u("打合せ"), {{"Memo_Date", "2026/03/07 23:59"}});
    addMemo(6, 3, u("見積"), {{"Memo_Date", "2026/03/08 00:00"}});
    addMemo(7, 6, QVariant(), {{"Memo_Date", "2026/03/09 00:00"}});
    addMemo(8, 5, u("その他"), {{"Memo_Date", "2026/03/09 00:00"}});
}

// The select is run with the same tail that `count` later receives. Customer numbers are read from
// the `CustNo1` alias, and QCOMPARE on lists checks order, so every expected list also fixes the
// row order.
QList<qint64> hits(const SearchConditions &c, SearchTarget target)
{
    const RowSet rows = db().select(SearchSql::select(SearchSql::tail(c, target), target));
    QList<qint64> out;
    for (int i = 0; i < rows.count(); ++i)
        out << rows.value(i, QStringLiteral("CustNo1")).toLongLong();
    return out;
}

// Ticks condition i and then runs `more`, so conditions chain as tick(A, tick(B, f)); an empty
// `more` only ticks.
Setup tick(int i, Setup more = {})
{
    return [i, more](SearchConditions &c) {
        c.ticked[size_t(i)] = true;
        if (more)
            more(c);
    };
}

} // namespace

class TestSearchSql : public QObject
{
    Q_OBJECT

private:
    // This fixture lives for the whole test case. `questionAbove5000` reopens its path after
    // swapping in another database.
    std::unique_ptr<FixtureDb> m_db;

private slots:
    // The kanji table is loaded before any name search runs. The fixture must exist before
    // `fillCustomers` writes into it.
    void initTestCase()
    {
        initKanjiTable();
        m_db = std::make_unique<FixtureDb>();
        fillCustomers();
    }
    void cleanupTestCase() { m_db.reset(); }

    void conditionHits_data()
    {
        QTest::addColumn<SearchTarget>("target");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QList<qint64>>("expected");
        const auto main = SearchTarget::CustomerMain;
        const auto wb = SearchTarget::Workbench;
        using L = QList<qint64>;

        // Kind 0 is the default; customer 4 is also kind 0 but is deleted, leaving 1, 3, 5 and 6.
        QTest::newRow("kind customer") << main << tick(CondKubun) << L {1, 3, 5, 6};
        QTest::newRow("kind prospect") << main << tick(CondKubun, [](auto &c) { c.kubun = 1; }) << L {2};
        // Blanks around the number and its leading zeros are dropped, so " 003 " selects customer
        // 3.
        QTest::newRow("number") << main << tick(CondCustNo, [](auto &c) { c.custNo = " 003 "; }) << L {3};
        // Kind 0 and class 1 must both hold, which only customer 3 does.
        QTest::newRow("kind and class")
            << main << tick(CondKubun, tick(CondClass, [](auto &c) { c.custClass = 1; })) << L {3};
        // Hyphens are stripped and the digits must equal a stored number exactly.
        QTest::newRow("phone with hyphens")
            << main << tick(CondTel, [](auto &c) { c.tel = "03-1234-5678"; }) << L {1};
        // Full-width digits are normalised, and the second phone column is searched too.
        QTest::newRow("phone full width, second number")
            << main << tick(CondTel, [](auto &c) { c.tel = u("０６６１２３４５６７"); }) << L {2};
        // Only a whole number matches, so a fragment of customer 1's number finds nothing.
        QTest::newRow("phone part finds nothing")
            << main << tick(CondTel, [](auto &c) { c.tel = "1234"; }) << L {};
        // Without digits the empty number is compared: customers with an empty number, not NULL.
        QTest::newRow("phone of hyphens only finds empty numbers")
            << main << tick(CondTel, [](auto &c) { c.tel = "--"; }) << L {2, 6};
        // Every non-digit, full-width punctuation included, is dropped, leaving the empty number
        // that customers 2 and 6 store.
        QTest::newRow("phone pasted without digits")
            << wb << tick(CondTel, [](auto &c) { c.tel = u("電話：なし（ー）"); }) << L {2, 6};
        QTest::newRow("name") << main << tick(CondName, [](auto &c) { c.name = u("山田"); }) << L {1};
        // The blank inside the stored kana does not stop a typed prefix without a blank from
        // matching.
        QTest::newRow("name by kana without blank")
            << main << tick(CondName, [](auto &c) { c.name = u("ﾔﾏﾀﾞｼｮｳ"); }) << L {1};
        // Full-width katakana is matched against the half-width kana stored for customer 2.
        QTest::newRow("name by full-width kana")
            << main << tick(CondName, [](auto &c) { c.name = u("オブライ"); }) << L {2};
        QTest::newRow("name variant kanji")
            << main << tick(CondName, [](auto &c) { c.name = u("渡辺"); }) << L {6};
        // A typed straight quote matches the stored typographic apostrophe.
        QTest::newRow("name with quote")
            << main << tick(CondName, [](auto &c) { c.name = "O'Brien"; }) << L {2};
        // The fragment is searched as plain text and finds customer 5. Later rows still see every
        // customer, so nothing was executed.
        QTest::newRow("name SQL fragment is data")
            << main << tick(CondName, [](auto &c) { c.name = "');DELETE--"; }) << L {5};
        // Only customer 3 contains "%商事" as written.
        QTest::newRow("name typed % is literal")
            << main << tick(CondName, [](auto &c) { c.name = u("%商事"); }) << L {3};
        // With no address field filled, the ticked condition accepts every live customer,
        // including 5 and 6, which have no address.
        QTest::newRow("address nothing chosen") << main << tick(CondAddress) << L {1, 2, 3, 5, 6};
        QTest::newRow("prefecture") << main << tick(CondAddress, [](auto &c) { c.todo = u("東京都"); })
                                    << L {1, 3};
        QTest::newRow("prefecture and city") << main << tick(CondAddress, [](auto &c) {
            c.todo = u("東京都");
            c.shiku = u("千代田区");
        }) << L {1};
        // The street is found in addr3 even though addr2 is NULL.
        QTest::newRow("street in building, addr2 NULL") << main << tick(CondAddress, [](auto &c) {
            c.todo = u("東京都");
            c.addr = u("丸の内");
        }) << L {1};
        QTest::newRow("street with quote") << main << tick(CondAddress, [](auto &c) {
            c.todo = u("東京都");
            // A straight quote in the street matches the typographic one stored in customer 3's
            // addr2.
            c.addr = u("芝公園'4");
        }) << L {3};
        QTest::newRow("street SQL fragment") << main << tick(CondAddress, [](auto &c) {
            c.todo = u("東京都");
            c.addr = "' OR 1=1 --";
        }) << L {};
        QTest::newRow("industry") << main << tick(CondGyoDai, [](auto &c) { c.gyoDai = u("小売業"); })
                                  << L {1};
        // Both ends of the range are inclusive and the year is ignored: 07/01 (customer 3) and
        // 07/31 (customer 5).
        QTest::newRow("birthday July") << main << tick(CondBirthday, [](auto &c) {
            c.birthMonthFrom = "7", c.birthDayFrom = "1", c.birthMonthTo = "7", c.birthDayTo = "31";
        }) << L {3, 5};
        QTest::newRow("birthday one day") << main << tick(CondBirthday, [](auto &c) {
            c.birthMonthFrom = "12", c.birthDayFrom = "31", c.birthMonthTo = "12", c.birthDayTo = "31";
        }) << L {2};
        // With all words required, only customer 1 holds both 赤 and 青.
        QTest::newRow("remarks all words")
            << main << tick(CondBiko, [](auto &c) { c.biko = u("赤 青"); }) << L {1};
        QTest::newRow("remarks any word") << main << tick(CondBiko, [](auto &c) {
            c.biko = u("赤 青");
            c.bikoAllWords = false;
        }) << L {1, 2, 3};
        // A doubled blank gives the same hits as a single one, so the empty word between the
        // blanks does not match every row.
        QTest::newRow("remarks two blanks any word") << main << tick(CondBiko, [](auto &c) {
            c.biko = u("赤  青");
            c.bikoAllWords = false;
        }) << L {1, 2, 3};
        // A full-width blank also separates words, and the word order does not matter.
        QTest::newRow("remarks full-width blank")
            << main << tick(CondBiko, [](auto &c) { c.biko = u("青　赤"); }) << L {1};
        QTest::newRow("remarks SQL fragment")
            << main << tick(CondBiko, [](auto &c) { c.biko = "%' OR '1'='1"; }) << L {};
        QTest::newRow("memo all words in one memo")
            << main << tick(CondMemo, [](auto &c) { c.memo = u("打合せ 見積"); }) << L {1};
        QTest::newRow("memo any word, deleted memo ignored") << main << tick(CondMemo, [](auto &c) {
            c.memo = u("見積 請求");
            c.memoAllWords = false;
        }) << L {1, 3};
        // 請求 hits customer 1, and 打合せ hits customer 2 (memo 4) and customer 3 (memo 5).
        QTest::newRow("memo two blanks any word") << main << tick(CondMemo, [](auto &c) {
            c.memo = u("請求  打合せ");
            c.memoAllWords = false;
        }) << L {1, 2, 3};
        // One day covers 00:00:00 through 23:59:59, so customers 2 and 3 both match.
        QTest::newRow("registered one day")
            << main << tick(CondCustDate, [](auto &c) { c.custDateFrom = c.custDateTo = QDate(2026, 3, 2); })
            << L {2, 3};
        // Memo 5 at 23:59 on the day counts; memo 6 at 00:00 the next day does not.
        QTest::newRow("memo date one day")
            << main << tick(CondMemoDate, [](auto &c) { c.memoDateFrom = c.memoDateTo = QDate(2026, 3, 7); })
            << L {1, 3};
        QTest::newRow("memo date of a deleted memo only")
            << main << tick(CondMemoDate, [](auto &c) { c.memoDateFrom = c.memoDateTo = QDate(2026, 3, 6); })
            << L {};
        // The free item is matched as a prefix: "ABC123" hits, but "XYZABC" does not.
        QTest::newRow("free item prefix") << main << tick(CondFree, [](auto &c) { c.free = "ABC"; }) << L {1};
        // With % taken literally, "A%" hits "A%B" only, not "ABC123".
        QTest::newRow("free item typed % is literal")
            << main << tick(CondFree, [](auto &c) { c.free = "A%"; }) << L {3};
        QTest::newRow("free item quote") << main << tick(CondFree, [](auto &c) { c.free = "'"; }) << L {};
        // MailNo_Flg 0 passes (customers 1 and 3); customer 5's flag of 1 and the NULL flags fail.
        QTest::newRow("mail filter") << wb << tick(CondMail) << L {1, 3};
        // Customer 2 has a fax flag of 0 but an empty number, and customer 3 has flag 1, leaving
        // only customer 1.
        QTest::newRow("fax filter") << wb << tick(CondFax) << L {1};
        QTest::newRow("dm filter, NULL fails") << wb << tick(CondDm) << L {1, 3, 5};
        // For the customer window the DM filter adds nothing, so the result equals the kind search
        // alone.
        QTest::newRow("filters ignored for the customer window")
            << main << tick(CondKubun, tick(CondDm)) << L {1, 3, 5, 6};
    }

    // Every row must pass `check` first. The select then has to return exactly the expected
    // customers, and `count` the same number.
    void conditionHits()
    {
        QFETCH(SearchTarget, target);
        QFETCH(Setup, setup);
        QFETCH(QList<qint64>, expected);
        SearchConditions c;
        setup(c);
        QVERIFY(!SearchSql::check(c, target));
        QCOMPARE(hits(c, target), expected);
        QCOMPARE(SearchSql::count(SearchSql::tail(c, target)), qint64(expected.size()));
    }

    void refusals_data()
    {
        QTest::addColumn<SearchTarget>("target");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const auto main = SearchTarget::CustomerMain;
        const auto wb = SearchTarget::Workbench;

        // With nothing ticked, focus goes to the first condition checkbox.
        QTest::newRow("nothing") << main << Setup([](auto &) {})
                                 << u("検索条件が指定されていません。\r\n検索条件を指定してください。")
                                 << "Chk_SR_0";
        // A filter alone does not count as a condition in the customer window.
        QTest::newRow("only a filter in the customer window")
            << main << tick(CondMail) << u("検索条件が指定されていません。\r\n検索条件を指定してください。")
            << "Chk_SR_0";
        // Kind -1 means no kind option is chosen.
        QTest::newRow("kind without option") << wb << tick(CondKubun, [](auto &c) { c.kubun = -1; })
                                             << u("区分を正しく指定してください。") << "Opt_kubun_0";
        QTest::newRow("number blank") << main << tick(CondCustNo, [](auto &c) { c.custNo = "  "; })
                                      << u("顧客番号を指定してください。") << "Txt_SRno";
        QTest::newRow("name of half-width blanks") << main << tick(CondName, [](auto &c) { c.name = "   "; })
                                                   << u("名前・会社名を指定してください。") << "Txt_SRcomp";
        QTest::newRow("name of full-width blanks")
            << main << tick(CondName, [](auto &c) { c.name = u("　 　"); })
            << u("名前・会社名を指定してください。") << "Txt_SRcomp";
        // A street alone is refused, and focus goes to the prefecture box.
        QTest::newRow("street without prefecture or city")
            << main << tick(CondAddress, [](auto &c) { c.addr = u("丸の内"); })
            << u("住所を正しく指定してください。") << "cbo_SRTodo";
        QTest::newRow("no industry") << main << tick(CondGyoDai) << u("業種を指定してください。")
                                     << "cbo_SRGyoDai";
        // The from-date is later than the to-date because the range crosses the year end, and this
        // is refused.
        QTest::newRow("birthday over the year end") << main << tick(CondBirthday, [](auto &c) {
            c.birthMonthFrom = "12", c.birthDayFrom = "1", c.birthMonthTo = "1", c.birthDayTo = "31";
        }) << u("誕生日を正しく指定してください。") << "Cbo_SR_Birth_M_St";
        QTest::newRow("remarks of full-width blanks")
            << main << tick(CondBiko, [](auto &c) { c.biko = u("　"); }) << u("備考を指定してください。")
            << "Txt_SRBiko";
        QTest::newRow("memo empty") << main << tick(CondMemo) << u("メモ内容を指定してください。")
                                    << "Txt_SRMemo";
        QTest::newRow("registration dates reversed")
            << main
            << tick(CondCustDate,
                   [](auto &c) {
                       c.custDateFrom = QDate(2026, 3, 2);
                       c.custDateTo = QDate(2026, 3, 1);
                   })
            << u("顧客登録日を正しく指定してください。") << "DTP_SRCustA";
        QTest::newRow("memo dates reversed") << main
                                             << tick(CondMemoDate,
                                                    [](auto &c) {
                                                        c.memoDateFrom = QDate(2026, 3, 2);
                                                        c.memoDateTo = QDate(2026, 3, 1);
                                                    })
                                             << u("メモ登録日を正しく指定してください。") << "DTP_SRMemoA";
        // The message is built from the free item's caption.
        QTest::newRow("free item names its caption")
            << main << tick(CondFree, [](auto &c) { c.freeCaption = u("紹介者"); })
            << u("紹介者を指定してください。") << "Txt_SRFree";
        QTest::newRow("phone of blanks") << wb << tick(CondTel, [](auto &c) { c.tel = "   "; })
                                         << u("電話番号を指定してください。") << "Txt_SRtel";
        // The phone condition is checked before the industry one, so its message is the one shown.
        QTest::newRow("first failing condition wins")
            << main << tick(CondTel, tick(CondGyoDai)) << u("電話番号を指定してください。") << "Txt_SRtel";
    }

    void refusals()
    {
        QFETCH(SearchTarget, target);
        QFETCH(Setup, setup);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        SearchConditions c;
        // Valid dates and a valid March birthday range are filled in first, so only the row's
        // setup can cause the refusal.
        c.custDateFrom = c.custDateTo = c.memoDateFrom = c.memoDateTo = QDate(2026, 3, 1);
        c.birthMonthFrom = c.birthMonthTo = "3";
        c.birthDayFrom = "1";
        c.birthDayTo = "31";
        setup(c);
        const auto refusal = SearchSql::check(c, target);
        QVERIFY(refusal);
        QCOMPARE(refusal->message, message);
        QCOMPARE(refusal->focus, focus);
    }

    void numberMustBeDigits_data()
    {
        QTest::addColumn<QString>("number");
        QTest::newRow("letters") << "12a";
        QTest::newRow("full-width digits") << u("１２");
        QTest::newRow("sign") << "-1";
        QTest::newRow("statement") << "1 OR 1=1";
        QTest::newRow("too long") << "999999999999999999999";
    }

    // `check` lets these numbers through because they are not blank. `tail` then throws instead of
    // building SQL; the 21-digit case does not fit in a qint64.
    void numberMustBeDigits()
    {
        QFETCH(QString, number);
        SearchConditions c;
        c.ticked[CondCustNo] = true;
        c.custNo = number;
        QVERIFY(!SearchSql::check(c, SearchTarget::CustomerMain));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SearchSql::tail(c, SearchTarget::CustomerMain));
    }

    // The Workbench select returns 25 columns, each aliased with a trailing "1", in a fixed order.
    // Customers 1, 2 and 6 each have different NULL columns.
    void workbenchColumns()
    {
        SearchConditions c;
        c.ticked[CondCustNo] = true;
        for (const char *no : {"1", "2", "6"}) {
            c.custNo = no;
            const RowSet rows = db().select(
                SearchSql::select(SearchSql::tail(c, SearchTarget::Workbench), SearchTarget::Workbench));
            QCOMPARE(rows.count(), 1);
            const RowView r = rows.row(0);
            QCOMPARE(r.count(), 25);
            const QStringList aliases {"CustNo1", "CustType1", "CustClass1", "CompName_Kana1",
                "CompName_Kanji1", "Post1", "Tanto1", "ZipCD1", "Todo1", "addr11", "addr21", "addr31",
                "tel11", "tel21", "email1", "fax1", "url1", "GyoDai1", "sex1", "birthday1", "MailNo_Flg1",
                "FAXNo_Flg1", "DMNo_Flg1", "biko1", "GyoSho1"};
            for (int i = 0; i < 25; ++i)
                QCOMPARE(r.fieldName(i), aliases.at(i));
        }
        c.custNo = "1";
        RowSet r = db().select(
            SearchSql::select(SearchSql::tail(c, SearchTarget::Workbench), SearchTarget::Workbench));
        // Decoded values for customer 1: kind 0 gives 顧客, class 0 gives 企業, sex 2 gives an empty
        // string, NULL birthday and addr2 give empty strings, and mail flag 0 gives ○.
        QCOMPARE(r.text(0, "CustType1"), u("顧客"));
        QCOMPARE(r.text(0, "CustClass1"), u("企業"));
        QCOMPARE(r.text(0, "sex1"), QString()); // sex 2
        QCOMPARE(r.text(0, "birthday1"), QString());
        QCOMPARE(r.text(0, "addr21"), QString());
        QCOMPARE(r.text(0, "MailNo_Flg1"), u("○"));
        c.custNo = "2";
        r = db().select(
            SearchSql::select(SearchSql::tail(c, SearchTarget::Workbench), SearchTarget::Workbench));
        // For customer 2, kind 1 gives 未顧客 and sex 1 gives 女.
        QCOMPARE(r.text(0, "CustType1"), u("未顧客"));
        QCOMPARE(r.text(0, "sex1"), u("女"));
        QCOMPARE(r.text(0, "DMNo_Flg1"), u("○")); // NULL opt-out shows as allowed
        QCOMPARE(r.text(0, "GyoDai1"), QString());
        c.custNo = "6";
        r = db().select(
            SearchSql::select(SearchSql::tail(c, SearchTarget::Workbench), SearchTarget::Workbench));
        // A NULL sex is shown as 男, unlike sex 2, which is shown as empty.
        QCOMPARE(r.text(0, "sex1"), u("男")); // NULL sex
        c.custNo = "5";
        r = db().select(
            SearchSql::select(SearchSql::tail(c, SearchTarget::Workbench), SearchTarget::Workbench));
        // A flag of 1 gives ×.
        QCOMPARE(r.text(0, "MailNo_Flg1"), u("×"));

        // The customer window select has only three columns.
        r = db().select(
            SearchSql::select(SearchSql::tail(c, SearchTarget::CustomerMain), SearchTarget::CustomerMain));
        QCOMPARE(r.row(0).count(), 3);
        QCOMPARE(r.row(0).fieldName(0), QStringLiteral("CustNo1"));
        QCOMPARE(r.row(0).fieldName(1), QStringLiteral("CompName_Kana1"));
        QCOMPARE(r.row(0).fieldName(2), QStringLiteral("CompName_Kanji1"));
    }

    // Summary labels are filled only for ticked conditions and come back trimmed. The registration
    // dates appear only once that condition is ticked, formatted yyyy/MM/dd, and the filter flags
    // are set only for the Workbench.
    void summary()
    {
        SearchConditions c;
        c.ticked[CondKubun] = c.ticked[CondBirthday] = c.ticked[CondMemo] = c.ticked[CondDm] = true;
        c.ticked[CondAddress] = true;
        c.todo = u("東京都");
        c.addr = u(" 丸の内 ");
        c.name = u("山田"); // not ticked: no label
        c.birthMonthFrom = "7", c.birthDayFrom = "1", c.birthMonthTo = "7", c.birthDayTo = "31";
        c.memo = u(" 見積 請求 ");
        c.memoAllWords = false;
        c.custDateFrom = QDate(2026, 1, 2);
        SearchSummary s = SearchSql::summary(c, SearchTarget::Workbench);
        QCOMPARE(s.kubun, u("顧客"));
        QCOMPARE(s.todo, u("東京都"));
        QCOMPARE(s.shiku, QString());
        QCOMPARE(s.addr, u("丸の内"));
        QCOMPARE(s.name, QString());
        QCOMPARE(QStringList({s.birthMonthFrom, s.birthDayFrom, s.birthMonthTo, s.birthDayTo}),
            QStringList({"7", "1", "7", "31"}));
        QCOMPARE(s.memo, u("見積 請求"));
        QCOMPARE(s.custDateFrom, QString());
        QVERIFY(s.dmOnly && !s.mailOnly && !s.faxOnly);
        QVERIFY(!SearchSql::summary(c, SearchTarget::CustomerMain).dmOnly);

        c.ticked[CondCustDate] = true;
        c.custDateTo = QDate(2026, 12, 31);
        s = SearchSql::summary(c, SearchTarget::CustomerMain);
        QCOMPARE(s.custDateFrom, QStringLiteral("2026/01/02"));
        QCOMPARE(s.custDateTo, QStringLiteral("2026/12/31"));
    }

    // A fresh fixture replaces the global database for this test. The guard restores the shared
    // fixture's path and reopens it on every exit, so `counts` still sees its rows.
    void questionAbove5000()
    {
        const auto restore = qScopeGuard([this] {
            globals().dbPath = m_db->path();
            db().open();
        });
        FixtureDb big;
        // All 5001 inserts go into one transaction that is committed once.
        Transaction t;
        for (int i = 1; i <= 5001; ++i)
            db().exec(
                BoundSql(QStringLiteral("INSERT INTO T_CUST_MAIN (CustNo, CustType) VALUES (?, 0)"), {i}));
        t.commit();
        SearchConditions c;
        c.ticked[CondKubun] = true;
        qint64 n = SearchSql::count(SearchSql::tail(c, SearchTarget::Workbench));
        QCOMPARE(n, qint64(5001));
        // The question is asked only above 5000 rows: 5001 asks, and after one delete 5000 does
        // not.
        QVERIFY(SearchSql::asksFirst(n));
        QCOMPARE(SearchSql::question(n, SearchTarget::Workbench),
            u("検索結果の件数が多いです。\r\n\r\n件数：5001件\r\n\r\n表示に時間がかかりますが、このまま表示し"
              "ますか？"));
        // The wording of the question differs by target window.
        QVERIFY(SearchSql::question(n, SearchTarget::CustomerMain)
                    .endsWith(u("\r\n\r\n結果表示に時間がかかります。継続してもよろしいですか？")));
        db().exec(BoundSql(QStringLiteral("DELETE FROM T_CUST_MAIN WHERE CustNo = 5001")));
        n = SearchSql::count(SearchSql::tail(c, SearchTarget::Workbench));
        QCOMPARE(n, qint64(5000));
        QVERIFY(!SearchSql::asksFirst(n));
    }

    // Deleted customer 4 is left out. Customers are kind 0 (1, 3, 5, 6), the prospect is customer
    // 2, companies are class 0 (1, 5, 6) and persons are class 1 (2, 3).
    void counts()
    {
        const CustomerCounts n = SearchSql::customerCounts();
        QCOMPARE(n.customers, qint64(4)); // 1, 3, 5, 6
        QCOMPARE(n.prospects, qint64(1));
        QCOMPARE(n.companies, qint64(3)); // 1, 5, 6
        QCOMPARE(n.persons, qint64(2));
    }
};

TOLVA_TEST_MAIN(TestSearchSql)
#include "tst_searchsql.moc"
