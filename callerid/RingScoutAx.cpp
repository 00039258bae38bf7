/*
 * Implements the adapter object on top of one RingScoutPort. The constructor wires the port's
 * callbacks: the delivered ones forward to the single advised sink, and the watch-thread ones only
 * write log lines. Each public method clears LastError, runs one port operation, and turns a
 * thrown PortError or std::exception into a LastError code plus a log line. Callers get false or
 * an HResult instead of an exception. ReadMemory and ReadMemory2 share readMemory and differ only
 * in how they return the record and the failure text.
 */
#include "callerid/RingScoutAx.h"

#include "callerid/CallRecord.h"
#include "callerid/FileLogger.h"
#include "callerid/PhoneNumber.h"

namespace tolva::ringscout {

using namespace ::ringscout;

namespace {
// Joins the head, the port error's message, its code in uppercase hex after "$", and its system
// error code in decimal.
QString portErrorLine(const QString &head, const PortError &e)
{
    return QStringLiteral("%1%2 (ErrorCode=$%3 Win32ErrCode=%4)")
        .arg(head, e.message(), QString::number(e.errorCode(), 16).toUpper())
        .arg(e.sysErrorCode());
}
} // namespace

RingScoutAx::RingScoutAx(PortEnvironment env) : m_env(std::move(env))
{
    ObjLog(this, QStringLiteral("IRingScoutAx オブジェクト生成"), kLogTrace);
    m_port = std::make_unique<RingScoutPort>(m_env.lineFactory);
    // With async handling off, the port posts events to an object created on the thread that opens
    // it, so the handlers below run on that thread's event loop.
    m_port->setAsyncHandling(false);
    // When no sink is advised, the record is logged and then dropped.
    m_port->OnPhoneDetect = [this](const QByteArray &packet) {
        ObjLog(this,
            QStringLiteral("OnPhoneDetect: \"%1\"")
                .arg(QString::fromLocal8Bit(CallRecord::numberField(packet))),
            kLogTrace);
        if (IRingScoutAxEvents *sink = m_sink) {
            // The record starts with one reference owned here and is released after the sink
            // returns, also when the sink throws. A sink that keeps it must addRef.
            PhoneNumber *pn = PhoneNumber::CreateFromPacket(packet);
            try {
                sink->OnPhoneDetect(pn);
            } catch (...) {
                pn->release();
                throw;
            }
            pn->release();
        }
    };
    m_port->OnCommError = [this](std::uint32_t flags) {
        if (IRingScoutAxEvents *sink = m_sink)
            sink->OnCommError(static_cast<std::int32_t>(flags));
    };
    m_port->OnError = [this](const QString &msg) {
        if (IRingScoutAxEvents *sink = m_sink)
            sink->OnError(msg);
    };
    // These handlers run on the watch thread as events happen and only log; they never reach the
    // sink.
    m_port->OnAsyncCommError = [this](std::uint32_t flags) {
        ObjLog(this,
            QStringLiteral("OnAsyncCommError: 通信回線エラー (0x%1)")
                .arg(QString::number(flags, 16).toUpper()),
            kLogError);
    };
    m_port->OnAsyncError
        = [this](const QString &msg) { ObjLog(this, QStringLiteral("OnAsyncError: ") + msg, kLogError); };
    // A non-zero code marks a failed system call, so it is logged as an error; otherwise as a
    // trace.
    m_port->OnAsyncTrace = [this](const QString &msg, std::uint32_t code) {
        if (code != 0)
            ObjLog(this, QStringLiteral("%1 (Win32ErrCode=%2)").arg(msg).arg(code), kLogError);
        else
            ObjLog(this, msg, kLogTrace);
    };
}

RingScoutAx::~RingScoutAx()
{
    ObjLog(this, QStringLiteral("IRingScoutAx オブジェクト廃棄"), kLogTrace);
    // The port's destructor closes the port, joins the watch thread and stops pending deliveries,
    // so no callback capturing this runs afterwards.
    m_port.reset();
}

bool RingScoutAx::Active()
{
    return m_port->Active();
}

void RingScoutAx::setActive(bool value)
{
    // Asking for the current state again does nothing and leaves LastError as it was.
    if (value == m_port->Active())
        return;
    if (value)
        Open();
    else
        Close();
}

QString RingScoutAx::PortName()
{
    return m_port->PortName();
}

void RingScoutAx::setPortName(const QString &value)
{
    m_lastError = leNone;
    try {
        // The port throws only when the name changes while it is open, which maps to lePortBusy.
        m_port->setPortName(value);
    } catch (const PortError &e) {
        m_lastError = lePortBusy;
        ObjLog(this, QStringLiteral("IRingScoutAx.Port 設定エラー: ") + e.message(), kLogError);
    }
}

bool RingScoutAx::Open()
{
    m_lastError = leNone;
    try {
        // Opening a port that is already open returns at once, so this also reports success.
        m_port->OpenPort();
        return true;
    } catch (const PortError &e) {
        m_lastError = leOpenFailed;
        ObjLog(this, QStringLiteral("IRingScoutAx.Open エラー: ") + e.message(), kLogError);
    } catch (const std::exception &e) {
        m_lastError = leOpenFailed;
        ObjLog(this, QStringLiteral("IRingScoutAx.Open エラー: ") + QString::fromUtf8(e.what()), kLogError);
    }
    return false;
}

void RingScoutAx::Close()
{
    m_lastError = leNone;
    try {
        m_port->ClosePort();
    } catch (const std::exception &e) {
        m_lastError = leOther;
        ObjLog(this, QStringLiteral("IRingScoutAx.Close エラー: ") + QString::fromUtf8(e.what()), kLogError);
    }
}

IPhoneNumber *RingScoutAx::readMemory(std::int16_t addr, QString *failure)
{
    m_lastError = leNone;
    try {
        // Only the low byte of Addr counts, and the frame carries its last two decimal digits: 123
        // sends '2','3', and -1 becomes 255 and sends '5','5'.
        const QByteArray packet = m_port->ReadAdapterMemory(static_cast<std::uint8_t>(addr & 0xFF));
        return PhoneNumber::CreateFromPacket(packet);
    } catch (const PortError &e) {
        ObjLog(this, portErrorLine(QStringLiteral("RingScoutAx.ReadMemory エラー: "), e), kLogError);
        m_lastError = e.errorCode() == kErrNotOpen ? leNotOpen
            : e.errorCode() == kErrCtsOff          ? leCtsOff
                                                   : leReadFailed;
        *failure = e.message();
    } catch (const std::exception &e) {
        *failure = QString::fromUtf8(e.what());
        ObjLog(this, QStringLiteral("RingScoutAx.ReadMemory エラー: ") + *failure, kLogError);
        m_lastError = leOther;
    }
    return nullptr;
}

bool RingScoutAx::ReadMemory(std::int16_t Addr, IPhoneNumber **PhoneNumber)
{
    // A null out pointer is allowed: the record is read and then released at once.
    if (PhoneNumber)
        *PhoneNumber = nullptr;
    QString failure;
    IPhoneNumber *pn = readMemory(Addr, &failure);
    if (!pn)
        return false;
    if (PhoneNumber)
        *PhoneNumber = pn;
    else
        pn->release();
    return true;
}

HResult RingScoutAx::ReadMemory2(std::int16_t Addr, IPhoneNumber **Result, ErrorInfo *info)
{
    // ReadMemory2 needs somewhere to put the result, but info may be null.
    if (!Result)
        return kEPointer;
    *Result = nullptr;
    QString failure;
    IPhoneNumber *pn = readMemory(Addr, &failure);
    if (pn) {
        *Result = pn;
        return kSOk;
    }
    if (info) {
        info->description = failure;
        info->source = QStringLiteral("RingScoutLib.RingScoutAx");
        info->interfaceId = QString::fromLatin1(kIID_IRingScoutAx);
    }
    return kEUnexpected;
}

bool RingScoutAx::WriteMemory(const QString &Number)
{
    m_lastError = leNone;
    try {
        m_port->WriteAdapterMemory(Number);
        return true;
    } catch (const PortError &e) {
        ObjLog(this, portErrorLine(QStringLiteral("RingScoutAx.WriteMemory エラー: "), e), kLogError);
        m_lastError = e.errorCode() == kErrNotOpen ? leNotOpen
            : e.errorCode() == kErrCtsOff          ? leCtsOff
                                                   : leWriteFailed;
    } catch (const std::exception &e) {
        ObjLog(this, QStringLiteral("RingScoutAx.WriteMemory エラー: ") + QString::fromUtf8(e.what()),
            kLogError);
        m_lastError = leOther;
    }
    return false;
}

bool RingScoutAx::FindPort()
{
    m_lastError = leNone;
    // Refused while open, because setting the found name on an open port would throw.
    if (m_port->Active()) {
        m_lastError = lePortBusy;
        ObjLog(this, QStringLiteral("IRingScoutAx.FindPort エラー: オープン中のため実行できません。"),
            kLogError);
        return false;
    }
    try {
        QStringList found;
        FindAdapterPorts(found, m_env);
        if (found.isEmpty()) {
            ObjLog(this, QStringLiteral("リンガ１の接続先ポートは見つかりませんでした。"), kLogTrace);
            m_lastError = leNoAdapter;
            return false;
        }
        // Takes the first port in the search result.
        m_port->setPortName(found.first());
        ObjLog(this,
            QStringLiteral("リンガ１は ") + found.first() + QStringLiteral(" ポートに接続されていました。"),
            kLogTrace);
        return true;
    } catch (const std::exception &e) {
        ObjLog(
            this, QStringLiteral("RingScoutAx.FindPort エラー: ") + QString::fromUtf8(e.what()), kLogError);
        m_lastError = leOther;
        return false;
    }
}

HResult RingScoutAx::Advise(IRingScoutAxEvents *sink, std::uint32_t *cookie)
{
    if (!sink)
        return kEPointer;
    // Only one sink is allowed, so its cookie is always 1.
    if (m_sink)
        return kConnectAdviseLimit;
    m_sink = sink;
    if (cookie)
        *cookie = 1;
    return kSOk;
}

HResult RingScoutAx::Unadvise(std::uint32_t cookie)
{
    // Fails when no sink is advised or the cookie is not the 1 handed out by Advise.
    if (!m_sink || cookie != 1)
        return kConnectNoConnection;
    m_sink = nullptr;
    return kSOk;
}

} // namespace tolva::ringscout
