#include "report/PageRenderer.h"

#include "report/TextLines.h"

#include <QFontInfo>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

namespace tolva::report {

namespace {

// Offset of a text box's drop shadow.
constexpr int kShadowTwips = 45;

Qt::PenStyle penStyle(LineStyle s)
{
    switch (s) {
    case LineStyle::Transparent:
        return Qt::NoPen;
    case LineStyle::Solid:
        return Qt::SolidLine;
    case LineStyle::Dash:
        return Qt::DashLine;
    case LineStyle::Dot:
        return Qt::DotLine;
    case LineStyle::DashDot:
        return Qt::DashDotLine;
    case LineStyle::DashDotDot:
        return Qt::DashDotDotLine;
    }
    return Qt::SolidLine;
}

QPen penOf(const Stroke &s)
{
    if (!s.drawn())
        return QPen(Qt::NoPen);
    QPen pen(s.color, penWidthTwips(s.weight), penStyle(s.style), Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(false);
    return pen;
}

// True when the family has no bold cut of its own (the IPA fonts), so bold is made up.
bool boldIsSynthetic(const QFont &font)
{
    if (!font.bold())
        return false;
    QFont regular(font);
    regular.setBold(false);
    return QFontInfo(font).styleName() == QFontInfo(regular).styleName();
}

void drawText(QPainter &p, const PageElement &e)
{
    const TextStyle &s = e.textStyle;
    const QRectF r(e.rect);
    if (s.shadow) {
        // Only the part that shows beside the box: a transparent box keeps its inside clear.
        const double d = kShadowTwips;
        p.fillRect(QRectF(r.right(), r.top() + d, d, r.height()), Qt::black);
        p.fillRect(QRectF(r.left() + d, r.bottom(), r.width() - d, d), Qt::black);
    }
    if (s.backStyle == BackStyle::Opaque)
        p.fillRect(r, s.backColor);
    if (!e.text.isEmpty()) {
        p.save();
        const QFont font = reportFont(s);
        p.setFont(font);
        p.setPen(s.foreColor);
        p.setClipRect(r, Qt::IntersectClip);
        // The font engine emboldens a face without a bold cut only when it draws unscaled, and
        // the painter here always scales twips to the device: an image or the preview would
        // show bold captions as regular. The PDF writer makes its own bold.
        const bool secondStrike
            = boldIsSynthetic(font) && p.paintEngine() && p.paintEngine()->type() != QPaintEngine::Pdf;
        for (const TextLine &line : layoutText(s, r, e.text)) {
            p.drawText(QPointF(line.x, line.baseline()), line.text);
            if (secondStrike)
                p.drawText(QPointF(line.x + font.pixelSize() / 24.0, line.baseline()), line.text);
        }
        p.restore();
    }
    const QLineF edges[4] = {QLineF(r.topLeft(), r.bottomLeft()), QLineF(r.topLeft(), r.topRight()),
        QLineF(r.topRight(), r.bottomRight()), QLineF(r.bottomLeft(), r.bottomRight())};
    for (int i = 0; i < 4; ++i) {
        const Stroke &b = s.borders[static_cast<size_t>(i)];
        if (b.drawn()) {
            p.setPen(penOf(b));
            p.drawLine(edges[i]);
        }
    }
}

void drawShape(QPainter &p, const PageElement &e)
{
    const ShapeStyle &s = e.shapeStyle;
    p.setPen(penOf(s.outline));
    p.setBrush(s.backStyle == BackStyle::Opaque ? QBrush(s.backColor) : QBrush(Qt::NoBrush));
    const QRectF r(e.rect);
    switch (s.form) {
    case ShapeForm::Rectangle:
        p.drawRect(r);
        break;
    case ShapeForm::RoundRect: {
        const double radius = roundRectRadius(r);
        p.drawRoundedRect(r, radius, radius);
        break;
    }
    case ShapeForm::Ellipse:
        p.drawEllipse(r);
        break;
    }
    p.setBrush(Qt::NoBrush);
}

} // namespace

QFont reportFont(const TextStyle &style)
{
    QFont f(style.fontName);
    f.setPixelSize(qMax(1, qRound(style.fontSize * kTwipsPerPoint)));
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double roundRectRadius(const QRectF &rect)
{
    // A tall frame's arcs would reach into the text it holds (the FAX cover's body frame:
    // 669 twips); the cap keeps them in the margin its boxes leave.
    constexpr double kMaxRadius = 240;
    return qMin(qMin(rect.width(), rect.height()) * 0.1, kMaxRadius);
}

QString printableText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

void paintPage(QPainter &p, const Page &page)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PageElement &e : page.elements) {
        switch (e.kind) {
        case PageElement::Kind::Fill:
            p.fillRect(e.rect, e.shapeStyle.backColor);
            break;
        case PageElement::Kind::Text:
            drawText(p, e);
            break;
        case PageElement::Kind::Line:
            p.setPen(penOf(e.stroke));
            p.drawLine(e.line);
            break;
        case PageElement::Kind::Shape:
            drawShape(p, e);
            break;
        }
    }
    p.restore();
}

void paintPageAtDpi(QPainter &p, const Page &page, double dpiX, double dpiY)
{
    p.save();
    p.scale(dpiX / kTwipsPerInch, dpiY / kTwipsPerInch);
    paintPage(p, page);
    p.restore();
}

} // namespace tolva::report
