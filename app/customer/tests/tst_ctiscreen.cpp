// Where a call's pop-up appears on a real X server under a window manager (openbox, as on a
// user's desktop; the test runs itself under xvfb-run and starts it): in front of the customer
// window, whether or not it is to stay on top. A call that comes while a box of the program is
// open gets its pop-up beside the box: the box stays in front, visible and answerable with a
// click, and the pop-up comes in front once the box is answered; that holds too when the call
// comes as the box opens, before the window manager has placed it, and when the box moves onto
// the pop-up afterwards, by the program or dragged by the user's hand. The pop-up also keeps clear
// of the search dialog and of a question asked later by another window; a later call shows in
// front of an earlier one, and a dialog the user dragged (even by a few pixels) stays where the
// user left it with its buttons whole. After each step the rules of CallRules.h hold too. The
// screen is read back from the X server: at a window's place the screen shows that window's own
// pixels. Waits end at the state itself; their bound only ends a hung test.
#include "CallRules.h"
#include "FakeNumber.h"
#include "WindowFixture.h"
#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/SettingsFile.h"
#include "customer/F01_CUST_SR.h"
#include "customer/F93_CTI_Window.h"
#include "report/ReportWindow.h"
#include "testsupport/StrayLine.h"
#include "testsupport/XServerTest.h"
#include "ui/BoxOnItsOwn.h"
#include "ui/ButtonEnter.h"
#include "ui/FittedMessageBox.h"
#include "ui/KeyGate.h"
#include "ui/KeyboardOffers.h"
#include "ui/LockWaitFeedback.h"
#include "ui/Look.h"
#include "ui/ModalRefusal.h"
#include "ui/XConnection.h"

#include <QAbstractNativeEventFilter>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLockFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTextEdit>
#include <QThread>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <utility>

namespace {

// Another program on the display: a plain X window of a process of its own, this test program
// started again with TOLVA_CTISCREEN_TYPIST="x,y,width,height". It prints its window's id on the
// first line, then every key typed into it as its character, and runs until it is killed.
[[noreturn]] void runTypist(const char *place)
{
    int x = 100, y = 100, width = 600, height = 360;
    std::sscanf(place, "%d,%d,%d,%d", &x, &y, &width, &height);
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        _exit(2);
    const xcb_setup_t *setup = xcb_get_setup(c);
    xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(x), int16_t(y), uint16_t(width),
        uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char title[] = "other program";
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, strlen(title), title);
    const xcb_intern_atom_cookie_t nameCookie = xcb_intern_atom(c, 0, 12, "_NET_WM_NAME");
    const xcb_intern_atom_cookie_t utf8Cookie = xcb_intern_atom(c, 0, 11, "UTF8_STRING");
    xcb_intern_atom_reply_t *name = xcb_intern_atom_reply(c, nameCookie, nullptr);
    xcb_intern_atom_reply_t *utf8 = xcb_intern_atom_reply(c, utf8Cookie, nullptr);
    if (name && utf8)
        xcb_change_property(
            c, XCB_PROP_MODE_REPLACE, window, name->atom, utf8->atom, 8, strlen(title), title);
    // Takes the keyboard when clicked (WM_HINTS input), stands where it asked (USPosition, USSize).
    const uint32_t hints[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    uint32_t sizeHints[18] = {};
    sizeHints[0] = 1 | 2;
    sizeHints[1] = uint32_t(x);
    sizeHints[2] = uint32_t(y);
    sizeHints[3] = uint32_t(width);
    sizeHints[4] = uint32_t(height);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
        32, 18, sizeHints);
    xcb_map_window(c, window);
    xcb_flush(c);
    xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(c,
        xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    if (!map)
        _exit(3);
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
    std::printf("%u\n", unsigned(window));
    std::fflush(stdout);
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
            const xcb_keysym_t sym = syms[(key->detail - setup->min_keycode) * map->keysyms_per_keycode];
            if (sym >= 0x20 && sym < 0x7f)
                std::putchar(int(sym));
            else
                std::printf("<%x>", unsigned(sym));
            std::fflush(stdout);
        }
        std::free(event);
    }
    _exit(0);
}

// Before the test program proper: the copy started as the other program is that program only.
[[maybe_unused]] const bool typistStarted = [] {
    if (const char *place = std::getenv("TOLVA_CTISCREEN_TYPIST"))
        runTypist(place);
    return false;
}();

} // namespace

using namespace tolva;
using namespace tolva::customer;
using namespace tolva::customer::test;
using tolva::test::shownShare;

namespace {

enum class Box { None, SaveQuestion, SearchRefused, LineError };
// The window closed after its own question: a customer window editing or adding a customer, or a
// window of another kind.
enum class Asking { Editing, Adding, OtherWindow };
// The window a box blocks, chosen in a taskbar: the customer window under its delete question,
// the main menu under its exit question, the staff window under its close question.
enum class Blocked { CustomerUnderDelete, MenuUnderExit, WindowUnderClose };

// A window of another kind that asks before it closes, as the staff window or the schedule do
// while a record is being edited.
class AskingWindow : public QWidget
{
public:
    explicit AskingWindow(QString question) : m_question(std::move(question)) { resize(520, 360); }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (!Services::messages().askYesNo(this, globals().appTitle, m_question))
            event->ignore();
    }

private:
    QString m_question;
};

// When the call comes: once the box is on the screen and has the keyboard; in the turn after the
// box was shown (as a rule before the window manager has framed and placed it); once the box is
// on the screen, the box then moving onto the pop-up;
// once the box is on the screen, the user then dragging it onto the pop-up by its title bar.
enum class Call { BoxActive, BoxOpening, BoxMovesOnto, BoxDraggedOnto };

constexpr int kHung = 30000; // ms: only a hung test waits this long

F93_CTI_Window *popup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<F93_CTI_Window *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

// Runs `act` once a modal window of the given kind is the active modal window and exposed, from
// within that window's own event loop (as events reach a program while its box is open).
template <typename Modal>
void whenShown(std::function<void(Modal *)> act)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto *m = qobject_cast<Modal *>(QApplication::activeModalWidget());
        if (!m || !m->isVisible() || !m->windowHandle() || !m->windowHandle()->isExposed())
            return;
        poll->stop();
        poll->deleteLater();
        act(m);
    });
    poll->start();
}

// Runs `act` in the turn after a window of the given kind is shown.
template <typename Shown>
class AfterShow : public QObject
{
public:
    explicit AfterShow(std::function<void()> act) : m_act(std::move(act)) { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<Shown *>(watched) && m_act)
            QTimer::singleShot(0, this, std::exchange(m_act, nullptr));
        return false;
    }

private:
    std::function<void()> m_act;
};

// Runs `act` in the turn after a window of the given kind first gets an event of the given type
// (shown, given the keyboard).
template <typename Watched>
class AfterEvent : public QObject
{
public:
    AfterEvent(QEvent::Type type, std::function<void()> act) : m_type(type), m_act(std::move(act))
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type && qobject_cast<Watched *>(watched) && m_act)
            QTimer::singleShot(0, this, std::exchange(m_act, nullptr));
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_act;
};

// The window manager's word on a box's place before the screen shows it, as a loaded machine
// gives it: held back from framing the box (stopped as the box is shown, before Qt asks for it to
// be mapped), it tells another place first, which the program takes in, then the one the box
// asked for, each as a window manager tells a place (a synthetic ConfigureNotify through the X
// server), and then frames and maps the box while the program is busy, so that the program reads
// that place with the screen's first showing of the box. Told, not moved: the window manager
// would answer a real move late, after the program's own moves, and tell a place the box has left.
class PlaceToldFirst : public QObject
{
public:
    explicit PlaceToldFirst(const QPoint &by) : m_by(by), m_wm(pid_t(tolva::test::windowManagerProcess()))
    {
        qApp->installEventFilter(this);
    }
    ~PlaceToldFirst() override { goOn(); }
    PlaceToldFirst(const PlaceToldFirst &) = delete;
    PlaceToldFirst &operator=(const PlaceToldFirst &) = delete;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_box) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                m_box = box;
                m_stopped = m_wm > 0 && kill(m_wm, SIGSTOP) == 0;
                // Once the box has placed itself.
                QTimer::singleShot(0, this, [this] {
                    if (!m_box)
                        return goOn();
                    m_asked = m_box->geometry();
                    tell(m_asked.translated(m_by));
                });
            }
        } else if (event->type() == QEvent::Move && m_box && watched == m_box && !m_asked.isNull()
            && m_box->geometry() == m_asked.translated(m_by) && !std::exchange(m_toldFirst, true)) {
            // The turn after the program has looked at the box there.
            QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { toldAndShown(); }); });
        }
        return false;
    }

private:
    void toldAndShown()
    {
        if (!m_box || !tell(m_asked))
            return goOn();
        goOn();
        // Busy until the screen shows the box and its news are with the program.
        const xcb_window_t window = xWindowOf(m_box);
        QElapsedTimer waited;
        waited.start();
        while (!tolva::test::windowViewable(window) && !waited.hasExpired(kHung))
            usleep(1000);
        free(xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
    }
    static xcb_connection_t *connection()
    {
        const auto *x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        return x ? x->connection() : nullptr;
    }
    bool tell(const QRect &place)
    {
        xcb_connection_t *c = connection();
        const xcb_window_t window = m_box ? xWindowOf(m_box) : 0;
        if (!c || !window)
            return false;
        xcb_configure_notify_event_t told {};
        told.response_type = XCB_CONFIGURE_NOTIFY;
        told.event = window;
        told.window = window;
        told.above_sibling = XCB_NONE;
        told.x = int16_t(place.x());
        told.y = int16_t(place.y());
        told.width = uint16_t(place.width());
        told.height = uint16_t(place.height());
        // The server copies 32 bytes, more than the event's own.
        char sent[32] = {};
        std::memcpy(sent, &told, sizeof told);
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, sent);
        // Sent before the window manager goes on.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return true;
    }
    void goOn()
    {
        if (std::exchange(m_stopped, false))
            kill(m_wm, SIGCONT);
    }

    QPoint m_by;
    pid_t m_wm;
    bool m_stopped = false;
    bool m_toldFirst = false;
    QRect m_asked;
    QPointer<QMessageBox> m_box;
};

// The open pop-up other than `older` (the later call's).
F93_CTI_Window *popupOtherThan(const QWidget *older)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<F93_CTI_Window *>(w); p && p != older && p->isVisible())
            return p;
    return nullptr;
}

// The pop-up of the latest call.
F93_CTI_Window *newestPopup()
{
    F93_CTI_Window *newest = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<F93_CTI_Window *>(w);
            p && p->isVisible() && (!newest || p->callOrder() > newest->callOrder()))
            newest = p;
    return newest;
}

QPoint centreOf(QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The program's open modal windows (or only `only`) that the pop-up's frame overlaps, by their
// frames as the window manager last reported them; empty when it is clear of all.
QString overlaps(F93_CTI_Window *p, QWidget *only = nullptr)
{
    QStringList out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != p && (!only || w == only) && w->isVisible() && w->isModal()
            && w->frameGeometry().intersects(p->frameGeometry()))
            out << QStringLiteral("%1's frame %2 under the pop-up's %3")
                       .arg(w->metaObject()->className(), text(w->frameGeometry()), text(p->frameGeometry()));
    return out.join(QStringLiteral("; "));
}

// What the screen shows of each window, with where each stands (its frame) and, for a pop-up,
// whether it is kept on top: enough to tell from a failure on a busy machine what went wrong.
QString shown(const QList<QWidget *> &windows)
{
    QStringList out;
    for (QWidget *w : windows) {
        QString one = QStringLiteral("%1 %2 at %3")
                          .arg(w->metaObject()->className())
                          .arg(shownShare(w))
                          .arg(text(w->frameGeometry()));
        if (qobject_cast<F93_CTI_Window *>(w))
            one += (w->windowFlags() & Qt::WindowStaysOnTopHint) ? QStringLiteral(" on top")
                                                                 : QStringLiteral(" not on top");
        out << one;
    }
    QStringList stacking;
    for (const quint32 id : tolva::test::managedWindowsBottomToTop())
        stacking << tolva::test::windowTitle(id);
    return QStringLiteral("the screen shows of ") + out.join(QStringLiteral(", "))
        + QStringLiteral(" (stacked from the bottom: ") + stacking.join(QStringLiteral(" | "))
        + QLatin1Char(')');
}

// Every window of the program on the screen.
QList<QWidget *> shownWindows()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << w;
    return out;
}

// The window the X server sends keys to: a window of the program by its class, another by its title.
QString keyboardHolder()
{
    const xcb_window_t focus = x11::inputFocus();
    if (QWidget *w = x11::programWindow(focus))
        return QString::fromLatin1(w->metaObject()->className());
    return focus > 1 ? QStringLiteral("\"%1\" (%2)").arg(tolva::test::windowTitle(focus)).arg(focus)
                     : QStringLiteral("no window (%1)").arg(focus);
}

// Where the windows stand and what the screen shows of them, how the window manager stacks every
// window of the program and which window it made active: a failure that explains itself.
QString standing(const QList<QWidget *> &windows, CallRules &rules)
{
    const quint32 active = tolva::test::activeManagedWindow();
    return shown(windows) + QStringLiteral("; ") + rules.screen() + QStringLiteral("; the active window: ")
        + (active ? QStringLiteral("\"%1\"").arg(tolva::test::windowTitle(active)) : QStringLiteral("none"));
}

bool allShown(const QList<QWidget *> &windows)
{
    return std::all_of(windows.begin(), windows.end(), [](QWidget *w) { return shownShare(w) > 0.97; });
}

// Each window whole on the screen, and the pop-up clear of every open modal window (or only of
// `only`).
#define VERIFY_BESIDE(p, only, ...)                                                                          \
    do {                                                                                                     \
        QVERIFY2(QTest::qWaitFor(                                                                            \
                     [&] {                                                                                   \
                         return allShown({p, __VA_ARGS__});                                                  \
                     },                                                                                      \
                     kHung),                                                                                 \
            qPrintable(shown({p, __VA_ARGS__}) + QStringLiteral("; ") + shown(shownWindows())));             \
        QTRY_VERIFY2_WITH_TIMEOUT(overlaps(p, only).isEmpty(), qPrintable(overlaps(p, only)), kHung);        \
    } while (false)
#define VERIFY_SIDE_BY_SIDE(p, ...) VERIFY_BESIDE(p, nullptr, __VA_ARGS__)

// Where the user's hand grips a window to drag it: its title bar, just above its own place (Qt may
// not know the frame of a window framed on a busy machine).
QPoint titleBarOf(QWidget *w)
{
    return {w->geometry().center().x(), w->geometry().top() - 8};
}

// The user drags a window by its title bar by `by`, as far as the window manager lets it go; true
// once the window stands there as the X server reports it (its place then in Qt too).
// The top-level widget shown in `window`: Qt may make a new X window for a widget whose flags
// changed, and QWidget::find by the window's id then finds none.
QWidget *widgetShownIn(const QWindow *window)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (window && w->windowHandle() == window)
            return w;
    return nullptr;
}

// Every window of the program that has the keyboard from its making on, by class ("none": no
// window of the program).
class KeyboardTrail
{
public:
    KeyboardTrail()
        : m_watch(QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [this](QWindow *focus) {
              QWidget *window = widgetShownIn(focus);
              windows << (window ? QString::fromLatin1(window->metaObject()->className())
                                 : QStringLiteral("none"));
          }))
    { }
    ~KeyboardTrail() { QObject::disconnect(m_watch); }
    KeyboardTrail(const KeyboardTrail &) = delete;
    KeyboardTrail &operator=(const KeyboardTrail &) = delete;

    QStringList windows;

private:
    QMetaObject::Connection m_watch;
};

// The window manager offers `w` the keyboard once more (WM_TAKE_FOCUS), as a busy openbox may
// while it hands the keyboard on after a window went.
bool offerKeyboardLate(QWidget *w)
{
    const auto *x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x ? x->connection() : nullptr;
    if (!c || !w)
        return false;
    const auto atom = [c](const char *name) {
        xcb_intern_atom_reply_t *r
            = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    };
    xcb_client_message_event_t offer {};
    offer.response_type = XCB_CLIENT_MESSAGE;
    offer.format = 32;
    offer.window = xWindowOf(w);
    offer.type = atom("WM_PROTOCOLS");
    offer.data.data32[0] = atom("WM_TAKE_FOCUS");
    offer.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, offer.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&offer));
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return true;
}

bool dragBy(QWidget *w, const QPoint &by)
{
    const QPoint from = titleBarOf(w);
    const QPoint start = w->geometry().topLeft();
    if (!tolva::test::clickOnScreen(from) || !tolva::test::dragOnScreen(quint32(w->winId()), from, from + by))
        return false;
    // Openbox may hold the window a little at the screen's and other windows' edges.
    return QTest::qWaitFor(
        [&] {
            return (w->geometry().topLeft() - start - by).manhattanLength() < 40
                && tolva::test::windowGeometry(quint32(w->winId())).topLeft() == w->geometry().topLeft();
        },
        kHung);
}

// True once the program has taken in what is pending and the window stands where the program put
// it, as the X server reports.
bool settled(QWidget *w)
{
    QCoreApplication::processEvents();
    return QTest::qWaitFor(
        [w] {
            return tolva::test::windowGeometry(quint32(w->windowHandle()->winId())).topLeft()
                == w->geometry().topLeft();
        },
        kHung);
}

// The window has stood still on the screen long enough for a user to see where it is and aim at
// it: the program places a dialog as it first shows.
bool standsStill(QWidget *w)
{
    QElapsedTimer still;
    still.start();
    QRect last;
    return QTest::qWaitFor(
        [&] {
            const QRect now = tolva::test::windowGeometry(quint32(w->windowHandle()->winId()));
            if (now != last) {
                last = now;
                still.restart();
            }
            return still.elapsed() >= 300;
        },
        kHung);
}

// The modal window the user works in shows its buttons whole.
QString buttonsShown(const QList<QWidget *> &buttons)
{
    QStringList out;
    for (QWidget *b : buttons)
        out << QStringLiteral("%1 %2 at %3")
                   .arg(b->objectName())
                   .arg(tolva::test::shownShare(b))
                   .arg(text(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())));
    return QStringLiteral("the screen shows of ") + out.join(QStringLiteral(", "));
}

// The newest call in sight while a dialog is open: its number whole on the screen (and its name
// where `withName`), every button of the dialog whole, and no pop-up under the customer window;
// empty when all hold, else what does not.
QString callInSight(F93_CTI_Window *newest, QWidget *dialog, QWidget *customerWindow, bool withName)
{
    QStringList out;
    QList<QWidget *> parts {newest->Lbl_Tel};
    if (withName)
        parts << newest->Lbl_Name;
    if (!allShown(parts))
        out << shown(parts);
    QList<QWidget *> buttons;
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->isVisible())
            buttons << b;
    if (!allShown(buttons))
        out << buttonsShown(buttons);
    const QList<quint32> stacking = tolva::test::managedWindowsBottomToTop();
    const qsizetype customerAt = stacking.indexOf(quint32(customerWindow->winId()));
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<F93_CTI_Window *>(w) && w->isVisible()
            && stacking.indexOf(quint32(w->winId())) < customerAt)
            out << QStringLiteral("a pop-up under the customer window");
    return out.join(QStringLiteral("; "));
}

// Waits for the call to be in sight and fails the test with what the screen shows if it is not.
#define VERIFY_CALL_IN_SIGHT(newest, dialog, customerWindow, withName)                                       \
    do {                                                                                                     \
        QString why;                                                                                         \
        const bool inSight = QTest::qWaitFor(                                                                \
            [&] { return (why = callInSight(newest, dialog, customerWindow, withName)).isEmpty(); }, kHung); \
        QVERIFY2(inSight, qPrintable(why + QStringLiteral("; ") + shown(shownWindows())));                   \
    } while (false)

// Room on the screen above or below the dialog for a pop-up's frame down to the bottom of its name.
bool roomForName(F93_CTI_Window *p, QWidget *dialog)
{
    const QRect area = dialog->screen()->availableGeometry();
    const QRect d = dialog->frameGeometry();
    const int nameBottom
        = p->Lbl_Name->geometry().bottom() + (p->geometry().top() - p->frameGeometry().top());
    return d.top() - area.top() > nameBottom + 8
        || area.bottom() - d.bottom() > p->frameGeometry().height() + 8;
}

enum class Dialog { Search, DeleteQuestion };

// How the user chooses a window in the window manager's switch: Alt+Tab, or a taskbar's request.
enum class Turn { AltTab, Taskbar };

// Where the user types as a call comes: the customer window's 備考 in edit mode, the search
// dialog's name box, another program's window (with nothing of this program open but the waiting
// customer window, or with its search dialog open too).
enum class Typing { Remarks, SearchName, OtherProgram, OtherProgramOverDialog };

// Another program's window on the display (runTypist), a process of its own.
class OtherProgram
{
public:
    explicit OtherProgram(const QRect &place)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLVA_CTISCREEN_TYPIST"),
            QStringLiteral("%1,%2,%3,%4")
                .arg(place.x())
                .arg(place.y())
                .arg(place.width())
                .arg(place.height()));
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(), QStringList());
    }
    ~OtherProgram()
    {
        m_process.kill();
        m_process.waitForFinished(kHung);
    }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    // Its window once the window manager manages it, brought up in front as from the taskbar (a
    // busy openbox maps a window it does not make active under the active one, where a click
    // aimed at it lands on the program); 0 when it did not come.
    quint32 window()
    {
        (void)QTest::qWaitFor(
            [this] {
                read();
                return m_window && tolva::test::managedWindowsBottomToTop().contains(m_window)
                    && tolva::test::windowViewable(m_window);
            },
            kHung);
        if (m_window && tolva::test::activateOnScreen(m_window))
            (void)QTest::qWaitFor([this] { return tolva::test::activeManagedWindow() == m_window; }, kHung);
        return m_window;
    }
    // What was typed into it.
    QString typed()
    {
        read();
        return m_typed;
    }

private:
    void read()
    {
        m_out += m_process.readAllStandardOutput();
        if (!m_window) {
            const qsizetype end = m_out.indexOf('\n');
            if (end < 0)
                return;
            m_window = m_out.left(end).toUInt();
            m_out.remove(0, end + 1);
        }
        m_typed = QString::fromLatin1(m_out);
    }

    QProcess m_process;
    QByteArray m_out;
    quint32 m_window = 0;
    QString m_typed;
};

// Where the user clicks into another program's window: a point of it that no window of the
// program covers, its middle where that is clear. The program may raise a call over that program
// as the user turns to it (a box open keeps the newest number in sight), before or after the
// window manager raises that program: a click at a covered point would land on the call.
QPoint clearOfProgram(quint32 window)
{
    const QRect place = tolva::test::windowGeometry(window);
    QList<QRect> frames;
    for (QWidget *w : shownWindows())
        frames << tolva::test::frameOnScreen(xWindowOf(w));
    const auto clear = [&](const QPoint &at) {
        return std::none_of(frames.begin(), frames.end(), [&](const QRect &f) { return f.contains(at); });
    };
    if (clear(place.center()))
        return place.center();
    for (int y = place.top() + 8; y < place.bottom() - 4; y += 8)
        for (int x = place.left() + 8; x < place.right() - 4; x += 8)
            if (clear(QPoint(x, y)))
                return QPoint(x, y);
    return place.center();
}

// The keysym of a character the test types (letters and blanks).
quint32 keysymOf(QChar c)
{
    return c.unicode();
}

// Whether a mouse button's release has reached a window (before its widgets handle it), and which
// of the program's windows the releases since reached.
class ReleaseSeen : public QObject
{
public:
    bool seen = false;
    QStringList reached;
    // Names a window a release reached, as it reaches it.
    std::function<QString(QWindow *)> name;
    ReleaseSeen() { qApp->installEventFilter(this); }
    void watch(QWindow *window)
    {
        seen = false;
        reached.clear();
        m_window = window;
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonRelease || !watched->isWindowType())
            return false;
        seen |= watched == m_window;
        reached << (name ? name(static_cast<QWindow *>(watched)) : QStringLiteral("a window"));
        return false;
    }
    QPointer<QWindow> watched() const { return m_window; }

private:
    QPointer<QWindow> m_window;
};

// Counts the key releases that reach the program's windows, before any filter of it sees them.
class KeysSeen : public QObject
{
public:
    int released = 0;
    KeysSeen() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease && watched->isWindowType())
            ++released;
        return false;
    }
};

// The keys that reach a window of the program, before any filter of the program's (a box holding
// keys) takes them.
class KeysReaching : public QObject
{
public:
    explicit KeysReaching(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    QString keys;
    QStringList anywhere; // every key that reached a window of the program, with the window
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWindowType())
            return false;
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (m_window && static_cast<QWindow *>(watched) == m_window->windowHandle())
            keys += text;
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        const auto w = std::find_if(
            windows.begin(), windows.end(), [&](const QWidget *t) { return t->windowHandle() == watched; });
        anywhere << QStringLiteral("\"%1\" to %2")
                        .arg(text,
                            w != windows.end() ? QString::fromLatin1((*w)->metaObject()->className())
                                               : QStringLiteral("a window"));
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

// The X server's times of the Esc presses the program gets, the second one to `window`.
class EscTimes : public QAbstractNativeEventFilter
{
public:
    explicit EscTimes(xcb_window_t window) : m_window(window) { qApp->installNativeEventFilter(this); }
    ~EscTimes() override { qApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *e = static_cast<const xcb_generic_event_t *>(message);
        if ((e->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(e);
            m_presses << std::pair(key->event, key->time);
        }
        return false;
    }
    // Milliseconds from the first press to the second, where the second went to the window.
    std::optional<qint32> gap() const
    {
        if (m_presses.size() != 2 || m_presses[1].first != m_window)
            return std::nullopt;
        return qint32(m_presses[1].second - m_presses[0].second);
    }

private:
    xcb_window_t m_window;
    QList<std::pair<xcb_window_t, xcb_timestamp_t>> m_presses;
};

// Keeps the program busy for `ms` as the first key press reaches `window` (its shortcuts first),
// before the program handles it: a loaded machine's program sees the key late.
class BusyOnFirstKey : public QObject
{
public:
    BusyOnFirstKey(QWindow *window, int ms) : m_window(window), m_ms(ms) { qApp->installEventFilter(this); }
    bool slept = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (slept || (type != QEvent::KeyPress && type != QEvent::ShortcutOverride))
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (watched == m_window || (widget && widget->window()->windowHandle() == m_window)) {
            slept = true;
            QThread::msleep(ulong(m_ms));
        }
        return false;
    }

private:
    QPointer<QWindow> m_window;
    int m_ms;
};

// The keyboard as the window manager's switch holds it: the grab's focus-out on a window of the
// program, until the focus-in at its end.
class SwitchGrab : public QAbstractNativeEventFilter
{
public:
    SwitchGrab() { qApp->installNativeEventFilter(this); }
    ~SwitchGrab() override { qApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *e = static_cast<const xcb_generic_event_t *>(message);
        const auto *f = reinterpret_cast<const xcb_focus_in_event_t *>(e); // focus-out alike
        if ((e->response_type & 0x7f) == XCB_FOCUS_OUT && f->mode == XCB_NOTIFY_MODE_GRAB)
            held = true;
        if ((e->response_type & 0x7f) == XCB_FOCUS_IN && f->mode == XCB_NOTIFY_MODE_UNGRAB)
            held = false;
        return false;
    }
    bool held = false;
};

// The screen's word that it shows a call's pop-up other than `older` (mapped, exposed), held from
// the program as a busy program reads it late, until let go: then told once.
class NewCallsShownLate : public QAbstractNativeEventFilter
{
public:
    explicit NewCallsShownLate(QWidget *older) : m_older(older) { qApp->installNativeEventFilter(this); }
    ~NewCallsShownLate() override { letGo(); }
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (!m_holding || type != "xcb_generic_event_t")
            return false;
        const auto *e = static_cast<const xcb_generic_event_t *>(message);
        const int kind = e->response_type & 0x7f;
        if (kind != XCB_EXPOSE && kind != XCB_MAP_NOTIFY)
            return false;
        const xcb_window_t window = kind == XCB_EXPOSE
            ? reinterpret_cast<const xcb_expose_event_t *>(e)->window
            : reinterpret_cast<const xcb_map_notify_event_t *>(e)->window;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<F93_CTI_Window *>(w) && w != m_older && xWindowOf(w) == window) {
                if (!m_held.contains(window))
                    m_held << window;
                return true;
            }
        return false;
    }
    void letGo()
    {
        if (!std::exchange(m_holding, false))
            return;
        qApp->removeNativeEventFilter(this);
        const auto *x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *c = x ? x->connection() : nullptr;
        if (!c)
            return;
        // Qt takes a window mapped for shown whole.
        for (const xcb_window_t window : std::as_const(m_held)) {
            xcb_map_notify_event_t mapped {};
            mapped.response_type = XCB_MAP_NOTIFY;
            mapped.event = window;
            mapped.window = window;
            char sent[32] = {};
            std::memcpy(sent, &mapped, sizeof mapped);
            xcb_send_event(c, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, sent);
        }
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

private:
    QPointer<QWidget> m_older;
    QList<xcb_window_t> m_held;
    bool m_holding = true;
};

// The key that types `keysym` on the X server of `c`; 0 for none.
xcb_keycode_t keycodeOn(xcb_connection_t *c, quint32 keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
    xcb_keycode_t code = 0;
    if (map) {
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
        const int per = map->keysyms_per_keycode;
        for (int k = 0; k < count && !code && per > 0; ++k)
            if (syms[k * per] == keysym)
                code = xcb_keycode_t(setup->min_keycode + k);
        free(map);
    }
    return code;
}

// Alt held, Tab pressed `tabs` times, Alt let go, in a hand's time (XTEST). A busy window manager
// may take the keyboard for its switch only after Alt went up: its list then stays up until the
// next key, so the hand lets go of Alt once more, as a user does.
bool altTabInTime(int tabs)
{
    const auto *x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x ? x->connection() : nullptr;
    if (!c)
        return false;
    const xcb_keycode_t alt = keycodeOn(c, 0xffe9);
    const xcb_keycode_t tab = keycodeOn(c, 0xff09);
    if (!alt || !tab)
        return false;
    const auto key = [c](uint8_t type, xcb_keycode_t code, int after) {
        xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
        QTest::qWait(after);
    };
    SwitchGrab grab;
    key(XCB_KEY_PRESS, alt, 60);
    for (int i = 0; i < tabs; ++i) {
        key(XCB_KEY_PRESS, tab, 40);
        key(XCB_KEY_RELEASE, tab, 120);
    }
    key(XCB_KEY_RELEASE, alt, 0);
    for (int again = 0; again < 3 && !QTest::qWaitFor([&] { return !grab.held; }, 1500); ++again) {
        key(XCB_KEY_PRESS, alt, 120);
        key(XCB_KEY_RELEASE, alt, 0);
    }
    return !grab.held;
}

// Once nothing on the screen changes for a moment: the stacking, the window the window manager
// made active and the program's keyboard (a window manager taking a window on late included).
void calm()
{
    QElapsedTimer still;
    still.start();
    QString last;
    (void)QTest::qWaitFor(
        [&] {
            QStringList now;
            for (const quint32 id : tolva::test::managedWindowsBottomToTop())
                now << QString::number(id);
            now << QString::number(tolva::test::activeManagedWindow())
                << QString::number(quintptr(QGuiApplication::focusWindow()));
            if (const QString joined = now.join(QLatin1Char(' ')); joined != last) {
                last = joined;
                still.restart();
            }
            return still.elapsed() >= 250;
        },
        kHung);
}

} // namespace

// Keys typed through the X server at a typist's pace, one every 150 ms, by a timer of its own: the
// typing goes on whatever event loop the program runs (a box's own). `atKey` runs, in a turn of
// its own, once that many keys are typed.
class PacedTyping : public QObject
{
public:
    PacedTyping(QList<quint32> keys, int at, std::function<void()> atKey)
        : m_keys(std::move(keys)), m_at(at), m_atKey(std::move(atKey))
    {
        m_timer.setInterval(150);
        connect(&m_timer, &QTimer::timeout, this, [this] { next(); });
        m_timer.start();
    }
    bool done() const { return m_typed == m_keys.size(); }
    bool failed = false; // a key the X server did not take
    QElapsedTimer sinceLastKey;

private:
    void next()
    {
        if (done()) {
            m_timer.stop();
            return;
        }
        failed |= !tolva::test::keyOnScreen(m_keys.at(m_typed));
        sinceLastKey.start();
        if (++m_typed == m_at && m_atKey)
            QTimer::singleShot(0, this, std::exchange(m_atKey, nullptr));
    }

    QList<quint32> m_keys;
    int m_at;
    std::function<void()> m_atKey;
    qsizetype m_typed = 0;
    QTimer m_timer;
};

// Closes every box after the first a moment after it shows, as a stray key may open boxes that
// nobody would answer (the first is the one the test watches).
class LaterBoxesClosed : public QObject
{
public:
    LaterBoxesClosed() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *m = qobject_cast<QMessageBox *>(watched);
        if (!m || m_seen.contains(m))
            return false;
        m_seen << m;
        if (m_seen.size() > 1)
            QTimer::singleShot(1000, m, [m] {
                if (m->isVisible())
                    m->done(QMessageBox::No);
            });
        return false;
    }

private:
    QList<QPointer<QMessageBox>> m_seen;
};

class TestCtiScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!tolva::test::underRealXServer())
            QSKIP("No X server could be started here (xvfb-run missing or failing): where a call's "
                  "pop-up appears is not checked.");
        if (!tolva::test::underWindowManager())
            QSKIP("openbox could not be started on the X server: where a call's pop-up appears "
                  "under a window manager is not checked.");
    }

    void cleanup()
    {
        Services::setMessages(nullptr);
        while (QWidget *p = popup())
            delete p;
    }

    void popupInFront_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<Box>("box");
        QTest::addColumn<Call>("call");
        const std::pair<Box, const char *> boxes[] = {{Box::SaveQuestion, "save question"},
            {Box::SearchRefused, "no search condition box"}, {Box::LineError, "line error box"}};
        const std::pair<Call, const char *> calls[]
            = {{Call::BoxActive, "open"}, {Call::BoxOpening, "opening"},
                {Call::BoxMovesOnto, "moving onto it"}, {Call::BoxDraggedOnto, "dragged onto it"}};
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s, no box", top) << onTop << Box::None << Call::BoxActive;
            for (const auto &[box, boxName] : boxes)
                for (const auto &[call, callName] : calls)
                    QTest::addRow("%s, %s %s", top, boxName, callName) << onTop << box << call;
        }
    }
    void popupInFront()
    {
        QFETCH(bool, onTop);
        QFETCH(Box, box);
        QFETCH(Call, call);
        const bool noRoom
            = box == Box::SearchRefused && (call == Call::BoxMovesOnto || call == Call::BoxDraggedOnto);
        WindowFixture fx;
        CallRules rules;
        F01_CUST_MAIN::setRingScoutPath(QStringLiteral("/nonexistent/libringscout.so"));
        insertCustomer(42, QStringLiteral("山田太郎"), {{"tel1_SR", "0312345678"}});
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("CTICHECK"), onTop ? "1" : "0");
        Services::setMessages(nullptr); // the program's own boxes, on the screen
        auto w = fx.full();
        w->move(0, 0);
        QVERIFY(activate(w.get(), kHung));
        // Wait mode ticks the box from the setting.
        child<QCheckBox>(w.get(), "chk_popup")
            ->setChecked(
                AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("CTICHECK")) == QLatin1String("1"));
        showWaiting(w.get());
        CALL_RULES_HOLD(rules);
        FakeNumber number(::ringscout::ntValidNumber, QStringLiteral("0312345678"));
        bool rung = false;
        const auto ring = [&] {
            if (!std::exchange(rung, true))
                w->ringa_OnPhoneDetect(&number);
        };
        std::optional<AfterShow<QMessageBox>> ringAsBoxOpens;
        if (call == Call::BoxOpening)
            ringAsBoxOpens.emplace(ring);

        if (box == Box::None) {
            ring();
        } else {
            QMessageBox::StandardButton answered = QMessageBox::NoButton;
            whenShown<QMessageBox>([&](QMessageBox *m) {
                // A failed check still closes the box, so the test goes on to its end.
                const auto closeAnyway = qScopeGuard([m] {
                    if (m->isVisible())
                        m->done(QMessageBox::Cancel);
                });
                QVERIFY(QTest::qWaitForWindowActive(m, kHung));
                if (call != Call::BoxOpening)
                    CALL_RULES_HOLD(rules);
                ring();
                F93_CTI_Window *p = popup();
                QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
                CALL_RULES_HOLD(rules);
                if (call == Call::BoxMovesOnto || call == Call::BoxDraggedOnto) {
                    QVERIFY2(QTest::qWaitFor(
                                 [&] {
                                     return allShown({m, p});
                                 },
                                 kHung),
                        qPrintable(standing({m, p}, rules)));
                    // The box moves onto the lower part of the pop-up (there is room above it
                    // on the customer window) and stands there, as the window manager reports.
                    const QPoint onto(p->geometry().x(), p->geometry().bottom() + 1 - m->height());
                    if (call == Call::BoxMovesOnto) {
                        m->move(onto - (m->geometry().topLeft() - m->pos()));
                        QTRY_COMPARE_WITH_TIMEOUT(
                            tolva::test::windowGeometry(quint32(m->winId())).topLeft(), onto, kHung);
                        QTRY_COMPARE_WITH_TIMEOUT(m->geometry().topLeft(), onto, kHung);
                    } else {
                        // The user takes the box by its title bar (a click), then drags it. The
                        // window manager raises the box's window with the box and may hold the box
                        // a little at other windows' edges.
                        const QPoint from = titleBarOf(m);
                        QVERIFY(tolva::test::clickOnScreen(from));
                        QVERIFY(tolva::test::dragOnScreen(
                            quint32(m->winId()), from, from + onto - m->geometry().topLeft()));
                        QTRY_VERIFY2_WITH_TIMEOUT((m->geometry().topLeft() - onto).manhattanLength() < 40,
                            qPrintable(QStringLiteral("the box stands at %1").arg(text(m->geometry()))),
                            kHung);
                        rules.dragged(m);
                    }
                    CALL_RULES_HOLD(rules);
                }
                // Both on the screen whole, side by side, the pop-up clear of the search dialog
                // too; the box keeps the keyboard. A box moved onto the pop-up over the search
                // dialog leaves no room clear of both on this screen: the box then shows whole
                // over the pop-up, and the caller's number and name show beside it.
                if (noRoom)
                    QVERIFY2(QTest::qWaitFor(
                                 [&] {
                                     return allShown({m, p->Lbl_Tel, p->Lbl_Name});
                                 },
                                 kHung),
                        qPrintable(shown({m, p->Lbl_Tel, p->Lbl_Name}) + QStringLiteral("; ")
                            + shown(shownWindows())));
                else
                    VERIFY_SIDE_BY_SIDE(p, m);
                QCOMPARE(QGuiApplication::focusWindow(), m->windowHandle());
                // The user answers the box with a click where its button shows.
                QAbstractButton *answer
                    = m->button(box == Box::SaveQuestion ? QMessageBox::No : QMessageBox::Ok);
                QVERIFY(answer);
                answered = m->standardButton(answer);
                QVERIFY(tolva::test::clickOnScreen(centreOf(answer)));
                QTRY_VERIFY_WITH_TIMEOUT(!m->isVisible(), kHung);
                CALL_RULES_HOLD(rules);
            });
            switch (box) {
            case Box::SaveQuestion:
                click(w.get(), "cmd_cust_add");
                child<QLineEdit>(w.get(), "txt_CompName_Kanji")->setText(QStringLiteral("佐藤花子"));
                click(w.get(), "cmd_cust_Set");
                QCOMPARE(count(QStringLiteral("T_CUST_MAIN")), 1); // いいえ: nothing saved
                break;
            case Box::SearchRefused:
                whenShown<F01_CUST_SR>([&rules](F01_CUST_SR *d) {
                    const auto closeAnyway = qScopeGuard([d] {
                        if (d->isVisible())
                            d->reject();
                    });
                    CALL_RULES_HOLD(rules);
                    QTest::mouseClick(d->Cmd_SR, Qt::LeftButton); // nothing ticked: refused
                    QVERIFY(d->isVisible());
                    QTest::mouseClick(d->Cmd_Cancel, Qt::LeftButton);
                });
                click(w.get(), "Cmd_SR");
                break;
            case Box::LineError:
                w->ringa_OnCommError(8);
                // After the hands' pause.
                QTRY_VERIFY_WITH_TIMEOUT(
                    answered != QMessageBox::NoButton || QTest::currentTestFailed(), kHung);
                break;
            case Box::None:
                break;
            }
            if (QTest::currentTestFailed())
                return;
            QVERIFY(answered != QMessageBox::NoButton);
        }
        F93_CTI_Window *p = popup();
        QVERIFY(p);
        QVERIFY(QTest::qWaitForWindowExposed(p, kHung));
        CALL_RULES_HOLD(rules);
        // Kept above the boxes only while one is open: the tick's choice once they are closed.
        QTRY_COMPARE_WITH_TIMEOUT(bool(p->windowFlags() & Qt::WindowStaysOnTopHint), onTop, kHung);
        // The customer window lies under the pop-up, so only the pop-up can show there (the pop-up
        // that found no room went to a corner of the screen; one beside the search dialog may
        // stand at the screen's bottom edge, below the customer window's).
        QVERIFY(noRoom || w->frameGeometry().intersects(p->frameGeometry()));
        QTRY_VERIFY2_WITH_TIMEOUT(shownShare(p) > 0.97,
            qPrintable(QStringLiteral("the screen shows %1 of the pop-up").arg(shownShare(p))), kHung);
        // The pop-up leaves the keyboard with the window it was in.
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow() && !p->isActiveWindow(), kHung);
        Services::setMessages(nullptr);
    }

    void clickAimedAtTheDialogAsACallComes_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("waiting");
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s, waiting", top) << onTop << true;
            // Not shown waiting: the dialog opens where it opens, over the place of a call.
            QTest::addRow("%s, the dialog over the call's place", top) << onTop << false;
        }
    }
    // The user's pointer rests on the search dialog's キャンセル as a call comes, and the user
    // clicks: the dialog stands where it stood and the click closes it.
    void clickAimedAtTheDialogAsACallComes()
    {
        QFETCH(bool, onTop);
        QFETCH(bool, waiting);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop, waiting);
        QVERIFY(w);
        bool done = false;
        whenShown<F01_CUST_SR>([&](F01_CUST_SR *d) {
            const auto closeAnyway = qScopeGuard([d] {
                if (d->isVisible())
                    d->reject();
            });
            QVERIFY(QTest::qWaitForWindowActive(d, kHung) && settled(d));
            CALL_RULES_HOLD(rules);
            const QPoint at = d->geometry().topLeft();
            const QPoint aimed = centreOf(d->Cmd_Cancel);
            QCursor::setPos(aimed);
            QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), aimed, kHung);
            ring(w.get());
            F93_CTI_Window *p = popup();
            QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung) && settled(p) && settled(d));
            const QPoint before = d->geometry().topLeft();
            QVERIFY(tolva::test::clickOnScreen(aimed));
            QVERIFY2(QTest::qWaitFor([d] { return !d->isVisible(); }, kHung),
                qPrintable(
                    QStringLiteral("the click at %1,%2 missed キャンセル: ").arg(aimed.x()).arg(aimed.y())
                    + standing({d, p}, rules)));
            QCOMPARE(before, at);
            done = true;
        });
        click(w.get(), "Cmd_SR");
        QVERIFY(done);
        CALL_RULES_HOLD(rules);
    }

    void dialogNudgedThenTwoCalls_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<QPoint>("nudge");
        const std::pair<QPoint, const char *> nudges[] = {{{0, 5}, "5 px down"}, {{0, -5}, "5 px up"},
            {{0, 20}, "20 px down"}, {{0, -20}, "20 px up"}, {{5, 0}, "5 px right"}, {{-20, 0}, "20 px left"},
            {{0, -40}, "40 px up"}, {{-40, 0}, "40 px left"}, {{40, 0}, "40 px right"}};
        for (const bool onTop : {false, true})
            for (const auto &[nudge, name] : nudges)
                QTest::addRow("%s, %s", onTop ? "on top" : "not on top", name) << onTop << nudge;
    }
    // The user nudges the search dialog by hand, then two calls come: each shows its number and
    // its caller's name, and the dialog stays where the user put it with its buttons whole.
    void dialogNudgedThenTwoCalls()
    {
        QFETCH(bool, onTop);
        QFETCH(QPoint, nudge);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        bool done = false;
        whenShown<F01_CUST_SR>([&](F01_CUST_SR *d) {
            const auto closeAnyway = qScopeGuard([d] { d->reject(); });
            QVERIFY(QTest::qWaitForWindowActive(d, kHung) && settled(d));
            CALL_RULES_HOLD(rules);
            const QPoint start = d->geometry().topLeft();
            QVERIFY(dragBy(d, nudge));
            rules.dragged(d);
            const QPoint dropped = d->geometry().topLeft();
            // As far as the window manager let it go (it holds a window at the screen's edge).
            QVERIFY2(dropped != start && (dropped - start - nudge).manhattanLength() < 40,
                qPrintable(QStringLiteral("the dialog went from %1,%2 to %3,%4")
                               .arg(start.x())
                               .arg(start.y())
                               .arg(dropped.x())
                               .arg(dropped.y())));
            F93_CTI_Window *older = nullptr;
            for (int call = 1; call <= 2; ++call) {
                ring(w.get());
                F93_CTI_Window *newest = popupOtherThan(older);
                QVERIFY(newest && QTest::qWaitForWindowExposed(newest, kHung) && settled(newest));
                VERIFY_CALL_IN_SIGHT(newest, d, w.get(), true);
                QCOMPARE(d->geometry().topLeft(), dropped);
                CALL_RULES_HOLD(rules);
                older = newest;
            }
            QCOMPARE(QGuiApplication::focusWindow(), d->windowHandle());
            done = true;
        });
        click(w.get(), "Cmd_SR");
        QVERIFY(done);
    }

    void popupClearOfSearchDialog_data() { onTopRows(); }
    // A call while the search dialog is open, then a box on the dialog: the pop-up covers neither.
    void popupClearOfSearchDialog()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        bool done = false;
        whenShown<F01_CUST_SR>([&](F01_CUST_SR *d) {
            const auto closeAnyway = qScopeGuard([d] {
                if (d->isVisible())
                    d->reject();
            });
            CALL_RULES_HOLD(rules);
            ring(w.get());
            F93_CTI_Window *p = popup();
            QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
            VERIFY_SIDE_BY_SIDE(p, d);
            CALL_RULES_HOLD(rules);
            whenShown<QMessageBox>([&](QMessageBox *m) {
                const auto closeBox = qScopeGuard([m] {
                    if (m->isVisible())
                        m->done(QMessageBox::Cancel);
                });
                VERIFY_SIDE_BY_SIDE(p, m);
                CALL_RULES_HOLD(rules);
                QVERIFY(tolva::test::clickOnScreen(centreOf(m->button(QMessageBox::Ok))));
                QTRY_VERIFY_WITH_TIMEOUT(!m->isVisible(), kHung);
            });
            QTest::mouseClick(d->Cmd_SR, Qt::LeftButton); // nothing ticked: refused with a box
            if (QTest::currentTestFailed())
                return;
            VERIFY_SIDE_BY_SIDE(p, d);
            CALL_RULES_HOLD(rules);
            QVERIFY(tolva::test::clickOnScreen(centreOf(d->Cmd_Cancel)));
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), kHung);
            done = true;
        });
        click(w.get(), "Cmd_SR");
        QVERIFY(done);
        CALL_RULES_HOLD(rules);
    }

    void popupClearOfLaterQuestion_data() { onTopRows(); }
    // A pop-up left open after its customer window closed, then another window's question (the
    // main menu's exit question): the question shows whole and takes a click.
    void popupClearOfLaterQuestion()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        CallRules rules;
        QWidget menu;
        menu.setWindowTitle(globals().appTitle);
        menu.resize(720, 560);
        centreOnScreen(&menu);
        QVERIFY(activate(&menu, kHung));
        {
            auto w = waitingWindow(fx, onTop);
            QVERIFY(w);
            CALL_RULES_HOLD(rules);
            ring(w.get());
        }
        F93_CTI_Window *p = popup();
        QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
        QTRY_VERIFY_WITH_TIMEOUT(shownShare(p) > 0.97, kHung);
        CALL_RULES_HOLD(rules);
        bool answered = false;
        whenShown<QMessageBox>([&](QMessageBox *m) {
            const auto closeAnyway = qScopeGuard([m] {
                if (m->isVisible())
                    m->done(QMessageBox::Yes); // not ended: no program to end here
            });
            QVERIFY(QTest::qWaitForWindowActive(m, kHung));
            VERIFY_SIDE_BY_SIDE(p, m);
            CALL_RULES_HOLD(rules);
            QVERIFY(tolva::test::clickOnScreen(centreOf(m->button(QMessageBox::No))));
            QTRY_VERIFY_WITH_TIMEOUT(!m->isVisible(), kHung);
            answered = true;
        });
        QVERIFY(!Services::messages().askYesNo(
            &menu, globals().appTitle, globals().appTitle + QStringLiteral("を終了しますか？")));
        QVERIFY(answered);
        CALL_RULES_HOLD(rules);
    }

    void laterCallInFront_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<Dialog>("dialog");
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s, search dialog", top) << onTop << Dialog::Search;
            QTest::addRow("%s, delete question", top) << onTop << Dialog::DeleteQuestion;
        }
    }
    // A pop-up open, then a dialog of the program, then a second call: the later call shows whole
    // in front of the earlier one while the dialog is open and once it is answered, and the
    // pop-up with the keyboard then is one the user sees.
    void laterCallInFront()
    {
        QFETCH(bool, onTop);
        QFETCH(Dialog, dialog);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        ring(w.get());
        F93_CTI_Window *first = popup();
        QVERIFY(first && QTest::qWaitForWindowExposed(first, kHung));
        QTRY_VERIFY_WITH_TIMEOUT(shownShare(first) > 0.97, kHung);
        CALL_RULES_HOLD(rules);
        F93_CTI_Window *later = nullptr;
        bool answered = false;
        const auto inDialog = [&](QWidget *d, QWidget *answer) {
            const auto closeAnyway = qScopeGuard([d] { d->close(); });
            QVERIFY(QTest::qWaitForWindowActive(d, kHung));
            VERIFY_SIDE_BY_SIDE(first, d);
            CALL_RULES_HOLD(rules);
            ring(w.get());
            later = popupOtherThan(first);
            QVERIFY(later && QTest::qWaitForWindowExposed(later, kHung));
            VERIFY_SIDE_BY_SIDE(later, d);
            CALL_RULES_HOLD(rules);
            QCOMPARE(QGuiApplication::focusWindow(), d->windowHandle());
            QVERIFY(tolva::test::clickOnScreen(centreOf(answer)));
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), kHung);
            answered = true;
        };
        if (dialog == Dialog::Search) {
            whenShown<F01_CUST_SR>([&](F01_CUST_SR *d) { inDialog(d, d->Cmd_Cancel); });
            click(w.get(), "Cmd_SR");
        } else {
            w->m_STR_SR_SQL = allCustomers();
            w->SR_List_View(w->m_STR_SR_SQL);
            whenShown<QMessageBox>([&](QMessageBox *m) { inDialog(m, m->button(QMessageBox::No)); });
            click(w.get(), "cmd_cust_Del");
            QCOMPARE(count(QStringLiteral("T_CUST_MAIN")), 1); // いいえ: nothing deleted
        }
        QVERIFY(answered);
        QTRY_VERIFY2_WITH_TIMEOUT(w->isActiveWindow() && shownShare(later) > 0.97,
            qPrintable(QStringLiteral("the customer window %1active, %2")
                           .arg(w->isActiveWindow() ? "" : "not ")
                           .arg(shown({later, first}))),
            kHung);
        CALL_RULES_HOLD(rules);
    }

    void searchDialogDragged_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("up");
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s, dragged up", top) << onTop << true;
            QTest::addRow("%s, dragged down", top) << onTop << false;
        }
    }
    // The user puts the search dialog at an edge of the screen; a call shows beside it and the
    // dialog stays there. The user then drags the dialog about 170 px onto the pop-up, where the
    // screen has no room beside it: the dialog's buttons show whole. A later call leaves the
    // dialog where the user left it, its buttons whole; once the dialog is closed the later call
    // shows whole with the keyboard.
    void searchDialogDragged()
    {
        QFETCH(bool, onTop);
        QFETCH(bool, up);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        F93_CTI_Window *first = nullptr;
        F93_CTI_Window *later = nullptr;
        bool closed = false;
        whenShown<F01_CUST_SR>([&](F01_CUST_SR *d) {
            const auto closeAnyway = qScopeGuard([d] { d->reject(); });
            QVERIFY(QTest::qWaitForWindowActive(d, kHung));
            CALL_RULES_HOLD(rules);
            const QRect area = d->screen()->availableGeometry();
            const QRect framed = d->geometry().marginsAdded(FittedMessageBox::frameAllowance());
            QVERIFY(dragBy(d, {0, up ? area.bottom() - framed.bottom() : area.top() - framed.top()}));
            rules.dragged(d);
            CALL_RULES_HOLD(rules);
            const QPoint left = d->geometry().topLeft();
            ring(w.get());
            first = popup();
            QVERIFY(first && QTest::qWaitForWindowExposed(first, kHung));
            VERIFY_SIDE_BY_SIDE(first, d);
            QCOMPARE(d->geometry().topLeft(), left);
            CALL_RULES_HOLD(rules);

            QVERIFY(dragBy(d, {0, up ? -170 : 170}));
            rules.dragged(d);
            const QPoint dropped = d->geometry().topLeft();
            const QList<QWidget *> buttons {d->Cmd_SR, d->Cmd_Cancel};
            QVERIFY(settled(first));
            QTRY_VERIFY2_WITH_TIMEOUT(allShown(buttons), qPrintable(buttonsShown(buttons)), kHung);
            CALL_RULES_HOLD(rules);

            ring(w.get());
            later = popupOtherThan(first);
            QVERIFY(later && QTest::qWaitForWindowExposed(later, kHung) && settled(later));
            QTRY_VERIFY2_WITH_TIMEOUT(allShown(buttons), qPrintable(buttonsShown(buttons)), kHung);
            QCOMPARE(d->geometry().topLeft(), dropped);
            CALL_RULES_HOLD(rules);
            QCOMPARE(QGuiApplication::focusWindow(), d->windowHandle());
            QVERIFY(tolva::test::clickOnScreen(centreOf(d->Cmd_Cancel)));
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), kHung);
            closed = true;
        });
        click(w.get(), "Cmd_SR");
        QVERIFY(closed);
        QTRY_VERIFY2_WITH_TIMEOUT(w->isActiveWindow() && shownShare(later) > 0.97,
            qPrintable(QStringLiteral("the customer window %1active, %2")
                           .arg(w->isActiveWindow() ? "" : "not ")
                           .arg(shown({later, first}))),
            kHung);
        CALL_RULES_HOLD(rules);
    }

    void searchDialogNudged_data() { onTopRows(); }
    // The user nudges the search dialog by a few pixels, less than a frame, then a call comes:
    // the dialog stays where the user put it.
    void searchDialogNudged()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        bool closed = false;
        whenShown<F01_CUST_SR>([&](F01_CUST_SR *d) {
            const auto closeAnyway = qScopeGuard([d] { d->reject(); });
            QVERIFY(QTest::qWaitForWindowActive(d, kHung));
            CALL_RULES_HOLD(rules);
            QVERIFY(dragBy(d, {0, 10}));
            rules.dragged(d);
            CALL_RULES_HOLD(rules);
            ring(w.get());
            F93_CTI_Window *p = popup();
            QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
            CALL_RULES_HOLD(rules);
            closed = true;
        });
        click(w.get(), "Cmd_SR");
        QVERIFY(closed);
    }

    void nudgedSearchDialog_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<int>("nudge");
        for (const bool onTop : {false, true})
            for (const int nudge : {10, 20})
                QTest::addRow("%s, %d px up", onTop ? "on top" : "not on top", nudge) << onTop << nudge;
    }
    // A call while the search dialog is open, then the user nudges the dialog a little up, still
    // clear of the pop-up: the pop-up stays whole, and a second call leaves the dialog where the
    // user put it and shows in sight.
    void nudgedSearchDialog()
    {
        QFETCH(bool, onTop);
        QFETCH(int, nudge);
        WindowFixture fx;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        bool done = false;
        whenShown<F01_CUST_SR>([&](F01_CUST_SR *d) {
            const auto closeAnyway = qScopeGuard([d] { d->reject(); });
            QVERIFY(QTest::qWaitForWindowActive(d, kHung));
            ring(w.get());
            F93_CTI_Window *first = popup();
            QVERIFY(first && QTest::qWaitForWindowExposed(first, kHung));
            VERIFY_SIDE_BY_SIDE(first, d);
            QVERIFY(dragBy(d, {0, -nudge}));
            const QPoint dropped = d->geometry().topLeft();
            QVERIFY(settled(first));
            VERIFY_SIDE_BY_SIDE(first, d);
            ring(w.get());
            F93_CTI_Window *later = popupOtherThan(first);
            QVERIFY(later && QTest::qWaitForWindowExposed(later, kHung) && settled(later));
            VERIFY_CALL_IN_SIGHT(later, d, w.get(), true);
            QCOMPARE(d->geometry().topLeft(), dropped);
            QCOMPARE(QGuiApplication::focusWindow(), d->windowHandle());
            done = true;
        });
        click(w.get(), "Cmd_SR");
        QVERIFY(done);
    }

    void searchDialogMovedByHand_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("toMiddle");
        QTest::addColumn<bool>("afterCall");
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s, to the middle after a call", top) << onTop << true << true;
            QTest::addRow("%s, to the middle before a call", top) << onTop << true << false;
            QTest::addRow("%s, its top to y 200 before a call", top) << onTop << false << false;
            QTest::addRow("%s, its top to y 200 after a call", top) << onTop << false << true;
        }
    }
    // The user drags the search dialog to where no place beside it is clear (the middle of the
    // screen, or its top at y 200), before a call or after one, then a call comes: the caller's
    // number shows, and the name too where the screen has room for both; the dialog's buttons
    // show whole, no pop-up goes under the customer window, and the dialog stays where it was put.
    void searchDialogMovedByHand()
    {
        QFETCH(bool, onTop);
        QFETCH(bool, toMiddle);
        QFETCH(bool, afterCall);
        WindowFixture fx;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        bool done = false;
        whenShown<F01_CUST_SR>([&](F01_CUST_SR *d) {
            const auto closeAnyway = qScopeGuard([d] { d->reject(); });
            QVERIFY(QTest::qWaitForWindowActive(d, kHung));
            F93_CTI_Window *first = nullptr;
            if (afterCall) {
                ring(w.get());
                first = popup();
                QVERIFY(first && QTest::qWaitForWindowExposed(first, kHung) && settled(first));
            }
            const QRect area = d->screen()->availableGeometry();
            const QRect framed = d->frameGeometry();
            const int top = toMiddle ? area.center().y() - framed.height() / 2 : 200;
            QVERIFY(dragBy(d, {0, top - framed.top()}));
            const QPoint dropped = d->geometry().topLeft();
            ring(w.get());
            F93_CTI_Window *newest = popupOtherThan(first);
            QVERIFY(newest && QTest::qWaitForWindowExposed(newest, kHung) && settled(newest));
            VERIFY_CALL_IN_SIGHT(newest, d, w.get(), roomForName(newest, d));
            QVERIFY(toMiddle || roomForName(newest, d)); // y 200 leaves room above for both
            QCOMPARE(d->geometry().topLeft(), dropped);
            QCOMPARE(QGuiApplication::focusWindow(), d->windowHandle());
            done = true;
        });
        click(w.get(), "Cmd_SR");
        QVERIFY(done);
    }

    void keysAfterADialog_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<Qt::Key>("second");
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s, Esc then Esc", top) << onTop << Qt::Key_Escape;
            QTest::addRow("%s, Esc then Space", top) << onTop << Qt::Key_Space;
            QTest::addRow("%s, Esc then Enter", top) << onTop << Qt::Key_Return;
        }
    }
    // A call while the search dialog is open; the user leaves the dialog by habit with Esc and a
    // second key 120 ms later: the second key neither closes nor answers the call, nor ends
    // waiting; the pop-up then shows whole, with the keyboard only after the second Esc.
    void keysAfterADialog()
    {
        QFETCH(bool, onTop);
        QFETCH(Qt::Key, second);
        WindowFixture fx;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        QPointer<F93_CTI_Window> p;
        whenShown<F01_CUST_SR>([&](F01_CUST_SR *d) {
            const auto closeAnyway = qScopeGuard([d] { d->reject(); });
            QVERIFY(QTest::qWaitForWindowActive(d, kHung));
            ring(w.get());
            p = popup();
            QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
            // Where the keyboard goes back to in the customer window: its empty result list.
            child(w.get(), "Lsv_SRList")->setFocus();
            QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
        });
        click(w.get(), "Cmd_SR");
        QVERIFY(p);
        QTest::qWait(120);
        if (QWindow *focus = QGuiApplication::focusWindow())
            QTest::keyClick(focus, second);
        QTest::qWait(50);
        QVERIFY2(p && p->isVisible(), "the key closed the call");
        QVERIFY(fx.opener.opened.isEmpty()); // nor opened its customer
        QVERIFY(w->isVisible());
        // Esc in the customer window while the call shows brings the call forward with the keyboard;
        // Space and Enter stay with the customer window.
        QWidget *withKeys = second == Qt::Key_Escape ? static_cast<QWidget *>(p) : w.get();
        QTRY_VERIFY2_WITH_TIMEOUT(
            withKeys->isActiveWindow() && shownShare(p) > 0.97, qPrintable(shown({p, w.get()})), kHung);
    }

    void escEscAfterTwoCalls_data() { onTopRows(); }
    // Two calls, the older under the newer at one place, the user turned to the newer: Esc closes
    // it, the keyboard goes back to the customer window, and a second Esc 120 ms later leaves the
    // older open and waiting on, bringing the older forward with the keyboard.
    void escEscAfterTwoCalls()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        ring(w.get());
        QPointer<F93_CTI_Window> older = popup();
        QVERIFY(older && QTest::qWaitForWindowExposed(older, kHung));
        ring(w.get());
        QPointer<F93_CTI_Window> newer = popupOtherThan(older);
        QVERIFY(newer && QTest::qWaitForWindowExposed(newer, kHung));
        // The user turns to the newer call with a click.
        QTRY_VERIFY_WITH_TIMEOUT(!newer->clicksGuarded() && shownShare(newer) > 0.97, kHung);
        QVERIFY(tolva::test::clickOnScreen(centreOf(newer->Lbl_Date)));
        QTRY_VERIFY_WITH_TIMEOUT(newer->isActiveWindow() && !newer->keysGuarded(), kHung);
        QTest::keyClick(newer->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!newer, kHung);
        QTest::qWait(120);
        if (QWindow *focus = QGuiApplication::focusWindow())
            QTest::keyClick(focus, Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY2(older && older->isVisible(), "the second Esc closed the older call");
        QVERIFY(w->isVisible());
        QTRY_VERIFY2_WITH_TIMEOUT(
            older->isActiveWindow() && shownShare(older) > 0.97, qPrintable(shown({older})), kHung);
    }

    void escEscWithTheProgramBusy_data() { onTopRows(); }
    // Esc in the customer window with a call showing turns the user to the call; a second Esc
    // 400 ms later by the X server's clock falls within the call's key guard, also where the
    // program is busy and sees it long after the call took the keyboard: the call stays.
    void escEscWithTheProgramBusy()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        ring(w.get());
        QPointer<F93_CTI_Window> p = popup();
        QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow() && allShown({p->Lbl_Tel}), kHung);
        calm();
        for (int tries = 1;; ++tries) {
            EscTimes times(xWindowOf(p));
            BusyOnFirstKey busy(p->windowHandle(), 700);
            QElapsedTimer sent;
            sent.start();
            QVERIFY(tolva::test::keyOnScreen(0xff1b)); // Esc
            QTRY_VERIFY_WITH_TIMEOUT(p->isActiveWindow(), kHung);
            // The program is kept busy from here: the second Esc is seen late.
            if (const qint64 left = 400 - sent.elapsed(); left > 50) {
                QThread::msleep(ulong(left));
                QVERIFY(tolva::test::keyOnScreen(0xff1b));
                QTRY_VERIFY_WITH_TIMEOUT(busy.slept || !p, kHung);
                QCoreApplication::processEvents();
                QVERIFY2(p && p->isVisible(), "the second Esc closed the call");
                // The X server took the keys 400 ms apart, give or take a loaded machine's delay.
                if (times.gap() && *times.gap() < F93_CTI_Window::kKeyGuardMs)
                    break;
            }
            QVERIFY2(tries < 5, "the test could not send the keys within the guard");
            QVERIFY(tolva::test::clickOnScreen(w->mapToGlobal(QPoint(600, 300))));
            QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), kHung);
            calm();
        }
    }

    void exitQuestionClosedWithEsc_data() { onTopRows(); }
    // Pop-ups open, then the main menu's exit question, closed with Esc: the keyboard goes back to
    // the menu, the newest call shows whole in front.
    void exitQuestionClosedWithEsc()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        QWidget menu;
        menu.setWindowTitle(globals().appTitle);
        menu.resize(720, 560);
        centreOnScreen(&menu);
        QVERIFY(activate(&menu, kHung));
        {
            auto w = waitingWindow(fx, onTop);
            QVERIFY(w);
            ring(w.get());
            ring(w.get());
        }
        whenShown<QMessageBox>([&](QMessageBox *m) {
            const auto closeAnyway = qScopeGuard([m] {
                if (m->isVisible())
                    m->done(QMessageBox::No);
            });
            QVERIFY(QTest::qWaitForWindowActive(m, kHung));
            QTest::keyClick(m->windowHandle(), Qt::Key_Escape);
        });
        QVERIFY(!Services::messages().askYesNo(
            &menu, globals().appTitle, globals().appTitle + QStringLiteral("を終了しますか？")));
        QWidget *withKeys = nullptr;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         QWindow *focus = QGuiApplication::focusWindow();
                         withKeys = widgetShownIn(focus);
                         F93_CTI_Window *newest = newestPopup();
                         return withKeys == &menu && newest && shownShare(newest) > 0.97;
                     },
                     kHung),
            qPrintable(shown(shownWindows())));
    }

    // 常に前面 unticked, the settings file broken by hand, the user ticks it: the refusal box
    // comes, a call while it is open; once the box is answered the tick is off again and no
    // pop-up is kept on top, also through a later dialog.
    void refusedTickWithACall()
    {
        WindowFixture fx;
        auto w = waitingWindow(fx, false);
        QVERIFY(w);
        auto *tick = child<QCheckBox>(w.get(), "chk_popup");
        tick->show();
        tolva::test::StrayLine broken;
        QVERIFY(broken.ok());
        bool boxed = false;
        whenShown<QMessageBox>([&](QMessageBox *m) {
            const auto closeAnyway = qScopeGuard([m] { m->done(QMessageBox::Ok); });
            QVERIFY(tick->isChecked());
            ring(w.get());
            QVERIFY(popup() && QTest::qWaitForWindowExposed(popup(), kHung));
            boxed = true;
        });
        QTest::mouseClick(tick, Qt::LeftButton);
        QVERIFY(boxed);
        QVERIFY(!tick->isChecked());
        F93_CTI_Window *p = popup();
        QVERIFY(p);
        QTRY_VERIFY_WITH_TIMEOUT(!(p->windowFlags() & Qt::WindowStaysOnTopHint), kHung);
        bool later = false;
        whenShown<F01_CUST_SR>([&](F01_CUST_SR *d) {
            d->reject();
            later = true;
        });
        click(w.get(), "Cmd_SR");
        QVERIFY(later);
        QTRY_VERIFY_WITH_TIMEOUT(!(p->windowFlags() & Qt::WindowStaysOnTopHint), kHung);
    }

    void keysStayWhereTyped_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<Typing>("typing");
        const std::pair<Typing, const char *> places[] = {{Typing::Remarks, "remarks in edit mode"},
            {Typing::SearchName, "search dialog's name box"}, {Typing::OtherProgram, "another program"},
            {Typing::OtherProgramOverDialog, "another program over the search dialog"}};
        for (const bool onTop : {false, true})
            for (const auto &[typing, name] : places)
                QTest::addRow("%s, %s", onTop ? "on top" : "not on top", name) << onTop << typing;
    }
    // The user types a line where the keyboard is, a call coming after the first word: every key
    // reaches that box or program in order, none reaches the pop-up nor presses its buttons, and
    // the pop-up shows whole in front. Over another program only the pop-up comes, not the
    // customer window nor its dialog.
    void keysStayWhereTyped()
    {
        QFETCH(bool, onTop);
        QFETCH(Typing, typing);
        const QString line = QStringLiteral("abcdefgh ijklm nopqr stuvw");
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        std::unique_ptr<OtherProgram> other;
        quint32 otherWindow = 0;
        QWidget *dialog = nullptr;
        bool typed = false;
        QStringList pressed; // the pop-up's buttons pressed
        // `keyboard`: the box the user types in, nullptr for the other program.
        const auto typeAndCall = [&](const std::function<QString()> &text, QWidget *keyboard) {
            for (const QChar c : line.left(8))
                QVERIFY(tolva::test::keyOnScreen(keysymOf(c)));
            QTRY_COMPARE_WITH_TIMEOUT(text(), line.left(8), kHung);
            ring(w.get());
            QPointer<F93_CTI_Window> p = popup();
            QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
            for (QPushButton *b : {p->Cmd_CustView, p->Cmd_CustNew, p->Cmd_Retry, p->Cmd_Close})
                QObject::connect(b, &QPushButton::clicked, b, [&pressed, b] { pressed << b->objectName(); });
            QTRY_VERIFY2_WITH_TIMEOUT(shownShare(p) > 0.97, qPrintable(shown(shownWindows())), kHung);
            calm();
            if (!otherWindow)
                CALL_RULES_HOLD(rules);
            for (const QChar c : line.mid(8))
                QVERIFY(tolva::test::keyOnScreen(keysymOf(c)));
            QTRY_COMPARE_WITH_TIMEOUT(text(), line, kHung);
            QVERIFY2(
                pressed.isEmpty(), qPrintable(QStringLiteral("pressed ") + pressed.join(QLatin1Char(' '))));
            QVERIFY(p && p->isVisible());
            QVERIFY(fx.opener.opened.isEmpty());
            if (keyboard) {
                QCOMPARE(QApplication::focusWidget(), keyboard);
                CALL_RULES_HOLD(rules);
            } else {
                QCOMPARE(tolva::test::activeManagedWindow(), otherWindow);
                QVERIFY2(!QGuiApplication::focusWindow(), qPrintable(shown(shownWindows())));
                const QList<quint32> stacking = tolva::test::managedWindowsBottomToTop();
                const qsizetype otherAt = stacking.indexOf(otherWindow);
                QVERIFY2(stacking.indexOf(xWindowOf(p)) > otherAt, qPrintable(shown(shownWindows())));
                for (QWidget *mine : {static_cast<QWidget *>(w.get()), dialog})
                    if (mine)
                        QVERIFY2(stacking.indexOf(xWindowOf(mine)) < otherAt,
                            qPrintable(QStringLiteral("%1 over the other program; ")
                                           .arg(mine->metaObject()->className())
                                + shown(shownWindows())));
            }
            typed = true;
        };
        // The user clicks into the other program, which stands over the middle of the screen.
        const auto intoOtherProgram = [&] {
            const QRect place(140, 140, 620, 420);
            other = std::make_unique<OtherProgram>(place);
            otherWindow = other->window();
            QVERIFY(otherWindow);
            QVERIFY(tolva::test::clickOnScreen(tolva::test::windowGeometry(otherWindow).center()));
            QTRY_VERIFY2_WITH_TIMEOUT(
                tolva::test::activeManagedWindow() == otherWindow && !QGuiApplication::focusWindow(),
                qPrintable(
                    QStringLiteral("the other program's window %1, active %2, the keyboard in %3; ")
                        .arg(otherWindow)
                        .arg(tolva::test::activeManagedWindow())
                        .arg(QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->title()
                                                            : QStringLiteral("no window of the program"))
                    + shown(shownWindows())),
                kHung);
        };
        switch (typing) {
        case Typing::Remarks: {
            w->m_STR_SR_SQL = allCustomers();
            w->SR_List_View(w->m_STR_SR_SQL);
            click(w.get(), "cmd_cust_upd");
            QWidget *remarks = child(w.get(), "txt_alart");
            QVERIFY(tolva::test::clickOnScreen(centreOf(remarks)));
            QTRY_VERIFY_WITH_TIMEOUT(remarks->hasFocus(), kHung);
            typeAndCall([remarks] { return remarks->property("plainText").toString(); }, remarks);
            break;
        }
        case Typing::SearchName:
        case Typing::OtherProgramOverDialog:
            whenShown<F01_CUST_SR>([&](F01_CUST_SR *d) {
                const auto closeAnyway = qScopeGuard([d] { d->reject(); });
                QVERIFY(QTest::qWaitForWindowActive(d, kHung));
                dialog = d;
                if (typing == Typing::OtherProgramOverDialog) {
                    intoOtherProgram();
                    if (!QTest::currentTestFailed())
                        typeAndCall([&] { return other->typed(); }, nullptr);
                    return;
                }
                QTest::mouseClick(d->Chk_SR[4], Qt::LeftButton);
                QTRY_VERIFY_WITH_TIMEOUT(d->Txt_SRcomp->isEnabled(), kHung);
                QVERIFY(standsStill(d));
                QVERIFY(tolva::test::clickOnScreen(centreOf(d->Txt_SRcomp)));
                QTRY_VERIFY_WITH_TIMEOUT(d->Txt_SRcomp->hasFocus(), kHung);
                typeAndCall([d] { return d->Txt_SRcomp->text(); }, d->Txt_SRcomp);
            });
            click(w.get(), "Cmd_SR");
            break;
        case Typing::OtherProgram:
            intoOtherProgram();
            if (!QTest::currentTestFailed())
                typeAndCall([&] { return other->typed(); }, nullptr);
            break;
        }
        if (QTest::currentTestFailed())
            return;
        QVERIFY(typed);
    }

    void minimisedWithADialog_data() { onTopRows(); }
    // The search dialog open and two calls showing, the user minimises the customer window: the
    // pop-ups stay on the screen, the newest in front with its number and name whole, kept on top
    // as the tick says. Restored, the window shows its dialog again with the calls beside it.
    void minimisedWithADialog()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        bool done = false;
        whenShown<F01_CUST_SR>([&](F01_CUST_SR *d) {
            const auto closeAnyway = qScopeGuard([d] { d->reject(); });
            QVERIFY(QTest::qWaitForWindowActive(d, kHung));
            ring(w.get());
            F93_CTI_Window *first = popup();
            QVERIFY(first && QTest::qWaitForWindowExposed(first, kHung));
            ring(w.get());
            F93_CTI_Window *newest = popupOtherThan(first);
            QVERIFY(newest && QTest::qWaitForWindowExposed(newest, kHung));
            CALL_RULES_HOLD(rules);

            w->showMinimized(); // as the title bar's button asks the window manager
            QTRY_VERIFY_WITH_TIMEOUT(!tolva::test::windowViewable(xWindowOf(w.get())), kHung);
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return tolva::test::windowViewable(xWindowOf(first))
                                 && tolva::test::windowViewable(xWindowOf(newest))
                                 && allShown({newest, newest->Lbl_Tel, newest->Lbl_Name});
                         },
                         kHung),
                qPrintable(QStringLiteral("pop-ups viewable %1 %2; ")
                               .arg(tolva::test::windowViewable(xWindowOf(first)))
                               .arg(tolva::test::windowViewable(xWindowOf(newest)))
                    + shown(shownWindows())));
            for (F93_CTI_Window *p : {first, newest})
                QTRY_COMPARE_WITH_TIMEOUT(bool(p->windowFlags() & Qt::WindowStaysOnTopHint), onTop, kHung);
            CALL_RULES_HOLD(rules);

            w->showNormal();
            QTRY_VERIFY_WITH_TIMEOUT(
                tolva::test::windowViewable(xWindowOf(w.get())) && tolva::test::windowViewable(xWindowOf(d)),
                kHung);
            VERIFY_CALL_IN_SIGHT(newest, d, w.get(), true);
            CALL_RULES_HOLD(rules);
            done = true;
        });
        click(w.get(), "Cmd_SR");
        QVERIFY(done);
    }

    void boxWhileWindowMinimised_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("exitQuestion");
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s, line error box, a call showing", top) << onTop << false;
            QTest::addRow("%s, exit question, a call as it opens", top) << onTop << true;
        }
    }
    // A box that opens while its window is minimised stands on the screen by itself: the caller-ID
    // port's line error box on the minimised customer window (a call showing), the exit question
    // of the minimised main menu (a call as it opens). The calls leave its buttons whole and the
    // keyboard with it, the newest number shows beside it, and a click on its button lands.
    void boxWhileWindowMinimised()
    {
        QFETCH(bool, onTop);
        QFETCH(bool, exitQuestion);
        WindowFixture fx;
        CallRules rules;
        QWidget menu;
        menu.setWindowTitle(globals().appTitle);
        menu.resize(720, 560);
        centreOnScreen(&menu);
        if (exitQuestion)
            QVERIFY(activate(&menu, kHung));
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        ring(w.get());
        F93_CTI_Window *first = popup();
        QVERIFY(first && QTest::qWaitForWindowExposed(first, kHung));
        QWidget *owner = exitQuestion ? &menu : static_cast<QWidget *>(w.get());
        owner->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(!tolva::test::windowViewable(xWindowOf(owner)), kHung);
        CALL_RULES_HOLD(rules);
        // The hand away from where the box opens: a button under the pointer shows otherwise.
        const QRect area = w->screen()->availableGeometry();
        QCursor::setPos(area.bottomRight() - QPoint(4, 4));
        rules.handAt(QCursor::pos(), false);
        std::optional<AfterShow<QMessageBox>> ringAsBoxOpens;
        if (exitQuestion)
            ringAsBoxOpens.emplace([&] { ring(w.get()); });
        bool answered = false;
        whenShown<QMessageBox>([&](QMessageBox *m) {
            const auto closeAnyway = qScopeGuard([m] {
                if (m->isVisible())
                    m->done(QMessageBox::No);
            });
            QVERIFY(QTest::qWaitForWindowActive(m, kHung));
            F93_CTI_Window *newest = newestPopup();
            QVERIFY(newest && QTest::qWaitForWindowExposed(newest, kHung));
            QVERIFY2(QTest::qWaitFor([&] { return allShown({newest->Lbl_Tel}); }, kHung),
                qPrintable(
                    shown({newest->Lbl_Tel}) + QStringLiteral("; ") + standing(shownWindows(), rules)));
            QCOMPARE(QGuiApplication::focusWindow(), m->windowHandle());
            CALL_RULES_HOLD(rules); // the box's buttons whole (R1) among them
            // はい of the exit question: the click lands on it (no program to end here).
            QAbstractButton *answer = m->button(exitQuestion ? QMessageBox::Yes : QMessageBox::Ok);
            QVERIFY(answer && tolva::test::clickOnScreen(centreOf(answer)));
            QTRY_VERIFY_WITH_TIMEOUT(!m->isVisible(), kHung);
            answered = true;
        });
        if (exitQuestion)
            QVERIFY(Services::messages().askYesNo(
                &menu, globals().appTitle, globals().appTitle + QStringLiteral("を終了しますか？")));
        else
            w->ringa_OnCommError(8);
        QTRY_VERIFY_WITH_TIMEOUT(answered, kHung); // after the hands' pause
        CALL_RULES_HOLD(rules);
        owner->showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(tolva::test::windowViewable(xWindowOf(owner)), kHung);
        CALL_RULES_HOLD(rules);
    }

    void boxDraggedThenRestored_data() { onTopRows(); }
    // A call showing, the user drags the customer window's box aside, minimises the window and
    // restores it: the box comes back where the user left it.
    void boxDraggedThenRestored()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        ring(w.get());
        F93_CTI_Window *p = popup();
        QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
        bool answered = false;
        whenShown<QMessageBox>([&](QMessageBox *m) {
            const auto closeAnyway = qScopeGuard([m] {
                if (m->isVisible())
                    m->done(QMessageBox::Ok);
            });
            QVERIFY(QTest::qWaitForWindowActive(m, kHung));
            QVERIFY(standsStill(m));
            CALL_RULES_HOLD(rules);
            QVERIFY(dragBy(m, QPoint(60, 40)));
            rules.dragged(m);
            CALL_RULES_HOLD(rules);
            const QPoint left = tolva::test::windowGeometry(xWindowOf(m)).topLeft();

            w->showMinimized();
            QTRY_VERIFY_WITH_TIMEOUT(!tolva::test::windowViewable(xWindowOf(m)), kHung);
            CALL_RULES_HOLD(rules);
            w->showNormal();
            QTRY_VERIFY_WITH_TIMEOUT(tolva::test::windowViewable(xWindowOf(m)), kHung);
            QVERIFY(standsStill(m));
            QCOMPARE(tolva::test::windowGeometry(xWindowOf(m)).topLeft(), left);
            CALL_RULES_HOLD(rules);
            QVERIFY(tolva::test::clickOnScreen(centreOf(m->button(QMessageBox::Ok))));
            QTRY_VERIFY_WITH_TIMEOUT(!m->isVisible(), kHung);
            answered = true;
        });
        w->ringa_OnCommError(8);
        QTRY_VERIFY_WITH_TIMEOUT(answered, kHung); // after the hands' pause
        CALL_RULES_HOLD(rules);
    }

    void printPreviewWithCalls_data() { onTopRows(); }
    // Two calls showing, the program opens its print preview, too large for a pop-up beside it:
    // it opens where the newest call's number (and name) stays in sight, and shows whole.
    void printPreviewWithCalls()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        ring(w.get());
        F93_CTI_Window *first = popup();
        QVERIFY(first && QTest::qWaitForWindowExposed(first, kHung));
        ring(w.get());
        F93_CTI_Window *newest = popupOtherThan(first);
        QVERIFY(newest && QTest::qWaitForWindowExposed(newest, kHung));
        CALL_RULES_HOLD(rules);
        report::PageModel pages;
        pages.pages.push_back({.number = 1, .elements = {}});
        report::ReportWindow preview(std::move(pages), QStringLiteral("印刷プレビュー"), w.get());
        preview.setWindowModality(Qt::ApplicationModal); // as the program shows it
        bool done = false;
        QTimer::singleShot(0, [&] {
            const auto closeAnyway = qScopeGuard([&] { preview.reject(); });
            QVERIFY(QTest::qWaitForWindowActive(&preview, kHung));
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return allShown({&preview, newest->Lbl_Tel});
                         },
                         kHung),
                qPrintable(shown({&preview, newest->Lbl_Tel}) + QStringLiteral("; ")
                    + standing(shownWindows(), rules)));
            CALL_RULES_HOLD(rules);
            done = true;
        });
        preview.exec();
        QVERIFY(done);
        CALL_RULES_HOLD(rules);
    }

    void previewKeysStayInAnotherProgram_data()
    {
        QTest::addColumn<bool>("minimisedMidway");
        QTest::newRow("minimised before the typing") << false;
        QTest::newRow("minimised as the user types") << true;
    }
    // The print preview open with a call showing, the user types in another program; the customer
    // window goes down with its preview and its call (a taskbar's request), and the program shows
    // the call again. A call comes as a key is typed: every key reaches the other program, none
    // the preview, which stays down with its window.
    void previewKeysStayInAnotherProgram()
    {
        QFETCH(bool, minimisedMidway);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, false);
        QVERIFY(w);
        ring(w.get());
        F93_CTI_Window *first = popup();
        QVERIFY(first && QTest::qWaitForWindowExposed(first, kHung));
        report::PageModel pages;
        pages.pages.push_back({.number = 1, .elements = {}});
        report::ReportWindow preview(std::move(pages), QStringLiteral("印刷プレビュー"), w.get());
        preview.setWindowModality(Qt::ApplicationModal); // as the program shows it
        KeysReaching reached(&preview);
        bool done = false;
        QTimer::singleShot(0, [&] {
            const auto closeAnyway = qScopeGuard([&] { preview.reject(); });
            QVERIFY(QTest::qWaitForWindowActive(&preview, kHung));
            const QRect area = preview.screen()->availableGeometry();
            // Low on the right, clear of the call on the left and below most of the preview.
            OtherProgram other(QRect(area.right() - 320, area.bottom() - 200, 300, 180));
            const quint32 otherWindow = other.window();
            QVERIFY(otherWindow);
            // Openbox maps a window it does not make active under the active one: the user brings
            // it up from the taskbar, then clicks into it.
            QVERIFY(tolva::test::activateOnScreen(otherWindow));
            QTRY_VERIFY_WITH_TIMEOUT(
                tolva::test::activeManagedWindow() == otherWindow && !QGuiApplication::focusWindow(), kHung);
            calm();
            QVERIFY(tolva::test::clickOnScreen(clearOfProgram(otherWindow)));
            const QString line = QStringLiteral("abcdefgh ijklm");
            const auto minimise = [&] {
                w->showMinimized(); // as a taskbar asks the window manager
                QTRY_VERIFY_WITH_TIMEOUT(!tolva::test::windowViewable(xWindowOf(w.get())), kHung);
            };
            if (!minimisedMidway) {
                minimise();
                // The call back on the screen by itself: the window manager has offered it the
                // keyboard by then.
                QTRY_VERIFY_WITH_TIMEOUT(tolva::test::windowViewable(xWindowOf(first)), kHung);
                calm();
            }
            for (int i = 0; i < line.size(); ++i) {
                if (minimisedMidway && i == 2) {
                    QVERIFY2(QTest::qWaitFor([&] { return other.typed() == line.left(2); }, kHung),
                        qPrintable(QStringLiteral("the other program holds \"%1\"; keys to the program: %2; "
                                                  "the keyboard in %3; the active window %4; %5")
                                       .arg(other.typed(), reached.anywhere.join(QStringLiteral(", ")))
                                       .arg(keyboardHolder())
                                       .arg(tolva::test::windowTitle(tolva::test::activeManagedWindow()))
                                       .arg(shown(shownWindows()))));
                    minimise();
                }
                QVERIFY(tolva::test::keyOnScreen(keysymOf(line.at(i))));
                if (i == 5)
                    ring(w.get()); // as the key goes to the other program
                QTest::qWait(60); // a typist's pace
            }
            (void)QTest::qWaitFor([&] { return other.typed() == line; }, kHung);
            calm();
            QVERIFY2(reached.keys.isEmpty(),
                qPrintable(QStringLiteral("keys reached the preview: ") + reached.keys));
            QCOMPARE(other.typed(), line);
            QCOMPARE(tolva::test::activeManagedWindow(), otherWindow);
            QVERIFY2(!tolva::test::windowViewable(xWindowOf(w.get()))
                    && !tolva::test::windowViewable(xWindowOf(&preview)),
                qPrintable(shown(shownWindows())));
            F93_CTI_Window *newest = newestPopup();
            QVERIFY(newest && newest != first && tolva::test::windowViewable(xWindowOf(newest)));
            done = true;
        });
        preview.exec();
        QVERIFY(done);
    }

    void pointerOnPopupAsModalOpens_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("searchDialog");
        QTest::addColumn<bool>("placeToldFirst");
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s, a question", top) << onTop << false << false;
            QTest::addRow("%s, the search dialog", top) << onTop << true << false;
            // Seen on a loaded machine: the window manager told another place first.
            QTest::addRow("%s, a question, another place told first", top) << onTop << false << true;
        }
    }
    // The user's pointer rests on a call's pop-up where a modal window of the customer window
    // opens (centred over it), over the pointer. A question leaves the screen room beside the
    // pop-up: the pop-up stays and the question makes room for it. The search dialog leaves none
    // on this screen: it stays where it opened, the pointer now on it, and the pop-up goes where
    // its number and name show.
    void pointerOnPopupAsModalOpens()
    {
        QFETCH(bool, onTop);
        QFETCH(bool, searchDialog);
        QFETCH(bool, placeToldFirst);
        WindowFixture fx;
        CallRules rules;
        std::optional<PlaceToldFirst> told;
        if (placeToldFirst)
            told.emplace(QPoint(6, 9));
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        ring(w.get());
        F93_CTI_Window *p = popup();
        QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
        // The pop-up's lower part over the middle of the customer window, the pointer there.
        const QPoint middle = w->frameGeometry().center();
        p->move(middle.x() - p->frameGeometry().width() / 2, middle.y() + 40 - p->frameGeometry().height());
        QVERIFY(settled(p));
        QCursor::setPos(middle);
        rules.handAt(middle, false);
        QTRY_VERIFY_WITH_TIMEOUT(
            shownShare(p) > 0.97 && tolva::test::frameOnScreen(xWindowOf(p)).contains(middle), kHung);
        CALL_RULES_HOLD(rules);
        const QRect stood = tolva::test::frameOnScreen(xWindowOf(p));
        bool done = false;
        if (searchDialog) {
            whenShown<F01_CUST_SR>([&](F01_CUST_SR *d) {
                const auto closeAnyway = qScopeGuard([d] { d->reject(); });
                QVERIFY(QTest::qWaitForWindowActive(d, kHung));
                VERIFY_CALL_IN_SIGHT(p, d, w.get(), true);
                QVERIFY(d->frameGeometry().contains(middle));
                CALL_RULES_HOLD(rules);
                done = true;
            });
            click(w.get(), "Cmd_SR");
        } else {
            whenShown<QMessageBox>([&](QMessageBox *m) {
                const auto closeAnyway = qScopeGuard([m] { m->done(QMessageBox::No); });
                QVERIFY(QTest::qWaitForWindowActive(m, kHung));
                VERIFY_SIDE_BY_SIDE(p, m);
                QCOMPARE(tolva::test::frameOnScreen(xWindowOf(p)), stood);
                CALL_RULES_HOLD(rules);
                done = true;
            });
            (void)Services::messages().askYesNo(
                w.get(), QStringLiteral("顧客情報"), QStringLiteral("よろしいですか？"));
        }
        QVERIFY(done);
        CALL_RULES_HOLD(rules);
    }

    void callOverThePointerAsBoxOpens_data() { onTopRows(); }
    // The pointer rests on a call's pop-up; a question of the customer window opens over the
    // pop-up's other end, just after a second call came at the same place, over the pointer, which
    // the program has not yet read the screen shows (a busy machine): the pop-up the pointer rests
    // on stays where it stood and the question makes room for it.
    void callOverThePointerAsBoxOpens()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        ring(w.get());
        F93_CTI_Window *p = popup();
        QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
        QTRY_VERIFY_WITH_TIMEOUT(shownShare(p) > 0.97, kHung);
        const QRect stood = tolva::test::frameOnScreen(xWindowOf(p));
        // The customer window centred on the pop-up's left end: its questions open there.
        w->move(w->pos() + QPoint(stood.left() + 150, stood.center().y()) - w->frameGeometry().center());
        QVERIFY(settled(w.get()));
        const QPoint at(stood.right() - 20, stood.center().y());
        QCursor::setPos(at);
        rules.handAt(at, false);
        QTRY_VERIFY_WITH_TIMEOUT(
            shownShare(p) > 0.97 && tolva::test::frameOnScreen(xWindowOf(p)) == stood, kHung);
        CALL_RULES_HOLD(rules);
        NewCallsShownLate late(p);
        ring(w.get());
        F93_CTI_Window *later = popupOtherThan(p);
        QVERIFY(later);
        // The screen shows it over the pointer, in front of the one the hand rests on.
        QTRY_VERIFY_WITH_TIMEOUT(tolva::test::windowViewable(xWindowOf(later))
                && tolva::test::frameOnScreen(xWindowOf(later)).contains(at)
                && tolva::test::managedWindowsBottomToTop().indexOf(xWindowOf(later))
                    > tolva::test::managedWindowsBottomToTop().indexOf(xWindowOf(p)),
            kHung);
        QVERIFY(!later->windowHandle()->isExposed());
        bool done = false;
        whenShown<QMessageBox>([&](QMessageBox *m) {
            const auto closeAnyway = qScopeGuard([m] { m->done(QMessageBox::No); });
            QVERIFY(QTest::qWaitForWindowActive(m, kHung));
            QVERIFY(standsStill(m));
            QCOMPARE(tolva::test::frameOnScreen(xWindowOf(p)), stood);
            late.letGo();
            QTRY_VERIFY_WITH_TIMEOUT(later->windowHandle()->isExposed(), kHung);
            calm();
            QCOMPARE(tolva::test::frameOnScreen(xWindowOf(p)), stood);
            VERIFY_SIDE_BY_SIDE(p, m);
            CALL_RULES_HOLD(rules);
            done = true;
        });
        (void)Services::messages().askYesNo(
            w.get(), QStringLiteral("顧客情報"), QStringLiteral("よろしいですか？"));
        QVERIFY(done);
        CALL_RULES_HOLD(rules);
    }

    void callInTheDialogsFirstMoment_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<QEvent::Type>("moment");
        QTest::addColumn<bool>("windowManagerLate");
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s, as it shows", top) << onTop << QEvent::Show << false;
            QTest::addRow("%s, as it becomes active", top) << onTop << QEvent::WindowActivate << false;
            QTest::addRow("%s, as it shows, the window manager late", top) << onTop << QEvent::Show << true;
        }
    }
    // A call in the search dialog's first moment, the turn after it is shown or after it first
    // gets the keyboard, as a rule before the window manager has framed the dialog or the pop-up
    // (or, stopped, takes both on only after the call): the pop-up ends clear of the dialog, both
    // whole, however late the frames come, also with the user's pointer resting where the
    // pop-up comes.
    void callInTheDialogsFirstMoment()
    {
        QFETCH(bool, onTop);
        QFETCH(QEvent::Type, moment);
        QFETCH(bool, windowManagerLate);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        const QRect area = w->screen()->availableGeometry();
        QCursor::setPos(area.center().x(), area.top() + 100);
        rules.handAt(QCursor::pos(), false);
        const auto wm = pid_t(tolva::test::windowManagerProcess());
        const auto goOn = qScopeGuard([wm] { kill(wm, SIGCONT); });
        if (windowManagerLate)
            QVERIFY(wm > 0 && kill(wm, SIGSTOP) == 0);
        AfterEvent<F01_CUST_SR> ringThen(moment, [&] {
            ring(w.get());
            // Let go once the program has sent what the call asked of the screen.
            if (windowManagerLate)
                QTimer::singleShot(0, [wm] { kill(wm, SIGCONT); });
        });
        bool done = false;
        whenShown<F01_CUST_SR>([&](F01_CUST_SR *d) {
            const auto closeAnyway = qScopeGuard([d] { d->reject(); });
            QTRY_VERIFY_WITH_TIMEOUT(popup(), kHung);
            F93_CTI_Window *p = popup();
            QVERIFY(QTest::qWaitForWindowExposed(p, kHung));
            VERIFY_SIDE_BY_SIDE(p, d);
            CALL_RULES_HOLD(rules);
            done = true;
        });
        click(w.get(), "Cmd_SR");
        QVERIFY(done);
    }

    void keysInWindowOpenedFromPopup_data() { onTopRows(); }
    // The user turns to a call with a click, presses 顧客情報を表示する and types on with Space
    // and Enter: the customer window opened has the keyboard on its first field, and the keys
    // open nothing (no help page).
    void keysInWindowOpenedFromPopup()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        QPointer<QWidget> opened;
        fx.opener.onShown = [&opened](QWidget *shownWindow) { opened = shownWindow; };
        const auto closeOpened = qScopeGuard([&opened] {
            if (opened)
                opened->close();
        });
        ring(w.get());
        QPointer<F93_CTI_Window> p = popup();
        QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
        QTRY_VERIFY_WITH_TIMEOUT(!p->clicksGuarded() && shownShare(p) > 0.97, kHung);
        QVERIFY(tolva::test::clickOnScreen(centreOf(p->Lbl_Date)));
        QTRY_VERIFY_WITH_TIMEOUT(p->isActiveWindow() && !p->keysGuarded(), kHung);
        QVERIFY(tolva::test::clickOnScreen(centreOf(p->Cmd_CustView)));
        QTRY_VERIFY_WITH_TIMEOUT(opened && opened->isActiveWindow(), kHung);
        QWidget *first = child(opened, "txt_CompName_Kanji");
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), first, kHung);
        QVERIFY(tolva::test::keyOnScreen(0x20)); // Space
        QVERIFY(tolva::test::keyOnScreen(0xff0d)); // Enter
        // Enter moves on from the first field (to the next in the tab order).
        QTRY_VERIFY_WITH_TIMEOUT(
            QApplication::focusWidget() != first || !fx.services.urls.opened.isEmpty(), kHung);
        QVERIFY2(fx.services.urls.opened.isEmpty(),
            qPrintable(QStringLiteral("opened ") + fx.services.urls.opened.value(0).toString()));
        QVERIFY(opened && opened->isVisible() && !QApplication::activeModalWidget());
        QWidget *next = QApplication::focusWidget();
        QVERIFY(next && next->window() == opened && !qobject_cast<QAbstractButton *>(next));
    }

    void clickOnANewPopup_data() { onTopRows(); }
    // A call's pop-up appears under the user's pointer, on an earlier call: a click on its
    // 顧客情報を表示する less than 450 ms after the call does nothing (a round the machine stretched beyond
    // that is tried again); a click once the pop-up has stood there a moment acts.
    void clickOnANewPopup()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        const auto closeOpened = qScopeGuard([&w] {
            for (QWidget *opened : QApplication::topLevelWidgets())
                if (opened != w.get() && qobject_cast<F01_CUST_MAIN *>(opened))
                    opened->close();
        });
        // The user's pointer stands where calls appear: on an earlier call, clicked a moment after.
        ring(w.get());
        QPointer<F93_CTI_Window> p = popup();
        QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
        QTRY_VERIFY_WITH_TIMEOUT(!p->clicksGuarded() && settled(p), kHung);
        QVERIFY(tolva::test::clickOnScreen(centreOf(p->Lbl_Tel)));
        QTRY_COMPARE_WITH_TIMEOUT(p->blinkCount(), 0, kHung);
        // The click gives the earlier call the keyboard, and the window manager raises it as it
        // does: a busy one only after the next call has come in front, over which it then goes.
        // The user's click came well before the next call.
        QTRY_VERIFY_WITH_TIMEOUT(p->isActiveWindow(), kHung);
        calm();
        const QPointer<F93_CTI_Window> first = p;
        // The windows by what they show: the calls told apart.
        const auto named = [&](quint32 id, const QWidget *shownIn) {
            if (p && (shownIn == p || id == xWindowOf(p)))
                return QStringLiteral("the new call");
            if (first && (shownIn == first || id == xWindowOf(first)))
                return QStringLiteral("the earlier call");
            return shownIn ? QString::fromLatin1(shownIn->metaObject()->className())
                           : tolva::test::windowTitle(id);
        };
        ReleaseSeen released;
        released.name
            = [&](QWindow *window) { return named(quint32(window->winId()), widgetShownIn(window)); };
        // The windows' stacking as the window manager lists it, bottom to top.
        const auto stackingNow = [&] {
            QStringList out;
            for (const quint32 id : tolva::test::managedWindowsBottomToTop())
                out << named(id, nullptr);
            return out.join(QStringLiteral(" | "));
        };
        QString stackedAtClick;
        bool measured = false;
        for (int round = 0; round < 20 && !measured; ++round) {
            if (p != first)
                delete p.data();
            QElapsedTimer sinceCall;
            sinceCall.start();
            ring(w.get());
            p = popupOtherThan(first);
            QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
            // Where the X server shows the button (the program may learn its place only later).
            const QPoint aimed
                = tolva::test::windowGeometry(xWindowOf(p)).topLeft() + p->Cmd_CustView->geometry().center();
            // The window manager maps a new window under the one with the keyboard (the earlier
            // call) and raises it as the program asks, a moment later: the user clicks what shows.
            const auto inFront = [&] {
                const QList<quint32> stacking = tolva::test::managedWindowsBottomToTop();
                for (auto it = stacking.crbegin(); it != stacking.crend(); ++it)
                    if (tolva::test::windowViewable(*it) && tolva::test::frameOnScreen(*it).contains(aimed))
                        return *it == xWindowOf(p);
                return false;
            };
            while (!inFront() && sinceCall.elapsed() < 400)
                QTest::qWait(5);
            if (sinceCall.elapsed() >= 400)
                continue;
            released.watch(p->windowHandle());
            QVERIFY(tolva::test::clickOnScreen(aimed));
            measured = sinceCall.elapsed() < 450;
            stackedAtClick = stackingNow();
        }
        QVERIFY2(measured, "the machine never sent a click within 450 ms of a call");
        // The click has reached the pop-up's window, and the program has handled it.
        QTRY_VERIFY2_WITH_TIMEOUT(released.seen,
            qPrintable(QStringLiteral("the release reached %1; stacked at the click: %2; now: %3%4%5")
                           .arg(released.reached.isEmpty() ? QStringLiteral("no window")
                                                           : released.reached.join(QStringLiteral(", ")),
                               stackedAtClick, stackingNow(),
                               p ? QString() : QStringLiteral("; the new call closed"),
                               p && p->windowHandle() != released.watched()
                                   ? QStringLiteral("; the new call's window was made anew")
                                   : QString())),
            kHung);
        QCoreApplication::processEvents();
        QVERIFY2(
            p && p->isVisible() && fx.opener.opened.isEmpty(), "the early click pressed 顧客情報を表示する");
        // Once it has stood there a moment a click acts.
        QTRY_VERIFY_WITH_TIMEOUT(!p->clicksGuarded(), kHung);
        QVERIFY(tolva::test::clickOnScreen(centreOf(p->Lbl_Tel)));
        QTRY_COMPARE_WITH_TIMEOUT(p->blinkCount(), 0, kHung);
    }

    void clickOnACallHoldsKeysFromABox_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("deleteQuestion");
        QTest::addColumn<quint32>("key");
        QTest::addColumn<bool>("madeAnew");
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s, delete question, Space", top) << onTop << true << quint32(0x20) << false;
            QTest::addRow("%s, delete question, Enter", top) << onTop << true << quint32(0xff0d) << false;
            QTest::addRow("%s, no search condition box, Space", top)
                << onTop << false << quint32(0x20) << false;
        }
        // Qt makes a new X window for a pop-up shown again after its on-top flag changed; the
        // widget's own id still names the old one.
        QTest::addRow("on top, delete question, Enter, the pop-up's window made anew")
            << true << true << quint32(0xff0d) << true;
    }
    // A customer shown, 削除, and a call while the delete question is open (はい its default); the
    // user clicks the call's number to turn to it and presses Space or Enter as for its button.
    // The box blocks the pop-up: the click is refused plainly (the box comes forward and beeps),
    // and the key answers nothing: the question stays open and nothing is deleted. A click on the
    // box ends the hold: its いいえ answers it. Likewise OK of the box refusing a search.
    void clickOnACallHoldsKeysFromABox()
    {
        QFETCH(bool, onTop);
        QFETCH(bool, deleteQuestion);
        QFETCH(quint32, key);
        QFETCH(bool, madeAnew);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        w->m_STR_SR_SQL = allCustomers();
        w->SR_List_View(w->m_STR_SR_SQL);
        const auto live = [] {
            return db()
                .scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_CUST_MAIN WHERE DelDate IS NULL")))
                .toLongLong();
        };
        QCOMPARE(live(), 1);
        // The time stands still: the keys are held until the user clicks the box.
        Services::setClock(&fx.services.clock);
        const auto realClock = qScopeGuard([] { Services::setClock(nullptr); });
        KeysSeen keys;
        bool done = false;
        whenShown<QMessageBox>([&](QMessageBox *m) {
            const auto closeAnyway = qScopeGuard([m] {
                if (m->isVisible())
                    m->done(QMessageBox::No);
            });
            QVERIFY(QTest::qWaitForWindowActive(m, kHung));
            ring(w.get());
            QPointer<F93_CTI_Window> p = popup();
            QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
            if (madeAnew) {
                p->keepWithBoxes(false);
                p->keepWithBoxes(true);
                p->hide();
                p->show();
                QVERIFY(QTest::qWaitForWindowExposed(p, kHung));
                QVERIFY(xWindowOf(p) != quint32(p->winId()));
            }
            QTRY_VERIFY2_WITH_TIMEOUT(
                !p->clicksGuarded() && allShown({m, p->Lbl_Tel}), qPrintable(standing({m, p}, rules)), kHung);
            CALL_RULES_HOLD(rules);
            QVERIFY(tolva::test::clickOnScreen(centreOf(p->Lbl_Tel)));
            QVERIFY(tolva::test::keyOnScreen(key));
            // The key has reached the program and was handled.
            QTRY_VERIFY_WITH_TIMEOUT(keys.released > 0 || !m->isVisible(), kHung);
            QCoreApplication::processEvents();
            if (!m->isVisible()) // answered: the boxes that follow are answered off the screen
                Services::setMessages(&fx.services.messages);
            QVERIFY2(m->isVisible(), "the key answered the box");
            QVERIFY(m->isActiveWindow() && !p->isActiveWindow());
            QCOMPARE(live(), 1);
            // Once the user clicks the box its buttons act again.
            QAbstractButton *no = m->button(deleteQuestion ? QMessageBox::No : QMessageBox::Ok);
            QVERIFY(no);
            QTRY_VERIFY_WITH_TIMEOUT(allShown({no}), kHung);
            QVERIFY(tolva::test::clickOnScreen(centreOf(no)));
            QTRY_VERIFY_WITH_TIMEOUT(!m->isVisible(), kHung);
            done = true;
        });
        if (deleteQuestion) {
            click(w.get(), "cmd_cust_Del");
        } else {
            whenShown<F01_CUST_SR>([](F01_CUST_SR *d) {
                const auto closeAnyway = qScopeGuard([d] {
                    if (d->isVisible())
                        d->reject();
                });
                QTest::mouseClick(d->Cmd_SR, Qt::LeftButton); // nothing ticked: refused
                QTest::mouseClick(d->Cmd_Cancel, Qt::LeftButton);
            });
            click(w.get(), "Cmd_SR");
        }
        QVERIFY(done);
        QCOMPARE(live(), 1);
    }

    void keyHeldByWhenTheUserTypedIt_data()
    {
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("held");
        QTest::newRow("Enter 1.5 s after the click: held") << 1500 << true;
        QTest::newRow("Enter 2.5 s after the click: acts") << 2500 << false;
    }
    // The delete question open (はい its default) and a call beside it; the user clicks the call,
    // is refused, and presses Enter while the program is busy until more than 2 s after the
    // refusal. When the user typed counts, not when the program sees it: Enter typed 1.5 s after
    // the click is held and the question stays open; typed 2.5 s after, it answers はい.
    void keyHeldByWhenTheUserTypedIt()
    {
        QFETCH(int, after);
        QFETCH(bool, held);
        WindowFixture fx;
        CallRules rules;
        const bool done = withACallOverABox(fx, false, true, rules, [&](QMessageBox *m, F93_CTI_Window *p) {
            Services::setClock(nullptr); // the hold runs out as it does for the user
            Services::setMessages(&fx.services.messages); // the boxes after an answer off the screen
            const auto busyUntil = [](const QElapsedTimer &t, qint64 ms) {
                while (t.elapsed() < ms)
                    QThread::msleep(10); // the program handles nothing meanwhile
            };
            // The question came forward and has the keyboard, and the window manager is still.
            const auto settled = [&] {
                return ModalRefusal::holdingKeys() == m && m->isActiveWindow()
                    && QGuiApplication::focusWindow() == m->windowHandle()
                    && tolva::test::activeManagedWindow() == xWindowOf(m);
            };
            QElapsedTimer clicked;
            qint64 heldAt = -1; // when the test saw the hold, after the click
            for (int round = 0; round < 3; ++round) {
                if (round > 0) { // the machine stretched the round: turn back to the question, again
                    calm();
                    QTRY_VERIFY_WITH_TIMEOUT(allShown({m}), kHung);
                    QVERIFY(tolva::test::clickOnScreen(titleBarOf(m)));
                    QTRY_VERIFY_WITH_TIMEOUT(!ModalRefusal::holdingKeys(), kHung);
                    calm();
                    QTRY_VERIFY_WITH_TIMEOUT(allShown({p->Lbl_Tel}), kHung);
                }
                clicked.start();
                QVERIFY(tolva::test::clickOnScreen(centreOf(p->Lbl_Tel)));
                QTRY_VERIFY_WITH_TIMEOUT(ModalRefusal::holdingKeys() == m, kHung);
                heldAt = clicked.elapsed();
                QElapsedTimer still;
                still.start();
                const bool calmed = QTest::qWaitFor(
                    [&] {
                        if (!settled())
                            still.restart();
                        return still.elapsed() >= 200;
                    },
                    1300);
                if (calmed && clicked.elapsed() < 1300)
                    break;
                heldAt = -1;
            }
            QVERIFY2(heldAt >= 0, "the refusal took more than a second each time");
            KeysSeen keys;
            // The X server saw the press after the click started and before the test saw the hold.
            busyUntil(clicked, after);
            QVERIFY(tolva::test::keyOnScreen(0xff0d)); // Enter
            if (held)
                QVERIFY2(clicked.elapsed() < 1900, "the key went out too late to tell");
            // The program sees the key more than 2 s after it saw the click.
            busyUntil(clicked, std::max<qint64>(clicked.elapsed(), heldAt + ModalRefusal::kHoldMs + 300));
            QTRY_VERIFY_WITH_TIMEOUT(keys.released > 0 || !m->isVisible(), kHung);
            QCoreApplication::processEvents();
            if (!held) {
                QTRY_VERIFY_WITH_TIMEOUT(!m->isVisible(), kHung);
                return;
            }
            QVERIFY2(m->isVisible(), "the key answered the box");
            QCOMPARE(liveCustomers(), 1);
            QAbstractButton *no = m->button(QMessageBox::No);
            QTRY_VERIFY_WITH_TIMEOUT(allShown({no}), kHung);
            QVERIFY(tolva::test::clickOnScreen(centreOf(no)));
            QTRY_VERIFY_WITH_TIMEOUT(!m->isVisible(), kHung);
        });
        QVERIFY(done);
        QCOMPARE(liveCustomers(), held ? 1 : 0);
    }

    void switchToACallHoldsKeysFromABox_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<Turn>("turn");
        QTest::addColumn<bool>("clickedBefore");
        QTest::addColumn<bool>("awayAndAltAgain");
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s, Alt+Tab", top) << onTop << Turn::AltTab << false << false;
            QTest::addRow("%s, a taskbar's request", top) << onTop << Turn::Taskbar << false << false;
            QTest::addRow("%s, Alt+Tab after a refused click", top) << onTop << Turn::AltTab << true << false;
            QTest::addRow("%s, a taskbar's request after a refused click", top)
                << onTop << Turn::Taskbar << true << false;
            QTest::addRow("%s, Alt+Tab after a trip to another program, Alt let go twice", top)
                << onTop << Turn::AltTab << false << true;
        }
    }
    // The delete question open (はい its default) and a call beside it; the user chooses the call
    // in the window manager's switch (Alt+Tab, or a taskbar's request to make it active) and
    // presses Enter for its button. Refused as a click on it is: the question comes forward and
    // holds the key, stays open and deletes nothing. So too where the user clicked the call
    // before, was refused and turned back to the question with a click on its title bar: the
    // switch is an act of its own, not the end of that click. So too where the user went to
    // another program and back to the question with Alt+Tab first, and lets go of Alt, taps it
    // again 0.3 s later and presses Enter 0.3 s after that.
    void switchToACallHoldsKeysFromABox()
    {
        QFETCH(bool, onTop);
        QFETCH(Turn, turn);
        QFETCH(bool, clickedBefore);
        QFETCH(bool, awayAndAltAgain);
        WindowFixture fx;
        CallRules rules;
        const bool done = withACallOverABox(fx, onTop, true, rules, [&](QMessageBox *m, F93_CTI_Window *p) {
            std::optional<OtherProgram> other;
            if (awayAndAltAgain) {
                other.emplace(QRect(700, 560, 300, 180));
                QVERIFY(other->window());
                QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::focusWindow(), kHung);
                calm();
                // Back to the question, the window that had the keyboard last.
                QVERIFY(tolva::test::chordOnScreen({0xffe9}, 0xff09)); // Alt+Tab
                // A busy window manager may take the switch only after Alt went up: its list then
                // stays up until the next key, and the hand lets go of Alt once more.
                for (int again = 0; again < 3 && !QTest::qWaitFor([m] { return m->isActiveWindow(); }, 1500);
                     ++again)
                    QVERIFY(tolva::test::keyOnScreen(0xffe9));
                QTRY_VERIFY2_WITH_TIMEOUT(m->isActiveWindow(), qPrintable(standing({m, p}, rules)), kHung);
                other.reset(); // the switch's list as before the trip
                calm();
            }
            if (clickedBefore) {
                QVERIFY(tolva::test::clickOnScreen(centreOf(p->Lbl_Tel)));
                QTRY_VERIFY_WITH_TIMEOUT(ModalRefusal::holdingKeys() == m, kHung);
                calm();
                QTRY_VERIFY_WITH_TIMEOUT(allShown({m}), kHung);
                QVERIFY(tolva::test::clickOnScreen(titleBarOf(m)));
                QTRY_VERIFY_WITH_TIMEOUT(!ModalRefusal::holdingKeys(), kHung);
                calm();
                QTRY_VERIFY_WITH_TIMEOUT(allShown({p->Lbl_Tel}), kHung);
            }
            KeysSeen keys;
            // The key comes within the hold, as the user's does: where a loaded machine made the
            // test slower than that, it turns back to the box and switches again.
            QElapsedTimer sinceSwitch;
            for (int tries = 1;; ++tries) {
                if (turn == Turn::AltTab) {
                    // Tab once more each time until the switch lands on the call: the window
                    // manager's list goes by when each window last had the keyboard.
                    for (int tabs = 1; tabs <= 4 && ModalRefusal::holdingKeys() != m; ++tabs) {
                        sinceSwitch.start();
                        QVERIFY(tolva::test::chordOnScreen({0xffe9}, 0xff09, tabs)); // Alt+Tab
                        calm();
                    }
                } else {
                    sinceSwitch.start();
                    QVERIFY(tolva::test::activateOnScreen(xWindowOf(p)));
                }
                QTRY_VERIFY2_WITH_TIMEOUT(
                    ModalRefusal::holdingKeys() == m, qPrintable(standing({m, p}, rules)), kHung);
                calm();
                if (sinceSwitch.elapsed() < 1200 || tries == 5)
                    break;
                QVERIFY(tolva::test::clickOnScreen(titleBarOf(m)));
                QTRY_VERIFY_WITH_TIMEOUT(!ModalRefusal::holdingKeys(), kHung);
                calm();
            }
            QVERIFY2(sinceSwitch.elapsed() < 1200, "the test could not send the key within the hold");
            if (awayAndAltAgain) {
                QTest::qWait(300);
                QVERIFY(tolva::test::keyOnScreen(0xffe9)); // Alt, once more
                QTest::qWait(300);
            }
            QVERIFY(tolva::test::keyOnScreen(0xff0d)); // Enter
            QTRY_VERIFY_WITH_TIMEOUT(keys.released > 0 || !m->isVisible(), kHung);
            QCoreApplication::processEvents();
            if (!m->isVisible())
                Services::setMessages(&fx.services.messages);
            QVERIFY2(m->isVisible(), "the key answered the box");
            QTRY_VERIFY2_WITH_TIMEOUT(m->isActiveWindow(), qPrintable(standing({m, p}, rules)), kHung);
            QCOMPARE(liveCustomers(), 1);
            QAbstractButton *no = m->button(QMessageBox::No);
            QTRY_VERIFY_WITH_TIMEOUT(allShown({no}), kHung);
            QVERIFY(tolva::test::clickOnScreen(centreOf(no)));
            QTRY_VERIFY_WITH_TIMEOUT(!m->isVisible(), kHung);
        });
        QVERIFY(done);
        QCOMPARE(liveCustomers(), 1);
    }

    void taskbarChoiceOfABlockedWindowIsRefused_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<Blocked>("blocked");
        const std::pair<Blocked, const char *> kinds[]
            = {{Blocked::CustomerUnderDelete, "the customer window under the delete question"},
                {Blocked::MenuUnderExit, "the main menu under the exit question"},
                {Blocked::WindowUnderClose, "the staff window under its close question"}};
        for (const bool onTop : {false, true})
            for (const auto &[blocked, what] : kinds)
                QTest::addRow("%s, %s", onTop ? "on top" : "not on top", what) << onTop << blocked;
    }
    // A box open over a window of the program and a call beside it; a taskbar or pager asks the
    // window manager for the blocked window itself (openbox then gives the keyboard straight to
    // the box). Refused as a click on that window is: the box comes forward and holds Enter and
    // Space, stays open and does nothing.
    void taskbarChoiceOfABlockedWindowIsRefused()
    {
        QFETCH(bool, onTop);
        QFETCH(Blocked, blocked);
        WindowFixture fx;
        const auto chooseBlockedThenEnterSpace = [&](QMessageBox *m, QWidget *window) {
            QVERIFY(blockingModal(window) == m);
            KeysSeen keys;
            QVERIFY(tolva::test::activateOnScreen(xWindowOf(window)));
            QTRY_VERIFY_WITH_TIMEOUT(m->isActiveWindow(), kHung);
            calm();
            QVERIFY(tolva::test::keyOnScreen(0xff0d)); // Enter
            QVERIFY(tolva::test::keyOnScreen(0x20)); // Space
            QTRY_VERIFY_WITH_TIMEOUT(keys.released >= 2 || !m->isVisible(), kHung);
            QCoreApplication::processEvents();
            if (!m->isVisible())
                Services::setMessages(&fx.services.messages);
            QVERIFY2(m->isVisible(), "a key answered the box");
            QCOMPARE(ModalRefusal::holdingKeys(), m);
        };
        if (blocked == Blocked::CustomerUnderDelete) {
            CallRules rules;
            const bool done
                = withACallOverABox(fx, onTop, true, rules, [&](QMessageBox *m, F93_CTI_Window *) {
                      chooseBlockedThenEnterSpace(m, m->parentWidget()->window());
                  });
            QVERIFY(done);
            QCOMPARE(liveCustomers(), 1);
            return;
        }
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        std::unique_ptr<QWidget> window;
        QString question = globals().appTitle + QStringLiteral("を終了しますか？");
        if (blocked == Blocked::MenuUnderExit) {
            window = std::make_unique<QWidget>();
            window->setWindowTitle(globals().appTitle);
            window->resize(720, 560);
            centreOnScreen(window.get());
        } else {
            question = QStringLiteral("従業員情報を編集中ですが、終了してもよろしいですか？");
            window = std::make_unique<AskingWindow>(question);
            window->move(40, 40);
        }
        QVERIFY(activate(window.get(), kHung));
        ring(w.get());
        QPointer<F93_CTI_Window> p = popup();
        QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
        calm();
        // The time stands still: the keys are held until the user turns back to the box.
        Services::setClock(&fx.services.clock);
        const auto realClock = qScopeGuard([] { Services::setClock(nullptr); });
        bool done = false;
        QString asked;
        whenShown<QMessageBox>([&](QMessageBox *m) {
            const auto closeAnyway = qScopeGuard([m] {
                if (m->isVisible())
                    m->done(QMessageBox::No);
            });
            asked = m->text();
            QVERIFY(QTest::qWaitForWindowActive(m, kHung));
            QTRY_VERIFY_WITH_TIMEOUT(allShown({m, p->Lbl_Tel}), kHung);
            chooseBlockedThenEnterSpace(m, window.get());
            done = !QTest::currentTestFailed();
        });
        if (blocked == Blocked::MenuUnderExit) {
            QVERIFY(!Services::messages().askYesNo(window.get(), globals().appTitle, question));
        } else {
            QVERIFY(tolva::test::closeOnScreen(xWindowOf(window.get())));
            QTRY_VERIFY_WITH_TIMEOUT(!asked.isEmpty() && !QApplication::activeModalWidget(), kHung);
            QVERIFY(window->isVisible());
        }
        QCOMPARE(asked, question);
        QVERIFY(done);
    }

    // A taskbar's request without its time (as xdotool sends it) for the main menu under its exit
    // question, the hand's last act long before it. The program refuses it at once, then is busy
    // for longer than the hold while the user's Enter comes 0.8 s after the request: the X
    // server's times tell that Enter was typed within the hold, and it answers nothing.
    void taskbarChoiceWithoutItsTimeHoldsAKeySeenLate()
    {
        WindowFixture fx;
        auto w = waitingWindow(fx, false);
        QVERIFY(w);
        QWidget menu;
        menu.setWindowTitle(globals().appTitle);
        menu.resize(720, 560);
        centreOnScreen(&menu);
        QVERIFY(activate(&menu, kHung));
        ring(w.get());
        QPointer<F93_CTI_Window> p = popup();
        QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
        calm();
        bool done = false;
        whenShown<QMessageBox>([&](QMessageBox *m) {
            const auto closeAnyway = qScopeGuard([m] {
                if (m->isVisible())
                    m->done(QMessageBox::No);
            });
            QVERIFY(QTest::qWaitForWindowActive(m, kHung));
            QTRY_VERIFY_WITH_TIMEOUT(allShown({m, p->Lbl_Tel}), kHung);
            QTest::qWait(ModalRefusal::kHoldMs + 300); // the hand rests
            KeysSeen keys;
            QVERIFY(tolva::test::activateOnScreen(xWindowOf(&menu)));
            QTRY_VERIFY_WITH_TIMEOUT(ModalRefusal::holdingKeys() == m, kHung);
            // Busy from here: the Enter is seen more than the hold after the refusal.
            QThread::msleep(800);
            QVERIFY(tolva::test::keyOnScreen(0xff0d));
            QThread::msleep(ModalRefusal::kHoldMs);
            QTRY_VERIFY_WITH_TIMEOUT(keys.released >= 1 || !m->isVisible(), kHung);
            QCoreApplication::processEvents();
            QVERIFY2(m->isVisible(), "the Enter answered the exit question");
            done = true;
        });
        QVERIFY(!Services::messages().askYesNo(
            &menu, globals().appTitle, globals().appTitle + QStringLiteral("を終了しますか？")));
        QVERIFY(done);
    }

    // The window that had the keyboard went and the window manager has not yet handed it on: the
    // X server sends keys to the window under the pointer, here a call's pop-up the user never
    // turned to. A key typed then goes to the window the keyboard goes back to, not to the call.
    void keyWhileTheKeyboardIsInNoWindow()
    {
        WindowFixture fx;
        auto w = waitingWindow(fx, false);
        QVERIFY(w);
        ring(w.get());
        QPointer<F93_CTI_Window> p = popup();
        QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow() && allShown({p->Lbl_Tel}), kHung);
        calm();
        QCursor::setPos(centreOf(p->Lbl_Tel));
        KeysReaching toCall(p);
        KeysReaching toWindow(w.get());
        const auto *x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *c = x ? x->connection() : nullptr;
        QVERIFY(c);
        const xcb_keycode_t a = keycodeOn(c, 'a');
        QVERIFY(a);
        // The keyboard reverts to the pointer's window and the key comes before the window
        // manager can hand it on.
        xcb_grab_server(c);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
        xcb_test_fake_input(c, XCB_KEY_PRESS, a, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_RELEASE, a, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_ungrab_server(c);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        QTRY_VERIFY_WITH_TIMEOUT(!toCall.keys.isEmpty() || !toWindow.keys.isEmpty(), kHung);
        QCoreApplication::processEvents();
        QCOMPARE(toCall.keys, QString());
        QCOMPARE(toWindow.keys, QStringLiteral("a"));
    }

    // The user clicks a call while the delete question is open and is refused; the Enter meant
    // for the call goes out, and at once the user clicks the question's いいえ. The program sees
    // the press before Qt hands it the key: the key, typed before the user turned back to the
    // question, is held all the same, and the click answers it.
    void keyTypedBeforeTurningBackStaysHeld()
    {
        WindowFixture fx;
        CallRules rules;
        const bool done = withACallOverABox(fx, false, true, rules, [&](QMessageBox *m, F93_CTI_Window *p) {
            QVERIFY(tolva::test::clickOnScreen(centreOf(p->Lbl_Tel)));
            QTRY_VERIFY_WITH_TIMEOUT(ModalRefusal::holdingKeys() == m, kHung);
            calm();
            QAbstractButton *no = m->button(QMessageBox::No);
            QTRY_VERIFY_WITH_TIMEOUT(allShown({no}), kHung);
            // Both reach the X server before the program handles either.
            QVERIFY(tolva::test::keyOnScreen(0xff0d)); // Enter
            QVERIFY(tolva::test::clickOnScreen(centreOf(no)));
            QTRY_VERIFY_WITH_TIMEOUT(!m->isVisible(), kHung);
            Services::setMessages(&fx.services.messages); // no box of its own if it was deleted
            QCOMPARE(m->clickedButton(), no);
        });
        QVERIFY(done);
        QCOMPARE(liveCustomers(), 1);
    }

    // The search dialog's box over the dialog, a call beside them; the user closes the box with
    // Alt+F4, a key of the window manager's that grabs the keyboard as its switch does. The window
    // manager then hands the keyboard on (it offers it to the call first): no switch to a window
    // the dialog blocks, nothing refused.
    void closeKeyIsNoSwitch()
    {
        WindowFixture fx;
        CallRules rules;
        const bool done = withACallOverABox(fx, false, false, rules, [&](QMessageBox *m, F93_CTI_Window *) {
            QVERIFY(tolva::test::chordOnScreen({0xffe9}, 0xffc1)); // Alt+F4
            QTRY_VERIFY_WITH_TIMEOUT(!m->isVisible(), kHung);
            calm();
            QVERIFY(!ModalRefusal::holdingKeys());
        });
        QVERIFY(done);
    }

    void clickOnACallFromAnotherProgramHoldsKeys_data()
    {
        QTest::addColumn<bool>("lineError");
        QTest::newRow("line error box") << true;
        QTest::newRow("delete question") << false;
    }
    // A box open (the caller-ID port's line error box, or the delete question) while the user
    // types into another program; a call comes, the user clicks its number and types on for it.
    // The click is refused and the box comes forward: the program's own request, which the letter
    // typed meanwhile into the other program must not turn into the user's choice of the box.
    // The Space that follows is held: the box stays open and shows, nothing is deleted.
    void clickOnACallFromAnotherProgramHoldsKeys()
    {
        QFETCH(bool, lineError);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, false);
        QVERIFY(w);
        w->m_STR_SR_SQL = allCustomers();
        w->SR_List_View(w->m_STR_SR_SQL);
        // The time stands still: the keys are held until the user turns back to the box.
        Services::setClock(&fx.services.clock);
        const auto realClock = qScopeGuard([] { Services::setClock(nullptr); });
        bool done = false;
        whenShown<QMessageBox>([&](QMessageBox *m) {
            const auto closeAnyway = qScopeGuard([m] {
                if (m->isVisible())
                    m->done(QMessageBox::No);
            });
            QVERIFY(QTest::qWaitForWindowActive(m, kHung));
            const QRect area = m->screen()->availableGeometry();
            OtherProgram other(QRect(area.left() + 20, area.bottom() - 200, 300, 180));
            const quint32 otherWindow = other.window();
            QVERIFY(otherWindow);
            QVERIFY(tolva::test::clickOnScreen(clearOfProgram(otherWindow)));
            QTRY_VERIFY_WITH_TIMEOUT(
                tolva::test::activeManagedWindow() == otherWindow && !QGuiApplication::focusWindow(), kHung);
            QVERIFY(tolva::test::keyOnScreen('a'));
            QTRY_COMPARE_WITH_TIMEOUT(other.typed(), QStringLiteral("a"), kHung);
            ring(w.get());
            QPointer<F93_CTI_Window> p = popup();
            QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
            QTRY_VERIFY2_WITH_TIMEOUT(
                !p->clicksGuarded() && allShown({m, p->Lbl_Tel}), qPrintable(standing({m, p}, rules)), kHung);
            calm();
            CALL_RULES_HOLD(rules);
            // The letter reaches the X server before the program has seen the click.
            QVERIFY(tolva::test::clickOnScreen(centreOf(p->Lbl_Tel)));
            QVERIFY(tolva::test::keyOnScreen('b'));
            QTRY_VERIFY2_WITH_TIMEOUT(m->isActiveWindow() && ModalRefusal::holdingKeys() == m,
                qPrintable(standing({m, p}, rules)), kHung);
            KeysSeen keys;
            QVERIFY(tolva::test::keyOnScreen(0x20)); // Space
            QTRY_VERIFY_WITH_TIMEOUT(keys.released > 0 || !m->isVisible(), kHung);
            QCoreApplication::processEvents();
            if (!m->isVisible()) // answered: the boxes that follow are answered off the screen
                Services::setMessages(&fx.services.messages);
            QVERIFY2(m->isVisible(), "the key answered the box");
            QTRY_VERIFY2_WITH_TIMEOUT(allShown({m}), qPrintable(standing({m, p}, rules)), kHung);
            QCOMPARE(liveCustomers(), 1);
            done = true;
        });
        if (lineError)
            w->ringa_OnCommError(8);
        else
            click(w.get(), "cmd_cust_Del");
        QTRY_VERIFY_WITH_TIMEOUT(done, kHung); // the line error box after the hands' pause
        QCOMPARE(liveCustomers(), 1);
    }

    // The user clicks a call's number to turn to it; the adapter reports a line error as the user
    // goes on. The key the user typed for the call reaches the call, not a box: the box opens
    // once the hands pause, and its OK acts on a click.
    void lineErrorAfterAClickOnACallLeavesTheKeyToIt()
    {
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, false);
        QVERIFY(w);
        ring(w.get());
        QPointer<F93_CTI_Window> p = popup();
        QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
        QTRY_VERIFY2_WITH_TIMEOUT(
            !p->clicksGuarded() && allShown({p->Lbl_Tel}), qPrintable(standing({p}, rules)), kHung);
        QVERIFY(tolva::test::clickOnScreen(centreOf(p->Lbl_Tel)));
        QTRY_VERIFY_WITH_TIMEOUT(p->isActiveWindow(), kHung);
        // Past the pop-up's guard of the keys after the click that turned to it.
        QTest::qWait(F93_CTI_Window::kKeyGuardMs + 50);
        bool done = false;
        whenShown<QMessageBox>([&](QMessageBox *m) {
            const auto closeAnyway = qScopeGuard([m] {
                if (m->isVisible())
                    m->done(QMessageBox::Ok);
            });
            QTRY_VERIFY2_WITH_TIMEOUT(allShown({m}), qPrintable(standing({m}, rules)), kHung);
            QAbstractButton *ok = m->button(QMessageBox::Ok);
            QVERIFY(ok);
            calm(); // the box may still go where it leaves the call under the pointer in sight
            QTRY_VERIFY_WITH_TIMEOUT(allShown({ok}), kHung);
            QVERIFY(tolva::test::clickOnScreen(centreOf(ok)));
            QTRY_VERIFY_WITH_TIMEOUT(!m->isVisible(), kHung);
            done = true;
        });
        w->ringa_OnCommError(8);
        QCOMPARE(BoxOnItsOwn::waiting(), 1);
        KeysReaching keys(p);
        QVERIFY(tolva::test::keyOnScreen('x')); // a letter: Enter would press the call's button

        QTRY_VERIFY_WITH_TIMEOUT(!keys.anywhere.isEmpty(), kHung);
        QVERIFY2(keys.anywhere.first().endsWith(QStringLiteral("F93_CTI_Window")),
            qPrintable(keys.anywhere.join(QStringLiteral(", "))));
        QTRY_VERIFY_WITH_TIMEOUT(done, kHung);
    }

    void titleBarTurnsBackToTheBox_data()
    {
        QTest::addColumn<bool>("deleteQuestion");
        QTest::addColumn<bool>("byTaskbar");
        QTest::newRow("delete question, its title bar") << true << false;
        QTest::newRow("no search condition box, its title bar") << false << false;
        QTest::newRow("delete question, chosen in a taskbar") << true << true;
    }
    // A click on the call is refused and the box comes forward; the user clicks the box's title
    // bar to turn to it, as one brings a window forward (or chooses it in a taskbar), and presses
    // Esc: the box closes by it (the question with いいえ).
    void titleBarTurnsBackToTheBox()
    {
        QFETCH(bool, deleteQuestion);
        QFETCH(bool, byTaskbar);
        WindowFixture fx;
        CallRules rules;
        const bool done
            = withACallOverABox(fx, false, deleteQuestion, rules, [&](QMessageBox *m, F93_CTI_Window *p) {
                  QVERIFY(tolva::test::clickOnScreen(centreOf(p->Lbl_Tel)));
                  QTRY_VERIFY_WITH_TIMEOUT(ModalRefusal::holdingKeys() == m, kHung);
                  calm();
                  QTRY_VERIFY_WITH_TIMEOUT(allShown({m}), kHung);
                  if (byTaskbar)
                      QVERIFY(tolva::test::activateOnScreen(xWindowOf(m)));
                  else
                      QVERIFY(tolva::test::clickOnScreen(titleBarOf(m)));
                  QTRY_VERIFY_WITH_TIMEOUT(!ModalRefusal::holdingKeys(), kHung);
                  QVERIFY(tolva::test::keyOnScreen(0xff1b)); // Esc
                  QTRY_VERIFY_WITH_TIMEOUT(!m->isVisible(), kHung);
              });
        QVERIFY(done);
        QCOMPARE(liveCustomers(), 1);
    }

    void refusalOverAnotherProgram_data()
    {
        QTest::addColumn<int>("pause");
        QTest::addColumn<QString>("letters");
        QTest::newRow("a letter at once") << 0 << QStringLiteral("w");
        QTest::newRow("three letters at once") << 0 << QStringLiteral("wxy");
        QTest::newRow("three letters 50 ms after the click") << 50 << QStringLiteral("wxy");
    }
    // The user is in another program beside the delete question and the call; a click on the
    // call is refused and the question comes forward, while the next letters the user types still
    // go to the other program. The window manager's answer to the program's own request then
    // gives the question the keyboard: that is no turn back to it, and Enter answers nothing.
    void refusalOverAnotherProgram()
    {
        QFETCH(int, pause);
        QFETCH(QString, letters);
        WindowFixture fx;
        CallRules rules;
        const bool done = withACallOverABox(fx, false, true, rules, [&](QMessageBox *m, F93_CTI_Window *p) {
            OtherProgram other(QRect(0, 600, 240, 140));
            const quint32 otherWindow = other.window();
            QVERIFY(otherWindow);
            QVERIFY(tolva::test::clickOnScreen(clearOfProgram(otherWindow)));
            QTRY_VERIFY_WITH_TIMEOUT(
                tolva::test::activeManagedWindow() == otherWindow && !QGuiApplication::focusWindow(), kHung);
            QTRY_VERIFY2_WITH_TIMEOUT(allShown({m, p->Lbl_Tel}), qPrintable(standing({m, p}, rules)), kHung);
            KeysSeen keys;
            QVERIFY(tolva::test::clickOnScreen(centreOf(p->Lbl_Tel)));
            QTest::qWait(pause); // the user's own pace
            for (const QChar letter : letters)
                QVERIFY(tolva::test::keyOnScreen(letter.unicode())); // Latin letters are their keysyms
            QTRY_VERIFY2_WITH_TIMEOUT(m->isActiveWindow(), qPrintable(standing({m, p}, rules)), kHung);
            calm();
            QVERIFY(tolva::test::keyOnScreen(0xff0d)); // Enter
            QTRY_VERIFY_WITH_TIMEOUT(keys.released > 0 || !m->isVisible(), kHung);
            QCoreApplication::processEvents();
            if (!m->isVisible())
                Services::setMessages(&fx.services.messages);
            QVERIFY2(m->isVisible(), "the key answered the box");
            QCOMPARE(liveCustomers(), 1);
        });
        QVERIFY(done);
        QCOMPARE(liveCustomers(), 1);
    }

    // The delete question open and a call that came just now beside it; the user goes round the
    // window manager's switch (Alt held, Tab until the list comes back to the question) and lands
    // on the question itself: turned to it, so Esc typed next acts in it (いいえ), nothing held.
    void switchLandingOnTheBoxTakesTheKey()
    {
        WindowFixture fx;
        CallRules rules;
        const bool done = withACallOverABox(fx, false, true, rules, [&](QMessageBox *m, F93_CTI_Window *p) {
            // The switch's list holds the question and the call (the customer window it blocks
            // is left out): two Tabs bring it back to where it started.
            QVERIFY(altTabInTime(2));
            calm();
            QVERIFY2(!ModalRefusal::holdingKeys(), qPrintable(standing({m, p}, rules)));
            QTRY_VERIFY2_WITH_TIMEOUT(m->isActiveWindow(), qPrintable(standing({m, p}, rules)), kHung);
            QVERIFY(tolva::test::keyOnScreen(0xff1b)); // Esc
            QTRY_VERIFY2_WITH_TIMEOUT(!m->isVisible(), "Esc did not act in the question", kHung);
        });
        QVERIFY(done);
        QCOMPARE(liveCustomers(), 1);
    }

    void refusalRestoresAMinimisedDialog_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("byTaskbar");
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s, a click on the call", top) << onTop << false;
            QTest::addRow("%s, the call chosen in a taskbar", top) << onTop << true;
        }
    }
    // The customer window minimised with its search dialog and a call showing; the user clicks the
    // call (or chooses it in a taskbar). The dialog blocks it: the refusal brings the dialog back
    // onto the screen with its window, where the user sees what holds the keys, and Esc sent then
    // leaves it open. Minimised again and restored from the taskbar, the window comes back with
    // the dialog in front: the user turned to it, and Esc closes it.
    void refusalRestoresAMinimisedDialog()
    {
        QFETCH(bool, onTop);
        QFETCH(bool, byTaskbar);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        // The time stands still: the keys stay held until the user turns to the dialog.
        Services::setClock(&fx.services.clock);
        const auto realClock = qScopeGuard([] { Services::setClock(nullptr); });
        bool done = false;
        whenShown<F01_CUST_SR>([&](F01_CUST_SR *d) {
            const auto closeAnyway = qScopeGuard([d] {
                if (d->isVisible())
                    d->reject();
            });
            QVERIFY(QTest::qWaitForWindowActive(d, kHung));
            ring(w.get());
            F93_CTI_Window *p = popup();
            QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
            w->showMinimized();
            QTRY_VERIFY_WITH_TIMEOUT(!tolva::test::windowViewable(xWindowOf(w.get()))
                    && !tolva::test::windowViewable(xWindowOf(d)),
                kHung);
            QTRY_VERIFY2_WITH_TIMEOUT(
                !p->clicksGuarded() && allShown({p->Lbl_Tel}), qPrintable(standing({d, p}, rules)), kHung);
            calm();
            CALL_RULES_HOLD(rules);

            if (byTaskbar)
                QVERIFY(tolva::test::activateOnScreen(xWindowOf(p)));
            else
                QVERIFY(tolva::test::clickOnScreen(centreOf(p->Lbl_Tel)));
            QTRY_VERIFY_WITH_TIMEOUT(ModalRefusal::holdingKeys() == d, kHung);
            QTRY_VERIFY2_WITH_TIMEOUT(tolva::test::windowViewable(xWindowOf(d)) && allShown({d}),
                qPrintable(standing({d, p}, rules)), kHung);
            QVERIFY(tolva::test::windowViewable(xWindowOf(w.get())));
            calm();
            {
                KeysSeen keys;
                QVERIFY(tolva::test::keyOnScreen(0xff1b)); // Esc
                QTRY_VERIFY_WITH_TIMEOUT(keys.released > 0 || !d->isVisible(), kHung);
                QCoreApplication::processEvents();
                QVERIFY2(d->isVisible(), "the key closed the dialog the user had not turned to");
            }
            CALL_RULES_HOLD(rules);

            w->showMinimized();
            QTRY_VERIFY_WITH_TIMEOUT(!tolva::test::windowViewable(xWindowOf(d)), kHung);
            calm();
            // Restored by the user, the window comes back with the dialog in front, which holds
            // the keys until the user turns to it.
            QVERIFY(tolva::test::activateOnScreen(xWindowOf(w.get())));
            QTRY_VERIFY2_WITH_TIMEOUT(tolva::test::windowViewable(xWindowOf(d)) && allShown({d}),
                qPrintable(standing({d, p}, rules)), kHung);
            calm();
            QVERIFY(tolva::test::clickOnScreen(titleBarOf(d)));
            QTRY_VERIFY_WITH_TIMEOUT(!ModalRefusal::holdingKeys(), kHung);
            calm();
            QVERIFY(tolva::test::keyOnScreen(0xff1b)); // Esc
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), kHung);
            done = true;
        });
        click(w.get(), "Cmd_SR");
        QVERIFY(done);
    }

    void windowGoneLeavesTheCallsAlone_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("minimise");
        QTest::addColumn<bool>("keyBetween");
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s, a second customer window closed", top) << onTop << false << false;
            QTest::addRow("%s, the customer window minimised", top) << onTop << true << false;
            QTest::addRow("%s, a second customer window closed, Tab before the offer", top)
                << onTop << false << true;
        }
    }
    // A call shows, the keyboard in a window of the program, and that window goes: a second
    // customer window closed with its title bar's ×, or the waiting customer window minimised. The
    // window manager hands the keyboard on as the window goes, but no pop-up takes it: it goes back
    // to the first customer window, or stays away from the calls; Enter typed next presses nothing.
    void windowGoneLeavesTheCallsAlone()
    {
        QFETCH(bool, onTop);
        QFETCH(bool, minimise);
        QFETCH(bool, keyBetween);
        WindowFixture fx;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        std::unique_ptr<F01_CUST_MAIN> second;
        if (!minimise) {
            second = fx.one(42);
            second->move(40, 40);
            QVERIFY(activate(second.get(), kHung));
        }
        QWidget *typing = minimise ? w.get() : second.get();
        ring(w.get());
        QPointer<F93_CTI_Window> p = popup();
        QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
        calm();
        QVERIFY(typing->isActiveWindow());
        const KeyboardTrail withKeys; // every window of the program that had the keyboard from now on
        if (minimise) {
            w->showMinimized(); // as the title bar's button asks the window manager
            QTRY_VERIFY_WITH_TIMEOUT(!tolva::test::windowViewable(xWindowOf(w.get())), kHung);
        } else {
            QVERIFY(tolva::test::closeOnScreen(xWindowOf(second.get())));
            QTRY_VERIFY_WITH_TIMEOUT(!second->isVisible(), kHung);
        }
        calm();
        if (!minimise)
            QTRY_VERIFY2_WITH_TIMEOUT(
                w->isActiveWindow(), qPrintable(withKeys.windows.join(QLatin1Char(' '))), kHung);
        // A plain key chooses no window: typed before the window manager's late offer (on a busy
        // machine it may reach no window at all), the offer is still part of the hand-over.
        if (keyBetween) {
            QVERIFY(tolva::test::keyOnScreen(0xff09)); // Tab
            calm();
        }
        // The window manager offers the call the keyboard once more, no act of the user's between.
        QVERIFY(offerKeyboardLate(p));
        calm();
        QVERIFY2(!withKeys.windows.contains(QStringLiteral("tolva::customer::F93_CTI_Window")),
            qPrintable(
                QStringLiteral("the keyboard went to ") + withKeys.windows.join(QStringLiteral(", then "))));
        QVERIFY(tolva::test::keyOnScreen(0xff0d)); // Enter
        calm();
        QVERIFY2(p && p->isVisible() && fx.opener.opened.isEmpty(), "Enter pressed the call's button");
        if (minimise)
            w->showNormal();
    }

    void callClosedAsItTakesTheKeyboard_data() { onTopRows(); }
    // Two calls, the customer window minimised (the keyboard with no window of the program): the
    // user clicks 閉じる of the newest, which goes before the X server tells it has the keyboard.
    // The window manager's offer of the keyboard to the older call that follows is part of the
    // hand-over, no act of the user's: it stays away from the calls.
    void callClosedAsItTakesTheKeyboard()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        ring(w.get());
        QPointer<F93_CTI_Window> older = popup();
        QVERIFY(older && QTest::qWaitForWindowExposed(older, kHung));
        ring(w.get());
        QPointer<F93_CTI_Window> newer = popupOtherThan(older);
        QVERIFY(newer && QTest::qWaitForWindowExposed(newer, kHung));
        w->showMinimized(); // as the title bar's button asks the window manager
        QTRY_VERIFY_WITH_TIMEOUT(!tolva::test::windowViewable(xWindowOf(w.get())), kHung);
        QTRY_VERIFY_WITH_TIMEOUT(
            newer && !newer->clicksGuarded() && shownShare(newer) > 0.97 && !QGuiApplication::focusWindow(),
            kHung);
        calm();
        const KeyboardTrail withKeys; // every window of the program that had the keyboard from now on
        QVERIFY(tolva::test::clickOnScreen(centreOf(newer->Cmd_Close)));
        QTRY_VERIFY_WITH_TIMEOUT(!newer, kHung);
        // The window manager hands the keyboard on from the call that went to the one under it.
        QVERIFY(offerKeyboardLate(older));
        calm();
        QVERIFY2(older && older->isVisible() && !older->isActiveWindow(),
            qPrintable(
                QStringLiteral("the keyboard went to ") + withKeys.windows.join(QStringLiteral(", then "))));
        w->showNormal();
    }

    void windowGoneAfterItsQuestion_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<Asking>("asking");
        QTest::addColumn<bool>("byEnter");
        const std::pair<Asking, const char *> kinds[] = {{Asking::Editing, "a customer edited"},
            {Asking::Adding, "a customer added"}, {Asking::OtherWindow, "another window"}};
        for (const bool onTop : {false, true})
            for (const auto &[asking, what] : kinds)
                for (const bool byEnter : {false, true})
                    QTest::addRow("%s, %s, はい %s", onTop ? "on top" : "not on top", what,
                        byEnter ? "by Enter" : "clicked")
                        << onTop << asking << byEnter;
    }
    // As above, but the window asks before it goes (a second customer window with a customer
    // being edited or added, or a window of another kind, as the staff window) and the user
    // answers はい with a click or Enter through the X server: the window manager makes the
    // closing window active for a moment as the question goes. Still no pop-up takes the
    // keyboard; it goes back to the first customer window, and Enter typed next presses nothing.
    void windowGoneAfterItsQuestion()
    {
        QFETCH(bool, onTop);
        QFETCH(Asking, asking);
        QFETCH(bool, byEnter);
        WindowFixture fx;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        QString question;
        std::unique_ptr<QWidget> second;
        if (asking == Asking::OtherWindow) {
            question = QStringLiteral("従業員情報を編集中ですが、終了してもよろしいですか？");
            second = std::make_unique<AskingWindow>(question);
        } else {
            // Opened from a call's pop-up: 新規登録 adds, 顧客情報を表示する shows, 顧客を編集 edits.
            const bool adding = asking == Asking::Adding;
            auto customer = adding ? fx.popup(2, 0, QStringLiteral("0312345678")) : fx.popup(1, 42);
            QVERIFY(activate(customer.get(), kHung));
            if (!adding)
                click(customer.get(), "cmd_cust_upd");
            QCOMPARE(customer->custMode(), adding ? 1 : 2);
            question = adding ? QStringLiteral("顧客新規追加中ですが、終了してもよろしいですか？")
                              : QStringLiteral("顧客編集中ですが、終了してもよろしいですか？");
            second = std::move(customer);
        }
        second->move(40, 40);
        QVERIFY(activate(second.get(), kHung));
        QElapsedTimer sinceCall;
        sinceCall.start();
        ring(w.get());
        QPointer<F93_CTI_Window> p = popup();
        QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
        calm();
        QVERIFY(second->isActiveWindow());
        const KeyboardTrail withKeys; // every window of the program that had the keyboard from now on
        QString asked;
        whenShown<QMessageBox>([&asked, &sinceCall, byEnter](QMessageBox *box) {
            asked = box->text();
            QAbstractButton *yes = box->button(QMessageBox::Yes);
            if (!yes || box->defaultButton() != yes)
                return box->reject();
            // The box has the keyboard before the user types into it, and stands where the program
            // placed it (it may make room for the call as it shows) before the user aims at it.
            if (byEnter && !QTest::qWaitFor([box] { return box->isActiveWindow(); }, kHung))
                return box->reject();
            // The user reads the question first; a key within its first moments, or just after
            // a call with no click since, answers nothing.
            if (byEnter)
                QTest::qWait(int(std::max<qint64>(
                    KeyGate::kBoxSettleMs + 200, KeyGate::kCallMs + 200 - sinceCall.elapsed())));
            if (!byEnter && !standsStill(box))
                return box->reject();
            const bool sent = byEnter ? tolva::test::keyOnScreen(0xff0d)
                                      : tolva::test::clickOnScreen(yes->mapToGlobal(yes->rect().center()));
            if (!sent)
                box->reject();
        });
        QVERIFY(tolva::test::closeOnScreen(xWindowOf(second.get())));
        QTRY_VERIFY_WITH_TIMEOUT(!second->isVisible(), kHung);
        QCOMPARE(asked, question);
        calm();
        QTRY_VERIFY2_WITH_TIMEOUT(
            w->isActiveWindow(), qPrintable(withKeys.windows.join(QLatin1Char(' '))), kHung);
        QVERIFY(offerKeyboardLate(p));
        calm();
        QVERIFY2(!withKeys.windows.contains(QStringLiteral("tolva::customer::F93_CTI_Window")),
            qPrintable(
                QStringLiteral("the keyboard went to ") + withKeys.windows.join(QStringLiteral(", then "))));
        QVERIFY(tolva::test::keyOnScreen(0xff0d)); // Enter
        calm();
        QVERIFY2(p && p->isVisible() && fx.opener.opened.isEmpty(), "Enter pressed the call's button");
    }

    // The flashing of a pop-up's title is asked once, as the call comes. Once the window manager
    // has stopped it (the pop-up got the keyboard) it is not asked again while the pop-up blinks:
    // openbox 3.6 leaves a flashing timer behind when it goes off and on again within its 600 ms
    // beat, and crashes once the window is gone. The blink's end stops it.
    void titleFlashAskedOnce()
    {
        WindowFixture fx;
        auto w = waitingWindow(fx, false);
        QVERIFY(w);
        ring(w.get());
        QPointer<F93_CTI_Window> p = popup();
        QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
        const quint32 x = xWindowOf(p);
        QTRY_VERIFY_WITH_TIMEOUT(tolva::test::demandsAttention(x), kHung);
        // The keyboard goes to the pop-up and back, as by the window manager's switch.
        giveKeyboard(p);
        QTRY_VERIFY_WITH_TIMEOUT(p->isActiveWindow(), kHung);
        QTRY_VERIFY_WITH_TIMEOUT(!tolva::test::demandsAttention(x), kHung);
        w->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), kHung);
        // A few ticks of the blink, read as often as the window manager could see them.
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < 4 * F93_CTI_Window::kBlinkMs && p && p->blinkCount() > 0) {
            QVERIFY2(!tolva::test::demandsAttention(x),
                qPrintable(QStringLiteral("asked again %1 ms after the keyboard left, %2 ticks left")
                               .arg(watched.elapsed())
                               .arg(p->blinkCount())));
            QTest::qWait(5);
        }
        QVERIFY2(p && p->blinkCount() > 0, "the blink ended before it could be watched");
        // A pop-up left alone flashes until the blink ends.
        ring(w.get());
        QPointer<F93_CTI_Window> q = popupOtherThan(p);
        QVERIFY(q && QTest::qWaitForWindowExposed(q, kHung));
        QTRY_VERIFY_WITH_TIMEOUT(tolva::test::demandsAttention(xWindowOf(q)), kHung);
        QTRY_COMPARE_WITH_TIMEOUT(q->blinkCount(), 0, kHung);
        QTRY_VERIFY_WITH_TIMEOUT(!tolva::test::demandsAttention(xWindowOf(q)), kHung);
    }

    void tickChangedWithACall_data() { onTopRows(); }
    // A call shows, the user changes 常に前面 with a click, a second call comes: every pop-up
    // follows the tick at once (kept above other programs or not), and the later call shows whole
    // in front of the older one.
    void tickChangedWithACall()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        auto *tick = child<QCheckBox>(w.get(), "chk_popup");
        tick->show();
        ring(w.get());
        QPointer<F93_CTI_Window> older = popup();
        QVERIFY(older && QTest::qWaitForWindowExposed(older, kHung));
        QTRY_COMPARE_WITH_TIMEOUT(tolva::test::keptAbove(xWindowOf(older)), onTop, kHung);
        CALL_RULES_HOLD(rules);
        const QPoint aimed = centreOf(tick);
        rules.handAt(aimed, true);
        QVERIFY(tolva::test::clickOnScreen(aimed));
        QTRY_COMPARE_WITH_TIMEOUT(tick->isChecked(), !onTop, kHung);
        QTRY_COMPARE_WITH_TIMEOUT(AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("CTICHECK")),
            onTop ? QStringLiteral("0") : QStringLiteral("1"), kHung);
        QTRY_VERIFY2_WITH_TIMEOUT(tolva::test::keptAbove(xWindowOf(older)) == !onTop,
            qPrintable(QStringLiteral("the showing pop-up still %1; ").arg(onTop ? "on top" : "not on top")
                + standing(shownWindows(), rules)),
            kHung);
        CALL_RULES_HOLD(rules);
        ring(w.get());
        QPointer<F93_CTI_Window> later = popupOtherThan(older);
        QVERIFY(later && QTest::qWaitForWindowExposed(later, kHung));
        QTRY_VERIFY2_WITH_TIMEOUT(
            shownShare(later) > 0.97, qPrintable(standing(shownWindows(), rules)), kHung);
        for (F93_CTI_Window *p : {older.data(), later.data()})
            QCOMPARE(tolva::test::keptAbove(xWindowOf(p)), !onTop);
        CALL_RULES_HOLD(rules);
    }

    void newestCallClosed_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("withEsc");
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s, 閉じる", top) << onTop << false;
            QTest::addRow("%s, Esc then Esc", top) << onTop << true;
        }
    }
    // Two calls, the keyboard in the customer window: the user deals with the newest (a click on
    // its 閉じる, or Esc to bring it forward and Esc to close it). The keyboard goes back to the
    // customer window and the older call stays whole in front of it.
    void newestCallClosed()
    {
        QFETCH(bool, onTop);
        QFETCH(bool, withEsc);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        ring(w.get());
        QPointer<F93_CTI_Window> older = popup();
        QVERIFY(older && QTest::qWaitForWindowExposed(older, kHung));
        ring(w.get());
        QPointer<F93_CTI_Window> newer = popupOtherThan(older);
        QVERIFY(newer && QTest::qWaitForWindowExposed(newer, kHung));
        QTRY_VERIFY_WITH_TIMEOUT(
            !newer->clicksGuarded() && shownShare(newer) > 0.97 && w->isActiveWindow(), kHung);
        CALL_RULES_HOLD(rules);
        if (withEsc) {
            rules.keySent(Qt::Key_Escape);
            QVERIFY(tolva::test::keyOnScreen(0xff1b));
            QTRY_VERIFY_WITH_TIMEOUT(newer && newer->isActiveWindow() && !newer->keysGuarded(), kHung);
            rules.keySent(Qt::Key_Escape);
            QVERIFY(tolva::test::keyOnScreen(0xff1b));
        } else {
            const QPoint aimed = centreOf(newer->Cmd_Close);
            rules.handAt(aimed, true);
            QVERIFY(tolva::test::clickOnScreen(aimed));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!newer, kHung);
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), kHung);
        calm();
        QTRY_VERIFY2_WITH_TIMEOUT(older && shownShare(older) > 0.97,
            qPrintable(
                QStringLiteral("the older call after the newest closed: ") + standing(shownWindows(), rules)),
            kHung);
        const QWidget *active = QApplication::activeWindow();
        QVERIFY2(w->isActiveWindow(), active ? active->metaObject()->className() : "none");
        CALL_RULES_HOLD(rules);
    }

    void tickedCallsOverAnotherProgram_data()
    {
        QTest::addColumn<bool>("callsFirst");
        QTest::newRow("calls over the other program") << false;
        QTest::newRow("calls, then the other program") << true;
    }
    // 常に前面 ticked, the search dialog open, the user in another program: two calls come over
    // it (or came before the user went there), and a click on the other program leaves both over
    // it. Back in the dialog (a click on its title bar) the calls stack with it again, clear of
    // it, its buttons whole.
    void tickedCallsOverAnotherProgram()
    {
        QFETCH(bool, callsFirst);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, true);
        QVERIFY(w);
        bool done = false;
        whenShown<F01_CUST_SR>([&](F01_CUST_SR *d) {
            const auto closeAnyway = qScopeGuard([d] {
                if (d->isVisible())
                    d->reject();
            });
            QVERIFY(QTest::qWaitForWindowActive(d, kHung));
            CALL_RULES_HOLD(rules);
            QPointer<F93_CTI_Window> first;
            QPointer<F93_CTI_Window> newest;
            const auto twoCalls = [&] {
                ring(w.get());
                first = popup();
                QVERIFY(first && QTest::qWaitForWindowExposed(first, kHung));
                ring(w.get());
                newest = popupOtherThan(first);
                QVERIFY(newest && QTest::qWaitForWindowExposed(newest, kHung));
                calm();
            };
            // A place inside `in` that none of `covered` covers.
            const auto freeOf = [](const QRect &in, const QList<QRect> &covered) -> std::optional<QPoint> {
                for (int y = in.top() + 4; y < in.bottom() - 4; y += 10)
                    for (int x = in.left() + 4; x < in.right() - 4; x += 10)
                        if (std::none_of(covered.begin(), covered.end(),
                                [&](const QRect &r) { return r.contains(QPoint(x, y)); }))
                            return QPoint(x, y);
                return std::nullopt;
            };
            const auto popupFrames = [&] {
                QList<QRect> out;
                for (F93_CTI_Window *p : {first.data(), newest.data()})
                    if (p)
                        out << tolva::test::frameOnScreen(xWindowOf(p));
                return out;
            };
            if (callsFirst) {
                twoCalls();
                if (QTest::currentTestFailed())
                    return;
                CALL_RULES_HOLD(rules);
            }
            OtherProgram other(QRect(140, 140, 620, 420));
            const quint32 otherWindow = other.window();
            QVERIFY(otherWindow);
            // The user clicks the other program where it shows.
            const auto clickOther = [&] {
                const std::optional<QPoint> at
                    = freeOf(tolva::test::windowGeometry(otherWindow), popupFrames());
                QVERIFY2(at, qPrintable(shown(shownWindows())));
                QVERIFY(tolva::test::clickOnScreen(*at));
                QTRY_VERIFY_WITH_TIMEOUT(
                    tolva::test::activeManagedWindow() == otherWindow && !QGuiApplication::focusWindow(),
                    kHung);
                calm();
            };
            clickOther();
            if (!callsFirst)
                twoCalls();
            if (QTest::currentTestFailed())
                return;
            clickOther();
            if (QTest::currentTestFailed())
                return;
            const auto overOther = [&] {
                const QList<quint32> stacking = tolva::test::managedWindowsBottomToTop();
                const qsizetype otherAt = stacking.indexOf(otherWindow);
                return first && newest && stacking.indexOf(xWindowOf(first)) > otherAt
                    && stacking.indexOf(xWindowOf(newest)) > otherAt && shownShare(newest) > 0.97;
            };
            QVERIFY2(QTest::qWaitFor(overOther, kHung),
                qPrintable(QStringLiteral("after a click on the other program: ") + shown(shownWindows())));
            // Back in the dialog by a click on its title bar where it shows.
            const QRect titleBar(d->frameGeometry().left(), d->frameGeometry().top(),
                d->frameGeometry().width(), d->geometry().top() - d->frameGeometry().top());
            const std::optional<QPoint> onTitle
                = freeOf(titleBar, popupFrames() + QList<QRect> {tolva::test::frameOnScreen(otherWindow)});
            QVERIFY2(onTitle, qPrintable(shown(shownWindows())));
            rules.handAt(*onTitle, true);
            QVERIFY(tolva::test::clickOnScreen(*onTitle));
            QTRY_VERIFY_WITH_TIMEOUT(d->isActiveWindow(), kHung);
            CALL_RULES_HOLD(rules);
            for (F93_CTI_Window *p : {first.data(), newest.data()})
                QTRY_VERIFY_WITH_TIMEOUT(p && !tolva::test::keptAbove(xWindowOf(p)), kHung);
            QTest::mouseClick(d->Cmd_Cancel, Qt::LeftButton);
            done = true;
        });
        click(w.get(), "Cmd_SR");
        QVERIFY(done);
        CALL_RULES_HOLD(rules);
    }

    void callOverAnotherProgramWithNoRoom_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("callFirst");
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s", top) << onTop << false;
            QTest::addRow("%s, a call before", top) << onTop << true;
        }
    }
    // The user drags the search dialog to the middle of the screen, where no pop-up fits beside
    // it, and goes to another program (a call may have come before); a call comes, then a
    // second. Each stands over the customer window and the older calls, the newest in sight over
    // that program though it covers the dialog's buttons; an older one covers none. As the user
    // turns back to the dialog its buttons show whole again.
    void callOverAnotherProgramWithNoRoom()
    {
        QFETCH(bool, onTop);
        QFETCH(bool, callFirst);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        bool done = false;
        whenShown<F01_CUST_SR>([&](F01_CUST_SR *d) {
            const auto closeAnyway = qScopeGuard([d] {
                if (d->isVisible())
                    d->reject();
            });
            QVERIFY(QTest::qWaitForWindowActive(d, kHung));
            const QRect area = d->screen()->availableGeometry();
            const QRect framed = d->geometry().marginsAdded(FittedMessageBox::frameAllowance());
            QVERIFY(dragBy(d, area.center() - framed.center()));
            rules.dragged(d);
            CALL_RULES_HOLD(rules);
            QPointer<F93_CTI_Window> before;
            if (callFirst) {
                ring(w.get());
                before = popup();
                QVERIFY(before && QTest::qWaitForWindowExposed(before, kHung));
                calm();
                CALL_RULES_HOLD(rules);
            }
            // The other program low on the screen, clear of the dialog's title bar.
            OtherProgram other(QRect(area.left() + 20, area.bottom() - 200, 300, 180));
            const quint32 otherWindow = other.window();
            QVERIFY(otherWindow);
            const QPoint into = clearOfProgram(otherWindow);
            rules.handAt(into, true);
            QVERIFY(tolva::test::clickOnScreen(into));
            QTRY_VERIFY_WITH_TIMEOUT(
                tolva::test::activeManagedWindow() == otherWindow && !QGuiApplication::focusWindow(), kHung);
            calm();
            CALL_RULES_HOLD(rules);
            ring(w.get());
            F93_CTI_Window *first = newestPopup();
            QVERIFY(first && first != before && QTest::qWaitForWindowExposed(first, kHung));
            calm();
            CALL_RULES_HOLD(rules);
            ring(w.get());
            F93_CTI_Window *later = newestPopup();
            QVERIFY(later && later != first);
            QVERIFY(later && QTest::qWaitForWindowExposed(later, kHung));
            calm();
            CALL_RULES_HOLD(rules);
            QVERIFY(tolva::test::activateOnScreen(xWindowOf(d)));
            QTRY_VERIFY_WITH_TIMEOUT(d->isActiveWindow(), kHung);
            calm();
            CALL_RULES_HOLD(rules);
            done = true;
        });
        click(w.get(), "Cmd_SR");
        QVERIFY(done);
    }

    // Windows of the program that are not boxes, and a box too tall for the number whole, shown
    // over the calls' place: the newest call's number stays in sight.

    void settingsWaitWithACall_data() { onTopRows(); }
    // The user changes 常に前面 while another program writes the settings file: the save waits,
    // a call comes meanwhile, and the wait window shows. While it waits, the wait window (its
    // 中止) and the newest call's number both show whole.
    void settingsWaitWithACall()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        auto *tick = child<QCheckBox>(w.get(), "chk_popup");
        tick->show();
        installLockWaitFeedback();
        setLockWaitWindowDelayMs(300);
        SettingsFile::setLockWaitLimitMs(3 * kHung);
        const auto previous = SettingsFile::setLockWaitListener({});
        const auto restore = qScopeGuard([previous] {
            SettingsFile::setLockWaitListener(previous);
            SettingsFile::setLockWaitLimitMs(30000);
            setLockWaitWindowDelayMs(2000);
        });
        // Another program writing the settings file.
        QLockFile other(SettingsFile::path() + QStringLiteral(".lock"));
        QVERIFY(other.tryLock(0));
        QPointer<F93_CTI_Window> call;
        bool rung = false;
        bool ended = false;
        QElapsedTimer waited;
        QString inSight; // what the screen showed once both were whole, or at the end
        SettingsFile::setLockWaitListener([&](SettingsFile::LockWaitStage stage, qint64 ms) {
            const bool go = previous(stage, ms);
            if (stage == SettingsFile::LockWaitStage::Ended)
                ended = true;
            if (stage != SettingsFile::LockWaitStage::Waiting || !other.isLocked())
                return go;
            if (!std::exchange(rung, true)) {
                ring(w.get());
                call = newestPopup();
                waited.start();
                return go;
            }
            QWidget *wait = lockWaitWindow();
            if (!call || !wait || !wait->windowHandle() || !wait->windowHandle()->isExposed())
                return go;
            const bool whole = allShown({call->Lbl_Tel, wait});
            if (whole || waited.hasExpired(kHung)) {
                inSight = (whole ? QStringLiteral("whole: ") : QString()) + shown(shownWindows());
                other.unlock(); // the other program has written
            }
            return go;
        });
        const QPoint aimed = centreOf(tick);
        QVERIFY(tolva::test::clickOnScreen(aimed));
        QTRY_VERIFY_WITH_TIMEOUT(ended, 3 * kHung);
        QVERIFY2(inSight.startsWith(QStringLiteral("whole: ")),
            qPrintable(QStringLiteral("while the save waited, ") + inSight));
        QCOMPARE(AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("CTICHECK")),
            onTop ? QStringLiteral("0") : QStringLiteral("1"));
    }

    // The user clicks a call's 閉じる while a save waits for another program's write; before the
    // wait ends the call moves (as it makes room for the wait window), its 顧客情報を表示する now
    // where 閉じる was pressed. The click kept meanwhile is dropped: the call stays, nothing opens.
    void heldClickOnACallThatMoved()
    {
        WindowFixture fx;
        auto w = waitingWindow(fx, false);
        QVERIFY(w);
        auto *tick = child<QCheckBox>(w.get(), "chk_popup");
        tick->show();
        installLockWaitFeedback();
        setLockWaitWindowDelayMs(300);
        SettingsFile::setLockWaitLimitMs(3 * kHung);
        const auto previous = SettingsFile::setLockWaitListener({});
        const auto restore = qScopeGuard([previous] {
            SettingsFile::setLockWaitListener(previous);
            SettingsFile::setLockWaitLimitMs(30000);
            setLockWaitWindowDelayMs(2000);
        });
        ring(w.get());
        QPointer<F93_CTI_Window> call = newestPopup();
        QVERIFY(call && QTest::qWaitForWindowExposed(call, kHung));
        QTRY_VERIFY_WITH_TIMEOUT(!call->clicksGuarded() && settled(call), kHung);
        calm();
        const QPoint aimed = centreOf(call->Cmd_Close);
        const QPoint shift(call->Cmd_Close->x() - call->Cmd_CustView->x(), 0);
        // Another program writing the settings file.
        QLockFile other(SettingsFile::path() + QStringLiteral(".lock"));
        QVERIFY(other.tryLock(0));
        std::unique_ptr<ReleaseSeen> released;
        std::optional<QPoint> movedTo;
        bool clickSent = false, ended = false;
        SettingsFile::setLockWaitListener([&](SettingsFile::LockWaitStage stage, qint64 ms) {
            const bool go = previous(stage, ms);
            if (stage == SettingsFile::LockWaitStage::Ended)
                ended = true;
            if (stage != SettingsFile::LockWaitStage::Waiting || !other.isLocked() || !call)
                return go;
            if (!released) {
                // Sees the release before the wait keeps it.
                released = std::make_unique<ReleaseSeen>();
                released->watch(call->windowHandle());
                clickSent = tolva::test::clickOnScreen(aimed);
            } else if (released->seen && !movedTo) {
                movedTo = call->pos() + shift;
                call->move(*movedTo);
            } else if (movedTo
                && tolva::test::windowGeometry(xWindowOf(call)).topLeft() == call->geometry().topLeft()
                && call->pos() == *movedTo) {
                other.unlock(); // the other program has written; the call stands where it moved
            }
            return go;
        });
        // The save starts without a click on the customer window, which would raise it over the call.
        QTimer::singleShot(0, tick, [tick] { tick->click(); });
        QTRY_VERIFY_WITH_TIMEOUT(ended, 3 * kHung);
        QVERIFY(clickSent && movedTo);
        calm();
        QCoreApplication::processEvents();
        QVERIFY2(call && call->isVisible(), "the held click closed the call that had moved");
        QVERIFY2(fx.opener.opened.isEmpty(), "the held click pressed what stood there after the move");
    }

    // Two calls showing, tick off: the user closes the waiting customer window and
    // the main menu comes back as the window it opened goes (a stand-in shown, raised and given
    // the keyboard, as the menu does). The calls stay in front of it, the newest number whole.
    void menuBackWithCalls()
    {
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, false);
        QVERIFY(w);
        ring(w.get());
        QPointer<F93_CTI_Window> older = popup();
        QVERIFY(older && QTest::qWaitForWindowExposed(older, kHung));
        ring(w.get());
        QPointer<F93_CTI_Window> newest = popupOtherThan(older);
        QVERIFY(newest && QTest::qWaitForWindowExposed(newest, kHung));
        QWidget menu; // stands in for the main menu, hidden while its window is open
        menu.setWindowTitle(globals().appTitle);
        menu.resize(720, 560);
        centreOnScreen(&menu);
        QPointer<F01_CUST_MAIN> waiting = w.release();
        const auto closeAnyway = qScopeGuard([&waiting] { delete waiting.data(); });
        waiting->setAttribute(Qt::WA_DeleteOnClose); // as the window opener shows it
        connect(waiting, &QObject::destroyed, &menu, [&menu] {
            menu.show();
            menu.raise();
            menu.activateWindow();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!newest->clicksGuarded() && waiting->isActiveWindow(), kHung);
        CALL_RULES_HOLD(rules);
        // 閉じる in reach on a screen narrower than the window.
        auto *close = child<QPushButton>(waiting, "Cmd_Close");
        const int right = close->mapToGlobal(close->rect().topRight()).x();
        if (const int over = right + 8 - waiting->screen()->availableGeometry().right(); over > 0) {
            waiting->move(waiting->pos() - QPoint(over, 0));
            QVERIFY(settled(waiting));
            calm();
        }
        const QPoint aimed = centreOf(close);
        rules.handAt(aimed, true);
        QVERIFY(tolva::test::clickOnScreen(aimed));
        QTRY_VERIFY2_WITH_TIMEOUT(!waiting && menu.isActiveWindow(),
            qPrintable(QStringLiteral("the waiting window %1, the menu %2 and %3; ")
                           .arg(waiting ? "open" : "closed", menu.isVisible() ? "shown" : "hidden",
                               menu.isActiveWindow() ? "active" : "not active")
                + standing(shownWindows(), rules)),
            kHung);
        calm();
        QTRY_VERIFY2_WITH_TIMEOUT(newest && shownShare(newest->Lbl_Tel) > 0.97,
            qPrintable(
                QStringLiteral("the newest call with the menu back: ") + standing(shownWindows(), rules)),
            kHung);
        CALL_RULES_HOLD(rules);
    }

    void tallWindowWithCalls_data() { onTopRows(); }
    // Two calls showing, the program opens a window too large for a pop-up beside it and too
    // tall for the number to show whole above or below it (the import window's 982×681 on a
    // screen 768 high; a stand-in opened through the window opener as the menu does): it opens
    // where the most of the newest call's number shows, and shows whole.
    void tallWindowWithCalls()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        ring(w.get());
        F93_CTI_Window *first = popup();
        QVERIFY(first && QTest::qWaitForWindowExposed(first, kHung));
        ring(w.get());
        F93_CTI_Window *newest = popupOtherThan(first);
        QVERIFY(newest && QTest::qWaitForWindowExposed(newest, kHung));
        CALL_RULES_HOLD(rules);
        const QString name = QStringLiteral("test_import_window");
        WindowRegistry::add(name, [](QWidget *parent) {
            auto *d = new QDialog(parent);
            d->setWindowTitle(QStringLiteral("顧客データインポート"));
            d->resize(982, 681);
            return d;
        });
        bool done = false;
        fx.opener.onShown = [&](QWidget *m) {
            const auto closeAnyway = qScopeGuard([m] { m->close(); });
            QVERIFY(QTest::qWaitForWindowActive(m, kHung));
            // What the screen leaves of the number at best: the pop-up at one edge, the window
            // against the other.
            const QRect area = m->screen()->availableGeometry();
            const auto best = [&] {
                const int height = m->frameGeometry().height();
                const int top = newest->Lbl_Tel->mapTo(newest, QPoint(0, 0)).y() + newest->geometry().top()
                    - newest->frameGeometry().top();
                const int rows = newest->Lbl_Tel->height();
                const int fromTop = std::clamp(area.height() - height - top, 0, rows);
                const int fromBottom = std::clamp(
                    area.height() - newest->frameGeometry().height() + top + rows - height, 0, rows);
                return double(std::max(fromTop, fromBottom)) / rows;
            };
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return allShown({m}) && settled(m)
                                 && shownShare(newest->Lbl_Tel) >= std::min(best(), 0.97) - 0.03;
                         },
                         kHung),
                qPrintable(QStringLiteral("the number shows %1 of it, the screen leaves %2; ")
                               .arg(shownShare(newest->Lbl_Tel), 0, 'f', 3)
                               .arg(best(), 0, 'f', 3)
                    + standing(shownWindows(), rules)));
            CALL_RULES_HOLD(rules);
            done = true;
        };
        WindowRequest request;
        request.modal = true;
        request.parent = w.get();
        WindowOpener::instance().open(name, request);
        QVERIFY(done);
        CALL_RULES_HOLD(rules);
    }

    // A box the program opens on its own: the caller-ID port's line error box and the box of the
    // adapter's error event.
    void boxOnItsOwnWhileTypingInAnotherProgram_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("lineError");
        for (const bool onTop : {false, true})
            for (const bool lineError : {true, false})
                QTest::addRow(
                    "%s, %s", onTop ? "on top" : "not on top", lineError ? "line error" : "error event")
                    << onTop << lineError;
    }
    // The keyboard rests on 削除 of the customer window; the user types into another program, a
    // key every 150 ms, and the box opens after the third. Every key reaches that program, the
    // Enter, Space, Enter among them answer nothing and press nothing: nothing is deleted. The box
    // shows in front without the keyboard, and takes keys once the user clicks it.
    void boxOnItsOwnWhileTypingInAnotherProgram()
    {
        QFETCH(bool, onTop);
        QFETCH(bool, lineError);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        w->m_STR_SR_SQL = allCustomers();
        w->SR_List_View(w->m_STR_SR_SQL);
        QWidget *del = child(w.get(), "cmd_cust_Del");
        del->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(del->hasFocus(), kHung);
        const QRect area = w->screen()->availableGeometry();
        OtherProgram other(QRect(area.left() + 20, area.bottom() - 220, 360, 200));
        const quint32 otherWindow = other.window();
        QVERIFY(otherWindow);
        QVERIFY(tolva::test::clickOnScreen(clearOfProgram(otherWindow)));
        QTRY_VERIFY_WITH_TIMEOUT(
            tolva::test::activeManagedWindow() == otherWindow && !QGuiApplication::focusWindow(), kHung);
        const LaterBoxesClosed laterBoxes;
        const QList<quint32> keys {'a', 'b', 'c', 'd', 'e', 'f', 0xff0d, 0x20, 0xff0d, 'g', 'h'};
        bool finished = false;
        std::unique_ptr<PacedTyping> typing;
        whenShown<QMessageBox>([&](QMessageBox *m) {
            const auto end = qScopeGuard([&finished, m] {
                if (m->isVisible())
                    m->done(QMessageBox::Ok);
                finished = true;
            });
            QTRY_VERIFY_WITH_TIMEOUT(typing->done(), kHung);
            QVERIFY(!typing->failed);
            QTRY_COMPARE_WITH_TIMEOUT(other.typed(), QStringLiteral("abcdef<ff0d> <ff0d>gh"), kHung);
            QCOMPARE(liveCustomers(), 1);
            QVERIFY2(m->isVisible(), "the keys answered the box");
            QVERIFY2(!QGuiApplication::focusWindow(), qPrintable(shown(shownWindows())));
            QTRY_VERIFY2_WITH_TIMEOUT(allShown({m}), qPrintable(standing({m}, rules)), kHung);
            CALL_RULES_HOLD(rules);
            // The user turns to it with a click on its text: the keys act in it.
            auto *label = m->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label && tolva::test::clickOnScreen(centreOf(label)));
            QTRY_VERIFY_WITH_TIMEOUT(m->isActiveWindow(), kHung);
            QVERIFY(tolva::test::keyOnScreen(0xff0d));
            QTRY_VERIFY_WITH_TIMEOUT(!m->isVisible(), kHung);
        });
        typing = std::make_unique<PacedTyping>(keys, 3, [&] {
            if (lineError)
                w->ringa_OnCommError(8);
            else
                w->ringa_OnError(QStringLiteral("E1"));
        });
        QTRY_VERIFY_WITH_TIMEOUT(finished, kHung);
        QCOMPARE(liveCustomers(), 1);
    }

    void boxOnItsOwnWhileTypingInRemarks_data() { onTopRows(); }
    // The user types a line into 備考 in edit mode, a key every 150 ms, and a line error comes
    // after the eighth: every key reaches 備考, and the box opens once the hands pause.
    void boxOnItsOwnWhileTypingInRemarks()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        CallRules rules;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        w->m_STR_SR_SQL = allCustomers();
        w->SR_List_View(w->m_STR_SR_SQL);
        click(w.get(), "cmd_cust_upd");
        QWidget *remarks = child(w.get(), "txt_alart");
        QVERIFY(tolva::test::clickOnScreen(centreOf(remarks)));
        QTRY_VERIFY_WITH_TIMEOUT(remarks->hasFocus(), kHung);
        const QString line = QStringLiteral("abcdefgh ijklm nopqr");
        const auto typed = [remarks] { return remarks->property("plainText").toString(); };
        QList<quint32> keys;
        for (const QChar c : line)
            keys << keysymOf(c);
        const LaterBoxesClosed laterBoxes;
        bool finished = false;
        std::unique_ptr<PacedTyping> typing;
        whenShown<QMessageBox>([&](QMessageBox *m) {
            const auto end = qScopeGuard([&finished, m] {
                if (m->isVisible())
                    m->done(QMessageBox::Ok);
                finished = true;
            });
            QVERIFY2(typing->done(), "the box opened as the user typed");
            QCOMPARE(typed(), line);
            QVERIFY2(typing->sinceLastKey.elapsed() >= BoxOnItsOwn::kPauseMs - 100,
                qPrintable(
                    QStringLiteral("opened %1 ms after the last key").arg(typing->sinceLastKey.elapsed())));
            QTRY_VERIFY2_WITH_TIMEOUT(allShown({m}), qPrintable(standing({m}, rules)), kHung);
            QAbstractButton *ok = m->button(QMessageBox::Ok);
            QVERIFY(ok && tolva::test::clickOnScreen(centreOf(ok)));
            QTRY_VERIFY_WITH_TIMEOUT(!m->isVisible(), kHung);
        });
        typing = std::make_unique<PacedTyping>(keys, 8, [&] { w->ringa_OnCommError(8); });
        QTRY_VERIFY_WITH_TIMEOUT(finished, kHung);
        QVERIFY(!typing->failed);
        QCOMPARE(typed(), line);
    }

    // Keys the user aimed at something else answer no box and press no button: the key gate.

    void titleBarOfABlockedWindowIsRefused_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<Blocked>("blocked");
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s, the customer window under the delete question", top)
                << onTop << Blocked::CustomerUnderDelete;
            QTest::addRow("%s, the main menu under the exit question", top)
                << onTop << Blocked::MenuUnderExit;
        }
    }
    // A box open over a window of the program, a call showing; the user presses the blocked
    // window's title bar (the window manager's, not the program's) and Enter 0.3 s later, meant
    // for that window: refused as a press on its body is, the box comes forward and takes nothing.
    void titleBarOfABlockedWindowIsRefused()
    {
        QFETCH(bool, onTop);
        QFETCH(Blocked, blocked);
        WindowFixture fx;
        const auto pressTitleBarThenEnter = [&](QMessageBox *m, QWidget *window) {
            QVERIFY(blockingModal(window) == m);
            QTRY_VERIFY_WITH_TIMEOUT(m->isActiveWindow() && allShown({m}), kHung);
            calm();
            // A place on its title bar that neither the box nor a call covers.
            std::optional<QPoint> titleBar;
            const QRect g = window->geometry();
            for (int x = g.left() + 40; x < g.right() - 80 && !titleBar; x += 20) {
                const QPoint at(x, g.top() - 8);
                const QList<QWidget *> all = QApplication::topLevelWidgets();
                if (std::none_of(all.begin(), all.end(), [&](const QWidget *t) {
                        return (t == m || qobject_cast<const F93_CTI_Window *>(t)) && t->isVisible()
                            && t->frameGeometry().contains(at);
                    }))
                    titleBar = at;
            }
            QVERIFY2(titleBar, "every place of the title bar is covered");
            KeysSeen keys;
            QVERIFY(tolva::test::clickOnScreen(*titleBar));
            QThread::msleep(300); // by the X server's times, however late the program sees it
            QVERIFY(tolva::test::keyOnScreen(0xff0d)); // Enter
            QTRY_VERIFY_WITH_TIMEOUT(keys.released >= 1 || !m->isVisible(), kHung);
            QCoreApplication::processEvents();
            if (!m->isVisible())
                Services::setMessages(&fx.services.messages);
            QVERIFY2(m->isVisible(), "the Enter answered the box");
            QCOMPARE(ModalRefusal::holdingKeys(), m);
        };
        if (blocked == Blocked::CustomerUnderDelete) {
            CallRules rules;
            const bool done
                = withACallOverABox(fx, onTop, true, rules, [&](QMessageBox *m, F93_CTI_Window *) {
                      pressTitleBarThenEnter(m, m->parentWidget()->window());
                  });
            QVERIFY(done);
            QCOMPARE(liveCustomers(), 1);
            return;
        }
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        QWidget menu;
        menu.setWindowTitle(globals().appTitle);
        menu.resize(720, 560);
        centreOnScreen(&menu);
        QVERIFY(activate(&menu, kHung));
        ring(w.get());
        QPointer<F93_CTI_Window> p = popup();
        QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
        calm();
        // The time stands still: the keys are held until the user turns back to the box.
        Services::setClock(&fx.services.clock);
        const auto realClock = qScopeGuard([] { Services::setClock(nullptr); });
        bool done = false;
        whenShown<QMessageBox>([&](QMessageBox *m) {
            const auto closeAnyway = qScopeGuard([m] {
                if (m->isVisible())
                    m->done(QMessageBox::No);
            });
            pressTitleBarThenEnter(m, &menu);
            done = !QTest::currentTestFailed();
        });
        QVERIFY2(!Services::messages().askYesNo(
                     &menu, globals().appTitle, globals().appTitle + QStringLiteral("を終了しますか？")),
            "the program ended");
        QVERIFY(done);
    }

    void restoringABlockedWindowIsRefused_data() { onTopRows(); }
    // The delete question open, a call beside it; the user minimises the customer window (the
    // question goes with it), later restores it from a taskbar and presses Enter 0.2 s after, meant
    // for the window: it comes back with the question in front, which takes nothing.
    void restoringABlockedWindowIsRefused()
    {
        QFETCH(bool, onTop);
        WindowFixture fx;
        CallRules rules;
        const bool done = withACallOverABox(fx, onTop, true, rules, [&](QMessageBox *m, F93_CTI_Window *) {
            QWidget *window = m->parentWidget()->window();
            window->showMinimized(); // as the title bar's button asks the window manager
            QTRY_VERIFY_WITH_TIMEOUT(
                !tolva::test::windowViewable(xWindowOf(window)) && !tolva::test::windowViewable(xWindowOf(m)),
                kHung);
            calm();
            KeysSeen keys;
            QVERIFY(tolva::test::activateOnScreen(xWindowOf(window)));
            QTRY_VERIFY_WITH_TIMEOUT(
                m->isActiveWindow() && tolva::test::windowViewable(xWindowOf(window)), kHung);
            QTest::qWait(200);
            QVERIFY(tolva::test::keyOnScreen(0xff0d)); // Enter
            QTRY_VERIFY_WITH_TIMEOUT(keys.released >= 1 || !m->isVisible(), kHung);
            QCoreApplication::processEvents();
            if (!m->isVisible())
                Services::setMessages(&fx.services.messages);
            QVERIFY2(m->isVisible(), "the Enter answered the box");
            QCOMPARE(ModalRefusal::holdingKeys(), m);
            QTRY_VERIFY_WITH_TIMEOUT(allShown({m}), kHung);
        });
        QVERIFY(done);
        QCOMPARE(liveCustomers(), 1);
    }

    void enterJustAfterACallKeepsWaiting_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("stops");
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s, Enter 1 s after the call: held", top) << onTop << 1000 << false;
            QTest::addRow("%s, Enter 2.5 s after the call: stops", top) << onTop << 2500 << true;
        }
    }
    // Wait mode on, the keyboard on CTI待機　停止 where it rests; a call comes and the user, who
    // has not pressed or switched anything since, presses Enter 1 s later for the call: the key
    // is held and wait mode goes on. 2.5 s after the call the key presses the button as ever.
    void enterJustAfterACallKeepsWaiting()
    {
        QFETCH(bool, onTop);
        QFETCH(int, after);
        QFETCH(bool, stops);
        installButtonEnter(); // as the start procedure does
        WindowFixture fx;
        auto w = waitingWindow(fx, onTop);
        QVERIFY(w);
        auto *stop = child<QPushButton>(w.get(), "cmd_CTI_STOP");
        stop->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow() && stop->hasFocus(), kHung);
        calm();
        QElapsedTimer sinceCall;
        sinceCall.start();
        ring(w.get());
        QPointer<F93_CTI_Window> p = popup();
        QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
        KeysSeen keys;
        QTest::qWait(int(std::max<qint64>(0, after - sinceCall.elapsed())));
        QVERIFY(tolva::test::keyOnScreen(0xff0d)); // Enter
        if (!stops) // a key within 2 s of the call
            QVERIFY2(sinceCall.elapsed() < 2000 - 300, "the key went out too late to tell");
        QTRY_VERIFY_WITH_TIMEOUT(keys.released >= 1, kHung);
        QCoreApplication::processEvents();
        QCOMPARE(!stop->isVisible(), stops);
        QVERIFY(p);
    }

private:
    static void onTopRows()
    {
        QTest::addColumn<bool>("onTop");
        QTest::newRow("not on top") << false;
        QTest::newRow("on top") << true;
    }

    // A customer shown in the waiting window and a box open over it, the delete question (はい its
    // default) or the box refusing a search with no condition; a call comes while it is open and
    // stands beside it. `act` runs within the box's own loop once both show; the box is closed
    // afterwards whatever happened. False where `act` did not run to its end.
    static bool withACallOverABox(WindowFixture &fx, bool onTop, bool deleteQuestion, CallRules &rules,
        const std::function<void(QMessageBox *, F93_CTI_Window *)> &act)
    {
        auto w = waitingWindow(fx, onTop);
        if (!w)
            return false;
        w->m_STR_SR_SQL = allCustomers();
        w->SR_List_View(w->m_STR_SR_SQL);
        // The time stands still: the keys are held until the user turns back to the box.
        Services::setClock(&fx.services.clock);
        const auto realClock = qScopeGuard([] { Services::setClock(nullptr); });
        bool done = false;
        whenShown<QMessageBox>([&](QMessageBox *m) {
            const auto closeAnyway = qScopeGuard([m] {
                if (m->isVisible())
                    m->done(QMessageBox::No);
            });
            QVERIFY(QTest::qWaitForWindowActive(m, kHung));
            ring(w.get());
            QPointer<F93_CTI_Window> p = popup();
            QVERIFY(p && QTest::qWaitForWindowExposed(p, kHung));
            QTRY_VERIFY2_WITH_TIMEOUT(
                !p->clicksGuarded() && allShown({m, p->Lbl_Tel}), qPrintable(standing({m, p}, rules)), kHung);
            CALL_RULES_HOLD(rules);
            act(m, p);
            done = !QTest::currentTestFailed();
        });
        if (deleteQuestion) {
            click(w.get(), "cmd_cust_Del");
        } else {
            whenShown<F01_CUST_SR>([](F01_CUST_SR *d) {
                const auto closeAnyway = qScopeGuard([d] {
                    if (d->isVisible())
                        d->reject();
                });
                QTest::mouseClick(d->Cmd_SR, Qt::LeftButton); // nothing ticked: refused
                QTest::mouseClick(d->Cmd_Cancel, Qt::LeftButton);
            });
            click(w.get(), "Cmd_SR");
        }
        return done;
    }

    static qint64 liveCustomers()
    {
        return db()
            .scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_CUST_MAIN WHERE DelDate IS NULL")))
            .toLongLong();
    }

    // The full customer window in wait mode (as the port answered; or not yet waiting) on the
    // program's own boxes, the pop-up to stay on top or not.
    static std::unique_ptr<F01_CUST_MAIN> waitingWindow(WindowFixture &fx, bool onTop, bool waiting = true)
    {
        F01_CUST_MAIN::setRingScoutPath(QStringLiteral("/nonexistent/libringscout.so"));
        insertCustomer(42, QStringLiteral("山田太郎"), {{"tel1_SR", "0312345678"}});
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("CTICHECK"), onTop ? "1" : "0");
        Services::setMessages(nullptr);
        Services::setClock(nullptr); // keys are guarded for a real moment
        auto w = fx.full();
        w->move(0, 0);
        if (!activate(w.get(), kHung))
            return nullptr;
        child<QCheckBox>(w.get(), "chk_popup")->setChecked(onTop);
        if (waiting)
            showWaiting(w.get());
        return w;
    }

    // Wait mode as the port answered (the tests give the calls themselves).
    static void showWaiting(F01_CUST_MAIN *w)
    {
        child<QPushButton>(w, "cmd_CTI")->hide();
        child<QPushButton>(w, "cmd_CTI_STOP")->show();
    }

    static void ring(F01_CUST_MAIN *w)
    {
        FakeNumber number(::ringscout::ntValidNumber, QStringLiteral("0312345678"));
        w->ringa_OnPhoneDetect(&number);
    }
};

TOLVA_XSERVER_OPENBOX_TEST_MAIN(TestCtiScreen)

#include "tst_ctiscreen.moc"
