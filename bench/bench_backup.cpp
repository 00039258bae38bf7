// Database backup from the backup window's button beside a plain copy of the same file synced
// to disk, as a backup must be, in alternated rounds; the median of five.
// Run on demand: ./build/bench/bench_backup [megabytes]
#include "common/Database.h"
#include "common/ProcessSettings.h"
#include "maintenance/F04_DBBack.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace tolva;

namespace {

// A plain copy, written through to the disk before it counts as done.
double syncedCopyMs(const QString &from, const QString &to)
{
    QElapsedTimer timer;
    timer.start();
    if (!QFile::copy(from, to))
        return -1;
    QFile f(to);
    if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0)
        return -1;
    f.close();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    test::isolateEnvironment();
    applyProcessSettings(); // as the program does at start
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 200;

    test::FixtureDb fx;
    {
        Transaction t;
        const QString filler(1000, QLatin1Char('x'));
        const int rows = megabytes * 1000;
        for (int i = 1; i <= rows; ++i)
            db().exec(BoundSql(
                QStringLiteral("INSERT INTO T_CUST_MAIN (CustNo, biko) VALUES (?, ?)"), {i, filler}));
        t.commit();
    }
    db().close();
    const double size = QFileInfo(fx.path()).size() / 1048576.0;

    test::ScopedServices services;
    F04_DBBack w;
    w.show();
    QCoreApplication::processEvents();

    // Alternated rounds, so that a spell of other load touches both sides alike.
    std::vector<double> plain, backup, ratios;
    for (int round = 0; round < 5; ++round) {
        QTemporaryDir out;
        QElapsedTimer timer;
        timer.start();
        const double plainMs = syncedCopyMs(fx.path(), out.filePath(QStringLiteral("plain.copy")));
        if (plainMs < 0) {
            std::printf("plain copy failed\n");
            return 1;
        }
        // The folder is chosen before the click, as the user does.
        services.files.answers << out.path();
        w.findChild<QPushButton *>(QStringLiteral("Cmd_DBLook"))->click();
        services.messages.answers << QMessageBox::Yes;
        timer.restart();
        w.findChild<QPushButton *>(QStringLiteral("Cmd_DBBack"))->click();
        const double backupMs = timer.nsecsElapsed() / 1e6;
        if (services.messages.last().title != QStringLiteral("バックアップ処理終了")) {
            std::printf("backup failed: %s\n", qPrintable(services.messages.last().text));
            return 1;
        }
        plain.push_back(plainMs);
        backup.push_back(backupMs);
        ratios.push_back(backupMs / plainMs);
        std::printf("round %d: synced copy %.0f ms, backup %.0f ms\n", round + 1, plainMs, backupMs);
    }
    std::sort(plain.begin(), plain.end());
    std::sort(backup.begin(), backup.end());
    std::sort(ratios.begin(), ratios.end());
    std::printf(
        "database %.1f MB: synced copy %.0f ms, backup %.0f ms (medians)\n", size, plain[2], backup[2]);
    std::printf("RESULT backup_ratio %.2f goal <= 1.2\n", ratios[2]);
    return 0;
}
