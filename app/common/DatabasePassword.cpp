#include "common/DatabasePassword.h"

#include "common/AppSettings.h"
#include "common/PasswordHash.h"

namespace tolva {

QString databasePassword()
{
    return AppSettings::get(QString::fromLatin1(kSectionSetup), QString::fromLatin1(kDbPasswordKey));
}

QString ensureDatabasePassword()
{
    QString value = databasePassword();
    if (value.isEmpty()) {
        value = randomToken(6, QStringLiteral("abcdefghijklmnopqrstuvwxyz"))
            + randomToken(8, QStringLiteral("0123456789"));
        AppSettings::save(QString::fromLatin1(kSectionSetup), QString::fromLatin1(kDbPasswordKey), value);
    }
    return value;
}

} // namespace tolva
