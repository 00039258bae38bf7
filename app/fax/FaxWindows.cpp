/*
 * Registers both FAX windows by name, each with a factory that builds the window under the given
 * parent.
 */
#include "fax/FaxWindows.h"

#include "fax/F80_HC_FAX.h"
#include "fax/F80_HC_FAXEDIT.h"
#include "ui/WindowRegistry.h"

namespace tolva::fax {

void registerWindows()
{
    WindowRegistry::add(QStringLiteral("F80_HC_FAX"), [](QWidget *parent) { return new F80_HC_FAX(parent); });
    WindowRegistry::add(
        QStringLiteral("F80_HC_FAXEDIT"), [](QWidget *parent) { return new F80_HC_FAXEDIT(parent); });
}

} // namespace tolva::fax
