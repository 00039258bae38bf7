// Signs a main-program release for the launcher's update check.
//
//   tolva-signupdate keygen <secret key file>   makes a key pair: the secret key goes to the
//                                               file (mode 0600, never into the repository),
//                                               the public key (base64) to standard output
//   tolva-signupdate sign <secret key file> <program file>
//                                               writes <program file>.sig, the 64-byte
//                                               detached signature of the file's exact bytes
//   tolva-signupdate verify <public key base64> <program file>
#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <cstring>
#include <sodium.h>

namespace {

int usage()
{
    std::fprintf(stderr,
        "usage: tolva-signupdate keygen <secret key file>\n"
        "       tolva-signupdate sign <secret key file> <program file>\n"
        "       tolva-signupdate verify <public key base64> <program file>\n");
    return 2;
}

// Reads the whole file into out. If it cannot be opened, it prints the reason, leaves out as it
// was and returns false.
bool readFile(const char *path, QByteArray *out)
{
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, qPrintable(f.errorString()));
        return false;
    }
    *out = f.readAll();
    return true;
}

// QSaveFile writes to a temporary file and replaces path only on commit, so a failed write leaves
// no partial file. The permissions are set on the open file before any bytes are written.
bool writeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions perms)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(perms) || f.write(bytes) != bytes.size()
        || !f.commit()) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
        return false;
    }
    return true;
}

// Views the bytes as unsigned char for libsodium. The pointer stays valid only while b lives and
// is not changed.
const unsigned char *u(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

} // namespace

int main(int argc, char **argv)
{
    // sodium_init must succeed before any other libsodium call; a negative result means it failed.
    if (sodium_init() < 0) {
        std::fprintf(stderr, "libsodium cannot start\n");
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "keygen") == 0) {
        const QString path = QFile::decodeName(argv[2]);
        // Refuses any existing file, so a secret key already there is never replaced.
        if (QFile::exists(path)) {
            std::fprintf(stderr, "%s exists already; it is not overwritten\n", argv[2]);
            return 1;
        }
        QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0');
        QByteArray sk(crypto_sign_SECRETKEYBYTES, '\0');
        crypto_sign_keypair(
            reinterpret_cast<unsigned char *>(pk.data()), reinterpret_cast<unsigned char *>(sk.data()));
        const bool ok = writeFile(path, sk, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The secret key is wiped from memory whether or not the write worked. The public key is
        // printed only after the secret key has been stored.
        sodium_memzero(sk.data(), static_cast<size_t>(sk.size()));
        if (!ok)
            return 1;
        std::printf("%s\n", pk.toBase64().constData());
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "sign") == 0) {
        QByteArray sk, program;
        if (!readFile(argv[2], &sk) || !readFile(argv[3], &program))
            return 1;
        // Only a file of exactly crypto_sign_SECRETKEYBYTES bytes is accepted as a key.
        if (sk.size() != crypto_sign_SECRETKEYBYTES) {
            std::fprintf(stderr, "%s is not a secret key of this tool\n", argv[2]);
            return 1;
        }
        QByteArray sig(crypto_sign_BYTES, '\0');
        // No length pointer is passed because the signature length is fixed at crypto_sign_BYTES.
        crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr, u(program),
            static_cast<unsigned long long>(program.size()), u(sk));
        sodium_memzero(sk.data(), static_cast<size_t>(sk.size()));
        // Unlike the secret key, the .sig file is also readable by group and others.
        return writeFile(QFile::decodeName(argv[3]) + QStringLiteral(".sig"), sig,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                       | QFileDevice::ReadOther)
            ? 0
            : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "verify") == 0) {
        const auto pk
            = QByteArray::fromBase64Encoding(QByteArray(argv[2]), QByteArray::AbortOnBase64DecodingErrors);
        QByteArray program, sig;
        // A missing program file or .sig file gives exit code 1 with a read error, not "NOT
        // valid".
        if (!readFile(argv[3], &program) || !readFile((QByteArray(argv[3]) + ".sig").constData(), &sig))
            return 1;
        // Malformed base64 makes pk false. The lengths are checked before verifying, so a 31-byte
        // key or a short signature prints "NOT valid" and exits 1 without calling
        // crypto_sign_verify_detached.
        const bool ok = pk && pk.decoded.size() == crypto_sign_PUBLICKEYBYTES
            && sig.size() == crypto_sign_BYTES
            && crypto_sign_verify_detached(
                   u(sig), u(program), static_cast<unsigned long long>(program.size()), u(pk.decoded))
                == 0;
        std::printf("%s\n", ok ? "valid" : "NOT valid");
        return ok ? 0 : 1;
    }
    // Any other command or argument count prints the usage and exits with 2.
    return usage();
}
