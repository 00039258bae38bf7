/*
 * Runs small layouts through ReportRunner::run and checks the resulting PageModel in twips: which
 * hooks fire and in what order, how records break across pages and two columns, and what changes
 * made from code, frames, growing bands and page footers do on the page. ProbeReport and
 * LabelReport serve numbered records from FetchData. Both end the data by returning without
 * touching eof, which the runner sets to true before each call. The last tests check errors raised
 * by hooks and by name lookups, and check that RowSource reads every row before the table is
 * dropped.
 */
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/DbError.h"
#include "report/ReportRunner.h"
#include "report/RowSource.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/DbBoxes.h"

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace tolva;
using namespace tolva::report;

namespace {

// A4 portrait, 1000-twip margins: 14838 twips inside. The first page takes the report
// header (1000), the page header (500) and the footer (300): 13 records of 1000; later
// pages 14.
class ProbeReport : public ReportBase
{
public:
    // rows is how many records FetchData serves before it leaves eof set. The 1000-twip margins
    // leave 11906 - 2000 = 9906 twips across, which is the printWidth and the PageHeader width the
    // test expects.
    explicit ProbeReport(int rows) : m_rows(rows)
    {
        pageSettings = {QPageSize::A4, QPageLayout::Portrait, 1000, 1000, 1000, 1000};
        printWidth = 9906;
        reportHeader.height = 1000;
        reportHeader.addLabel(QStringLiteral("lbl_Title"), {0, 0, 3000, 300}, QStringLiteral("一覧"));
        pageHeader.height = 500;
        pageHeader.backStyle = BackStyle::Opaque;
        pageHeader.backColor = vbColor(0xC0FFFF);
        pageHeader.addLabel(QStringLiteral("lbl_No"), {57, 27, 900, 226}, QStringLiteral("番号"));
        detail.height = 1000;
        detail.addText(QStringLiteral("txt_No"), {100, 100, 2000, 300}).bind(QStringLiteral("No"));
        // A full-width line at the top of each record with the default stroke;
        // settingsFromCodeShowOnThePage hides it by making it transparent.
        detail.addLine(QStringLiteral("Line_Top"), {0, 0}, {9906, 0});
        pageFooter.height = 300;
        // Field1 shows the page number and Field2 the page count; the test expects i + 1 and the
        // total on page i.
        pageFooter.addPageNumber(QStringLiteral("Field1"), {8000, 20, 1500, 200});
        pageFooter.addPageCount(QStringLiteral("Field2"), {6000, 20, 1500, 200});
    }

    // Hook names in call order, checked by hooksRunInOrderAndInitializeOnce.
    QStringList calls;
    // The eof value seen on entry to each FetchData, to prove the runner resets it to true before
    // every call.
    QList<bool> eofOnEntry;
    // Records handed out so far; the value of the next record is served + 1.
    int served = 0;

    void ActiveReport_Initialize() override { calls << QStringLiteral("Initialize"); }
    void ActiveReport_ReportStart() override
    {
        calls << QStringLiteral("ReportStart");
        // Reset here so a second run of the same object serves records from 1 again.
        served = 0;
    }
    void ActiveReport_DataInitialize() override
    {
        calls << QStringLiteral("DataInitialize");
        // Added on every run, because each run starts with an empty field list.
        fields.add(QStringLiteral("No"));
    }
    void ActiveReport_FetchData(bool &eof) override
    {
        calls << QStringLiteral("FetchData");
        eofOnEntry << eof;
        // Returning without touching eof leaves it true and ends the data, so 2 rows cost 3
        // FetchData calls.
        if (served >= m_rows)
            return;
        fields[QStringLiteral("No")].value = ++served;
        eof = false;
    }

private:
    int m_rows;
};

// Two label columns filled across then down, as on a 10-up sheet.
class LabelReport : public ReportBase
{
public:
    // The margins put the page at left 1055 and top 1202. The 9796-twip print width splits into
    // two columns of 4898. Each 2880-twip record fits (16838 - 1202) / 2880 = 5 times down the
    // page, so one page holds 10 records.
    explicit LabelReport(int rows) : m_rows(rows)
    {
        pageSettings = {QPageSize::A4, QPageLayout::Portrait, 1055, 1202, 0, 0};
        printWidth = 9796;
        reportHeader.visible = false;
        pageHeader.visible = false;
        pageFooter.visible = false;
        detail.height = 2880;
        detail.columnCount = 2;
        detail.addText(QStringLiteral("txt_No"), {170, 113, 1701, 227}).bind(QStringLiteral("No"));
    }
    void ActiveReport_DataInitialize() override
    {
        fields.add(QStringLiteral("No"));
        // Reset per run so a rerun of the same layout counts from 1.
        m_served = 0;
    }
    void ActiveReport_FetchData(bool &eof) override
    {
        if (m_served >= m_rows)
            return;
        fields[QStringLiteral("No")].value = ++m_served;
        eof = false;
    }

private:
    int m_rows;
    int m_served = 0;
};

} // namespace

class TestRunner : public QObject
{
    Q_OBJECT

private slots:
    // Initialize fires on the first run only; ReportStart, DataInitialize and the FetchData calls
    // come again on each run.
    void hooksRunInOrderAndInitializeOnce()
    {
        ProbeReport r(2);
        ReportRunner::run(r);
        QCOMPARE(r.calls,
            QStringList(
                {"Initialize", "ReportStart", "DataInitialize", "FetchData", "FetchData", "FetchData"}));
        r.calls.clear();
        ReportRunner::run(r);
        QCOMPARE(
            r.calls, QStringList({"ReportStart", "DataInitialize", "FetchData", "FetchData", "FetchData"}));
        // The list spans both runs, so the rule holds for all six calls.
        QVERIFY(!r.eofOnEntry.contains(false)); // eof is true before every call
    }

    // The counts per page follow ProbeReport's capacities of 13 on the first page and 14 after. An
    // empty report still gives one page with no records.
    void pagesBreakWithHeadersFootersAndNumbers_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("perPage");
        QTest::newRow("empty") << 0 << QList<int> {0};
        QTest::newRow("first page full") << 13 << QList<int> {13};
        QTest::newRow("one more") << 14 << QList<int> {13, 1};
        QTest::newRow("two full pages") << 27 << QList<int> {13, 14};
        QTest::newRow("three pages") << 28 << QList<int> {13, 14, 1};
    }
    void pagesBreakWithHeadersFootersAndNumbers()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, perPage);
        ProbeReport r(rows);
        const PageModel m = ReportRunner::run(r);
        QCOMPARE(m.paperTwips, QSize(11906, 16838));
        QCOMPARE(m.pageCount(), perPage.size());
        int expectedNo = 1;
        for (int i = 0; i < m.pageCount(); ++i) {
            const Page &p = m.page(i);
            QCOMPARE(p.texts("txt_No").size(), perPage[i]);
            QCOMPARE(p.contains("lbl_Title"), i == 0);
            QCOMPARE(p.texts("lbl_No"), QStringList {"番号"});
            QCOMPARE(p.texts("Field1"), QStringList {QString::number(i + 1)});
            QCOMPARE(p.texts("Field2"), QStringList {QString::number(m.pageCount())});
            // Footer at the foot of the page, page header right below the top margin/header.
            QCOMPARE(p.find("Field1")->rect.top(), 16838 - 1000 - 300 + 20);
            // Only the first page has the 1000-twip report header, so there the page header starts
            // at 1000 + 1000 = 2000. Later pages start it at the top margin.
            const int headerTop = i == 0 ? 2000 : 1000;
            QCOMPARE(p.find("lbl_No")->rect.top(), headerTop + 27);
            QCOMPARE(p.find("PageHeader")->rect, QRect(1000, headerTop, 9906, 500));
            const auto boxes = p.findAll("txt_No");
            for (int k = 0; k < int(boxes.size()); ++k) {
                QCOMPARE(boxes[size_t(k)]->text, QString::number(expectedNo++));
                // Record k starts below the 500-twip page header at k band heights plus the box's
                // 100 offset. For example, page 0 with k = 2 gives 2000 + 500 + 2000 + 100 = 4600.
                QCOMPARE(boxes[size_t(k)]->rect.top(), headerTop + 500 + k * 1000 + 100);
                // The footer starts at 16838 - 1000 - 300 = 15538; no record may reach into it.
                QVERIFY(boxes[size_t(k)]->rect.bottom() < 16838 - 1000 - 300);
            }
        }
    }

    // Eleven records fill 10 slots on page 1, left to right then down, and spill one onto page 2.
    // For example, k = 3 is column 1, row 1: x = 1055 + 4898 + 170 = 6123 and y = 1202 + 2880 +
    // 113 = 4195.
    void twoColumnsFillAcrossThenDown()
    {
        LabelReport r(11);
        const PageModel m = ReportRunner::run(r);
        QCOMPARE(m.pageCount(), 2);
        const auto first = m.page(0).findAll("txt_No");
        QCOMPARE(int(first.size()), 10);
        for (int k = 0; k < 10; ++k) {
            QCOMPARE(first[size_t(k)]->text, QString::number(k + 1));
            QCOMPARE(first[size_t(k)]->rect.topLeft(),
                QPoint(1055 + (k % 2) * 4898 + 170, 1202 + (k / 2) * 2880 + 113));
        }
        const auto second = m.page(1).findAll("txt_No");
        QCOMPARE(int(second.size()), 1);
        // The new page restarts in the first column of the first row.
        QCOMPARE(second[0]->rect.topLeft(), QPoint(1055 + 170, 1202 + 113));
    }

    void detailCanEndItsPageAfterEachRecord()
    {
        ProbeReport r(3);
        // Each record ends its page; three records give three pages, not a fourth empty one.
        r.detail.newPageAfter = true;
        const PageModel m = ReportRunner::run(r);
        QCOMPARE(m.pageCount(), 3); // no empty page after the last record
        for (int i = 0; i < 3; ++i)
            QCOMPARE(m.page(i).texts("txt_No"), QStringList {QString::number(i + 1)});
    }

    void settingsFromCodeShowOnThePage()
    {
        // The changes go to the layout object before the run, and the runner applies them when it
        // builds the page.
        ProbeReport r(1);
        Line &line = r.item<Line>("Line_Top");
        line.setLineStyle(LineStyle::Transparent);
        r.text("lbl_No").setCaption(QStringLiteral("顧客番号"));
        r.text("lbl_No").fontSize = 14;
        r.text("txt_No").setLeft(500);
        r.text("lbl_Title").visible = false;
        const PageModel m = ReportRunner::run(r);
        const Page &p = m.page(0);
        QVERIFY(!p.contains("Line_Top"));
        QVERIFY(!p.contains("lbl_Title"));
        // 1120 twips of text in a box 900 wide: cut after the last whole character that fits.
        QCOMPARE(p.find("lbl_No")->text, QStringLiteral("顧客番"));
        QCOMPARE(p.find("lbl_No")->textStyle.fontSize, 14.0);
        // setLeft is relative to the band, so the page left margin of 1000 is added.
        QCOMPARE(p.find("txt_No")->rect.left(), 1000 + 500);

        // The same layout keeps its settings between runs, so restoring the style brings the line
        // back.
        line.setLineStyle(LineStyle::Solid);
        QVERIFY(ReportRunner::run(r).page(0).contains("Line_Top"));
    }

    // Moving the frame from (1125, 100) to (1701, 200) shifts its members by (576, 100), keeping
    // their offsets. On page 0 the detail band starts at 1000 + 1000 + 500 = 2500 and x = 1000.
    void framesMoveTheirMembers()
    {
        ProbeReport r(1);
        TextBox &a = r.detail.addText(QStringLiteral("a"), {1125, 110, 3405, 300});
        Line &l = r.detail.addLine(QStringLiteral("l"), {1200, 400}, {1300, 400});
        Frame &f = r.detail.addFrame(QStringLiteral("Frm"), {1125, 100, 3450, 500}, {&a, &l});
        f.moveTo(1701, 200);
        QCOMPARE(a.rect().topLeft(), QPoint(1701, 210));
        QCOMPARE(l.line(), QLine(1776, 500, 1876, 500));
        const PageModel m = ReportRunner::run(r);
        QCOMPARE(m.page(0).find("a")->rect.topLeft(), QPoint(1000 + 1701, 2500 + 210));
        QVERIFY(!m.page(0).contains("Frm")); // a frame draws nothing itself

        // A hidden frame also hides every member handed to addFrame.
        f.visible = false;
        const PageModel hidden = ReportRunner::run(r);
        QVERIFY(!hidden.page(0).contains("a"));
        QVERIFY(!hidden.page(0).contains("l"));
    }

    void growingBandPushesTheNextRecordDown()
    {
        // Five lines of 10 pt text need about 1000 twips in a 300-twip box.
        class Tall : public ProbeReport
        {
        public:
            Tall() : ProbeReport(2)
            {
                detail.canGrow = true;
                text("txt_No").bind(QStringLiteral("Long")).multi(true);
            }
            void ActiveReport_DataInitialize() override
            {
                ProbeReport::ActiveReport_DataInitialize();
                fields.add(QStringLiteral("Long")).value = QStringLiteral("一\r\n二\r\n三\r\n四\r\n五");
            }
        } tall;
        const PageModel m = ReportRunner::run(tall);
        const auto boxes = m.page(0).findAll("txt_No");
        QCOMPARE(int(boxes.size()), 2);
        // Ten points is 200 twips, so five lines need a box of at least 1000.
        QVERIFY2(boxes[0]->rect.height() >= 5 * 200, qPrintable(QString::number(boxes[0]->rect.height())));
        // The band took the grown box's height; the next record starts below it.
        QCOMPARE(boxes[1]->rect.top() - boxes[0]->rect.top(), qMax(1000, 100 + boxes[0]->rect.height()));
        // A 1000-twip box would give 100 + 1000 = 1100, which is more than the fixed band height.
        QVERIFY(boxes[1]->rect.top() - boxes[0]->rect.top() > 1000);

        // A band that may not grow keeps its height whatever the text.
        tall.detail.canGrow = false;
        const PageModel fixed = ReportRunner::run(tall);
        const auto kept = fixed.page(0).findAll("txt_No");
        QCOMPARE(kept[1]->rect.top() - kept[0]->rect.top(), 1000);
        // The box also keeps its designed 300 twips when the band cannot grow.
        QCOMPARE(kept[0]->rect.height(), 300);
    }

    void growDownBoxStaysInsideItsBand()
    {
        // Seven lines of 10 pt in a 300-twip box of a 1000-twip band that keeps its height.
        class Block : public ProbeReport
        {
        public:
            Block() : ProbeReport(2)
            {
                // growDown lets the box take the rest of its band but not push the band itself.
                text("txt_No").bind(QStringLiteral("Long")).align(Qt::AlignLeft, Qt::AlignVCenter).growDown();
            }
            void ActiveReport_DataInitialize() override
            {
                ProbeReport::ActiveReport_DataInitialize();
                fields.add(QStringLiteral("Long")).value = body;
            }
            QString body = QStringLiteral("一\r\n二\r\n三\r\n四\r\n五\r\n六\r\n七");
        } block;
        const PageModel m = ReportRunner::run(block);
        const auto boxes = m.page(0).findAll("txt_No");
        QCOMPARE(boxes[1]->rect.top() - boxes[0]->rect.top(), 1000); // the band keeps its height
        // The box starts 100 into the 1000-twip band, so it can grow by at most 900 twips.
        QCOMPARE(boxes[0]->rect.height(), 1000 - 100); // grown down to the band's bottom
        QCOMPARE(boxes[0]->textStyle.vAlign, Qt::AlignTop); // clipped at the foot, never the top
        // Text that fits keeps the box and its alignment.
        block.body = QStringLiteral("一");
        const PageModel small = ReportRunner::run(block);
        // One line fits in 300 twips, so neither the height nor the alignment changes.
        QCOMPARE(small.page(0).find("txt_No")->rect.height(), 300);
        QCOMPARE(small.page(0).find("txt_No")->textStyle.vAlign, Qt::AlignVCenter);
    }

    void pageFooterShowsTheLastRecordOfItsPage()
    {
        // The footer is filled from the field values current when its page ends.
        ProbeReport r(3);
        r.detail.newPageAfter = true;
        r.pageFooter.addText(QStringLiteral("ft_No"), {100, 20, 1500, 200}).bind(QStringLiteral("No"));
        const PageModel m = ReportRunner::run(r);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(m.page(i).texts("ft_No"), QStringList {QString::number(i + 1)});
        // Also when the page ends because the next record no longer fits.
        ProbeReport full(20);
        full.pageFooter.addText(QStringLiteral("ft_No"), {100, 20, 1500, 200}).bind(QStringLiteral("No"));
        const PageModel f = ReportRunner::run(full);
        // With 20 records the first page ends after record 13, so the footer should repeat that
        // value.
        QCOMPARE(f.page(0).texts("ft_No"), QStringList {f.page(0).texts("txt_No").last()});
    }

    // The exception thrown after the third record leaves ReportRunner::run unchanged in type.
    void hookErrorsReachTheCaller()
    {
        class Failing : public ProbeReport
        {
        public:
            Failing() : ProbeReport(5) { }
            void ActiveReport_FetchData(bool &eof) override
            {
                ProbeReport::ActiveReport_FetchData(eof);
                if (served == 3)
                    throw DbError(QStringLiteral("no such table: PRT_X"));
            }
        } r;
        QVERIFY_THROWS_EXCEPTION(DbError, ReportRunner::run(r));
    }

    void controlsAndFieldsByName()
    {
        ProbeReport r(0);
        // An unknown name, a name of the wrong item kind and a duplicate name each throw
        // std::logic_error.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, r.text("nothing"));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, r.item<Line>("txt_No")); // wrong kind
        QVERIFY_THROWS_EXCEPTION(std::logic_error, r.detail.addText("txt_No", {}));

        Fields f;
        f.add("A").value = 1;
        // Adding an existing field keeps one entry and its value, as the names and text("A")
        // checks show.
        f.add("A");
        f.add("B");
        QCOMPARE(f.names(), QStringList({"A", "B"}));
        QCOMPARE(f.text("A"), QStringLiteral("1"));
        QCOMPARE(f.text("B"), QString()); // NULL prints empty
        // operator[] does not create fields; an unknown name throws.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, f["C"].value = 2);

        // Every run starts with an empty field list, so a reused layout adds its fields again.
        ReportRunner::run(r);
        QCOMPARE(r.fields.names(), QStringList {"No"});
        ReportRunner::run(r);
        QCOMPARE(r.fields.names(), QStringList {"No"});
    }

    void rowSourceReadsEverythingFirst()
    {
        // The database is built under the isolated test root through its own connection "mk". That
        // connection is closed and removed before the application's db() opens the same file.
        test::ScopedServices services;
        const QString path = test::isolatedRoot() + QStringLiteral("/rows.mdb");
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mk"));
            d.setDatabaseName(path);
            QVERIFY(d.open());
            QSqlQuery q(d);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE PRT_Work (No TEXT, Name TEXT)")));
            for (int i = 1; i <= 300; ++i)
                QVERIFY(q.exec(QStringLiteral("INSERT INTO PRT_Work VALUES ('%1', NULL)").arg(i)));
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("mk"));
        globals().dbPath = path;
        DBOpen();
        QVERIFY(db().isOpen());

        RowSource rows;
        rows.open(BoundSql("SELECT * FROM PRT_Work"));
        // count() is known right after open, before any row is read.
        QCOMPARE(rows.count(), 300);
        // Nothing holds the table while the rows are still being printed.
        db().exec(BoundSql("DROP TABLE PRT_Work"));
        int n = 0;
        // The drop has already run, so these 300 rows come from what open read. A NULL Name comes
        // back as an empty string.
        for (; !rows.eof(); rows.moveNext()) {
            ++n;
            QCOMPARE(rows.text("No"), QString::number(n));
            QCOMPARE(rows.text("Name"), QString());
        }
        QCOMPARE(n, 300);

        // Opening again queries the table, which no longer exists.
        QVERIFY_THROWS_EXCEPTION(DbError, rows.open(BoundSql("SELECT * FROM PRT_Work")));
        db().close();
    }
};

TOLVA_TEST_MAIN(TestRunner)
#include "tst_runner.moc"
