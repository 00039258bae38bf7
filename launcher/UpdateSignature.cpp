#include "launcher/UpdateSignature.h"

#include "common/AppSettings.h"
#include "common/SettingKeys.h"
#include "common/UpdateServer.h"

#include <sodium.h>

#ifndef TOLVA_UPDATE_PUBLIC_KEY
#define TOLVA_UPDATE_PUBLIC_KEY ""
#endif

namespace tolva::launcher {

QByteArray updatePublicKey()
{
    return updatePublicKey(QStringLiteral(TOLVA_UPDATE_PUBLIC_KEY));
}

QByteArray updatePublicKey(const QString &builtInKey)
{
    // A key built in by the publisher is never replaced by a setting; the setting counts only
    // without one, and only from settings nobody else could have written.
    QString text = builtInKey.trimmed();
    if (text.isEmpty() && AppSettings::notPrivateReason().isEmpty())
        text = AppSettings::get(QLatin1String(kSectionSetup), QLatin1String(settingkey::kUpdatePublicKey))
                   .trimmed();
    const auto decoded
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return {};
    return decoded.decoded;
}

bool signatureValid(const QByteArray &bytes, const QByteArray &signature, const QByteArray &publicKey)
{
    if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES
        || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
               reinterpret_cast<const unsigned char *>(bytes.constData()),
               static_cast<unsigned long long>(bytes.size()),
               reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

} // namespace tolva::launcher
