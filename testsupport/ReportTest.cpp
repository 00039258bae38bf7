#include "testsupport/ReportTest.h"

#include "common/Database.h"
#include "report/TextLines.h"

#include <QFontDatabase>
#include <QSet>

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

void addOutline(QList<Ink> &inks, const PageElement &e, const report::Stroke &s, const QRectF &r)
{
    if (!s.drawn())
        return;
    for (const QLineF &l : {QLineF(r.topLeft(), r.topRight()), QLineF(r.bottomLeft(), r.bottomRight()),
             QLineF(r.topLeft(), r.bottomLeft()), QLineF(r.topRight(), r.bottomRight())})
        inks << Ink {&e, strokeInk(l, s), true};
}

} // namespace

QStringList boxFindings(const report::PageModel &model)
{
    QStringList findings;
    for (const report::Page &page : model.pages) {
        const QString where = QStringLiteral("page %1: ").arg(page.number);
        QList<Ink> texts, rules;
        for (const PageElement &e : page.elements) {
            switch (e.kind) {
            case PageElement::Kind::Text: {
                if (!e.bandRect.isNull() && !e.bandRect.contains(e.rect))
                    findings << where
                            + QStringLiteral("%1 %2 lies outside its band %3 %4")
                                  .arg(e.name, twipsRect(e.rect), e.band, twipsRect(e.bandRect));
                const QRectF box(e.rect);
                for (const report::TextLine &l : report::layoutText(e.textStyle, box, e.text)) {
                    if (!report::lineInside(e.textStyle, l, box))
                        findings << where
                                + QStringLiteral("%1 %2: \"%3\" is cut by its box (line %4)")
                                      .arg(e.name, twipsRect(box), l.text,
                                          twipsRect(QRectF(l.x, l.top, l.width, l.height)));
                    const QRectF ink = report::lineInk(e.textStyle, l);
                    if (!ink.isEmpty())
                        texts << Ink {&e, ink};
                }
                for (int i = 0; i < 4; ++i)
                    if (e.textStyle.borders[size_t(i)].drawn()) {
                        const QRectF r(e.rect);
                        const QLineF edges[4] = {QLineF(r.topLeft(), r.bottomLeft()),
                            QLineF(r.topLeft(), r.topRight()), QLineF(r.topRight(), r.bottomRight()),
                            QLineF(r.bottomLeft(), r.bottomRight())};
                        rules << Ink {&e, strokeInk(edges[i], e.textStyle.borders[size_t(i)]), true};
                    }
                break;
            }
            case PageElement::Kind::Line:
                if (e.stroke.drawn())
                    rules << Ink {&e, strokeInk(QLineF(e.line), e.stroke), true};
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
            if ((a.owner == b.owner && !b.rule) || !a.rect.intersects(b.rect))
                return;
            const QString key = a.owner->name + QLatin1Char('|') + b.owner->name + QLatin1Char('@')
                + QString::number(qRound(b.rect.top()));
            if (named.contains(key))
                return;
            named.insert(key);
            findings << where
                    + QStringLiteral("%1 %2 touches %3 %4 (\"%5\")")
                          .arg(a.owner->name, twipsRect(a.rect), b.owner->name, twipsRect(b.rect),
                              a.owner->text.left(20));
        };
        for (qsizetype i = 0; i < texts.size(); ++i) {
            for (qsizetype j = i + 1; j < texts.size(); ++j)
                touch(texts[i], texts[j]);
            for (const Ink &r : rules)
                touch(texts[i], r);
        }
    }
    return findings;
}

} // namespace tolva::test
