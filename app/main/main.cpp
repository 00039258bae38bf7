#include <QApplication>

// Start procedure comes with the shell; until then the program only starts Qt.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return 0;
}
