// The port driver against the in-memory line: exact frames, the RTS sequence, every error code,
// the call intake and the watch thread.
#include "callerid/MemoryLine.h"
#include "callerid/RingScoutPort.h"
#include "testsupport/TestMain.h"

#include <QScopeGuard>
#include <QThread>
#include <cerrno>
#include <thread>

using namespace tolva::ringscout;
using Step = MemoryLine::Step;

namespace {

// Builds the 31-byte record the tests feed the port: STX, the fixed "03154" and "0930" fields, the
// number cut or space-padded to 20 bytes, and ETX. For "0312345678" that is 1 + 5 + 4 + (10 digits
// + 10 spaces) + 1 = 31 bytes. The error table's 30- and 32-byte replies are one byte short and
// one byte long of this.
QByteArray record(const QByteArray &number)
{
    QByteArray f = number.left(20);
    // left(20) already caps the size at 20, so the pad count runs from 20 down to 0 and never goes
    // negative; an empty number becomes 20 spaces.
    f.append(QByteArray(20 - f.size(), ' '));
    return QByteArray("\x02") + "03154" + "0930" + f + "\x03";
}

// Whole milliseconds from a to b, truncated by duration_cast. That is why the timing checks accept
// one less than the nominal delay, such as 9 for 10 ms or 49 for 50 ms.
qint64 msBetween(MemoryLine::Clock::time_point a, MemoryLine::Clock::time_point b)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

// Pairs a port with the state of the in-memory line it talks to. The test scripts and inspects the
// line through state, while the port owns the MemoryLine objects it creates.
struct Fixture
{
    // Declared before port, so it is destroyed after it; the factory lambda also keeps its own
    // copy of the pointer.
    std::shared_ptr<MemoryLine::State> state = std::make_shared<MemoryLine::State>();
    std::unique_ptr<RingScoutPort> port;
    Fixture()
    {
        // Each line the port opens is a new MemoryLine over this same state, whatever the name
        // passed in. Steps, sent bytes and scripted errors therefore carry across a close and a
        // reopen, as closeInsideAHandler relies on.
        port = std::make_unique<RingScoutPort>(
            [s = state](const QString &) { return std::make_unique<MemoryLine>(s); });
    }
};

// Index of the first step of a kind at or after from; -1 when none.
int findStep(const QList<Step> &steps, Step::Kind kind, int from = 0, int level = -1)
{
    // from is inclusive. In the chained searches below, each search starts at the previous hit,
    // which differs in kind or level from what is asked next. level -1 accepts either level; 0 and
    // 1 require low or high.
    for (int i = from; i < steps.size(); ++i)
        if (steps[i].kind == kind && (level < 0 || steps[i].level == bool(level)))
            return i;
    return -1;
}

} // namespace

class TestProtocol : public QObject
{
    Q_OBJECT
private slots:
    void frames_data()
    {
        // Each row pairs a frame built by the port's static helpers with the exact bytes it must
        // be.
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("read 1") << RingScoutPort::memoryReadFrame(1) << QByteArray("\x02M01\x03");
        QTest::newRow("read 99") << RingScoutPort::memoryReadFrame(99) << QByteArray("\x02M99\x03");
        // 100 and 255 come out as 00 and 55: only the last two digits of the address go into the
        // read frame.
        QTest::newRow("read 100") << RingScoutPort::memoryReadFrame(100) << QByteArray("\x02M00\x03");
        QTest::newRow("read 255") << RingScoutPort::memoryReadFrame(255) << QByteArray("\x02M55\x03");
        // Write frames carry 'D' and the number padded with spaces to 20 bytes.
        QTest::newRow("write padded") << RingScoutPort::memoryWriteFrame(QStringLiteral("0312345678"))
                                      << QByteArray("\x02"
                                                    "D0312345678          \x03");
        QTest::newRow("write cut at 20")
            << RingScoutPort::memoryWriteFrame(QStringLiteral("0123456789012345678901234"))
            << QByteArray("\x02"
                          "D01234567890123456789\x03");
        // Control bytes in the number would end or restart the frame: they are dropped first.
        QTest::newRow("write: STX and ETX dropped")
            << RingScoutPort::memoryWriteFrame(QStringLiteral("03\u0002"
                                                              "1234\u0003"
                                                              "5678"))
            << QByteArray("\x02"
                          "D0312345678          \x03");
        // Dropping ACK, newline, tab and DEL leaves 25 digits, and only then is the result cut to
        // 20. Cutting first would let the control bytes take the place of real digits.
        QTest::newRow("write: ACK, line break, tab and DEL dropped before the cut")
            << RingScoutPort::memoryWriteFrame(QStringLiteral("\u0006"
                                                              "0123456789\n0123456789\t\u007f"
                                                              "01234"))
            << QByteArray("\x02"
                          "D01234567890123456789\x03");
        // With every byte dropped, the number field is 20 spaces, so the frame keeps its full
        // size.
        QTest::newRow("write: only control bytes")
            << RingScoutPort::memoryWriteFrame(QStringLiteral("\u0002\u0003"))
            << QByteArray("\x02"
                          "D                    \x03");
    }
    void frames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, expected);
        QCOMPARE(frame, expected);
        // Every write frame must be 23 bytes whatever its input: STX, 'D', 20 number bytes and
        // ETX.
        if (frame.at(1) == 'D')
            QCOMPARE(frame.size(), 23);
    }

    // The frames leave the port exactly so, RTS dropped 50 ms before the frame and raised after it.
    void commandsOnTheLine()
    {
        Fixture f;
        const QByteArray reply = record("0312345678");
        // replies() maps each exact frame to its answer: the read frame gets the record, and the
        // write frame gets a single ACK byte.
        f.state->answer = MemoryLine::replies({{"\x02M01\x03", reply},
            {"\x02"
             "D0312345678          \x03",
                "\x06"}});
        f.port->OpenPort();
        QCOMPARE(f.port->ReadAdapterMemory(1), reply);
        // sentBytes accumulates everything written, so after the read it holds just the 5-byte
        // read frame.
        QCOMPARE(f.state->sentBytes(), QByteArray("\x02M01\x03"));
        const QList<Step> steps = f.state->stepsCopy();
        const int purge = findStep(steps, Step::Purge);
        const int up = findStep(steps, Step::Rts, purge, 1);
        const int down = findStep(steps, Step::Rts, up, 0);
        const int write = findStep(steps, Step::Write, down);
        const int upAgain = findStep(steps, Step::Rts, write, 1);
        // Order for one command: purge, RTS raised, RTS dropped, the frame, then RTS raised again.
        QVERIFY(purge >= 0 && up > purge && down > up && write > down && upAgain > write);
        // RTS stays up about 10 ms before the drop, and the frame follows the drop by about 50 ms;
        // each bound is one below nominal to absorb truncation.
        QVERIFY(msBetween(steps[up].at, steps[down].at) >= 9);
        QVERIFY(msBetween(steps[down].at, steps[write].at) >= 49);

        f.port->WriteAdapterMemory(QStringLiteral("0312345678"));
        // mid(5) skips the read frame sent earlier, leaving only the write frame.
        QCOMPARE(f.state->sentBytes().mid(5),
            QByteArray("\x02"
                       "D0312345678          \x03"));
        f.port->ClosePort();
    }

    void errorTable_data()
    {
        // Columns: the command, what the line answers to any frame, a scripted line condition, and
        // the PortError code, message and system error that are expected.
        QTest::addColumn<char>("command"); // R read, W write
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("script");
        QTest::addColumn<uint>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("sysError");
        const QString reply = QStringLiteral("パケット受信タイムアウトまたはデータ異常です。");
        const QString send = QStringLiteral("パケット送信タイムアウト");
        const QString cts = QStringLiteral("CTS がオフ状態のため通信できません。");
        const QByteArray rec = record("0312345678");
        // A read reply must be exactly the 31-byte record; a reply that is too short, too long or
        // absent gives the same code.
        QTest::newRow("read: 30-byte reply") << 'R' << rec.left(30) << "" << 0x302u << reply << 0u;
        QTest::newRow("read: 32-byte reply") << 'R' << rec + "x"
                                             << "" << 0x302u << reply << 0u;
        QTest::newRow("read: no reply") << 'R' << QByteArray() << "" << 0x302u << reply << 0u;
        QTest::newRow("read: CTS off") << 'R' << rec << "ctsOff" << 0x901u << cts << 0u;
        QTest::newRow("read: frame never leaves") << 'R' << rec << "stall" << 0x301u << send << 0u;
        // Errors reported by the line itself carry its errno as sysErrorCode; protocol errors
        // carry 0.
        QTest::newRow("read: read fails")
            << 'R' << rec << "readError" << 0x212u << QStringLiteral("読み込みできません。") << uint(EIO);
        // shortReadBy = 1 delivers 30 of the 31 bytes asked for, and shortWriteBy = 1 sends 4 of
        // the 5-byte read frame; both counts appear in the message.
        QTest::newRow("read: short read") << 'R' << rec << "shortRead" << 0x211u
                                          << QStringLiteral("読み込み不足です。（要求=31 実際=30）") << 0u;
        QTest::newRow("read: write fails")
            << 'R' << rec << "writeError" << 0x202u << QStringLiteral("書き込みできません。") << uint(EIO);
        QTest::newRow("read: short write") << 'R' << rec << "shortWrite" << 0x201u
                                           << QStringLiteral("書き込み不足です。（要求=5 実際=4）") << 0u;
        QTest::newRow("read: closed port")
            << 'R' << rec << "closed" << 0x120u << QStringLiteral("ポートはオープンしていません。") << 0u;
        // A write expects exactly one ACK byte back. Nothing or two bytes is a receive error, and
        // a single other byte, NAK here, has its own code.
        QTest::newRow("write: no reply") << 'W' << QByteArray() << "" << 0x402u << reply << 0u;
        QTest::newRow("write: two bytes") << 'W' << QByteArray("\x06\x06") << "" << 0x402u << reply << 0u;
        QTest::newRow("write: NAK") << 'W' << QByteArray("\x15") << "" << 0x403u
                                    << QStringLiteral("ACK 以外を受信しました。") << 0u;
        QTest::newRow("write: CTS off") << 'W' << QByteArray("\x06") << "ctsOff" << 0x901u << cts << 0u;
        QTest::newRow("write: frame never leaves")
            << 'W' << QByteArray("\x06") << "stall" << 0x401u << send << 0u;
        QTest::newRow("write: closed port") << 'W' << QByteArray("\x06") << "closed" << 0x120u
                                            << QStringLiteral("ポートはオープンしていません。") << 0u;
    }
    void errorTable()
    {
        QFETCH(char, command);
        QFETCH(QByteArray, reply);
        QFETCH(QString, script);
        QFETCH(uint, code);
        QFETCH(QString, text);
        QFETCH(uint, sysError);

        Fixture f;
        // Every frame gets the same scripted reply, whatever its content.
        f.state->answer = [reply](const QByteArray &) { return reply; };
        // The closed row never opens, so its command meets a port that was never opened.
        if (script != QLatin1String("closed"))
            f.port->OpenPort();
        if (script == QLatin1String("ctsOff"))
            f.state->setCts(false);
        else if (script == QLatin1String("stall"))
            f.state->ctsOffWhenRtsDrops = true;
        else if (script == QLatin1String("readError"))
            f.state->readError = EIO;
        else if (script == QLatin1String("shortRead"))
            f.state->shortReadBy = 1;
        else if (script == QLatin1String("writeError"))
            f.state->writeError = EIO;
        else if (script == QLatin1String("shortWrite"))
            f.state->shortWriteBy = 1;

        try {
            if (command == 'R')
                f.port->ReadAdapterMemory(1);
            else
                f.port->WriteAdapterMemory(QStringLiteral("0312345678"));
            // Reaching this point means the command returned normally, which fails the row.
            QFAIL("no error raised");
        } catch (const PortError &e) {
            QCOMPARE(e.errorCode(), code);
            QCOMPARE(e.message(), text);
            QCOMPARE(e.sysErrorCode(), sysError);
        }
        if (script == QLatin1String("ctsOff")) {
            // Refused after the purge, without touching RTS or sending anything.
            const QList<Step> steps = f.state->stepsCopy();
            QVERIFY(findStep(steps, Step::Purge) >= 0);
            QCOMPARE(findStep(steps, Step::Rts), -1);
            QVERIFY(f.state->sentBytes().isEmpty());
        }
        if (script == QLatin1String("stall")) {
            // The frame that missed its time is dropped, not sent when CTS comes back.
            f.state->setCts(true);
            // CTS is back on, and clearError is called through a new MemoryLine over the same
            // state. Its output counts are not checked; only the empty sentBytes after it matters.
            int in = 0, out = 0;
            std::uint32_t flags = 0;
            MemoryLine(f.state).clearError(&flags, &in, &out);
            QVERIFY(f.state->sentBytes().isEmpty());
        }
        // ClosePort runs for every row, including the closed one, where the port was never opened.
        f.port->ClosePort();
    }

    void commandWhileAnotherThreadCloses_data()
    {
        QTest::addColumn<char>("command");
        QTest::newRow("read") << 'R';
        QTest::newRow("write") << 'W';
    }
    // A command waiting for the port lock while another thread closes the port (its close takes
    // 20 ms) finds the line gone: it fails as a command on a closed port, it does not crash.
    void commandWhileAnotherThreadCloses()
    {
        QFETCH(char, command);
        Fixture f;
        f.state->answer = MemoryLine::replies({{"\x02M01\x03", record("0312345678")},
            {"\x02"
             "D0312345678          \x03",
                "\x06"}});
        // Stretches the close to 20 ms so the command below can run into it while it is under way.
        f.state->closeDelayMs = 20;
        f.port->OpenPort();
        // ClosePort runs on its own thread so this thread can issue a command during it.
        std::thread closer([&] { f.port->ClosePort(); });
        // A failing check returns from the slot early; the guard still joins, so the std::thread
        // is never destroyed while joinable, which would call std::terminate.
        const auto joined = qScopeGuard([&closer] {
            if (closer.joinable()) // a failed check returns early
                closer.join();
        });
        {
            // Begun: on a busy machine the close may also have ended before this thread looks.
            std::unique_lock g(f.state->mutex);
            // Waits on the line state's condition variable, for at most 10 s, until the close has
            // begun, so the command is issued only after that point.
            QVERIFY(
                f.state->cv.wait_for(g, std::chrono::seconds(10), [&] { return f.state->closesBegun > 0; }));
        }
        try {
            if (command == 'R')
                f.port->ReadAdapterMemory(1);
            else
                f.port->WriteAdapterMemory(QStringLiteral("0312345678"));
            QFAIL("the command ran on a closed port");
        } catch (const PortError &e) {
            // Whichever way the race falls, the command must report a port that is not open.
            QCOMPARE(e.errorCode(), 0x120u);
            QCOMPARE(e.message(), QStringLiteral("ポートはオープンしていません。"));
        }
        closer.join();
        QVERIFY(!f.port->Active());
        // No frame reached the line, so the command did not slip in between the start and the end
        // of the close.
        QVERIFY(f.state->sentBytes().isEmpty());
    }

    void openFailure()
    {
        Fixture f;
        // openError makes the line's open fail with ENOENT; the name set just before appears in
        // the message.
        f.state->openError = ENOENT;
        f.port->setPortName(QStringLiteral("COM7"));
        try {
            f.port->OpenPort();
            QFAIL("open succeeded");
        } catch (const PortError &e) {
            QCOMPARE(e.errorCode(), 0x101u);
            QCOMPARE(e.message(), QStringLiteral("COM7ポートをオープンできません。"));
            QCOMPARE(e.sysErrorCode(), uint(ENOENT));
        }
        // A failed open leaves neither an active port nor a watch thread behind.
        QVERIFY(!f.port->Active());
        QVERIFY(!f.port->watchThreadRunning());
    }

    void portNameWhileOpen()
    {
        Fixture f;
        f.port->OpenPort();
        // The port already has this name, so setting it passes while open; a different name throws
        // 0x110 and leaves the name unchanged.
        f.port->setPortName(QStringLiteral("COM1")); // the same name is accepted
        try {
            f.port->setPortName(QStringLiteral("COM2"));
            QFAIL("name accepted while open");
        } catch (const PortError &e) {
            QCOMPARE(e.errorCode(), 0x110u);
            QCOMPARE(e.message(), QStringLiteral("回線をクローズしてから設定して下さい。"));
        }
        QCOMPARE(f.port->PortName(), QStringLiteral("COM1"));
        f.port->ClosePort();
        // Once the port is closed, the name can change.
        f.port->setPortName(QStringLiteral("COM2"));
        QCOMPARE(f.port->PortName(), QStringLiteral("COM2"));
    }

    // A record is read, acknowledged with the RTS pulse and delivered on the opening thread.
    void callIntake()
    {
        Fixture f;
        QThread *deliveredOn = nullptr;
        QByteArray delivered;
        f.port->OnPhoneDetect = [&](const QByteArray &p) {
            deliveredOn = QThread::currentThread();
            delivered = p;
        };
        f.port->OpenPort();
        const QByteArray rec = record("0312345678");
        // placeCall pushes the record through the in-memory line as an incoming call.
        f.state->placeCall(rec);
        // QTRY pumps the event loop while it waits, which lets a handler queued to this thread
        // run.
        QTRY_VERIFY_WITH_TIMEOUT(!delivered.isEmpty(), 10000);
        QCOMPARE(delivered, rec);
        QCOMPARE(deliveredOn, QThread::currentThread());

        // Intake order: the record read, RTS raised, RTS dropped, ACK written, RTS raised again.
        const QList<Step> steps = f.state->stepsCopy();
        const int read = findStep(steps, Step::Read);
        const int up = findStep(steps, Step::Rts, read, 1);
        const int down = findStep(steps, Step::Rts, up, 0);
        const int ack = findStep(steps, Step::Write, down);
        const int upAgain = findStep(steps, Step::Rts, ack, 1);
        QVERIFY(read >= 0 && up > read && down > up && ack > down && upAgain > ack);
        QCOMPARE(steps[read].bytes, rec);
        QCOMPARE(steps[ack].bytes, QByteArray("\x06"));
        // About 110 ms from the read to the ACK (the 10 ms RTS pulse plus 100 ms after the drop),
        // and about 100 ms from the ACK to the final raise; each bound is one below nominal.
        QVERIFY(msBetween(steps[read].at, steps[ack].at) >= 109);
        QVERIFY(msBetween(steps[ack].at, steps[upAgain].at) >= 99);
        f.port->ClosePort();
    }

    // With AsyncHandling the events run on the raising thread (the watch thread) at once.
    void asyncHandlingCallsDirectly()
    {
        Fixture f;
        f.port->setAsyncHandling(true);
        // Atomic because the handler writes it from the watch thread while this thread polls it.
        std::atomic<QThread *> on {nullptr};
        f.port->OnPhoneDetect = [&](const QByteArray &) { on = QThread::currentThread(); };
        f.port->OpenPort();
        f.state->placeCall(record("0312345678"));
        const auto deadline = MemoryLine::Clock::now() + std::chrono::seconds(10);
        // Plain sleeps with no processEvents: in this mode the handler runs without the event
        // loop.
        while (!on.load() && MemoryLine::Clock::now() < deadline)
            QThread::msleep(5); // no event loop needed
        QVERIFY(on.load());
        QVERIFY(on.load() != QThread::currentThread());
        f.port->ClosePort();
    }

    // With AsyncHandling a handler runs on the watch thread and may close the port there: a call
    // that arrived together with the line error is then left alone, not read from a closed line.
    void closeFromALineErrorHandlerOnTheWatchThread()
    {
        Fixture f;
        f.port->setAsyncHandling(true);
        std::atomic<int> errors {0};
        std::atomic<bool> detected {false};
        // Runs on the watch thread and closes the port from there.
        f.port->OnCommError = [&](std::uint32_t) {
            ++errors;
            f.port->ClosePort();
        };
        f.port->OnPhoneDetect = [&](const QByteArray &) { detected = true; };
        f.port->OpenPort();
        {
            // Under the line's mutex: queue a record, set an error flag, mark both wake-up bits
            // together and wake the waiter. A single wait then returns the error and the incoming
            // data at once.
            std::lock_guard g(f.state->mutex);
            f.state->rx.append(record("0312345678"));
            f.state->errFlags |= 0x0008;
            f.state->pendingMask |= 0x80 | 0x08; // both in one wait
            f.state->cv.notify_all();
        }
        const auto deadline = MemoryLine::Clock::now() + std::chrono::seconds(10);
        // The handler's close ends the watch thread; poll for that, bounded by 10 s.
        while (f.port->watchThreadRunning() && MemoryLine::Clock::now() < deadline)
            QThread::msleep(5);
        QVERIFY(!f.port->watchThreadRunning());
        QCOMPARE(errors.load(), 1);
        QVERIFY(!f.port->Active());
        // The record queued with the error was neither read nor delivered after the close.
        QVERIFY(!detected.load());
    }

    void shortRecordIsAnError()
    {
        Fixture f;
        QString error;
        bool detected = false;
        f.port->OnError = [&](const QString &m) { error = m; };
        f.port->OnPhoneDetect = [&](const QByteArray &) { detected = true; };
        f.port->OpenPort();
        const auto start = MemoryLine::Clock::now();
        // Only the first 20 of the record's 31 bytes arrive.
        f.state->placeCall(record("0312345678").left(20));
        QTRY_VERIFY_WITH_TIMEOUT(!error.isEmpty(), 10000);
        QCOMPARE(error, QStringLiteral("パケット受信タイムアウトまたはデータ異常です。"));
        QVERIFY(!detected);
        const QList<Step> steps = f.state->stepsCopy();
        const int purge = findStep(steps, Step::Purge);
        QVERIFY(purge >= 0);
        // The purge must come at least 1090 ms after the call began, so the port keeps waiting
        // that long for the missing bytes before it discards the input.
        QVERIFY(msBetween(start, steps[purge].at) >= 1090);
        f.port->ClosePort();
    }

    void ctsChangesWithoutRecord()
    {
        Fixture f;
        QStringList traces;
        std::mutex m;
        // Traces may come from the watch thread, so the list is guarded by m.
        f.port->OnAsyncTrace = [&](const QString &t, std::uint32_t) {
            std::lock_guard g(m);
            traces << t;
        };
        bool detected = false;
        f.port->OnPhoneDetect = [&](const QByteArray &) { detected = true; };
        f.port->OpenPort();
        f.state->setCts(false);
        // The comma expression keeps a temporary lock_guard on m alive until the end of the full
        // expression, so contains() reads the list under the lock.
        QTRY_VERIFY_WITH_TIMEOUT(
            (std::lock_guard(m), traces.contains(QStringLiteral("***ＣＴＳオフ***"))), 5000);
        f.state->setCts(true);
        QTRY_VERIFY_WITH_TIMEOUT(
            (std::lock_guard(m), traces.contains(QStringLiteral("***ＣＴＳオン***"))), 5000);
        // Allow 100 ms for a delivery that must not come: CTS going off and on without a record is
        // not a call.
        QTest::qWait(100);
        QVERIFY(!detected);
        QVERIFY(!traces.contains(QStringLiteral("***電話着信***")));
        f.port->ClosePort();
    }

    // The record comes late after the CTS rise (the driver hands the bytes on while the machine
    // is busy): it is still taken while CTS stays on and no command has run since; bytes after
    // CTS fell, or after a command, are no call.
    void lateRecord_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<bool>("taken");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("CTS falls") << "cts off" << false;
        QTest::newRow("a command") << "command" << false;
    }
    void lateRecord()
    {
        QFETCH(QString, between);
        QFETCH(bool, taken);
        Fixture f;
        // The read frame is answered with a record whose number field is all spaces; only the
        // "command" row sends it.
        f.state->answer = MemoryLine::replies({{"\x02M01\x03", record("")}});
        QStringList traces;
        std::mutex m;
        f.port->OnAsyncTrace = [&](const QString &t, std::uint32_t) {
            std::lock_guard g(m);
            traces << t;
        };
        QByteArray delivered;
        QStringList errors;
        f.port->OnPhoneDetect = [&](const QByteArray &p) { delivered = p; };
        f.port->OnError = [&](const QString &e) { errors << e; };
        f.port->OpenPort();
        // This CTS rise opens the window in which a record is taken as a call.
        f.state->setCts(true);
        QTRY_VERIFY_WITH_TIMEOUT(
            (std::lock_guard(m), traces.contains(QStringLiteral("***ＣＴＳオン***"))), 5000);
        // The record is held back 200 ms past the CTS rise, beyond the first byte's usual time.
        QTest::qWait(200); // well past the first byte's usual time
        if (between == "cts off") {
            f.state->setCts(false);
            QTRY_VERIFY_WITH_TIMEOUT(
                (std::lock_guard(m), traces.contains(QStringLiteral("***ＣＴＳオフ***"))), 5000);
        } else if (between == "command") {
            // A command in between, answered with the scripted blank record.
            QCOMPARE(f.port->ReadAdapterMemory(1), record(""));
        }
        const QByteArray rec = record("0312345678");
        // The late record's bytes come in now.
        f.state->arrive(rec);
        if (taken) {
            QTRY_COMPARE_WITH_TIMEOUT(delivered, rec, 10000);
            const QList<Step> steps = f.state->stepsCopy();
            // An ACK write follows the read of the record.
            QVERIFY(findStep(steps, Step::Write, findStep(steps, Step::Read)) >= 0); // the ACK
        } else {
            // Allow 300 ms for a delivery that must not happen.
            QTest::qWait(300);
            QVERIFY(delivered.isEmpty());
            QVERIFY(!traces.contains(QStringLiteral("***電話着信***")));
        }
        // In no row are the late bytes reported as an error; they are either taken or ignored
        // without a trace.
        QCOMPARE(errors, QStringList());
        f.port->ClosePort();
    }

    // A wait on the line that fails (the device is gone) is told once, as OnError on the opening
    // thread, and the port is closed before the handler runs.
    void lostLineClosesThePort()
    {
        Fixture f;
        // Every wait fails for as long as the test runs.
        f.state->waitFailures = 1000000;
        QStringList errors;
        bool activeInHandler = true;
        QThread *on = nullptr;
        f.port->OnError = [&](const QString &e) {
            errors << e;
            // Captures Active() from inside the handler, where it must already be false.
            activeInHandler = f.port->Active();
            on = QThread::currentThread();
        };
        f.port->OpenPort();
        QTRY_COMPARE_WITH_TIMEOUT(errors, QStringList {QStringLiteral("読み込みできません。")}, 5000);
        QCOMPARE(on, QThread::currentThread());
        QVERIFY(!activeInHandler);
        QVERIFY(!f.port->Active());
        QVERIFY(!f.port->watchThreadRunning());
        // A further 300 ms shows that the error is not reported again.
        QTest::qWait(300);
        QCOMPARE(errors.size(), 1);
    }

    void lineErrorReachesOpenerThread()
    {
        Fixture f;
        std::uint32_t flags = 0;
        QThread *on = nullptr;
        f.port->OnCommError = [&](std::uint32_t fl) {
            flags = fl;
            on = QThread::currentThread();
        };
        f.port->OpenPort();
        // The handler assigns rather than ORs, so the value it last receives must hold both flags:
        // 0x0008 | 0x0004 = 0x000C.
        f.state->lineError(0x0008 | 0x0004);
        QTRY_COMPARE_WITH_TIMEOUT(flags, 0x000Cu, 5000);
        QCOMPARE(on, QThread::currentThread());
        f.port->ClosePort();
    }

    void eventsWaitForTheMessageLoop()
    {
        Fixture f;
        bool detected = false;
        f.port->OnPhoneDetect = [&](const QByteArray &) { detected = true; };
        f.port->OpenPort();
        f.state->placeCall(record("0312345678"));
        // The intake ends with RTS raised after the ACK; wait for it without pumping events.
        const auto deadline = MemoryLine::Clock::now() + std::chrono::seconds(10);
        for (;;) {
            const QList<Step> steps = f.state->stepsCopy();
            const int ack = findStep(steps, Step::Write);
            if (ack >= 0 && findStep(steps, Step::Rts, ack, 1) >= 0)
                break;
            QVERIFY(MemoryLine::Clock::now() < deadline);
            QThread::msleep(10);
        }
        // Grace time showing that the delivery does not happen without the event loop.
        QThread::msleep(50);
        QVERIFY(!detected);
        // Pumping the loop once delivers the queued call.
        QCoreApplication::processEvents();
        QVERIFY(detected);
        f.port->ClosePort();
    }

    // Close waits for an intake in progress and for the watch thread to end.
    void closeJoinsTheWatchThread()
    {
        Fixture f;
        bool detected = false;
        f.port->OnPhoneDetect = [&](const QByteArray &) { detected = true; };
        f.port->OpenPort();
        QVERIFY(f.port->watchThreadRunning());
        f.state->placeCall(record("0312345678"));
        const auto deadline = MemoryLine::Clock::now() + std::chrono::seconds(10);
        // Waits until the watch thread has read the record, so the Close below lands in the middle
        // of the intake.
        while (findStep(f.state->stepsCopy(), Step::Read) < 0) {
            QVERIFY(MemoryLine::Clock::now() < deadline);
            QThread::msleep(1);
        }
        f.port->ClosePort();
        QVERIFY(!f.port->watchThreadRunning());
        QVERIFY(!f.port->Active());
        const QList<Step> steps = f.state->stepsCopy();
        const int ack = findStep(steps, Step::Write);
        QVERIFY(ack >= 0);
        QVERIFY(findStep(steps, Step::Rts, ack, 1) >= 0); // the intake ran to its end
        // Pumping events after the close must not deliver the call queued during the intake.
        QCoreApplication::processEvents();
        QVERIFY(!detected); // queued for a window that is gone
    }

    // A handler may close the port (wait mode stopped from a box the handler shows): the close
    // happens inside the window's own delivery, and later events are dropped.
    void closeInsideAHandler()
    {
        Fixture f;
        int calls = 0;
        // The handler closes the port from inside its own delivery.
        f.port->OnPhoneDetect = [&](const QByteArray &) {
            ++calls;
            f.port->ClosePort();
        };
        QString error;
        f.port->OnError = [&](const QString &m) { error = m; };
        f.port->OpenPort();
        f.state->placeCall(record("0312345678"));
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
        QVERIFY(!f.port->Active());
        QVERIFY(!f.port->watchThreadRunning());
        QTest::qWait(50);
        // 50 ms later there has been no second delivery, and no error was reported for the close
        // inside the handler.
        QCOMPARE(calls, 1);
        QVERIFY(error.isEmpty());
        // The port opens again and delivers again.
        f.port->OnPhoneDetect = [&](const QByteArray &) { ++calls; };
        f.port->OpenPort();
        f.state->placeCall(record("0312345678"));
        QTRY_COMPARE_WITH_TIMEOUT(calls, 2, 10000);
        f.port->ClosePort();
    }

    // A wait that keeps failing (device gone) is retried calmly, not in a tight loop.
    void failingWaitDoesNotSpin()
    {
        Fixture f;
        // Every wait fails for as long as the test runs.
        f.state->waitFailures = 1000000;
        f.port->OpenPort();
        QThread::msleep(500);
        int waits;
        {
            std::lock_guard g(f.state->mutex);
            waits = f.state->waits;
        }
        // At most 10 waits in 500 ms, so on average the retries are spaced 50 ms or more apart.
        QVERIFY2(waits <= 10, qPrintable(QString::number(waits)));
        const auto t0 = MemoryLine::Clock::now();
        f.port->ClosePort();
        // Close must end the retrying watch thread within a second.
        QVERIFY(msBetween(t0, MemoryLine::Clock::now()) < 1000);
        QVERIFY(!f.port->watchThreadRunning());
    }
};

TOLVA_TEST_MAIN(TestProtocol)
#include "tst_protocol.moc"
