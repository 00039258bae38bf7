#pragma once
#include "common/MasterRecords.h"

// The nine readers of the shared master records. Each runs one SELECT on the shared connection.
// A list reader gives one blank element for a table without rows. On any error a reader throws
// ReaderError (common/ErrorText.h) naming the operation; the windows call the Get… wrappers of
// ui/DbBoxes.h, which show the short error box and return the all-empty record or a list with
// no element. A reader stores nothing itself (see MasterCache.h).
namespace tolva {

CompInfo readCompInfo();
MstVer readMstVer();
MasterList<GyoDaiRec> readGyoDaiList();
MasterList<GyoChuRec> readGyoChuList();
MasterList<GyoRec> readGyoList();
MasterList<UsedGyoChuRec> readUsedGyoChuList();
MasterList<TodoRec> readTodoList();
MasterList<ShikuRec> readShikuList();
MasterList<ChagRec> readChagList();

} // namespace tolva
