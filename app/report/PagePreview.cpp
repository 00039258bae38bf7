/*
 * Lays out the source's pages on a grid of rows and columns, kGap pixels apart, and sizes the
 * scroll bars to that grid. It paints only the rows the exposed area touches, asking the source to
 * prepare that range first. Zoom, mode, fit and resize changes recompute the page size and column
 * count, then scroll back to the current page. m_current follows scrolling, except while
 * setCurrentPage moves the scroll bar itself (m_turning).
 */
#include "report/PagePreview.h"

#include "report/PageRenderer.h"
#include "report/PageSource.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace tolva::report {

namespace {
constexpr int kGap = 12; // pixels around and between pages
}

PagePreview::PagePreview(QWidget *parent) : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    // A scroll bar that came and went would change the width a fitted zoom is taken from.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With no source yet the page is 1 by 1 pixel and there are no rows, so both ranges start at
    // zero.
    updateScrollBars();
}

void PagePreview::setSource(PageSource *source)
{
    m_source = source;
    m_current = 1;
    updateScrollBars();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit previewChanged();
}

int PagePreview::pageCount() const
{
    return m_source ? m_source->pageCount() : 0;
}

QSizeF PagePreview::paperPixels(double zoom) const
{
    if (!m_source)
        return {};
    // Twips become pixels as twips × dpi × zoom / twips per inch; a twip is 1/1440 inch, so 11906
    // twips at 96 dpi and zoom 1 give about 794 pixels.
    const QSize twips = m_source->layout().paperTwips;
    return QSizeF(twips.width() * logicalDpiX() * zoom / kTwipsPerInch,
        twips.height() * logicalDpiY() * zoom / kTwipsPerInch);
}

QSize PagePreview::pagePixels() const
{
    const QSizeF s = paperPixels(m_zoom);
    // Each side is rounded and kept at least 1 pixel, so a tiny zoom or a missing source (empty
    // size) still gives a non-empty page.
    return QSize(qMax(1, qRound(s.width())), qMax(1, qRound(s.height())));
}

int PagePreview::columns() const
{
    switch (m_mode) {
    case Mode::Single:
        return 1;
    case Mode::Facing:
        return 2;
    case Mode::All:
        break;
    }
    // All mode fits as many columns as the width allows, at least one: an 800-pixel view with
    // 200-pixel pages gives (800 − 12) / 212 = 3.
    return qMax(1, (viewport()->width() - kGap) / (pagePixels().width() + kGap));
}

int PagePreview::rows() const
{
    const int n = pageCount();
    // Rounds up, so a partial last row counts: 7 pages in 2 columns make 4 rows.
    return n == 0 ? 0 : (n + columns() - 1) / columns();
}

QRect PagePreview::pageRect(int index) const
{
    const QSize page = pagePixels();
    const int cols = columns();
    const int contentWidth = cols * (page.width() + kGap) + kGap;
    // A grid narrower than the view is centred; a wider one starts at 0 and the horizontal scroll
    // bar covers the rest.
    const int left = qMax(0, (viewport()->width() - contentWidth) / 2);
    return QRect(left + kGap + (index % cols) * (page.width() + kGap), kGap + (index / cols) * (page.height() + kGap),
        page.width(), page.height());
}

void PagePreview::updateScrollBars()
{
    const QSize page = pagePixels();
    const int cols = columns();
    // With no pages the width is zero; the height still counts one gap, which stays within the
    // viewport.
    const int width = pageCount() == 0 ? 0 : cols * (page.width() + kGap) + kGap;
    const int height = rows() * (page.height() + kGap) + kGap;
    horizontalScrollBar()->setRange(0, qMax(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, qMax(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
}

void PagePreview::setZoomFactor(double zoom)
{
    // An explicit zoom ends any fit, so a later resize no longer recomputes it.
    m_fit = Fit::None;
    applyZoom(zoom);
}

void PagePreview::applyZoom(double zoom)
{
    // The page at the top stays in sight.
    const int page = currentPage();
    m_zoom = qBound(0.05, zoom, 8.0);
    updateScrollBars();
    if (page > 0)
        setCurrentPage(page);
    viewport()->update();
    emit previewChanged();
}

void PagePreview::fitToWidth()
{
    const QSizeF one = paperPixels(1.0);
    if (one.isEmpty())
        return;
    const int cols = m_mode == Mode::Facing ? 2 : 1;
    const int room = viewport()->width() - (cols + 1) * kGap;
    // The room left after the gaps, divided by the width of that many pages at zoom 1. A 820-pixel
    // view with a 794-pixel page gives 796 / 794 ≈ 1.0. qMax keeps the zoom positive when the view
    // is smaller than its gaps.
    applyZoom(qMax(1, room) / (cols * one.width()));
    m_fit = Fit::Width;
}

void PagePreview::fitInView()
{
    const QSizeF one = paperPixels(1.0);
    if (one.isEmpty())
        return;
    const int cols = m_mode == Mode::Facing ? 2 : 1;
    const double byWidth = qMax(1, viewport()->width() - (cols + 1) * kGap) / (cols * one.width());
    // The smaller of the width and height factors, so the whole page shows; the height allows one
    // gap above and one below.
    const double byHeight = qMax(1, viewport()->height() - 2 * kGap) / one.height();
    applyZoom(qMin(byWidth, byHeight));
    m_fit = Fit::Page;
}

void PagePreview::setMode(Mode mode)
{
    const int page = currentPage();
    m_mode = mode;
    // A fit is recomputed for the new mode, since Facing fits two pages across and the other modes
    // one.
    if (m_fit == Fit::Width)
        fitToWidth();
    else if (m_fit == Fit::Page)
        fitInView();
    updateScrollBars();
    if (page > 0)
        setCurrentPage(page);
    viewport()->update();
    emit previewChanged();
}

int PagePreview::currentPage() const
{
    // m_current is clamped into 1..pageCount, since the count comes from the source and may be
    // smaller.
    return pageCount() == 0 ? 0 : qBound(1, m_current, pageCount());
}

int PagePreview::pageInSight() const
{
    const int n = pageCount();
    if (n == 0)
        return 0;
    // The row that holds the middle of the view.
    const int rowHeight = pagePixels().height() + kGap;
    // Content y of the view's middle, less the top gap. With 500-pixel rows, scroll 900 and a
    // 400-pixel view: 900 + 200 − 12 = 1088, which is row 2, so the page is 2 × columns + 1.
    const int middle = verticalScrollBar()->value() + viewport()->height() / 2 - kGap;
    const int row = qBound(0, middle / rowHeight, rows() - 1);
    return qMin(n, row * columns() + 1);
}

void PagePreview::setCurrentPage(int page)
{
    const int n = pageCount();
    if (n == 0)
        return;
    m_current = qBound(1, page, n);
    const QRect r = pageRect(m_current - 1);
    // Without the flag, scrollContentsBy would replace the page just set with pageInSight's first
    // page of the middle row. That can be a later page when several rows are in sight.
    m_turning = true;
    // This puts the top of the page's row (row × row height) at the top of the view; the scroll
    // bar clamps values past its range.
    verticalScrollBar()->setValue(r.top() - kGap);
    m_turning = false;
    emit previewChanged();
}

void PagePreview::paintEvent(QPaintEvent *event)
{
    if (pageCount() == 0)
        return;
    QPainter painter(viewport());
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The exposed area in viewport coordinates, moved into content coordinates to match pageRect.
    const QRect seen = event->rect().translated(offset);
    // The pages in sight: whole rows from the first to the last one the view touches.
    const int rowHeight = pagePixels().height() + kGap;
    const int cols = columns();
    const int firstRow = qMax(0, (seen.top() - kGap) / rowHeight);
    const int lastRow = qMin(rows() - 1, seen.bottom() / rowHeight);
    const int first = firstRow * cols;
    // The last row may be partial, so last is held to the final page.
    const int last = qMin(pageCount() - 1, (lastRow + 1) * cols - 1);
    if (last < first)
        return;
    try {
        // One call covers the whole range, so a streamed source can lay out every visible page in
        // one run before page() is asked for each.
        m_source->prepare(first, last);
    } catch (const std::exception &) {
        return; // a failing layout leaves the pages blank; printing reports the failure
    }
    const double dpiX = logicalDpiX() * m_zoom;
    const double dpiY = logicalDpiY() * m_zoom;
    for (int i = first; i <= last; ++i) {
        const QRect r = pageRect(i).translated(-offset);
        if (!r.intersects(event->rect()))
            continue;
        // A black copy 3 pixels down and right, drawn first, shows as the page's shadow.
        painter.fillRect(r.translated(3, 3), Qt::black);
        painter.fillRect(r, Qt::white);
        // A page that throws while drawing stays white, and the remaining pages are still painted.
        try {
            const Page &page = m_source->page(i);
            painter.save();
            painter.setClipRect(r);
            painter.translate(r.topLeft());
            // The dpi is scaled by the zoom, so the renderer's twip-to-device scale also applies
            // the zoom.
            paintPageAtDpi(painter, page, dpiX, dpiY);
            painter.restore();
        } catch (const std::exception &) {
        }
    }
}

void PagePreview::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A fitted zoom follows the window's size.
    if (m_fit == Fit::Width)
        fitToWidth();
    else if (m_fit == Fit::Page)
        fitInView();
    updateScrollBars();
    emit previewChanged();
}

void PagePreview::scrollContentsBy(int dx, int dy)
{
    QAbstractScrollArea::scrollContentsBy(dx, dy);
    // Only a scroll the user makes changes the current page.
    if (!m_turning)
        m_current = pageInSight();
    emit previewChanged();
}

} // namespace tolva::report
