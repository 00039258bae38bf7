#include "shell/ShellLinks.h"

#include "common/AppSettings.h"
#include "common/ShellRoutines.h"

namespace tolva::shell {

QString homePageUrl()
{
    return AppSettings::get(QString::fromLatin1(kSectionSetup), QStringLiteral("HOME_URL"),
                            QStringLiteral("https://www.tolva.example/"));
}

QString helpBaseUrl()
{
    return AppSettings::get(QString::fromLatin1(kSectionSetup), QStringLiteral("HELP_URL"),
                            QStringLiteral("https://www.tolva.example/support/"));
}

void openWebPage(const QString &address, QWidget *parent)
{
    OpenWebPage(address, parent);
}

} // namespace tolva::shell
