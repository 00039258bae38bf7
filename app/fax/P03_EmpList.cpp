#include "fax/P03_EmpList.h"

#include "ui/Services.h"

#include <vector>

namespace tolva {

using namespace report;

namespace {

const QColor kRed = vbColor(0x0000FF);

// A value too long for its box is set smaller down to this size, over two lines where the box
// holds them, rather than lose its end (a 50-character name, a long address).
constexpr double kMinPoints = 4.5;

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

struct Cell
{
    const char *field; // also the column and the control suffix
    const char *caption;
    int captionLeft, captionWidth;
    int boxLeft, boxWidth;
};

// One printed line: caption line top in the page header, box line top in the detail band.
struct Row
{
    int captionTop, boxTop;
    std::vector<Cell> cells;
};

const Row kRows[] = {
    {0, 57,
        {{"Prt_No", "No", 57, 850, 57, 623}, {"社員番号", "社員番号", 907, 1474, 907, 1474},
            {"氏名_kana", "氏名(カナ)", 2381, 2268, 2381, 2381},
            {"氏名_kanji", "氏名(漢字)", 4819, 3118, 4819, 3005}, {"性別", "性別", 8050, 624, 7994, 737},
            {"部署", "部署", 8787, 6067, 8844, 6010}}},
    {227, 283,
        {{"郵便番号", "郵便番号", 907, 1134, 907, 1134}, {"都道府県", "都道府県", 2041, 1020, 2041, 1020},
            {"住所", "住所", 3061, 11793, 3061, 11793}}},
    {454, 510,
        {{"電話番号", "電話番号", 907, 1587, 907, 1587}, {"携帯番号", "携帯番号", 2494, 1531, 2494, 1531},
            {"Mail", "Mail", 4025, 2268, 4025, 3062}, {"携帯Mail", "携帯Mail", 7143, 2268, 7143, 3175},
            {"ＦＡＸ番号", "ＦＡＸ番号", 10318, 1474, 10318, 1474},
            {"誕生日", "誕生日", 11849, 1190, 11792, 1247}, {"雇用", "雇用", 13039, 1815, 13039, 1815}}},
    {680, 737,
        {{"備考", "備考", 907, 11282, 907, 11282}, {"入社日", "入社日", 12246, 1304, 12246, 1304},
            {"退社日", "退社日", 13550, 1304, 13550, 1304}}},
};

// A line of text reads from its face's ascent to its descent; the first line of captions and of
// boxes begins the least room (0.4 pt, 8 twips) and more below the ink of the rule above it
// (weight 4 at 0: ink to 30; weight 3 at 57: ink to 80). The captions' lines all stand 10 twips
// lower than drawn, the last ending with the band (915); the first line of boxes begins at 88, not
// 57, and runs down to where the next line begins. The last line of boxes ends with the band (960),
// not 4 twips below it.
QRect captionBox(int left, int top, int width)
{
    return top == 0 ? QRect(left, 40, width, 197) : QRect(left, top + 10, width, top == 680 ? 225 : 227);
}
QRect detailBox(int left, int top, int width)
{
    return top == 57 ? QRect(left, 88, width, 195) : QRect(left, top, width, top == 737 ? 223 : 227);
}

} // namespace

QStringList P03_EmpList::fieldNames()
{
    return {u("Prt_No"), u("社員番号"), u("氏名_kana"), u("氏名_kanji"), u("性別"), u("部署"), u("郵便番号"),
        u("都道府県"), u("住所"), u("電話番号"), u("携帯番号"), u("Mail"), u("携帯Mail"), u("ＦＡＸ番号"),
        u("誕生日"), u("雇用"), u("入社日"), u("退社日"), u("備考")};
}

P03_EmpList::P03_EmpList()
{
    pageSettings = {QPageSize::A4, QPageLayout::Landscape, 800, 800, 800, 800};
    printWidth = 15060;
    caption = QStringLiteral("社員一覧");
    documentTitle = QStringLiteral("社員一覧");

    reportHeader.height = 645;
    reportHeader.addShape(QStringLiteral("Shape2"), {340, 170, 7370, 454}, Stroke::none())
        .filled(vbColor(0x800000));
    reportHeader
        .addShape(QStringLiteral("Shape1"), {227, 57, 7370, 453}, {LineStyle::Solid, 2, vbColor(0x800000)})
        .filled(Qt::white);
    reportHeader.addText(QStringLiteral("txtReportTitle"), {454, 113, 2040, 454}, QStringLiteral("社員一覧"))
        .size(18)
        .boldFace()
        .align(Qt::AlignHCenter);
    reportHeader.addLabel(QStringLiteral("lbl_PrtDate"), {12056, 170, 927, 284}, QStringLiteral("出力日："))
        .size(11.5)
        .boldFace();
    reportHeader.addLabel(QStringLiteral("lbl_date"), {12983, 170, 2041, 284}, QString())
        .size(11.5)
        .boldFace();

    pageHeader.height = 915;
    detail.height = 960;
    for (const Row &row : kRows) {
        for (const Cell &c : row.cells) {
            pageHeader
                .addLabel(QStringLiteral("lblPRT_CHAG_") + u(c.field),
                    captionBox(c.captionLeft, row.captionTop, c.captionWidth), u(c.caption))
                .boldFace();
            detail
                .addText(
                    QStringLiteral("txtPRT_CHAG_") + u(c.field), detailBox(c.boxLeft, row.boxTop, c.boxWidth))
                .bind(u(c.field))
                .shrinkTo(kMinPoints, true);
        }
    }
    // Rules are drawn over the texts.
    pageHeader.addLine(QStringLiteral("Line2"), {0, 0}, {15024, 0}, {LineStyle::Solid, 4, kRed});
    detail.addLine(QStringLiteral("Line6"), {0, 57}, {15024, 57}, {LineStyle::Solid, 3, Qt::black});

    pageFooter.height = 360;
    pageFooter.addLine(QStringLiteral("Line5"), {0, 0}, {15024, 0}, {LineStyle::Solid, 4, kRed});
    // 227 high, not 170: the foot of the 10 pt digits lay below the box.
    pageFooter.addPageNumber(QStringLiteral("Field1"), {13323, 113, 1531, 227});

    reportFooter.height = 0;
    reportFooter.visible = false;
}

void P03_EmpList::ActiveReport_DataInitialize()
{
    documentTitle = tag;
    const QDate today = Services::clock().now().date();
    text(QStringLiteral("lbl_date"))
        .setCaption(QStringLiteral("%1年%2月%3日").arg(today.year()).arg(today.month()).arg(today.day()));
    for (const QString &f : fieldNames())
        fields.add(f);
    m_rows.open(BoundSql("Select * from PRT_CHAG;"));
}

void P03_EmpList::ActiveReport_FetchData(bool &eof)
{
    if (m_rows.eof())
        return;
    for (const QString &f : fieldNames())
        fields[f].value = m_rows.value(f);
    m_rows.moveNext();
    eof = false;
}

} // namespace tolva
