/*
 * Registers the two maintenance windows under their class names, each with a factory that creates
 * the window under the given parent.
 */
#include "maintenance/MaintenanceWindows.h"

#include "maintenance/F04_DBBack.h"
#include "maintenance/F52_Import.h"
#include "ui/WindowRegistry.h"

namespace tolva::maintenance {

void registerWindows()
{
    WindowRegistry::add(QStringLiteral("F04_DBBack"), [](QWidget *p) { return new F04_DBBack(p); });
    WindowRegistry::add(QStringLiteral("F52_Import"), [](QWidget *p) { return new F52_Import(p); });
}

} // namespace tolva::maintenance
