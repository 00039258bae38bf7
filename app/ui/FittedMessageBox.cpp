#include "ui/FittedMessageBox.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>

namespace tolva {

namespace {

constexpr int kMaxScreenWidth = 1024; // the smallest screen the program is made for
constexpr int kScreenEdge = 8; // kept free between the frame and the screen's edge
constexpr int kTitleButtons = 130; // a title bar's icon, buttons and paddings

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x3000);
}

// Letters, digits and signs of a word, a number, a path or a setting ("MAIL_PLAIN_PASSWORD=1").
bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return !isBlank(c) && u > 0x20;
    return (u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A);
}

// Characters a Japanese line does not begin with, and those it does not end with.
bool noLineStart(QChar c)
{
    static const QString set = QStringLiteral(
        "。、，．！？）」』】〕〉》ー～ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ・：；％)]},.!?:;%");
    return set.contains(c);
}

bool noLineEnd(QChar c)
{
    static const QString set = QStringLiteral("（「『【〔〈《([{");
    return set.contains(c);
}

bool naturalEnd(QChar c)
{
    static const QString set = QStringLiteral("。、，．！？");
    return set.contains(c) || isBlank(c);
}

// Kanji, katakana, hiragana: a counter after a number is a run of one of them ("行目", "件").
int script(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 0x4E00 && u <= 0x9FFF) || u == 0x3005)
        return 1;
    if (u >= 0x30A0 && u <= 0x30FF)
        return 2;
    if (u >= 0x3040 && u <= 0x309F)
        return 3;
    return 0;
}

// Whether a break before `b` would part a number from the words beside it: the blanks around
// "13" in "の 13 行目" join, they do not separate clauses, and the counter after it is one word.
bool besideNumber(const QString &p, qsizetype b)
{
    qsizetype l = b - 1;
    while (l >= 0 && isBlank(p.at(l)))
        --l;
    qsizetype r = b;
    while (r < p.size() && isBlank(p.at(r)))
        ++r;
    if (l < 0 || r >= p.size() || naturalEnd(p.at(l)))
        return false;
    if (p.at(l).isDigit() || p.at(r).isDigit())
        return true;
    // Inside the counter: back over its run and the blanks to a digit.
    const int kind = script(p.at(b - 1));
    if (kind == 0 || script(p.at(b)) != kind)
        return false;
    while (l >= 0 && script(p.at(l)) == kind)
        --l;
    while (l >= 0 && isBlank(p.at(l)))
        --l;
    return l >= 0 && p.at(l).isDigit();
}

// How good a break before position `b` is: 4 after 。、 or a blank, 3 between characters that
// are not both of one word, 2 after a folder separator, 1 after another sign of a name, 0
// anywhere else and beside a number (-1: never).
int breakQuality(const QString &p, qsizetype b)
{
    const QChar before = p.at(b - 1);
    const QChar after = p.at(b);
    if (after.isLowSurrogate())
        return -1;
    if (besideNumber(p, b))
        return 0;
    if (naturalEnd(before) && !noLineStart(after))
        return 4;
    if (noLineStart(after) || noLineEnd(before))
        return 0;
    if (!(isWordChar(before) && isWordChar(after)))
        return 3;
    if (before == QLatin1Char('/') || before == QLatin1Char('\\'))
        return 2;
    static const QString separators = QStringLiteral("-_.@=&?");
    return separators.contains(before) ? 1 : 0;
}

QStringList wrapLine(const QString &p, const QFontMetrics &fm, int width)
{
    QStringList lines;
    if (p.isEmpty())
        return {p};
    qsizetype start = 0;
    while (start < p.size()) {
        const QString rest = p.mid(start);
        if (fm.horizontalAdvance(rest) <= width) {
            lines << rest;
            break;
        }
        // The longest piece that fits, at least one character.
        qsizetype end = start + 1;
        while (end < p.size() && fm.horizontalAdvance(p.mid(start, end + 1 - start)) <= width)
            ++end;
        if (end < p.size() && p.at(end).isLowSurrogate())
            end = end > start + 1 ? end - 1 : end + 1;
        // The best break in it; a natural one only when it fills a quarter of the line.
        qsizetype best = end;
        int bestQuality = -1;
        for (qsizetype b = end; b > start; --b) {
            if (b >= p.size())
                continue;
            int q = breakQuality(p, b);
            if (q == 4 && fm.horizontalAdvance(p.mid(start, b - start)) < width / 4)
                q = 3;
            if (q > bestQuality) {
                bestQuality = q;
                best = b;
            }
        }
        if (bestQuality <= 0)
            best = end;
        QString line = p.mid(start, best - start);
        while (!line.isEmpty() && isBlank(line.back()))
            line.chop(1);
        lines << line;
        start = best;
        while (start < p.size() && isBlank(p.at(start)))
            ++start;
    }
    return lines;
}

} // namespace

FittedMessageBox::FittedMessageBox(
    Icon icon, const QString &title, const QString &text, StandardButtons buttons, QWidget *parent)
    : QMessageBox(icon, title, text, buttons, parent), m_text(text)
{
    setTextFormat(Qt::PlainText);
}

int FittedMessageBox::maxWidth(const QRect &area)
{
    const QMargins frame = frameAllowance();
    return std::min(area.width(), kMaxScreenWidth) - 2 * kScreenEdge - frame.left() - frame.right();
}

QMargins FittedMessageBox::frameAllowance()
{
    return QMargins(6, 32, 6, 6);
}

int FittedMessageBox::titleWidth(const QString &title)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleButtons;
}

QString FittedMessageBox::wrapText(const QString &text, const QFontMetrics &fm, int width)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList out;
    for (const QString &line : text.split(lineBreak))
        out << wrapLine(line, fm, width);
    return out.join(QLatin1Char('\n'));
}

void FittedMessageBox::layOut(const QRect &area)
{
    auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label || !layout())
        return;
    const int room = maxWidth(area);
    label->setWordWrap(false);
    label->setText(wrapText(m_text, label->fontMetrics(), QWIDGETSIZE_MAX));
    layout()->invalidate();
    layout()->activate();
    QSize size = layout()->totalMinimumSize();
    // The text gets what the box leaves it; a second round takes off what the label adds.
    for (int round = 0; round < 3 && size.width() > room; ++round) {
        int widest = 0;
        for (const QString &line : label->text().split(QLatin1Char('\n')))
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        const int textRoom = widest - (size.width() - room);
        label->setText(wrapText(m_text, label->fontMetrics(), std::max(textRoom, 1)));
        layout()->invalidate();
        layout()->activate();
        size = layout()->totalMinimumSize();
    }
    size.setWidth(std::max(size.width(), std::min(titleWidth(windowTitle()), room)));
    setFixedSize(size);
    layout()->setGeometry(rect()); // also when hidden: the children where they will be shown
    QApplication::removePostedEvents(this, QEvent::LayoutRequest);
}

void FittedMessageBox::fitTo(const QRect &area, const QRect &over)
{
    layOut(area);
    const QMargins frame = frameAllowance();
    const QSize framed = size().grownBy(frame);
    const QPoint centre = over.isEmpty() ? area.center() : over.center();
    QPoint topLeft(centre.x() - framed.width() / 2, centre.y() - framed.height() / 2);
    const QRect inside = area.marginsRemoved(QMargins(kScreenEdge, 0, kScreenEdge, 0));
    topLeft.setX(std::max(inside.left(), std::min(topLeft.x(), inside.right() + 1 - framed.width())));
    topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - framed.height())));
    // A window's position is that of its frame.
    move(topLeft);
}

QRect FittedMessageBox::screenArea() const
{
    const QScreen *s = parentWidget() ? parentWidget()->window()->screen() : screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, kMaxScreenWidth, 768);
}

void FittedMessageBox::showEvent(QShowEvent *event)
{
    QMessageBox::showEvent(event); // Qt's own size and place, made over here
    // A box shown again as its window is restored keeps its size and stays where it stood (the
    // user may have dragged it): only its first show places it.
    if (event->spontaneous()) {
        layOut(screenArea());
        return;
    }
    QRect over;
    if (parentWidget() && parentWidget()->window()->isVisible())
        over = parentWidget()->window()->frameGeometry();
    fitTo(screenArea(), over);
}

bool FittedMessageBox::event(QEvent *event)
{
    if (event->type() != QEvent::LayoutRequest || !isVisible())
        return QMessageBox::event(event);
    // QMessageBox would wrap the text again here.
    const bool done = QDialog::event(event);
    layOut(screenArea());
    return done;
}

} // namespace tolva
