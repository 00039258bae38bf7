#include "app/common/SettingsFile.h"
#include "app/common/UnwrittenLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolva {

namespace {

QString named(const QString &file)
{
    return QStringLiteral("設定ファイル ") + file;
}

// Why a write failed, from the system's error number, in Japanese.
QString cause(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("書き込む権限がありません");
    case EROFS:
        return QStringLiteral("読み取り専用の場所です");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("ディスクの空きが足りません");
    case ENOTDIR:
        return QStringLiteral("フォルダの場所にファイルがあります");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString cannotWrite(const QString &file, int error)
{
    return named(file) + QStringLiteral(" に書き込めません（") + cause(error) + QStringLiteral("）。");
}

// Each missing folder for the user alone, whatever the umask. 0, or the error number.
int makeFolder(const QString &path)
{
    QStringList missing;
    for (QString p = QDir::cleanPath(path); !QFileInfo::exists(p) && p != QLatin1String("/");
         p = QFileInfo(p).absolutePath())
        missing.prepend(p);
    for (const QString &p : std::as_const(missing)) {
        const QByteArray name = QFile::encodeName(p);
        if (::mkdir(name.constData(), 0700) == 0)
            ::chmod(name.constData(), 0700);
        else if (errno != EEXIST)
            return errno;
    }
    return QFileInfo(path).isDir() ? 0 : ENOTDIR;
}

// The file a save replaces: a link's target, so the link stays (one beyond 128 steps is
// replaced itself).
QString finalPath(const QString &file)
{
    QFileInfo info(file);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? file : info.absoluteFilePath();
}

// A save's temporary copy beside the file: its name, ".saving-" and six letters or digits.
constexpr int kCopyTail = 6;

QString copyPrefix(const QString &target)
{
    return QFileInfo(target).fileName() + QStringLiteral(".saving-");
}

bool isCopyName(const QString &name, const QString &prefix)
{
    if (name.size() != prefix.size() + kCopyTail || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

// The copies a killed save left: regular files of this user, named as a copy of this file.
QStringList leftovers(const QString &target)
{
    const QDir folder = QFileInfo(target).absoluteDir();
    const QString prefix = copyPrefix(target);
    QStringList found;
    const QStringList names
        = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!isCopyName(name, prefix))
            continue;
        const QString copy = folder.filePath(name);
        struct stat st
        { };
        if (::lstat(QFile::encodeName(copy).constData(), &st) == 0 && S_ISREG(st.st_mode)
            && st.st_uid == ::geteuid())
            found.append(copy);
    }
    return found;
}

// Only under the lock: every save holds it while its copy exists, so no running save (of this
// program or another) loses its copy.
void removeLeftovers(const QString &target)
{
    for (const QString &copy : leftovers(target))
        ::unlink(QFile::encodeName(copy).constData());
}

// A free name for a copy of the target, made by `make` (0 or an error number). 0, or the error.
int nameCopy(const QString &target, QByteArray &copy, const std::function<int(const QByteArray &)> &make)
{
    static const char kTailChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const QString stem = QFileInfo(target).absolutePath() + QLatin1Char('/') + copyPrefix(target);
    for (int attempt = 0;; ++attempt) {
        QString tail;
        for (int i = 0; i < kCopyTail; ++i)
            tail += QLatin1Char(kTailChars[QRandomGenerator::global()->bounded(int(sizeof kTailChars) - 1)]);
        copy = QFile::encodeName(stem + tail);
        const int error = make(copy);
        if (error != EEXIST || attempt == 100) {
            if (error)
                copy.clear();
            return error;
        }
    }
}

// 0, or the error number of the step that failed; the copy is removed then.
int writeWhole(const QString &file, const QByteArray &bytes)
{
    const QString target = finalPath(file);
    const QByteArray targetName = QFile::encodeName(target);
    struct stat st
    { };
    // The file keeps its mode. A new file may come to hold secrets: its owner's alone before the
    // first byte.
    const mode_t mode = ::stat(targetName.constData(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    // Unnamed while it is written, where the file system allows: a save killed then leaves
    // nothing behind. It takes the copy's name only to be renamed into place.
    int fd = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
        O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    QByteArray copy;
    if (fd < 0) {
        if (const int error = nameCopy(target, copy, [&fd](const QByteArray &name) {
                fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                return fd < 0 ? errno : 0;
            }))
            return error;
    }
    const auto fail = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        if (!copy.isEmpty())
            ::unlink(copy.constData());
        return error ? error : EIO;
    };
    if (::fchmod(fd, mode) != 0)
        return fail(errno);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : EIO);
        done += n;
    }
    if (::fsync(fd) != 0)
        return fail(errno);
    if (copy.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        if (const int error = nameCopy(target, copy, [&self](const QByteArray &name) {
                return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW)
                        == 0
                    ? 0
                    : errno;
            }))
            return fail(error);
    }
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    if (::rename(copy.constData(), targetName.constData()) != 0)
        return fail(errno);
    return 0;
}

// What this process knows of the file: its last whole state (as read, or as written here), and
// whether it existed during this run, so a file deleted (or emptied) while a program runs is told
// from a first start, where there is none yet (or an empty one).
struct Known
{
    QMutex guard;
    IniText lastWhole;
    bool existed = false;
    bool swept = false; // leftover copies looked for, once a run
};

Known &known()
{
    static Known k;
    return k;
}

void remember(const IniText &text)
{
    Known &k = known();
    const QMutexLocker lock(&k.guard);
    k.lastWhole = text;
    k.existed = true;
}

// The file as read now: its text, or why not and what stands in the way.
struct Reading
{
    IniText text;
    QString why;
    SettingsFile::Obstacle obstacle = SettingsFile::Obstacle::None;
};

Reading unreadable(const QString &why)
{
    return {{}, why, SettingsFile::Obstacle::Unreadable};
}

// Why a file this run knew is not there now (its folder replaced by a file, or it was deleted);
// nothing before it existed.
Reading vanished(const QString &file)
{
    {
        Known &k = known();
        const QMutexLocker lock(&k.guard);
        if (!k.existed)
            return {};
    }
    struct stat st
    { };
    errno = 0;
    const bool found = ::stat(QFile::encodeName(file).constData(), &st) == 0;
    const int error = errno;
    if (!found && error == ENOTDIR)
        return unreadable(
            named(file) + QStringLiteral(" を読み込めません（") + cause(error) + QStringLiteral("）。"));
    if (!found && error != ENOENT)
        return unreadable(named(file) + QStringLiteral(" を読み込めません。"));
    return {{},
        named(file) + QStringLiteral(" がありません（このプログラムの実行中に削除されたか、移されました）。"),
        SettingsFile::Obstacle::Gone};
}

// At the first reading of a run (the start), copies a killed save left are removed. The lock is
// taken only when there are any, and not waited for: a save holding it removes them itself.
void sweepOnce(const QString &file)
{
    {
        Known &k = known();
        const QMutexLocker lock(&k.guard);
        if (k.swept)
            return;
        k.swept = true;
    }
    const QString target = finalPath(file);
    if (leftovers(target).isEmpty())
        return;
    const QString lockPath = file + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    if (tryLockFile(lock, lockPath, 0))
        removeLeftovers(target);
}

SettingsFile::LockWaitListener &lockWaitListener()
{
    static SettingsFile::LockWaitListener listener;
    return listener;
}

std::atomic<int> g_lockWaitLimitMs {30000};

bool &waitedInVain()
{
    thread_local bool inVain = false;
    return inVain;
}

enum class LockTaken { Yes, Failed, GivenUp, TimedOut };

// Takes the save's lock, waiting for another program's write in steps that the listener sees
// (the program's windows keep painting and offer 中止), never in one blocking call. A save
// started while this thread already waits (from an event the wait let through) does not wait
// in turn.
LockTaken takeLock(QLockFile &lock, const QString &lockPath)
{
    thread_local bool waiting = false;
    errno = 0;
    if (tryLockFile(lock, lockPath, 0))
        return LockTaken::Yes;
    if (lock.error() != QLockFile::LockFailedError)
        return LockTaken::Failed;
    if (waiting)
        return LockTaken::GivenUp;
    waiting = true;
    const SettingsFile::LockWaitListener listener = lockWaitListener();
    QElapsedTimer waited;
    waited.start();
    LockTaken result = LockTaken::Yes;
    bool go = !listener || listener(SettingsFile::LockWaitStage::Started, 0);
    for (;;) {
        if (!go) {
            result = LockTaken::GivenUp;
            break;
        }
        errno = 0;
        if (tryLockFile(lock, lockPath, 40))
            break;
        if (lock.error() != QLockFile::LockFailedError) {
            result = LockTaken::Failed;
            break;
        }
        if (waited.elapsed() >= g_lockWaitLimitMs) {
            result = LockTaken::TimedOut;
            break;
        }
        go = !listener || listener(SettingsFile::LockWaitStage::Waiting, waited.elapsed());
    }
    const int error = errno;
    if (listener)
        listener(SettingsFile::LockWaitStage::Ended, waited.elapsed());
    waiting = false;
    errno = error;
    return result;
}

Reading readNow()
{
    const QString file = SettingsFile::path();
    sweepOnce(file);
    QFile f(file);
    if (!f.exists())
        return vanished(file);
    const QString name = named(file);
    if (!f.open(QIODevice::ReadOnly))
        return unreadable(name + QStringLiteral(" を読み込めません。"));
    IniText text(f.readAll());
    if (f.error() != QFileDevice::NoError)
        return unreadable(name + QStringLiteral(" を読み込めません。"));
    if (!text.readWhole())
        return unreadable(name + QStringLiteral(" の ") + QString::number(text.fault().line)
            + QStringLiteral(" 行目を読み取れません（") + text.fault().reason + QStringLiteral("）。"));
    if (!text.hasValues()) {
        // Emptied by another program while this one runs, to 0 bytes or to what a cut-short
        // write leaves (a blank line, a BOM, comments, a header): as deleted. Without values at
        // the start, or when it held none, it is a file without settings.
        Known &k = known();
        const QMutexLocker lock(&k.guard);
        if (k.lastWhole.hasValues())
            return {{},
                name
                    + (text.text().isEmpty() ? QStringLiteral(" が空になっています")
                                             : QStringLiteral(" に設定の値が一つもありません"))
                    + QStringLiteral("（このプログラムの実行中に中身が消されました）。"),
                SettingsFile::Obstacle::Emptied};
    }
    remember(text);
    return {text, {}, SettingsFile::Obstacle::None};
}

} // namespace

QString SettingsFile::path()
{
    // Where QSettings keeps it for the organisation and application "TOLVA_VINTRA2", fixed at
    // the first use as QSettings fixes it.
    static const QString p = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/TOLVA_VINTRA2/TOLVA_VINTRA2.ini");
    return p;
}

IniText SettingsFile::read(QString *why)
{
    Reading now = readNow();
    if (why)
        *why = now.why;
    return now.text;
}

SettingsFile::Obstacle SettingsFile::obstacle()
{
    const Reading now = readNow();
    if (now.obstacle != Obstacle::None)
        return now.obstacle;
    struct stat st
    { };
    if (::stat(QFile::encodeName(path()).constData(), &st) == 0 && (st.st_mode & S_IWUSR) == 0)
        return Obstacle::ReadOnly;
    return Obstacle::None;
}

IniText SettingsFile::current()
{
    QString why;
    IniText now = read(&why);
    if (why.isEmpty())
        return now; // an empty text while there is no file yet
    Known &k = known();
    const QMutexLocker lock(&k.guard);
    return k.lastWhole;
}

SettingsFile::LockWaitListener SettingsFile::setLockWaitListener(LockWaitListener listener)
{
    LockWaitListener previous = std::move(lockWaitListener());
    lockWaitListener() = std::move(listener);
    return previous;
}

void SettingsFile::setLockWaitLimitMs(int ms)
{
    g_lockWaitLimitMs = ms;
}

int SettingsFile::lockWaitLimitMs()
{
    return g_lockWaitLimitMs;
}

bool SettingsFile::lastEditWaitedInVain()
{
    return waitedInVain();
}

void SettingsFile::forget()
{
    Known &k = known();
    const QMutexLocker lock(&k.guard);
    k.lastWhole = IniText();
    k.existed = false;
    k.swept = false;
}

bool SettingsFile::edit(const std::function<bool(IniText &)> &change, QString *why)
{
    // An edit that changes nothing (the login saves the program folder at every start) neither
    // takes the lock nor writes.
    QString unread;
    const QString file = path();
    waitedInVain() = false;
    auto fail = [&](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    IniText text = read(&unread);
    if (!unread.isEmpty())
        return fail(unread);
    const QByteArray unlocked = text.text();
    if (!change(text))
        return fail(named(file) + QStringLiteral(" に、この値は書き込めない形です。"));
    if (text.text() == unlocked)
        return true;
    if (const int error = makeFolder(QFileInfo(file).absolutePath()))
        return fail(named(file) + QStringLiteral(" のフォルダ ") + QFileInfo(file).absolutePath()
            + QStringLiteral(" を作れません（") + cause(error) + QStringLiteral("）。"));
    // Renaming over a file would write one its owner made read-only; root may write any file,
    // so the mode is checked here rather than left to the system.
    struct stat st
    { };
    if (::stat(QFile::encodeName(file).constData(), &st) == 0 && (st.st_mode & S_IWUSR) == 0)
        return fail(named(file) + QStringLiteral(" は読み取り専用です（書き込みが許可されていません）。"));
    const QString lockPath = file + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    switch (takeLock(lock, lockPath)) {
    case LockTaken::Yes:
        break;
    case LockTaken::Failed:
        return fail(cannotWrite(file, errno ? errno : EACCES));
    case LockTaken::GivenUp:
        waitedInVain() = true;
        return fail(
            named(file) + QStringLiteral(" に他のプログラムが書き込み中のため、待つのを中止しました。"));
    case LockTaken::TimedOut:
        waitedInVain() = true;
        return fail(named(file) + QStringLiteral(" に他のプログラムが書き込み中で、")
            + QString::number((g_lockWaitLimitMs + 999) / 1000)
            + QStringLiteral(" 秒待っても書き込めませんでした。"));
    }
    removeLeftovers(finalPath(file));
    text = read(&unread); // afresh: another program may have written meanwhile
    if (!unread.isEmpty())
        return fail(unread);
    const QByteArray before = text.text();
    if (!change(text))
        return fail(named(file) + QStringLiteral(" に、この値は書き込めない形です。"));
    if (text.text() == before)
        return true;
    if (const int error = writeWhole(file, text.text()))
        return fail(cannotWrite(file, error));
    remember(text); // the file's state now, should it break before the next reading
    return true;
}

} // namespace tolva
