// A second start of PATRONA2 while it runs, on a real X server under a window manager (openbox;
// the test runs itself under xvfb-run and starts it): the refusal "このアプリケーションはすでに開か
// れています。" appears in front of the running copy's window and stays there while the user goes
// on in that window; a click where its OK shows ends the second copy. The screen is read back
// from the X server.
#include "ProgramRun.h"
#include "common/AppSettings.h"
#include "common/StartToken.h"
#include "testsupport/XServerTest.h"
#include "ui/FittedMessageBox.h"

#include <QAbstractButton>
#include <QProcess>
#include <QScreen>

using namespace tolva;
using namespace tolva::test;

namespace {

const QString kTitle = QStringLiteral("TOLVA 顧客管理システム");
const QString kText = QStringLiteral("このアプリケーションはすでに開かれています。");

// The managed windows of one process, bottom to top.
QList<quint32> windowsOf(const QProcess &p)
{
    QList<quint32> out;
    for (quint32 w : managedWindowsBottomToTop())
        if (windowProcess(w) == quint32(p.processId()))
            out << w;
    return out;
}

} // namespace

class TestSecondStart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!underRealXServer())
            QSKIP("No X server could be started here (xvfb-run missing or failing): where the second "
                  "start's box appears is not checked.");
        if (!underWindowManager())
            QSKIP("openbox could not be started on the X server: where the second start's box appears "
                  "under a window manager is not checked.");
        QVERIFY(QFileInfo::exists(program()));
        // The first-start information would open before the login window.
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("INIT"), QStringLiteral("1"));
    }

    void refusalInFront()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("first.txt"));
        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLVA_MESSAGE_LOG"), log);
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(program(), {QString::fromLatin1(kStartToken)});
        QVERIFY(first.waitForStarted(10000));
        const auto stopFirst = qScopeGuard([&first] {
            first.kill();
            first.waitForFinished();
        });
        // The running copy's login window is on the screen and active.
        QTRY_VERIFY_WITH_TIMEOUT(readLog(log).contains(QStringLiteral("window\tF00_Login")), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(
            !windowsOf(first).isEmpty() && activeManagedWindow() == windowsOf(first).last(), 30000);
        const quint32 login = windowsOf(first).last();

        QProcess second; // its box is real: no message log
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(program(), {QString::fromLatin1(kStartToken)});
        QVERIFY(second.waitForStarted(10000));
        const auto stopSecond = qScopeGuard([&second] {
            second.kill();
            second.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!windowsOf(second).isEmpty(), 30000);
        const quint32 box = windowsOf(second).last();
        QCOMPARE(windowTitle(box), kTitle);

        // Above the running copy's window, active, and on the screen whole.
        const auto above = [&] {
            const QList<quint32> stack = managedWindowsBottomToTop();
            return stack.indexOf(box) > stack.indexOf(login);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(above(), "the box is beneath the running copy's window", 5000);
        QTRY_COMPARE_WITH_TIMEOUT(activeManagedWindow(), box, 5000);
        // The same box drawn here, as the second copy draws it.
        FittedMessageBox same(QMessageBox::Warning, kTitle, kText, QMessageBox::Ok);
        same.setDefaultButton(QMessageBox::Ok);
        same.fitTo(QGuiApplication::primaryScreen()->availableGeometry());
        const QRect place = windowGeometry(box);
        QCOMPARE(same.size(), place.size());
        QTRY_VERIFY2_WITH_TIMEOUT(shownShare(same.grab().toImage(), place) > 0.9,
            qPrintable(QStringLiteral("the screen shows %1 of the box")
                           .arg(shownShare(same.grab().toImage(), place))),
            5000);

        // The user goes on in the running copy (a click on its window beside the box, which the
        // window manager answers by raising that window): the box stays in front, not lost
        // behind it.
        const QRect loginPlace = windowGeometry(login);
        const QPoint beside(loginPlace.left() + 10, loginPlace.bottom() - 10);
        QVERIFY(!place.contains(beside));
        QVERIFY(clickOnScreen(beside));
        QTRY_COMPARE_WITH_TIMEOUT(activeManagedWindow(), login, 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(above() && shownShare(same.grab().toImage(), place) > 0.9,
            qPrintable(QStringLiteral("the screen shows %1 of the box")
                           .arg(shownShare(same.grab().toImage(), place))),
            5000);

        // A click where its OK shows answers it, and the second copy ends; the first runs on.
        const QAbstractButton *ok = same.button(QMessageBox::Ok);
        QVERIFY(clickOnScreen(place.topLeft() + ok->mapTo(&same, ok->rect().center())));
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
    }
};

TOLVA_XSERVER_OPENBOX_TEST_MAIN(TestSecondStart)
#include "tst_secondstart.moc"
