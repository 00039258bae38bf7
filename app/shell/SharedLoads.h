#pragma once

class QWidget;

// What the login and the main menu load into the program-wide values, in their order.
namespace tolva::shell {

// Login: the version steps (up to 5), then GyoDaiList, GyoChuList, TodoList, ShikuList.
void loginLoads();
// Main menu: CompInfo (with the caption suffix and FreeItemLabel), ChagList, MstVer.
void menuLoads();

} // namespace tolva::shell
