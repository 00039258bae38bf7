#include "report/ReportOutput.h"

#include "common/PrivateFile.h"
#include "report/PageRenderer.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <memory>
#include <stdexcept>

namespace tolva::report {

namespace {
constexpr int kPdfDpi = 1200;

std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}
} // namespace

namespace {

// The PDF of a run, written page by page into a file that appears only when complete and whole;
// pages outside first..last (1-based, 0 = open end) are skipped.
class PdfSink : public PageSink
{
public:
    // A printer that prints to the file is set up for the layout as any printer is.
    explicit PdfSink(const QString &path, int first = 1, int last = 0, QPrinter *printer = nullptr)
        : m_path(path), m_file(path), m_first(qMax(1, first)), m_last(last), m_printer(printer)
    { }

    void begin(const PageModel &layout) override
    {
        if (m_printer)
            ReportOutput::preparePrinter(*m_printer, layout);
        if (!openPrivate(m_file))
            throw failure(
                QStringLiteral("PDFファイルを作成できません。%1 (%2)").arg(m_path, m_file.errorString()));
        m_writer = std::make_unique<QPdfWriter>(&m_file);
        m_writer->setResolution(kPdfDpi);
        m_writer->setPageLayout(layout.pageLayout());
        m_writer->setTitle(layout.documentTitle);
        m_writer->setCreator(QStringLiteral("TOLVA"));
        if (!m_painter.begin(m_writer.get()))
            throw failure(QStringLiteral("PDFファイルに書き込めません。%1").arg(m_path));
    }
    bool wants(int pageNumber) const override
    {
        return pageNumber >= m_first && (m_last <= 0 || pageNumber <= m_last);
    }
    bool enough() const override { return m_last > 0 && m_pages >= m_last - m_first + 1; }
    void page(const Page &page) override
    {
        if (!wants(page.number))
            return;
        if (m_pages++ > 0)
            m_writer->newPage();
        paintPageAtDpi(m_painter, page, m_writer->resolution(), m_writer->resolution());
    }
    void end() override
    {
        // The PDF writer says nothing of a failed write: the file tells, once all is out.
        m_painter.end();
        m_writer.reset();
        QString why;
        if (!commitPrivate(m_file, why))
            throw failure(QStringLiteral("PDFファイルを保存できません。%1 (%2)").arg(m_path, why));
    }

private:
    QString m_path;
    QSaveFile m_file;
    int m_first;
    int m_last;
    QPrinter *m_printer;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    int m_pages = 0;
};

// A printer printing to a PDF file: the pages go through the PDF writer, whose file is checked
// (a printer's own file output would leave a cut file on a full disk and report nothing).
QString pdfFileOf(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}

// Printing page by page; pages outside first..last (1-based, 0 = open end) are skipped.
class PrinterSink : public PageSink
{
public:
    PrinterSink(QPrinter &printer, int first, int last)
        : m_printer(printer), m_first(qMax(1, first)), m_last(last)
    { }

    void begin(const PageModel &layout) override
    {
        ReportOutput::preparePrinter(m_printer, layout);
        // Printed to a file (the PDF output), the pages are customer data: the file is made
        // the user's alone before the printer writes into it.
        const QString file = m_printer.outputFileName();
        if (file.isEmpty())
            return;
        const bool existed = QFileInfo::exists(file);
        if (!preparePrivateFile(file))
            throw failure(QStringLiteral("PDFファイルを作成できません。%1").arg(file));
        if (!existed)
            m_made = file;
    }
    ~PrinterSink() override
    {
        // A run that stopped before its first page leaves no empty file behind.
        if (!m_made.isEmpty() && !m_begun)
            QFile::remove(m_made);
    }
    bool wants(int pageNumber) const override
    {
        return pageNumber >= m_first && (m_last <= 0 || pageNumber <= m_last);
    }
    bool enough() const override { return m_last > 0 && m_done >= m_last - m_first + 1; }
    void page(const Page &page) override
    {
        if (!wants(page.number))
            return;
        ++m_done;
        if (!m_painter.isActive()) {
            if (!m_painter.begin(&m_printer))
                throw failure(QStringLiteral("印刷を開始できません。"));
            m_begun = true;
        } else {
            m_printer.newPage();
        }
        // Full-page mode: device origin is the paper's corner, so the layout's margins hold.
        paintPageAtDpi(m_painter, page, m_printer.logicalDpiX(), m_printer.logicalDpiY());
    }
    void end() override
    {
        if (m_painter.isActive())
            m_painter.end();
    }

private:
    QPrinter &m_printer;
    int m_first;
    int m_last;
    int m_done = 0;
    QPainter m_painter;
    QString m_made; // the file this run made for the printer
    bool m_begun = false;
};

void feed(const PageModel &model, PageSink &sink, int first = 1, int last = 0)
{
    sink.begin(model);
    for (const Page &p : model.pages)
        if (p.number >= first && (last <= 0 || p.number <= last))
            sink.page(p);
    sink.end();
}

} // namespace

void ReportOutput::writePdf(const PageModel &model, const QString &path)
{
    PdfSink sink(path);
    feed(model, sink);
}

int ReportOutput::writePdf(ReportBase &report, const QString &path)
{
    PdfSink sink(path);
    return ReportRunner::run(report, sink);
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
    if (const QString pdf = pdfFileOf(printer); !pdf.isEmpty()) {
        PdfSink sink(pdf, fromPage, toPage, &printer);
        feed(model, sink);
        return;
    }
    PrinterSink sink(printer, fromPage, toPage);
    feed(model, sink);
}

int ReportOutput::print(ReportBase &report, QPrinter &printer, int fromPage, int toPage)
{
    if (const QString pdf = pdfFileOf(printer); !pdf.isEmpty()) {
        PdfSink sink(pdf, fromPage, toPage, &printer);
        return ReportRunner::run(report, sink);
    }
    PrinterSink sink(printer, fromPage, toPage);
    return ReportRunner::run(report, sink);
}

} // namespace tolva::report
