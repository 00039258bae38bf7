/*
 * Runs two hand-built reports through ReportRunner and checks what ReportOutput makes of the
 * resulting pages. It reads PDF files back word by word, samples page images by pixel, and prints
 * to a PDF printer. SheetReport is a single landscape A4 page used for positions, fonts and
 * colours. RowsReport is a paged row source for the streamed writer, which runs the report itself.
 * Each test writes into the folder from test::isolatedRoot, and the font test clears the Gothic
 * setting again before its checks, so later rows start from the default.
 */
#include "common/AppSettings.h"
#include "report/ReportFonts.h"
#include "report/ReportOutput.h"
#include "report/ReportRunner.h"
#include "testsupport/PdfText.h"
#include "testsupport/TestMain.h"

#include <QFontDatabase>
#include <QPrinter>

using namespace tolva;
using namespace tolva::report;

namespace {

// One landscape A4 page with a title box and a navy shadow shape, like the list reports.
class SheetReport : public ReportBase
{
public:
    SheetReport()
    {
        // Margins are 800 twips on each side, so the position checks below add 800 to every box's
        // offset within the header.
        pageSettings = {QPageSize::A4, QPageLayout::Landscape, 800, 800, 800, 800};
        printWidth = 15060;
        caption = QStringLiteral("見本");
        reportHeader.height = 555;
        // Shape2 lies right of and below the white Shape1 drawn after it, so only a strip of it
        // shows: the navy shadow that imageShowsThePage samples.
        reportHeader.addShape(QStringLiteral("Shape2"), {283, 83, 5670, 454}, Stroke::none())
            .filled(vbColor(0x800000));
        reportHeader
            .addShape(
                QStringLiteral("Shape1"), {225, 30, 5670, 450}, {LineStyle::Solid, 2, vbColor(0x800000)})
            .filled(Qt::white);
        reportHeader
            .addText(QStringLiteral("txtReportTitle"), {454, 83, 5272, 341}, QStringLiteral("顧客一覧見本"))
            .size(16)
            .boldFace();
        TextBox &boxed = reportHeader.addText(
            QStringLiteral("txtBoxed"), {8000, 100, 3000, 300}, QStringLiteral("枠付き"));
        boxed.setBorder(Stroke {LineStyle::Solid, 1, Qt::black});
        boxed.shadow = true;
        pageHeader.visible = false;
        pageFooter.height = 210;
        // The right-aligned page number's box ends at 13493 + 1531 twips, where
        // pdfPlacesTextWhereTheLayoutSays expects the digit's right edge.
        pageFooter.addPageNumber(QStringLiteral("Field1"), {13493, 27, 1531, 170}).align(Qt::AlignRight);
    }
};

// Numbered rows, three per page, with "page n of m" in the footer; throws at row `failAt`.
class RowsReport : public ReportBase
{
public:
    int rows = 7;
    int failAt = 0;
    int runs = 0;
    RowsReport()
    {
        pageSettings = {QPageSize::A5, QPageLayout::Portrait, 800, 800, 800, 800};
        printWidth = 6000;
        pageHeader.visible = false;
        // This is the paper height less the two 800-twip margins and the 300-twip footer. A third
        // of it per detail band gives three rows a page, so the default 7 rows make 3 pages (3, 3,
        // 1).
        const int usable = pageSettings.paperTwips().height() - 1600 - 300;
        detail.height = usable / 3;
        detail.addText(QStringLiteral("txtNo"), {0, 0, 3000, 300}).bind(QStringLiteral("No"));
        pageFooter.height = 300;
        pageFooter.addPageNumber(QStringLiteral("PageNo"), {0, 0, 1000, 250});
        pageFooter.addPageCount(QStringLiteral("PageCount"), {2000, 0, 1000, 250});
    }
    void ActiveReport_DataInitialize() override
    {
        // Counts runs, so a test can tell how many passes the streamed writer made over the data.
        ++runs;
        m_next = 1;
        fields.add(QStringLiteral("No"));
    }
    void ActiveReport_FetchData(bool &eof) override
    {
        // Past the last row, eof is left as the caller passed it; only a fetched row sets it
        // false.
        if (m_next > rows)
            return;
        // Throws before m_next moves on, so the row numbered failAt is never filled.
        if (m_next == failAt)
            throw std::runtime_error("row failed");
        fields[QStringLiteral("No")].value = QStringLiteral("R%1").arg(m_next++);
        eof = false;
    }

private:
    int m_next = 1;
};

bool near(double a, double b)
{
    // Tolerance of half a millimetre, for values the tests give in mm.
    return qAbs(a - b) <= 0.5;
}

} // namespace

class TestOutput : public QObject
{
    Q_OBJECT

    QString dir() const { return test::isolatedRoot(); }

private slots:
    void initTestCase()
    {
        // Every check reads back Japanese text, so the run stops here when no Japanese family is
        // installed.
        QVERIFY2(!QFontDatabase::families(QFontDatabase::Japanese).isEmpty(),
            "no Japanese font installed (fonts-ipafont-gothic)");
    }

    // Written page by page as laid out: the same pages as the kept model, the page count
    // filled in by a counting pass, and no file when the run fails half-way.
    void streamedPdfEqualsKeptPages()
    {
        RowsReport r;
        const PageModel m = ReportRunner::run(r);
        QCOMPARE(m.pageCount(), 3);
        const QString kept = dir() + QStringLiteral("/kept.pdf");
        ReportOutput::writePdf(m, kept);
        r.runs = 0;
        const QString streamed = dir() + QStringLiteral("/streamed.pdf");
        // Writing from the report rather than from a model returns the page count, the same 3 as
        // the kept model.
        QCOMPARE(ReportOutput::writePdf(r, streamed), 3);
        QCOMPARE(r.runs, 2); // counted, then written
        const auto a = test::readPdfWords(kept);
        const auto b = test::readPdfWords(streamed);
        QCOMPARE(b.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(b[i].allText(), a[i].allText());
        QVERIFY(b[2].find(QStringLiteral("R7")));
        // The first page's footer holds the page count 3, which the counting pass has to supply
        // before that page is written.
        QVERIFY(b[0].find(QStringLiteral("3")));

        RowsReport failing;
        failing.failAt = 5;
        const QString broken = dir() + QStringLiteral("/broken.pdf");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReportOutput::writePdf(failing, broken));
        // A run that throws at row 5 leaves no partial file behind.
        QVERIFY(!QFile::exists(broken));
    }

    void pdfPlacesTextWhereTheLayoutSays()
    {
        SheetReport r;
        r.documentTitle = QStringLiteral("見本一覧");
        const PageModel m = ReportRunner::run(r);
        const QString pdf = dir() + QStringLiteral("/sheet.pdf");
        ReportOutput::writePdf(m, pdf);

        const auto pages = test::readPdfWords(pdf);
        QCOMPARE(pages.size(), 1);
        // A4 landscape, measured in millimetres within the 0.5 mm tolerance.
        QVERIFY(near(pages[0].widthMm(), 297) && near(pages[0].heightMm(), 210));
        const test::PdfWord *title = pages[0].find(QStringLiteral("顧客一覧見本"));
        QVERIFY2(title, qPrintable(pages[0].allText()));
        // Box at 800 + 454, 800 + 83 twips.
        QVERIFY2(near(title->xMinMm(), twipsToMm(1254)), qPrintable(QString::number(title->xMinMm())));
        QVERIFY2(near(title->yMinMm(), twipsToMm(883)), qPrintable(QString::number(title->yMinMm())));
        // xMax is in PDF points, so 25.4 / 72 turns it into millimetres; the expected edge is 800
        // + 13493 + 1531 = 15824 twips.
        const test::PdfWord *page = pages[0].find(QStringLiteral("1"));
        QVERIFY(page);
        // Right-aligned in its box: ends at the box's right edge.
        QVERIFY(near(page->xMax * 25.4 / 72, twipsToMm(800 + 13493 + 1531)));
    }

    void windowsFontNamesMapToTheSettings_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("embedded");
        QTest::newRow("default") << QString() << "IPAGothic";
        QTest::newRow("set to Mincho") << "IPAMincho"
                                       << "IPAMincho";
    }
    void windowsFontNamesMapToTheSettings()
    {
        QFETCH(QString, setting);
        QFETCH(QString, embedded);
        // An empty setting removes the key, so the default row checks the font used when nothing
        // is saved.
        if (setting.isEmpty())
            AppSettings::remove(kSectionSetup, kFontGothicKey);
        else
            AppSettings::save(kSectionSetup, kFontGothicKey, setting);
        SheetReport r; // every text in "MS UI Gothic"
        const QString pdf = dir() + QStringLiteral("/fonts-%1.pdf").arg(QTest::currentDataTag());
        ReportOutput::writePdf(ReportRunner::run(r), pdf);
        // Removed right after writing, before any check can fail, so no later row or test inherits
        // the setting.
        AppSettings::remove(kSectionSetup, kFontGothicKey);
        const QString fonts = test::readPdfFonts(pdf);
        QVERIFY2(fonts.contains(embedded), qPrintable(fonts));
        QVERIFY2(!fonts.contains(QStringLiteral("DejaVu")), qPrintable(fonts)); // no Latin fallback
        // Also checks that the Windows Mincho name resolves to the IPA face through Qt's
        // substitution table.
        QCOMPARE(QFont::substitute(QStringLiteral("ＭＳ 明朝")).toLower(), QStringLiteral("ipamincho"));
    }

    void imageShowsThePage()
    {
        SheetReport r;
        const PageModel m = ReportRunner::run(r);
        // At 100 dpi, A4 landscape (297 × 210 mm, or 11.69 × 8.27 inches) is 1169 × 827 pixels.
        QCOMPARE(ReportOutput::renderImage(m, 0, 100).size(), QSize(1169, 827)); // A4 landscape
        const QImage img = ReportOutput::renderImage(m, 0, 600);
        // Inside the navy shadow strip below the white title box.
        const int x = qRound((800 + 3000) * 600.0 / 1440);
        const int y = qRound((800 + 83 + 454 - 15) * 600.0 / 1440);
        QCOMPARE(img.pixelColor(x, y), vbColor(0x800000));
        // Pixel (5, 5) lies in the 800-twip margin, which stays white.
        QCOMPARE(img.pixelColor(5, 5), QColor(Qt::white));
    }

    void printerGetsTheLayoutsPaperNotItsDefault()
    {
        SheetReport r;
        const PageModel m = ReportRunner::run(r);
        // The printer starts on Letter portrait, yet the page read back must be A4 landscape,
        // taken from the layout.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(QPageLayout::Portrait);
        const QString pdf = dir() + QStringLiteral("/printer.pdf");
        printer.setOutputFileName(pdf);
        ReportOutput::print(m, printer);
        // fullPage must be on so the layout's positions are measured from the paper's corner and
        // match the PDF test above.
        QVERIFY(printer.fullPage());

        const auto pages = test::readPdfWords(pdf);
        QCOMPARE(pages.size(), 1);
        QVERIFY2(near(pages[0].widthMm(), 297) && near(pages[0].heightMm(), 210),
            qPrintable(QStringLiteral("%1 x %2").arg(pages[0].widthMm()).arg(pages[0].heightMm())));
        const test::PdfWord *title = pages[0].find(QStringLiteral("顧客一覧見本"));
        QVERIFY(title);
        QVERIFY(near(title->xMinMm(), twipsToMm(1254)));
        QVERIFY(near(title->yMinMm(), twipsToMm(883)));
    }

    void unwritablePdfPathFails()
    {
        SheetReport r;
        const PageModel m = ReportRunner::run(r);
        // A folder that does not exist makes writePdf throw rather than return.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, ReportOutput::writePdf(m, dir() + QStringLiteral("/missing/folder/x.pdf")));
    }
};

TOLVA_TEST_MAIN(TestOutput)
#include "tst_output.moc"
