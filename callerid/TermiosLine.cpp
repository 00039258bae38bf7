/*
 * Line events for a Linux tty come from polling rather than blocking on the device. After the base
 * class opens the device, openModemLines records the driver's counters and the CTS level as a
 * baseline. waitEvent then polls the cancel eventfd, and the tty too when input is wanted, with a
 * 2 ms timeout. After every wake, pollCounters compares fresh readings with the baseline and turns
 * each difference into kEvCts or kEvErr through lineEvents. Error flags found this way pile up
 * under m_errMutex until takeErrorFlags hands them to the port's lock holder and clears them.
 */
#include "callerid/TermiosLine.h"

#include <cerrno>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tolva::ringscout {

TermiosLine::TermiosLine(const QString &device, bool hardwareFlow) : TtyLine(device, hardwareFlow) { }

TermiosLine::~TermiosLine()
{
    close();
}

// A driver that refuses TIOCGICOUNT leaves m_haveCounters false, and CTS changes then come from
// the level alone; neither ioctl failing fails the open, so this always returns 0.
int TermiosLine::openModemLines()
{
    // Starting point of the counters, so only later changes are events.
    serial_icounter_struct ic {};
    if (ioctl(m_fd, TIOCGICOUNT, &ic) == 0) {
        m_haveCounters = true;
        m_lastCounters = ic;
    }
    int st = 0;
    if (ioctl(m_fd, TIOCMGET, &st) == 0)
        m_lastCts = (st & TIOCM_CTS) != 0;
    return 0;
}

// TIOCMBIS sets only the named bits and leaves the other modem lines as they are; a failure here
// is recorded as a set-up error by the open, not returned as a failed open.
int TermiosLine::raiseControlLines()
{
    int bits = TIOCM_DTR | TIOCM_RTS;
    return ioctl(m_fd, TIOCMBIS, &bits) == 0 ? 0 : errno;
}

int TermiosLine::setRts(bool on)
{
    if (m_fd < 0)
        return EBADF;
    int bits = TIOCM_RTS;
    return ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0 ? 0 : errno;
}

int TermiosLine::ctsState(bool *on)
{
    *on = false;
    if (m_fd < 0)
        return EBADF;
    int st = 0;
    if (ioctl(m_fd, TIOCMGET, &st) != 0)
        return errno;
    *on = (st & TIOCM_CTS) != 0;
    return 0;
}

// Reading and clearing under one lock means flags the watch thread adds in between are kept for
// the next call rather than lost.
std::uint32_t TermiosLine::takeErrorFlags()
{
    std::lock_guard g(m_errMutex);
    const std::uint32_t f = m_errFlags;
    m_errFlags = 0;
    return f;
}

// Counters are compared only for inequality. For example, if before.frame is 3 and now.frame is 4
// while the CTS count and level are unchanged, f becomes kCeFrame (0x0008) and the mask is kEvErr
// (0x80).
std::uint32_t TermiosLine::lineEvents(const serial_icounter_struct &before, const serial_icounter_struct &now,
    bool ctsBefore, bool ctsNow, std::uint32_t *errorFlags)
{
    std::uint32_t mask = 0;
    // A UART driver counts CTS changes only with its modem-status interrupt on, which it leaves
    // off for a CLOCAL line without CRTSCTS (the 8250 family): the level tells the change then.
    if (now.cts != before.cts || ctsNow != ctsBefore)
        mask |= kEvCts;
    std::uint32_t f = 0;
    if (now.frame != before.frame)
        f |= kCeFrame;
    if (now.overrun != before.overrun)
        f |= kCeOverrun;
    if (now.parity != before.parity)
        f |= kCeRxParity;
    if (now.brk != before.brk)
        f |= kCeBreak;
    if (now.buf_overrun != before.buf_overrun)
        f |= kCeRxOver;
    if (f) {
        *errorFlags |= f;
        mask |= kEvErr;
    }
    return mask;
}

// If the level cannot be read but counters exist, the last level stands in, so a CTS change then
// shows only through the counter. With neither source, the errno of the failed TIOCMGET is
// returned. The baseline is replaced on every call, so each change is reported once. Without
// counters, a CTS pulse that rises and falls between two readings is missed.
int TermiosLine::pollCounters(std::uint32_t *mask)
{
    int st = 0;
    const bool haveLevel = ioctl(m_fd, TIOCMGET, &st) == 0;
    if (!haveLevel && !m_haveCounters)
        return errno;
    const bool cts = haveLevel ? (st & TIOCM_CTS) != 0 : m_lastCts;
    if (m_haveCounters) {
        serial_icounter_struct ic {};
        if (ioctl(m_fd, TIOCGICOUNT, &ic) != 0)
            return errno;
        std::uint32_t f = 0;
        *mask |= lineEvents(m_lastCounters, ic, m_lastCts, cts, &f);
        m_lastCounters = ic;
        m_lastCts = cts;
        if (f) {
            std::lock_guard g(m_errMutex);
            m_errFlags |= f;
        }
        return 0;
    }
    if (cts != m_lastCts)
        *mask |= kEvCts;
    m_lastCts = cts;
    return 0;
}

// The loop returns only on cancellation, an error or a non-empty mask; each 2 ms timeout still
// reads the counters, so a modem or error change surfaces within about one poll period.
int TermiosLine::waitEvent(std::uint32_t *mask, bool input)
{
    *mask = 0;
    if (m_fd < 0)
        return EBADF;
    for (;;) {
        pollfd p[2] = {{m_eventFd, POLLIN, 0}, {m_fd, POLLIN, 0}};
        const int r = poll(p, input ? 2 : 1, kEventPollMs);
        if (r > 0 && (p[0].revents & POLLIN)) {
            eventfd_t v;
            eventfd_read(m_eventFd, &v);
            // Reading the eventfd resets its count to zero, so one cancelWait ends only one wait.
            return 0; // cancelled: empty mask
        }
        if (r < 0 && errno != EINTR)
            return errno;
        if (const int e = pollCounters(mask); e != 0)
            return e;
        // p[1] is examined only with input, because poll was given a single descriptor otherwise.
        if (input && r > 0 && p[1].revents) {
            if (p[1].revents & (POLLHUP | POLLERR | POLLNVAL))
                return EIO; // the device is gone
            *mask |= kEvRxChar;
        }
        if (*mask)
            return 0;
    }
}

} // namespace tolva::ringscout
