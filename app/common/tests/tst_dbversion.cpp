/*
 * Checks the steps that raise a database file from version 1 to version 5 (RunDBVersionSteps,
 * GetDBVer, DBVerUp3) against fixture files built at each version. Each test opens scripted
 * services and a FixtureDb, may alter the stored version or the schema, runs the steps, and then
 * inspects the file through the small query helpers below. Together they cover a clean upgrade,
 * stored versions each step must ignore, a missing or unreadable version row, files already partly
 * upgraded, a failing step, and the fixtures themselves.
 */
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/DbVersion.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QSqlRecord>

using namespace tolva;

namespace {

// Reads the first value of a query as an int, which is how every COUNT(*) here is checked.
int count(const QString &sql)
{
    return db().scalar(BoundSql(sql)).toInt();
}

// Field names come back in declared order, so a column added by ALTER TABLE appears last; for a
// table that does not exist, Qt returns an empty record and this gives an empty list.
QStringList columns(const QString &table)
{
    QStringList out;
    const QSqlRecord r = db().handle().record(table);
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return out;
}

// The name is spliced into the SQL text, not bound, which is fine only for the fixed table names
// these tests pass.
bool hasTable(const QString &table)
{
    return count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                     .arg(table))
        == 1;
}

// Every table with its declared columns: what "exactly the same schema" compares.
QString schemaText()
{
    // Internal sqlite_ tables are skipped and names are sorted, so creation order does not matter,
    // but column order does; a line reads like "T_Note_Sub(col1,col2)".
    QStringList out;
    const RowSet rows = db().select(BoundSql(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")));
    for (const auto &r : rows) {
        const QString t = r.value(0).toString();
        out << t + QLatin1Char('(') + columns(t).join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return out.join(QLatin1Char('\n'));
}

// Reads V_DB_Ver directly rather than through GetDBVer, so tests see the raw stored value.
int version()
{
    return db().scalar(BoundSql(QStringLiteral("SELECT DB_Ver FROM V_DB_Ver"))).toInt();
}

// The full M_MailSet layout in declared order: a v1 or v2 fixture has 7 of these columns, a v3
// fixture has 15 and v4 and later have all 18.
const QStringList kMailSetColumns = {"Mail_SV", "Mail_Name", "Mail_Addr", "Mail_Port", "Mail_Cnt", "Mail_Sec",
    "MAIL_R_No", "Mail_smtp_Check", "Mail_smtp_Type", "Mail_pop_SV", "Mail_pop_id", "Mail_pop_pass",
    "Mail_pop_port", "Mail_smpt_id", "Mail_smpt_pass", "Mail_smtp_Auth", "Mail_Type_flg1", "Mail_Type_flg2"};

} // namespace

class TestDbVersion : public QObject
{
    Q_OBJECT

private slots:
    // One run must take a v1 file through every step to 5, seeding 10 sales types and one zeroed
    // note counter row, without showing any message.
    void firstLoginRaisesVersion1To5()
    {
        test::ScopedServices s;
        test::FixtureDb fx(1);
        QCOMPARE(GetDBVer(), short(1));
        RunDBVersionSteps();
        QCOMPARE(GetDBVer(), short(5));

        const RowSet types = db().select(
            BoundSql(QStringLiteral("SELECT EigyoTypeNo, EigyoType FROM M_Eigyo_Type ORDER BY EigyoTypeNo")));
        QCOMPARE(types.count(), 10);
        QCOMPARE(types.value(0, 1).toString(), QStringLiteral("問合わせ対応"));
        QCOMPARE(types.value(9, 0).toInt(), 10);
        QCOMPARE(types.value(9, 1).toString(), QStringLiteral("その他"));

        const RowSet note = db().select(
            BoundSql(QStringLiteral("SELECT NOTE_KnrNo_MAX, LockFlg, LastDate FROM T_MAX_NOTE_KnrNo")));
        QCOMPARE(note.count(), 1);
        QCOMPARE(note.value(0, 0).toInt(), 0);
        QCOMPARE(note.value(0, 1).toInt(), 0);
        QCOMPARE(note.value(0, 2).toString(), QStringLiteral("2026/04/01 09:30:00"));

        QCOMPARE(columns(QStringLiteral("M_MailSet")), kMailSetColumns);
        QVERIFY(hasTable(QStringLiteral("T_Note_Main")));
        QVERIFY(hasTable(QStringLiteral("T_Note_Sub")));
        QVERIFY(columns(QStringLiteral("T_MEMO")).contains(QStringLiteral("ST_MEMO")));
        QVERIFY(columns(QStringLiteral("T_Eigyo")).contains(QStringLiteral("E_MEMO")));
        QVERIFY(s.messages.shown.isEmpty());

        // Nothing runs on a file at version 5.
        const QString before = schemaText();
        // A second run on a version-5 file must leave both the schema and the seeded row count
        // untouched.
        RunDBVersionSteps();
        QCOMPARE(schemaText(), before);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM M_Eigyo_Type")), 10);
    }

    // The stored value is written straight into V_DB_Ver of a v1 fixture: NULL counts as 1, so all
    // steps run; 0 and values above 5 match no step; 3 runs only the last two steps, so
    // M_Eigyo_Type is never created.
    void stepsActOnlyOnTheirOwnVersion_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("eigyoTypes"); // whether step 1 to 2 ran
        QTest::newRow("NULL reads as 1") << QVariant() << 5 << true;
        QTest::newRow("0: no step acts") << QVariant(0) << 0 << false;
        QTest::newRow("3: the last two run") << QVariant(3) << 5 << false;
        QTest::newRow("5: nothing") << QVariant(5) << 5 << false;
        QTest::newRow("7: nothing") << QVariant(7) << 7 << false;
    }
    void stepsActOnlyOnTheirOwnVersion()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        QFETCH(bool, eigyoTypes);
        test::ScopedServices s;
        test::FixtureDb fx(1);
        db().exec(BoundSql(QStringLiteral("UPDATE V_DB_Ver SET DB_Ver = ?"), {stored}));
        RunDBVersionSteps();
        QCOMPARE(version(), expected);
        QCOMPARE(hasTable(QStringLiteral("M_Eigyo_Type")), eigyoTypes);
        // Starting from 3 on a v1 layout, the 3-to-4 step still appends the mail columns, ending
        // with Mail_Type_flg2.
        if (stored == QVariant(3))
            QCOMPARE(columns(QStringLiteral("M_MailSet")).last(), QStringLiteral("Mail_Type_flg2"));
    }

    // With no version row, GetDBVer reports 1 and step 1-to-2 builds M_Eigyo_Type, but no row is
    // inserted to record version 2, so later steps never run.
    void missingVersionRowStaysAtVersion1()
    {
        test::ScopedServices s;
        test::FixtureDb fx(1);
        db().exec(BoundSql(QStringLiteral("DELETE FROM V_DB_Ver")));
        QCOMPARE(GetDBVer(), short(1));
        RunDBVersionSteps();
        QVERIFY(hasTable(QStringLiteral("M_Eigyo_Type")));
        QVERIFY(!hasTable(QStringLiteral("T_Note_Main")));
        // Step 1-to-2 therefore repeats on every run, and it must not add a second set of 10 rows.
        RunDBVersionSteps(); // the next login: no duplicate rows, no error
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM M_Eigyo_Type")), 10);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM V_DB_Ver")), 0);
        QCOMPARE(GetDBVer(), short(1));
    }

    // With V_DB_Ver dropped, the version reads as 0, so no step acts and no message is shown.
    void unreadableVersionGivesZero()
    {
        test::ScopedServices s;
        test::FixtureDb fx(1);
        db().exec(BoundSql(QStringLiteral("DROP TABLE V_DB_Ver")));
        QCOMPARE(GetDBVer(), short(0));
        RunDBVersionSteps();
        QVERIFY(!hasTable(QStringLiteral("M_Eigyo_Type")));
        QVERIFY(s.messages.shown.isEmpty());
    }

    // A step creates what is missing before it raises the version.
    void partlyUpgradedFilesAreCompleted_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("prepare");
        QTest::newRow("v2 with Mail_smtp_Check")
            << 2 << "ALTER TABLE M_MailSet ADD COLUMN Mail_smtp_Check INTEGER";
        QTest::newRow("v2 with T_Note_Main")
            << 2
            << "CREATE TABLE T_Note_Main (NoteNo INTEGER PRIMARY KEY, OpenDate TEXT, OpenFlg INTEGER, "
               "NoteType INTEGER, NoteTitle TEXT, NoteHonbun TEXT, ChagCD INTEGER, LastUpdate TEXT, NewDate "
               "TEXT, DelDate TEXT)";
        QTest::newRow("v1 with an empty M_Eigyo_Type")
            << 1 << "CREATE TABLE M_Eigyo_Type (EigyoTypeNo INTEGER PRIMARY KEY, EigyoType TEXT)";
        QTest::newRow("v3 with Mail_smtp_Auth")
            << 3 << "ALTER TABLE M_MailSet ADD COLUMN Mail_smtp_Auth INTEGER";
        QTest::newRow("v4 without T_Eigyo") << 4 << "DROP TABLE T_Eigyo";
        QTest::newRow("v4 without E_MEMO") << 4 << "ALTER TABLE T_Eigyo DROP COLUMN E_MEMO";
    }
    void partlyUpgradedFilesAreCompleted()
    {
        QFETCH(int, from);
        QFETCH(QString, prepare);
        test::ScopedServices s;
        QString expectedSchema;
        {
            // The reference schema comes from a real v5 fixture, opened and closed in its own
            // scope before the file under test is opened.
            test::FixtureDb v5(5);
            expectedSchema = schemaText();
        }
        test::FixtureDb fx(from);
        db().exec(BoundSql(prepare));
        RunDBVersionSteps();
        QCOMPARE(version(), 5);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM M_Eigyo_Type")), 10);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM T_MAX_NOTE_KnrNo")), 1);
        QVERIFY(columns(QStringLiteral("T_Eigyo")).contains(QStringLiteral("E_MEMO")));
        for (const QString &c : kMailSetColumns)
            QVERIFY2(columns(QStringLiteral("M_MailSet")).contains(c), qPrintable(c));
        // Both ALTER rows end with a column in a new position: a pre-added column comes before the
        // step's other additions, and a dropped E_MEMO is re-added last. So only column presence
        // is compared for those rows.
        if (!prepare.startsWith(QLatin1String("ALTER TABLE"))) // an added column comes last
            QCOMPARE(schemaText(), expectedSchema);
        QVERIFY(s.messages.shown.isEmpty());
    }

    // A file that already holds everything of a step only gets its version raised.
    void completeFileOnlyChangesVersion()
    {
        test::ScopedServices s;
        test::FixtureDb fx(3);
        db().exec(BoundSql(QStringLiteral(
            "UPDATE T_MAX_NOTE_KnrNo SET NOTE_KnrNo_MAX = 7, LastDate = '2025/01/02 03:04:05'")));
        db().exec(BoundSql(QStringLiteral("UPDATE V_DB_Ver SET DB_Ver = 2")));
        const QString before = schemaText();
        QVERIFY(DBVerUp3());
        QCOMPARE(version(), 3);
        QCOMPARE(schemaText(), before);
        QCOMPARE(db().scalar(BoundSql(QStringLiteral(
                                 "SELECT NOTE_KnrNo_MAX || '|' || LastDate FROM T_MAX_NOTE_KnrNo")))
                     .toString(),
            QStringLiteral("7|2025/01/02 03:04:05"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM T_MAX_NOTE_KnrNo")), 1);
    }

    // Without M_MailSet, step 3 fails; it must report false, keep version 2 and leave none of the
    // tables it would create.
    void failedStepLeavesTheFileAsItWas()
    {
        test::ScopedServices s;
        test::FixtureDb fx(2);
        db().exec(BoundSql(QStringLiteral("DROP TABLE M_MailSet")));
        QVERIFY(!DBVerUp3());
        QCOMPARE(version(), 2);
        QVERIFY(!hasTable(QStringLiteral("T_Note_Main")));
        QVERIFY(!hasTable(QStringLiteral("T_MAX_NOTE_KnrNo")));
        QVERIFY(s.messages.shown.isEmpty());
    }

    // One row per fixture version, 1 through 5.
    void fixtureVersionsMatchTheSteps_data()
    {
        QTest::addColumn<int>("v");
        for (int v = 1; v <= 5; ++v)
            QTest::newRow(qPrintable(QStringLiteral("v%1").arg(v))) << v;
    }
    // Confirms each fixture matches its version: M_Eigyo_Type exists from v2, T_Note_Main from v3,
    // and M_MailSet has 7, 15 or 18 columns. The global database path must also point at the
    // fixture file.
    void fixtureVersionsMatchTheSteps()
    {
        QFETCH(int, v);
        test::FixtureDb fx(v);
        QCOMPARE(int(GetDBVer()), v);
        QCOMPARE(hasTable(QStringLiteral("M_Eigyo_Type")), v >= 2);
        QCOMPARE(hasTable(QStringLiteral("T_Note_Main")), v >= 3);
        QCOMPARE(columns(QStringLiteral("M_MailSet")).size(), v >= 4 ? 18 : v == 3 ? 15 : 7);
        QCOMPARE(globals().dbPath, fx.path());
    }
};

TOLVA_TEST_MAIN(TestDbVersion)
#include "tst_dbversion.moc"
