#include "customer/CustomerWindows.h"

#include "ui/WindowRegistry.h"

namespace tolva::customer {

void registerWindows()
{
    // Each window built here adds its factory, replacing its placeholder, e.g.
    // WindowRegistry::add(QStringLiteral("F01_CUST_MAIN"), [](QWidget *p) { return new F01_CUST_MAIN(p); });
}

} // namespace tolva::customer
