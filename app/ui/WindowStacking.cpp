/*
 * Answers window-manager questions by talking to the X server directly over Qt's own xcb
 * connection. It reads and writes WM_TRANSIENT_FOR, sends a _NET_WM_STATE message, and reads
 * _NET_FRAME_EXTENTS, _NET_ACTIVE_WINDOW and _NET_CLIENT_LIST_STACKING. It also queries map state,
 * the pointer and the window tree. Each function first takes the connection and returns its
 * neutral answer when there is none. Widgets become X ids through nativeWindow, which gives 0 for
 * a widget without a platform window, and such widgets are skipped. The batch functions send every
 * request before reading the first reply, so the round trips overlap instead of adding up.
 */
#include "ui/WindowStacking.h"

#include "ui/XConnection.h"

#include <QApplication>
#include <QHash>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace tolva {

using x11::atom;
using x11::connection;
using x11::nativeWindow;

void stackWithWindow(QWidget *window, QWidget *owner)
{
    // A one-pair batch, so both paths share the write-only-on-change logic.
    stackWithWindows({{window, owner}});
}

void stackWithWindows(const QList<std::pair<QWidget *, QWidget *>> &windowsAndOwners)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    // Written only when it changes: the window manager re-reads the window's type, layer and
    // frame at every change, and this is asked at every move of a window. Every question goes
    // out before the first answer is read.
    struct Ask
    {
        xcb_window_t id;
        xcb_window_t owner;
        xcb_get_property_cookie_t cookie;
    };
    // A window without a native id is not asked about at all; an owner without one, nullptr
    // included, gives 0, which below means removing the property.
    std::vector<Ask> asks;
    for (const auto &[window, owner] : windowsAndOwners)
        if (const xcb_window_t id = nativeWindow(window))
            asks.push_back({id, nativeWindow(owner),
                xcb_get_property(c, 0, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1)});
    bool changed = false;
    for (const Ask &a : asks) {
        xcb_get_property_reply_t *r = xcb_get_property_reply(c, a.cookie, nullptr);
        // Only a single 32-bit window id counts as a value; a missing or malformed property reads
        // as none, so an owner of 0 against no property writes nothing.
        const xcb_window_t now = r && r->format == 32 && xcb_get_property_value_length(r) == 4
            ? *static_cast<const xcb_window_t *>(xcb_get_property_value(r))
            : xcb_window_t(XCB_NONE);
        free(r);
        if (now == a.owner)
            continue;
        changed = true;
        if (a.owner) {
            const auto value = uint32_t(a.owner);
            xcb_change_property(
                c, XCB_PROP_MODE_REPLACE, a.id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &value);
        } else {
            xcb_delete_property(c, a.id, XCB_ATOM_WM_TRANSIENT_FOR);
        }
    }
    // Waiting for the replies already sent the questions; only the queued changes still need
    // sending.
    if (changed)
        xcb_flush(c);
}

void endAttention(QWidget *window)
{
    xcb_connection_t *c = connection();
    const xcb_window_t id = nativeWindow(window);
    if (!c || !id)
        return;
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t attention = atom("_NET_WM_STATE_DEMANDS_ATTENTION");
    const xcb_window_t root = x11::rootWindow();
    // A window the window manager does not manage (not mapped yet) is left alone by it.
    xcb_client_message_event_t m {};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = id;
    m.type = state;
    m.data.data32[0] = 0; // _NET_WM_STATE_REMOVE
    m.data.data32[1] = attention;
    m.data.data32[3] = 1; // from an application
    // Under the EWMH convention a state change is a client message to the root window with these
    // masks, which the window manager selects; data32[2] stays 0 as no second state is changed.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&m));
    xcb_flush(c);
}

std::optional<QMargins> windowManagerFrame(const QWidget *window)
{
    xcb_connection_t *c = connection();
    const xcb_window_t id = nativeWindow(window);
    if (!c || !id)
        return std::nullopt;
    xcb_get_property_reply_t *r = xcb_get_property_reply(c,
        xcb_get_property(c, 0, xcb_window_t(id), atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    std::optional<QMargins> frame;
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 16) {
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r));
        // _NET_FRAME_EXTENTS is ordered left, right, top, bottom, while QMargins takes left, top,
        // right, bottom: extents 4, 4, 24, 4 become QMargins(4, 24, 4, 4).
        frame = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, right, top, bottom
    }
    free(r);
    return frame;
}

QHash<const QWidget *, QMargins> windowManagerFrames(const QList<const QWidget *> &windows)
{
    QHash<const QWidget *, QMargins> frames;
    xcb_connection_t *c = connection();
    if (!c)
        return frames;
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    std::vector<std::pair<const QWidget *, xcb_get_property_cookie_t>> asks;
    for (const QWidget *w : windows)
        if (const xcb_window_t id = nativeWindow(w))
            asks.emplace_back(w, xcb_get_property(c, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4));
    for (const auto &[w, cookie] : asks) {
        xcb_get_property_reply_t *r = xcb_get_property_reply(c, cookie, nullptr);
        // A window whose reply is missing or malformed gets no entry, so callers tell "not
        // managed" by its absence.
        if (r && r->format == 32 && xcb_get_property_value_length(r) == 16) {
            const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r));
            frames.insert(w, QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])));
        }
        free(r);
    }
    return frames;
}

std::optional<bool> viewableOnScreen(const QWidget *window)
{
    xcb_connection_t *c = connection();
    const xcb_window_t id = nativeWindow(window);
    if (!c)
        return std::nullopt;
    // No connection means unknown, but a widget without a platform window is not shown, hence
    // false rather than nothing.
    if (!id)
        return false;
    xcb_get_window_attributes_reply_t *r
        = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    const bool viewable = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    free(r);
    return viewable;
}

bool mouseButtonHeld()
{
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    const xcb_window_t root = x11::rootWindow();
    xcb_query_pointer_reply_t *r = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
    // Only buttons 1 to 3 count; the wheel's buttons from 4 up do not.
    const bool held = r && (r->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3));
    free(r);
    return held;
}

bool pointerOver(const QWidget *window)
{
    xcb_connection_t *c = connection();
    xcb_window_t id = nativeWindow(window);
    if (!c || !id)
        return false;
    const xcb_window_t root = x11::rootWindow();
    xcb_query_pointer_reply_t *r = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
    // The child of the root under the pointer: the frame the window manager put around the window
    // shown there (the window itself where it has no frame).
    const xcb_window_t under = r && r->same_screen ? r->child : xcb_window_t(XCB_NONE);
    free(r);
    if (under == XCB_NONE)
        return false;
    // Climbs from the window through its parents until it meets the root's child under the pointer
    // or reaches the root. E.g. for a window reparented into a frame F with the pointer over F,
    // the first step reaches F and the answer is true; a window covered by another program's frame
    // never meets it.
    while (id != XCB_NONE && id != under) {
        xcb_query_tree_reply_t *t = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
        const xcb_window_t parent = t ? t->parent : xcb_window_t(XCB_NONE);
        free(t);
        // Reaching the root, or a failed query giving none, ends the climb without a match.
        id = parent == root ? xcb_window_t(XCB_NONE) : parent;
    }
    return id == under;
}

const QWidget *pointerOverOneOf(const QList<const QWidget *> &windows)
{
    xcb_connection_t *c = connection();
    if (!c || windows.isEmpty())
        return nullptr;
    const xcb_window_t root = x11::rootWindow();
    xcb_query_pointer_reply_t *r = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
    const xcb_window_t under = r && r->same_screen ? r->child : xcb_window_t(XCB_NONE);
    free(r);
    if (under == XCB_NONE)
        return nullptr;
    // Up the parents of every window at once, a level each round, until one reaches the window
    // under the pointer or all reach the root.
    std::vector<std::pair<const QWidget *, xcb_window_t>> climbing;
    for (const QWidget *w : windows)
        if (const xcb_window_t id = nativeWindow(w))
            climbing.emplace_back(w, id);
    // Each round first checks every climber against the window under the pointer, in list order,
    // so the first listed match wins. One batch of tree queries then moves all climbers a level
    // up, and those that reach the root or fail drop out.
    while (!climbing.empty()) {
        for (const auto &[w, id] : climbing)
            if (id == under)
                return w;
        std::vector<xcb_query_tree_cookie_t> cookies;
        for (const auto &[w, id] : climbing)
            cookies.push_back(xcb_query_tree(c, id));
        std::vector<std::pair<const QWidget *, xcb_window_t>> next;
        for (size_t i = 0; i < climbing.size(); ++i) {
            xcb_query_tree_reply_t *t = xcb_query_tree_reply(c, cookies[i], nullptr);
            const xcb_window_t parent = t ? t->parent : xcb_window_t(XCB_NONE);
            free(t);
            if (parent != XCB_NONE && parent != root)
                next.emplace_back(climbing[i].first, parent);
        }
        climbing = std::move(next);
    }
    return nullptr;
}

std::optional<bool> programWindowActive()
{
    xcb_connection_t *c = connection();
    if (!c)
        return std::nullopt;
    const xcb_window_t root = x11::rootWindow();
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr);
    std::optional<xcb_window_t> active;
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 4)
        active = *static_cast<const xcb_window_t *>(xcb_get_property_value(r));
    free(r);
    // No readable active-window property means unknown.
    if (!active)
        return std::nullopt;
    // Any id that is not a top-level widget's own native id gives false.
    return x11::programWindow(*active) != nullptr;
}

QList<QWidget *> programWindowsBottomToTop()
{
    QList<QWidget *> out = windowsBottomToTop();
    // Dropping the other programs' nullptr entries keeps the order of the rest.
    out.removeAll(nullptr);
    return out;
}

QList<QWidget *> windowsBottomToTop()
{
    xcb_connection_t *c = connection();
    if (!c)
        return {};
    const xcb_window_t root = x11::rootWindow();
    xcb_get_property_reply_t *r = xcb_get_property_reply(c,
        xcb_get_property(c, 0, root, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 4096), nullptr);
    QList<xcb_window_t> stacking;
    if (r && r->format == 32) {
        const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(r));
        // The value length counts bytes, hence the division by 4 for 32-bit ids.
        stacking = QList<xcb_window_t>(ids, ids + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    // The program's windows by their ids once: finding each id among all widgets costs much.
    QHash<xcb_window_t, QWidget *> ours;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (const xcb_window_t id = nativeWindow(w))
            ours.insert(id, w);
    QList<QWidget *> out;
    for (const xcb_window_t id : std::as_const(stacking))
        out << ours.value(id);
    return out;
}

} // namespace tolva
