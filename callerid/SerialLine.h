#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>

namespace tolva::ringscout {

// Line events the watch thread waits for (values as the driver's event mask).
inline constexpr std::uint32_t kEvRxChar = 0x01;
inline constexpr std::uint32_t kEvCts = 0x08;
inline constexpr std::uint32_t kEvErr = 0x80;

// Line error flags reported with a line error.
inline constexpr std::uint32_t kCeRxOver = 0x0001;
inline constexpr std::uint32_t kCeOverrun = 0x0002;
inline constexpr std::uint32_t kCeRxParity = 0x0004;
inline constexpr std::uint32_t kCeFrame = 0x0008;
inline constexpr std::uint32_t kCeBreak = 0x0010;

// One serial line as the port driver sees it. Every call returns 0 or the system error number
// (errno), so the driver can turn failures into its own traces and codes.
//
// Threads: waitEvent runs on the watch thread only, and cancelWait may be called from any thread
// at any time while the line is open. Every other call is made by the thread that holds the
// port's lock (the watch thread too takes it for clearError and ctsState), so an implementation
// needs no locking of its own for them beyond what it shares with waitEvent.
class SerialLine
{
public:
    virtual ~SerialLine() = default;

    // Opens the device exclusively, applies the adapter's line settings and raises DTR and RTS.
    // A failing open returns its errno and leaves the line closed; a failing set-up step after a
    // successful open is reported through setupErrors() and does not fail the open.
    virtual int open() = 0;
    // Set-up steps of the last open that failed, as (step name, errno).
    virtual QList<QPair<QString, int>> setupErrors() const { return {}; }
    virtual int close() = 0;
    virtual bool isOpen() const = 0;

    // Drops whatever is queued in both directions (also bytes held back by the CTS flow).
    virtual int purge() = 0;
    virtual int setRts(bool on) = 0;
    virtual int ctsState(bool *on) = 0;
    // Accumulated line error flags since the last call (cleared), and the queue counts.
    virtual int clearError(std::uint32_t *flags, int *inQueue, int *outQueue) = 0;

    // Queues bytes for sending. *complete is true when every byte has left the line already;
    // otherwise the rest is on its way and outQueue drains as it leaves.
    virtual int write(const QByteArray &bytes, int *written, bool *complete) = 0;
    // Reads up to count bytes that are already queued; never blocks.
    virtual int read(int count, QByteArray *out) = 0;
    // Blocks until at least count bytes are queued for reading or timeoutMs has passed, whichever
    // comes first, waking as bytes arrive; takes nothing off the queue.
    virtual int waitInput(int count, int timeoutMs) = 0;

    // Blocks until a line event (mask of kEvCts/kEvErr) or until cancelWait (mask 0). With
    // input, bytes that have arrived and are not yet gathered also end the wait (kEvRxChar).
    virtual int waitEvent(std::uint32_t *mask, bool input) = 0;
    // Makes a running or the next waitEvent return with an empty mask.
    virtual int cancelWait() = 0;
};

} // namespace tolva::ringscout
