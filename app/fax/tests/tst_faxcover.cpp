/*
 * Runs the fax cover report P30_FAX_TYPEA against a fixture database and checks what it produces,
 * in the page model and in the PDF or image written from it. initTestCase fills the fax work table
 * with four recipients once. Tests that refill it with other recipients or sender data put the
 * four back, because later tests print from it. fax::faxPaperType() is shared state that the tests
 * set before running the report, choosing among types 0 to 3 (rows A to D). Printed text is read
 * back from the PDF as positioned words and matched against element rectangles converted from
 * twips to millimetres.
 */
#include "FaxFixture.h"

#include "common/Database.h"
#include "fax/FaxPrint.h"
#include "fax/P30_FAX_TYPEA.h"
#include "report/ReportOutput.h"
#include "report/ReportPresenter.h"
#include "report/ReportRunner.h"
#include "report/TextLines.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/PdfText.h"
#include "testsupport/ReportTest.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QFontDatabase>
#include <memory>

using namespace tolva;
using namespace tolva::report;

namespace {

// Element rectangles and expected offsets are in twips, so they are converted to millimetres
// before being compared with the PDF word positions.
double mm(double twips)
{
    return twipsToMm(twips);
}

// The FAX number words of one page at about the given top, joined.
QString wordsAt(const test::PdfPage &page, double topMm, double *centre)
{
    QString text;
    // Starting left at 1e9 and right at 0 lets the first matching word set both edges. If no word
    // matches, the centre comes out as 5e8, far from any expected value, so the caller's check
    // fails.
    double left = 1e9, right = 0;
    for (const auto &w : page.words)
        if (qAbs(w.yMinMm() - topMm) <= 1.0 && w.text.startsWith(QStringLiteral("03-5555"))) {
            text += w.text;
            left = qMin(left, w.xMinMm());
            // xMax is in PDF points, and 25.4/72 turns points into millimetres to match xMinMm().
            right = qMax(right, w.xMax * 25.4 / 72);
        }
    *centre = (left + right) / 2;
    return text;
}

// The words a box printed (their middle inside it), joined, read back from the PDF; a word that
// lies partly outside the box is named instead.
QString printedIn(const test::PdfPage &page, const PageElement &e)
{
    // The element's twip rectangle expressed in millimetres, the unit of the word coordinates.
    const QRectF r(mm(e.rect.left()), mm(e.rect.top()), mm(e.rect.width()), mm(e.rect.height()));
    QString text;
    for (const auto &w : page.words) {
        const double top = w.yMinMm(), bottom = w.yMax * 25.4 / 72;
        // A word belongs to this box only when its centre lies inside it, so words of neighbouring
        // boxes are skipped.
        if (!r.contains(QPointF((w.xMinMm() + w.xMax * 25.4 / 72) / 2, (top + bottom) / 2)))
            continue;
        // The 0.2 mm tolerance allows for glyph bounds. A word of this box that spills past any
        // edge by more turns the result into a message naming the word and the box, so the
        // caller's comparison fails showing it.
        if (w.xMinMm() < r.left() - 0.2 || w.xMax * 25.4 / 72 > r.right() + 0.2 || top < r.top() - 0.2
            || bottom > r.bottom() + 0.2)
            return QStringLiteral("%1 outside %2").arg(w.text, e.name);
        text += w.text;
    }
    return text;
}

// Runs all words of the page together with no separator, so containment checks do not depend on
// how the text was split into words.
QString joined(const test::PdfPage &page)
{
    QString t;
    for (const auto &w : page.words)
        t += w.text;
    return t;
}

} // namespace

// Each slot runs the cover report with some paper type and data, then checks the page model, the
// written PDF or a rendered image.
class TestFaxCover : public QObject
{
    Q_OBJECT

    test::ScopedServices services;
    // Created once in initTestCase and kept for every test of the class, so data a test changes
    // carries into the next one.
    std::unique_ptr<test::FixtureDb> fx;

private slots:
    void initTestCase()
    {
        // The covers print Japanese text that later tests read back from the PDF, so the run stops
        // here when no Japanese font family is available.
        QVERIFY2(!QFontDatabase::families(QFontDatabase::Japanese).isEmpty(),
            "no Japanese font installed (fonts-ipafont-gothic)");
        fx = std::make_unique<test::FixtureDb>();
        // The sender is set first because fillAll copies the sender's details into each row.
        test::setSender();
        fax::FaxPrintData::fillAll(test::fourRecipients(), test::faxTexts());
    }

    void fourCoversInEachType_data()
    {
        // Paper types 0 to 3 run as rows A to D.
        QTest::addColumn<int>("type");
        QTest::newRow("A") << 0;
        QTest::newRow("B") << 1;
        QTest::newRow("C") << 2;
        QTest::newRow("D") << 3;
    }
    void fourCoversInEachType()
    {
        QFETCH(int, type);
        // faxPaperType() yields assignable shared state that is read when the report runs.
        fax::faxPaperType() = type;
        // Collects each presented report in shown.presenter.shown, with a separate folder per
        // type.
        ScopedPdfPresenter shown(test::isolatedRoot() + QStringLiteral("/type%1").arg(type));
        P30_FAX_TYPEA cover;
        // The tag becomes the document title checked below; without a tag the title stays empty,
        // as senderWithoutPhones shows.
        cover.tag = QStringLiteral("FAX送信出力");
        ReportServices::presenter().present(nullptr, cover);
        const auto &s = shown.presenter.shown.at(0);
        QCOMPARE(s.caption, QStringLiteral("FAX送り状"));
        QCOMPARE(s.documentTitle, QStringLiteral("FAX送信出力"));
        // One page per recipient of the four filled in initTestCase.
        QCOMPARE(s.pages.pageCount(), 4);
        // Any findings are joined into the failure message so they show when the check fails.
        const QStringList findings = test::boxFindings(s.pages);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
        const auto pages = test::readPdfWords(s.pdfPath);
        QCOMPARE(pages.size(), 4);
        const QStringList customers {"000007", "000014", "000021", "000028"};
        for (int i = 0; i < 4; ++i) {
            const test::PdfPage &p = pages[i];
            // Fax numbers are i + 1 padded to four digits, e.g. page 2 (i = 1) gives 03-5555-0002.
            const QString faxNo = QStringLiteral("03-5555-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
            double topCentre = 0, footCentre = 0;
            // The fax number prints twice: once near 18.1 mm from the top and once near 276 mm, at
            // the foot.
            QCOMPARE(wordsAt(p, 18.1, &topCentre), faxNo);
            QCOMPARE(wordsAt(p, 276.0, &footCentre), faxNo);
            // Expected top centre: 800 + 794 + 7086/2 = 5137 twips, about 90.6 mm. The foot one is
            // 800 + 680 + 8788/2 = 5874 twips, about 103.6 mm. Both allow 1 mm.
            QVERIFY2(
                qAbs(topCentre - mm(800 + 794 + 7086 / 2.0)) <= 1.0, qPrintable(QString::number(topCentre)));
            QVERIFY2(qAbs(footCentre - mm(800 + 680 + 8788 / 2.0)) <= 1.0,
                qPrintable(QString::number(footCentre)));
            const QString all = joined(p);
            // Page i must hold customers[i], which checks both that every recipient printed and
            // that the pages keep the fill order.
            QVERIFY2(all.contains(customers[i]), qPrintable(all));
            QVERIFY(all.contains(QStringLiteral("TEL:03-1111-2222")));
            QVERIFY(all.contains(QStringLiteral("FAX:03-1111-3333")));
            QVERIFY(all.contains(QStringLiteral("〒100-0005東京都千代田区丸の内１－１")));
            QVERIFY(all.contains(QStringLiteral("FAX送信元/お問合わせ先")));
            QVERIFY(all.contains(QStringLiteral("記")));
        }
        QVERIFY(joined(pages[0]).contains(QStringLiteral("一番商事様へ資料送付")));
        QVERIFY(joined(pages[0]).contains(QStringLiteral("一番商事様")));
        QVERIFY(joined(pages[1]).contains(QStringLiteral("総務部ご担当者様")));
        QVERIFY(joined(pages[2]).contains(QStringLiteral("佐藤様")));
        QVERIFY(joined(pages[3]).contains(QStringLiteral("O'Hara商会")));
        QVERIFY(joined(pages[3]).contains(QStringLiteral("東京都千代田区のお客様へ")));

        // The styled properties of the type, as placed.
        const Page &pg = s.pages.page(0);
        // find returns null for an element not placed on the page; types B and C rely on this for
        // Shape2 and Shape1.
        const PageElement *title = pg.find("F_MAIN_TITLE");
        const PageElement *body = pg.find("Shape1");
        const PageElement *sender = pg.find("Shape2");
        const PageElement *heading = pg.find("F_MyData");
        const PageElement *ki = pg.find("F_Ki");
        switch (type) {
        case 0:
            QVERIFY(title->textStyle.shadow);
            QCOMPARE(title->textStyle.border(Edge::Left).style, LineStyle::Solid);
            QCOMPARE(body->shapeStyle.form, ShapeForm::RoundRect);
            QCOMPARE(body->shapeStyle.outline.weight, 3);
            QCOMPARE(sender->shapeStyle.outline.style, LineStyle::Dot);
            QCOMPARE(sender->shapeStyle.form, ShapeForm::RoundRect);
            break;
        case 1:
            QVERIFY(!title->textStyle.shadow);
            for (const Stroke &b : title->textStyle.borders)
                QVERIFY(!b.drawn());
            QCOMPARE(body->shapeStyle.outline.style, LineStyle::Dash);
            QVERIFY(!sender); // no outline: nothing drawn
            break;
        case 2:
            // Type C places no body shape. Instead the body text, the title and F_Ki each get a
            // bottom rule.
            QVERIFY(!body);
            QCOMPARE(title->textStyle.backColor, vbColor(0xE0E0E0));
            QCOMPARE(heading->textStyle.backColor, vbColor(0xE0E0E0));
            for (const PageElement *e : {title, ki, pg.find("F_DATA_2")}) {
                // The whole Stroke is compared, so the rule must be solid, weight 3 and black.
                QCOMPARE(e->textStyle.border(Edge::Bottom), (Stroke {LineStyle::Solid, 3, Qt::black}));
                QVERIFY(!e->textStyle.border(Edge::Top).drawn());
            }
            QCOMPARE(sender->shapeStyle.outline.style, LineStyle::Solid);
            break;
        case 3:
            // Type D inverts the title to white on black and gives the body a weight-2 solid black
            // outline.
            QCOMPARE(title->textStyle.backColor, QColor(Qt::black));
            QCOMPARE(title->textStyle.foreColor, QColor(Qt::white));
            QCOMPARE(heading->textStyle.backColor, QColor(Qt::black));
            QCOMPARE(body->shapeStyle.outline, (Stroke {LineStyle::Solid, 2, Qt::black}));
            QCOMPARE(sender->shapeStyle.outline.style, LineStyle::Dot);
            break;
        }
    }

    // The longest name, department and contact the import accepts, in the widest full-width
    // characters, one recipient per name-line case: each line with its honorific, and the title
    // holding the name, print whole inside their boxes in every paper type.
    void widestAddresseePrintsWhole_data() { fourCoversInEachType_data(); }
    void widestAddresseePrintsWhole()
    {
        QFETCH(int, type);
        const QString name(50, QChar(0xFF37)), dept(50, QChar(0x90E8)),
            contact(50, QChar(0x4EE3)); // Ｗ 部 代
        // Three recipients cover three name-line cases: name alone, name with department, and all
        // three. Each gets its own page.
        fax::FaxPrintData::fillAll(
            {test::faxRecipient(1, name, QString(), QString()), test::faxRecipient(2, name, dept, QString()),
                test::faxRecipient(3, name, dept, contact)},
            test::faxTexts());
        fax::faxPaperType() = type;
        P30_FAX_TYPEA cover;
        // ReportRunner::run builds the page model without a presenter, so the PDF is written
        // explicitly below.
        const PageModel m = ReportRunner::run(cover);
        QCOMPARE(m.pageCount(), 3);
        const QStringList findings = test::boxFindings(m);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
        const QString pdf = test::isolatedRoot() + QStringLiteral("/widest%1.pdf").arg(type);
        ReportOutput::writePdf(m, pdf);
        const auto pages = test::readPdfWords(pdf);
        QCOMPARE(pages.size(), 3);

        // The named box must exist on that page, since the found element is used directly.
        auto printed = [&](int page, const char *box) {
            return printedIn(pages[page], *m.page(page).find(QString::fromUtf8(box)));
        };
        // pdftotext leaves out the blank before the honorific.
        QCOMPARE(printed(0, "F_CompName_T"), name + QStringLiteral("様"));
        // With a department present, the honorific leaves the company line and goes to the
        // department line as ご担当者様. With a contact it moves to the contact line, so the lines
        // above print bare.
        QCOMPARE(printed(1, "F_CompName_T"), name);
        QCOMPARE(printed(1, "F_PostName_T"), dept + QStringLiteral("ご担当者様"));
        QCOMPARE(printed(2, "F_PostName_T"), dept);
        QCOMPARE(printed(2, "F_ChagName_T"), contact + QStringLiteral("様"));
        // The title holds the name on every page, so each of the three pages must fit it whole.
        for (int p = 0; p < 3; ++p)
            QCOMPARE(printed(p, "F_MAIN_TITLE"), name + QStringLiteral("様へ資料送付"));

        // Restores the sender and the four-recipient table that later tests print from.
        test::setSender();
        fax::FaxPrintData::fillAll(test::fourRecipients(), test::faxTexts());
    }

    // The own company at the longest its window takes (name, department and contact 100
    // characters, postal code 8, the longest prefecture and city, street 120, telephone and FAX
    // 20): every line prints whole inside its box in every paper type, set smaller and over two
    // lines where it needs them; the PDF holds every character of it.
    void widestSenderPrintsWhole_data() { fourCoversInEachType_data(); }
    void widestSenderPrintsWhole()
    {
        QFETCH(int, type);
        // Repeats part until it has at least n characters, then cuts to exactly n. For example, a
        // 3-character part asked for 100 gives 34 copies, 102 characters, cut to 100.
        auto repeated = [](const QString &part, int n) {
            QString t;
            while (t.size() < n)
                t += part;
            return t.left(n);
        };
        // Starts from the cached sender, which the fill reads, so fields not set here keep their
        // values.
        CompInfo c = masterCache().compInfo;
        c.CompName = repeated(QStringLiteral("株式会社トルバ顧客管理システム"), 100);
        c.Post = repeated(QStringLiteral("営業推進本部第一営業部"), 100);
        c.ChagName = repeated(QStringLiteral("長谷川"), 100);
        c.ZipCD = QStringLiteral("401-0301");
        c.Todo = QStringLiteral("山梨県");
        c.Shiku = QStringLiteral("南都留郡富士河口湖町");
        // 111 repeated characters plus the 9-character suffix make exactly 120, which the next
        // check confirms.
        c.Address = repeated(QStringLiteral("船津一丁目二番地"), 111) + QStringLiteral("第二別館３０１号室");
        c.TelNo_1 = QStringLiteral("0555-12-3456-7890123");
        c.Fax_No = QStringLiteral("0555-12-3456-7890124");
        QCOMPARE(c.Address.size(), 120);
        masterCache().compInfo = c;
        // fillOne writes a single row, so the run gives one page.
        fax::FaxPrintData::fillOne(test::fourRecipients()[2], test::faxTexts());
        fax::faxPaperType() = type;
        P30_FAX_TYPEA cover;
        const PageModel m = ReportRunner::run(cover);
        // The shared state is put back straight after the run, before any check can fail and end
        // the test early.
        test::setSender();
        fax::FaxPrintData::fillAll(test::fourRecipients(), test::faxTexts());
        QCOMPARE(m.pageCount(), 1);
        const QStringList findings = test::boxFindings(m);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
        const QString pdf = test::isolatedRoot() + QStringLiteral("/sender%1.pdf").arg(type);
        ReportOutput::writePdf(m, pdf);
        const auto pages = test::readPdfWords(pdf);
        QCOMPARE(pages.size(), 1);
        // The expected address as read back, with no blanks between the parts.
        const QString address = QStringLiteral("〒401-0301山梨県南都留郡富士河口湖町") + c.Address;
        // The name lines appear in both the _T and the _B boxes. The address, telephone and FAX
        // appear only in _B boxes, the last two with TEL: and FAX: prefixes.
        const std::pair<const char *, QString> boxes[]
            = {{"F_My_CompName_T", c.CompName}, {"F_My_PostName_T", c.Post}, {"F_My_ChagName_T", c.ChagName},
                {"F_My_CompName_B", c.CompName}, {"F_My_PostName_B", c.Post}, {"F_My_ChagName_B", c.ChagName},
                {"F_My_Addr_B", address}, {"F_My_Tel_B", QStringLiteral("TEL:") + c.TelNo_1},
                {"F_My_FAX_B", QStringLiteral("FAX:") + c.Fax_No}};
        for (const auto &[box, value] : boxes) {
            const PageElement *e = m.page(0).find(QString::fromUtf8(box));
            QVERIFY(e);
            QCOMPARE(printedIn(pages[0], *e), value);
        }
        // The 120-character street makes the run style the address box as multi-line.
        QVERIFY(m.page(0).find("F_My_Addr_B")->textStyle.multiLine);
    }

    // A greeting and a body longer than their boxes (the editor takes any number of lines) keep
    // the boxes' size and print what fits, ending in "…": the reader sees that the text goes on.
    // Lines as wide as the boxes reach their corners: the body's last line stays inside the
    // frame's arcs and clear of type C's rule along its foot.
    void overlongTextsEndInAnEllipsis_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("wide");
        // Each type gets one row of short numbered lines and one "wide" row whose lines fill the
        // box width.
        for (const auto &[tag, type] : {std::pair {"A", 0}, {"B", 1}, {"C", 2}, {"D", 3}}) {
            QTest::newRow(tag) << type << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 wide").arg(QLatin1String(tag)))) << type << true;
        }
    }
    void overlongTextsEndInAnEllipsis()
    {
        QFETCH(int, type);
        QFETCH(bool, wide);
        // 41 "Ｗ" fill a line of the greeting's box (9840 of its 10034 twips), 40 one of the
        // body's (9600 of its 9825; a 41st goes to the next line).
        QStringList greeting, body;
        // 14 greeting lines and 30 body lines overflow both boxes; the checks below need at least
        // ten lines to survive in each, i.e. nine CR LF separators.
        for (int i = 1; i <= 14; ++i)
            greeting << (wide ? QString(41, QChar(0xFF37)) : QStringLiteral("挨拶%1行目").arg(i));
        for (int i = 1; i <= 30; ++i)
            body << (wide ? QString(40, QChar(0xFF37)) : QStringLiteral("内容%1行目").arg(i));
        fax::FaxTexts texts = test::faxTexts();
        // Lines are joined with CR LF, the separator the checks count.
        texts.greeting = greeting.join(QStringLiteral("\r\n"));
        texts.body = body.join(QStringLiteral("\r\n"));
        fax::FaxPrintData::fillOne(test::fourRecipients()[0], texts);
        fax::faxPaperType() = type;
        P30_FAX_TYPEA cover;
        const PageModel m = ReportRunner::run(cover);
        // Restored before checking, so a failing check still leaves the four recipients for the
        // next test.
        fax::FaxPrintData::fillAll(test::fourRecipients(), test::faxTexts());
        const QStringList findings = test::boxFindings(m);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
        const PageElement *g = m.page(0).find("F_DATA_1"), *b = m.page(0).find("F_DATA_2");
        // The boxes keep their fixed rectangles however long the text, e.g. the greeting at (857,
        // 4031), 10034 by 2778 twips.
        QCOMPARE(g->rect, QRect(800 + 57, 800 + 3231, 10034, 2778));
        QCOMPARE(b->rect, QRect(800 + 170, 800 + 6483, 9825, 6160));
        for (const PageElement *e : {g, b}) {
            // U+2026 is the ellipsis that ends truncated text.
            QVERIFY2(e->text.endsWith(QChar(0x2026)), qPrintable(e->text));
            QVERIFY2(e->text.count(QStringLiteral("\r\n")) >= 9, qPrintable(e->text));
            // Each line of the text printed on a line of its own.
            QCOMPARE(layoutText(e->textStyle, QRectF(e->rect), e->text).size(),
                e->text.count(QStringLiteral("\r\n")) + 1);
        }
        // The body still begins with its first line intact, so truncation removes text from the
        // end.
        QVERIFY(b->text.startsWith(body.first() + QStringLiteral("\r\n")));
    }

    void rasterProbes()
    {
        const int dpi = 150;
        // Converts twips to pixels at 1440 twips per inch, e.g. 957 twips at 150 dpi give 99.7,
        // rounded to 100.
        auto px = [dpi](double twips) { return qRound(twips * dpi / 1440.0); };
        // Type D: the title box is black, its text white.
        fax::faxPaperType() = 3;
        P30_FAX_TYPEA d;
        const QImage dark = ReportOutput::renderImage(ReportRunner::run(d), 0, dpi);
        // A point 100 twips in and 60 down inside the title box, where type D's black fill shows.
        const QColor corner = dark.pixelColor(px(800 + 57 + 100), px(800 + 2551 + 60));
        QVERIFY2(corner.lightness() < 40, qPrintable(corner.name()));
        // Counts light pixels across the title box, 10034 by 510 twips; more than 50 means the
        // white text printed on the black.
        int white = 0;
        for (int x = px(800 + 57); x < px(800 + 57 + 10034); ++x)
            for (int y = px(800 + 2551); y < px(800 + 2551 + 510); ++y)
                white += dark.pixelColor(x, y).lightness() > 220;
        QVERIFY2(white > 50, qPrintable(QString::number(white)));
        // Type A: the title's drop shadow shows right of the box; the sender frame is drawn.
        fax::faxPaperType() = 0;
        P30_FAX_TYPEA a;
        const QImage framed = ReportOutput::renderImage(ReportRunner::run(a), 0, dpi);
        // 25 twips past the title box's right edge, halfway down its 510 twips, the pixel must be
        // dark.
        QVERIFY(framed.pixelColor(px(800 + 57 + 10034 + 25), px(800 + 2551 + 255)).lightness() < 60);
        // 16838 - 800 - 2205 = 13833 twips; the frame's edge is sampled 400 to 1400 twips below
        // it.
        const int footerTop = 16838 - 800 - 2205;
        // The darkest pixel along the sender frame's left edge (dotted: gaps between the dots).
        auto edge = [&](const QImage &img) {
            int darkest = 255;
            for (int y = px(footerTop + 400); y < px(footerTop + 1400); ++y)
                for (int x = px(800 + 57) - 1; x <= px(800 + 57) + 1; ++x)
                    darkest = qMin(darkest, img.pixelColor(x, y).lightness());
            return darkest;
        };
        // Type A draws the frame, so some pixel of the strip is dark. Type B below finds only
        // white (255).
        QVERIFY(edge(framed) < 120);
        // The body frame's rounded corners print whole: the middle of the top left arc (radius
        // 240), beside "記".
        auto inkAt = [&](const QImage &img, double x, double y) {
            int least = 255;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    least = qMin(least, img.pixelColor(px(x) + dx, px(y) + dy).lightness());
            return least;
        };
        // The arc's midpoint lies r(1 − 1/√2) in from each side of the corner: 240 × 0.293 ≈ 70
        // twips.
        const double arc = 240 * (1 - M_SQRT1_2);
        QVERIFY(inkAt(framed, 800 + 57 + arc, 800 + 6066 + arc) < 60);
        // Type B: no shadow, no sender frame.
        fax::faxPaperType() = 1;
        P30_FAX_TYPEA b;
        const QImage plain = ReportOutput::renderImage(ReportRunner::run(b), 0, dpi);
        // Exactly white where type A showed the shadow.
        QCOMPARE(plain.pixelColor(px(800 + 57 + 10034 + 25), px(800 + 2551 + 255)), QColor(Qt::white));
        QCOMPARE(edge(plain), 255);
        // Type C: grey title band, thick bottom rule, no body frame.
        fax::faxPaperType() = 2;
        P30_FAX_TYPEA c;
        const QImage grey = ReportOutput::renderImage(ReportRunner::run(c), 0, dpi);
        const QColor band = grey.pixelColor(px(800 + 57 + 100), px(800 + 2551 + 60));
        // Red 0xE0 matches the E0E0E0 fill that the model check expects for type C.
        QCOMPARE(band.red(), 0xE0);
        // The thick bottom rule lies at the title's lower edge, 510 twips down.
        QVERIFY(grey.pixelColor(px(800 + 57 + 5000), px(800 + 2551 + 510)).lightness() < 60);
        QCOMPARE(grey.pixelColor(px(800 + 57), px(800 + 9000)), QColor(Qt::white)); // no frame edge
    }

    // Running one cover object twice checks that type A's shadow, borders and body shape do not
    // carry into a later type C run.
    void typeCAfterTypeAOnOneObject()
    {
        P30_FAX_TYPEA cover;
        fax::faxPaperType() = 0;
        ReportRunner::run(cover);
        fax::faxPaperType() = 2;
        const PageModel m = ReportRunner::run(cover);
        const PageElement *title = m.page(0).find("F_MAIN_TITLE");
        QVERIFY(!title->textStyle.shadow);
        QVERIFY(!title->textStyle.border(Edge::Left).drawn());
        QVERIFY(!title->textStyle.border(Edge::Top).drawn());
        QVERIFY(!m.page(0).contains("Shape1"));
        // Out-of-range types are styled as D.
        for (int t : {4, -1}) {
            // Both 4 and -1 lie outside 0..3 and must get type D's black title.
            fax::faxPaperType() = t;
            const PageModel dm = ReportRunner::run(cover);
            QCOMPARE(dm.page(0).find("F_MAIN_TITLE")->textStyle.backColor, QColor(Qt::black));
        }
    }

    void senderWithoutPhones()
    {
        // With setSender(false) both phone boxes print an empty string, not a bare TEL: or FAX:
        // label.
        test::setSender(false);
        masterCache().compInfo.ZipCD.clear();
        fax::FaxPrintData::fillOne(test::fourRecipients()[0], test::faxTexts());
        fax::faxPaperType() = 0;
        P30_FAX_TYPEA cover;
        const PageModel m = ReportRunner::run(cover);
        QCOMPARE(m.pageCount(), 1);
        QCOMPARE(m.page(0).texts("F_My_Tel_B"), QStringList {QString()});
        QCOMPARE(m.page(0).texts("F_My_FAX_B"), QStringList {QString()});
        // With the zip cleared, 〒 still prints, followed by a blank and the address.
        QCOMPARE(
            m.page(0).texts("F_My_Addr_B"), QStringList {QStringLiteral("〒 東京都千代田区丸の内１－１")});
        QVERIFY(m.documentTitle.isEmpty()); // a preview object has no tag
        // After a run, the object's fields match the list the class declares.
        QCOMPARE(cover.fields.names(), P30_FAX_TYPEA::fieldNames());
        test::setSender();
        fax::FaxPrintData::fillAll(test::fourRecipients(), test::faxTexts());
    }

    void onlyAFaxWorkTableIsRead()
    {
        const QString kept = fax::faxPrtDB();
        // A work table name of another kind; the run must refuse it with std::runtime_error rather
        // than read it.
        fax::faxPrtDB() = QStringLiteral("PRT_DM_Y20260401090030");
        P30_FAX_TYPEA cover;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReportRunner::run(cover));
        fax::faxPrtDB() = kept;
    }
};

TOLVA_TEST_MAIN(TestFaxCover)
#include "tst_faxcover.moc"
