// Entry points of the library: class objects, unload check, per-user class registration and the
// version. They stand in for the automation server's class factory and registration functions.
#include "app/common/SettingsFile.h"
#include "callerid/ComBase.h"
#include "callerid/LoggingController.h"
#include "callerid/PhoneNumber.h"
#include "callerid/RingScoutAx.h"
#include "tolva_version.h"

#include <QFileInfo>
#include <dlfcn.h>

using namespace ::ringscout;

namespace tolva::ringscout {

std::atomic<int> &liveObjects()
{
    static std::atomic<int> n {0};
    return n;
}

std::atomic<int> &serverLocks()
{
    static std::atomic<int> n {0};
    return n;
}

namespace {

struct ClassInfo
{
    const char *clsid;
    const char *iid;
    const char *name;
    const char *help;
    const char *threading;
    IUnknownBase *(*make)();
};

const ClassInfo kClasses[] = {
    {kCLSID_RingScoutAx, kIID_IRingScoutAx, "RingScoutAx", "RingScoutAx オブジェクト", "Apartment",
        []() -> IUnknownBase * { return new RingScoutAx; }},
    {kCLSID_PhoneNumber, kIID_IPhoneNumber, "PhoneNumber", "PhoneNumber オブジェクト", "Apartment",
        []() -> IUnknownBase * { return new PhoneNumber; }},
    {kCLSID_LoggingController, kIID_ILoggingController, "LoggingController", "LoggingController オブジェクト",
        "Both", []() -> IUnknownBase * { return new LoggingController; }},
};

// The class objects live as long as the library; their references do not keep it loaded.
class ClassFactory final : public IClassFactory
{
public:
    explicit ClassFactory(const ClassInfo &info) : m_info(info) { }
    HResult queryInterface(const char *iid, void **out) override
    {
        if (!out)
            return kEPointer;
        *out = nullptr;
        if (sameId(iid, kIID_IClassFactory) || sameId(iid, kIID_IUnknown)) {
            *out = static_cast<IClassFactory *>(this);
            return kSOk;
        }
        return kENoInterface;
    }
    std::uint32_t addRef() override { return 2; }
    std::uint32_t release() override { return 1; }
    HResult createInstance(const char *iid, void **out) override
    {
        if (!out)
            return kEPointer;
        *out = nullptr;
        IUnknownBase *obj = nullptr;
        try {
            obj = m_info.make();
        } catch (...) {
            return kEFail;
        }
        const HResult hr = obj->queryInterface(iid, out);
        obj->release();
        return hr;
    }
    HResult lockServer(bool lock) override
    {
        if (lock)
            ++serverLocks();
        else
            --serverLocks();
        return kSOk;
    }

private:
    const ClassInfo &m_info;
};

ClassFactory *factoryFor(const char *clsid)
{
    static ClassFactory factories[]
        = {ClassFactory(kClasses[0]), ClassFactory(kClasses[1]), ClassFactory(kClasses[2])};
    for (int i = 0; i < 3; ++i)
        if (sameId(clsid, kClasses[i].clsid))
            return &factories[i];
    return nullptr;
}

QString libraryPath()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void *>(&RingScoutVersion), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
    return {};
}

constexpr const char *kClassesGroup = "CLASSES";
constexpr const char *kLibName = "RingScoutLib";

QString progId(const ClassInfo &c)
{
    return QStringLiteral("%1.%2").arg(QLatin1String(kLibName), QLatin1String(c.name));
}

} // namespace
} // namespace tolva::ringscout

using namespace tolva::ringscout;

// The version marker of every deliverable's file, beside the exported version call.
extern "C" __attribute__((used, visibility("default"))) const char ringscout_version_marker[]
    = TOLVA_VERSION_MARKER;

RINGSCOUT_API HResult RingScoutGetClassObject(const char *clsid, const char *iid, void **out)
{
    if (!out)
        return kEPointer;
    *out = nullptr;
    ClassFactory *f = factoryFor(clsid);
    if (!f)
        return kClassNotAvailable;
    return f->queryInterface(iid, out);
}

RINGSCOUT_API HResult RingScoutCanUnloadNow()
{
    return (liveObjects().load() == 0 && serverLocks().load() == 0) ? kSOk : kSFalse;
}

RINGSCOUT_API HResult RingScoutCreateObject(const char *clsid, const char *iid, void **out)
{
    void *cf = nullptr;
    const HResult hr = RingScoutGetClassObject(clsid, kIID_IClassFactory, &cf);
    if (hr != kSOk) {
        if (out)
            *out = nullptr;
        return hr;
    }
    return static_cast<IClassFactory *>(cf)->createInstance(iid, out);
}

// Per-user class registry in the application's settings, group "CLASSES":
//   CLSID/<clsid>/Default, .../InprocServer32/Default (library path), .../InprocServer32/ThreadingModel,
//   .../ProgID, .../Version, .../TypeLib;  <ProgID>/Default, <ProgID>/Clsid;  TypeLib/<libid>/…
RINGSCOUT_API HResult RingScoutRegisterServer()
{
    try {
        const QString path = libraryPath();
        if (path.isEmpty())
            return kEFail;
        // The programs' settings file, by their rule: a file that cannot be read whole is not
        // written, and every line the entries do not own stays as it is.
        const bool written = tolva::SettingsFile::edit([&](tolva::IniText &text) {
            const QString group = QLatin1String(kClassesGroup);
            bool ok = true;
            auto set
                = [&](const QString &key, const QString &value) { ok = ok && text.set(group, key, value); };
            const QString lib = QStringLiteral("TypeLib/%1/1.0/").arg(QLatin1String(kLibId));
            set(lib + QStringLiteral("Default"), QStringLiteral("RingScout 通信コンポーネントライブラリ"));
            set(lib + QStringLiteral("Path"), path);
            for (const auto &c : kClasses) {
                const QString key = QStringLiteral("CLSID/%1/").arg(QLatin1String(c.clsid));
                set(key + QStringLiteral("Default"), QString::fromUtf8(c.help));
                set(key + QStringLiteral("InprocServer32/Default"), path);
                set(key + QStringLiteral("InprocServer32/ThreadingModel"), QLatin1String(c.threading));
                set(key + QStringLiteral("ProgID"), progId(c));
                set(key + QStringLiteral("Version"), QStringLiteral("1.0"));
                set(key + QStringLiteral("TypeLib"), QLatin1String(kLibId));
                set(progId(c) + QStringLiteral("/Default"), QString::fromUtf8(c.help));
                set(progId(c) + QStringLiteral("/Clsid"), QLatin1String(c.clsid));
            }
            return ok;
        });
        return written ? kSOk : kEFail;
    } catch (...) {
        return kEFail;
    }
}

RINGSCOUT_API HResult RingScoutUnregisterServer()
{
    try {
        const bool written = tolva::SettingsFile::edit([](tolva::IniText &text) {
            const QString group = QLatin1String(kClassesGroup);
            bool ok = text.remove(group, QStringLiteral("TypeLib/%1").arg(QLatin1String(kLibId)));
            for (const auto &c : kClasses) {
                ok = ok && text.remove(group, QStringLiteral("CLSID/%1").arg(QLatin1String(c.clsid)));
                ok = ok && text.remove(group, progId(c));
            }
            return ok;
        });
        return written ? kSOk : kEFail;
    } catch (...) {
        return kEFail;
    }
}

RINGSCOUT_API const char *RingScoutVersion()
{
    return TOLVA_VERSION_STRING;
}
