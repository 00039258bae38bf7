#pragma once
#include "report/ReportBase.h"
#include "report/RowSource.h"

namespace tolva {

// Address side of Japanese postcards, one card a page: the postal code digit by digit in seven
// boxes, the address group (address, name, number line) and an optional free text. Reads the
// work table named by DMPrtDB.
//
// The flags of DMPrtSet (zip boxes, free field, number line) are applied once per object, in
// ActiveReport_Initialize: a reused object keeps the flags of its first run. The label window
// therefore makes a fresh object for every run, the print run included. Positions and the
// free-text size are taken at every run start.
class P02_DM_Post : public report::ReportBase
{
public:
    P02_DM_Post();

    void ActiveReport_Initialize() override;
    void ActiveReport_ReportStart() override;
    void ActiveReport_DataInitialize() override;
    void ActiveReport_FetchData(bool &eof) override;

    // Left edges of the seven digit boxes, from the postal-code group's left.
    static constexpr int kZipOffsets[7] = {0, 390, 795, 1230, 1605, 1995, 2385};

private:
    void makeRoomForAddress(const QString &address);

    report::RowSource m_rows;
    // The address box and the tops of the name and the number line as the run placed them;
    // a card whose address needs more room moves them, the next starts from here again.
    QRect m_addressBox;
    int m_nameTop = 0;
    int m_numberTop = 0;
};

} // namespace tolva
