// tolva-makedb: builds the shipped database file, and installs it into a data folder.
//   tolva-makedb --output <file>          build a new file at version 1 (the build runs this)
//   tolva-makedb --install <data folder>  copy the shipped file there unless a database exists
#include "common/ShippedDatabase.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

using tolva::ShippedDatabase;

namespace {

int usage()
{
    std::fputs("usage: tolva-makedb --output <file>\n"
               "       tolva-makedb --install <data folder> [--shipped <file>]\n",
        stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() == 2 && args[0] == QLatin1String("--output")) {
            ShippedDatabase::build(args[1]);
            return 0;
        }
        if ((args.size() == 2 || args.size() == 4) && args[0] == QLatin1String("--install")) {
            QString shipped = ShippedDatabase::defaultShippedFile();
            if (args.size() == 4) {
                if (args[2] != QLatin1String("--shipped"))
                    return usage();
                shipped = args[3];
            }
            const auto result = ShippedDatabase::install(shipped, args[1]);
            if (result == ShippedDatabase::InstallResult::Installed)
                std::printf("installed the initial database in %s; the administrator's initial "
                            "password is shown at the first start\n",
                    args[1].toLocal8Bit().constData());
            else
                std::printf(
                    "a database is already in %s: left as it is\n", args[1].toLocal8Bit().constData());
            return 0;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tolva-makedb: %s\n", e.what());
        return 1;
    }
    return usage();
}
