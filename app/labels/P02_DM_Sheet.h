#pragma once
#include "report/ReportBase.h"
#include "report/RowSource.h"

namespace tolva {

// A4 address-label sheet, two labels across, filled across then down; P02_DM_S_10 and
// P02_DM_S_12 differ only in the label geometry. Reads the work table named by DMPrtDB.
//
// The three flags of DMPrtSet (cut lines, customer number, running number) are applied once
// per object, in ActiveReport_Initialize: a reused object keeps the flags of its first run.
// The label window therefore makes a fresh object for every run, the print run included.
// The margins are taken at every run start.
class P02_DM_Sheet : public report::ReportBase
{
public:
    struct Geometry
    {
        int bandHeight;
        QRect prtNo;
        QRect custNo;
        QRect address;
        int bottomLine; // y of the bottom cut line
        int sideLines; // the side cut lines run from 0 down to this
    };

    void ActiveReport_Initialize() override;
    void ActiveReport_ReportStart() override;
    void ActiveReport_DataInitialize() override;
    void ActiveReport_FetchData(bool &eof) override;

    static constexpr int kLabelWidth = 4898;

protected:
    explicit P02_DM_Sheet(const Geometry &g);

private:
    report::RowSource m_rows;
};

} // namespace tolva
