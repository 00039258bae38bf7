#pragma once
#include <QStringList>

namespace tolva::report {

// The Windows fonts that layouts and windows name are not on this platform. Each maps to the
// family in a SETUP setting: FONT_GOTHIC (default IPAGothic) for the Gothic faces,
// FONT_MINCHO (default IPAMincho) for the Mincho faces.
inline constexpr const char *kFontGothicKey = "FONT_GOTHIC";
inline constexpr const char *kFontMinchoKey = "FONT_MINCHO";

QStringList windowsGothicNames();
QStringList windowsMinchoNames();
QString gothicFamily();
QString minchoFamily();

// (Re)installs the substitutions from the current settings; cheap, called at every run.
void installReportFonts();

} // namespace tolva::report
