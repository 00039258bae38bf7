#include "ui/XConnection.h"

#include <QApplication>
#include <QHash>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>

namespace tolva::x11 {

xcb_connection_t *connection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow()
{
    xcb_connection_t *c = connection();
    return c ? xcb_setup_roots_iterator(xcb_get_setup(c)).data->root : xcb_window_t(XCB_NONE);
}

xcb_window_t inputFocus()
{
    xcb_connection_t *c = connection();
    if (!c)
        return XCB_NONE;
    xcb_get_input_focus_reply_t *r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = r ? r->focus : xcb_window_t(XCB_NONE);
    free(r);
    return focus;
}

void retellFocusIn(xcb_window_t window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    xcb_focus_in_event_t in {};
    in.response_type = XCB_FOCUS_IN;
    in.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    in.event = window;
    in.mode = XCB_NOTIFY_MODE_NORMAL;
    char event[32] = {}; // the size of every X event sent
    memcpy(event, &in, sizeof in);
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_FOCUS_CHANGE, event);
    xcb_flush(c);
}

namespace {

xcb_atom_t intern(const char *name, bool onlyIfExists)
{
    xcb_connection_t *c = connection();
    if (!c)
        return XCB_ATOM_NONE;
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

} // namespace

xcb_atom_t existingAtom(const char *name)
{
    return intern(name, true);
}

xcb_atom_t atom(const char *name)
{
    static QHash<QByteArray, xcb_atom_t> known;
    const QByteArray key(name);
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    const xcb_atom_t a = intern(name, false);
    if (a != XCB_ATOM_NONE)
        known.insert(key, a);
    return a;
}

quint8 xinputOpcode()
{
    xcb_connection_t *c = connection();
    if (!c)
        return 0;
    const char name[] = "XInputExtension";
    xcb_query_extension_reply_t *r
        = xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr);
    const quint8 opcode = r && r->present ? r->major_opcode : 0;
    free(r);
    return opcode;
}

xcb_window_t pressedWindow(const xcb_generic_event_t *event, quint8 xinput)
{
    constexpr quint16 kXiButtonPress = 4; // XI_ButtonPress
    constexpr quint32 kFirstWheelButton = 4; // buttons 4 to 7 turn a wheel: no click
    const quint8 type = event->response_type & ~0x80;
    if (type == XCB_BUTTON_PRESS) {
        const auto *press = reinterpret_cast<const xcb_button_press_event_t *>(event);
        return press->detail < kFirstWheelButton ? press->event : 0;
    }
    if (type != XCB_GE_GENERIC || !xinput)
        return 0;
    const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
    if (generic->extension != xinput || generic->event_type != kXiButtonPress)
        return 0;
    // The X Input 2 device event: detail at byte 16, the event's window at byte 24.
    quint32 detail = 0;
    quint32 window = 0;
    std::memcpy(&detail, reinterpret_cast<const char *>(event) + 16, 4);
    std::memcpy(&window, reinterpret_cast<const char *>(event) + 24, 4);
    return detail < kFirstWheelButton ? window : 0;
}

xcb_window_t nativeWindow(const QWidget *window)
{
    const QWindow *handle = window ? window->windowHandle() : nullptr;
    return handle && handle->handle() ? xcb_window_t(handle->winId()) : 0;
}

QWidget *programWindow(xcb_window_t id)
{
    if (id == XCB_NONE)
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (nativeWindow(w) == id)
            return w;
    return nullptr;
}

} // namespace tolva::x11
