/*
 * Reads the words of a PDF with their boxes by running pdftotext -bbox and parsing the XML it
 * prints into pages of words, and returns pdffonts' table of fonts as text. A page's words are
 * looked up by exact text, joined as all its text, or chosen by a rectangle. Both tools run
 * synchronously for up to two minutes; if one fails, the output is empty, giving no pages or an
 * empty font table.
 */
#include "testsupport/PdfText.h"

#include <QProcess>
#include <QRectF>

#include <QXmlStreamReader>
#include <algorithm>

namespace tolva::test {

const PdfWord *PdfPage::find(const QString &text) const
{
    for (const PdfWord &w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

QString PdfPage::allText() const
{
    QStringList t;
    for (const PdfWord &w : words)
        t << w.text;
    return t.join(QLatin1Char(' '));
}

// Takes the words whose box centre lies inside the rectangle, in the same coordinates as the word
// boxes, and orders them by line and then from left to right.
QString PdfPage::textIn(const QRectF &points) const
{
    QList<const PdfWord *> in;
    for (const PdfWord &w : words)
        if (points.contains(QPointF((w.xMin + w.xMax) / 2, (w.yMin + w.yMax) / 2)))
            in << &w;
    // One line: words whose tops lie within half a word's height of each other.
    std::sort(in.begin(), in.end(), [](const PdfWord *a, const PdfWord *b) {
        // With word a 10 high, tops at 100 and 104 count as one line and the left word comes
        // first; tops at 100 and 112 put the upper word first.
        if (qAbs(a->yMin - b->yMin) > (a->yMax - a->yMin) / 2)
            return a->yMin < b->yMin;
        return a->xMin < b->xMin;
    });
    QString t;
    // Words are joined without spaces, unlike allText().
    for (const PdfWord *w : in)
        t += w->text;
    return t;
}

static QByteArray runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

QList<PdfPage> readPdfWords(const QString &pdfPath)
{
    const QByteArray xml
        = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    QList<PdfPage> pages;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("page")) {
            PdfPage p;
            p.width = r.attributes().value(QLatin1String("width")).toDouble();
            p.height = r.attributes().value(QLatin1String("height")).toDouble();
            pages << p;
        } else if (r.name() == QLatin1String("word") && !pages.isEmpty()) {
            PdfWord w;
            const auto a = r.attributes();
            w.xMin = a.value(QLatin1String("xMin")).toDouble();
            w.yMin = a.value(QLatin1String("yMin")).toDouble();
            w.xMax = a.value(QLatin1String("xMax")).toDouble();
            w.yMax = a.value(QLatin1String("yMax")).toDouble();
            w.text = r.readElementText();
            pages.last().words << w;
        }
    }
    return pages;
}

QString readPdfFonts(const QString &pdfPath)
{
    return QString::fromUtf8(runTool(QStringLiteral("pdffonts"), {pdfPath}));
}

} // namespace tolva::test
