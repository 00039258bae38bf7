#pragma once
// Esc as a window-wide key (close the window, press its close button) for windows that are not
// dialogs. A dialog gets Esc through its own key handling; a plain window uses this instead of a
// bare QShortcut.
#include <functional>

class QShortcut;
class QWidget;

namespace tolva {

// Runs `action` when Esc is pressed anywhere in `window`. While a pop-up is open (a combo's list,
// a date picker's calendar, a menu), Esc belongs to the pop-up: it closes only that, and the
// next Esc is the window's.
QShortcut *onEscape(QWidget *window, std::function<void()> action);

} // namespace tolva
