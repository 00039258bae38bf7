#pragma once

namespace tolva::launcher {

// The launcher program: refuses a second copy, then shows its window and runs until the window
// ends it. Needs a QApplication.
int runLauncher();

} // namespace tolva::launcher
