#include "mail/MailSecret.h"

#include "common/AppGlobals.h"
#include "common/Clock.h"
#include "common/MailSettings.h"
#include "common/PasswordHash.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sodium.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolva::mail {

namespace {

constexpr qint64 kKeySize = crypto_secretbox_KEYBYTES;

// An earlier version made the file first and wrote the key into it after: a file shorter than a
// key that is older than this was left by a writer killed in between.
constexpr qint64 kMomentMs = 1000;
constexpr int kWaitStepMs = 50;

struct KeyFile
{
    enum State {
        Whole, // a key
        Missing,
        Unwritten, // shorter than a key and older than a moment: never held one
        Writing, // shorter than a key, made a moment ago: a writer may still be at it
        Broken, // unreadable, not a regular file, or longer than a key
    };
    State state = Missing;
    QByteArray key;
};

qint64 ageMs(const struct stat &st)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (qint64(now.tv_sec) - qint64(st.st_mtim.tv_sec)) * 1000
        + (now.tv_nsec - st.st_mtim.tv_nsec) / 1000000;
}

KeyFile inspect(const QString &path)
{
    KeyFile found;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        found.state = errno == ENOENT ? KeyFile::Missing : KeyFile::Broken;
        return found;
    }
    struct stat st
    { };
    QByteArray bytes(kKeySize + 1, Qt::Uninitialized);
    qsizetype got = 0;
    bool readWhole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    while (readWhole && got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            readWhole = n == 0;
            break;
        }
        got += n;
    }
    ::close(fd);
    if (!readWhole || got > kKeySize)
        found.state = KeyFile::Broken;
    else if (got == kKeySize) {
        found.state = KeyFile::Whole;
        found.key = bytes.left(kKeySize);
    } else
        found.state = ageMs(st) > kMomentMs ? KeyFile::Unwritten : KeyFile::Writing;
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    return found;
}

std::optional<QByteArray> readKey(const QString &path)
{
    KeyFile found = inspect(path);
    if (found.state != KeyFile::Whole)
        return std::nullopt;
    return found.key;
}

std::runtime_error makeFailure(const QString &path, int error)
{
    return std::runtime_error(QStringLiteral("メールパスワードの鍵ファイルを作成できません。(%1: %2)")
                                  .arg(path, QString::fromLocal8Bit(::strerror(error)))
                                  .toStdString());
}

// Removes a key file left unwritten, only while its name still leads to the file checked. The
// flock keeps two processes that found it from removing each other's new key in its place.
// 0 when it is gone or was changed meanwhile, or the error.
int removeUnwritten(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT ? 0 : errno;
    struct stat held
    { };
    struct stat named
    { };
    int error = 0;
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
        && held.st_size < kKeySize && ageMs(held) > kMomentMs && ::lstat(name.constData(), &named) == 0
        && named.st_dev == held.st_dev && named.st_ino == held.st_ino && ::unlink(name.constData()) != 0)
        error = errno;
    ::close(fd);
    return error;
}

// Puts a file holding key at path, never over a file there: 0, EEXIST when another process put
// its key there first, or the error. The file is whole, synced and has its rights before it gets
// the name, so no reader sees it half made; unnamed while written where the file system allows.
int placeKey(const QString &path, const QByteArray &key)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    QByteArray copy;
    // The user's alone from the start, whatever the umask: a descriptor opened on a wider file
    // before its mode narrowed would read the key later.
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        copy = name + ".making-XXXXXX";
        fd = ::mkostemp(copy.data(), O_CLOEXEC);
        if (fd < 0)
            return errno;
    }
    const auto fail = [&](int error) {
        ::close(fd);
        if (!copy.isEmpty())
            ::unlink(copy.constData());
        return error ? error : EIO;
    };
    for (qsizetype done = 0; done < key.size();) {
        const ssize_t n = ::write(fd, key.constData() + done, size_t(key.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : EIO);
        done += n;
    }
    // The database file's rights and group, so every user of the database reads the key.
    // Best effort for the group: without the right to change it the key keeps the creator's.
    struct stat dbStat
    { };
    if (::stat(QFile::encodeName(QFileInfo(globals().dbPath).absoluteFilePath()).constData(), &dbStat) == 0) {
        if (::fchown(fd, static_cast<uid_t>(-1), dbStat.st_gid) != 0) { }
        if (::fchmod(fd, dbStat.st_mode & 0777) != 0)
            return fail(errno);
    }
    if (::fsync(fd) != 0)
        return fail(errno);
    int placed = 0;
    if (copy.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        placed = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0
            ? 0
            : errno;
    } else {
        placed = ::renameat2(AT_FDCWD, copy.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0
            ? 0
            : errno;
        if (placed == 0)
            copy.clear();
        else if (placed == EINVAL || placed == ENOSYS || placed == ENOTSUP) // no such rename here (NFS)
            placed = ::link(copy.constData(), name.constData()) == 0 ? 0 : errno;
    }
    if (placed != 0)
        return fail(placed);
    ::close(fd);
    if (!copy.isEmpty()) // linked: the copy's name goes, the key keeps its own
        ::unlink(copy.constData());
    // The name itself survives a power cut.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

// The key at path, made when there is none. When another process made it first, its key is used.
QByteArray makeKey(const QString &path)
{
    QByteArray key(kKeySize, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    // Each round either ends or finds the file changed by another process; a writer of an
    // earlier version gets a moment to finish.
    for (int round = 0; round < 2 * kMomentMs / kWaitStepMs; ++round) {
        KeyFile found = inspect(path);
        switch (found.state) {
        case KeyFile::Whole:
            sodium_memzero(key.data(), size_t(key.size()));
            return found.key;
        case KeyFile::Broken:
            sodium_memzero(key.data(), size_t(key.size()));
            throw std::runtime_error(
                QStringLiteral("メールパスワードの鍵ファイルを読み込めません。(%1)").arg(path).toStdString());
        case KeyFile::Writing:
            Clock::instance().sleepMs(kWaitStepMs);
            break;
        case KeyFile::Unwritten:
            if (const int error = removeUnwritten(path)) {
                sodium_memzero(key.data(), size_t(key.size()));
                throw makeFailure(path, error);
            }
            break;
        case KeyFile::Missing:
            if (const int error = placeKey(path, key); error != EEXIST) {
                if (error == 0)
                    return key;
                sodium_memzero(key.data(), size_t(key.size()));
                throw makeFailure(path, error);
            }
            break;
        }
    }
    sodium_memzero(key.data(), size_t(key.size()));
    throw makeFailure(path, EEXIST);
}

} // namespace

QString MailSecret::keyPath()
{
    const QString configured = MailSettings::keyFile();
    if (!configured.isEmpty())
        return configured;
    return QFileInfo(globals().dbPath).absolutePath() + QStringLiteral("/CORA-MailKey.key");
}

bool MailSecret::isEncrypted(const QString &stored)
{
    return stored.startsWith(QLatin1String(kMarker));
}

QString MailSecret::encrypt(const QString &plain, const std::function<bool()> &encryptedValuesExist)
{
    if (!sodiumReady())
        throw std::runtime_error("libsodium を初期化できません。");
    const QString path = keyPath();
    KeyFile found = inspect(path);
    if (found.state == KeyFile::Broken)
        throw std::runtime_error(
            QStringLiteral("メールパスワードの鍵ファイルを読み込めません。(%1)").arg(path).toStdString());
    std::optional<QByteArray> key;
    if (found.state == KeyFile::Whole)
        key = found.key;
    else {
        // A file shorter than a key never held one, so it counts as none. A new key would make
        // the stored values unreadable for good.
        if (encryptedValuesExist && encryptedValuesExist())
            throw std::runtime_error(
                QStringLiteral("メールパスワードの鍵ファイルが見つかりません。(%1)").arg(path).toStdString());
        key = makeKey(path);
    }
    const QByteArray message = plain.toUtf8();
    QByteArray box(
        crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
        reinterpret_cast<const unsigned char *>(message.constData()),
        static_cast<unsigned long long>(message.size()), nonce,
        reinterpret_cast<const unsigned char *>(key->constData()));
    sodium_memzero(key->data(), static_cast<size_t>(key->size()));
    return QLatin1String(kMarker) + QString::fromLatin1(box.toBase64());
}

std::optional<QString> MailSecret::decrypt(const QString &stored)
{
    if (!isEncrypted(stored))
        return stored;
    if (!sodiumReady())
        return std::nullopt;
    auto key = readKey(keyPath());
    if (!key)
        return std::nullopt;
    const QByteArray box = QByteArray::fromBase64(stored.mid(int(strlen(kMarker))).toLatin1());
    if (box.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    const qsizetype cipherLen = box.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherLen - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
        nonce + crypto_secretbox_NONCEBYTES, static_cast<unsigned long long>(cipherLen), nonce,
        reinterpret_cast<const unsigned char *>(key->constData()));
    sodium_memzero(key->data(), static_cast<size_t>(key->size()));
    if (rc != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace tolva::mail
