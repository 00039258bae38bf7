#pragma once
#include "testsupport/TestMain.h"

#include <optional>

// Tests that check what reaches a real screen (activation, stacking, pixels on the server).
namespace tolva::test {

// Runs this test program once more under a fresh X server (xvfb-run, a 1024×768 screen) and
// returns its exit code. Inside that run it returns nothing; where no X server can start it
// returns nothing too and the program runs offscreen, where its tests skip (they check
// QGuiApplication::platformName() for "xcb").
std::optional<int> runUnderXServer(int argc, char *argv[]);

// True when the application runs on an X server.
bool underRealXServer();

} // namespace tolva::test

// TOLVA_TEST_MAIN for a test that runs on a real X server.
#define TOLVA_XSERVER_TEST_MAIN(TestObject)                                                                  \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        if (const std::optional<int> rc = tolva::test::runUnderXServer(argc, argv))                          \
            return *rc;                                                                                      \
        tolva::test::isolateEnvironment();                                                                   \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        tolva::installUiFont();                                                                              \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
