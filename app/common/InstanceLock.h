#pragma once
#include <QLockFile>
#include <QString>
#include <memory>

namespace tolva {

// One running instance of a program per user: a lock file in the user's runtime folder (or the
// temp folder with the user name). The lock is held until the object is destroyed; a lock left by
// a crashed process is taken over (QLockFile tells stale locks by their process id), and so is
// one left empty by a copy killed as it made it (common/UnwrittenLock.h).
class InstanceLock
{
public:
    // The lock file of the program (by default the main program PATRONA2).
    static QString defaultPath(const QString &program = QStringLiteral("PATRONA2"));
    explicit InstanceLock(const QString &path = defaultPath());
    // True when this process now holds the lock; false when another instance holds it.
    bool acquire();
    bool held() const { return m_held; }
    QLockFile::LockError error() const { return m_lock->error(); }
    // Takes the lock; true when another running copy holds it (a lock that cannot be written at
    // all, for want of a writable folder, keeps nobody out).
    bool heldElsewhere();

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_path;
    bool m_held = false;
};

} // namespace tolva
