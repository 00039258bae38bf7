/*
 * Simulates a full disk for one folder by defining write(), pwrite() and pwrite64() in the test
 * program, ahead of the C library's versions. Each reaches the real function via dlsym(RTLD_NEXT).
 * While a FullFolder is alive, each first asks allowed() how much of the write may go through.
 * allowed() limits only regular files whose /proc/self/fd link lies under the folder. It charges
 * only the bytes by which a write grows the file against a shared room. It shortens a write that
 * partly fits and refuses one that cannot grow the file at all with ENOSPC. g_mutex guards the
 * room and count, and g_active is atomic so that unrelated writes skip the lock.
 */
#include "testsupport/FullFolder.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tolva::test {

namespace {

std::atomic<bool> g_active {false};
std::mutex g_mutex;
// The trailing slash keeps a sibling folder whose name starts with the same text from matching.
QByteArray g_folder; // with "/" at its end
long long g_room = 0;
int g_refused = 0;

using WriteFn = ssize_t (*)(int, const void *, size_t);

WriteFn realWrite()
{
    // Looked up once; RTLD_NEXT skips this program's own write() and finds the C library's.
    static const WriteFn fn = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
    return fn;
}

using PwriteFn = ssize_t (*)(int, const void *, size_t, off_t);

PwriteFn realPwrite()
{
    static const PwriteFn fn = reinterpret_cast<PwriteFn>(dlsym(RTLD_NEXT, "pwrite"));
    return fn;
}

bool underFolder(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    // readlink() does not terminate the buffer, so only its first n bytes are compared.
    return n > 0 && QByteArray(path, n).startsWith(g_folder);
}

// How many of n bytes may be written now at `at` (-1: the file's position); -1 when the disk
// is full.
ssize_t allowed(int fd, size_t n, off_t at = -1)
{
    struct stat st
    { };
    // A failed fstat, a pipe or socket, or a file outside the folder lets the whole write through.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !underFolder(fd))
        return ssize_t(n);
    if (at < 0)
        at = (::fcntl(fd, F_GETFL) & O_APPEND) ? off_t(-1) : ::lseek(fd, 0, SEEK_CUR);
    const long long end = at < 0 ? st.st_size + (long long)n : (long long)at + (long long)n;
    const long long growth = end > st.st_size ? end - st.st_size : 0;
    std::lock_guard lock(g_mutex);
    if (growth <= g_room) {
        g_room -= growth;
        return ssize_t(n);
    }
    ++g_refused;
    // A partial fit shortens the write. For example, with room 100, a 1000-byte file and 300 bytes
    // appended, the growth is 300, so fits = 300 − 200 = 100 and the write goes through short,
    // with room left at 0.
    const long long fits = (long long)n - (growth - g_room);
    if (fits <= 0)
        return -1;
    g_room = 0;
    return ssize_t(fits);
}

} // namespace

FullFolder::FullFolder(const QString &folder, long long room)
{
    std::lock_guard lock(g_mutex);
    // canonicalPath() resolves links so the prefix matches what readlink() reports.
    g_folder = QFile::encodeName(QDir(folder).canonicalPath()) + '/';
    g_room = room;
    g_refused = 0;
    g_active = true;
}

FullFolder::~FullFolder()
{
    // Only the flag is cleared; the folder and room keep their values until the next FullFolder
    // sets them.
    g_active = false;
}

int FullFolder::refusedWrites() const
{
    std::lock_guard lock(g_mutex);
    return g_refused;
}

} // namespace tolva::test

// Every write() and pwrite() of the process passes here (the test program's own definition comes before the C
// library's); only while a FullFolder lives does it look at the file.
extern "C" ssize_t write(int fd, const void *buf, size_t n)
{
    // Zero-byte writes pass without a check.
    if (tolva::test::g_active && n > 0) {
        const ssize_t may = tolva::test::allowed(fd, n);
        if (may < 0) {
            errno = ENOSPC;
            return -1;
        }
        n = size_t(may);
    }
    return tolva::test::realWrite()(fd, buf, n);
}

namespace tolva::test {
namespace {
ssize_t limitedPwrite(int fd, const void *buf, size_t n, off_t at)
{
    // Negative offsets go straight to the real call without being counted.
    if (g_active && n > 0 && at >= 0) {
        const ssize_t may = allowed(fd, n, at);
        if (may < 0) {
            errno = ENOSPC;
            return -1;
        }
        n = size_t(may);
    }
    return realPwrite()(fd, buf, n, at);
}
} // namespace
} // namespace tolva::test

extern "C" ssize_t pwrite(int fd, const void *buf, size_t n, off_t at)
{
    return tolva::test::limitedPwrite(fd, buf, n, at);
}

extern "C" ssize_t pwrite64(int fd, const void *buf, size_t n, off64_t at)
{
    return tolva::test::limitedPwrite(fd, buf, n, off_t(at));
}
