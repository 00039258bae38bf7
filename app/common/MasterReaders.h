#pragma once
#include "common/MasterRecords.h"

class QWidget;

// The nine readers of the shared master records. Each runs one SELECT on the shared connection.
// A list reader gives one blank element for a table without rows. On any error a reader shows
// its short error box (critical, titled with the operation) and returns the all-empty record or
// a list with no element; it stores nothing itself (see MasterCache.h).
namespace tolva {

CompInfo GetCompInfo(QWidget *parent = nullptr);
MstVer GetMstVer(QWidget *parent = nullptr);
MasterList<GyoDaiRec> GetGyoDaiList(QWidget *parent = nullptr);
MasterList<GyoChuRec> GetGyoChuList(QWidget *parent = nullptr);
MasterList<GyoRec> GetGyoList(QWidget *parent = nullptr);
MasterList<UsedGyoChuRec> GetUsedGyoChuList(QWidget *parent = nullptr);
MasterList<TodoRec> GetTodoList(QWidget *parent = nullptr);
MasterList<ShikuRec> GetShikuList(QWidget *parent = nullptr);
MasterList<ChagRec> GetChagList(QWidget *parent = nullptr);

} // namespace tolva
