#include "launcher/Launcher.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return tolva::launcher::runLauncher();
}
