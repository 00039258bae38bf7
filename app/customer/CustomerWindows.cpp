#include "customer/CustomerWindows.h"

#include "customer/F01_CUST_MAIN.h"
#include "customer/F01_Rireki_List.h"
#include "ui/WindowRegistry.h"

namespace tolva::customer {

void registerWindows()
{
    // The customer window takes its role from globals().custSubWinFlg (1: one customer) and a
    // pop-up role handed over with F01_CUST_MAIN::setNextPopupRole (customer/CustomerOpen.h).
    WindowRegistry::add(QStringLiteral("F01_CUST_MAIN"), [](QWidget *p) { return new F01_CUST_MAIN(p); });
    // The output history of globals().selCustNo, kind globals().rirekiKind.
    WindowRegistry::add(QStringLiteral("F01_Rireki_List"), [](QWidget *p) { return new F01_Rireki_List(p); });
}

} // namespace tolva::customer
