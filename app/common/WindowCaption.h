#pragma once
#include <QString>

namespace tolva {

// "major.minor.revision" of this build.
QString programVersion();
// AppTitle + "　Ver " + version: the title of the refusal boxes and panel 1 of status bars.
QString versionText();
// AppTitle + "　Ver " + version + " -" + screen + "-" + caption suffix (when withSuffix).
QString windowCaption(const QString &screenName, bool withSuffix = true);

} // namespace tolva
