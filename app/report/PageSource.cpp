/*
 * Supplies the viewer's pages either from a finished model or by running the layout again.
 * RangeSink stores every page it is handed, tells the runner through wants which page numbers to
 * place, and reports enough once the last wanted page has arrived. StreamedPages uses it first to
 * count pages and copy the layout, then to fill a small window of pages around those about to be
 * drawn.
 */
#include "report/PageSource.h"

#include "report/ReportOutput.h"
#include "report/ReportRunner.h"

#include <stdexcept>

namespace tolva::report {

namespace {

// Pages kept on either side of those drawn, so that paging on lays out seldom.
constexpr int kSpare = 2;

class RangeSink : public PageSink
{
public:
    RangeSink(int firstNumber, int lastNumber, PageModel *layout, std::map<int, Page> *pages)
        : m_first(firstNumber), m_last(lastNumber), m_layout(layout), m_pages(pages)
    { }
    void begin(const PageModel &layout) override
    {
        if (m_layout)
            *m_layout = layout;
    }
    void page(const Page &page) override
    {
        (*m_pages)[page.number - 1] = page;
        m_handed = page.number;
    }
    bool wants(int pageNumber) const override { return pageNumber >= m_first && pageNumber <= m_last; }
    // An empty range, such as the counting run's 1..0, is never enough, so that run goes to the
    // end.
    bool enough() const override { return m_last >= m_first && m_handed >= m_last; }

private:
    int m_first;
    int m_last;
    int m_handed = 0;
    PageModel *m_layout;
    std::map<int, Page> *m_pages;
};

} // namespace

void ModelPages::print(QPrinter &printer, int fromPage, int toPage)
{
    ReportOutput::print(m_model, printer, fromPage, toPage);
}

StreamedPages::StreamedPages(ReportBase &report) : m_report(report)
{
    // The range 1..0 wants no page, so this run only counts pages; begin copies the paper and
    // orientation into m_layout.
    RangeSink counter(0, -1, &m_layout, &m_pages);
    m_count = ReportRunner::runCounted(report, counter, 0);
    m_layout.documentTitle = report.documentTitle;
}

void StreamedPages::prepare(int first, int last)
{
    first = qBound(0, first, m_count - 1);
    last = qBound(first, last, m_count - 1);
    bool missing = false;
    for (int i = first; i <= last && !missing; ++i)
        missing = m_pages.find(i) == m_pages.end();
    if (!missing)
        return;
    // The whole cache is replaced by a window two pages wider on each side: drawing indices 10..11
    // of 100 lays out 8..13.
    m_pages.clear();
    const int from = qMax(0, first - kSpare);
    const int to = qMin(m_count - 1, last + kSpare);
    RangeSink sink(from + 1, to + 1, nullptr, &m_pages);
    try {
        ReportRunner::runCounted(m_report, sink, m_count);
    } catch (...) {
        // After a failing run the cache is emptied, so no partial window is kept.
        m_pages.clear();
        throw;
    }
}

const Page &StreamedPages::page(int index)
{
    // This may rerun the layout and clear m_pages, which ends the life of any page returned
    // before.
    prepare(index, index);
    const auto it = m_pages.find(index);
    if (it == m_pages.end())
        throw std::out_of_range("帳票のページ番号が範囲外です。");
    return it->second;
}

void StreamedPages::print(QPrinter &printer, int fromPage, int toPage)
{
    ReportOutput::print(m_report, printer, fromPage, toPage);
}

} // namespace tolva::report
