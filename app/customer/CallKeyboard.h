#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWindow>

class QWidget;

namespace tolva::customer {

// Where the keyboard goes around the calls' pop-ups, for the whole program: a pop-up closing with
// it gives it back to the window it came from, a modal window closing with it to its own window,
// and Esc in a customer window turns the user to the newest call (keys just after a pop-up took
// the keyboard and clicks just after it appeared are the key gate's, `ui/KeyGate.h`). The calls come in front
// of the window handed the keyboard again (ModalWatch places and stacks them).
class CallKeyboard : public QObject
{
public:
    static CallKeyboard *instance();

    // A pop-up closing with the keyboard gives it back to `back`, the window it came from; the
    // other calls in front of that window again.
    void keyboardBackTo(QWindow *back);
    // The pop-ups to the front in the order of their calls, the newest with the keyboard (the
    // user turned to them).
    static void frontNewest();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CallKeyboard();
    void keyboardBackFrom(QWidget *closing);
    // Gives `back` the keyboard and raises the calls over it, once more as it reports it has it.
    void handBack(QWidget *back);

    QPointer<QWindow> m_focus; // the window with the keyboard, as Qt tells
    QPointer<QWidget> m_handedBack; // the window given the keyboard back, until it reports it has
    // The window given the keyboard back last, and since when: Qt may lose it right after.
    QPointer<QWidget> m_handBackTo;
    QElapsedTimer m_handBackAt;
};

} // namespace tolva::customer
