#pragma once
#include "report/PageModel.h"
#include "report/ReportBase.h"

namespace tolva::report {

// Receives the pages of a run one by one, as they are laid out, so a long report never
// holds more than one page in memory.
class PageSink
{
public:
    virtual ~PageSink() = default;
    // Before the first page: paper, orientation and title of the layout (no pages).
    virtual void begin(const PageModel &layout) = 0;
    // Each page in order, page numbers and the page count filled in.
    virtual void page(const Page &page) = 0;
    // After the last page of a run that did not throw.
    virtual void end() { }
    // False for a page the sink drops: the runner then places nothing on it, only moves on.
    virtual bool wants(int pageNumber) const
    {
        (void)pageNumber;
        return true;
    }
    // True once the sink needs no further page: the run ends there (end() is called).
    virtual bool enough() const { return false; }
};

// Runs a layout: calls its hooks in order and lays the bands out into pages. Page header
// and footer go on every page, the report header on the first; a band never splits across
// two pages; page numbers are filled in once the page count is known.
class ReportRunner
{
public:
    // Every page in memory (preview, tests). Throws whatever a hook throws; the layout's
    // rows are then left as they were.
    static PageModel run(ReportBase &report);
    // Hands each page to the sink as soon as it is laid out and returns the page count.
    // A layout that prints the page count is run twice (hooks included): once to count
    // the pages, once to hand them out.
    static int run(ReportBase &report, PageSink &sink);
    // A run of a layout whose page count is known from an earlier run: page-count boxes print
    // `pageCount`, and the layout runs once.
    static int runCounted(ReportBase &report, PageSink &sink, int pageCount);
    // Counts the pages of a run without placing anything on them.
    static int countPages(ReportBase &report);

private:
    static int layOut(ReportBase &report, PageSink &sink, int pageCount);
};

} // namespace tolva::report
