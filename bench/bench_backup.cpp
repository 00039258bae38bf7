// Database backup beside a plain file copy of the same file, in one run.
// Run on demand: ./build/bench/bench_backup [megabytes]
#include "common/Database.h"
#include "common/ProcessSettings.h"
#include "maintenance/DatabaseBackup.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/TestMain.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using namespace tolva;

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

    QTemporaryDir out;
    QElapsedTimer timer;
    timer.start();
    QFile::copy(fx.path(), out.filePath(QStringLiteral("plain.copy")));
    const double plainMs = timer.nsecsElapsed() / 1e6;

    timer.restart();
    const auto r = DatabaseBackup::run(fx.path(), out.path(), QDateTime::currentDateTime());
    const double backupMs = timer.nsecsElapsed() / 1e6;
    if (r.outcome != DatabaseBackup::Outcome::Done) {
        std::printf("backup failed: %s\n", qPrintable(r.error));
        return 1;
    }
    const double ratio = backupMs / plainMs;
    std::printf("database %.1f MB: plain copy %.0f ms, backup %.0f ms\n", size, plainMs, backupMs);
    std::printf("RESULT backup_ratio %.2f goal <= 3\n", ratio);
    return 0;
}
