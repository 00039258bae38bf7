#include "report/ReportRunner.h"

#include "common/ListText.h"
#include "report/PageRenderer.h"
#include "report/ReportFonts.h"
#include "report/TextLines.h"

#include <QFontMetricsF>

namespace tolva::report {

namespace {

class Layouter
{
public:
    // pageCount: the total printed by page-count boxes; 0 leaves them to the caller.
    Layouter(ReportBase &r, PageSink &sink, int pageCount) : m_report(r), m_sink(sink), m_pageTotal(pageCount)
    {
        m_layout.paper = r.pageSettings.paper;
        m_layout.orientation = r.pageSettings.orientation;
        m_layout.paperTwips = r.pageSettings.paperTwips();
        m_left = r.pageSettings.leftMargin;
        m_bottom = m_layout.paperTwips.height() - r.pageSettings.bottomMargin;
    }

    void detailRecord()
    {
        Band &d = m_report.detail;
        if (!d.visible)
            return;
        if (m_pendingBreak) {
            endPage();
            m_pendingBreak = false;
        }
        ensurePage();
        const int columns = qMax(1, d.columnCount);
        const int colWidth = (m_report.printWidth - (columns - 1) * d.columnSpacing) / columns;
        const int h = bandHeight(d, colWidth);
        if (m_column == 0 && m_y + h > contentBottom() && m_y > m_pageTop) {
            endPage();
            ensurePage();
        }
        const int x = m_left + m_column * (colWidth + d.columnSpacing);
        place(d, x, m_y, columns > 1 ? colWidth : m_report.printWidth, h);
        m_rowHeight = qMax(m_rowHeight, h);
        if (++m_column >= columns) {
            m_column = 0;
            m_y += m_rowHeight;
            m_rowHeight = 0;
        }
        m_placedFields = m_report.fields;
        if (d.newPageAfter)
            m_pendingBreak = true;
    }

    // Ends a run whose sink has all it needs; returns the pages laid out so far.
    int stop()
    {
        if (m_begun)
            m_sink.end();
        return m_pageCount;
    }
    // True when the run has handed every page its sink needs.
    bool enough() const { return m_sink.enough(); }

    // Returns the page count.
    int finish()
    {
        closeColumnRow();
        Band &rf = m_report.reportFooter;
        if (rf.visible && rf.height > 0) {
            if (m_pendingBreak)
                endPage();
            ensurePage();
            const int h = bandHeight(rf, m_report.printWidth);
            if (m_y + h > contentBottom() && m_y > m_pageTop) {
                endPage();
                ensurePage();
            }
            place(rf, m_left, m_y, m_report.printWidth, h);
            m_y += h;
        }
        ensurePage(); // a run without records still prints its headers and footer
        endPage();
        if (m_begun)
            m_sink.end();
        return m_pageCount;
    }

private:
    int footerHeight() const
    {
        const Band &f = m_report.pageFooter;
        return f.visible ? f.height : 0;
    }
    int contentBottom() const { return m_bottom - footerHeight(); }

    void closeColumnRow()
    {
        if (m_column != 0) {
            m_column = 0;
            m_y += m_rowHeight;
            m_rowHeight = 0;
        }
    }

    void ensurePage()
    {
        if (m_open)
            return;
        m_page = Page();
        m_page.number = ++m_pageCount;
        m_wanted = m_sink.wants(m_page.number);
        m_open = true;
        m_y = m_report.pageSettings.topMargin;
        if (m_pageCount == 1 && m_report.reportHeader.visible) {
            const int h = bandHeight(m_report.reportHeader, m_report.printWidth);
            place(m_report.reportHeader, m_left, m_y, m_report.printWidth, h);
            m_y += h;
        }
        if (m_report.pageHeader.visible) {
            const int h = bandHeight(m_report.pageHeader, m_report.printWidth);
            place(m_report.pageHeader, m_left, m_y, m_report.printWidth, h);
            m_y += h;
        }
        m_pageTop = m_y;
        m_column = 0;
        m_rowHeight = 0;
    }

    void endPage()
    {
        if (!m_open)
            return;
        const Band &f = m_report.pageFooter;
        if (f.visible) {
            // The footer shows the last record placed on the page: by the time a page ends,
            // the next record may already be in the fields.
            m_footerFields = &m_placedFields;
            place(f, m_left, m_bottom - f.height, m_report.printWidth, f.height);
            m_footerFields = nullptr;
        }
        m_open = false;
        hand();
    }

    void hand()
    {
        for (PageElement &e : m_page.elements) {
            if (e.content == TextBox::Content::PageNumber)
                e.text = QString::number(m_page.number);
            else if (e.content == TextBox::Content::PageCount && m_pageTotal > 0)
                e.text = QString::number(m_pageTotal);
        }
        if (!m_begun) {
            m_layout.documentTitle = m_report.documentTitle;
            m_sink.begin(m_layout);
            m_begun = true;
        }
        if (m_wanted)
            m_sink.page(m_page);
        m_page = Page();
    }

    // The band's height for the current values: its own height, or more when it may grow
    // and a growing text box needs more.
    int bandHeight(const Band &band, int width) const
    {
        int h = band.height;
        if (!band.canGrow)
            return h;
        for (const auto &item : band.items()) {
            const auto *t = dynamic_cast<const TextBox *>(item.get());
            if (!t || !t->canGrow || !effectivelyVisible(*t))
                continue;
            h = qMax(h, t->top() + neededHeight(*t, t->rect(), textOf(*t)));
        }
        (void)width;
        return h;
    }

    static int neededHeight(const TextStyle &style, QRect box, const QString &text)
    {
        double h = 0;
        for (const TextLine &l : layoutText(style, QRectF(0, 0, box.width(), box.height()), text))
            h += l.height;
        return qMax(box.height(), int(std::ceil(h)));
    }

    // A box that grows inside its band: as tall as its text needs, at most down to the band's
    // bottom. Text taller than the box starts at the box's top, so clipping takes the last
    // lines, never the first.
    static void growInBand(PageElement &e, int bandTop, int bandHeight)
    {
        const int needed = neededHeight(e.textStyle, e.rect, e.text);
        if (needed <= e.rect.height())
            return;
        e.rect.setHeight(qMax(e.rect.height(), qMin(needed, bandTop + bandHeight - e.rect.top())));
        e.textStyle.vAlign = Qt::AlignTop;
    }

    // A box that may set its text smaller: the largest size, in half points from its own,
    // at which the text prints whole in the room it has (down to its band's bottom for a box
    // that grows in its band). A box of one line that may wrap (`wrapSmaller`) takes a value of
    // several lines as one line, and at a size where one line is too short it wraps the value
    // where its height holds more lines, so a long value prints whole at the largest size.
    static void shrinkToFit(PageElement &e, int bandTop, int bandHeight)
    {
        const TextStyle &s = e.textStyle;
        if (s.minFontSize <= 0 || e.text.isEmpty())
            return;
        QRectF room(e.rect);
        if (s.growsInBand)
            room.setBottom(qMax<double>(e.rect.bottom() + 1, bandTop + bandHeight));
        TextStyle trial = s;
        trial.designFontSize = s.fontSize;
        if (s.growsInBand)
            trial.vAlign = Qt::AlignTop;
        if (fitsWhole(trial, room, e.text))
            return;
        const bool oneLine = s.wrapSmaller && !s.multiLine && !s.growsInBand;
        if (oneLine)
            e.text = oneLineText(e.text);
        TextStyle wrapped = trial;
        wrapped.multiLine = true;
        bool wrap = false;
        for (;;) {
            if (fitsWhole(trial, room, e.text))
                break;
            wrapped.fontSize = trial.fontSize;
            if (oneLine && fitsWhole(wrapped, room, e.text)) {
                wrap = true;
                break;
            }
            if (trial.fontSize - 0.5 < s.minFontSize - 1e-9) {
                // Whole at no size: the lines the box has room for show the most of it.
                wrap = oneLine && layoutText(wrapped, room, e.text).size() > 1
                    && fitsWhole(wrapped, room, fitText(wrapped, room, e.text));
                break;
            }
            trial.fontSize -= 0.5;
        }
        if (trial.fontSize < s.fontSize)
            e.textStyle.designFontSize = s.fontSize;
        e.textStyle.fontSize = trial.fontSize;
        e.textStyle.multiLine = s.multiLine || wrap;
    }

    QString textOf(const TextBox &t) const
    {
        if (t.content == TextBox::Content::Field)
            return (m_footerFields ? *m_footerFields : m_report.fields).text(t.dataField);
        return t.text;
    }

    void place(const Band &band, int x0, int y0, int width, int height)
    {
        if (!m_wanted)
            return; // a dropped page: only the position counts
        Page &page = m_page;
        if (band.backStyle == BackStyle::Opaque && height > 0) {
            PageElement fill;
            fill.kind = PageElement::Kind::Fill;
            fill.name = band.name();
            fill.band = band.name();
            fill.bandRect = QRect(x0, y0, width, height);
            fill.rect = QRect(x0, y0, width, height);
            fill.shapeStyle.backStyle = BackStyle::Opaque;
            fill.shapeStyle.backColor = band.backColor;
            fill.shapeStyle.outline = Stroke::none();
            page.elements.push_back(fill);
        }
        for (const auto &item : band.items()) {
            if (!effectivelyVisible(*item))
                continue;
            PageElement e;
            e.name = item->name();
            e.band = band.name();
            e.bandRect = QRect(x0, y0, width, height);
            switch (item->kind()) {
            case Item::Kind::Text: {
                const auto &t = static_cast<const TextBox &>(*item);
                e.kind = PageElement::Kind::Text;
                e.rect = t.rect().translated(x0, y0);
                e.text = textOf(t);
                e.value = e.text;
                e.textStyle = t;
                e.content = t.content;
                if (t.canGrow && band.canGrow)
                    e.rect.setHeight(neededHeight(t, t.rect(), e.text));
                shrinkToFit(e, y0, height);
                if (t.growsInBand)
                    growInBand(e, y0, height);
                // No glyph is cut by the box's edge: what does not fit is left off whole.
                // A value that does not fit (at its smallest size, where it may be set smaller)
                // ends in "…", so a reader sees that it goes on.
                if (t.content == TextBox::Content::Field || t.minFontSize > 0)
                    e.text = fitTextMarked(e.textStyle, e.rect, e.text);
                else if (t.content == TextBox::Content::Static)
                    e.text = fitText(e.textStyle, e.rect, e.text);
                break;
            }
            case Item::Kind::Line: {
                const auto &l = static_cast<const Line &>(*item);
                if (!l.stroke.drawn())
                    continue;
                e.kind = PageElement::Kind::Line;
                e.line = l.line().translated(x0, y0);
                e.stroke = l.stroke;
                break;
            }
            case Item::Kind::Shape: {
                const auto &s = static_cast<const Shape &>(*item);
                if (!s.outline.drawn() && s.backStyle == BackStyle::Transparent)
                    continue; // draws nothing
                e.kind = PageElement::Kind::Shape;
                e.rect = s.rect().translated(x0, y0);
                e.shapeStyle = s;
                break;
            }
            case Item::Kind::Frame:
                continue;
            }
            page.elements.push_back(std::move(e));
        }
    }

    ReportBase &m_report;
    PageSink &m_sink;
    int m_pageTotal = 0;
    PageModel m_layout; // paper and title only
    Page m_page; // the page being laid out
    int m_pageCount = 0;
    bool m_begun = false;
    int m_left = 0;
    int m_bottom = 0;
    int m_y = 0;
    int m_pageTop = 0;
    int m_column = 0;
    int m_rowHeight = 0;
    bool m_open = false;
    bool m_wanted = true; // the sink takes the page being laid out
    bool m_pendingBreak = false;
    Fields m_placedFields; // the fields as the last record was placed
    const Fields *m_footerFields = nullptr; // set while a page footer is placed
};

bool printsPageCount(ReportBase &report)
{
    for (Band *band : report.bands())
        for (const auto &item : band->items())
            if (const auto *t = dynamic_cast<const TextBox *>(item.get()))
                if (t->content == TextBox::Content::PageCount)
                    return true;
    return false;
}

} // namespace

int ReportRunner::layOut(ReportBase &report, PageSink &sink, int pageCount)
{
    installReportFonts();
    if (!report.m_initialized) {
        report.ActiveReport_Initialize();
        report.m_initialized = true;
    }
    report.fields.clear();
    report.ActiveReport_ReportStart();
    report.ActiveReport_DataInitialize();

    Layouter layouter(report, sink, pageCount);
    for (;;) {
        bool eof = true;
        report.ActiveReport_FetchData(eof);
        if (eof)
            break;
        layouter.detailRecord();
        if (layouter.enough())
            return layouter.stop();
    }
    return layouter.finish();
}

namespace {

class CollectingSink : public PageSink
{
public:
    PageModel model;
    void begin(const PageModel &layout) override { model = layout; }
    void page(const Page &page) override { model.pages.push_back(page); }
};

class CountingSink : public PageSink
{
public:
    void begin(const PageModel &) override { }
    void page(const Page &) override { }
    bool wants(int) const override { return false; }
};

} // namespace

PageModel ReportRunner::run(ReportBase &report)
{
    CollectingSink sink;
    layOut(report, sink, 0);
    sink.model.documentTitle = report.documentTitle;
    const QString count = QString::number(sink.model.pageCount());
    for (Page &p : sink.model.pages)
        for (PageElement &e : p.elements)
            if (e.content == TextBox::Content::PageCount)
                e.text = count;
    return std::move(sink.model);
}

int ReportRunner::run(ReportBase &report, PageSink &sink)
{
    return layOut(report, sink, printsPageCount(report) ? countPages(report) : 0);
}

int ReportRunner::runCounted(ReportBase &report, PageSink &sink, int pageCount)
{
    return layOut(report, sink, pageCount);
}

int ReportRunner::countPages(ReportBase &report)
{
    CountingSink counter;
    return layOut(report, counter, 0);
}

} // namespace tolva::report
