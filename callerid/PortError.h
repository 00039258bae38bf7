#pragma once
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace tolva::ringscout {

// Error codes of the port driver, grouped by high byte
// (1 port state, 2 raw transfer, 3 memory read, 4 memory write, 5 call intake, 9 line state).
enum PortErrorCode : std::uint32_t {
    kErrOpen = 0x101,
    kErrPortNameWhileOpen = 0x110,
    kErrNotOpen = 0x120,
    kErrShortWrite = 0x201,
    kErrWrite = 0x202,
    kErrShortRead = 0x211,
    kErrRead = 0x212,
    kErrReadSendTimeout = 0x301,
    kErrReadReply = 0x302,
    kErrWriteSendTimeout = 0x401,
    kErrWriteReply = 0x402,
    kErrWriteNotAck = 0x403,
    kErrIntakeRecord = 0x501,
    kErrCtsOff = 0x901,
};

// The one failure type of the port: a code, its Japanese text and the system error number
// (errno, 0 when the failure is not a system call's).
class PortError : public std::runtime_error
{
public:
    PortError(std::uint32_t code, const QString &message, std::uint32_t sysError = 0);
    std::uint32_t errorCode() const { return m_code; }
    std::uint32_t sysErrorCode() const { return m_sysError; }
    QString message() const { return m_message; }

    // Builds the error with the standard text of its code; the arguments fill its placeholders.
    static PortError make(
        std::uint32_t code, std::uint32_t sysError = 0, const QString &arg1 = {}, const QString &arg2 = {});
    static QString textOf(std::uint32_t code);

private:
    std::uint32_t m_code;
    std::uint32_t m_sysError;
    QString m_message;
};

} // namespace tolva::ringscout
