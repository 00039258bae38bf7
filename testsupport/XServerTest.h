#pragma once
#include "testsupport/TestMain.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

// Tests that check what reaches a real screen (activation, stacking, pixels on the server).
namespace tolva::test {

enum class WindowManager {
    None, // Xvfb alone: windows stack and take the focus as the program asks
    Openbox, // Debian's openbox with its default configuration, as a user's desktop has one
};

// Runs this test program once more under a fresh X server (Xvfb, a 1024×768 screen, or the
// size TOLVA_XSERVER_SCREEN names, e.g. 1366x768) and returns its exit code. Inside that run it
// returns nothing, after starting the window manager asked for (stopped when the program ends)
// and waiting until it manages windows; where no X server can start it returns nothing too and
// the program runs offscreen, where its tests skip (they check QGuiApplication::platformName()
// for "xcb").
std::optional<int> runUnderXServer(int argc, char *argv[], WindowManager wm = WindowManager::None);

// True when the application runs on an X server.
bool underRealXServer();
// True when a window manager started by runUnderXServer manages this run's windows.
bool underWindowManager();
// The window manager's process (0 without one): a test stops it (SIGSTOP) to be slower than the
// program, as on a busy PC, and lets it go on (SIGCONT).
qint64 windowManagerProcess();
// Empty while the window manager runs; else how it ended and the last it said, so a test that
// fails for want of it says so.
QString windowManagerGone();

// Share of the widget's own pixels that the screen shows at its place (1: nothing covers it).
double shownShare(QWidget *w);
// Share of the pixels of `image` that the screen shows at `place` (another program's window).
double shownShare(const QImage &image, const QRect &place);
// The whole screen as the X server shows it, once the program's drawing so far has reached it.
QImage screenShot();

// A click of the left button at a place on the screen, sent through the X server (XTEST) as a
// user's click: it reaches whatever window shows there. False when it could not be sent.
bool clickOnScreen(const QPoint &global);

// A drag with the left button held from a place on a window's title bar to another, through the
// X server as a user's hand: the window manager moves the window. False when it could not be sent
// or the window did not begin to move.
// `midway`, when given, runs between the press and the release, halfway (a call that comes while
// the user drags).
bool dragOnScreen(
    quint32 window, const QPoint &from, const QPoint &to, const std::function<void()> &midway = {});

// A press and release of a key through the X server (XTEST), as a user's typing: it reaches the
// window with the keyboard. `keysym`: an X keysym of the unshifted level (0xff1b Esc, 0xff0d
// Enter, 0x20 Space). False when it could not be sent or no key of the keyboard has it.
bool keyOnScreen(quint32 keysym);
// `keysym` typed `times` times while the keys `held` are held down, as a user's hand goes through
// the window manager's switch with Alt+Tab ({0xffe9}, 0xff09). False as keyOnScreen.
bool chordOnScreen(const QList<quint32> &held, quint32 keysym, int times = 1);
// The monotonic clock (ms, as QElapsedTimer::msecsSinceReference) as the last click began to be
// sent, and once the X server had taken the last keys sent: the X server stamps the user's act
// after the one and before the other.
qint64 lastClickSentFrom();
qint64 lastKeysTakenBy();

// The request a taskbar or pager sends when the user chooses a window in it (_NET_ACTIVE_WINDOW
// to the root window, `source` 2: a user's act); the window manager then activates it. False when
// it could not be sent.
bool activateOnScreen(quint32 window, quint32 source = 2);

// The request a window manager sends a window when the user clicks the × of its title bar
// (WM_PROTOCOLS with WM_DELETE_WINDOW), sent through the X server: it reaches the program as that
// click does, after everything the server sent the program before. False when it could not be sent.
bool closeOnScreen(quint32 window);

// The windows the window manager manages, bottom to top (_NET_CLIENT_LIST_STACKING), of every
// program on the display; their titles and places on the screen.
QList<quint32> managedWindowsBottomToTop();
// The same windows in the order the X server stacks their frames, bottom to top: differs from the
// window manager's list only when the window manager lost track of what it stacked.
QList<quint32> serverStackingBottomToTop();
QString windowTitle(quint32 window);
// The process that made a window (_NET_WM_PID), 0 when it does not say.
quint32 windowProcess(quint32 window);
QRect windowGeometry(quint32 window);
// Whether the X server shows the window at all (mapped, its parents too: map state viewable).
bool windowViewable(quint32 window);
// The window with the frame the window manager put around it (_NET_FRAME_EXTENTS): the place it
// takes on the screen.
QRect frameOnScreen(quint32 window);
// The window the window manager made active (_NET_ACTIVE_WINDOW), 0 when none.
quint32 activeManagedWindow();
// Whether the window manager draws attention to the window (its title flashing) as it asked
// (_NET_WM_STATE_DEMANDS_ATTENTION).
bool demandsAttention(quint32 window);
// Whether the window manager keeps the window above the others (_NET_WM_STATE_ABOVE).
bool keptAbove(quint32 window);

} // namespace tolva::test

#define TOLVA_XSERVER_TEST_MAIN_WITH(TestObject, wm)                                                         \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        if (const std::optional<int> rc = tolva::test::runUnderXServer(argc, argv, wm))                      \
            return *rc;                                                                                      \
        tolva::test::isolateEnvironment();                                                                   \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        tolva::installUiFont();                                                                              \
        tolva::OpeningFocus::install(); /* every window's opening keyboard, as at its start */               \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }

// TOLVA_TEST_MAIN for a test that runs on a real X server.
#define TOLVA_XSERVER_TEST_MAIN(TestObject)                                                                  \
    TOLVA_XSERVER_TEST_MAIN_WITH(TestObject, tolva::test::WindowManager::None)
// The same under openbox.
#define TOLVA_XSERVER_OPENBOX_TEST_MAIN(TestObject)                                                          \
    TOLVA_XSERVER_TEST_MAIN_WITH(TestObject, tolva::test::WindowManager::Openbox)
