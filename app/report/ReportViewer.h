#pragma once
#include "report/PageModel.h"
#include "report/ReportBase.h"

#include <QPrinter>
#include <QWidget>
#include <initializer_list>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;

namespace tolva::report {

class PagePreview;
class PageSource;

// The report viewer: shows the pages of a run with a toolbar of view tools. Embedded in a
// window it previews a layout (setReport runs it); the layout's own window uses it too.
class ReportViewer : public QWidget
{
    Q_OBJECT
public:
    // Toolbar tools by index; a window may cut the toolbar down to some of them.
    enum Tool {
        ToolPrint = 0,
        ToolSeparator1 = 1,
        ToolFirstPage = 2,
        ToolPreviousPage = 3,
        ToolNextPage = 4,
        ToolLastPage = 5,
        ToolSeparator2 = 6,
        ToolSinglePage = 7,
        ToolFacingPages = 8,
        ToolAllPages = 9,
        ToolSeparator3 = 10,
        ToolZoomOut = 11,
        ToolZoom = 12,
        ToolZoomIn = 13,
        ToolSeparator4 = 14,
        ToolFitWidth = 15,
        ToolFitPage = 16,
        ToolCount = 17
    };

    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    // The report source: runs the layout (busy meanwhile) and shows its pages. A failing run
    // throws its error to the caller and leaves the viewer empty.
    void setReport(std::shared_ptr<ReportBase> report);
    ReportBase *report() const { return m_report.get(); }
    // Shows pages laid out elsewhere.
    void setPages(PageModel pages);
    // Shows a long report: counts its pages, then lays out only the pages in sight and prints
    // page by page (the layout must outlive the viewer's use of it). Throws what the run throws.
    void setStreamedReport(ReportBase &report);
    // Paper, orientation and title; the pages of setReport and setPages (a streamed report
    // keeps none).
    const PageModel &pages() const;

    bool busy() const { return m_busy; }

    int zoom() const; // percent
    void setZoom(int percent);
    void fitWidth();
    void fitPage();

    int currentPage() const; // 1-based, 0 when empty
    int pageCount() const;
    void setCurrentPage(int page);

    QAction *tool(int index) const;
    void setToolVisible(int index, bool visible);
    // Hides every tool not listed (separators included).
    void showOnlyTools(std::initializer_list<int> indexes);
    QToolBar *toolBar() const { return m_toolBar; }
    PagePreview *previewWidget() const { return m_preview; }

    // Asks for a printer and prints the chosen pages. Without a printer the dialog offers the
    // PDF file output, on a file named after the document in the documents folder.
    void print();
    // Prints pages fromPage..toPage (1-based, 0 = all) on that printer, page by page, as the
    // print tool does once its dialog is accepted.
    void printTo(QPrinter &printer, int fromPage = 0, int toPage = 0);

signals:
    void busyChanged(bool busy);
    void pagesChanged();

private:
    void updateZoomBox();
    void updatePageLabel();
    void setBusy(bool busy);

    void setSource(std::unique_ptr<PageSource> source);

    std::shared_ptr<ReportBase> m_report;
    std::unique_ptr<PageSource> m_source;
    bool m_busy = false;
    QToolBar *m_toolBar = nullptr;
    PagePreview *m_preview = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLabel *m_pageLabel = nullptr;
    QList<QAction *> m_tools;
};

} // namespace tolva::report
