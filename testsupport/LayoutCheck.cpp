#include "testsupport/LayoutCheck.h"

#include "common/VbColor.h"
#include "ui/Look.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <QTreeView>

#include <cmath>

namespace tolva::test {

namespace {

// Vertical slack of a line: the lowest pixel of the line height is leading, never ink.
constexpr int kSlack = 1;

QString nameOf(const QWidget *w)
{
    QString n = w->objectName();
    if (n.isEmpty() || n.startsWith(QLatin1String("qt_"))) {
        n = QString::fromLatin1(w->metaObject()->className());
        if (const auto *l = qobject_cast<const QLabel *>(w))
            n += QStringLiteral("\"%1\"").arg(l->text().left(20));
        else if (const auto *b = qobject_cast<const QAbstractButton *>(w))
            n += QStringLiteral("\"%1\"").arg(b->text().left(20));
        if (w->parentWidget() && !w->parentWidget()->isWindow())
            n = nameOf(w->parentWidget()) + QLatin1Char('/') + n;
    }
    return n;
}

QString plain(QString text)
{
    // Mnemonics: "&&" is one ampersand, a lone "&" marks the next letter.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    return text;
}

QString size(const QSize &need, const QSize &have)
{
    return QStringLiteral("needs %1x%2, has %3x%4")
        .arg(need.width())
        .arg(need.height())
        .arg(have.width())
        .arg(have.height());
}

double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QPalette::ColorGroup groupOf(const QWidget *w)
{
    return w->isEnabled() ? QPalette::Active : QPalette::Disabled;
}

// The colour a control's text is drawn on: its own face where it paints one, else the face of
// the nearest ancestor that paints its background.
QColor backgroundOf(const QWidget *w, QPalette::ColorRole ownFace)
{
    if (ownFace != QPalette::NoRole)
        return w->palette().color(groupOf(w), ownFace);
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (p->autoFillBackground() || p->isWindow())
            return p->palette().color(groupOf(p), p->backgroundRole());
        // A sibling lower in the stack that paints under the whole control, e.g. a bar.
        if (const QWidget *parent = p->parentWidget()) {
            const QObjectList &siblings = parent->children();
            for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(p)) - 1; i >= 0; --i) {
                const auto *s = qobject_cast<const QWidget *>(siblings.at(i));
                if (s && s->isVisible() && !s->isWindow() && s->autoFillBackground()
                    && s->geometry().contains(p->geometry()))
                    return s->palette().color(groupOf(s), s->backgroundRole());
            }
        }
    }
    return Qt::white;
}

bool isLeaf(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QCalendarWidget *>(w)
        || qobject_cast<const QProgressBar *>(w) || qobject_cast<const QLabel *>(w)
        || qobject_cast<const QTabBar *>(w);
}

// A panel other controls may lie on: a plain widget, frame or group box without text of its own.
bool isPanel(const QWidget *w)
{
    if (isLeaf(w) && !qobject_cast<const QLabel *>(w))
        return false;
    return true;
}

// The rectangle a label's text takes inside its contents.
QRect labelTextRect(const QLabel *l)
{
    const QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    if (l->text().isEmpty())
        return {};
    const int flags = int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
    return l->fontMetrics().boundingRect(cr, flags, l->text()).intersected(l->rect());
}

// Whether a face a widget paints differs from what lies beneath it: one of the same colour
// shows no edge to keep a text from.
bool standsOut(const QWidget *face)
{
    const QColor own = face->palette().color(groupOf(face), face->backgroundRole());
    const QWidget *parent = face->parentWidget();
    if (!parent)
        return true;
    const QObjectList &siblings = parent->children();
    for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(face)) - 1; i >= 0; --i) {
        const auto *s = qobject_cast<const QWidget *>(siblings.at(i));
        if (s && s->isVisible() && !s->isWindow() && s->autoFillBackground()
            && s->geometry().contains(face->geometry()))
            return s->palette().color(groupOf(s), s->backgroundRole()) != own;
    }
    return backgroundOf(parent, QPalette::NoRole) != own;
}

// Numbers, dates and times in a list must show whole; long free texts may be cut by design.
bool mustShowWhole(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[0-9０-９/:.,\\-\\s¥円件%()〒－／：．，（）]+$"));
    return !text.trimmed().isEmpty() && re.match(text).hasMatch();
}

const QRegularExpression &lineBreaks()
{
    static const QRegularExpression re(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    return re;
}

// Room a text keeps from the edge it is drawn against, and a caption from its button's edge: a
// caption nearer reads as filling its button (the style's own size for a long caption leaves 4
// px; a short one's minimum width leaves far more).
constexpr int kEdge = 2;
constexpr int kButtonEdge = 6;

// The columns a label's text inks in its own coordinates, as QLabel places it (the indent a
// frame adds on the aligned side included) less the blanks at its ends; an empty range for a
// picture, a rich text or no text.
std::pair<int, int> labelInk(const QLabel *l)
{
    const bool rich = l->textFormat() == Qt::RichText
        || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    if (l->text().trimmed().isEmpty() || !l->pixmap().isNull() || rich)
        return {0, -1};
    QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    const QFontMetrics fm = l->fontMetrics();
    int indent = l->indent();
    if (indent < 0 && l->frameWidth() > 0)
        indent = fm.horizontalAdvance(QLatin1Char('x')) / 2 - l->margin();
    if (indent > 0) {
        if (l->alignment() & Qt::AlignLeft)
            cr.setLeft(cr.left() + indent);
        if (l->alignment() & Qt::AlignRight)
            cr.setRight(cr.right() - indent);
    }
    const int flags = int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect r = fm.boundingRect(cr, flags, l->text());
    int left = r.left(), right = r.right();
    if (!l->wordWrap() && !l->text().contains(lineBreaks())) {
        const QString &t = l->text();
        qsizetype lead = 0, trail = 0;
        while (lead < t.size() && t.at(lead).isSpace())
            ++lead;
        while (trail < t.size() && t.at(t.size() - 1 - trail).isSpace())
            ++trail;
        left += fm.horizontalAdvance(t.left(lead));
        right -= fm.horizontalAdvance(t.right(trail));
    }
    return {left, right};
}

// The band a caption without a face of its own is drawn on: the nearest ancestor below the
// window that paints its background, or a sibling lower in the stack that does under it.
const QWidget *bandOf(const QWidget *w)
{
    for (const QWidget *p = w; p && !p->isWindow(); p = p->parentWidget()) {
        if (p != w && p->autoFillBackground() && standsOut(p))
            return p;
        if (const QWidget *parent = p->parentWidget()) {
            const QObjectList &siblings = parent->children();
            for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(p)) - 1; i >= 0; --i) {
                const auto *s = qobject_cast<const QWidget *>(siblings.at(i));
                if (s && s->isVisible() && !s->isWindow() && s->autoFillBackground()
                    && s->geometry().contains(p->geometry()) && standsOut(s))
                    return s;
            }
        }
    }
    return nullptr;
}

// A caption whose text is what a reader sees of it: a label without a frame or face of its own,
// or the text beside a check box or option.
bool isCaption(const QWidget *w)
{
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return l->pixmap().isNull() && !l->text().isEmpty() && l->frameShape() == QFrame::NoFrame
            && !l->autoFillBackground();
    return qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w);
}

// What a reader sees of a control, in its parent's coordinates: a caption's text as laid out (a
// check box or option from its indicator to the end of its text), any other control's box.
QRect extentOf(const QWidget *w)
{
    if (const auto *l = qobject_cast<const QLabel *>(w)) {
        if (isCaption(l))
            return labelTextRect(l).translated(l->pos());
        return l->frameShape() != QFrame::NoFrame || l->autoFillBackground() ? l->geometry() : QRect();
    }
    if (const auto *b = qobject_cast<const QAbstractButton *>(w); b && isCaption(b)) {
        const bool check = qobject_cast<const QCheckBox *>(b);
        QStyle *s = b->style();
        const int ind = s->pixelMetric(
            check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, b);
        const int gap = s->pixelMetric(
            check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
        const QString text = plain(b->text());
        const int textW = text.isEmpty() ? 0 : gap + b->fontMetrics().horizontalAdvance(text);
        return QRect(b->x(), b->y(), qMin(b->width(), ind + textW), b->height());
    }
    if (isLeaf(w))
        return w->geometry();
    return {};
}

// Whether a line that a wrapped text starts by itself at `start` begins at a natural point:
// after a line break of its own, a pause (、。・, a blank, a closing bracket) or a Latin word,
// or before an opening bracket.
bool naturalBreak(const QString &t, int start)
{
    static const QString after = QStringLiteral("、。，．,.！？!?・：:；;）)」』】〕 \u3000");
    static const QString before = QStringLiteral("（(「『【〔 \u3000");
    if (start <= 0 || start >= t.size())
        return true;
    const QChar prev = t.at(start - 1), next = t.at(start);
    if (prev == QChar::LineSeparator || prev == QLatin1Char('\n') || after.contains(prev)
        || before.contains(next))
        return true;
    const auto latin = [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 0x80; };
    return latin(prev) && !latin(next);
}

// The lines of a wrapped text that start inside a word, laid out at `width`.
QStringList breaksInsideWords(const QString &text, const QFont &font, int width)
{
    QString t = text;
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(t, font);
    QTextOption o;
    o.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(o);
    layout.beginLayout();
    QStringList out;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (!naturalBreak(t, line.textStart()))
            out << t.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

class Checker
{
public:
    explicit Checker(QStringList &out) : m_out(out) { }

    void visit(QWidget *parent)
    {
        QList<QWidget *> kids;
        for (QObject *o : parent->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (!w || w->isWindow() || !w->isVisible())
                continue;
            kids << w;
        }
        for (QWidget *w : kids) {
            checkInside(parent, w);
            const qsizetype before = m_out.size();
            checkText(w);
            bool cut = false; // a text cut or too wide is found as such
            for (qsizetype i = before; i < m_out.size(); ++i)
                cut = cut || m_out.at(i).contains(QLatin1String("does not fit"))
                    || m_out.at(i).contains(QLatin1String(" cut"));
            if (!cut)
                checkEdges(w);
            if (!isLeaf(w))
                visit(w);
        }
        // QStatusBar lays out its own children.
        if (qobject_cast<QStatusBar *>(parent))
            return;
        for (int i = 0; i < kids.size(); ++i)
            for (int j = i + 1; j < kids.size(); ++j) {
                checkOverlap(kids.at(i), kids.at(j));
                checkGap(kids.at(i), kids.at(j));
            }
    }

private:
    void add(const QWidget *w, const QString &what) { m_out << nameOf(w) + QStringLiteral(": ") + what; }

    void checkInside(QWidget *parent, QWidget *w)
    {
        if (!parent->rect().contains(w->geometry()))
            add(w,
                QStringLiteral("reaches outside %1 (%2,%3 %4x%5 in %6x%7)")
                    .arg(nameOf(parent))
                    .arg(w->x())
                    .arg(w->y())
                    .arg(w->width())
                    .arg(w->height())
                    .arg(parent->width())
                    .arg(parent->height()));
    }

    void checkOverlap(QWidget *a, QWidget *b)
    {
        const QRect common = a->geometry().intersected(b->geometry());
        // Edges sharing one pixel come from rounding twips of controls laid edge to edge.
        if (common.width() <= 1 || common.height() <= 1)
            return;
        // One lying on the other: fine where the lower one is a panel and, for a label bar or a
        // frame with a title, the upper one leaves its text free.
        QWidget *lower = a, *upper = b; // children() order is the stacking order
        if (lower->geometry().contains(upper->geometry()) && isPanel(lower)) {
            const QRect onLower = upper->geometry().translated(-lower->pos());
            if (auto *l = qobject_cast<QLabel *>(lower)) {
                if (l->text().isEmpty() || !labelTextRect(l).intersects(onLower))
                    return;
                add(upper, QStringLiteral("covers the text of %1").arg(nameOf(lower)));
                return;
            }
            if (auto *g = qobject_cast<QGroupBox *>(lower)) {
                QStyleOptionGroupBox o;
                o.initFrom(g);
                o.text = g->title();
                o.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
                const QRect title
                    = g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
                if (!g->title().isEmpty() && title.intersects(onLower)) {
                    add(upper, QStringLiteral("covers the title of %1").arg(nameOf(lower)));
                    return;
                }
            }
            return;
        }
        if (upper->geometry().contains(lower->geometry()) && isPanel(upper) && !upper->autoFillBackground()
            && !qobject_cast<QLabel *>(upper) && !qobject_cast<QGroupBox *>(upper)
            && !(qobject_cast<QFrame *>(upper)
                && static_cast<QFrame *>(upper)->frameShape() != QFrame::NoFrame))
            return; // a bare container above without a face of its own hides nothing
        add(b,
            QStringLiteral("overlaps %1 (%2x%3 at %4,%5)")
                .arg(nameOf(a))
                .arg(common.width())
                .arg(common.height())
                .arg(common.x())
                .arg(common.y()));
    }

    // A caption keeps a gap from the control beside it on its row, else the two read as one.
    void checkGap(QWidget *a, QWidget *b)
    {
        constexpr int kGap = 2;
        if (!isCaption(a) && !isCaption(b))
            return;
        const QRect ga = a->geometry(), gb = b->geometry();
        if (ga.contains(gb) || gb.contains(ga))
            return;
        const QRect common = ga.intersected(gb);
        if (common.width() > 1 && common.height() > 1)
            return; // an overlap, found as such
        // A label that its text fills counts with its whole box: a face a little wider fills it
        // to the end, against the neighbour.
        const auto extent = [](const QWidget *w) {
            const auto *l = qobject_cast<const QLabel *>(w);
            if (l && isCaption(l) && !l->wordWrap()
                && labelTextRect(l).width() >= l->contentsRect().width() - 1)
                return l->contentsRect().translated(l->pos());
            return extentOf(w);
        };
        const QRect ea = extent(a), eb = extent(b);
        if (ea.isEmpty() || eb.isEmpty())
            return;
        const int rows = qMin(ea.bottom(), eb.bottom()) - qMax(ea.top(), eb.top());
        if (rows < qMin(ea.height(), eb.height()) / 2)
            return; // not on one row
        const bool aFirst = ea.center().x() <= eb.center().x();
        const QRect &left = aFirst ? ea : eb, &right = aFirst ? eb : ea;
        const int gap = right.left() - left.right() - 1;
        if (gap < kGap)
            add(aFirst ? b : a,
                QStringLiteral("touches %1 (gap %2 px)").arg(nameOf(aFirst ? a : b)).arg(gap));
    }

    // A one-line box the user is not in shows its value from the first character: scrolled to
    // the end, "西新宿一一一" reads as "一一一". A read-only box that paints its value cut with
    // "…" shows its start itself.
    void checkShowsStart(QLineEdit *e, bool paintedCut)
    {
        const QString shown = e->displayText();
        if (e->hasFocus() || shown.isEmpty() || paintedCut)
            return;
        e->grab(); // the box settles what part it shows as it paints
        QStyleOptionFrame o;
        o.initFrom(e);
        o.rect = e->contentsRect();
        o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
        const QRect r
            = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e).marginsRemoved(e->textMargins());
        // The character at the left edge of the text, past the box's own 2 px.
        const int first = e->cursorPositionAt(QPoint(r.left() + 3, e->height() / 2));
        if (first > 0)
            add(e,
                QStringLiteral("not focused, shows its value from character %1 (\"%2…\"), not from its start "
                               "\"%3…\"")
                    .arg(first)
                    .arg(shown.mid(first, 8), shown.left(8)));
    }

    // The face of a box as the user sees it: a disabled box paints the application's disabled
    // face, never the face of a box that takes input (white, or the focus colour), or beside a
    // grey one it reads as usable; a box that takes input and is not focused paints the input
    // white, never the face of the window or panel it lies on, or it reads as a locked value.
    // Read from the pixels painted in `area` of `painted` (the colour most of them have, so that
    // the value's glyphs do not count), so that a palette or a style sheet alike are seen.
    void checkFace(QWidget *box, QWidget *painted, const QRect &area, bool takesInput)
    {
        if (box->isEnabled() && (!takesInput || box->hasFocus()))
            return;
        const QImage image = painted->grab().toImage();
        const QRect r = area.intersected(image.rect());
        QHash<QRgb, int> counts;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ++counts[image.pixel(x, y)];
        QRgb most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(most))
                most = it.key();
        const QColor face = QColor::fromRgb(most);
        const QColor white = vbColor(vbcolors::White);
        if (box->isEnabled()) {
            if (face.rgb() != white.rgb())
                add(box,
                    QStringLiteral("takes input, painted %1, not the input white %2")
                        .arg(face.name(), white.name()));
            return;
        }
        const QColor usable = QApplication::palette(box).color(QPalette::Active, QPalette::Base);
        if (face.rgb() == usable.rgb() || face.rgb() == vbColor(vbcolors::FocusBack).rgb())
            add(box,
                QStringLiteral("disabled, painted %1 as a box that takes input (the disabled face is %2)")
                    .arg(face.name(),
                        QApplication::palette(box).color(QPalette::Disabled, QPalette::Base).name()));
    }

    // A text keeps room from the edge it is drawn against, or it reads as cut there: a label's
    // from its own face (a bar, a note, a framed value), else from the band it lies on or the
    // window's edge (a status bar's panels); a button's caption from the button's edge. A text
    // too wide for its box is a finding of its own.
    void checkEdges(QWidget *w)
    {
        if (auto *l = qobject_cast<QLabel *>(w)) {
            const auto [left, right] = labelInk(l);
            if (right < left)
                return;
            QString what;
            QRect face;
            if (l->frameShape() != QFrame::NoFrame || (l->autoFillBackground() && standsOut(l))) {
                what = QStringLiteral("its face");
                face = l->rect(); // a frame's line counts as the gap's first pixel
            } else if (const QWidget *band = bandOf(l)) {
                what = nameOf(band);
                face = QRect(l->mapFrom(band->parentWidget() ? band->parentWidget() : band, band->pos()),
                    band->size());
            } else {
                what = QStringLiteral("the window");
                face = QRect(l->mapFrom(l->window(), QPoint(0, 0)), l->window()->size());
            }
            edgeGaps(l, QStringLiteral("text \"%1\"").arg(l->text()), what, left - face.left(),
                face.right() - right, kEdge);
            return;
        }
        auto *b = qobject_cast<QPushButton *>(w);
        if (!b || plain(b->text()).isEmpty())
            return;
        const QString text = plain(b->text());
        const int ink = b->fontMetrics().size(Qt::TextShowMnemonic, text).width()
            + (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
        const int left = (b->width() - ink) / 2;
        edgeGaps(b, QStringLiteral("caption \"%1\"").arg(text), QStringLiteral("its button"), left,
            b->width() - ink - left, kButtonEdge);
    }

    void edgeGaps(const QWidget *w, const QString &what, const QString &face, int left, int right, int least)
    {
        if (left < least || right < least)
            add(w,
                QStringLiteral("%1 touches the %2 edge of %3 (gap %4 px, at least %5)")
                    .arg(what, left < least ? QStringLiteral("left") : QStringLiteral("right"), face)
                    .arg(qMin(left, right))
                    .arg(least));
    }

    // A value cut on purpose ends in "…" and keeps the whole of it in its tool tip.
    void checkElided(const QWidget *w, const QString &text)
    {
        if (!text.endsWith(QChar(0x2026)))
            return;
        const QString tip = w->toolTip();
        if (tip.size() < text.size() || !tip.startsWith(text.chopped(1)))
            add(w, QStringLiteral("\"%1\" ends in \"…\" without the whole value in its tool tip").arg(text));
    }

    // An underline laid over the stroke of "_" hides it: "ken_all" reads as "ken all".
    void checkUnderline(const QLabel *l, bool rich)
    {
        const bool link = rich && l->text().contains(QLatin1String("<a "), Qt::CaseInsensitive);
        if (!(l->font().underline() || link) || !l->text().contains(QLatin1Char('_')))
            return;
        QFont face = l->font();
        face.setUnderline(false);
        const QFontMetrics fm(face);
        const QRect ink = fm.tightBoundingRect(QStringLiteral("_")); // y from the baseline, down
        const int top = fm.underlinePos(), bottom = top + qMax(1, fm.lineWidth()) - 1;
        if (top <= ink.bottom() && bottom >= ink.top())
            add(l,
                QStringLiteral("underline hides the \"_\" of \"%1\" (line %2..%3, \"_\" %4..%5)")
                    .arg(l->text())
                    .arg(top)
                    .arg(bottom)
                    .arg(ink.top())
                    .arg(ink.bottom()));
    }

    // A disabled caption or button may fade; a disabled control that shows data (a read-only
    // option, check box, date or value) must stay legible.
    void checkContrast(
        const QWidget *w, QPalette::ColorRole text, QPalette::ColorRole ownFace, bool showsData = false)
    {
        if (!w->isEnabled() && !showsData)
            return;
        const QColor fg = w->palette().color(groupOf(w), text);
        const QColor bg = backgroundOf(w, ownFace);
        const double ratio = LayoutCheck::contrast(fg, bg);
        if (ratio < 3.0)
            add(w,
                QStringLiteral("text %1 on %2, contrast %3:1")
                    .arg(fg.name(), bg.name())
                    .arg(ratio, 0, 'f', 2));
    }

    void fits(const QWidget *w, const QString &what, const QSize &need, const QSize &have)
    {
        if (need.width() > have.width() || need.height() > have.height() + kSlack)
            add(w, QStringLiteral("%1 does not fit (%2)").arg(what, size(need, have)));
    }

    void checkText(QWidget *w)
    {
        if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->text().isEmpty() || !l->pixmap().isNull())
                return;
            const QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            QSize need;
            const bool rich = l->textFormat() == Qt::RichText
                || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
            if (rich) {
                QTextDocument doc;
                doc.setDefaultFont(l->font());
                doc.setDocumentMargin(0);
                doc.setHtml(l->text());
                if (l->wordWrap())
                    doc.setTextWidth(cr.width());
                need = QSize(int(std::ceil(l->wordWrap() ? doc.idealWidth() : doc.size().width())),
                    int(std::ceil(doc.size().height())));
            } else {
                if (l->wordWrap())
                    for (const QString &line : breaksInsideWords(l->text(), l->font(), cr.width()))
                        add(l,
                            QStringLiteral("text \"%1\" breaks inside a word before \"%2\"")
                                .arg(l->text(), line));
                const int flags = int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
                const QFontMetrics fm = l->fontMetrics();
                need = fm.boundingRect(QRect(0, 0, cr.width(), 100000), flags, l->text()).size();
                // Height by ink: the block of lines placed as the label aligns it, then the
                // glyphs' own top and bottom around the first and last baseline.
                const QRect block = QStyle::alignedRect(l->layoutDirection(), l->alignment(), need, cr);
                const QRect ink = fm.tightBoundingRect(l->text());
                const int inkTop = block.top() + fm.ascent() + ink.top();
                const int inkBottom = block.top()
                    + (need.height() / qMax(1, fm.lineSpacing()) - 1) * fm.lineSpacing() + fm.ascent()
                    + ink.bottom();
                if (inkTop < cr.top() - kSlack || inkBottom > cr.bottom() + kSlack)
                    add(l,
                        QStringLiteral("text \"%1\" cut at the %2 (%3 px high, ink %4..%5)")
                            .arg(l->text(),
                                inkTop < cr.top() ? QStringLiteral("top") : QStringLiteral("bottom"))
                            .arg(cr.height())
                            .arg(inkTop)
                            .arg(inkBottom));
                need.setHeight(cr.height()); // judged by ink above
            }
            // A framed box keeps a pixel free beside its text, or the text touches the border.
            const int pad
                = l->frameShape() != QFrame::NoFrame && l->margin() == 0 && l->indent() <= 0 ? 2 : 0;
            fits(l, QStringLiteral("text \"%1\"").arg(l->text()), QSize(need.width() + pad, need.height()),
                cr.size());
            checkElided(l, l->text());
            checkUnderline(l, rich);
            checkContrast(
                l, l->foregroundRole(), l->autoFillBackground() ? l->backgroundRole() : QPalette::NoRole);
            return;
        }
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            const QString text = plain(b->text());
            if (text.isEmpty())
                return;
            const QFontMetrics fm = b->fontMetrics();
            const QSize textSize = fm.size(Qt::TextShowMnemonic, text);
            const int iconW = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            QStyle *s = b->style();
            if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b)) {
                const bool check = qobject_cast<QCheckBox *>(b);
                const int ind = s->pixelMetric(
                    check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, b);
                const int gap = s->pixelMetric(
                    check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
                fits(b, QStringLiteral("text \"%1\"").arg(text),
                    QSize(ind + gap + iconW + textSize.width(), textSize.height()), b->size());
                checkContrast(b, b->foregroundRole(),
                    b->autoFillBackground() ? b->backgroundRole() : QPalette::NoRole, true);
                return;
            }
            // The frame and the style's margins around the caption.
            const int fw = s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
            const int margin = s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
            fits(b, QStringLiteral("caption \"%1\"").arg(text),
                QSize(textSize.width() + iconW + margin, textSize.height()),
                b->rect().adjusted(fw, fw, -fw, -fw).size());
            checkContrast(b, QPalette::ButtonText, QPalette::Button);
            return;
        }
        if (auto *g = qobject_cast<QGroupBox *>(w)) {
            if (g->title().isEmpty())
                return;
            QFont bold = g->font();
            bold.setBold(true);
            const QFontMetrics fm(bold);
            const QString t = plain(g->title());
            fits(g, QStringLiteral("title \"%1\"").arg(t), QSize(fm.horizontalAdvance(t) + 16, fm.height()),
                QSize(g->width(), g->height()));
            checkContrast(g, QPalette::WindowText, QPalette::NoRole);
            return;
        }
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            const QString shown = e->displayText().isEmpty() ? e->placeholderText() : e->displayText();
            const int fw
                = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
            const QMargins m = e->textMargins();
            const QSize have(
                e->width() - 2 * fw - m.left() - m.right() - 4, e->height() - 2 * fw - m.top() - m.bottom());
            // As the box itself decides whether to scroll: the text's advance, one pixel for the
            // cursor and the font's overhangs on both sides; a box that scrolls hides the first
            // characters of a value shown with the cursor at its end.
            const QFontMetrics fm = e->fontMetrics();
            int need = shown.isEmpty() ? 0
                                       : qMax(0, -fm.minLeftBearing()) + fm.horizontalAdvance(shown) + 1
                    + qMax(0, -fm.minRightBearing());
            // A value the user can scroll through may be longer than an editable box, unless it is
            // a number, date or code, which reads as another one when cut; a read-only or disabled
            // box cannot be scrolled, so its value must show whole or say that it is cut.
            const bool readOnly = e->isReadOnly() || !e->isEnabled();
            if (need > have.width() && !readOnly && !e->displayText().isEmpty() && !mustShowWhole(shown))
                need = 0;
            // A box that paints its value cut with "…" (elideWhenReadOnly) and holds it whole
            // in its tool tip says that it is cut.
            const bool saysCut = e->property(kElidesReadOnly).toBool() && e->echoMode() == QLineEdit::Normal
                && e->toolTip().startsWith(e->text());
            if (readOnly && need > have.width() && !e->displayText().isEmpty()) {
                if (!saysCut)
                    add(e,
                        QStringLiteral("read-only value \"%1\" cut, it cannot be scrolled (needs %2, has %3)")
                            .arg(shown)
                            .arg(need)
                            .arg(have.width()));
            } else
                fits(e, QStringLiteral("value \"%1\"").arg(shown), QSize(need, fm.height()), have);
            checkElided(e, e->displayText());
            checkShowsStart(e, readOnly && saysCut);
            checkFace(e, e, e->rect().adjusted(fw, fw, -fw, -fw), !e->isReadOnly());
            checkContrast(e, QPalette::Text, QPalette::Base, !e->displayText().isEmpty());
            return;
        }
        if (auto *sb = qobject_cast<QAbstractSpinBox *>(w)) {
            auto *edit = sb->findChild<QLineEdit *>();
            if (!edit)
                return;
            QStringList samples {edit->displayText()};
            if (auto *dt = qobject_cast<QDateTimeEdit *>(sb))
                samples << QDateTime(QDate(2026, 12, 12), QTime(20, 35)).toString(dt->displayFormat());
            if (auto *spin = qobject_cast<QSpinBox *>(sb))
                samples << spin->prefix() + spin->locale().toString(spin->maximum()) + spin->suffix();
            if (auto *spin = qobject_cast<QDoubleSpinBox *>(sb))
                samples << spin->prefix() + spin->locale().toString(spin->maximum(), 'f', spin->decimals())
                        + spin->suffix();
            samples.removeDuplicates();
            const QFontMetrics fm = sb->fontMetrics();
            for (const QString &t : samples)
                fits(sb, QStringLiteral("value \"%1\"").arg(t), QSize(fm.horizontalAdvance(t), fm.height()),
                    QSize(edit->width() - 4, edit->height()));
            // The arrow buttons need room for both arrows.
            QStyleOptionSpinBox o;
            o.initFrom(sb);
            o.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame
                | QStyle::SC_SpinBoxEditField;
            o.buttonSymbols = sb->buttonSymbols();
            o.frame = sb->hasFrame();
            if (sb->buttonSymbols() != QAbstractSpinBox::NoButtons) {
                const QRect up
                    = sb->style()->subControlRect(QStyle::CC_SpinBox, &o, QStyle::SC_SpinBoxUp, sb);
                if (up.height() < 7 || up.width() < 9)
                    add(sb, QStringLiteral("arrow buttons cut (%1x%2)").arg(up.width()).arg(up.height()));
            }
            checkFace(sb, sb, edit->geometry(), !sb->isReadOnly());
            checkContrast(sb, QPalette::Text, QPalette::Base, true);
            return;
        }
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            QStyleOptionComboBox o;
            o.initFrom(c);
            o.editable = c->isEditable();
            o.frame = c->hasFrame();
            o.subControls = QStyle::SC_All;
            const QRect field
                = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
            const QFontMetrics fm = c->fontMetrics();
            const QString t = c->currentText();
            fits(c, QStringLiteral("value \"%1\"").arg(t), QSize(fm.horizontalAdvance(t) + 4, fm.height()),
                field.size());
            // Any item of the list may be the one shown.
            for (int i = 0; i < c->count(); ++i) {
                const QString item = c->itemText(i);
                const int need = fm.horizontalAdvance(item) + 4;
                if (item != t && need > field.width())
                    add(c,
                        QStringLiteral("item \"%1\" does not fit when chosen (needs %2, has %3)")
                            .arg(item)
                            .arg(need)
                            .arg(field.width()));
            }
            if (const QLineEdit *edit = c->lineEdit())
                checkFace(c, c, edit->geometry(), !edit->isReadOnly());
            checkContrast(c, c->isEditable() ? QPalette::Text : QPalette::ButtonText,
                c->isEditable() ? QPalette::Base : QPalette::Button, !t.isEmpty());
            return;
        }
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w);
            area && (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w)))
            checkFace(area, area->viewport(), area->viewport()->rect(), !area->property("readOnly").toBool());
        if (auto *e = qobject_cast<QPlainTextEdit *>(w); e && e->isReadOnly()) {
            // A read-only text as the user reads it: lines wrapped where the box wrapped them.
            for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next()) {
                const QTextLayout *layout = b.layout();
                for (int i = 1; layout && i < layout->lineCount(); ++i) {
                    const QTextLine line = layout->lineAt(i);
                    if (!naturalBreak(b.text(), line.textStart()))
                        add(e,
                            QStringLiteral("text breaks inside a word before \"%1\"")
                                .arg(b.text().mid(line.textStart(), line.textLength()).trimmed()));
                }
            }
            return;
        }
        if (auto *v = qobject_cast<QAbstractItemView *>(w))
            checkList(v);
    }

    void checkHeader(QHeaderView *h)
    {
        if (!h || !h->isVisible() || !h->model())
            return;
        // Headings name the columns, so they stay legible while the list is disabled (empty).
        const QColor fg = h->palette().color(groupOf(h), QPalette::ButtonText);
        const QColor bg = h->palette().color(groupOf(h), QPalette::Button);
        if (const double ratio = LayoutCheck::contrast(fg, bg); ratio < 3.0)
            add(h,
                QStringLiteral("headings %1 on %2, contrast %3:1")
                    .arg(fg.name(), bg.name())
                    .arg(ratio, 0, 'f', 2));
        const QFontMetrics fm(h->font());
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int s = 0; s < h->count(); ++s) {
            if (h->isSectionHidden(s) || h->sectionSize(s) == 0)
                continue;
            const QString t = h->model()->headerData(s, h->orientation()).toString();
            if (t.isEmpty())
                continue;
            const int need = fm.horizontalAdvance(t) + 2 * margin;
            if (h->orientation() == Qt::Horizontal && need > h->sectionSize(s))
                add(h,
                    QStringLiteral("heading \"%1\" does not fit (needs %2, has %3)")
                        .arg(t)
                        .arg(need)
                        .arg(h->sectionSize(s)));
        }
    }

    // A list or grid shows at least five rows: fewer make even a short list scroll.
    void checkRows(QAbstractItemView *v)
    {
        constexpr int kRows = 5;
        QAbstractItemModel *m = v->model();
        // The height of a row of one line as the view draws it (a row of several lines is a
        // finding of its own); an empty list's from its font.
        int rowHeight = 0;
        if (auto *t = qobject_cast<QTableView *>(v))
            rowHeight = t->verticalHeader()->defaultSectionSize();
        for (int r = 0; m && !rowHeight && r < qMin(m->rowCount(), 30); ++r) {
            int height = 0;
            bool oneLine = true;
            for (int col = 0; col < m->columnCount(); ++col) {
                const QModelIndex i = m->index(r, col);
                const QRect cell = v->visualRect(i);
                if (cell.width() <= 0)
                    continue;
                height = qMax(height, cell.height());
                oneLine = oneLine && !i.data(Qt::DisplayRole).toString().contains(lineBreaks());
            }
            if (oneLine && height > 0)
                rowHeight = height;
        }
        if (rowHeight <= 0)
            rowHeight = v->fontMetrics().height() + 2;
        const int shown = v->viewport()->height() / rowHeight;
        if (shown < kRows)
            add(v,
                QStringLiteral("shows %1 rows of %2 px, fewer than %3 (viewport %4 px high)")
                    .arg(shown)
                    .arg(rowHeight)
                    .arg(kRows)
                    .arg(v->viewport()->height()));
    }

    void checkList(QAbstractItemView *v)
    {
        checkRows(v);
        QAbstractItemModel *m = v->model();
        if (!m)
            return;
        if (auto *t = qobject_cast<QTreeView *>(v))
            checkHeader(t->isHeaderHidden() ? nullptr : t->header());
        if (auto *t = qobject_cast<QTableView *>(v))
            checkHeader(t->horizontalHeader());
        const int margin = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
        const int viewRight = v->viewport()->width();
        QSet<int> tickCut;
        for (int r = 0; r < qMin(m->rowCount(), 30); ++r)
            for (int col = 0; col < m->columnCount(); ++col) {
                const QModelIndex i = m->index(r, col);
                const QRect cell = v->visualRect(i);
                if (cell.width() <= 0)
                    continue;
                const QString t = i.data(Qt::DisplayRole).toString();
                // A row's tick box and its mark as the list lays them out, once per column.
                if (i.data(Qt::CheckStateRole).isValid() && !tickCut.contains(col)) {
                    QStyleOptionViewItem o;
                    o.initFrom(v);
                    o.font = v->font();
                    o.fontMetrics = v->fontMetrics();
                    o.widget = v;
                    const int need = v->itemDelegateForIndex(i)->sizeHint(o, i).width();
                    if (need > cell.width()) {
                        tickCut.insert(col);
                        add(v,
                            QStringLiteral("column %1: tick box and \"%2\" clipped at their right edge "
                                           "(needs %3, has %4)")
                                .arg(col)
                                .arg(t)
                                .arg(need)
                                .arg(cell.width()));
                    }
                }
                // A row is one line; a text with line breaks makes it as tall as its lines.
                if (t.contains(lineBreaks()))
                    add(v,
                        QStringLiteral("row %1 column %2 \"%3\" shows several lines")
                            .arg(r)
                            .arg(col)
                            .arg(t.left(20)));
                if (!mustShowWhole(t))
                    continue;
                QFont f = v->font();
                if (const QVariant fv = i.data(Qt::FontRole); fv.isValid())
                    f = fv.value<QFont>();
                int need = QFontMetrics(f).horizontalAdvance(t) + margin;
                if (i.data(Qt::CheckStateRole).isValid())
                    need += v->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, v) + margin;
                if (need > cell.width())
                    add(v,
                        QStringLiteral("row %1 column %2 \"%3\" does not fit (needs %4, has %5)")
                            .arg(r)
                            .arg(col)
                            .arg(t)
                            .arg(need)
                            .arg(cell.width()));
                // A column that starts in view ends in view: half a date reads as a wrong one.
                else if (cell.left() < viewRight && cell.left() + need > viewRight)
                    add(v,
                        QStringLiteral("row %1 column %2 \"%3\" cut by the list's edge (needs %4, shows %5)")
                            .arg(r)
                            .arg(col)
                            .arg(t)
                            .arg(need)
                            .arg(viewRight - cell.left()));
            }
    }

    QStringList &m_out;
};

} // namespace

double LayoutCheck::contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

int LayoutCheck::leaveLongBoxes(QWidget *window)
{
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return 0;
    QList<QPointer<QLineEdit>> boxes;
    for (QLineEdit *e : window->findChildren<QLineEdit *>()) {
        // A spin box's or combo box's own line is entered through its owner.
        if (e->window() != window || !e->isVisible() || !e->isEnabled() || e->isReadOnly()
            || !(e->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractSpinBox *>(e->parentWidget())
            || qobject_cast<QComboBox *>(e->parentWidget()))
            continue;
        const QFontMetrics fm = e->fontMetrics();
        if (fm.horizontalAdvance(e->displayText()) > e->contentsRect().width() - 8)
            boxes << e;
    }
    int left = 0;
    for (const QPointer<QLineEdit> &e : std::as_const(boxes)) {
        // Leaving one box may lock or hide another.
        if (!e || !e->isVisible() || !e->isEnabled() || e->isReadOnly())
            continue;
        e->setFocus(Qt::TabFocusReason);
        QTest::keyClick(e, Qt::Key_End);
        QApplication::processEvents(); // the user takes a moment before leaving
        QTest::keyClick(e, Qt::Key_Tab);
        ++left;
    }
    QApplication::processEvents();
    return left;
}

QStringList LayoutCheck::check(QWidget *window) const
{
    QStringList out;
    if (window->isWindow() && (window->width() > kMaxWidth || window->height() > kMaxHeight))
        out << nameOf(window)
                + QStringLiteral(": window %1x%2 does not fit a 1366x768 screen (at most %3x%4)")
                      .arg(window->width())
                      .arg(window->height())
                      .arg(kMaxWidth)
                      .arg(kMaxHeight);
    Checker(out).visit(window);
    return out;
}

} // namespace tolva::test
