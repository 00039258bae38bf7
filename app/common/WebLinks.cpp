#include "common/WebLinks.h"

#include "common/AppSettings.h"
#include "common/SettingKeys.h"

namespace tolva {

namespace {
QString setup(const char *key, const char *defaultValue)
{
    return AppSettings::get(
        QString::fromLatin1(kSectionSetup), QString::fromLatin1(key), QString::fromLatin1(defaultValue));
}
} // namespace

QString homePageUrl()
{
    return setup(settingkey::kHomeUrl, "https://www.tolva.example/");
}

QString helpBaseUrl()
{
    return setup(settingkey::kHelpUrl, "https://www.tolva.example/support/");
}

QString mapBaseUrl()
{
    // The public service whose map and route addresses have the look-ups' paths and keys.
    return setup(settingkey::kMapUrl, "https://www.google.co.jp");
}

QString searchBaseUrl()
{
    return setup(settingkey::kSearchUrl, "https://www.google.co.jp");
}

QString mapClientCode()
{
    return setup(settingkey::kMapClient, "");
}

} // namespace tolva
