#include "common/InstanceLock.h"
#include "testsupport/TestMain.h"

#include <QFile>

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

    void defaultPathNamesTheProgram()
    {
        QVERIFY(InstanceLock::defaultPath().contains(QStringLiteral("PATRONA2")));
        QVERIFY(
            InstanceLock::defaultPath(QStringLiteral("PATRONAGATE")).contains(QStringLiteral("PATRONAGATE")));
    }
};

TOLVA_TEST_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
