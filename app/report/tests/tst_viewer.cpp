/*
 * Drives the preview and printing parts with PagesReport, which gives one postcard page per
 * record. The tests cover ReportViewer's busy signal, zoom steps, tool visibility and the empty
 * state after a failed run. ReportWindow is checked for navigation, for fitting the whole page to
 * the view, and for streamed pages that are laid out only when shown or printed. Printing goes to
 * PDF files read back with readPdfWords, once through Qt's dialog when no printer exists. A
 * ScopedPdfPresenter stands in for the service presenter and restores it when it goes out of
 * scope.
 */
#include "common/DbError.h"
#include "report/PagePreview.h"
#include "report/PageSource.h"
#include "report/ReportPresenter.h"
#include "report/ReportRunner.h"
#include "report/ReportViewer.h"
#include "report/ReportWindow.h"
#include "testsupport/PdfText.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <memory>

using namespace tolva;
using namespace tolva::report;

namespace {

// n records of one line each, one record per page.
class PagesReport : public ReportBase
{
public:
    // fail makes DataInitialize throw after counting the run; counted adds a footer with the page
    // count.
    explicit PagesReport(int n, bool fail = false, bool counted = false) : m_n(n), m_fail(fail)
    {
        pageSettings = {QPageSize::Postcard, QPageLayout::Portrait, 0, 0, 0, 0};
        printWidth = 5600;
        caption = QStringLiteral("はがき");
        detail.height = 7695;
        // Every record ends its page, so n records give n pages.
        detail.newPageAfter = true;
        detail.addText(QStringLiteral("txt_No"), {1000, 1000, 2000, 300}).bind(QStringLiteral("No"));
        if (counted) {
            pageFooter.height = 400;
            pageFooter.addPageCount(QStringLiteral("txt_Count"), {1000, 0, 2000, 300});
        }
    }
    // Counts DataInitialize calls, so a test can see how many times the report was run.
    int runs = 0;
    void ActiveReport_DataInitialize() override
    {
        // Taken from tag on each run; the presenter test checks it arrives as the document title.
        documentTitle = tag;
        fields.add(QStringLiteral("No"));
        m_i = 0;
        ++runs;
        // Thrown after runs is incremented, so even a failed run is counted.
        if (m_fail)
            throw DbError(QStringLiteral("no such table: PRT_DM_Y20260401093000"));
    }
    void ActiveReport_FetchData(bool &eof) override
    {
        if (m_i >= m_n)
            return;
        fields[QStringLiteral("No")].value = ++m_i;
        eof = false;
    }

private:
    int m_n;
    bool m_fail;
    int m_i = 0;
};

} // namespace

class TestViewer : public QObject
{
    Q_OBJECT

private slots:
    // setReport runs the report before it returns, emitting busy true then false. Pages are
    // numbered from 1 for currentPage.
    void embeddedViewerRunsTheReportWhileBusy()
    {
        ReportViewer viewer;
        QSignalSpy busy(&viewer, &ReportViewer::busyChanged);
        viewer.setReport(std::make_shared<PagesReport>(3));
        QCOMPARE(busy.size(), 2);
        QCOMPARE(busy.at(0).at(0).toBool(), true);
        QCOMPARE(busy.at(1).at(0).toBool(), false);
        QVERIFY(!viewer.busy());
        QCOMPARE(viewer.pageCount(), 3);
        QCOMPARE(viewer.pages().page(2).texts("txt_No"), QStringList {"3"});
        QCOMPARE(viewer.currentPage(), 1);

        viewer.setZoom(40);
        QCOMPARE(viewer.zoom(), 40);
        viewer.setZoom(80);
        QCOMPARE(viewer.zoom(), 80);
        // From 80 the zoom-in tool steps to 100, and zoom-out from 100 returns to 80.
        viewer.tool(ReportViewer::ToolZoomIn)->trigger();
        QCOMPARE(viewer.zoom(), 100);
        viewer.tool(ReportViewer::ToolZoomOut)->trigger();
        QCOMPARE(viewer.zoom(), 80);
    }

    void toolbarCutToTheNamedTools()
    {
        ReportViewer viewer;
        // Indexes 11 to 13 are the zoom tools, as the object name checks below show.
        viewer.showOnlyTools({11, 12, 13});
        QCOMPARE(viewer.tool(ReportViewer::ToolZoomOut)->objectName(), QStringLiteral("tool_ZoomOut"));
        QCOMPARE(viewer.tool(ReportViewer::ToolZoom)->objectName(), QStringLiteral("tool_Zoom"));
        QCOMPARE(viewer.tool(ReportViewer::ToolZoomIn)->objectName(), QStringLiteral("tool_ZoomIn"));
        for (int i = 0; i < ReportViewer::ToolCount; ++i)
            QCOMPARE(viewer.tool(i)->isVisible(), i >= 11 && i <= 13);
        // tool returns null for index 20, so no action exists to hide.
        viewer.setToolVisible(20, false); // indexes the viewer does not have are ignored
        QVERIFY(!viewer.tool(20));
    }

    void failingRunLeavesTheViewerEmptyAndIdle()
    {
        ReportViewer viewer;
        viewer.setReport(std::make_shared<PagesReport>(2));
        // The failed second run clears the pages of the first rather than keeping them.
        QVERIFY_THROWS_EXCEPTION(DbError, viewer.setReport(std::make_shared<PagesReport>(2, true)));
        QVERIFY(!viewer.busy());
        QCOMPARE(viewer.pageCount(), 0);
    }

    void reportWindowNavigatesAndZooms()
    {
        PagesReport r(4);
        ReportWindow w(ReportRunner::run(r), r.caption);
        QCOMPARE(w.windowTitle(), QStringLiteral("はがき"));
        ReportViewer *v = w.viewer();
        QCOMPARE(v->pageCount(), 4);
        w.findChild<QAction *>("tool_NextPage")->trigger();
        // Next from page 1 goes to 2; Next on the last page stays there, and Previous on the first
        // stays on 1.
        QCOMPARE(v->currentPage(), 2);
        w.findChild<QAction *>("tool_LastPage")->trigger();
        QCOMPARE(v->currentPage(), 4);
        w.findChild<QAction *>("tool_NextPage")->trigger();
        QCOMPARE(v->currentPage(), 4);
        w.findChild<QAction *>("tool_FirstPage")->trigger();
        w.findChild<QAction *>("tool_PreviousPage")->trigger();
        QCOMPARE(v->currentPage(), 1);
        v->setZoom(150);
        QCOMPARE(v->zoom(), 150);
        QVERIFY(w.findChild<QAction *>("tool_Print")->isVisible());
    }

    // The layout's own window opens with the whole first page in view, a small card as an A4
    // sheet across, and keeps it so while the window is resized.
    void reportWindowOpensOnTheWholePage_data()
    {
        QTest::addColumn<int>("paper"); // 0 postcard, 1 postcard streamed, 2 A4 landscape
        QTest::newRow("postcard") << 0;
        QTest::newRow("postcard, streamed") << 1;
        QTest::newRow("A4 landscape") << 2;
    }
    void reportWindowOpensOnTheWholePage()
    {
        QFETCH(int, paper);
        PagesReport r(1);
        std::unique_ptr<ReportWindow> w;
        // Case 1 builds the window from the report itself, which streams pages. The other cases
        // pass a finished PageModel, and case 2 relabels it as A4 landscape.
        if (paper == 1) {
            w = std::make_unique<ReportWindow>(r);
        } else {
            PageModel m = ReportRunner::run(r);
            if (paper == 2) {
                m.paper = QPageSize::A4;
                m.orientation = QPageLayout::Landscape;
                m.paperTwips = QSize(16838, 11906);
            }
            w = std::make_unique<ReportWindow>(std::move(m), r.caption);
        }
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        PagePreview *preview = w->viewer()->previewWidget();
        // Page pixels are twips × dpi × zoom factor / 1440; for example, 1440 twips at 96 dpi and
        // a factor of 1 give 96 px.
        auto check = [&](const char *when) {
            const QSize view = preview->viewport()->size();
            const QSize twips = w->viewer()->pages().paperTwips;
            const double z = preview->zoomFactor();
            const QSizeF page(twips.width() * preview->logicalDpiX() * z / 1440.0,
                twips.height() * preview->logicalDpiY() * z / 1440.0);
            const QString state = QStringLiteral("%1: page %2×%3 px at %4 %, view %5×%6")
                                      .arg(QLatin1String(when))
                                      .arg(page.width())
                                      .arg(page.height())
                                      .arg(w->viewer()->zoom())
                                      .arg(view.width())
                                      .arg(view.height());
            QVERIFY2(page.width() <= view.width() && page.height() <= view.height(), qPrintable(state));
            // Fitted, not merely small: the page fills the view in one direction.
            QVERIFY2(page.width() >= view.width() * 0.9 || page.height() >= view.height() * 0.9,
                qPrintable(state));
            QCOMPARE(preview->verticalScrollBar()->maximum(), 0);
        };
        check("opened");
        // A failed QVERIFY2 inside check only leaves the lambda, so the test stops here itself.
        if (QTest::currentTestFailed())
            return;
        // A wider, shorter window must still fit the whole page.
        w->resize(w->width() * 3 / 2, w->height() / 2);
        QApplication::processEvents();
        check("resized");
    }

    // A long report's window lays its pages out where they are shown and prints page by page.
    void streamedWindowShowsAndPrintsEveryPage()
    {
        PagesReport r(30, false, true);
        // A full run serves as the reference for each streamed page.
        const PageModel all = ReportRunner::run(r);
        {
            StreamedPages pages(r);
            QCOMPARE(pages.pageCount(), 30);
            // Pages are asked for out of order; each one is laid out on request, and the count
            // footer shows 30 on every page.
            for (int i : {29, 0, 14, 15}) {
                QCOMPARE(pages.page(i).number, i + 1);
                QCOMPARE(pages.page(i).texts("txt_No"), all.page(i).texts("txt_No"));
                QCOMPARE(pages.page(i).texts("txt_Count"), QStringList {"30"});
            }
        }

        r.runs = 0;
        ReportWindow w(r);
        ReportViewer *v = w.viewer();
        // The one run only counts the pages, so the pages list stays empty.
        QCOMPARE(r.runs, 1); // counted, nothing laid out
        QCOMPARE(v->pageCount(), 30);
        QVERIFY(v->pages().pages.empty());
        w.show();
        QApplication::processEvents();
        const int fitted = v->zoom(); // the whole page fills the view, and follows it
        w.resize(w.width() / 2, w.height() / 2);
        QApplication::processEvents();
        // Halving the window must shrink the fitted zoom with it.
        QVERIFY2(v->zoom() < fitted * 0.7, qPrintable(QStringLiteral("%1 %2").arg(fitted).arg(v->zoom())));
        v->setCurrentPage(30);
        QCOMPARE(v->currentPage(), 30);
        const int runs = r.runs;
        // Painting the shown page lays it out, which costs one more run.
        QVERIFY(!w.grab().isNull());
        QCOMPARE(r.runs, runs + 1); // the pages in sight, in one run

        const QString pdf = test::isolatedRoot() + QStringLiteral("/streamed.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The range is 1-based and inclusive: pages 3 and 4, whose counts also show 30.
        v->printTo(printer, 3, 4);
        QList<test::PdfPage> printed = test::readPdfWords(pdf);
        QCOMPARE(printed.size(), 2);
        QVERIFY(printed.at(0).find("3") && printed.at(1).find("4"));
        QVERIFY(printed.at(1).find("30"));
        QFile::remove(pdf);
        QPrinter whole(QPrinter::HighResolution);
        whole.setOutputFormat(QPrinter::PdfFormat);
        whole.setOutputFileName(pdf);
        v->printTo(whole);
        printed = test::readPdfWords(pdf);
        QCOMPARE(printed.size(), 30);
        QVERIFY(printed.at(29).find("30"));
    }

    // With no printer installed the print step opens Qt's print dialog on the PDF file output,
    // and accepting it writes the pages to that file.
    void printWithoutAPrinterOffersThePdfFile()
    {
        // The dialog path under test applies only when no printer is installed.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has a printer");
        test::ScopedServices services;
        PagesReport r(2);
        // The slash in the tag comes back as an underscore in the offered file name.
        r.tag = QStringLiteral("ＤＭはがき出力 -案内/1-");
        ReportWindow w(ReportRunner::run(r), r.caption);
        const QString target = test::isolatedRoot() + QStringLiteral("/printed.pdf");
        QString offeredFile;
        int offeredFormat = -1;
        bool answered = false;
        QTimer poll;
        // trigger blocks in the dialog's event loop, so a timer polling every 20 ms answers it;
        // answered keeps it to one answer.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog || answered)
                return;
            answered = true;
            offeredFormat = int(dialog->printer()->outputFormat());
            offeredFile = dialog->printer()->outputFileName();
            // The user names another file in the dialog's file box.
            auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
            if (!box) {
                dialog->reject(); // never print into the user's own documents folder
                return;
            }
            box->setText(target);
            dialog->accept();
        });
        poll.start(20);
        w.findChild<QAction *>("tool_Print")->trigger();
        poll.stop();
        QVERIFY(answered);
        // Printing through the dialog must not also show a message.
        QVERIFY(services.messages.shown.isEmpty());
        QCOMPARE(offeredFormat, int(QPrinter::PdfFormat));
        QVERIFY2(
            offeredFile.endsWith(QStringLiteral("/ＤＭはがき出力 -案内_1-.pdf")), qPrintable(offeredFile));
        const QList<test::PdfPage> pages = test::readPdfWords(target);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages.at(1).find(QStringLiteral("2")));
    }

    void presenterWritesAPdfInTests()
    {
        ReportPresenter *production = &ReportServices::presenter();
        {
            // Within this scope ReportServices::presenter() is the PDF presenter; it records each
            // presented report and writes a PDF.
            ScopedPdfPresenter scoped(test::isolatedRoot() + QStringLiteral("/shown"));
            PagesReport r(2);
            r.tag = QStringLiteral("ＤＭはがき出力 -案内-");
            ReportServices::presenter().present(nullptr, r);
            QCOMPARE(scoped.presenter.shown.size(), 1);
            const auto &s = scoped.presenter.shown.first();
            QCOMPARE(s.caption, QStringLiteral("はがき"));
            QCOMPARE(s.documentTitle, QStringLiteral("ＤＭはがき出力 -案内-"));
            QCOMPARE(s.pages.pageCount(), 2);
            QVERIFY(QFile::exists(s.pdfPath));

            PagesReport failing(1, true);
            // A run that throws adds nothing to shown.
            QVERIFY_THROWS_EXCEPTION(DbError, ReportServices::presenter().present(nullptr, failing));
            QCOMPARE(scoped.presenter.shown.size(), 1);
        }
        QCOMPARE(&ReportServices::presenter(), production);
    }
};

TOLVA_TEST_MAIN(TestViewer)
#include "tst_viewer.moc"
