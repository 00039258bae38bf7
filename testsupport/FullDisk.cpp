/*
 * Wraps SQLite's default file layer in a pass-through layer that charges file growth against the
 * budget g_left. The constructor registers the wrapper as the default, so connections opened
 * afterwards open their files through xOpen. xOpen places the real file object right after the
 * wrapper's header and installs kMethods. Each file method forwards to the real file, except
 * xWrite, which refuses growth beyond the budget. xDelete restores an unlimited budget once a
 * rollback journal is deleted. All state sits in globals shared by every instance, and the
 * destructor makes the real layer the default again.
 */
#include "testsupport/FullDisk.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>

namespace tolva::test {

namespace {

// The default layer found at construction; every forwarded call goes to it.
sqlite3_vfs *g_real = nullptr;
// Bytes of growth still allowed; the maximum value means no limit.
long long g_left = std::numeric_limits<long long>::max();
int g_refused = 0;

// base comes first so the sqlite3_file pointer SQLite passes in can be cast to File. The real
// file's storage follows within szOsFile.
struct File
{
    sqlite3_file base;
    sqlite3_file *real; // allocated right after this struct
};

sqlite3_file *real(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f)->real;
}

int xClose(sqlite3_file *f)
{
    // After a failed open the real file may have no methods, and closing it then does nothing.
    return real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
}
int xRead(sqlite3_file *f, void *buf, int n, sqlite3_int64 off)
{
    return real(f)->pMethods->xRead(real(f), buf, n, off);
}
// Only a write that grows a file needs free space: one over bytes the file has (a rollback putting
// pages back) goes through, as on a real full disk.
int xWrite(sqlite3_file *f, const void *buf, int n, sqlite3_int64 off)
{
    // If the size cannot be read, it counts as 0, so the whole end offset is charged. For example,
    // 4096 bytes at offset 8192 into a 10000-byte file grow it by 12288 − 10000 = 2288.
    sqlite3_int64 size = 0;
    if (real(f)->pMethods->xFileSize(real(f), &size) != SQLITE_OK)
        size = 0;
    const sqlite3_int64 growth = off + n > size ? off + n - size : 0;
    if (g_left < growth) {
        ++g_refused;
        // A refused write consumes none of the budget.
        return SQLITE_FULL;
    }
    g_left -= growth;
    return real(f)->pMethods->xWrite(real(f), buf, n, off);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file *f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file *f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}
int xUnlock(sqlite3_file *f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file *f, int op, void *arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file *f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file *f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}

// Version 1 methods only: no shared memory (rollback journal) and no memory mapping.
const sqlite3_io_methods kMethods = {1, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
    xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr};

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *file = reinterpret_cast<File *>(f);
    // The constructor sized szOsFile as File plus the real layer's object, so file + 1 is the
    // start of the real file's storage.
    file->real = reinterpret_cast<sqlite3_file *>(file + 1);
    std::memset(file->real, 0, size_t(g_real->szOsFile));
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    // The wrapper gets methods only if the real open produced them, so SQLite never calls xClose
    // on a wrapper whose real file was not opened.
    file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
    return rc;
}

int xDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    const int rc = g_real->xDelete(g_real, name, syncDir);
    const size_t n = std::strlen(name);
    // Matches names ending in "-journal", for example "test.db-journal". Deleting one ends the
    // transaction's growth, so the limit is lifted.
    if (rc == SQLITE_OK && n > 8 && std::strcmp(name + n - 8, "-journal") == 0)
        g_left = std::numeric_limits<long long>::max();
    return rc;
}

int xAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return g_real->xAccess(g_real, name, flags, out);
}
int xFullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return g_real->xFullPathname(g_real, name, n, out);
}
void *xDlOpen(sqlite3_vfs *, const char *name)
{
    return g_real->xDlOpen(g_real, name);
}
void xDlError(sqlite3_vfs *, int n, char *out)
{
    g_real->xDlError(g_real, n, out);
}
void (*xDlSym(sqlite3_vfs *, void *h, const char *sym))(void)
{
    return g_real->xDlSym(g_real, h, sym);
}
void xDlClose(sqlite3_vfs *, void *h)
{
    g_real->xDlClose(g_real, h);
}
int xRandomness(sqlite3_vfs *, int n, char *out)
{
    return g_real->xRandomness(g_real, n, out);
}
int xSleep(sqlite3_vfs *, int us)
{
    return g_real->xSleep(g_real, us);
}
int xCurrentTime(sqlite3_vfs *, double *out)
{
    return g_real->xCurrentTime(g_real, out);
}
int xGetLastError(sqlite3_vfs *, int n, char *out)
{
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, out) : 0;
}

// Version 1 layer; the size and path-length fields are overwritten by the constructor from the
// real layer.
sqlite3_vfs g_vfs = {1, 0, 1024, nullptr, "tolva-full-disk", nullptr, xOpen, xDelete, xAccess, xFullPathname,
    xDlOpen, xDlError, xDlSym, xDlClose, xRandomness, xSleep, xCurrentTime, xGetLastError, nullptr, nullptr,
    nullptr, nullptr};

} // namespace

FullDisk::FullDisk()
{
    // Initialization must run before sqlite3_vfs_find() can return the default layer.
    sqlite3_initialize();
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_left = std::numeric_limits<long long>::max();
    g_refused = 0;
    // Registered as the default, so only connections opened after this point use it.
    sqlite3_vfs_register(&g_vfs, 1);
}

FullDisk::~FullDisk()
{
    sqlite3_vfs_unregister(&g_vfs);
    // Re-registering the real layer as default lets later connections bypass the wrapper again.
    sqlite3_vfs_register(g_real, 1);
}

void FullDisk::fullAfter(long long bytes)
{
    // Counts from now on; growth before this call is not charged.
    g_left = bytes;
}

int FullDisk::refusedWrites() const
{
    return g_refused;
}

} // namespace tolva::test
