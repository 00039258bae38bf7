#pragma once
#include "report/PageModel.h"

#include <map>

class QPrinter;

namespace tolva::report {

class ReportBase;

// The pages a viewer shows and prints.
class PageSource
{
public:
    virtual ~PageSource() = default;
    // Paper, orientation and title; the pages too where the source keeps them all.
    virtual const PageModel &layout() const = 0;
    virtual int pageCount() const = 0;
    // Pages first..last (0-based) are about to be drawn.
    virtual void prepare(int first, int last)
    {
        (void)first;
        (void)last;
    }
    // One page (0-based), valid until the next call. Throws what the layout throws.
    virtual const Page &page(int index) = 0;
    // Prints pages fromPage..toPage (1-based, inclusive; 0 = all) page by page.
    virtual void print(QPrinter &printer, int fromPage, int toPage) = 0;
};

// Pages laid out before, all in memory.
class ModelPages : public PageSource
{
public:
    explicit ModelPages(PageModel model) : m_model(std::move(model)) { }
    const PageModel &layout() const override { return m_model; }
    int pageCount() const override { return m_model.pageCount(); }
    const Page &page(int index) override { return m_model.page(index); }
    void print(QPrinter &printer, int fromPage, int toPage) override;

private:
    PageModel m_model;
};

// A layout laid out where it is shown: a first run counts the pages and places nothing; the
// pages about to be drawn are laid out by running the layout again (hooks included, as a
// page-count layout is run), and printing runs it page by page. Memory stays that of a few
// pages however long the report. The layout must outlive the source.
class StreamedPages : public PageSource
{
public:
    // Runs the layout once to count; throws what the layout throws.
    explicit StreamedPages(ReportBase &report);
    const PageModel &layout() const override { return m_layout; }
    int pageCount() const override { return m_count; }
    void prepare(int first, int last) override;
    const Page &page(int index) override;
    void print(QPrinter &printer, int fromPage, int toPage) override;

private:
    ReportBase &m_report;
    PageModel m_layout;
    int m_count = 0;
    std::map<int, Page> m_pages; // by 0-based index: the pages last laid out
};

} // namespace tolva::report
