#pragma once

namespace tolva::shell {

// Main: the process entry of PATRONA2. Fills the kanji variant table, sets the title, refuses
// a second instance, and opens the login window only for the launcher's start token; runs the
// program until it ends and returns its exit code.
int runMain(int argc, char **argv);

} // namespace tolva::shell
