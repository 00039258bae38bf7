#pragma once

namespace tolva::shell {

// Loads Qt's own Japanese translation (Debian's qt6-translations-l10n), so the standard
// buttons read "はい"/"いいえ" and the file chooser is Japanese whatever the system language.
// Needs the application object; returns false when the translation is not installed, in which
// case the standard texts stay English.
bool installQtTranslation();

} // namespace tolva::shell
