#include "common/InstanceLock.h"
#include "testsupport/TestMain.h"

#include <QDateTime>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace tolva;

class TestInstanceLock : public QObject
{
    Q_OBJECT

private slots:
    void secondInstanceIsRefusedUntilTheFirstEnds()
    {
        const QString path = test::isolatedRoot() + QStringLiteral("/PATRONA2.lock");
        auto first = std::make_unique<InstanceLock>(path);
        QVERIFY(first->acquire());
        QVERIFY(first->acquire()); // asking again keeps it
        InstanceLock second(path);
        QVERIFY(!second.acquire());
        QCOMPARE(second.error(), QLockFile::LockFailedError);
        first.reset();
        QVERIFY(second.acquire());
        QVERIFY(second.held());
    }

    // A lock file a copy left behind: one that names a dead process, or one left empty by a copy
    // killed as it made it, keeps nobody out. An empty one made a moment ago, or held open by its
    // maker, may be a copy starting right now and is honoured.
    void leftLockFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("ageS");
        QTest::addColumn<bool>("heldOpen");
        QTest::addColumn<bool>("taken");
        QTest::newRow("empty, left 20 s ago") << QByteArray() << 20 << false << true;
        QTest::newRow("empty, left an hour ago") << QByteArray() << 3600 << false << true;
        QTest::newRow("empty, made just now") << QByteArray() << 0 << false << false;
        QTest::newRow("empty, held open by its maker") << QByteArray() << 20 << true << false;
        // No process has an id this high (the kernel's limit is 2^22).
        QTest::newRow("names a dead process") << QByteArray("999999999\nPATRONA2\n\n") << 0 << false << true;
    }
    void leftLockFile()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, ageS);
        QFETCH(bool, heldOpen);
        QFETCH(bool, taken);
        const QString path = test::isolatedRoot() + QStringLiteral("/PATRONAGATE.lock");
        const auto tidy = qScopeGuard([&] { QFile::remove(path); });
        QFile left(path);
        QVERIFY(left.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        left.write(contents);
        QVERIFY(
            left.setFileTime(QDateTime::currentDateTime().addSecs(-ageS), QFileDevice::FileModificationTime));
        left.close();
        int maker = -1;
        const auto closeMaker = qScopeGuard([&] {
            if (maker >= 0)
                ::close(maker);
        });
        if (heldOpen) {
            maker = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(maker >= 0 && ::flock(maker, LOCK_EX | LOCK_NB) == 0);
        }

        InstanceLock lock(path);
        QCOMPARE(lock.acquire(), taken);
        QCOMPARE(lock.heldElsewhere(), !taken);
        if (taken) {
            QFile now(path);
            QVERIFY(now.open(QIODevice::ReadOnly));
            QVERIFY(now.readLine().startsWith(QByteArray::number(QCoreApplication::applicationPid())));
        } else {
            QCOMPARE(QFileInfo(path).size(), contents.size()); // left as it was
        }
    }

    void defaultPathNamesTheProgram()
    {
        QVERIFY(InstanceLock::defaultPath().contains(QStringLiteral("PATRONA2")));
        QVERIFY(
            InstanceLock::defaultPath(QStringLiteral("PATRONAGATE")).contains(QStringLiteral("PATRONAGATE")));
    }
};

TOLVA_TEST_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
