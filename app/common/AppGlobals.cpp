/*
 * Hands out the single AppGlobals instance, created on first call.
 */
#include "common/AppGlobals.h"

namespace tolva {

AppGlobals &globals()
{
    static AppGlobals g;
    return g;
}

} // namespace tolva
