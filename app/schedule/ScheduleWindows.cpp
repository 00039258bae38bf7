#include "schedule/ScheduleWindows.h"

#include "schedule/F06_Schedule.h"
#include "ui/WindowRegistry.h"

namespace tolva::schedule {

void registerWindows()
{
    WindowRegistry::add(QStringLiteral("F06_Schedule"), [](QWidget *p) { return new F06_Schedule(p); });
}

} // namespace tolva::schedule
