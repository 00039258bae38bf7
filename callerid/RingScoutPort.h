#pragma once
#include "callerid/PortError.h"
#include "callerid/SerialLine.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QObject;

namespace tolva::ringscout {

inline constexpr int kRecordSize = 31;
inline constexpr char kStx = 0x02;
inline constexpr char kEtx = 0x03;
inline constexpr char kAck = 0x06;

// One serial port with the number-display adapter on it: opens and sets up the line, runs a
// watch thread that takes call records off the line and acknowledges them, performs the
// adapter's framed commands, and reports through its events. Failures of operations are thrown
// as PortError; failed set-up and status calls only become traces.
class RingScoutPort
{
public:
    using LineFactory = std::function<std::unique_ptr<SerialLine>(const QString &portName)>;
    using PhoneDetectEvent = std::function<void(const QByteArray &packet)>;
    using CommErrorEvent = std::function<void(std::uint32_t flags)>;
    using ErrorEvent = std::function<void(const QString &msg)>;
    using TraceEvent = std::function<void(const QString &msg, std::uint32_t sysError)>;

    // Without a factory the line comes from the port settings (COM name mapping).
    explicit RingScoutPort(LineFactory factory = {});
    ~RingScoutPort();
    RingScoutPort(const RingScoutPort &) = delete;
    RingScoutPort &operator=(const RingScoutPort &) = delete;

    bool Active() const { return m_active; }
    void setActive(bool value);
    QString PortName() const { return m_portName; }
    void setPortName(const QString &name);
    bool AsyncHandling() const { return m_asyncHandling.load(); }
    void setAsyncHandling(bool value) { m_asyncHandling = value; }

    void OpenPort();
    void ClosePort();
    QByteArray ReadAdapterMemory(std::uint8_t addr);
    void WriteAdapterMemory(const QString &number);

    // Frames of the two commands.
    static QByteArray memoryReadFrame(std::uint8_t addr);
    static QByteArray memoryWriteFrame(const QString &number);

    // Delivered on the thread that opened the port (unless AsyncHandling).
    PhoneDetectEvent OnPhoneDetect;
    CommErrorEvent OnCommError;
    ErrorEvent OnError;
    TraceEvent OnTrace;
    // Always on the raising thread.
    CommErrorEvent OnAsyncCommError;
    ErrorEvent OnAsyncError;
    TraceEvent OnAsyncTrace;

    bool watchThreadRunning() const { return m_threadRunning.load(); }

private:
    QByteArray exchange(const QByteArray &frame, int replySize, std::uint32_t sendTimeoutCode,
        std::uint32_t replyCode, const QString &traceText);
    void CheckOpened() const;
    void CheckApiResult(int sysError, const QString &name);
    int InQueueCount();
    int OutQueueCount();
    bool IsCTSOn();
    // Waits while fewer than count bytes are queued and less than limitMs has passed, waking as
    // bytes arrive.
    void waitForInput(int count, int limitMs);
    void SetRTS();
    void ClrRTS();
    bool WriteBuffer(const QByteArray &bytes);
    QByteArray ReadBuffer(int count);
    bool HandleIncomingCall(bool ctsOn, QByteArray *packet);
    // A record announced by a CTS rise whose first bytes came later; called on input.
    bool HandleLateRecord(QByteArray *packet);
    // Takes the record off the line and acknowledges it; the caller holds the port lock.
    bool takeRecord(QByteArray *packet);
    void HandleCommEvents(std::uint32_t mask);
    void watchLoop();

    void Trace(const QString &msg, std::uint32_t sysError = 0);
    void DoPhoneDetect(const QByteArray &packet);
    void DoCommError(std::uint32_t flags);
    void DoError(const QString &msg);
    void LineLost(int sysError);
    void post(std::function<void()> call);

    LineFactory m_factory;
    std::unique_ptr<SerialLine> m_line;
    QString m_portName = QStringLiteral("COM1");
    std::atomic<bool> m_asyncHandling {false};
    std::atomic<bool> m_active {false};
    std::atomic<bool> m_destroying {false};
    std::mutex m_lock; // one exchange on the line at a time
    std::thread m_thread;
    std::atomic<bool> m_terminate {false};
    std::atomic<bool> m_threadRunning {false};
    // CTS rose and no byte followed yet: the watch thread also wakes on input.
    std::atomic<bool> m_recordDue {false};
    std::mutex m_throttleMutex;
    std::condition_variable m_throttleCv;
    // Guards m_window and m_deliver: traces of commands on other threads post while a close
    // takes them down.
    std::mutex m_windowMutex;
    QPointer<QObject> m_window; // receives posted events on the opening thread
    // Cleared by close: events still queued for the opening thread are dropped.
    std::shared_ptr<std::atomic<bool>> m_deliver;
};

} // namespace tolva::ringscout
