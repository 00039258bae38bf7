#pragma once
#include "labels/P02_DM_Sheet.h"

namespace tolva {

// A4 sheet of 10 labels, 86.4 × 50.8 mm, two across and five down.
class P02_DM_S_10 : public P02_DM_Sheet
{
public:
    P02_DM_S_10()
        : P02_DM_Sheet(
            {2880, {170, 113, 1701, 227}, {2778, 113, 2041, 170}, {170, 454, 4649, 510}, 2878, 2880})
    { }
};

} // namespace tolva
