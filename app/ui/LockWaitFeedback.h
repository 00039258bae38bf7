#pragma once
#include <QString>

class QWidget;

namespace tolva {

// While a statement waits for another PC's lock (or a save of the settings file for another
// program's write, below), the program shows that it waits:
// - at once, every window is painted again and the window system's events that only paint
//   (exposures, the unmapping of a question just answered) keep being handled during the wait,
//   so nothing stays drawn on the screen; the wait cursor shows. Input, timers and sockets wait.
// - after lockWaitWindowDelayMs(), the small modal window "LockWaitWindow" says that another PC
//   is using the data and offers 中止 (`cmd_Abort`), which gives the wait up: the statement
//   fails as a time-out does and the caller rolls back; ErrorBox shows nothing for it.
// The wait cursor shows until the program is back in its event loop.
void installLockWaitFeedback();

// How long a wait runs before its window shows (2 s; tests shorten it).
void setLockWaitWindowDelayMs(int ms);
int lockWaitWindowDelayMs();

// The text of the wait window.
QString lockWaitWindowText();

// A save of the settings file waits the same way while another program writes the file, with
// the wait window's own text; the wait window does not take the keyboard, and input to the
// program's windows meanwhile is kept and handed to them after the wait, in its order (after the
// failed save's box, when one shows): a click moves the keyboard as it would have without the
// wait, and what each event sets going (a box selecting its text as it takes the keyboard) comes
// before the next, so nothing typed or clicked is lost or reaches another control. A click whose
// control no longer stands where it was pressed (moved, hidden or gone with its window) is
// dropped with a beep, never handed to what stands there now; so is a key that would press the
// button whose act started the wait (Space, or Enter on a push button, while it has the
// keyboard), which would do the act a second time.
QString settingsLockWaitWindowText();

// The wait window while a wait shows it, else nullptr. While it shows, nothing the user does in
// the program acts (a wait for the settings file keeps the input for later): it stands over the
// program's windows as a box does, though it does not take the keyboard.
QWidget *lockWaitWindow();

// The same for a wait the program runs itself (the backup's copy): paints the windows and sets
// the wait cursor, which the caller restores. lockWaitStep() keeps the windows painted during
// such a wait and shows the wait window after the delay; it returns false once the user chose
// 中止. endLockWait() closes the window.
void showLockWaitStarting();
bool lockWaitStep(qint64 waitedMs);
void endLockWait();

} // namespace tolva
