#pragma once
#include "callerid/RingScoutPort.h"

#include <QStringList>
#include <functional>

namespace tolva::ringscout {

// Where the search finds its ports; tests replace both parts.
struct PortEnvironment
{
    std::function<QStringList()> portNames; // default: PortSettings::GetSerialPortNames
    RingScoutPort::LineFactory lineFactory; // default: PortSettings::createLine
    static PortEnvironment system();
};

// Opens the closed port under the name, reads adapter memory address 1 and closes it again;
// true when the adapter answered. Never throws.
bool ProbePort(const QString &portName, RingScoutPort &port);

// Probes every listed port once, in list order, and appends each name that answered.
void FindAdapterPorts(QStringList &list, const PortEnvironment &env = PortEnvironment::system());

} // namespace tolva::ringscout
