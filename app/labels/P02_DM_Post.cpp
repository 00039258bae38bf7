#include "labels/P02_DM_Post.h"

#include "labels/DMPrtSet.h"
#include "labels/DMRows.h"
#include "labels/LabelText.h"
#include "report/TextLines.h"

namespace tolva {

using namespace report;

namespace {

QString zipBox(int k)
{
    return QStringLiteral("F_ZipCD_%1").arg(k);
}
QString zipFrame(int k)
{
    return QStringLiteral("Sh_ZipCD_%1").arg(k);
}

// Widths of the boxes as designed; a box placed further right ends at the printable width.
constexpr int kAddressWidth = 3405;
constexpr int kNumberWidth = 3105;
constexpr int kLimitWidth = 3645;
// A name or address too long for its box is set smaller, down to this size.
constexpr double kMinPoints = 6;
constexpr int kBandHeight = 7695;
// The printable width leaves 68 twips of the card's 5668 at its right edge; the address group
// keeps as much clear of the bottom edge (8390) when it grows.
constexpr int kPrintableBottom = 8390 - (5668 - 5600);
// Steps in which the address box grows, twips.
constexpr int kGrowStep = 15;

const QStringList &fieldNames()
{
    static const QStringList names {"Prt_No", "ZipCD_1", "ZipCD_2", "ZipCD_3", "ZipCD_4", "ZipCD_5",
        "ZipCD_6", "ZipCD_7", "名前", "宛名", "期限", "顧客番号"};
    return names;
}

} // namespace

P02_DM_Post::P02_DM_Post()
{
    pageSettings = {QPageSize::Postcard, QPageLayout::Portrait, 0, 0, 0, 0};
    printWidth = 5600;
    caption = QStringLiteral("はがき");
    documentTitle = QStringLiteral("はがき印刷");

    reportHeader.visible = false;
    pageHeader.height = 0;
    pageHeader.visible = false;
    pageFooter.height = 0;
    pageFooter.visible = false;

    detail.height = kBandHeight;
    detail.newPageAfter = true;
    detail.canGrow = true;

    const QColor red = vbColor(0x0000FF);
    QList<Item *> zipMembers;
    for (int k = 1; k <= 7; ++k) {
        const QRect r(2460 + kZipOffsets[k - 1], 570, 330, 450);
        zipMembers << &detail.addText(zipBox(k), r)
                           .bind(QStringLiteral("ZipCD_%1").arg(k))
                           .size(16)
                           .boldFace()
                           .align(Qt::AlignHCenter, Qt::AlignVCenter);
    }
    for (int k = 1; k <= 7; ++k) {
        const QRect r(2460 + kZipOffsets[k - 1], 570, 330, 450);
        zipMembers << &detail.addShape(zipFrame(k), r, Stroke {LineStyle::Solid, k <= 3 ? 2 : 1, red});
    }
    zipMembers << &detail.addLine(
        QStringLiteral("L_Zip_Line"), {3690, 795}, {3570, 795}, Stroke {LineStyle::Solid, 2, red});
    detail.addFrame(QStringLiteral("Frm_ZipCD"), {2460, 570, 2940, 660}, zipMembers);

    TextBox &address = detail.addText(QStringLiteral("txtPRT_DM_Y_宛名"), {1125, 1710, kAddressWidth, 1140})
                           .bind(QStringLiteral("宛名"))
                           .size(11.5)
                           .align(Qt::AlignLeft, Qt::AlignVCenter)
                           .multi()
                           .shrinkTo(kMinPoints);
    TextBox &name = detail.addText(QStringLiteral("txtPRT_DM_Y_名前"), {1125, 2865, kAddressWidth, 1140})
                        .bind(QStringLiteral("名前"))
                        .size(16)
                        .boldFace()
                        .multi()
                        .shrinkTo(kMinPoints);
    TextBox &number = detail.addText(QStringLiteral("txtPRT_DM_Y_顧客番号"), {1440, 4005, kNumberWidth, 165})
                          .bind(QStringLiteral("顧客番号"))
                          .size(8.5)
                          .align(Qt::AlignRight);
    detail.addFrame(QStringLiteral("Frm_ADDR"), {1125, 1695, 3450, 2490}, {&address, &name, &number});

    detail.addText(QStringLiteral("txtPRT_DM_Y_Prt_No"), {3360, 1395, 1695, 225})
        .bind(QStringLiteral("Prt_No"))
        .size(9)
        .hidden();
    // Up to 20 pt in a box 210 twips high: it grows downward so the text prints whole.
    detail.addText(QStringLiteral("txtPRT_DM_Y_Prt_期限"), {585, 4545, kLimitWidth, 210})
        .bind(QStringLiteral("期限"))
        .size(11.5)
        .growDown()
        .hidden();
}

void P02_DM_Post::ActiveReport_Initialize()
{
    const labels::DMPrtSet &s = labels::dmPrtSet();
    const LineStyle style = s.ZipFrame_Flg != 0 ? LineStyle::Solid : LineStyle::Transparent;
    for (int k = 1; k <= 7; ++k)
        item<Shape>(zipFrame(k)).setLineStyle(style);
    item<Line>(QStringLiteral("L_Zip_Line")).setLineStyle(style);
    text(QStringLiteral("txtPRT_DM_Y_Prt_No")).visible = false;
    text(QStringLiteral("txtPRT_DM_Y_Prt_期限")).visible = s.Limit_Flg != 0;
    text(QStringLiteral("txtPRT_DM_Y_顧客番号")).visible = s.CustID_POST_Flg != 0 || s.PrtNo_POST_Flg != 0;
}

void P02_DM_Post::ActiveReport_ReportStart()
{
    const labels::DMPrtSet &s = labels::dmPrtSet();
    findItem(QStringLiteral("Frm_ADDR"))->moveTo(s.Prt_Left, s.Prt_Top);
    findItem(QStringLiteral("Frm_ZipCD"))->moveTo(s.Zip_Left, s.Zip_Top);
    TextBox &limit = text(QStringLiteral("txtPRT_DM_Y_Prt_期限"));
    limit.moveTo(s.Limit_Left, s.Limit_Top);
    limit.fontSize = s.Limit_Size;
    // Placed far right, a box ends at the printable width: its text wraps on the card.
    auto fitWidth = [this](TextBox &box, int designWidth) {
        box.setSize(qMax(0, qMin(designWidth, printWidth - box.left())), box.rect().height());
    };
    fitWidth(limit, kLimitWidth);
    fitWidth(text(QStringLiteral("txtPRT_DM_Y_宛名")), kAddressWidth);
    fitWidth(text(QStringLiteral("txtPRT_DM_Y_名前")), kAddressWidth);
    fitWidth(text(QStringLiteral("txtPRT_DM_Y_顧客番号")), kNumberWidth);
    m_addressBox = text(QStringLiteral("txtPRT_DM_Y_宛名")).rect();
    m_nameTop = text(QStringLiteral("txtPRT_DM_Y_名前")).top();
    m_numberTop = text(QStringLiteral("txtPRT_DM_Y_顧客番号")).top();
}

// An address that does not print whole at the smallest size takes room below the group, as
// far as the card allows, before its lines are cut: placed low and far right, where its box is
// narrower, it would lose lines while the card's bottom stays empty. The name and the number
// line move down with it; an address that fits leaves the group as designed.
void P02_DM_Post::makeRoomForAddress(const QString &address)
{
    TextBox &box = text(QStringLiteral("txtPRT_DM_Y_宛名"));
    TextBox &name = text(QStringLiteral("txtPRT_DM_Y_名前"));
    TextBox &number = text(QStringLiteral("txtPRT_DM_Y_顧客番号"));
    box.setSize(m_addressBox.width(), m_addressBox.height());
    name.setTop(m_nameTop);
    number.setTop(m_numberTop);
    detail.height = kBandHeight;

    TextStyle smallest = box;
    smallest.designFontSize = box.fontSize;
    smallest.fontSize = kMinPoints;
    QRectF room(m_addressBox);
    if (address.isEmpty() || fitsWhole(smallest, room, address))
        return;
    const int groupBottom
        = qMax(name.top() + name.rect().height(), number.visible ? number.top() + number.rect().height() : 0);
    const int spare = kPrintableBottom - groupBottom;
    if (spare <= 0)
        return;
    int extra = spare;
    for (int step = kGrowStep; step < spare; step += kGrowStep) {
        room.setHeight(m_addressBox.height() + step);
        if (fitsWhole(smallest, room, address)) {
            extra = step;
            break;
        }
    }
    box.setSize(m_addressBox.width(), m_addressBox.height() + extra);
    name.moveBy(0, extra);
    number.moveBy(0, extra);
    detail.height = qMax(kBandHeight, groupBottom + extra);
}

void P02_DM_Post::ActiveReport_DataInitialize()
{
    documentTitle = tag;
    for (const QString &f : fieldNames())
        fields.add(f);
    labels::openDMRows(m_rows);
}

void P02_DM_Post::ActiveReport_FetchData(bool &eof)
{
    if (m_rows.eof())
        return;
    const labels::DMPrtSet &s = labels::dmPrtSet();
    const labels::DMRow row = labels::currentDMRow(m_rows);
    fields[QStringLiteral("Prt_No")].value = row.prtNo;
    const QStringList digits = labels::zipDigits(row.zip);
    for (int k = 1; k <= 7; ++k)
        fields[QStringLiteral("ZipCD_%1").arg(k)].value = digits.at(k - 1);
    const QString address = labels::postcardAddress(row);
    fields[QStringLiteral("宛名")].value = address;
    makeRoomForAddress(address);
    fields[QStringLiteral("名前")].value = labels::nameLines(row);
    fields[QStringLiteral("期限")].value = s.Limit_Flg != 0 ? s.Limit_Text : QString();
    fields[QStringLiteral("顧客番号")].value
        = labels::postcardNumberLine(row.custNo, row.prtNo, s.CustID_POST_Flg, s.PrtNo_POST_Flg);
    m_rows.moveNext();
    eof = false;
}

} // namespace tolva
