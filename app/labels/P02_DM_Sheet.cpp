#include "labels/P02_DM_Sheet.h"

#include "labels/DMPrtSet.h"
#include "labels/DMRows.h"
#include "labels/LabelText.h"

namespace tolva {

using namespace report;

namespace {
const char *const kCutLines[] = {"Line_Top", "Line_BT", "Line_L", "Line_R"};
}

P02_DM_Sheet::P02_DM_Sheet(const Geometry &g)
{
    pageSettings = {QPageSize::A4, QPageLayout::Portrait, 1055, 1202, 0, 0};
    printWidth = 2 * kLabelWidth;
    caption = QStringLiteral("DM宛名印刷");
    documentTitle = QStringLiteral("DM宛名印刷");

    reportHeader.visible = false;
    pageHeader.height = 0;
    pageHeader.visible = false;
    pageFooter.height = 0;
    pageFooter.visible = false;

    detail.height = g.bandHeight;
    detail.columnCount = 2;
    detail.columnSpacing = 0;
    detail.addText(QStringLiteral("txtPRT_DM_Y_Prt_No"), g.prtNo)
        .bind(QStringLiteral("Prt_No"))
        .size(9)
        .hidden();
    detail.addText(QStringLiteral("txtPRT_DM_Y_顧客番号"), g.custNo)
        .bind(QStringLiteral("顧客番号"))
        .size(8.5)
        .align(Qt::AlignRight);
    detail.addText(QStringLiteral("txtPRT_DM_Y_宛名"), g.address)
        .bind(QStringLiteral("宛名"))
        .size(10)
        .align(Qt::AlignLeft, Qt::AlignVCenter)
        .growDown();
    const Stroke grey {LineStyle::Solid, 1, vbColor(0x808080)};
    const int w = kLabelWidth;
    detail.addLine(QStringLiteral("Line_Top"), {0, 0}, {w, 0}, grey);
    detail.addLine(QStringLiteral("Line_BT"), {w, g.bottomLine}, {0, g.bottomLine}, grey);
    detail.addLine(QStringLiteral("Line_L"), {w, 0}, {w, g.sideLines}, grey);
    detail.addLine(QStringLiteral("Line_R"), {0, 0}, {0, g.sideLines}, grey);
}

void P02_DM_Sheet::ActiveReport_Initialize()
{
    const labels::DMPrtSet &s = labels::dmPrtSet();
    for (const char *name : kCutLines)
        item<Line>(QString::fromLatin1(name))
            .setLineStyle(s.Line_Flg != 0 ? LineStyle::Solid : LineStyle::Transparent);
    text(QStringLiteral("txtPRT_DM_Y_顧客番号")).visible = s.CustID_Flg != 0;
    text(QStringLiteral("txtPRT_DM_Y_Prt_No")).visible = s.PrtNo_Flg != 0;
}

void P02_DM_Sheet::ActiveReport_ReportStart()
{
    const labels::DMPrtSet &s = labels::dmPrtSet();
    pageSettings.leftMargin = s.Prt_Left;
    pageSettings.topMargin = s.Prt_Top;
    pageSettings.rightMargin = 0;
    pageSettings.bottomMargin = 0;
}

void P02_DM_Sheet::ActiveReport_DataInitialize()
{
    documentTitle = tag;
    fields.add(QStringLiteral("Prt_No"));
    fields.add(QStringLiteral("顧客番号"));
    fields.add(QStringLiteral("宛名"));
    labels::openDMRows(m_rows);
}

void P02_DM_Sheet::ActiveReport_FetchData(bool &eof)
{
    if (m_rows.eof())
        return;
    const labels::DMRow row = labels::currentDMRow(m_rows);
    fields[QStringLiteral("Prt_No")].value = row.prtNo;
    fields[QStringLiteral("顧客番号")].value = row.custNo;
    fields[QStringLiteral("宛名")].value = labels::labelAddress(row);
    m_rows.moveNext();
    eof = false;
}

} // namespace tolva
