/*
 * Tests DatabaseBackup::run against an SQLite fixture. The cases are the target name, replacing a
 * copy made in the same second, copying while an sqlite3 process writes, a WAL-mode source, a
 * locked source, unwritable and missing folders, and the removal of leftover temporary files. Each
 * test builds a FixtureDb and closes the program's own connection before it copies. The helpers
 * open a file through a short-lived named connection and remove that connection again, so the same
 * name can be added on every call.
 */
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "maintenance/DatabaseBackup.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/TestMain.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <unistd.h>

using namespace tolva;

namespace {
// Hidden files are listed too, so a temporary file left beside the copy would show in the
// comparisons.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Returns -1 when the file does not open or the query gives no row.
int countIn(const QString &file, const QString &sql)
{
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
    c.setDatabaseName(file);
    int n = -1;
    if (c.open()) {
        QSqlQuery q(c);
        if (q.exec(sql) && q.next())
            n = q.value(0).toInt();
    }
    // The handle is dropped before removeDatabase, which otherwise warns that the connection is
    // still in use.
    c = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return n;
}

QString integrity(const QString &file)
{
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    c.setDatabaseName(file);
    QString out;
    if (c.open()) {
        QSqlQuery q(c);
        if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
            out = q.value(0).toString();
    }
    c = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return out;
}
} // namespace

class TestDatabaseBackup : public QObject
{
    Q_OBJECT

private slots:
    void nameAndReplace()
    {
        test::FixtureDb fx;
        db().close();
        QTemporaryDir out;
        const QDateTime when(QDate(2024, 1, 5), QTime(14, 30, 12));
        QCOMPARE(DatabaseBackup::targetName(when), QStringLiteral("CORA-CustData.mdb.20240105143012.BK"));
        auto r = DatabaseBackup::run(fx.path(), out.path(), when);
        QCOMPARE(r.outcome, DatabaseBackup::Outcome::Done);
        // A second copy in the same second replaces the first; nothing else is left.
        r = DatabaseBackup::run(fx.path(), out.path(), when);
        QCOMPARE(r.outcome, DatabaseBackup::Outcome::Done);
        QCOMPARE(filesIn(out.path()), QStringList {QStringLiteral("CORA-CustData.mdb.20240105143012.BK")});
        QCOMPARE(integrity(r.target), QStringLiteral("ok"));
        // At least one row proves the copy carries the fixture's data, not just a valid empty
        // file.
        QVERIFY(countIn(r.target, QStringLiteral("SELECT COUNT(*) FROM M_Chag")) >= 1);
    }

    // A copy taken while another process writes ten-row transactions holds whole ones only.
    void copyWhileWriting()
    {
        test::FixtureDb fx;
        db().close();
        // .timeout makes the shell wait up to 30000 ms for a lock held by a backup instead of
        // failing.
        QString script = QStringLiteral(".timeout 30000\n");
        // 400 transactions of 10 inserts each, with CustNo running from 1 to 4000 and no repeats:
        // t=3, i=4 gives 35.
        for (int t = 0; t < 400; ++t) {
            script += QStringLiteral("BEGIN IMMEDIATE;\n");
            for (int i = 0; i < 10; ++i)
                script += QStringLiteral(
                    "INSERT INTO T_CUST_MAIN (CustNo, CompName_Kanji) VALUES (%1, 'x%1');\n")
                              .arg(t * 10 + i + 1);
            script += QStringLiteral("COMMIT;\n");
        }
        QProcess writer;
        writer.start(QStringLiteral("sqlite3"), {fx.path()});
        QVERIFY(writer.waitForStarted());
        writer.write(script.toUtf8());
        // Closing stdin lets the shell end after the last COMMIT.
        writer.closeWriteChannel();

        QTemporaryDir out;
        QDateTime when(QDate(2024, 1, 5), QTime(10, 0, 0));
        int copies = 0;
        // Copies go on while the writer runs, and at least three are made in any case, so the loop
        // also copies after a writer that ended early.
        while (writer.state() != QProcess::NotRunning || copies < 3) {
            const auto r = DatabaseBackup::run(fx.path(), out.path(), when);
            QCOMPARE(r.outcome, DatabaseBackup::Outcome::Done);
            QCOMPARE(integrity(r.target), QStringLiteral("ok"));
            const int n = countIn(r.target, QStringLiteral("SELECT COUNT(*) FROM T_CUST_MAIN"));
            // A count that is not a multiple of ten would mean a transaction was caught in part.
            QVERIFY2(n >= 0 && n % 10 == 0, qPrintable(QString::number(n)));
            // Each copy gets a new second, so each run writes a new file instead of replacing the
            // previous one.
            when = when.addSecs(1);
            ++copies;
            // Waits at most 5 ms, which paces the loop and lets the process state update.
            writer.waitForFinished(5);
        }
        QCOMPARE(writer.exitCode(), 0);
        // The last copy opens as the program's database.
        globals().dbPath = QDir(out.path()).filePath(DatabaseBackup::targetName(when.addSecs(-1)));
        db().open();
        QVERIFY(db().isOpen());
        db().close();
    }

    // A file some other tool left in WAL mode holds committed rows outside the file: the copy
    // has them all the same.
    void walModeSourceCopiedWhole()
    {
        test::FixtureDb fx;
        db().close();
        QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wal"));
        w.setDatabaseName(fx.path());
        QVERIFY(w.open());
        {
            QSqlQuery q(w);
            // The connection stays open through the copy, so the committed rows are still in the
            // -wal file when run starts, as the size check below requires.
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
            for (int i = 1; i <= 50; ++i)
                QVERIFY(q.exec(QStringLiteral("INSERT INTO T_CUST_MAIN (CustNo) VALUES (%1)").arg(i)));
        }
        QVERIFY(QFileInfo(fx.path() + QStringLiteral("-wal")).size() > 0);
        QTemporaryDir out;
        const auto r = DatabaseBackup::run(fx.path(), out.path(), QDateTime::currentDateTime());
        w = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("wal"));
        QCOMPARE(r.outcome, DatabaseBackup::Outcome::Done);
        QCOMPARE(integrity(r.target), QStringLiteral("ok"));
        QCOMPARE(countIn(r.target, QStringLiteral("SELECT COUNT(*) FROM T_CUST_MAIN")), 50);
        // Only the target is left: no -wal, -shm or temporary file appears beside it.
        QCOMPARE(filesIn(out.path()), QStringList {QFileInfo(r.target).fileName()});
    }

    void lockedSourceIsRefused()
    {
        test::FixtureDb fx;
        db().close();
        QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        w.setDatabaseName(fx.path());
        QVERIFY(w.open());
        QSqlQuery q(w);
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(q.exec(QStringLiteral("UPDATE M_Comp SET CompName = 'x'")));
        QTemporaryDir out;
        // The exclusive transaction with a pending write holds the lock for the whole run; with
        // 100 as its fourth argument the run ends Refused and writes nothing.
        const auto r = DatabaseBackup::run(fx.path(), out.path(), QDateTime::currentDateTime(), 100);
        QCOMPARE(r.outcome, DatabaseBackup::Outcome::Refused);
        QVERIFY(filesIn(out.path()).isEmpty());
        // The rollback and the reset of q and w come before removeDatabase, which releases both
        // the lock and the connection.
        q.exec(QStringLiteral("ROLLBACK"));
        q = QSqlQuery();
        w = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    }

    void unwritableFolderIsRefused()
    {
        test::FixtureDb fx;
        db().close();
        // sysfs refuses new files even to root.
        const auto r
            = DatabaseBackup::run(fx.path(), QStringLiteral("/sys/kernel"), QDateTime::currentDateTime());
        QCOMPARE(r.outcome, DatabaseBackup::Outcome::Refused);
    }

    // A run killed during the copy leaves its hidden temporary file; the next run removes it,
    // but never one that may still be written by a run elsewhere.
    void staleTemporariesOfEarlierRunsAreRemoved()
    {
        test::FixtureDb fx;
        db().close();
        QTemporaryDir out;
        QProcess gone;
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForStarted());
        // The pid of an exited process stands for a run that is gone, so its temporary file counts
        // as left over.
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished());
        const QString dead = DatabaseBackup::temporaryPrefix(deadPid) + QStringLiteral("a1B2c3");
        // getppid() is the test's parent process, alive throughout, so that run's file must stay.
        const QString live = DatabaseBackup::temporaryPrefix(getppid()) + QStringLiteral("d4E5f6");
        // Other hosts' files cannot be checked by pid: the old one, dated two hours back below, is
        // expected to go, and the fresh one to stay.
        const QString oldElsewhere = QStringLiteral(".CORA-backup-otherpc-77-g7H8i9");
        const QString freshElsewhere = QStringLiteral(".CORA-backup-otherpc-78-j1K2l3");
        const QString oldUnnamed = QStringLiteral(".CORA-backup-m4N5o6"); // earlier naming
        const QString unrelated = QStringLiteral(".CORA-notes");
        for (const QString &name : {dead, dead + QStringLiteral("-journal"), live, oldElsewhere,
                 freshElsewhere, oldUnnamed, unrelated}) {
            QFile f(QDir(out.path()).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("partial");
        }
        // Two hours back is 7200 seconds.
        const QDateTime twoHoursAgo = QDateTime::currentDateTime().addSecs(-7200);
        for (const QString &name : {oldElsewhere, oldUnnamed, unrelated}) {
            QFile f(QDir(out.path()).filePath(name));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(twoHoursAgo, QFileDevice::FileModificationTime));
        }
        const QDateTime when(QDate(2024, 1, 5), QTime(14, 30, 12));
        QCOMPARE(DatabaseBackup::run(fx.path(), out.path(), when).outcome, DatabaseBackup::Outcome::Done);
        // The dead run's file and its -journal, the old other-host file and the old unnamed one
        // are gone; both lists are sorted because entryList's order need not match this one.
        QStringList expected {DatabaseBackup::targetName(when), live, freshElsewhere, unrelated};
        expected.sort();
        QStringList left = filesIn(out.path());
        left.sort();
        QCOMPARE(left, expected);
    }

    void missingFolderFails()
    {
        test::FixtureDb fx;
        db().close();
        const auto r = DatabaseBackup::run(
            fx.path(), fx.folder() + QStringLiteral("/gone"), QDateTime::currentDateTime());
        // A missing folder gives Failed, while an unwritable one gives Refused.
        QCOMPARE(r.outcome, DatabaseBackup::Outcome::Failed);
    }
};

TOLVA_TEST_MAIN(TestDatabaseBackup)
#include "tst_databasebackup.moc"
