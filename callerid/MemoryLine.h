#pragma once
#include "callerid/SerialLine.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace tolva::ringscout {

// An in-memory line with a scripted adapter: what the port sends is recorded, the script answers
// frames, and a test drives CTS, line errors and call records by hand. The state is shared, so a
// test keeps its handle after the port owns the line.
class MemoryLine : public SerialLine
{
public:
    using Clock = std::chrono::steady_clock;

    struct Step
    {
        enum Kind { Rts, Write, Purge, Read };
        Kind kind;
        bool level = false;
        QByteArray bytes;
        Clock::time_point at;
    };

    struct State
    {
        mutable std::mutex mutex;
        std::condition_variable cv;
        // script
        int openError = 0; // errno of a failing open
        bool cts = true;
        bool ctsOffWhenRtsDrops = false; // the adapter drops CTS at the RTS pulse (send stalls)
        int writeError = 0; // errno of a failing write
        int shortWriteBy = 0; // a completed write comes back short by this many bytes
        int readError = 0; // errno of a failing read
        int shortReadBy = 0; // a read comes back short by this many bytes
        int closeDelayMs = 0; // a close that takes this long (a slow driver)
        std::function<QByteArray(const QByteArray &frame)> answer; // reply to a complete frame
        // observed
        bool open = false;
        bool rts = false;
        QByteArray rx; // bytes waiting for the port
        QByteArray tx; // bytes held back while CTS is off
        QByteArray sent; // every byte that left the port
        QByteArray frame; // frame being collected for the script
        QList<Step> steps;
        std::uint32_t pendingMask = 0;
        std::uint32_t errFlags = 0;
        bool cancelled = false;
        int waitFailures = 0; // waitEvent fails with EIO this many more times
        int waits = 0; // calls of waitEvent
        bool closing = false; // a close has begun and not ended
        int closesBegun = 0; // closes begun, ended or not

        // Test side: the adapter raises CTS with a call record already queued.
        void placeCall(const QByteArray &record);
        // Bytes reaching the receive queue, with no line event.
        void arrive(const QByteArray &bytes);
        void setCts(bool on);
        void lineError(std::uint32_t flags);
        QByteArray sentBytes() const;
        QList<Step> stepsCopy() const;
    };

    explicit MemoryLine(std::shared_ptr<State> state) : m_state(std::move(state)) { }

    int open() override;
    int close() override;
    bool isOpen() const override;
    int purge() override;
    int setRts(bool on) override;
    int ctsState(bool *on) override;
    int clearError(std::uint32_t *flags, int *inQueue, int *outQueue) override;
    int write(const QByteArray &bytes, int *written, bool *complete) override;
    int read(int count, QByteArray *out) override;
    int waitInput(int count, int timeoutMs) override;
    int waitEvent(std::uint32_t *mask, bool input) override;
    int cancelWait() override;

    // A reply table as a script: frame -> reply.
    static std::function<QByteArray(const QByteArray &)> replies(QList<QPair<QByteArray, QByteArray>> table);

private:
    static void flushLocked(State &s);
    std::shared_ptr<State> m_state;
};

} // namespace tolva::ringscout
