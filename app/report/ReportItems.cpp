/*
 * Pen widths from line weights, and visibility through an item's enclosing frames.
 */
#include "report/ReportItems.h"

namespace tolva::report {

double penWidthTwips(int weight)
{
    // Weight 2 gives 30 twips; zero or below gives no pen.
    return weight <= 0 ? 0.0 : weight * 15.0;
}

bool effectivelyVisible(const Item &item)
{
    for (const Item *i = &item; i; i = i->frame())
        if (!i->visible)
            return false;
    return true;
}

} // namespace tolva::report
