/*
 * Appends stamped, tagged lines to a log file through one instance per process. Log opens the file
 * lazily under m_lock and takes an exclusive non-blocking flock, so a second writing process gets
 * no file. It then writes the whole line and syncs it to disk. SetFileName with a different name,
 * or SetEnabled(false), closes the descriptor and with it the flock; the next Log reopens the
 * file. WriteLog and ObjLog both go through fileLogger's single static instance, which is created
 * on the default path at first use.
 */
#include "callerid/FileLogger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tolva::ringscout {

namespace {
// The tags are indexed by levels 0 to 4. Any other level gets a blank tag of the same width, so
// the columns stay aligned.
const char *const kTags[] = {"[trace]", "[debug]", "[comnt]", "[warng]", "[error]"};
}

FileLogger::FileLogger(const QString &fileName) : m_fileName(fileName) { }

FileLogger::~FileLogger()
{
    std::lock_guard g(m_lock);
    closeLocked();
}

namespace {
// The folder and the missing ones above it, each 0700 whatever the umask.
void makePrivateFolder(const QString &folder)
{
    // The function recurses up to the nearest folder that exists and then creates the missing ones
    // downward. setPermissions repeats the mode because mkdir's mode is masked by the umask.
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder)
        makePrivateFolder(parent);
    if (QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
} // namespace

QString FileLogger::defaultFileName()
{
    QString folder = qEnvironmentVariable("TOLVA_DATA_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/TOLVACS2");
    return QDir::cleanPath(folder + QStringLiteral("/ringscout.log"));
}

QString FileLogger::FileName() const
{
    std::lock_guard g(m_lock);
    return m_fileName;
}

void FileLogger::SetFileName(const QString &name)
{
    std::lock_guard g(m_lock);
    // File names are case-sensitive here: only the very same name keeps the open file.
    if (name == m_fileName)
        return;
    closeLocked();
    m_fileName = name;
}

void FileLogger::SetEnabled(bool value)
{
    std::lock_guard g(m_lock);
    if (value == m_enabled)
        return;
    m_enabled = value;
    if (!value)
        closeLocked();
}

bool FileLogger::fileOpen() const
{
    std::lock_guard g(m_lock);
    return m_fd >= 0;
}

void FileLogger::closeLocked()
{
    if (m_fd >= 0)
        ::close(m_fd); // also releases the writer lock
    m_fd = -1;
}

bool FileLogger::openLocked()
{
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(m_fileName);
    if (path.isEmpty())
        return false;
    // Only the default path gets its folders created. Any other name needs its folder to exist
    // already, or the open fails.
    if (m_fileName == defaultFileName())
        makePrivateFolder(QFileInfo(m_fileName).absolutePath());
    // The log names callers: the user's alone, as the data folder it lies in.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Readers may look at the log; a second writer is refused.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

QByteArray FileLogger::formatLine(const QString &msg, int level)
{
    const char *tag = (level >= 0 && level <= 4) ? kTags[level] : "[     ]";
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    return stamp.toUtf8() + ' ' + tag + ' ' + msg.toUtf8() + "\r\n";
}

void FileLogger::Log(const QString &msg, int level)
{
    // A check without the lock keeps a disabled logger cheap. The check is repeated under the lock
    // because SetEnabled may change the flag in between.
    if (!m_enabled)
        return;
    std::lock_guard g(m_lock);
    if (!m_enabled || !openLocked())
        return; // dropped; the next line tries again
    const QByteArray line = formatLine(msg, level);
    qsizetype done = 0;
    // write may store fewer bytes than asked, so the loop continues from where it stopped and
    // retries on EINTR.
    while (done < line.size()) {
        const ssize_t n = ::write(m_fd, line.constData() + done, static_cast<size_t>(line.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return; // swallowed; the file stays open
        }
        done += n;
    }
    // Each line is synced before Log returns, so it is on disk even if the process ends right
    // after.
    fdatasync(m_fd);
}

FileLogger &fileLogger()
{
    // This is a function-local static, so it is built on the first call only, and C++ makes that
    // initialisation thread-safe.
    static FileLogger logger(FileLogger::defaultFileName());
    return logger;
}

void WriteLog(const QString &msg, int level)
{
    fileLogger().Log(msg, level);
}

QString objectPrefix(const void *object)
{
    // Only the low 32 bits of the address are used, as 8 upper-case hex digits. For example,
    // 0x1a2b gives "[$00001A2B] ".
    const auto id = static_cast<quint32>(reinterpret_cast<quintptr>(object));
    return QStringLiteral("[$%1] ").arg(id, 8, 16, QLatin1Char('0')).toUpper();
}

void ObjLog(const void *object, const QString &text, int level)
{
    // When the logger is disabled, this returns before the prefix string is built.
    if (!fileLogger().Enabled())
        return;
    WriteLog(objectPrefix(object) + text, level);
}

} // namespace tolva::ringscout
