#pragma once
#include "common/MasterRecords.h"

// The program-wide records and master lists. Each is replaced as a whole by its writers (the
// login, the main menu, the own-company save, the master-data download, the condition dialogs);
// every window reads them instead of querying again.
namespace tolva {

struct MasterCache
{
    CompInfo compInfo;
    QString freeItemLabel;
    MstVer mstVer;
    MasterList<GyoDaiRec> gyoDaiList;
    MasterList<GyoChuRec> gyoChuList;
    MasterList<GyoRec> gyoList;
    MasterList<UsedGyoChuRec> usedGyoChuList;
    MasterList<TodoRec> todoList;
    MasterList<ShikuRec> shikuList;
    MasterList<ChagRec> chagList;
};

MasterCache &masterCache();

// Stores the own-company record: CompInfo, the caption suffix of every window opened from now
// on (globals().captionSuffix) and FreeItemLabel (FreeItemName, or "フリー項目" when empty).
void storeCompInfo(const CompInfo &info);

} // namespace tolva
