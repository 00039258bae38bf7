/*
 * Tests the customer list report P01_CustList against a work table that fillWorkTable rebuilds
 * from the PRT_CustList template and names in globals().custPrtDB. Each test builds a page model
 * with ReportRunner::run or a PDF through the presenter, then checks paging (six customers on page
 * 1, seven after), twip positions, empty and longest values, and the refusal of table names that
 * are not work tables. Every data test refills the table first and drops it afterwards.
 * missingWorkTableStopsTheRun relies on that drop, and on QtTest running slots in declaration
 * order.
 */
#include "ListFixture.h"

#include "common/DbError.h"
#include "fax/P01_CustList.h"
#include "report/ReportPresenter.h"
#include "report/ReportRunner.h"
#include "testsupport/PdfText.h"
#include "testsupport/ScriptedServices.h"

#include <memory>

using namespace tolva;
using namespace tolva::report;

namespace {

// The template name followed by digits. onlyAWorkTableNameIsRead sets it beside the bare template
// name and beside this name with a second statement appended.
const QString kWorkTable = QStringLiteral("PRT_CustList20260401090030");

QString company(int i)
{
    // Four-digit padding: company(7) is "テスト商事0007". The tests use it to find customer 7 on page 2
    // and customer 1000 on the last page.
    return QStringLiteral("テスト商事%1").arg(i, 4, 10, QLatin1Char('0'));
}

// The work table as the list print leaves it: n customers in list order.
void fillWorkTable(int n)
{
    // Drop and re-create, so each call starts from a fresh copy of the template and no rows from
    // an earlier test remain.
    db().exec(BoundSql(QStringLiteral("DROP TABLE IF EXISTS ") + kWorkTable));
    db().exec(BoundSql(
        QStringLiteral("CREATE TABLE ") + kWorkTable + QStringLiteral(" AS SELECT * FROM PRT_CustList")));
    // All n inserts are committed together at the end, including the 1000 rows of
    // thousandCustomersRenderToPdf.
    Transaction t;
    for (int i = 1; i <= n; ++i) {
        // For i = 5, 10, … the second phone and FAX are empty strings while mail and remarks are
        // NULL, so both kinds of empty value reach the report.
        const bool sparse = i % 5 == 0; // second phone, mail, FAX and remarks empty or NULL
        // Odd i gives 顧客 and even i 未顧客; multiples of 3 give 個人. The customer number is i padded
        // to six digits (i = 14 gives "000014").
        test::insertRow(kWorkTable, test::custListColumns(),
            {QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                i % 2 ? QStringLiteral("顧客") : QStringLiteral("未顧客"),
                i % 3 ? QStringLiteral("企業") : QStringLiteral("個人"), company(i), QStringLiteral("営業部"),
                QStringLiteral("山田様"), QStringLiteral("03-1234-%1").arg(i, 4, 10, QLatin1Char('0')),
                sparse ? QString(QLatin1String("")) : QStringLiteral("090-0000-0000"),
                sparse ? QVariant() : QVariant(QStringLiteral("info@example.jp")),
                sparse ? QString(QLatin1String("")) : QStringLiteral("03-9999-0000"),
                QStringLiteral("〒100-0001"), QStringLiteral("東京都千代田区千代田１－１"),
                sparse ? QVariant() : QVariant(QStringLiteral("備考あり"))});
    }
    t.commit();
    // Setting the name last means the report reads only a table that is already complete.
    globals().custPrtDB = kWorkTable;
}

} // namespace

class TestCustList : public QObject
{
    Q_OBJECT

    test::ScopedServices services; // fixed clock: 2026/04/01 09:30
    // Created in initTestCase and kept for every slot; all tests share its database.
    std::unique_ptr<test::FixtureDb> m_fx;

private slots:
    void initTestCase()
    {
        TOLVA_VERIFY_JAPANESE_FONT();
        m_fx = std::make_unique<test::FixtureDb>();
        QVERIFY(db().isOpen());
    }

    // 14 customers split as 6 + 7 + 1, numbered on without a break across pages. The title and
    // print date appear only on page 1, the captions on every page, and Field1 carries the page
    // number.
    void fourteenCustomersOnThreePages()
    {
        fillWorkTable(14);
        P01_CustList report;
        const PageModel m = ReportRunner::run(report);

        const QStringList findings = test::boxFindings(m);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
        QCOMPARE(m.paperTwips, QSize(16838, 11906)); // A4 landscape
        QCOMPARE(m.pageCount(), 3);
        const QList<int> perPage {6, 7, 1};
        int no = 1;
        for (int i = 0; i < 3; ++i) {
            const Page &p = m.page(i);
            const QStringList numbers = p.texts("txt_CustNo");
            QCOMPARE(numbers.size(), perPage[i]);
            for (const QString &n : numbers)
                QCOMPARE(n, QStringLiteral("%1").arg(no++, 6, 10, QLatin1Char('0')));
            QCOMPARE(p.contains("txtReportTitle"), i == 0);
            QCOMPARE(p.contains("lbl_PrtDate"), i == 0);
            QCOMPARE(p.contains("lbl_date"), i == 0);
            for (const char *c : {"lbl_CustNo", "lbl_CompName", "lbl_TelNo1", "lbl_biko", "Line3"})
                QVERIFY2(p.contains(c), c);
            QCOMPARE(p.texts("Field1"), QStringList {QString::number(i + 1)});
            // A customer band is never split: the last one ends above the page footer.
            const auto bottoms = p.findAll("Line12");
            for (const PageElement *e : bottoms)
                QVERIFY(e->line.y1() + (1215 - 1011) <= 11906 - 800 - 210);
        }
        const Page &first = m.page(0);
        QCOMPARE(first.find("txtReportTitle")->text, QStringLiteral("顧客一覧"));
        QCOMPARE(first.find("lbl_date")->text, QStringLiteral("2026年4月1日"));
        QCOMPARE(first.find("lbl_PrtDate")->text, QStringLiteral("出力日："));
        // Positions: page 1 below report header and captions, later pages below the captions.
        QCOMPARE(first.find("txt_CompName")->rect, QRect(800 + 57, 800 + 555 + 1170 + 280, 6054, 212));
        // Page 2 has no report header, so the first row sits 555 higher, at 2250. That row is
        // customer 7, since page 1 holds 1 to 6.
        QCOMPARE(m.page(1).find("txt_CompName")->rect.topLeft(), QPoint(857, 800 + 1170 + 280));
        QCOMPARE(m.page(1).find("txt_CompName")->text, company(7));
        // On the last page the page number sits at x = 14293 (800 + 13493) and y = 10935, 39 twips
        // below the footer top at 10896.
        QCOMPARE(m.page(2).find("Field1")->rect.topLeft(), QPoint(800 + 13493, 11906 - 800 - 210 + 39));
        QCOMPARE(m.page(1).find("lbl_TelNo1")->text, QStringLiteral("電話番号(１)"));
        // The field names differ from the work-table columns only in the two phone names, which
        // use full-width （１）（２）; the caption checked above uses half-width brackets.
        QCOMPARE(report.fields.names(),
            QStringList({"顧客番号", "区分", "種別", "会社名", "部署", "担当者", "電話番号（１）",
                "電話番号（２）", "メールアドレス", "ＦＡＸ番号", "郵便番号", "住所", "備考"}));
        QVERIFY(report.documentTitle.isEmpty()); // the search workbench sets no tag

        // Nothing holds the work table after the run.
        db().exec(BoundSql(QStringLiteral("DROP TABLE ") + kWorkTable));
        // An empty result shows that the DROP succeeded after the run.
        QVERIFY(
            db().select(BoundSql("SELECT name FROM sqlite_master WHERE name = ?", {kWorkTable})).isEmpty());
    }

    void fourteenCustomersInThePdf()
    {
        fillWorkTable(14);
        // Catches what the presenter shows, keeping the caption, the page model and the written
        // PDF path.
        ScopedPdfPresenter shown(test::isolatedRoot() + QStringLiteral("/shown"));
        P01_CustList report;
        ReportServices::presenter().present(nullptr, report);
        QCOMPARE(shown.presenter.shown.size(), 1);
        QCOMPARE(shown.presenter.shown[0].caption, QStringLiteral("顧客一覧"));
        db().exec(BoundSql(QStringLiteral("DROP TABLE ") + kWorkTable));

        const auto pages = test::readPdfWords(shown.presenter.shown[0].pdfPath);
        QCOMPARE(pages.size(), 3);
        // The PDF page is A4 landscape in millimetres, matching paperTwips 16838 × 11906.
        QVERIFY(test::nearMm(pages[0].widthMm(), 297) && test::nearMm(pages[0].heightMm(), 210));
        const test::PdfWord *title = pages[0].find(QStringLiteral("顧客一覧"));
        QVERIFY2(title, qPrintable(pages[0].allText()));
        // 1254 twips from the left edge is about 22.1 mm.
        QVERIFY2(test::nearMm(title->xMinMm(), twipsToMm(800 + 454)),
            qPrintable(QString::number(title->xMinMm())));
        QVERIFY2(
            test::nearMm(title->yMinMm(), twipsToMm(800 + 83)), qPrintable(QString::number(title->yMinMm())));
        // The last caption lies whole inside the page header, clear of the first row's rule.
        const test::PdfWord *biko = pages[0].find(QStringLiteral("備考"));
        QVERIFY(biko);
        // yMax is in points, so ×25.4/72 converts to mm. The limit is the page-header bottom at
        // 2525 twips, about 44.5 mm.
        QVERIFY(biko->yMax * 25.4 / 72.0 <= twipsToMm(800 + 555 + 1170));
        const test::PdfWord *seventh = pages[1].find(company(7));
        QVERIFY2(seventh, qPrintable(pages[1].allText()));
        QVERIFY(test::nearMm(seventh->xMinMm(), twipsToMm(800 + 57)));
        QVERIFY(test::nearMm(seventh->yMinMm(), twipsToMm(800 + 1170 + 280)));
        QVERIFY(pages[0].allText().contains(QStringLiteral("2026年4月1日")));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(pages[i].allText().contains(QStringLiteral("出力日")), i == 0);
            QVERIFY(pages[i].find(QStringLiteral("電話番号(１)")));
            // The page number at the foot, right-aligned in its box.
            const test::PdfWord *n = nullptr;
            // Only a word equal to the page number lying below 190 mm counts, which keeps equal
            // digits higher on the page out. If several match, the last one found is kept.
            for (const auto &w : pages[i].words)
                if (w.text == QString::number(i + 1) && w.yMinMm() > 190)
                    n = &w;
            QVERIFY2(n, qPrintable(pages[i].allText()));
            // Right edge at 800 + 13493 + 1531 = 15824 twips, about 279.1 mm: the right side of
            // the page-number box.
            QVERIFY(test::nearMm(n->xMax * 25.4 / 72, twipsToMm(800 + 13493 + 1531)));
        }
    }

    // The dotted rule above the remarks, in the column captions and in a customer's band, ends
    // above the printed line's top: its ink stays clear of the glyphs.
    void remarksPrintBelowTheirRule()
    {
        fillWorkTable(1);
        ScopedPdfPresenter shown(test::isolatedRoot() + QStringLiteral("/remarks"));
        P01_CustList report;
        ReportServices::presenter().present(nullptr, report);
        db().exec(BoundSql(QStringLiteral("DROP TABLE ") + kWorkTable));
        const auto &s = shown.presenter.shown.at(0);
        const auto pages = test::readPdfWords(s.pdfPath);
        QCOMPARE(pages.size(), 1);
        const std::pair<const char *, const char *> rows[] = {{"Line8", "備考"}, {"Line12", "備考あり"}};
        for (const auto &[rule, words] : rows) {
            // The rule's position comes from the presenter's page model in twips and the word's
            // from the PDF, and both are compared in mm.
            const PageElement *line = s.pages.page(0).find(QString::fromUtf8(rule));
            QVERIFY(line);
            const double inkBottom = line->line.y1() + penWidthTwips(line->stroke.weight) / 2;
            const test::PdfWord *w = pages[0].find(QString::fromUtf8(words));
            QVERIFY2(w, qPrintable(pages[0].allText()));
            QVERIFY2(twipsToMm(inkBottom) <= w->yMinMm(),
                qPrintable(QStringLiteral("%1 ends at %2 mm, \"%3\" begins at %4 mm")
                               .arg(QString::fromUtf8(rule))
                               .arg(twipsToMm(inkBottom))
                               .arg(w->text)
                               .arg(w->yMinMm())));
        }
    }

    void emptyValuesLeaveEmptyBoxesAndTheRulesInPlace()
    {
        // Customer 5 is the sparse one, so last() in each box reads its value, while first() reads
        // customer 1.
        fillWorkTable(5); // the fifth customer has empty and NULL values
        P01_CustList report;
        const PageModel m = ReportRunner::run(report);
        db().exec(BoundSql(QStringLiteral("DROP TABLE ") + kWorkTable));
        const Page &p = m.page(0);
        QCOMPARE(p.texts("txt_TelNo2").last(), QString());
        QCOMPARE(p.texts("txt_mail").last(), QString());
        QCOMPARE(p.texts("txt_fax").last(), QString());
        QCOMPARE(p.texts("txt_biko").last(), QString());
        QCOMPARE(p.texts("txt_biko").first(), QStringLiteral("備考あり"));
        // Each of these rules appears once per band, so five customers give five, empty values
        // included.
        for (const char *rule : {"Line9", "Line10", "Line11", "Line12", "Line13"})
            QCOMPARE(int(p.findAll(rule).size()), 5);
    }

    // Every value at its longest (the import's limits; remarks of several lines): each prints
    // whole inside its box, set smaller and over two lines where it needs them, clear of its
    // neighbours and the rules; the PDF holds every character.
    void widestValuesPrintWhole()
    {
        // The table starts empty, and the seven identical rows of longest values go in below.
        fillWorkTable(0);
        QString remarks;
        for (int i = 0; i < 4; ++i)
            remarks += (i ? QStringLiteral("\r\n") : QString()) + QString(50, QChar(0x5099)); // 備
        const QList<std::pair<const char *, QString>> boxes {{"txt_CustNo", QStringLiteral("999999")},
            {"txt_kubun", QStringLiteral("未顧客")}, {"txt_Shubetu", QStringLiteral("企業")},
            {"txt_CompName", QString(50, QChar(0x6F22))}, {"txt_post", QString(50, QChar(0x90E8))},
            {"txt_tanto", QString(19, QChar(0x62C5)) + QStringLiteral("様")},
            {"txt_TelNo1", QStringLiteral("0000-0000-0000-00000")},
            {"txt_TelNo2", QStringLiteral("0000-0000-0000-00000")},
            {"txt_mail", QString(88, QLatin1Char('m')) + QStringLiteral("@example.com")},
            {"txt_fax", QStringLiteral("0000-0000-0000-00000")},
            {"txt_PostNo", QStringLiteral("〒１００－０００１")},
            {"txt_Addr",
                QStringLiteral("神奈川県足柄上郡") + QString(100, QChar(0x753A))
                    + QString(100, QChar(0x30D3))},
            {"txt_biko", remarks}};
        QVariantList widest;
        for (const auto &b : boxes)
            widest << b.second;
        // Seven rows fill page 1 with six bands and put the seventh on page 2, hence two PDF
        // pages.
        for (int i = 0; i < 7; ++i)
            test::insertRow(kWorkTable, test::custListColumns(), widest);
        P01_CustList report;
        ScopedPdfPresenter shown(test::isolatedRoot() + QStringLiteral("/widest"));
        ReportServices::presenter().present(nullptr, report);
        db().exec(BoundSql(QStringLiteral("DROP TABLE ") + kWorkTable));
        const PageModel &m = shown.presenter.shown.at(0).pages;
        const QStringList findings = test::boxFindings(m);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));

        const auto pdf = test::readPdfWords(shown.presenter.shown.at(0).pdfPath);
        QCOMPARE(pdf.size(), 2);
        for (const auto &[name, value] : boxes) {
            const PageElement *e = m.page(0).find(QString::fromUtf8(name));
            QVERIFY(e);
            const QString whole = QString(value).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            QCOMPARE(e->text, whole);
            // 4.5 is the smallest size any box may be set at.
            QVERIFY2(e->textStyle.fontSize >= 4.5, name);
            // Twips divided by 20 give points, the unit textIn uses for the box area on the PDF
            // page.
            const QRectF points(QRectF(e->rect).topLeft() / 20, QRectF(e->rect).size() / 20);
            QCOMPARE(pdf[0].textIn(points), QString(whole).remove(QLatin1Char(' ')));
        }
        // Set smaller only where the value needs it; over two lines only where one is too short.
        QCOMPARE(m.page(0).find("txt_CustNo")->textStyle.fontSize, 9.0);
        QVERIFY(!m.page(0).find("txt_post")->textStyle.multiLine);
        QVERIFY(m.page(0).find("txt_Addr")->textStyle.multiLine);
        QVERIFY(m.page(0).find("txt_biko")->textStyle.multiLine);
    }

    void emptyWorkTablePrintsHeadingsOnly()
    {
        // No customers: one page with title, captions and page number 1, and no detail boxes.
        fillWorkTable(0);
        P01_CustList report;
        const PageModel m = ReportRunner::run(report);
        db().exec(BoundSql(QStringLiteral("DROP TABLE ") + kWorkTable));
        QCOMPARE(m.pageCount(), 1);
        QVERIFY(m.page(0).contains("txtReportTitle"));
        QVERIFY(m.page(0).contains("lbl_CompName"));
        QCOMPARE(m.page(0).texts("Field1"), QStringList {"1"});
        QVERIFY(!m.page(0).contains("txt_CustNo"));
    }

    void onlyAWorkTableNameIsRead_data()
    {
        // Four names that are not work tables: empty, the bare template, a work-table name
        // followed by a second statement, and a master table.
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("template") << "PRT_CustList";
        QTest::newRow("statement") << "PRT_CustList20260401090030; DROP TABLE PRT_CHAG";
        QTest::newRow("other table") << "M_Chag";
    }
    void onlyAWorkTableNameIsRead()
    {
        QFETCH(QString, name);
        globals().custPrtDB = name;
        P01_CustList report;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReportRunner::run(report));
        // PRT_CHAG must still exist, showing the appended DROP statement never ran.
        QVERIFY(!db().select(BoundSql("SELECT name FROM sqlite_master WHERE name = 'PRT_CHAG'")).isEmpty());
    }

    void missingWorkTableStopsTheRun()
    {
        // A valid work-table name whose table is gone ends in DbError, while a rejected name above
        // ends in std::runtime_error.
        globals().custPrtDB = kWorkTable; // dropped above
        P01_CustList report;
        QVERIFY_THROWS_EXCEPTION(DbError, ReportRunner::run(report));
    }

    void thousandCustomersRenderToPdf()
    {
        fillWorkTable(1000);
        ScopedPdfPresenter shown(test::isolatedRoot() + QStringLiteral("/big"));
        P01_CustList report;
        ReportServices::presenter().present(nullptr, report);
        db().exec(BoundSql(QStringLiteral("DROP TABLE ") + kWorkTable));
        const PageModel &m = shown.presenter.shown[0].pages;
        // 1 + 1000/7 = 143 pages: 6 rows on page 1, then 142 × 7 = 994 rows, a full last page.
        QCOMPARE(m.pageCount(), 1 + (1000 - 6 + 6) / 7); // 6 on the first page, then 7 each
        QCOMPARE(m.page(m.pageCount() - 1).texts("txt_CustNo").last(), QStringLiteral("001000"));
        const auto pages = test::readPdfWords(shown.presenter.shown[0].pdfPath);
        QCOMPARE(pages.size(), m.pageCount());
        QVERIFY(pages.last().find(company(1000)));
    }
};

TOLVA_TEST_MAIN(TestCustList)
#include "tst_custlist.moc"
