#pragma once
#include "report/ReportBase.h"
#include "report/RowSource.h"

namespace tolva {

// The staff list "社員一覧": every row of PRT_CHAG, four lines per staff member, on A4
// landscape. It has no password column: the table carries none.
class P03_EmpList : public report::ReportBase
{
public:
    P03_EmpList();

    void ActiveReport_DataInitialize() override;
    void ActiveReport_FetchData(bool &eof) override;

    // The 19 report fields, named like the columns of PRT_CHAG, in order.
    static QStringList fieldNames();

private:
    report::RowSource m_rows;
};

} // namespace tolva
