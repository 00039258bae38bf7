#include "common/Database.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/LockWaitProbe.h"
#include "testsupport/TestMain.h"
#include "ui/LockWaitFeedback.h"

#include <QtTest>

using namespace tolva;

class TestLockWaitFeedback : public QObject
{
    Q_OBJECT
private slots:
    // A statement that waits for another PC paints the windows with the wait cursor showing;
    // the cursor goes when the program is back in its event loop.
    void waitPaintsWithTheWaitCursor()
    {
        test::FixtureDb fx;
        installLockWaitFeedback();
        QWidget w;
        w.resize(200, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        test::PaintLog log(&w);

        // No other PC: no wait, nothing shown.
        db().exec(BoundSql("UPDATE M_Comp SET CompName = 'a'"));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(log.waitCursorAtPaint.isEmpty());

        test::OtherPc other(fx.path());
        QVERIFY(other.exec("BEGIN IMMEDIATE"));
        {
            test::ReleaseOnWait release(other);
            db().exec(BoundSql("UPDATE M_Comp SET CompName = 'b'"));
            QCOMPARE(release.waits, 1);
        }
        QVERIFY(log.paintedWaiting());
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(db().scalar(BoundSql("SELECT CompName FROM M_Comp")).toString(), QStringLiteral("b"));
    }
};

TOLVA_TEST_MAIN(TestLockWaitFeedback)
#include "tst_lockwaitfeedback.moc"
