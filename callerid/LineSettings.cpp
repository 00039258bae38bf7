#include "callerid/LineSettings.h"

#include <termios.h>

namespace tolva::ringscout {

LineSettings adapterLineSettings()
{
    return LineSettings {};
}

void applyLineSettings(const LineSettings &s, termios *t, bool hardwareFlow)
{
    // Every flag is set here, so nothing a previous user of the device left behind (stick
    // parity, dropped parity-error bytes, case mapping) changes the line.
    cfmakeraw(t);
    t->c_iflag = 0;
    t->c_oflag = 0;
    t->c_lflag = 0;
    t->c_cflag = CREAD | CLOCAL | HUPCL;
    t->c_cflag |= (s.dataBits == 7) ? CS7 : CS8;
    if (s.parity == 'E' || s.parity == 'O') {
        t->c_cflag |= PARENB;
        if (s.parity == 'O')
            t->c_cflag |= PARODD;
        t->c_iflag |= INPCK;
    }
    if (s.stopBits == 2)
        t->c_cflag |= CSTOPB;
    if (hardwareFlow && s.ctsOutputFlow)
        t->c_cflag |= CRTSCTS;
    t->c_cc[VSTART] = static_cast<cc_t>(s.xonChar);
    t->c_cc[VSTOP] = static_cast<cc_t>(s.xoffChar);
    // A read returns at once with whatever is queued.
    t->c_cc[VMIN] = 0;
    t->c_cc[VTIME] = 0;
    const speed_t speed = B9600; // the adapter speaks 9600 baud only
    cfsetispeed(t, speed);
    cfsetospeed(t, speed);
}

} // namespace tolva::ringscout
