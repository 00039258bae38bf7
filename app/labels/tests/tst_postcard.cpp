/*
 * Tests the DM postcard report end to end. Each test fills the fixture's label table, sets the
 * shared print settings through setPostcard and runs P02_DM_Post through ReportRunner to check the
 * page model. Many tests then write a PDF and read its word boxes back to check where text really
 * lands. Settings and page elements are in twips (1440 per inch) and PDF words in points or
 * millimetres, so checks convert with mm() and compare within near()'s half-millimetre slack.
 * Because dmPrtSet() hands out one shared settings object, every test starts from setPostcard
 * before changing single fields.
 */
#include "LabelFixture.h"

#include "labels/LabelPrintData.h"
#include "labels/P02_DM_Post.h"
#include "report/ReportOutput.h"
#include "report/ReportPresenter.h"
#include "report/ReportRunner.h"
#include "testsupport/PdfText.h"
#include "testsupport/ReportTest.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QFontDatabase>
#include <memory>

using namespace tolva;
using namespace tolva::report;

namespace {

// The window's defaults: address group 30/30 mm, postal code 44/12 mm, free text 6/70 mm, 11 pt.
void setPostcard(int zipFrame, int limitFlg, int custFlg, int prtNoFlg)
{
    // The settings are a shared reference, so each call overwrites what an earlier test left
    // behind; clearing Limit_Text keeps one test's free text out of the next.
    labels::DMPrtSet &s = labels::dmPrtSet();
    s.ZipFrame_Flg = qint16(zipFrame);
    s.Limit_Flg = qint16(limitFlg);
    s.CustID_POST_Flg = qint16(custFlg);
    s.PrtNo_POST_Flg = qint16(prtNoFlg);
    // For example 1701 twips is 1701 / 1440 × 25.4 ≈ 30.0 mm and 3968 twips ≈ 70.0 mm, matching
    // the defaults named above.
    s.Prt_Left = 1701;
    s.Prt_Top = 1701;
    s.Zip_Left = 2494;
    s.Zip_Top = 680;
    s.Limit_Left = 340;
    s.Limit_Top = 3968;
    s.Limit_Size = 11;
    s.Limit_Text.clear();
}

// The half-unit tolerance, used with millimetres, absorbs font bearings and rounding between twips
// and PDF coordinates.
bool near(double a, double b)
{
    return qAbs(a - b) <= 0.5;
}
double mm(double twips)
{
    return twipsToMm(twips);
}

QList<test::PdfPage> printToPdf(ReportBase &report, const QString &name)
{
    // Each call gets its own file name so runs within one test do not overwrite each other's
    // output before it is read back.
    const QString path = test::isolatedRoot() + QLatin1Char('/') + name + QStringLiteral(".pdf");
    ReportOutput::writePdf(ReportRunner::run(report), path);
    return test::readPdfWords(path);
}

// Word texts are joined without separators because Japanese text comes back from the PDF split
// into several words; the joined string can then be searched as a whole.
QString joined(const test::PdfPage &page)
{
    QString t;
    for (const auto &w : page.words)
        t += w.text;
    return t;
}

} // namespace

class TestPostcard : public QObject
{
    Q_OBJECT

    test::ScopedServices services;
    std::unique_ptr<test::FixtureDb> fx;

private slots:
    void initTestCase()
    {
        // Every PDF check reads Japanese text back, so without a Japanese font the whole suite
        // would fail in confusing ways; failing here names the cause.
        QVERIFY2(!QFontDatabase::families(QFontDatabase::Japanese).isEmpty(),
            "no Japanese font installed (fonts-ipafont-gothic)");
        // One fixture database serves all tests; each test refills the label table itself.
        fx = std::make_unique<test::FixtureDb>();
    }

    void digitsStandInTheirBoxes()
    {
        test::LabelRow r;
        // The postal mark and hyphen must not print, leaving seven digits for the seven boxes.
        r.zip = QStringLiteral("〒123-4567");
        r.company = QStringLiteral("テスト商事");
        test::fillLabelTable({r});
        setPostcard(1, 0, 0, 0);
        P02_DM_Post card;
        card.tag = QStringLiteral("ＤＭはがき出力 -新年-");
        ScopedPdfPresenter shown(test::isolatedRoot() + QStringLiteral("/digits"));
        // Going through the presenter, not only the runner, also checks the caption, the document
        // title taken from tag, and the paper size shown to the user.
        ReportServices::presenter().present(nullptr, card);
        const auto &s = shown.presenter.shown.at(0);
        QCOMPARE(s.caption, QStringLiteral("はがき"));
        QCOMPARE(s.documentTitle, QStringLiteral("ＤＭはがき出力 -新年-"));
        QCOMPARE(s.pages.paper, QPageSize::Postcard);
        const auto pages = test::readPdfWords(s.pdfPath);
        QCOMPARE(pages.size(), 1);
        // 100 × 148 mm is the postcard size, which the page model gives as 5669 × 8391 twips.
        QVERIFY(near(pages[0].widthMm(), 100) && near(pages[0].heightMm(), 148));
        for (int k = 1; k <= 7; ++k) {
            const test::PdfWord *d = pages[0].find(QString::number(k));
            QVERIFY2(d, qPrintable(pages[0].allText()));
            // Box k starts at Zip_Left plus its offset and is 330 × 450 twips, about 5.8 × 7.9 mm;
            // the digit's whole box must fall inside it.
            const double left = mm(2494 + P02_DM_Post::kZipOffsets[k - 1]), top = mm(680);
            QVERIFY2(d->xMinMm() >= left - 0.5 && d->xMax * 25.4 / 72 <= left + mm(330) + 0.5,
                qPrintable(QStringLiteral("%1: %2").arg(k).arg(d->xMinMm())));
            QVERIFY2(d->yMinMm() >= top - 0.5 && d->yMax * 25.4 / 72 <= top + mm(450) + 0.5,
                qPrintable(QStringLiteral("%1: %2").arg(k).arg(d->yMinMm())));
        }
        QVERIFY(joined(pages[0]).contains(QStringLiteral("テスト商事")));
        QVERIFY(!pages[0].allText().contains(QStringLiteral("〒")));
    }

    // The free text at its largest and furthest right wraps on the card; the address group at
    // its furthest right as well.
    void freeTextWrapsOnTheCard()
    {
        test::fillLabelTable(1);
        // Free text, customer number and print number are all on, so the address group and the
        // free text both print.
        setPostcard(0, 1, 1, 1);
        labels::DMPrtSet &s = labels::dmPrtSet();
        s.Limit_Text = QStringLiteral("有効期限：２０２７年１２月３１日（金）迄");
        s.Limit_Size = 20;
        // Free text and address group are moved to 40 mm from the left, with the text at 20 pt, so
        // it cannot fit on one line before the card's right edge.
        s.Limit_Left = labels::mmTextToTwips(40);
        s.Limit_Top = labels::mmTextToTwips(99);
        s.Prt_Left = labels::mmTextToTwips(40);
        P02_DM_Post card;
        const PageModel m = ReportRunner::run(card);
        // An empty findings list means the layout check found no element leaving its box or the
        // paper.
        const QStringList findings = test::boxFindings(m);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));

        const QString path = test::isolatedRoot() + QStringLiteral("/freetext.pdf");
        ReportOutput::writePdf(m, path);
        const auto pages = test::readPdfWords(path);
        QCOMPARE(pages.size(), 1);
        QString freeText;
        for (const auto &w : pages[0].words) {
            // The free text starts at 99 mm, so anything above 98 mm belongs to the address group.
            if (w.yMinMm() < 98)
                continue; // the address group
            freeText += w.text;
            QVERIFY2(w.xMinMm() >= 40 - 0.5 && w.xMax * 25.4 / 72 <= pages[0].widthMm(),
                qPrintable(
                    QStringLiteral("%1: %2–%3 mm").arg(w.text).arg(w.xMinMm()).arg(w.xMax * 25.4 / 72)));
        }
        // The joined words equal the whole text, so wrapping lost or cut no character.
        QCOMPARE(freeText, s.Limit_Text);
    }

    void addressGroupMovesTogether()
    {
        test::LabelRow r;
        r.zip = QStringLiteral("〒123-4567");
        r.company = QStringLiteral("テスト商事");
        // With no department the name block holds only the company and contact, so the words
        // looked for stay single words.
        r.post = QString();
        test::fillLabelTable({r});
        const QStringList moving {QStringLiteral("東京都千代田区千代田１－１"), QStringLiteral("テスト"),
            QStringLiteral("(1-000001)")};
        QList<test::PdfPage> runs;
        // Group origins in twips: the default 30/30 mm and 20/50 mm; only Prt_Left/Prt_Top differ
        // between the runs.
        const QPoint groups[2] = {{1701, 1701}, {1134, 2835}};
        for (const QPoint g : groups) {
            setPostcard(0, 0, 1, 1);
            labels::dmPrtSet().Prt_Left = g.x();
            labels::dmPrtSet().Prt_Top = g.y();
            P02_DM_Post card;
            runs << printToPdf(card, QStringLiteral("group%1").arg(g.x())).at(0);
        }
        // The expected shift is 1134 − 1701 = −567 twips ≈ −10.0 mm across and 1134 twips ≈ 20.0
        // mm down.
        const double dx = mm(1134 - 1701), dy = mm(2835 - 1701);
        for (const QString &w : moving) {
            const test::PdfWord *a = runs[0].find(w), *b = runs[1].find(w);
            QVERIFY2(a && b, qPrintable(w + QStringLiteral(" / ") + runs[0].allText()));
            QVERIFY2(
                near(b->xMinMm() - a->xMinMm(), dx) && near(b->yMinMm() - a->yMinMm(), dy), qPrintable(w));
        }
        // The number line ends at its box's right edge, inside the group.
        const test::PdfWord *n = runs[0].find(QStringLiteral("(1-000001)"));
        // 1701 + 315 + 3105 = 5121 twips ≈ 90.3 mm; the number box's right edge sits at the
        // group's left edge plus these offsets.
        QVERIFY(near(n->xMax * 25.4 / 72, mm(1701 + 315 + 3105)));
        // The postal code stays where it is.
        for (int k = 1; k <= 7; ++k) {
            // Moving the address group must not move the postal-code digits.
            const test::PdfWord *a = runs[0].find(QString::number(k)), *b = runs[1].find(QString::number(k));
            QVERIFY(a && b);
            QVERIFY(near(a->xMinMm(), b->xMinMm()) && near(a->yMinMm(), b->yMinMm()));
        }
    }

    // The longest address the window and the import accept (street and building 100 characters
    // each) prints whole wherever the address group may stand: furthest right and down, where
    // its box is narrower, it takes room below the group and the name and number move down.
    void longestAddressPrintsWhole_data()
    {
        QTest::addColumn<int>("leftMm");
        QTest::addColumn<int>("topMm");
        QTest::addColumn<QString>("company");
        QTest::newRow("default 30/30") << 30 << 30 << QStringLiteral("テスト商事");
        QTest::newRow("40/90") << 40 << 90 << QStringLiteral("テスト商事");
        // Fifty of one kanji fills the longest company name; department and contact are filled to
        // the same length below.
        QTest::newRow("40/90, longest names") << 40 << 90 << QString(50, QChar(0x6F22)); // 漢
    }
    void longestAddressPrintsWhole()
    {
        QFETCH(int, leftMm);
        QFETCH(int, topMm);
        QFETCH(QString, company);
        test::LabelRow r;
        r.todo = QStringLiteral("神奈川県");
        // A hundred characters each for street and building is the largest address the input
        // accepts.
        r.shiku = QStringLiteral("足柄上郡中井町") + QString(100, QChar(0x753A)); // city, street 町
        r.building = QString(100, QChar(0x30D3)); // ビ
        r.company = company;
        if (company.size() == 50) {
            r.post = QString(50, QChar(0x90E8)); // 部
            r.tanto = QString(50, QChar(0x4EE3)) + QStringLiteral(" 様"); // 代
        }
        test::fillLabelTable({r});
        // Boxes, customer number and print number are on, so every element that can push the
        // others down is present.
        setPostcard(1, 0, 1, 1);
        labels::DMPrtSet &s = labels::dmPrtSet();
        s.Prt_Left = labels::mmTextToTwips(leftMm);
        s.Prt_Top = labels::mmTextToTwips(topMm);
        P02_DM_Post card;
        const PageModel m = ReportRunner::run(card);
        const QStringList findings = test::boxFindings(m);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
        const PageElement *address = m.page(0).find("txtPRT_DM_Y_宛名");
        const PageElement *name = m.page(0).find("txtPRT_DM_Y_名前");
        const PageElement *number = m.page(0).find("txtPRT_DM_Y_顧客番号");
        QVERIFY(address && name && number);
        if (leftMm == 30) // as designed: the box keeps its size, the name its place
            QCOMPARE(address->rect, QRect(1701, 1716, 3405, 1140));
        // QRect::bottom() is top + height − 1, so +1 gives the box's end and 15 twips is the gap;
        // at 30/30, 1716 + 1140 − 1 + 1 + 15 = 2871.
        QCOMPARE(name->rect.top(), address->rect.bottom() + 1 + 15);
        // However far the address pushes the name and number down, the number must still end on
        // the card.
        QVERIFY2(number->rect.bottom() < m.paperTwips.height(),
            qPrintable(QString::number(number->rect.bottom())));

        const auto pages = printToPdf(card, QStringLiteral("longest%1").arg(topMm));
        QCOMPARE(pages.size(), 1);
        // Twips divided by 20 give points, the unit textIn expects for the area to read.
        const QRectF box(address->rect.left() / 20.0, address->rect.top() / 20.0,
            address->rect.width() / 20.0, address->rect.height() / 20.0);
        const QString printed = pages[0].textIn(box);
        // Reading only inside the address box proves the full address printed there and none of it
        // ran outside.
        QVERIFY2(printed == r.todo + r.shiku + r.building, qPrintable(printed.right(30)));
        QString names = company;
        if (company.size() == 50)
            names += r.post + QString(50, QChar(0x4EE3)); // pdftotext drops the blank before 様
        QVERIFY2(joined(pages[0]).contains(names), qPrintable(joined(pages[0])));
        QVERIFY(pages[0].find(QStringLiteral("(1-000001)")));
    }

    void freeTextIsWholeAtTwentyPoints()
    {
        test::fillLabelTable(1);
        // Only the free text is on; position and size stay at the defaults apart from the 20 pt
        // set below.
        setPostcard(0, 1, 0, 0);
        labels::dmPrtSet().Limit_Size = 20;
        const QString text = QStringLiteral("有効期限は２０２６年１２月３１日まで");
        labels::dmPrtSet().Limit_Text = text;
        P02_DM_Post card;
        const PageModel m = ReportRunner::run(card);
        const PageElement *e = m.page(0).find("txtPRT_DM_Y_Prt_期限");
        QVERIFY(e);
        QCOMPARE(e->text, text);
        QCOMPARE(e->textStyle.fontSize, 20.0);
        QCOMPARE(e->rect.topLeft(), QPoint(340, 3968));
        // 20 pt is 400 twips, so the element grows beyond its designed height instead of clipping
        // the line.
        QVERIFY(e->rect.height() >= 400); // at least one line of 20 pt, though the box is 210 high

        const auto pages = printToPdf(card, QStringLiteral("freetext"));
        QVERIFY2(joined(pages[0]).contains(text), qPrintable(joined(pages[0])));
        const test::PdfWord *first = nullptr;
        for (const auto &w : pages[0].words)
            if (w.text.startsWith(QStringLiteral("有効")))
                first = &w;
        QVERIFY(first);
        QVERIFY2(near(first->xMinMm(), mm(340)) && near(first->yMinMm(), mm(3968)),
            qPrintable(QStringLiteral("%1 %2").arg(first->xMinMm()).arg(first->yMinMm())));
    }

    void flagsDecideWhatPrints()
    {
        test::fillLabelTable(1);
        setPostcard(1, 0, 0, 0);
        // The free-text flag is off, so even a text filled in must not print.
        labels::dmPrtSet().Limit_Text = QStringLiteral("入力済みでも印字しない");
        P02_DM_Post framed;
        const PageModel withBoxes = ReportRunner::run(framed);
        const Page &p = withBoxes.page(0);
        for (int k = 1; k <= 7; ++k) {
            const PageElement *box = p.find(QStringLiteral("Sh_ZipCD_%1").arg(k));
            QVERIFY(box);
            // The first three boxes are drawn with a heavier outline than the remaining four.
            QCOMPARE(box->shapeStyle.outline.weight, k <= 3 ? 2 : 1);
            QCOMPARE(box->rect, QRect(2494 + P02_DM_Post::kZipOffsets[k - 1], 680, 330, 450));
        }
        // The hyphen line runs across the gap between the third and fourth boxes at half box
        // height, 450 / 2 = 225 twips below the top.
        QCOMPARE(p.find("L_Zip_Line")->line, QLine(2494 + 1230, 680 + 225, 2494 + 1110, 680 + 225));
        // With the free-text, customer-number and print-number flags off, their elements are left
        // out of the page altogether, not printed empty.
        QVERIFY(!p.contains("txtPRT_DM_Y_Prt_期限"));
        QVERIFY(!p.contains("txtPRT_DM_Y_顧客番号"));
        QVERIFY(!p.contains("txtPRT_DM_Y_Prt_No"));
        const int dpi = 300;
        const QImage img = ReportOutput::renderImage(withBoxes, 0, dpi);
        const QColor edge
            = img.pixelColor(qRound((2494 + 1) * dpi / 1440.0), qRound((680 + 225) * dpi / 1440.0));
        // The outline must render red there, not black or grey.
        QVERIFY2(edge.red() > 180 && edge.green() < 120 && edge.blue() < 120, qPrintable(edge.name()));

        setPostcard(0, 0, 0, 0);
        P02_DM_Post plain;
        const PageModel bare = ReportRunner::run(plain);
        for (int k = 1; k <= 7; ++k) {
            QVERIFY(!bare.page(0).contains(QStringLiteral("Sh_ZipCD_%1").arg(k)));
            // The fixture's first row has postal code 1000001; digit k is character k − 1 of it.
            QCOMPARE(bare.page(0).texts(QStringLiteral("F_ZipCD_%1").arg(k)),
                QStringList {QString(QStringLiteral("1000001").at(k - 1))}); // digits print without boxes
        }
        QVERIFY(!bare.page(0).contains("L_Zip_Line"));
        const QImage white = ReportOutput::renderImage(bare, 0, dpi);
        const QColor none
            = white.pixelColor(qRound((2494 + 1) * dpi / 1440.0), qRound((680 + 225) * dpi / 1440.0));
        // Without boxes the same pixel stays white, so nothing else is drawn where the outline
        // would be.
        QCOMPARE(none, QColor(Qt::white));
    }

    void emptyCodeLeavesBoxesEmpty()
    {
        test::LabelRow r;
        r.zip.clear();
        test::fillLabelTable({r});
        setPostcard(1, 1, 1, 0);
        P02_DM_Post card;
        const PageModel m = ReportRunner::run(card);
        for (int k = 1; k <= 7; ++k) {
            // Each digit field still exists with an empty text, and the boxes stay, so an empty
            // code leaves blank boxes to write in.
            QCOMPARE(m.page(0).texts(QStringLiteral("F_ZipCD_%1").arg(k)), QStringList {QString()});
            QVERIFY(m.page(0).contains(QStringLiteral("Sh_ZipCD_%1").arg(k)));
        }
        // Free field on with an empty text prints nothing; the customer number alone.
        QCOMPARE(m.page(0).texts("txtPRT_DM_Y_Prt_期限"), QStringList {QString()});
        // With only the customer number on it prints as (000001); with the print number alone it
        // is (1), and with both (1-000001), as in the other tests.
        QCOMPARE(m.page(0).texts("txtPRT_DM_Y_顧客番号"), QStringList {"(000001)"});
        // The report's field list names all twelve fields, whatever the flags.
        QCOMPARE(card.fields.names(),
            QStringList({"Prt_No", "ZipCD_1", "ZipCD_2", "ZipCD_3", "ZipCD_4", "ZipCD_5", "ZipCD_6",
                "ZipCD_7", "名前", "宛名", "期限", "顧客番号"}));
    }

    void tenRowsTenCards()
    {
        test::fillLabelTable(10);
        setPostcard(1, 0, 0, 1);
        P02_DM_Post card;
        const PageModel m = ReportRunner::run(card);
        // Each label row yields its own page.
        QCOMPARE(m.pageCount(), 10);
        for (int i = 0; i < 10; ++i) {
            // The name element joins company, department and contact with CR LF, one per line.
            QCOMPARE(m.page(i).texts("txtPRT_DM_Y_名前"),
                QStringList {test::labelCompany(i + 1) + QStringLiteral("\r\n営業部\r\n山田 様")});
            QCOMPARE(
                m.page(i).texts("txtPRT_DM_Y_顧客番号"), QStringList {QStringLiteral("(%1)").arg(i + 1)});
        }
        QCOMPARE(m.paperTwips, QSize(5669, 8391));
    }
};

// The moc include is needed because the Q_OBJECT class is declared inside this source file.
TOLVA_TEST_MAIN(TestPostcard)
#include "tst_postcard.moc"
