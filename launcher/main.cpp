/*
 * Calls keepNewFilesPrivate before the QApplication exists, then returns runLauncher's result.
 */
#include "common/ProcessSettings.h"
#include "launcher/Launcher.h"

#include <QApplication>

int main(int argc, char **argv)
{
    tolva::keepNewFilesPrivate();
    QApplication app(argc, argv);
    return tolva::launcher::runLauncher();
}
