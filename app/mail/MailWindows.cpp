/*
 * Registers the F60_HC_Mail window under its own name so the registry can create it for a parent
 * widget.
 */
#include "mail/MailWindows.h"

#include "mail/F60_HC_Mail.h"
#include "ui/WindowRegistry.h"

namespace tolva::mail {

void registerWindows()
{
    WindowRegistry::add(QStringLiteral("F60_HC_Mail"), [](QWidget *p) { return new F60_HC_Mail(p); });
}

} // namespace tolva::mail
