#pragma once
#include <QList>
#include <QRectF>
#include <QString>

// PDFs read back with poppler's tools, for tests that check printed output.
namespace tolva::test {

struct PdfWord
{
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0; // points from the page's top left corner
    double xMinMm() const { return xMin * 25.4 / 72.0; }
    double yMinMm() const { return yMin * 25.4 / 72.0; }
};

struct PdfPage
{
    double width = 0, height = 0; // points
    QList<PdfWord> words;
    double widthMm() const { return width * 25.4 / 72.0; }
    double heightMm() const { return height * 25.4 / 72.0; }
    // First word with exactly that text, or nullptr.
    const PdfWord *find(const QString &text) const;
    QString allText() const;
    // The words whose middle lies inside the rectangle (points), line by line from the top and
    // left to right in a line, joined without blanks: what a box printed, over all its lines.
    QString textIn(const QRectF &points) const;
};

// `pdftotext -bbox`; an empty list when the tool fails.
QList<PdfPage> readPdfWords(const QString &pdfPath);
// `pdffonts` output.
QString readPdfFonts(const QString &pdfPath);

} // namespace tolva::test
