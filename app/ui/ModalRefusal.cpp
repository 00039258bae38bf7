#include "ui/ModalRefusal.h"

#include "ui/KeyboardOffers.h"
#include "ui/Services.h"
#include "ui/UserHand.h"
#include "ui/WindowStacking.h"
#include "ui/XConnection.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace tolva {

namespace {

QWidget *ownerOf(const QWidget *w)
{
    return w && w->parentWidget() ? w->parentWidget()->window() : nullptr;
}

// A box minimised with its window is off the screen, and a refusal pointing at it would show the
// user nothing: the minimised windows come back first, the owner before the box, as a restore
// from the taskbar brings them (the window manager restores a window with its dialogs).
void bringIntoSight(QWidget *box, bool &restoring)
{
    if (viewableOnScreen(box).value_or(true))
        return;
    QList<QWidget *> down;
    for (QWidget *w = box; w; w = ownerOf(w))
        if (w->isMinimized())
            down.prepend(w);
    const QScopedValueRollback<bool> own(restoring, true);
    for (QWidget *w : down)
        w->showNormal();
}

} // namespace

// An application-modal window blocks every window but itself and the windows it owns; a
// window-modal one the windows it belongs to.
QWidget *blockingModal(QWidget *w)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!w || !modal || w == modal || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
        return nullptr;
    if (modal->windowModality() == Qt::WindowModal) {
        for (QWidget *up = ownerOf(modal); up; up = ownerOf(up))
            if (up == w)
                return modal;
        return nullptr;
    }
    for (QWidget *up = ownerOf(w); up; up = ownerOf(up))
        if (up == modal)
            return nullptr;
    return modal;
}

ModalRefusal::ModalRefusal() : QObject(qApp)
{
    if (x11::connection()) {
        m_xinput = x11::xinputOpcode();
        m_protocols = x11::atom("WM_PROTOCOLS");
        m_takeFocus = x11::atom("WM_TAKE_FOCUS");
        m_activeWindow = x11::atom("_NET_ACTIVE_WINDOW");
        // A press on a window manager's frame (a box's title bar) reaches the program only so.
        x11::watchRawPresses(m_xinput);
        QCoreApplication::instance()->installNativeEventFilter(this);
        UserHand::watchXFocus();
    }
    qApp->installEventFilter(this);
    KeyGate::install();
    m_blink = new QTimer(this);
    m_blink->setInterval(kBlinkMs);
    connect(m_blink, &QTimer::timeout, this, [this] { blink(); });
}

namespace {
QPointer<ModalRefusal> &theRefusal()
{
    static QPointer<ModalRefusal> refusal;
    return refusal;
}
} // namespace

void ModalRefusal::install()
{
    if (!theRefusal() && qobject_cast<QApplication *>(QCoreApplication::instance()))
        theRefusal() = new ModalRefusal;
}

QWidget *ModalRefusal::holdingKeys()
{
    return KeyGate::holdingKeys();
}

void ModalRefusal::turnedBack(xcb_timestamp_t time)
{
    KeyGate::turnedBack(time);
}

bool ModalRefusal::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Asked for by this filter alone.
    if (x11::isRawPress(event, m_xinput)) {
        UserHand::pressed(x11::rawTime(event));
        pressedAnywhere();
        return true;
    }
    if (x11::isRawKeyPress(event, m_xinput)) {
        m_refusedPress = nullptr;
        UserHand::keyPressed(x11::rawTime(event));
        // A key that goes to another program (Alt+Tab from there included).
        if (!QGuiApplication::focusWindow())
            m_switched = true;
        return true;
    }
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS:
        m_refusedPress = nullptr;
        m_switched = false; // the keyboard is the program's
        UserHand::keyHandled(reinterpret_cast<const xcb_key_press_event_t *>(event)->time);
        break;
    case XCB_KEY_RELEASE:
        UserHand::keyHandled(reinterpret_cast<const xcb_key_release_event_t *>(event)->time);
        break;
    case XCB_FOCUS_OUT: {
        const auto *out = reinterpret_cast<const xcb_focus_out_event_t *>(event);
        // The window manager grabs the keyboard while the user goes through its switch; it grabs
        // it too while the hand drags a window by its frame, which is no switch: the offer that
        // follows (a window minimised after the drag) is the window manager's hand-over.
        if (out->mode == XCB_NOTIFY_MODE_GRAB && UserHand::keyLast()) {
            m_switched = true;
            m_asked = false;
            m_refusedPress = nullptr;
        }
        break;
    }
    case XCB_UNMAP_NOTIFY:
        // The window with the keyboard goes off the screen (closed with Alt+F4 or the window
        // menu, whose keys grab the keyboard as the switch does, so the window keeps the keyboard
        // through that grab's end): the offer that follows is the window manager's hand-over, not
        // the user's choice.
        if (UserHand::unmapTookXFocusKeptThroughGrabEnd(
                reinterpret_cast<const xcb_unmap_notify_event_t *>(event)))
            m_switched = false;
        break;
    case XCB_CLIENT_MESSAGE: {
        const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (m->format != 32)
            break;
        if (m->type == m_protocols && m->data.data32[0] == m_takeFocus)
            if (QWidget *w = x11::programWindow(m->window))
                return offered(w, m->data.data32[1]);
        // A taskbar or pager asks the window manager for a window of the program (source 2, or
        // 0 from older ones; 1 is a program's own request): seen on the root window, not Qt's.
        if (m->type == m_activeWindow && m->data.data32[0] != 1) {
            if (QWidget *w = x11::programWindow(m->window))
                taskbarRequest(w, m->data.data32[1]);
        }
        break;
    }
    default:
        break;
    }
    if (x11::isRootTraffic(event))
        return true;
    const xcb_window_t pressed = x11::pressedWindow(event, m_xinput);
    if (!pressed)
        return false;
    QWidget *w = x11::programWindow(pressed);
    QWidget *box = w && w->isWindow() ? blockingModal(w) : nullptr;
    if (const xcb_timestamp_t time = x11::pressTime(event, m_xinput); time != m_pressTime || !time) {
        m_pressTime = time;
        m_pressOffered = false;
    }
    // The press told again after the window manager's offer that followed it would else take the
    // next offer, the user's switch to the window, for its own.
    if (!m_pressOffered)
        m_refusedPress = box ? w : nullptr;
    if (w && m_pressTime)
        UserHand::turnedTo(w->window(), m_pressTime);
    if (box && (!m_pressTime || m_pressTime != m_frameRefusedAt))
        refuse(box, m_pressTime);
    return false; // Qt goes on with it as ever (and drops it)
}

bool ModalRefusal::offered(QWidget *w, xcb_timestamp_t time)
{
    // The window manager's answer to the program's showing a minimised window again: no act of
    // the user's, nor a hand-over; the keyboard stays where it is (whichever filter sees it first).
    if (offerAnswersShowAgain(w))
        return true;
    const bool switched = std::exchange(m_switched, false);
    if (QWidget *box = blockingModal(w)) {
        // The offer that follows a refused click on the window is that click's: refused already.
        if (std::exchange(m_refusedPress, nullptr) == w) {
            m_pressOffered = true;
            return true;
        }
        // Else one that follows no act of the user's (the window manager handing the keyboard on
        // as a window goes, the answer to a request of the program's) goes on to the box, as Qt
        // hands it.
        if (!switched)
            return false;
        // The window manager's time of the switch, else the hand's last act that led to it.
        refuse(box, time ? time : UserHand::lastActTime());
        return true; // the refusal brings the box forward itself
    }
    // The user chose the box in the window manager's switch: turned back to it.
    if (w && w == KeyGate::refusingBox() && switched && !m_asked)
        turnedBack(time ? time : UserHand::lastActTime());
    return false;
}

void ModalRefusal::taskbarRequest(QWidget *w, xcb_timestamp_t time)
{
    // One without its time (xdotool's) is no older than the server's time now: a busy program may
    // see it late, and the hand's act before it may be seconds older.
    if (!time)
        time = x11::serverTimeNow();
    if (time)
        UserHand::turnedTo(w, time);
    m_switched = true;
    m_refusedPress = nullptr;
    m_asked = false;
    // Asked for a window a box blocks: refused here, as openbox hands the keyboard straight to a
    // blocked window's box without an offer to the window. A minimised one too: restored, it
    // comes back with its box in front, which the user has not read yet.
    QWidget *box = w->isWindow() ? blockingModal(w) : nullptr;
    if (!box)
        return;
    refuse(box, time ? time : UserHand::lastActTime());
    // The offer to the window that may follow is this request's, refused with it.
    m_refusedPress = w;
}

void ModalRefusal::pressedAnywhere()
{
    m_refusedPress = nullptr; // a new act: the press on a window, if any, marks it again
    m_asked = false;
    const xcb_window_t under = x11::topLevelUnderPointer();
    QWidget *held = KeyGate::refusingBox();
    if (held && under && under == x11::topLevelOf(x11::nativeWindow(held))) {
        turnedBack(UserHand::lastActTime()); // the box, its frame and title bar included
        m_switched = false;
        return;
    }
    // Outside the program (a taskbar, a pager): the window manager's offer that follows is the
    // user's choice. On a window of the program the press decides by itself.
    QWidget *pressed = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->isVisible() && under && under == x11::topLevelOf(x11::nativeWindow(t)))
            pressed = t;
    m_switched = !pressed;
    // On a window a box blocks, its frame and title bar included, which the window manager alone
    // is told of: refused as a press on its body is (told again as one, then no new act).
    if (QWidget *box = pressed ? blockingModal(pressed) : nullptr) {
        m_frameRefusedAt = UserHand::lastActTime();
        refuse(box, m_frameRefusedAt);
        m_refusedPress = pressed; // the window manager's offer that follows is this press's
    }
}

void ModalRefusal::refuse(QWidget *box, xcb_timestamp_t actTime)
{
    // Held at once: the keys the user typed after the click may already wait behind it.
    hold(box, actTime);
    QTimer::singleShot(0, this, [this, box = QPointer<QWidget>(box)] {
        if (!box || !box->isVisible())
            return;
        bringIntoSight(box, m_restoring);
        box->raise();
        box->activateWindow();
        comeForward(box);
    });
}

void ModalRefusal::hold(QWidget *box, xcb_timestamp_t actTime)
{
    KeyGate::hold(box, actTime);
    m_switched = false;
    m_asked = true;
}

void ModalRefusal::comeForward(QWidget *box)
{
    QApplication::beep();
    endBlink();
    m_blinking = box;
    m_palette = box->palette();
    m_autoFill = box->autoFillBackground();
    box->setAutoFillBackground(true);
    m_blinksLeft = kBlinks;
    blink();
    m_blink->start();
}

void ModalRefusal::blink()
{
    if (!m_blinking || m_blinksLeft <= 0) {
        endBlink();
        return;
    }
    --m_blinksLeft;
    if (m_blinksLeft % 2 == 1) {
        QPalette lit = m_palette;
        lit.setColor(QPalette::Window, m_palette.color(QPalette::Highlight));
        m_blinking->setPalette(lit);
    } else {
        m_blinking->setPalette(m_palette);
    }
}

void ModalRefusal::endBlink()
{
    m_blink->stop();
    if (m_blinking) {
        m_blinking->setPalette(m_palette);
        m_blinking->setAutoFillBackground(m_autoFill);
    }
    m_blinking = nullptr;
}

void ModalRefusal::restored(QWidget *w, QWidget *box)
{
    // Once for an act: the window manager restores a window with its box, each told apart, and a
    // taskbar's request for the window was refused already.
    if (KeyGate::holdingKeys() == box && m_asked)
        return;
    refuse(box, UserHand::lastActTime());
    m_refusedPress = w; // the offer of the keyboard that follows is this act's
}

bool ModalRefusal::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A minimised window a box blocks, or the box minimised with it, comes back by the user's
    // act (a taskbar, the switch choosing the box in its place): the user turned to the window,
    // not to the box it had not seen.
    if (type == QEvent::WindowStateChange && !m_restoring && x11::connection()) {
        auto *w = qobject_cast<QWidget *>(watched);
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        if (w && w->isWindow() && (change->oldState() & Qt::WindowMinimized) && !w->isMinimized()
            && w->isVisible())
            if (QWidget *modal = QApplication::activeModalWidget();
                modal && (modal == w || blockingModal(w) == modal)) {
                bool owns = modal == w; // the box, or a window it belongs to
                for (QWidget *up = ownerOf(modal); up && !owns; up = ownerOf(up))
                    owns = up == w;
                if (owns)
                    restored(w, modal);
            }
    }
    // The user turned back to the box.
    if (type == QEvent::MouseButtonPress && KeyGate::refusingBox()) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == KeyGate::refusingBox()) {
            const auto time = xcb_timestamp_t(static_cast<QMouseEvent *>(event)->timestamp());
            turnedBack(time ? time : UserHand::lastActTime());
        }
    }
    return false;
}

} // namespace tolva
