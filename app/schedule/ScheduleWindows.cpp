/*
 * Registers the three schedule windows with WindowRegistry by name; each factory builds a new
 * window on the parent it is given.
 */
#include "schedule/ScheduleWindows.h"

#include "schedule/F06_Schedule.h"
#include "schedule/F40_Note.h"
#include "schedule/F41_Note_IN.h"
#include "ui/WindowRegistry.h"

namespace tolva::schedule {

void registerWindows()
{
    WindowRegistry::add(QStringLiteral("F06_Schedule"), [](QWidget *p) { return new F06_Schedule(p); });
    WindowRegistry::add(QStringLiteral("F40_Note"), [](QWidget *p) { return new F40_Note(p); });
    WindowRegistry::add(QStringLiteral("F41_Note_IN"), [](QWidget *p) { return new F41_Note_IN(p); });
}

} // namespace tolva::schedule
