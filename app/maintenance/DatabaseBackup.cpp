#include "maintenance/DatabaseBackup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <QUrl>

#include <sqlite3.h>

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

DatabaseBackup::Result DatabaseBackup::run(
    const QString &source, const QString &folder, const QDateTime &when, int waitMs, const Waiting &waiting)
{
    Result result;
    result.target = QDir(folder).filePath(targetName(when));

    removeStaleTemporaries(folder);
    QByteArray tmpl
        = QFile::encodeName(QDir(folder).filePath(temporaryPrefix(::getpid()) + QStringLiteral("XXXXXX")));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        const int e = errno;
        result.outcome = refusedErrno(e) ? Outcome::Refused : Outcome::Failed;
        result.error = QString::fromLocal8Bit(std::strerror(e));
        return result;
    }
    ::close(fd);
    const QByteArray tmpPath = tmpl;
    bool keepTemp = false;
    const auto cleanup = qScopeGuard([&] {
        if (!keepTemp) {
            ::unlink(tmpPath.constData());
            ::unlink((tmpPath + "-journal").constData());
        }
    });

    const auto fail = [&](Outcome o, const QString &text) {
        result.outcome = o;
        result.error = text;
        return result;
    };

    // The source opens read-only through a URI, so a missing file is never created.
    Connection src;
    const QByteArray srcUri = "file:" + QUrl::toPercentEncoding(QDir::cleanPath(source), "/") + "?mode=ro";
    int rc
        = sqlite3_open_v2(srcUri.constData(), &src.handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK)
        return fail(Outcome::Failed, sqliteText(src.handle, rc));
    LockWait lockWait;
    lockWait.timeoutMs = waitMs;
    lockWait.waiting = &waiting;
    sqlite3_busy_handler(src.handle, backupBusyHandler, &lockWait);

    Connection dst;
    rc = sqlite3_open_v2(tmpPath.constData(), &dst.handle, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc == SQLITE_READONLY || rc == SQLITE_PERM ? Outcome::Refused : Outcome::Failed,
            sqliteText(dst.handle, rc));
    sqlite3_busy_timeout(dst.handle, waitMs);
    sqlite3_exec(dst.handle, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);

    sqlite3_backup *backup = sqlite3_backup_init(dst.handle, "main", src.handle, "main");
    if (!backup)
        return fail(Outcome::Failed, sqliteText(dst.handle, sqlite3_errcode(dst.handle)));
    // -1: every page in one step, so the copy is one read transaction of the source.
    rc = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE && lockWait.givenUp)
        return fail(Outcome::GivenUp, QString());
    if (rc != SQLITE_DONE) {
        const bool locked = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
        const bool readOnly = rc == SQLITE_READONLY || rc == SQLITE_PERM;
        return fail(
            locked || readOnly ? Outcome::Refused : Outcome::Failed, QString::fromUtf8(sqlite3_errstr(rc)));
    }
    if (finish != SQLITE_OK)
        return fail(Outcome::Failed, sqliteText(dst.handle, finish));
    sqlite3_close_v2(dst.handle);
    dst.handle = nullptr;

    const int wfd = ::open(tmpPath.constData(), O_RDWR);
    if (wfd < 0 || ::fsync(wfd) != 0) {
        const int e = errno;
        if (wfd >= 0)
            ::close(wfd);
        return fail(
            refusedErrno(e) ? Outcome::Refused : Outcome::Failed, QString::fromLocal8Bit(std::strerror(e)));
    }
    ::close(wfd);
    ::chmod(tmpPath.constData(), 0600);

    if (std::rename(tmpPath.constData(), QFile::encodeName(result.target).constData()) != 0) {
        const int e = errno;
        return fail(
            refusedErrno(e) ? Outcome::Refused : Outcome::Failed, QString::fromLocal8Bit(std::strerror(e)));
    }
    keepTemp = true;
    result.outcome = Outcome::Done;
    return result;
}

} // namespace tolva
