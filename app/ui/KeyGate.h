#pragma once
// Every key and press the program receives passes this one gate before Qt delivers it: its
// native filter sees the X server's events (with `UserHand`, where the hand last acted), its Qt
// filter each key and click before the window it goes to. It decides: deliver, hold (nothing
// happens, with a beep: the user meant the key for something else) or drop (nothing, silently;
// a key the X server sent a window never given the keyboard goes on where the keyboard goes back
// to). Its cases, tried in this order:
//  1. the refused act (`hold`): keys from the box that refused an act on a window it blocks,
//     until the user turns back to it or `kHoldMs` after; those typed within `kHoldMs` of the act
//     by the X server's times too;
//  2. a pop-up's guard (`guardAsPopup`): keys within `kGuardMs` of the act that turned the user
//     to it, clicks within `kGuardMs` of it first showing under the pointer: dropped;
//  3. a box's first moments: a modal window takes no Enter, Space or Esc pressed within
//     `kBoxSettleMs` of its showing, none whose press came before it showed (a held key's repeats
//     included) and no auto-repeated one: held (a bounced or held Enter answers nothing); other
//     keys (letters typed into a dialog's box as it opens) go on;
//  4. a call's arrival (`callArrived`): Enter or Space that would press a button, typed within
//     `kCallMs` of a call's arrival while its pop-up is open, with no press or switch of the
//     user's since: held (the user may have aimed it at the call);
//  5. a stray key: dropped or sent on (see `KeyboardOffers`).
// The rooms that know when a case starts tell it here; none holds or drops a key itself.
// Without an X server (offscreen) cases 3–5 never apply and case 1 goes by the program's clock.
#include <QAbstractNativeEventFilter>
#include <QObject>

#include <xcb/xcb.h>

class QKeyEvent;
class QWidget;

namespace tolva {

class KeyGate : public QObject, public QAbstractNativeEventFilter
{
public:
    enum class Fate { Deliver, Hold, Drop };

    static constexpr int kHoldMs = 2000;
    static constexpr int kGuardMs = 500;
    static constexpr int kBoxSettleMs = 500;
    static constexpr int kCallMs = 2000;

    // For the whole program, once, by the rooms that tell it cases; later calls do nothing.
    static void install();
    // Installed, and ahead of the Qt filters installed so far that act on keys (Enter pressing a
    // button): a key goes through the gate first.
    static void goFirst();

    // Case 1. The keys from `box` are held from now on, and those typed within `kHoldMs` of the
    // act the X server saw at `actTime` (0: unknown), until the user turns back to it.
    static void hold(QWidget *box, xcb_timestamp_t actTime);
    // The user turned back to the box held by an act the X server saw at `time` (0: unknown).
    static void turnedBack(xcb_timestamp_t time);
    // The box that holds keys until the user turns back to it, however long ago it began.
    static QWidget *refusingBox();
    // The box whose keys are held now; nullptr when none.
    static QWidget *holdingKeys();

    // Case 2. Set once, as the window is made.
    static void guardAsPopup(QWidget *window);
    // For a key the X server saw at `keyTime` (0: unknown, the program's clock decides).
    static bool keysGuarded(const QWidget *window, xcb_timestamp_t keyTime = 0);
    static bool clicksGuarded(const QWidget *window);

    // Case 4. A call arrived at the X server's time `time` (0: now), shown in `popup`.
    static void callArrived(QWidget *popup, xcb_timestamp_t time);
    // How many key presses the gate held so far for a call's arrival (for the walk's rules).
    static int callHolds();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyGate();
    Fate fateOf(QWidget *to, const QKeyEvent *key);
    bool holds(xcb_timestamp_t keyTime) const;
    // Case 5: the X server sent a key to a window never given the keyboard; true: dropped.
    bool strayKey(xcb_generic_event_t *event);
    // The X server's time the physical key behind `key` went down (its first press, for a repeat).
    xcb_timestamp_t wentDown(const QKeyEvent *key) const;
};

} // namespace tolva
