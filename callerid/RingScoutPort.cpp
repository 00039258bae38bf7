#include "callerid/RingScoutPort.h"

#include "callerid/PortSettings.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <cerrno>
#include <chrono>

namespace tolva::ringscout {

namespace {
using Clock = std::chrono::steady_clock;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

qint64 elapsedMs(Clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

constexpr int kPollMs = 10;
constexpr int kSendLimitMs = 1000;
constexpr int kReplyLimitMs = 258;
constexpr int kIntakeLimitMs = 1000;
// The adapter raises CTS before it sends the record; its first byte may take a few character
// times and a USB adapter's latency timer (16 ms) to reach the queue.
constexpr int kFirstByteMs = 50;
constexpr int kFailedWaitPauseMs = 100;
} // namespace

RingScoutPort::RingScoutPort(LineFactory factory) : m_factory(std::move(factory))
{
    if (!m_factory)
        m_factory = [](const QString &name) { return PortSettings::createLine(name); };
}

RingScoutPort::~RingScoutPort()
{
    m_destroying = true;
    try {
        ClosePort();
    } catch (...) { }
}

void RingScoutPort::setActive(bool value)
{
    if (value == m_active)
        return;
    if (value)
        OpenPort();
    else
        ClosePort();
}

void RingScoutPort::setPortName(const QString &name)
{
    if (name == m_portName)
        return;
    if (m_active)
        throw PortError::make(kErrPortNameWhileOpen);
    m_portName = name;
}

void RingScoutPort::OpenPort()
{
    if (m_active)
        return;
    Trace(QStringLiteral("***回線オープン***"));
    std::unique_ptr<SerialLine> line = m_factory(m_portName);
    const int err = line ? line->open() : ENODEV;
    if (err != 0)
        throw PortError::make(kErrOpen, static_cast<std::uint32_t>(err), m_portName);
    for (const auto &failed : line->setupErrors())
        Trace(failed.first, static_cast<std::uint32_t>(failed.second));
    {
        std::lock_guard g(m_lock);
        m_line = std::move(line);
    }
    {
        std::lock_guard g(m_windowMutex);
        if (!m_asyncHandling)
            m_window = new QObject; // lives on this thread; queued calls run in its event loop
        m_deliver = std::make_shared<std::atomic<bool>>(true);
    }
    m_terminate = false;
    m_recordDue = false;
    try {
        m_threadRunning = true;
        m_thread = std::thread([this] { watchLoop(); });
    } catch (...) {
        m_threadRunning = false;
        {
            std::lock_guard g(m_lock);
            m_line->close();
            m_line.reset();
        }
        std::lock_guard g(m_windowMutex);
        delete m_window.data();
        throw;
    }
    m_active = true;
}

void RingScoutPort::ClosePort()
{
    if (!m_active)
        return;
    Trace(QStringLiteral("***回線クローズ***"));
    m_terminate = true;
    {
        std::lock_guard g(m_windowMutex);
        if (m_deliver)
            m_deliver->store(false);
    }
    CheckApiResult(m_line->cancelWait(), QStringLiteral("SetCommMask"));
    {
        std::lock_guard g(m_throttleMutex);
    }
    m_throttleCv.notify_all();
    // Wait for the watch thread: an intake in progress must not outlive the line.
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
    {
        // A command running on another thread finishes before the line goes away.
        std::lock_guard g(m_lock);
        CheckApiResult(m_line->purge(), QStringLiteral("PurgeComm"));
        CheckApiResult(m_line->close(), QStringLiteral("CloseHandle"));
        m_line.reset();
    }
    {
        // Deferred: close may run inside one of the window's own deliveries (a handler's message
        // box pumps events), and the window must outlive that call.
        std::lock_guard g(m_windowMutex);
        if (QObject *w = m_window.data())
            w->deleteLater();
        m_window.clear();
    }
    m_active = false;
}

QByteArray RingScoutPort::memoryReadFrame(std::uint8_t addr)
{
    QByteArray f;
    f.append(kStx);
    f.append('M');
    f.append(static_cast<char>('0' + (addr / 10) % 10));
    f.append(static_cast<char>('0' + addr % 10));
    f.append(kEtx);
    return f;
}

QByteArray RingScoutPort::memoryWriteFrame(const QString &number)
{
    QByteArray field(20, ' ');
    // Control bytes (STX, ETX, ACK and the like) would end or restart the frame on the line:
    // they are dropped, the field holds printable text only.
    QByteArray bytes = number.toLocal8Bit();
    bytes.removeIf([](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    bytes.truncate(20);
    field.replace(0, bytes.size(), bytes);
    QByteArray f;
    f.append(kStx);
    f.append('D');
    f.append(field);
    f.append(kEtx);
    return f;
}

QByteArray RingScoutPort::ReadAdapterMemory(std::uint8_t addr)
{
    CheckOpened();
    return exchange(memoryReadFrame(addr), kRecordSize, kErrReadSendTimeout, kErrReadReply,
        QStringLiteral("***リンガ１メモリ読み出し***"));
}

void RingScoutPort::WriteAdapterMemory(const QString &number)
{
    CheckOpened();
    const QByteArray reply = exchange(memoryWriteFrame(number), 1, kErrWriteSendTimeout, kErrWriteReply,
        QStringLiteral("***リンガ１メモリ書き出し***"));
    if (reply.at(0) != kAck)
        throw PortError::make(kErrWriteNotAck);
}

QByteArray RingScoutPort::exchange(const QByteArray &frame, int replySize, std::uint32_t sendTimeoutCode,
    std::uint32_t replyCode, const QString &traceText)
{
    Trace(traceText);
    std::lock_guard g(m_lock);
    if (!m_line)
        throw PortError::make(kErrNotOpen); // closed by another thread while this one waited
    m_recordDue = false; // what arrives now is the reply
    CheckApiResult(m_line->purge(), QStringLiteral("PurgeComm"));
    if (!IsCTSOn())
        throw PortError::make(kErrCtsOff);
    // RTS stays raised between exchanges and is dropped while a frame goes out.
    SetRTS();
    sleepMs(10);
    ClrRTS();
    sleepMs(50);
    if (!WriteBuffer(frame)) {
        const auto start = Clock::now();
        while (OutQueueCount() > 0 && elapsedMs(start) < kSendLimitMs)
            sleepMs(kPollMs);
    }
    SetRTS();
    if (OutQueueCount() > 0) {
        // A frame that missed its time must not leave later and confuse the adapter.
        CheckApiResult(m_line->purge(), QStringLiteral("PurgeComm"));
        throw PortError::make(sendTimeoutCode);
    }
    sleepMs(50);
    waitForInput(replySize, kReplyLimitMs);
    if (InQueueCount() != replySize)
        throw PortError::make(replyCode);
    return ReadBuffer(replySize);
}

void RingScoutPort::CheckOpened() const
{
    if (!m_active)
        throw PortError::make(kErrNotOpen);
}

void RingScoutPort::CheckApiResult(int sysError, const QString &name)
{
    if (sysError != 0)
        Trace(name, static_cast<std::uint32_t>(sysError));
}

int RingScoutPort::InQueueCount()
{
    std::uint32_t flags = 0;
    int in = 0, out = 0;
    CheckApiResult(m_line->clearError(&flags, &in, &out), QStringLiteral("ClearCommError"));
    return in;
}

int RingScoutPort::OutQueueCount()
{
    std::uint32_t flags = 0;
    int in = 0, out = 0;
    CheckApiResult(m_line->clearError(&flags, &in, &out), QStringLiteral("ClearCommError"));
    return out;
}

bool RingScoutPort::IsCTSOn()
{
    bool on = false;
    const int e = m_line->ctsState(&on);
    CheckApiResult(e, QStringLiteral("GetCommModemStatus"));
    return e == 0 && on;
}

void RingScoutPort::waitForInput(int count, int limitMs)
{
    const auto start = Clock::now();
    for (qint64 spent = 0; InQueueCount() < count && spent < limitMs; spent = elapsedMs(start)) {
        if (m_line->waitInput(count, static_cast<int>(limitMs - spent)) != 0)
            sleepMs(kPollMs); // a line that cannot wait is polled
    }
}

void RingScoutPort::SetRTS()
{
    CheckApiResult(m_line->setRts(true), QStringLiteral("EscapeCommFunction - SETRTS"));
}

void RingScoutPort::ClrRTS()
{
    CheckApiResult(m_line->setRts(false), QStringLiteral("EscapeCommFunction - CLRRTS"));
}

bool RingScoutPort::WriteBuffer(const QByteArray &bytes)
{
    int written = 0;
    bool complete = false;
    if (const int e = m_line->write(bytes, &written, &complete); e != 0)
        throw PortError::make(kErrWrite, static_cast<std::uint32_t>(e));
    if (!complete)
        return false; // on its way
    if (written != bytes.size())
        throw PortError::make(kErrShortWrite, 0, QString::number(bytes.size()), QString::number(written));
    return true;
}

QByteArray RingScoutPort::ReadBuffer(int count)
{
    QByteArray out;
    if (const int e = m_line->read(count, &out); e != 0)
        throw PortError::make(kErrRead, static_cast<std::uint32_t>(e));
    if (out.size() < count)
        throw PortError::make(kErrShortRead, 0, QString::number(count), QString::number(out.size()));
    return out;
}

bool RingScoutPort::HandleIncomingCall(bool ctsOn, QByteArray *packet)
{
    Trace(ctsOn ? QStringLiteral("***ＣＴＳオン***") : QStringLiteral("***ＣＴＳオフ***"));
    if (!ctsOn) {
        m_recordDue = false;
        return false;
    }
    std::lock_guard g(m_lock);
    if (!m_line)
        return false;
    if (InQueueCount() == 0) {
        m_line->waitInput(1, kFirstByteMs);
        if (InQueueCount() == 0) {
            // The record may still be on its way: the modem lines and the data reach the
            // program by different paths, and the driver may hand the bytes on late while the
            // machine is busy. Its first bytes start the intake while CTS stays on.
            m_recordDue = true;
            return false;
        }
    }
    return takeRecord(packet);
}

bool RingScoutPort::HandleLateRecord(QByteArray *packet)
{
    std::lock_guard g(m_lock);
    if (!m_line || !m_recordDue || InQueueCount() == 0)
        return false;
    if (!IsCTSOn()) {
        m_recordDue = false;
        return false;
    }
    return takeRecord(packet);
}

bool RingScoutPort::takeRecord(QByteArray *packet)
{
    m_recordDue = false;
    Trace(QStringLiteral("***電話着信***"));
    waitForInput(kRecordSize, kIntakeLimitMs);
    if (InQueueCount() == kRecordSize) {
        *packet = ReadBuffer(kRecordSize);
        SetRTS();
        sleepMs(10);
        ClrRTS();
        sleepMs(100);
        int written = 0;
        bool complete = false;
        m_line->write(QByteArray(1, kAck), &written, &complete); // not waited for
        sleepMs(100);
        SetRTS();
        return true;
    }
    sleepMs(100);
    CheckApiResult(m_line->purge(), QStringLiteral("PurgeComm"));
    throw PortError::make(kErrIntakeRecord);
}

void RingScoutPort::HandleCommEvents(std::uint32_t mask)
{
    // The line is used under the port lock only, also here: a command may be running.
    if (mask & kEvErr) {
        std::uint32_t flags = 0;
        {
            std::lock_guard g(m_lock);
            if (!m_line)
                return;
            int in = 0, out = 0;
            CheckApiResult(m_line->clearError(&flags, &in, &out), QStringLiteral("ClearCommError"));
        }
        DoCommError(flags);
        if (m_terminate)
            return; // a direct handler closed the port: the line is gone
    }
    if (mask & kEvCts) {
        bool cts = false;
        {
            std::lock_guard g(m_lock);
            if (!m_line)
                return;
            cts = IsCTSOn();
        }
        QByteArray packet;
        if (HandleIncomingCall(cts, &packet))
            DoPhoneDetect(packet);
    }
    if (mask & kEvRxChar) {
        QByteArray packet;
        if (HandleLateRecord(&packet))
            DoPhoneDetect(packet);
    }
}

void RingScoutPort::watchLoop()
{
    bool lostReported = false;
    while (!m_terminate) {
        try {
            std::uint32_t mask = 0;
            const int err = m_line->waitEvent(&mask, m_recordDue);
            if (m_terminate)
                break;
            if (err != 0) {
                if (!lostReported) {
                    lostReported = true;
                    LineLost(err);
                }
                // A wait that keeps failing (device gone) is retried at a calm pace.
                std::unique_lock g(m_throttleMutex);
                m_throttleCv.wait_for(
                    g, std::chrono::milliseconds(kFailedWaitPauseMs), [this] { return m_terminate.load(); });
                continue;
            }
            if (mask == 0)
                break;
            HandleCommEvents(mask);
        } catch (const PortError &e) {
            try {
                DoError(e.message());
            } catch (...) { }
        } catch (const std::exception &e) {
            try {
                DoError(QString::fromUtf8(e.what()));
            } catch (...) { }
        } catch (...) {
            try {
                DoError(QStringLiteral("不明なエラー"));
            } catch (...) { }
        }
    }
    m_threadRunning = false;
}

void RingScoutPort::LineLost(int sysError)
{
    // The wait on the line fails: the device is gone (a pulled cable, the adapter's end of the
    // pty closed) and no call can be seen any more; a device that comes back is a new one. The
    // opening thread closes the port before its OnError handler runs, so the host finds the
    // port closed and knows it is no longer waiting.
    const QString msg = PortError::make(kErrRead, static_cast<std::uint32_t>(sysError)).message();
    if (OnAsyncError) {
        try {
            OnAsyncError(msg);
        } catch (...) { }
    }
    const ErrorEvent h = OnError;
    if (m_asyncHandling) {
        if (h)
            h(msg);
        return;
    }
    post([this, h, msg] {
        ClosePort();
        if (h)
            h(msg);
    });
}

void RingScoutPort::post(std::function<void()> call)
{
    std::lock_guard g(m_windowMutex);
    QObject *w = m_window.data();
    if (!w)
        return; // no window yet (open's first trace) or already gone: dropped
    QMetaObject::invokeMethod(
        w,
        [call = std::move(call), deliver = m_deliver] {
            if (!deliver || !deliver->load())
                return; // the port was closed meanwhile
            try {
                call();
            } catch (...) {
                // A failing handler must not end the host.
            }
        },
        Qt::QueuedConnection);
}

void RingScoutPort::Trace(const QString &msg, std::uint32_t sysError)
{
    if (m_destroying)
        return;
    if (OnAsyncTrace) {
        try {
            OnAsyncTrace(msg, sysError);
        } catch (...) { }
    }
    if (const TraceEvent h = OnTrace) {
        if (m_asyncHandling)
            h(msg, sysError);
        else
            post([h, msg, sysError] { h(msg, sysError); });
    }
}

void RingScoutPort::DoPhoneDetect(const QByteArray &packet)
{
    if (const PhoneDetectEvent h = OnPhoneDetect) {
        if (m_asyncHandling)
            h(packet);
        else
            post([h, packet] { h(packet); });
    }
}

void RingScoutPort::DoCommError(std::uint32_t flags)
{
    if (OnAsyncCommError) {
        try {
            OnAsyncCommError(flags);
        } catch (...) { }
    }
    if (const CommErrorEvent h = OnCommError) {
        if (m_asyncHandling)
            h(flags);
        else
            post([h, flags] { h(flags); });
    }
}

void RingScoutPort::DoError(const QString &msg)
{
    if (OnAsyncError) {
        try {
            OnAsyncError(msg);
        } catch (...) { }
    }
    if (const ErrorEvent h = OnError) {
        if (m_asyncHandling)
            h(msg);
        else
            post([h, msg] { h(msg); });
    }
}

} // namespace tolva::ringscout
