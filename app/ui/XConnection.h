#pragma once
// The program's own link to the X server, beside Qt's, for the watches that read the X server's
// events and the window manager's state: the connection, atoms, the X Input extension and the
// program's windows by their X ids. Without an X server (offscreen) each gives nothing.
#include <QtGlobal>

#include <xcb/xcb.h>

class QWidget;

namespace tolva::x11 {

xcb_connection_t *connection();
xcb_window_t rootWindow();

// The window with the keyboard, as the X server says; XCB_NONE without an X server.
xcb_window_t inputFocus();
// Tells the program's windows once more that `window` has the keyboard, as the X server says it
// has: Qt takes any window's late focus-out for the one it names now, and loses the keyboard.
void retellFocusIn(xcb_window_t window);

// The X server's time now, read on a connection of its own (a property changed on a window of
// its own: the server stamps the change); 0 without an X server. For a request that carries no
// time (CurrentTime, as xdotool sends): the server saw it no later than this.
xcb_timestamp_t serverTimeNow();

// An atom the X server knows already; XCB_ATOM_NONE where it does not (no window has it then).
xcb_atom_t existingAtom(const char *name);
// An atom, made where the X server does not know it yet; remembered.
xcb_atom_t atom(const char *name);

// The X Input extension's major opcode (its events come as generic events); 0 without it.
quint8 xinputOpcode();

// The X window a button that clicks went down on, for a press (core or X Input 2 event, `xinput`
// the extension's opcode); 0 for any other event.
xcb_window_t pressedWindow(const xcb_generic_event_t *event, quint8 xinput);
// The X server's time of such a press; 0 for any other event. X Input 2 tells one press twice,
// for the pointer and for the device behind it, both at the same time.
xcb_timestamp_t pressTime(const xcb_generic_event_t *event, quint8 xinput);

// Asks the X server for every key and button press of the user's hand, wherever it goes (a
// window manager's frame, another program, under a grab), as X Input raw events to the root
// window, and for the requests other programs send the window manager about windows (a
// taskbar's _NET_ACTIVE_WINDOW, sent to the root window); once, and only where the server has
// X Input 2. True when they come.
bool watchRawPresses(quint8 xinput);
// Whether the event is such a raw button press (of a button that clicks).
bool isRawPress(const xcb_generic_event_t *event, quint8 xinput);
// Whether the event is such a raw key press.
bool isRawKeyPress(const xcb_generic_event_t *event, quint8 xinput);
// Whether a key press (core, or X Input 2's, raw or not) may be a window manager's key for choosing a window:
// the key is Ctrl, Alt or Super, or one of them is held. A plain key chooses none: it acts in the window with
// the keyboard, or nowhere while none has it.
bool mayChooseWindow(const xcb_generic_event_t *event);
// The X server's time of such a raw press, of a key or a button.
xcb_timestamp_t rawTime(const xcb_generic_event_t *event);
// Whether the event comes only for what watchRawPresses asked of the root window: a window on
// the root window that a client changed, or a request to the window manager (_NET_…,
// WM_CHANGE_STATE). Nothing for the program's own handling.
bool isRootTraffic(const xcb_generic_event_t *event);
// The window a window manager put on the root window around `window` (its frame), or the window
// itself where none does; 0 when the server does not know it.
xcb_window_t topLevelOf(xcb_window_t window);
// The window on the root window under the pointer now (a frame, with all it holds); 0 for none.
xcb_window_t topLevelUnderPointer();

// The window's own X window as it is now, 0 before it has one: Qt may make a new one for a
// widget whose flags changed, and the widget's own id (QWidget::winId, QWidget::find) can still
// name the old one.
xcb_window_t nativeWindow(const QWidget *window);

// The program's top-level window whose X window is `id` as it is now; nullptr for none.
QWidget *programWindow(xcb_window_t id);

// A window this program made, also one Qt has forgotten already: the X server gives each
// client's windows ids from a range of its own.
bool madeHere(xcb_window_t id);

} // namespace tolva::x11
