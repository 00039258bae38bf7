#pragma once
#include <optional>

// Tests of what a real X server shows run themselves once more under a fresh X server.
namespace tolva::test {

// Called first in main(): runs this test program again under xvfb-run (a 1024×768 screen,
// QT_QPA_PLATFORM=xcb) and returns that run's exit code. Returns nothing inside that run, and
// where no X server could start; then the program runs as it is, offscreen, and its tests skip
// what needs the X server (QGuiApplication::platformName() is not "xcb").
std::optional<int> rerunUnderXvfb(int argc, char *argv[]);

} // namespace tolva::test
