/*
 * Reads SETUP/UPDATE_URL, trims surrounding whitespace, and appends one "/" unless the value is
 * empty or already ends with one.
 */
#include "common/UpdateServer.h"

#include "common/AppSettings.h"
#include "common/SettingKeys.h"

namespace tolva {

QString updateFolder()
{
    QString url
        = AppSettings::get(QLatin1String(kSectionSetup), QLatin1String(settingkey::kUpdateUrl)).trimmed();
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

} // namespace tolva
