#pragma once
#include "ui/KeyGate.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPalette>
#include <QPointer>

#include <xcb/xcb.h>

class QTimer;
class QWidget;

namespace tolva {

// An act of the user's on a window of the program that a box or dialog blocks is refused plainly,
// as desktops do for a click: the box comes forward, blinks and beeps. The act is a click on the
// window, or choosing it in the window manager's switch (Alt+Tab, a taskbar, a pager: the window
// manager then offers it the keyboard, WM_TAKE_FOCUS, which Qt would hand on to the box without a
// word). A box minimised with its window comes back with it first. The user meant the keys that
// follow for the window, not for the box (a Space or Enter would press its default button): they
// do nothing, with a beep, until the user turns back to the box (a press on it, its frame and
// title bar included, or choosing it in the switch) or `kHoldMs` have passed since it came
// forward: the key gate holds them (`KeyGate::hold`), this refuses the acts. The keys the user
// typed within `kHoldMs` of the refused act are held however late the program sees them (on a
// busy machine): the X server's times of the two acts tell, not when the program handles them.
// A press on a blocked window's frame or title bar is an act on it as one on its body is, and so
// is restoring a blocked window that was minimised (a taskbar's request, the switch choosing the
// box in its place): it comes back with the box in front, refused. Qt drops such acts without a
// word, so they are seen as the X server sends them; without an X server (offscreen) nothing is
// refused.
// The modal window that keeps the user's input from the top-level window `window`, as Qt decides;
// nullptr when none does.
QWidget *blockingModal(QWidget *window);

class ModalRefusal : public QObject, public QAbstractNativeEventFilter
{
public:
    static constexpr int kHoldMs = KeyGate::kHoldMs;
    static constexpr int kBlinkMs = 120;
    static constexpr int kBlinks = 6; // on and off three times

    // For the whole program, once; later calls do nothing.
    static void install();
    // The box whose keys are held: the user clicked a window it blocks and has not turned back
    // to it, and it came forward less than `kHoldMs` ago; nullptr when none.
    static QWidget *holdingKeys();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ModalRefusal();
    // `actTime`: the X server's time of the user's act refused, 0 when unknown.
    void refuse(QWidget *box, xcb_timestamp_t actTime);
    // The gate holds the keys from `box` from now on, and those typed within `kHoldMs` of
    // `actTime`; comeForward: it beeps and blinks.
    void hold(QWidget *box, xcb_timestamp_t actTime);
    // The user turned back to the held box by an act the X server saw at `time` (0: unknown).
    void turnedBack(xcb_timestamp_t time);
    // The user restored the minimised window `w`, which `box` blocks (or the box itself).
    void restored(QWidget *w, QWidget *box);
    void comeForward(QWidget *box);
    // The window manager offers the keyboard to `w`; true where the offer is the user's act on a
    // blocked window, refused.
    bool offered(QWidget *w, xcb_timestamp_t time);
    // A taskbar or pager asked the window manager to make `w` active, at `time` (0: unknown).
    void taskbarRequest(QWidget *w, xcb_timestamp_t time);
    // A press of the user's hand anywhere on the screen, as the X server saw it.
    void pressedAnywhere();
    void blink();
    void endBlink();

    quint8 m_xinput = 0; // the X Input extension's opcode, 0 when the server has none
    xcb_timestamp_t m_frameRefusedAt = 0; // the raw press on a blocked window's frame refused last
    bool m_restoring = false; // the program itself shows minimised windows again
    // The window a press was refused on: the window manager's offer of the keyboard that follows
    // is that press's. Only until the offer or the user's next act (a key, a press, a taskbar's
    // request, the switch), and set once per press: one told again after its offer is no new one.
    QPointer<QWidget> m_refusedPress;
    xcb_timestamp_t m_pressTime = 0; // the X server's time of the last press on a window
    bool m_pressOffered = false; // and the offer that followed it came
    // The user acted through the window manager and its offer of the keyboard that follows is
    // the user's choice (the switch grabbed the keyboard, a key or press went to another program,
    // a taskbar asked for a window of the program), not the answer to a request of the program's.
    bool m_switched = false;
    // The program asked the window manager to bring the held box forward and the user has not
    // gone through the switch since: its offer of the keyboard to the box answers that request,
    // even where a key went to another program meanwhile.
    bool m_asked = false;
    xcb_atom_t m_protocols = 0;
    xcb_atom_t m_takeFocus = 0;
    xcb_atom_t m_activeWindow = 0;
    QTimer *m_blink = nullptr;
    QPointer<QWidget> m_blinking;
    QPalette m_palette; // the blinking box's own
    bool m_autoFill = false;
    int m_blinksLeft = 0;
};

} // namespace tolva
