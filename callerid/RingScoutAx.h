#pragma once
#include "callerid/ComBase.h"
#include "callerid/PortSearch.h"
#include "callerid/RingScoutPort.h"

#include <memory>

namespace tolva::ringscout {

// The adapter object: wraps one port, reports failures through its results and LastError with a
// log line each, and relays call records, line errors and watch-thread failures to its one sink
// on the thread that opened the port.
class RingScoutAx : public RefCounted<::ringscout::IRingScoutAx>
{
public:
    explicit RingScoutAx(PortEnvironment env = PortEnvironment::system());
    ~RingScoutAx() override;

    ::ringscout::HResult queryInterface(const char *iid, void **out) override
    {
        return queryFor(::ringscout::kIID_IRingScoutAx, iid, out);
    }
    bool Active() override;
    void setActive(bool value) override;
    QString PortName() override;
    void setPortName(const QString &value) override;
    bool Open() override;
    void Close() override;
    bool ReadMemory(std::int16_t Addr, ::ringscout::IPhoneNumber **PhoneNumber) override;
    bool WriteMemory(const QString &Number) override;
    std::int32_t LastError() override { return m_lastError; }
    bool FindPort() override;
    ::ringscout::HResult ReadMemory2(
        std::int16_t Addr, ::ringscout::IPhoneNumber **Result, ::ringscout::ErrorInfo *info) override;
    ::ringscout::HResult Advise(::ringscout::IRingScoutAxEvents *sink, std::uint32_t *cookie) override;
    ::ringscout::HResult Unadvise(std::uint32_t cookie) override;

    RingScoutPort &port() { return *m_port; }

private:
    // Shared by ReadMemory and ReadMemory2; the failure text goes to *failure.
    ::ringscout::IPhoneNumber *readMemory(std::int16_t addr, QString *failure);

    PortEnvironment m_env;
    std::unique_ptr<RingScoutPort> m_port;
    std::int32_t m_lastError = 0;
    ::ringscout::IRingScoutAxEvents *m_sink = nullptr;
};

} // namespace tolva::ringscout
