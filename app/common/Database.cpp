#include "common/Database.h"

#include "common/AppGlobals.h"
#include "common/DbError.h"
#include "common/NameLikeFunction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <sqlite3.h>

#include <unistd.h>

#include <memory>
#include <utility>

namespace tolva {

namespace {

// Compiled statements of the connection, by SQL text: a statement run again (a counter per
// imported row, an insert per row) is bound and run without being compiled again. Every use
// ends in finish(), so a cached statement holds no lock. Dropped whenever the connection is
// opened or closed.
struct StatementCache
{
    QHash<QString, std::shared_ptr<QSqlQuery>> queries;
    QHash<QString, sqlite3_stmt *> native; // execRow's statements, compiled by SQLite itself
    void clear()
    {
        queries.clear();
        for (sqlite3_stmt *s : std::as_const(native))
            sqlite3_finalize(s);
        native.clear();
    }
};

StatementCache &statementCache()
{
    static StatementCache cache;
    return cache;
}

sqlite3 *nativeHandle(const QSqlDatabase &connection)
{
    const QVariant h = connection.driver()->handle();
    if (qstrcmp(h.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("SQLite の接続ではありません。"));
    return *static_cast<sqlite3 *const *>(h.data());
}

constexpr int kCachedStatements = 200;

Database::LockWaitListener &lockWaitListener()
{
    static Database::LockWaitListener listener;
    return listener;
}

int g_noLockWait = 0;

// The wait for another PC's lock in progress: the depth of the statement that waits (0: none),
// whether the user gave it up, and since when it waits.
int g_statementDepth = 0;
int g_waitDepth = 0;
bool g_waitGivenUp = false;
QElapsedTimer g_waitingSince;

bool tellListener(Database::LockWaitStage stage, qint64 waitedMs)
{
    if (const auto &listener = lockWaitListener()) {
        try {
            return listener(stage, waitedMs);
        } catch (...) { }
    }
    return true;
}

// How often a wait looks at the lock again and lets the listener run.
constexpr int kWaitStepMs = 40;

// SQLite's busy handler: waits in short sleeps up to the busy time-out, telling the listener
// as it goes. count is 0 at the first retry of a lock.
int busyHandler(void *timeoutMs, int count)
{
    if (g_noLockWait > 0)
        return 0;
    if (g_statementDepth == 0) {
        // Outside the statements of this class (none is known): a plain wait, nobody told.
        static QElapsedTimer plain;
        if (count == 0)
            plain.start();
        const qint64 left = *static_cast<const int *>(timeoutMs) - plain.elapsed();
        if (left <= 0)
            return 0;
        sqlite3_sleep(int(qMin<qint64>(left, kWaitStepMs)));
        return 1;
    }
    // A statement may meet the lock more than once (reading, then writing): one wait.
    if (g_waitDepth == 0) {
        g_waitingSince.start();
        g_waitDepth = qMax(1, g_statementDepth);
        g_waitGivenUp = false;
        if (!tellListener(Database::LockWaitStage::Started, 0)) {
            g_waitGivenUp = true;
            return 0;
        }
    }
    const qint64 left = *static_cast<const int *>(timeoutMs) - g_waitingSince.elapsed();
    if (left <= 0)
        return 0;
    sqlite3_sleep(int(qMin<qint64>(left, count < 8 ? 5 * (count + 1) : kWaitStepMs)));
    if (!tellListener(Database::LockWaitStage::Waiting, g_waitingSince.elapsed())) {
        g_waitGivenUp = true;
        return 0;
    }
    return 1;
}

// Every statement on the connection runs inside one: a statement started while another waits
// for a lock (from an event the waiting window let run) is refused before it reaches SQLite,
// which must not be used from inside its busy handler; the end of the statement that waited
// ends the wait for the listener.
class StatementRun
{
public:
    StatementRun()
    {
        if (g_waitDepth != 0)
            throw DbError(QStringLiteral("他のパソコンの処理が終わるのを待っています。"), true);
        ++g_statementDepth;
    }
    ~StatementRun()
    {
        if (g_waitDepth != 0 && g_waitDepth >= g_statementDepth) {
            g_waitDepth = 0;
            tellListener(Database::LockWaitStage::Ended, g_waitingSince.elapsed());
        }
        --g_statementDepth;
    }
    StatementRun(const StatementRun &) = delete;
    StatementRun &operator=(const StatementRun &) = delete;
};

// The failure of a statement whose wait for another PC ran out or was given up.
DbError busyError(const QString &text)
{
    return DbError(text, true, g_waitGivenUp);
}

// The failure of a statement by SQLite's result code: a full disk is said as such.
DbError statementError(const QString &text, int code)
{
    return (code & 0xff) == SQLITE_FULL ? DbError::diskFull(text) : DbError(text);
}

DbError statementError(const QSqlError &e)
{
    return statementError(e.text(), e.nativeErrorCode().toInt());
}

bool isBusyError(const QSqlError &e)
{
    return e.nativeErrorCode() == QLatin1String("5") || e.nativeErrorCode() == QLatin1String("6");
}

bool bindAndRun(QSqlQuery &query, const BoundSql &q)
{
    for (int i = 0; i < q.values.size(); ++i)
        query.bindValue(i, q.values.at(i));
    return query.exec();
}

std::shared_ptr<QSqlQuery> prepared(const BoundSql &q)
{
    auto &cache = statementCache().queries;
    const auto it = cache.constFind(q.sql);
    if (it != cache.constEnd()) {
        std::shared_ptr<QSqlQuery> query = *it;
        if (bindAndRun(*query, q))
            return query;
        // A statement that waited the whole time-out for another PC is not run again: that
        // would wait a second time.
        if (isBusyError(query->lastError()))
            throw busyError(query->lastError().text());
        // Nor is one that failed while it ran (a full disk, a broken constraint): SQLite may
        // have rolled the whole transaction back, so a second run would write outside it and
        // report a follow-up ("no transaction is active") in place of the cause. Only a changed
        // schema is worth compiling anew.
        if (query->lastError().nativeErrorCode() != QLatin1String("17")) {
            const QSqlError error = query->lastError();
            query->finish();
            cache.remove(q.sql);
            throw statementError(error);
        }
        cache.remove(q.sql);
    }
    auto query = std::make_shared<QSqlQuery>(Database::instance().handle());
    query->setForwardOnly(true);
    if (!query->prepare(q.sql))
        throw DbError(query->lastError().text() + QStringLiteral(" [") + q.sql + QLatin1Char(']'));
    if (!bindAndRun(*query, q)) {
        if (isBusyError(query->lastError()))
            throw busyError(query->lastError().text());
        throw statementError(query->lastError());
    }
    if (cache.size() >= kCachedStatements)
        cache.clear();
    cache.insert(q.sql, query);
    return query;
}

} // namespace

Database::LockWaitListener Database::setLockWaitListener(LockWaitListener listener)
{
    return std::exchange(lockWaitListener(), std::move(listener));
}

bool Database::lockWaitInProgress()
{
    return g_waitDepth != 0;
}

Database::NoLockWait::NoLockWait()
{
    ++g_noLockWait;
}

Database::NoLockWait::~NoLockWait()
{
    --g_noLockWait;
}

Database &Database::instance()
{
    static Database d;
    return d;
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(connectionName(), false);
}

void Database::releaseMemory() const
{
    if (m_native)
        sqlite3_db_release_memory(static_cast<sqlite3 *>(m_native));
}

bool Database::isOpen() const
{
    return m_exists && handle().isOpen();
}

void Database::close()
{
    // Never under a statement that waits for a lock (from an event the wait let run).
    if (g_waitDepth != 0)
        return;
    statementCache().clear();
    m_native = nullptr;
    if (m_exists) {
        QSqlDatabase h = handle();
        if (h.isOpen())
            h.close();
    }
}

bool Database::fileCheck() const
{
    const QString path = globals().dbPath;
    return !path.isEmpty() && QFileInfo::exists(path);
}

DbOpenStatus Database::open()
{
    if (g_waitDepth != 0)
        return DbOpenStatus::Busy;
    close();
    m_nameLike = false;
    if (!fileCheck())
        return DbOpenStatus::Missing;

    QString failure;
    if (!m_exists) {
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName());
        m_exists = true;
        // Qt frees a query's result only while its own statics live, and the statement cache
        // is a static that may outlive them: close (dropping the cache) when the application
        // object ends, before any static is destroyed, however the program ends.
        qAddPostRoutine([] { Database::instance().close(); });
    }
    QSqlDatabase h = handle();
    // mode=rw: a missing file is an error, never a new empty database.
    const QString absolute = QFileInfo(globals().dbPath).absoluteFilePath();
    const QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(absolute, "/"))
        + QStringLiteral("?mode=rw");
    h.setDatabaseName(uri);
    h.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
    bool busy = false;
    // SQLITE_BUSY / SQLITE_LOCKED: another program holds the file past the time-out.
    const auto isBusy = [](const QSqlError &e) {
        return e.nativeErrorCode() == QLatin1String("5") || e.nativeErrorCode() == QLatin1String("6");
    };
    const QFileInfo entry(absolute);
    if (entry.isFile() && entry.size() == 0) {
        // SQLite would take an empty file for an empty database: it is no database file of ours.
        failure = QStringLiteral("空のファイルです。");
    } else if (!h.open()) {
        failure = h.lastError().text();
    } else {
        // The first statements wait for another PC's lock as every later one does.
        sqlite3_busy_handler(nativeHandle(h), busyHandler, &m_busyTimeoutMs);
        const StatementRun run;
        // open() succeeds on any file; the first statement tells whether it is a database.
        QSqlQuery probe(h);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !probe.next()) {
            failure = probe.lastError().text();
            busy = isBusy(probe.lastError());
        } else {
            probe.finish();
            QSqlQuery pragma(h);
            // Rollback journal: the file may sit on a share that several PCs use.
            if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=DELETE"))) {
                failure = pragma.lastError().text();
                busy = isBusy(pragma.lastError());
            }
            pragma.finish();
            // The print work tables are TEMP tables: keep them in memory, never in a temp file.
            if (failure.isEmpty() && !pragma.exec(QStringLiteral("PRAGMA temp_store=MEMORY")))
                failure = pragma.lastError().text();
            pragma.finish();
        }
        if (!failure.isEmpty())
            h.close();
    }
    if (!failure.isEmpty())
        return busy ? DbOpenStatus::Busy : DbOpenStatus::Unrecognised;
    // A file or folder this user cannot write would let the login pass and fail at the first
    // save (the journal is made beside the file): refuse it here.
    const QString folder = entry.absolutePath();
    if (::access(QFile::encodeName(absolute).constData(), W_OK) != 0
        || ::access(QFile::encodeName(folder).constData(), W_OK) != 0 || NameLikeFunction::isReadOnly(h)) {
        h.close();
        return DbOpenStatus::ReadOnly;
    }
    m_nameLike = NameLikeFunction::install(h);
    m_native = nativeHandle(h);
    return DbOpenStatus::Opened;
}

DbOpenStatus Database::connect()
{
    return isOpen() ? DbOpenStatus::Opened : open();
}

void Database::selectEach(const BoundSql &q, const std::function<void(const QSqlRecord &)> &row) const
{
    if (!isOpen())
        throw DbError(QStringLiteral("データベースに接続されていません。"));
    const StatementRun run;
    const auto query = prepared(q);
    while (query->next())
        row(query->record());
    if (query->lastError().isValid()) {
        const QSqlError error = query->lastError();
        query->finish();
        throw statementError(error);
    }
    query->finish();
}

int Database::exec(const BoundSql &q) const
{
    if (!isOpen())
        throw DbError(QStringLiteral("データベースに接続されていません。"));
    const StatementRun run;
    const auto query = prepared(q);
    const int n = query->numRowsAffected();
    query->finish();
    return n;
}

bool Database::inTransaction() const
{
    return m_native && sqlite3_get_autocommit(static_cast<sqlite3 *>(m_native)) == 0;
}

namespace {

// A statement compiled by SQLite itself, kept by its text (see StatementCache).
sqlite3_stmt *nativeStatement(sqlite3 *conn, const QString &sql)
{
    auto &cache = statementCache().native;
    sqlite3_stmt *stmt = cache.value(sql);
    if (stmt)
        return stmt;
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    if (sqlite3_prepare_v3(conn, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail)
        != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(conn));
        sqlite3_finalize(stmt);
        throw DbError(error + QStringLiteral(" [") + sql + QLatin1Char(']'));
    }
    // One statement a call, as Qt's driver allows: a second one would be dropped unseen.
    const bool more
        = tail && !QByteArrayView(tail, text.constData() + text.size() - tail).trimmed().isEmpty();
    if (!stmt || more) {
        sqlite3_finalize(stmt);
        throw DbError(QStringLiteral("一度に実行できる SQL 文は一つです。 [") + sql + QLatin1Char(']'));
    }
    if (cache.size() >= kCachedStatements)
        statementCache().clear();
    cache.insert(sql, stmt);
    return stmt;
}

// Binds the values as Qt's driver does (null, integer, double, blob, else text). Texts are bound
// in place, so `texts` keeps them until the statement is reset.
void bindNative(sqlite3 *conn, sqlite3_stmt *stmt, const QVariantList &values, QList<QString> &texts)
{
    texts.reserve(values.size());
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        int rc;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(stmt, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                texts.append(v.toString());
                const QString &t = texts.constLast();
                rc = sqlite3_bind_text16(stmt, i + 1, t.utf16(), int(t.size() * 2), SQLITE_STATIC);
            }
            }
        }
        if (rc != SQLITE_OK) {
            sqlite3_clear_bindings(stmt);
            throw DbError(QString::fromUtf8(sqlite3_errmsg(conn)));
        }
    }
}

// Ends a run of a cached statement; throws the failure `rc` reports, if any.
void finishNative(sqlite3 *conn, sqlite3_stmt *stmt, int rc)
{
    const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(conn));
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throw busyError(error);
    if (!error.isEmpty())
        throw statementError(error, rc);
}

} // namespace

RowSet Database::select(const BoundSql &q, const RowSet &previous) const
{
    // Read by SQLite's own interface into the light row form: a QSqlRecord per row repeated the
    // names and types in every row and cost more than the rows' values.
    auto *conn = static_cast<sqlite3 *>(m_native);
    if (!conn || !isOpen())
        throw DbError(QStringLiteral("データベースに接続されていません。"));
    const StatementRun run;
    sqlite3_stmt *stmt = nativeStatement(conn, q.sql);
    QList<QString> texts;
    bindNative(conn, stmt, q.values, texts);
    const int columns = sqlite3_column_count(stmt);
    QStringList names;
    names.reserve(columns);
    for (int c = 0; c < columns; ++c)
        names << QString::fromUtf8(sqlite3_column_name(stmt, c));
    RowSet::Builder rows(names, previous);
    int rc;
    try {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_NULL:
                    rows.addNull();
                    break;
                case SQLITE_INTEGER:
                    rows.addInteger(sqlite3_column_int64(stmt, c));
                    break;
                case SQLITE_FLOAT:
                    rows.addReal(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_BLOB: {
                    const char *b = static_cast<const char *>(sqlite3_column_blob(stmt, c));
                    rows.addBlob(b, sqlite3_column_bytes(stmt, c));
                    break;
                }
                default: {
                    const char *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                    rows.addText(t, sqlite3_column_bytes(stmt, c));
                }
                }
            }
        }
    } catch (...) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        throw;
    }
    finishNative(conn, stmt, rc);
    return rows.finish();
}

QVariant Database::execRow(const BoundSql &q) const
{
    // The handle kept from the open: looking the connection up again cost more than the statement.
    auto *conn = static_cast<sqlite3 *>(m_native);
    if (!conn)
        throw DbError(QStringLiteral("データベースに接続されていません。"));
    const StatementRun run;
    sqlite3_stmt *stmt = nativeStatement(conn, q.sql);
    QList<QString> texts;
    bindNative(conn, stmt, q.values, texts);
    QVariant first;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && sqlite3_column_count(stmt) > 0) {
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_INTEGER:
            first = QVariant(qint64(sqlite3_column_int64(stmt, 0)));
            break;
        case SQLITE_FLOAT:
            first = QVariant(sqlite3_column_double(stmt, 0));
            break;
        case SQLITE_NULL:
            first = QVariant(QMetaType::fromType<QString>());
            break;
        default:
            first = QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(stmt, 0)),
                sqlite3_column_bytes16(stmt, 0) / 2);
        }
    }
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt);
    finishNative(conn, stmt, rc);
    return first;
}

QVariant Database::scalar(const BoundSql &q) const
{
    const RowSet rows = select(q);
    if (rows.isEmpty() || rows.columnCount() == 0)
        return {};
    return rows.value(0, 0);
}

void Database::begin() const
{
    exec(BoundSql(QStringLiteral("BEGIN IMMEDIATE")));
}

void Database::commit() const
{
    exec(BoundSql(QStringLiteral("COMMIT")));
}

void Database::rollback() const
{
    try {
        if (!isOpen())
            return;
        const StatementRun run;
        QSqlQuery q(handle());
        q.exec(QStringLiteral("ROLLBACK"));
    } catch (...) { }
}

} // namespace tolva
