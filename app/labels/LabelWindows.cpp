/*
 * Registers the label window's factory under its name, creating it with the given parent.
 */
#include "labels/LabelWindows.h"

#include "labels/F70_HC_DM.h"
#include "ui/WindowRegistry.h"

namespace tolva::labels {

void registerWindows()
{
    WindowRegistry::add(QStringLiteral("F70_HC_DM"), [](QWidget *parent) { return new F70_HC_DM(parent); });
}

} // namespace tolva::labels
