#include <QApplication>

// The launcher window and update check come later; until then the launcher does nothing.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return 0;
}
