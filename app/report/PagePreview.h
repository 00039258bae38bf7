#pragma once
#include <QAbstractScrollArea>
#include <QSize>

namespace tolva::report {

class PageSource;

// The page area of the report viewer: pages side by side in rows, scrolled and zoomed. It asks
// its source only for the pages in sight and draws them as they are painted, so it holds no
// recording of the report.
class PagePreview : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class Mode { Single, Facing, All };

    explicit PagePreview(QWidget *parent = nullptr);

    // Not owned; nullptr shows nothing.
    void setSource(PageSource *source);
    int pageCount() const;

    double zoomFactor() const { return m_zoom; } // 1.0 = paper size on the screen
    void setZoomFactor(double zoom);
    // The zoom that fits the page's width (or the whole page), kept while the view is resized.
    void fitToWidth();
    void fitInView();
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }

    int currentPage() const; // 1-based, 0 when empty
    void setCurrentPage(int page);

signals:
    void previewChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF paperPixels(double zoom) const; // one page at that zoom
    QSize pagePixels() const;
    int columns() const;
    int rows() const;
    QRect pageRect(int index) const; // in content coordinates
    void updateScrollBars();
    void applyZoom(double zoom);
    int pageInSight() const;

    PageSource *m_source = nullptr;
    double m_zoom = 1.0;
    Mode m_mode = Mode::Single;
    enum class Fit { None, Width, Page };
    Fit m_fit = Fit::None;
    int m_current = 1;
    bool m_turning = false; // scrolling to a page set from outside
};

} // namespace tolva::report
