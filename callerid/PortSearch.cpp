/*
 * Finds the ports an adapter answers on: the environment lists names and makes lines, and each
 * name is probed through one reused port object by opening, reading one memory address and
 * closing.
 */
#include "callerid/PortSearch.h"

#include "callerid/PortSettings.h"

namespace tolva::ringscout {

PortEnvironment PortEnvironment::system()
{
    PortEnvironment env;
    env.portNames = [] { return PortSettings::GetSerialPortNames(); };
    env.lineFactory = [](const QString &name) { return PortSettings::createLine(name); };
    return env;
}

bool ProbePort(const QString &portName, RingScoutPort &port)
{
    try {
        port.setPortName(portName);
        port.OpenPort();
        port.ReadAdapterMemory(1);
        port.ClosePort();
        return true;
    } catch (...) {
        // After any failure the close is tried again so the next probe starts on a closed port; a
        // failure of that close is ignored.
        try {
            port.ClosePort();
        } catch (...) { }
        return false;
    }
}

void FindAdapterPorts(QStringList &list, const PortEnvironment &env)
{
    // Nothing is probed when no name source is set or it lists nothing; the list is appended to,
    // never cleared.
    const QStringList names = env.portNames ? env.portNames() : QStringList();
    if (names.isEmpty())
        return;
    RingScoutPort port(env.lineFactory);
    for (const QString &name : names)
        if (ProbePort(name, port))
            list.append(name);
}

} // namespace tolva::ringscout
