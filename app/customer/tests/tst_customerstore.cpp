/*
 * Tests the customer store functions against a fresh fixture database: reading and rewriting a
 * customer row, adding customers and memos through the number counter tables, the lock columns
 * shared across PCs, duplicate search, output history, result statements and postal look-up. Each
 * test opens its own FixtureDb, seeds rows with insertCustomer or insertRow, calls the store, then
 * reads single cells back to check both values and NULLs. Some tests open a second connection on
 * the same file (OtherPc) to play another PC holding locks or a write transaction. Writes that
 * stamp a time all take kNow, so the stamped columns can be compared as fixed text.
 */
#include "CustomerFixture.h"
#include "common/AppGlobals.h"
#include "common/DbError.h"
#include "common/ZipLookup.h"
#include "customer/CustomerRules.h"
#include "customer/CustomerStore.h"
#include "namematch/KanjiTbl.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

using namespace tolva;
using namespace tolva::customer;
using namespace tolva::customer::test;

class TestCustomerStore : public QObject
{
    Q_OBJECT
private:
    // Passed to every write below; its stored text form is "2026/04/01 09:30:15", which the stamp
    // checks compare against.
    const QDateTime kNow {QDate(2026, 4, 1), QTime(9, 30, 15)};

    // Returns the raw QVariant so a test can tell a NULL column from an empty text one.
    static QVariant col(qint64 custNo, const char *column)
    {
        return cell(
            QStringLiteral("T_CUST_MAIN"), QString::fromLatin1(column), QStringLiteral("CustNo"), custNo);
    }

private slots:
    // Loaded once, before any test runs.
    void initTestCase() { initKanjiTable(); }

    void loadReadsEveryColumn()
    {
        tolva::test::FixtureDb fx;
        // Seeds a NULL sex and an email of blanks to check how reading converts them.
        insertCustomer(5, QStringLiteral("山田商店"),
            {{"CustType", 2}, {"sex", QVariant()}, {"MailNo_Flg", 2}, {"email", "   "}, {"Todo", "東京都"},
                {"addr1", "千代田区"}, {"birthday", "1990/02/03"}, {"NewDate", "2020/01/02 03:04:05"},
                {"Lock_ChagCD", 3}, {"Lock_Date", "2026/03/31 10:00:00"}});
        const auto row = loadCustomer(5);
        QVERIFY(row);
        QCOMPARE(row->custType, 2);
        QCOMPARE(row->sex, 0); // NULL reads as 0
        QCOMPARE(row->mailNoFlg, 2);
        // The blanks come back as they are: reading does not trim.
        QCOMPARE(row->email, QStringLiteral("   "));
        QCOMPARE(row->lockChagCD, 3);
        QCOMPARE(row->lockDate, QStringLiteral("2026/03/31 10:00:00"));
        // A customer number with no row gives an empty result.
        QVERIFY(!loadCustomer(6));
    }

    void addAndEditStoreTheRow()
    {
        tolva::test::ScopedServices services;
        tolva::test::FixtureDb fx;
        // The seeded row has columns an edit must keep (NewDate, CSV_*, ido), columns it must
        // clear (lock, Scoop_Date) and one it must overwrite (Last_Chag 9).
        insertCustomer(5, QStringLiteral("旧名"),
            {{"NewDate", "2020/01/02 03:04:05"}, {"CSV_Date", "2021/05/06 07:08:09"},
                {"CSV_FileName", "a.csv"}, {"ido", "35.1"}, {"keido", "139.2"}, {"Lock_ChagCD", 1},
                {"Lock_Date", "2026/03/31 10:00:00"}, {"Scoop_Date", "2026/03/30 10:00:00"},
                {"Last_Chag", 9}});
        CustomerEntry e;
        e.kanji = QStringLiteral("新名");
        e.todo = QString();
        e.tel1 = QStringLiteral("03-1111-2222");

        setCustLock(5, kNow, QStringLiteral("1")); // the edit takes the lock over
        // Saved only when the lock is held by the same staff code that saves.
        QCOMPARE(replaceCustomer(5, e, *loadCustomer(5), kNow, QStringLiteral("1")), ReplaceOutcome::Saved);
        QCOMPARE(col(5, "CompName_Kanji").toString(), QStringLiteral("新名"));
        QCOMPARE(col(5, "NewDate").toString(), QStringLiteral("2020/01/02 03:04:05"));
        QCOMPARE(col(5, "CSV_Date").toString(), QStringLiteral("2021/05/06 07:08:09"));
        QCOMPARE(col(5, "CSV_FileName").toString(), QStringLiteral("a.csv"));
        QCOMPARE(col(5, "ido").toString(), QStringLiteral("35.1"));
        // A save stamps LastUpdate with kNow and sets Last_Chag to the saving staff code, 9
        // becoming 1.
        QCOMPARE(col(5, "LastUpdate").toString(), QStringLiteral("2026/04/01 09:30:15"));
        QCOMPARE(col(5, "Last_Chag").toLongLong(), 1);
        // A saved edit frees the lock and clears Scoop_Date.
        QVERIFY(col(5, "Lock_Date").isNull());
        QVERIFY(col(5, "Lock_ChagCD").isNull());
        QVERIFY(col(5, "Scoop_Date").isNull());
        QCOMPARE(col(5, "Todo").toString(), QString()); // the empty item: empty text
        QVERIFY(!col(5, "Todo").isNull());
        QVERIFY(col(5, "addr1").isNull()); // no selection: NULL
        QVERIFY(!col(5, "CompName_Kana").isNull()); // an empty box stores an empty text
        // The _SR column holds the phone digits only: "03-1111-2222" becomes "0311112222", the
        // form the duplicate search matches.
        QCOMPARE(col(5, "tel1_SR").toString(), QStringLiteral("0311112222"));

        // Adding the same entry gets a new number with NewDate set to kNow and no CSV or position
        // columns.
        const auto added = addCustomer(e, kNow, QStringLiteral("1"));
        QVERIFY(added);
        QVERIFY(*added != 5);
        QCOMPARE(col(*added, "NewDate").toString(), QStringLiteral("2026/04/01 09:30:15"));
        QVERIFY(col(*added, "CSV_Date").isNull());
        QVERIFY(col(*added, "ido").isNull());
        QCOMPARE(count(QStringLiteral("T_CUST_MAIN")), 2);
    }

    void counterFailureWritesNothing()
    {
        tolva::test::ScopedServices services;
        tolva::test::FixtureDb fx;
        // A set LockFlg makes the counter look taken, so fetching a number fails.
        db().exec(BoundSql("UPDATE T_MAX_CustNo SET LockFlg = 1"));
        CustomerEntry e;
        e.kanji = QStringLiteral("名");
        // The failed fetch gives an empty result and inserts no row.
        QVERIFY(!addCustomer(e, kNow, QStringLiteral("1")));
        QCOMPARE(count(QStringLiteral("T_CUST_MAIN")), 0);
        // The stuck flag is cleared, so the next save gets a number.
        QCOMPARE(db().scalar(BoundSql("SELECT LockFlg FROM T_MAX_CustNo")).toInt(), 0);
        QVERIFY(addCustomer(e, kNow, QStringLiteral("1")));
    }

    // The counter may hand out again a number taken but never saved; taking it inside the
    // INSERT's write transaction keeps another PC from getting it before the row exists.
    void twoPcsNeverShareANumber()
    {
        tolva::test::ScopedServices services;
        tolva::test::FixtureDb fx;
        insertCustomer(5, QStringLiteral("既存"));
        // The counter starts at 10, but the other PC rewrites it to 6, so after its commit our add
        // gets 6 + 1 = 7.
        db().exec(BoundSql("UPDATE T_MAX_CustNo SET CustNo_MAX = 10"));
        // A 100 ms busy timeout makes our blocked write give up quickly instead of hanging the
        // test.
        db().exec(BoundSql("PRAGMA busy_timeout = 100"));
        OtherPc other(fx.path());
        // The other PC is half-way through its own add: number 6 taken, row written, not committed.
        QVERIFY(other.exec("BEGIN IMMEDIATE"));
        QVERIFY(other.exec("UPDATE T_MAX_CustNo SET CustNo_MAX = 6"));
        QVERIFY(other.exec("INSERT INTO T_CUST_MAIN (CustNo, CompName_Kanji) VALUES (6, 'B')"));
        CustomerEntry e;
        e.kanji = QStringLiteral("A");
        // Our add waits for the write lock and fails without writing anything.
        bool failed = false;
        // A blocked add may report failure either as an empty result or as a thrown DbError; both
        // count.
        try {
            failed = !addCustomer(e, kNow, QStringLiteral("1"));
        } catch (const DbError &) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(other.exec("COMMIT"));
        const auto n = addCustomer(e, kNow, QStringLiteral("1"));
        QVERIFY(n);
        QCOMPARE(*n, 7);
        // Three distinct numbers, 5, 6 and 7, so no number was handed out twice.
        QCOMPARE(db().scalar(BoundSql("SELECT COUNT(DISTINCT CustNo) FROM T_CUST_MAIN")).toInt(), 3);
    }

    void locksAcrossPcs()
    {
        tolva::test::FixtureDb fx;
        insertCustomer(5, QStringLiteral("A"));
        insertCustomer(6, QStringLiteral("B"));
        insertCustomer(7, QStringLiteral("C"));
        OtherPc other(fx.path());
        // Setting a lock writes kNow into Lock_Date and the staff code into Lock_ChagCD.
        setCustLock(5, kNow, QStringLiteral("3"));
        QCOMPARE(col(5, "Lock_Date").toString(), QStringLiteral("2026/04/01 09:30:15"));
        QCOMPARE(col(5, "Lock_ChagCD").toLongLong(), 3);
        // The other connection writes locks directly: customer 6 under the same code 3, customer 7
        // under code 4.
        QVERIFY(other.exec(
            "UPDATE T_CUST_MAIN SET Lock_Date = '2026/04/01 10:00:00', Lock_ChagCD = 3 WHERE CustNo = 6"));
        QVERIFY(other.exec(
            "UPDATE T_CUST_MAIN SET Lock_Date = '2026/04/01 10:00:00', Lock_ChagCD = 4 WHERE CustNo = 7"));
        // A release leaves another holder's lock alone.
        clearCustLock(5, QStringLiteral("1"));
        // A release by code 1 leaves code 3's lock in place.
        QCOMPARE(col(5, "Lock_ChagCD").toLongLong(), 3);
        clearCustLock(5, QStringLiteral("3"));
        QVERIFY(col(5, "Lock_Date").isNull());
        QVERIFY(col(5, "Lock_ChagCD").isNull());
        // Taking the lock: free or one this program took succeeds; another holder is reported,
        // also the same staff code on another PC.
        QVERIFY(takeCustLock(5, kNow, QStringLiteral("3")).taken);
        // Taking again a lock this program already holds succeeds.
        QVERIFY(takeCustLock(5, kNow, QStringLiteral("3")).taken);
        // Customer 6 carries code 3 too, but this program did not set it, so it is reported as
        // held and the row is left unchanged.
        const LockAttempt sameCode = takeCustLock(6, kNow, QStringLiteral("3"));
        QVERIFY(!sameCode.taken);
        QCOMPARE(sameCode.lock.holder, 3);
        QCOMPARE(sameCode.lock.lockDate, QStringLiteral("2026/04/01 10:00:00"));
        QCOMPARE(col(6, "Lock_Date").toString(), QStringLiteral("2026/04/01 10:00:00"));
        const LockAttempt held = takeCustLock(7, kNow, QStringLiteral("3"));
        QVERIFY(!held.taken);
        QVERIFY(held.lock.exists);
        QCOMPARE(held.lock.holder, 4);
        QCOMPARE(held.lock.lockDate, QStringLiteral("2026/04/01 10:00:00"));
        QCOMPARE(col(7, "Lock_ChagCD").toLongLong(), 4);
        // An unknown customer number is not taken and reports no lock at all.
        QVERIFY(!takeCustLock(99, kNow, QStringLiteral("3")).lock.exists);
        // Only the locks this program took go: the same code's on another PC stays.
        clearMyCustLocks(QStringLiteral("3"));
        QVERIFY(col(5, "Lock_ChagCD").isNull());
        QCOMPARE(col(6, "Lock_ChagCD").toLongLong(), 3);
        QCOMPARE(col(7, "Lock_ChagCD").toLongLong(), 4);
    }

    void duplicates()
    {
        tolva::test::FixtureDb fx;
        // Row 1 uses a variant kanji with the phone in tel1_SR, row 2 the plain name with it in
        // tel2_SR, row 3 has 新 before the name, row 4 another phone, and row 5 is deleted.
        insertCustomer(1, QStringLiteral("髙橋商事"), {{"tel1_SR", "0311112222"}});
        insertCustomer(2, QStringLiteral("高橋商事"), {{"tel2_SR", "0311112222"}});
        insertCustomer(3, QStringLiteral("新高橋商事"), {{"tel1_SR", "0311112222"}});
        insertCustomer(4, QStringLiteral("高橋商事"), {{"tel1_SR", "0399999999"}});
        insertCustomer(5, QStringLiteral("高橋商事"), {{"DelDate", "2026/01/01 00:00:00"}});
        // Sorts the numbers so the checks do not depend on the statement's row order.
        auto ids = [](const BoundSql &cond) {
            QList<qint64> out;
            for (const DuplicateRow &r : duplicateRows(duplicateListSql(cond)))
                out << r.custNo;
            std::sort(out.begin(), out.end());
            return out;
        };
        const BoundSql byName = duplicateCondition(QStringLiteral("高橋"), QString(), std::nullopt);
        // Rows 1, 2 and 4 match the name; row 3 (新 before 高橋) and deleted row 5 do not.
        QCOMPARE(ids(byName), (QList<qint64> {1, 2, 4}));
        // The count statement built from the same condition agrees with the list: 3.
        QCOMPARE(countRows(duplicateCountSql(byName)), 3);
        const BoundSql withPhone
            = duplicateCondition(QStringLiteral("高橋"), QStringLiteral("03-1111-2222"), std::nullopt);
        // A phone narrows the match to rows holding its digits in tel1_SR or tel2_SR, which drops
        // row 4.
        QCOMPARE(ids(withPhone), (QList<qint64> {1, 2}));
        const BoundSql editing
            = duplicateCondition(QStringLiteral("高橋"), QStringLiteral("03-1111-2222"), qint64(2));
        // The third argument leaves out the customer being edited, number 2.
        QCOMPARE(ids(editing), (QList<qint64> {1}));
        // An empty condition lists nothing.
        QVERIFY(duplicateRows(BoundSql()).isEmpty());
    }

    void memos()
    {
        tolva::test::ScopedServices services;
        tolva::test::FixtureDb fx;
        insertCustomer(5, QStringLiteral("A"));
        // An older memo with no Memo_Date, which the list should still return.
        insertRow(QStringLiteral("T_MEMO"),
            {{"MEMO_KnrNo", 100}, {"CustNo", 5}, {"ST_MEMO", "old"}, {"NewDate", "2020/01/01 00:00:00"}});
        const auto k = addMemo(
            5, QStringLiteral("新しい"), QStringLiteral("2024/03/03 09:05"), kNow, QStringLiteral("1"));
        QVERIFY(k);
        QList<MemoRow> rows = liveMemos(5);
        QCOMPARE(rows.size(), 2);
        // The new memo comes first in the list.
        QCOMPARE(rows.at(0).knrNo, *k);
        QCOMPARE(rows.at(0).memoDate, QStringLiteral("2024/03/03 09:05"));
        // A NULL Memo_Date reads as empty text.
        QCOMPARE(rows.at(1).memoDate, QString()); // NULL date
        QCOMPARE(
            cell("T_MEMO", "NewDate", "MEMO_KnrNo", *k).toString(), QStringLiteral("2026/04/01 09:30:15"));
        // Updating rewrites the text but keeps the memo's original NewDate.
        QCOMPARE(updateMemo(rows.at(1), QStringLiteral("changed"), QStringLiteral("2024/01/01 00:00"), kNow,
                     QStringLiteral("1")),
            RowUpdate::Saved);
        QCOMPARE(cell("T_MEMO", "ST_MEMO", "MEMO_KnrNo", 100).toString(), QStringLiteral("changed"));
        QCOMPARE(
            cell("T_MEMO", "NewDate", "MEMO_KnrNo", 100).toString(), QStringLiteral("2020/01/01 00:00:00"));
        // Deleting is soft: DelDate is stamped, the row stays, and liveMemos no longer returns it.
        deleteMemo(100, kNow, QStringLiteral("1"));
        QCOMPARE(
            cell("T_MEMO", "DelDate", "MEMO_KnrNo", 100).toString(), QStringLiteral("2026/04/01 09:30:15"));
        QCOMPARE(liveMemos(5).size(), 1);

        // With the memo counter flagged, addMemo fails and the table still holds just the two
        // earlier rows.
        db().exec(BoundSql("UPDATE T_MAX_MEMO_KnrNo SET LockFlg = 1"));
        QVERIFY(
            !addMemo(5, QStringLiteral("x"), QStringLiteral("2024/03/03 09:05"), kNow, QStringLiteral("1")));
        QCOMPARE(count(QStringLiteral("T_MEMO")), 2);
    }

    void historyAndFlags()
    {
        tolva::test::FixtureDb fx;
        insertCustomer(5, QStringLiteral("A"));
        // One DM row for customer 5; the mail row belongs to customer 6, so 5 has no mail history.
        insertRow(QStringLiteral("T_DM_R"),
            {{"CustNo", 5}, {"DMNo", 42}, {"DMPrtTitle", "春"}, {"DMPrtDate", "2026/03/01 10:00:00"},
                {"DMChagCD", 3}});
        insertRow(QStringLiteral("T_MAIL_R"), {{"CustNo", 6}, {"MAIL_Send_Title", "x"}});
        QVERIFY(hasHistory(HistoryKind::DM, 5));
        QVERIFY(!hasHistory(HistoryKind::Mail, 5));
        QVERIFY(!hasHistory(HistoryKind::Fax, 5));
        // Kind 1 reads the DM rows; the row's number comes from DMNo (42).
        const QList<HistoryRow> dm = historyRows(1, 5);
        QCOMPARE(dm.size(), 1);
        QCOMPARE(dm.at(0).no, 42);
        QCOMPARE(dm.at(0).date, QStringLiteral("2026/03/01 10:00:00"));
        QCOMPARE(historyRows(7, 5).size(), 0); // another kind reads the FAX rows
    }

    void resultStatements()
    {
        tolva::test::FixtureDb fx;
        insertCustomer(5, QStringLiteral("A"), {{"CompName_Kana", "ｴｰ"}});
        insertCustomer(6, QStringLiteral("B"), {{"DelDate", "2026/01/01 00:00:00"}});
        QCOMPARE(resultRows(oneCustSql(5)).count(), 1);
        // The kana column is returned under the name CompName_Kana1.
        QCOMPARE(resultRows(oneCustSql(5)).text(0, QStringLiteral("CompName_Kana1")), QStringLiteral("ｴｰ"));
        // The deleted customer 6 is not returned by oneCustSql.
        QCOMPARE(resultRows(oneCustSql(6)).count(), 0);
        // newCustSql still finds customer 5.
        QCOMPARE(resultRows(newCustSql(5)).count(), 1);
        // The customer number is bound as a 64-bit integer.
        QCOMPARE(oneCustSql(5).values.at(0).typeId(), QMetaType::LongLong);
    }

    void zipLookup()
    {
        tolva::test::FixtureDb fx;
        insertRow(QStringLiteral("M_ZipCode"),
            {{"PostNo", "1000001"}, {"Todofuken", "東京都"}, {"Shicho", "千代田区"},
                {"Choumei", "ﾁﾖﾀﾞ1ﾁｮｳﾒ（次のビルを除く）"}});
        // A hyphen is removed and a trailing blank dropped; six or eight characters give empty
        // text.
        QCOMPARE(zipLookupCode(QStringLiteral("100-0001")), QStringLiteral("1000001"));
        QCOMPARE(zipLookupCode(QStringLiteral("1000001 ")), QStringLiteral("1000001"));
        QCOMPARE(zipLookupCode(QStringLiteral("100001")), QString());
        QCOMPARE(zipLookupCode(QStringLiteral("10000011")), QString());
        const auto a = findZipAddress(QStringLiteral("1000001"));
        QVERIFY(a);
        QCOMPARE(a->shicho, QStringLiteral("千代田区"));
        // The town text is turned from half-width kana and digits into full-width, and the
        // bracketed note is dropped.
        QCOMPARE(zipTownText(a->choumei), QStringLiteral("チヨダ１チョウメ"));
        // This phrase gives empty text, so it never goes into an address box.
        QCOMPARE(zipTownText(QStringLiteral("以下に掲載がない場合")), QString());
        QVERIFY(!findZipAddress(QStringLiteral("9999999")));
    }
};

TOLVA_TEST_MAIN(TestCustomerStore)
#include "tst_customerstore.moc"
