// Port list, COM name mapping and the choice of line.
#include "callerid/LineSettings.h"
#include "callerid/PortSettings.h"
#include "callerid/PtyLine.h"
#include "callerid/TermiosLine.h"
#include "testsupport/TestMain.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <cstring>
#include <termios.h>

using namespace tolva::ringscout;

namespace {
void setPortSetting(const QString &key, const QString &value)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVA_VINTRA2"),
        QStringLiteral("TOLVA_VINTRA2"));
    s.setValue(QStringLiteral("RINGSCOUT/") + key, value);
    s.sync();
}
// QVERIFY inside this void helper only returns from the helper, not from the calling test.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}
} // namespace

class TestPortSettings : public QObject
{
    Q_OBJECT
private slots:
    // Present devices only, USB and ACM adapters first, numbers in numeric order.
    void presentDevices()
    {
        // Builds a fake sysfs tree and a fake dev tree under the isolated root and passes both to
        // the scan.
        const QString root = tolva::test::isolatedRoot() + QStringLiteral("/fake");
        const QString sys = root + QStringLiteral("/sys");
        const QString dev = root + QStringLiteral("/dev");
        // Per name: a sys entry, an optional device subdirectory, an optional type file, and
        // optionally a device node.
        auto port = [&](const QString &name, bool device, const QByteArray &type = {}, bool node = true) {
            QDir().mkpath(sys + QLatin1Char('/') + name);
            if (device)
                QDir().mkpath(sys + QLatin1Char('/') + name + QStringLiteral("/device"));
            if (!type.isNull()) {
                QFile f(sys + QLatin1Char('/') + name + QStringLiteral("/type"));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(type + "\n");
            }
            if (node)
                touch(dev + QLatin1Char('/') + name);
        };
        // Expected order is ttyUSB before ttyACM before ttyS, numeric within each family (ttyS2
        // before ttyS10). ttyS1 is excluded by its type 0, ttyUSB2 by its missing node, and tty1
        // by its missing device directory.
        port(QStringLiteral("ttyS0"), true, "4");
        port(QStringLiteral("ttyS1"), true, "0"); // no UART behind it
        port(QStringLiteral("ttyS10"), true, "4");
        port(QStringLiteral("ttyS2"), true, "4");
        port(QStringLiteral("ttyUSB1"), true);
        port(QStringLiteral("ttyUSB0"), true);
        port(QStringLiteral("ttyACM0"), true);
        port(QStringLiteral("ttyUSB2"), true, {}, false); // unplugged: no device node
        port(QStringLiteral("tty1"), false); // a console, not a port
        QCOMPARE(PortSettings::presentSerialDevices(sys, dev),
            (QStringList {dev + "/ttyUSB0", dev + "/ttyUSB1", dev + "/ttyACM0", dev + "/ttyS0",
                dev + "/ttyS2", dev + "/ttyS10"}));
    }

    void comNamesMapToDevices()
    {
        setPortSetting(QStringLiteral("COM3"), QStringLiteral("/dev/ttyCID"));
        QCOMPARE(PortSettings::deviceFor(QStringLiteral("COM3")), QStringLiteral("/dev/ttyCID"));
        // COM names match regardless of case, a full device path is returned as given, and LPT1
        // and COM0 give an empty result.
        QCOMPARE(PortSettings::deviceFor(QStringLiteral("com3")), QStringLiteral("/dev/ttyCID"));
        QCOMPARE(PortSettings::deviceFor(QStringLiteral("/dev/ttyUSB7")), QStringLiteral("/dev/ttyUSB7"));
        QVERIFY(PortSettings::deviceFor(QStringLiteral("LPT1")).isEmpty());
        QVERIFY(PortSettings::deviceFor(QStringLiteral("COM0")).isEmpty());
        // Without a setting, COMn is the n-th present port.
        const QStringList present = PortSettings::presentSerialDevices();
        // value(0) gives an empty string when no port is present, which is then the expected
        // result.
        QCOMPARE(PortSettings::deviceFor(QStringLiteral("COM1")), present.value(0));
    }

    void portNamesListPresentMappedPorts()
    {
        const QString a = tolva::test::isolatedRoot() + QStringLiteral("/ttyA");
        touch(a);
        setPortSetting(QStringLiteral("COM5"), a);
        // COM6 repeats COM5's device and must not be listed; COM7's device is missing, so it is
        // left out too.
        setPortSetting(QStringLiteral("COM6"), a); // the same device again
        setPortSetting(QStringLiteral("COM7"), tolva::test::isolatedRoot() + QStringLiteral("/missing"));
        setPortSetting(QStringLiteral("COM12"), tolva::test::isolatedRoot() + QStringLiteral("/ttyA2"));
        // Created after the mapping was saved: presence is judged when the list is built.
        touch(tolva::test::isolatedRoot() + QStringLiteral("/ttyA2"));
        const QStringList names = PortSettings::GetSerialPortNames();
        QVERIFY(names.contains(QStringLiteral("COM5")));
        QVERIFY(!names.contains(QStringLiteral("COM6")));
        QVERIFY(!names.contains(QStringLiteral("COM7")));
        QVERIFY(names.contains(QStringLiteral("COM12")));
        // Ordered by number: COM5 comes before COM12, although "COM12" sorts first as a string.
        QVERIFY(names.indexOf(QStringLiteral("COM5")) < names.indexOf(QStringLiteral("COM12")));
    }

    // The line settings do not depend on what an earlier user of the device left set.
    void lineSettingsAreWhole_data()
    {
        QTest::addColumn<bool>("hardwareFlow");
        QTest::newRow("software CTS flow") << false;
        QTest::newRow("CRTSCTS") << true;
    }
    void lineSettingsAreWhole()
    {
        QFETCH(bool, hardwareFlow);
        // One structure is all zero bits, the other all one bits; identical results show every
        // flag is set or cleared explicitly.
        termios clean {};
        termios dirty;
        std::memset(&dirty, 0xFF, sizeof dirty);
        applyLineSettings(adapterLineSettings(), &clean, hardwareFlow);
        applyLineSettings(adapterLineSettings(), &dirty, hardwareFlow);
        // Only input parity checking remains in the input flags.
        QCOMPARE(dirty.c_iflag, tcflag_t(INPCK));
        QCOMPARE(dirty.c_oflag, tcflag_t(0));
        QCOMPARE(dirty.c_lflag, tcflag_t(0));
        // Baud bits are masked here and checked through cfget*speed. What remains: 7 data bits,
        // parity on (even, since PARODD is clear), receiver on, modem control lines ignored,
        // hang-up on close, plus CRTSCTS only for hardware flow.
        QCOMPARE(dirty.c_cflag & ~tcflag_t(CBAUD | CBAUDEX | CIBAUD),
            tcflag_t(CS7 | PARENB | CREAD | CLOCAL | HUPCL | (hardwareFlow ? CRTSCTS : 0)));
        QCOMPARE(dirty.c_cflag, clean.c_cflag);
        QCOMPARE(cfgetospeed(&dirty), speed_t(B9600));
        QCOMPARE(cfgetispeed(&dirty), speed_t(B9600));
        // VMIN and VTIME of 0 make reads return at once with whatever is available.
        QCOMPARE(int(dirty.c_cc[VMIN]), 0);
        QCOMPARE(int(dirty.c_cc[VTIME]), 0);
        // XON (0x11) and XOFF (0x13) as the start and stop characters.
        QCOMPARE(int(dirty.c_cc[VSTART]), 0x11);
        QCOMPARE(int(dirty.c_cc[VSTOP]), 0x13);
    }

    // What a change of the driver's counters or of the CTS level between two polls reports:
    // the line error flags and the events of the watch thread.
    void lineEventsFromTheDriver_data()
    {
        QTest::addColumn<QString>("counter");
        QTest::addColumn<bool>("ctsLevelChanges");
        QTest::addColumn<uint>("mask");
        QTest::addColumn<uint>("flags");
        QTest::newRow("nothing") << "" << false << 0u << 0u;
        // A CTS change is reported either by the counter or by a level change alone. Each error
        // counter sets kEvErr and its own flag bit, and a change in the receive counter reports
        // nothing.
        QTest::newRow("CTS counted") << "cts" << false << uint(kEvCts) << 0u;
        QTest::newRow("CTS level only (UART without modem interrupt)") << "" << true << uint(kEvCts) << 0u;
        QTest::newRow("frame") << "frame" << false << uint(kEvErr) << 0x0008u;
        QTest::newRow("parity") << "parity" << false << uint(kEvErr) << 0x0004u;
        QTest::newRow("overrun") << "overrun" << false << uint(kEvErr) << 0x0002u;
        QTest::newRow("buffer overrun") << "buf_overrun" << false << uint(kEvErr) << 0x0001u;
        QTest::newRow("break") << "brk" << false << uint(kEvErr) << 0x0010u;
        QTest::newRow("unrelated counters") << "rx" << false << 0u << 0u;
    }
    void lineEventsFromTheDriver()
    {
        QFETCH(QString, counter);
        QFETCH(bool, ctsLevelChanges);
        QFETCH(uint, mask);
        QFETCH(uint, flags);
        // Only the counter named in the row differs between the two snapshots.
        serial_icounter_struct before {};
        before.cts = 3;
        before.rx = 100;
        serial_icounter_struct now = before;
        if (counter == QLatin1String("cts"))
            ++now.cts;
        else if (counter == QLatin1String("frame"))
            ++now.frame;
        else if (counter == QLatin1String("parity"))
            ++now.parity;
        else if (counter == QLatin1String("overrun"))
            ++now.overrun;
        else if (counter == QLatin1String("buf_overrun"))
            ++now.buf_overrun;
        else if (counter == QLatin1String("brk"))
            ++now.brk;
        else if (counter == QLatin1String("rx"))
            now.rx += 31;
        // Starting with 0x100 shows that lineEvents adds its flags to the pending ones instead of
        // overwriting them.
        std::uint32_t got = 0x100; // flags already pending stay
        QCOMPARE(uint(TermiosLine::lineEvents(before, now, false, ctsLevelChanges, &got)), mask);
        QCOMPARE(uint(got), flags | 0x100u);
    }

    void lineKindFromSettings()
    {
        setPortSetting(QStringLiteral("COM8"), QStringLiteral("/tmp/x"));
        // Only the type of the line is checked, so /tmp/x need not exist. Without a _LINES entry
        // the line is not a PtyLine; with one it is.
        QVERIFY(!dynamic_cast<PtyLine *>(PortSettings::createLine(QStringLiteral("COM8")).get()));
        setPortSetting(QStringLiteral("COM8_LINES"), QStringLiteral("/tmp/x.lines"));
        QVERIFY(dynamic_cast<PtyLine *>(PortSettings::createLine(QStringLiteral("COM8")).get()));
        // A device that is not there fails to open with its errno.
        setPortSetting(QStringLiteral("COM9"), tolva::test::isolatedRoot() + QStringLiteral("/none"));
        // open() returns an errno value: ENOENT for a missing node, ENOTTY for a regular file.
        QCOMPARE(PortSettings::createLine(QStringLiteral("COM9"))->open(), ENOENT);
        // A plain file is not a serial line.
        touch(tolva::test::isolatedRoot() + QStringLiteral("/plain"));
        setPortSetting(QStringLiteral("COM9"), tolva::test::isolatedRoot() + QStringLiteral("/plain"));
        QCOMPARE(PortSettings::createLine(QStringLiteral("COM9"))->open(), ENOTTY);
    }
};

TOLVA_TEST_MAIN(TestPortSettings)
#include "tst_portsettings.moc"
