#include "mail/MailSecret.h"

#include "common/AppGlobals.h"
#include "common/MailSettings.h"
#include "common/PasswordHash.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tolva::mail {

namespace {

std::optional<QByteArray> readKey(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key = f.read(crypto_secretbox_KEYBYTES + 1);
    if (key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    return key;
}

// The key file with the database file's rights (and group), written exclusively: when
// another PC made it first, its key is used.
QByteArray createKey(const QString &path)
{
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), static_cast<size_t>(key.size()));
    QFile f(path);
    // Made for the user alone from the start, whatever the umask: a descriptor opened on a
    // wider file before its mode narrowed would read the key later.
    if (!f.open(
            QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (auto existing = readKey(path))
            return *existing;
        throw std::runtime_error(QStringLiteral("メールパスワードの鍵ファイルを作成できません。(%1: %2)")
                                     .arg(path, f.errorString())
                                     .toStdString());
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(key) != key.size() || !f.flush()) {
        f.remove();
        throw std::runtime_error(
            QStringLiteral("メールパスワードの鍵ファイルを書き込めません。(%1)").arg(path).toStdString());
    }
    f.close();
    const QFileInfo db(globals().dbPath);
    if (db.exists()) {
        struct stat st
        { };
        // Best effort: without the right to change the group the key keeps the creator's.
        if (::stat(QFile::encodeName(db.absoluteFilePath()).constData(), &st) == 0
            && ::chown(QFile::encodeName(path).constData(), static_cast<uid_t>(-1), st.st_gid) != 0) { }
        QFile::setPermissions(path, QFile::permissions(db.absoluteFilePath()));
    }
    return key;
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
    std::optional<QByteArray> key = readKey(path);
    if (!key) {
        if (QFileInfo::exists(path))
            throw std::runtime_error(
                QStringLiteral("メールパスワードの鍵ファイルを読み込めません。(%1)").arg(path).toStdString());
        // A new key would make the stored values unreadable for good.
        if (encryptedValuesExist && encryptedValuesExist())
            throw std::runtime_error(
                QStringLiteral("メールパスワードの鍵ファイルが見つかりません。(%1)").arg(path).toStdString());
        key = createKey(path);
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
