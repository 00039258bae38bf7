/*
 * Registers the four master windows with WindowRegistry. Each is keyed by its class name as text,
 * with a factory that creates the window under the parent it is given.
 */
#include "masters/MasterWindows.h"

#include "masters/F03_EmpMst.h"
#include "masters/F31_CompMst.h"
#include "masters/F32_ZIPMST.h"
#include "masters/F33_GyoMST.h"
#include "ui/WindowRegistry.h"

namespace tolva::masters {

void registerWindows()
{
    // Each lambda creates a new window on every call, owned by the parent passed in.
    WindowRegistry::add(QStringLiteral("F03_EmpMst"), [](QWidget *p) { return new F03_EmpMst(p); });
    WindowRegistry::add(QStringLiteral("F31_CompMst"), [](QWidget *p) { return new F31_CompMst(p); });
    WindowRegistry::add(QStringLiteral("F32_ZIPMST"), [](QWidget *p) { return new F32_ZIPMST(p); });
    WindowRegistry::add(QStringLiteral("F33_GyoMST"), [](QWidget *p) { return new F33_GyoMST(p); });
}

} // namespace tolva::masters
