#include "maintenance/DatabaseBackup.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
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

} // namespace

QString DatabaseBackup::targetName(const QDateTime &when)
{
    return QStringLiteral("CORA-CustData.mdb.") + when.toString(QStringLiteral("yyyyMMddHHmmss"))
        + QStringLiteral(".BK");
}

DatabaseBackup::Result DatabaseBackup::run(
    const QString &source, const QString &folder, const QDateTime &when, int waitMs)
{
    Result result;
    result.target = QDir(folder).filePath(targetName(when));

    QByteArray tmpl = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".CORA-backup-XXXXXX")));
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
    sqlite3_busy_timeout(src.handle, waitMs);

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
