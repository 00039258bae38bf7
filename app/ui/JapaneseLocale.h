#pragma once

namespace tolva {

// The program speaks Japanese whatever the session's language (a desktop often runs with
// LANG=C.UTF-8): the default locale becomes Japanese (calendars, dates and sizes in the file
// chooser, weeks from Sunday), Qt's own Japanese translation is loaded (Debian's
// qt6-translations-l10n: "はい"/"いいえ", the file chooser's texts) with the few texts it lacks,
// the calendar pop-ups title their month "2026年12月", and the application font becomes the UI
// face (ui/Look.h), which fontconfig would otherwise pick by the session's language. Needs the
// application object; returns false when the translation is not installed, in which case the
// standard texts stay English.
bool installJapaneseLocale();

} // namespace tolva
