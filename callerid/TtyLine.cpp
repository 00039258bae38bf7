/*
 * Base serial line for a tty device; the modem-line details (openModemLines, raiseControlLines,
 * closeModemLines, takeErrorFlags, ctsState) are left to a subclass. open takes the device
 * exclusively, creates the eventfd that cancelWait signals, applies the adapter's termios settings
 * and purges. Once the device is held, set-up failures are collected in m_setupErrors rather than
 * failing the open. Received bytes gather in m_rx, so waitInput can count them without taking them
 * and read serves from m_rx before the device. Outgoing bytes queue in m_tx under m_txMutex and
 * are pushed to the device by write and clearError, held back while CTS is off unless hardware
 * flow is on.
 */
#include "callerid/TtyLine.h"

#include "callerid/LineSettings.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace tolva::ringscout {

namespace {
// More than any reply or record; a line that babbles beyond it keeps the rest in the driver.
constexpr int kRxLimit = 4096;
} // namespace

TtyLine::TtyLine(const QString &device, bool hardwareFlow)
    : m_device(device), m_hardwareFlow(hardwareFlow) { }

TtyLine::~TtyLine()
{
    // The final line closes itself (its modem lines first); this only frees what is left.
    releaseDevice();
}

// An already open line returns 0 at once and keeps the set-up errors of its earlier open. Until
// m_fd is set, each failure closes the new descriptor itself; after that, failures go through
// close().
int TtyLine::open()
{
    if (m_fd >= 0)
        return 0;
    m_setupErrors.clear();
    m_rx.clear();
    const QByteArray path = m_device.toLocal8Bit();
    if (path.isEmpty())
        return ENOENT;
    // O_NONBLOCK makes device reads return EAGAIN instead of waiting, which gatherInput and read
    // rely on to stop.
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
        // EWOULDBLOCK means another holder has the lock, so it is reported as EBUSY.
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

    termios t {};
    if (tcgetattr(m_fd, &t) != 0) {
        m_setupErrors.append({QStringLiteral("SetCommState"), errno});
    } else {
        applyLineSettings(adapterLineSettings(), &t, m_hardwareFlow);
        m_requested = t;
        if (tcsetattr(m_fd, TCSANOW, &t) != 0)
            m_setupErrors.append({QStringLiteral("SetCommState"), errno});
    }
    // m_fd is already set here, so close() also releases the eventfd.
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

// The modem lines are closed first, while the descriptor is still valid. Both queues are
// discarded, and only the errno of ::close is returned. releaseDevice then closes just the
// eventfd, because m_fd is already -1.
int TtyLine::close()
{
    if (m_fd < 0)
        return 0;
    closeModemLines();
    {
        std::lock_guard g(m_txMutex);
        m_tx.clear();
    }
    m_rx.clear();
    int rc = 0;
    if (::close(m_fd) != 0)
        rc = errno;
    m_fd = -1;
    releaseDevice();
    return rc;
}

// Each descriptor is closed only while valid and then set to -1, so a destructor running after
// close does nothing.
void TtyLine::releaseDevice()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (m_eventFd >= 0)
        ::close(m_eventFd);
    m_eventFd = -1;
}

// The user-space queues and the kernel's queues are emptied in both directions.
int TtyLine::purge()
{
    if (m_fd < 0)
        return EBADF;
    {
        std::lock_guard g(m_txMutex);
        m_tx.clear();
    }
    m_rx.clear();
    return tcflush(m_fd, TCIOFLUSH) == 0 ? 0 : errno;
}

// A failing TIOCOUTQ counts as 0, so the out-queue count then covers m_tx only.
int TtyLine::kernelOutQueue() const
{
    int n = 0;
    if (ioctl(m_fd, TIOCOUTQ, &n) != 0)
        return 0;
    return n;
}

// Without hardware flow, CTS is checked in software before each write. EAGAIN or EINTR leaves the
// rest in m_tx for the next pump. For example, if 31 bytes are queued and 20 are written, 11
// remain and the loop tries again.
int TtyLine::pumpOutput()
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

// Reads come in 256-byte chunks until EAGAIN, so m_rx can pass kRxLimit by up to 255 bytes. For
// example, 4000 queued bytes plus one full read give 4256, and gathering stops. A read of 0 is
// treated as nothing available.
int TtyLine::gatherInput()
{
    while (m_rx.size() < kRxLimit) {
        char buf[256];
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN)
                return 0;
            return errno;
        }
        if (n == 0)
            return 0;
        m_rx.append(buf, static_cast<int>(n));
    }
    return 0;
}

// Pumping first moves bytes held back by CTS once it has come on. The in-queue count is the
// gathered m_rx plus the kernel's FIONREAD count. A pump error is returned only after the counts
// are filled in.
int TtyLine::clearError(std::uint32_t *flags, int *inQueue, int *outQueue)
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
    *inQueue = static_cast<int>(m_rx.size()) + n;
    {
        std::lock_guard g(m_txMutex);
        *outQueue = static_cast<int>(m_tx.size());
    }
    *outQueue += kernelOutQueue();
    return pumpErr;
}

// *written is the full size once the bytes are queued, even if some still wait in m_tx; *complete
// also needs the kernel's out queue to be empty.
int TtyLine::write(const QByteArray &bytes, int *written, bool *complete)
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

// Gathered bytes are taken first, then the device is read without blocking. For example, with
// count 31 and 10 bytes in m_rx, those 10 are taken and up to 21 more are read, stopping early at
// EAGAIN with a shorter result. On a read error, the bytes already taken stay in *out.
int TtyLine::read(int count, QByteArray *out)
{
    out->clear();
    if (m_fd < 0)
        return EBADF;
    const int held = std::min(count, static_cast<int>(m_rx.size()));
    *out = m_rx.left(held);
    m_rx.remove(0, held);
    int got = held;
    out->resize(count);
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

// The deadline is fixed before the first gather. With timeoutMs 0 there is one gather and no wait.
// Waiting also ends once m_rx reaches kRxLimit, since gatherInput takes no more beyond it.
int TtyLine::waitInput(int count, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    if (m_fd < 0)
        return EBADF;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (const int e = gatherInput(); e != 0)
        return e;
    while (m_rx.size() < count && m_rx.size() < kRxLimit) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            break;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        // ppoll takes the remaining time in nanoseconds, so the deadline is not rounded to whole
        // milliseconds.
        const timespec ts {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        pollfd p {m_fd, POLLIN, 0};
        const int r = ppoll(&p, 1, &ts, nullptr);
        if (r < 0 && errno != EINTR)
            return errno;
        const qsizetype before = m_rx.size();
        if (const int e = gatherInput(); e != 0)
            return e;
        if (r > 0 && m_rx.size() == before) {
            // A hung-up device keeps reporting itself ready: wait calmly instead of spinning.
            std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(10)));
        }
    }
    return 0;
}

// The eventfd count stays raised until a waitEvent reads it, so a cancel made while no wait runs
// ends the next one at once.
int TtyLine::cancelWait()
{
    if (m_eventFd < 0)
        return EBADF;
    return eventfd_write(m_eventFd, 1) == 0 ? 0 : errno;
}

} // namespace tolva::ringscout
