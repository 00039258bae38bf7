#include "customer/CallKeyboard.h"

#include "customer/F93_CTI_Window.h"
#include "customer/ModalWatch.h"
#include "ui/KeyboardOffers.h"
#include "ui/ModalRefusal.h"
#include "ui/UserHand.h"
#include "ui/XConnection.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace tolva::customer {

namespace {

// How long after a hand-back Qt's losing the keyboard is checked against the X server.
constexpr int kHandBackSettleMs = 1000;

// A window minimised by the user, or one of the windows it belongs to.
bool minimisedWithOwner(const QWidget *w)
{
    for (; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w->isMinimized())
            return true;
    return false;
}

QWidget *widgetOf(const QWindow *window)
{
    if (!window)
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}

} // namespace

CallKeyboard *CallKeyboard::instance()
{
    static QPointer<CallKeyboard> keyboard;
    if (!keyboard)
        keyboard = new CallKeyboard;
    return keyboard;
}

CallKeyboard::CallKeyboard() : QObject(qApp)
{
    qApp->installEventFilter(this);
    // A click on a pop-up that a box blocks is refused plainly, and the keys after it answer no box.
    ModalRefusal::install();
    // Where the keyboard is before the first call, for the window manager's hand-over.
    watchKeyboardOffers();
    // The window given the keyboard back as the window manager's hand-over to a call is refused:
    // the calls in front of it again, as after a modal window closes.
    setKeyboardHandBack([this](QWidget *back) { handBack(back); });
    m_focus = QGuiApplication::focusWindow();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        if (auto *p = qobject_cast<F93_CTI_Window *>(widgetOf(focus)); p && focus != m_focus)
            p->tookKeyboardFrom(m_focus);
        m_focus = focus;
        // Qt may take the late focus-out of a pop-up that closed as it got the keyboard for the
        // window handed it back, which the X server says has it: told once more.
        if (!focus && m_handBackTo && m_handBackAt.isValid() && !m_handBackAt.hasExpired(kHandBackSettleMs)) {
            const xcb_window_t back = x11::nativeWindow(std::exchange(m_handBackTo, nullptr));
            if (back && x11::inputFocus() == back)
                x11::retellFocusIn(back);
        }
    });
}

bool CallKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Hide)
        keyboardBackFrom(qobject_cast<QWidget *>(watched));
    // The window manager raises the window it gives the keyboard to, and may do so only once it
    // tells it has: the calls in front of the window handed the keyboard back, once more.
    if (type == QEvent::WindowActivate && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->isWindow() && std::exchange(m_handedBack, nullptr) == watched)
        ModalWatch::stack();
    return false;
}

void CallKeyboard::keyboardBackFrom(QWidget *closing)
{
    // A modal window closing with the keyboard gives it back to the window it belongs to: the
    // window manager would hand it to a pop-up shown meanwhile.
    if (!closing || !closing->isWindow() || !closing->isModal() || !closing->parentWidget()
        || closing->windowHandle() != QGuiApplication::focusWindow() || ModalWatch::openPopups().isEmpty())
        return;
    QPointer<QWidget> back = closing->parentWidget()->window();
    QTimer::singleShot(0, this, [this, back] {
        QWidget *top = QApplication::activeModalWidget();
        if (back && back->isVisible() && !minimisedWithOwner(back) && (!top || top == back))
            handBack(back); // also a pop-up whose own box closed
    });
}

void CallKeyboard::keyboardBackTo(QWindow *back)
{
    QTimer::singleShot(0, this, [this, back = QPointer<QWindow>(back)] {
        if (!back || !back->isVisible() || !back->isExposed())
            return;
        if (QWidget *w = widgetOf(back))
            handBack(w);
        else
            back->requestActivate();
    });
}

void CallKeyboard::handBack(QWidget *back)
{
    m_handedBack = back;
    m_handBackTo = back;
    m_handBackAt.start();
    giveKeyboard(back);
    // The window manager raises the window it hands the keyboard to: the calls in front again,
    // asked after it so that it raises them last.
    ModalWatch::stack();
}

void CallKeyboard::frontNewest()
{
    ModalWatch::stack();
    const QList<F93_CTI_Window *> popups = ModalWatch::openPopups();
    if (!popups.isEmpty() && !QApplication::activeModalWidget()) {
        popups.last()->raise();
        // The user turned to the call by the key handled now (Esc in a customer window).
        UserHand::turnedTo(popups.last(), UserHand::keyTime());
        giveKeyboard(popups.last());
    }
}

} // namespace tolva::customer
