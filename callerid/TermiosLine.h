#pragma once
#include "callerid/TtyLine.h"

#include <linux/serial.h>
#include <mutex>

namespace tolva::ringscout {

// A real serial port. The modem lines are set and read by ioctl; the line events come from the
// driver's modem and error counters (TIOCGICOUNT) and the CTS level, read every 2 ms, since
// neither the level nor the error counters can be waited for in a way a close can interrupt
// (TIOCMIWAIT ends only at a modem change or a signal); a close interrupts the wait at once.
class TermiosLine final : public TtyLine
{
public:
    TermiosLine(const QString &device, bool hardwareFlow);
    ~TermiosLine() override;

    int setRts(bool on) override;
    int ctsState(bool *on) override;
    int waitEvent(std::uint32_t *mask, bool input) override;

    // Line events between two readings of the driver's counters and the CTS level; the error
    // counters that moved are added to *errorFlags.
    static std::uint32_t lineEvents(const serial_icounter_struct &before, const serial_icounter_struct &now,
        bool ctsBefore, bool ctsNow, std::uint32_t *errorFlags);

    // How often waitEvent reads the counters and the CTS level.
    static constexpr int kEventPollMs = 2;

protected:
    int openModemLines() override;
    void closeModemLines() override { }
    int raiseControlLines() override;
    std::uint32_t takeErrorFlags() override;

private:
    int pollCounters(std::uint32_t *mask);

    // Shared between the watch thread (which reads the counters) and the port's lock holder.
    std::mutex m_errMutex;
    std::uint32_t m_errFlags = 0;
    // Watch thread only (set up by open before the thread starts).
    bool m_haveCounters = false;
    serial_icounter_struct m_lastCounters {};
    bool m_lastCts = false;
};

} // namespace tolva::ringscout
