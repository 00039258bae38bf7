#include "common/WebLinks.h"

#include "common/AppSettings.h"

namespace tolva {

namespace {
QString setup(const char *key, const char *defaultValue)
{
    return AppSettings::get(QString::fromLatin1(kSectionSetup), QString::fromLatin1(key),
                            QString::fromLatin1(defaultValue));
}
} // namespace

QString homePageUrl()
{
    return setup("HOME_URL", "https://www.tolva.example/");
}

QString helpBaseUrl()
{
    return setup("HELP_URL", "https://www.tolva.example/support/");
}

QString mapBaseUrl()
{
    return setup("MAP_URL", "https://maps.tolva.example");
}

QString searchBaseUrl()
{
    return setup("SEARCH_URL", "https://search.tolva.example");
}

QString mapClientCode()
{
    return setup("MAP_CLIENT", "");
}

} // namespace tolva
