#pragma once
#include "report/ReportBase.h"
#include "report/RowSource.h"

namespace tolva {

// The FAX cover sheet, one A4 page per recipient, in the paper types A to D. Reads the work
// table named by FAXPrtDB; the paper type (FAXPaperType) restyles seven controls at every
// data initialisation, every property in every type, so an object reused for another type
// shows nothing of the earlier one. Type C's single thick rule is the bottom edge of the title,
// of "記" and of the body, at line weight 3.
class P30_FAX_TYPEA : public report::ReportBase
{
public:
    P30_FAX_TYPEA();

    void ActiveReport_DataInitialize() override;
    void ActiveReport_FetchData(bool &eof) override;

    // The 15 report fields, named like the work-table columns, in order.
    static const QStringList &fieldNames();

private:
    void applyPaperType(int type);
    report::RowSource m_rows;
};

} // namespace tolva
