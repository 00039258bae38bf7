#pragma once
// The user's hand as the X server saw it, in one place: the last act by which the user turned to
// a window of the program (a press on it or its frame, the window manager's switch, a taskbar's
// request, a key the program answers by giving a window the keyboard) with its X time, the X
// time of the key the program handles now, and the program's window the X server gives the
// keyboard. Fed by the program's native event filters (the X focus by its own, which sees each
// event before them); read by whatever decides where a key goes. X times are 0 where unknown
// (offscreen).
#include <QElapsedTimer>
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
    // A press of a button that clicks, or of a key, anywhere (raw, as the X server saw it at `time`).
    static void pressed(xcb_timestamp_t time);
    static void keyPressed(xcb_timestamp_t time);
    // The X time of the user's last key or press anywhere; 0 before any.
    static xcb_timestamp_t lastActTime();
    // The X time of the user's last press of a button anywhere; 0 before any.
    static xcb_timestamp_t lastPressTime();
    // Milliseconds since the program saw that act; very many before any.
    static qint64 sinceLastAct();
    // The last act was a key's, not a button's (true before any).
    static bool keyLast();
    // How many keys the X server took in the millisecond `time`, where it was the last key's.
    static int keysAt(xcb_timestamp_t time);
    // The X time of the key event the program handles now (its press or release).
    static void keyHandled(xcb_timestamp_t time);
    static xcb_timestamp_t keyTime();
    // Milliseconds from the act that turned the user to `window` to a key the X server saw at
    // `keyTime`; empty where either time is unknown or the user's last turn was to another window.
    static std::optional<qint32> sinceTurnTo(const QWidget *window, xcb_timestamp_t keyTime);

    // Follows the X server's focus from now on, ahead of the native filters installed so far:
    // each filter that reads it calls this once it has installed its own.
    static void watchXFocus();
    // The program's top-level window with the keyboard, as the X server tells; a focus-out that
    // ends a grab counts as leaving it. XCB_NONE when none.
    static xcb_window_t xFocus();
    // Any window the X server's focus events last gave the keyboard; a focus-out that ends a grab
    // does not count as leaving it (the switch ends so on the window it may keep). XCB_NONE when
    // none.
    static xcb_window_t xFocusKeptThroughGrabEnd();
    // `unmap` took the window with the keyboard off the screen, as each of the two above read it
    // before the unmap.
    static bool unmapTookXFocus(const xcb_unmap_notify_event_t *unmap);
    static bool unmapTookXFocusKeptThroughGrabEnd(const xcb_unmap_notify_event_t *unmap);

    // The keyboard is with another program, as Qt tells.
    static bool keyboardWithOtherProgram();
    // The X server has given the keyboard to a window that is not the program's: Qt tells the
    // program's focus-out only a moment later.
    static bool xFocusWithOtherProgram();
    // The user went to another program: as keyboardWithOtherProgram, unless the window manager
    // says a window of the program is still the active one (it grabs the keyboard while the user
    // drags a window by its title bar).
    static bool inOtherProgram();
};

} // namespace tolva
