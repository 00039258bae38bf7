#pragma once
#include "ui/Look.h"
#include "ui/OpeningFocus.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

// Like QTEST_MAIN, but every test process gets its own settings folder and data folder,
// so no test touches the user's own settings or data, and runs offscreen by default.
namespace tolva::test {
QString isolatedRoot();
void isolateEnvironment();
} // namespace tolva::test

#define TOLVA_TEST_MAIN(TestObject)                                                                          \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        tolva::test::isolateEnvironment();                                                                   \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        tolva::installUiFont(); /* the program's face, as at its start */                                    \
        tolva::OpeningFocus::install(); /* every window's opening keyboard, as at its start */               \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
