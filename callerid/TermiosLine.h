#pragma once
#include "callerid/SerialLine.h"

#include <linux/serial.h>
#include <mutex>
#include <termios.h>

namespace tolva::ringscout {

// A serial device driven through raw termios. Output is paced on CTS in software unless the
// port is set to hardware flow (CRTSCTS): bytes leave only while CTS is on. The line events are
// read from the driver's modem and error counters (TIOCGICOUNT) and the CTS level, checked every
// 10 ms; a close interrupts the wait at once.
class TermiosLine : public SerialLine
{
public:
    TermiosLine(const QString &device, bool hardwareFlow);
    ~TermiosLine() override;

    int open() override;
    QList<QPair<QString, int>> setupErrors() const override { return m_setupErrors; }
    int close() override;
    bool isOpen() const override { return m_fd >= 0; }
    int purge() override;
    int setRts(bool on) override;
    int ctsState(bool *on) override;
    int clearError(std::uint32_t *flags, int *inQueue, int *outQueue) override;
    int write(const QByteArray &bytes, int *written, bool *complete) override;
    int read(int count, QByteArray *out) override;
    int waitEvent(std::uint32_t *mask) override;
    int cancelWait() override;

    // Line events between two readings of the driver's counters and the CTS level; the error
    // counters that moved are added to *errorFlags.
    static std::uint32_t lineEvents(const serial_icounter_struct &before,
                                    const serial_icounter_struct &now, bool ctsBefore, bool ctsNow,
                                    std::uint32_t *errorFlags);

    int fd() const { return m_fd; }
    QString device() const { return m_device; }
    // The settings last handed to tcsetattr. A pty keeps the speed but forces CS8 without
    // parity whatever it is given, so only a real port reads back all of them.
    termios requestedSettings() const { return m_requested; }

protected:
    // Hooks for a line whose modem lines travel another way (PtyLine).
    virtual int openModemLines();
    virtual void closeModemLines() {}
    virtual int raiseControlLines();
    // Error flags the driver reported since the last clearError.
    virtual std::uint32_t takeErrorFlags();
    int pumpOutput();
    int kernelOutQueue() const;

    QString m_device;
    bool m_hardwareFlow;
    int m_fd = -1;
    int m_eventFd = -1; // cancels (and wakes) waitEvent
    QList<QPair<QString, int>> m_setupErrors;

private:
    int pollCounters(std::uint32_t *mask);

    std::mutex m_txMutex;
    QByteArray m_tx; // bytes held back while CTS is off
    std::mutex m_errMutex;
    std::uint32_t m_errFlags = 0;
    bool m_haveCounters = false;
    serial_icounter_struct m_lastCounters{};
    bool m_lastCts = false;
    termios m_requested{};
};

} // namespace tolva::ringscout
