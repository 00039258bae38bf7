/*
 * Tests the number counters. Each kind of allocation reads and raises a one-row counter table
 * guarded by a lock flag. The scripted services supply the clock, record its sleeps and record the
 * message boxes shown. The cases cover a fresh database, customer numbers checked against stored
 * customers and the 32-bit limit, a stuck flag, a missing or unusable counter, claims inside a
 * caller's transaction, a block of customer numbers matched against one-by-one claims, the failure
 * box text, and two processes drawing memo numbers from one file at once. For that last case main
 * starts this same binary again as the child, which it recognises by its arguments.
 */
#include "common/AppGlobals.h"
#include "common/Counters.h"
#include "common/Database.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/DbBoxes.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <cstring>
#include <optional>

using namespace tolva;

// Registers CounterKind with Qt's meta-type system so it can serve as a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(tolva::CounterKind)

namespace {

// Returns the first row of a counter table as "value|lock flag|last date", or an empty string when
// the table has no row; a null date reads as an empty last part, as in "41|0|".
QString counterRow(const QString &table, const QString &column)
{
    const RowSet r
        = db().select(BoundSql(QStringLiteral("SELECT %1, LockFlg, LastDate FROM %2").arg(column, table)));
    return r.isEmpty() ? QString()
                       : r.value(0, 0).toString() + QLatin1Char('|') + r.value(0, 1).toString()
            + QLatin1Char('|') + r.text(0, QStringLiteral("LastDate"));
}

// Inserts one customer row per number, with a name built from it, so those numbers count as taken
// when a customer number is allocated.
void addCustomers(const QList<int> &numbers)
{
    for (int n : numbers)
        db().exec(BoundSql(QStringLiteral("INSERT INTO T_CUST_MAIN (CustNo, CompName_Kanji) VALUES (?, ?)"),
            {n, QStringLiteral("顧客%1").arg(n)}));
}

// Child mode of the two-process test: takes `count` memo numbers from the file and prints
// one per line ("F" for a failed call), after waiting for the go file to appear.
int runChild(const QString &path, int count, const QString &goFile)
{
    test::ScopedServices s;
    globals().dbPath = path;
    DBOpen();
    // Polls every millisecond for the go file, so both children start claiming as close together
    // as the parent can make them.
    while (!QFile::exists(goFile))
        QThread::msleep(1);
    // The output is gathered in memory and written in one piece after all claims, so the claims
    // run back to back.
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        qint32 n = 0;
        out += GetNewMemoKnrNo(n) ? QByteArray::number(n) : QByteArray("F");
        out += '\n';
    }
    // Wraps the process's standard output in a QFile to write the raw bytes.
    QFile f;
    f.open(stdout, QIODevice::WriteOnly);
    f.write(out);
    // Exit code 0 only when no message box was shown; the parent requires 0, so a failure box in
    // either child fails the test.
    return s.messages.shown.isEmpty() ? 0 : 3;
}

} // namespace

// Each case builds its own scripted services and fixture database before it touches the counters.
class TestCounters : public QObject
{
    Q_OBJECT

private slots:
    // One row per counter kind with its table and value column, so the same steps check all seven
    // counters.
    void firstNumberOfANewDatabaseIsOne_data()
    {
        QTest::addColumn<CounterKind>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("customer") << CounterKind::CustNo << "T_MAX_CustNo"
                                  << "CustNo_MAX";
        QTest::newRow("memo") << CounterKind::MemoKnrNo << "T_MAX_MEMO_KnrNo"
                              << "MEMO_KnrNo_MAX";
        QTest::newRow("labels") << CounterKind::DMKnrNo << "T_MAX_DM_KnrNo"
                                << "DM_KnrNo_MAX";
        QTest::newRow("fax") << CounterKind::FAXKnrNo << "T_MAX_FAX_KnrNo"
                             << "FAX_KnrNo_MAX";
        QTest::newRow("mail") << CounterKind::MailKnrNo << "T_MAX_MAIL_KnrNo"
                              << "MAIL_KnrNo_MAX";
        QTest::newRow("schedule") << CounterKind::NomalKnrNo << "T_MAX_Nomal_KnrNo"
                                  << "Nomal_KnrNo_MAX";
        QTest::newRow("notice") << CounterKind::NoteKnrNo << "T_MAX_NOTE_KnrNo"
                                << "NOTE_KnrNo_MAX";
    }
    void firstNumberOfANewDatabaseIsOne()
    {
        QFETCH(CounterKind, kind);
        QFETCH(QString, table);
        QFETCH(QString, column);
        test::ScopedServices s;
        test::FixtureDb fx;
        // Starts at -1 so the check that it becomes 1 shows the call wrote it.
        qint32 n = -1;
        QVERIFY(allocateNumber(kind, n));
        QCOMPARE(n, 1);
        // The counter holds the number handed out, the lock flag is back to 0, and the last date
        // is the scripted clock's current time.
        QCOMPARE(counterRow(table, column), QStringLiteral("1|0|2026/04/01 09:30:00"));
        // Moves the scripted clock on by 61 seconds; the second claim's last date must follow it,
        // so the date is taken from the clock on each call.
        s.clock.current = s.clock.current.addSecs(61);
        QVERIFY(allocateNumber(kind, n));
        QCOMPARE(n, 2);
        QCOMPARE(counterRow(table, column), QStringLiteral("2|0|2026/04/01 09:31:01"));
        // Neither claim slept: a free flag is taken on the first try.
        QVERIFY(s.clock.sleeps.isEmpty());
    }

    void customerNumberAgainstStoredCustomers_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<QList<int>>("customers");
        QTest::addColumn<int>("expected");
        // Traced from the rows: counter 125 with customers 119 and 120 gives 121, one past the
        // highest customer; with 120 and 130 it gives 126 because 126 is free; with 126 and 130
        // the next number is taken, so it gives 131, one past the highest; with no customers it
        // gives 126.
        QTest::newRow("counter above the highest customer") << 125 << QList<int> {119, 120} << 121;
        QTest::newRow("counter below, next number free") << 125 << QList<int> {120, 130} << 126;
        QTest::newRow("counter below, next number taken") << 125 << QList<int> {126, 130} << 131;
        QTest::newRow("imported customers ahead of a new counter") << 0 << QList<int> {1, 2, 3} << 4;
        QTest::newRow("no customers") << 125 << QList<int> {} << 126;
        // The counter records what it hands out: a call that moved it must not report failure.
        QTest::newRow("counter below zero") << -2 << QList<int> {} << -1;
    }
    void customerNumberAgainstStoredCustomers()
    {
        QFETCH(int, counter);
        QFETCH(QList<int>, customers);
        QFETCH(int, expected);
        test::ScopedServices s;
        test::FixtureDb fx;
        // Sets the counter directly so each row starts from its own value.
        db().exec(BoundSql(QStringLiteral("UPDATE T_MAX_CustNo SET CustNo_MAX = ?"), {counter}));
        addCustomers(customers);
        qint32 n = 0;
        QVERIFY(GetNewCustNo(n));
        QCOMPARE(n, expected);
        // The counter is left at the number handed out, whichever way that number was found.
        QCOMPARE(
            db().scalar(BoundSql(QStringLiteral("SELECT CustNo_MAX FROM T_MAX_CustNo"))).toInt(), expected);
    }

    // Inside a transaction the claim takes another way (the UPDATE, then the value it wrote).
    void stuckFlagFailsOneCallOnly_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("alone") << false;
        QTest::newRow("in a transaction") << true;
    }
    void stuckFlagFailsOneCallOnly()
    {
        QFETCH(bool, inTransaction);
        test::ScopedServices s;
        test::FixtureDb fx;
        // Leaves the lock flag set, as if an earlier claim had stopped before clearing it.
        db().exec(BoundSql(QStringLiteral("UPDATE T_MAX_MEMO_KnrNo SET MEMO_KnrNo_MAX = 41, LockFlg = 1")));
        // The optional lets the same steps run both with and without an open transaction.
        std::optional<Transaction> t;
        if (inTransaction)
            t.emplace();
        qint32 n = -1;
        QVERIFY(!GetNewMemoKnrNo(n));
        QCOMPARE(n, 0);
        // The failing call slept nine times, 300 ms each, before giving up.
        QCOMPARE(s.clock.sleeps, QList<int>(9, 300));
        // Giving up clears the flag and leaves the counter at 41 with an empty last date, so the
        // next call can go ahead.
        QCOMPARE(counterRow(QStringLiteral("T_MAX_MEMO_KnrNo"), QStringLiteral("MEMO_KnrNo_MAX")),
            QStringLiteral("41|0|"));
        s.clock.sleeps.clear();
        // The next call finds the flag free, takes 42 at once and does not sleep.
        QVERIFY(GetNewMemoKnrNo(n));
        QCOMPARE(n, 42);
        QVERIFY(s.clock.sleeps.isEmpty());
        if (t)
            t->commit();
        // Only the value and the flag are compared, because the last date now holds the clock's
        // time.
        QCOMPARE(counterRow(QStringLiteral("T_MAX_MEMO_KnrNo"), QStringLiteral("MEMO_KnrNo_MAX"))
                     .section('|', 0, 1),
            QStringLiteral("42|0"));
    }

    void missingRowFailsEveryCall()
    {
        test::ScopedServices s;
        test::FixtureDb fx;
        // With no counter row there is nothing to claim; each call still sleeps nine times before
        // it fails.
        db().exec(BoundSql(QStringLiteral("DELETE FROM T_MAX_DM_KnrNo")));
        for (int call = 0; call < 2; ++call) {
            s.clock.sleeps.clear();
            qint32 n = -1;
            QVERIFY(!GetNewDMKnrNo(n));
            QCOMPARE(n, 0);
            QCOMPARE(s.clock.sleeps.size(), 9);
        }
        // The failed calls do not create a counter row.
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_MAX_DM_KnrNo"))).toInt(), 0);
    }

    // The counter statements address every row of the table, as the one row they expect.
    void aSecondCounterRowMovesWithTheFirst()
    {
        test::ScopedServices s;
        test::FixtureDb fx;
        // Adds a second row beside the fixture's; both start at 0.
        db().exec(
            BoundSql(QStringLiteral("INSERT INTO T_MAX_MAIL_KnrNo (MAIL_KnrNo_MAX, LockFlg) VALUES (0, 0)")));
        qint32 n = 0;
        QVERIFY(GetNewMailKnrNo(n));
        QCOMPARE(n, 1);
        QVERIFY(s.clock.sleeps.isEmpty());
        // group_concat joins both rows' values, and "1,1" shows that the single claim moved both
        // of them.
        QCOMPARE(
            db().scalar(BoundSql(QStringLiteral("SELECT group_concat(MAIL_KnrNo_MAX) FROM T_MAX_MAIL_KnrNo")))
                .toString(),
            QStringLiteral("1,1"));
    }

    void unusableCounterFailsAtOnce_data()
    {
        QTest::addColumn<QString>("setup");
        // Three ways the counter cannot give a number: a NULL value, a value already at the 32-bit
        // maximum so one more would overflow, and no table at all.
        QTest::newRow("NULL counter") << "UPDATE T_MAX_FAX_KnrNo SET FAX_KnrNo_MAX = NULL";
        QTest::newRow("32-bit limit") << "UPDATE T_MAX_FAX_KnrNo SET FAX_KnrNo_MAX = 2147483647";
        QTest::newRow("table missing") << "DROP TABLE T_MAX_FAX_KnrNo";
    }
    void unusableCounterFailsAtOnce()
    {
        QFETCH(QString, setup);
        test::ScopedServices s;
        test::FixtureDb fx;
        db().exec(BoundSql(setup));
        // With the table dropped there is no row to compare, so before stays empty and the later
        // comparison is skipped.
        const QString before = setup.startsWith(QLatin1String("DROP"))
            ? QString()
            : counterRow(QStringLiteral("T_MAX_FAX_KnrNo"), QStringLiteral("FAX_KnrNo_MAX"));
        qint32 n = -1;
        QVERIFY(!GetNewFAXKnrNo(n));
        QCOMPARE(n, 0);
        // A refused claim leaves the counter row exactly as it was.
        if (!before.isEmpty())
            QCOMPARE(counterRow(QStringLiteral("T_MAX_FAX_KnrNo"), QStringLiteral("FAX_KnrNo_MAX")), before);
        // The failed call shows no box itself.
        QVERIFY(s.messages.shown.isEmpty());
    }

    // The 32-bit limit applies to the number handed out, not to the counter or the highest
    // customer number on their own.
    void customerNumberAtTheLimit_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<QList<int>>("customers");
        QTest::addColumn<int>("expected"); // 0: fails at once
        // Traced: counter 0 with the highest customer at the maximum gives 1, because 1 is free;
        // counter at the maximum with customer 100 gives 101; counter at the maximum with no
        // customers leaves no number; counter 5 with 6 taken would need one past the maximum, so
        // it fails.
        QTest::newRow("highest customer at the limit, counter below") << 0 << QList<int> {2147483647} << 1;
        QTest::newRow("counter at the limit, customers below") << 2147483647 << QList<int> {100} << 101;
        QTest::newRow("counter at the limit, no customers") << 2147483647 << QList<int> {} << 0;
        QTest::newRow("next taken, highest customer at the limit") << 5 << QList<int> {6, 2147483647} << 0;
    }
    void customerNumberAtTheLimit()
    {
        QFETCH(int, counter);
        QFETCH(QList<int>, customers);
        QFETCH(int, expected);
        test::ScopedServices s;
        test::FixtureDb fx;
        db().exec(BoundSql(QStringLiteral("UPDATE T_MAX_CustNo SET CustNo_MAX = ?"), {counter}));
        addCustomers(customers);
        qint32 n = -1;
        // Success is expected exactly when the row names a number, and on failure n must be 0.
        QCOMPARE(GetNewCustNo(n), expected != 0);
        QCOMPARE(n, expected);
        QVERIFY(s.clock.sleeps.isEmpty());
        // A failure leaves the stored counter unchanged.
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT CustNo_MAX FROM T_MAX_CustNo"))).toInt(),
            expected != 0 ? expected : counter);
    }

    // Inside a caller's transaction (the import) the allocation takes part in it.
    void allocationInsideAnOpenTransaction()
    {
        test::ScopedServices s;
        test::FixtureDb fx;
        // Each number is inserted as a customer inside the same transaction, so the second claim
        // sees the first.
        qint32 a = 0, b = 0;
        {
            Transaction t;
            QVERIFY(GetNewCustNo(a));
            addCustomers({a});
            QVERIFY(GetNewCustNo(b));
            addCustomers({b});
            t.commit();
        }
        QCOMPARE(a, 1);
        QCOMPARE(b, 2);
        {
            Transaction t;
            qint32 c = 0;
            QVERIFY(GetNewCustNo(c));
            QCOMPARE(c, 3);
        } // rolled back: the number goes back with the caller's work
        // The counter is back at 2 after the rollback, so the next claim hands out 3 again.
        QVERIFY(GetNewCustNo(a));
        QCOMPARE(a, 3);
    }

    // Numbering an import's rows at once gives what a claim before each row's insert gives:
    // the same numbers and the same counter, or a failure where one of those claims fails.
    void blockOfCustomerNumbersAsOneByOne_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<QList<int>>("customers");
        QTest::addColumn<int>("count");
        QTest::newRow("new database") << 0 << QList<int> {} << 5;
        QTest::newRow("gaps below the highest, then past it") << 2 << QList<int> {5, 6, 9} << 8;
        QTest::newRow("counter above the highest customer") << 50 << QList<int> {10, 11} << 4;
        QTest::newRow("counter below zero") << -3 << QList<int> {} << 6;
        QTest::newRow("one row") << 7 << QList<int> {8} << 1;
        // From 2147483640 only seven numbers remain up to the limit, so the eighth claim fails,
        // and the block must then fail as a whole.
        QTest::newRow("past the 32-bit limit") << 2147483640 << QList<int> {} << 10;
        // The first claim gives 4; the second finds 5 taken with the highest customer at the limit
        // and fails, like the last row of customerNumberAtTheLimit.
        QTest::newRow("taken number, highest at the limit") << 3 << QList<int> {5, 2147483647} << 3;
    }
    void blockOfCustomerNumbersAsOneByOne()
    {
        QFETCH(int, counter);
        QFETCH(QList<int>, customers);
        QFETCH(int, count);
        test::ScopedServices s;
        test::FixtureDb fx;
        db().exec(BoundSql(QStringLiteral("UPDATE T_MAX_CustNo SET CustNo_MAX = ?"), {counter}));
        addCustomers(customers);
        // Reads the counter as 64 bits so a value near the limit compares exactly.
        const auto counterValue = [] {
            return db().scalar(BoundSql(QStringLiteral("SELECT CustNo_MAX FROM T_MAX_CustNo"))).toLongLong();
        };
        QList<qint32> oneByOne;
        bool oneByOneOk = true;
        qint64 counterAfter = 0;
        {
            // The one-by-one run is never committed, so its counter moves and customer rows are
            // undone before the block run starts from the same state.
            Transaction t;
            // Stops at the first failed claim and keeps the numbers given before it.
            for (int i = 0; i < count && oneByOneOk; ++i) {
                qint32 n = 0;
                oneByOneOk = GetNewCustNo(n);
                if (oneByOneOk) {
                    oneByOne << n;
                    addCustomers({n});
                }
            }
            // Read before the scope ends, while the one-by-one claims are still in place.
            counterAfter = counterValue();
        } // rolled back
        QList<qint32> block;
        // Declared after the fixture, this transaction ends first when the test returns, undoing
        // the block's claim.
        Transaction t;
        // The block call must succeed exactly when every one-by-one claim did, although it inserts
        // no customers between its numbers.
        QCOMPARE(allocateCustNos(count, block), oneByOneOk);
        if (oneByOneOk) {
            QCOMPARE(block, oneByOne);
            QCOMPARE(counterValue(), counterAfter);
        } else {
            // A failed block hands out no numbers at all.
            QVERIFY(block.isEmpty());
        }
    }

    void failureBoxNamesTheKind_data()
    {
        // One row per counter kind with the name its failure box must use.
        QTest::addColumn<CounterKind>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("customer") << CounterKind::CustNo << "顧客番号";
        QTest::newRow("memo") << CounterKind::MemoKnrNo << "メモ情報管理番号";
        QTest::newRow("labels") << CounterKind::DMKnrNo << "DM情報管理番号";
        QTest::newRow("fax") << CounterKind::FAXKnrNo << "FAX情報管理番号";
        QTest::newRow("mail") << CounterKind::MailKnrNo << "メール情報管理番号";
        QTest::newRow("schedule") << CounterKind::NomalKnrNo << "スケジュール情報管理番号";
        QTest::newRow("notice") << CounterKind::NoteKnrNo << "連絡メモ管理番号";
    }
    void failureBoxNamesTheKind()
    {
        QFETCH(CounterKind, kind);
        QFETCH(QString, name);
        test::ScopedServices s;
        // A null parent is passed; the scripted services record the box.
        showCounterFailure(nullptr, kind);
        QCOMPARE(s.messages.shown.size(), 1);
        QCOMPARE(s.messages.last().icon, QMessageBox::Critical);
        QCOMPARE(s.messages.last().title, QStringLiteral("TOLVA 顧客管理システム"));
        // The text is the kind's name followed by a fixed message with a CRLF break.
        QCOMPARE(s.messages.last().text,
            name
                + QStringLiteral("の取得でエラーが発生しました。処理を終了します。\r\n再度、ログインしてやり"
                                 "直しをしてください"));
    }

    void twoProcessesGetDistinctConsecutiveNumbers()
    {
        // Each child claims 500 memo numbers, so together they must give exactly 1 to 1000.
        test::FixtureDb fx;
        db().close(); // the children own the file
        const QString go = fx.folder() + QStringLiteral("/go");
        QList<QProcess *> children;
        for (int i = 0; i < 2; ++i) {
            // Runs this test binary again with the arguments main looks for: the child flag, the
            // database path, the claim count and the go file.
            auto *p = new QProcess(this);
            p->start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--counter-child"), fx.path(), QStringLiteral("500"), go});
            QVERIFY(p->waitForStarted());
            children << p;
        }
        QThread::msleep(200); // both children open the file and wait for the go file
        // Creating the empty go file releases both children at once.
        QFile(go).open(QIODevice::WriteOnly);
        QList<int> all;
        for (QProcess *p : children) {
            // Allows two minutes for 500 claims under contention.
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            const QList<QByteArray> lines = p->readAllStandardOutput().split('\n');
            int last = 0;
            for (const QByteArray &l : lines) {
                if (l.isEmpty())
                    continue;
                // An "F" line means a claim failed in that child.
                QVERIFY2(l != "F", "an allocation failed");
                const int n = l.toInt();
                QVERIFY(n > last); // each process sees its numbers rise
                last = n;
                all << n;
            }
        }
        // 1000 numbers, all distinct, running from 1 to 1000: none was given twice and none was
        // skipped.
        QCOMPARE(all.size(), 1000);
        const QSet<int> distinct(all.begin(), all.end());
        QCOMPARE(distinct.size(), 1000);
        QCOMPARE(*std::min_element(all.begin(), all.end()), 1);
        QCOMPARE(*std::max_element(all.begin(), all.end()), 1000);
        // Reopens here, because the connection was closed for the children.
        DBOpen();
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT MEMO_KnrNo_MAX FROM T_MAX_MEMO_KnrNo"))).toInt(),
            1000);
        // Neither child left the lock flag set.
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT LockFlg FROM T_MAX_MEMO_KnrNo"))).toInt(), 0);
    }
};

// The two-process test starts this binary again as a child.
int main(int argc, char *argv[])
{
    // Five argv entries, starting with the child flag, select child mode: path, count and go file
    // follow, under a console-only application.
    if (argc == 5 && std::strcmp(argv[1], "--counter-child") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(
            QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(), QString::fromLocal8Bit(argv[4]));
    }
    // Otherwise the test cases run as usual, in an isolated environment with a widget application.
    tolva::test::isolateEnvironment();
    QApplication app(argc, argv);
    TestCounters tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_counters.moc"
