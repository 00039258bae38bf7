#include "callerid/TermiosLine.h"

#include "callerid/LineSettings.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tolva::ringscout {

TermiosLine::TermiosLine(const QString &device, bool hardwareFlow)
    : m_device(device), m_hardwareFlow(hardwareFlow)
{
}

TermiosLine::~TermiosLine()
{
    if (m_fd >= 0)
        close();
}

int TermiosLine::open()
{
    if (m_fd >= 0)
        return 0;
    m_setupErrors.clear();
    const QByteArray path = m_device.toLocal8Bit();
    if (path.isEmpty())
        return ENOENT;
    int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    if (!isatty(fd)) {
        ::close(fd);
        return ENOTTY;
    }
    // TIOCEXCL keeps other users out but does not bind root; the advisory lock does.
    if (ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
        const int e = errno;
        ::close(fd);
        return e;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return e;
    }
    m_eventFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_eventFd < 0) {
        const int e = errno;
        ::close(fd);
        return e;
    }
    m_fd = fd;

    termios t{};
    if (tcgetattr(m_fd, &t) != 0) {
        m_setupErrors.append({QStringLiteral("SetCommState"), errno});
    } else {
        applyLineSettings(adapterLineSettings(), &t, m_hardwareFlow);
        m_requested = t;
        if (tcsetattr(m_fd, TCSANOW, &t) != 0)
            m_setupErrors.append({QStringLiteral("SetCommState"), errno});
    }
    if (const int e = openModemLines(); e != 0) {
        close();
        return e;
    }
    if (const int e = raiseControlLines(); e != 0)
        m_setupErrors.append({QStringLiteral("SetCommState"), e});
    if (const int e = purge(); e != 0)
        m_setupErrors.append({QStringLiteral("PurgeComm"), e});
    return 0;
}

int TermiosLine::openModemLines()
{
    // Starting point of the counters, so only later changes are events.
    serial_icounter_struct ic{};
    if (ioctl(m_fd, TIOCGICOUNT, &ic) == 0) {
        m_haveCounters = true;
        m_lastCounters = ic;
    }
    int st = 0;
    if (ioctl(m_fd, TIOCMGET, &st) == 0)
        m_lastCts = (st & TIOCM_CTS) != 0;
    return 0;
}

int TermiosLine::raiseControlLines()
{
    int bits = TIOCM_DTR | TIOCM_RTS;
    return ioctl(m_fd, TIOCMBIS, &bits) == 0 ? 0 : errno;
}

int TermiosLine::close()
{
    if (m_fd < 0)
        return 0;
    closeModemLines();
    {
        std::lock_guard g(m_txMutex);
        m_tx.clear();
    }
    int rc = 0;
    if (::close(m_fd) != 0)
        rc = errno;
    m_fd = -1;
    if (m_eventFd >= 0)
        ::close(m_eventFd);
    m_eventFd = -1;
    return rc;
}

int TermiosLine::purge()
{
    if (m_fd < 0)
        return EBADF;
    {
        std::lock_guard g(m_txMutex);
        m_tx.clear();
    }
    return tcflush(m_fd, TCIOFLUSH) == 0 ? 0 : errno;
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

int TermiosLine::kernelOutQueue() const
{
    int n = 0;
    if (ioctl(m_fd, TIOCOUTQ, &n) != 0)
        return 0;
    return n;
}

int TermiosLine::pumpOutput()
{
    std::lock_guard g(m_txMutex);
    while (!m_tx.isEmpty()) {
        if (!m_hardwareFlow) {
            bool cts = false;
            if (ctsState(&cts) != 0 || !cts)
                return 0; // held until CTS comes on
        }
        const ssize_t n = ::write(m_fd, m_tx.constData(), static_cast<size_t>(m_tx.size()));
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                return 0;
            return errno;
        }
        m_tx.remove(0, static_cast<int>(n));
    }
    return 0;
}

std::uint32_t TermiosLine::takeErrorFlags()
{
    std::lock_guard g(m_errMutex);
    const std::uint32_t f = m_errFlags;
    m_errFlags = 0;
    return f;
}

int TermiosLine::clearError(std::uint32_t *flags, int *inQueue, int *outQueue)
{
    *flags = 0;
    *inQueue = 0;
    *outQueue = 0;
    if (m_fd < 0)
        return EBADF;
    const int pumpErr = pumpOutput();
    *flags = takeErrorFlags();
    int n = 0;
    if (ioctl(m_fd, FIONREAD, &n) != 0)
        return errno;
    *inQueue = n;
    {
        std::lock_guard g(m_txMutex);
        *outQueue = static_cast<int>(m_tx.size());
    }
    *outQueue += kernelOutQueue();
    return pumpErr;
}

int TermiosLine::write(const QByteArray &bytes, int *written, bool *complete)
{
    *written = 0;
    *complete = false;
    if (m_fd < 0)
        return EBADF;
    {
        std::lock_guard g(m_txMutex);
        m_tx.append(bytes);
    }
    if (const int e = pumpOutput(); e != 0)
        return e;
    *written = static_cast<int>(bytes.size());
    std::lock_guard g(m_txMutex);
    *complete = m_tx.isEmpty() && kernelOutQueue() == 0;
    return 0;
}

int TermiosLine::read(int count, QByteArray *out)
{
    out->clear();
    if (m_fd < 0)
        return EBADF;
    out->resize(count);
    int got = 0;
    while (got < count) {
        const ssize_t n = ::read(m_fd, out->data() + got, static_cast<size_t>(count - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN)
                break;
            const int e = errno;
            out->resize(got);
            return e;
        }
        if (n == 0)
            break;
        got += static_cast<int>(n);
    }
    out->resize(got);
    return 0;
}

std::uint32_t TermiosLine::lineEvents(const serial_icounter_struct &before,
                                      const serial_icounter_struct &now, bool ctsBefore,
                                      bool ctsNow, std::uint32_t *errorFlags)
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

int TermiosLine::pollCounters(std::uint32_t *mask)
{
    int st = 0;
    const bool haveLevel = ioctl(m_fd, TIOCMGET, &st) == 0;
    if (!haveLevel && !m_haveCounters)
        return errno;
    const bool cts = haveLevel ? (st & TIOCM_CTS) != 0 : m_lastCts;
    if (m_haveCounters) {
        serial_icounter_struct ic{};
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

int TermiosLine::waitEvent(std::uint32_t *mask)
{
    *mask = 0;
    if (m_fd < 0)
        return EBADF;
    for (;;) {
        pollfd p{m_eventFd, POLLIN, 0};
        const int r = poll(&p, 1, 10);
        if (r > 0) {
            eventfd_t v;
            eventfd_read(m_eventFd, &v);
            return 0; // cancelled: empty mask
        }
        if (r < 0 && errno != EINTR)
            return errno;
        if (const int e = pollCounters(mask); e != 0)
            return e;
        if (*mask)
            return 0;
    }
}

int TermiosLine::cancelWait()
{
    if (m_eventFd < 0)
        return EBADF;
    return eventfd_write(m_eventFd, 1) == 0 ? 0 : errno;
}

} // namespace tolva::ringscout
