/*
 * Builds the program's version text and window captions from the compiled version string and
 * globals(); every caption starts with the version text, so both share the title.
 */
#include "common/WindowCaption.h"

#include "common/AppGlobals.h"
#include "tolva_version.h"

namespace tolva {

QString programVersion()
{
    return QStringLiteral(TOLVA_VERSION_STRING);
}

QString versionText()
{
    return globals().appTitle + QStringLiteral("　Ver ") + programVersion();
}

QString windowCaption(const QString &screenName, bool withSuffix)
{
    // The suffix, if any, follows the closing dash.
    QString caption = versionText() + QStringLiteral(" -") + screenName + QLatin1Char('-');
    if (withSuffix)
        caption += globals().captionSuffix;
    return caption;
}

} // namespace tolva
