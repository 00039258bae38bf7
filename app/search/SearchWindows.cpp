#include "search/SearchWindows.h"

#include "search/F13_CUST_SR_INFO.h"
#include "ui/WindowRegistry.h"

namespace tolva::search {

void registerWindows()
{
    // The workbench sets itself as the SelCustList that the mail, label and FAX windows read.
    WindowRegistry::add(QStringLiteral("F13_CUST_SR_INFO"), [](QWidget *p) { return new F13_CUST_SR_INFO(p); });
}

} // namespace tolva::search
