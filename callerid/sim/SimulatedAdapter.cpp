/*
 * Plays the adapter's end of a pseudo-terminal for tests. start opens the pty master, links its
 * slave at the device path, listens on a Unix seqpacket socket for the side channel and starts run
 * on its own thread. run polls a wake eventfd, the listening socket, the one connected side
 * channel and the master: side messages set RTS or log DTR, and host bytes are framed between STX
 * and ETX and answered from m_memory. The test thread drives CTS, calls and line errors directly.
 * Both threads append timestamped events under m_mutex, which waitFor watches through m_cv, while
 * m_writeMutex serialises writes to the master and socket and guards m_conn.
 */
#include "callerid/sim/SimulatedAdapter.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

namespace tolva::ringscout::sim {

SimulatedAdapter::SimulatedAdapter(const QString &dir, const QString &name)
    : m_dir(dir), m_name(name), m_linkPath(dir + QLatin1Char('/') + name),
      m_socketPath(dir + QLatin1Char('/') + name + QStringLiteral(".lines"))
{
    // Address 1 starts as a blank record (month 1, day 1, weekday 0, 00:00, twenty spaces), the
    // same record handleHostBytes sends for any address never set.
    m_memory.insert(1, record(1, 1, 0, 0, 0, QByteArray(20, ' ')));
}

SimulatedAdapter::~SimulatedAdapter()
{
    // stop joins the thread before any descriptor is closed, so run never polls a closed or reused
    // descriptor.
    stop();
}

// Layout: STX, month and day as two zero-padded digits each, one weekday character, hour and
// minute as two digits each, the number field cut or blank-padded to exactly 20 bytes, then ETX,
// which makes 31 bytes. Example: record(3, 15, 4, 9, 30, "0312345678") gives STX "03154" "0930",
// the ten digits, ten spaces, ETX. rightJustified does not truncate, so a value above 99 makes the
// record longer.
QByteArray SimulatedAdapter::record(
    int month, int day, int weekday, int hour, int minute, const QByteArray &numberField)
{
    QByteArray r;
    r.append('\x02');
    r.append(QByteArray::number(month).rightJustified(2, '0'));
    r.append(QByteArray::number(day).rightJustified(2, '0'));
    // One character past '0', so only weekdays 0 to 9 come out as a digit.
    r.append(static_cast<char>('0' + weekday));
    r.append(QByteArray::number(hour).rightJustified(2, '0'));
    r.append(QByteArray::number(minute).rightJustified(2, '0'));
    // After left(20) the field holds at most 20 bytes, so the padding count is never negative.
    QByteArray field = numberField.left(20);
    field.append(QByteArray(20 - field.size(), ' '));
    r.append(field);
    r.append('\x03');
    return r;
}

// Returns false at the first failing step and leaves whatever it already opened in the members,
// where stop or the destructor closes it.
bool SimulatedAdapter::start()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return false;
    const char *slave = ptsname(m_master);
    if (!slave)
        return false;
    // Hold the slave open so the master never sees a hang-up between the component's opens.
    m_slaveKeep = ::open(slave, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Raw settings on the master, so bytes cross the pty without echo or translation.
    termios t {};
    tcgetattr(m_master, &t);
    cfmakeraw(&t);
    tcsetattr(m_master, TCSANOW, &t);
    // Non-blocking, so a full pty makes writeMaster see EAGAIN instead of stalling, and a read in
    // run never blocks.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);

    // symlink refuses an existing path, so a link left by an earlier run is removed first.
    QFile::remove(m_linkPath);
    if (symlink(slave, QFile::encodeName(m_linkPath).constData()) != 0)
        return false;

    // A socket file left behind would make bind fail, so the old path is unlinked first.
    const QByteArray sock = QFile::encodeName(m_socketPath);
    ::unlink(sock.constData());
    // SOCK_SEQPACKET keeps message boundaries: each two-byte message such as "C1" or "R0" arrives
    // as one recv on the other side.
    m_listen = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    // sun_path needs room for the terminating NUL. addr is zero-initialised and the memcpy copies
    // only the path bytes, so the NUL stays in place.
    if (sock.size() >= static_cast<int>(sizeof(addr.sun_path)))
        return false;
    std::memcpy(addr.sun_path, sock.constData(), static_cast<size_t>(sock.size()));
    if (bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 || listen(m_listen, 4) != 0)
        return false;
    // Only stop writes to m_wake, to break run out of its poll, which has no timeout.
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Cleared before the thread starts, so a start after a stop runs its loop again.
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

// Can be called more than once. A second call finds no joinable thread and every descriptor
// already at -1.
void SimulatedAdapter::stop()
{
    if (m_thread.joinable()) {
        m_stop = true;
        // The eventfd write makes p[0] readable. run skips the rest of that pass and its loop test
        // sees m_stop.
        eventfd_write(m_wake, 1);
        m_thread.join();
    }
    // The thread has been joined, so m_conn is closed here without m_writeMutex. Each descriptor
    // is reset to -1, so connected() reports false afterwards.
    for (int *fd : {&m_conn, &m_listen, &m_master, &m_slaveKeep, &m_wake}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    QFile::remove(m_linkPath);
    QFile::remove(m_socketPath);
}

// The time is read inside the lock, so the order of m_events is also the order of their
// timestamps. notify_all wakes every waitFor so it can re-test its predicate.
void SimulatedAdapter::log(Event::Kind kind, bool level, const QByteArray &bytes)
{
    std::lock_guard g(m_mutex);
    m_events.append({kind, level, bytes, Clock::now()});
    m_cv.notify_all();
}

// Dropped silently while no side channel is connected. MSG_NOSIGNAL turns a vanished peer into an
// EPIPE error instead of a SIGPIPE.
void SimulatedAdapter::sendSide(const char *msg)
{
    std::lock_guard g(m_writeMutex);
    if (m_conn >= 0)
        ::send(m_conn, msg, std::strlen(msg), MSG_NOSIGNAL);
}

// Writes until every byte is out. EAGAIN or EINTR waits up to 10 ms for POLLOUT and retries. Any
// other error drops the rest. The lock keeps one call's bytes from interleaving with another
// writer's.
void SimulatedAdapter::writeMaster(const QByteArray &bytes)
{
    std::lock_guard g(m_writeMutex);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n
            = ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                pollfd p {m_master, POLLOUT, 0};
                poll(&p, 1, 10);
                continue;
            }
            return;
        }
        done += n;
    }
}

// The level is stored before the message goes out, so a side channel that connects in between is
// sent the new level by run.
void SimulatedAdapter::setCts(bool on)
{
    {
        std::lock_guard g(m_mutex);
        m_cts = on;
    }
    sendSide(on ? "C1" : "C0");
    log(Event::Cts, on);
}

void SimulatedAdapter::setAnswering(bool on)
{
    std::lock_guard g(m_mutex);
    m_answering = on;
}

void SimulatedAdapter::setWriteReply(char reply)
{
    std::lock_guard g(m_mutex);
    m_writeReply = reply;
}

void SimulatedAdapter::setMemory(int addr, const QByteArray &rec)
{
    std::lock_guard g(m_mutex);
    m_memory.insert(addr, rec);
}

QByteArray SimulatedAdapter::lastWrittenNumber() const
{
    std::lock_guard g(m_mutex);
    return m_lastNumber;
}

// Runs on the caller's thread. kCharTime is 10 * 1e6 / 9600 ≈ 1041.67 µs, and byte i is due (i +
// 1) character times after start, so with no delay the last byte of a 31-byte record is due about
// 32.3 ms after the call. An empty record returns start.
SimulatedAdapter::Clock::time_point SimulatedAdapter::placeCall(
    const QByteArray &rec, std::chrono::milliseconds firstByteAfter)
{
    // The adapter's order: CTS drops and rises, then the record follows at the line's pace.
    setCts(false);
    setCts(true);
    const auto start = Clock::now() + firstByteAfter;
    Clock::time_point lastByte = start;
    for (qsizetype i = 0; i < rec.size(); ++i) {
        // A byte is complete on the line one character time after the one before it.
        const auto due = start + std::chrono::duration_cast<Clock::duration>(kCharTime * (i + 1));
        // Each byte is due at a time fixed from start. If this thread wakes late, the next bytes
        // follow at once rather than shifting the whole schedule.
        std::this_thread::sleep_until(due);
        if (i == rec.size() - 1) {
            // Logged before its last byte goes out, so it comes before anything the host does
            // in answer; timed just before it, so a pause of this thread can only lengthen what
            // is measured from it.
            log(Event::AdapterBytes, true, rec);
            lastByte = Clock::now();
        }
        writeMaster(rec.mid(i, 1));
    }
    return lastByte;
}

// Sent as 'E' and the flags in lowercase hex without prefix: lineError(0x8) sends "E8".
void SimulatedAdapter::lineError(std::uint32_t flags)
{
    sendSide(QByteArray("E" + QByteArray::number(flags, 16)).constData());
}

// Only shuts the socket down. run's recv then reads end-of-stream and, on its own thread, closes
// m_conn, clears RTS and logs Disconnected.
void SimulatedAdapter::dropSideChannel()
{
    std::lock_guard g(m_writeMutex);
    if (m_conn >= 0)
        ::shutdown(m_conn, SHUT_RDWR);
}

QList<SimulatedAdapter::Event> SimulatedAdapter::events() const
{
    std::lock_guard g(m_mutex);
    return m_events;
}

void SimulatedAdapter::clearEvents()
{
    std::lock_guard g(m_mutex);
    m_events.clear();
}

// The predicate runs with m_mutex held, so it must not call events(), rts() or any other member
// that takes m_mutex, or the thread deadlocks. It returns false if the predicate still fails after
// timeoutMs.
bool SimulatedAdapter::waitFor(const std::function<bool(const QList<Event> &)> &pred, int timeoutMs) const
{
    std::unique_lock g(m_mutex);
    return m_cv.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return pred(m_events); });
}

bool SimulatedAdapter::connected() const
{
    // m_writeMutex is not mutable, so the const method casts the constness away to lock it.
    std::lock_guard g(const_cast<std::mutex &>(m_writeMutex));
    return m_conn >= 0;
}

bool SimulatedAdapter::rts() const
{
    std::lock_guard g(m_mutex);
    return m_rts;
}

// The bytes are logged before parsing, so the host's request always precedes the reply in
// m_events.
void SimulatedAdapter::handleHostBytes(const QByteArray &bytes)
{
    log(Event::HostBytes, true, bytes);
    QByteArray reply;
    {
        std::lock_guard g(m_mutex);
        for (char c : bytes) {
            // STX always starts a new frame and drops any partial one.
            if (c == '\x02')
                m_frame.clear();
            if (m_frame.isEmpty() && c != '\x02')
                continue; // an ACK or stray byte outside a frame
            m_frame.append(c);
            if (c != '\x03')
                continue;
            const QByteArray f = m_frame;
            m_frame.clear();
            // A complete frame is swallowed without reply while answering is off or CTS is low.
            if (!m_answering || !m_cts)
                continue;
            // A read is exactly STX 'M' two digits ETX. "\x02M01\x03" gives address 1, and an
            // address never set answers the blank record.
            if (f.size() == 5 && f.at(1) == 'M') {
                const int addr = (f.at(2) - '0') * 10 + (f.at(3) - '0');
                reply.append(m_memory.value(addr, record(1, 1, 0, 0, 0, QByteArray(20, ' '))));
            } else if (f.size() == 23 && f.at(1) == 'D') {
                m_lastNumber = f.mid(2, 20);
                reply.append(m_writeReply);
            }
        }
    }
    // The reply is written after m_mutex is released, and logged after it has gone out.
    if (!reply.isEmpty()) {
        writeMaster(reply);
        log(Event::AdapterBytes, true, reply);
    }
}

// Only the first two bytes count. Any second byte other than '1' means low. 'R' updates m_rts and
// logs, 'D' is only logged, other letters and messages shorter than two bytes are ignored.
void SimulatedAdapter::handleSideMessage(const QByteArray &msg)
{
    if (msg.size() < 2)
        return;
    const bool level = msg.at(1) == '1';
    if (msg.at(0) == 'R') {
        {
            std::lock_guard g(m_mutex);
            m_rts = level;
        }
        log(Event::Rts, level);
    } else if (msg.at(0) == 'D') {
        log(Event::Dtr, level);
    }
}

void SimulatedAdapter::run()
{
    while (!m_stop) {
        pollfd p[4]
            = {{m_wake, POLLIN, 0}, {m_master, POLLIN, 0}, {m_listen, POLLIN, 0}, {m_conn, POLLIN, 0}};
        // The side-channel entry is polled only while connected, and the count of 3 leaves it out.
        // A poll error other than EINTR ends the thread.
        const int r = poll(p, m_conn >= 0 ? 4 : 3, -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // The eventfd is not read, so it stays readable. Only stop writes it, and the loop ends on
        // the next test of m_stop.
        if (p[0].revents & POLLIN)
            continue; // stop request
        if (p[2].revents & POLLIN) {
            // A new connection replaces the current one, which is closed. The current CTS level is
            // sent to the newcomer first, so its view starts right.
            const int c = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                {
                    std::lock_guard g(m_writeMutex);
                    if (m_conn >= 0)
                        ::close(m_conn);
                    m_conn = c;
                }
                bool cts;
                {
                    std::lock_guard g(m_mutex);
                    cts = m_cts;
                }
                sendSide(cts ? "C1" : "C0");
                log(Event::Connected, true);
            }
        }
        if (m_conn >= 0 && (p[3].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buf[64];
            // A seqpacket message longer than 64 bytes is cut to 64. EAGAIN or EINTR leaves the
            // connection as it is.
            const ssize_t n = ::recv(m_conn, buf, sizeof(buf), MSG_DONTWAIT);
            if (n > 0) {
                handleSideMessage(QByteArray(buf, static_cast<int>(n)));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                {
                    std::lock_guard g(m_writeMutex);
                    ::close(m_conn);
                    m_conn = -1;
                }
                {
                    std::lock_guard g(m_mutex);
                    m_rts = false;
                }
                log(Event::Disconnected, false);
            }
        }
        // Line data after the modem lines: a change sent before the data is logged before it
        // even when this thread was kept waiting.
        if (p[1].revents & POLLIN) {
            char buf[256];
            const ssize_t n = ::read(m_master, buf, sizeof(buf));
            if (n > 0)
                handleHostBytes(QByteArray(buf, static_cast<int>(n)));
        }
    }
}

} // namespace tolva::ringscout::sim
