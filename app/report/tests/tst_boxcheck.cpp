// The report tests' box check (testsupport/ReportTest.h) on pages laid out by hand: each fault a
// print showed is named, and the same values set right give no finding.
#include "report/PageRenderer.h"
#include "testsupport/ReportTest.h"
#include "testsupport/TestMain.h"

#include <QFontMetricsF>

using namespace tolva;
using namespace tolva::report;

namespace {

const QRect kBand(800, 2000, 15060, 3200);

PageElement value(const QString &name, QRect rect, const QString &text, double points = 10)
{
    PageElement e;
    e.kind = PageElement::Kind::Text;
    e.content = TextBox::Content::Field;
    e.name = name;
    e.band = QStringLiteral("detail");
    e.bandRect = kBand;
    e.rect = rect.translated(kBand.topLeft());
    e.text = text;
    e.value = text;
    e.textStyle.fontSize = points;
    return e;
}

PageElement rule(const QString &name, int y)
{
    PageElement e;
    e.kind = PageElement::Kind::Line;
    e.name = name;
    e.band = QStringLiteral("detail");
    e.bandRect = kBand;
    e.line = QLine(0, y, 15024, y).translated(kBand.topLeft());
    e.stroke = {LineStyle::Dot, 2, Qt::black};
    return e;
}

PageElement frame(const QString &name, QRect rect, ShapeForm form)
{
    PageElement e;
    e.kind = PageElement::Kind::Shape;
    e.name = name;
    e.band = QStringLiteral("detail");
    e.bandRect = kBand;
    e.rect = rect.translated(kBand.topLeft());
    e.shapeStyle.outline = {LineStyle::Solid, 3, Qt::black};
    e.shapeStyle.form = form;
    return e;
}

// "記" centred over the frame's top edge, clear of it.
PageElement mark()
{
    PageElement e = value("Mark", {40, 40, 5920, 227}, QStringLiteral("記"));
    e.textStyle.hAlign = Qt::AlignHCenter;
    return e;
}

PageElement white(PageElement e)
{
    e.textStyle.backStyle = BackStyle::Opaque;
    e.textStyle.backColor = Qt::white;
    return e;
}

// Advance and right end of the ink of a text set from 0, twips.
std::pair<double, double> extent(const QString &text, double points)
{
    TextStyle s;
    s.fontSize = points;
    const QFontMetricsF fm(reportFont(s));
    return {fm.horizontalAdvance(text), fm.tightBoundingRect(text).right()};
}

const QString kMail = QStringLiteral("hasegawa.mobile@docomo.example.ne.jp");
const QString kFax = QStringLiteral("03-1234-5680");

// The pages of the cases: a row of values as the lists print them.
std::vector<PageElement> caseElements(const QString &name)
{
    const auto [mailAdvance, mailInk] = extent(kMail, 8);
    const int mailWidth = int(std::ceil(mailAdvance)) + 2;
    if (name == QLatin1String("side by side"))
        return {value("Mail", {0, 100, mailWidth, 227}, kMail, 8),
            value("Fax", {mailWidth, 100, 1474, 227}, kFax), rule("Rule", 0), rule("Rule", 380)};
    if (name == QLatin1String("box over the neighbour's"))
        return {value("Mail", {0, 100, mailWidth, 227}, kMail, 8),
            value("Fax", {mailWidth - 57, 100, 1474, 227}, kFax)};
    if (name == QLatin1String("advance past the box")) {
        // The ink ends inside the box, the advance of the last letter passes its edge.
        const auto [advance, ink] = extent(QStringLiteral("ＦＡＸ："), 10);
        return {value("Caption", {0, 100, int((advance + ink) / 2), 227}, QStringLiteral("ＦＡＸ："))};
    }
    if (name.startsWith(QLatin1String("cut"))) {
        PageElement e = value("Name", {0, 100, 6000, 227}, QStringLiteral("株式会社トルバ第二別館３"));
        e.value = QStringLiteral("株式会社トルバ第二別館３０１号室");
        if (name == QLatin1String("cut with a sign"))
            e.text = QStringLiteral("株式会社トルバ第二別館…");
        if (name == QLatin1String("cut line breaks to blanks")) {
            e.value = QStringLiteral("第一行\r\n第二行");
            e.text = QStringLiteral("第一行 第二行");
        }
        return {e};
    }
    if (name == QLatin1String("baselines apart"))
        return {value("PostNo", {0, 126, 1360, 227}, QStringLiteral("〒100-0001"), 9),
            value("Addr", {1360, 100, 6000, 220}, QStringLiteral("東京都千代田区"), 9)};
    if (name == QLatin1String("two sizes on one line"))
        return {value("FaxNo", {0, 100, 4000, 283}, kFax, 14.5),
            value("No", {4000, 100, 1474, 227}, QStringLiteral("000007"), 9)};
    // The rule's ink ends at 115; the line, from its face's ascent as a PDF gives it, begins 4
    // twips below its box's top, the glyphs 9.
    if (name == QLatin1String("close under a rule"))
        return {rule("Rule", 100), value("Remarks", {0, 110, 6000, 120}, QStringLiteral("備考備考"), 4.5)};
    if (name == QLatin1String("glyphs clear, line close under a rule"))
        return {rule("Rule", 100), value("Remarks", {0, 116, 6000, 120}, QStringLiteral("備考備考"), 4.5)};
    if (name == QLatin1String("clear of a rule"))
        return {rule("Rule", 100), value("Remarks", {0, 120, 6000, 120}, QStringLiteral("備考備考"), 4.5)};
    // A frame 3000 high: its corners' radius is 300; a white box inside its straight edges but
    // across the arc of a corner hides that arc.
    const QRect box(0, 0, 6000, 3000);
    if (name == QLatin1String("white box over a corner"))
        return {frame("Frame", box, ShapeForm::RoundRect), white(mark())};
    if (name == QLatin1String("white box over a rule"))
        return {rule("Rule", 300), white(value("Body", {100, 250, 5000, 227}, QStringLiteral("本文")))};
    if (name == QLatin1String("white box below the rule"))
        return {rule("Rule", 300), white(value("Body", {100, 320, 5000, 227}, QStringLiteral("本文")))};
    if (name == QLatin1String("transparent box over a corner"))
        return {frame("Frame", box, ShapeForm::RoundRect), mark()};
    if (name == QLatin1String("white box drawn before the frame"))
        return {white(mark()), frame("Frame", box, ShapeForm::RoundRect)};
    // Clear of the rectangle's edges by 8 twips and more, but across the arc.
    if (name == QLatin1String("text under a rounded corner"))
        return {frame("Frame", box, ShapeForm::RoundRect),
            value("Body", {40, 3000 - 40 - 280, 3000, 280}, QStringLiteral("ＷＷＷＷ"), 12)};
    if (name == QLatin1String("text inside a rounded frame"))
        return {frame("Frame", box, ShapeForm::RoundRect),
            value("Body", {250, 3000 - 100 - 280, 3000, 280}, QStringLiteral("ＷＷＷＷ"), 12)};
    // "【" begins right of its advance's start: the line's ink ends where its last "Ｗ" does,
    // clear of the frame's edge.
    if (name == QLatin1String("mixed runs near a frame")) {
        const QString t = QStringLiteral("【内容】ＷＷＷＷ");
        const int advance = int(std::ceil(extent(t, 12).first));
        return {frame("Frame", {0, 0, 200 + advance + 40, 900}, ShapeForm::Rectangle),
            value("Body", {200, 300, advance, 280}, t, 12)};
    }
    return {};
}

} // namespace

class TestBoxCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TOLVA_VERIFY_JAPANESE_FONT(); }

    void faultsAreNamed_data()
    {
        QTest::addColumn<QString>("finding"); // empty: none
        QTest::newRow("side by side") << QString();
        QTest::newRow("box over the neighbour's") << "prints into the box of Fax";
        QTest::newRow("advance past the box") << "is printed beyond its box";
        QTest::newRow("cut") << "is cut without a sign (its value has 16 characters, 12 print)";
        QTest::newRow("cut with a sign") << QString();
        QTest::newRow("cut line breaks to blanks") << QString();
        QTest::newRow("baselines apart") << "PostNo and Addr stand on one line";
        QTest::newRow("two sizes on one line") << QString();
        QTest::newRow("close under a rule") << "Remarks (800, 2114, 360 × 90) touches Rule";
        // The glyphs keep 10 twips from the rule's ink, the line's box only 5: read, the rule
        // runs through the line.
        QTest::newRow("glyphs clear, line close under a rule")
            << "Remarks (800, 2120, 360 × 90) touches Rule";
        QTest::newRow("clear of a rule") << QString();
        QTest::newRow("white box over a corner") << "Mark (840, 2040, 5920 × 227) covers Frame";
        QTest::newRow("white box over a rule") << "Body (900, 2250, 5000 × 227) covers Rule";
        QTest::newRow("white box below the rule") << QString();
        QTest::newRow("transparent box over a corner") << QString();
        QTest::newRow("white box drawn before the frame") << QString();
        QTest::newRow("text under a rounded corner") << "touches Frame";
        QTest::newRow("text inside a rounded frame") << QString();
        QTest::newRow("mixed runs near a frame") << QString();
    }
    void faultsAreNamed()
    {
        QFETCH(QString, finding);
        PageModel m;
        Page p;
        p.number = 1;
        p.elements = caseElements(QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY(!p.elements.empty());
        m.pages.push_back(p);
        const QStringList found = test::boxFindings(m);
        if (finding.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
            return;
        }
        QVERIFY2(found.join(QLatin1Char('\n')).contains(finding), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

TOLVA_TEST_MAIN(TestBoxCheck)
#include "tst_boxcheck.moc"
