/*
 * Tests for the DM label layouts: the 10-up and 12-up sheets and the postcard, run through
 * ReportRunner. Each test checks the page model, a written PDF read back as positioned words, or a
 * rendered image probed pixel by pixel. Every test first sets the shared labels::dmPrtSet()
 * through setSheet or directly, and fills the label work table with test::fillLabelTable. Only
 * then does it construct the layout object. The order matters because flagsShowAndHideControls
 * shows that a layout object takes the flags once and keeps them. Positions are compared in
 * millimetres against offsets given in twips, within half a millimetre.
 */
#include "LabelFixture.h"

#include "labels/P02_DM_Post.h"
#include "labels/P02_DM_S_10.h"
#include "labels/P02_DM_S_12.h"
#include "report/ReportOutput.h"
#include "report/ReportPresenter.h"
#include "report/ReportRunner.h"
#include "testsupport/PdfText.h"
#include "testsupport/ReportTest.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QFontDatabase>
#include <QProcess>
#include <memory>

using namespace tolva;
using namespace tolva::report;

namespace {

// Only 10 selects the 10-up sheet. Every other count, 0 included, gives the 12-up sheet, so the
// postcard branch of widestRecordKeepsItsAddressee must not go through here.
std::unique_ptr<P02_DM_Sheet> makeSheet(int perSheet)
{
    if (perSheet == 10)
        return std::make_unique<P02_DM_S_10>();
    return std::make_unique<P02_DM_S_12>();
}

// This is the vertical step between label rows in twips. Row r starts at Prt_Top + r * bandHeight,
// so row 1 of the 12-up sheet at the default top starts at 1202 + 2400 = 3602 twips.
int bandHeight(int perSheet)
{
    return perSheet == 10 ? 2880 : 2400;
}
// Running-number box relative to a label's origin. The tests expect the number's first glyph at
// its left and top edges.
QRect prtNoBox(int perSheet)
{
    return perSheet == 10 ? QRect(170, 113, 1701, 227) : QRect(227, 113, 1474, 170);
}
// The customer number is checked against left + width, so it is expected to end at the box's right
// edge. On the 10-up sheet that is 2778 + 2041 = 4819 twips from the label's left.
QRect custNoBox(int perSheet)
{
    return perSheet == 10 ? QRect(2778, 113, 2041, 170) : QRect(2721, 113, 2041, 170);
}

// Writes the process-wide print settings that every layout reads. The flags are narrowed to qint16
// and the offsets are in twips. Call this before makeSheet, because an existing layout object does
// not pick up later changes.
void setSheet(int lineFlg, int custFlg, int prtNoFlg, int left, int top)
{
    labels::DMPrtSet &s = labels::dmPrtSet();
    s.Line_Flg = qint16(lineFlg);
    s.CustID_Flg = qint16(custFlg);
    s.PrtNo_Flg = qint16(prtNoFlg);
    s.Prt_Left = left;
    s.Prt_Top = top;
}

// Half a millimetre of tolerance absorbs rounding between twips, PDF points and the coordinates
// read back from the file.
bool near(double a, double b)
{
    return qAbs(a - b) <= 0.5;
}
double mm(double twips)
{
    return twipsToMm(twips);
}
// Treats xMax as PDF points, at 72 per inch, and converts it to millimetres: 72 pt gives 25.4 mm.
double rightMm(const test::PdfWord &w)
{
    return w.xMax * 25.4 / 72.0;
}

// Writes the PDF under the isolated test root, so the same name in a later call overwrites the
// earlier file. Returns the words of each page in reading order.
QList<test::PdfPage> printToPdf(ReportBase &report, const QString &name)
{
    const QString path = test::isolatedRoot() + QLatin1Char('/') + name + QStringLiteral(".pdf");
    ReportOutput::writePdf(ReportRunner::run(report), path);
    return test::readPdfWords(path);
}

// Parses the "Pages:" line that pdfinfo prints. Returns -1 when no such line appears, for example
// when pdfinfo cannot run.
int pdfInfoPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished();
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Darkest pixel in a small square around a point given in twips.
QColor probe(const QImage &img, int dpi, double xTwips, double yTwips)
{
    // Converts twips to pixels at 1440 twips per inch. At 300 dpi, 1054 twips gives 219.6, rounded
    // to 220 px. The 5×5 square starts from white and keeps only darker pixels, so a blank area
    // returns white.
    const int cx = qRound(xTwips * dpi / 1440.0), cy = qRound(yTwips * dpi / 1440.0);
    QColor best = Qt::white;
    for (int y = cy - 2; y <= cy + 2; ++y)
        for (int x = cx - 2; x <= cx + 2; ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.lightness() < best.lightness())
                best = c;
        }
    return best;
}

} // namespace

class TestLabelSheets : public QObject
{
    Q_OBJECT

    test::ScopedServices services;
    // The fixture database is made once for the whole test case, so each test refills the label
    // table it needs.
    std::unique_ptr<test::FixtureDb> fx;

private slots:
    void initTestCase()
    {
        // The test case stops at once when no font family supports Japanese. The texts checked
        // later in the PDFs are Japanese.
        QVERIFY2(!QFontDatabase::families(QFontDatabase::Japanese).isEmpty(),
            "no Japanese font installed (fonts-ipafont-gothic)");
        fx = std::make_unique<test::FixtureDb>();
    }

    void numbersStandAtTheirBoxes_data()
    {
        QTest::addColumn<int>("perSheet");
        QTest::newRow("10-up") << 10;
        QTest::newRow("12-up") << 12;
    }
    void numbersStandAtTheirBoxes()
    {
        QFETCH(int, perSheet);
        // Four labels fill two rows of two columns on either layout.
        test::fillLabelTable(4);
        struct Offsets
        {
            int left, top;
        };
        // The window's defaults (18.6 mm, 21.2 mm) and a second pair inside its range.
        const Offsets pairs[2] = {{1054, 1202}, {2098, 397}};
        QList<test::PdfPage> runs[2];
        // Each offset pair gets its own run and PDF. Both runs are kept for the shift comparison
        // after the loop.
        for (int p = 0; p < 2; ++p) {
            setSheet(0, 1, 1, pairs[p].left, pairs[p].top);
            auto sheet = makeSheet(perSheet);
            runs[p] = printToPdf(*sheet, QStringLiteral("numbers%1-%2").arg(perSheet).arg(p));
            QCOMPARE(runs[p].size(), 1);
            const test::PdfPage &page = runs[p][0];
            QVERIFY(near(page.widthMm(), 210) && near(page.heightMm(), 297));
            for (int i = 0; i < 4; ++i) {
                // Worked example for label i = 3 on the 10-up sheet at the defaults: col 1, row 1,
                // x0 = 1054 + 4898 = 5952 and y0 = 1202 + 2880 = 4082 twips.
                const int col = i % 2, row = i / 2;
                const double x0 = pairs[p].left + col * 4898, y0 = pairs[p].top + row * bandHeight(perSheet);
                const test::PdfWord *no = page.find(QString::number(i + 1));
                QVERIFY2(no, qPrintable(page.allText()));
                QVERIFY2(near(no->xMinMm(), mm(x0 + prtNoBox(perSheet).left())),
                    qPrintable(
                        QStringLiteral("%1 %2").arg(no->xMinMm()).arg(mm(x0 + prtNoBox(perSheet).left()))));
                QVERIFY2(near(no->yMinMm(), mm(y0 + prtNoBox(perSheet).top())),
                    qPrintable(
                        QStringLiteral("%1 %2").arg(no->yMinMm()).arg(mm(y0 + prtNoBox(perSheet).top()))));
                // The customer number is the label index zero-padded to six digits, so label 0
                // shows "000001".
                const test::PdfWord *cust
                    = page.find(QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')));
                QVERIFY(cust);
                QVERIFY2(
                    near(rightMm(*cust), mm(x0 + custNoBox(perSheet).left() + custNoBox(perSheet).width())),
                    qPrintable(QString::number(rightMm(*cust))));
                QVERIFY(near(cust->yMinMm(), mm(y0 + custNoBox(perSheet).top())));
            }
        }
        // Every word moves by the difference of the offsets.
        const double dx = mm(pairs[1].left - pairs[0].left), dy = mm(pairs[1].top - pairs[0].top);
        const auto &a = runs[0][0].words, &b = runs[1][0].words;
        // Words are paired by index, so both runs must produce the same words in the same order.
        // Requiring more than 20 makes the check cover more than the running and customer numbers.
        QCOMPARE(a.size(), b.size());
        QVERIFY(a.size() > 20);
        for (int i = 0; i < a.size(); ++i) {
            QCOMPARE(b[i].text, a[i].text);
            QVERIFY2(near(b[i].xMinMm() - a[i].xMinMm(), dx) && near(b[i].yMinMm() - a[i].yMinMm(), dy),
                qPrintable(a[i].text));
        }
    }

    // Eleven records on the 10-up sheet fill one sheet and put a single label on a second one.
    // pdfinfo must count two pages, and the first page must hold exactly ten running numbers.
    void elevenLabelsTakeTwoSheets()
    {
        test::fillLabelTable(11);
        setSheet(0, 0, 1, 1054, 1202);
        // The scoped presenter records each presentation instead of showing it; shown.at(0) is
        // this test's only one.
        ScopedPdfPresenter shown(test::isolatedRoot() + QStringLiteral("/eleven"));
        P02_DM_S_10 sheet;
        sheet.tag = QStringLiteral("ＤＭ宛名出力 -秋の案内-");
        // The caption is fixed for this layout, while the document title is taken from the
        // layout's tag.
        ReportServices::presenter().present(nullptr, sheet);
        const auto &s = shown.presenter.shown.at(0);
        QCOMPARE(s.caption, QStringLiteral("DM宛名印刷"));
        QCOMPARE(s.documentTitle, QStringLiteral("ＤＭ宛名出力 -秋の案内-"));
        QCOMPARE(pdfInfoPages(s.pdfPath), 2);
        QCOMPARE(s.pages.page(0).texts("txtPRT_DM_Y_Prt_No").size(), 10);
        const auto pages = test::readPdfWords(s.pdfPath);
        // The eleventh label takes the first slot of the new sheet, so its number stands at the
        // 10-up prtNoBox offset (170, 113) from the print origin.
        const test::PdfWord *eleventh = pages.at(1).find(QStringLiteral("11"));
        QVERIFY2(eleventh, qPrintable(pages.at(1).allText()));
        QVERIFY(near(eleventh->xMinMm(), mm(1054 + 170)));
        QVERIFY(near(eleventh->yMinMm(), mm(1202 + 113)));
        // The customer-number flag is off: no customer number anywhere.
        QVERIFY(!pages.at(0).allText().contains(QStringLiteral("000001")));
    }

    void rowsPerSheetAtTheTopOffsets_data()
    {
        QTest::addColumn<int>("perSheet");
        QTest::addColumn<double>("topMm");
        QTest::addColumn<int>("labelsOnFirst");
        QTest::newRow("12-up at 1.0 mm") << 12 << 1.0 << 12;
        QTest::newRow("10-up at 42.0 mm") << 10 << 42.0 << 10;
        QTest::newRow("12-up at 42.0 mm") << 12 << 42.0 << 12;
        QTest::newRow("10-up at 1.0 mm") << 10 << 1.0 << 10;
    }
    // Thirty records always spill past the first page. Row order is checked by count, by equal
    // first-block tops on pages 0 and 1, and by every line staying within 16838 twips, about 297
    // mm.
    void rowsPerSheetAtTheTopOffsets()
    {
        QFETCH(int, perSheet);
        QFETCH(double, topMm);
        QFETCH(int, labelsOnFirst);
        test::fillLabelTable(30);
        // 0.03937 is inches per millimetre. For 1.0 mm, 0.03937 × 1440 = 56.7, rounded to 57
        // twips.
        setSheet(1, 1, 1, 1054, qRound(topMm * 0.03937 * 1440)); // 57 and 2381 twips
        auto sheet = makeSheet(perSheet);
        const PageModel m = ReportRunner::run(*sheet);
        // Even at the 42.0 mm top, the first page still holds a full sheet: 10 or 12 address
        // blocks.
        QCOMPARE(m.page(0).texts("txtPRT_DM_Y_宛名").size(), labelsOnFirst);
        QCOMPARE(
            m.page(1).find("txtPRT_DM_Y_宛名")->rect.top(), m.page(0).find("txtPRT_DM_Y_宛名")->rect.top());
        for (const PageElement &e : m.page(0).elements)
            if (e.kind == PageElement::Kind::Line)
                QVERIFY(e.line.y2() <= 16838 && e.line.y1() <= 16838);
    }

    void flagsShowAndHideControls_data()
    {
        QTest::addColumn<int>("perSheet");
        QTest::newRow("10-up") << 10;
        QTest::newRow("12-up") << 12;
    }
    // Three labels are printed, first with the frame lines and customer number on, then with every
    // flag off.
    void flagsShowAndHideControls()
    {
        QFETCH(int, perSheet);
        test::fillLabelTable(3);
        const int dpi = 300;
        const int left = 1054, top = 1202, h = bandHeight(perSheet);

        // Running numbers are off here, so the first page model must contain no Prt_No control at
        // all.
        setSheet(1, 1, 0, left, top);
        auto on = makeSheet(perSheet);
        const PageModel withLines = ReportRunner::run(*on);
        const Page &p = withLines.page(0);
        for (const char *l : {"Line_Top", "Line_BT", "Line_L", "Line_R"})
            QCOMPARE(int(p.findAll(l).size()), 3); // every label draws its own frame
        QCOMPARE(p.texts("txtPRT_DM_Y_顧客番号").size(), 3);
        QVERIFY(!p.contains("txtPRT_DM_Y_Prt_No"));
        // The page is rasterised at 300 dpi so the frame lines can be found as pixels.
        const QImage img = ReportOutput::renderImage(withLines, 0, dpi);
        // Grey on the left edge of the first label and the bottom edge of the second.
        for (const QColor c :
            {probe(img, dpi, left, top + h / 2), probe(img, dpi, left + 4898 + 2000, top + h - 2)}) {
            // A frame pixel must be dark (lightness under 200) and neutral, with each channel
            // within 20 of the red one, which tells grey from coloured ink.
            QVERIFY2(c.lightness() < 200 && qAbs(c.red() - c.blue()) < 20 && qAbs(c.red() - c.green()) < 20,
                qPrintable(c.name()));
        }

        // A fresh object after the flags were cleared shows none of it.
        setSheet(0, 0, 0, left, top);
        auto off = makeSheet(perSheet);
        const PageModel bare = ReportRunner::run(*off);
        for (const char *c :
            {"Line_Top", "Line_BT", "Line_L", "Line_R", "txtPRT_DM_Y_顧客番号", "txtPRT_DM_Y_Prt_No"})
            QVERIFY2(!bare.page(0).contains(c), c);
        QCOMPARE(bare.page(0).texts("txtPRT_DM_Y_宛名").size(), 3);
        const QImage plain = ReportOutput::renderImage(bare, 0, dpi);
        // With no frame, the left edge of the first label stays pure white.
        QCOMPARE(probe(plain, dpi, left, top + h / 2), QColor(Qt::white));

        // The object made with the flags on keeps them: they are applied once per object.
        const PageModel again = ReportRunner::run(*on);
        QCOMPARE(int(again.page(0).findAll("Line_Top").size()), 3);
    }

    // Four records with a company name produce the full block of seven lines per label.
    void sevenLineBlockPrintsWhole()
    {
        test::LabelRow full;
        full.company = QStringLiteral("株式会社長い名前の会社");
        test::fillLabelTable({full, full, full, full});
        setSheet(0, 0, 0, 1054, 1202);
        P02_DM_S_10 sheet;
        const PageModel m = ReportRunner::run(sheet);
        const auto blocks = m.page(0).findAll("txtPRT_DM_Y_宛名");
        QCOMPARE(int(blocks.size()), 4);
        QCOMPARE(blocks[0]->text.count(QStringLiteral("\r\n")), 6); // seven lines
        // The block must be taller than 510 twips but still end inside the first band, at or above
        // 1202 + 2880 = 4082 twips.
        QVERIFY2(blocks[0]->rect.height() > 510, qPrintable(QString::number(blocks[0]->rect.height())));
        QVERIFY(blocks[0]->rect.bottom() <= 1202 + 2880);
        // blocks[2] is the first label of the second row, so its top lies exactly one 10-up band,
        // 2880 twips, lower.
        QCOMPARE(blocks[2]->rect.top(), blocks[0]->rect.top() + 2880);

        const auto pages = printToPdf(sheet, QStringLiteral("sevenlines"));
        const QString text = pages.at(0).allText();
        QCOMPARE(text.count(QStringLiteral("山田")), 4);
        QCOMPARE(text.count(QStringLiteral("〒100-0001")), 4);
        // The last line of the top-left label stands above the second row.
        double lastLineBottom = 0;
        // Only words with the addressee in the left column count, meaning xMin before 1054 + 4898
        // = 5952 twips. The smallest yMax among them is kept, and 0 means none found yet.
        for (const auto &w : pages.at(0).words)
            if (w.text.contains(QStringLiteral("山田")) && w.xMinMm() < mm(1054 + 4898))
                lastLineBottom
                    = lastLineBottom == 0 ? w.yMax * 25.4 / 72 : qMin(lastLineBottom, w.yMax * 25.4 / 72);
        // The bound runs from 1202 + 454 + 510 = 2166 twips, about 38.2 mm, to 4082 twips, about
        // 72.0 mm, where the second row begins.
        QVERIFY2(lastLineBottom > mm(1202 + 454 + 510) && lastLineBottom < mm(1202 + 2880),
            qPrintable(QString::number(lastLineBottom)));
    }

    // The longest record the window and the import accept, a company with the stand-in
    // contact: the address gives way, the addressee prints whole on every layout.
    void widestRecordKeepsItsAddressee_data()
    {
        // Layout 0 is handled apart from makeSheet, which would turn it into the 12-up sheet.
        QTest::addColumn<int>("layout"); // 10, 12 or 0 for the postcard
        QTest::addColumn<double>("points"); // the company's size as printed (docs/printing.md)
        QTest::newRow("10-up") << 10 << 7.0;
        QTest::newRow("12-up") << 12 << 6.0;
        QTest::newRow("postcard") << 0 << 6.5;
    }
    void widestRecordKeepsItsAddressee()
    {
        QFETCH(int, layout);
        QFETCH(double, points);
        test::LabelRow widest;
        // The longest city of the master (10 characters) and a street of 100.
        widest.todo = QStringLiteral("山梨県");
        widest.shiku = QStringLiteral("南都留郡富士河口湖町") + QString(100, QChar(0x753A)); // 町
        widest.building = QString(100, QChar(0x30D3)); // ビ
        widest.company = QString(50, QChar(0x6F22)); // 漢
        widest.post = QString(50, QChar(0x90E8)); // 部
        widest.tanto = QString(50, QChar(0x4EE3)) + QStringLiteral(" 様"); // 代
        test::fillLabelTable({widest});
        setSheet(1, 1, 1, 1054, 1202);
        // The postcard flags and the zip frame are set on the same shared settings, since the
        // postcard layout reads them too.
        labels::DMPrtSet &s = labels::dmPrtSet();
        s.ZipFrame_Flg = 1;
        s.CustID_POST_Flg = 1;
        s.PrtNo_POST_Flg = 1;
        s.Limit_Flg = 0;
        s.Zip_Left = 2494;
        s.Zip_Top = 680;
        std::unique_ptr<ReportBase> report;
        // The postcard moves the print origin to (1701, 1701) twips before its layout object is
        // made.
        if (layout == 0) {
            s.Prt_Left = 1701;
            s.Prt_Top = 1701;
            report = std::make_unique<P02_DM_Post>();
        } else {
            report = makeSheet(layout);
        }
        const PageModel m = ReportRunner::run(*report);
        // Every finding that test::boxFindings reports for the page model fails the row, and all
        // of them are listed in the message.
        const QStringList findings = test::boxFindings(m);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));

        const QString pdf = test::isolatedRoot() + QStringLiteral("/widest%1.pdf").arg(layout);
        ReportOutput::writePdf(m, pdf);
        const auto pages = test::readPdfWords(pdf);
        QCOMPARE(pages.size(), 1);
        QString text;
        // Words are joined with no separator, so a name split into several words still matches as
        // one string.
        for (const auto &w : pages[0].words)
            text += w.text;
        const QString contact
            = QString(50, QChar(0x4EE3)) + QStringLiteral("様"); // pdftotext drops the blank
        for (const QString &part : {widest.company, widest.post, contact})
            QVERIFY2(text.contains(part), qPrintable(text));
        // The address keeps its start.
        QVERIFY2(text.contains(QStringLiteral("山梨県南都留郡富士河口湖町町")), qPrintable(text));
        // The size it prints at, as the PDF shows it: the full-width characters of the company's
        // lines stand one em apart.
        double em = 0;
        // Only words of five or more characters made entirely of 漢 count. Width divided by length
        // gives the per-character advance, and the largest is kept. A five-character word 35 pt
        // wide gives 7.0, the 10-up row's expectation.
        for (const auto &w : pages[0].words)
            if (w.text.size() >= 5 && w.text.count(QChar(0x6F22)) == w.text.size())
                em = qMax(em, (w.xMax - w.xMin) / w.text.size());
        QVERIFY2(qAbs(em - points) < 0.1, qPrintable(QString::number(em)));
    }

    // Each work-table name the layouts do not accept must make the run throw std::runtime_error
    // before anything is printed.
    void onlyALabelWorkTableIsRead()
    {
        // The name starts like a label work table but carries a further statement after it.
        labels::dmPrtDB() = QStringLiteral("PRT_DM_Y20260401090030; DROP TABLE M_Chag");
        P02_DM_S_10 sheet;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReportRunner::run(sheet));
        // This name has a valid shape but belongs to a different work table, so the 12-up sheet
        // must refuse it as well.
        labels::dmPrtDB() = QStringLiteral("PRT_FAX_SEND20260401090030");
        P02_DM_S_12 other;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReportRunner::run(other));
    }

    // All flags are on, yet an empty table still yields exactly one page, and that page has no
    // elements.
    void emptyTablePrintsNoLabel()
    {
        test::fillLabelTable(0);
        setSheet(1, 1, 1, 1054, 1202);
        P02_DM_S_12 sheet;
        const PageModel m = ReportRunner::run(sheet);
        QCOMPARE(m.pageCount(), 1);
        QVERIFY(m.page(0).elements.empty());
        // The field list and its order are fixed even when no row is read.
        QCOMPARE(sheet.fields.names(), QStringList({"Prt_No", "顧客番号", "宛名"}));
    }
};

TOLVA_TEST_MAIN(TestLabelSheets)
#include "tst_labelsheets.moc"
