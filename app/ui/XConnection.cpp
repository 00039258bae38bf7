/*
 * Gathers the low-level X helpers the ui code builds on, all over the xcb connection Qt already
 * holds. They cover the root window, the server's current time, the input focus, atoms, decoding
 * of core and X Input 2 press events by byte offsets, and walks up the window tree; each returns
 * 0, none or false when Qt is not running on X. watchRawPresses is the call with lasting effect:
 * it selects raw button and key presses on the root window and, when Qt had not, the root's
 * substructure events, and the flag it sets decides whether isRootTraffic reports anything.
 * serverTimeNow keeps a second connection of its own for the rest of the process.
 */
#include "ui/XConnection.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdlib>
#include <cstring>

namespace tolva::x11 {

xcb_connection_t *connection()
{
    // qGuiApp is null before the application object exists, and the X11 interface is null on any
    // other platform; both give no connection.
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow()
{
    xcb_connection_t *c = connection();
    // The root of the first screen listed in the connection setup.
    return c ? xcb_setup_roots_iterator(xcb_get_setup(c)).data->root : xcb_window_t(XCB_NONE);
}

xcb_timestamp_t serverTimeNow()
{
    // Qt reads its own connection's events on a thread of its own: waiting there for the change
    // would take an event from it.
    static xcb_connection_t *own = nullptr;
    static xcb_window_t stamp = XCB_NONE;
    // Without Qt on X the answer is 0, as it is for every failure below.
    if (!connection())
        return 0;
    if (!own) {
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        // xcb_connect returns a connection object even on failure, and it still has to be
        // disconnected; own stays null, so the next call tries again.
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return 0;
        }
        own = c;
        stamp = xcb_generate_id(own);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // A 1×1 input-only window placed off the screen's corner and never mapped; it exists only
        // to receive PropertyNotify events, each carrying the server's time.
        xcb_create_window(own, XCB_COPY_FROM_PARENT, stamp,
            xcb_setup_roots_iterator(xcb_get_setup(own)).data->root, -1, -1, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    // Appending nothing changes no value, and still tells the change with the server's time.
    xcb_change_property(own, XCB_PROP_MODE_APPEND, stamp, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(own);
    // Blocks until the notify arrives, dropping any other event; a broken connection ends the wait
    // with 0.
    while (xcb_generic_event_t *e = xcb_wait_for_event(own)) {
        // Masking 0x80 drops the bit the server sets on events sent by a client.
        const bool notify = (e->response_type & ~0x80) == XCB_PROPERTY_NOTIFY;
        const xcb_timestamp_t time = notify ? reinterpret_cast<xcb_property_notify_event_t *>(e)->time : 0;
        free(e);
        if (notify)
            return time;
    }
    return 0;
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

bool madeHere(xcb_window_t id)
{
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    const xcb_setup_t *setup = xcb_get_setup(c);
    // Ids this client allocates carry its resource_id_base in every bit outside resource_id_mask,
    // which tells this client's windows from others'.
    return (id & ~setup->resource_id_mask) == setup->resource_id_base;
}

void retellFocusIn(xcb_window_t window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    xcb_focus_in_event_t in {};
    in.response_type = XCB_FOCUS_IN;
    // A made-up FocusIn, sent to the window itself with only the focus-change mask, so it reaches
    // the clients that selected focus events on that window; the server marks it as sent.
    in.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    in.event = window;
    in.mode = XCB_NOTIFY_MODE_NORMAL;
    char event[32] = {}; // the size of every X event sent
    // The focus event struct is shorter than 32 bytes while xcb_send_event reads 32, hence the
    // zeroed buffer.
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
    // A failed lookup is not cached, so a later call asks again.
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
    // 0 stands for no X Input; the decoding helpers below treat a 0 opcode as no extension.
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
        // Core buttons 1 to 3 give the window the press was reported on; a wheel step gives 0.
        return press->detail < kFirstWheelButton ? press->event : 0;
    }
    if (type != XCB_GE_GENERIC || !xinput)
        return 0;
    const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
    // Only an X Input 2 button press from the extension with this opcode goes on.
    if (generic->extension != xinput || generic->event_type != kXiButtonPress)
        return 0;
    // The X Input 2 device event: detail at byte 16, the event's window at byte 24.
    quint32 detail = 0;
    quint32 window = 0;
    std::memcpy(&detail, reinterpret_cast<const char *>(event) + 16, 4);
    std::memcpy(&window, reinterpret_cast<const char *>(event) + 24, 4);
    return detail < kFirstWheelButton ? window : 0;
}

xcb_timestamp_t pressTime(const xcb_generic_event_t *event, quint8 xinput)
{
    // Times are given only for presses pressedWindow accepts, so wheel steps and other events give
    // 0.
    if (!pressedWindow(event, xinput))
        return 0;
    if ((event->response_type & ~0x80) == XCB_BUTTON_PRESS)
        return reinterpret_cast<const xcb_button_press_event_t *>(event)->time;
    // The X Input 2 device event: the time at byte 12.
    xcb_timestamp_t time = 0;
    std::memcpy(&time, reinterpret_cast<const char *>(event) + 12, 4);
    return time;
}

namespace {
constexpr quint16 kXiRawKeyPress = 13; // XI_RawKeyPress
constexpr quint16 kXiRawButtonPress = 15; // XI_RawButtonPress
constexpr quint16 kXiAllMasterDevices = 1; // Qt asks for its own events for all devices (0)

// The root window's substructure events were asked for here, not by Qt.
bool &rootChildrenOurs()
{
    static bool ours = false;
    return ours;
}
} // namespace

bool watchRawPresses(quint8 xinput)
{
    static bool asked = false;
    static bool watching = false;
    xcb_connection_t *c = connection();
    // Asked once: later calls return the first outcome whatever opcode they pass, while a call
    // with no connection or no opcode returns false without using up that one try.
    if (asked || !c || !xinput)
        return watching;
    asked = true;
    // XISelectEvents by hand (no xcb-xinput here): the root window, one mask, for the pointers.
    struct
    {
        // libxcb writes the extension's major opcode and the request length into these first four
        // bytes, because the request is not sent raw.
        quint8 major = 0;
        quint8 minor = 46; // XISelectEvents
        quint16 length = 0;
        quint32 window = 0;
        quint16 masks = 1;
        quint16 pad = 0;
        quint16 device = kXiAllMasterDevices;
        quint16 maskLength = 1; // in 4-byte units
        quint32 mask = (1u << kXiRawButtonPress) | (1u << kXiRawKeyPress);
    } request;
    request.window = rootWindow();
    static xcb_extension_t xinputExtension = {"XInputExtension", 0};
    // One part, the X Input extension, request 46, and no reply expected.
    const xcb_protocol_request_t kind = {1, &xinputExtension, 46, 1};
    // parts[0] and parts[1] stay free because xcb_send_request needs two iovecs before the data
    // for its own use.
    iovec parts[3];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    // Sent checked, so an error is held for xcb_request_check here instead of arriving among the
    // events.
    const unsigned sequence = xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &kind);
    xcb_generic_error_t *e = xcb_request_check(c, xcb_void_cookie_t {sequence});
    watching = !e;
    free(e);
    // The requests to the window manager come as the root window's substructure events; the
    // mask is this client's own, so it is added to what Qt asked for.
    if (xcb_get_window_attributes_reply_t *a
        = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, request.window), nullptr)) {
        // Set only when Qt had not selected substructure events itself; only then does
        // isRootTraffic report anything.
        rootChildrenOurs() = !(a->your_event_mask & XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
        const quint32 mask = a->your_event_mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        free(a);
        // Setting the event mask replaces this client's whole mask, so Qt's own bits are kept by
        // OR-ing them in.
        xcb_change_window_attributes(c, request.window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }
    return watching;
}

bool isRawPress(const xcb_generic_event_t *event, quint8 xinput)
{
    if ((event->response_type & ~0x80) != XCB_GE_GENERIC || !xinput)
        return false;
    const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
    if (generic->extension != xinput || generic->event_type != kXiRawButtonPress)
        return false;
    // The raw event: the button at byte 16.
    quint32 detail = 0;
    std::memcpy(&detail, reinterpret_cast<const char *>(event) + 16, 4);
    // Only buttons 1 to 3 count; 0 is not a button.
    return detail > 0 && detail < 4; // buttons 4 to 7 turn a wheel
}

bool isRawKeyPress(const xcb_generic_event_t *event, quint8 xinput)
{
    if ((event->response_type & ~0x80) != XCB_GE_GENERIC || !xinput)
        return false;
    const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
    return generic->extension == xinput && generic->event_type == kXiRawKeyPress;
}

namespace {

constexpr quint16 kChoosingMasks = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// The keys of Ctrl, Alt and Super (the modifier map's rows 2, 3 and 6), asked once.
const QList<xcb_keycode_t> &choosingKeys()
{
    // Built at the first call and kept for the process: if there is no connection then, the list
    // stays empty.
    static const QList<xcb_keycode_t> keys = [] {
        QList<xcb_keycode_t> found;
        xcb_connection_t *c = connection();
        xcb_get_modifier_mapping_reply_t *r
            = c ? xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr) : nullptr;
        if (r) {
            const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(r);
            const int perRow = r->keycodes_per_modifier;
            for (const int row : {2, 3, 6})
                for (int i = 0; i < perRow; ++i)
                    if (const xcb_keycode_t k = codes[row * perRow + i])
                        found << k;
        }
        free(r);
        return found;
    }();
    return keys;
}

} // namespace

bool mayChooseWindow(const xcb_generic_event_t *event)
{
    quint32 keycode = 0;
    if ((event->response_type & ~0x80) == XCB_KEY_PRESS) {
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        // A key pressed while Ctrl, Alt or Super is already held.
        if (key->state & kChoosingMasks)
            return true;
        keycode = key->detail;
    } else {
        // A raw event: the key at byte 16, and no state; the one held now is asked for.
        std::memcpy(&keycode, reinterpret_cast<const char *>(event) + 16, 4);
        xcb_connection_t *c = connection();
        xcb_query_pointer_reply_t *r
            = c ? xcb_query_pointer_reply(c, xcb_query_pointer(c, rootWindow()), nullptr) : nullptr;
        const bool held = r && (r->mask & kChoosingMasks);
        free(r);
        if (held)
            return true;
    }
    // The key may itself be a modifier, so a press of Ctrl alone also counts; keycodes above 255
    // cannot be in the map.
    return keycode <= 255 && choosingKeys().contains(xcb_keycode_t(keycode));
}

xcb_timestamp_t rawTime(const xcb_generic_event_t *event)
{
    // Every X Input 2 event: the time at byte 12.
    xcb_timestamp_t time = 0;
    std::memcpy(&time, reinterpret_cast<const char *>(event) + 12, 4);
    return time;
}

bool isRootTraffic(const xcb_generic_event_t *event)
{
    // When Qt selected these events itself they are its own, and none is reported.
    if (!rootChildrenOurs())
        return false;
    const xcb_window_t root = rootWindow();
    // Each of these events names the window it was selected on next, then the window changed.
    switch (event->response_type & ~0x80) {
    case XCB_CLIENT_MESSAGE: {
        // Sent to the root window for the window manager; the program's own (WM_PROTOCOLS, drag
        // and drop, embedding) have other names.
        static QHash<xcb_atom_t, bool> toWindowManager;
        const xcb_atom_t type = reinterpret_cast<const xcb_client_message_event_t *>(event)->type;
        auto it = toWindowManager.constFind(type);
        if (it == toWindowManager.constEnd()) {
            xcb_connection_t *c = connection();
            xcb_get_atom_name_reply_t *r = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, type), nullptr);
            const QByteArray name
                = r ? QByteArray(xcb_get_atom_name_name(r), xcb_get_atom_name_name_length(r)) : QByteArray();
            free(r);
            // Cached per atom: names starting with _NET_ or ending in WM_CHANGE_STATE count as
            // messages to the window manager, and a failed name lookup gives an empty name and
            // false.
            it = toWindowManager.insert(type, name.startsWith("_NET_") || name.endsWith("WM_CHANGE_STATE"));
        }
        return *it;
    }
    case XCB_CREATE_NOTIFY:
        // CreateNotify names the parent instead, so only windows created directly under the root
        // count.
        return reinterpret_cast<const xcb_create_notify_event_t *>(event)->parent == root;
    case XCB_DESTROY_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_CONFIGURE_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
    case XCB_CIRCULATE_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
        // Read through the DestroyNotify layout, whose event and window fields sit where each
        // listed event keeps its own; changes to the root itself are excluded.
        return e->event == root && e->window != root;
    }
    default:
        return false;
    }
}

xcb_window_t topLevelOf(xcb_window_t window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return 0;
    // Stops after 16 levels and returns the window reached by then.
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t *t = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!t)
            return 0;
        const xcb_window_t parent = t->parent;
        const xcb_window_t root = t->root;
        free(t);
        // A child of the root is the top level, which under a reparenting window manager is its
        // frame.
        if (parent == root || parent == XCB_NONE)
            return window;
        window = parent;
    }
    return window;
}

xcb_window_t topLevelUnderPointer()
{
    xcb_connection_t *c = connection();
    if (!c)
        return 0;
    xcb_query_pointer_reply_t *r = xcb_query_pointer_reply(c, xcb_query_pointer(c, rootWindow()), nullptr);
    // 0 when the pointer is over the bare root or on another screen.
    const xcb_window_t child = r && r->same_screen ? r->child : xcb_window_t(0);
    free(r);
    return child;
}

xcb_window_t nativeWindow(const QWidget *window)
{
    const QWindow *handle = window ? window->windowHandle() : nullptr;
    // handle() is checked first because winId() would create a platform window for a widget that
    // has none.
    return handle && handle->handle() ? xcb_window_t(handle->winId()) : 0;
}

QWidget *programWindow(xcb_window_t id)
{
    if (id == XCB_NONE)
        return nullptr;
    // A linear scan of the top-level widgets on each call.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (nativeWindow(w) == id)
            return w;
    return nullptr;
}

} // namespace tolva::x11
