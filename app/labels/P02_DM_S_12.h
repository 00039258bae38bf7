#pragma once
#include "labels/P02_DM_Sheet.h"

namespace tolva {

// A4 sheet of 12 labels, 86.4 × 42.3 mm, two across and six down.
class P02_DM_S_12 : public P02_DM_Sheet
{
public:
    P02_DM_S_12()
        : P02_DM_Sheet(
            {2400, {227, 113, 1474, 170}, {2721, 113, 2041, 170}, {142, 425, 4677, 1276}, 2395, 2397})
    { }
};

} // namespace tolva
