/*
 * Tests the staff list report P03_EmpList, which reads the permanent PRT_CHAG table filled by
 * fillStaff. The checks cover paging (eight staff on page 1, nine after), the 19 report fields
 * with no password among them, NULL values, longest values with shrinking, wrapping and a trailing
 * ellipsis, and word separation and positions in the PDF. Tests write PDFs with
 * ReportOutput::writePdf from a page model, and several clear PRT_CHAG at the end, since the
 * report leaves its rows in place.
 */
#include "ListFixture.h"

#include "fax/P03_EmpList.h"
#include "report/ReportOutput.h"
#include "report/ReportRunner.h"
#include "testsupport/PdfText.h"
#include "testsupport/ScriptedServices.h"

#include <memory>

using namespace tolva;
using namespace tolva::report;

namespace {

QString kanjiName(int i)
{
    // Three-digit padding: kanjiName(9) is "社員太郎009".
    return QStringLiteral("社員太郎%1").arg(i, 3, 10, QLatin1Char('0'));
}

// PRT_CHAG as the staff window leaves it: n staff members in list order.
void fillStaff(int n)
{
    // PRT_CHAG is a permanent table, so it is emptied, not dropped, before every fill.
    db().exec(BoundSql("DELETE FROM PRT_CHAG;"));
    Transaction t;
    for (int i = 1; i <= n; ++i) {
        // For i = 4, 8, … postal code, mobile, both mails, birthday and leaving date are NULL (a
        // default QVariant).
        const bool sparse = i % 4 == 0; // no postal code, mobile, mails, birthday, leaving date
        const QVariant none;
        // Prt_No is i and 社員番号 is 100 + i; odd i gives 男 and even i 女.
        test::insertRow(QStringLiteral("PRT_CHAG"), test::chagColumns(),
            {QString::number(i), QString::number(100 + i), QStringLiteral("ｼｬｲﾝ ﾀﾛｳ"), kanjiName(i),
                i % 2 ? QStringLiteral("男") : QStringLiteral("女"), QStringLiteral("営業部"),
                sparse ? none : QVariant(QStringLiteral("〒100-0001")), QStringLiteral("東京都"),
                QStringLiteral("千代田１－１"), QStringLiteral("03-1111-2222"),
                sparse ? none : QVariant(QStringLiteral("090-1111-2222")),
                sparse ? none : QVariant(QStringLiteral("a@example.jp")),
                sparse ? none : QVariant(QStringLiteral("m@example.jp")), QStringLiteral("03-1111-3333"),
                sparse ? none : QVariant(QStringLiteral("1980/04/01")), QStringLiteral("正社員"),
                QStringLiteral("2010/04/01"), sparse ? none : QVariant(QStringLiteral("2020/03/31")),
                QStringLiteral("備考")});
    }
    t.commit();
}

} // namespace

class TestEmpList : public QObject
{
    Q_OBJECT

    test::ScopedServices services; // fixed clock: 2026/04/01 09:30
    // Created once in initTestCase and shared by every slot.
    std::unique_ptr<test::FixtureDb> m_fx;

private slots:
    void initTestCase()
    {
        TOLVA_VERIFY_JAPANESE_FONT();
        m_fx = std::make_unique<test::FixtureDb>();
        QVERIFY(db().isOpen());
    }

    void pagesHoldEightThenNine_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("perPage");
        // Zero rows still give one page with no rows. 17 = 8 + 9, and the 18th opens a third page.
        QTest::newRow("none") << 0 << QList<int> {0};
        QTest::newRow("8") << 8 << QList<int> {8};
        QTest::newRow("17") << 17 << QList<int> {8, 9};
        QTest::newRow("18") << 18 << QList<int> {8, 9, 1};
    }
    void pagesHoldEightThenNine()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, perPage);
        fillStaff(rows);
        P03_EmpList report;
        // The tag becomes the model's documentTitle; P01_CustList, run without one, leaves it
        // empty.
        report.tag = QStringLiteral("社員一覧");
        const PageModel m = ReportRunner::run(report);
        const QStringList findings = test::boxFindings(m);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
        QCOMPARE(m.paperTwips, QSize(16838, 11906));
        QCOMPARE(m.pageCount(), perPage.size());
        QCOMPARE(m.documentTitle, QStringLiteral("社員一覧"));
        int no = 1;
        for (int i = 0; i < m.pageCount(); ++i) {
            const Page &p = m.page(i);
            const QStringList numbers = p.texts("txtPRT_CHAG_Prt_No");
            QCOMPARE(numbers.size(), perPage[i]);
            for (const QString &n : numbers)
                QCOMPARE(n, QString::number(no++));
            QCOMPARE(p.contains("txtReportTitle"), i == 0);
            QCOMPARE(p.contains("lbl_PrtDate"), i == 0);
            QCOMPARE(p.texts("Field1"), QStringList {QString::number(i + 1)});
            QVERIFY(p.contains("lblPRT_CHAG_備考"));
            for (const char *rule : {"Line2", "Line5"}) {
                QVERIFY(p.contains(rule));
                // Both rules must be present with stroke colour vbColor(0x0000FF) on every page,
                // not only page 1.
                QCOMPARE(p.find(rule)->stroke.color, vbColor(0x0000FF));
            }
            for (const PageElement *e : p.findAll("txtPRT_CHAG_備考")) // bands end above the footer
                QVERIFY(e->rect.bottom() < 11906 - 800 - 360);
        }
        QCOMPARE(m.page(0).find("lbl_date")->text, QStringLiteral("2026年4月1日"));
    }

    void noPasswordAnywhere()
    {
        fillStaff(3);
        P03_EmpList report;
        const PageModel m = ReportRunner::run(report);
        // The fields are exactly the 19 columns of chagColumns, in order.
        QCOMPARE(report.fields.names(), test::chagColumns());
        QCOMPARE(report.fields.count(), 19);
        for (const QString &f : report.fields.names())
            QVERIFY2(!f.contains(QStringLiteral("pass"), Qt::CaseInsensitive)
                    && !f.contains(QStringLiteral("パスワード")),
                qPrintable(f));
        // Beyond the field names, no element name or printed text on the page may mention a
        // password.
        for (const PageElement &e : m.page(0).elements) {
            QVERIFY2(!e.name.contains(QStringLiteral("pass"), Qt::CaseInsensitive), qPrintable(e.name));
            QVERIFY2(!e.text.contains(QStringLiteral("パスワード")), qPrintable(e.text));
        }
    }

    void emptyValuesPrintEmptyBoxes()
    {
        // Staff member 4 is sparse, so first() reads a filled value and last() the empty one.
        fillStaff(4); // the fourth has NULLs
        P03_EmpList report;
        const Page p = ReportRunner::run(report).page(0);
        for (const char *box : {"txtPRT_CHAG_郵便番号", "txtPRT_CHAG_携帯番号", "txtPRT_CHAG_Mail",
                 "txtPRT_CHAG_携帯Mail", "txtPRT_CHAG_誕生日", "txtPRT_CHAG_退社日"}) {
            const QStringList t = p.texts(box);
            QCOMPARE(t.size(), 4);
            QVERIFY2(!t.first().isEmpty(), box);
            QCOMPARE(t.last(), QString());
        }
        QCOMPARE(p.texts("txtPRT_CHAG_誕生日").first(), QStringLiteral("1980/04/01"));
        // Line6 appears once per band: four staff, four rules.
        QCOMPARE(int(p.findAll("Line6").size()), 4);
    }

    // Every value at the staff window's limits prints whole inside its box, set smaller and
    // over two lines where it needs them; the PDF holds every character. Remarks longer than
    // two lines of the smallest size hold end in "…".
    void widestValuesPrintWhole()
    {
        // Emptied directly, because only the single row of longest values below may be present.
        db().exec(BoundSql("DELETE FROM PRT_CHAG;"));
        // 300 characters, more than two lines hold even at the smallest size.
        const QString remarks = QString(300, QChar(0x5099)); // 備
        const QList<std::pair<const char *, QString>> boxes {{"Prt_No", QStringLiteral("1")},
            {"社員番号", QStringLiteral("99999999")}, {"氏名_kana", QString(50, QChar(0xFF71))}, // ｱ
            {"氏名_kanji", QString(50, QChar(0x6F22))}, {"性別", QStringLiteral("不明")},
            {"部署", QString(50, QChar(0x90E8))}, {"郵便番号", QStringLiteral("〒１００－０００１")},
            {"都道府県", QStringLiteral("神奈川県")}, {"住所", QString(100, QChar(0x753A))},
            {"電話番号", QStringLiteral("0000-0000-0000-00000")},
            {"携帯番号", QStringLiteral("0000-0000-0000-00000")},
            {"Mail", QString(38, QLatin1Char('m')) + QStringLiteral("@example.com")},
            {"携帯Mail", QString(38, QLatin1Char('w')) + QStringLiteral("@example.com")},
            {"ＦＡＸ番号", QStringLiteral("0000-0000-0000-00000")}, {"誕生日", QStringLiteral("2000/12/31")},
            {"雇用", QStringLiteral("パートタイマー")}, {"入社日", QStringLiteral("2020/12/31")},
            {"退社日", QStringLiteral("2026/12/31")}, {"備考", remarks}};
        QVariantList widest;
        for (const auto &b : boxes)
            widest << b.second;
        test::insertRow(QStringLiteral("PRT_CHAG"), test::chagColumns(), widest);
        P03_EmpList report;
        const PageModel m = ReportRunner::run(report);
        const QStringList findings = test::boxFindings(m);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
        const QString pdfPath = test::isolatedRoot() + QStringLiteral("/widest.pdf");
        ReportOutput::writePdf(m, pdfPath);
        const auto pdf = test::readPdfWords(pdfPath);
        QCOMPARE(pdf.size(), 1);
        for (const auto &[field, value] : boxes) {
            const PageElement *e = m.page(0).find(QStringLiteral("txtPRT_CHAG_") + QString::fromUtf8(field));
            QVERIFY(e);
            QVERIFY2(e->textStyle.fontSize >= 4.5, field);
            const QRectF points(QRectF(e->rect).topLeft() / 20, QRectF(e->rect).size() / 20);
            // Only the remarks are cut: the model text must end in "…" (U+2026), keep more than
            // 200 characters, and match what the PDF shows in that box.
            if (value == remarks) {
                QVERIFY2(e->text.endsWith(QChar(0x2026)) && e->text.size() > 200, qPrintable(e->text));
                QCOMPARE(pdf[0].textIn(points), e->text);
                continue;
            }
            QCOMPARE(e->text, value);
            QCOMPARE(pdf[0].textIn(points), value);
        }
        // The 50-character kanji name wraps onto two lines, while the employee number keeps its
        // size of 10.0.
        QVERIFY(m.page(0).find("txtPRT_CHAG_氏名_kanji")->textStyle.multiLine);
        QCOMPARE(m.page(0).find("txtPRT_CHAG_社員番号")->textStyle.fontSize, 10.0);
        db().exec(BoundSql("DELETE FROM PRT_CHAG;"));
    }

    // A mobile address that just fills its box, beside the FAX number: each prints in its own
    // box, and the PDF reads them as two words, not "…ne.jp03-1234-5680".
    void mobileMailBesideTheFaxNumber()
    {
        fillStaff(1);
        const QString mail = QStringLiteral("hasegawa.mobile@docomo.example.ne.jp");
        // The UPDATE has no WHERE clause, so it sets the mail and FAX of every row; fillStaff(1)
        // leaves just one.
        db().exec(BoundSql(QStringLiteral("UPDATE PRT_CHAG SET \"携帯Mail\" = ?, \"ＦＡＸ番号\" = ?"),
            {mail, QStringLiteral("03-1234-5680")}));
        P03_EmpList report;
        const PageModel m = ReportRunner::run(report);
        const QStringList findings = test::boxFindings(m);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
        const QString pdfPath = test::isolatedRoot() + QStringLiteral("/mobile.pdf");
        ReportOutput::writePdf(m, pdfPath);
        const auto pdf = test::readPdfWords(pdfPath);
        QCOMPARE(pdf.size(), 1);
        QVERIFY2(pdf[0].find(mail), qPrintable(pdf[0].allText()));
        const test::PdfWord *fax = pdf[0].find(QStringLiteral("03-1234-5680"));
        QVERIFY2(fax, qPrintable(pdf[0].allText()));
        // The mail's right edge must not pass the FAX number's left edge, so the PDF yields them
        // as two separate words.
        QVERIFY(pdf[0].find(mail)->xMax <= fax->xMin);
        db().exec(BoundSql("DELETE FROM PRT_CHAG;"));
    }

    void staffListInThePdf()
    {
        // 17 staff give two pages: 8 on the first, 9 on the second.
        fillStaff(17);
        P03_EmpList report;
        report.tag = QStringLiteral("社員一覧");
        const QString pdf = test::isolatedRoot() + QStringLiteral("/emplist.pdf");
        ReportOutput::writePdf(ReportRunner::run(report), pdf);
        const auto pages = test::readPdfWords(pdf);
        QCOMPARE(pages.size(), 2);
        // The first line of values begins below the ink of the rule at 57.
        const test::PdfWord *first = pages[0].find(kanjiName(1));
        QVERIFY2(first, qPrintable(pages[0].allText()));
        QVERIFY(test::nearMm(first->xMinMm(), twipsToMm(800 + 4819)));
        // y = 2448 = 800 margin + 645 report header + 915 page header + 88 inside the band; x =
        // 5619 = 800 + 4819.
        QVERIFY(test::nearMm(first->yMinMm(), twipsToMm(800 + 645 + 915 + 88)));
        const test::PdfWord *ninth = pages[1].find(kanjiName(9));
        QVERIFY2(ninth, qPrintable(pages[1].allText()));
        // Staff member 9 is the first on page 2, which has no report header, so it sits 645
        // higher, at 1803.
        QVERIFY(test::nearMm(ninth->yMinMm(), twipsToMm(800 + 915 + 88)));
        QVERIFY(pages[0].find(QStringLiteral("社員一覧")));
        QVERIFY(!pages[1].find(QStringLiteral("社員一覧")));
        QVERIFY(pages[1].find(QStringLiteral("氏名(漢字)")));
        QVERIFY(!pages[0].allText().contains(QStringLiteral("パスワード")));
        // The permanent table keeps its rows and is free after the run.
        QCOMPARE(db().scalar(BoundSql("SELECT count(*) FROM PRT_CHAG")).toInt(), 17);
        db().exec(BoundSql("DELETE FROM PRT_CHAG;"));
    }
};

TOLVA_TEST_MAIN(TestEmpList)
#include "tst_emplist.moc"
