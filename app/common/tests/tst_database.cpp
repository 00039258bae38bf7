/*
 * Tests the database layer over SQLite files made in an isolated folder. It checks how DBOpen and
 * DBConnect report a missing, unreadable, locked or unwritable file with message boxes, and how a
 * failed statement throws and a transaction rolls back. It covers the wait on a file another PC
 * holds locked, with its listener, give-up and no-wait modes. It also checks that the native paths
 * execRow and select return values matching what Qt's SQLite driver reads. Each case sets
 * globals().dbPath and opens through DBOpen, so every case works on the one connection db()
 * returns; cases that change the busy time-out or the listener set them back.
 */
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/DbError.h"
#include "testsupport/OtherPc.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/DbBoxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <unistd.h>

#include <functional>

using namespace tolva;

class TestDatabase : public QObject
{
    Q_OBJECT

    QString dir() const { return test::isolatedRoot(); }

    // Creates a file with table T through a separate Qt connection. The handle is scoped so it is
    // gone before removeDatabase, as Qt requires. On an existing file the unchecked CREATE fails
    // and the file is kept as it is.
    QString makeDb(const QString &name)
    {
        const QString path = dir() + QLatin1Char('/') + name;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mk"));
            d.setDatabaseName(path);
            d.open();
            QSqlQuery(d).exec(QStringLiteral("CREATE TABLE T (v TEXT)"));
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("mk"));
        return path;
    }

private slots:
    void missingFileIsNeverCreated()
    {
        test::ScopedServices s;
        globals().dbPath = dir() + QStringLiteral("/nothing/CORA-CustData.mdb");
        DBOpen();
        QVERIFY(!db().isOpen());
        // The failed open must not leave a new file behind.
        QVERIFY(!QFile::exists(globals().dbPath));
        QCOMPARE(s.messages.shown.size(), 1);
        QCOMPARE(s.messages.last().title, globals().appTitle + QStringLiteral("(ＤＢ参照チェック)"));
        QCOMPARE(s.messages.last().icon, QMessageBox::Warning);
        QCOMPARE(s.messages.last().text,
            QStringLiteral("データベースを参照できません。サーバーの状態を確認してください。"));
    }

    void unreadableEntriesGiveRecognitionError_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("text file") << "text";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("corrupt database") << "corrupt";
    }
    void unreadableEntriesGiveRecognitionError()
    {
        QFETCH(QString, kind);
        test::ScopedServices s;
        // Each kind puts something at the database path that SQLite cannot read as a database.
        const QString path = dir() + QStringLiteral("/bad-") + kind + QStringLiteral(".mdb");
        if (kind == QLatin1String("folder")) {
            QDir().mkpath(path);
        } else if (kind == QLatin1String("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("顧客,電話\n山田,03-1234-5678\n");
        } else if (kind == QLatin1String("empty")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            // A real database whose first 100 bytes, the SQLite header, are overwritten with one
            // filler byte.
            const QString good = makeDb(QStringLiteral("good-for-corrupt.mdb"));
            QFile f(good);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            for (int i = 0; i < 100; ++i)
                bytes[i] = char(0x5A);
            f.seek(0);
            f.write(bytes);
            f.close();
            QVERIFY(QFile::rename(good, path));
        }
        globals().dbPath = path;
        DBOpen();
        QVERIFY(!db().isOpen());
        QCOMPARE(s.messages.shown.size(), 1);
        QCOMPARE(s.messages.last().title, QStringLiteral("データベース認識エラー"));
        QCOMPARE(s.messages.last().icon, QMessageBox::Critical);
        QCOMPARE(s.messages.last().text,
            QStringLiteral(
                "データベースファイルを認識できません。\r\nデータベースが破損している可能性があります。\r\n"
                "バックアップをされていましたら、バックアップファイルを復元してください。"));
        if (kind == QLatin1String("empty"))
            QCOMPARE(QFileInfo(path).size(), qint64(0)); // left as it was
    }

    // A file another program keeps locked is in use, not damaged: its own box, no advice
    // to restore a backup over it.
    void lockedFileGivesInUseBox()
    {
        test::ScopedServices s;
        const QString path = makeDb(QStringLiteral("locked.mdb"));
        {
            QSqlDatabase other
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(path);
            QVERIFY(other.open());
            // BEGIN EXCLUSIVE followed by a write holds the file, so no other connection can read
            // it.
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("INSERT INTO T VALUES ('x')")));
            globals().dbPath = path;
            // A short busy time-out lets the open give up quickly; the usual 30 s is restored
            // straight after.
            db().setBusyTimeoutMs(200);
            DBOpen();
            db().setBusyTimeoutMs(30000);
            QVERIFY(!db().isOpen());
            QCOMPARE(s.messages.shown.size(), 1);
            QCOMPARE(s.messages.last().text,
                QStringLiteral(
                    "データベースが他のパソコンで使用中です。しばらくしてから再度実行してください。"));
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // Once the other connection is gone the open succeeds and adds no box.
        DBOpen();
        QVERIFY(db().isOpen());
        QCOMPARE(s.messages.shown.size(), 1);
    }

    // A file or folder this user may not write is refused at open, naming the file.
    void unwritableFileIsRefused_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("file") << false;
        QTest::newRow("folder") << true;
    }
    void unwritableFileIsRefused()
    {
        QFETCH(bool, folder);
        if (::geteuid() == 0)
            QSKIP("root writes any file: run as a user to check the access rights");
        test::ScopedServices s;
        QDir().mkpath(dir() + QStringLiteral("/ro"));
        const QString path = makeDb(QStringLiteral("ro/readonly.mdb"));
        // Either the file itself or its folder is made read-only.
        const QString target = folder ? dir() + QStringLiteral("/ro") : path;
        QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner);
        globals().dbPath = path;
        DBOpen();
        // Write permission is restored before any check, so a failed check does not leave the file
        // or folder read-only.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!db().isOpen());
        QCOMPARE(s.messages.shown.size(), 1);
        // The message names the file with native separators.
        QVERIFY(s.messages.last().text.contains(QDir::toNativeSeparators(path)));
        QVERIFY(s.messages.last().text.contains(QStringLiteral("アクセス権")));
    }

    void connectReopensOnlyWhenClosed()
    {
        test::ScopedServices s;
        db().close(); // DBConnect keeps a connection an earlier test left open
        // A non-ASCII file name checks that the path is passed on intact.
        globals().dbPath = makeDb(QStringLiteral("日本語の名前.mdb"));
        DBConnect();
        QVERIFY(db().isOpen());
        // A value with leading zeros must come back as the same text.
        db().exec(BoundSql(QStringLiteral("INSERT INTO T (v) VALUES (?)"), {QStringLiteral("00123")}));
        QCOMPARE(
            db().scalar(BoundSql(QStringLiteral("SELECT v FROM T"))).toString(), QStringLiteral("00123"));
        // An open connection is left alone even when the file went away meanwhile.
        const QString moved = globals().dbPath + QStringLiteral(".moved");
        QVERIFY(QFile::rename(globals().dbPath, moved));
        // DBConnect keeps the open connection and shows no box.
        DBConnect();
        QVERIFY(s.messages.shown.isEmpty());
        QVERIFY(QFile::rename(moved, globals().dbPath));
        db().close();
        DBConnect();
        QVERIFY(db().isOpen());
        // After reopening, the connection uses a rollback journal that is deleted after each
        // transaction, and keeps temporary storage in memory.
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("PRAGMA journal_mode"))).toString(),
            QStringLiteral("delete"));
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("PRAGMA temp_store"))).toInt(), 2); // MEMORY
        QVERIFY(s.messages.shown.isEmpty());
    }

    void failedStatementThrowsAndTransactionRollsBack()
    {
        test::ScopedServices s;
        globals().dbPath = makeDb(QStringLiteral("tx.mdb"));
        DBOpen();
        try {
            // Leaving this scope through the exception rolls the transaction back, taking the
            // first insert with it.
            Transaction t;
            db().exec(BoundSql(QStringLiteral("INSERT INTO T (v) VALUES (?)"), {QStringLiteral("a")}));
            db().exec(BoundSql(QStringLiteral("INSERT INTO Missing VALUES (1)")));
            t.commit();
            QFAIL("no error");
        } catch (const DbError &) { }
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT count(*) FROM T"))).toInt(), 0);
    }

    // A statement that finds the file locked by another PC waits for it, telling the listener
    // once that the wait started, as it goes and once that it ended; past the time-out it
    // fails as busy, also when it was compiled before; without a wait it fails at once.
    void waitForAnotherPc()
    {
        test::ScopedServices s;
        globals().dbPath = makeDb(QStringLiteral("wait.mdb"));
        DBOpen();
        const BoundSql insert(QStringLiteral("INSERT INTO T (v) VALUES (?)"), {QStringLiteral("a")});
        db().exec(insert); // compiled and kept
        // A second connection takes the write lock with BEGIN IMMEDIATE, so this connection's
        // insert has to wait.
        test::OtherPc other(globals().dbPath);
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QList<Database::LockWaitStage> stages;
        // The listener records each stage and returns true to keep waiting; the previous listener
        // is kept so it can be restored.
        const auto previous = Database::setLockWaitListener([&stages](Database::LockWaitStage stage, qint64) {
            stages << stage;
            return true;
        });
        // 100 ms makes the wait end by time-out rather than by the listener.
        db().setBusyTimeoutMs(100);
        bool busy = false, givenUp = true;
        try {
            db().exec(insert);
        } catch (const DbError &e) {
            busy = e.isBusy();
            givenUp = e.isGivenUp();
        }
        QVERIFY(busy);
        // A time-out counts as busy but not as given up; given up is reserved for the listener's
        // refusal.
        QVERIFY(!givenUp);
        QCOMPARE(stages.count(Database::LockWaitStage::Started), 1);
        QCOMPARE(stages.first(), Database::LockWaitStage::Started);
        QVERIFY(stages.count(Database::LockWaitStage::Waiting) >= 1);
        QCOMPARE(stages.count(Database::LockWaitStage::Ended), 1);
        QCOMPARE(stages.last(), Database::LockWaitStage::Ended);
        QVERIFY(!Database::lockWaitInProgress());
        stages.clear();
        busy = false;
        try {
            // While noWait lives, a locked file fails the statement at once and the listener hears
            // nothing.
            Database::NoLockWait noWait;
            db().exec(insert);
        } catch (const DbError &e) {
            busy = e.isBusy();
        }
        QVERIFY(busy);
        QVERIFY(stages.isEmpty());
        other.exec(QStringLiteral("COMMIT"));
        // With the other transaction committed the insert runs at once, so no wait starts.
        db().exec(insert);
        QVERIFY(stages.isEmpty());
        Database::setLockWaitListener(previous);
        db().setBusyTimeoutMs(30000);
        // Two rows: the first insert and the one after the commit; the two failed inserts wrote
        // nothing.
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT count(*) FROM T"))).toInt(), 2);
    }

    // The listener gives a wait up: the statement fails as busy and given up, a transaction
    // begun around it rolls back, and a statement started while the wait runs (an event the
    // listener let run) is refused without reaching the file, whichever way it is run.
    void giveUpAndStatementsDuringTheWait()
    {
        test::ScopedServices s;
        globals().dbPath = makeDb(QStringLiteral("giveup.mdb"));
        DBOpen();
        test::OtherPc other(globals().dbPath);
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QStringList refused;
        int steps = 0;
        bool reopenRefused = false;
        // Runs one statement and records its name when it is refused as busy.
        const auto tryDuringWait = [&](const char *name, const std::function<void()> &statement) {
            try {
                statement();
            } catch (const DbError &e) {
                if (e.isBusy())
                    refused << QString::fromLatin1(name);
            }
        };
        const auto previous = Database::setLockWaitListener([&](Database::LockWaitStage stage, qint64) {
            // Only Waiting calls are counted; Started and Ended let the wait go on.
            if (stage != Database::LockWaitStage::Waiting)
                return true;
            // On the second Waiting call, while the wait is still in progress, every kind of
            // statement is tried and each must be refused.
            if (++steps == 2) {
                const BoundSql in(QStringLiteral("INSERT INTO T (v) VALUES ('during')"));
                tryDuringWait("exec", [&] { db().exec(in); });
                tryDuringWait("execRow", [&] { db().execRow(in); });
                tryDuringWait("select", [&] { db().select(BoundSql(QStringLiteral("SELECT v FROM T"))); });
                tryDuringWait("selectEach", [&] {
                    db().selectEach(BoundSql(QStringLiteral("SELECT v FROM T")), [](const QSqlRecord &) {});
                });
                tryDuringWait("begin", [&] { db().begin(); });
                db().rollback(); // nothing of the waiting statement's transaction may go
                db().close(); // nor the connection under it
                // Reopening during the wait reports Busy.
                reopenRefused = db().open() == DbOpenStatus::Busy;
            }
            // The third Waiting call returns false, which gives the wait up.
            return steps < 3;
        });
        bool givenUp = false;
        try {
            Transaction t;
            db().exec(BoundSql(QStringLiteral("INSERT INTO T (v) VALUES ('mine')")));
            t.commit();
        } catch (const DbError &e) {
            givenUp = e.isGivenUp() && e.isBusy();
        }
        Database::setLockWaitListener(previous);
        QVERIFY(givenUp);
        QVERIFY(reopenRefused);
        QCOMPARE(refused, QStringList({"exec", "execRow", "select", "selectEach", "begin"}));
        // The connection is still open after the close tried during the wait, and the transaction
        // around the given-up insert has been rolled back.
        QVERIFY(db().isOpen());
        QVERIFY(!db().inTransaction());
        QVERIFY(other.exec(QStringLiteral("INSERT INTO T (v) VALUES ('other')")));
        QVERIFY(other.exec(QStringLiteral("COMMIT")));
        // Only the other connection's row is there: "mine" went with the rollback and "during"
        // never reached the file.
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT group_concat(v) FROM T"))).toString(),
            QStringLiteral("other"));
    }

    // Statements run through SQLite's own interface: values and the first returned column keep
    // their types, a failure throws and leaves the statement usable, and the compiled statements
    // do not outlive the connection.
    void execRowBindsAndReturns()
    {
        test::ScopedServices s;
        globals().dbPath = makeDb(QStringLiteral("native.mdb"));
        DBOpen();
        db().exec(BoundSql(QStringLiteral("CREATE TABLE N (k INTEGER PRIMARY KEY, t TEXT, r REAL, z TEXT)")));
        // RETURNING t makes execRow hand back the inserted text; the last value is a null QString,
        // which must bind as SQL NULL.
        const BoundSql insert(QStringLiteral("INSERT INTO N (k, t, r, z) VALUES (?, ?, ?, ?) RETURNING t"),
            {7, QStringLiteral("髙橋 'x'"), 1.5, QVariant(QMetaType::fromType<QString>())});
        QCOMPARE(db().execRow(insert), QVariant(QStringLiteral("髙橋 'x'")));
        QCOMPARE(
            db().scalar(BoundSql(QStringLiteral("SELECT typeof(k)||typeof(t)||typeof(r)||typeof(z) FROM N")))
                .toString(),
            QStringLiteral("integertextrealnull"));
        try {
            db().execRow(insert); // the same key again
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("UNIQUE")));
        }
        // The same SQL, so the statement that just failed is reused and must work.
        const BoundSql second(insert.sql, {8, QStringLiteral("b"), 0.0, QStringLiteral("c")});
        QCOMPARE(db().execRow(second).toString(), QStringLiteral("b"));
        const BoundSql none(QStringLiteral("SELECT z FROM N WHERE k = ?"), {99});
        // No row gives an invalid QVariant while a NULL column gives a valid null one, so callers
        // can tell the two apart.
        QVERIFY(!db().execRow(none).isValid());
        const QVariant null = db().execRow(BoundSql(none.sql, {7}));
        QVERIFY(null.isValid() && null.isNull());

        db().close();
        // After close the kept statements are gone, so the call throws rather than use them.
        QVERIFY_THROWS_EXCEPTION(DbError, db().execRow(second));
        DBOpen();
        QCOMPARE(db().execRow(BoundSql(none.sql, {8})).toString(), QStringLiteral("c"));
    }

    // select reads SQLite itself into the light row form: every value must read as Qt's driver
    // gave it (type and content), names as a record found them, and a row outlive its set.
    void selectReadsAsTheQtDriver()
    {
        test::ScopedServices s;
        globals().dbPath = makeDb(QStringLiteral("rows.mdb"));
        DBOpen();
        db().exec(BoundSql(QStringLiteral("CREATE TABLE R (k INTEGER, t TEXT, r REAL, b BLOB, d TEXT)")));
        const QVariant null(QMetaType::fromType<QString>());
        // The rows mix types within each column. -9007199254740993 lies one below -2^53, beyond
        // what a double holds exactly, so it must stay a 64-bit integer. The text includes quotes,
        // a newline and an empty string, and one blob holds a NUL.
        const QList<QVariantList> stored {
            {1, QStringLiteral("髙橋①ｶﾅ \"x\""), 2.5, QByteArray("\0\1z", 3), null},
            {-9007199254740993LL, QString(""), -0.1, null, QStringLiteral("123")},
            {null, QStringLiteral("a\nb"), null, QByteArray(), 7}, {0, null, 1e300, null, 0.5}};
        for (const QVariantList &v : stored)
            db().exec(BoundSql(QStringLiteral("INSERT INTO R VALUES (?,?,?,?,?)"), v));
        // With k below 2 or NULL, all four rows match: 1, the large negative number, NULL and 0.
        const QString sql
            = QStringLiteral("SELECT k, t AS Text1, r, b, d, k * 2 FROM R WHERE k IS NULL OR k < ?"
                             " ORDER BY rowid");
        const RowSet rows = db().select(BoundSql(sql, {2}));
        // The same statement runs through QSqlQuery on the same handle as the reference.
        QSqlQuery q(db().handle());
        QVERIFY(q.prepare(sql));
        q.addBindValue(2);
        QVERIFY(q.exec());
        int n = 0;
        for (; q.next(); ++n) {
            QCOMPARE(rows.columnCount(), q.record().count());
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant want = q.value(c);
                const QVariant got = rows.value(n, c);
                QCOMPARE(got.typeId(), want.typeId());
                QCOMPARE(got.isNull(), want.isNull());
                QCOMPARE(got, want);
                // text gives an empty QString for null and the value's string otherwise.
                QCOMPARE(rows.text(n, c), want.isNull() ? QString() : want.toString());
                QCOMPARE(rows.row(n).fieldName(c), q.record().fieldName(c));
            }
        }
        // finish releases the reference query's statement before the checks that follow.
        q.finish();
        QCOMPARE(rows.count(), n);
        QCOMPARE(n, 4);

        // Names without regard to case; an unknown one reads invalid and null.
        QCOMPARE(rows.text(0, QStringLiteral("TEXT1")), QStringLiteral("髙橋①ｶﾅ \"x\""));
        QCOMPARE(rows.utf8(0, rows.indexOf(QStringLiteral("text1"))), QByteArrayView("髙橋①ｶﾅ \"x\""));
        QVERIFY(!rows.value(0, QStringLiteral("missing")).isValid());
        QVERIFY(rows.isNull(0, QStringLiteral("missing")));
        QVERIFY(rows.isNull(0, QStringLiteral("d")) && !rows.isNull(1, QStringLiteral("d")));
        QCOMPARE(rows.integer(1, 0), -9007199254740993LL);

        // A row keeps its values after its set is gone; a copy shares them.
        const RowView first = db().select(BoundSql(sql, {2})).row(0);
        QCOMPARE(first.value(QStringLiteral("k")), QVariant(qint64(1)));
        QCOMPARE(first.toMap().value(QStringLiteral("Text1")), rows.value(0, 1));

        // No row: the header is still there.
        const QString none1 = QStringLiteral("SELECT k, t AS Text1, r, b, d, k * 2 FROM R WHERE k < ?");
        // -1e19 is below every 64-bit integer, so no row matches.
        const RowSet none = db().select(BoundSql(none1, {-1e19}));
        QVERIFY(none.isEmpty());
        QCOMPARE(none.columnCount(), 6);
        QCOMPARE(none.indexOf(QStringLiteral("r")), 2);
        // scalar of an empty result is null.
        QVERIFY(db().scalar(BoundSql(none1, {-1e19})).isNull());
    }

    // Large results: blocks that grow past their first size, and a row of 64 KiB or more (its
    // value ends no longer fit 16 bits) first, after many rows, or last. Every value as the Qt
    // driver reads it.
    void selectLargeRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("longRow"); // -1: none
        QTest::newRow("many short rows") << 30000 << -1;
        QTest::newRow("long row first") << 200 << 0;
        QTest::newRow("long row after many") << 30000 << 20000;
        QTest::newRow("long row last") << 300 << 299;
    }
    void selectLargeRows()
    {
        QFETCH(int, rows);
        QFETCH(int, longRow);
        test::ScopedServices s;
        globals().dbPath = makeDb(QStringLiteral("large.mdb"));
        DBOpen();
        // Drops any table already in the file, so each data row starts from an empty table.
        db().exec(BoundSql(QStringLiteral("DROP TABLE IF EXISTS L")));
        db().exec(BoundSql(QStringLiteral("CREATE TABLE L (k INTEGER, a TEXT, b TEXT, c REAL)")));
        {
            // One transaction puts all rows in with a single commit.
            Transaction t;
            for (int k = 0; k < rows; ++k) {
                // The long text is 70000 copies of a character that takes three bytes in UTF-8,
                // 210000 bytes in all.
                const QString a
                    = k == longRow ? QString(70000, QChar(0x9AD9)) : QStringLiteral("名前%1").arg(k);
                // Every seventh b is NULL and the others are k % 50 x's, so k = 50 gives an empty
                // text, not NULL.
                const QVariant b
                    = k % 7 == 0 ? QVariant(QMetaType::fromType<QString>()) : QVariant(QString(k % 50, 'x'));
                db().exec(BoundSql(QStringLiteral("INSERT INTO L VALUES (?,?,?,?)"), {k, a, b, k / 4.0}));
            }
            t.commit();
        }
        const QString sql = QStringLiteral("SELECT k, a, b, c FROM L ORDER BY k");
        const RowSet got = db().select(BoundSql(sql));
        QSqlQuery q(db().handle());
        QVERIFY(q.exec(sql));
        int n = 0;
        for (; q.next(); ++n)
            for (int c = 0; c < 4; ++c) {
                // Value and type are compared cell by cell, and the first mismatch names its row
                // and column.
                if (got.value(n, c) != q.value(c) || got.value(n, c).typeId() != q.value(c).typeId())
                    QFAIL(qPrintable(QStringLiteral("row %1 column %2").arg(n).arg(c)));
            }
        q.finish();
        QCOMPARE(got.count(), n);
        QCOMPARE(n, rows);
        if (longRow >= 0)
            QCOMPARE(got.utf8(longRow, 1).size(), 70000 * 3);
    }

    // A read given the rows shown now: an equal result is those rows (the same memory); any
    // difference (a row, a type, the row count, the columns) reads exactly as Qt's driver gives
    // it, and the rows shown stay as they were.
    void selectRepeatingShownRows_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<bool>("shared");
        const QString all = QStringLiteral("k, t, r, b, d");
        QTest::newRow("same rows") << "" << all << true;
        QTest::newRow("first row differs") << "UPDATE R SET t = 'x' WHERE k = 0" << all << false;
        QTest::newRow("middle row differs") << "UPDATE R SET r = 0.25 WHERE k = 2" << all << false;
        QTest::newRow("long row differs") << "UPDATE R SET t = t || 'x' WHERE k = 3" << all << false;
        QTest::newRow("last value differs") << "UPDATE R SET d = 'y' WHERE k = 5" << all << false;
        // Null against empty text, and null against an integer, must both count as differences.
        QTest::newRow("empty text for null") << "UPDATE R SET d = '' WHERE k = 5" << all << false;
        QTest::newRow("integer for null") << "UPDATE R SET b = 4 WHERE k = 4" << all << false;
        QTest::newRow("one row less") << "DELETE FROM R WHERE k = 5" << all << false;
        QTest::newRow("one row more") << "INSERT INTO R VALUES (6, 'f', 1, NULL, NULL)" << all << false;
        QTest::newRow("no rows") << "DELETE FROM R" << all << false;
        // The same values under a different column name, or with one column fewer, must not reuse
        // the shown rows.
        QTest::newRow("other column name") << ""
                                           << "k, t, r, b, d AS e" << false;
        QTest::newRow("one column less") << ""
                                         << "k, t, r, b" << false;
    }
    void selectRepeatingShownRows()
    {
        QFETCH(QString, change);
        QFETCH(QString, columns);
        QFETCH(bool, shared);
        test::ScopedServices s;
        globals().dbPath = makeDb(QStringLiteral("repeat.mdb"));
        DBOpen();
        // Drops any table already in the file, so each data row starts from the same six rows.
        db().exec(BoundSql(QStringLiteral("DROP TABLE IF EXISTS R")));
        db().exec(BoundSql(QStringLiteral("CREATE TABLE R (k INTEGER, t TEXT, r REAL, b BLOB, d TEXT)")));
        const QVariant null(QMetaType::fromType<QString>());
        const QList<QVariantList> stored {{0, QStringLiteral("髙橋"), 0.0, QByteArray("\0\1", 2), null},
            {1, QString(""), 0.5, null, QStringLiteral("1")}, {2, QStringLiteral("b"), 0.0, null, null},
            {3, QString(70000, QChar(0x9AD9)), 1e300, QByteArray(), QStringLiteral("c")},
            {4, QStringLiteral("d"), null, null, null}, {5, QStringLiteral("e"), 2.0, null, null}};
        for (const QVariantList &v : stored)
            db().exec(BoundSql(QStringLiteral("INSERT INTO R VALUES (?,?,?,?,?)"), v));
        const QString first = QStringLiteral("SELECT k, t, r, b, d FROM R ORDER BY rowid");
        // The rows as shown now, passed on to the second read.
        const RowSet shown = db().select(BoundSql(first));
        // A copy of every shown value, used later to prove the second read left them alone.
        QList<QVariant> before;
        for (int r = 0; r < shown.count(); ++r)
            for (int c = 0; c < shown.columnCount(); ++c)
                before << shown.value(r, c);
        if (!change.isEmpty())
            db().exec(BoundSql(change));

        const QString sql = QStringLiteral("SELECT %1 FROM R ORDER BY rowid").arg(columns);
        const RowSet got = db().select(BoundSql(sql), shown);
        // Sharing is judged by the address of the first row's text bytes; an empty result cannot
        // share.
        QCOMPARE(!got.isEmpty() && got.utf8(0, 1).data() == shown.utf8(0, 1).data(), shared);
        QSqlQuery q(db().handle());
        QVERIFY(q.exec(sql));
        int n = 0;
        for (; q.next(); ++n) {
            QCOMPARE(got.columnCount(), q.record().count());
            for (int c = 0; c < q.record().count(); ++c) {
                QCOMPARE(got.value(n, c).typeId(), q.value(c).typeId());
                QCOMPARE(got.value(n, c), q.value(c));
                QCOMPARE(got.columnName(c), q.record().fieldName(c));
            }
        }
        q.finish();
        QCOMPARE(got.count(), n);
        // The shown rows are as read.
        QCOMPARE(shown.count(), int(stored.size()));
        for (int r = 0, k = 0; r < shown.count(); ++r)
            for (int c = 0; c < shown.columnCount(); ++c, ++k) {
                QCOMPARE(shown.value(r, c).typeId(), before[k].typeId());
                QCOMPARE(shown.value(r, c).isNull(), before[k].isNull());
                QCOMPARE(shown.value(r, c), before[k]);
            }
    }

    // A failing read throws and leaves the connection usable; two statements in one call are
    // refused, never half run.
    void selectFailuresThrow_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("no table") << "SELECT * FROM Missing";
        QTest::newRow("two statements") << "SELECT 1; DELETE FROM R";
        QTest::newRow("only a comment") << "-- nothing";
        // k = 1 gives abs(-9223372036854775807); k = 2 gives abs of the lowest 64-bit integer,
        // which SQLite refuses as an integer overflow, so the error comes after one row has been
        // read.
        QTest::newRow("fails mid-way") << "SELECT abs(-9223372036854775807 - (k - 1)) FROM R ORDER BY k";
    }
    void selectFailuresThrow()
    {
        QFETCH(QString, sql);
        test::ScopedServices s;
        globals().dbPath = makeDb(QStringLiteral("fail.mdb"));
        DBOpen();
        // IF NOT EXISTS lets the same file serve every data row; the DELETE at the end empties it
        // again.
        db().exec(BoundSql(QStringLiteral("CREATE TABLE IF NOT EXISTS R (k INTEGER)")));
        for (int k : {1, 2})
            db().exec(BoundSql(QStringLiteral("INSERT INTO R VALUES (?)"), {k}));
        QVERIFY_THROWS_EXCEPTION(DbError, db().select(BoundSql(sql)));
        QVERIFY_THROWS_EXCEPTION(DbError, db().select(BoundSql(sql))); // the cached statement again
        // The connection still reads after two failures.
        QCOMPARE(db().select(BoundSql(QStringLiteral("SELECT count(*) FROM R"))).value(0, 0).toInt(), 2);
        QVERIFY(!db().inTransaction());
        db().exec(BoundSql(QStringLiteral("DELETE FROM R"))); // no statement keeps a read lock
    }
};

TOLVA_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
