// RingScoutAx, its LastError codes and log lines, the port search, the event sink and the
// library's entry points, over in-memory lines.
#include "callerid/FileLogger.h"
#include "callerid/LoggingController.h"
#include "callerid/MemoryLine.h"
#include "callerid/RingScoutAx.h"
#include "testsupport/TestMain.h"
#include "tolva_version.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

using namespace tolva::ringscout;
using namespace ::ringscout;
using State = MemoryLine::State;

namespace {

// A 31-byte record with fixed date fields "03154" and "0930" and the number cut or blank-padded to
// 20 bytes. record("P") gives 'P' and nineteen spaces.
QByteArray record(const QByteArray &number)
{
    QByteArray f = number.left(20);
    f.append(QByteArray(20 - f.size(), ' '));
    return QByteArray("\x02") + "03154" + "0930" + f + "\x03";
}

// Ports by name, each an in-memory line; a port answers memory reads unless told otherwise.
struct Ports
{
    // The State objects are shared with every MemoryLine the factory makes, so the test can change
    // CTS, place calls or check openness on the same state the component uses.
    QMap<QString, std::shared_ptr<State>> lines;
    // Counted per requested name, names with no line included, so an unlisted or failing port
    // still shows one attempt.
    QMap<QString, int> opens;
    QStringList names;
    int factoryCalls = 0;

    // An answering line replies to a read of address 1 with a record for 0312345678, and to the
    // write of that number padded to 20 bytes with ACK. A line that does not answer has no replies
    // and stays silent.
    std::shared_ptr<State> add(const QString &name, bool answers)
    {
        auto s = std::make_shared<State>();
        if (answers)
            s->answer = MemoryLine::replies({{"\x02M01\x03", record("0312345678")},
                {"\x02"
                 "D0312345678          \x03",
                    "\x06"}});
        lines.insert(name, s);
        names.append(name);
        return s;
    }
    // Both lambdas capture this, so the Ports must outlive every RingScoutAx built from its
    // environment. The names are read at each call, so later edits to names are seen.
    PortEnvironment env()
    {
        PortEnvironment e;
        e.portNames = [this] { return names; };
        e.lineFactory = [this](const QString &name) -> std::unique_ptr<SerialLine> {
            ++factoryCalls;
            ++opens[name];
            auto s = lines.value(name);
            // A name without a line gets a fresh State whose open fails with ENOENT, as a missing
            // device would.
            if (!s) {
                s = std::make_shared<State>();
                s->openError = ENOENT;
            }
            return std::make_unique<MemoryLine>(s);
        };
        return e;
    }
};

struct Sink final : IRingScoutAxEvents
{
    virtual ~Sink() = default;
    QStringList log;
    int liveDuringCall = 0;
    void OnPhoneDetect(IPhoneNumber *p) override
    {
        // Records the live-object count while the call's IPhoneNumber is in the sink's hands.
        liveDuringCall = liveObjects().load();
        log << QStringLiteral("call %1 %2").arg(int(p->NumType())).arg(p->Number());
    }
    void OnCommError(std::int32_t c) override { log << QStringLiteral("comm %1").arg(c); }
    void OnError(const QString &m) override { log << QStringLiteral("error ") + m; }
};

QString logPath()
{
    return tolva::test::isolatedRoot() + QStringLiteral("/automation.log");
}

// Splits on LF and chops one more character from each line, which assumes CRLF endings. Empty
// pieces, such as the one after the final newline, are skipped.
QStringList logLines()
{
    QFile f(logPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (!l.isEmpty())
            out << QString::fromUtf8(l).chopped(1); // drop the CR
    return out;
}

// Lines written since the log was emptied, without date, tag and object prefix.
QStringList messages(const QString &tag = {})
{
    // Captures the bracketed tag and the message after the timestamp and an optional "[$"
    // eight-hex-digit "] " object prefix. A line that does not match is kept as "BAD LINE: …", so
    // a malformed line fails the comparison instead of vanishing.
    static const QRegularExpression re(QStringLiteral(
        "^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d (\\[\\w+\\]) (\\[\\$[0-9A-F]{8}\\] )?(.*)$"));
    QStringList out;
    for (const QString &l : logLines()) {
        const auto m = re.match(l);
        if (!m.hasMatch())
            out << QStringLiteral("BAD LINE: ") + l;
        else if (tag.isEmpty() || m.captured(1) == tag)
            out << m.captured(3);
    }
    return out;
}

} // namespace

class TestAutomation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        fileLogger().SetFileName(logPath());
        fileLogger().SetEnabled(true);
    }
    // The log file is removed before each test, so messages() and logLines() see only that test's
    // lines.
    void init()
    {
        fileLogger().SetEnabled(false);
        QFile::remove(logPath());
        fileLogger().SetEnabled(true);
    }

    void lifeLines()
    {
        // The RingScoutAx is created and released at once, and the log must hold exactly the
        // creation and disposal trace lines, both with the object's own prefix.
        auto *ax = new RingScoutAx(Ports().env());
        const QString id = objectPrefix(ax);
        ax->release();
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith(
            QStringLiteral(" [trace] ") + id + QStringLiteral("IRingScoutAx オブジェクト生成")));
        QVERIFY(lines[1].endsWith(
            QStringLiteral(" [trace] ") + id + QStringLiteral("IRingScoutAx オブジェクト廃棄")));
    }

    void openAndClose()
    {
        Ports ports;
        ports.add(QStringLiteral("COM1"), true);
        auto *ax = new RingScoutAx(ports.env());
        // COM9 has no line, so the factory's line fails with ENOENT and Open reports leOpenFailed
        // with a single error line.
        ax->setPortName(QStringLiteral("COM9")); // not present
        QVERIFY(!ax->Open());
        QCOMPARE(ax->LastError(), int(leOpenFailed));
        QCOMPARE(messages(QStringLiteral("[error]")),
            QStringList {QStringLiteral("IRingScoutAx.Open エラー: COM9ポートをオープンできません。")});
        ax->setPortName(QStringLiteral("COM1"));
        QVERIFY(ax->Open());
        // A second Open on an open port and a second Close on a closed one both succeed and leave
        // LastError at 0.
        QVERIFY(ax->Open());
        QCOMPARE(ax->LastError(), 0);
        QVERIFY(ax->Active());
        ax->Close();
        ax->Close();
        QCOMPARE(ax->LastError(), 0);
        QVERIFY(!ax->Active());
        ax->setActive(true);
        QVERIFY(ax->Active());
        ax->setActive(false);
        QVERIFY(!ax->Active());
        ax->release();
    }

    // The first word of each situation picks the call (read, write, name, find), and the last word
    // picks the setup (closed, ctsOff, silent, open).
    void lastErrors_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("lastError");
        QTest::addColumn<QString>("errorLine");
        QTest::newRow("read, closed") << "read closed" << int(leNotOpen)
                                      << "RingScoutAx.ReadMemory エラー: ポートはオープンしていません。 "
                                         "(ErrorCode=$120 Win32ErrCode=0)";
        QTest::newRow("read, CTS off") << "read ctsOff" << int(leCtsOff)
                                       << "RingScoutAx.ReadMemory エラー: CTS "
                                          "がオフ状態のため通信できません。 (ErrorCode=$901 Win32ErrCode=0)";
        QTest::newRow("read, no reply")
            << "read silent" << int(leReadFailed)
            << "RingScoutAx.ReadMemory エラー: パケット受信タイムアウトまたはデータ異常です。 "
               "(ErrorCode=$302 Win32ErrCode=0)";
        QTest::newRow("write, closed") << "write closed" << int(leNotOpen)
                                       << "RingScoutAx.WriteMemory エラー: ポートはオープンしていません。 "
                                          "(ErrorCode=$120 Win32ErrCode=0)";
        QTest::newRow("write, CTS off") << "write ctsOff" << int(leCtsOff)
                                        << "RingScoutAx.WriteMemory エラー: CTS "
                                           "がオフ状態のため通信できません。 (ErrorCode=$901 Win32ErrCode=0)";
        QTest::newRow("write, no reply")
            << "write silent" << int(leWriteFailed)
            << "RingScoutAx.WriteMemory エラー: パケット受信タイムアウトまたはデータ異常です。 "
               "(ErrorCode=$402 Win32ErrCode=0)";
        QTest::newRow("port name while open")
            << "name open" << int(lePortBusy)
            << "IRingScoutAx.Port 設定エラー: 回線をクローズしてから設定して下さい。";
        QTest::newRow("find while open") << "find open" << int(lePortBusy)
                                         << "IRingScoutAx.FindPort エラー: オープン中のため実行できません。";
    }
    void lastErrors()
    {
        QFETCH(QString, situation);
        QFETCH(int, lastError);
        QFETCH(QString, errorLine);
        Ports ports;
        // The line stays silent only for the "silent" rows, so the closed and ctsOff rows fail for
        // their own reason and not for a missing reply.
        auto line = ports.add(QStringLiteral("COM1"), !situation.endsWith(QLatin1String("silent")));
        auto *ax = new RingScoutAx(ports.env());
        ax->setPortName(QStringLiteral("COM1"));
        if (!situation.endsWith(QLatin1String("closed")))
            QVERIFY(ax->Open());
        if (situation.endsWith(QLatin1String("ctsOff")))
            line->setCts(false);
        // The out-pointer starts non-null, so the check below proves a failed ReadMemory clears
        // it. The test never dereferences it.
        IPhoneNumber *pn = reinterpret_cast<IPhoneNumber *>(0x1);
        bool result = true;
        if (situation.startsWith(QLatin1String("read")))
            result = ax->ReadMemory(1, &pn);
        else if (situation.startsWith(QLatin1String("write")))
            result = ax->WriteMemory(QStringLiteral("0312345678"));
        else if (situation == QLatin1String("name open")) {
            ax->setPortName(QStringLiteral("COM2"));
            result = false;
        } else
            result = ax->FindPort();
        QVERIFY(!result);
        if (situation.startsWith(QLatin1String("read")))
            QVERIFY(pn == nullptr);
        QCOMPARE(ax->LastError(), lastError);
        QCOMPARE(messages(QStringLiteral("[error]")), QStringList {errorLine});
        // A refused port change keeps COM1, and every row leaves Active as Open left it.
        QCOMPARE(ax->PortName(), QStringLiteral("COM1"));
        QCOMPARE(ax->Active(), !situation.endsWith(QLatin1String("closed")));
        // Reading a property does not reset LastError; the next method does.
        QCOMPARE(ax->LastError(), lastError);
        ax->Close();
        // Close succeeds and resets LastError, so the value kept through the property reads above
        // was the failure's.
        QCOMPARE(ax->LastError(), 0);
        ax->release();
    }

    void readMemory2()
    {
        Ports ports;
        auto line = ports.add(QStringLiteral("COM1"), true);
        auto *ax = new RingScoutAx(ports.env());
        QVERIFY(ax->Open());
        IPhoneNumber *pn = nullptr;
        ErrorInfo info;
        // On success the caller owns the returned number and releases it.
        QCOMPARE(ax->ReadMemory2(1, &pn, &info), kSOk);
        QCOMPARE(pn->Number(), QStringLiteral("0312345678"));
        pn->release();
        line->setCts(false);
        // With CTS low the call returns kEUnexpected, clears the out-pointer and fills ErrorInfo
        // with the error text, source and interface, while LastError still gets leCtsOff.
        QCOMPARE(ax->ReadMemory2(1, &pn, &info), kEUnexpected);
        QVERIFY(pn == nullptr);
        QCOMPARE(info.description, QStringLiteral("CTS がオフ状態のため通信できません。"));
        QCOMPARE(info.source, QStringLiteral("RingScoutLib.RingScoutAx"));
        QCOMPARE(info.interfaceId, QString::fromLatin1(kIID_IRingScoutAx));
        QCOMPARE(ax->LastError(), int(leCtsOff));
        ax->release();
    }

    void findPort()
    {
        Ports ports;
        ports.add(QStringLiteral("COM1"), false);
        ports.add(QStringLiteral("COM2"), true);
        ports.add(QStringLiteral("COM3"), true)->setCts(false); // fails at once with CTS off
        ports.add(QStringLiteral("COM4"), true);
        // After the insert the list runs COM1 (silent), COM7 (cannot open), COM2, COM3 (CTS low),
        // COM4. FindPort settles on COM2, the first that answered, and closes it again.
        ports.names.insert(1, QStringLiteral("COM7")); // listed, but cannot be opened
        auto *ax = new RingScoutAx(ports.env());
        QVERIFY(ax->FindPort());
        QCOMPARE(ax->LastError(), 0);
        QCOMPARE(ax->PortName(), QStringLiteral("COM2"));
        QVERIFY(!ax->Active());
        // Every listed port was tried once, and none is left open.
        for (const QString &n : ports.names)
            QCOMPARE(ports.opens.value(n), 1);
        for (const auto &s : ports.lines)
            QVERIFY(!s->open);
        QCOMPARE(messages(QStringLiteral("[trace]")).filter(QStringLiteral("リンガ１")),
            QStringList {QStringLiteral("リンガ１は COM2 ポートに接続されていました。")});
        ax->release();
        // The search itself lists every port that answered, in list order.
        QStringList found {QStringLiteral("kept")};
        // FindAdapterPorts appends to the list it is given, keeping "kept", and leaves out COM3
        // because CTS is low there.
        FindAdapterPorts(found, ports.env());
        QCOMPARE(
            found, (QStringList {QStringLiteral("kept"), QStringLiteral("COM2"), QStringLiteral("COM4")}));
    }

    void findPortFindsNothing()
    {
        Ports none;
        auto *ax = new RingScoutAx(none.env());
        QVERIFY(!ax->FindPort());
        QCOMPARE(ax->LastError(), int(leNoAdapter));
        // With no port listed, the search fails with leNoAdapter without making a single line.
        QCOMPARE(none.factoryCalls, 0); // no port was made
        ax->release();

        Ports silent;
        silent.add(QStringLiteral("COM1"), false);
        ax = new RingScoutAx(silent.env());
        QVERIFY(!ax->FindPort());
        QCOMPARE(ax->LastError(), int(leNoAdapter));
        // A failed search leaves PortName at COM1 and logs the not-found trace line.
        QCOMPARE(ax->PortName(), QStringLiteral("COM1"));
        QVERIFY(messages(QStringLiteral("[trace]"))
                    .contains(QStringLiteral("リンガ１の接続先ポートは見つかりませんでした。")));
        ax->release();
    }

    void eventsReachTheOneSink()
    {
        Ports ports;
        auto line = ports.add(QStringLiteral("COM1"), true);
        auto *ax = new RingScoutAx(ports.env());
        Sink sink, second;
        std::uint32_t cookie = 0;
        QCOMPARE(ax->Advise(&sink, &cookie), kSOk);
        // Only one sink is accepted. The second Advise is refused with kConnectAdviseLimit until
        // Unadvise frees the slot, as the end of this test shows.
        QCOMPARE(ax->Advise(&second, nullptr), kConnectAdviseLimit);
        QVERIFY(ax->Open());
        const int before = liveObjects().load();
        line->placeCall(record("0312345678"));
        // Events reach the sink from the line's input asynchronously, so each check waits up to 10
        // s.
        QTRY_COMPARE_WITH_TIMEOUT(sink.log.size(), 1, 10000);
        QCOMPARE(sink.log.first(), QStringLiteral("call 0 0312345678"));
        // The IPhoneNumber handed to OnPhoneDetect counts as one live object during the call and
        // is released once the sink returns.
        QCOMPARE(sink.liveDuringCall, before + 1);
        QCOMPARE(liveObjects().load(), before); // released after the call
        QVERIFY(messages(QStringLiteral("[trace]"))
                    .contains(QStringLiteral("OnPhoneDetect: \"0312345678          \"")));

        // A line error with flags 0x8 reaches the sink as OnCommError(8) and is logged as an error
        // with the flags in hex.
        line->lineError(0x8);
        QTRY_COMPARE_WITH_TIMEOUT(sink.log.size(), 2, 10000);
        QCOMPARE(sink.log.last(), QStringLiteral("comm 8"));
        QVERIFY(messages(QStringLiteral("[error]"))
                    .contains(QStringLiteral("OnAsyncCommError: 通信回線エラー (0x8)")));

        // The record cut to 20 bytes never ends, so the sink gets OnError with the receive-timeout
        // message instead of a call.
        line->placeCall(record("0312345678").left(20));
        QTRY_COMPARE_WITH_TIMEOUT(sink.log.size(), 3, 10000);
        QCOMPARE(sink.log.last(), QStringLiteral("error パケット受信タイムアウトまたはデータ異常です。"));
        QVERIFY(
            messages(QStringLiteral("[error]"))
                .contains(QStringLiteral("OnAsyncError: パケット受信タイムアウトまたはデータ異常です。")));

        QCOMPARE(ax->Unadvise(cookie), kSOk);
        QCOMPARE(ax->Advise(&second, nullptr), kSOk);
        ax->Close();
        ax->release();
    }

    void callWithoutSinkIsOnlyLogged()
    {
        Ports ports;
        auto line = ports.add(QStringLiteral("COM1"), true);
        auto *ax = new RingScoutAx(ports.env());
        QVERIFY(ax->Open());
        // With no sink, the call still appears in the trace, but no IPhoneNumber is created, since
        // no line mentions one.
        line->placeCall(record("P"));
        QTRY_VERIFY_WITH_TIMEOUT(messages(QStringLiteral("[trace]"))
                                     .contains(QStringLiteral("OnPhoneDetect: \"P                   \"")),
            10000);
        QVERIFY(messages().filter(QStringLiteral("IPhoneNumber")).isEmpty());
        ax->Close();
        ax->release();
    }

    void traceLinesOfThePort()
    {
        Ports ports;
        ports.add(QStringLiteral("COM1"), true);
        auto *ax = new RingScoutAx(ports.env());
        QVERIFY(ax->Open());
        // ReadMemory accepts a null out-pointer and still reads.
        QVERIFY(ax->ReadMemory(1, nullptr));
        QVERIFY(ax->WriteMemory(QStringLiteral("0312345678")));
        ax->Close();
        ax->release();
        // The port's own trace lines, marked with "***", come in order: open, memory read, memory
        // write, close.
        const QStringList traces = messages(QStringLiteral("[trace]")).filter(QStringLiteral("***"));
        QCOMPARE(traces,
            (QStringList {QStringLiteral("***回線オープン***"),
                QStringLiteral("***リンガ１メモリ読み出し***"),
                QStringLiteral("***リンガ１メモリ書き出し***"), QStringLiteral("***回線クローズ***")}));
    }

    void entryPoints()
    {
        void *p = nullptr;
        // An unknown CLSID gives kClassNotAvailable, and the phone-number class hands out only
        // IClassFactory.
        QCOMPARE(RingScoutGetClassObject("{00000000-1111-2222-3333-444444444444}", kIID_IClassFactory, &p),
            kClassNotAvailable);
        QCOMPARE(RingScoutGetClassObject(kCLSID_PhoneNumber, kIID_IRingScoutAx, &p), kENoInterface);
        QCOMPARE(RingScoutGetClassObject(kCLSID_PhoneNumber, kIID_IClassFactory, &p), kSOk);
        auto *cf = static_cast<IClassFactory *>(p);
        // Holding the class factory itself does not count as a live object, so unloading is still
        // allowed.
        QCOMPARE(liveObjects().load(), 0);
        QCOMPARE(RingScoutCanUnloadNow(), kSOk);
        QCOMPARE(cf->createInstance(kIID_IRingScoutAx, &p), kENoInterface);
        QCOMPARE(RingScoutCanUnloadNow(), kSOk);
        QCOMPARE(cf->createInstance(kIID_IPhoneNumber, &p), kSOk);
        auto *pn = static_cast<IPhoneNumber *>(p);
        QCOMPARE(pn->NumType(), ntValidNumber);
        // A live IPhoneNumber or a server lock each make RingScoutCanUnloadNow answer kSFalse
        // until it is released or unlocked.
        QCOMPARE(RingScoutCanUnloadNow(), kSFalse);
        pn->release();
        QCOMPARE(RingScoutCanUnloadNow(), kSOk);
        cf->lockServer(true);
        QCOMPARE(RingScoutCanUnloadNow(), kSFalse);
        cf->lockServer(false);
        QCOMPARE(RingScoutCanUnloadNow(), kSOk);

        // The CLSID string is matched regardless of case: the lowercased form still creates the
        // logging controller.
        QCOMPARE(RingScoutCreateObject(
                     QByteArray(kCLSID_LoggingController).toLower().constData(), kIID_ILoggingController, &p),
            kSOk);
        static_cast<ILoggingController *>(p)->release();
        QCOMPARE(QString::fromLatin1(RingScoutVersion()), QStringLiteral(TOLVA_VERSION_STRING));
    }

    void registration()
    {
        QCOMPARE(RingScoutRegisterServer(), kSOk);
        // Registration writes to the user-scope INI settings, under the CLASSES group.
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVA_VINTRA2"),
            QStringLiteral("TOLVA_VINTRA2"));
        const QString ax = QStringLiteral("CLASSES/CLSID/%1/").arg(QLatin1String(kCLSID_RingScoutAx));
        QCOMPARE(
            s.value(ax + QStringLiteral("Default")).toString(), QStringLiteral("RingScoutAx オブジェクト"));
        QCOMPARE(s.value(ax + QStringLiteral("InprocServer32/ThreadingModel")).toString(),
            QStringLiteral("Apartment"));
        QVERIFY(QFile::exists(s.value(ax + QStringLiteral("InprocServer32/Default")).toString()));
        QCOMPARE(
            s.value(ax + QStringLiteral("ProgID")).toString(), QStringLiteral("RingScoutLib.RingScoutAx"));
        QCOMPARE(s.value(ax + QStringLiteral("Version")).toString(), QStringLiteral("1.0"));
        QCOMPARE(s.value(ax + QStringLiteral("TypeLib")).toString(), QString::fromLatin1(kLibId));
        QCOMPARE(s.value(QStringLiteral("CLASSES/RingScoutLib.RingScoutAx/Clsid")).toString(),
            QString::fromLatin1(kCLSID_RingScoutAx));
        QCOMPARE(s.value(QStringLiteral("CLASSES/CLSID/%1/InprocServer32/ThreadingModel")
                             .arg(QLatin1String(kCLSID_LoggingController)))
                     .toString(),
            QStringLiteral("Both"));
        QCOMPARE(RingScoutUnregisterServer(), kSOk);
        // sync rereads the file that the unregister step rewrote, after which the CLASSES group
        // must hold no keys.
        s.sync();
        s.beginGroup(QStringLiteral("CLASSES"));
        QVERIFY(s.allKeys().isEmpty());
    }

    // The register step writes the same settings file as the programs, by the same rule: a file
    // that cannot be read whole is left as it is (a failure), and a hand-written one keeps its
    // comments and lines.
    void registrationKeepsTheSettingsFile()
    {
        QSettings where(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVA_VINTRA2"),
            QStringLiteral("TOLVA_VINTRA2"));
        const QString path = where.fileName();
        auto write = [&](const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), bytes.size());
        };
        auto bytesNow = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QCOMPARE(RingScoutRegisterServer(), kSOk); // makes the folder
        const QByteArray unreadable("[SETUP]\nNET_Proxy=\"abc\nDBPATH=/srv/CORA-CustData.mdb\n");
        write(unreadable);
        // The file with the unclosed quote cannot be read whole, so register and unregister both
        // fail with kEFail and leave its bytes untouched.
        QCOMPARE(RingScoutRegisterServer(), kEFail);
        QCOMPARE(bytesNow(), unreadable);
        QCOMPARE(RingScoutUnregisterServer(), kEFail);
        QCOMPARE(bytesNow(), unreadable);

        const QByteArray byHand("# by hand\r\n[SETUP]\r\nDBPATH=/srv/CORA-CustData.mdb\r\n; end\r\n");
        write(byHand);
        QCOMPARE(RingScoutRegisterServer(), kSOk);
        // The hand-written lines stay byte for byte, with CRLF and comments kept, and the
        // registration is appended after a blank line under [CLASSES].
        QVERIFY2(bytesNow().startsWith(byHand + "\r\n[CLASSES]\r\n"), bytesNow().constData());
        QCOMPARE(RingScoutUnregisterServer(), kSOk);
        // Unregistering removes the keys but leaves the empty [CLASSES] header.
        QCOMPARE(bytesNow(), byHand + "\r\n[CLASSES]\r\n");
        // The settings file is removed at the end, so later tests start without it.
        QFile::remove(path);
    }
};

TOLVA_TEST_MAIN(TestAutomation)
#include "tst_automation.moc"
