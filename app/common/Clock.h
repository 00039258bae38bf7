#pragma once
#include <QDateTime>

namespace tolva {

// Every read of the clock and every pause goes through this, so tests can fix the time.
// Windows reach it as Services::clock() (ui/Services.h).
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual void sleepMs(int ms) = 0;

    static Clock &instance();
    // Not owned; nullptr restores the system clock.
    static void set(Clock *clock);
};

// "yyyy/MM/dd HH:mm:ss", the stored form of a moment. Written out by hand: an import stamps
// every row, and QDateTime::toString with a format costs more than the row's statement.
QString storedTimestamp(const QDateTime &t);

} // namespace tolva
