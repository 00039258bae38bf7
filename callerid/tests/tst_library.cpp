// The host's road: the built libringscout.so loaded with QLibrary, the ports COM1…COM9 probed
// as the customer window does, the adapter found on COM3, and a call received.
#include "callerid/RingScout.h"
#include "callerid/sim/SimulatedAdapter.h"
#include "testsupport/TestMain.h"
#include "tolva_version.h"

#include <QFile>
#include <QSettings>
#include <QThread>

using namespace ::ringscout;
using tolva::ringscout::sim::SimulatedAdapter;
using Ev = SimulatedAdapter::Event;

namespace {

// If TOLVA_BINARY_DIR is unset, this becomes "/bin/libringscout.so".
QString libraryPath()
{
    return qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/bin/libringscout.so");
}

// Writes under the RINGSCOUT group of the user-scope INI file that the library reads for its port
// mapping. sync() flushes the value to disk at once, so the library sees it on its next read.
void setPortSetting(const QString &key, const QString &value)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVA_VINTRA2"),
        QStringLiteral("TOLVA_VINTRA2"));
    s.setValue(QStringLiteral("RINGSCOUT/") + key, value);
    s.sync();
}

// Maps a COM name to the simulator's device and stores the side-channel path under the same name
// plus "_LINES".
void mapPort(const QString &name, const SimulatedAdapter &s)
{
    setPortSetting(name, s.devicePath());
    setPortSetting(name + QStringLiteral("_LINES"), s.sideChannelPath());
}

// Host-side event sink that records the thread and the type and number of each detected call, and
// collects error messages so a test can require there were none.
struct HostSink final : IRingScoutAxEvents
{
    virtual ~HostSink() = default;
    QThread *thread = nullptr;
    QList<QPair<int, QString>> calls;
    QStringList errors;
    void OnPhoneDetect(IPhoneNumber *p) override
    {
        // Recorded so the test can check that callbacks arrive on the test's own thread.
        thread = QThread::currentThread();
        calls.append({p->NumType(), p->Number()});
    }
    void OnCommError(std::int32_t) override { }
    void OnError(const QString &m) override { errors << m; }
};

// Searches the whole event history, because the connection to the dead adapter is already over by
// the time this is checked.
bool connectedAtLeastOnce(const QList<Ev> &ev)
{
    for (const Ev &e : ev)
        if (e.kind == Ev::Connected)
            return true;
    return false;
}

} // namespace

class TestLibrary : public QObject
{
    Q_OBJECT
private slots:
    void probeAndReceive()
    {
        QTemporaryDir dir;
        // COM1: nothing there; COM2: a line whose adapter keeps CTS off; COM3: the adapter.
        setPortSetting(QStringLiteral("COM1"), dir.path() + QStringLiteral("/ttyNONE"));
        SimulatedAdapter dead(dir.path(), QStringLiteral("ttyDEAD"));
        QVERIFY(dead.start());
        // With CTS held off, the probe on COM2 is expected to fail, and the port must end closed
        // again.
        dead.setCts(false);
        mapPort(QStringLiteral("COM2"), dead);
        SimulatedAdapter adapter(dir.path(), QStringLiteral("ttyCID"));
        QVERIFY(adapter.start());
        mapPort(QStringLiteral("COM3"), adapter);

        Library lib(libraryPath());
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
        QCOMPARE(lib.version(), QStringLiteral(TOLVA_VERSION_STRING));
        IRingScoutAx *ringa = lib.createRingScoutAx();
        QVERIFY(ringa);
        HostSink sink;
        QCOMPARE(ringa->Advise(&sink, nullptr), kSOk);

        // Wait mode's probe: the first port that opens and answers a memory read stays open.
        QString found;
        // The loop stops at the first port whose probe succeeds. A failed Open skips Close, and a
        // failed memory read closes the port before the next name is tried.
        for (int i = 1; i <= 9 && found.isEmpty(); ++i) {
            ringa->setPortName(QStringLiteral("COM%1").arg(i));
            if (!ringa->Open())
                continue;
            IPhoneNumber *probe = nullptr;
            // On success, ReadMemory hands back an object that the caller must release.
            if (ringa->ReadMemory(1, &probe)) {
                probe->release();
                found = ringa->PortName();
            } else {
                ringa->Close();
            }
        }
        QCOMPARE(found, QStringLiteral("COM3"));
        QVERIFY(ringa->Active());
        QVERIFY(connectedAtLeastOnce(dead.events())); // COM2 was opened and closed again
        QVERIFY(!dead.connected());

        adapter.placeCall(SimulatedAdapter::record(12, 24, 3, 18, 5, "0312345678"));
        // Polls while running the event loop for up to 10 s, because delivery to this thread needs
        // the loop to turn.
        QTRY_COMPARE_WITH_TIMEOUT(sink.calls.size(), 1, 10000);
        QCOMPARE(sink.thread, QThread::currentThread());
        QCOMPARE(sink.calls.first().first, int(ntValidNumber));
        QCOMPARE(sink.calls.first().second, QStringLiteral("0312345678"));
        adapter.placeCall(SimulatedAdapter::record(12, 24, 3, 18, 6, "P"));
        QTRY_COMPARE_WITH_TIMEOUT(sink.calls.size(), 2, 10000);
        QCOMPARE(sink.calls.last(), qMakePair(int(ntUnnotify), QStringLiteral("P")));
        QVERIFY(sink.errors.isEmpty());

        // The library stays in use while an object lives.
        auto canUnload = reinterpret_cast<CanUnloadNowFn>(lib.resolve(kSymCanUnloadNow));
        QVERIFY(canUnload);
        QCOMPARE(canUnload(), kSFalse);
        ringa->Close();
        ringa->release();
        QCOMPARE(canUnload(), kSOk);
    }

    void findPortThroughTheLibrary()
    {
        QTemporaryDir dir;
        SimulatedAdapter adapter(dir.path(), QStringLiteral("ttyCID"));
        QVERIFY(adapter.start());
        // Every COM name points at a missing node, and COM1 and COM2 get no side-channel path, so
        // FindPort can only succeed on COM4.
        for (int i = 1; i <= 9; ++i)
            setPortSetting(QStringLiteral("COM%1").arg(i), dir.path() + QStringLiteral("/ttyNONE"));
        setPortSetting(QStringLiteral("COM1_LINES"), QString());
        setPortSetting(QStringLiteral("COM2_LINES"), QString());
        mapPort(QStringLiteral("COM4"), adapter);
        Library lib(libraryPath());
        QVERIFY(lib.load());
        IRingScoutAx *ringa = lib.createRingScoutAx();
        QVERIFY(ringa->FindPort());
        QCOMPARE(ringa->PortName(), QStringLiteral("COM4"));
        // FindPort is expected to leave the port it found closed.
        QVERIFY(!ringa->Active());
        QVERIFY(ringa->Open());
        QVERIFY(ringa->WriteMemory(QStringLiteral("0312345678")));
        // The written number comes back padded with spaces to 20 bytes, the width of the record's
        // number field.
        QCOMPARE(adapter.lastWrittenNumber(), QByteArray("0312345678          "));
        ringa->release(); // releasing an open object closes its port
        // Waits up to 5 s for the adapter's last event to be a disconnect.
        QVERIFY(adapter.waitFor(
            [](const QList<Ev> &ev) { return !ev.isEmpty() && ev.last().kind == Ev::Disconnected; }, 5000));
    }

    // A settings file broken by hand while a program runs leaves the port settings read last in
    // force, as in the main program: wait mode still finds its adapter, the file is not written.
    void portSettingsReadLastStayWhenTheFileBreaks()
    {
        QTemporaryDir dir;
        SimulatedAdapter adapter(dir.path(), QStringLiteral("ttyCID"));
        QVERIFY(adapter.start());
        mapPort(QStringLiteral("COM3"), adapter);
        Library lib(libraryPath());
        QVERIFY(lib.load());
        IRingScoutAx *ringa = lib.createRingScoutAx();
        ringa->setPortName(QStringLiteral("COM3"));
        QVERIFY(ringa->Open()); // the first reading
        ringa->Close();

        // Used only to learn the settings file's path.
        QSettings where(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVA_VINTRA2"),
            QStringLiteral("TOLVA_VINTRA2"));
        QFile file(where.fileName());
        QVERIFY(file.open(QIODevice::Append));
        // A line without a key=value form makes the INI file unreadable.
        file.write("stray line\n");
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray broken = file.readAll();
        file.close();

        // Must still open COM3 using the mapping from the earlier reading.
        QVERIFY(ringa->Open());
        IPhoneNumber *probe = nullptr;
        QVERIFY(ringa->ReadMemory(1, &probe));
        probe->release();
        ringa->Close();
        ringa->release();
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Byte-for-byte equal: the library did not rewrite the broken file.
        QCOMPARE(file.readAll(), broken);
        file.close();
        // Mended, not deleted: a file deleted while the library runs is broken too.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Only the stray line is removed, so later tests find the mappings intact.
        file.write(QByteArray(broken).replace("stray line\n", ""));
        file.close();
    }

    void registrationAndVersionMarker()
    {
        Library lib(libraryPath());
        QVERIFY(lib.load());
        // Both entry points share the RegisterServerFn signature.
        auto reg = reinterpret_cast<RegisterServerFn>(lib.resolve(kSymRegisterServer));
        auto unreg = reinterpret_cast<RegisterServerFn>(lib.resolve(kSymUnregisterServer));
        QVERIFY(reg && unreg);
        QCOMPARE(reg(), kSOk);
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVA_VINTRA2"),
            QStringLiteral("TOLVA_VINTRA2"));
        const QString server = s.value(QStringLiteral("CLASSES/CLSID/%1/InprocServer32/Default")
                                           .arg(QLatin1String(kCLSID_RingScoutAx)))
                                   .toString();
        // Canonical paths are compared so that symlinks or relative parts in either path do not
        // matter.
        QCOMPARE(QFileInfo(server).canonicalFilePath(), QFileInfo(libraryPath()).canonicalFilePath());
        QCOMPARE(unreg(), kSOk);
        // Reloads the file so that s sees what unreg() removed.
        s.sync();
        QVERIFY(!s.contains(QStringLiteral("CLASSES/CLSID/%1/InprocServer32/Default")
                                .arg(QLatin1String(kCLSID_RingScoutAx))));

        QFile f(libraryPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The marker must appear as bytes somewhere in the built binary.
        QVERIFY(f.readAll().contains(TOLVA_VERSION_MARKER));
    }
};

TOLVA_TEST_MAIN(TestLibrary)
#include "tst_library.moc"
