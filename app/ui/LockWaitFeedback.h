#pragma once

namespace tolva {

// While a statement waits for another PC's lock, the program shows that it waits: the visible
// windows are painted again at once (a question just answered does not stay on them) and the
// wait cursor shows until the program is back in its event loop, that is until the wait and
// the work around it are over or a box is shown.
void installLockWaitFeedback();
// The same for a wait the program starts itself (the backup's copy): paints the windows and
// sets the wait cursor, which the caller restores.
void showLockWaitStarting();

} // namespace tolva
