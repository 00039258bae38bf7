/*
 * Holds the one program-wide master cache, built on first use, and stores the own-company record
 * together with the values derived from it.
 */
#include "common/MasterCache.h"

#include "common/AppGlobals.h"

namespace tolva {

MasterCache &masterCache()
{
    static MasterCache cache;
    return cache;
}

void storeCompInfo(const CompInfo &info)
{
    MasterCache &c = masterCache();
    c.compInfo = info;
    globals().captionSuffix = info.TitleSuffix;
    c.freeItemLabel = info.FreeItemName.isEmpty() ? QStringLiteral("フリー項目") : info.FreeItemName;
}

} // namespace tolva
