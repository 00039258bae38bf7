#pragma once
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace tolva {

// The keyboard of every window and dialog the program shows, where it starts and where it
// stays (install() attaches it to each top-level window as it is first shown). Where the window has not
// placed it itself when it shows, it goes to the window's first box a user types in, else its first list,
// else its first choice (the first button for a window of buttons alone), never to the top bar's help or
// close button, which Qt would pick as the first control of the focus chain; an empty list only where nothing
// else takes it. A control that hides or is disabled while it has the keyboard hands it, once the change is
// done and only where the window's code placed it nowhere itself, to the control that now stands in its place
// (a mode's button pair), else to the window's first box; Qt would move it on to the next control in the
// chain, often the help or close button. And a window that closes with the keyboard hands it back to the
// window it came from, which the window manager may otherwise leave without it. A list that gets the keyboard
// shows it: its current row selected and in view. A box the keyboard lands in as the window opens, or by a
// hand-over, has its text selected.
class OpeningFocus : public QObject
{
    Q_OBJECT

public:
    // Watches every top-level window as it is first shown, from now on; once at start. Left
    // alone: Qt's message boxes (on their default button), pop-ups and tool tips, and windows
    // shown without taking the keyboard (a call's pop-up, a wait that keeps the input).
    static void install();

    // Watches window (once); parented to it.
    static void watch(QWidget *window);

    // The control a window starts on when it chose none (see above); nullptr for a window
    // without one that is shown and enabled.
    static QWidget *firstInput(QWidget *window);

    // The control that takes over the keyboard from one that hid or was disabled at place (in
    // window coordinates): a control now standing there, else the window's first input.
    static QWidget *successor(QWidget *window, const QRect &place);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OpeningFocus(QWidget *window);
    // firstInput; with shown, an empty list only where nothing else takes the keyboard.
    static QWidget *firstControl(QWidget *window, bool shown);
    void placeKeyboard();
    void handBack();
    void focusChanged(QWidget *old, QWidget *now);
    void handOver(const QRect &place);
    void keepKeyboardOnReturn();
    void showCurrentRow(QWidget *list);
    QWidget *nextAfter(QWidget *control) const;

    QWidget *m_window;
    bool m_handingOver = false;
    bool m_landing = false; // shown, the keyboard not yet in
    int m_handOvers = 0;
    QPointer<QWidget> m_left; // the control that had the keyboard when the window lost it
    QRect m_leftPlace;
};

} // namespace tolva
