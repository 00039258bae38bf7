#include "report/ReportOutput.h"
#include "report/ReportRunner.h"
#include "testsupport/TestMain.h"

using namespace tolva;
using namespace tolva::report;

namespace {

// One page of styled controls; rendered at 144 dpi one pixel is 10 twips.
class StyleReport : public ReportBase
{
public:
    StyleReport()
    {
        pageSettings = {QPageSize::A4, QPageLayout::Portrait, 0, 0, 0, 0};
        printWidth = 11906;
        reportHeader.visible = false;
        pageHeader.visible = false;
        pageFooter.visible = false;
        detail.height = 10000;
        TextBox &a = detail.addText(QStringLiteral("bottomRule"), {1440, 1440, 2880, 720});
        a.setBorder(Edge::Bottom, {LineStyle::Solid, 4, Qt::black});
        TextBox &b = detail.addText(QStringLiteral("shadowed"), {1440, 3600, 2880, 720});
        b.setBorder({LineStyle::Solid, 1, Qt::black});
        b.shadow = true;
        detail.addText(QStringLiteral("inverse"), {1440, 5760, 2880, 720}, QStringLiteral("用紙"))
            .background(Qt::black)
            .colour(Qt::white)
            .align(Qt::AlignHCenter, Qt::AlignVCenter);
        detail.addShape(QStringLiteral("round"), {6000, 1440, 2880, 1440}, {LineStyle::Solid, 2, Qt::black},
            ShapeForm::RoundRect);
        detail.addShape(QStringLiteral("square"), {6000, 3600, 2880, 1440}, {LineStyle::Solid, 2, Qt::black});
        detail.addShape(QStringLiteral("grey"), {6000, 5760, 1440, 720}, Stroke::none())
            .filled(vbColor(0xE0E0E0));
        detail.addText(QStringLiteral("regular"), {1440, 6800, 2880, 400}, QStringLiteral("顧客一覧"))
            .size(16);
        detail.addText(QStringLiteral("bold"), {6000, 6800, 2880, 400}, QStringLiteral("顧客一覧"))
            .size(16)
            .boldFace();
        detail.addLine(
            QStringLiteral("dashed"), {1440, 8000}, {10000, 8000}, {LineStyle::Dash, 4, Qt::black});
        detail.addLine(
            QStringLiteral("solid"), {1440, 9000}, {10000, 9000}, {LineStyle::Solid, 4, Qt::black});
    }
    void ActiveReport_FetchData(bool &eof) override
    {
        if (m_done)
            return;
        m_done = true;
        eof = false;
    }

private:
    bool m_done = false;
};

bool dark(const QImage &img, int xTwips, int yTwips)
{
    return qGray(img.pixel(xTwips / 10, yTwips / 10)) < 100;
}

int whiteRun(const QImage &img, int yTwips, int fromTwips, int toTwips)
{
    int white = 0;
    for (int x = fromTwips / 10; x < toTwips / 10; ++x)
        if (qGray(img.pixel(x, yTwips / 10)) > 200)
            ++white;
    return white;
}

int darkPixels(const QImage &img, QRect twips)
{
    int n = 0;
    for (int y = twips.top() / 10; y < twips.bottom() / 10; ++y)
        for (int x = twips.left() / 10; x < twips.right() / 10; ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

} // namespace

class TestRender : public QObject
{
    Q_OBJECT

    QImage img;

private slots:
    void initTestCase()
    {
        StyleReport r;
        img = ReportOutput::renderImage(ReportRunner::run(r), 0, 144);
        QCOMPARE(img.size(), QSize(1191, 1684));
    }

    void bordersPerEdge()
    {
        QVERIFY(dark(img, 2880, 1440 + 720)); // bottom edge
        QVERIFY(!dark(img, 1440, 1800)); // no left edge
        QVERIFY(!dark(img, 2880, 1440)); // no top edge
        QVERIFY(dark(img, 1440, 3960)); // all four edges on the shadowed box
        QVERIFY(dark(img, 4320, 3960));
    }

    void dropShadowBelowAndRight()
    {
        QVERIFY(dark(img, 1440 + 2880 + 30, 3600 + 720 + 30));
        QVERIFY(!dark(img, 1440 + 2880 + 30, 1440 + 720 + 30)); // the other box has none
        QVERIFY(!dark(img, 1440 + 2880 + 100, 3600 + 720 + 100)); // ends 45 twips out
        QVERIFY(!dark(img, 2880, 3960)); // the box itself stays clear
    }

    void opaqueBackgroundAndTextColour()
    {
        QVERIFY(dark(img, 1500, 5800)); // black background
        // White text inside the black box: some light pixels in its middle row.
        QVERIFY(whiteRun(img, 5760 + 360, 1440 + 100, 1440 + 2780) > 0);
    }

    void shapesOutlineCornersAndFill()
    {
        QVERIFY(dark(img, 6000, 2160)); // left edge of the rounded shape
        QVERIFY(!dark(img, 6010, 1450)); // its corner is rounded off
        QVERIFY(dark(img, 6000, 3600)); // the plain rectangle has its corner
        QVERIFY(!dark(img, 7000, 2000)); // no fill inside
        QCOMPARE(img.pixelColor(6720 / 10, 6120 / 10), vbColor(0xE0E0E0));
    }

    void boldTextIsHeavierThanRegular()
    {
        // The IPA fonts have no bold cut; bold must still show in an image (and the preview).
        const int regular = darkPixels(img, {1440, 6800, 2880, 400});
        const int bold = darkPixels(img, {6000, 6800, 2880, 400});
        QVERIFY(regular > 0);
        QVERIFY2(bold > regular * 1.15, qPrintable(QStringLiteral("%1 / %2").arg(bold).arg(regular)));
    }

    void lineStyles()
    {
        QCOMPARE(whiteRun(img, 9000, 1500, 9900), 0);
        QVERIFY(whiteRun(img, 8000, 1500, 9900) > 50); // gaps of the dashes
    }
};

TOLVA_TEST_MAIN(TestRender)
#include "tst_render.moc"
