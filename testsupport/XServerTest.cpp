/*
 * Runs a test program a second time on an Xvfb of its own, optionally with openbox managing its
 * windows, and gives tests ways to read and drive that X server as a user would. The outer run
 * writes a fresh authority cookie, starts Xvfb and relaunches itself with DISPLAY, XAUTHORITY and
 * a marker path set, then returns the child's exit code. The inner run sees the marker variable,
 * creates the marker file and may start openbox, kept in g_openbox until the program ends. The
 * query and input helpers use the application's own xcb connection, so they return empty values or
 * false unless a QGuiApplication runs on xcb. Pixel checks read the screen on a second connection,
 * after a round trip has pushed the program's drawing to the server.
 */
#include "testsupport/XServerTest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Copied into openbox's environment, minus the XDG home variables.
extern char **environ;

namespace tolva::test {

namespace {

// Printed by openbox's start-up command, which it runs once it manages windows.
constexpr char kOpenboxReady[] = "tolva-openbox-ready";

// Openbox on this run's display, with Debian's configuration (its own settings folders are
// empty, so a user's configuration does not count) and without a session manager.
class OpenboxRun
{
public:
    // Stopping also joins the drain thread and removes the temporary home, so a run that keeps
    // g_openbox cleans up at exit.
    ~OpenboxRun() { stop(); }

    // True only once openbox has printed the ready marker; on any earlier failure the process is
    // stopped and the caller drops the object.
    bool start()
    {
        const std::string openbox = QStandardPaths::findExecutable(QStringLiteral("openbox")).toStdString();
        if (openbox.empty())
            return false;
        // mkdtemp replaces the X's in place, so the template must be a writable array.
        char dir[] = "/tmp/tolva-openbox-XXXXXX";
        if (!mkdtemp(dir))
            return false;
        m_home = dir;
        int out[2];
        // The parent's copies are close-on-exec; only the dup2'd stdout and stderr of the child
        // refer to the write end.
        if (pipe2(out, O_CLOEXEC) != 0)
            return false;
        std::vector<std::string> env;
        for (char **e = environ; *e; ++e) {
            const std::string v(*e);
            // rfind(prefix, 0) is a prefix test; the inherited XDG homes are dropped so they can
            // point into the temporary home below.
            if (v.rfind("XDG_CONFIG_HOME=", 0) != 0 && v.rfind("XDG_CACHE_HOME=", 0) != 0
                && v.rfind("XDG_DATA_HOME=", 0) != 0)
                env.push_back(v);
        }
        // Each variable names a subfolder called after itself, e.g.
        // XDG_CONFIG_HOME=/tmp/tolva-openbox-abc123/XDG_CONFIG_HOME; the folders are not created
        // here.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            env.push_back(std::string(name) + '=' + m_home + '/' + name);
        // envp and argv point into env and args, which must outlive posix_spawn; both end with
        // nullptr as exec expects.
        std::vector<char *> envp;
        for (std::string &v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        // --startup runs this once openbox manages windows; the echo reaches the pipe because
        // stdout is redirected there.
        const std::string startup = std::string("echo ") + kOpenboxReady;
        std::vector<std::string> args {openbox, "--sm-disable", "--startup", startup};
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        const int spawned = posix_spawn(&m_pid, openbox.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // Closing the parent's write end lets read() see end of file once openbox has exited,
        // instead of blocking.
        close(out[1]);
        if (spawned != 0) {
            // Reset so stop() and gone() do not take it for a running child.
            m_pid = -1;
            close(out[0]);
            return false;
        }
        // Wait for the line of the start-up command; what openbox says before it is shown when it
        // never comes (a generous bound only against a hung start, not a wait).
        std::string said;
        bool ready = false;
        // The marker is searched in everything read so far, so one split across two reads is still
        // found.
        while (!ready) {
            pollfd p {out[0], POLLIN, 0};
            // 0 after 60 s of silence or below 0 on error: both end the wait as not ready.
            if (poll(&p, 1, 60000) <= 0)
                break;
            char buf[512];
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0)
                break;
            said.append(buf, size_t(n));
            ready = said.find(kOpenboxReady) != std::string::npos;
        }
        if (!ready) {
            qWarning("openbox did not start: %s", said.c_str());
            close(out[0]);
            // Sends SIGTERM and removes the temporary home; no drain thread exists yet to join.
            stop();
            return false;
        }
        // Whatever openbox says later is read, so it never waits on a full pipe; its last words
        // are kept for a test that finds it gone.
        m_drain = std::thread([this, fd = out[0]] {
            char buf[512];
            ssize_t n;
            while ((n = read(fd, buf, sizeof buf)) > 0) {
                const std::lock_guard<std::mutex> lock(m_saidLock);
                m_said.append(buf, size_t(n));
                // Only the last 2048 bytes are kept: at 2300 bytes the first 252 are erased.
                if (m_said.size() > 2048)
                    m_said.erase(0, m_said.size() - 2048);
            }
            close(fd);
        });
        return true;
    }

    // -1 before start or after stop; windowManagerProcess hands it to tests that send SIGSTOP and
    // SIGCONT.
    pid_t pid() const { return m_pid; }

    // Empty while openbox runs.
    std::string gone()
    {
        // After stop() or a failed start there is no child, which is reported as stopped.
        if (m_pid <= 0)
            return "openbox was stopped";
        // The child is reaped at most once; the outcome is cached because waitpid on a reaped pid
        // would fail.
        if (m_ended.empty()) {
            int status = 0;
            // 0 while it runs, or -1 on error: both read as still running and give an empty
            // string.
            if (waitpid(m_pid, &status, WNOHANG) != m_pid)
                return {};
            m_ended = WIFSIGNALED(status)
                ? "openbox ended by signal " + std::to_string(WTERMSIG(status))
                : "openbox ended with status " + std::to_string(WEXITSTATUS(status));
        }
        // The drain thread appends to m_said concurrently.
        const std::lock_guard<std::mutex> lock(m_saidLock);
        return m_ended + "; it said: " + m_said;
    }

    void stop()
    {
        // A child already reaped by gone() is skipped: its pid no longer belongs to it.
        if (m_pid > 0 && m_ended.empty()) {
            kill(m_pid, SIGTERM);
            int status = 0;
            // Blocks until openbox exits, so its pipe end closes and the drain thread can finish
            // before the join.
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        if (m_drain.joinable())
            m_drain.join();
        if (!m_home.empty()) {
            std::error_code ignored;
            // The error_code overload keeps a failed removal from throwing out of the destructor.
            std::filesystem::remove_all(m_home, ignored);
            m_home.clear();
        }
    }

private:
    // -1: no child to signal or reap.
    pid_t m_pid = -1;
    // Started only after the ready marker.
    std::thread m_drain;
    // Temporary home whose subfolders serve as openbox's XDG homes.
    std::string m_home;
    std::string m_ended; // how openbox ended, once reaped
    // Guards m_said between the drain thread and gone().
    std::mutex m_saidLock;
    // Openbox's output after the ready marker, at most 2048 bytes.
    std::string m_said;
};

// Set only in the inner run with WindowManager::Openbox, and only if start() succeeded.
std::unique_ptr<OpenboxRun> g_openbox; // ends openbox when the program ends

// nullptr without a QGuiApplication or on a platform other than xcb; each helper below then
// returns an empty result or false.
xcb_connection_t *xcb()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The root of the first screen in the setup; the Xvfb started here has screen 0 only.
xcb_window_t rootWindow(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// only_if_exists is 0, so a new name is created; XCB_ATOM_NONE comes back only when the request
// fails.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// Reads up to 1 << 20 32-bit units from offset 0; a missing property, another type or a failed
// request gives an empty array.
QByteArray property(xcb_connection_t *c, xcb_window_t w, const char *name, xcb_atom_t type)
{
    xcb_get_property_reply_t *r
        = xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom(c, name), type, 0, 1 << 20), nullptr);
    QByteArray value;
    if (r) {
        value = QByteArray(static_cast<const char *>(xcb_get_property_value(r)),
            xcb_get_property_value_length(r)); // in bytes
        free(r);
    }
    return value;
}

// The 32-bit values of a property (windows, cardinals).
QList<quint32> windowList(const QByteArray &value)
{
    QList<quint32> out;
    // Trailing bytes short of 4 are dropped; values arrive in the client's byte order for
    // format-32 properties.
    for (qsizetype i = 0; i + 4 <= value.size(); i += 4)
        out << *reinterpret_cast<const quint32 *>(value.constData() + i);
    return out;
}

// An X authority file that lets whoever holds it reach any display with `cookie`: the server's
// number is known only once it has started.
bool writeAuthority(const QString &path, const QByteArray &cookie)
{
    QByteArray entry;
    // Each field is a two-byte big-endian length, then the bytes: the 18-byte name is preceded by
    // 0x00 0x12.
    const auto field = [&entry](const QByteArray &bytes) {
        entry.append(char(bytes.size() >> 8)).append(char(bytes.size() & 0xff)).append(bytes);
    };
    entry.append('\xff').append('\xff'); // any address
    field({});
    field({}); // any display
    field("MIT-MAGIC-COOKIE-1");
    field(cookie);
    QFile file(path);
    // True only if every byte was written and flushed.
    return file.open(QIODevice::WriteOnly) && file.write(entry) == entry.size() && file.flush();
}

// Runs this program once more on an Xvfb of its own and returns its exit code; nothing when no
// server could start or the run did not begin. The server takes the first display number it can
// bind (-displayfd), so runs that start at once never share one.
std::optional<int> runOnOwnXServer(int argc, char *argv[])
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    // Removes the authority file, the server log and the marker when this function returns.
    QTemporaryDir dir;
    if (xvfb.isEmpty() || !dir.isValid())
        return std::nullopt;
    QByteArray cookie(16, 0);
    // 16 bytes filled as four 32-bit words from the system generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(cookie.data()), cookie.size() / 4);
    const QString authority = dir.filePath(QStringLiteral("Xauthority"));
    if (!writeAuthority(authority, cookie))
        return std::nullopt;
    // The size of a user's screen where a test asks for it (1366x768), else the smallest one.
    QString size = qEnvironmentVariable("TOLVA_XSERVER_SCREEN", QStringLiteral("1024x768"));
    // Three to five digits a side, no leading zero: 1366x768 passes, 800x0600 does not.
    if (!QRegularExpression(QStringLiteral("^[1-9][0-9]{2,4}x[1-9][0-9]{2,4}$")).match(size).hasMatch()) {
        qWarning("TOLVA_XSERVER_SCREEN=%s is no size such as 1366x768: 1024x768 is used", qPrintable(size));
        size = QStringLiteral("1024x768");
    }
    QProcess server;
    // Into a file, not a pipe: nobody reads a pipe while the test runs, and a server that has
    // filled one stops, and the test with it.
    const QString serverLog = dir.filePath(QStringLiteral("xvfb.log"));
    server.setStandardErrorFile(serverLog);
    // -displayfd 1 makes the server write its chosen number to stdout; -nolisten tcp with -auth
    // leaves only local clients holding the cookie.
    server.start(xvfb,
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            size + QStringLiteral("x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
            QStringLiteral("-auth"), authority});
    // Stops the server on every return from here, the child run included; SIGKILL follows if
    // SIGTERM has not ended it in 5 s.
    const auto stopServer = qScopeGuard([&server] {
        server.terminate();
        if (!server.waitForFinished(5000))
            server.kill();
        server.waitForFinished(5000);
    });
    // The server writes its display number once it accepts connections.
    QByteArray number;
    const QDeadlineTimer deadline(30000);
    // Until a whole line arrives, the server exits or 30 s pass; each wait is at least 1 ms.
    while (!number.endsWith('\n') && server.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        server.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        number += server.readAllStandardOutput();
    }
    bool ok = false;
    // An empty reply, after the server exited or the deadline passed, fails toInt and counts as no
    // server.
    const int display = number.trimmed().toInt(&ok);
    if (!ok) {
        QFile log(serverLog);
        // The last 2048 bytes of the server's stderr.
        qWarning("Xvfb did not start: %s",
            log.open(QIODevice::ReadOnly) ? log.readAll().right(2048).constData() : "");
        return std::nullopt;
    }
    // The child creates this file in runUnderXServer, telling a run that began apart from one that
    // never started.
    const QString started = dir.filePath(QStringLiteral("started"));
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    env.insert(QStringLiteral("XAUTHORITY"), authority);
    // A non-empty TOLVA_UNDER_XVFB sends the child down the inner branch instead of starting yet
    // another server.
    env.insert(QStringLiteral("TOLVA_UNDER_XVFB"), started);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Without a session bus Qt's D-Bus thread would reach one through the X server's autolaunch,
    // and libdbus leaves its read buffer to LeakSanitizer at the end; no test needs the bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    run.setProcessEnvironment(env);
    // The child's output goes straight to this process's stdout and stderr.
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    run.start(QString::fromLocal8Bit(argv[0]), args);
    // -1: no timeout, as long as the tests take.
    run.waitForFinished(-1);
    // Without the marker the child never reached runUnderXServer, so this process runs the tests
    // offscreen itself.
    if (!QFile::exists(started))
        return std::nullopt;
    // A child ended by a signal reports 1, so it is never taken for a pass.
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : 1;
}

} // namespace

std::optional<int> runUnderXServer(int argc, char *argv[], WindowManager wm)
{
    // The inner run: nullopt makes main go on and run the tests on this display.
    if (!qEnvironmentVariableIsEmpty("TOLVA_UNDER_XVFB")) {
        // Tell the outer run that the X server started and this copy ran.
        QFile marker(qEnvironmentVariable("TOLVA_UNDER_XVFB"));
        // Opening for writing creates the empty marker the outer run checks for.
        marker.open(QIODevice::WriteOnly);
        if (wm == WindowManager::Openbox) {
            g_openbox = std::make_unique<OpenboxRun>();
            // A failed start leaves g_openbox null, so underWindowManager() is false.
            if (!g_openbox->start())
                g_openbox.reset();
        }
        return std::nullopt;
    }
    // Any exit code, 0 included, is returned as is.
    if (const std::optional<int> rc = runOnOwnXServer(argc, argv))
        return rc;
    // Set before QApplication exists, so Qt picks the offscreen platform and underRealXServer() is
    // false.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::nullopt;
}

bool underRealXServer()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool underWindowManager()
{
    return underRealXServer() && g_openbox;
}

qint64 windowManagerProcess()
{
    return underWindowManager() ? qint64(g_openbox->pid()) : 0;
}

QString windowManagerGone()
{
    // Empty without a window manager, the same as while one runs.
    return underWindowManager() ? QString::fromStdString(g_openbox->gone()) : QString();
}

namespace {

// Part of the screen as the X server shows it, read on a connection of its own.
QImage screenArea(const QRect &area)
{
    int screenNo = 0;
    // nullptr means DISPLAY; screenNo receives the screen it names.
    xcb_connection_t *c = xcb_connect(nullptr, &screenNo);
    // xcb_connect returns an object even on failure, and it must still be disconnected.
    const auto disconnect = qScopeGuard([c] { xcb_disconnect(c); });
    if (xcb_connection_has_error(c) || area.isEmpty())
        return {};
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNo; ++i)
        xcb_screen_next(&it);
    // Z_PIXMAP with all planes (~0u) returns packed pixels; an area partly off the screen makes
    // the server fail the request, so no reply comes.
    xcb_get_image_reply_t *reply = xcb_get_image_reply(c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, it.data->root, int16_t(area.x()), int16_t(area.y()),
            uint16_t(area.width()), uint16_t(area.height()), ~0u),
        nullptr);
    if (!reply)
        return {};
    const auto release = qScopeGuard([reply] { free(reply); });
    // Assumes 4 bytes a pixel, as a depth-24 screen stores them: a 100x50 area needs 20000 bytes,
    // and a shorter reply gives a null image.
    if (xcb_get_image_data_length(reply) < area.width() * area.height() * 4)
        return {};
    // copy() detaches the image from the reply buffer, which the guard frees on return.
    return QImage(
        xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32)
        .copy();
}

} // namespace

double shownShare(QWidget *w)
{
    // grab() renders the widget itself, so a difference from the screen means something covers it
    // or its drawing has not reached the server.
    return shownShare(w->grab().toImage(), QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}

namespace {

// On the program's thread its drawing so far reaches the server first (a round trip), as a grab
// on its own connection would; another thread reads while the program's is busy.
void flushOwnDrawing()
{
    if (xcb_connection_t *own = xcb(); own && QThread::currentThread() == qGuiApp->thread())
        free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
}

} // namespace

double shownShare(const QImage &image, const QRect &place)
{
    // screenArea reads on another connection, which would not see requests still queued on the
    // program's own.
    flushOwnDrawing();
    const QImage screen = screenArea(place);
    // Zero when the capture failed or differs in size, or the image is null.
    if (screen.size() != image.size() || image.isNull())
        return 0;
    qint64 same = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            same += (image.pixel(x, y) & 0xFFFFFF) == (screen.pixel(x, y) & 0xFFFFFF);
    // 7500 matching pixels of a 100x100 image give 0.75.
    return double(same) / (qint64(image.width()) * image.height());
}

QImage screenShot()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    flushOwnDrawing();
    return screenArea(screen->geometry());
}

namespace {
// The clock QElapsedTimer uses, so values compare with msecsSinceReference taken elsewhere.
qint64 monotonicNow()
{
    QElapsedTimer now;
    now.start();
    return now.msecsSinceReference();
}
// Both stay 0 until the first click or key chord.
qint64 s_clickSentFrom = 0;
qint64 s_keysTakenBy = 0;
} // namespace

qint64 lastClickSentFrom()
{
    return s_clickSentFrom;
}

qint64 lastKeysTakenBy()
{
    return s_keysTakenBy;
}

bool clickOnScreen(const QPoint &global)
{
    xcb_connection_t *c = xcb();
    if (!c)
        return false;
    // Stamped before any request goes out, so the server's time for the click is later.
    s_clickSentFrom = monotonicNow();
    const xcb_window_t root = rootWindow(c);
    // Motion to the point on the root, then press and release of button 1 where the pointer is;
    // all three are queued before any reply is awaited.
    const xcb_void_cookie_t cookies[] = {
        xcb_test_fake_input_checked(
            c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(global.x()), int16_t(global.y()), 0),
        xcb_test_fake_input_checked(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0),
        xcb_test_fake_input_checked(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0),
    };
    bool sent = true;
    // Every cookie is checked so each error is freed; one failure makes the result false.
    for (const xcb_void_cookie_t &cookie : cookies) {
        if (xcb_generic_error_t *e = xcb_request_check(c, cookie)) {
            sent = false;
            free(e);
        }
    }
    return sent;
}

bool dragOnScreen(quint32 window, const QPoint &from, const QPoint &to, const std::function<void()> &midway)
{
    xcb_connection_t *c = xcb();
    if (!c)
        return false;
    const xcb_window_t root = rootWindow(c);
    bool sent = true;
    const auto send = [&](uint8_t type, uint8_t detail, const QPoint &at) {
        if (xcb_generic_error_t *e = xcb_request_check(c,
                xcb_test_fake_input_checked(
                    c, type, detail, XCB_CURRENT_TIME, root, int16_t(at.x()), int16_t(at.y()), 0))) {
            sent = false;
            free(e);
        }
    };
    // Taken before the press so the loop below can tell when the window manager starts moving the
    // window.
    const QPoint start = windowGeometry(window).topLeft();
    send(XCB_MOTION_NOTIFY, 0, from);
    send(XCB_BUTTON_PRESS, 1, {});
    // Steps of a few pixels, as a hand moves. The window manager starts the move at a motion
    // and moves the window at the motions after it: the hand goes on once the window follows.
    constexpr int kSteps = 20;
    // Point i of 20 on the line: from (100,10) to (300,10) gives (110,10) at i=1 and (200,10) at
    // i=10.
    const auto step = [&](int i) { return from + (to - from) * i / kSteps; };
    send(XCB_MOTION_NOTIFY, 0, step(1));
    QDeadlineTimer hung(30000);
    // Step 2 is repeated, x toggling by one pixel so each motion is a new position, until the
    // top-left changes; after 30 s sent turns false.
    for (int jitter = 0; sent && windowGeometry(window).topLeft() == start; jitter ^= 1) {
        if (hung.hasExpired())
            sent = false;
        send(XCB_MOTION_NOTIFY, 0, step(2) + QPoint(jitter, 0));
        QThread::msleep(10);
    }
    // The program goes on meanwhile, as it does under a user's hand.
    for (int i = 3; i <= kSteps && sent; ++i) {
        send(XCB_MOTION_NOTIFY, 0, step(i));
        // At step 10 of 20.
        if (i == kSteps / 2 && midway)
            midway();
        QThread::msleep(5);
        QCoreApplication::processEvents();
    }
    // Sent even after a failure, so the button is not left held down.
    send(XCB_BUTTON_RELEASE, 1, {});
    return sent;
}

namespace {

// The key that gives the keysym without a modifier, from the server's own keyboard map; 0 for none.
int keycodeOf(xcb_connection_t *c, quint32 keysym)
{
    // Looks only at each keycode's first keysym, the unshifted level; the first match wins.
    const xcb_setup_t *setup = xcb_get_setup(c);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    // The whole map in one request: keycodes 8 to 255 are 248 keys.
    xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), uint8_t(count)), nullptr);
    if (!map)
        return 0;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
    const int perKey = map->keysyms_per_keycode;
    const int length = xcb_get_keyboard_mapping_keysyms_length(map);
    int code = 0;
    // The length bound keeps the index inside the reply if it holds fewer keys than asked.
    for (int k = 0; k < count && !code && perKey > 0 && k * perKey < length; ++k)
        if (syms[k * perKey] == keysym)
            code = first + k;
    free(map);
    return code;
}

bool fakeKey(xcb_connection_t *c, uint8_t type, int code)
{
    // Checked, so the server has processed this key before the next goes out.
    xcb_generic_error_t *e = xcb_request_check(
        c, xcb_test_fake_input_checked(c, type, uint8_t(code), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0));
    free(e);
    return !e;
}

} // namespace

bool keyOnScreen(quint32 keysym)
{
    return chordOnScreen({}, keysym);
}

bool chordOnScreen(const QList<quint32> &held, quint32 keysym, int times)
{
    xcb_connection_t *c = xcb();
    if (!c)
        return false;
    QList<int> codes;
    // Every keysym is resolved before any key goes down, so a missing one sends nothing and leaves
    // no key held.
    for (const quint32 h : held) {
        const int code = keycodeOf(c, h);
        if (!code)
            return false;
        codes << code;
    }
    const int code = keycodeOf(c, keysym);
    if (!code)
        return false;
    bool sent = true;
    // &= still sends every press after one fails.
    for (const int h : codes)
        sent &= fakeKey(c, XCB_KEY_PRESS, h);
    for (int i = 0; i < times; ++i)
        sent &= fakeKey(c, XCB_KEY_PRESS, code) && fakeKey(c, XCB_KEY_RELEASE, code);
    // Reverse order: Ctrl+Alt goes down Ctrl, Alt and up Alt, Ctrl.
    for (auto it = codes.crbegin(); it != codes.crend(); ++it)
        sent &= fakeKey(c, XCB_KEY_RELEASE, *it);
    // Stamped after the checked round trips, when the server has taken every key.
    s_keysTakenBy = monotonicNow();
    return sent;
}

bool activateOnScreen(quint32 window, quint32 source)
{
    xcb_connection_t *c = xcb();
    if (!c)
        return false;
    xcb_client_message_event_t event;
    memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(c, "_NET_ACTIVE_WINDOW");
    // The source indication; data32[1] is the timestamp and data32[2], the currently active
    // window, stays 0.
    event.data.data32[0] = source;
    event.data.data32[1] = XCB_CURRENT_TIME;
    // To the root with both substructure masks, the way EWMH requests reach a window manager.
    xcb_generic_error_t *e = xcb_request_check(c,
        xcb_send_event_checked(c, 0, rootWindow(c),
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
            reinterpret_cast<const char *>(&event)));
    const bool sent = !e;
    free(e);
    return sent;
}

bool closeOnScreen(quint32 window)
{
    xcb_connection_t *c = xcb();
    if (!c)
        return false;
    xcb_client_message_event_t event;
    memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Checked: once the server answers, it has queued the message for the window's program.
    xcb_generic_error_t *e = xcb_request_check(c,
        xcb_send_event_checked(
            c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event)));
    const bool sent = !e;
    free(e);
    return sent;
}

QList<quint32> managedWindowsBottomToTop()
{
    xcb_connection_t *c = xcb();
    // Read anew on each call; with no window manager the property is absent and the list empty.
    return c ? windowList(property(c, rootWindow(c), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW))
             : QList<quint32>();
}

QList<quint32> serverStackingBottomToTop()
{
    xcb_connection_t *c = xcb();
    if (!c)
        return {};
    const xcb_window_t root = rootWindow(c);
    QList<xcb_window_t> frames; // the root's children, bottom to top
    // query_tree lists children in stacking order, bottom first.
    if (xcb_query_tree_reply_t *t = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t *kids = xcb_query_tree_children(t);
        for (int i = 0; i < xcb_query_tree_children_length(t); ++i)
            frames << kids[i];
        free(t);
    }
    QList<std::pair<qsizetype, quint32>> placed;
    for (const quint32 w : managedWindowsBottomToTop()) {
        xcb_window_t top = w;
        // Climbs at most 8 parents to the ancestor just below the root, the frame a reparenting
        // manager made; without a frame the window is its own top.
        for (int depth = 0; depth < 8; ++depth) {
            xcb_query_tree_reply_t *t = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
            const xcb_window_t parent = t ? t->parent : xcb_window_t(XCB_NONE);
            free(t);
            if (parent == XCB_NONE || parent == root)
                break;
            top = parent;
        }
        // indexOf gives -1 for a top not among the root's children, which sorts that window first.
        placed.append({frames.indexOf(top), w});
    }
    // Stable: windows with an equal index keep the window manager's order.
    std::stable_sort(
        placed.begin(), placed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<quint32> out;
    for (const auto &p : std::as_const(placed))
        out << p.second;
    return out;
}

QString windowTitle(quint32 window)
{
    xcb_connection_t *c = xcb();
    // Only the UTF-8 EWMH title; a window with just WM_NAME gives an empty string.
    return c ? QString::fromUtf8(property(c, window, "_NET_WM_NAME", atom(c, "UTF8_STRING"))) : QString();
}

quint32 windowProcess(quint32 window)
{
    xcb_connection_t *c = xcb();
    const QList<quint32> pid
        = c ? windowList(property(c, window, "_NET_WM_PID", XCB_ATOM_CARDINAL)) : QList<quint32>();
    // The first cardinal, 0 when the property is missing.
    return pid.isEmpty() ? 0 : pid.first();
}

QRect windowGeometry(quint32 window)
{
    xcb_connection_t *c = xcb();
    if (!c)
        return {};
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!g)
        return {};
    const QSize size(g->width, g->height);
    free(g);
    // Translating the origin to root coordinates gives the place on the screen even inside a
    // frame; the border width is not added.
    xcb_translate_coordinates_reply_t *t = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, rootWindow(c), 0, 0), nullptr);
    if (!t)
        return {};
    const QRect onScreen(QPoint(t->dst_x, t->dst_y), size);
    free(t);
    return onScreen;
}

bool windowViewable(quint32 window)
{
    xcb_connection_t *c = xcb();
    if (!c)
        return false;
    xcb_get_window_attributes_reply_t *a
        = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    // UNMAPPED and UNVIEWABLE (mapped under an unmapped parent) both count as not shown.
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return viewable;
}

QRect frameOnScreen(quint32 window)
{
    xcb_connection_t *c = xcb();
    const QRect own = windowGeometry(window);
    const QList<quint32> extents
        = c ? windowList(property(c, window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL)) : QList<quint32>();
    // Without four extents, e.g. with no window manager, the window's own rectangle is returned.
    if (own.isNull() || extents.size() != 4)
        return own;
    // EWMH orders extents left, right, top, bottom: extents 1,1,20,1 turn a 400x300 window at
    // (50,60) into 402x321 at (49,40).
    return own.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

quint32 activeManagedWindow()
{
    xcb_connection_t *c = xcb();
    const QList<quint32> active = c
        ? windowList(property(c, rootWindow(c), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW))
        : QList<quint32>();
    // A property holding None also gives 0.
    return active.isEmpty() ? 0 : active.first();
}

bool demandsAttention(quint32 window)
{
    xcb_connection_t *c = xcb();
    return c
        && windowList(property(c, window, "_NET_WM_STATE", XCB_ATOM_ATOM))
               .contains(atom(c, "_NET_WM_STATE_DEMANDS_ATTENTION"));
}

bool keptAbove(quint32 window)
{
    xcb_connection_t *c = xcb();
    return c
        && windowList(property(c, window, "_NET_WM_STATE", XCB_ATOM_ATOM))
               .contains(atom(c, "_NET_WM_STATE_ABOVE"));
}

} // namespace tolva::test
