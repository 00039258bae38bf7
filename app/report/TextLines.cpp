#include "report/TextLines.h"

#include "report/PageRenderer.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace tolva::report {

namespace {

// Tolerance of the comparisons, in twips: layout positions are fractions.
constexpr double kSlack = 0.5;
// The least room between a line's glyphs and its box's own border, twips (0.4 pt): closer, the
// two print as one.
constexpr double kBorderClearance = 8;

QString joinedForLayout(const QString &text)
{
    QString t = printableText(text);
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return t;
}

// Printable text (line breaks as "\n") back to the CR LF of the fields.
QString withCrLf(QString printable)
{
    return printable.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Right end of `text` set from 0: of its advance, or of its ink where that reaches further.
double rightEnd(const QFontMetricsF &fm, const QString &text)
{
    return text.trimmed().isEmpty() ? 0
                                    : qMax(fm.horizontalAdvance(text), fm.tightBoundingRect(text).right());
}

// The longest start of `line`, in whole characters, that ends within `width`.
QString cutToWidth(const QFontMetricsF &fm, const QString &line, double width)
{
    if (rightEnd(fm, line) <= width + kSlack)
        return line;
    QList<qsizetype> ends; // grapheme boundaries after the first character
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary())
        ends << end;
    qsizetype lo = 0, hi = ends.size() - 1; // ends[hi] is the whole line, which does not fit
    qsizetype kept = 0;
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (rightEnd(fm, line.left(ends[mid])) <= width + kSlack) {
            kept = ends[mid];
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return line.left(kept);
}

bool allInside(const TextStyle &style, const QRectF &rect, const QList<TextLine> &lines)
{
    const QRectF room = clearOfBorders(style, rect);
    for (const TextLine &l : lines)
        if (!lineInside(style, l, room))
            return false;
    return true;
}

} // namespace

QRectF clearOfBorders(const TextStyle &style, const QRectF &rect)
{
    // A border is drawn centred on the box's edge: half its pen lies inside.
    auto inset = [&style](Edge e) {
        const Stroke &s = style.border(e);
        return s.drawn() ? penWidthTwips(s.weight) / 2 + kBorderClearance : 0.0;
    };
    return rect.adjusted(inset(Edge::Left), inset(Edge::Top), -inset(Edge::Right), -inset(Edge::Bottom));
}

QList<TextLine> layoutText(const TextStyle &style, const QRectF &rect, const QString &text)
{
    QList<TextLine> lines;
    if (text.isEmpty())
        return lines;
    const QString t = joinedForLayout(text);
    QTextLayout layout(t, reportFont(style));
    QTextOption option;
    option.setWrapMode(style.multiLine ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (style.multiLine)
            line.setLineWidth(rect.width());
        else
            line.setNumColumns(t.size()); // breaks only at line separators
        line.setPosition(QPointF(0, height));
        TextLine l;
        l.start = line.textStart();
        l.text = t.mid(line.textStart(), line.textLength());
        l.text.remove(QChar::LineSeparator);
        l.width = line.naturalTextWidth();
        l.ascent = line.ascent();
        l.height = line.height();
        l.top = height;
        height += line.height();
        lines << l;
    }
    layout.endLayout();

    double yOff = 0;
    const bool setSmaller = style.designFontSize > style.fontSize;
    auto designMetrics = [&style] {
        TextStyle design = style;
        design.fontSize = style.designFontSize;
        return QFontMetricsF(reportFont(design));
    };
    if (style.vAlign & Qt::AlignVCenter)
        yOff = (rect.height() - height) / 2;
    else if (style.vAlign & Qt::AlignBottom) {
        // On the room inside a bottom border: a line box standing on the box's edge runs into
        // the rule's ink.
        yOff = clearOfBorders(style, rect).bottom() - rect.top() - height;
        // Set smaller, bottom-aligned text stays on the baseline of its own size: its glyphs do
        // not sink onto a rule along the box's foot.
        if (setSmaller)
            yOff -= designMetrics().descent() - QFontMetricsF(reportFont(style)).descent();
    } else if (setSmaller && !style.multiLine && lines.size() == 1) {
        // A value of one line set smaller stays on the baseline of its own size, the one its
        // neighbours on the line print on.
        yOff = designMetrics().ascent() - lines.first().ascent;
    }
    for (TextLine &l : lines) {
        double xOff = 0;
        if (style.hAlign & Qt::AlignRight)
            xOff = rect.width() - l.width;
        else if (style.hAlign & Qt::AlignHCenter)
            xOff = (rect.width() - l.width) / 2;
        l.x = rect.left() + xOff;
        l.top += rect.top() + yOff;
    }
    return lines;
}

QRectF lineInk(const TextStyle &style, const TextLine &line)
{
    if (line.text.trimmed().isEmpty())
        return {};
    const QFontMetricsF fm(reportFont(style));
    return fm.tightBoundingRect(line.text).translated(line.x, line.baseline());
}

bool lineInside(const TextStyle &style, const TextLine &line, const QRectF &rect)
{
    if (line.text.trimmed().isEmpty())
        return true;
    // Across, the advance stays inside: it is where a reader of the page (a PDF's text, a
    // neighbour's box) takes the line to end. Down, inside by its line box it is inside by its
    // ink too; else the ink decides (a line box may reach past the box where it holds no ink).
    if (line.x < rect.left() - kSlack || line.x + line.width > rect.right() + kSlack)
        return false;
    if (line.top >= rect.top() - kSlack && line.top + line.height <= rect.bottom() + kSlack)
        return true;
    const QRectF ink = lineInk(style, line);
    return ink.left() >= rect.left() - kSlack && ink.right() <= rect.right() + kSlack
        && ink.top() >= rect.top() - kSlack && ink.bottom() <= rect.bottom() + kSlack;
}

bool fitsWhole(const TextStyle &style, const QRectF &rect, const QString &text)
{
    return allInside(style, rect, layoutText(style, rect, text));
}

QString fitText(const TextStyle &style, const QRectF &rect, const QString &text)
{
    if (text.isEmpty())
        return text;
    QList<TextLine> lines = layoutText(style, rect, text);
    if (allInside(style, rect, lines))
        return text;

    QString t = printableText(text);
    if (!style.multiLine) {
        const QFontMetricsF fm(reportFont(style));
        QStringList paragraphs = t.split(QLatin1Char('\n'));
        for (QString &p : paragraphs)
            p = cutToWidth(fm, p, clearOfBorders(style, rect).width());
        t = paragraphs.join(QLatin1Char('\n'));
        lines = layoutText(style, rect, t);
    }
    // Whole lines from the end until the rest prints inside; a centred block moves up as it
    // loses lines, so each step lays the text out again.
    // The first line always stays: a box too low for its font still shows its text, clipped.
    while (lines.size() > 1 && !allInside(style, rect, lines)) {
        t = t.left(lines.last().start);
        while (t.endsWith(QLatin1Char('\n')))
            t.chop(1);
        lines = layoutText(style, rect, t);
    }
    return withCrLf(t);
}

QString fitTextMarked(const TextStyle &style, const QRectF &rect, const QString &text)
{
    const QString cut = fitText(style, rect, text);
    if (cut == text)
        return cut;
    QString t = cut;
    while (!t.isEmpty()) {
        t.chop(1);
        while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
            t.chop(1);
        const QString marked = t + QChar(0x2026);
        if (fitsWhole(style, rect, marked))
            return marked;
    }
    return cut;
}

} // namespace tolva::report
