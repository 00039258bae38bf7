/*
 * Turns Windows-style port names into device paths and lines. A name maps through the settings
 * file first, else by its position in the sorted list of present serial devices read from sysfs;
 * GetSerialPortNames walks COM1 upward through deviceFor, and createLine picks the line type from
 * the same settings group.
 */
#include "callerid/PortSettings.h"

#include "app/common/SettingsFile.h"
#include "callerid/PtyLine.h"
#include "callerid/TermiosLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace tolva::ringscout::PortSettings {

namespace {

// The programs' settings file, read as they read it: a file broken by hand while a program runs
// leaves the port settings read last in force, as in the main program.
QString setting(const QString &key)
{
    return SettingsFile::current().value(QLatin1String(kGroup), key).value_or(QString()).trimmed();
}

// "COM3" -> 3; 0 when the name is not a COM name. Windows port names ignore case.
int comNumber(const QString &portName)
{
    // Only a positive number without a leading zero matches: "com3" gives 3, while "COM0", "COM03"
    // and keys such as "COM5_LINES" give 0.
    static const QRegularExpression re(
        QStringLiteral("^COM([1-9][0-9]*)$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(portName.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

int rankOf(const QString &name)
{
    if (name.startsWith(QLatin1String("ttyUSB")))
        return 0;
    if (name.startsWith(QLatin1String("ttyACM")))
        return 1;
    return 2;
}

} // namespace

QStringList presentSerialDevices(const QString &sysClassTty, const QString &devDir)
{
    struct Entry
    {
        int rank;
        QString prefix;
        int number;
        QString name;
    };
    QList<Entry> found;
    // The lazy prefix leaves every trailing digit to the number: "ttyUSB10" splits into "ttyUSB"
    // and 10, and a name without digits gets 0.
    static const QRegularExpression split(QStringLiteral("^(.*?)([0-9]*)$"));
    const QDir sys(sysClassTty);
    for (const QString &name : sys.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        // Only ttys backed by a device; virtual consoles and ptys have none.
        if (!QFileInfo::exists(sys.filePath(name + QStringLiteral("/device"))))
            continue;
        if (name.startsWith(QLatin1String("ttyS"))) {
            QFile type(sys.filePath(name + QStringLiteral("/type")));
            if (type.open(QIODevice::ReadOnly) && type.readAll().trimmed() == "0")
                continue; // no UART behind this port
        }
        // A sysfs entry is not enough; the node must also exist under devDir.
        if (!QFileInfo::exists(devDir + QLatin1Char('/') + name))
            continue;
        const auto m = split.match(name);
        found.append({rankOf(name), m.captured(1), m.captured(2).toInt(), name});
    }
    // Numbers compare as integers, so ttyUSB2 comes before ttyUSB10, and a typical order is
    // ttyUSB0, ttyUSB1, ttyACM0, ttyS0.
    std::sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        return a.number < b.number;
    });
    QStringList out;
    for (const Entry &e : found)
        out.append(devDir + QLatin1Char('/') + e.name);
    return out;
}

QString deviceFor(const QString &portName)
{
    const QString name = portName.trimmed();
    // A path is returned as given, without checking that it exists.
    if (name.startsWith(QLatin1Char('/')))
        return name;
    const int n = comNumber(name);
    if (n == 0)
        return {};
    const QString mapped = setting(QStringLiteral("COM%1").arg(n));
    if (!mapped.isEmpty())
        return mapped;
    const QStringList present = presentSerialDevices();
    // COMn is the n-th present device counting from 1: COM2 is the second entry, and with a single
    // present device COM2 maps to nothing.
    return n <= present.size() ? present.at(n - 1) : QString();
}

QStringList GetSerialPortNames()
{
    // Names are tried up to at least COM9, further when more devices are present or a plain COMn
    // key names a higher number.
    int last = qMax(9, static_cast<int>(presentSerialDevices().size()));
    for (const QString &key : SettingsFile::current().keys(QLatin1String(kGroup)))
        last = qMax(last, comNumber(key));

    QStringList names;
    QSet<QString> seen;
    for (int n = 1; n <= last; ++n) {
        const QString name = QStringLiteral("COM%1").arg(n);
        const QString dev = deviceFor(name);
        if (dev.isEmpty() || !QFileInfo::exists(dev))
            continue;
        // Canonical paths catch two names for one device: a COM3 mapped to a link of the device
        // COM1 already stands for is skipped, so the lower number wins.
        const QString real = QFileInfo(dev).canonicalFilePath();
        if (seen.contains(real))
            continue;
        seen.insert(real);
        names.append(name);
    }
    return names;
}

std::unique_ptr<SerialLine> createLine(const QString &portName)
{
    const QString device = deviceFor(portName);
    const int n = comNumber(portName);
    // A path name has no COM prefix, so it never reads the _LINES or _RTSCTS keys and gets a
    // termios line without kernel flow control.
    const QString prefix = n ? QStringLiteral("COM%1").arg(n) : QString();
    const QString lines = prefix.isEmpty() ? QString() : setting(prefix + QStringLiteral("_LINES"));
    const bool hardwareFlow
        = !prefix.isEmpty() && setting(prefix + QStringLiteral("_RTSCTS")) == QLatin1String("1");
    if (!lines.isEmpty())
        return std::make_unique<PtyLine>(device, lines, hardwareFlow);
    return std::make_unique<TermiosLine>(device, hardwareFlow);
}

} // namespace tolva::ringscout::PortSettings
