// What the screen shows while an import adds its rows, on a real X server under a window manager
// (openbox): the question just answered leaves no picture of itself on the window. The screen
// is read back on an X connection of its own, since the program's thread is busy in the commit.
#include "common/Cp932Codec.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "maintenance/F52_Import.h"
#include "maintenance/MaintenanceWindows.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/XServerTest.h"
#include "ui/FittedMessageBox.h"
#include "ui/WindowRegistry.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <memory>
#include <mutex>
#include <thread>

using namespace tolva;
using namespace tolva::test;

namespace {

const QString kHeader = QStringLiteral(
    "顧客番号,区分,種別,名前・会社名カナ,名前・会社名,部署,担当者,郵便番号,都道府県,市区町村,"
    "町大字、番地,ビル名など,電話番号(1),電話番号(2),メールアドレス,FAX番号,ホームページ,業種,性別,"
    "誕生日,ﾒｰﾙ送信,FAX送信,DM送付,備考");

// The program's real boxes, each answered once it is on the screen (a question with Yes). For
// the question starting with `remember`, the window's own pixels where the box stands are kept
// with their place on the screen.
class RealBoxes : public MessageService
{
public:
    QString remember;
    std::function<void()> beforeAnswer; // of that question
    std::mutex mutex;
    QImage beneath;
    QRect beneathPlace;

    QStringList texts; // of every box shown, in order

    QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def) override
    {
        texts << text;
        FittedMessageBox box(icon, title, text, buttons, parent);
        box.setDefaultButton(def);
        QTimer::singleShot(0, &box, [&] {
            QAbstractButton *no = box.button(QMessageBox::No);
            if (QTest::qWaitForWindowExposed(&box) && no && parent && text.startsWith(remember)) {
                // Once the screen shows the box (its いいえ button at its place)...
                const QImage button = no->grab().toImage().convertToFormat(QImage::Format_RGB32);
                QTRY_VERIFY_WITH_TIMEOUT(
                    shownShare(button, QRect(no->mapToGlobal(QPoint(0, 0)), no->size())) > 0.9, 10000);
                // ...the window's own pixels under its frame.
                QWidget *window = parent->window();
                const QRect onWindow(window->mapToGlobal(QPoint(0, 0)), window->size());
                const QRect place = box.frameGeometry().intersected(onWindow);
                const QImage own = window->grab()
                                       .toImage()
                                       .convertToFormat(QImage::Format_RGB32)
                                       .copy(place.translated(-onWindow.topLeft()));
                QVERIFY(!place.isEmpty());
                {
                    std::lock_guard lock(mutex);
                    beneath = own;
                    beneathPlace = place;
                }
                if (beforeAnswer)
                    beforeAnswer();
            }
            if (QAbstractButton *yes = box.button(QMessageBox::Yes))
                yes->click();
            else
                box.accept();
        });
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
};

// A clock that runs a hook at every reading: the commit reads it for every row.
class HookedClock : public Clock
{
public:
    std::function<void()> onNow;
    QDateTime now() const override
    {
        if (onNow)
            onNow();
        return QDateTime(QDate(2026, 4, 1), QTime(9, 30));
    }
    void sleepMs(int ms) override { QThread::msleep(ms); }
};

} // namespace

class TestImportScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!underRealXServer())
            QSKIP("No X server could be started here: the screen of an import is not checked.");
        // A window manager keeps a box's frame until it has seen the box go; without one the
        // fault does not show.
        if (!underWindowManager())
            QSKIP("openbox could not be started: the screen of an import is not checked.");
        // Until openbox has finished starting it may drop a window that asks to be shown: the
        // probe asks again until a frame holds it.
        QWidget probe;
        probe.resize(200, 100);
        bool framed = false;
        for (int attempt = 0; attempt < 20 && !framed; ++attempt) {
            probe.show();
            framed = QTest::qWaitFor(
                [&] {
                    return probe.windowHandle()->isExposed() && probe.frameGeometry() != probe.geometry();
                },
                2000);
            probe.hide();
        }
        QVERIFY2(framed, "openbox does not frame the windows");
        masterCache().freeItemLabel = QStringLiteral("フリー項目");
    }
    void cleanupTestCase() { Services::setMessages(nullptr); }

    // While the rows go in, the place of the answered question shows the window again. The
    // window manager is slower than the program here, as on a busy PC: it is stopped while the
    // question is answered and the commit begins, and goes on once the first row is built, so
    // the box's frame leaves the screen only while the commit runs. The rows go in slowly until
    // the screen has been seen.
    void answeredQuestionLeavesNoPicture()
    {
        const auto wm = pid_t(windowManagerProcess());
        QVERIFY(wm > 0);
        std::atomic<bool> wmStopped = false;
        auto resumeWm = qScopeGuard([&] {
            if (wmStopped)
                ::kill(wm, SIGCONT);
        });
        FixtureDb fx;
        ScopedServices services;
        RealBoxes boxes;
        boxes.remember = QStringLiteral("顧客情報データベースに追加してもよろしいですか？");
        std::atomic<bool> committing = false;
        boxes.beforeAnswer = [&] {
            wmStopped = ::kill(wm, SIGSTOP) == 0;
            committing = true;
        };
        Services::setMessages(&boxes);
        auto restoreBoxes = qScopeGuard([] { Services::setMessages(nullptr); });

        // Watches the screen from the first row on; the rows go in slowly until the window's own
        // pixels show where the box stood, or the watch gives up.
        double shown = 0;
        std::atomic<bool> watchStarted = false, watched = false;
        std::thread watch;
        HookedClock clock;
        QPointer<QWidget> importWindow;
        QElapsedTimer sinceGrab;
        clock.onNow = [&] {
            if (!committing)
                return;
            // The window's own pixels as they are now: the window is active again once the window
            // manager goes on, and draws its current row so.
            if (importWindow && watchStarted && !watched && sinceGrab.elapsed() >= 50) {
                std::lock_guard lock(boxes.mutex);
                const QRect place = boxes.beneathPlace.translated(-importWindow->mapToGlobal(QPoint(0, 0)));
                boxes.beneath
                    = importWindow->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(place);
                sinceGrab.restart();
            }
            if (!watchStarted.exchange(true)) {
                sinceGrab.start();
                watch = std::thread([&] {
                    if (wmStopped)
                        ::kill(wm, SIGCONT);
                    QElapsedTimer t;
                    t.start();
                    do {
                        QImage picture;
                        QRect place;
                        {
                            std::lock_guard lock(boxes.mutex);
                            picture = boxes.beneath;
                            place = boxes.beneathPlace;
                        }
                        shown = shownShare(picture, place);
                        if (shown > 0.97)
                            break;
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    } while (t.elapsed() < 20000);
                    watched = true;
                });
            }
            if (!watched)
                QThread::msleep(3);
        };
        Services::setClock(&clock);
        auto restoreClock = qScopeGuard([&] { Services::setClock(&services.clock); });
        auto joinWatch = qScopeGuard([&] {
            if (watch.joinable())
                watch.join();
        });

        QTemporaryDir dir;
        constexpr int kRows = 5000; // far more than the watch needs
        QString text = kHeader + QStringLiteral("\r\n");
        for (int i = 1; i <= kRows; ++i)
            text += QStringLiteral("%1,顧客,企業,,顧客%1").arg(i) + QString(19, QLatin1Char(','))
                + QStringLiteral("\r\n");
        const QString path = dir.filePath(QStringLiteral("many.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Cp932Codec::fromUnicode(text));
        file.close();

        // Opened by name from the settings menu, as the program does; the menu has the keyboard.
        QWidget menu;
        menu.setWindowTitle(QStringLiteral("menu"));
        menu.resize(300, 200);
        menu.show();
        menu.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&menu, 10000));
        maintenance::registerWindows();
        std::unique_ptr<QWidget> opened(WindowRegistry::create(QStringLiteral("F52_Import"), &menu));
        auto &w = *qobject_cast<F52_Import *>(opened.get());
        w.setWindowModality(Qt::ApplicationModal);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, 10000));
        importWindow = &w;
        services.files.answers << path;
        w.cmd_view_Click();
        auto *add = w.findChild<QPushButton *>(QStringLiteral("Cmd_ADD"));
        QVERIFY(add->isEnabled());
        QTest::qWait(200); // the reading's question gone from the screen

        w.Cmd_ADD_Click();
        joinWatch.dismiss();
        QVERIFY(watch.joinable());
        watch.join();
        QVERIFY(!boxes.beneathPlace.isEmpty());
        QVERIFY2(shown > 0.97,
            qPrintable(QStringLiteral("while the rows go in, the screen shows the window's own pixels in "
                                      "only %1% of the place where the answered question stood")
                           .arg(int(shown * 100))));
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_CUST_MAIN"))).toInt(), kRows);
    }

    // The title bar's × while the rows go in: the program holds it back with the user's input
    // until the commit ends, and then the box saying so is open over the window. The window
    // closes once that box is answered.
    void closeDuringTheCommitClosesAfterTheBox()
    {
        FixtureDb fx;
        ScopedServices services;
        RealBoxes boxes;
        boxes.remember = QStringLiteral("-"); // no picture of a box is wanted
        Services::setMessages(&boxes);
        auto restoreBoxes = qScopeGuard([] { Services::setMessages(nullptr); });

        QTemporaryDir dir;
        constexpr int kRows = 20;
        QString text = kHeader + QStringLiteral("\r\n");
        for (int i = 1; i <= kRows; ++i)
            text += QStringLiteral("%1,顧客,企業,,顧客%1").arg(i) + QString(19, QLatin1Char(','))
                + QStringLiteral("\r\n");
        const QString path = dir.filePath(QStringLiteral("some.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Cp932Codec::fromUnicode(text));
        file.close();

        // Opened by name from the settings menu, as the program does; the menu has the keyboard.
        QWidget menu;
        menu.setWindowTitle(QStringLiteral("menu"));
        menu.resize(300, 200);
        menu.show();
        menu.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&menu, 10000));
        maintenance::registerWindows();
        std::unique_ptr<QWidget> opened(WindowRegistry::create(QStringLiteral("F52_Import"), &menu));
        auto &w = *qobject_cast<F52_Import *>(opened.get());
        w.setWindowModality(Qt::ApplicationModal);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, 10000));
        services.files.answers << path;
        w.cmd_view_Click();
        QVERIFY(w.findChild<QPushButton *>(QStringLiteral("Cmd_ADD"))->isEnabled());

        // The commit reads the clock for every row: the × comes at the second row.
        HookedClock clock;
        int readings = 0;
        bool sent = false;
        clock.onNow = [&] {
            if (++readings == 4)
                sent = closeOnScreen(quint32(w.windowHandle()->winId()));
        };
        Services::setClock(&clock);
        auto restoreClock = qScopeGuard([&] { Services::setClock(&services.clock); });

        w.Cmd_ADD_Click();
        QVERIFY(sent);
        QCOMPARE(boxes.texts.value(boxes.texts.size() - 1), QStringLiteral("顧客情報を追加しました。"));
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_CUST_MAIN"))).toInt(), kRows);
        QVERIFY2(!w.isVisible(), "the window stayed open after the box was answered");
        // The closed window hands the keyboard back to the window it came from.
        QVERIFY2(QTest::qWaitFor([&] { return menu.isActiveWindow(); }, 10000),
            "no window has the keyboard after the close");
    }
};

TOLVA_XSERVER_OPENBOX_TEST_MAIN(TestImportScreen)

#include "tst_importscreen.moc"
