#include "common/Database.h"
#include "common/DbError.h"
#include "common/ErrorText.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/LockWaitProbe.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/ErrorBox.h"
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

    // A longer wait says what it waits for in a modal window with 中止. While it runs, timers
    // wait, a window cannot be closed, and a statement an event starts is refused. 中止 and the
    // time-out both end the action with nothing written: 中止 silently, the time-out with the
    // lock-wait box under the standard box's title.
    void waitWindowGivesUpOrTimesOut_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::newRow("中止") << true;
        QTest::newRow("time-out") << false;
    }
    void waitWindowGivesUpOrTimesOut()
    {
        QFETCH(bool, abort);
        test::FixtureDb fx;
        test::ScopedServices services;
        installLockWaitFeedback();
        setLockWaitWindowDelayMs(100);
        // Long past the window's delay: a loaded machine may run the wait in few steps.
        db().setBusyTimeoutMs(abort ? 30000 : 3000);
        QWidget w;
        w.resize(200, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        test::OtherPc other(fx.path());
        QVERIFY(other.exec("BEGIN IMMEDIATE"));

        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(1);
        bool closedDuringWait = true;
        QString queuedStatement;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                closedDuringWait = w.close();
                guarded(&w, QStringLiteral("W"), QStringLiteral("queued"),
                    [] { db().exec(BoundSql("UPDATE M_Comp SET CompName = 'queued'")); });
                queuedStatement
                    = services.messages.shown.isEmpty() ? QString() : services.messages.last().text;
                services.messages.clear();
            },
            Qt::QueuedConnection);
        test::WaitWatcher watcher(abort ? test::WaitWatcher::End::Abort : test::WaitWatcher::End::TimeOut);
        const bool ok = guarded(&w, QStringLiteral("W"), QStringLiteral("save"), [] {
            Transaction t;
            db().exec(BoundSql("UPDATE M_Comp SET CompName = 'mine'"));
            t.commit();
        });
        timer.stop();
        QVERIFY(!ok);
        QCOMPARE(watcher.waits, 1);
        QCOMPARE(watcher.ended, 1);
        QVERIFY(watcher.waitCursor);
        QCOMPARE(watcher.windowText, lockWaitWindowText());
        QVERIFY(watcher.windowModal);
        QCOMPARE(ticks, 0);
        QVERIFY(!closedDuringWait);
        QVERIFY(w.isVisible());
        QCOMPARE(queuedStatement, lockWaitTimeoutText());
        QVERIFY(!test::WaitWatcher::waitWindow());
        if (abort) {
            QVERIFY(services.messages.shown.isEmpty());
        } else {
            QCOMPARE(services.messages.shown.size(), 1);
            QCOMPARE(services.messages.last().icon, QMessageBox::Warning);
            QCOMPARE(services.messages.last().title, QStringLiteral("W(save)"));
            QCOMPARE(services.messages.last().text, lockWaitTimeoutText());
            QVERIFY(!services.messages.last().text.contains(QStringLiteral("locked")));
        }
        QVERIFY(other.exec("COMMIT"));
        QVERIFY(!db().inTransaction());
        QVERIFY(
            db().scalar(BoundSql("SELECT COUNT(*) FROM M_Comp WHERE CompName IN ('mine', 'queued')")).toInt()
            == 0);
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::overrideCursor());
        db().setBusyTimeoutMs(30000);
        setLockWaitWindowDelayMs(2000);
    }
};

TOLVA_TEST_MAIN(TestLockWaitFeedback)
#include "tst_lockwaitfeedback.moc"
