#pragma once
#include <QString>

namespace tolva::fax {

// The name of the current FAX cover work table ("" while none) and the paper type 0 to 3
// (A to D) of the next cover run: written by the FAX cover window, read by the cover layout.
QString &faxPrtDB();
int &faxPaperType();

} // namespace tolva::fax
