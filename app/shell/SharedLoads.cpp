/*
 * Fills masterCache() from the database getters in a fixed order: login runs the version steps
 * before reading its lists, and the menu stores the company information first.
 */
#include "shell/SharedLoads.h"

#include "common/DbVersion.h"
#include "common/MasterCache.h"
#include "ui/DbBoxes.h"

namespace tolva::shell {

void loginLoads()
{
    RunDBVersionSteps();
    MasterCache &c = masterCache();
    c.gyoDaiList = GetGyoDaiList();
    c.gyoChuList = GetGyoChuList();
    c.todoList = GetTodoList();
    c.shikuList = GetShikuList();
}

void menuLoads()
{
    storeCompInfo(GetCompInfo());
    MasterCache &c = masterCache();
    c.chagList = GetChagList();
    c.mstVer = GetMstVer();
}

} // namespace tolva::shell
