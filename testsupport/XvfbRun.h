#pragma once
// For the tests that need a real X server (pop-up lists, screen grabs): the test program runs a
// copy of itself under `xvfb-run -a` on a fresh 1024×768 server. Where no X server can start
// (xvfb-run missing or failing), the program goes on offscreen and its tests skip themselves
// (see `underRealXServer`).
class QString;

namespace tolva::test {

// Called first in main(). Returns the exit code of the copy that ran under xvfb-run, or -1 when
// this process is to run the tests itself: it is that copy, or no X server could be started
// (then QT_QPA_PLATFORM is set to offscreen).
int runUnderXvfb(int argc, char *argv[]);

// True when the application runs on an X server.
bool underRealXServer();

} // namespace tolva::test
