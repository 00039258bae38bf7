#include "common/PrivateFile.h"

#include "common/ErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolva {

namespace {
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

bool openPrivate(QSaveFile &file)
{
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The temporary file is made with the umask's mode (or the replaced file's): narrowed
    // while it is still empty.
    return file.setPermissions(kOwnerOnly); // left uncommitted, the temporary file goes
}

bool commitPrivate(QSaveFile &file, QString &why)
{
    if (file.error() == QFileDevice::NoError && file.flush()) {
        if (::fsync(file.handle()) == 0) {
            if (file.commit())
                return true;
            why = writeFailureText(file); // the rename refused: the temporary file is gone
            return false;
        }
        const int e = errno;
        why = e == ENOSPC || e == EDQUOT ? diskFullText() : QString::fromLocal8Bit(std::strerror(e));
    } else {
        why = writeFailureText(file);
    }
    file.cancelWriting();
    file.commit(); // after cancelWriting only removes the temporary file
    return false;
}

namespace {
// Asks the system itself whether the file's disk has no room left: Qt reports a write the disk
// cut short as an unknown error. One byte into a block of its own past the end needs a new
// block; the file is being discarded anyway.
bool noRoomLeft(const QFileDevice &file)
{
    const int fd = file.handle();
    struct stat st
    { };
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return false;
    const off_t block = st.st_blksize > 0 ? st.st_blksize : 4096;
    const char byte = 0;
    return ::pwrite(fd, &byte, 1, (st.st_size / block + 1) * block) < 0
        && (errno == ENOSPC || errno == EDQUOT);
}
} // namespace

QString writeFailureText(const QFileDevice &file)
{
    // Qt reports a write refused outright for lack of space (ENOSPC) as a resource error.
    if (file.error() == QFileDevice::ResourceError || noRoomLeft(file))
        return diskFullText();
    return file.errorString();
}

bool makePrivateFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    for (QString p = clean; !QFileInfo::exists(p) && !p.isEmpty() && p != QLatin1String("/");
         p = QFileInfo(p).absolutePath())
        missing.prepend(p);
    for (const QString &p : missing) {
        const QByteArray name = QFile::encodeName(p);
        if (::mkdir(name.constData(), 0700) == 0)
            ::chmod(name.constData(), 0700); // the umask may have narrowed it further
        else if (errno != EEXIST)
            return false;
    }
    return QFileInfo(clean).isDir();
}

bool preparePrivateFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

} // namespace tolva
