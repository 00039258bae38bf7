/*
 * Reads the per-installation database password from the SETUP section of the settings. When that
 * is empty, it generates six random lower-case letters followed by eight digits, stores them and
 * returns them.
 */
#include "common/DatabasePassword.h"

#include "common/AppSettings.h"
#include "common/PasswordHash.h"

namespace tolva {

QString databasePassword()
{
    return AppSettings::get(QString::fromLatin1(kSectionSetup), QString::fromLatin1(kDbPasswordKey));
}

QString ensureDatabasePassword(QString *why)
{
    QString value = databasePassword();
    if (value.isEmpty()) {
        value = randomToken(6, QStringLiteral("abcdefghijklmnopqrstuvwxyz"))
            + randomToken(8, QStringLiteral("0123456789"));
        const QString failed = AppSettings::write(
            {{QString::fromLatin1(kSectionSetup), QString::fromLatin1(kDbPasswordKey), value}});
        // The caller's `why` receives the write's failure text even on success, when that text is
        // empty.
        if (why)
            *why = failed;
        if (!failed.isEmpty())
            return {}; // a password nobody could find again is never used
    }
    return value;
}

} // namespace tolva
