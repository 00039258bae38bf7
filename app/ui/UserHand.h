#pragma once
// The user's hand as the X server saw it, in one place: the last act by which the user turned to
// a window of the program (a press on it or its frame, the window manager's switch, a taskbar's
// request, a key the program answers by giving a window the keyboard) with its X time, and the X
// time of the key the program handles now. Fed by the program's native event filters; read by
// whatever decides where a key goes. X times are 0 where unknown (offscreen).
#include <QPointer>
#include <QWidget>

#include <optional>

#include <xcb/xcb.h>

namespace tolva {

class UserHand
{
public:
    // The user turned to `window` by an act the X server saw at `time`.
    static void turnedTo(QWidget *window, xcb_timestamp_t time);
    // The window the user last turned to, and that act's X time.
    static QWidget *lastTurnedTo();
    static xcb_timestamp_t lastTurnTime();
    // The X time of the key event the program handles now (its press or release).
    static void keyHandled(xcb_timestamp_t time);
    static xcb_timestamp_t keyTime();
    // Milliseconds from the act that turned the user to `window` to a key the X server saw at
    // `keyTime`; empty where either time is unknown or the user's last turn was to another window.
    static std::optional<qint32> sinceTurnTo(const QWidget *window, xcb_timestamp_t keyTime);
};

} // namespace tolva
