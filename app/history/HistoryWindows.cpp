/*
 * Registers the history window under its object name, creating it with the given parent.
 */
#include "history/HistoryWindows.h"

#include "history/F20_RIREKI.h"
#include "ui/WindowRegistry.h"

namespace tolva::history {

void registerWindows()
{
    WindowRegistry::add(QStringLiteral("F20_RIREKI"), [](QWidget *p) { return new F20_RIREKI(p); });
}

} // namespace tolva::history
