#pragma once
#include <QMargins>
#include <QMessageBox>
#include <QRect>

class QFontMetrics;

namespace tolva {

// The program's message box. Qt wraps a box's text at half the screen's width, and a Japanese
// line anywhere in it ("必要で" / "す。"); this box keeps the line breaks of its text, wraps only
// a line that would not fit the screen, and then at natural points (after 。 and 、, at blanks),
// never inside a word or number that fits a line. It is at least as wide as its title needs
// under a window manager, and sits centred over its parent, wholly on the parent's screen.
class FittedMessageBox : public QMessageBox
{
public:
    FittedMessageBox(Icon icon, const QString &title, const QString &text, StandardButtons buttons,
        QWidget *parent = nullptr);

    // Sizes the box for a screen's available area and places it centred on `over` (the parent
    // window's frame; the area's centre when empty). Done when shown; callable on a hidden box.
    void fitTo(const QRect &area, const QRect &over = QRect());

    // The text as given (the label shows it with the added breaks).
    const QString &givenText() const { return m_text; }

    // Widest box on a screen area: what fits a 1024-pixel screen at most, with its frame.
    static int maxWidth(const QRect &area);
    // The text with line breaks added so that no line is wider than `width` pixels; its own
    // breaks (CR LF, LF, CR) become LF.
    static QString wrapText(const QString &text, const QFontMetrics &fm, int width);
    // What a window manager adds around the box (title bar and borders), kept on the screen.
    static QMargins frameAllowance();
    // Width the title needs in a window manager's title bar, with its buttons.
    static int titleWidth(const QString &title);

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void layOut(const QRect &area);
    QRect screenArea() const;

    QString m_text;
};

} // namespace tolva
