#pragma once
#include <QByteArray>
#include <QString>

namespace tolva::launcher {

// The trusted Ed25519 public key of published main programs: the key a publisher compiled in,
// else setting SETUP/UPDATE_PUBLIC_KEY (base64) from settings only the user can write
// (AppSettings::notPrivateReason). Empty when neither holds a key of the right size, and then no
// update is installed.
QByteArray updatePublicKey();
// The same with the given built-in key (base64).
QByteArray updatePublicKey(const QString &builtInKey);

// Whether signature is a valid detached Ed25519 signature of exactly these bytes by publicKey.
bool signatureValid(const QByteArray &bytes, const QByteArray &signature, const QByteArray &publicKey);

} // namespace tolva::launcher
