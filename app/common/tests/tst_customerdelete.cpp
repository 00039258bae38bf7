#include "common/CustomerDelete.h"
#include "common/Database.h"
#include "common/DbError.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

using namespace tolva;

namespace {

int rowsOf(const QString &table, qint64 custNo)
{
    return db()
        .scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CustNo = ?").arg(table), {custNo}))
        .toInt();
}

const QStringList kCustomerTables = {"T_CUST_MAIN", "T_MEMO", "T_DM_R", "T_FAX_R", "T_MAIL_R"};

// A customer with a memo (one live, one deleted) and one row in each history table.
void addCustomer(qint64 custNo)
{
    const auto exec
        = [](const char *sql, const QVariantList &v) { db().exec(BoundSql(QString::fromUtf8(sql), v)); };
    exec("INSERT INTO T_CUST_MAIN (CustNo, CompName_Kanji) VALUES (?, ?)",
        {custNo, QStringLiteral("山田商事")});
    exec("INSERT INTO T_MEMO (MEMO_KnrNo, CustNo, ST_MEMO) VALUES (?, ?, 'a')", {custNo * 10, custNo});
    exec(
        "INSERT INTO T_MEMO (MEMO_KnrNo, CustNo, ST_MEMO, DelDate) VALUES (?, ?, 'b', '2026/01/01 00:00:00')",
        {custNo * 10 + 1, custNo});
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
        db().exec(BoundSql(
            QStringLiteral("INSERT INTO T_MAIL_SEND_DATA (MAIL_Send_D_No, MailTitle) VALUES (1, 'run')")));
        db().exec(BoundSql(QStringLiteral("INSERT INTO T_DM_KANRI (DMNo, DMPrtTitle) VALUES (1, 'run')")));
        db().exec(BoundSql(
            QStringLiteral("INSERT INTO T_FAX_SEND_DATA (FAX_Send_D_No, FAXName) VALUES (1, 'run')")));
        addCustomer(1);
        addCustomer(2);
        addCustomer(3);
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
        QVERIFY_THROWS_EXCEPTION(DbError, deleteCustomers({1, 2}));
        for (const QString &t :
            {QStringLiteral("T_CUST_MAIN"), QStringLiteral("T_MEMO"), QStringLiteral("T_DM_R")}) {
            QVERIFY(rowsOf(t, 1) > 0);
            QVERIFY(rowsOf(t, 2) > 0);
        }
        // The connection is usable afterwards: no transaction was left open.
        db().exec(BoundSql(QStringLiteral("DELETE FROM T_MAIL_R")));
    }
};

TOLVA_TEST_MAIN(TestCustomerDelete)
#include "tst_customerdelete.moc"
