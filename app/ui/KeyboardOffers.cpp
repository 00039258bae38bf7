#include "ui/KeyboardOffers.h"

#include "ui/KeyGate.h"
#include "ui/ModalRefusal.h"
#include "ui/UserHand.h"
#include "ui/XConnection.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

namespace tolva {

namespace {

constexpr quint16 kXiKeyPress = 2; // XI_KeyPress
constexpr quint16 kXiButtonPress = 4; // XI_ButtonPress

// Without re-creating the window on the screen, as setWindowFlag would.
void acceptFocus(QWidget *w, bool accept)
{
    if (bool(w->windowFlags() & Qt::WindowDoesNotAcceptFocus) == !accept)
        return;
    w->overrideWindowFlags(accept ? w->windowFlags() & ~Qt::WindowDoesNotAcceptFocus
                                  : w->windowFlags() | Qt::WindowDoesNotAcceptFocus);
    if (QWindow *window = w->windowHandle())
        window->setFlags(w->windowFlags());
}

class Offers : public QObject, public QAbstractNativeEventFilter
{
public:
    void setHandBack(std::function<void(QWidget *)> handBack) { m_handBack = std::move(handBack); }

    static Offers *instance()
    {
        static QPointer<Offers> offers;
        if (!offers)
            offers = new Offers;
        return offers;
    }

    void mark(QWidget *w, std::function<bool()> clicksRefused)
    {
        w->setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
        w->installEventFilter(this);
        m_marked.removeAll(nullptr);
        m_marked << w;
        if (clicksRefused)
            m_clicksRefused.insert(w, std::move(clicksRefused));
        connect(w, &QObject::destroyed, this, [this, w] { m_clicksRefused.remove(w); });
    }

    bool marked(const QWidget *w) const { return w && m_marked.contains(w); }

    // Shown again by the program: the window manager's next offer to it is no act of the user's.
    QList<QPointer<QWidget>> shownAgain;
    bool takeShownAgain(QWidget *w)
    {
        shownAgain.removeAll(nullptr);
        return w && shownAgain.removeAll(w) > 0;
    }

    QPointer<QWidget> coming; // given the keyboard, until Qt tells where it is

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once it has lost the keyboard the window manager may not hand it back unasked.
        if (event->type() == QEvent::WindowDeactivate)
            if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow())
                acceptFocus(w, false);
        // Closed while it is being given the keyboard (not hidden a moment as its flags change).
        if (event->type() == QEvent::Close)
            if (auto *w = qobject_cast<QWidget *>(watched); w && m_given && x11::nativeWindow(w) == m_given)
                m_givenCloses = true;
        return false;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // A click anywhere, in another program or on the window manager's own, and a window
        // manager's key are the user's hand: what the window manager offers next may be the
        // user's choice. A plain key chooses no window: one typed as the keyboard is handed on
        // may reach no window at all.
        if (x11::isRawPress(event, m_xinput)
            || (m_windowWent && x11::isRawKeyPress(event, m_xinput) && x11::mayChooseWindow(event)))
            m_windowWent = false;
        if (const xcb_window_t pressed = x11::pressedWindow(event, m_xinput)) {
            // A click the window refuses (aimed at what stood there before) is no act on it: the
            // window manager's offer that follows it is refused too.
            QWidget *w = x11::programWindow(pressed);
            const auto refused = w ? m_clicksRefused.value(w) : std::function<bool()>();
            m_refusedClick = refused && refused() ? w : nullptr;
            // A click on a window shown again: the offer that follows is the click's.
            shownAgain.removeAll(w);
        }
        switch (event->response_type & ~0x80) {
        case XCB_KEY_PRESS:
            if (m_windowWent && x11::mayChooseWindow(event))
                m_windowWent = false;
            break;
        case XCB_BUTTON_PRESS:
            m_windowWent = false; // the user's hand
            break;
        case XCB_GE_GENERIC: {
            const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
            if (m_xinput && generic->extension == m_xinput
                && (generic->event_type == kXiButtonPress
                    || (generic->event_type == kXiKeyPress && m_windowWent && x11::mayChooseWindow(event))))
                m_windowWent = false;
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            // The window with the keyboard goes off the screen: the window manager hands the
            // keyboard on at once.
            const auto *unmap = reinterpret_cast<const xcb_unmap_notify_event_t *>(event);
            // So too, while no window of the program has it, for one given it on the user's act
            // that goes before the X server tells it has it (a call closed by the click that chose
            // it): the window manager may have begun handing it the keyboard, and hands it on
            // from there.
            const bool given = m_givenCloses && unmap->window == m_given && !UserHand::xFocus();
            if (UserHand::unmapTookXFocus(unmap) || given) {
                m_windowWent = true;
                // A modal window or a window of the kind marked hands the keyboard back itself.
                const QWidget *went = x11::programWindow(unmap->window);
                m_wentHandsBack = marked(went) || (went && went->isModal());
                m_given = 0;
                m_givenCloses = false;
            }
            break;
        }
        case XCB_FOCUS_IN: {
            const auto *in = reinterpret_cast<const xcb_focus_in_event_t *>(event);
            if (in->mode == XCB_NOTIFY_MODE_GRAB || in->detail == XCB_NOTIFY_DETAIL_INFERIOR
                || in->detail >= XCB_NOTIFY_DETAIL_POINTER)
                break;
            QWidget *w = x11::programWindow(in->event);
            if (!w || !w->isWindow())
                break;
            // A hand-over stays one until the user's hand acts: the window manager may offer the
            // keyboard to a pop-up late, after the program has given it back elsewhere.
            m_given = XCB_NONE;
            m_givenCloses = false;
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            // The window manager gave the keyboard to a window of another program: a hand-over
            // is over. A window of this program that Qt no longer knows is none: a window closed
            // right after its question is made active as the question goes (its parent, closing).
            const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (m_windowWent && p->atom == m_activeWindow)
                if (const xcb_window_t active = activeWindow(p->window);
                    active != XCB_NONE && !x11::madeHere(active))
                    m_windowWent = false;
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(event);
            // A taskbar or pager asks for the window (source 2, or 0 from older ones): the user's
            // choice, whose offer is taken as ever.
            if (m->format == 32 && m->type == m_activeWindow && m->data.data32[0] != 1) {
                m_windowWent = false;
                shownAgain.removeAll(x11::programWindow(m->window));
            }
            if (m->format != 32 || m->type != m_protocols || m->data.data32[0] != m_takeFocus)
                break;
            QWidget *w = x11::programWindow(m->window);
            // The window manager's answer to the program's own showing of a minimised window:
            // the keyboard stays where it is, also when a box blocks the window.
            if (takeShownAgain(w))
                return true;
            // Qt hands a blocked window's keyboard on to the modal window itself. One that accepts
            // the keyboard already was given it (the window manager offers it once more as it
            // activates the window).
            if (!marked(w) || blockingModal(w) || !(w->windowFlags() & Qt::WindowDoesNotAcceptFocus))
                break;
            // The window manager may offer more than once as it hands the keyboard on (once as
            // a question goes, again as its window goes): every offer until the user's hand acts
            // is part of the hand-over.
            const bool handOver = m_windowWent;
            if (!handOver && m_refusedClick == w)
                break;
            const bool backToLast = handOver && !m_wentHandsBack;
            if (!handOver) {
                m_given = m->window;
                m_givenCloses = false;
                // The window manager's time of the user's act it answers (a click, the switch).
                if (const xcb_timestamp_t time = m->data.data32[1])
                    UserHand::turnedTo(w, time);
            }
            QTimer::singleShot(0, this, [this, w = QPointer<QWidget>(w), handOver, backToLast] {
                if (!w || !w->isVisible())
                    return;
                if (!handOver)
                    giveKeyboard(w);
                else if (QWidget *back = backToLast ? lastWithKeyboard() : nullptr)
                    m_handBack ? m_handBack(back) : back->activateWindow();
            });
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    Offers() : QObject(qApp)
    {
        if (x11::connection()) {
            m_protocols = x11::existingAtom("WM_PROTOCOLS");
            m_activeWindow = x11::existingAtom("_NET_ACTIVE_WINDOW");
            m_takeFocus = x11::existingAtom("WM_TAKE_FOCUS");
            m_xinput = x11::xinputOpcode();
            QCoreApplication::instance()->installNativeEventFilter(this);
            UserHand::watchXFocus();
        }
        // Keys sent to a window of the kind marked that was never given the keyboard are the
        // gate's to send on.
        KeyGate::install();
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
            coming = nullptr;
            QWidget *w
                = focus && focus->handle() ? x11::programWindow(xcb_window_t(focus->winId())) : nullptr;
            if (!w || marked(w))
                return;
            m_history.removeAll(focus);
            m_history.removeAll(nullptr);
            m_history << focus;
        });
    }

    xcb_window_t activeWindow(xcb_window_t root) const
    {
        xcb_connection_t *c = x11::connection();
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, m_activeWindow, XCB_ATOM_WINDOW, 0, 1), nullptr);
        const xcb_window_t active = r && r->format == 32 && xcb_get_property_value_length(r) == 4
            ? *static_cast<const xcb_window_t *>(xcb_get_property_value(r))
            : xcb_window_t(XCB_NONE);
        free(r);
        return active;
    }

public:
    // A window of the kind marked that the X server sends a key though it never gave it the
    // keyboard: with no window holding it (the one that had it just went, the window manager not
    // yet done handing it on), the X server sends keys to the window under the pointer.
    bool neverGiven(xcb_window_t id) const
    {
        const QWidget *w = x11::programWindow(id);
        return marked(w) && id != UserHand::xFocus() && id != m_given && !keyboardComing(w);
    }

    // The window of the program that had the keyboard last and still shows (not one that takes it
    // only by the user's act).
    QWidget *lastWithKeyboard()
    {
        for (auto it = m_history.crbegin(); it != m_history.crend(); ++it) {
            QWidget *w = *it && (*it)->handle() ? x11::programWindow(xcb_window_t((*it)->winId())) : nullptr;
            if (w && w->isVisible() && !w->isMinimized() && (*it)->isExposed() && !blockingModal(w))
                return w;
        }
        return nullptr;
    }

private:
    std::function<void(QWidget *)> m_handBack;
    QList<QPointer<QWidget>> m_marked;
    QHash<const QObject *, std::function<bool()>> m_clicksRefused;
    QPointer<QWidget> m_refusedClick; // the window that refused the last click
    QList<QPointer<QWindow>> m_history; // the windows that had the keyboard, the latest last
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_takeFocus = XCB_ATOM_NONE;
    xcb_atom_t m_activeWindow = XCB_ATOM_NONE;
    xcb_window_t m_given = XCB_NONE; // given it on an offer, until the X server tells where it is
    bool m_givenCloses = false; // and it is closing
    quint8 m_xinput = 0;
    // A window of the program went off the screen, and no click or window manager's key since.
    bool m_windowWent = false;
    bool m_wentHandsBack = false; // and it was one that hands the keyboard back itself
};

} // namespace

void watchKeyboardOffers()
{
    Offers::instance();
}

void setKeyboardHandBack(std::function<void(QWidget *back)> handBack)
{
    Offers::instance()->setHandBack(std::move(handBack));
}

void takesKeyboardOnlyByUserAct(QWidget *window, std::function<bool()> clicksRefused)
{
    Offers::instance()->mark(window, std::move(clicksRefused));
}

void giveKeyboard(QWidget *window)
{
    if (!window)
        return;
    acceptFocus(window, true);
    if (!window->isActiveWindow())
        Offers::instance()->coming = window;
    window->activateWindow();
}

bool keyboardComing(const QWidget *window)
{
    return window && Offers::instance()->coming == window;
}

void showAgainWithoutKeyboard(QWidget *window)
{
    Offers *offers = Offers::instance();
    offers->shownAgain.removeAll(window);
    offers->shownAgain << window;
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->showNormal();
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void nextOfferGoesNowhere(QWidget *window)
{
    Offers *offers = Offers::instance();
    offers->shownAgain.removeAll(window);
    offers->shownAgain << window;
}

bool keyboardNeverGiven(xcb_window_t window)
{
    return Offers::instance()->neverGiven(window);
}

QWidget *keyboardGoesBackTo()
{
    return Offers::instance()->lastWithKeyboard();
}

bool offerAnswersShowAgain(QWidget *window)
{
    return Offers::instance()->takeShownAgain(window);
}

} // namespace tolva
