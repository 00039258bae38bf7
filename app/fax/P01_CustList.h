#pragma once
#include "report/ReportBase.h"
#include "report/RowSource.h"

namespace tolva {

// The customer list "顧客一覧": the ticked customers of the search workbench, five lines per
// customer, on A4 landscape. Reads the work table named by CustPrtDB.
class P01_CustList : public report::ReportBase
{
public:
    P01_CustList();

    void ActiveReport_DataInitialize() override;
    void ActiveReport_FetchData(bool &eof) override;

private:
    report::RowSource m_rows;
};

} // namespace tolva
