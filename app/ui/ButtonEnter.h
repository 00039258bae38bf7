#pragma once

namespace tolva {

// Enter on a focused push button presses it, as Space does, in every window of the program: Qt
// gives Enter only to a dialog's buttons. Where the focused control is a box, Enter keeps its
// own meaning (moving on, a line break). Installed once at the start.
void installButtonEnter();

} // namespace tolva
