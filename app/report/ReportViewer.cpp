/*
 * Builds a widget that stacks a toolbar above a PagePreview and routes each tool to the viewer's
 * own methods, which drive the preview and then refresh the zoom box and page label. Pages come
 * from the PageSource held in m_source. setReport runs a layout into an in-memory model,
 * setStreamedReport hands the layout to a streamed source, and both go through setSource, which
 * swaps the source under the preview. The viewer reports itself busy while a source is built or
 * swapped, and printing goes through the same source after the printer is prepared from the
 * layout.
 */
#include "report/ReportViewer.h"

#include "common/AppGlobals.h"
#include "report/PagePreview.h"
#include "report/PageSource.h"
#include "report/ReportOutput.h"
#include "report/ReportRunner.h"
#include "ui/ErrorBox.h"
#include "ui/Services.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>

namespace tolva::report {

namespace {
// Kept ascending: the zoom out and zoom in tools both rely on that order.
const int kZoomSteps[] = {10, 25, 40, 50, 75, 80, 100, 125, 150, 200, 300, 400};

// The file the print dialog proposes without a printer: the document title in the user's
// documents folder, without the characters a file name cannot hold.
QString defaultPdfPath(const QString &documentTitle)
{
    QString name = documentTitle.trimmed();
    // Path separators, colon, wildcards, quote, angle brackets, pipe and control characters each
    // become an underscore, so "Q1: sales" gives "Q1_ sales".
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    // "" gives "report.pdf" and ".x" gives "report.x.pdf".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("report"));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform reports no documents folder or it does not
    // exist.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}
} // namespace

ReportViewer::ReportViewer(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ReportToolBar"));
    m_preview = new PagePreview(this);
    m_preview->setObjectName(QStringLiteral("ReportPreview"));
    layout->addWidget(m_toolBar);
    layout->addWidget(m_preview, 1);

    // Every action and separator is appended to m_tools in call order, which must follow the Tool
    // enum for tool() and showOnlyTools() to find the right one.
    auto add = [this](const QString &objectName, const QString &text, auto slot) {
        QAction *a = m_toolBar->addAction(text);
        a->setObjectName(objectName);
        a->setToolTip(text);
        connect(a, &QAction::triggered, this, slot);
        m_tools << a;
    };
    auto separator = [this] { m_tools << m_toolBar->addSeparator(); };

    add(QStringLiteral("tool_Print"), QStringLiteral("印刷"),
        [this] { guarded(window(), window()->objectName(), QStringLiteral("Print"), [this] { print(); }); });
    separator();
    add(QStringLiteral("tool_FirstPage"), QStringLiteral("先頭ページ"), [this] { setCurrentPage(1); });
    add(QStringLiteral("tool_PreviousPage"), QStringLiteral("前のページ"),
        [this] { setCurrentPage(currentPage() - 1); });
    add(QStringLiteral("tool_NextPage"), QStringLiteral("次のページ"),
        [this] { setCurrentPage(currentPage() + 1); });
    add(QStringLiteral("tool_LastPage"), QStringLiteral("最後のページ"),
        [this] { setCurrentPage(pageCount()); });
    separator();
    add(QStringLiteral("tool_SinglePage"), QStringLiteral("1ページ表示"),
        [this] { m_preview->setMode(PagePreview::Mode::Single); });
    add(QStringLiteral("tool_FacingPages"), QStringLiteral("見開き表示"),
        [this] { m_preview->setMode(PagePreview::Mode::Facing); });
    add(QStringLiteral("tool_AllPages"), QStringLiteral("全ページ表示"),
        [this] { m_preview->setMode(PagePreview::Mode::All); });
    separator();
    // Takes the largest step below the current zoom: 100 gives 80, 90 gives 80, and at or below 10
    // it stays at 10.
    add(QStringLiteral("tool_ZoomOut"), QStringLiteral("縮小"), [this] {
        const int z = zoom();
        int next = kZoomSteps[0];
        for (int s : kZoomSteps)
            if (s < z)
                next = s;
        setZoom(next);
    });
    m_zoomBox = new QComboBox(m_toolBar);
    m_zoomBox->setObjectName(QStringLiteral("cbo_Zoom"));
    m_zoomBox->setEditable(true);
    for (int s : kZoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(s));
    // Text such as "150%" or " 150 " is parsed without its percent sign; anything that is not a
    // positive number puts the current zoom back in the box.
    connect(m_zoomBox, &QComboBox::textActivated, this, [this](const QString &t) {
        QString digits = t;
        digits.remove(QLatin1Char('%'));
        bool ok = false;
        const int z = digits.trimmed().toInt(&ok);
        if (ok && z > 0)
            setZoom(z);
        else
            updateZoomBox();
    });
    QAction *zoomAction = m_toolBar->addWidget(m_zoomBox);
    zoomAction->setObjectName(QStringLiteral("tool_Zoom"));
    m_tools << zoomAction;
    // Walking down from the top, the last match is the smallest step above the zoom: 100 gives
    // 125, 130 gives 150, and at 400 or more it stays 400.
    add(QStringLiteral("tool_ZoomIn"), QStringLiteral("拡大"), [this] {
        const int z = zoom();
        int next = kZoomSteps[std::size(kZoomSteps) - 1];
        for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
            if (*it > z)
                next = *it;
        setZoom(next);
    });
    separator();
    add(QStringLiteral("tool_FitWidth"), QStringLiteral("幅に合わせる"), [this] { fitWidth(); });
    add(QStringLiteral("tool_FitPage"), QStringLiteral("ページに合わせる"), [this] { fitPage(); });
    Q_ASSERT(m_tools.size() == ToolCount);

    m_pageLabel = new QLabel(m_toolBar);
    m_pageLabel->setObjectName(QStringLiteral("lbl_Page"));
    m_pageLabel->setContentsMargins(6, 0, 0, 0); // apart from the last tool's caption
    m_toolBar->addWidget(m_pageLabel);

    connect(m_preview, &PagePreview::previewChanged, this, [this] {
        updateZoomBox();
        updatePageLabel();
    });
    setZoom(100);
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

// On a throwing run the viewer is emptied and no longer busy before the error reaches the caller.
void ReportViewer::setReport(std::shared_ptr<ReportBase> report)
{
    m_report = std::move(report);
    setBusy(true);
    try {
        PageModel pages = m_report ? ReportRunner::run(*m_report) : PageModel();
        setPages(std::move(pages));
    } catch (...) {
        setPages(PageModel());
        setBusy(false);
        throw;
    }
    setBusy(false);
}

void ReportViewer::setPages(PageModel pages)
{
    setSource(std::make_unique<ModelPages>(std::move(pages)));
}

void ReportViewer::setStreamedReport(ReportBase &report)
{
    // A streamed layout is only referenced, so report() returns null from here on.
    m_report.reset();
    // Busy is restored rather than cleared, so a caller that was already busy stays busy.
    const bool wasBusy = m_busy;
    setBusy(true);
    try {
        setSource(std::make_unique<StreamedPages>(report));
    } catch (...) {
        setPages(PageModel());
        setBusy(wasBusy);
        throw;
    }
    setBusy(wasBusy);
}

void ReportViewer::setSource(std::unique_ptr<PageSource> source)
{
    const bool wasBusy = m_busy;
    setBusy(true);
    // Detached first: assigning m_source destroys the old source while the preview may still point
    // at it.
    m_preview->setSource(nullptr);
    m_source = std::move(source);
    m_preview->setSource(m_source.get());
    updatePageLabel();
    setBusy(wasBusy);
    emit pagesChanged();
}

const PageModel &ReportViewer::pages() const
{
    // Without a source a static empty model keeps the returned reference valid.
    static const PageModel none;
    return m_source ? m_source->layout() : none;
}

int ReportViewer::pageCount() const
{
    return m_source ? m_source->pageCount() : 0;
}

int ReportViewer::zoom() const
{
    return qRound(m_preview->zoomFactor() * 100);
}

void ReportViewer::setZoom(int percent)
{
    // Clamped to 5..800 percent: 1000 gives a factor of 8.0, 0 gives 0.05.
    m_preview->setZoomFactor(qBound(5, percent, 800) / 100.0);
    updateZoomBox();
}

void ReportViewer::fitWidth()
{
    m_preview->fitToWidth();
    updateZoomBox();
}

void ReportViewer::fitPage()
{
    m_preview->fitInView();
    updateZoomBox();
}

int ReportViewer::currentPage() const
{
    return m_preview->currentPage();
}

void ReportViewer::setCurrentPage(int page)
{
    // With no pages the bounds below would be 1..0; otherwise the page is clamped, so Next on the
    // last page stays there.
    if (pageCount() == 0)
        return;
    m_preview->setCurrentPage(qBound(1, page, pageCount()));
    updatePageLabel();
}

QAction *ReportViewer::tool(int index) const
{
    // An index out of range gives null, which setToolVisible ignores.
    return index >= 0 && index < m_tools.size() ? m_tools.at(index) : nullptr;
}

void ReportViewer::setToolVisible(int index, bool visible)
{
    if (QAction *a = tool(index))
        a->setVisible(visible);
}

void ReportViewer::showOnlyTools(std::initializer_list<int> indexes)
{
    for (int i = 0; i < m_tools.size(); ++i)
        m_tools.at(i)->setVisible(std::find(indexes.begin(), indexes.end(), i) != indexes.end());
    // The page label is not in m_tools, so it is hidden on its own.
    m_pageLabel->setVisible(false);
}

void ReportViewer::updateZoomBox()
{
    const QString text = QStringLiteral("%1%").arg(zoom());
    if (m_zoomBox->currentText() != text)
        m_zoomBox->setEditText(text);
}

void ReportViewer::updatePageLabel()
{
    // Empty without pages, else e.g. " 3 / 12 ".
    m_pageLabel->setText(
        pageCount() == 0 ? QString() : QStringLiteral(" %1 / %2 ").arg(currentPage()).arg(pageCount()));
}

void ReportViewer::print()
{
    if (pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    ReportOutput::preparePrinter(printer, pages());
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // A PDF file is always a destination here: without a printer the dialog opens on it.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(defaultPdfPath(pages().documentTitle));
    }
    QPrintDialog dialog(&printer, this);
    // The user can enter only pages of this run.
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only an explicit page range passes numbers; any other choice passes 0, 0, which printTo
    // takes as all pages.
    const bool range = printer.printRange() == QPrinter::PageRange;
    printTo(printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
}

void ReportViewer::printTo(QPrinter &printer, int fromPage, int toPage)
{
    // A viewer without a source counts 0 pages, so m_source is never null below.
    if (pageCount() == 0)
        return;
    // Prepared again because printTo can also be called directly with a printer set up elsewhere.
    ReportOutput::preparePrinter(printer, pages());
    m_source->print(printer, fromPage, toPage);
}

} // namespace tolva::report
