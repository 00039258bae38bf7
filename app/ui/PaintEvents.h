#pragma once

namespace tolva {

// Handles what the window system sent meanwhile for painting: the unmapping of a box just
// answered and the exposures it causes reach the windows only through the event loop. Timers
// and sockets wait; user input waits too unless `withInput` (a window that takes it is up).
void pumpPaintEvents(bool withInput = false);

} // namespace tolva
