#include "testsupport/ReportTest.h"

#include "common/Database.h"
#include "report/PageRenderer.h"
#include "report/TextLines.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>

namespace tolva::test {

bool japaneseFontInstalled()
{
    return !QFontDatabase::families(QFontDatabase::Japanese).isEmpty();
}

void insertRow(const QString &table, const QStringList &columns, const QVariantList &values)
{
    QStringList quoted, marks;
    for (const QString &c : columns) {
        if (c.contains(QLatin1Char('"')))
            throw std::invalid_argument("insertRow: a column name holds a quote");
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    if (table.contains(QLatin1Char('"')))
        throw std::invalid_argument("insertRow: a table name holds a quote");
    db().exec(BoundSql(QStringLiteral("INSERT INTO \"") + table + QStringLiteral("\" (")
            + quoted.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(','))
            + QLatin1Char(')'),
        values));
}

namespace {

using report::PageElement;

struct Ink
{
    const PageElement *owner;
    QRectF rect;
    bool rule = false; // a line, an outline or a box's border
    QPainterPath path; // a rule's ink as drawn (a rounded corner's arc); empty: the rectangle
    QRectF lineBox = {}; // a text line's box as a PDF gives it: its advance across, ascent to descent down

    bool reaches(const QRectF &r) const { return path.isEmpty() ? rect.intersects(r) : path.intersects(r); }
};

QString twipsRect(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 × %4)")
        .arg(qRound(r.left()))
        .arg(qRound(r.top()))
        .arg(qRound(r.width()))
        .arg(qRound(r.height()));
}

// The ink of a line of the given stroke: the segment widened by the pen on every side.
QRectF strokeInk(const QLineF &l, const report::Stroke &s)
{
    const double half = report::penWidthTwips(s.weight) / 2;
    return QRectF(l.p1(), l.p2()).normalized().adjusted(-half, -half, half, half);
}

// The area a shape of that form covers, or whose outline the pen follows.
QPainterPath shapePath(const report::ShapeStyle &s, const QRectF &r)
{
    QPainterPath p;
    switch (s.form) {
    case report::ShapeForm::Rectangle:
        p.addRect(r);
        break;
    case report::ShapeForm::RoundRect: {
        const double radius = report::roundRectRadius(r);
        p.addRoundedRect(r, radius, radius);
        break;
    }
    case report::ShapeForm::Ellipse:
        p.addEllipse(r);
        break;
    }
    return p;
}

void addOutline(QList<Ink> &inks, const PageElement &e, const report::Stroke &s, const QRectF &r)
{
    if (!s.drawn())
        return;
    if (e.shapeStyle.form != report::ShapeForm::Rectangle) {
        // The arcs stand inside the rectangle: a text clear of its edges may still run into them.
        QPainterPathStroker stroker;
        stroker.setWidth(report::penWidthTwips(s.weight));
        stroker.setCapStyle(Qt::FlatCap);
        stroker.setJoinStyle(Qt::MiterJoin);
        const QPainterPath ink = stroker.createStroke(shapePath(e.shapeStyle, r));
        inks << Ink {&e, ink.boundingRect(), true, ink};
        return;
    }
    for (const QLineF &l : {QLineF(r.topLeft(), r.topRight()), QLineF(r.bottomLeft(), r.bottomRight()),
             QLineF(r.topLeft(), r.bottomLeft()), QLineF(r.topRight(), r.bottomRight())})
        inks << Ink {&e, strokeInk(l, s), true, {}};
}

// The ink of a line: the union of its glyphs' outlines. QFontMetricsF::tightBoundingRect joins
// the runs of a mixed line ("【" and kanji, "(" and digits) wrongly: it takes the right end from
// the widest run's width, not from where its ink begins, and the foot from the tallest run.
QRectF glyphInk(const report::TextStyle &style, const report::TextLine &line)
{
    if (line.text.trimmed().isEmpty())
        return {};
    QTextLayout layout(line.text, report::reportFont(style));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine l = layout.createLine();
    layout.endLayout();
    QRectF ink;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const QRectF g = font.boundingRect(glyphs[i]);
            if (!g.isEmpty())
                ink |= g.translated(positions[i]);
        }
    }
    // Positions stand on the layout's baseline, its ascent below the top.
    return ink.translated(line.x, line.baseline() - l.ascent());
}

// A line's box as a PDF reader gives it (pdftotext -bbox, a selection): its advance across, and
// down from each font's ascent above the baseline to its descent below, as the font's hhea table
// gives them and the PDF's font descriptor carries them (a glyph from a fallback font brings its
// own). The layout's line box is taller where a face's other metrics give it a larger descent
// (IPAGothic: 0.2 em, not 0.12).
QRectF pdfLineBox(const report::TextStyle &style, const report::TextLine &line)
{
    QTextLayout layout(line.text, report::reportFont(style));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    double ascent = 0, descent = 0;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QByteArray hhea = raw.fontTable("hhea");
        if (hhea.size() < 8 || raw.unitsPerEm() <= 0) {
            ascent = qMax(ascent, raw.ascent());
            descent = qMax(descent, raw.descent());
            continue;
        }
        auto at = [&hhea](int offset) {
            return double(qint16((quint8(hhea[offset]) << 8) | quint8(hhea[offset + 1])));
        };
        const double scale = raw.pixelSize() / raw.unitsPerEm();
        ascent = qMax(ascent, at(4) * scale);
        descent = qMax(descent, -at(6) * scale);
    }
    return QRectF(line.x, line.baseline() - ascent, line.width, ascent + descent);
}

// A text box with its lines as they print.
struct Placed
{
    const PageElement *element;
    QList<report::TextLine> lines;
};

// Tolerance of the comparisons, in twips: layout positions are fractions.
constexpr double kSlack = 0.5;
// The least room between a text's line box and a rule, in twips (0.4 pt, three dots of a 600 dpi
// printer): a reader sees a line as the band from its face's ascent to its descent, and a rule
// closer than this runs through the captions' row; glyph ink alone stands clear of it by more.
constexpr double kRuleClearance = 8;

// The characters of a text without its blanks and line breaks: a box of one line prints a
// value's line breaks as blanks, and a wrapped line loses the blank it breaks at.
QString characters(const QString &text)
{
    QString t;
    for (const QChar c : text)
        if (!c.isSpace())
            t += c;
    return t;
}

// A value or caption that lost characters where a reader cannot see it: it neither prints whole
// nor ends in "…".
QString cutWithoutSign(const PageElement &e)
{
    if (e.content != report::TextBox::Content::Field && e.content != report::TextBox::Content::Static)
        return {};
    const QString given = characters(e.value), shown = characters(e.text);
    if (shown == given)
        return {};
    const QChar mark(0x2026);
    if (shown.endsWith(mark) && given.startsWith(shown.chopped(1)))
        return {};
    return QStringLiteral("%1 %2: \"%3\" is cut without a sign (its value has %4 characters, %5 print)")
        .arg(e.name, twipsRect(QRectF(e.rect)), e.text.right(20))
        .arg(given.size())
        .arg(shown.size());
}

bool sameBandPlacement(const PageElement &a, const PageElement &b)
{
    return a.band == b.band && a.bandRect == b.bandRect;
}

double designSize(const report::TextStyle &s)
{
    return s.designFontSize > s.fontSize ? s.designFontSize : s.fontSize;
}

// Values side by side on one line (each printed as one line, made for the same size, their
// line boxes level) stand on one baseline.
QStringList baselineFindings(const QString &where, const QList<Placed> &placed)
{
    QStringList findings;
    auto oneLine = [](const Placed &p) {
        return p.element->content == report::TextBox::Content::Field && p.lines.size() == 1
            && !p.lines.first().text.trimmed().isEmpty();
    };
    for (qsizetype i = 0; i < placed.size(); ++i) {
        const Placed &a = placed[i];
        if (!oneLine(a))
            continue;
        for (qsizetype j = i + 1; j < placed.size(); ++j) {
            const Placed &b = placed[j];
            if (!oneLine(b) || !sameBandPlacement(*a.element, *b.element)
                || designSize(a.element->textStyle) != designSize(b.element->textStyle))
                continue;
            const QRect ra = a.element->rect, rb = b.element->rect;
            if (ra.left() < rb.left() + rb.width() && rb.left() < ra.left() + ra.width())
                continue; // one above the other, not side by side
            const report::TextLine &la = a.lines.first(), &lb = b.lines.first();
            auto within
                = [](double y, const report::TextLine &l) { return y > l.top && y < l.top + l.height; };
            if (!within(la.baseline(), lb) || !within(lb.baseline(), la))
                continue; // not on one line
            if (qAbs(la.baseline() - lb.baseline()) > kSlack)
                findings << where
                        + QStringLiteral("%1 and %2 stand on one line with baselines %3 and %4")
                              .arg(a.element->name, b.element->name)
                              .arg(la.baseline(), 0, 'f', 1)
                              .arg(lb.baseline(), 0, 'f', 1);
        }
    }
    return findings;
}

} // namespace

QStringList boxFindings(const report::PageModel &model)
{
    QStringList findings;
    for (const report::Page &page : model.pages) {
        const QString where = QStringLiteral("page %1: ").arg(page.number);
        QList<Ink> texts, rules;
        QList<Placed> placed;
        QSet<QString> coveredNamed;
        for (const PageElement &e : page.elements) {
            // A background drawn over a rule drawn before it hides that part of the rule: a
            // frame's corner under a white box prints cut away.
            QPainterPath cover;
            if (e.kind == PageElement::Kind::Fill
                || (e.kind == PageElement::Kind::Text && e.textStyle.backStyle == report::BackStyle::Opaque))
                cover.addRect(QRectF(e.rect).adjusted(kSlack, kSlack, -kSlack, -kSlack));
            else if (e.kind == PageElement::Kind::Shape
                && e.shapeStyle.backStyle == report::BackStyle::Opaque)
                cover = shapePath(e.shapeStyle, QRectF(e.rect).adjusted(kSlack, kSlack, -kSlack, -kSlack));
            if (!cover.isEmpty())
                for (const Ink &r : rules) {
                    QPainterPath ink = r.path;
                    if (ink.isEmpty())
                        ink.addRect(r.rect);
                    const QString key = e.name + QLatin1Char('|') + r.owner->name;
                    if (r.owner == &e || coveredNamed.contains(key) || !cover.intersects(ink))
                        continue;
                    coveredNamed.insert(key);
                    findings << where
                            + QStringLiteral("%1 %2 covers %3 %4 with its background: the rule prints cut")
                                  .arg(e.name, twipsRect(QRectF(e.rect)), r.owner->name, twipsRect(r.rect));
                }
            switch (e.kind) {
            case PageElement::Kind::Text: {
                if (!e.bandRect.isNull() && !e.bandRect.contains(e.rect))
                    findings << where
                            + QStringLiteral("%1 %2 lies outside its band %3 %4")
                                  .arg(e.name, twipsRect(e.rect), e.band, twipsRect(e.bandRect));
                const QRectF box(e.rect);
                Placed p {&e, report::layoutText(e.textStyle, box, e.text)};
                for (const report::TextLine &l : p.lines) {
                    if (l.text.trimmed().isEmpty())
                        continue;
                    const QRectF ink = report::lineInk(e.textStyle, l);
                    if (report::lineInside(e.textStyle, l, box)) {
                    } else if (box.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(ink)) {
                        // Its glyphs stay in, but the line runs on past the edge: a PDF's text
                        // reads it there, into whatever stands beside the box.
                        findings << where
                                + QStringLiteral("%1 %2: \"%3\" is printed beyond its box (from %4 to %5)")
                                      .arg(e.name, twipsRect(box), l.text)
                                      .arg(qRound(l.x))
                                      .arg(qRound(l.x + l.width));
                    } else {
                        findings << where
                                + QStringLiteral("%1 %2: \"%3\" is cut by its box (line %4)")
                                      .arg(e.name, twipsRect(box), l.text,
                                          twipsRect(QRectF(l.x, l.top, l.width, l.height)));
                    }
                    if (const QRectF glyphs = glyphInk(e.textStyle, l); !glyphs.isEmpty())
                        texts << Ink {&e, glyphs, false, {}, pdfLineBox(e.textStyle, l) | glyphs};
                }
                if (const QString cut = cutWithoutSign(e); !cut.isEmpty())
                    findings << where + cut;
                placed << p;
                for (int i = 0; i < 4; ++i)
                    if (e.textStyle.borders[size_t(i)].drawn()) {
                        const QRectF r(e.rect);
                        const QLineF edges[4] = {QLineF(r.topLeft(), r.bottomLeft()),
                            QLineF(r.topLeft(), r.topRight()), QLineF(r.topRight(), r.bottomRight()),
                            QLineF(r.bottomLeft(), r.bottomRight())};
                        rules << Ink {&e, strokeInk(edges[i], e.textStyle.borders[size_t(i)]), true, {}};
                    }
                break;
            }
            case PageElement::Kind::Line:
                if (e.stroke.drawn())
                    rules << Ink {&e, strokeInk(QLineF(e.line), e.stroke), true, {}};
                break;
            case PageElement::Kind::Shape:
                addOutline(rules, e, e.shapeStyle.outline, QRectF(e.rect));
                break;
            case PageElement::Kind::Fill:
                break;
            }
        }
        // Pairs are named once, by their first touching lines.
        QSet<QString> named;
        auto touch = [&](const Ink &a, const Ink &b) {
            // A box's own border counts; its own lines do not.
            // Printed, a line whose box comes closer to a rule than this runs into it.
            const double clear = b.rule ? kRuleClearance : 0;
            const QRectF extent = b.rule ? a.lineBox : a.rect;
            if ((a.owner == b.owner && !b.rule) || !b.reaches(extent.adjusted(-clear, -clear, clear, clear)))
                return;
            const QString key = a.owner->name + QLatin1Char('|') + b.owner->name + QLatin1Char('@')
                + QString::number(qRound(b.rect.top()));
            if (named.contains(key))
                return;
            named.insert(key);
            findings << where
                    + QStringLiteral("%1 %2 touches %3 %4 (\"%5\")")
                          .arg(a.owner->name, twipsRect(extent), b.owner->name, twipsRect(b.rect),
                              a.owner->text.left(20));
        };
        for (qsizetype i = 0; i < texts.size(); ++i) {
            for (qsizetype j = i + 1; j < texts.size(); ++j)
                touch(texts[i], texts[j]);
            for (const Ink &r : rules)
                touch(texts[i], r);
        }
        // A text printed into the box of another text that prints something: the two overprint
        // where the other's value is long enough.
        for (const Ink &t : texts)
            for (const Placed &other : placed) {
                const PageElement *o = other.element;
                if (o == t.owner || o->text.trimmed().isEmpty() || !t.rect.intersects(QRectF(o->rect)))
                    continue;
                const QString key = t.owner->name + QStringLiteral(" in ") + o->name + QLatin1Char('@')
                    + QString::number(o->rect.top());
                if (named.contains(key))
                    continue;
                named.insert(key);
                findings << where
                        + QStringLiteral("%1 %2 prints into the box of %3 %4 (\"%5\")")
                              .arg(t.owner->name, twipsRect(t.rect), o->name, twipsRect(QRectF(o->rect)),
                                  t.owner->text.left(20));
            }
        findings << baselineFindings(where, placed);
    }
    return findings;
}

} // namespace tolva::test
