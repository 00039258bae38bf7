#include "ui/BoxOnItsOwn.h"

#include "ui/KeyboardOffers.h"
#include "ui/UserHand.h"
#include "ui/XConnection.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace tolva {

namespace {

int &waitingBoxes()
{
    static int waiting = 0;
    return waiting;
}

// The user is at work in a window of the program: it has the keyboard, and the hands acted
// within the pause. A box opened now would block that window and Qt would drop its keys.
bool handsBusyHere()
{
    return QGuiApplication::focusWindow() && UserHand::sinceLastAct() < BoxOnItsOwn::kPauseMs;
}

// Another program has the keyboard: the X server gives it a window not of the program's, and the
// window manager names a window not of the program's active (not none: with no window active,
// openbox gives the keyboard to a window of its own).
bool anotherProgramTyping()
{
    if (!UserHand::xFocusWithOtherProgram())
        return false;
    xcb_connection_t *c = x11::connection();
    xcb_get_property_reply_t *r = xcb_get_property_reply(c,
        xcb_get_property(c, 0, x11::rootWindow(), x11::atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t active = XCB_NONE;
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 4)
        active = *static_cast<const xcb_window_t *>(xcb_get_property_value(r));
    std::free(r);
    return active != XCB_NONE && !x11::madeHere(active);
}

int untilPause()
{
    return int(
        std::clamp<qint64>(BoxOnItsOwn::kPauseMs - UserHand::sinceLastAct(), 50, BoxOnItsOwn::kPauseMs));
}

// Brings the box in front once the screen shows it: a window manager puts a window that does not
// get the keyboard beneath the active one, and a busy one may take it on only after a raise asked
// earlier.
class InFront : public QObject
{
public:
    explicit InFront(QWidget *box) : QObject(box), m_box(box)
    {
        if (QWindow *window = box->windowHandle())
            window->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && m_box && m_box->windowHandle()->isExposed()) {
            m_box->raise();
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_box;
};

void withoutKeyboard(QWidget *box)
{
    // The window manager gives it no keyboard as it maps it (a user time of 0), nor may it
    // later unasked (WM_HINTS input false): it offers it, and the offer is taken after the user's
    // act only. Its flags set without re-creating the window, which is about to be mapped.
    box->setAttribute(Qt::WA_ShowWithoutActivating, true);
    box->overrideWindowFlags(box->windowFlags() | Qt::WindowDoesNotAcceptFocus);
    if (QWindow *window = box->windowHandle()) {
        window->setProperty("_q_showWithoutActivating", true);
        window->setFlags(box->windowFlags());
    }
    takesKeyboardOnlyByUserAct(box);
    // Qt asks the window manager to activate a modal window as it maps it, and openbox offers it
    // the keyboard for that request: no act of the user's.
    nextOfferGoesNowhere(box);
    new InFront(box);
    QTimer::singleShot(0, box, [box] {
        // Shown: the rules for windows that take the keyboard hold for it from now on (the calls
        // keep clear of it).
        box->setAttribute(Qt::WA_ShowWithoutActivating, false);
        box->raise();
        // Asked once: the window manager ends it as the box gets the keyboard.
        if (!box->isActiveWindow())
            QApplication::alert(box);
    });
}

// Marks the first modal window shown while it lives as the box on its own.
class FirstModal : public QObject
{
public:
    FirstModal() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !w->isWindow() || !w->isModal())
            return false;
        qApp->removeEventFilter(this);
        withoutKeyboard(w);
        return false;
    }
};

void showNow(const std::function<void()> &showBox)
{
    // The keyboard is the program's (the hands paused) or nobody's: the box takes it as any box
    // does, as the window it blocks would take no key.
    if (!x11::connection() || !anotherProgramTyping()) {
        showBox();
        return;
    }
    const auto first = std::make_unique<FirstModal>();
    showBox();
}

} // namespace

void BoxOnItsOwn::open(QObject *context, std::function<void()> showBox)
{
    if (!handsBusyHere()) {
        showNow(showBox);
        return;
    }
    ++waitingBoxes();
    auto *wait = new QTimer(context ? context : qApp);
    wait->setSingleShot(true);
    auto opened = std::make_shared<bool>(false);
    QObject::connect(wait, &QObject::destroyed, [opened] {
        if (!*opened)
            --waitingBoxes();
    });
    QObject::connect(wait, &QTimer::timeout, wait, [wait, opened, showBox = std::move(showBox)] {
        if (handsBusyHere()) {
            wait->start(untilPause());
            return;
        }
        *opened = true;
        --waitingBoxes();
        const QPointer<QTimer> done(wait);
        const std::function<void()> show = showBox;
        showNow(show); // the box's answer waited for
        if (done)
            done->deleteLater();
    });
    wait->start(untilPause());
}

int BoxOnItsOwn::waiting()
{
    return waitingBoxes();
}

} // namespace tolva
