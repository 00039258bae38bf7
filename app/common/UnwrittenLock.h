#pragma once
#include <QLockFile>
#include <QString>

// Lock files (QLockFile) that a writer killed as it made them left empty. Qt Core only: the
// caller-ID library compiles this pair with the settings file's.
namespace tolva {

// Removes the lock file at lockPath when it is still empty more than a second after it was last
// written and nobody holds its flock, and only while its name still leads to the file checked.
// True when it was removed.
bool removeUnwrittenLock(const QString &lockPath);

// QLockFile::tryLock(timeoutMs), taking a lock file left unwritten (above) as free.
bool tryLockFile(QLockFile &lock, const QString &lockPath, int timeoutMs);

} // namespace tolva
