#pragma once
#include <cstdint>

struct termios;

namespace tolva::ringscout {

// The adapter's fixed line settings: 9600 baud, 7 data bits, even parity, one stop bit, output
// paced by CTS, DTR and RTS raised while the port is open. Nothing outside this unit changes them.
struct LineSettings
{
    int baudRate = 9600;
    int dataBits = 7;
    char parity = 'E';
    int stopBits = 1;
    bool ctsOutputFlow = true;
    bool dtrOn = true;
    bool rtsOn = true;
    bool xonXoff = false;
    char xonChar = 0x11;
    char xoffChar = 0x13;
};

LineSettings adapterLineSettings();

// Raw termios for the settings. With hardwareFlow the kernel paces output on CTS (CRTSCTS);
// that also drives RTS itself, which the protocol pulses by hand, so it is off by default and
// the line paces output on CTS in software instead.
void applyLineSettings(const LineSettings &s, termios *t, bool hardwareFlow);

} // namespace tolva::ringscout
