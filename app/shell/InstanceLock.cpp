#include "shell/InstanceLock.h"

#include "common/AppGlobals.h"
#include "ui/Services.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>

namespace tolva::shell {

QString InstanceLock::defaultPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime + QStringLiteral("/PATRONA2.lock");
    // Without a runtime folder the temp folder is shared by all users: the name tells them apart.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        if (const passwd *pw = getpwuid(getuid()))
            user = QString::fromLocal8Bit(pw->pw_name);
        else
            user = QString::number(getuid());
    }
    return QDir::tempPath() + QStringLiteral("/PATRONA2-") + user + QStringLiteral(".lock");
}

InstanceLock::InstanceLock(const QString &path) : m_lock(std::make_unique<QLockFile>(path))
{
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale, never its age
}

bool InstanceLock::acquire()
{
    if (!m_held)
        m_held = m_lock->tryLock(0);
    return m_held;
}

bool checkPrevInstance(InstanceLock &lock)
{
    if (lock.acquire())
        return false;
    // A lock that cannot be written at all (no writable folder) must not keep the user out.
    if (lock.error() != QLockFile::LockFailedError)
        return false;
    Services::messages().show(nullptr, QMessageBox::Warning, globals().appTitle,
                              QStringLiteral("このアプリケーションはすでに開かれています。"),
                              QMessageBox::Ok, QMessageBox::Ok);
    return true;
}

} // namespace tolva::shell
