#include "maintenance/DatabaseBackup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolva {

namespace {

bool refusedErrno(int e)
{
    return e == EACCES || e == EPERM || e == EROFS;
}

struct Connection
{
    sqlite3 *handle = nullptr;
    ~Connection()
    {
        if (handle)
            sqlite3_close_v2(handle);
    }
};

QString sqliteText(sqlite3 *handle, int rc)
{
    const char *msg = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    return QString::fromUtf8(msg);
}

// This PC's name as it may stand in a file name.
QString hostTag()
{
    QString tag;
    for (QChar c : QSysInfo::machineHostName().left(32))
        tag += c.isLetterOrNumber() && c.unicode() < 0x80 ? c : QLatin1Char('_');
    return tag.isEmpty() ? QStringLiteral("pc") : tag;
}

// Temporary files of earlier runs that can no longer be written: those of this PC whose
// process is gone, and any not touched for an hour (a run writes its file all along, and
// another PC's process cannot be asked). Removed so a killed run leaves nothing behind.
void removeStaleTemporaries(const QString &folder)
{
    static const QRegularExpression name(
        QStringLiteral("^\\.CORA-backup-(?:(.+)-(\\d+)-)?[A-Za-z0-9]{6}(?:-journal)?$"));
    const QDir dir(folder);
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const QString host = hostTag();
    const QFileInfoList files = dir.entryInfoList(
        {QStringLiteral(".CORA-backup-*")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &f : files) {
        const QRegularExpressionMatch m = name.match(f.fileName());
        if (!m.hasMatch())
            continue;
        bool gone = false;
        if (m.captured(1) == host) {
            const qint64 pid = m.captured(2).toLongLong();
            gone = pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        }
        if (gone || f.lastModified() < hourAgo)
            QFile::remove(f.filePath());
    }
}

} // namespace

QString DatabaseBackup::temporaryPrefix(qint64 pid)
{
    return QStringLiteral(".CORA-backup-") + hostTag() + QLatin1Char('-') + QString::number(pid)
        + QLatin1Char('-');
}

QString DatabaseBackup::targetName(const QDateTime &when)
{
    return QStringLiteral("CORA-CustData.mdb.") + when.toString(QStringLiteral("yyyyMMddHHmmss"))
        + QStringLiteral(".BK");
}

namespace {

// Waits for the source's lock in short steps up to its time-out, asking `waiting` as it goes.
struct LockWait
{
    int timeoutMs = 0;
    const DatabaseBackup::Waiting *waiting = nullptr;
    QElapsedTimer since;
    bool givenUp = false;
};

int backupBusyHandler(void *data, int count)
{
    auto *w = static_cast<LockWait *>(data);
    if (count == 0)
        w->since.start();
    const qint64 left = w->timeoutMs - w->since.elapsed();
    if (left <= 0)
        return 0;
    sqlite3_sleep(int(qMin<qint64>(left, 40)));
    if (*w->waiting && !(*w->waiting)(w->since.elapsed())) {
        w->givenUp = true;
        return 0;
    }
    return 1;
}

} // namespace

namespace {

// Writes all of bytes at the file's current end; false with errno set on failure.
bool writeAll(int fd, const char *bytes, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// True when the first read failed on a write another PC left unfinished that this process may
// not roll back: the file, its journal or its folder is not writable for it, and the journal
// is still there.
bool rollbackRefused(int code, const QString &source)
{
    if (code == SQLITE_READONLY_ROLLBACK)
        return true;
    const int primary = code & 0xff;
    return (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_READONLY)
        && QFileInfo::exists(source + QStringLiteral("-journal"));
}

bool walMode(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "PRAGMA main.journal_mode", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        wal = qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "wal") == 0;
    sqlite3_finalize(stmt);
    return wal;
}

// Copies the database file's bytes into `out` in large blocks; the failure's text, else empty
// (errno tells a write's failure). Read through SQLite's own file: a second descriptor of the
// file, once closed, would drop every lock this process holds on it (POSIX locks belong to the
// process, not the descriptor).
QString copyBytes(sqlite3 *db, int out)
{
    errno = 0;
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return QStringLiteral("database file not available");
    sqlite3_int64 size = 0;
    int rc = file->pMethods->xFileSize(file, &size);
    if (rc != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errstr(rc));
    constexpr sqlite3_int64 kChunk = 1024 * 1024;
    QByteArray buffer(int(std::min(size, kChunk)), Qt::Uninitialized);
    for (sqlite3_int64 offset = 0; offset < size;) {
        const int n = int(std::min(size - offset, kChunk));
        rc = file->pMethods->xRead(file, buffer.data(), n, offset);
        if (rc != SQLITE_OK) {
            errno = 0;
            return QString::fromUtf8(sqlite3_errstr(rc));
        }
        if (!writeAll(out, buffer.constData(), size_t(n)))
            return QString::fromLocal8Bit(std::strerror(errno));
        offset += n;
    }
    return {};
}

} // namespace

DatabaseBackup::Result DatabaseBackup::run(
    const QString &source, const QString &folder, const QDateTime &when, int waitMs, const Waiting &waiting)
{
    Result result;
    result.target = QDir(folder).filePath(targetName(when));

    removeStaleTemporaries(folder);
    QByteArray tmpl
        = QFile::encodeName(QDir(folder).filePath(temporaryPrefix(::getpid()) + QStringLiteral("XXXXXX")));
    // mkstemp makes the file 0600 whatever the umask.
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        result.outcome = refusedErrno(e) ? Outcome::Refused : Outcome::Failed;
        result.error = QString::fromLocal8Bit(std::strerror(e));
        return result;
    }
    const QByteArray tmpPath = tmpl;
    int out = fd;
    bool keepTemp = false;
    const auto cleanup = qScopeGuard([&] {
        if (out >= 0)
            ::close(out);
        if (!keepTemp)
            ::unlink(tmpPath.constData());
    });

    const auto fail = [&](Outcome o, const QString &text) {
        result.outcome = o;
        result.error = text;
        return result;
    };
    const auto failErrno = [&](int e) {
        return fail(
            refusedErrno(e) ? Outcome::Refused : Outcome::Failed, QString::fromLocal8Bit(std::strerror(e)));
    };

    // The source opens for writing (mode=rw: a missing file is never created), though nothing
    // is written: a write another PC left unfinished when it died (a hot journal) is rolled
    // back by the first read, as any reader does, which a read-only connection refuses to do.
    // A file this user may only read opens read-only all the same.
    Connection src;
    const QByteArray srcUri = "file:" + QUrl::toPercentEncoding(QDir::cleanPath(source), "/") + "?mode=rw";
    int rc
        = sqlite3_open_v2(srcUri.constData(), &src.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK)
        return fail(Outcome::Failed, sqliteText(src.handle, rc));
    sqlite3_extended_result_codes(src.handle, 1);
    LockWait lockWait;
    lockWait.timeoutMs = waitMs;
    lockWait.waiting = &waiting;
    sqlite3_busy_handler(src.handle, backupBusyHandler, &lockWait);

    // One read transaction for the whole copy: while it holds its shared lock no other PC can
    // write into the file (a writer's changes wait in its journal), so the file's bytes are one
    // consistent state of the database and can be copied as they are, as fast as a plain copy.
    rc = sqlite3_exec(src.handle, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && lockWait.givenUp)
        return fail(Outcome::GivenUp, QString());
    if (rc != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(src.handle);
        if (rollbackRefused(code, source))
            return fail(Outcome::WriteLeftOver, sqliteText(src.handle, rc));
        const bool locked = (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
        return fail(locked ? Outcome::Refused : Outcome::Failed, sqliteText(src.handle, rc));
    }
    // A database in WAL mode (the program never leaves one so) keeps committed pages outside
    // the file: its pages are copied by SQLite's online backup inside the same read transaction.
    if (walMode(src.handle)) {
        Connection dst;
        rc = sqlite3_open_v2(tmpPath.constData(), &dst.handle, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(dst.handle, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
        sqlite3_backup *backup
            = rc == SQLITE_OK ? sqlite3_backup_init(dst.handle, "main", src.handle, "main") : nullptr;
        if (backup) {
            rc = sqlite3_backup_step(backup, -1);
            const int finish = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finish : rc;
        } else if (rc == SQLITE_OK) {
            rc = sqlite3_errcode(dst.handle);
        }
        if (rc != SQLITE_OK)
            return fail(Outcome::Failed, sqliteText(dst.handle, rc));
    } else if (const QString error = copyBytes(src.handle, out); !error.isEmpty()) {
        return fail(refusedErrno(errno) ? Outcome::Refused : Outcome::Failed, error);
    }
    sqlite3_exec(src.handle, "COMMIT", nullptr, nullptr, nullptr);

    if (::fchmod(out, 0600) != 0 || ::fsync(out) != 0)
        return failErrno(errno);
    const int closed = ::close(out);
    out = -1;
    if (closed != 0)
        return failErrno(errno);

    if (std::rename(tmpPath.constData(), QFile::encodeName(result.target).constData()) != 0)
        return failErrno(errno);
    keepTemp = true;
    result.outcome = Outcome::Done;
    return result;
}

} // namespace tolva
