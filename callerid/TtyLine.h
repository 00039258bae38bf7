#pragma once
#include "callerid/SerialLine.h"

#include <mutex>
#include <termios.h>

namespace tolva::ringscout {

// The data path shared by the terminal-device lines: the device opened exclusively in raw
// termios, output paced on CTS in software unless the port is set to hardware flow (CRTSCTS),
// input gathered as it arrives. How the modem lines and line events are reached is left to the
// two lines built on it: a real port (TermiosLine) and a pseudo-terminal (PtyLine).
class TtyLine : public SerialLine
{
public:
    ~TtyLine() override;

    int open() override;
    QList<QPair<QString, int>> setupErrors() const override { return m_setupErrors; }
    int close() override;
    bool isOpen() const override { return m_fd >= 0; }
    int purge() override;
    int clearError(std::uint32_t *flags, int *inQueue, int *outQueue) override;
    int write(const QByteArray &bytes, int *written, bool *complete) override;
    int read(int count, QByteArray *out) override;
    int waitInput(int count, int timeoutMs) override;
    int cancelWait() override;

    int fd() const { return m_fd; }
    QString device() const { return m_device; }
    // The settings last handed to tcsetattr. A pty keeps the speed but forces CS8 without
    // parity whatever it is given, so only a real port reads back all of them.
    termios requestedSettings() const { return m_requested; }

protected:
    TtyLine(const QString &device, bool hardwareFlow);

    // How the modem lines are reached, once the device is open and set up.
    virtual int openModemLines() = 0;
    virtual void closeModemLines() = 0;
    virtual int raiseControlLines() = 0;
    // Error flags the driver reported since the last clearError.
    virtual std::uint32_t takeErrorFlags() = 0;

    QString m_device;
    bool m_hardwareFlow;
    int m_fd = -1;
    int m_eventFd = -1; // cancels (and wakes) waitEvent
    QList<QPair<QString, int>> m_setupErrors;

private:
    void releaseDevice();
    int pumpOutput();
    int kernelOutQueue() const;
    // Moves what the driver holds for reading into m_rx.
    int gatherInput();

    std::mutex m_txMutex;
    QByteArray m_tx; // bytes held back while CTS is off
    QByteArray m_rx; // bytes taken from the driver, not yet read by the port
    termios m_requested {};
};

} // namespace tolva::ringscout
