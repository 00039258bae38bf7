#pragma once
#include <QString>

namespace tolva {

// A multi-line text as one row of a list shows it: every line break (CR LF, CR or LF) becomes a
// blank, so a long memo keeps the height of one line; the whole text stays with the row.
QString oneLineText(const QString &text);

} // namespace tolva
