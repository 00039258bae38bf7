#pragma once
#include "callerid/TtyLine.h"

#include <mutex>

namespace tolva::ringscout {

// A pseudo-terminal line: the data path is the termios device path of a real port, but a pty
// has no modem lines (the ioctls give ENOTTY), so CTS, RTS, DTR and line errors travel over a
// side channel, a Unix seqpacket socket served by the simulated adapter.
//
// Side-channel messages, one per packet:
//   adapter -> line: "C1" / "C0" CTS on / off; "E<hex>" line error flags.
//   line -> adapter: "R1" / "R0" RTS raised / dropped; "D1" / "D0" DTR.
class PtyLine final : public TtyLine
{
public:
    PtyLine(const QString &device, const QString &sideChannel, bool hardwareFlow = false);
    ~PtyLine() override;

    int setRts(bool on) override;
    int ctsState(bool *on) override;
    int waitEvent(std::uint32_t *mask, bool input) override;
    int cancelWait() override;

protected:
    int openModemLines() override;
    void closeModemLines() override;
    int raiseControlLines() override;
    std::uint32_t takeErrorFlags() override;

private:
    int sendMessage(const char *msg);
    // Reads every pending side-channel message; caller holds m_mutex.
    int drainLocked();

    QString m_sideChannel;
    int m_sock = -1;
    std::mutex m_mutex;
    bool m_cts = false;
    bool m_hungUp = false;
    bool m_cancelled = false;
    std::uint32_t m_pendingMask = 0;
    std::uint32_t m_errFlags = 0;
};

} // namespace tolva::ringscout
