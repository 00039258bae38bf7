#include "masters/MasterWindows.h"

#include "masters/F32_ZIPMST.h"
#include "ui/WindowRegistry.h"

namespace tolva::masters {

void registerWindows()
{
    WindowRegistry::add(QStringLiteral("F32_ZIPMST"), [](QWidget *p) { return new F32_ZIPMST(p); });
}

} // namespace tolva::masters
