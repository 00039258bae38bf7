#pragma once
#include <QString>

// Staff login passwords: salted Argon2id hashes (libsodium) of the trimmed, upper-cased text,
// so a login stays case-insensitive.
namespace tolva {

// Calls sodium_init once; false when libsodium cannot start.
bool sodiumReady();

// "$argon2id$..." text of plain (trimmed, upper-cased first); throws std::runtime_error on
// failure (out of memory).
QString hashPassword(const QString &plain);
// True when plain matches a hash made by hashPassword. A stored value that is no hash
// never matches here; callers decide how to treat clear values of an older file.
bool verifyPassword(const QString &plain, const QString &stored);
// True when stored has the Argon2id hash form.
bool isPasswordHash(const QString &stored);
// The normalised form that is hashed: trimmed and upper-cased.
QString normalisedPassword(const QString &plain);

// length characters drawn uniformly from alphabet with libsodium's random source.
QString randomToken(int length, const QString &alphabet);
// Upper-case ASCII letters and digits.
inline QString upperAlnumAlphabet()
{
    return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}

} // namespace tolva
