/*
 * Drives a pseudo-terminal line whose modem lines travel as short text messages over a Unix
 * sequenced-packet socket. Control messages go out through sendMessage; drainLocked reads the
 * adapter's CTS and error reports under m_mutex, sets pending event bits and wakes the watch
 * thread through the eventfd. waitEvent hands those bits out, or reports pty input when asked, and
 * cancelWait ends a wait from another thread.
 */
#include "callerid/PtyLine.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tolva::ringscout {

PtyLine::PtyLine(const QString &device, const QString &sideChannel, bool hardwareFlow)
    : TtyLine(device, hardwareFlow), m_sideChannel(sideChannel)
{ }

PtyLine::~PtyLine()
{
    close();
}

int PtyLine::openModemLines()
{
    const QByteArray path = m_sideChannel.toLocal8Bit();
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    // The path must leave room for the terminating zero, which the zeroed address supplies.
    if (path.isEmpty() || path.size() >= static_cast<int>(sizeof(addr.sun_path)))
        return ENOENT;
    std::memcpy(addr.sun_path, path.constData(), static_cast<size_t>(path.size()));
    m_sock = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (m_sock < 0)
        return errno;
    if (::connect(m_sock, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        const int e = errno;
        ::close(m_sock);
        m_sock = -1;
        return e;
    }
    std::lock_guard g(m_mutex);
    m_cts = false;
    m_hungUp = false;
    m_cancelled = false;
    m_pendingMask = 0;
    m_errFlags = 0;
    // The adapter announces its CTS state first; without it the line would start blind.
    pollfd p {m_sock, POLLIN, 0};
    // Waits up to 2000 ms for the first message; without one the socket is closed and ETIMEDOUT
    // returned.
    if (poll(&p, 1, 2000) <= 0) {
        ::close(m_sock);
        m_sock = -1;
        return ETIMEDOUT;
    }
    drainLocked();
    // The opening announcement sets m_cts but raises no event for the first wait.
    m_pendingMask = 0;
    return 0;
}

void PtyLine::closeModemLines()
{
    if (m_sock >= 0)
        ::close(m_sock);
    m_sock = -1;
}

int PtyLine::sendMessage(const char *msg)
{
    if (m_sock < 0)
        return EBADF;
    // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE.
    if (::send(m_sock, msg, std::strlen(msg), MSG_NOSIGNAL) < 0)
        return errno;
    return 0;
}

int PtyLine::raiseControlLines()
{
    // A failure of the first message stops before the second is sent.
    if (const int e = sendMessage("D1"); e != 0)
        return e;
    return sendMessage("R1");
}

int PtyLine::setRts(bool on)
{
    return sendMessage(on ? "R1" : "R0");
}

int PtyLine::drainLocked()
{
    if (m_sock < 0)
        return EBADF;
    bool wake = false;
    for (;;) {
        char buf[64];
        const ssize_t n = ::recv(m_sock, buf, sizeof(buf) - 1, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            // Any other receive error counts as a hang-up, without a wake.
            m_hungUp = true;
            break;
        }
        if (n == 0) { // the adapter went away, like a pulled cable
            // Only the first hang-up wakes the watch thread; later drains find m_hungUp already
            // set.
            if (!m_hungUp)
                wake = true;
            m_hungUp = true;
            m_cts = false;
            break;
        }
        buf[n] = '\0';
        // "C1" turns CTS on and any other "C" message turns it off; "E" is followed by hexadecimal
        // flags, so "E1A" adds 0x1A; other messages are dropped.
        if (buf[0] == 'C') {
            m_cts = buf[1] == '1';
            m_pendingMask |= kEvCts;
            wake = true;
        } else if (buf[0] == 'E') {
            m_errFlags |= static_cast<std::uint32_t>(std::strtoul(buf + 1, nullptr, 16));
            m_pendingMask |= kEvErr;
            wake = true;
        }
    }
    if (wake && m_eventFd >= 0)
        eventfd_write(m_eventFd, 1); // a waiting watch thread looks at the news
    // m_hungUp is reset only by openModemLines, so every later drain returns EIO.
    return m_hungUp ? EIO : 0;
}

int PtyLine::ctsState(bool *on)
{
    std::lock_guard g(m_mutex);
    const int e = drainLocked();
    *on = m_cts;
    return e;
}

std::uint32_t PtyLine::takeErrorFlags()
{
    std::lock_guard g(m_mutex);
    drainLocked();
    const std::uint32_t f = m_errFlags;
    m_errFlags = 0;
    return f;
}

int PtyLine::waitEvent(std::uint32_t *mask, bool input)
{
    *mask = 0;
    for (;;) {
        {
            std::lock_guard g(m_mutex);
            if (m_sock < 0)
                return EBADF;
            if (m_cancelled) {
                m_cancelled = false;
                return 0;
            }
            const int e = drainLocked();
            // Pending bits are reported before a hang-up error, so a final CTS drop reaches the
            // caller first.
            if (m_pendingMask) {
                *mask = m_pendingMask;
                m_pendingMask = 0;
                return 0;
            }
            if (e != 0)
                return e;
        }
        pollfd p[3] = {{m_sock, POLLIN, 0}, {m_eventFd, POLLIN, 0}, {m_fd, POLLIN, 0}};
        // Without input the pty is not watched; the infinite timeout relies on the socket or the
        // eventfd to end the wait.
        const int r = poll(p, input ? 3 : 2, -1);
        if (r < 0 && errno != EINTR)
            return errno;
        if (p[1].revents & POLLIN) {
            eventfd_t v;
            // Reading resets the eventfd counter so the next poll blocks again; the loop then
            // rechecks the cancel flag and pending bits.
            eventfd_read(m_eventFd, &v);
        }
        if (input && p[2].revents) {
            if (p[2].revents & (POLLHUP | POLLERR | POLLNVAL))
                return EIO; // the adapter's end of the pty is gone
            *mask = kEvRxChar;
            return 0;
        }
    }
}

int PtyLine::cancelWait()
{
    {
        std::lock_guard g(m_mutex);
        m_cancelled = true;
    }
    if (m_eventFd < 0)
        return EBADF;
    // The eventfd wakes the poll in waitEvent, which then sees m_cancelled and returns 0 with an
    // empty mask.
    return eventfd_write(m_eventFd, 1) == 0 ? 0 : errno;
}

} // namespace tolva::ringscout
