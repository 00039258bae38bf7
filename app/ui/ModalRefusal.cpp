#include "ui/ModalRefusal.h"

#include "ui/Services.h"
#include "ui/XConnection.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace tolva {

namespace {

QWidget *ownerOf(const QWidget *w)
{
    return w && w->parentWidget() ? w->parentWidget()->window() : nullptr;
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
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    qApp->installEventFilter(this);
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
    ModalRefusal *r = theRefusal();
    if (!r || !r->m_box)
        return nullptr;
    const qint64 since = r->m_since.msecsTo(Services::clock().now());
    if (!r->m_box->isVisible() || since < 0 || since >= kHoldMs)
        r->m_box = nullptr;
    return r->m_box;
}

bool ModalRefusal::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const xcb_window_t pressed
        = x11::pressedWindow(static_cast<const xcb_generic_event_t *>(message), m_xinput);
    if (!pressed)
        return false;
    QWidget *w = x11::programWindow(pressed);
    if (QWidget *box = w && w->isWindow() ? blockingModal(w) : nullptr)
        refuse(box);
    return false; // Qt goes on with it as ever (and drops it)
}

void ModalRefusal::refuse(QWidget *box)
{
    // Held at once: the keys the user typed after the click may already wait behind it.
    m_box = box;
    m_since = Services::clock().now();
    QTimer::singleShot(0, this, [this, box = QPointer<QWidget>(box)] {
        if (!box || !box->isVisible())
            return;
        QApplication::beep();
        box->raise();
        box->activateWindow();
        endBlink();
        m_blinking = box;
        m_palette = box->palette();
        m_autoFill = box->autoFillBackground();
        box->setAutoFillBackground(true);
        m_blinksLeft = kBlinks;
        blink();
        m_blink->start();
    });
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

bool ModalRefusal::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
        if (!m_box || !holdingKeys())
            return false;
        if (type == QEvent::KeyPress && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            QApplication::beep();
        event->accept();
        return true;
    }
    // The user turned back to the box.
    if (type == QEvent::MouseButtonPress && m_box) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == m_box)
            m_box = nullptr;
    }
    return false;
}

} // namespace tolva
