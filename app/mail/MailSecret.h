#pragma once
#include <QString>

#include <functional>
#include <optional>

// Mail server passwords at rest: libsodium secretbox with a key file beside the database
// (setting SETUP/MAIL_KEY_FILE names another path). The key file gets the database file's
// access rights, is created exclusively once and never again while encrypted values exist.
// A stored value in the marked form is encrypted; any other value is an older clear one.
namespace tolva::mail {

class MailSecret
{
public:
    static constexpr const char *kMarker = "$sbx1$";

    // <database folder>/CORA-MailKey.key, or the setting's path.
    static QString keyPath();

    static bool isEncrypted(const QString &stored);

    // The stored form of plain (the marked form). Creates the key file when it is missing
    // and encryptedValuesExist() is false; throws std::runtime_error when no key can be had.
    static QString encrypt(const QString &plain, const std::function<bool()> &encryptedValuesExist);

    // The plain text of a stored value: a clear value as it stands; nullopt when an encrypted
    // value cannot be decrypted (no key file, another key, damaged text).
    static std::optional<QString> decrypt(const QString &stored);
};

} // namespace tolva::mail
