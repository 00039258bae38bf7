#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tolva::ringscout::sim {

// A number-display adapter on a pseudo-terminal. The component opens <dir>/<name> (a link to
// the pty's slave) and reaches the modem lines through the side channel <dir>/<name>.lines
// (see PtyLine). The adapter answers memory reads ("\x02M<dd>\x03", 31-byte record) and writes
// ("\x02D<20 bytes>\x03", ACK), announces calls (CTS off, CTS on, then the record at 9600 baud)
// and records, with times of its own clock, every RTS and DTR change, every byte it receives and
// sends.
class SimulatedAdapter
{
public:
    using Clock = std::chrono::steady_clock;

    struct Event
    {
        enum Kind { Rts, Dtr, Cts, HostBytes, AdapterBytes, Connected, Disconnected };
        Kind kind;
        bool level = false;
        QByteArray bytes;
        Clock::time_point at;
    };

    SimulatedAdapter(const QString &dir, const QString &name = QStringLiteral("ttyCID"));
    ~SimulatedAdapter();
    SimulatedAdapter(const SimulatedAdapter &) = delete;
    SimulatedAdapter &operator=(const SimulatedAdapter &) = delete;

    bool start();
    void stop();

    QString devicePath() const { return m_linkPath; }
    QString sideChannelPath() const { return m_socketPath; }
    // The pty's controlling side, for reading back the line settings.
    int masterFd() const { return m_master; }

    // Behaviour.
    void setCts(bool on);
    void setAnswering(bool on); // answer commands at all
    void setWriteReply(char reply); // reply byte to a memory write (ACK by default)
    void setMemory(int addr, const QByteArray &record);
    QByteArray lastWrittenNumber() const;

    // Announces a call: CTS off, CTS on, then the record one byte per character time (9600 baud,
    // ten bits a character), its first byte firstByteAfter later than usual (a driver that hands
    // the bytes on late). Returns the time at which the last byte was handed to the line.
    Clock::time_point placeCall(
        const QByteArray &record, std::chrono::milliseconds firstByteAfter = std::chrono::milliseconds(0));
    static constexpr std::chrono::duration<double, std::micro> kCharTime {10 * 1e6 / 9600};
    void lineError(std::uint32_t flags);
    // Closes the side channel as a pulled cable would.
    void dropSideChannel();

    QList<Event> events() const;
    void clearEvents();
    bool waitFor(const std::function<bool(const QList<Event> &)> &pred, int timeoutMs) const;
    bool connected() const;
    bool rts() const;

    // A call record: month, day, weekday digit, hour, minute and the number field (20 bytes,
    // blank padded; a reason letter such as "P" goes in its first byte).
    static QByteArray record(
        int month, int day, int weekday, int hour, int minute, const QByteArray &numberField);

private:
    void run();
    void sendSide(const char *msg);
    void writeMaster(const QByteArray &bytes);
    void log(Event::Kind kind, bool level, const QByteArray &bytes = {});
    void handleHostBytes(const QByteArray &bytes);
    void handleSideMessage(const QByteArray &msg);

    QString m_dir, m_name, m_linkPath, m_socketPath;
    int m_master = -1;
    int m_slaveKeep = -1;
    int m_listen = -1;
    int m_conn = -1;
    int m_wake = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop {false};

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::mutex m_writeMutex;
    bool m_cts = true;
    bool m_rts = false;
    bool m_answering = true;
    char m_writeReply = 0x06;
    QMap<int, QByteArray> m_memory;
    QByteArray m_lastNumber;
    QByteArray m_frame;
    QList<Event> m_events;
};

} // namespace tolva::ringscout::sim
