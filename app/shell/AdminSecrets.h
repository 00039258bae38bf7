#pragma once
#include <QString>

namespace tolva::shell {

// The administrator's bypass password of the login (8 upper-case letters and digits) and the
// two-letter administrator ID of the database-path prompt. Neither is built into the program:
// each is generated once per installation with libsodium's random source and kept in the
// settings (SETUP/ADMIN_BYPASS_PASSWORD, SETUP/ADMIN_VIEW_ID).
class AdminSecrets
{
public:
    static QString bypassPasswordKey() { return QStringLiteral("ADMIN_BYPASS_PASSWORD"); }
    static QString adminIdKey() { return QStringLiteral("ADMIN_VIEW_ID"); }

    // Generates whichever value is missing or malformed. Empty when both are kept; otherwise
    // why the settings file could not take them (AppSettings::write).
    static QString ensure();
    // The administrator ID in upper case (generated first when absent); empty while it cannot
    // be kept: a value nobody could find again is never used.
    static QString adminId();

    // Constant-time comparisons of an already upper-cased entry.
    static bool isBypassPassword(const QString &upperCasedEntry);
    static bool isAdminId(const QString &upperCasedEntry);
};

// Equal-length texts compared without an early exit (sodium_memcmp).
bool constantTimeEquals(const QString &a, const QString &b);

} // namespace tolva::shell
