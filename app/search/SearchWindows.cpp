#include "search/SearchWindows.h"

#include "search/F12_MEMO_SR.h"
#include "search/F13_CUST_SR_INFO.h"
#include "ui/WindowRegistry.h"

namespace tolva::search {

void registerWindows()
{
    // The workbench sets itself as the SelCustList that the mail, label and FAX windows read.
    WindowRegistry::add(
        QStringLiteral("F13_CUST_SR_INFO"), [](QWidget *p) { return new F13_CUST_SR_INFO(p); });
    WindowRegistry::add(QStringLiteral("F12_MEMO_SR"), [](QWidget *p) { return new F12_MEMO_SR(p); });
}

} // namespace tolva::search
