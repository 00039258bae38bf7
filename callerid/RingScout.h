#pragma once
// Public interface of the caller-ID component libringscout.so.
//
// The host includes this header and loads the library at run time with QLibrary; nothing here
// needs linking. Objects are reference counted: every object handed out carries one reference
// for the receiver, who calls release() when done. All members run on the host's thread; the
// events of RingScoutAx reach the sink on the thread that called Open, through its event loop.
#include <QCoreApplication>
#include <QLibrary>
#include <QString>
#include <cstdint>

#define RINGSCOUT_API extern "C" __attribute__((visibility("default")))

namespace ringscout {

using HResult = std::int32_t;
inline constexpr HResult kSOk = 0;
inline constexpr HResult kSFalse = 1;
inline constexpr HResult kEUnexpected = static_cast<HResult>(0x8000FFFF);
inline constexpr HResult kENoInterface = static_cast<HResult>(0x80004002);
inline constexpr HResult kEPointer = static_cast<HResult>(0x80004003);
inline constexpr HResult kEFail = static_cast<HResult>(0x80004005);
inline constexpr HResult kClassNotAvailable = static_cast<HResult>(0x80040111);
inline constexpr HResult kConnectNoConnection = static_cast<HResult>(0x80040200);
inline constexpr HResult kConnectAdviseLimit = static_cast<HResult>(0x80040201);

// Identities of the type library "RingScoutLib" 1.0 and its items; fixed once, shared with hosts.
inline constexpr char kLibId[] = "{6B1E3A52-9C4D-4F1A-8E27-5D3C9B0A7E11}";
inline constexpr char kIID_IUnknown[] = "{00000000-0000-0000-C000-000000000046}";
inline constexpr char kIID_IClassFactory[] = "{00000001-0000-0000-C000-000000000046}";
inline constexpr char kIID_IRingScoutAx[] = "{6B1E3A52-9C4D-4F1A-8E27-5D3C9B0A7E12}";
inline constexpr char kIID_IRingScoutAxEvents[] = "{6B1E3A52-9C4D-4F1A-8E27-5D3C9B0A7E13}";
inline constexpr char kCLSID_RingScoutAx[] = "{6B1E3A52-9C4D-4F1A-8E27-5D3C9B0A7E14}";
inline constexpr char kIID_IPhoneNumber[] = "{6B1E3A52-9C4D-4F1A-8E27-5D3C9B0A7E15}";
inline constexpr char kCLSID_PhoneNumber[] = "{6B1E3A52-9C4D-4F1A-8E27-5D3C9B0A7E16}";
inline constexpr char kIID_ILoggingController[] = "{6B1E3A52-9C4D-4F1A-8E27-5D3C9B0A7E17}";
inline constexpr char kCLSID_LoggingController[] = "{6B1E3A52-9C4D-4F1A-8E27-5D3C9B0A7E18}";

// Kind of a calling number.
enum NumberType : std::int32_t {
    ntValidNumber = 0,
    ntUnnotify = 1, // caller withheld the number
    ntOutOfRange = 2, // number not available
    ntPublicPhone = 3, // public telephone
    ntNoNumber = 4,
    ntError = 5,
};

// LastError codes of RingScoutAx.
enum RingScoutLastError : std::int32_t {
    leNone = 0,
    leOpenFailed = 1,
    lePortBusy = 2, // PortName refused while open, or FindPort while open
    leNotOpen = 3,
    leCtsOff = 4,
    leReadFailed = 5,
    leWriteFailed = 6,
    leNoAdapter = 7,
    leOther = -1,
};

class IUnknownBase
{
public:
    virtual HResult queryInterface(const char *iid, void **out) = 0;
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;

protected:
    ~IUnknownBase() = default;
};

class IClassFactory : public IUnknownBase
{
public:
    virtual HResult createInstance(const char *iid, void **out) = 0;
    virtual HResult lockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// One call record, read-only.
class IPhoneNumber : public IUnknownBase
{
public:
    virtual std::int16_t Month() = 0;
    virtual std::int16_t Day() = 0;
    virtual std::int16_t DayOfWeek() = 0;
    virtual std::int16_t Hour() = 0;
    virtual std::int32_t Minute() = 0;
    virtual NumberType NumType() = 0;
    virtual QString Number() = 0;

protected:
    ~IPhoneNumber() = default;
};

// The host's event sink. The PhoneNumber passed with OnPhoneDetect is valid during the call;
// addRef it to keep it.
class IRingScoutAxEvents
{
public:
    virtual void OnPhoneDetect(IPhoneNumber *PhoneNumber) = 0;
    virtual void OnCommError(std::int32_t CommErrCode) = 0;
    virtual void OnError(const QString &Msg) = 0;

protected:
    ~IRingScoutAxEvents() = default;
};

// The failure description of ReadMemory2.
struct ErrorInfo
{
    QString description;
    QString source;
    QString interfaceId;
};

// The adapter object. Methods report failure by their result and LastError, never by throwing.
class IRingScoutAx : public IUnknownBase
{
public:
    virtual bool Active() = 0;
    virtual void setActive(bool value) = 0;
    virtual QString PortName() = 0;
    virtual void setPortName(const QString &value) = 0;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // On success *PhoneNumber holds a new object (one reference for the caller); else null.
    virtual bool ReadMemory(std::int16_t Addr, IPhoneNumber **PhoneNumber) = 0;
    virtual bool WriteMemory(const QString &Number) = 0;
    virtual std::int32_t LastError() = 0;
    virtual bool FindPort() = 0;
    // As ReadMemory, but a failure comes back as kEUnexpected with its description in *info.
    virtual HResult ReadMemory2(std::int16_t Addr, IPhoneNumber **Result, ErrorInfo *info) = 0;
    // One sink only: a second advise gives kConnectAdviseLimit. The sink must outlive the advise.
    virtual HResult Advise(IRingScoutAxEvents *sink, std::uint32_t *cookie) = 0;
    virtual HResult Unadvise(std::uint32_t cookie) = 0;

protected:
    ~IRingScoutAx() = default;
};

// Switch of the component's text log (shared by every instance).
class ILoggingController : public IUnknownBase
{
public:
    virtual bool Enabled() = 0;
    virtual void setEnabled(bool value) = 0;
    virtual QString LogFileName() = 0;
    virtual void setLogFileName(const QString &value) = 0;
    virtual void AddLog(const QString &Msg) = 0;

protected:
    ~ILoggingController() = default;
};

// Entry points of the library (names for QLibrary::resolve in kSym…).
using GetClassObjectFn = HResult (*)(const char *clsid, const char *iid, void **out);
using CanUnloadNowFn = HResult (*)();
using RegisterServerFn = HResult (*)();
using CreateObjectFn = HResult (*)(const char *clsid, const char *iid, void **out);
using VersionFn = const char *(*)();

inline constexpr char kSymGetClassObject[] = "RingScoutGetClassObject";
inline constexpr char kSymCanUnloadNow[] = "RingScoutCanUnloadNow";
inline constexpr char kSymRegisterServer[] = "RingScoutRegisterServer";
inline constexpr char kSymUnregisterServer[] = "RingScoutUnregisterServer";
inline constexpr char kSymCreateObject[] = "RingScoutCreateObject";
inline constexpr char kSymVersion[] = "RingScoutVersion";

// Loads the library and creates objects through its factory function.
class Library
{
public:
    explicit Library(const QString &path = defaultPath()) : m_lib(path) { }
    // Set-up puts the library beside the main program (the data folder).
    static QString defaultPath()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/libringscout.so");
    }
    bool load()
    {
        if (!m_lib.load())
            return false;
        m_create = reinterpret_cast<CreateObjectFn>(m_lib.resolve(kSymCreateObject));
        m_version = reinterpret_cast<VersionFn>(m_lib.resolve(kSymVersion));
        return m_create && m_version;
    }
    QString errorString() const { return m_lib.errorString(); }
    QString version() const { return m_version ? QString::fromLatin1(m_version()) : QString(); }
    template <class T>
    T *create(const char *clsid, const char *iid)
    {
        void *p = nullptr;
        if (!m_create || m_create(clsid, iid, &p) != kSOk)
            return nullptr;
        return static_cast<T *>(p);
    }
    IRingScoutAx *createRingScoutAx() { return create<IRingScoutAx>(kCLSID_RingScoutAx, kIID_IRingScoutAx); }
    QFunctionPointer resolve(const char *symbol) { return m_lib.resolve(symbol); }

private:
    QLibrary m_lib;
    CreateObjectFn m_create = nullptr;
    VersionFn m_version = nullptr;
};

} // namespace ringscout

RINGSCOUT_API ringscout::HResult RingScoutGetClassObject(const char *clsid, const char *iid, void **out);
RINGSCOUT_API ringscout::HResult RingScoutCanUnloadNow();
RINGSCOUT_API ringscout::HResult RingScoutRegisterServer();
RINGSCOUT_API ringscout::HResult RingScoutUnregisterServer();
// Creates an object of a class (class object + createInstance) with one reference for the caller.
RINGSCOUT_API ringscout::HResult RingScoutCreateObject(const char *clsid, const char *iid, void **out);
// The program version, the same as the main program's.
RINGSCOUT_API const char *RingScoutVersion();
