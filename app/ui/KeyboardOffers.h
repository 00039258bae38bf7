#pragma once
// Windows that take the keyboard only by the user's own act. A window manager hands the keyboard
// on as the window that had it goes off the screen (closed, hidden, minimised), to the window next
// in its own order: a window that appeared on its own (a call's pop-up) would take keys typed for
// the window that went. Such a window never accepts the keyboard from the window manager itself
// (X: WM_HINTS input false); the window manager offers it instead (WM_TAKE_FOCUS), and the offer
// is taken when it follows the user's act (a click on the window, the window manager's switch)
// and refused when it follows a window of the program going off the screen with no key or
// button pressed since: the keyboard then goes back to the window of the program that had it last
// and still shows, or, with none, stays away. On another platform (offscreen) the window just
// takes no focus from a click.
#include <functional>

#include <xcb/xcb.h>

class QWidget;

namespace tolva {

// Follows where the keyboard is from now on (done by the first window marked below at the latest).
void watchKeyboardOffers();
// How the keyboard goes back to a window after a refused hand-over (activateWindow unless set).
void setKeyboardHandBack(std::function<void(QWidget *back)> handBack);
// Set before the window is first shown. `clicksRefused`, where given, tells when the window
// refuses a click (one aimed at what stood there before): the offer that follows it is refused.
void takesKeyboardOnlyByUserAct(QWidget *window, std::function<bool()> clicksRefused = {});
// The program gives the window the keyboard for an act of the user's that the window manager
// did not see (a key in another window of the program); for any other window, the same as
// activateWindow.
void giveKeyboard(QWidget *window);
// The program has given the window the keyboard and Qt has not yet told that it has it: the
// window manager may have given it already.
bool keyboardComing(const QWidget *window);
// Shows the minimised window again, the keyboard left where it is (the user may be typing in
// another program). A window manager takes a minimised window shown again for one the user chose
// and offers it the keyboard: that offer goes nowhere, not even to a box that blocks the window.
void showAgainWithoutKeyboard(QWidget *window);
// The window manager's next offer of the keyboard to `window` goes nowhere, as the one that
// answers showAgainWithoutKeyboard: Qt asks the window manager to activate a modal window it
// shows, and openbox offers it the keyboard for that request.
void nextOfferGoesNowhere(QWidget *window);
// The window manager's offer of the keyboard to `window` answers showAgainWithoutKeyboard: the
// first offer to it since, with no press on it or taskbar's request for it between. True once;
// the offer is then to go nowhere.
bool offerAnswersShowAgain(QWidget *window);
// For the key gate: the X server sends a key to `window`, one of the kind marked that it never
// gave the keyboard (no window holds it, keys go to the window under the pointer) ...
bool keyboardNeverGiven(xcb_window_t window);
// ... and the window the keyboard goes back to, which the key goes to instead; nullptr: none.
QWidget *keyboardGoesBackTo();

} // namespace tolva
