#include "app/common/UnwrittenLock.h"

#include <QFile>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolva {

// A live writer locks the file (flock) as it makes it and writes its process id at once, so a
// file still empty a moment later was left by one killed as it made it. QLockFile would take it
// for a live writer's until its stale time (30 s; never, with no stale time), so it is removed
// here, while holding its flock.
bool removeUnwrittenLock(const QString &lockPath)
{
    constexpr qint64 kMomentMs = 1000;
    const int savedErrno = errno;
    const QByteArray name = QFile::encodeName(lockPath);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    bool removed = false;
    if (fd >= 0) {
        struct stat held
        { };
        struct stat named
        { };
        timespec now {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
            && held.st_size == 0 && ::clock_gettime(CLOCK_REALTIME, &now) == 0) {
            const qint64 ageMs = (qint64(now.tv_sec) - qint64(held.st_mtim.tv_sec)) * 1000
                + (now.tv_nsec - held.st_mtim.tv_nsec) / 1000000;
            removed = ageMs > kMomentMs && ::lstat(name.constData(), &named) == 0
                && named.st_dev == held.st_dev && named.st_ino == held.st_ino
                && ::unlink(name.constData()) == 0;
        }
        ::close(fd);
    }
    errno = savedErrno;
    return removed;
}

bool tryLockFile(QLockFile &lock, const QString &lockPath, int timeoutMs)
{
    if (lock.tryLock(timeoutMs))
        return true;
    return lock.error() == QLockFile::LockFailedError && removeUnwrittenLock(lockPath) && lock.tryLock(0);
}

} // namespace tolva
