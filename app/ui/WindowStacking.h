#pragma once
// What the program asks of the X window manager beyond Qt: the stacking of a window with
// another program window's transients, the end of the attention drawn to a window, the frame the
// window manager drew and whether the user's hand holds a mouse button or the pointer rests on a
// window. On another platform (offscreen) each is a no-op or unknown.
#include <QHash>
#include <QList>
#include <QMargins>

#include <optional>
#include <utility>

class QWidget;

namespace tolva {

// Makes `window` a transient of `owner` for the window manager (WM_TRANSIENT_FOR), so that
// raising `owner` or one of its dialogs raises `window` with them, right under the dialogs and
// over `owner`; nullptr makes it a window of its own again. Qt is not told: its own idea of
// the window's parent stays as it was.
void stackWithWindow(QWidget *window, QWidget *owner);
// The same for many windows at once, each with its owner: one question to the X server for all
// of them rather than one each.
void stackWithWindows(const QList<std::pair<QWidget *, QWidget *>> &windowsAndOwners);

// Asks the window manager to stop drawing attention to the window (the flashing title Qt's
// alert asked for: _NET_WM_STATE_DEMANDS_ATTENTION). Qt ends an alert only as the window gets
// the keyboard.
void endAttention(QWidget *window);

// The frame the window manager put around the window (_NET_FRAME_EXTENTS), read afresh from
// the X server; nothing when the window is not managed yet or there is no X server.
std::optional<QMargins> windowManagerFrame(const QWidget *window);

// The same for many windows, asked of the X server at once: the windows not managed have none.
QHash<const QWidget *, QMargins> windowManagerFrames(const QList<const QWidget *> &windows);

// Whether the X server shows the window (mapped and viewable), read afresh: a window the window
// manager took off the screen is not, whatever Qt last heard of it. Nothing when there is no X
// server to ask.
std::optional<bool> viewableOnScreen(const QWidget *window);

// True while a mouse button is held down anywhere on the screen (a window manager's move of a
// window by its title bar is the user's hand); false when it cannot be told.
bool mouseButtonHeld();

// True while the pointer rests on the window as the screen shows it (its frame included, not
// where another window covers it): a click aimed there would land elsewhere if it moved. False
// when it cannot be told.
bool pointerOver(const QWidget *window);
// Of the windows, the one the pointer rests on as pointerOver tells (at most one); the X server is
// asked for all of them together.
const QWidget *pointerOverOneOf(const QList<const QWidget *> &windows);

// Whether the window the window manager made active (_NET_ACTIVE_WINDOW) is one of the
// program's: a window manager moving a window grabs the keyboard, which Qt takes for the keyboard
// gone to another program. Nothing when it cannot be told.
std::optional<bool> programWindowActive();

// The program's windows the window manager manages, in its stacking order from the bottom up
// (_NET_CLIENT_LIST_STACKING); empty when it cannot be told.
QList<QWidget *> programWindowsBottomToTop();
// Every window the window manager manages, in the same order: nullptr for another program's.
QList<QWidget *> windowsBottomToTop();

} // namespace tolva
