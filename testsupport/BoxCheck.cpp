/*
 * Checks a laid-out message box for faults a user would see and returns each one as a line of
 * text. programBoxFindings builds the program's FittedMessageBox, fits it over a small window on a
 * fixed 1024×768 area and passes it to messageBoxFindings. That function checks the frame against
 * the area, the label's place, drawn lines and height, line breaks inside words, the buttons, and
 * the width the title needs. shownLines rebuilds the label's drawn lines with QTextLayout, and
 * brokenWords walks those lines against the given text to find breaks that land inside a run of
 * word characters.
 */
#include "testsupport/BoxCheck.h"

#include "ui/FittedMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTextLayout>

namespace tolva::test {

namespace {

// Counts both the ASCII space and the ideographic space U+3000 as blanks that a line break may
// swallow.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x3000);
}

// Any ASCII character above space counts, punctuation included, so "03-1234" is one run. Beyond
// ASCII only full-width digits and Latin letters count, so a break between kana or kanji is never
// reported.
bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u > 0x20;
    return (u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A);
}

// The lines the label draws.
QStringList shownLines(const QLabel &label)
{
    // CRLF comes first in the alternation so it splits once instead of leaving an empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList given = label.text().split(lineBreak);
    // Without word wrap the label breaks only where the text itself does.
    if (!label.wordWrap())
        return given;
    QStringList lines;
    for (const QString &paragraph : given) {
        // Each paragraph is laid out on its own, in the label's font and at its contents width, to
        // approximate where the label wraps.
        QTextLayout layout(paragraph, label.font());
        layout.beginLayout();
        // Every line gets the full contents width, and the loop ends when createLine returns an
        // invalid line once the text is used up.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(label.contentsRect().width());
        layout.endLayout();
        // Lines are slices of the paragraph, so blanks left at a wrap stay at the line's end.
        for (int i = 0; i < layout.lineCount(); ++i)
            lines << paragraph.mid(layout.lineAt(i).textStart(), layout.lineAt(i).textLength());
    }
    return lines;
}

// Breaks the box added inside a word or number that would fit a line of the label.
QStringList brokenWords(const QStringList &lines, const QString &text, const QFontMetrics &fm, int width)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList found;
    qsizetype next = 0;
    // `next` runs across all paragraphs, because the shown lines come in paragraph order. `at` is
    // the position reached in the current paragraph.
    for (const QString &p : text.split(lineBreak)) {
        qsizetype at = 0;
        while (next < lines.size()) {
            QString line = lines.at(next++);
            // Blanks at a wrap point that the next line does not begin with were swallowed by the
            // wrap, so they are skipped in the text.
            if (!line.startsWith(QLatin1Char(' ')))
                while (at < p.size() && isBlank(p.at(at)))
                    ++at;
            // Trailing blanks are dropped one at a time until the line matches the text at `at`.
            while (!p.mid(at).startsWith(line) && !line.isEmpty() && isBlank(line.back()))
                line.chop(1);
            if (!p.mid(at).startsWith(line))
                return found; // the label shows another text; its lines are checked for cuts
            at += line.size();
            // The line ends its paragraph, so the next shown line belongs to the next paragraph.
            if (at >= p.size())
                break;
            // Handles a break between two word characters. For example, text "ABC123" shown as
            // "ABC" then "123" gives at=3, s goes back to 0 and e forward to 6, so the word is
            // "ABC123". It is reported only if its advance fits the width, because a wider word
            // must break somewhere.
            if (at > 0 && isWordChar(p.at(at - 1)) && isWordChar(p.at(at))) {
                qsizetype s = at - 1;
                qsizetype e = at;
                while (s > 0 && isWordChar(p.at(s - 1)))
                    --s;
                while (e < p.size() && isWordChar(p.at(e)))
                    ++e;
                const QString word = p.mid(s, e - s);
                if (fm.horizontalAdvance(word) <= width)
                    found << word;
            }
        }
    }
    return found;
}

// The child's origin is mapped through every parent up to the box, and the child's size is kept.
QRect inBox(const QWidget &child, const QWidget &box)
{
    return QRect(child.mapTo(&box, QPoint(0, 0)), child.size());
}

} // namespace

QStringList messageBoxFindings(const QMessageBox &box, const QString &text, const QRect &area)
{
    QStringList findings;
    // The name pairs the title with the first 40 characters, line breaks shown as ⏎, so each
    // finding stays on one line.
    QString start = text.left(40);
    start.replace(QRegularExpression(QStringLiteral("\r\n|\r|\n")), QStringLiteral("⏎"));
    const QString name = QStringLiteral("box \"%1\" / \"%2\"").arg(box.windowTitle(), start);
    QRect frame = box.frameGeometry();
    if (frame == box.geometry()) // no frame known: that of a window manager's title bar and borders
        frame = QRect(box.pos(), box.size().grownBy(QMargins(4, 30, 4, 4)));
    if (!area.contains(frame))
        findings << QStringLiteral("%1: frame %2,%3 %4×%5 not within the screen %6×%7")
                        .arg(name)
                        .arg(frame.x())
                        .arg(frame.y())
                        .arg(frame.width())
                        .arg(frame.height())
                        .arg(area.width())
                        .arg(area.height());
    // This check is separate from the area check, so a larger area still flags a box wider than
    // 1024 px.
    if (frame.width() > 1024)
        findings << QStringLiteral("%1: %2 px wide, more than a 1024 px screen").arg(name).arg(frame.width());

    // The label is looked up by the object name Qt gives a message box's text. Without that label
    // the text checks are skipped.
    if (const auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        const QRect inside = label->contentsRect();
        if (!box.rect().contains(inBox(*label, box)))
            findings << QStringLiteral("%1: text reaches outside the box").arg(name);
        const QFontMetrics fm(label->font());
        const QStringList lines = shownLines(*label);
        // Lines are trimmed so blanks kept at a wrap do not count. A line drawn wider than the
        // contents is cut.
        for (const QString &line : lines)
            if (fm.horizontalAdvance(line.trimmed()) > inside.width())
                findings << QStringLiteral("%1: line cut: \"%2\"").arg(name, line);
        // A wrapping label needs the height it asks for at its current width; a non-wrapping label
        // needs its size hint's height.
        const int needed
            = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        if (needed > label->height())
            findings << QStringLiteral("%1: %2 lines need %3 px, cut to %4 px")
                            .arg(name)
                            .arg(lines.size())
                            .arg(needed)
                            .arg(label->height());
        for (const QString &word : brokenWords(lines, text, fm, inside.width()))
            findings << QStringLiteral("%1: breaks inside \"%2\"").arg(name, word);
    }
    for (const QAbstractButton *button : box.findChildren<QAbstractButton *>()) {
        // Hidden buttons are skipped; every other button must lie inside the box.
        if (!button->isHidden() && !box.rect().contains(inBox(*button, box)))
            findings << QStringLiteral("%1: button \"%2\" cut").arg(name, button->text());
    }
    // The title's width in the application font plus a fixed 100 px, capped at 1000. For example,
    // a 250 px title needs 350 px, so a 300 px box is reported.
    const int titleNeeds = QFontMetrics(QApplication::font()).horizontalAdvance(box.windowTitle()) + 100;
    if (box.width() < std::min(titleNeeds, 1000))
        findings << QStringLiteral("%1: %2 px wide, its title needs %3 px")
                        .arg(name)
                        .arg(box.width())
                        .arg(titleNeeds);
    return findings;
}

QStringList programBoxFindings(
    QMessageBox::Icon icon, const QString &title, const QString &text, QMessageBox::StandardButtons buttons)
{
    // right() and bottom() are 1023 and 767, so the window below the box spans (723,567) to
    // (1022,766).
    const QRect screen(0, 0, 1024, 768);
    FittedMessageBox box(icon, title, text, buttons);
    // The box is never shown, so messageBoxFindings finds no frame and uses its assumed margins.
    box.fitTo(screen, QRect(screen.right() - 300, screen.bottom() - 200, 300, 200));
    return messageBoxFindings(box, text, screen);
}

} // namespace tolva::test
