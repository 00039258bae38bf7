#include "common/Clock.h"

#include <QThread>

namespace tolva {

namespace {

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    void sleepMs(int ms) override { QThread::msleep(static_cast<unsigned long>(ms)); }
};

SystemClock g_systemClock;
Clock *g_clock = &g_systemClock;

} // namespace

Clock &Clock::instance()
{
    return *g_clock;
}
void Clock::set(Clock *clock)
{
    g_clock = clock ? clock : &g_systemClock;
}

} // namespace tolva
