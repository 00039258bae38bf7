#include "common/InstanceLock.h"
#include "common/UnwrittenLock.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace tolva {

QString InstanceLock::defaultPath(const QString &program)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime + QLatin1Char('/') + program + QStringLiteral(".lock");
    // Without a runtime folder the temp folder is shared by all users: the name tells them apart.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        if (const passwd *pw = getpwuid(getuid()))
            user = QString::fromLocal8Bit(pw->pw_name);
        else
            user = QString::number(getuid());
    }
    return QDir::tempPath() + QLatin1Char('/') + program + QLatin1Char('-') + user + QStringLiteral(".lock");
}

InstanceLock::InstanceLock(const QString &path) : m_lock(std::make_unique<QLockFile>(path)), m_path(path)
{
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale, never its age
}

bool InstanceLock::acquire()
{
    if (!m_held) {
        // A copy killed as it made the lock file left it empty, which QLockFile would take for a
        // running copy's for ever (it tells a dead owner only by the process id in the file).
        m_held = tryLockFile(*m_lock, m_path, 0);
        // Made with the umask's mode: the user's alone, as every file of the programs.
        if (m_held)
            QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return m_held;
}

bool InstanceLock::heldElsewhere()
{
    return !acquire() && error() == QLockFile::LockFailedError;
}

} // namespace tolva
