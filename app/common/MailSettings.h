#pragma once
#include <QString>

// Per-PC settings of the mail transport (section SETUP).
namespace tolva {

inline constexpr const char *kKeyMailCaFile = "MAIL_CA_FILE";           // PEM file of trusted CAs; empty: the system's
inline constexpr const char *kKeyMailTlsRequired = "MAIL_TLS_REQUIRED"; // 1: refuse a server without STARTTLS/STLS
inline constexpr const char *kKeyMailTimeout = "MAIL_TIMEOUT";          // seconds per server call, default 60
inline constexpr const char *kKeyMailKeyFile = "MAIL_KEY_FILE";         // key of the stored mail passwords

struct MailSettings
{
    static QString caFile();
    static bool tlsRequired();
    static int timeoutMs();
    // The stored path, or empty: then the key file lies beside the database.
    static QString keyFile();
};

} // namespace tolva
