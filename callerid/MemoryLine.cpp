/*
 * Implements the scripted line over a State shared with the test and guarded by one mutex. Writes
 * queue in tx and leave through flushLocked only while CTS is on; complete frames go to the script
 * and its replies queue in rx. Test-side calls change CTS, errors and rx and notify cv, on which
 * waitInput and waitEvent sleep. Bytes leaving, reads, purges and RTS changes are logged as timed
 * Steps.
 */
#include "callerid/MemoryLine.h"

#include <cerrno>
#include <thread>

namespace tolva::ringscout {

void MemoryLine::State::placeCall(const QByteArray &record)
{
    std::lock_guard g(mutex);
    rx.append(record);
    // CTS rises with the record already queued, so a waiter sees the CTS event and the data
    // together.
    cts = true;
    pendingMask |= kEvCts;
    cv.notify_all();
}

void MemoryLine::State::arrive(const QByteArray &bytes)
{
    std::lock_guard g(mutex);
    rx.append(bytes);
    cv.notify_all();
}

void MemoryLine::State::setCts(bool on)
{
    std::lock_guard g(mutex);
    cts = on;
    pendingMask |= kEvCts;
    if (on)
        flushLocked(*this);
    cv.notify_all();
}

void MemoryLine::State::lineError(std::uint32_t flags)
{
    std::lock_guard g(mutex);
    errFlags |= flags;
    pendingMask |= kEvErr;
    cv.notify_all();
}

QByteArray MemoryLine::State::sentBytes() const
{
    std::lock_guard g(mutex);
    return sent;
}

QList<MemoryLine::Step> MemoryLine::State::stepsCopy() const
{
    std::lock_guard g(mutex);
    return steps;
}

std::function<QByteArray(const QByteArray &)> MemoryLine::replies(QList<QPair<QByteArray, QByteArray>> table)
{
    return [table](const QByteArray &frame) {
        for (const auto &row : table)
            if (row.first == frame)
                return row.second;
        return QByteArray();
    };
}

void MemoryLine::flushLocked(State &s)
{
    // Bytes leave only while CTS is on; the script sees whole frames (STX .. ETX) or single bytes.
    if (!s.cts || s.tx.isEmpty())
        return;
    const QByteArray out = s.tx;
    s.tx.clear();
    s.sent.append(out);
    s.steps.append({Step::Write, false, out, Clock::now()});
    for (char c : out) {
        // An STX restarts collection and drops a partial frame; an ETX closes the frame only when
        // it began with STX. Sending 02 41 03 hands those three bytes to the script and queues its
        // reply in rx.
        if (c == '\x02')
            s.frame.clear();
        s.frame.append(c);
        if (c == '\x03' && s.frame.startsWith('\x02')) {
            if (s.answer)
                s.rx.append(s.answer(s.frame));
            s.frame.clear();
        }
    }
}

int MemoryLine::open()
{
    std::lock_guard g(m_state->mutex);
    // A scripted errno fails the open and leaves the state untouched.
    if (m_state->openError)
        return m_state->openError;
    m_state->open = true;
    m_state->rts = true;
    m_state->rx.clear();
    m_state->tx.clear();
    m_state->cancelled = false;
    return 0;
}

int MemoryLine::close()
{
    int delay = 0;
    {
        std::lock_guard g(m_state->mutex);
        // closing stays true while the scripted delay runs outside the lock, so a test can see a
        // close in progress.
        m_state->closing = true;
        ++m_state->closesBegun;
        delay = m_state->closeDelayMs;
        m_state->cv.notify_all();
    }
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    std::lock_guard g(m_state->mutex);
    m_state->open = false;
    m_state->rts = false;
    m_state->closing = false;
    return 0;
}

bool MemoryLine::isOpen() const
{
    std::lock_guard g(m_state->mutex);
    return m_state->open;
}

int MemoryLine::purge()
{
    std::lock_guard g(m_state->mutex);
    m_state->rx.clear();
    m_state->tx.clear();
    m_state->steps.append({Step::Purge, false, {}, Clock::now()});
    return 0;
}

int MemoryLine::setRts(bool on)
{
    std::lock_guard g(m_state->mutex);
    m_state->rts = on;
    m_state->steps.append({Step::Rts, on, {}, Clock::now()});
    // With ctsOffWhenRtsDrops, dropping RTS also drops CTS without an event, so later writes stay
    // held in tx.
    if (!on && m_state->ctsOffWhenRtsDrops)
        m_state->cts = false;
    return 0;
}

int MemoryLine::ctsState(bool *on)
{
    std::lock_guard g(m_state->mutex);
    *on = m_state->cts;
    return 0;
}

int MemoryLine::clearError(std::uint32_t *flags, int *inQueue, int *outQueue)
{
    std::lock_guard g(m_state->mutex);
    // Flushing first lets held bytes leave if CTS came back, so outQueue counts only what is still
    // held.
    flushLocked(*m_state);
    *flags = m_state->errFlags;
    m_state->errFlags = 0;
    *inQueue = static_cast<int>(m_state->rx.size());
    *outQueue = static_cast<int>(m_state->tx.size());
    return 0;
}

int MemoryLine::write(const QByteArray &bytes, int *written, bool *complete)
{
    std::lock_guard g(m_state->mutex);
    *written = 0;
    *complete = false;
    if (m_state->writeError)
        return m_state->writeError;
    m_state->tx.append(bytes);
    flushLocked(*m_state);
    *complete = m_state->tx.isEmpty();
    *written = static_cast<int>(bytes.size()) - (*complete ? m_state->shortWriteBy : 0);
    return 0;
}

int MemoryLine::read(int count, QByteArray *out)
{
    std::lock_guard g(m_state->mutex);
    if (m_state->readError)
        return m_state->readError;
    // With count 5, shortReadBy 1 and 10 bytes queued, 4 bytes are read; the count never drops
    // below 0.
    const int n = qMax(0, qMin(count - m_state->shortReadBy, static_cast<int>(m_state->rx.size())));
    *out = m_state->rx.left(n);
    m_state->rx.remove(0, n);
    m_state->steps.append({Step::Read, false, *out, Clock::now()});
    return 0;
}

int MemoryLine::waitInput(int count, int timeoutMs)
{
    std::unique_lock g(m_state->mutex);
    m_state->cv.wait_for(
        g, std::chrono::milliseconds(timeoutMs), [&] { return m_state->rx.size() >= count; });
    return 0;
}

int MemoryLine::waitEvent(std::uint32_t *mask, bool input)
{
    std::unique_lock g(m_state->mutex);
    *mask = 0;
    ++m_state->waits;
    // Each scripted failure uses up one wait before any blocking.
    if (m_state->waitFailures > 0) {
        --m_state->waitFailures;
        return EIO;
    }
    m_state->cv.wait(g,
        [&] { return m_state->cancelled || m_state->pendingMask != 0 || (input && !m_state->rx.isEmpty()); });
    // A cancelled wait returns 0 with an empty mask and consumes the cancel, leaving pending bits
    // for the next wait.
    if (m_state->cancelled) {
        m_state->cancelled = false;
        return 0;
    }
    *mask = m_state->pendingMask | (input && !m_state->rx.isEmpty() ? kEvRxChar : 0);
    m_state->pendingMask = 0;
    return 0;
}

int MemoryLine::cancelWait()
{
    std::lock_guard g(m_state->mutex);
    m_state->cancelled = true;
    m_state->cv.notify_all();
    return 0;
}

} // namespace tolva::ringscout
