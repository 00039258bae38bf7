#pragma once
#include <QString>
#include <optional>

namespace tolva {

// One entry of the update server's version page, written TAG【value】 anywhere in the page.
// The tag matches whatever its letter case; the first entry wins; the value is the page's own
// text up to the first "】" after it, neither trimmed nor checked, and may be empty. No entry
// (or no "】" after it) gives nothing, which tells a missing entry from an empty value.
std::optional<QString> versionPageEntry(const QString &page, const QString &tag);

} // namespace tolva
