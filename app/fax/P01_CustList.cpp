#include "fax/P01_CustList.h"

#include "common/AppGlobals.h"
#include "common/WorkTables.h"
#include "ui/Services.h"

#include <iterator>
#include <stdexcept>

namespace tolva {

using namespace report;

namespace {

const QColor kNavy = vbColor(0x800000);
const Stroke kNavyRule {LineStyle::Solid, 4, kNavy};
const Stroke kNavyThin {LineStyle::Solid, 2, kNavy};
const Stroke kDotted {LineStyle::Dot, 2, Qt::black};

// Report field name, work-table column.
const std::pair<const char *, const char *> kFieldColumns[] = {
    {"顧客番号", "顧客番号"},
    {"区分", "区分"},
    {"種別", "種別"},
    {"会社名", "会社名"},
    {"部署", "部署"},
    {"担当者", "担当者"},
    {"電話番号（１）", "電話番号1"},
    {"電話番号（２）", "電話番号2"},
    {"メールアドレス", "メールアドレス"},
    {"ＦＡＸ番号", "ＦＡＸ番号"},
    {"郵便番号", "郵便番号"},
    {"住所", "住所"},
    {"備考", "備考"},
};

// A value too long for its box is set smaller down to this size, over two lines where the box
// holds them, rather than lose its end (an e-mail address's domain, a building's name).
constexpr double kMinPoints = 4.5;

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

P01_CustList::P01_CustList()
{
    pageSettings = {QPageSize::A4, QPageLayout::Landscape, 800, 800, 800, 800};
    printWidth = 15060;
    caption = QStringLiteral("顧客一覧");
    documentTitle = QStringLiteral("顧客一覧");

    reportHeader.height = 555;
    reportHeader.addShape(QStringLiteral("Shape2"), {283, 83, 5670, 454}, Stroke::none()).filled(kNavy);
    reportHeader.addShape(QStringLiteral("Shape1"), {225, 30, 5670, 450}, kNavyThin).filled(Qt::white);
    reportHeader.addText(QStringLiteral("txtReportTitle"), {454, 83, 5272, 341}, QStringLiteral("顧客一覧"))
        .size(16)
        .boldFace();
    reportHeader.addLabel(QStringLiteral("lbl_PrtDate"), {12056, 57, 927, 283}, QStringLiteral("出力日："))
        .size(11.5)
        .boldFace();
    reportHeader.addLabel(QStringLiteral("lbl_date"), {12983, 57, 2041, 283}, QString())
        .size(11.5)
        .boldFace();

    pageHeader.height = 1170;
    pageHeader.backStyle = BackStyle::Opaque;
    pageHeader.backColor = vbColor(0xC0FFFF);
    // The captions stand between the rules, centred in the room their inks leave (a weight-2 rule
    // is 30 twips thick, the first band's rule below the last row included): 201, 199, 201, 203
    // and 201 twips. A reader sees a line from its face's ascent to its descent (1 em; a PDF's
    // selection shows the same), so 10 pt leaves no room at all; at 9 pt the 180 twips of a line
    // keep 9 to 12 twips (0.4 pt and more) from either rule. The box is as high as the layout's
    // line (1.08 em) and begins where the line does.
    auto heading = [this](const char *name, QRect r, const char *text) {
        static constexpr std::pair<int, int> rows[]
            = {{30, 231}, {261, 460}, {490, 691}, {721, 924}, {954, 1155}};
        for (const auto &[top, bottom] : rows) {
            if (r.top() >= top - 30 && r.top() < bottom) {
                r.setTop(top + (bottom - top - 180) / 2);
                r.setHeight(195);
                break;
            }
        }
        pageHeader.addLabel(u(name), r, u(text)).size(9).boldFace().colour(kNavy);
    };
    heading("lbl_CustNo", {57, 27, 907, 226}, "顧客番号");
    heading("lbl_CompName", {60, 270, 6060, 195}, "会社名");
    heading("lbl_Kubun", {1020, 27, 964, 226}, "区分");
    pageHeader.addLine(QStringLiteral("Line3"), {0, 0}, {15030, 0}, kNavyRule);
    pageHeader.addLine(QStringLiteral("Line5"), {57, 246}, {15024, 246}, kDotted);
    heading("lbl_Shubetu", {2098, 27, 963, 226}, "種別");
    heading("lbl_post", {6120, 270, 4995, 195}, "部署");
    heading("lbl_tanto", {11130, 270, 3915, 225}, "担当者");
    pageHeader.addLine(QStringLiteral("Line6"), {72, 475}, {15039, 475}, kDotted);
    heading("lbl_TelNo1", {42, 489, 2778, 226}, "電話番号(１)");
    heading("lbl_TelNo2", {2876, 489, 2778, 226}, "電話番号(２)");
    heading("lbl_mail", {5711, 489, 5613, 226}, "メールアドレス");
    heading("lbl_fax", {11350, 489, 2778, 226}, "ＦＡＸ番号");
    pageHeader.addLine(QStringLiteral("Line7"), {57, 706}, {15024, 706}, kDotted);
    heading("lbl_PostNo", {42, 742, 1417, 227}, "郵便番号");
    heading("lbl_Addr", {1531, 727, 13436, 227}, "住所");
    pageHeader.addLine(QStringLiteral("Line8"), {57, 939}, {15024, 939}, kDotted);
    heading("lbl_biko", {57, 981, 14910, 226}, "備考");

    detail.height = 1215;
    auto box = [this](const char *name, QRect r, const char *field) {
        detail.addText(u(name), r).bind(u(field)).size(9).shrinkTo(kMinPoints, true);
    };
    box("txt_CustNo", {57, 27, 907, 226}, "顧客番号");
    detail.addLine(QStringLiteral("Line9"), {0, 0}, {15024, 0}, kNavyThin);
    detail.addLine(QStringLiteral("Line10"), {57, 253}, {15024, 253}, kDotted);
    detail.addLine(QStringLiteral("Line11"), {57, 507}, {15024, 507}, kDotted);
    // The last two rules sit higher than the rows above them (Line13 at 738, not 745; Line12 at
    // 978, not 1011): the address and the remarks, over two lines of 4.5 pt (187 twips from the
    // first line's ascent to the last one's descent), keep the least room (0.4 pt, 8 twips) from
    // the rules above and below them, the next customer's included.
    detail.addLine(QStringLiteral("Line12"), {57, 978}, {15024, 978}, kDotted);
    box("txt_kubun", {1020, 27, 908, 226}, "区分");
    box("txt_Shubetu", {2026, 27, 907, 226}, "種別");
    // The boxes of a row end above the ink of the dotted rule below it (a weight-2 rule is 30
    // twips thick), so a value set over two lines stays clear of it.
    box("txt_CompName", {57, 280, 6054, 212}, "会社名"); // ends where 部署 begins
    box("txt_post", {6111, 280, 5001, 212}, "部署"); // ends where 担当者 begins
    box("txt_tanto", {11112, 280, 3912, 212}, "担当者");
    // Between the inks of Line13 and Line12 (753 to 963), two lines of the smallest size centred.
    box("txt_PostNo", {57, 764, 1360, 195}, "郵便番号");
    box("txt_Addr", {1417, 764, 13607, 195}, "住所");
    // Between the inks of the rule above and of the next customer's rule (993 to 1200).
    box("txt_biko", {57, 1003, 14910, 195}, "備考");
    // Clear of Line11's ink (522): a line begins 10 twips below it.
    box("txt_TelNo1", {57, 532, 2778, 195}, "電話番号（１）");
    detail.addLine(QStringLiteral("Line13"), {57, 738}, {15024, 738}, kDotted);
    box("txt_TelNo2", {2861, 532, 2778, 195}, "電話番号（２）");
    box("txt_mail", {5696, 532, 5613, 195}, "メールアドレス");
    box("txt_fax", {11340, 532, 3555, 195}, "ＦＡＸ番号");

    pageFooter.height = 210;
    pageFooter.addLine(QStringLiteral("Line4"), {0, 0}, {15024, 0}, kNavyRule);
    // Below the thick rule's ink (30) down to the band's foot: 180 twips hold no 10 pt line
    // (200 twips from ascent to descent) 0.4 pt clear of the rule; an 8 pt one begins 9 twips
    // below the ink.
    pageFooter.addPageNumber(QStringLiteral("Field1"), {13493, 39, 1531, 171}).size(8).align(Qt::AlignRight);

    reportFooter.height = 0;
    reportFooter.visible = false;
}

void P01_CustList::ActiveReport_DataInitialize()
{
    documentTitle = tag;
    const QDate today = Services::clock().now().date();
    text(QStringLiteral("lbl_date"))
        .setCaption(QStringLiteral("%1年%2月%3日").arg(today.year()).arg(today.month()).arg(today.day()));
    for (const auto &fc : kFieldColumns)
        fields.add(u(fc.first));

    // The name becomes SQL text: only a work-table name the list print made may pass.
    const QString table = globals().custPrtDB;
    if (!isWorkTableName(table) || !table.startsWith(QLatin1String("PRT_CustList")))
        throw std::runtime_error(
            QStringLiteral("顧客一覧の作業テーブル名が正しくありません。(%1)").arg(table).toStdString());
    m_rows.open(BoundSql(QStringLiteral("Select * from ") + table));
}

void P01_CustList::ActiveReport_FetchData(bool &eof)
{
    if (m_rows.eof())
        return;
    for (const auto &fc : kFieldColumns)
        fields[u(fc.first)].value = m_rows.value(u(fc.second));
    m_rows.moveNext();
    eof = false;
}

} // namespace tolva
