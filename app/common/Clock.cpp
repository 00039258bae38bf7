/*
 * Supplies the default clock behind Clock::instance and writes moments in their stored form. A
 * file-scope system clock serves until Clock::set installs another, and set(nullptr) restores it.
 */
#include "common/Clock.h"

#include <QThread>

#include <cstdio>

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

QString storedTimestamp(const QDateTime &t)
{
    if (!t.isValid())
        return {};
    const QDate d = t.date();
    const QTime h = t.time();
    char text[32];
    // Every field is zero-padded, so a four-digit year always gives 19 characters, and n is that
    // count.
    const int n = std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", d.year(), d.month(),
        d.day(), h.hour(), h.minute(), h.second());
    return QString::fromLatin1(text, n);
}

} // namespace tolva
