#include "maintenance/MaintenanceWindows.h"

#include "maintenance/F04_DBBack.h"
#include "ui/WindowRegistry.h"

namespace tolva::maintenance {

void registerWindows()
{
    WindowRegistry::add(QStringLiteral("F04_DBBack"), [](QWidget *p) { return new F04_DBBack(p); });
}

} // namespace tolva::maintenance
