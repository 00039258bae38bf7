/*
 * Tests for work tables, which are temporary copies of PRT_ template tables. workTableName names
 * each copy as the template name followed by a 14-digit timestamp. The tests check that naming,
 * and that createWorkTable makes a TEMP table with the template's columns. They check that
 * dropWorkTable and createWorkTable throw DbError for any name isWorkTableName rejects, without
 * touching the schema. They also check that a copy is seen only by its own connection and is gone
 * once that connection closes. Each database test sets up ScopedServices and then FixtureDb, and
 * the scripted clock supplies the timestamp.
 */
#include "common/Database.h"
#include "common/DbError.h"
#include "common/WorkTables.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace tolva;

namespace {
// Only the temporary schema is searched, so a count of 1 shows that the copy was made as a TEMP
// table and not in the shared file.
int tablesNamed(const QString &name)
{
    return db()
        .scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE type = 'table' "
                                        "AND name = ?"),
            {name}))
        .toInt();
}
// Permanent and temporary tables are counted together, so a stray CREATE or DROP in either schema
// changes the total.
int tableCount()
{
    return db()
        .scalar(BoundSql(QStringLiteral("SELECT (SELECT COUNT(*) FROM sqlite_master WHERE type = 'table') + "
                                        "(SELECT COUNT(*) FROM sqlite_temp_master WHERE type = 'table')")))
        .toInt();
}
} // namespace

class TestWorkTables : public QObject
{
    Q_OBJECT

private slots:
    void nameHasSecondsBeforeMinutes()
    {
        // Worked example: 2026-04-01 09:07:45 gives 20260401, then hour 09, seconds 45 and minutes
        // 07, which makes 094507.
        const QDateTime t(QDate(2026, 4, 1), QTime(9, 7, 45));
        QCOMPARE(workTableName(QStringLiteral("PRT_DM_Y"), t), QStringLiteral("PRT_DM_Y20260401094507"));
        QCOMPARE(
            workTableName(QStringLiteral("PRT_CustList"), t), QStringLiteral("PRT_CustList20260401094507"));
        QCOMPARE(
            workTableName(QStringLiteral("PRT_FAX_SEND"), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 1))),
            QStringLiteral("PRT_FAX_SEND20261231230159"));
        // A data table's name is refused with std::invalid_argument instead of being given a
        // timestamp.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, workTableName(QStringLiteral("T_CUST_MAIN"), t));
    }

    void copyHasTheTemplateColumnsAndKeepsText()
    {
        test::ScopedServices s;
        test::FixtureDb fx;
        const QString name = workTableName(QStringLiteral("PRT_CustList"), s.clock.now());
        createWorkTable(name);
        QCOMPARE(tablesNamed(name), 1);
        // The copy has the template's 13 columns, in the template's order.
        QCOMPARE(db().handle().record(name).count(), 13);
        QCOMPARE(db().handle().record(name).fieldName(0), QStringLiteral("顧客番号"));
        // The leading zeros in "000123" survive the round trip, so the copied column stores text
        // and does not convert it to a number.
        db().exec(BoundSql(
            QStringLiteral("INSERT INTO \"%1\" (\"顧客番号\", \"郵便番号\") VALUES (?, ?)").arg(name),
            {QStringLiteral("000123"), QStringLiteral("〒001-0001")}));
        QCOMPARE(
            db().scalar(BoundSql(QStringLiteral("SELECT \"顧客番号\" FROM \"%1\"").arg(name))).toString(),
            QStringLiteral("000123"));
        // The template stays empty, because the insert reached only the copy.
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM PRT_CustList"))).toInt(), 0);
        dropWorkTable(name);
        QCOMPARE(tablesNamed(name), 0);
        // An empty name does nothing and throws nothing, unlike a rejected name.
        dropWorkTable(QString()); // nothing to drop
    }

    void secondCopyOfTheSameSecondFails()
    {
        test::ScopedServices s;
        test::FixtureDb fx;
        const QString name = workTableName(QStringLiteral("PRT_DM_Y"), s.clock.now());
        createWorkTable(name);
        db().exec(BoundSql(QStringLiteral("INSERT INTO \"%1\" (Prt_No) VALUES (?)").arg(name), {1}));
        // The name only has one-second resolution, so a second create within the same second
        // clashes and throws DbError. The existing copy keeps its one row.
        QVERIFY_THROWS_EXCEPTION(DbError, createWorkTable(name));
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(name))).toInt(), 1);
        dropWorkTable(name);
        // Dropping a table that is already gone throws; a missing table is not ignored.
        QVERIFY_THROWS_EXCEPTION(DbError, dropWorkTable(name)); // already gone
    }

    void foreignNamesNeverReachAStatement_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a data table") << "T_CUST_MAIN";
        QTest::newRow("a template") << "PRT_DM_Y";
        // The timestamp must be exactly 14 digits, so both 13 digits and 15 digits are rejected.
        QTest::newRow("13 digits") << "PRT_DM_Y2026040109450";
        QTest::newRow("15 digits") << "PRT_DM_Y202604010945071";
        QTest::newRow("statement appended") << "PRT_DM_Y20260401094507; DROP TABLE T_CUST_MAIN";
        QTest::newRow("quote") << "PRT_DM_Y20260401094507\"";
        QTest::newRow("lower case") << "prt_dm_y20260401094507";
        // This name has the PRT_ prefix and 14 digits yet is still rejected, so the prefix and
        // digit count alone are not enough for a name to be accepted.
        QTest::newRow("staff list") << "PRT_CHAG20260401094507";
    }
    void foreignNamesNeverReachAStatement()
    {
        QFETCH(QString, name);
        test::ScopedServices s;
        test::FixtureDb fx;
        const int before = tableCount();
        // The unchanged table count and the surviving T_CUST_MAIN below show that neither call
        // changed the schema, even the name with DROP appended.
        QVERIFY(!isWorkTableName(name));
        QVERIFY_THROWS_EXCEPTION(DbError, dropWorkTable(name));
        QVERIFY_THROWS_EXCEPTION(DbError, createWorkTable(name));
        QCOMPARE(tableCount(), before);
        QCOMPARE(db().scalar(BoundSql(QStringLiteral(
                                 "SELECT COUNT(*) FROM sqlite_master WHERE name = 'T_CUST_MAIN'")))
                     .toInt(),
            1);
    }

    void copyIsTheConnectionsOwn()
    {
        test::ScopedServices s;
        test::FixtureDb fx;
        const QString name = workTableName(QStringLiteral("PRT_FAX_SEND"), s.clock.now());
        createWorkTable(name);
        {
            // Another PC on the same file sees no table and can make its own of the same name.
            QSqlDatabase other
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherPc"));
            // A second connection on the same file stands in for another PC.
            other.setDatabaseName(fx.path());
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(name))
                && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
            // The second connection can create a temp table with the same name without a clash,
            // because SQLite keeps a separate temp schema for each connection.
            QVERIFY(
                q.exec(QStringLiteral("CREATE TEMP TABLE \"%1\" AS SELECT * FROM PRT_FAX_SEND").arg(name)));
            q.finish();
            other.close();
        }
        // removeDatabase is called only after the QSqlDatabase object has gone out of scope, so no
        // handle to that connection is still in use.
        QSqlDatabase::removeDatabase(QStringLiteral("otherPc"));
        QCOMPARE(tablesNamed(name), 1);
        // Closing the connection (as a crash would) leaves nothing in the file.
        db().close();
        // Reopening gives a fresh connection with an empty temp schema. The LIKE check then shows
        // that no PRT_FAX_SEND copy was ever written to the file's main schema.
        db().open();
        QCOMPARE(tablesNamed(name), 0);
        QCOMPARE(db().scalar(BoundSql(QStringLiteral(
                                 "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'PRT_FAX_SEND2%'")))
                     .toInt(),
            0);
    }
};

TOLVA_TEST_MAIN(TestWorkTables)
#include "tst_worktables.moc"
