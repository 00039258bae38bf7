/*
 * A process-wide presenter pointer starts at a presenter that shows a modal report window, and can
 * be swapped for another; null restores the window presenter. PdfPresenter instead lays out the
 * report, writes its pages to a numbered PDF in its folder and records each call in shown.
 */
#include "report/ReportPresenter.h"

#include "report/ReportBase.h"
#include "report/ReportOutput.h"
#include "report/ReportRunner.h"
#include "report/ReportWindow.h"

#include <QDir>

namespace tolva::report {

namespace {

class WindowPresenter : public ReportPresenter
{
public:
    void present(QWidget *owner, ReportBase &report) override
    {
        ReportWindow window(report, owner);
        window.setWindowModality(Qt::ApplicationModal);
        // exec blocks until the window closes, so present returns only after the report is
        // dismissed.
        window.exec();
    }
    void presentPages(QWidget *owner, ReportBase &report, PageModel pages) override
    {
        ReportWindow window(std::move(pages), report.caption, owner);
        window.setWindowModality(Qt::ApplicationModal);
        window.exec();
    }
};

WindowPresenter g_windowPresenter;
ReportPresenter *g_presenter = &g_windowPresenter;

} // namespace

ReportPresenter &ReportServices::presenter()
{
    return *g_presenter;
}

void ReportServices::setPresenter(ReportPresenter *presenter)
{
    g_presenter = presenter ? presenter : &g_windowPresenter;
}

PdfPresenter::PdfPresenter(QString folder) : m_folder(std::move(folder))
{
    QDir().mkpath(m_folder);
}

void PdfPresenter::present(QWidget *owner, ReportBase &report)
{
    presentPages(owner, report, ReportRunner::run(report));
}

void PdfPresenter::presentPages(QWidget *owner, ReportBase &report, PageModel pages)
{
    Shown s;
    s.owner = owner;
    s.caption = report.caption;
    s.pages = std::move(pages);
    s.documentTitle = s.pages.documentTitle;
    // The number is the count of earlier entries plus one, so the first file is report-1.pdf.
    s.pdfPath = QDir(m_folder).filePath(QStringLiteral("report-%1.pdf").arg(shown.size() + 1));
    // Written before the append, so a write that throws leaves shown unchanged.
    ReportOutput::writePdf(s.pages, s.pdfPath);
    shown.append(std::move(s));
}

} // namespace tolva::report
