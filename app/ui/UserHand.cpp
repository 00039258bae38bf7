#include "ui/UserHand.h"

#include "ui/WindowStacking.h"
#include "ui/XConnection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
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
    xcb_timestamp_t lastPressTime = 0; // the X server's time of the last button pressed anywhere
    xcb_timestamp_t lastKeyTime = 0; // the X server's time of the last key pressed anywhere
    int keysAtLastKeyTime = 0; // and how many keys it took in that millisecond
    bool keyLast = true; // the hand's last press was a key's, not a button's
    xcb_window_t xFocus = XCB_NONE; // a top-level window of the program; a grab's end leaves it
    xcb_window_t xFocusKept = XCB_NONE; // any window; kept through a grab's end
    // The last unmap that took either off the screen, and which.
    xcb_unmap_notify_event_t unmap {};
    bool unmapTookFocus = false;
    bool unmapTookFocusKept = false;
};
Hand &hand()
{
    static Hand h;
    return h;
}
bool sameUnmap(const xcb_unmap_notify_event_t &a, const xcb_unmap_notify_event_t *b)
{
    return b && a.response_type == b->response_type && a.sequence == b->sequence && a.event == b->event
        && a.window == b->window;
}

// One filter sees the X server's focus events before the filters that act on them read it.
class XFocusWatch : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        Hand &h = hand();
        switch (event->response_type & ~0x80) {
        case XCB_FOCUS_IN: {
            const auto *in = reinterpret_cast<const xcb_focus_in_event_t *>(event);
            if (in->mode == XCB_NOTIFY_MODE_GRAB || in->detail == XCB_NOTIFY_DETAIL_INFERIOR
                || in->detail >= XCB_NOTIFY_DETAIL_POINTER)
                break;
            h.xFocusKept = in->event;
            if (x11::programWindow(in->event))
                h.xFocus = in->event;
            break;
        }
        case XCB_FOCUS_OUT: {
            const auto *out = reinterpret_cast<const xcb_focus_out_event_t *>(event);
            if (out->mode == XCB_NOTIFY_MODE_GRAB || out->detail == XCB_NOTIFY_DETAIL_INFERIOR
                || out->detail >= XCB_NOTIFY_DETAIL_POINTER)
                break;
            if (out->event == h.xFocus)
                h.xFocus = XCB_NONE;
            if (out->event == h.xFocusKept && out->mode != XCB_NOTIFY_MODE_UNGRAB)
                h.xFocusKept = XCB_NONE;
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto *unmap = reinterpret_cast<const xcb_unmap_notify_event_t *>(event);
            h.unmap = *unmap;
            h.unmapTookFocus = h.xFocus && unmap->window == h.xFocus;
            h.unmapTookFocusKept = h.xFocusKept && unmap->window == h.xFocusKept;
            if (h.unmapTookFocus)
                h.xFocus = XCB_NONE;
            if (h.unmapTookFocusKept)
                h.xFocusKept = XCB_NONE;
            break;
        }
        default:
            break;
        }
        return false;
    }
};
} // namespace

void UserHand::watchXFocus()
{
    if (!x11::connection() || !QCoreApplication::instance())
        return;
    static XFocusWatch *watch = nullptr;
    if (!watch) {
        watch = new XFocusWatch;
        // The keyboard may be in a window of the program already.
        if (const xcb_window_t focus = x11::inputFocus(); x11::programWindow(focus))
            hand().xFocus = focus;
    }
    // Installed again, it goes ahead of the filters installed since.
    QCoreApplication::instance()->installNativeEventFilter(watch);
}

xcb_window_t UserHand::xFocus()
{
    return hand().xFocus;
}

xcb_window_t UserHand::xFocusKeptThroughGrabEnd()
{
    return hand().xFocusKept;
}

bool UserHand::unmapTookXFocus(const xcb_unmap_notify_event_t *unmap)
{
    return hand().unmapTookFocus && sameUnmap(hand().unmap, unmap);
}

bool UserHand::unmapTookXFocusKeptThroughGrabEnd(const xcb_unmap_notify_event_t *unmap)
{
    return hand().unmapTookFocusKept && sameUnmap(hand().unmap, unmap);
}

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
    h.lastPressTime = time;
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

xcb_timestamp_t UserHand::lastPressTime()
{
    return hand().lastPressTime;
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
