// A seeded random walk through what a user and the telephone do to the customer window in wait
// mode on a real X server under openbox: dialogs and boxes opened and answered, dragged by their
// title bars, calls at any moment (as a dialog opens or closes, while the user drags), keys typed
// through the X server, the on-top tick, pop-ups closed with a click; words typed into the
// customer window's 備考 in edit mode, the search dialog's name box and another program's window
// while calls come; clicks aimed at a dialog's button as a call comes; windows minimised and
// restored; a click on a pop-up while a box is open and then Space or Enter; a pop-up chosen in
// the window manager's switch (Alt+Tab, Alt let go twice, a task bar's request) while a box is
// open, then Enter, Space or Esc; any window of the program chosen from its task bar entry,
// blocked or not, then a key; a refused click on a pop-up, then a click on the box's title bar,
// frame or text and a key; the tick changed while calls show; the newest call closed (閉じる, Esc,
// Esc and Esc with the program busy between them) from the customer window; a second customer window in add
// or edit mode closed with its close question answered (a click or Enter) as a call shows, then Enter; a
// click on another program; a box opened while its window is minimised; a large window the program opens
// while calls show; a settings save waiting for another program's write as a call comes; the waiting window
// closed back to the main menu with calls showing. The walk runs on the real clock, as the user's keys meet
// the pop-ups' key guard. After every step the rules of CallRules.h must hold once the screen has settled.
// Each step and each broken rule is logged with its seed and step; a seed replays the same walk:
//   TOLVA_WALK_SEEDS=7,8 TOLVA_WALK_STEPS=100 TOLVA_XSERVER_SCREEN=1366x768 customer_ctiwalk
// A walk ends at its first broken step unless TOLVA_WALK_KEEP_GOING is set (scripts/cti-walk.sh,
// which runs many seeds on both screen sizes and sums up, sets it).
#include "CallRules.h"
#include "FakeNumber.h"
#include "WindowFixture.h"
#include "callerid/sim/SimulatedAdapter.h"
#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/SettingsFile.h"
#include "customer/F01_CUST_SR.h"
#include "customer/F93_CTI_Window.h"
#include "report/ReportWindow.h"
#include "testsupport/XServerTest.h"
#include "ui/ButtonEnter.h"
#include "ui/LockWaitFeedback.h"
#include "ui/Look.h"
#include "ui/WindowRegistry.h"

#include <QAbstractNativeEventFilter>
#include <QCheckBox>
#include <QLockFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <thread>

using namespace tolva;
using namespace tolva::customer;
using namespace tolva::customer::test;
using tolva::ringscout::sim::SimulatedAdapter;

namespace {

constexpr int kHung = 30000; // ms: only a hung step waits this long

// The acts that meet the program's key gate (a press on a blocked window, a restore of one, Enter
// bounced or held on a button that opens a box, a line error while the user types, Enter soon
// after a call) and the rules that go with them (R13): on where TOLVA_WALK_NEW_ACTS is 1 (0 turns
// them off). Off, a seed walks the path it walked before they came.
constexpr bool kNewActsByDefault = false;
bool newActs()
{
    const QByteArray v = qgetenv("TOLVA_WALK_NEW_ACTS");
    return v.isEmpty() ? kNewActsByDefault : v != "0";
}
constexpr quint32 kEsc = 0xff1b;
constexpr quint32 kEnter = 0xff0d;
constexpr quint32 kSpace = 0x20;
constexpr quint32 kTab = 0xff09;
constexpr quint32 kAltLeft = 0xffe9;
constexpr quint32 kF4 = 0xffc1;

QString libraryPath()
{
    return qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/bin/libringscout.so");
}

void setPortSetting(const QString &key, const QString &value)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVA_VINTRA2"),
        QStringLiteral("TOLVA_VINTRA2"));
    s.setValue(QStringLiteral("RINGSCOUT/") + key, value);
    s.sync();
}

// COM1 leads to the adapter, the other ports nowhere.
void mapAdapter(const QString &dir, const SimulatedAdapter &adapter)
{
    for (int i = 2; i <= 9; ++i) {
        setPortSetting(QStringLiteral("COM%1").arg(i), dir + QStringLiteral("/ttyNONE%1").arg(i));
        setPortSetting(QStringLiteral("COM%1_LINES").arg(i), QString());
    }
    setPortSetting(QStringLiteral("COM1"), adapter.devicePath());
    setPortSetting(QStringLiteral("COM1_LINES"), adapter.sideChannelPath());
}

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QList<F93_CTI_Window *> openPopups()
{
    QList<F93_CTI_Window *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<F93_CTI_Window *>(w); p && p->isVisible())
            out << p;
    return out;
}

QList<QPointer<QWidget>> openModals()
{
    QList<QPointer<QWidget>> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal())
            out << w;
    return out;
}

xcb_connection_t *programConnection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t atomOf(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// The user's hand moves the pointer to `at` (XTEST), or presses and releases the left button
// where the pointer stands.
void pointerTo(const QPoint &at)
{
    if (xcb_connection_t *c = programConnection()) {
        xcb_test_fake_input(
            c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, rootOf(c), int16_t(at.x()), int16_t(at.y()), 0);
        xcb_flush(c);
    }
}
void clickHere()
{
    if (xcb_connection_t *c = programConnection()) {
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
    }
}

// The key of the keyboard that gives `keysym` without a modifier (0: none).
xcb_keycode_t keycodeOf(xcb_connection_t *c, quint32 keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), uint8_t(count)), nullptr);
    if (!map)
        return 0;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
    const int perKey = map->keysyms_per_keycode;
    const int length = xcb_get_keyboard_mapping_keysyms_length(map);
    xcb_keycode_t code = 0;
    for (int k = 0; k < count && !code && perKey > 0 && k * perKey < length; ++k)
        if (syms[k * perKey] == keysym)
            code = xcb_keycode_t(first + k);
    free(map);
    return code;
}

// Presses and releases of the user's hand still to come: the next act waits for them.
int &keysHeld()
{
    static int held = 0;
    return held;
}

// The user's Alt+Tab (XTEST): Alt held, Tab pressed `tabs` times, Alt let go; the window
// manager's switch chooses the window highlighted at the release. With `keysym` another key in
// place of Tab (F4: the window manager closes the window with the keyboard). The hand lets go
// in its own time: the keys go from timers, which run on inside a box the keys open (Alt+F4's
// close question), so no key stays down while the walk answers the box (the window manager's
// grab of a key held would take every key typed into it).
bool altTab(int tabs, quint32 keysym = kTab)
{
    xcb_connection_t *c = programConnection();
    if (!c)
        return false;
    const xcb_keycode_t alt = keycodeOf(c, kAltLeft);
    const xcb_keycode_t tab = keycodeOf(c, keysym);
    if (!alt || !tab)
        return false;
    int at = 0;
    const auto key = [c, &at](int after, uint8_t type, xcb_keycode_t code) {
        at += after;
        ++keysHeld();
        QTimer::singleShot(at, qApp, [c, type, code] {
            xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_flush(c);
            --keysHeld();
        });
    };
    key(0, XCB_KEY_PRESS, alt);
    for (int i = 0; i < tabs; ++i) {
        key(i == 0 ? 60 : 120, XCB_KEY_PRESS, tab);
        key(40, XCB_KEY_RELEASE, tab);
    }
    key(120, XCB_KEY_RELEASE, alt); // once the switch's list follows
    (void)QTest::qWaitFor([] { return keysHeld() == 0; }, 10000);
    return true;
}

// The windows of the program the window manager gives the keyboard to, as the X server tells the
// program (a focus change, or the window manager's WM_TAKE_FOCUS), whatever the program does with
// the offer: which window the switch chose.
class OffersSeen : public QAbstractNativeEventFilter
{
public:
    OffersSeen()
    {
        if (xcb_connection_t *c = programConnection())
            m_takeFocus = atomOf(c, "WM_TAKE_FOCUS");
        qApp->installNativeEventFilter(this);
    }
    ~OffersSeen() override { qApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *e = static_cast<xcb_generic_event_t *>(message);
        switch (e->response_type & 0x7f) {
        case XCB_FOCUS_IN: {
            auto *f = reinterpret_cast<xcb_focus_in_event_t *>(e);
            const bool offer = (f->mode == XCB_NOTIFY_MODE_NORMAL || f->mode == XCB_NOTIFY_MODE_WHILE_GRABBED)
                && f->detail != XCB_NOTIFY_DETAIL_POINTER && f->detail < XCB_NOTIFY_DETAIL_POINTER_ROOT;
            // Openbox may give the keyboard back to the window the switch took it from while its
            // list is still up: neither a choice nor the switch's end, which follows.
            const bool givenBack = offer && m_grabbed && f->event == m_grabbedFrom;
            if (offer && !givenBack)
                m_seen << f->event;
            // The grab's end, or the keyboard given to a window after the switch let go (the
            // grab ended while another window had the keyboard: no focus-in of its own).
            if (f->mode == XCB_NOTIFY_MODE_UNGRAB || (f->mode == XCB_NOTIFY_MODE_NORMAL && !givenBack))
                m_grabbed = false;
            break;
        }
        case XCB_FOCUS_OUT:
            if (auto *f = reinterpret_cast<xcb_focus_out_event_t *>(e); f->mode == XCB_NOTIFY_MODE_GRAB) {
                m_grabbed = true;
                // The window that had the keyboard, not the one under the pointer (told as well).
                if (f->detail < XCB_NOTIFY_DETAIL_POINTER)
                    m_grabbedFrom = f->event;
            }
            break;
        case XCB_CLIENT_MESSAGE: {
            auto *m = reinterpret_cast<xcb_client_message_event_t *>(e);
            if (m->format == 32 && m->data.data32[0] == m_takeFocus) {
                m_seen << m->window;
                m_offered << m->window;
                m_grabbed = false; // offered only once the switch has let go
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
    const QList<quint32> &seen() const { return m_seen; }
    // The windows the window manager itself offered the keyboard (WM_TAKE_FOCUS): the one its
    // switch chose among them. A focus-in may come first as its grab ends, on the window that had
    // the keyboard before.
    const QList<quint32> &offered() const { return m_offered; }
    // Another client (the window manager's switch) holds the keyboard that the program's window
    // had: its last word was the grab's focus-out, not yet the focus-in at its end.
    bool grabbed() const { return m_grabbed; }

private:
    xcb_atom_t m_takeFocus = XCB_ATOM_NONE;
    QList<quint32> m_seen;
    QList<quint32> m_offered;
    bool m_grabbed = false;
    quint32 m_grabbedFrom = XCB_WINDOW_NONE; // the window that lost the keyboard to the grab
};

// Another program writing the settings file: holds its lock from a thread of its own until let go
// (or, against a hung walk, for a minute).
class HeldSettingsLock : public QThread
{
public:
    HeldSettingsLock() { start(); }
    ~HeldSettingsLock() override
    {
        letGo();
        wait();
    }
    bool held() { return m_held.tryAcquire(1, 20000); }
    void letGo() { m_release.release(); }

protected:
    void run() override
    {
        QLockFile lock(SettingsFile::path() + QStringLiteral(".lock"));
        if (!lock.lock())
            return;
        m_held.release();
        m_release.tryAcquire(1, 60000);
    }

private:
    QSemaphore m_held, m_release;
};

// What a task bar asks of the window manager: minimise a window (ICCCM WM_CHANGE_STATE), or
// bring it back and make it active (_NET_ACTIVE_WINDOW from a pager).
void askWindowManager(quint32 window, const char *message, quint32 first)
{
    xcb_connection_t *c = programConnection();
    if (!c)
        return;
    xcb_client_message_event_t e {};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = atomOf(c, message);
    e.data.data32[0] = first;
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&e));
    xcb_flush(c);
}
void minimise(quint32 window)
{
    askWindowManager(window, "WM_CHANGE_STATE", 3); // IconicState
}
void restore(quint32 window)
{
    askWindowManager(window, "_NET_ACTIVE_WINDOW", 2); // asked by a pager: the user's own act
}

// A plain window of another X client, standing in for another program the user types in (a
// notepad): one colour, the letters and blanks that reach it, and its focus (the window manager's
// switch taking the keyboard from it).
class OtherProgram
{
public:
    static constexpr quint32 kColour = 0x2f6f9f;

    explicit OtherProgram(const QRect &place)
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        const uint32_t values[] = {kColour, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(place.x()),
            int16_t(place.y()), uint16_t(place.width()), uint16_t(place.height()), 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
            values);
        const QByteArray title = QStringLiteral("メモ - 別のプログラム").toUtf8();
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, atomOf(m_c, "_NET_WM_NAME"),
            atomOf(m_c, "UTF8_STRING"), 8, uint32_t(title.size()), title.constData());
        // It takes the keyboard when the window manager gives it (WM_HINTS input), and stands
        // where it asks (WM_NORMAL_HINTS, user position and size).
        const uint32_t hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
        xcb_change_property(
            m_c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
        uint32_t size[18] = {1 | 2, uint32_t(place.x()), uint32_t(place.y()), uint32_t(place.width()),
            uint32_t(place.height())};
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NORMAL_HINTS,
            XCB_ATOM_WM_SIZE_HINTS, 32, 18, size);
        xcb_map_window(m_c, m_window);
        // Its keyboard map, to read the keys that reach it.
        const xcb_setup_t *setup = xcb_get_setup(m_c);
        m_firstCode = setup->min_keycode;
        xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(m_c,
            xcb_get_keyboard_mapping(
                m_c, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr);
        if (map) {
            const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
            const int perKey = map->keysyms_per_keycode;
            const int length = xcb_get_keyboard_mapping_keysyms_length(map);
            for (int i = 0; perKey > 0 && i * perKey < length; ++i)
                m_symbols << syms[i * perKey];
            free(map);
        }
        xcb_flush(m_c);
    }
    ~OtherProgram() { xcb_disconnect(m_c); }

    quint32 window() const { return m_window; }

    // The keys that reached it since the last clear().
    QString received()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
            switch (e->response_type & 0x7f) {
            case XCB_KEY_PRESS: {
                const int i = reinterpret_cast<xcb_key_press_event_t *>(e)->detail - m_firstCode;
                if (i >= 0 && i < m_symbols.size() && m_symbols.at(i) >= 0x20 && m_symbols.at(i) < 0x7f)
                    m_text += QChar(char16_t(m_symbols.at(i)));
                else
                    m_text += QChar(0xfffd);
                break;
            }
            case XCB_FOCUS_OUT:
                // The window manager's switch grabbed the keyboard this window had.
                if (const auto *f = reinterpret_cast<xcb_focus_out_event_t *>(e);
                    f->detail < XCB_NOTIFY_DETAIL_POINTER)
                    m_switchHolds = f->mode == XCB_NOTIFY_MODE_GRAB;
                break;
            case XCB_FOCUS_IN:
                // The grab's end, or the keyboard given back.
                if (reinterpret_cast<xcb_focus_in_event_t *>(e)->detail < XCB_NOTIFY_DETAIL_POINTER)
                    m_switchHolds = false;
                break;
            default:
                break;
            }
            free(e);
        }
        return m_text;
    }
    // The window manager's switch holds the keyboard it took from this window: the grab's
    // focus-out was its last word, not yet the focus-in at the grab's end. A busy window manager
    // may grab only after Alt went up; its list then stays up until the next key.
    bool switchHolds()
    {
        received();
        return m_switchHolds;
    }
    void clear()
    {
        received();
        m_text.clear();
    }

private:
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_window = 0;
    int m_firstCode = 0;
    QList<quint32> m_symbols;
    QString m_text;
    bool m_switchHolds = false;
};

// A point of the widget (or of the window `x` when no widget is given, as another program's)
// that no window stacked over its window covers, nearest its middle; nothing when none is.
std::optional<QPoint> uncoveredPoint(const QRect &place, quint32 own)
{
    const QList<quint32> stacking = tolva::test::managedWindowsBottomToTop();
    QList<QRect> over;
    for (int i = int(stacking.indexOf(own)) + 1; i > 0 && i < stacking.size(); ++i)
        if (tolva::test::windowViewable(stacking.at(i)))
            over << tolva::test::frameOnScreen(stacking.at(i));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    std::optional<QPoint> best;
    for (int y = place.top() + 4; y <= place.bottom() - 4; y += 4)
        for (int x = place.left() + 4; x <= place.right() - 4; x += 6) {
            const QPoint p(x, y);
            if (!screen.contains(p)
                || std::any_of(over.begin(), over.end(), [&](const QRect &r) { return r.contains(p); }))
                continue;
            if (!best || (p - place.center()).manhattanLength() < (*best - place.center()).manhattanLength())
                best = p;
        }
    return best;
}

// Calls `act` in the turn after the next modal window is shown, or once the next one that closes
// has closed, then deletes itself.
class NextModal : public QObject
{
public:
    NextModal(QObject *parent, QEvent::Type when, std::function<void()> act)
        : QObject(parent), m_when(when), m_act(std::move(act))
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (event->type() == m_when && m_act && w && w->isWindow() && w->isModal()) {
            QTimer::singleShot(0, parent(), std::exchange(m_act, nullptr));
            deleteLater();
        }
        return false;
    }

private:
    QEvent::Type m_when;
    std::function<void()> m_act;
};

// One walk: its seed, its steps and what broke.
class Walk : public QObject
{
public:
    Walk(quint32 seed, int steps, WindowFixture &fx, QWidget *menu, OtherProgram &other, CallRules &rules)
        : m_seed(seed), m_steps(steps), m_rng(seed), m_fx(fx), m_menu(menu), m_other(other), m_rules(rules)
    { }
    ~Walk() override { tidyUp(); }

    void start() { arm(0); }
    bool done() const { return m_done; }
    const QStringList &violations() const { return m_violations; }
    const std::map<QString, int> &byRule() const { return m_byRule; }
    QString lastAction() const { return m_action; }

private:
    // The modal windows open as a step began: a step that comes while that step still runs waits,
    // unless that step is held in a dialog or box it opened (the step then goes on inside it).
    using Frame = QList<QPointer<QWidget>>;

    void arm(int ms)
    {
        QTimer::singleShot(ms, this, [this] { step(); });
    }

    // `pushed`: 1 once the step asking has pushed its own frame.
    bool mayRun(qsizetype pushed = 0) const
    {
        if (m_frames.size() <= pushed)
            return true;
        const Frame &top = m_frames.at(m_frames.size() - 1 - pushed);
        const Frame now = openModals();
        return std::any_of(
            now.begin(), now.end(), [&](const QPointer<QWidget> &m) { return !top.contains(m); });
    }

    void step()
    {
        if (m_done)
            return;
        if (m_finishing) {
            finishStep();
            return;
        }
        if (!mayRun() || keysHeld() > 0) {
            arm(50);
            return;
        }
        m_frames.push_back(openModals());
        arm(50); // the next step, which waits for this one
        // A fault of the walk's own must end it as a failure: thrown on, it would end in the
        // handler of the dialog the step runs in, and the walk would wait for this step forever.
        try {
            checkRules();
            // The suite's walk ends at its first broken step (a replay shows the rest); the long
            // runs go on to count every rule.
            if (m_step >= m_steps
                || (!m_violations.isEmpty() && !qEnvironmentVariableIsSet("TOLVA_WALK_KEEP_GOING"))) {
                m_finishing = true;
            } else if (mayRun(1)) {
                ++m_step;
                act();
            }
            // Else the box this step was to run in went as the rules waited for the screen (the
            // step before answered it): the step it held goes on first.
        } catch (const std::exception &e) {
            walkFault(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            walkFault(QStringLiteral("an exception"));
        }
        m_frames.pop_back();
    }

    void walkFault(const QString &what)
    {
        m_violations << QStringLiteral("seed %1 step %2 (%3): the walk itself failed: %4")
                            .arg(m_seed)
                            .arg(m_step)
                            .arg(m_action, what);
        m_finishing = true;
    }

    void checkRules()
    {
        const QStringList broken = m_rules.check();
        if (qEnvironmentVariableIsSet("TOLVA_WALK_VERBOSE"))
            qInfo().noquote() << "walk screen:" << m_rules.screen();
        record(broken);
    }

    void record(const QStringList &broken)
    {
        if (broken.isEmpty())
            return;
        const QString screen = m_rules.screen();
        QSet<QString> rules;
        for (const QString &v : broken) {
            const QString line
                = QStringLiteral("seed %1 step %2 (%3): %4").arg(m_seed).arg(m_step).arg(m_action, v);
            qInfo().noquote() << "walk violation:" << line;
            m_violations << line;
            rules << v.section(QLatin1Char(' '), 0, 0);
        }
        for (const QString &r : std::as_const(rules))
            ++m_byRule[r]; // steps that broke the rule, however many windows did
        qInfo().noquote() << "walk screen:" << screen;
        if (const QString gone = tolva::test::windowManagerGone(); !gone.isEmpty())
            qInfo().noquote() << "walk: no window manager:" << gone;
    }

    int random(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool chance(int in) { return random(in) == 0; }

    void log(const QString &action)
    {
        m_action = action;
        qInfo().noquote()
            << QStringLiteral("walk seed %1 step %2/%3: %4").arg(m_seed).arg(m_step).arg(m_steps).arg(action);
    }

    enum class Action {
        Search,
        Delete,
        LineError,
        Exit,
        SearchBox,
        Drag,
        Ring,
        Keys,
        Tick,
        ClosePopup,
        Type,
        AimedClick,
        Minimise,
        Restore,
        TurnAndKey,
        CloseNewest,
        ClickOther,
        SecondWindow,
        BoxMinimised,
        LargeWindow,
        SwitchAndKey,
        TitleBarKey,
        SaveWaits,
        CloseWaiting,
        TaskBarAndKey,
        BlockedPress,
        MinimiseBlocked,
        BounceOrHold,
        TypeLineError,
        EnterAfterCall
    };

    void act()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal && (!m_cust || !m_cust->isVisible())) {
            recreate(); // closed by a key: this step opens it again
            return;
        }
        // What the user opened in the step before is dealt with first: a large window closed, a
        // second customer window closed and its close question answered.
        if (auto *box = qobject_cast<QMessageBox *>(modal); box && m_answerClose) {
            answerClose(box);
            return;
        }
        if (!modal && m_second && m_second->isVisible()) {
            closeSecond();
            return;
        }
        std::vector<std::pair<Action, int>> weights;
        if (!modal && m_cust->isMinimized()) {
            // Its buttons are out of the user's reach until it comes back.
            weights = {{Action::LineError, 1}, {Action::Exit, 1}, {Action::Ring, 3}, {Action::Keys, 2},
                {Action::Type, 2}, {Action::Minimise, 1}};
            if (m_newActs)
                weights.push_back({Action::TypeLineError, 1});
        } else if (!modal) {
            const bool calls = !openPopups().isEmpty();
            weights = {{Action::Search, 2}, {Action::Delete, 1}, {Action::LineError, 1}, {Action::Exit, 1},
                {Action::Ring, 3}, {Action::Keys, 2}, {Action::Tick, calls ? 2 : 1}, {Action::Type, 3},
                {Action::Minimise, calls ? 2 : 1}, {Action::CloseNewest, calls ? 2 : 0},
                {Action::ClickOther, 1}, {Action::SecondWindow, calls ? 2 : 1}, {Action::BoxMinimised, 1},
                {Action::LargeWindow, 1}, {Action::SaveWaits, 1}, {Action::CloseWaiting, calls ? 1 : 0},
                {Action::TaskBarAndKey, 2}};
            if (m_newActs)
                weights.insert(weights.end(),
                    {{Action::BounceOrHold, 2}, {Action::TypeLineError, 2}, {Action::EnterAfterCall, 2}});
        } else {
            weights = {{Action::Drag, 4}, {Action::Ring, 3}, {Action::Keys, 3}, {Action::Type, 2},
                {Action::AimedClick, 2}, {Action::Minimise, 1}, {Action::ClickOther, 2},
                {Action::TaskBarAndKey, 3}};
            if (qobject_cast<F01_CUST_SR *>(modal))
                weights.push_back({Action::SearchBox, 2});
            if (!openPopups().isEmpty()) {
                const bool box = qobject_cast<QMessageBox *>(modal);
                weights.push_back({Action::TurnAndKey, box ? 4 : 1});
                weights.push_back({Action::SwitchAndKey, box ? 3 : 2});
                if (box)
                    weights.push_back({Action::TitleBarKey, 3});
            }
            if (m_newActs)
                weights.insert(weights.end(), {{Action::BlockedPress, 3}, {Action::MinimiseBlocked, 2}});
        }
        if (m_handBusy > 0) {
            // A box opened while the user's hand was typing or clicking, and this step runs inside
            // it: the hand answers it before it types or aims anew (the rules follow one typing and
            // one aimed click at a time).
            std::erase_if(weights,
                [](const auto &w) { return w.first == Action::Type || w.first == Action::AimedClick; });
        }
        std::erase_if(weights, [](const auto &w) { return w.second == 0; });
        if (!openPopups().isEmpty())
            weights.push_back({Action::ClosePopup, modal ? 1 : 2});
        if (!minimisedWindows().isEmpty())
            weights.push_back({Action::Restore, 4});
        int total = 0;
        for (const auto &w : weights)
            total += w.second;
        int r = random(total);
        Action a = weights.front().first;
        for (const auto &w : weights) {
            if (r < w.second) {
                a = w.first;
                break;
            }
            r -= w.second;
        }
        switch (a) {
        case Action::Search:
            open(QStringLiteral("the search dialog"), [this] { click(m_cust.get(), "Cmd_SR"); });
            break;
        case Action::Delete:
            open(QStringLiteral("the delete question"), [this] {
                // The customer shown again (a Yes before deleted it).
                db().exec(BoundSql(QStringLiteral("UPDATE T_CUST_MAIN SET DelDate = NULL")));
                m_cust->m_STR_SR_SQL = allCustomers();
                m_cust->SR_List_View(m_cust->m_STR_SR_SQL);
                if (QApplication::activeModalWidget())
                    return; // a box of the list's own
                click(m_cust.get(), "cmd_cust_Del");
            });
            break;
        case Action::LineError:
            open(QStringLiteral("a line error box"), [this] { m_cust->ringa_OnCommError(8); });
            break;
        case Action::Exit:
            open(QStringLiteral("the exit question"), [this] {
                Services::messages().askYesNo(
                    m_menu, globals().appTitle, globals().appTitle + QStringLiteral("を終了しますか？"));
            });
            break;
        case Action::SearchBox:
            open(QStringLiteral("the box on the search dialog"),
                [this, modal] { searchWithoutCondition(modal); });
            break;
        case Action::Drag:
            drag(modal);
            break;
        case Action::Ring:
            log(QStringLiteral("a call"));
            ring();
            break;
        case Action::Keys:
            keys(modal);
            break;
        case Action::Tick:
            tick();
            break;
        case Action::ClosePopup:
            closePopup();
            break;
        case Action::Type:
            type(modal);
            break;
        case Action::AimedClick:
            aimedClick(modal);
            break;
        case Action::Minimise:
            minimiseOne(modal);
            break;
        case Action::Restore:
            restoreOne();
            break;
        case Action::TurnAndKey:
            turnAndKey(modal);
            break;
        case Action::CloseNewest:
            closeNewest();
            break;
        case Action::ClickOther:
            clickOther(modal);
            break;
        case Action::SecondWindow:
            secondWindow();
            break;
        case Action::BoxMinimised:
            boxMinimised();
            break;
        case Action::LargeWindow:
            largeWindow();
            break;
        case Action::SwitchAndKey:
            switchAndKey(modal);
            break;
        case Action::TitleBarKey:
            titleBarKey(modal);
            break;
        case Action::SaveWaits:
            saveWaits();
            break;
        case Action::CloseWaiting:
            closeWaiting();
            break;
        case Action::TaskBarAndKey:
            taskBarAndKey(modal);
            break;
        case Action::BlockedPress:
            blockedPress(modal);
            break;
        case Action::MinimiseBlocked:
            minimiseBlocked(modal);
            break;
        case Action::BounceOrHold:
            bounceOrHold();
            break;
        case Action::TypeLineError:
            typeLineError();
            break;
        case Action::EnterAfterCall:
            enterAfterCall();
            break;
        }
    }

    // The newest pop-up, the one in front of the calls.
    static F93_CTI_Window *newestPopup()
    {
        F93_CTI_Window *newest = nullptr;
        for (F93_CTI_Window *p : openPopups())
            if (!newest || p->callOrder() > newest->callOrder())
                newest = p;
        return newest;
    }

    // A click where the window shows, on a part that presses nothing (its number, its title bar).
    bool clickShown(const QRect &place, QWidget *window)
    {
        const std::optional<QPoint> at = uncoveredPoint(place, xWindowOf(window));
        if (!at)
            return false;
        tolva::test::clickOnScreen(*at);
        m_rules.handAt(*at, true);
        return true;
    }
    // The window's frame holds it and stays where it is for a moment.
    static bool atRest(const QPointer<QWidget> &w)
    {
        QElapsedTimer waited;
        waited.start();
        QRect before;
        while (w && waited.elapsed() < CallRules::kSettleMs) {
            const QRect f = tolva::test::frameOnScreen(xWindowOf(w));
            if (f == before && f.contains(w->geometry()))
                return true;
            before = f;
            QTest::qWait(50);
        }
        return false;
    }
    static QRect titleBar(QWidget *w)
    {
        const QRect f = tolva::test::frameOnScreen(xWindowOf(w));
        const int depth = std::max(4, w->geometry().top() - f.top());
        return {f.left() + 40, f.top() + 1, std::max(1, f.width() - 130), depth - 2};
    }

    // A call stands beside the box; the user clicks the pop-up's number to turn to the call and,
    // a moment later, presses Space or Enter as for its focused button.
    void turnAndKey(QWidget *modal)
    {
        F93_CTI_Window *p = newestPopup();
        const bool enter = chance(2);
        const int pause = 200 + random(1300);
        log(QStringLiteral("click the number of pop-up #%1 while %2 is open, %3 %4 ms later")
                .arg(p->callOrder())
                .arg(QString::fromLatin1(modal->metaObject()->className()),
                    enter ? QStringLiteral("Enter") : QStringLiteral("Space"))
                .arg(pause));
        if (!clickShown(QRect(p->Lbl_Tel->mapToGlobal(QPoint(0, 0)), p->Lbl_Tel->size()), p)) {
            log(QStringLiteral("no click: the pop-up's number does not show"));
            return;
        }
        QTest::qWait(pause);
        m_rules.keySent(enter ? Qt::Key_Return : Qt::Key_Space);
        if (!tolva::test::keyOnScreen(enter ? kEnter : kSpace))
            qInfo("walk seed %u step %d: the key could not be sent", m_seed, m_step);
        QTest::qWait(300);
    }

    // The user's Alt+Tab through openbox: the window the switch chose, the first of the program's
    // the window manager offered the keyboard to, else the other program's it made active (0: none,
    // or the keys could not be sent).
    quint32 switchOnce()
    {
        // The window the switch chose: the first of the program's the window manager offered
        // the keyboard to, else the other program's it made active.
        OffersSeen offers;
        const quint32 before = tolva::test::activeManagedWindow();
        if (!altTab(1)) {
            log(m_action + QStringLiteral("; Alt+Tab could not be sent"));
            return 0;
        }
        // The switch holds the keyboard the program's window had, or the other program's.
        const auto grabbed = [&] { return offers.grabbed() || m_other.switchHolds(); };
        const auto switchEnded = [&] {
            // The window manager may name no active window for a moment as the switch lets go.
            const quint32 active = tolva::test::activeManagedWindow();
            return !grabbed() && (!offers.seen().isEmpty() || (active && active != before));
        };
        (void)QTest::qWaitFor(switchEnded, 1500);
        if (grabbed()) {
            // On a busy PC the window manager may take the keyboard for its switch only after
            // Alt was let go: its list stays up, holding the keyboard, until the next key, and
            // a key typed now only ends the switch. The user lets go of Alt once more.
            log(m_action + QStringLiteral("; the switch's list stays up, Alt pressed and let go again"));
            if (!altTab(0)) {
                log(m_action + QStringLiteral("; Alt could not be sent"));
                return 0;
            }
            (void)QTest::qWaitFor(switchEnded, 1500);
        }
        if (!offers.seen().isEmpty() && offers.offered().isEmpty())
            (void)QTest::qWaitFor([&] { return !offers.offered().isEmpty(); }, 300);
        const quint32 chosen = !offers.offered().isEmpty() ? offers.offered().first()
            : offers.seen().isEmpty()                      ? tolva::test::activeManagedWindow()
                                                           : offers.seen().first();
        log(m_action + QStringLiteral("; Alt+Tab chose %1").arg(CallRules::windowName(chosen)));
        return chosen;
    }

    // A call stands beside the box or dialog (now and then one that comes just now); the user
    // chooses it in the window manager's switch: Alt+Tab through openbox, or its task bar entry (a
    // pager's _NET_ACTIVE_WINDOW); a moment later Enter, Space or Esc, meant for the call.
    void switchAndKey(QWidget *modal)
    {
        const bool newCall = chance(2);
        if (newCall)
            ring();
        F93_CTI_Window *p = newestPopup();
        if (!p || !QTest::qWaitFor([p] { return shows(p); }, CallRules::kSettleMs)) {
            log(QStringLiteral("no switch: no call shows"));
            return;
        }
        const bool taskBar = chance(2);
        const std::pair<quint32, int> keys[]
            = {{kEnter, Qt::Key_Return}, {kSpace, Qt::Key_Space}, {kEsc, Qt::Key_Escape}};
        const char *names[] = {"Enter", "Space", "Esc"};
        const int k = random(3);
        int pause = 200 + random(1300);
        log(QStringLiteral("%1choose pop-up #%2 with %3 while %4 is open, %5 %6 ms later")
                .arg(newCall ? QStringLiteral("a call, then ") : QString())
                .arg(p->callOrder())
                .arg(taskBar ? QStringLiteral("its task bar entry (_NET_ACTIVE_WINDOW, source 2)")
                             : QStringLiteral("Alt+Tab"),
                    QString::fromLatin1(modal->metaObject()->className()), QString::fromLatin1(names[k]))
                .arg(pause));
        if (taskBar) {
            m_rules.switchedTo(xWindowOf(p));
            restore(xWindowOf(p));
        } else {
            const quint32 chosen = switchOnce();
            if (!chosen && m_action.endsWith(QStringLiteral("could not be sent")))
                return;
            if (chosen)
                m_rules.switchedTo(chosen);
            if (chance(3)) {
                // The hand lets go of Alt once more (pressed again, a bounce) as the switch has
                // ended; the key follows soon after: Alt chooses no window.
                QTest::qWait(300);
                log(m_action + QStringLiteral("; Alt pressed and let go again 300 ms later"));
                if (!altTab(0)) {
                    qInfo("walk seed %u step %d: Alt could not be sent", m_seed, m_step);
                    return;
                }
                pause = 300;
            }
        }
        QTest::qWait(pause);
        m_rules.keySent(keys[k].second);
        if (!tolva::test::keyOnScreen(keys[k].first))
            qInfo("walk seed %u step %d: the key could not be sent", m_seed, m_step);
        QTest::qWait(300);
    }

    // The user chooses a window of the program on the screen from its task bar entry (a pager's
    // _NET_ACTIVE_WINDOW, source 2), now and then as a call comes: any window, one a box or dialog
    // blocks (refused: the box comes forward) or the box itself, a call or another; a moment later
    // Enter, Space or Esc, meant for that window.
    void taskBarAndKey(QWidget *modal)
    {
        const bool call = chance(3);
        if (call)
            ring();
        QList<QWidget *> can;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowHandle()
                && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog) && shows(w))
                can << w;
        if (can.isEmpty()) {
            log(QStringLiteral("no task bar request: no window of the program shows"));
            return;
        }
        QWidget *w = can.at(random(int(can.size())));
        // Half the time the window the box belongs to, which the window manager brings forward
        // with its box.
        QWidget *owner = modal;
        while (owner && owner->isModal())
            owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
        if (owner && can.contains(owner) && chance(2))
            w = owner;
        const std::pair<quint32, int> keys[]
            = {{kEnter, Qt::Key_Return}, {kSpace, Qt::Key_Space}, {kEsc, Qt::Key_Escape}};
        const char *names[] = {"Enter", "Space", "Esc"};
        const int k = random(3);
        const int pause = 200 + random(1300);
        log(QStringLiteral(
            "%1choose %2 with its task bar entry (_NET_ACTIVE_WINDOW, source 2)%3, %4 %5 ms later")
                .arg(call ? QStringLiteral("a call, then ") : QString(), CallRules::windowName(xWindowOf(w)),
                    modal ? QStringLiteral(" while %1 is open")
                                .arg(QString::fromLatin1(modal->metaObject()->className()))
                          : QString(),
                    QString::fromLatin1(names[k]))
                .arg(pause));
        m_rules.switchedTo(xWindowOf(w));
        restore(xWindowOf(w));
        QTest::qWait(pause);
        m_rules.keySent(keys[k].second);
        if (!tolva::test::keyOnScreen(keys[k].first))
            qInfo("walk seed %u step %d: the key could not be sent", m_seed, m_step);
        QTest::qWait(300);
    }

    // A click on a call is refused while the box is open (the box comes forward); the user then
    // clicks the box where one brings a window forward, its title bar (or its frame's lower edge,
    // or its text), and presses Esc, Enter or Tab within the box's 2 s: the key acts in the box.
    void titleBarKey(QWidget *modal)
    {
        F93_CTI_Window *p = newestPopup();
        const int where = random(4);
        const std::pair<quint32, int> keys[]
            = {{kEsc, Qt::Key_Escape}, {kEnter, Qt::Key_Return}, {kTab, Qt::Key_Tab}};
        const char *names[] = {"Esc", "Enter", "Tab"};
        const int k = random(3);
        const int first = 150 + random(450);
        const int then = 100 + random(800);
        const QString part = where < 2 ? QStringLiteral("title bar")
            : where == 2               ? QStringLiteral("frame's lower edge")
                                       : QStringLiteral("text");
        log(QStringLiteral("click the number of pop-up #%1 while %2 is open, its %3 %4 ms later, %5 %6 ms "
                           "after that")
                .arg(p->callOrder())
                .arg(QString::fromLatin1(modal->metaObject()->className()), part)
                .arg(first)
                .arg(QString::fromLatin1(names[k]))
                .arg(then));
        if (!clickShown(QRect(p->Lbl_Tel->mapToGlobal(QPoint(0, 0)), p->Lbl_Tel->size()), p)) {
            log(QStringLiteral("no click: the pop-up's number does not show"));
            return;
        }
        QTest::qWait(first);
        QPointer<QWidget> box(modal);
        if (!box || !shows(box)) {
            log(QStringLiteral("no click: the box is gone"));
            return;
        }
        // The user aims at the box once it stands still: come forward from a minimised window,
        // a busy window manager may still be framing it, and a click on its edge then lands on
        // the window beneath.
        if (!atRest(box)) {
            log(QStringLiteral("no click: the box does not come to rest"));
            return;
        }
        bool clicked = false;
        if (where == 2) {
            // The frame below the window, where no corner grip resizes it.
            const QRect f = tolva::test::frameOnScreen(xWindowOf(box));
            const QPoint at(f.center().x(), (box->geometry().bottom() + 1 + f.bottom()) / 2);
            if (f.bottom() > box->geometry().bottom() && CallRules::topWindowAt(at) == xWindowOf(box)) {
                tolva::test::clickOnScreen(at);
                m_rules.handAt(at, true);
                clicked = true;
            }
        } else if (where == 3) {
            if (auto *text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                clicked = clickShown(QRect(text->mapToGlobal(QPoint(0, 0)), text->size()), box);
        }
        if (!clicked && !clickShown(titleBar(box), box)) {
            log(QStringLiteral("no click: the box's title bar does not show"));
            return;
        }
        QTest::qWait(then);
        m_rules.keySent(keys[k].second);
        if (!tolva::test::keyOnScreen(keys[k].first))
            qInfo("walk seed %u step %d: the key could not be sent", m_seed, m_step);
        QTest::qWait(300);
    }

    // A key of the user's hand from a timer `at` ms from now: pressed (and told), let go, or both.
    // Timers run on inside a box the key opens, so the hand goes on as it would; the next step
    // waits for them.
    enum class Stroke { Both, Press, Release };
    void strokeAt(int at, quint32 keysym, int qtKey, Stroke stroke)
    {
        xcb_connection_t *c = programConnection();
        const xcb_keycode_t code = c ? keycodeOf(c, keysym) : 0;
        if (!code)
            return;
        ++keysHeld();
        QTimer::singleShot(at, this, [this, c, code, qtKey, stroke] {
            if (stroke == Stroke::Press)
                m_rules.keyHeldDown(qtKey);
            else if (stroke == Stroke::Both)
                m_rules.keySent(qtKey);
            if (stroke != Stroke::Release)
                xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            if (stroke != Stroke::Press)
                xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_flush(c);
            --keysHeld();
        });
    }

    void keyNow(quint32 keysym, int qtKey)
    {
        m_rules.keySent(qtKey);
        if (!tolva::test::keyOnScreen(keysym))
            qInfo("walk seed %u step %d: the key could not be sent", m_seed, m_step);
        QTest::qWait(300);
    }

    // The customers listed again (a Yes before deleted them), so that 削除 and 顧客を編集 act.
    void listAgain()
    {
        db().exec(BoundSql(QStringLiteral("UPDATE T_CUST_MAIN SET DelDate = NULL")));
        m_cust->m_STR_SR_SQL = allCustomers();
        m_cust->SR_List_View(m_cust->m_STR_SR_SQL);
    }

    // The customer window back in its first mode where a step left it in edit or add mode.
    void leaveEditing()
    {
        if (m_cust && m_cust->isVisible() && m_cust->custMode() != 0 && !QApplication::activeModalWidget())
            if (auto *cancel = m_cust->findChild<QAbstractButton *>(QStringLiteral("cmd_cust_cancel"));
                cancel && cancel->isVisible())
                QTest::mouseClick(cancel, Qt::LeftButton);
    }

    // A box or dialog is open; the user presses the title bar of a window it blocks (the window
    // it belongs to, the main menu), or drags that window by it, and a moment later presses Enter,
    // Space or Esc meant for that window: refused as a press on its body is, the box answers no
    // key (R9).
    void blockedPress(QWidget *modal)
    {
        QList<QWidget *> blocked;
        for (QWidget *up = modal->parentWidget() ? modal->parentWidget()->window() : nullptr; up;
             up = up->parentWidget() ? up->parentWidget()->window() : nullptr)
            if (shows(up) && !blocked.contains(up))
                blocked << up;
        if (shows(m_menu) && !blocked.contains(m_menu))
            blocked << m_menu;
        if (blocked.isEmpty()) {
            log(QStringLiteral("no press: no window %1 blocks shows")
                    .arg(QString::fromLatin1(modal->metaObject()->className())));
            return;
        }
        QWidget *w = blocked.at(random(int(blocked.size())));
        const bool dragging = chance(2);
        const std::pair<quint32, int> keys[]
            = {{kEnter, Qt::Key_Return}, {kSpace, Qt::Key_Space}, {kEsc, Qt::Key_Escape}};
        const char *names[] = {"Enter", "Space", "Esc"};
        const int k = random(3);
        const int pause = 150 + random(750);
        QPoint by(20 + random(60), 20 + random(40));
        if (chance(2))
            by.rx() = -by.x();
        if (chance(2))
            by.ry() = -by.y();
        const QRect f = tolva::test::frameOnScreen(xWindowOf(w));
        const QRect area = w->screen()->availableGeometry();
        const int y = f.top() + std::max(2, (w->geometry().top() - f.top()) / 2);
        QList<QPoint> grips;
        for (int x = f.left() + 40; x <= f.right() - 90; x += 10)
            if (area.contains(QPoint(x, y)) && CallRules::topWindowAt(QPoint(x, y)) == xWindowOf(w))
                grips << QPoint(x, y);
        const QRect inside = area.adjusted(2, 2, -2, -2);
        const QPoint from = grips.isEmpty() ? QPoint() : grips.at(random(int(grips.size())));
        if (!inside.contains(from + QPoint(by.x(), 0)))
            by.rx() = -by.x();
        if (!inside.contains(from + QPoint(0, by.y())))
            by.ry() = -by.y();
        log(QStringLiteral("%1 the title bar of %2, which %3 blocks, %4 %5 ms later")
                .arg(dragging ? QStringLiteral("drag by %1,%2").arg(by.x()).arg(by.y())
                              : QStringLiteral("press"),
                    CallRules::windowName(xWindowOf(w)),
                    QString::fromLatin1(modal->metaObject()->className()), QString::fromLatin1(names[k]))
                .arg(pause));
        if (grips.isEmpty()) {
            log(m_action + QStringLiteral("; no press: the title bar is covered"));
            return;
        }
        if (dragging && inside.contains(from + by)) {
            m_rules.handAt(from, true);
            if (!tolva::test::dragOnScreen(xWindowOf(w), from, from + by))
                qInfo("walk seed %u step %d: the window did not follow the hand", m_seed, m_step);
            m_rules.handAt(from + by, false);
        } else {
            tolva::test::clickOnScreen(from);
            m_rules.handAt(from, true);
        }
        QTest::qWait(pause);
        keyNow(keys[k].first, keys[k].second);
    }

    // A box or dialog is open; the user minimises the window it belongs to (the box goes with it)
    // and a moment later brings it back from the task bar, or chooses the box in openbox's Alt+Tab
    // in its place; then Enter, Space or Esc 100-400 ms later: the restore is an act on the
    // window the box blocks, the box answers no key (R9).
    void minimiseBlocked(QWidget *modal)
    {
        QWidget *owner = modal;
        while (owner && owner->windowType() == Qt::Dialog)
            owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
        const bool bySwitch = chance(2);
        const std::pair<quint32, int> keys[]
            = {{kEnter, Qt::Key_Return}, {kSpace, Qt::Key_Space}, {kEsc, Qt::Key_Escape}};
        const char *names[] = {"Enter", "Space", "Esc"};
        const int k = random(3);
        const int down = 300 + random(700);
        const int pause = 100 + random(300);
        if (!owner || owner == modal || !shows(owner)) {
            log(QStringLiteral("no minimising: the window %1 belongs to is not on the screen")
                    .arg(QString::fromLatin1(modal->metaObject()->className())));
            return;
        }
        log(QStringLiteral("minimise %1 with %2 open, %3 %4 ms later, %5 %6 ms after that")
                .arg(CallRules::windowName(xWindowOf(owner)),
                    QString::fromLatin1(modal->metaObject()->className()),
                    bySwitch ? QStringLiteral("choose it in Alt+Tab")
                             : QStringLiteral("restore it from the task bar"))
                .arg(down)
                .arg(QString::fromLatin1(names[k]))
                .arg(pause));
        QPointer<QWidget> guard(owner);
        minimise(xWindowOf(owner));
        if (!QTest::qWaitFor([&] { return !guard || !shows(guard); }, kHung))
            qInfo("walk seed %u step %d: the window was not minimised", m_seed, m_step);
        QTest::qWait(down);
        if (!guard)
            return;
        bool back = true;
        if (!bySwitch) {
            m_rules.restored(xWindowOf(guard));
            restore(xWindowOf(guard));
        } else {
            const quint32 chosen = switchOnce();
            if (!chosen && m_action.endsWith(QStringLiteral("could not be sent")))
                return;
            // The box (or its window) chosen brings the window back with it.
            QWidget *c = CallRules::programWindowOf(chosen);
            bool itsOwn = false;
            for (QWidget *up = c; up && guard;
                 up = up->parentWidget() ? up->parentWidget()->window() : nullptr)
                itsOwn |= up == guard;
            if (itsOwn)
                m_rules.restored(xWindowOf(guard));
            else if (chosen)
                m_rules.switchedTo(chosen);
            back = itsOwn;
        }
        if (back && !QTest::qWaitFor([&] { return !guard || shows(guard); }, CallRules::kSettleMs))
            qInfo("walk seed %u step %d: the window did not come back", m_seed, m_step);
        QTest::qWait(pause);
        keyNow(keys[k].first, keys[k].second);
    }

    // The keyboard on a button that opens a box (削除, 閉じる in edit mode, 終了 of the main menu),
    // brought there as with Tab after a click on the window's title bar; Enter pressed twice
    // 120 ms apart (a bounce), or held 1.2 s so that the keyboard repeats it: the first opens
    // the box, which the second or a repeat must not answer (R13).
    void bounceOrHold()
    {
        const int which = random(3);
        const bool hold = chance(2);
        QWidget *w = which == 2 ? m_menu : static_cast<QWidget *>(m_cust.get());
        const char *name = which == 0 ? "cmd_cust_Del" : which == 1 ? "Cmd_Close" : "Cmd_End";
        log(QStringLiteral("the keyboard on %1 of %2%3, Enter %4")
                .arg(QString::fromLatin1(name), CallRules::windowName(xWindowOf(w)),
                    which == 1 ? QStringLiteral(" in edit mode") : QString(),
                    hold ? QStringLiteral("held 1.2 s") : QStringLiteral("twice 120 ms apart")));
        const int step = m_step;
        if (which != 2)
            listAgain();
        if (QApplication::activeModalWidget() || m_step != step)
            return; // a box of the list's own, answered by the steps since
        if (!shows(w)) {
            log(m_action + QStringLiteral("; no keys: the window is not on the screen"));
            return;
        }
        if (which == 1) {
            if (m_cust->custMode() == 0 && !pressEdit(m_cust.get())) {
                log(m_action + QStringLiteral("; no keys: 顧客を編集 does not show"));
                return;
            }
            if (!QTest::qWaitFor(
                    [this] {
                        return !m_cust || QApplication::activeModalWidget() || m_cust->custMode() == 2;
                    },
                    CallRules::kSettleMs)
                || QApplication::activeModalWidget() || !m_cust || m_cust->custMode() != 2) {
                log(m_action + QStringLiteral("; no keys: the customer window did not enter edit mode"));
                return;
            }
        }
        auto *b = w->findChild<QAbstractButton *>(QString::fromLatin1(name));
        if (!b || !b->isVisible() || !b->isEnabled()) {
            log(m_action + QStringLiteral("; no keys: the button does not show"));
            leaveEditing();
            return;
        }
        if (!clickShown(titleBar(w), w)) {
            // Covered: the user brings it forward from the task bar.
            m_rules.switchedTo(xWindowOf(w));
            restore(xWindowOf(w));
        }
        if (!QTest::qWaitFor(
                [w] { return QGuiApplication::focusWindow() == w->windowHandle(); }, CallRules::kSettleMs)) {
            log(m_action
                + QStringLiteral("; no keys: the window did not take the keyboard (%1)").arg(keyboardNow()));
            leaveEditing();
            return;
        }
        b->setFocus(Qt::TabFocusReason);
        QTest::qWait(300);
        qInfo().noquote()
            << QStringLiteral("walk seed %1 step %2: %3").arg(m_seed).arg(m_step).arg(keyboardNow());
        // What the keys open, for the log.
        const QPointer<NextModal> opened(new NextModal(this, QEvent::Show, [this] {
            if (QWidget *m = QApplication::activeModalWidget())
                qInfo().noquote() << QStringLiteral("walk seed %1 step %2: %3 opened")
                                         .arg(m_seed)
                                         .arg(m_step)
                                         .arg(CallRules::windowName(xWindowOf(m)));
        }));
        if (hold) {
            strokeAt(0, kEnter, Qt::Key_Return, Stroke::Press);
            strokeAt(1200, kEnter, Qt::Key_Return, Stroke::Release);
        } else {
            strokeAt(0, kEnter, Qt::Key_Return, Stroke::Both);
            strokeAt(120, kEnter, Qt::Key_Return, Stroke::Both);
        }
        (void)QTest::qWaitFor([] { return keysHeld() == 0; }, kHung);
        QTest::qWait(300);
        delete opened.data();
        leaveEditing();
    }

    // The user types into another program's window, or into 備考 in edit mode, a key every
    // 150 ms, and the adapter reports a line error (or its error event) as a key is typed: its box
    // takes no key the user typed; every key reaches where it was typed (R7) and none answers the
    // box (R13).
    void typeLineError()
    {
        static const QStringList kWords
            = QStringLiteral("abcdefgh ijklm nopqr stuvw").split(QLatin1Char(' '));
        const int first = random(3);
        const QString words = kWords.mid(first, 2).join(QLatin1Char(' '));
        const bool other = !shows(m_cust.get()) || m_cust->isMinimized() || chance(2);
        const bool lineError = chance(2);
        const int errorAt = 2 + random(int(words.size()) - 4);
        const std::optional<TypingTarget> target = other ? intoOtherProgram() : intoRemarks();
        if (!target)
            return; // logged
        log(QStringLiteral("type \"%1\" into %2 a key every 150 ms, %3 before key %4")
                .arg(words, target->what,
                    lineError ? QStringLiteral("a line error") : QStringLiteral("the adapter's error event"))
                .arg(errorAt + 1));
        m_rules.typingInto(target->what, target->window, target->holds);
        for (int i = 0; i < words.size(); ++i) {
            const QChar ch = words.at(i);
            ++keysHeld();
            QTimer::singleShot(i * 150, this, [this, ch] {
                m_rules.typed(ch);
                m_rules.keySent(
                    ch == QLatin1Char(' ') ? int(Qt::Key_Space) : Qt::Key_A + (ch.unicode() - u'a'));
                if (!tolva::test::keyOnScreen(ch.unicode()))
                    qInfo("walk seed %u step %d: the key could not be sent", m_seed, m_step);
                --keysHeld();
            });
        }
        // Not among the keys held: its box may hold this timer until the walk answers it.
        QTimer::singleShot(errorAt * 150 - 75, this, [this, lineError] {
            if (!m_cust || !m_cust->isVisible())
                return;
            if (lineError)
                m_cust->ringa_OnCommError(8);
            else
                m_cust->ringa_OnError(QStringLiteral("ポートが応答しません"));
        });
        auto finished = std::make_shared<bool>(false);
        ++keysHeld();
        QTimer::singleShot(int(words.size()) * 150 + 100, this, [this, target, finished] {
            m_rules.typingEnds();
            if (target->done)
                target->done();
            *finished = true;
            --keysHeld();
        });
        (void)QTest::qWaitFor([finished] { return *finished; }, kHung);
        leaveEditing();
    }

    // The keyboard on a button of the customer window (as with Tab after a click on its title
    // bar); a call comes and the user presses Enter 0.5-2 s later, meant for the call: no button
    // of the program is pressed (R13).
    void enterAfterCall()
    {
        static const char *const kButtons[] = {"cmd_CTI_STOP", "cmd_cust_Del", "Cmd_Close", "Cmd_SR",
            "Cmd_SRCLS", "cmd_cust_add", "cmd_cust_upd", "cmd_MEMO_add", "cmd_up", "cmd_down"};
        const int step = m_step;
        listAgain();
        if (QApplication::activeModalWidget() || m_step != step)
            return; // a box of the list's own, answered by the steps since
        QList<QAbstractButton *> can;
        for (const char *name : kButtons)
            if (auto *b = m_cust->findChild<QAbstractButton *>(QString::fromLatin1(name));
                b && b->isVisible() && b->isEnabled())
                can << b;
        const int pause = 500 + random(1500);
        if (can.isEmpty()) {
            log(QStringLiteral("no Enter after a call: no button of the customer window shows"));
            return;
        }
        QAbstractButton *b = can.at(random(int(can.size())));
        log(QStringLiteral("the keyboard on %1 \"%2\" of the customer window, a call, Enter %3 ms after it")
                .arg(b->objectName(), QString(b->text()).remove(QLatin1Char('&')))
                .arg(pause));
        if (!shows(m_cust.get()) || !clickShown(titleBar(m_cust.get()), m_cust.get())) {
            log(m_action + QStringLiteral("; no keys: the customer window's title bar does not show"));
            return;
        }
        if (!QTest::qWaitFor(
                [this] { return m_cust && QGuiApplication::focusWindow() == m_cust->windowHandle(); },
                CallRules::kSettleMs)) {
            log(m_action
                + QStringLiteral("; no keys: the window did not take the keyboard (%1)").arg(keyboardNow()));
            return;
        }
        b->setFocus(Qt::TabFocusReason);
        QTest::qWait(200);
        ring();
        QTest::qWait(pause);
        keyNow(kEnter, Qt::Key_Return);
        leaveEditing();
        if (m_cust && m_cust->isVisible() && !m_cust->isWaiting() && !QApplication::activeModalWidget()) {
            log(m_action + QStringLiteral("; wait mode ended: started again"));
            click(m_cust.get(), "cmd_CTI");
        }
    }

    // The user ticks or unticks 常に前面, which saves the setting, while another program writes the
    // settings file: the save waits, a call comes during the wait, and the wait window shows. The
    // walk cannot step during the wait (the program handles only painting), so R2 is checked
    // from the wait itself once the wait window has shown for a moment; then the lock is let go.
    void saveWaits()
    {
        auto *chk = child<QCheckBox>(m_cust.get(), "chk_popup");
        const bool aimAtCall = chance(2);
        log(QStringLiteral(
            "%1 常に前面 while another program writes the settings file, a call during the wait%2")
                .arg(chk->isChecked() ? QStringLiteral("untick") : QStringLiteral("tick"),
                    aimAtCall ? QStringLiteral(
                        ", a click aimed at its 閉じる where it stood as the wait window shows")
                              : QString()));
        HeldSettingsLock other;
        if (!other.held()) {
            log(QStringLiteral("no wait: the settings file's lock could not be taken"));
            return;
        }
        installLockWaitFeedback();
        const int delay = lockWaitWindowDelayMs();
        const int limit = SettingsFile::lockWaitLimitMs();
        setLockWaitWindowDelayMs(300);
        SettingsFile::setLockWaitLimitMs(25000);
        bool rang = false;
        bool checked = false;
        bool ended = false;
        QElapsedTimer shown;
        QStringList broken;
        // Where the call's 閉じる stood before the wait window showed: the user's hand goes there.
        QPointer<QPushButton> close;
        QPoint aim;
        bool clicked = false;
        const auto previous = SettingsFile::setLockWaitListener({});
        SettingsFile::setLockWaitListener([&](SettingsFile::LockWaitStage stage, qint64 ms) {
            const bool go = previous ? previous(stage, ms) : true;
            if (stage == SettingsFile::LockWaitStage::Ended)
                ended = true;
            if (stage != SettingsFile::LockWaitStage::Waiting || checked)
                return go;
            if (!rang) {
                rang = true;
                ring();
                return go;
            }
            QWidget *wait = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == QLatin1String("LockWaitWindow"))
                    wait = w;
            if (!wait || !shows(wait)) {
                if (F93_CTI_Window *p = newestPopup(); p && shows(p)) {
                    close = p->Cmd_Close;
                    aim = close->mapToGlobal(close->rect().center());
                }
                return go;
            }
            if (!shown.isValid()) {
                shown.start();
                m_rules.programOpened(wait);
                // The wait window moved the call: the click the hand was on its way with lands
                // where 閉じる stood, and the program holds it until the wait ends.
                if (aimAtCall && close && close->mapToGlobal(close->rect().center()) != aim) {
                    // Qt tells the move before a busy window manager has made it: what the hand
                    // lands on is what the X server shows there once it has (read from the X
                    // server alone, as the wait handles no input).
                    const quint32 call = xWindowOf(close->window());
                    QElapsedTimer moving;
                    moving.start();
                    while (CallRules::topWindowAt(aim) == call && !moving.hasExpired(1000))
                        QThread::msleep(20);
                    QWidget *there = CallRules::programWindowOf(CallRules::topWindowAt(aim));
                    if (QWidget *child = there ? there->childAt(there->mapFromGlobal(aim)) : nullptr)
                        there = child;
                    log(m_action
                        + QStringLiteral("; the call moved, the click at %1,%2 on %3")
                              .arg(aim.x())
                              .arg(aim.y())
                              .arg(there ? QStringLiteral("%1 of %2")
                                               .arg(QString::fromLatin1(there->metaObject()->className()),
                                                   CallRules::windowName(xWindowOf(there->window())))
                                         : QStringLiteral("no window of the program")));
                    tolva::test::clickOnScreen(aim);
                    m_rules.heldClick(close, aim, there);
                    clicked = true;
                }
            }
            if (shown.elapsed() < 600)
                return go;
            broken.clear();
            for (const QString &v : m_rules.violations())
                if (v.startsWith(QLatin1String("R2 ")))
                    broken << v + QStringLiteral(" (the settings wait window showing)");
            if (broken.isEmpty() || shown.elapsed() > 4000) {
                checked = true;
                other.letGo();
            }
            return go;
        });
        const auto undo = qScopeGuard([&] {
            SettingsFile::setLockWaitListener(previous);
            setLockWaitWindowDelayMs(delay);
            SettingsFile::setLockWaitLimitMs(limit);
            other.letGo();
        });
        if (shows(m_cust.get()) && chk->isVisible() && tolva::test::shownShare(chk) > 0.97) {
            const QPoint at = chk->mapToGlobal(chk->rect().center());
            tolva::test::clickOnScreen(at);
            m_rules.handAt(at, true);
        } else {
            chk->click();
        }
        if (!QTest::qWaitFor([&] { return ended; }, kHung))
            qInfo("walk seed %u step %d: the save did not end", m_seed, m_step);
        if (!checked)
            log(QStringLiteral("no wait window came during the save"));
        else if (aimAtCall && !clicked)
            log(m_action + QStringLiteral("; no click: the call did not move"));
        if (clicked)
            m_rules.clickEnds();
        record(broken);
    }

    // With calls showing the user closes the waiting customer window with 閉じる (its close
    // question answered if it asks), and the main menu comes back over the calls' place: the
    // stand-in does what the menu does when the window it opened goes (shows, raises and
    // activates itself, hidden while the window was open; minimised by an earlier step, it comes
    // back as the menu hidden meanwhile would).
    void closeWaiting()
    {
        for (int n = int(openPopups().size()); n < 2; ++n)
            ring();
        QPointer<F01_CUST_MAIN> cust(m_cust.get());
        auto *b = child<QPushButton>(cust.data(), "Cmd_Close");
        m_answerEnter = chance(2);
        log(QStringLiteral("close the waiting customer window with 閉じる, %1 call(s) showing%2")
                .arg(openPopups().size())
                .arg(child<QCheckBox>(cust.data(), "chk_popup")->isChecked()
                        ? QStringLiteral(", 常に前面 ticked")
                        : QString()));
        // The menu stands hidden while the window it opened is open.
        m_menu->hide();
        m_answerClose = true;
        const auto shown = [&] { return shows(cust) && b->isVisible() && tolva::test::shownShare(b) > 0.97; };
        if (!shown() && shows(cust) && clickShown(titleBar(cust), cust)) // brought forward first
            (void)QTest::qWaitFor(shown, 2000);
        if (shown()) {
            const QPoint at = b->mapToGlobal(b->rect().center());
            tolva::test::clickOnScreen(at);
            m_rules.handAt(at, true);
        } else {
            log(QStringLiteral("閉じる does not show: pressed as a click would"));
            QTimer::singleShot(0, b, [b] { b->click(); });
        }
        (void)QTest::qWaitFor([&] { return !cust || !cust->isVisible(); }, CallRules::kSettleMs);
        m_answerClose = false;
        if (cust && cust->isVisible()) {
            log(QStringLiteral("the customer window stayed open"));
            m_menu->show();
            return;
        }
        if (m_menu->isMinimized())
            m_menu->setWindowState(m_menu->windowState() & ~Qt::WindowMinimized);
        m_menu->show();
        m_menu->raise();
        m_menu->activateWindow();
        (void)QTest::qWaitFor(
            [this] { return shows(m_menu) && m_menu->windowHandle()->isExposed(); }, CallRules::kSettleMs);
        m_rules.cameBack(m_menu);
    }

    // Two calls; the user works in the customer window (a click on its title bar) and closes the
    // newest call: with its 閉じる, or Esc to bring it forward and Esc to close it.
    void closeNewest()
    {
        const bool esc = chance(2);
        log(QStringLiteral("from the customer window, close the newest call with %1")
                .arg(esc ? QStringLiteral("Esc, Esc") : QStringLiteral("閉じる")));
        for (int n = int(openPopups().size()); n < 2; ++n)
            ring();
        if (!shows(m_cust.get()) || !clickShown(titleBar(m_cust.get()), m_cust.get())) {
            log(QStringLiteral("no click: the customer window's title bar does not show"));
            return;
        }
        if (!QTest::qWaitFor(
                [this] { return m_cust && QGuiApplication::focusWindow() == m_cust->windowHandle(); },
                CallRules::kSettleMs))
            qInfo("walk seed %u step %d: the customer window did not take the keyboard", m_seed, m_step);
        F93_CTI_Window *p = newestPopup();
        if (!p)
            return;
        if (esc && chance(2)) {
            escEscBusy(p);
        } else if (esc) {
            m_rules.keySent(Qt::Key_Escape);
            tolva::test::keyOnScreen(kEsc);
            QTest::qWait(600 + random(400)); // past the pop-up's key guard
            m_rules.keySent(Qt::Key_Escape);
            tolva::test::keyOnScreen(kEsc);
        } else if (tolva::test::shownShare(p->Cmd_Close) > 0.97) {
            const QPoint at = p->Cmd_Close->mapToGlobal(p->Cmd_Close->rect().center());
            tolva::test::clickOnScreen(at);
            m_rules.handAt(at, true);
        } else {
            log(QStringLiteral("no click: 閉じる of the newest call does not show"));
        }
    }

    // Esc turns the user to the newest call; the machine is busy as the call has taken the
    // keyboard: the program's event loop is kept from running while the user's second Esc goes,
    // 400 ms after the first, within the call's key guard, and the program sees it only later. The
    // call stays (R6).
    void escEscBusy(F93_CTI_Window *p)
    {
        log(m_action + QStringLiteral(", the second 400 ms after the first while the program is busy"));
        QElapsedTimer first;
        m_rules.keySent(Qt::Key_Escape);
        tolva::test::keyOnScreen(kEsc);
        first.start();
        QPointer<F93_CTI_Window> call(p);
        if (!QTest::qWaitFor([&] { return !call || QGuiApplication::focusWindow() == call->windowHandle(); },
                CallRules::kSettleMs)
            || first.elapsed() > 300) {
            log(m_action + QStringLiteral("; no second Esc: the call did not take the keyboard in 300 ms"));
            return;
        }
        xcb_connection_t *c = programConnection();
        const xcb_keycode_t code = c ? keycodeOf(c, kEsc) : 0;
        if (!code)
            return;
        qint64 sentAt = -1;
        std::thread hand([&] {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::max<qint64>(0, 400 - first.elapsed())));
            xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_flush(c);
            QElapsedTimer now;
            now.start();
            sentAt = m_rules.onClock(now.msecsSinceReference());
        });
        QThread::msleep(800); // busy: nothing of the program runs
        hand.join();
        m_rules.keySent(Qt::Key_Escape, sentAt);
    }

    // The user clicks another program's window (brought forward from the task bar if covered).
    void clickOther(QWidget *modal)
    {
        const quint32 w = m_other.window();
        auto *chk = m_cust ? child<QCheckBox>(m_cust.get(), "chk_popup") : nullptr;
        log(QStringLiteral("click another program%1%2")
                .arg(chk && chk->isChecked() ? QStringLiteral(", 常に前面 ticked") : QString(),
                    modal ? QStringLiteral(", %1 open")
                                .arg(QString::fromLatin1(modal->metaObject()->className()))
                          : QString()));
        std::optional<QPoint> at = uncoveredPoint(tolva::test::windowGeometry(w), w);
        if (!at) {
            m_rules.broughtForward(w);
            restore(w);
            (void)QTest::qWaitFor(
                [&] { return (at = uncoveredPoint(tolva::test::windowGeometry(w), w)).has_value(); },
                CallRules::kSettleMs);
        }
        if (!at) {
            log(QStringLiteral("no click: the other program's window is covered"));
            return;
        }
        tolva::test::clickOnScreen(*at);
        m_rules.handAt(*at, true);
        (void)QTest::qWaitFor([w] { return tolva::test::activeManagedWindow() == w; }, CallRules::kSettleMs);
    }

    // A second customer window: the user opens the caller's record with 顧客情報を表示する of a call
    // and edits it, or a new customer with 顧客情報を新規追加 of a call from an unknown number
    // (another call still showing); the next step closes it.
    void secondWindow()
    {
        const bool add = chance(2);
        if (add)
            ring(kUnknownNumber);
        for (int n = int(openPopups().size()); n < 2; ++n)
            ring();
        F93_CTI_Window *p = nullptr;
        QPushButton *b = nullptr;
        for (F93_CTI_Window *o : openPopups()) {
            QPushButton *ob = add ? o->Cmd_CustNew : o->Cmd_CustView;
            if (ob->isVisible() && ob->isEnabled() && tolva::test::shownShare(ob) > 0.97) {
                p = o;
                b = ob;
            }
        }
        const QString mode = add ? QStringLiteral("add") : QStringLiteral("edit");
        if (!p) {
            log(QStringLiteral("no second customer window: no pop-up's %1 shows")
                    .arg(add ? QStringLiteral("顧客情報を新規追加") : QStringLiteral("顧客情報を表示する")));
            return;
        }
        log(QStringLiteral("click %1 of pop-up #%2, a customer window in %3 mode")
                .arg(b->text())
                .arg(p->callOrder())
                .arg(mode));
        QSet<QWidget *> before;
        for (QWidget *w : QApplication::topLevelWidgets())
            before << w;
        const QPoint at = b->mapToGlobal(b->rect().center());
        tolva::test::clickOnScreen(at);
        m_rules.handAt(at, true);
        (void)QTest::qWaitFor(
            [&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *c = qobject_cast<F01_CUST_MAIN *>(w);
                        c && !before.contains(w) && c->isVisible())
                        m_second = c;
                return !m_second.isNull();
            },
            CallRules::kSettleMs);
        if (!m_second) {
            log(QStringLiteral("no second customer window opened"));
            return;
        }
        (void)QTest::qWaitFor([this] { return !m_second || shows(m_second); }, CallRules::kSettleMs);
        if (!add && m_second && !QApplication::activeModalWidget())
            pressEdit(m_second.data());
        const int want = add ? 1 : 2;
        if (!QTest::qWaitFor(
                [&] {
                    return !m_second || QApplication::activeModalWidget() || m_second->custMode() == want;
                },
                CallRules::kSettleMs)
            || !m_second || m_second->custMode() != want)
            log(QStringLiteral("the second customer window is not in %1 mode (mode %2)")
                    .arg(mode)
                    .arg(m_second ? m_second->custMode() : -1));
    }

    // A call the user never touches comes; the user closes the second customer window with its
    // title bar's ×; its close question comes (in add or edit mode) and the user answers it the
    // next step, with a click or with Enter. Then, a moment after the window went, Enter: meant
    // for nothing, it must press no call's button (R10).
    void closeSecond()
    {
        ring();
        if (F93_CTI_Window *p = newestPopup())
            (void)QTest::qWaitFor([p] { return shows(p); }, CallRules::kSettleMs);
        QTest::qWait(300 + random(1700)); // the call stands a while, untouched
        if (!m_second || !m_second->isVisible() || QApplication::activeModalWidget())
            return;
        const int mode = m_second->custMode();
        m_answerEnter = chance(2);
        // Alt+F4 where the window has the keyboard, else its title bar's × (the window manager's
        // request).
        const bool altF4 = chance(2) && QGuiApplication::focusWindow() == m_second->windowHandle();
        log(QStringLiteral("a call, then close the second customer window (mode %1) with %2, its question to "
                           "be answered with %3")
                .arg(mode)
                .arg(altF4 ? QStringLiteral("Alt+F4") : QStringLiteral("its title bar's ×"),
                    m_answerEnter ? QStringLiteral("Enter") : QStringLiteral("a click")));
        m_answerClose = true;
        if (!(altF4 ? altTab(1, kF4) : tolva::test::closeOnScreen(xWindowOf(m_second))))
            qInfo("walk seed %u step %d: the close request could not be sent", m_seed, m_step);
        QPointer<F01_CUST_MAIN> second = m_second;
        // The question (the walk steps on inside it) or the window gone.
        (void)QTest::qWaitFor([&] { return !second || !second->isVisible(); }, CallRules::kSettleMs);
        m_answerClose = false;
        if (second && second->isVisible())
            return;
        const int pause = 100 + random(1400);
        log(m_action + QStringLiteral("; Enter %1 ms after the second customer window closed").arg(pause));
        QTest::qWait(pause);
        m_rules.keySent(Qt::Key_Return);
        if (!tolva::test::keyOnScreen(kEnter))
            qInfo("walk seed %u step %d: the key could not be sent", m_seed, m_step);
        QTest::qWait(300);
    }

    void answerClose(QMessageBox *box)
    {
        m_answerClose = false;
        QAbstractButton *yes = box->button(QMessageBox::Yes);
        if (!yes)
            yes = box->defaultButton();
        // Enter where it presses はい: the box with the keyboard, はい with the focus.
        QPointer<QMessageBox> guard(box);
        const bool enter = m_answerEnter && yes
            && QTest::qWaitFor(
                [&] { return guard && QGuiApplication::focusWindow() == guard->windowHandle(); },
                CallRules::kSettleMs)
            && guard && guard->focusWidget() == yes;
        if (enter && m_newActs)
            QTest::qWait(600); // read first: a box takes no key in its first half second
        if (!guard)
            return;
        log(QStringLiteral("answer \"%1\" with %2 %3")
                .arg(box->text().simplified(),
                    enter ? QStringLiteral("Enter on") : QStringLiteral("a click on"),
                    yes ? QString(yes->text()).remove(QLatin1Char('&')) : QString()));
        if (!yes)
            return;
        if (enter) {
            m_rules.keySent(Qt::Key_Return);
            if (!tolva::test::keyOnScreen(kEnter))
                qInfo("walk seed %u step %d: the key could not be sent", m_seed, m_step);
            return;
        }
        if (!clickShown(QRect(yes->mapToGlobal(QPoint(0, 0)), yes->size()), box)) {
            log(QStringLiteral("no click: the button does not show"));
            return;
        }
    }

    // A box opens while the window it belongs to is minimised: the main menu's exit question, or
    // the caller-ID port's line error box of the customer window.
    void boxMinimised()
    {
        const bool exit = chance(2);
        QWidget *owner = exit ? m_menu : static_cast<QWidget *>(m_cust.get());
        log(QStringLiteral("minimise %1, then %2 opens")
                .arg(exit ? QStringLiteral("the main menu") : QStringLiteral("the customer window"),
                    exit ? QStringLiteral("the exit question") : QStringLiteral("a line error box")));
        if (shows(owner)) {
            minimise(xWindowOf(owner));
            QPointer<QWidget> guard(owner);
            if (!QTest::qWaitFor([&] { return !guard || !shows(guard); }, kHung))
                qInfo("walk seed %u step %d: the window was not minimised", m_seed, m_step);
        }
        if (chance(2))
            ring();
        if (exit)
            open(QStringLiteral("the exit question"), [this] {
                Services::messages().askYesNo(
                    m_menu, globals().appTitle, globals().appTitle + QStringLiteral("を終了しますか？"));
            });
        else
            open(QStringLiteral("a line error box"), [this] { m_cust->ringa_OnCommError(8); });
    }

    // A large window the program opens while calls show, modal as the program opens it: the
    // customer window's print preview (the report window), or the main menu's import window (a
    // stand-in of its size, opened through the window opener as the menu does).
    void largeWindow()
    {
        if (openPopups().isEmpty())
            ring();
        new NextModal(this, QEvent::Show, [this] {
            if (QWidget *m = QApplication::activeModalWidget())
                m_rules.programOpened(m);
        });
        if (chance(2)) {
            open(QStringLiteral("the print preview"), [this] {
                report::PageModel pages;
                pages.pages.push_back({.number = 1, .elements = {}});
                report::ReportWindow preview(
                    std::move(pages), QStringLiteral("印刷プレビュー"), m_cust.get());
                preview.setWindowModality(Qt::ApplicationModal);
                preview.exec();
            });
        } else {
            open(QStringLiteral("the import window (a stand-in 982×681)"), [this] {
                WindowRequest request;
                request.modal = true;
                request.parent = m_menu;
                WindowOpener::instance().open(kLargeWindow, request);
            });
        }
    }

public:
    static inline const QString kLargeWindow = QStringLiteral("walk_import_window");

private:
    // A call as the adapter reports one: the customer's number, or one no customer has.
    static inline const QString kUnknownNumber = QStringLiteral("0398765432");
    void ring(const QString &from = QStringLiteral("0312345678"))
    {
        if (!m_cust || !m_cust->isVisible())
            return;
        FakeNumber number(::ringscout::ntValidNumber, from);
        m_rules.callCame();
        m_cust->ringa_OnPhoneDetect(&number);
    }

    void recreate()
    {
        log(QStringLiteral("the customer window again, waiting for calls"));
        m_cust.reset();
        m_cust = m_fx.full();
        m_cust->move(0, 0);
        if (!activate(m_cust.get(), kHung))
            qInfo("walk seed %u step %d: the customer window did not become active", m_seed, m_step);
        click(m_cust.get(), "cmd_CTI");
        if (!m_cust->isWaiting()) // the walk's own set-up, not a rule
            m_violations
                << QStringLiteral("seed %1 step %2: wait mode did not start").arg(m_seed).arg(m_step);
    }

    // The user presses the search dialog's 検索実行 with no condition ticked: the box that says so
    // opens. A press on the dialog turns the user back to it (R9), told as the program sees it;
    // where a call covers the button, the button is pressed as the keyboard would, no hand on it.
    void searchWithoutCondition(QWidget *modal)
    {
        QPushButton *search = static_cast<F01_CUST_SR *>(modal)->Cmd_SR;
        const QPoint at = search->mapToGlobal(search->rect().center());
        if (shows(modal) && CallRules::topWindowAt(at) == xWindowOf(modal)) {
            QCursor::setPos(at);
            m_rules.handAt(at, true);
            QTest::mouseClick(search, Qt::LeftButton); // the nested loop runs the walk on in the box
        } else {
            log(QStringLiteral("検索実行 covered: pressed as a key would"));
            search->click();
        }
    }

    // Opens a dialog or box; runs its event loop until it is answered (the walk steps on inside).
    void open(const QString &what, const std::function<void()> &opening)
    {
        const bool callAsItOpens = chance(3);
        log(QStringLiteral("open %1%2")
                .arg(what, callAsItOpens ? QStringLiteral(", a call as it opens") : QString()));
        if (callAsItOpens)
            new NextModal(this, QEvent::Show, [this] { ring(); });
        opening();
    }

    // The user drags the modal window by its title bar, where no window covers it (a pop-up or
    // another program's).
    void drag(QWidget *m)
    {
        if (!shows(m)) {
            log(QStringLiteral("no drag: %1 is minimised")
                    .arg(QString::fromLatin1(m->metaObject()->className())));
            return;
        }
        const QRect f = tolva::test::frameOnScreen(xWindowOf(m));
        const QRect area = m->screen()->availableGeometry();
        const int y = f.top() + std::max(2, (m->geometry().top() - f.top()) / 2);
        QList<QPoint> grips;
        for (int x = f.left() + 40; x <= f.right() - 90; x += 10)
            if (area.contains(QPoint(x, y)) && CallRules::topWindowAt(QPoint(x, y)) == xWindowOf(m))
                grips << QPoint(x, y);
        const QString name = QString::fromLatin1(m->metaObject()->className());
        if (grips.isEmpty()) {
            log(QStringLiteral("no drag: the title bar of %1 at %2 is covered").arg(name, text(f)));
            return;
        }
        const QPoint from = grips.at(random(int(grips.size())));
        QPoint by;
        QString kind;
        switch (random(3)) {
        case 0: {
            const int steps[] = {-20, -10, 10, 20};
            by = QPoint(steps[random(4)], steps[random(4)]);
            if (chance(2))
                (chance(2) ? by.rx() : by.ry()) = 0;
            kind = QStringLiteral("a little");
            break;
        }
        case 1:
            by = chance(2) ? QPoint(chance(2) ? 170 : -170, 0) : QPoint(0, chance(2) ? 170 : -170);
            kind = QStringLiteral("far");
            break;
        default:
            by = area.center() - f.center();
            kind = QStringLiteral("to the middle");
            break;
        }
        // The hand stays on the screen: the other way where it would leave it.
        const QRect inside = area.adjusted(2, 2, -2, -2);
        if (!inside.contains(from + QPoint(by.x(), 0)))
            by.rx() = -by.x();
        if (!inside.contains(from + QPoint(0, by.y())))
            by.ry() = -by.y();
        if (!inside.contains(from + by) || by.manhattanLength() < 5) {
            log(QStringLiteral("no drag of %1 at %2 by %3,%4: nowhere to go")
                    .arg(name, text(f))
                    .arg(by.x())
                    .arg(by.y()));
            return;
        }
        const bool callMidway = chance(4);
        log(QStringLiteral("drag %1 at %2 %3 by %4,%5%6")
                .arg(name, text(f), kind)
                .arg(by.x())
                .arg(by.y())
                .arg(callMidway ? QStringLiteral(", a call midway") : QString()));
        QPointer<QWidget> guard(m);
        const QPoint before = tolva::test::windowGeometry(xWindowOf(m)).topLeft();
        // The user turned to the window the press took, whatever stands where the hand lets go.
        m_rules.handAt(from, true);
        const bool dragged = tolva::test::dragOnScreen(xWindowOf(m), from, from + by, [&] {
            if (callMidway) {
                ring();
                QTest::qWait(100 + random(200));
            }
        });
        if (guard)
            m_rules.broughtForward(xWindowOf(guard));
        m_rules.handAt(from + by, false);
        if (!dragged) {
            qInfo("walk seed %u step %d: the window did not follow the hand", m_seed, m_step);
            return;
        }
        if (guard && guard->isVisible()) {
            m_rules.dragged(guard);
            if (guard && guard->geometry().topLeft() == before)
                qInfo("walk seed %u step %d: the window stayed where it stood", m_seed, m_step);
        }
    }

    // One or two keys with a pause between, the program's events handled meanwhile.
    void keys(QWidget *modal)
    {
        const std::pair<quint32, int> all[]
            = {{kEsc, Qt::Key_Escape}, {kEnter, Qt::Key_Return}, {kSpace, Qt::Key_Space}};
        const char *names[] = {"Esc", "Enter", "Space"};
        const int n = 1 + random(2);
        int chosen[2] = {random(3), random(3)};
        const bool callAsItCloses = modal && chance(3);
        QStringList said;
        for (int i = 0; i < n; ++i)
            said << QString::fromLatin1(names[chosen[i]]);
        log(QStringLiteral("keys %1%2")
                .arg(said.join(QStringLiteral(", ")),
                    callAsItCloses ? QStringLiteral(", a call once a modal window closes") : QString()));
        if (callAsItCloses)
            new NextModal(this, QEvent::Hide, [this] { ring(); });
        for (int i = 0; i < n; ++i) {
            m_rules.keySent(all[chosen[i]].second);
            if (!tolva::test::keyOnScreen(all[chosen[i]].first))
                qInfo("walk seed %u step %d: the key could not be sent", m_seed, m_step);
            QTest::qWait(50 + random(251));
        }
    }

    // The user ticks or unticks 常に前面, with a click where it shows, else as a click would.
    void tick()
    {
        auto *chk = child<QCheckBox>(m_cust.get(), "chk_popup");
        const bool ticking = !chk->isChecked();
        log(QStringLiteral("%1 常に前面").arg(ticking ? QStringLiteral("tick") : QStringLiteral("untick")));
        if (chk->isVisible() && tolva::test::shownShare(chk) > 0.97) {
            tolva::test::clickOnScreen(chk->mapToGlobal(chk->rect().center()));
            m_rules.handAt(chk->mapToGlobal(chk->rect().center()), true);
        } else
            chk->click();
        if (!openPopups().isEmpty() && chance(2)) {
            // Then a call: it comes in front of the older ones, with the tick in force.
            (void)QTest::qWaitFor([&] { return chk->isChecked() == ticking; }, CallRules::kSettleMs);
            log(QStringLiteral("%1 常に前面, then a call")
                    .arg(ticking ? QStringLiteral("tick") : QStringLiteral("untick")));
            ring();
        }
    }

    void closePopup()
    {
        QList<F93_CTI_Window *> shown;
        for (F93_CTI_Window *p : openPopups())
            if (tolva::test::shownShare(p->Cmd_Close) > 0.97)
                shown << p;
        if (shown.isEmpty()) {
            log(QStringLiteral("no click: no pop-up's 閉じる shows"));
            return;
        }
        F93_CTI_Window *p = shown.at(random(int(shown.size())));
        log(QStringLiteral("click 閉じる of pop-up #%1").arg(p->callOrder()));
        tolva::test::clickOnScreen(p->Cmd_Close->mapToGlobal(p->Cmd_Close->rect().center()));
        m_rules.handAt(p->Cmd_Close->mapToGlobal(p->Cmd_Close->rect().center()), true);
    }

    static bool shows(QWidget *w) { return w && tolva::test::windowViewable(xWindowOf(w)); }

    // The program's windows the user minimised (pop-ups go with them on their own).
    static QList<QWidget *> minimisedWindows()
    {
        QList<QWidget *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isMinimized() && !qobject_cast<F93_CTI_Window *>(w)
                && w->windowType() == Qt::Window)
                out << w;
        return out;
    }

    // The user minimises a window with its title bar's button: the one the open modal window
    // belongs to, else a window of the program on the screen.
    void minimiseOne(QWidget *modal)
    {
        QList<QWidget *> can;
        if (modal) {
            // A box over a dialog belongs to the dialog's window.
            QWidget *owner = modal;
            while (owner && owner->windowType() == Qt::Dialog)
                owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
            if (shows(owner))
                can << owner;
        } else {
            for (QWidget *w : QApplication::topLevelWidgets())
                if ((w == m_menu || qobject_cast<F01_CUST_MAIN *>(w)) && w->isVisible() && shows(w))
                    can << w;
        }
        if (can.isEmpty()) {
            log(QStringLiteral("no minimising: the window is not on the screen"));
            return;
        }
        QWidget *w = can.at(random(int(can.size())));
        log(QStringLiteral("minimise %1 \"%2\"%3")
                .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle(),
                    modal ? QStringLiteral(" with its modal window open") : QString()));
        minimise(xWindowOf(w));
        QPointer<QWidget> guard(w);
        if (!QTest::qWaitFor([&] { return !guard || !shows(guard); }, kHung))
            qInfo("walk seed %u step %d: the window was not minimised", m_seed, m_step);
    }

    // The user brings a minimised window back (from the task bar).
    void restoreOne()
    {
        const QList<QWidget *> down = minimisedWindows();
        if (down.isEmpty())
            return;
        QWidget *w = down.at(random(int(down.size())));
        log(QStringLiteral("restore %1 \"%2\"")
                .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle()));
        m_rules.restored(xWindowOf(w));
        restore(xWindowOf(w));
        QPointer<QWidget> guard(w);
        if (!QTest::qWaitFor([&] { return !guard || shows(guard); }, CallRules::kSettleMs))
            qInfo("walk seed %u step %d: the window did not come back", m_seed, m_step);
    }

    // The user aims at a button of the modal window, the phone rings, and the click follows.
    void aimedClick(QWidget *modal)
    {
        ++m_handBusy;
        const auto free = qScopeGuard([this] { --m_handBusy; });
        QList<QPushButton *> buttons;
        if (shows(modal))
            for (QPushButton *b : modal->findChildren<QPushButton *>())
                if (b->isVisible() && b->isEnabled() && tolva::test::shownShare(b) > 0.97)
                    buttons << b;
        if (buttons.isEmpty()) {
            log(QStringLiteral("no click: no button of %1 shows")
                    .arg(QString::fromLatin1(modal->metaObject()->className())));
            return;
        }
        QPushButton *b = buttons.at(random(int(buttons.size())));
        const QPoint at = b->mapToGlobal(b->rect().center());
        const int rest = 100 + random(200);
        const int after = random(600);
        log(QStringLiteral("aim at %1 \"%2\" of %3, a call, the click %4 ms after it")
                .arg(b->objectName(), QString(b->text()).remove(QLatin1Char('&')),
                    QString::fromLatin1(modal->metaObject()->className()))
                .arg(after));
        pointerTo(at);
        QTest::qWait(rest); // the hand rests on the button
        m_rules.aimedAt(b, at);
        ring();
        QTest::qWait(after);
        m_rules.clickSent();
        clickHere();
        m_rules.clickEnds();
    }

    // Where the user types: a box of the program (edit mode for 備考) or the other program.
    struct TypingTarget
    {
        QString what;
        QPointer<QWidget> window; // null: the other program
        std::function<QString()> holds;
        std::function<void()> done; // what the walk undoes after (edit mode, the tick)
    };

    // The user types words into a box while calls come; now and then the user turns to a pop-up
    // with a click on it and goes on typing.
    void type(QWidget *modal)
    {
        ++m_handBusy;
        const auto free = qScopeGuard([this] { --m_handBusy; });
        static const QString kWords = QStringLiteral("abcdefgh ijklm nopqr stuvw");
        const QStringList all = kWords.split(QLatin1Char(' '));
        const int from = random(int(all.size()));
        const QString words = all.mid(from, 1 + random(2)).join(QLatin1Char(' '));
        int kind = random(2); // 0: the program's box, 1: the other program
        auto *sr = qobject_cast<F01_CUST_SR *>(modal);
        if (modal && (!sr || !shows(sr)))
            kind = 1;
        if (!modal && !shows(m_cust.get()))
            kind = 1;
        QList<int> callsAt;
        for (int n = random(3) + (chance(4) ? 0 : 1); n > 1; --n)
            callsAt << random(int(words.size()));
        if (callsAt.isEmpty() && !chance(4))
            callsAt << random(int(words.size()));
        int turnAt = -1;
        if (!callsAt.isEmpty() && chance(6)) {
            const int first = *std::min_element(callsAt.begin(), callsAt.end());
            QList<int> after;
            for (int i = first + 1; i < words.size(); ++i)
                if (words.at(i - 1) != QLatin1Char(' '))
                    after << i;
            if (!after.isEmpty())
                turnAt = after.at(random(int(after.size())));
        }
        const std::optional<TypingTarget> target = kind == 1 ? intoOtherProgram()
            : sr                                             ? intoNameBox(sr)
                                                             : intoRemarks();
        if (!target)
            return; // logged
        QStringList plan;
        for (const int i : std::as_const(callsAt))
            plan << QStringLiteral("a call before key %1").arg(i + 1);
        if (turnAt >= 0)
            plan << QStringLiteral("a click on the newest pop-up before key %1").arg(turnAt + 1);
        log(QStringLiteral("type \"%1\" into %2%3")
                .arg(words, target->what,
                    plan.isEmpty() ? QString() : QStringLiteral(", ") + plan.join(QStringLiteral(", "))));
        m_rules.typingInto(target->what, target->window, target->holds);
        for (int i = 0; i < words.size(); ++i) {
            for (const int c : std::as_const(callsAt))
                if (c == i)
                    ring();
            if (i == turnAt)
                turnToPopup();
            const QChar ch = words.at(i);
            m_rules.typed(ch);
            m_rules.keySent(ch == QLatin1Char(' ') ? int(Qt::Key_Space) : Qt::Key_A + (ch.unicode() - u'a'));
            if (!tolva::test::keyOnScreen(ch.unicode()))
                qInfo("walk seed %u step %d: the key could not be sent", m_seed, m_step);
            QTest::qWait(60 + random(140)); // a typist's pace
        }
        m_rules.typingEnds();
        if (target->done)
            target->done();
    }

    void turnToPopup()
    {
        const QList<F93_CTI_Window *> open = openPopups();
        if (open.isEmpty())
            return;
        F93_CTI_Window *p = open.last();
        for (F93_CTI_Window *o : open)
            if (o->callOrder() > p->callOrder())
                p = o;
        const std::optional<QPoint> at = uncoveredPoint(
            QRect(p->Lbl_Date->mapToGlobal(QPoint(0, 0)), p->Lbl_Date->size()), xWindowOf(p));
        if (!at)
            return;
        tolva::test::clickOnScreen(*at);
        m_rules.handAt(*at, true);
        m_rules.turnedToPopup(QStringLiteral("a click on pop-up #%1").arg(p->callOrder()));
    }

    static QString keyboardNow()
    {
        QWidget *f = QApplication::focusWidget();
        return QStringLiteral("the keyboard on %1 of %2, the active window %3")
            .arg(f ? f->objectName() : QStringLiteral("nothing"),
                f ? QString::fromLatin1(f->window()->metaObject()->className()) : QStringLiteral("-"),
                CallRules::windowName(tolva::test::activeManagedWindow()));
    }

    // A click where the box shows, and the box empty once it has the keyboard.
    template <typename Box>
    bool clickInto(Box *box, QWidget *window)
    {
        const std::optional<QPoint> at
            = uncoveredPoint(QRect(box->mapToGlobal(QPoint(0, 0)), box->size()), xWindowOf(window));
        if (!at)
            return false;
        tolva::test::clickOnScreen(*at);
        m_rules.handAt(*at, true);
        QPointer<Box> guard(box);
        // Where the keyboard went instead is R7's to find: the user types on.
        if (!QTest::qWaitFor(
                [&] {
                    return guard && guard->hasFocus()
                        && QGuiApplication::focusWindow() == window->windowHandle();
                },
                CallRules::kSettleMs))
            qInfo().noquote() << QStringLiteral(
                "walk seed %1 step %2: the click did not put the keyboard there (%3)")
                                     .arg(m_seed)
                                     .arg(m_step)
                                     .arg(keyboardNow());
        if (!guard)
            return false;
        box->clear();
        return true;
    }

    // 顧客を編集 of the customer window `window` pressed by the user's hand where it shows; where
    // it does not, pressed in place only while the window has the keyboard. A press the program is
    // handed on a window without the keyboard is none the user can make: the program makes the
    // window active as edit mode enters a field, and the window manager raises it unasked.
    bool pressEdit(QWidget *window)
    {
        auto *edit = child<QAbstractButton>(window, "cmd_cust_upd");
        if (!edit->isVisible() || !edit->isEnabled())
            return false;
        if (const std::optional<QPoint> at
            = uncoveredPoint(QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()), xWindowOf(window))) {
            tolva::test::clickOnScreen(*at);
            m_rules.handAt(*at, true);
            return true;
        }
        if (QGuiApplication::focusWindow() != window->windowHandle())
            return false;
        QTest::mouseClick(edit, Qt::LeftButton);
        return true;
    }

    std::optional<TypingTarget> intoRemarks()
    {
        // The customer shown again (a Yes before deleted it), then edited.
        db().exec(BoundSql(QStringLiteral("UPDATE T_CUST_MAIN SET DelDate = NULL")));
        m_cust->m_STR_SR_SQL = allCustomers();
        m_cust->SR_List_View(m_cust->m_STR_SR_SQL);
        if (!QApplication::activeModalWidget() && m_cust->custMode() == 0 && !pressEdit(m_cust.get())) {
            log(QStringLiteral("no typing: 顧客を編集 does not show"));
            return std::nullopt;
        }
        (void)QTest::qWaitFor(
            [this] { return !m_cust || QApplication::activeModalWidget() || m_cust->custMode() == 2; },
            CallRules::kSettleMs);
        if (QApplication::activeModalWidget() || !m_cust || m_cust->custMode() != 2) {
            log(QStringLiteral("no typing: the customer window did not enter edit mode"));
            return std::nullopt;
        }
        auto *box = child<QPlainTextEdit>(m_cust.get(), "txt_alart");
        const auto leave = [this] {
            if (m_cust && m_cust->custMode() == 2 && !QApplication::activeModalWidget())
                click(m_cust.get(), "cmd_cust_cancel");
        };
        if (!clickInto(box, m_cust.get())) {
            log(QStringLiteral("no typing: 備考 does not show"));
            leave();
            return std::nullopt;
        }
        QPointer<QPlainTextEdit> guard(box);
        return TypingTarget {QStringLiteral("備考 txt_alart of the customer window"), m_cust.get(),
            [guard] { return guard ? guard->toPlainText() : QStringLiteral("(closed)"); }, leave};
    }

    std::optional<TypingTarget> intoNameBox(F01_CUST_SR *sr)
    {
        QCheckBox *chk = sr->Chk_SR[size_t(CondName)];
        QPointer<QLineEdit> box(sr->Txt_SRcomp);
        if (!box->isEnabled()) {
            // The tick by the user puts the keyboard in the box.
            const std::optional<QPoint> at
                = uncoveredPoint(QRect(chk->mapToGlobal(QPoint(0, 0)), chk->size()), xWindowOf(sr));
            if (at) {
                tolva::test::clickOnScreen(*at);
                m_rules.handAt(*at, true);
                (void)QTest::qWaitFor([&] { return !box || box->isEnabled(); }, CallRules::kSettleMs);
            }
        }
        if (!box || !box->isEnabled() || !clickInto(box.data(), sr)) {
            log(QStringLiteral("no typing: the search dialog's name box does not show or is not enabled"));
            return std::nullopt;
        }
        QPointer<QCheckBox> tick(chk);
        return TypingTarget {QStringLiteral("the name box Txt_SRcomp of the search dialog"), sr,
            [box] { return box ? box->text() : QStringLiteral("(closed)"); },
            [tick] {
                if (tick)
                    tick->setChecked(false); // the box on the dialog stays the one without a condition
            }};
    }

    std::optional<TypingTarget> intoOtherProgram()
    {
        const quint32 w = m_other.window();
        std::optional<QPoint> at = uncoveredPoint(tolva::test::windowGeometry(w), w);
        if (!at) {
            // Covered: the user brings it forward from the task bar.
            m_rules.broughtForward(w);
            restore(w);
            (void)QTest::qWaitFor(
                [&] { return (at = uncoveredPoint(tolva::test::windowGeometry(w), w)).has_value(); },
                CallRules::kSettleMs);
        }
        if (!at) {
            log(QStringLiteral("no typing: the other program's window is covered"));
            return std::nullopt;
        }
        tolva::test::clickOnScreen(*at);
        m_rules.handAt(*at, true);
        if (!QTest::qWaitFor([w] { return tolva::test::activeManagedWindow() == w; }, CallRules::kSettleMs))
            qInfo().noquote() << QStringLiteral(
                "walk seed %1 step %2: the click did not put the keyboard there (%3)")
                                     .arg(m_seed)
                                     .arg(m_step)
                                     .arg(keyboardNow());
        m_other.clear();
        return TypingTarget {
            QStringLiteral("another program's window"), nullptr, [this] { return m_other.received(); }, {}};
    }

    // The walk's end: the modal windows answered one at a time (each step lets the loop of the
    // one closed end), then the rest closed.
    void finishStep()
    {
        if (QWidget *m = QApplication::activeModalWidget()) {
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
            arm(50);
            return;
        }
        if (!m_frames.isEmpty()) {
            arm(50);
            return;
        }
        tidyUp();
        m_done = true;
    }

    void tidyUp()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<F93_CTI_Window *>(w)
                || (qobject_cast<F01_CUST_MAIN *>(w) && w != m_cust.get()
                    && w->testAttribute(Qt::WA_DeleteOnClose)))
                delete w;
        m_cust.reset();
    }

    const quint32 m_seed;
    const int m_steps;
    const bool m_newActs = newActs();
    std::mt19937 m_rng;
    WindowFixture &m_fx;
    QWidget *m_menu;
    OtherProgram &m_other;
    CallRules &m_rules;
    std::unique_ptr<F01_CUST_MAIN> m_cust;
    QList<Frame> m_frames;
    int m_handBusy = 0; // a typing or an aimed click runs (held by a box it opened)
    QPointer<F01_CUST_MAIN> m_second; // a second customer window the user opened
    bool m_answerClose = false; // its close question is the user's to answer
    bool m_answerEnter = false; // with Enter (else a click)
    int m_step = 0;
    bool m_finishing = false;
    bool m_done = false;
    QString m_action = QStringLiteral("the start");
    QStringList m_violations;
    std::map<QString, int> m_byRule;
};

QString screenSize()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? QStringLiteral("%1x%2").arg(s->geometry().width()).arg(s->geometry().height()) : QString();
}

} // namespace

class TestCtiWalk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!tolva::test::underRealXServer())
            QSKIP("No X server could be started here (xvfb-run missing or failing): the walk is not run.");
        if (!tolva::test::underWindowManager())
            QSKIP("openbox could not be started on the X server: the walk is not run.");
    }

    void walk_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("steps");
        QList<quint32> seeds {3, 17, 29};
        if (const QString asked = qEnvironmentVariable("TOLVA_WALK_SEEDS"); !asked.isEmpty()) {
            seeds.clear();
            for (const QString &s : asked.split(QLatin1Char(','), Qt::SkipEmptyParts))
                seeds << s.trimmed().toUInt();
        }
        const int steps = qEnvironmentVariableIsSet("TOLVA_WALK_STEPS")
            ? qEnvironmentVariableIntValue("TOLVA_WALK_STEPS")
            : 30;
        for (const quint32 seed : seeds)
            QTest::addRow("seed %u", seed) << seed << steps;
    }
    void walk()
    {
        QFETCH(quint32, seed);
        QFETCH(int, steps);
        WindowFixture fx;
        Services::setClock(nullptr); // the pop-ups' key guard ends as it does for the user
        insertCustomer(42, QStringLiteral("山田太郎"), {{"tel1_SR", "0312345678"}});
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("CTICHECK"), "0");
        Services::setMessages(nullptr); // the program's own boxes, on the screen
        QVERIFY2(QFile::exists(libraryPath()), qPrintable(libraryPath() + QStringLiteral(" not built")));
        QTemporaryDir dir;
        SimulatedAdapter adapter(dir.path());
        QVERIFY(adapter.start());
        mapAdapter(dir.path(), adapter);
        F01_CUST_MAIN::setRingScoutPath(libraryPath());
        const auto restore = qScopeGuard([] {
            F01_CUST_MAIN::setRingScoutPath({});
            Services::setMessages(nullptr);
            Services::setUrls(nullptr);
        });
        // Another program the user types in, over the lower right of the program's windows.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        OtherProgram other(QRect(area.right() - 440, area.bottom() - 300, 400, 240));
        QTRY_VERIFY_WITH_TIMEOUT(tolva::test::windowViewable(other.window())
                && tolva::test::managedWindowsBottomToTop().contains(other.window()),
            kHung);
        // The import window of another library, as the main menu opens it through the window
        // opener: a dialog of its size.
        WindowRegistry::add(Walk::kLargeWindow, [](QWidget *parent) {
            auto *w = new QDialog(parent);
            w->setWindowTitle(QStringLiteral("顧客データインポート"));
            w->resize(982, 681);
            return w;
        });
        QWidget menu; // stands in for the main menu
        menu.setWindowTitle(globals().appTitle);
        menu.resize(720, 560);
        tolva::test::RecordingUrls urls; // no web page opens from a button the keys press
        if (newActs()) {
            Services::setUrls(&urls);
            // Its 終了, which asks before the program ends; Enter on a focused button presses it,
            // as in every window of the program.
            installButtonEnter();
            auto *end = new QPushButton(QStringLiteral("終了"), &menu);
            end->setObjectName(QStringLiteral("Cmd_End"));
            end->setGeometry(600, 500, 100, 30);
            QObject::connect(end, &QPushButton::clicked, &menu, [&menu] {
                Services::messages().askYesNo(
                    &menu, globals().appTitle, globals().appTitle + QStringLiteral("を終了しますか？"));
            });
        }
        centreOnScreen(&menu);
        QVERIFY(activate(&menu, kHung));

        CallRules rules;
        rules.everyActTold();
        rules.checkTick();
        if (newActs())
            rules.keyGate();
        QElapsedTimer took;
        took.start();
        Walk walk(seed, steps, fx, &menu, other, rules);
        walk.start();
        QVERIFY2(QTest::qWaitFor([&] { return walk.done(); }, steps * 90000 + 60000),
            qPrintable(QStringLiteral("the walk hung after %1").arg(walk.lastAction())));
        QStringList byRule;
        int total = 0;
        for (const char *r :
            {"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9", "R10", "R11", "R12", "R13"}) {
            const auto it = walk.byRule().find(QString::fromLatin1(r));
            const int n = it == walk.byRule().end() ? 0 : it->second;
            total += n;
            byRule << QStringLiteral("%1=%2").arg(QString::fromLatin1(r)).arg(n);
        }
        qInfo().noquote() << QStringLiteral(
            "walk summary: seed %1 screen %2 steps %3 violations %4 %5 seconds %6")
                                 .arg(seed)
                                 .arg(screenSize())
                                 .arg(steps)
                                 .arg(total)
                                 .arg(byRule.join(QLatin1Char(' ')))
                                 .arg(took.elapsed() / 1000);
        QVERIFY2(walk.violations().isEmpty(),
            qPrintable(walk.violations().join(QStringLiteral("\n"))
                + QStringLiteral("\nreplay: TOLVA_WALK_SEEDS=%1 TOLVA_WALK_STEPS=%2 TOLVA_XSERVER_SCREEN=%3 "
                                 "customer_ctiwalk")
                      .arg(seed)
                      .arg(steps)
                      .arg(screenSize())));
    }
};

TOLVA_XSERVER_OPENBOX_TEST_MAIN(TestCtiWalk)

#include "tst_ctiwalk.moc"
