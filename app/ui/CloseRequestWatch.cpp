/*
 * Watches raw X events for a WM_DELETE_WINDOW client message aimed at one window, and latches
 * asked() once it sees one. The constructor installs the filter application-wide only when an X
 * connection and both atoms exist, and the destructor removes it.
 */
#include "ui/CloseRequestWatch.h"

#include "ui/XConnection.h"

#include <QCoreApplication>
#include <QWidget>

#include <xcb/xcb.h>

namespace tolva {

CloseRequestWatch::CloseRequestWatch(QWidget *window) : m_window(window)
{
    if (!x11::connection())
        return;
    // Qt has made both already: it offers every window WM_DELETE_WINDOW.
    m_protocols = x11::existingAtom("WM_PROTOCOLS");
    m_deleteWindow = x11::existingAtom("WM_DELETE_WINDOW");
    if (m_protocols && m_deleteWindow)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

CloseRequestWatch::~CloseRequestWatch()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool CloseRequestWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_asked || !m_window || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event that another client sent, as the window manager sends this one,
    // so masking it keeps such events.
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *m = static_cast<const xcb_client_message_event_t *>(message);
    if (m->format == 32 && m->type == m_protocols && m->data.data32[0] == m_deleteWindow
        && m->window == x11::nativeWindow(m_window))
        m_asked = true;
    return false; // Qt goes on with it as ever
}

} // namespace tolva
