#pragma once
#include "common/VbColor.h"

#include <QColor>
#include <QLine>
#include <QList>
#include <QRect>
#include <QString>
#include <array>

// The controls a report layout places in its bands. Every position is in twips (1/1440 inch)
// from the top left corner of the band, as the layouts give them.
namespace tolva::report {

inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kTwipsPerPoint = 20;
inline double twipsToMm(double twips)
{
    return twips * 25.4 / kTwipsPerInch;
}
inline int mmToTwips(double mm)
{
    return qRound(mm * kTwipsPerInch / 25.4);
}

// Colours as the layouts write them: &HBBGGRR.
using tolva::vbColor;

// 0 transparent (not drawn), 1 solid, 2 dashed, 3 dotted, 4 dash-dot, 5 dash-dot-dot.
enum class LineStyle { Transparent = 0, Solid = 1, Dash = 2, Dot = 3, DashDot = 4, DashDotDot = 5 };

struct Stroke
{
    LineStyle style = LineStyle::Solid;
    int weight = 1; // 1 is the thinnest; heavier with the number, 0 draws nothing
    QColor color = Qt::black;

    bool drawn() const { return style != LineStyle::Transparent && weight > 0; }
    static Stroke none() { return {LineStyle::Transparent, 0, Qt::black}; }
    bool operator==(const Stroke &o) const = default;
};

// Pen width of a line weight, in twips: one weight step is one screen pixel (0.75 pt).
double penWidthTwips(int weight);

enum class BackStyle { Transparent, Opaque };
enum class Edge { Left = 0, Top = 1, Right = 2, Bottom = 3 };

// Everything about how a text box or label looks; copied into the page model as it stood
// when the box was placed.
struct TextStyle
{
    QString fontName = QStringLiteral("MS UI Gothic");
    double fontSize = 10; // points
    bool bold = false;
    bool italic = false;
    Qt::Alignment hAlign = Qt::AlignLeft;
    Qt::Alignment vAlign = Qt::AlignTop;
    bool multiLine = false; // wraps at the box's width
    bool canGrow = false; // the box (and its band) grows to fit the text
    bool growsInBand = false; // the box grows downward to fit, clipped at its band's bottom
    double minFontSize = 0; // points; above 0, text too long for the box is set smaller, down to this
    bool wrapSmaller = false; // with minFontSize, a box of one line may wrap its value over two
    double designFontSize = 0; // points; the size text set smaller was made for (its baseline holds)
    QColor foreColor = Qt::black;
    BackStyle backStyle = BackStyle::Transparent;
    QColor backColor = Qt::white;
    std::array<Stroke, 4> borders {Stroke::none(), Stroke::none(), Stroke::none(), Stroke::none()};
    bool shadow = false; // drop shadow below and right of the box

    const Stroke &border(Edge e) const { return borders[static_cast<size_t>(e)]; }
};

enum class ShapeForm { Rectangle, RoundRect, Ellipse };

struct ShapeStyle
{
    Stroke outline;
    ShapeForm form = ShapeForm::Rectangle;
    BackStyle backStyle = BackStyle::Transparent;
    QColor backColor = Qt::white;
};

class Frame;

class Item
{
public:
    enum class Kind { Text, Line, Shape, Frame };
    virtual ~Item() = default;

    Kind kind() const { return m_kind; }
    const QString &name() const { return m_name; }

    bool visible = true;

    // Bounding rectangle in twips (for a line: the rectangle its end points span).
    virtual QRect rect() const { return m_rect; }
    int left() const { return rect().left(); }
    int top() const { return rect().top(); }
    void setLeft(int x) { moveBy(x - left(), 0); }
    void setTop(int y) { moveBy(0, y - top()); }
    void moveTo(int x, int y) { moveBy(x - left(), y - top()); }
    virtual void moveBy(int dx, int dy) { m_rect.translate(dx, dy); }
    void setSize(int width, int height) { m_rect.setSize(QSize(width, height)); }

    Frame *frame() const { return m_frame; }

protected:
    Item(Kind kind, QString name, QRect rect) : m_kind(kind), m_name(std::move(name)), m_rect(rect) { }
    Kind m_kind;
    QString m_name;
    QRect m_rect;

private:
    friend class Frame;
    Frame *m_frame = nullptr;
};

// A text box (bound to a field or showing its own text), a label, or a page-number box.
class TextBox : public Item, public TextStyle
{
public:
    enum class Content { Static, Field, PageNumber, PageCount };

    TextBox(QString name, QRect rect, QString caption = {})
        : Item(Kind::Text, std::move(name), rect), text(std::move(caption))
    { }

    QString text; // the caption of a label; a bound box's design text, replaced per record
    QString dataField;
    Content content = Content::Static;

    // Fluent set-up, so a layout's control table reads as one line per control.
    TextBox &bind(const QString &field)
    {
        dataField = field;
        content = Content::Field;
        return *this;
    }
    TextBox &size(double points)
    {
        fontSize = points;
        return *this;
    }
    TextBox &font(const QString &family)
    {
        fontName = family;
        return *this;
    }
    TextBox &boldFace(bool on = true)
    {
        bold = on;
        return *this;
    }
    TextBox &align(Qt::Alignment h, Qt::Alignment v = Qt::AlignTop)
    {
        hAlign = h;
        vAlign = v;
        return *this;
    }
    TextBox &colour(const QColor &c)
    {
        foreColor = c;
        return *this;
    }
    TextBox &background(const QColor &c)
    {
        backStyle = BackStyle::Opaque;
        backColor = c;
        return *this;
    }
    TextBox &multi(bool grow = false)
    {
        multiLine = true;
        canGrow = grow;
        return *this;
    }
    // Grows downward to fit its text inside a band that keeps its height: an address block
    // longer than its box loses no line and the next band keeps its place.
    TextBox &growDown()
    {
        multiLine = true;
        growsInBand = true;
        return *this;
    }
    // Text too long for the box is set smaller, in half points down to `points`, before it
    // is cut: a name prints whole in its box. With `wrap`, a box of one line takes a value of
    // several lines as one and, where one line is too short, sets it over the lines its height
    // holds, at the largest size either way.
    TextBox &shrinkTo(double points, bool wrap = false)
    {
        minFontSize = points;
        wrapSmaller = wrap;
        return *this;
    }
    TextBox &hidden()
    {
        visible = false;
        return *this;
    }
    void setCaption(const QString &caption) { text = caption; }
    const QString &caption() const { return text; }
    void setBorder(const Stroke &s) { borders.fill(s); }
    void setBorder(Edge e, const Stroke &s) { borders[static_cast<size_t>(e)] = s; }
};

class Line : public Item
{
public:
    Line(QString name, QPoint p1, QPoint p2, Stroke lineStroke = {})
        : Item(Kind::Line, std::move(name), QRect()), stroke(lineStroke), m_line(p1, p2)
    { }
    Stroke stroke;
    QLine line() const { return m_line; }
    void setLine(QPoint p1, QPoint p2) { m_line = QLine(p1, p2); }
    QRect rect() const override
    {
        return QRect(QPoint(qMin(m_line.x1(), m_line.x2()), qMin(m_line.y1(), m_line.y2())),
            QPoint(qMax(m_line.x1(), m_line.x2()), qMax(m_line.y1(), m_line.y2())));
    }
    void moveBy(int dx, int dy) override { m_line.translate(dx, dy); }

    LineStyle lineStyle() const { return stroke.style; }
    void setLineStyle(LineStyle s) { stroke.style = s; }

private:
    QLine m_line;
};

class Shape : public Item, public ShapeStyle
{
public:
    Shape(QString name, QRect rect, Stroke outlineStroke = {}, ShapeForm shapeForm = ShapeForm::Rectangle)
        : Item(Kind::Shape, std::move(name), rect)
    {
        outline = outlineStroke;
        form = shapeForm;
    }
    Shape &filled(const QColor &c)
    {
        backStyle = BackStyle::Opaque;
        backColor = c;
        return *this;
    }
    LineStyle lineStyle() const { return outline.style; }
    void setLineStyle(LineStyle s) { outline.style = s; }
};

// Groups controls: moving the frame moves every member by the same offset. A hidden frame
// hides its members. The frame itself draws nothing.
class Frame : public Item
{
public:
    Frame(QString name, QRect rect) : Item(Kind::Frame, std::move(name), rect) { }
    void addMember(Item &item)
    {
        item.m_frame = this;
        m_members.append(&item);
    }
    const QList<Item *> &members() const { return m_members; }
    void moveBy(int dx, int dy) override
    {
        Item::moveBy(dx, dy);
        for (Item *m : m_members)
            m->moveBy(dx, dy);
    }

private:
    QList<Item *> m_members;
};

// Shown on the page: its own flag and that of every frame around it.
bool effectivelyVisible(const Item &item);

} // namespace tolva::report
