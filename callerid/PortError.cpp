/*
 * Maps each port error code to its standard text and builds errors from it: make fills the
 * placeholders, and the constructor keeps code, text and system error and passes the text on as
 * what().
 */
#include "callerid/PortError.h"

namespace tolva::ringscout {

PortError::PortError(std::uint32_t code, const QString &message, std::uint32_t sysError)
    : std::runtime_error(message.toStdString()), m_code(code), m_sysError(sysError), m_message(message)
{ }

QString PortError::textOf(std::uint32_t code)
{
    // Several codes share one text, so only errorCode tells them apart.
    switch (code) {
    case kErrOpen:
        return QStringLiteral("%1ポートをオープンできません。");
    case kErrPortNameWhileOpen:
        return QStringLiteral("回線をクローズしてから設定して下さい。");
    case kErrNotOpen:
        return QStringLiteral("ポートはオープンしていません。");
    case kErrShortWrite:
        return QStringLiteral("書き込み不足です。（要求=%1 実際=%2）");
    case kErrWrite:
        return QStringLiteral("書き込みできません。");
    case kErrShortRead:
        return QStringLiteral("読み込み不足です。（要求=%1 実際=%2）");
    case kErrRead:
        return QStringLiteral("読み込みできません。");
    case kErrReadSendTimeout:
    case kErrWriteSendTimeout:
        return QStringLiteral("パケット送信タイムアウト");
    case kErrReadReply:
    case kErrWriteReply:
    case kErrIntakeRecord:
        return QStringLiteral("パケット受信タイムアウトまたはデータ異常です。");
    case kErrWriteNotAck:
        return QStringLiteral("ACK 以外を受信しました。");
    case kErrCtsOff:
        return QStringLiteral("CTS がオフ状態のため通信できません。");
    // An unknown code yields empty text, so the error carries only its code.
    default:
        return {};
    }
}

PortError PortError::make(
    std::uint32_t code, std::uint32_t sysError, const QString &arg1, const QString &arg2)
{
    QString text = textOf(code);
    // %2 is checked first: kErrShortWrite with arg1 "10" and arg2 "7" fills %1 with 10 and %2 with
    // 7, while a text holding only %1, such as kErrOpen's, takes arg1 alone.
    if (text.contains(QLatin1String("%2")))
        text = text.arg(arg1, arg2);
    else if (text.contains(QLatin1String("%1")))
        text = text.arg(arg1);
    return PortError(code, text, sysError);
}

} // namespace tolva::ringscout
