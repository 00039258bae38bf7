#pragma once
#include <QByteArray>

namespace tolva::launcher {

// The trusted Ed25519 public key of published main programs: setting SETUP/UPDATE_PUBLIC_KEY
// (base64), else the default a publisher compiled in. Empty when neither holds a key of the
// right size, and then no update is installed.
QByteArray updatePublicKey();

// Whether signature is a valid detached Ed25519 signature of exactly these bytes by publicKey.
bool signatureValid(const QByteArray &bytes, const QByteArray &signature, const QByteArray &publicKey);

} // namespace tolva::launcher
