// tolva-cidsim: a simulated caller-ID adapter on a pseudo-terminal, driven from stdin.
//   tolva-cidsim <folder> [name]   makes <folder>/<name> (default ttyCID) and <name>.lines,
//                                  prints both paths, then reads one command a line:
//     call <number>   places a call now ("call P": number withheld, "call O": out of area)
//     status          says whether the program has the port open
//     quit            ends (so does the end of input)
// Map a port to it in the settings: [RINGSCOUT] COM1=<device>, COM1_LINES=<side channel>.
#include "callerid/sim/SimulatedAdapter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

using tolva::ringscout::sim::SimulatedAdapter;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 2) {
        std::fputs("usage: tolva-cidsim <folder> [name]\n", stderr);
        return 2;
    }
    SimulatedAdapter adapter(args[0], args.size() > 1 ? args[1] : QStringLiteral("ttyCID"));
    if (!adapter.start()) {
        std::fprintf(
            stderr, "tolva-cidsim: cannot start the adapter in %s\n", args[0].toLocal8Bit().constData());
        return 1;
    }
    std::printf("device %s\nlines %s\n", adapter.devicePath().toLocal8Bit().constData(),
        adapter.sideChannelPath().toLocal8Bit().constData());
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromLocal8Bit(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        if (words[0] == QLatin1String("quit"))
            break;
        if (words[0] == QLatin1String("status")) {
            std::puts(adapter.connected() ? "connected" : "not connected");
        } else if (words[0] == QLatin1String("call") && words.size() == 2) {
            const QDateTime now = QDateTime::currentDateTime();
            const QDate d = now.date();
            adapter.placeCall(SimulatedAdapter::record(d.month(), d.day(), d.dayOfWeek() % 7,
                now.time().hour(), now.time().minute(), words[1].toLatin1()));
            std::printf("called %s%s\n", words[1].toLocal8Bit().constData(),
                adapter.connected() ? "" : " (no program has the port open)");
            // The adapter keeps a log of every step; a long session needs none of it.
            adapter.clearEvents();
        } else {
            std::puts("commands: call <number>, status, quit");
        }
        std::fflush(stdout);
    }
    adapter.stop();
    return 0;
}
