/*
 * Tests customer deletion and lock reading over a fixture database. Each customer gets rows in the
 * main table, the memo table and the history tables. The cases check what a deletion removes and
 * what it keeps, and that a failing statement undoes all of it. They also check how a lock's
 * holder is named from the staff table as it is at read time, and when a bulk deletion refuses
 * because a lock changed after the user was asked.
 */
#include "common/CustomerDelete.h"
#include "common/Database.h"
#include "common/DbError.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/OtherPc.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

using namespace tolva;

namespace {

// Counts one customer's rows in a table, deleted memos included.
int rowsOf(const QString &table, qint64 custNo)
{
    return db()
        .scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CustNo = ?").arg(table), {custNo}))
        .toInt();
}

// The tables that hold a customer's rows, as filled by addCustomer.
const QStringList kCustomerTables = {"T_CUST_MAIN", "T_MEMO", "T_DM_R", "T_FAX_R", "T_MAIL_R"};

// A customer with a memo (one live, one deleted) and one row in each history table.
void lockCustomer(qint64 custNo, qint64 holder, const char *date = "2026/04/01 09:00:00")
{
    // Marks the customer as held by staff code holder since the given date.
    db().exec(
        BoundSql(QStringLiteral("UPDATE T_CUST_MAIN SET Lock_ChagCD = ?, Lock_Date = ? WHERE CustNo = ?"),
            {holder, QString::fromLatin1(date), custNo}));
}

void addCustomer(qint64 custNo)
{
    const auto exec
        = [](const char *sql, const QVariantList &v) { db().exec(BoundSql(QString::fromUtf8(sql), v)); };
    exec("INSERT INTO T_CUST_MAIN (CustNo, CompName_Kanji) VALUES (?, ?)",
        {custNo, QStringLiteral("山田商事")});
    // Two memos per customer, numbered from the customer number; the second carries a deletion
    // date and must go as well.
    exec("INSERT INTO T_MEMO (MEMO_KnrNo, CustNo, ST_MEMO) VALUES (?, ?, 'a')", {custNo * 10, custNo});
    exec(
        "INSERT INTO T_MEMO (MEMO_KnrNo, CustNo, ST_MEMO, DelDate) VALUES (?, ?, 'b', '2026/01/01 00:00:00')",
        {custNo * 10 + 1, custNo});
    // Each history row refers to send or run number 1, which every customer shares.
    exec("INSERT INTO T_DM_R (CustNo, DMNo) VALUES (?, 1)", {custNo});
    exec("INSERT INTO T_FAX_R (CustNo, FAX_Send_D_No) VALUES (?, 1)", {custNo});
    exec("INSERT INTO T_MAIL_R (CustNo, MAIL_Send_D_No) VALUES (?, 1)", {custNo});
}

} // namespace

class TestCustomerDelete : public QObject
{
    Q_OBJECT

private slots:
    void removesTheCustomerWithMemosAndHistoryOnly()
    {
        test::ScopedServices s;
        test::FixtureDb fx;
        // One run row for each history table's number, so the test can show that a deletion leaves
        // them in place.
        db().exec(BoundSql(
            QStringLiteral("INSERT INTO T_MAIL_SEND_DATA (MAIL_Send_D_No, MailTitle) VALUES (1, 'run')")));
        db().exec(BoundSql(QStringLiteral("INSERT INTO T_DM_KANRI (DMNo, DMPrtTitle) VALUES (1, 'run')")));
        db().exec(BoundSql(
            QStringLiteral("INSERT INTO T_FAX_SEND_DATA (FAX_Send_D_No, FAXName) VALUES (1, 'run')")));
        addCustomer(1);
        addCustomer(2);
        addCustomer(3);
        // Customer 2 lies between the two deleted customers and must keep all its rows.
        deleteCustomers({1, 3});
        for (const QString &t : kCustomerTables) {
            QCOMPARE(rowsOf(t, 1), 0);
            QCOMPARE(rowsOf(t, 3), 0);
            QVERIFY(rowsOf(t, 2) > 0);
        }
        for (const char *run : {"T_MAIL_SEND_DATA", "T_DM_KANRI", "T_FAX_SEND_DATA"})
            QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(run))))
                         .toInt(),
                1);
        deleteCustomers({2});
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_CUST_MAIN"))).toInt(), 0);
    }

    void aFailingStatementRollsTheWholeDeletionBack()
    {
        test::ScopedServices s;
        test::FixtureDb fx;
        addCustomer(1);
        addCustomer(2);
        // The fourth statement of each customer fails.
        db().exec(BoundSql(QStringLiteral("DROP TABLE T_FAX_R")));
        // Customer 1's first three statements succeed before the failure, yet its rows remain
        // below, so the statements for all customers ran as one transaction.
        QVERIFY_THROWS_EXCEPTION(DbError, deleteCustomers({1, 2}));
        for (const QString &t :
            {QStringLiteral("T_CUST_MAIN"), QStringLiteral("T_MEMO"), QStringLiteral("T_DM_R")}) {
            QVERIFY(rowsOf(t, 1) > 0);
            QVERIFY(rowsOf(t, 2) > 0);
        }
        // The connection is usable afterwards: no transaction was left open.
        db().exec(BoundSql(QStringLiteral("DELETE FROM T_MAIL_R")));
    }

    // The holder is named from the staff table as it is when the lock is read: also a staff
    // member another PC registered after this program started, or by its ID without a row.
    void locksNameTheHolderAsTheStaffTableDoesNow()
    {
        test::ScopedServices s;
        test::FixtureDb fx;
        for (qint64 n : {1, 2, 3, 4})
            addCustomer(n);
        lockCustomer(1, 1);
        lockCustomer(2, 5);
        lockCustomer(4, 5, "2026/04/01 09:30:00");
        // Staff code 5 has no staff row yet, so the banner names the holder by ID.
        const CustLock before = readCustLock(2);
        QVERIFY(before.held());
        QCOMPARE(lockBanner(before), QStringLiteral("ID「5」の従業員が編集中"));
        // A second connection to the same file adds staff 5 after the lock was first read.
        test::OtherPc other(fx.path());
        QVERIFY(other.exec(QStringLiteral("INSERT INTO M_Chag (ChagCD, ChagName_Kanji) VALUES (5, '佐藤')")));
        const CustLock now = readCustLock(2);
        QCOMPARE(lockBanner(now), QStringLiteral("佐藤さんが編集中"));
        // The two reads compare equal although one banner gives an ID and the other a name.
        QCOMPARE(now, before); // the same lock, however its holder is named
        // Holder 1 has a staff row in the fixture.
        QCOMPARE(lockBanner(readCustLock(1)), QStringLiteral("管理者さんが編集中"));
        QCOMPARE(lockBanner(readCustLock(3)), QString());
        QVERIFY(!readCustLock(99).exists);

        // Only held locks are returned: 3 is free and 99 does not exist, which leaves 2 and 4.
        const QHash<qint64, CustLock> held = readHeldLocks({2, 3, 4, 99});
        QCOMPARE(held.size(), 2);
        QCOMPARE(held.value(2).holderName, QStringLiteral("佐藤"));
        QCOMPARE(held.value(4).lockDate, QStringLiteral("2026/04/01 09:30:00"));
        QVERIFY(readHeldLocks({}).isEmpty());
    }

    // A bulk deletion removes its customers only while every lock among them is free or still
    // the one the user was asked about; otherwise it removes none of them.
    void bulkDeletionOnlyWhileLocksAreAsAsked_data()
    {
        QTest::addColumn<qint64>("askedHolder"); // 0: customer 2 was free when asked
        QTest::addColumn<qint64>("nowHolder");
        QTest::addColumn<bool>("removed");
        QTest::newRow("free, still free") << qint64(0) << qint64(0) << true;
        QTest::newRow("free, locked meanwhile") << qint64(0) << qint64(3) << false;
        QTest::newRow("locked, still the same lock") << qint64(3) << qint64(3) << true;
        QTest::newRow("locked, taken over meanwhile") << qint64(3) << qint64(4) << false;
        QTest::newRow("locked, released meanwhile") << qint64(3) << qint64(0) << true;
    }
    void bulkDeletionOnlyWhileLocksAreAsAsked()
    {
        QFETCH(qint64, askedHolder);
        QFETCH(qint64, nowHolder);
        QFETCH(bool, removed);
        test::ScopedServices s;
        test::FixtureDb fx;
        for (qint64 n : {1, 2, 3})
            addCustomer(n);
        // asked stays empty when customer 2 was free at the time of asking.
        QHash<qint64, CustLock> asked;
        if (askedHolder != 0) {
            lockCustomer(2, askedHolder);
            asked = readHeldLocks({1, 2});
        }
        if (nowHolder != askedHolder) {
            // Releasing clears every lock in the table; a new holder comes with a later date.
            if (nowHolder == 0)
                db().exec(
                    BoundSql(QStringLiteral("UPDATE T_CUST_MAIN SET Lock_ChagCD = NULL, Lock_Date = NULL")));
            else
                lockCustomer(2, nowHolder, "2026/04/01 10:00:00");
        }
        // Deletes customers 1 and 2 against the locks the user was shown; customer 3 is outside
        // the deletion and must stay.
        const BulkDeleteResult r = deleteCustomers({1, 2}, asked);
        QCOMPARE(r.lockChanged, !removed);
        QCOMPARE(r.removed, removed ? 2 : 0);
        QCOMPARE(rowsOf(QStringLiteral("T_CUST_MAIN"), 1), removed ? 0 : 1);
        QCOMPARE(rowsOf(QStringLiteral("T_MEMO"), 2), removed ? 0 : 2);
        QCOMPARE(rowsOf(QStringLiteral("T_CUST_MAIN"), 3), 1);
        // Whether it removed or refused, no transaction is left open.
        QVERIFY(!db().inTransaction());
        if (removed)
            QVERIFY(deletedByThisProgram(1));
    }
};

TOLVA_TEST_MAIN(TestCustomerDelete)
#include "tst_customerdelete.moc"
