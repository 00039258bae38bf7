// The component through a pseudo-terminal and the simulated adapter: the real termios data path,
// modem lines over the side channel, timings measured on the adapter's side of the line.
#include "callerid/PortSettings.h"
#include "callerid/PtyLine.h"
#include "callerid/RingScoutAx.h"
#include "callerid/sim/SimulatedAdapter.h"
#include "testsupport/TestMain.h"

#include <QSettings>
#include <QThread>
#include <cerrno>
#include <termios.h>
#include <time.h>

using namespace tolva::ringscout;
using sim::SimulatedAdapter;
using Ev = SimulatedAdapter::Event;
using namespace ::ringscout;

namespace {

struct Sink final : IRingScoutAxEvents
{
    virtual ~Sink() = default;
    QThread *thread = nullptr;
    int calls = 0;
    int numType = -1;
    QString number;
    int hour = -1;
    QList<int> commErrors;
    QStringList errors;
    RingScoutAx *ax = nullptr;
    QList<bool> activeAtError; // the port's state as each OnError ran
    void OnPhoneDetect(IPhoneNumber *p) override
    {
        thread = QThread::currentThread();
        ++calls;
        numType = p->NumType();
        number = p->Number();
        hour = p->Hour();
    }
    void OnCommError(std::int32_t code) override { commErrors << code; }
    void OnError(const QString &msg) override
    {
        errors << msg;
        activeAtError << (ax && ax->Active());
    }
};

void mapPort(const QString &name, const SimulatedAdapter &s)
{
    QSettings st(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVA_VINTRA2"),
        QStringLiteral("TOLVA_VINTRA2"));
    st.setValue(QStringLiteral("RINGSCOUT/") + name, s.devicePath());
    st.setValue(QStringLiteral("RINGSCOUT/") + name + QStringLiteral("_LINES"), s.sideChannelPath());
    st.sync();
}

qint64 ms(SimulatedAdapter::Clock::time_point a, SimulatedAdapter::Clock::time_point b)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

int indexOf(const QList<Ev> &ev, Ev::Kind kind, int from, int level = -1, const QByteArray &bytes = {})
{
    for (int i = from; i < ev.size(); ++i)
        if (ev[i].kind == kind && (level < 0 || ev[i].level == bool(level))
            && (bytes.isNull() || ev[i].bytes == bytes))
            return i;
    return -1;
}

// Index of the intake's RTS drop after the record at index rec.
int rtsDropAfter(const QList<Ev> &ev, int rec)
{
    return rec < 0 ? -1 : indexOf(ev, Ev::Rts, rec, 0);
}

// Whether the adapter has logged a whole intake of rec: the ACK and RTS raised after it.
bool intakeSeen(const QList<Ev> &ev, const QByteArray &rec)
{
    const int sent = indexOf(ev, Ev::AdapterBytes, 0, -1, rec);
    const int ack = sent < 0 ? -1 : indexOf(ev, Ev::HostBytes, sent, -1, QByteArray("\x06"));
    return ack >= 0 && indexOf(ev, Ev::Rts, ack, 1) > ack;
}

double cpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

} // namespace

class TestPtyLine : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<SimulatedAdapter> m_sim;
    RingScoutAx *m_ax = nullptr;
    Sink m_sink;

    QByteArray recordOf(const QByteArray &field) { return SimulatedAdapter::record(3, 15, 4, 9, 30, field); }

private slots:
    void init()
    {
        m_sim = std::make_unique<SimulatedAdapter>(m_dir.path());
        QVERIFY(m_sim->start());
        mapPort(QStringLiteral("COM3"), *m_sim);
        m_sink = Sink();
        m_ax = new RingScoutAx;
        m_sink.ax = m_ax;
        QCOMPARE(m_ax->Advise(&m_sink, nullptr), kSOk);
        m_ax->setPortName(QStringLiteral("COM3"));
        QVERIFY(m_ax->Open());
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->connected(), 5000);
    }
    void cleanup()
    {
        m_ax->Close();
        m_ax->release();
        m_ax = nullptr;
        m_sim.reset();
    }

    void lineSettingsReadBack()
    {
        // The speed comes back from the kernel through the pty.
        termios t {};
        QCOMPARE(tcgetattr(m_sim->masterFd(), &t), 0);
        QCOMPARE(cfgetospeed(&t), speed_t(B9600));
        QCOMPARE(cfgetispeed(&t), speed_t(B9600));
        // A pty forces CS8 without parity whatever it is told, so the character format is read
        // back from what the line handed to tcsetattr on the same device.
        PtyLine line(m_sim->devicePath(), m_sim->sideChannelPath());
        m_ax->Close();
        QCOMPARE(line.open(), 0);
        const termios r = line.requestedSettings();
        QCOMPARE(cfgetospeed(&r), speed_t(B9600));
        QCOMPARE(r.c_cflag & CSIZE, tcflag_t(CS7));
        QVERIFY(r.c_cflag & PARENB);
        QVERIFY(!(r.c_cflag & PARODD));
        QVERIFY(!(r.c_cflag & CSTOPB));
        QVERIFY(!(r.c_cflag & CRTSCTS)); // output waits for CTS in software
        QVERIFY(r.c_iflag & INPCK);
        QVERIFY(!(r.c_iflag & (IXON | IXOFF)));
        // DTR and RTS raised while open.
        QVERIFY(m_sim->waitFor(
            [](const QList<Ev> &ev) {
                int c = -1;
                for (int i = 0; i < ev.size(); ++i)
                    if (ev[i].kind == Ev::Connected)
                        c = i;
                return c >= 0 && indexOf(ev, Ev::Dtr, c, 1) > c && indexOf(ev, Ev::Rts, c, 1) > c;
            },
            5000));
        // The device is held exclusively: a second open of the same line is refused.
        PtyLine second(m_sim->devicePath(), m_sim->sideChannelPath());
        QCOMPARE(second.open(), EBUSY);
        line.close();
    }

    // Output waits for CTS in software: bytes written while CTS is off stay queued and leave
    // once it is on again; a purge drops them.
    void softwareCtsFlow()
    {
        m_ax->Close();
        PtyLine line(m_sim->devicePath(), m_sim->sideChannelPath());
        QCOMPARE(line.open(), 0);
        m_sim->setCts(false);
        bool cts = true;
        QTRY_VERIFY_WITH_TIMEOUT((line.ctsState(&cts), !cts), 5000);
        m_sim->clearEvents();
        int written = 0;
        bool complete = true;
        QCOMPARE(line.write("held", &written, &complete), 0);
        QVERIFY(!complete);
        std::uint32_t flags = 0;
        int in = 0, out = 0;
        QCOMPARE(line.clearError(&flags, &in, &out), 0);
        QCOMPARE(out, 4);
        QThread::msleep(100);
        QCOMPARE(indexOf(m_sim->events(), Ev::HostBytes, 0), -1);
        m_sim->setCts(true);
        QTRY_VERIFY_WITH_TIMEOUT((line.clearError(&flags, &in, &out), out == 0), 5000);
        QVERIFY(m_sim->waitFor(
            [](const QList<Ev> &e) { return indexOf(e, Ev::HostBytes, 0, -1, "held") >= 0; }, 5000));

        m_sim->setCts(false);
        QTRY_VERIFY_WITH_TIMEOUT((line.ctsState(&cts), !cts), 5000);
        QCOMPARE(line.write("dropped", &written, &complete), 0);
        QCOMPARE(line.purge(), 0);
        m_sim->setCts(true);
        QTRY_VERIFY_WITH_TIMEOUT((line.ctsState(&cts), cts), 5000);
        QCOMPARE(line.clearError(&flags, &in, &out), 0);
        QCOMPARE(out, 0);
        QThread::msleep(100);
        QCOMPARE(indexOf(m_sim->events(), Ev::HostBytes, 0, -1, "dropped"), -1);
        line.close();
    }

    void callDelivered_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("lateMs"); // the record's first byte this much later than usual
        QTest::newRow("number") << QByteArray("0312345678") << int(ntValidNumber) << "0312345678" << 0;
        QTest::newRow("withheld") << QByteArray("P") << int(ntUnnotify) << "P" << 0;
        QTest::newRow("out of range O") << QByteArray("O") << int(ntOutOfRange) << "O" << 0;
        QTest::newRow("out of range S") << QByteArray("S") << int(ntOutOfRange) << "S" << 0;
        QTest::newRow("public phone") << QByteArray("C") << int(ntPublicPhone) << "C" << 0;
        // The data reaching the program after the CTS rise by more than the first byte's usual
        // time, as on a busy machine.
        QTest::newRow("record late after CTS")
            << QByteArray("0312345678") << int(ntValidNumber) << "0312345678" << 300;
    }
    // The record arrives as OnPhoneDetect on the opener's thread, and the adapter sees the ACK
    // after the record.
    void callDelivered()
    {
        QFETCH(QByteArray, field);
        QFETCH(int, kind);
        QFETCH(QString, number);
        QFETCH(int, lateMs);
        m_sim->clearEvents();
        const QByteArray rec = recordOf(field);
        m_sim->placeCall(rec, std::chrono::milliseconds(lateMs));
        QTRY_COMPARE_WITH_TIMEOUT(m_sink.calls, 1, 10000);
        QCOMPARE(m_sink.thread, QThread::currentThread());
        QCOMPARE(m_sink.numType, kind);
        QCOMPARE(m_sink.number, number);
        QCOMPARE(m_sink.hour, 9);
        QVERIFY(m_sim->waitFor([&](const QList<Ev> &e) { return intakeSeen(e, rec); }, 5000));
        const QList<Ev> ev = m_sim->events();
        const int sent = indexOf(ev, Ev::AdapterBytes, 0, -1, rec);
        const int ack = indexOf(ev, Ev::HostBytes, sent, -1, QByteArray("\x06"));
        QVERIFY(sent >= 0 && ack > sent);
        QCOMPARE(ev[ack].bytes, QByteArray("\x06"));
        QCOMPARE(m_sink.errors, QStringList());
    }

    // RTS around the ACK, measured on the adapter's side: raised, dropped 10 ms later, ACK
    // 100 ms after the drop, raised again 100 ms after the ACK (each within 30 ms). A machine
    // under heavy load may stretch one call, so a call is measured again, up to ten times.
    void intakeTimings()
    {
        QString last;
        for (int attempt = 0; attempt < 10; ++attempt) {
            m_sim->clearEvents();
            const int before = m_sink.calls;
            const QByteArray rec = recordOf("0312345678");
            m_sim->placeCall(rec);
            QTRY_COMPARE_WITH_TIMEOUT(m_sink.calls, before + 1, 10000);
            QVERIFY(m_sim->waitFor([&](const QList<Ev> &e) { return intakeSeen(e, rec); }, 5000));
            const QList<Ev> ev = m_sim->events();
            const int sent = indexOf(ev, Ev::AdapterBytes, 0, -1, rec);
            const int drop = rtsDropAfter(ev, sent);
            const int ack = indexOf(ev, Ev::HostBytes, sent, -1, QByteArray("\x06"));
            QVERIFY(sent >= 0 && drop > sent && ack > drop);
            const int raise = indexOf(ev, Ev::Rts, ack, 1);
            QVERIFY(raise > ack);
            const int pulse = indexOf(ev, Ev::Rts, sent, 1);
            QVERIFY(pulse > sent && pulse < drop);
            const qint64 pulseToDrop = ms(ev[pulse].at, ev[drop].at);
            const qint64 dropToAck = ms(ev[drop].at, ev[ack].at);
            const qint64 ackToRaise = ms(ev[ack].at, ev[raise].at);
            last = QStringLiteral("pulse %1 ms, drop to ACK %2 ms, ACK to raise %3 ms")
                       .arg(pulseToDrop)
                       .arg(dropToAck)
                       .arg(ackToRaise);
            if (qAbs(pulseToDrop - 10) <= 30 && qAbs(dropToAck - 100) <= 30 && qAbs(ackToRaise - 100) <= 30)
                return;
            qWarning("timing off, measuring again: %s", qPrintable(last));
        }
        QFAIL(qPrintable(last));
    }

    // A memory read: RTS dropped, the frame 50 ms later, RTS raised after it, the record back.
    void memoryReadTimings()
    {
        const QByteArray rec = recordOf("0398765432");
        m_sim->setMemory(7, rec);
        qint64 dropToFrame = -1;
        for (int attempt = 0; attempt < 10; ++attempt) {
            m_sim->clearEvents();
            IPhoneNumber *p = nullptr;
            QVERIFY(m_ax->ReadMemory(7, &p));
            QCOMPARE(p->Number(), QStringLiteral("0398765432"));
            p->release();
            const QList<Ev> ev = m_sim->events();
            const int frame = indexOf(ev, Ev::HostBytes, 0, -1, QByteArray("\x02M07\x03"));
            QVERIFY(frame >= 0);
            int drop = -1;
            for (int i = frame; i >= 0; --i)
                if (ev[i].kind == Ev::Rts && !ev[i].level) {
                    drop = i;
                    break;
                }
            QVERIFY(drop >= 0);
            QVERIFY(m_sim->waitFor(
                [&](const QList<Ev> &e) { return indexOf(e, Ev::Rts, drop, 1) > drop; }, 5000));
            dropToFrame = ms(ev[drop].at, ev[frame].at);
            if (qAbs(dropToFrame - 50) <= 30)
                return;
        }
        QFAIL(qPrintable(QStringLiteral("RTS drop to frame %1 ms").arg(dropToFrame)));
    }

    void memoryWrite()
    {
        QVERIFY(m_ax->WriteMemory(QStringLiteral("0312345678")));
        QCOMPARE(m_sim->lastWrittenNumber(), QByteArray("0312345678          "));
        m_sim->setWriteReply(0x15);
        QVERIFY(!m_ax->WriteMemory(QStringLiteral("0312345678")));
        QCOMPARE(m_ax->LastError(), int(leWriteFailed));
    }

    void ctsOffRefusesCommands()
    {
        m_sim->setCts(false);
        QThread::msleep(50);
        QVERIFY(!m_ax->ReadMemory(1, nullptr));
        QCOMPARE(m_ax->LastError(), int(leCtsOff));
        m_sim->setCts(true);
        QTRY_VERIFY_WITH_TIMEOUT(m_ax->ReadMemory(1, nullptr), 5000);
    }

    // A command issued while a call is being taken waits for the intake to end.
    void commandDuringIntakeWaits()
    {
        m_sim->clearEvents();
        const QByteArray rec = recordOf("0312345678");
        m_sim->placeCall(rec);
        QVERIFY(m_sim->waitFor(
            [&](const QList<Ev> &ev) {
                return rtsDropAfter(ev, indexOf(ev, Ev::AdapterBytes, 0, -1, rec)) >= 0;
            },
            10000));
        IPhoneNumber *p = nullptr;
        QVERIFY(m_ax->ReadMemory(1, &p)); // blocks on the port lock until the intake is done
        p->release();
        const QList<Ev> ev = m_sim->events();
        const int ack = indexOf(ev, Ev::HostBytes, 0, -1, QByteArray("\x06"));
        const int raise = indexOf(ev, Ev::Rts, ack, 1);
        const int frame = indexOf(ev, Ev::HostBytes, 0, -1, QByteArray("\x02M01\x03"));
        QVERIFY(ack >= 0 && raise > ack);
        QVERIFY2(frame > raise, "the command's frame went out during the intake");
        QTRY_COMPARE_WITH_TIMEOUT(m_sink.calls, 1, 10000);
    }

    // Close during an intake waits for it and for the watch thread.
    void closeJoinsTheWatchThread()
    {
        m_sim->clearEvents();
        const QByteArray rec = recordOf("0312345678");
        m_sim->placeCall(rec);
        QVERIFY(m_sim->waitFor(
            [&](const QList<Ev> &ev) {
                return rtsDropAfter(ev, indexOf(ev, Ev::AdapterBytes, 0, -1, rec)) >= 0;
            },
            10000));
        m_ax->Close();
        QCOMPARE(m_ax->LastError(), 0);
        QVERIFY(!m_ax->port().watchThreadRunning());
        QVERIFY(
            m_sim->waitFor([](const QList<Ev> &ev) { return indexOf(ev, Ev::Disconnected, 0) >= 0; }, 5000));
        // The intake ran to its end (ACK sent, RTS raised again) before the line closed.
        const QList<Ev> ev = m_sim->events();
        const int drop = rtsDropAfter(ev, indexOf(ev, Ev::AdapterBytes, 0, -1, rec));
        const int gone = indexOf(ev, Ev::Disconnected, 0);
        QVERIFY(indexOf(ev, Ev::HostBytes, 0, -1, QByteArray("\x06")) >= 0);
        const int raise = indexOf(ev, Ev::Rts, drop, 1);
        QVERIFY(raise > drop && raise < gone);
        QCoreApplication::processEvents();
        QCOMPARE(m_sink.calls, 0); // its delivery went with the closed port
    }

    void lineErrorReachesTheSink()
    {
        m_sim->lineError(0x0004);
        QTRY_COMPARE_WITH_TIMEOUT(m_sink.commErrors, QList<int> {4}, 5000);
    }

    // An open port waiting for calls sleeps.
    void idlePortSleeps()
    {
        const double before = cpuSeconds();
        QThread::msleep(1000);
        const double used = cpuSeconds() - before;
        QVERIFY2(used < 0.1, qPrintable(QString::number(used)));
    }

    // The adapter goes away while the port waits (its pty and side channel closed): the host
    // hears of it once, as OnError on its own thread, and finds the port closed; a started
    // adapter then opens afresh and its calls arrive.
    void adapterGoneClosesThePort()
    {
        m_sim->stop();
        QTRY_COMPARE_WITH_TIMEOUT(m_sink.errors, QStringList {QStringLiteral("読み込みできません。")}, 8000);
        QCOMPARE(m_sink.activeAtError, QList<bool> {false});
        QVERIFY(!m_ax->Active());
        QVERIFY(!m_ax->port().watchThreadRunning());
        QTest::qWait(300);
        QCOMPARE(m_sink.errors.size(), 1);

        m_sim = std::make_unique<SimulatedAdapter>(m_dir.path());
        QVERIFY(m_sim->start());
        mapPort(QStringLiteral("COM3"), *m_sim);
        QVERIFY(m_ax->Open());
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->connected(), 5000);
        m_sim->placeCall(recordOf("0312345678"));
        QTRY_COMPARE_WITH_TIMEOUT(m_sink.calls, 1, 10000);
    }

    // The adapter's side channel goes away (a pulled cable): the watch thread's waits fail, and
    // it retries without spinning the CPU; close still works.
    void failingWaitDoesNotSpin()
    {
        m_sim->dropSideChannel();
        QThread::msleep(100);
        const double before = cpuSeconds();
        QThread::msleep(1000);
        const double used = cpuSeconds() - before;
        QVERIFY2(used < 0.3, qPrintable(QString::number(used)));
        m_ax->Close();
        QVERIFY(!m_ax->port().watchThreadRunning());
    }
};

TOLVA_TEST_MAIN(TestPtyLine)
#include "tst_ptyline.moc"
