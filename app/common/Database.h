#pragma once
#include "common/BoundSql.h"
#include "common/RowSet.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <functional>

namespace tolva {

enum class DbOpenStatus {
    Opened,
    Missing, // no entry at dbPath: the "(ＤＢ参照チェック)" warning
    Unrecognised, // the entry is no database of ours: the "データベース認識エラー" box
    Busy, // another program keeps the file locked past the busy time-out
    ReadOnly, // the file or its folder cannot be written by this user
};

// DBConn: the one shared connection to the database file at globals().dbPath.
// SQLite in rollback-journal mode; the file is never created here (URI mode=rw).
class Database
{
public:
    static Database &instance();

    // Closes any open connection and opens a new one. Shows nothing: the windows call
    // DBOpen/DBConnect/DBFileCheck (ui/DbBoxes.h), which show the boxes of a failure.
    DbOpenStatus open();
    // Opens the connection when there is none or it is closed.
    DbOpenStatus connect();
    // True when an entry named dbPath exists.
    bool fileCheck() const;

    bool exists() const { return m_exists; }
    bool isOpen() const;
    // True when the open connection carries NAME_LIKE_ANY (common/NameLikeFunction.h).
    bool hasNameLikeFunction() const { return isOpen() && m_nameLike; }
    void close();
    // Gives back the memory of the connection's page caches that no statement uses (the pages of
    // a dropped work table stay there otherwise).
    void releaseMemory() const;
    QSqlDatabase handle() const;

    // Statements. Each throws DbError on failure.
    // Rows that repeat `previous` (what a list shows now) share its memory (RowSet::Builder).
    RowSet select(const BoundSql &query, const RowSet &previous = {}) const;
    // Hands each row to `row` as it is read, for callers that keep rows in a form of their
    // own; the statement is finished before it returns.
    void selectEach(const BoundSql &query, const std::function<void(const QSqlRecord &)> &row) const;
    int exec(const BoundSql &statement) const; // rows changed
    QVariant scalar(const BoundSql &query) const; // first column of the first row, or null
    // A statement run once per row of a large run (a counter, an insert per imported row):
    // compiled and bound by SQLite itself, which costs a fraction of Qt's binding. Values are
    // null, integer, double or text. Returns the first column of the first row it yields
    // (RETURNING), a null QVariant for NULL, and an invalid QVariant when it yields no row.
    QVariant execRow(const BoundSql &statement) const;
    // True while a transaction is open on the connection.
    bool inTransaction() const;

    // A write transaction that takes the write lock at once (BEGIN IMMEDIATE), so a
    // read-then-update inside it cannot lose updates to another PC.
    void begin() const;
    void commit() const;
    void rollback() const; // never throws

    static QString connectionName() { return QStringLiteral("DBConn"); }
    // How long a statement waits for another PC's lock (30 s; tests shorten it).
    void setBusyTimeoutMs(int ms) { m_busyTimeoutMs = ms; }
    int busyTimeoutMs() const { return m_busyTimeoutMs; }

    // Told while a statement waits for another PC's lock, so the windows can show that the
    // program waits and let the user give up: Started when the wait begins, Waiting every few
    // tens of milliseconds with the time waited so far, Ended once the statement is over (the
    // lock obtained, the time-out reached or the wait given up). A false result of Started or
    // Waiting gives the wait up: the statement fails with a busy DbError that isGivenUp().
    // Called on the statement's thread, inside the statement: a statement started meanwhile
    // (an event the listener lets run) is refused with a busy DbError and never reaches the
    // file. The previous listener is returned.
    enum class LockWaitStage { Started, Waiting, Ended };
    using LockWaitListener = std::function<bool(LockWaitStage stage, qint64 waitedMs)>;
    static LockWaitListener setLockWaitListener(LockWaitListener listener);
    // True while a statement waits for another PC's lock.
    static bool lockWaitInProgress();

    // While one is alive, a statement that finds the file locked fails at once with a busy
    // DbError instead of waiting: for callers that wait in steps of their own.
    class NoLockWait
    {
    public:
        NoLockWait();
        ~NoLockWait();
        NoLockWait(const NoLockWait &) = delete;
        NoLockWait &operator=(const NoLockWait &) = delete;
    };

private:
    Database() = default;
    bool m_exists = false;
    bool m_nameLike = false;
    int m_busyTimeoutMs = 30000;
    void *m_native = nullptr; // SQLite's own handle (sqlite3 *) of the open connection
};

inline Database &db()
{
    return Database::instance();
}

// Rolls back on scope exit unless commit() was called.
class Transaction
{
public:
    Transaction() { db().begin(); }
    ~Transaction()
    {
        if (!m_done)
            db().rollback();
    }
    void commit()
    {
        db().commit();
        m_done = true;
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    bool m_done = false;
};

} // namespace tolva
