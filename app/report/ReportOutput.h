#pragma once
#include "report/PageModel.h"
#include "report/ReportRunner.h"

#include <QImage>

class QPrinter;

namespace tolva::report {

// Outputs of a laid-out run. Failures throw std::runtime_error with a readable text.
class ReportOutput
{
public:
    // Writes every page to a PDF file; the file appears only when complete.
    static void writePdf(const PageModel &model, const QString &path);
    // Runs the layout and writes each page as it is laid out; returns the page count.
    // A failing run leaves no file.
    static int writePdf(ReportBase &report, const QString &path);
    // One page (0-based) as an image on white paper.
    static QImage renderImage(const PageModel &model, int pageIndex, int dpi = 150);
    // Full-page mode, paper size and orientation of the layout, the document title as job name:
    // the printer's own default paper never decides the size.
    static void preparePrinter(QPrinter &printer, const PageModel &model);
    // Prints pages fromPage..toPage (1-based, inclusive; 0 = all) on a prepared printer.
    static void print(const PageModel &model, QPrinter &printer, int fromPage = 0, int toPage = 0);
    // Runs the layout and prints each page of the range as it is laid out.
    static int print(ReportBase &report, QPrinter &printer, int fromPage = 0, int toPage = 0);
};

} // namespace tolva::report
