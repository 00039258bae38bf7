#include "report/ReportOutput.h"

#include "report/PageRenderer.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <stdexcept>

namespace tolva::report {

namespace {
constexpr int kPdfDpi = 1200;

std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}
} // namespace

void ReportOutput::writePdf(const PageModel &model, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failure(QStringLiteral("PDFファイルを作成できません。%1 (%2)").arg(path, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfDpi);
        writer.setPageLayout(model.pageLayout());
        writer.setTitle(model.documentTitle);
        writer.setCreator(QStringLiteral("TOLVA"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw failure(QStringLiteral("PDFファイルに書き込めません。%1").arg(path));
        for (int i = 0; i < model.pageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            paintPageAtDpi(painter, model.page(i), writer.resolution(), writer.resolution());
        }
        painter.end();
    }
    if (!file.commit())
        throw failure(QStringLiteral("PDFファイルを保存できません。%1 (%2)").arg(path, file.errorString()));
}

QImage ReportOutput::renderImage(const PageModel &model, int pageIndex, int dpi)
{
    const QSize px(qRound(model.paperTwips.width() * double(dpi) / kTwipsPerInch),
                   qRound(model.paperTwips.height() * double(dpi) / kTwipsPerInch));
    QImage image(px, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    QPainter painter(&image);
    paintPageAtDpi(painter, model.page(pageIndex), dpi, dpi);
    painter.end();
    return image;
}

void ReportOutput::preparePrinter(QPrinter &printer, const PageModel &model)
{
    printer.setPageLayout(model.pageLayout());
    printer.setPageSize(QPageSize(model.paper));
    printer.setPageOrientation(model.orientation);
    printer.setFullPage(true);
    printer.setDocName(model.documentTitle);
}

void ReportOutput::print(const PageModel &model, QPrinter &printer, int fromPage, int toPage)
{
    preparePrinter(printer, model);
    const int first = fromPage > 0 ? fromPage : 1;
    const int last = toPage > 0 ? qMin(toPage, model.pageCount()) : model.pageCount();
    QPainter painter;
    if (!painter.begin(&printer))
        throw failure(QStringLiteral("印刷を開始できません。"));
    // Full-page mode: device origin is the paper's corner, so the layout's margins hold.
    const double dpiX = printer.logicalDpiX();
    const double dpiY = printer.logicalDpiY();
    for (int n = first; n <= last; ++n) {
        if (n > first)
            printer.newPage();
        paintPageAtDpi(painter, model.page(n - 1), dpiX, dpiY);
    }
    painter.end();
}

} // namespace tolva::report
