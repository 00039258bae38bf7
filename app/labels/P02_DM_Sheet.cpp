#include "labels/P02_DM_Sheet.h"

#include "labels/DMPrtSet.h"
#include "labels/DMRows.h"
#include "labels/LabelText.h"
#include "report/TextLines.h"

namespace tolva {

using namespace report;

namespace {

const char *const kCutLines[] = {"Line_Top", "Line_BT", "Line_L", "Line_R"};

// The smallest size a long block is set in before its address lines are cut.
constexpr double kMinPoints = 6;

// The block with its address lines cut, at whole characters and then whole lines, until it
// prints whole in `room` at the smallest size: the addressee is never the part that gives
// way. Each step takes the last wrapped line of the longest address line; an address line
// of one printed line goes once every one is down to one line, the last first.
QString blockFittingAtSmallest(
    const TextStyle &box, const QRectF &room, QStringList address, const QString &names)
{
    TextStyle smallest = box;
    smallest.fontSize = kMinPoints;
    smallest.vAlign = Qt::AlignTop;
    const QRectF wide(0, 0, room.width(), 1e7);
    for (;;) {
        const QString block = labels::labelBlock(address, names);
        if (address.isEmpty() || fitsWhole(smallest, room, block))
            return block;
        qsizetype longest = -1, most = 1;
        QList<TextLine> longestLines;
        for (qsizetype i = 0; i < address.size(); ++i) {
            const QList<TextLine> lines = layoutText(smallest, wide, address[i]);
            if (lines.size() > most) {
                most = lines.size();
                longest = i;
                longestLines = lines;
            }
        }
        if (longest >= 0)
            address[longest] = address[longest].left(longestLines.last().start);
        else
            address.removeLast();
    }
}

} // namespace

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
        .growDown()
        .shrinkTo(kMinPoints);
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
    // A block too long for the label is set smaller; past the smallest size its address lines
    // give way, so the addressee always prints whole.
    const TextBox &box = text(QStringLiteral("txtPRT_DM_Y_宛名"));
    const QRectF room(0, 0, box.rect().width(), detail.height - box.top());
    fields[QStringLiteral("宛名")].value
        = blockFittingAtSmallest(box, room, labels::labelAddressLines(row), labels::nameLines(row));
    m_rows.moveNext();
    eof = false;
}

} // namespace tolva
