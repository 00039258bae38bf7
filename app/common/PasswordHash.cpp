/*
 * Hashes and checks staff passwords in libsodium's Argon2id string form and draws random tokens
 * from its generator. Every entry point first goes through sodiumReady(). hashPassword() and
 * verifyPassword() both work on normalisedPassword(), so " abc " and "ABC" log in alike.
 */
#include "common/PasswordHash.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace tolva {

bool sodiumReady()
{
    // The static is set only once, so a failed init is remembered and not retried.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

QString normalisedPassword(const QString &plain)
{
    return plain.trimmed().toUpper();
}

QString hashPassword(const QString &plain)
{
    if (!sodiumReady())
        throw std::runtime_error("暗号ライブラリ(libsodium)を初期化できません。");
    const QByteArray bytes = normalisedPassword(plain).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("パスワードの暗号化に必要なメモリが足りません。");
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool verifyPassword(const QString &plain, const QString &stored)
{
    if (!isPasswordHash(stored) || !sodiumReady())
        return false;
    const QByteArray hash = stored.toLatin1();
    // The buffer must hold the text and its terminating zero, and the zeroed buffer supplies that
    // zero.
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    char buf[crypto_pwhash_STRBYTES] = {};
    memcpy(buf, hash.constData(), static_cast<size_t>(hash.size()));
    const QByteArray bytes = normalisedPassword(plain).toUtf8();
    return crypto_pwhash_str_verify(buf, bytes.constData(), static_cast<unsigned long long>(bytes.size()))
        == 0;
}

QString randomToken(int length, const QString &alphabet)
{
    if (!sodiumReady())
        throw std::runtime_error("暗号ライブラリ(libsodium)を初期化できません。");
    // This check comes after the library check, so a failed init throws even for an empty request.
    if (alphabet.isEmpty() || length <= 0)
        return {};
    QString out;
    out.reserve(length);
    const auto n = static_cast<uint32_t>(alphabet.size());
    for (int i = 0; i < length; ++i)
        out.append(alphabet.at(static_cast<qsizetype>(randombytes_uniform(n))));
    return out;
}

} // namespace tolva
