#pragma once
#include "common/Counters.h"
#include "common/Database.h"
#include "common/MasterRecords.h"

class QWidget;

// The boxes the windows show for the data layer's failures. The data layer itself
// (common/Database.h, common/MasterReaders.h, common/Counters.h) shows nothing and reports by
// value or exception.
namespace tolva {

// DBOpen / DBConnect: open the shared connection; a missing file gives the "(ＤＢ参照チェック)"
// warning, a file that is no database the "データベース認識エラー" box.
void DBOpen(QWidget *parent = nullptr);
void DBConnect(QWidget *parent = nullptr);
// True when an entry named dbPath exists; otherwise the "(ＤＢ参照チェック)" warning.
bool DBFileCheck(QWidget *parent = nullptr);
// Shows the box of a failed open; nothing for DbOpenStatus::Opened.
void showDbOpenFailure(QWidget *parent, DbOpenStatus status);

// The box a caller shows when a number allocation failed (critical icon, title AppTitle).
void showCounterFailure(QWidget *parent, CounterKind kind);

// The master readers as the windows call them: on an error the reader's short box, then the
// all-empty record or a list with no element.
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
