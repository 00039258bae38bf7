// A save of the settings file while another program holds its lock (writes it): the windows keep
// painting, a window says what the save waits for and offers 中止, a wait given up or run out
// ends in the failed-save box with its reason, and what the user types or clicks meanwhile
// reaches its window afterwards, as if the save had not waited. A lock file no live program holds
// is not waited on.
#include "common/AppSettings.h"
#include "common/NetSettings.h"
#include "common/SettingsFile.h"
#include "testsupport/LockWaitProbe.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/F92_Net_Info.h"
#include "ui/LockWaitFeedback.h"
#include "ui/SettingsSave.h"

#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace tolva;

namespace {

// Another writer of the settings file: holds its lock from a thread of its own until let go (or,
// against a hang, for a minute).
class HeldLock : public QThread
{
public:
    HeldLock() { start(); }
    ~HeldLock() override
    {
        letGo();
        wait();
    }
    bool held() { return m_held.tryAcquire(1, 20000); }
    void letGo() { m_release.release(); }

protected:
    void run() override
    {
        QLockFile lock(SettingsFile::path() + QStringLiteral(".lock"));
        if (!lock.lock())
            return;
        m_held.release();
        m_release.tryAcquire(1, 60000);
    }

private:
    QSemaphore m_held, m_release;
};

// Selects the box's text once it has the keyboard, after the event that gave it (as the login's
// ID and password boxes do).
class SelectsOnFocus : public QObject
{
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn)
            if (auto *box = qobject_cast<QLineEdit *>(o))
                QTimer::singleShot(0, box, &QLineEdit::selectAll);
        return false;
    }
};

} // namespace

class TestSettingsLockWait : public QObject
{
    Q_OBJECT
private slots:
    void saveWaitsVisiblyAndKeepsInput_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("中止") << QStringLiteral("中止");
        QTest::newRow("limit") << QStringLiteral("limit");
        QTest::newRow("lock let go") << QStringLiteral("let go");
    }
    void saveWaitsVisiblyAndKeepsInput()
    {
        QFETCH(QString, end);
        test::ScopedServices services;
        installLockWaitFeedback();
        setLockWaitWindowDelayMs(100);
        SettingsFile::setLockWaitLimitMs(end == u"limit"_qs ? 1500 : 50000);
        QVERIFY(
            saveSetting(nullptr, QStringLiteral("SETUP"), QStringLiteral("Probe"), QStringLiteral("old")));

        QWidget w;
        auto *edit = new QLineEdit(&w);
        auto *again = new QPushButton(QStringLiteral("保存"), &w);
        auto *layout = new QVBoxLayout(&w);
        layout->addWidget(edit);
        layout->addWidget(again);
        int clicks = 0;
        connect(again, &QPushButton::clicked, [&clicks] { ++clicks; });
        w.resize(240, 120);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        edit->setFocus();
        QCoreApplication::processEvents();
        test::PaintLog log(&w);

        HeldLock other;
        QVERIFY(other.held());
        bool typed = false;
        QString waitText;
        const auto previous = SettingsFile::setLockWaitListener({});
        SettingsFile::setLockWaitListener([&](SettingsFile::LockWaitStage stage, qint64 ms) {
            const bool go = previous(stage, ms);
            if (stage != SettingsFile::LockWaitStage::Waiting)
                return go;
            if (!typed) {
                // The user goes on typing and clicks 保存 again while the save waits.
                typed = true;
                QTest::keyClick(w.windowHandle(), 'a');
                QTest::keyClick(w.windowHandle(), 'b');
                QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, again->geometry().center());
            }
            if (QWidget *ww = test::WaitWatcher::waitWindow(); ww && waitText.isEmpty()) {
                if (auto *label = ww->findChild<QLabel *>(QStringLiteral("lbl_Wait")))
                    waitText = label->text();
                if (end == u"中止"_qs)
                    QTest::mouseClick(
                        ww->findChild<QPushButton *>(QStringLiteral("cmd_Abort")), Qt::LeftButton);
                else if (end == u"let go"_qs)
                    other.letGo();
            }
            return go;
        });
        const bool saved
            = saveSetting(&w, QStringLiteral("SETUP"), QStringLiteral("Probe"), QStringLiteral("new"));
        SettingsFile::setLockWaitListener(previous);
        other.letGo();

        QVERIFY(log.paintedWaiting());
        QCOMPARE(waitText, settingsLockWaitWindowText());
        if (end == u"let go"_qs) {
            QVERIFY(saved);
            QVERIFY(services.messages.shown.isEmpty());
            QCOMPARE(
                AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("Probe")), QStringLiteral("new"));
        } else {
            QVERIFY(!saved);
            QCOMPARE(services.messages.shown.size(), 1);
            const QString text = services.messages.last().text;
            QVERIFY2(
                text.contains(end == u"中止"_qs ? u"書き込み中のため、待つのを中止しました。"_qs
                                                : u"書き込み中で、2 秒待っても書き込めませんでした。"_qs),
                qPrintable(text));
            QVERIFY2(
                text.endsWith(u"設定は変わっていません。しばらくしてから、もう一度保存してください。"_qs),
                qPrintable(text));
            QCOMPARE(
                AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("Probe")), QStringLiteral("old"));
        }
        QVERIFY(!test::WaitWatcher::waitWindow());
        // What was typed and clicked during the wait reaches the window now, none of it before.
        QTRY_COMPARE(edit->text(), QStringLiteral("ab"));
        QTRY_COMPARE(clicks, 1);
        SettingsFile::setLockWaitLimitMs(30000);
        setLockWaitWindowDelayMs(2000);
    }

    // While a save waits the user types, presses 保存 again and types on; handed back, that 保存
    // waits in turn, and what is typed during the second wait comes after all that was typed
    // during the first.
    void inputOfASecondWaitComesAfterTheFirst()
    {
        test::ScopedServices services;
        installLockWaitFeedback();
        setLockWaitWindowDelayMs(100);
        QVERIFY(AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("Probe"), QStringLiteral("old")));

        QWidget w;
        auto *edit = new QLineEdit(&w);
        auto *save = new QPushButton(QStringLiteral("保存"), &w);
        save->setFocusPolicy(Qt::NoFocus); // the keys stay in the box
        auto *layout = new QVBoxLayout(&w);
        layout->addWidget(edit);
        layout->addWidget(save);
        int saves = 0;
        connect(save, &QPushButton::clicked, [&] {
            ++saves;
            saveSetting(&w, QStringLiteral("SETUP"), QStringLiteral("Probe"), QString::number(saves));
        });
        w.resize(240, 120);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QTRY_VERIFY(w.isActiveWindow());
        edit->setFocus();

        auto first = std::make_unique<HeldLock>();
        QVERIFY(first->held());
        std::unique_ptr<HeldLock> second;
        int waits = 0;
        bool typed = false;
        const auto previous = SettingsFile::setLockWaitListener({});
        SettingsFile::setLockWaitListener([&](SettingsFile::LockWaitStage stage, qint64 ms) {
            const bool go = previous(stage, ms);
            if (stage == SettingsFile::LockWaitStage::Started) {
                ++waits;
                typed = false;
            }
            if (stage != SettingsFile::LockWaitStage::Waiting || typed)
                return go;
            typed = true;
            if (waits == 1) {
                QTest::keyClick(w.windowHandle(), 'a');
                QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, save->geometry().center());
                QTest::keyClick(w.windowHandle(), 'b');
                first->letGo();
            } else if (second) {
                QTest::keyClick(w.windowHandle(), 'c');
                second->letGo();
            }
            return go;
        });
        QVERIFY(saveSetting(&w, QStringLiteral("SETUP"), QStringLiteral("Probe"), QStringLiteral("0")));
        // Another program writes again before the click kept meanwhile saves.
        second = std::make_unique<HeldLock>();
        QVERIFY(second->held());
        QTRY_COMPARE(edit->text(), QStringLiteral("abc"));
        QCOMPARE(waits, 2);
        QCOMPARE(AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("Probe")), QStringLiteral("1"));
        SettingsFile::setLockWaitListener(previous);
        setLockWaitWindowDelayMs(2000);
    }

    // The user presses 保存, and while its save waits clicks into a box and types, a space among
    // the letters: the click gives the box the keyboard as it would have without the wait, the
    // letters land in it, and the space presses nothing.
    // A box that selects its text as it takes the keyboard (the login's ID box) does so before the
    // letters typed after the click: they stay, with the caret after them.
    void clickIntoBoxDuringWait_data()
    {
        QTest::addColumn<bool>("multiLine"); // clicked on its viewport, a child of the box
        QTest::addColumn<bool>("selectsOnFocus");
        QTest::newRow("one-line box") << false << false;
        QTest::newRow("multi-line box") << true << false;
        QTest::newRow("one-line box that selects its text on focus") << false << true;
    }
    void clickIntoBoxDuringWait()
    {
        QFETCH(bool, multiLine);
        QFETCH(bool, selectsOnFocus);
        test::ScopedServices services;
        installLockWaitFeedback();
        // No wait window: offscreen, one shown takes the activation that a window manager leaves
        // with the window typed in, and a focus change there sends no focus-in.
        setLockWaitWindowDelayMs(60000);
        QVERIFY(AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("Probe"), QStringLiteral("old")));

        QWidget w;
        auto *layout = new QVBoxLayout(&w);
        auto *line = new QLineEdit(&w);
        auto *text = new QPlainTextEdit(&w);
        auto *save = new QPushButton(QStringLiteral("保存"), &w);
        layout->addWidget(line);
        layout->addWidget(text);
        layout->addWidget(save);
        QWidget *box = multiLine ? static_cast<QWidget *>(text) : line;
        SelectsOnFocus selecting;
        if (selectsOnFocus) {
            line->setText(QStringLiteral("12"));
            line->installEventFilter(&selecting);
        }
        const auto boxText = [&] { return multiLine ? text->toPlainText() : line->text(); };
        int saves = 0;
        connect(save, &QPushButton::clicked, [&] {
            ++saves;
            saveSetting(&w, QStringLiteral("SETUP"), QStringLiteral("Probe"), QString::number(saves));
        });
        w.resize(300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QTRY_VERIFY(w.isActiveWindow());
        save->setFocus();

        HeldLock other;
        QVERIFY(other.held());
        bool typed = false;
        const auto previous = SettingsFile::setLockWaitListener({});
        SettingsFile::setLockWaitListener([&](SettingsFile::LockWaitStage stage, qint64 ms) {
            const bool go = previous(stage, ms);
            if (stage == SettingsFile::LockWaitStage::Waiting && !typed) {
                typed = true;
                QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, box->mapTo(&w, box->rect().center()));
                for (const char c : {'a', ' ', 'b'})
                    QTest::keyClick(w.windowHandle(), c);
                other.letGo();
            }
            return go;
        });
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, save->geometry().center());
        SettingsFile::setLockWaitListener(previous);
        QVERIFY(typed);

        const QString expected = QStringLiteral("a b"); // over the "12" selected as the click focused it
        QTRY_COMPARE(boxText(), expected);
        QVERIFY(box->hasFocus());
        QCoreApplication::processEvents();
        QTest::keyClick(w.windowHandle(), 'c');
        QCOMPARE(boxText(), expected + QLatin1Char('c'));
        QCOMPARE(saves, 1);
        QCOMPARE(AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("Probe")), QStringLiteral("1"));
        QVERIFY(services.messages.shown.isEmpty());
        setLockWaitWindowDelayMs(2000);
    }

    // The user clicks 閉じる while the save waits; before the wait ends, 閉じる no longer stands
    // where it was pressed (the window made room for the wait window, the button moved, hid or
    // went) and 表示 stands there now. The click reaches neither: it is dropped, not handed to what
    // stands at its place, and the keys typed after it go where the keyboard was.
    void clickOnAControlThatMovedDuringWait_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("window moved") << u"window moved"_qs;
        QTest::newRow("buttons swapped") << u"buttons swapped"_qs;
        QTest::newRow("button hidden") << u"button hidden"_qs;
        QTest::newRow("button deleted") << u"button deleted"_qs;
    }
    void clickOnAControlThatMovedDuringWait()
    {
        QFETCH(QString, change);
        test::ScopedServices services;
        installLockWaitFeedback();
        // No wait window: offscreen, one shown takes the activation that a window manager leaves
        // with the window typed in, and a focus change there sends no focus-in.
        setLockWaitWindowDelayMs(60000);
        QVERIFY(AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("Probe"), QStringLiteral("old")));

        QWidget w;
        auto *line = new QLineEdit(&w);
        auto *show = new QPushButton(QStringLiteral("表示"), &w);
        QPointer<QPushButton> close = new QPushButton(QStringLiteral("閉じる"), &w);
        line->setGeometry(10, 10, 200, 30);
        close->setGeometry(10, 50, 200, 30);
        show->setGeometry(10, 90, 200, 30);
        int shows = 0, closes = 0;
        connect(show, &QPushButton::clicked, [&] { ++shows; });
        connect(close, &QPushButton::clicked, [&] { ++closes; });
        w.resize(220, 130);
        w.move(100, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QTRY_VERIFY(w.isActiveWindow());
        line->setFocus();

        HeldLock other;
        QVERIFY(other.held());
        bool clicked = false;
        const auto previous = SettingsFile::setLockWaitListener({});
        SettingsFile::setLockWaitListener([&](SettingsFile::LockWaitStage stage, qint64 ms) {
            const bool go = previous(stage, ms);
            if (stage == SettingsFile::LockWaitStage::Waiting && !clicked) {
                clicked = true;
                QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, close->geometry().center());
                if (change == u"window moved"_qs)
                    w.move(w.pos() + QPoint(0, -40));
                else if (change == u"buttons swapped"_qs) {
                    show->setGeometry(10, 50, 200, 30);
                    close->setGeometry(10, 90, 200, 30);
                } else if (change == u"button hidden"_qs) {
                    close->hide();
                    show->setGeometry(10, 50, 200, 30);
                } else {
                    delete close.data();
                    show->setGeometry(10, 50, 200, 30);
                }
                QTest::keyClick(w.windowHandle(), 'x');
                other.letGo();
            }
            return go;
        });
        QVERIFY(saveSetting(&w, QStringLiteral("SETUP"), QStringLiteral("Probe"), QStringLiteral("new")));
        SettingsFile::setLockWaitListener(previous);
        QVERIFY(clicked);

        QTRY_COMPARE(line->text(), QStringLiteral("x"));
        QCOMPARE(shows, 0);
        QCOMPARE(closes, 0);
        QVERIFY(line->hasFocus());
        if (close)
            QVERIFY(!close->isDown());
        setLockWaitWindowDelayMs(2000);
    }

    // The user presses 設定を保存する and, while its save waits, Space or Enter, the keyboard
    // still on the button, then clicks into the proxy box and types: handed back, the key would
    // save a second time (a second success box). It is dropped; what follows it arrives.
    void keyOnTheButtonWhoseSaveWaits_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void keyOnTheButtonWhoseSaveWaits()
    {
        QFETCH(int, key);
        test::ScopedServices services;
        installLockWaitFeedback();
        // No wait window: offscreen, one shown takes the activation that a window manager leaves
        // with the window typed in, and a focus change there sends no focus-in.
        setLockWaitWindowDelayMs(60000);
        const QString setup = QLatin1String(kSectionSetup);
        QVERIFY(AppSettings::save(setup, QLatin1String(kKeyNetMode), QStringLiteral("0")));
        QVERIFY(AppSettings::save(setup, QLatin1String(kKeyNetProxyFlg), QStringLiteral("1")));
        QVERIFY(
            AppSettings::save(setup, QLatin1String(kKeyNetProxy), QStringLiteral("proxy.example.test:8080")));
        NetSettings::load();

        F92_Net_Info w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *save = w.findChild<QPushButton *>(QStringLiteral("cmd_save"));
        auto *box = w.findChild<QLineEdit *>(QStringLiteral("Txt_Pro"));
        QVERIFY(save && box && box->isEnabled());
        w.findChild<QRadioButton *>(QStringLiteral("Opt_Type_1"))->click(); // a save that writes

        HeldLock other;
        QVERIFY(other.held());
        bool typed = false;
        const auto previous = SettingsFile::setLockWaitListener({});
        SettingsFile::setLockWaitListener([&](SettingsFile::LockWaitStage stage, qint64 ms) {
            const bool go = previous(stage, ms);
            if (stage == SettingsFile::LockWaitStage::Waiting && !typed) {
                typed = true;
                QTest::keyClick(w.windowHandle(), Qt::Key(key));
                QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, box->mapTo(&w, box->rect().center()));
                QTest::keyClick(w.windowHandle(), '9');
                other.letGo();
            }
            return go;
        });
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, save->mapTo(&w, save->rect().center()));
        SettingsFile::setLockWaitListener(previous);
        QVERIFY(typed);

        QTRY_VERIFY(box->text().contains(QLatin1Char('9')));
        QVERIFY(box->hasFocus());
        QCOMPARE(services.messages.shown.size(), 1);
        QCOMPARE(services.messages.last().text, QStringLiteral("通信設定を保存しました。"));
        setLockWaitWindowDelayMs(2000);
    }

    // A lock file left empty by a writer killed as it made it holds nobody: a save takes it
    // without waiting (or, made a moment ago, once it stood a moment unwritten), and so does the
    // start's first reading, which removes a killed save's copy under it. One its writer still
    // holds open is waited on, and leaves the copy.
    void emptyLockFile_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<int>("ageS");
        QTest::addColumn<bool>("heldOpen");
        QTest::newRow("save, left 20 s ago") << false << 20 << false;
        QTest::newRow("save, left just now") << false << 0 << false;
        QTest::newRow("save, held open by its writer") << false << 20 << true;
        QTest::newRow("start, left 20 s ago") << true << 20 << false;
        QTest::newRow("start, held open by its writer") << true << 20 << true;
    }
    void emptyLockFile()
    {
        QFETCH(bool, atStart);
        QFETCH(int, ageS);
        QFETCH(bool, heldOpen);
        test::ScopedServices services;
        QVERIFY(AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("Probe"), QStringLiteral("old")));
        const QString lockPath = SettingsFile::path() + QStringLiteral(".lock");
        const QString copy = SettingsFile::path() + QStringLiteral(".saving-k1ll3d");
        const auto tidy = qScopeGuard([&] {
            QFile::remove(lockPath);
            QFile::remove(copy);
            SettingsFile::setLockWaitLimitMs(30000);
        });
        QFile lockFile(lockPath);
        QVERIFY(lockFile.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        QVERIFY(lockFile.setFileTime(
            QDateTime::currentDateTime().addSecs(-ageS), QFileDevice::FileModificationTime));
        lockFile.close();
        int writer = -1;
        const auto closeWriter = qScopeGuard([&] {
            if (writer >= 0)
                ::close(writer);
        });
        if (heldOpen) {
            writer = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(writer >= 0 && ::flock(writer, LOCK_EX | LOCK_NB) == 0);
        }

        if (atStart) {
            QFile killed(copy);
            QVERIFY(killed.open(QIODevice::WriteOnly));
            killed.write("[SETUP]\nProbe=killed\n");
            killed.close();
            SettingsFile::forget();
            QCOMPARE(
                AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("Probe")), QStringLiteral("old"));
            QCOMPARE(QFileInfo::exists(copy), heldOpen);
            return;
        }

        // Long enough for a lock just made to stand a moment, far short of QLockFile's own 30 s.
        SettingsFile::setLockWaitLimitMs(heldOpen ? 1500 : 10000);
        int waits = 0;
        const auto previous
            = SettingsFile::setLockWaitListener([&](SettingsFile::LockWaitStage stage, qint64) {
                  waits += stage == SettingsFile::LockWaitStage::Started;
                  return true;
              });
        const bool saved
            = AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("Probe"), QStringLiteral("new"));
        SettingsFile::setLockWaitListener(previous);
        QCOMPARE(saved, !heldOpen);
        QCOMPARE(AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("Probe")),
            heldOpen ? QStringLiteral("old") : QStringLiteral("new"));
        QCOMPARE(waits, ageS == 0 || heldOpen ? 1 : 0);
        QCOMPARE(QFileInfo::exists(lockPath), heldOpen); // a lock taken is let go with its file
    }
};

TOLVA_TEST_MAIN(TestSettingsLockWait)
#include "tst_settingslockwait.moc"
