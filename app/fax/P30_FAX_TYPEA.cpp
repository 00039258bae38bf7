#include "fax/P30_FAX_TYPEA.h"

#include "common/WorkTables.h"
#include "fax/FaxPrint.h"

#include <stdexcept>

namespace tolva {

using namespace report;

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

const QColor kGrey = vbColor(0xE0E0E0);

// The addressee's lines and the title (which may hold the name) are set smaller down to this
// size rather than lose the honorific or the name's end, as on the labels.
constexpr double kMinPoints = 6;
// The own company's lines are set smaller and over two lines, as on the lists, down to the size
// at which the longest name and address its window takes print whole.
constexpr double kSenderMinPoints = 4;

} // namespace

const QStringList &P30_FAX_TYPEA::fieldNames()
{
    static const QStringList names {"Prt_No", "FAXTitle", "FAXHonbun1", "FAXHonbun2", "FAXNo", "FAXSendComp",
        "FAXSendPost", "FAXSendChag", "FAXMyComp", "FAXMyPost", "FAXMyChag", "FAXMyZipCD", "FAXMyAddr",
        "FAXMyTel", "FAXMyFax"};
    return names;
}

P30_FAX_TYPEA::P30_FAX_TYPEA()
{
    pageSettings = {QPageSize::A4, QPageLayout::Portrait, 800, 800, 800, 800};
    printWidth = 10170;
    caption = QStringLiteral("FAX送り状");
    documentTitle = QStringLiteral("FAX送り状");

    reportHeader.visible = false;
    pageHeader.height = 0;
    pageHeader.visible = false;

    detail.height = 12870;
    detail.newPageAfter = true;
    auto field = [this](const char *name, QRect r, const char *bound, double pt) -> TextBox & {
        return detail.addText(u(name), r).bind(u(bound)).size(pt);
    };
    detail.addLabel(QStringLiteral("Label2"), {113, 227, 624, 227}, QStringLiteral("△"))
        .size(12)
        .align(Qt::AlignHCenter);
    detail.addLabel(QStringLiteral("Label3"), {9524, 227, 624, 227}, QStringLiteral("△"))
        .size(12)
        .align(Qt::AlignHCenter);
    field("F_CompName_T", {113, 794, 7087, 226}, "FAXSendComp", 11.5).boldFace().shrinkTo(kMinPoints);
    field("F_PostName_T", {113, 1077, 7030, 227}, "FAXSendPost", 11.5).boldFace().shrinkTo(kMinPoints);
    field("F_ChagName_T", {113, 1361, 7030, 226}, "FAXSendChag", 11.5).boldFace().shrinkTo(kMinPoints);
    field("F_My_CompName_T", {5726, 1701, 4365, 227}, "FAXMyComp", 11.5)
        .boldFace()
        .align(Qt::AlignRight)
        .shrinkTo(kSenderMinPoints, true);
    field("F_My_PostName_T", {5726, 1928, 4365, 226}, "FAXMyPost", 11.5)
        .boldFace()
        .align(Qt::AlignRight)
        .shrinkTo(kSenderMinPoints, true);
    field("F_My_ChagName_T", {5726, 2154, 4365, 227}, "FAXMyChag", 11.5)
        .boldFace()
        .align(Qt::AlignRight)
        .shrinkTo(kSenderMinPoints, true);
    field("F_MAIN_TITLE", {57, 2551, 10034, 510}, "FAXTitle", 18)
        .boldFace()
        .align(Qt::AlignHCenter, Qt::AlignBottom)
        .shrinkTo(kMinPoints);
    field("F_FAXNo_T", {794, 227, 7086, 283}, "FAXNo", 14.5).boldFace().align(Qt::AlignHCenter);
    field("txtPRT_DM_Y_Prt_No", {7937, 227, 1474, 227}, "Prt_No", 9).align(Qt::AlignRight);
    field("F_DATA_1", {57, 3231, 10034, 2778}, "FAXHonbun1", 12)
        .align(Qt::AlignLeft, Qt::AlignVCenter)
        .multi();
    detail.addShape(QStringLiteral("Shape1"), {57, 6066, 10034, 6690});
    // 20 twips lower and 40 narrower than drawn: its first line begins 30 twips below the ink of
    // type C's thick rule under "記" (10 read as touching it), and a last line as wide as the box
    // keeps the least room from the arc of type A's rounded corner.
    field("F_DATA_2", {170, 6483, 9825, 6160}, "FAXHonbun2", 12).multi();
    // From 6160, not 6180, 270 high: type C's thick rule along its foot stays at 6430, and the
    // line of "記", from its ascent to its descent, ends 17 twips above the rule's ink.
    detail.addText(QStringLiteral("F_Ki"), {170, 6160, 9808, 270}, QStringLiteral("記"))
        .size(11.5)
        .align(Qt::AlignHCenter);

    pageFooter.height = 2205;
    auto foot = [this](const char *name, QRect r, const char *bound) -> TextBox & {
        return pageFooter.addText(u(name), r).bind(u(bound)).size(11.5);
    };
    pageFooter.addLabel(QStringLiteral("Label5"), {170, 1814, 567, 227}, QStringLiteral("△"))
        .size(12)
        .align(Qt::AlignHCenter);
    pageFooter.addLabel(QStringLiteral("Label6"), {9468, 1814, 623, 227}, QStringLiteral("△"))
        .size(12)
        .align(Qt::AlignHCenter);
    foot("F_My_CompName_B", {227, 454, 8957, 226}, "FAXMyComp").shrinkTo(kSenderMinPoints, true);
    foot("F_My_PostName_B", {227, 737, 4365, 227}, "FAXMyPost").shrinkTo(kSenderMinPoints, true);
    foot("F_My_ChagName_B", {4706, 737, 4365, 227}, "FAXMyChag").shrinkTo(kSenderMinPoints, true);
    foot("F_My_Addr_B", {227, 1020, 9467, 227}, "FAXMyAddr").shrinkTo(kSenderMinPoints, true);
    foot("F_My_Tel_B", {227, 1361, 2608, 226}, "FAXMyTel").shrinkTo(kSenderMinPoints, true);
    foot("F_My_FAX_B", {2948, 1361, 2721, 226}, "FAXMyFax").shrinkTo(kSenderMinPoints, true);
    pageFooter
        // 250 high, not 227: the foot of the 12 pt caption lay below the box.
        .addText(QStringLiteral("F_MyData"), {113, 113, 9922, 250}, QStringLiteral("FAX送信元/お問合わせ先"))
        .size(12)
        .boldFace()
        .align(Qt::AlignHCenter);
    foot("F_FAXNo_B", {680, 1814, 8788, 284}, "FAXNo").size(14.5).boldFace().align(Qt::AlignHCenter);
    pageFooter.addShape(QStringLiteral("Shape2"), {57, 57, 10034, 1700});

    applyPaperType(0); // the design-time look is type A
}

void P30_FAX_TYPEA::applyPaperType(int type)
{
    if (type < 0 || type > 3)
        type = 3;
    const Stroke none = Stroke::none();
    const Stroke thin {LineStyle::Solid, 1, Qt::black};
    const Stroke thick {LineStyle::Solid, 3, Qt::black};

    TextBox &title = text(QStringLiteral("F_MAIN_TITLE"));
    title.setBorder(type == 0 || type == 3 ? thin : none);
    if (type == 2)
        title.setBorder(Edge::Bottom, thick);
    title.shadow = type == 0 || type == 3;
    title.background(type == 2 ? kGrey : type == 3 ? QColor(Qt::black) : QColor(Qt::white));
    title.colour(type == 3 ? Qt::white : Qt::black);

    TextBox &greeting = text(QStringLiteral("F_DATA_1"));
    greeting.setBorder(none);
    greeting.background(Qt::white);
    // "記" and the body stand inside the body frame, drawn after it: a white background would
    // hide the frame's arcs where they cross the boxes. White is the paper's own colour.
    for (const char *name : {"F_DATA_2", "F_Ki"}) {
        TextBox &t = text(u(name));
        t.setBorder(none);
        if (type == 2)
            t.setBorder(Edge::Bottom, thick);
        t.backStyle = BackStyle::Transparent;
    }

    Shape &body = item<Shape>(QStringLiteral("Shape1"));
    body.visible = type != 2;
    body.backStyle = BackStyle::Transparent;
    body.outline = type == 0 ? Stroke {LineStyle::Solid, 3, Qt::black}
        : type == 1          ? Stroke {LineStyle::Dash, 2, Qt::black}
                             : Stroke {LineStyle::Solid, 2, Qt::black};
    body.form = type == 0 ? ShapeForm::RoundRect : ShapeForm::Rectangle;

    Shape &sender = item<Shape>(QStringLiteral("Shape2"));
    sender.visible = true;
    sender.backStyle = BackStyle::Transparent;
    sender.outline = type == 1 ? Stroke {LineStyle::Transparent, 0, Qt::black}
        : type == 2            ? Stroke {LineStyle::Solid, 2, Qt::black}
                               : Stroke {LineStyle::Dot, 2, Qt::black};
    sender.form = type == 0 ? ShapeForm::RoundRect : ShapeForm::Rectangle;

    TextBox &heading = text(QStringLiteral("F_MyData"));
    heading.background(type == 2 ? kGrey : type == 3 ? QColor(Qt::black) : QColor(Qt::white));
    heading.colour(type == 3 ? Qt::white : Qt::black);
}

void P30_FAX_TYPEA::ActiveReport_DataInitialize()
{
    documentTitle = tag;
    applyPaperType(fax::faxPaperType());
    for (const QString &f : fieldNames())
        fields.add(f);
    // The name becomes SQL text: only a FAX work-table name passes.
    const QString table = fax::faxPrtDB();
    if (!isWorkTableName(table) || !table.startsWith(QLatin1String("PRT_FAX_SEND")))
        throw std::runtime_error(
            QStringLiteral("FAX送付状の作業テーブル名が正しくありません。(%1)").arg(table).toStdString());
    m_rows.open(BoundSql(QStringLiteral("Select * from ") + table));
}

void P30_FAX_TYPEA::ActiveReport_FetchData(bool &eof)
{
    if (m_rows.eof())
        return;
    for (const char *c : {"Prt_No", "FAXTitle", "FAXHonbun1", "FAXHonbun2", "FAXNo", "FAXSendComp",
             "FAXSendPost", "FAXSendChag", "FAXMyComp", "FAXMyPost", "FAXMyChag"})
        fields[u(c)].value = m_rows.text(u(c));
    fields[QStringLiteral("FAXMyAddr")].value = QStringLiteral("〒")
        + m_rows.text(QStringLiteral("FAXMyZipCD")) + QLatin1Char(' ')
        + m_rows.text(QStringLiteral("FAXMyAddr"));
    const QString tel = m_rows.text(QStringLiteral("FAXMyTel")),
                  fax = m_rows.text(QStringLiteral("FAXMyFax"));
    fields[QStringLiteral("FAXMyTel")].value = tel.isEmpty() ? QString() : QStringLiteral("TEL:") + tel;
    fields[QStringLiteral("FAXMyFax")].value = fax.isEmpty() ? QString() : QStringLiteral("FAX:") + fax;
    m_rows.moveNext();
    eof = false;
}

} // namespace tolva
