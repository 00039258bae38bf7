// Counter allocations per second, for one process and for two processes that allocate
// from the same file at the same time; the RESULT line counts the numbers the two lost or
// handed out twice (the counter must move by exactly the allocations made).
// Run on demand: ./build/bench/bench_counters [count]
#include "common/AppGlobals.h"
#include "common/Counters.h"
#include "common/Database.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/TestMain.h"
#include "ui/DbBoxes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace tolva;

namespace {

// Calls GetNewMemoKnrNo count times and returns how many calls reported failure; the numbers
// handed out are thrown away, because the check on them is made later by reading the counter table
// itself.
int allocate(int count)
{
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        qint32 n = 0;
        if (!GetNewMemoKnrNo(n))
            ++failures;
    }
    return failures;
}

// Child mode: opens the shared database file, then polls every 200 microseconds until the go file
// exists, so that both children begin allocating at nearly the same moment; exits 0 only when none
// of its allocations failed.
int child(const QString &path, int count, const QString &go)
{
    globals().dbPath = path;
    DBOpen();
    while (!QFile::exists(go))
        QThread::usleep(200);
    return allocate(count) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Exactly five arguments with --child as the first select child mode; the parent passes the
    // database path, the count and the go file's path in that order.
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return child(
            QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(), QString::fromLocal8Bit(argv[4]));
    }
    test::isolateEnvironment();
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;

    test::FixtureDb fx;
    QElapsedTimer t;
    t.start();
    const int failed = allocate(count);
    // The elapsed time is clamped to at least 1 ms so a very fast run cannot divide by zero; for
    // example, 2000 allocations in 250 ms give 8000 per second.
    const double one = count * 1000.0 / std::max<qint64>(1, t.elapsed());
    std::printf("1 process : %d allocations in %lld ms, %.0f per second, %d failed\n", count,
        static_cast<long long>(t.elapsed()), one, failed);

    const auto counter = [] {
        return db().scalar(BoundSql(QStringLiteral("SELECT MEMO_KnrNo_MAX FROM T_MAX_MEMO_KnrNo"))).toLongLong();
    };
    const qint64 before = counter();
    // The counter is read first, then the parent's connection is closed so that only the two
    // children use the file during the timed part.
    db().close();
    const QString go = fx.folder() + QStringLiteral("/go");
    QProcess a, b;
    for (QProcess *p : {&a, &b})
        p->start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child"), fx.path(), QString::number(count), go});
    a.waitForStarted();
    b.waitForStarted();
    // The pause gives both children time to open the database before the go file appears; the
    // timer restarts after it, so process start-up is left out of the timing.
    QThread::msleep(300);
    t.restart();
    // Creating the empty go file releases both waiting children.
    QFile(go).open(QIODevice::WriteOnly);
    a.waitForFinished(-1);
    b.waitForFinished(-1);
    const qint64 ms = std::max<qint64>(1, t.elapsed());
    std::printf("2 processes: %d allocations in %lld ms, %.0f per second, exit codes %d %d\n", 2 * count,
        static_cast<long long>(ms), 2 * count * 1000.0 / ms, a.exitCode(), b.exitCode());
    db().open();
    const qint64 moved = counter() - before;
    const bool allMade = a.exitCode() == 0 && b.exitCode() == 0;
    std::printf("RESULT counters_two_process_mismatch %lld goal <= 0\n",
        static_cast<long long>(allMade ? std::llabs(moved - 2 * count) : 2 * count));
    return 0;
}
