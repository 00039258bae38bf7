#include "ui/KeyGate.h"

#include "ui/KeyboardOffers.h"
#include "ui/Services.h"
#include "ui/UserHand.h"
#include "ui/XConnection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace tolva {

namespace {

struct Popup
{
    QPointer<QWidget> window;
    QDateTime keyboardTaken; // when it last took the keyboard, by the program's clock
    QElapsedTimer appeared; // since it first showed on the screen under the pointer
    bool shown = false;
};

struct Key
{
    xcb_timestamp_t first = 0; // the X time it went down
    xcb_timestamp_t latest = 0; // and of its latest press (a repeat's)
    xcb_timestamp_t released = 0;
};

struct Gate
{
    // Case 1.
    QPointer<QWidget> box; // the box keys are held from
    QDateTime since; // when it began holding
    xcb_timestamp_t heldAt = 0; // the X time of the act it answers, 0 when unknown
    QPointer<QWidget> turnedFrom; // the box the user last turned back to, while none holds
    xcb_timestamp_t turnedBackAt = 0;
    int keysBeforeTurn = 0; // keys the X server took in that act's millisecond, before it
    // Case 2.
    QList<Popup> popups;
    // Case 3: the X time each modal window showed.
    QHash<const QWidget *, xcb_timestamp_t> boxShown;
    // Case 4.
    QPointer<QWidget> call;
    xcb_timestamp_t callAt = 0;
    int callHolds = 0;
    // The physical keys, by X key code.
    QHash<quint32, Key> keys;
    // The physical key last held with a beep (one beep for a key and its repeats).
    quint32 beepedKey = 0;
    xcb_timestamp_t beepedAt = 0;
};

Gate &gate()
{
    static Gate g;
    return g;
}

QPointer<KeyGate> &theGate()
{
    static QPointer<KeyGate> g;
    return g;
}

// X times wrap after 49 days: their difference does not.
qint32 after(xcb_timestamp_t later, xcb_timestamp_t earlier)
{
    return qint32(later - earlier);
}

Popup *popupOf(const QWidget *w)
{
    for (Popup &p : gate().popups)
        if (p.window && p.window == w)
            return &p;
    return nullptr;
}

QWidget *widgetOf(QObject *watched)
{
    if (watched->isWidgetType())
        return static_cast<QWidget *>(watched);
    if (auto *window = qobject_cast<QWindow *>(watched))
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window)
                return w;
    return nullptr;
}

bool pressesButton(const QWidget *window, const QKeyEvent *key)
{
    const int k = key->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (!enter && k != Qt::Key_Space)
        return false;
    const QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() == window && qobject_cast<const QAbstractButton *>(focus))
        return true;
    return enter && qobject_cast<const QDialog *>(window); // its default button
}

} // namespace

KeyGate::KeyGate() : QObject(qApp)
{
    if (x11::connection()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        UserHand::watchXFocus();
    }
    qApp->installEventFilter(this);
}

void KeyGate::install()
{
    if (!theGate() && qobject_cast<QApplication *>(QCoreApplication::instance()))
        theGate() = new KeyGate;
}

void KeyGate::goFirst()
{
    install();
    if (theGate())
        qApp->installEventFilter(theGate()); // again: ahead of the filters installed since
}

void KeyGate::hold(QWidget *box, xcb_timestamp_t actTime)
{
    install();
    Gate &g = gate();
    g.box = box;
    g.turnedFrom = nullptr;
    g.since = Services::clock().now();
    g.heldAt = actTime;
}

void KeyGate::turnedBack(xcb_timestamp_t time)
{
    Gate &g = gate();
    g.turnedFrom = g.box;
    g.turnedBackAt = time;
    g.keysBeforeTurn = UserHand::keysAt(time);
    g.box = nullptr;
}

QWidget *KeyGate::refusingBox()
{
    return gate().box;
}

QWidget *KeyGate::holdingKeys()
{
    KeyGate *k = theGate();
    return k && k->holds(0) ? gate().box.data() : nullptr;
}

bool KeyGate::holds(xcb_timestamp_t keyTime) const
{
    const Gate &g = gate();
    // A key the user typed within `kHoldMs` of the act, seen late by a busy program.
    const qint32 typedAfter = after(keyTime, g.heldAt);
    const bool typedWithin = keyTime && g.heldAt && typedAfter >= 0 && typedAfter < kHoldMs;
    if (!g.box || !g.box->isVisible()) {
        // Qt hands a key on only after it has seen the X events that came with it: the user's
        // press on the box may be seen first. A key typed before it is still held.
        // Of a key in the same millisecond as that press, the X server's order tells.
        const qint32 before = after(g.turnedBackAt, keyTime);
        return typedWithin && g.turnedFrom && g.turnedFrom->isVisible() && g.turnedBackAt
            && (before > 0 || (before == 0 && g.keysBeforeTurn > 0));
    }
    const qint64 since = g.since.msecsTo(Services::clock().now());
    return (since >= 0 && since < kHoldMs) || typedWithin;
}

void KeyGate::guardAsPopup(QWidget *window)
{
    install();
    QList<Popup> &popups = gate().popups;
    popups.removeIf([](const Popup &p) { return !p.window; });
    Popup p;
    p.window = window;
    popups << p;
}

bool KeyGate::keysGuarded(const QWidget *window, xcb_timestamp_t keyTime)
{
    const Popup *p = popupOf(window);
    if (!p)
        return false;
    // By the X server's times of the act that turned the user to the call and of the key: a
    // busy program sees both late. A key that tells no later time goes by the program's clock.
    if (const std::optional<qint32> since = UserHand::sinceTurnTo(window, keyTime); since && *since >= 0)
        return *since < kGuardMs;
    if (!p->keyboardTaken.isValid())
        return false;
    const qint64 since = p->keyboardTaken.msecsTo(Services::clock().now());
    return since >= 0 && since < kGuardMs;
}

bool KeyGate::clicksGuarded(const QWidget *window)
{
    const Popup *p = popupOf(window);
    return p && p->appeared.isValid() && !p->appeared.hasExpired(kGuardMs);
}

void KeyGate::callArrived(QWidget *popup, xcb_timestamp_t time)
{
    install();
    gate().call = popup;
    gate().callAt = time ? time : x11::serverTimeNow();
}

int KeyGate::callHolds()
{
    return gate().callHolds;
}

xcb_timestamp_t KeyGate::wentDown(const QKeyEvent *key) const
{
    const auto stamp = xcb_timestamp_t(key->timestamp());
    const auto it = gate().keys.constFind(key->nativeScanCode());
    return it != gate().keys.cend() && it->latest == stamp ? it->first : stamp;
}

KeyGate::Fate KeyGate::fateOf(QWidget *to, const QKeyEvent *key)
{
    // 1. The refused act.
    if (holds(UserHand::keyTime()))
        return Fate::Hold;
    QWidget *window = to ? to->window() : nullptr;
    if (!window)
        return Fate::Deliver;
    // 2. A key that reaches a pop-up just after it took the keyboard was meant for the window
    // that had it before: it neither closes nor answers the call.
    const auto stamp = xcb_timestamp_t(key->timestamp());
    if (popupOf(window) && keysGuarded(window, stamp ? stamp : UserHand::keyTime()))
        return Fate::Drop;
    // The cases below go by the X server's times of a key it sent (a made-up key has no code).
    if (!key->nativeScanCode() || !stamp)
        return Fate::Deliver;
    const Gate &g = gate();
    const xcb_timestamp_t down = wentDown(key);
    // 3. A box takes no key the user pressed before or just as it came: a bounced or held Enter
    // that opened it, a key meant for the window it covers.
    // Only the keys that answer it: letters typed into a dialog's box as it opens are kept.
    const int k = key->key();
    const bool answers
        = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space || k == Qt::Key_Escape;
    if (window->isModal() && answers) {
        if (const xcb_timestamp_t shown = g.boxShown.value(window);
            shown && after(down, shown) < kBoxSettleMs)
            return Fate::Hold;
        if (key->isAutoRepeat())
            return Fate::Hold;
    }
    // 4. Enter or Space just after a call came, the user's hand still where it was: it may have
    // been meant for the call.
    if (g.call && g.callAt && pressesButton(window, key)) {
        const qint32 sinceCall = after(down, g.callAt);
        const bool actedSince
            = after(UserHand::lastPressTime(), g.callAt) > 0 || after(UserHand::lastTurnTime(), g.callAt) > 0;
        if (sinceCall >= 0 && sinceCall < kCallMs && !actedSince) {
            if (key->type() == QEvent::KeyPress)
                ++gate().callHolds;
            return Fate::Hold;
        }
    }
    return Fate::Deliver;
}

bool KeyGate::strayKey(xcb_generic_event_t *event)
{
    auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
    if (!keyboardNeverGiven(key->event))
        return false;
    QWidget *back = keyboardGoesBackTo();
    const xcb_window_t to = back ? x11::nativeWindow(back) : XCB_NONE;
    if (to == XCB_NONE)
        return true;
    key->event = to;
    key->child = XCB_NONE;
    return false;
}

bool KeyGate::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS: {
        const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
        // The X server repeats a held key as a release and a press at one time.
        Key &k = gate().keys[press->detail];
        if (!(k.released == press->time && k.latest))
            k.first = press->time;
        k.latest = press->time;
        return strayKey(event);
    }
    case XCB_KEY_RELEASE:
        gate().keys[reinterpret_cast<const xcb_key_release_event_t *>(event)->detail].released
            = reinterpret_cast<const xcb_key_release_event_t *>(event)->time;
        return strayKey(event);
    default:
        return false;
    }
}

bool KeyGate::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        auto *key = static_cast<QKeyEvent *>(event);
        // The X server's time of the key (Qt's, else the event the program handles now).
        if (const auto stamp = xcb_timestamp_t(key->timestamp()))
            UserHand::keyHandled(stamp);
        const Fate fate = fateOf(widgetOf(watched), key);
        if (fate == Fate::Deliver)
            return false;
        if (fate == Fate::Hold && event->type() == QEvent::KeyPress) {
            // One beep for a key and its repeats.
            const xcb_timestamp_t down = wentDown(key);
            Gate &g = gate();
            const bool beeped = key->isAutoRepeat()
                || (key->nativeScanCode() && g.beepedKey == key->nativeScanCode() && g.beepedAt == down);
            if (!beeped)
                QApplication::beep();
            g.beepedKey = key->nativeScanCode();
            g.beepedAt = down;
        }
        event->accept();
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        // A click on a pop-up that has just appeared was aimed at what stood there before.
        QWidget *w = widgetOf(watched);
        if (!w || !clicksGuarded(w->window()))
            return false;
        event->accept();
        return true;
    }
    case QEvent::Show:
        if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow() && w->isModal())
            if (const xcb_timestamp_t now = x11::serverTimeNow())
                gate().boxShown.insert(w, now);
        break;
    case QEvent::Hide:
        gate().boxShown.remove(qobject_cast<QWidget *>(watched));
        break;
    case QEvent::WindowActivate:
        if (Popup *p = popupOf(qobject_cast<QWidget *>(watched)))
            p->keyboardTaken = Services::clock().now();
        break;
    case QEvent::Expose:
        // Under the user's pointer: a click that follows at once was aimed at what stood there.
        if (auto *window = qobject_cast<QWindow *>(watched); window && window->isExposed())
            if (Popup *p = popupOf(widgetOf(window)); p && !p->shown) {
                p->shown = true;
                if (p->window->frameGeometry().contains(QCursor::pos()))
                    p->appeared.start();
            }
        break;
    default:
        break;
    }
    return false;
}

} // namespace tolva
