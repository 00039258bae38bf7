#pragma once
#include <QString>

#include <functional>
#include <optional>

// Mail server passwords at rest: libsodium secretbox with a key file beside the database
// (setting SETUP/MAIL_KEY_FILE names another path). The key file gets the database file's
// access rights, is put in place whole and never over a file there, and is not made again while
// encrypted values exist. A file shorter than a key (left by a writer killed as it made it)
// counts as none; any other file is never replaced.
// A stored value in the marked form is encrypted; any other value is an older clear one.
namespace tolva::mail {

class MailSecret
{
public:
    static constexpr const char *kMarker = "$sbx1$";

    // <database folder>/CORA-MailKey.key, or the setting's path.
    static QString keyPath();

    static bool isEncrypted(const QString &stored);

    // The stored form of plain (the marked form). Creates the key file when there is none and
    // encryptedValuesExist() is false (when another process made it first, its key is used);
    // throws std::runtime_error when no key can be had.
    static QString encrypt(const QString &plain, const std::function<bool()> &encryptedValuesExist);

    // The plain text of a stored value: a clear value as it stands; nullopt when an encrypted
    // value cannot be decrypted (no key file, another key, damaged text).
    static std::optional<QString> decrypt(const QString &stored);
};

} // namespace tolva::mail
