#pragma once
#include "labels/LabelText.h"
#include "report/RowSource.h"

namespace tolva::labels {

// Opens every row of the work table named by dmPrtDB(). The name becomes SQL text, so only a
// label work-table name passes; anything else throws std::runtime_error.
void openDMRows(report::RowSource &rows);
// The current row's nine columns as text.
DMRow currentDMRow(const report::RowSource &rows);

} // namespace tolva::labels
