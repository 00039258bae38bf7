#include "ui/UserHand.h"

#include "ui/WindowStacking.h"
#include "ui/XConnection.h"

#include <QGuiApplication>

#include <limits>

namespace tolva {

namespace {
struct Hand
{
    QPointer<QWidget> turnedTo;
    xcb_timestamp_t turnTime = 0;
    xcb_timestamp_t keyTime = 0;
    QElapsedTimer lastAct; // the user's last key or press anywhere, when the program saw it
    xcb_timestamp_t lastActTime = 0; // and when the X server saw it
    xcb_timestamp_t lastKeyTime = 0; // the X server's time of the last key pressed anywhere
    int keysAtLastKeyTime = 0; // and how many keys it took in that millisecond
    bool keyLast = true; // the hand's last press was a key's, not a button's
};
Hand &hand()
{
    static Hand h;
    return h;
}
} // namespace

void UserHand::turnedTo(QWidget *window, xcb_timestamp_t time)
{
    hand().turnedTo = window;
    hand().turnTime = time;
}

QWidget *UserHand::lastTurnedTo()
{
    return hand().turnedTo;
}

xcb_timestamp_t UserHand::lastTurnTime()
{
    return hand().turnTime;
}

void UserHand::pressed(xcb_timestamp_t time)
{
    Hand &h = hand();
    h.lastAct.start();
    h.lastActTime = time;
    h.keyLast = false;
}

void UserHand::keyPressed(xcb_timestamp_t time)
{
    Hand &h = hand();
    h.lastAct.start();
    h.lastActTime = time;
    h.keysAtLastKeyTime = time == h.lastKeyTime ? h.keysAtLastKeyTime + 1 : 1;
    h.lastKeyTime = time;
    h.keyLast = true;
}

xcb_timestamp_t UserHand::lastActTime()
{
    return hand().lastActTime;
}

qint64 UserHand::sinceLastAct()
{
    return hand().lastAct.isValid() ? hand().lastAct.elapsed() : std::numeric_limits<qint64>::max();
}

bool UserHand::keyLast()
{
    return hand().keyLast;
}

int UserHand::keysAt(xcb_timestamp_t time)
{
    return hand().lastKeyTime == time ? hand().keysAtLastKeyTime : 0;
}

void UserHand::keyHandled(xcb_timestamp_t time)
{
    hand().keyTime = time;
}

xcb_timestamp_t UserHand::keyTime()
{
    return hand().keyTime;
}

std::optional<qint32> UserHand::sinceTurnTo(const QWidget *window, xcb_timestamp_t keyTime)
{
    const Hand &h = hand();
    if (!window || h.turnedTo != window || !h.turnTime || !keyTime)
        return std::nullopt;
    // X times wrap after 49 days: their difference does not.
    return qint32(keyTime - h.turnTime);
}

bool UserHand::keyboardWithOtherProgram()
{
    return !QGuiApplication::focusWindow();
}

bool UserHand::xFocusWithOtherProgram()
{
    const xcb_window_t focus = x11::inputFocus();
    return focus > XCB_INPUT_FOCUS_POINTER_ROOT && !x11::madeHere(focus);
}

bool UserHand::inOtherProgram()
{
    return keyboardWithOtherProgram() && !programWindowActive().value_or(false);
}

} // namespace tolva
