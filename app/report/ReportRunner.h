#pragma once
#include "report/PageModel.h"
#include "report/ReportBase.h"

namespace tolva::report {

// Runs a layout: calls its hooks in order and lays the bands out into pages. Page header
// and footer go on every page, the report header on the first; a band never splits across
// two pages; page numbers are filled in once the page count is known.
class ReportRunner
{
public:
    // Throws whatever a hook throws; the layout's rows are then left as they were.
    static PageModel run(ReportBase &report);
};

} // namespace tolva::report
