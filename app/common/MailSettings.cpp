/*
 * Reads the mail transport settings from the SETUP section, each trimmed. Flags and the timeout
 * are turned into checked values with fallbacks.
 */
#include "common/MailSettings.h"

#include "common/AppSettings.h"

#include <cmath>

namespace tolva {

namespace {
QString setting(const char *key, const QString &def = {})
{
    return AppSettings::get(QString::fromLatin1(kSectionSetup), QString::fromLatin1(key), def).trimmed();
}
} // namespace

QString MailSettings::caFile()
{
    return setting(settingkey::kMailCaFile);
}

namespace {
bool flag(const char *key)
{
    bool ok = false;
    // A value that is not an integer, such as "yes", reads as off, and so does the default "0".
    const int v = setting(key, QStringLiteral("0")).toInt(&ok);
    return ok && v != 0;
}
} // namespace

bool MailSettings::tlsRequired()
{
    return flag(settingkey::kMailTlsRequired);
}

bool MailSettings::plainPasswordAllowed()
{
    return flag(settingkey::kMailPlainPassword);
}

int MailSettings::timeoutMs()
{
    bool ok = false;
    const double seconds = setting(settingkey::kMailTimeout, QStringLiteral("60")).toDouble(&ok);
    // Zero, negative, non-numeric, infinite or NaN seconds fall back to 60 s. Values above an hour
    // are capped, so "7200" gives 3600000 ms and "1.5" gives 1500.
    if (!ok || !std::isfinite(seconds) || seconds <= 0)
        return 60000;
    return static_cast<int>(std::min(seconds, 3600.0) * 1000.0);
}

QString MailSettings::keyFile()
{
    return setting(settingkey::kMailKeyFile);
}

} // namespace tolva
