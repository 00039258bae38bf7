#pragma once
#include "callerid/SerialLine.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tolva::ringscout {

// Port settings of the component, group "RINGSCOUT" of the application's settings
// ("TOLVA_VINTRA2", ini format):
//   COMn          device path the name "COMn" stands for (default: the n-th present port)
//   COMn_LINES    side-channel socket of a pseudo-terminal line (its modem lines travel there)
//   COMn_RTSCTS   "1": the kernel paces output on CTS (CRTSCTS) instead of the component
// A port name that is a path ("/dev/ttyUSB0") opens that device directly.
namespace PortSettings {

inline constexpr const char *kGroup = "RINGSCOUT";

// Serial devices that are present, USB and ACM adapters first, then on-board ports
// (ttyS ports whose UART type is unknown are absent). Roots are parameters for tests.
QStringList presentSerialDevices(const QString &sysClassTty = QStringLiteral("/sys/class/tty"),
    const QString &devDir = QStringLiteral("/dev"));

// The device a port name stands for; empty when none.
QString deviceFor(const QString &portName);

// The names ("COM1", "COM2", …) whose device is present, in order, each device once.
QStringList GetSerialPortNames();

// The line for a port name: a pty line when a side channel is set, else a termios device.
std::unique_ptr<SerialLine> createLine(const QString &portName);

} // namespace PortSettings
} // namespace tolva::ringscout
