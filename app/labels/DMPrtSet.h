#pragma once
#include <QString>
#include <QtGlobal>

namespace tolva::labels {

// Print settings of the label sheets and postcards. The label window writes them right before
// it fills the work table; the layouts read them when they start. Positions in twips, the
// free-field size in points.
struct DMPrtSet
{
    // Label sheets.
    qint16 Line_Flg = 0; // cut lines around every label
    qint16 CustID_Flg = 0; // customer number, top right
    qint16 PrtNo_Flg = 0; // running number, top left
    // Sheets: page top and left margin. Postcards: top left of the address group.
    qint32 Prt_Top = 1202;
    qint32 Prt_Left = 1054;
    // Postcards.
    qint16 ZipFrame_Flg = 0;
    qint16 Limit_Flg = 0;
    QString Limit_Text;
    qint32 Zip_Top = 680;
    qint32 Zip_Left = 2494;
    qint32 Limit_Top = 3968;
    qint32 Limit_Left = 340;
    qint32 Limit_Size = 11;
    qint16 CustID_POST_Flg = 0;
    qint16 PrtNo_POST_Flg = 0;
};

// The program-wide settings and the name of the current label work table ("" while none).
DMPrtSet &dmPrtSet();
QString &dmPrtDB();

} // namespace tolva::labels
