// The main menu and the settings menu: load with today's counts, hiding around the windows
// they open, the exit, and the settings menu's modal and modeless windows.
#include "TestWindows.h"

#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "shell/F02_MainMenu.h"
#include "shell/F30_SYSTEM_MENU.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/ButtonEnter.h"
#include "ui/JapaneseLocale.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

using namespace tolva;
using namespace tolva::shell;

namespace {

// Runs one statement on the shared connection, with the values bound to its placeholders in order.
// The default empty list serves statements that have no placeholders; the tests use it to seed
// fixture rows before the menu loads.
void exec(const QString &sql, const QVariantList &values = {})
{
    db().exec(BoundSql(sql, values));
}

// Finds the label by object name anywhere below the widget, not only among direct children, and
// returns the text it shows.
QString text(QWidget *w, const char *name)
{
    return w->findChild<QLabel *>(QLatin1String(name))->text();
}

// The button name doubles as the failure message, so a missing button is named in the test log.
void click(QWidget *w, const char *name)
{
    QPushButton *b = w->findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(b, name);
    b->click();
}

// Delivers pending deferred deletions at once. The tests rely on this so that a closed window is
// destroyed and `test::topLevel` no longer finds it.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A business window with an unsaved entry: it refuses to close.
class BusyWindow : public QWidget
{
public:
    // While true, `closeEvent` ignores the event and `close()` returns false; the tests clear it
    // to let the window go.
    bool busy = true;
    // Ignoring the event keeps the window open. When not busy, the event keeps its default
    // accepted state and the window closes.
    void closeEvent(QCloseEvent *e) override
    {
        if (busy)
            e->ignore();
    }
};

} // namespace

// Each test starts from a fresh fixture database made in `init` and dropped in `cleanup`. Services
// and the window factory are scoped inside each test, so scripted answers and recorded windows
// never carry over between tests.
class TestMainMenu : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FixtureDb> m_fx;

private slots:
    // The menu hides while a child window is open, so closing that child closes the last visible
    // window. Without this setting Qt would quit the application in the middle of a test.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // `initFlg` 1 marks the own company as registered, so `load` opens no registration window.
    // `DBTitle` is the name captions show as "(本社)". Staff code 3 is the login that most seeded
    // rows belong to.
    void init()
    {
        m_fx = std::make_unique<test::FixtureDb>();
        exec(QStringLiteral("UPDATE M_Comp SET initFlg = 1, DBTitle = '本社'"));
        globals().loginChagCD = QStringLiteral("3");
        globals().loginChagName = QStringLiteral("山田");
    }

    // Shell windows are closed before the database is released, since the menu reacts to a
    // window's close while the connection still exists.
    void cleanup()
    {
        test::closeShellWindows();
        m_fx.reset();
    }

    // Traced against the rows seeded in `counts`: staff 3 has entries 1 and 2 and notices 1 (to
    // all) and 3 (addressed to 3), giving 2 and 2. Staff 4 has entry 5 and notice 1, giving 1 and
    // 1. Staff 5 has no entries and only notice 1, so the schedule line switches to its no-entries
    // wording.
    void counts_data()
    {
        QTest::addColumn<QString>("staff");
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<QString>("notices");
        QTest::newRow("three and two") << "3"
                                       << "【本日のスケジュール】・・・本日 2件の予定があります。"
                                       << "【本日公開の連絡メモが、2件あります】";
        QTest::newRow("one and one") << "4"
                                     << "【本日のスケジュール】・・・本日 1件の予定があります。"
                                     << "【本日公開の連絡メモが、1件あります】";
        QTest::newRow("only the notice to all") << "5"
                                                << "【本日のスケジュール】・・・本日の予定はありません。"
                                                << "【本日公開の連絡メモが、1件あります】";
    }

    // Counted: live entries of the user today; live notices published today to everybody or
    // to a live addressee row of the user. "Today" is the injected clock's.
    void counts()
    {
        QFETCH(QString, staff);
        QFETCH(QString, schedule);
        QFETCH(QString, notices);
        test::ScopedServices services;
        test::TestWindows windows;
        // The last minute of the day: rows dated 2026/04/01 must still count, and notice 7, dated
        // the next day, must not.
        services.clock.current = QDateTime(QDate(2026, 4, 1), QTime(23, 59));
        const QString today = QStringLiteral("2026/04/01"), yesterday = QStringLiteral("2026/03/31");
        const QString ins
            = QStringLiteral("INSERT INTO T_Normal (No_KnrNo, No_Date, ChagID, DelDate) VALUES (?, ?, ?, ?)");
        // For staff 3 only entries 1 and 2 count. Entry 3 has a deletion date, entry 4 is dated
        // yesterday and entry 5 belongs to staff 4.
        exec(ins, {1, today, 3, QVariant()});
        exec(ins, {2, today, 3, QVariant()});
        exec(ins, {3, today, 3, QStringLiteral("2026/04/01 10:00:00")});
        exec(ins, {4, yesterday, 3, QVariant()});
        exec(ins, {5, today, 4, QVariant()});
        // `OpenFlg` 0 publishes a notice to everyone. `OpenFlg` 1 publishes it only to staff with
        // a live `T_Note_Sub` row, which is why notices 4 and 6 count for nobody here.
        const QString note = QStringLiteral(
            "INSERT INTO T_Note_Main (NoteNo, OpenDate, OpenFlg, DelDate) VALUES (?, ?, ?, ?)");
        const QString sub
            = QStringLiteral("INSERT INTO T_Note_Sub (NoteNo, ChagCD, DelDate) VALUES (?, ?, ?)");
        exec(note, {1, today, 0, QVariant()}); // to all: 3 and 4
        exec(note, {2, yesterday, 0, QVariant()}); // published yesterday
        exec(note, {3, today, 1, QVariant()});
        exec(sub, {3, 3, QVariant()}); // to 3
        exec(note, {4, today, 1, QVariant()});
        exec(sub, {4, 6, QVariant()}); // to someone else
        exec(note, {5, today, 0, QStringLiteral("2026/04/01 09:00:00")}); // deleted
        exec(note, {6, today, 1, QVariant()});
        exec(sub, {6, 3, QStringLiteral("2026/04/01 09:00:00")}); // addressee row deleted
        exec(note, {7, QStringLiteral("2026/04/02"), 0, QVariant()}); // tomorrow
        // Set after seeding and before `load`, which reads the login code while it counts.
        globals().loginChagCD = staff;

        F02_MainMenu menu;
        QVERIFY(menu.load());
        QCOMPARE(text(&menu, "lbl_infomation"), schedule);
        QCOMPARE(text(&menu, "lbl_ren_cnt"), notices);
        // The notice line is centred beneath its button and shows its whole text.
        auto *ren = menu.findChild<QLabel *>(QStringLiteral("lbl_ren_cnt"));
        auto *scoop = menu.findChild<QPushButton *>(QStringLiteral("Cmd_Scoop"));
        QVERIFY(ren->alignment() & Qt::AlignHCenter);
        QCOMPARE(ren->geometry().center().x(), scoop->geometry().center().x());
        QVERIFY(ren->geometry().top() > scoop->geometry().bottom());
        // The height the text needs when wrapped to the label's width must fit the label, so no
        // line of the notice is cut off.
        QVERIFY(ren->fontMetrics().boundingRect(ren->rect(), Qt::TextWordWrap, notices).height()
            <= ren->height());
        QVERIFY(services.messages.shown.isEmpty());
        // Because `initFlg` is 1 from `init`, loading creates no window at all.
        QVERIFY(windows.created.isEmpty()); // the own company is registered
    }

    void loadFillsRecords()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        // Emptying the cache first proves that `load` itself fills the free-item label and the
        // staff list.
        masterCache() = MasterCache();
        F02_MainMenu menu;
        QVERIFY(menu.load());
        QVERIFY(menu.windowTitle().endsWith(QStringLiteral(" -メインメニュー- (本社)")));
        QCOMPARE(text(&menu, "Lbl_ChagName"), QStringLiteral("山田"));
        // The time shown comes from the scripted services' clock, which this test does not set.
        QCOMPARE(text(&menu, "lbl_Now"), QStringLiteral("2026年4月1日 9時30分"));
        QCOMPARE(masterCache().freeItemLabel, QStringLiteral("フリー項目"));
        QVERIFY(masterCache().chagList.count() >= 1);
        QCOMPARE(masterCache().chagList[1].ChagCD, 1);
        QCOMPARE(text(&menu, "lbl_infomation"),
            QStringLiteral("【本日のスケジュール】・・・本日の予定はありません。"));
        // With no notices today, the notice line is left empty rather than showing a zero count.
        QCOMPARE(text(&menu, "lbl_ren_cnt"), QString());
    }

    // A banner shows a border while pressed and opens its page only when the left button is
    // let go over it.
    void bannerClick()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        F02_MainMenu menu;
        QVERIFY(menu.load());
        menu.show();
        auto *banner = menu.findChild<QLabel *>(QStringLiteral("Image_Banner2"));
        QVERIFY(banner);
        // A press alone only draws the box frame; nothing opens yet.
        QTest::mousePress(banner, Qt::LeftButton);
        QCOMPARE(banner->frameShape(), QFrame::Box);
        // Released at (-5, -5), outside the label: the frame goes away but no page opens.
        QTest::mouseRelease(banner, Qt::LeftButton, {}, QPoint(-5, -5));
        QCOMPARE(banner->frameShape(), QFrame::NoFrame);
        QVERIFY(services.urls.opened.isEmpty());
        // A right click opens nothing. The full left click that follows opens exactly one page.
        QTest::mouseClick(banner, Qt::RightButton);
        QVERIFY(services.urls.opened.isEmpty());
        QTest::mouseClick(banner, Qt::LeftButton);
        QCOMPARE(services.urls.opened.size(), 1);
        QVERIFY(services.urls.opened.first().toString().endsWith(QStringLiteral("banner2/")));

        // The logo: the same click rule, to the home page.
        auto *logo = menu.findChild<QLabel *>(QStringLiteral("Image2"));
        QTest::mousePress(logo, Qt::LeftButton);
        // Released just past the logo's right edge, so the count of opened pages stays at 1.
        QTest::mouseRelease(logo, Qt::LeftButton, {}, QPoint(logo->width() + 5, 2));
        QCOMPARE(services.urls.opened.size(), 1);
        QTest::mouseClick(logo, Qt::LeftButton);
        QCOMPARE(services.urls.opened.size(), 2);
    }

    // An error during the load: its own box with the step number, and the menu still opens.
    void loadErrorHasStep()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        // Without the addressee table the notice step fails. The error box names step 6 and the
        // table, and `load` still returns true with the schedule line filled.
        exec(QStringLiteral("DROP TABLE T_Note_Sub"));
        F02_MainMenu menu;
        QVERIFY(menu.load());
        QCOMPARE(services.messages.shown.size(), 1);
        QCOMPARE(services.messages.last().title, QStringLiteral("F02_MainMenu(Form_Load) ErrNo:6"));
        QVERIFY(services.messages.last().text.contains(QStringLiteral("T_Note_Sub")));
        QCOMPARE(text(&menu, "lbl_infomation"),
            QStringLiteral("【本日のスケジュール】・・・本日の予定はありません。"));
    }

    // Each row pairs a menu button with the object name of the window it creates.
    void hideAndShowAround_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::newRow("customer") << "Cmd_Cust"
                                  << "F01_CUST_MAIN";
        QTest::newRow("search") << "Cmd_SR"
                                << "F13_CUST_SR_INFO";
        QTest::newRow("memo") << "Cmd_Memo"
                              << "F12_MEMO_SR";
        QTest::newRow("schedule") << "Cmd_Schedule"
                                  << "F06_Schedule";
        QTest::newRow("notices") << "Cmd_Scoop"
                                 << "F40_Note";
        QTest::newRow("history") << "Cmd_RIREKI"
                                 << "F20_RIREKI";
        QTest::newRow("staff") << "Cmd_Emp"
                               << "F03_EmpMst";
        QTest::newRow("settings") << "Cmd_Set"
                                  << "F30_SYSTEM_MENU";
    }

    // The window is shown, the menu hides; when the window closes the menu comes back with
    // the counts of the login.
    void hideAndShowAround()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        test::ScopedServices services;
        test::TestWindows windows;
        F02_MainMenu menu;
        QVERIFY(menu.load());
        menu.show();
        const QString counts = text(&menu, "lbl_infomation");
        // Set to 1 so the customer row can check that opening the customer window resets it to 0.
        globals().custSubWinFlg = 1;
        click(&menu, qPrintable(button));
        QCOMPARE(windows.created, QStringList {window});
        QCOMPARE(windows.menuVisible, QList<bool> {true}); // shown first, then the menu hides
        QVERIFY(!menu.isVisible());
        // `topLevel` looks the window up by its object name among top-level widgets.
        QWidget *child = test::topLevel(window);
        QVERIFY(child && child->isVisible());
        if (window == QLatin1String("F01_CUST_MAIN"))
            QCOMPARE(globals().custSubWinFlg, 0);

        // An entry added for staff 3 today while the window is open. The label after the return
        // still equals the text read before, so the counts shown are the ones from the load.
        exec(QStringLiteral("INSERT INTO T_Normal (No_KnrNo, No_Date, ChagID) VALUES (99, '2026/04/01', 3)"));
        QVERIFY(child->close());
        // The window must be gone before the lookup below, which expects to find nothing.
        flushDeletes();
        QVERIFY(!test::topLevel(window));
        QVERIFY(menu.isVisible());
        QCOMPARE(text(&menu, "lbl_infomation"), counts);
        // The menu shows again and the program goes on; no quit is requested.
        QVERIFY(windows.quits.isEmpty());
    }

    // The menu starts on its first business button, never on 終了 (its close): a keyboard
    // user's first Space opens the customer window and asks nothing; back from it, the
    // keyboard is where it was.
    void keyboardStartsOnTheFirstButton()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        F02_MainMenu menu;
        QVERIFY(menu.load());
        menu.show();
        menu.activateWindow();
        // `focusWidget` reflects only the active window, so the check waits for activation.
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        QWidget *first = menu.findChild<QWidget *>(QStringLiteral("Cmd_Cust"));
        QCOMPARE(QApplication::focusWidget(), first);
        QTest::keyClick(first, Qt::Key_Space);
        QCOMPARE(windows.created, QStringList {QStringLiteral("F01_CUST_MAIN")});
        QVERIFY(services.messages.shown.isEmpty());
        QVERIFY(windows.quits.isEmpty());
        QVERIFY(test::topLevel(QStringLiteral("F01_CUST_MAIN"))->close());
        flushDeletes();
        QVERIFY(menu.isVisible());
        // Focus comes back only after the menu is shown again and reactivated, so the comparison
        // is retried until it holds.
        QTRY_COMPARE(QApplication::focusWidget(), first);
    }

    // Back from a window opened with a click, the menu shows the focus frame of the button that
    // has the keyboard: a Space then visibly presses it.
    void keyboardSeenWhenTheMenuComesBack()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        F02_MainMenu menu;
        QVERIFY(menu.load());
        menu.show();
        menu.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        auto *set = menu.findChild<QPushButton *>(QStringLiteral("Cmd_Set"));
        QTest::mouseClick(set, Qt::LeftButton);
        QWidget *settings = test::topLevel(QStringLiteral("F30_SYSTEM_MENU"));
        QVERIFY(settings && settings->isVisible());
        // Clears the flag Qt sets after keyboard navigation. The return must set it again so the
        // focus frame is drawn on `Cmd_Set`.
        menu.setAttribute(Qt::WA_KeyboardFocusChange, false); // as the click left it
        QVERIFY(settings->close());
        flushDeletes();
        QVERIFY(menu.isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), set);
        QVERIFY(menu.testAttribute(Qt::WA_KeyboardFocusChange));
    }

    // Enter on the focused button presses it, as Space does, in the menus as everywhere.
    void enterPressesTheFocusedButton()
    {
        // Installed first, before any window exists, so Enter handling covers every window the
        // test opens.
        installButtonEnter(); // as the start procedure does
        test::ScopedServices services;
        test::TestWindows windows;
        F02_MainMenu menu;
        QVERIFY(menu.load());
        menu.show();
        menu.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&menu));
        auto *set = menu.findChild<QPushButton *>(QStringLiteral("Cmd_Set"));
        set->setFocus(Qt::TabFocusReason);
        // The keypad Enter, which carries `KeypadModifier`; the main Return key is tried on the
        // settings menu below.
        QTest::keyClick(set, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(windows.created, QStringList {QStringLiteral("F30_SYSTEM_MENU")});
        auto *settings = test::topLevel(QStringLiteral("F30_SYSTEM_MENU"));
        QVERIFY(settings && settings->isVisible());
        settings->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(settings));
        // From here on each created window is a dialog that accepts itself on the first pass of
        // its own event loop. The modal open therefore returns at once instead of blocking the
        // test.
        windows.make = [](const QString &name, QWidget *parent) -> QWidget * {
            auto *d = new QDialog(parent);
            d->setObjectName(name);
            QTimer::singleShot(0, d, &QDialog::accept);
            return d;
        };
        auto *back = settings->findChild<QPushButton *>(QStringLiteral("Cmd_Back"));
        back->setFocus(Qt::TabFocusReason);
        // Return on the focused `Cmd_Back` opens the backup window with no message box, as a click
        // would.
        QTest::keyClick(back, Qt::Key_Return);
        QCOMPARE(windows.created.last(), QStringLiteral("F04_DBBack"));
        QVERIFY(services.messages.shown.isEmpty());
    }

    // As long as the opened window refuses to close the menu stays hidden; it shows again only
    // once the close succeeds.
    void windowRefusingCloseKeepsMenuHidden()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        BusyWindow *busy = nullptr;
        windows.make = [&busy](const QString &name, QWidget *) -> QWidget * {
            busy = new BusyWindow;
            busy->setObjectName(name);
            return busy;
        };
        F02_MainMenu menu;
        QVERIFY(menu.load());
        menu.show();
        click(&menu, "Cmd_Emp");
        // `close()` returns false because `closeEvent` ignored the event.
        QVERIFY(!busy->close());
        flushDeletes();
        QVERIFY(!menu.isVisible());
        busy->busy = false;
        QVERIFY(busy->close());
        flushDeletes();
        QVERIFY(menu.isVisible());
    }

    void exitQuestion()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        F02_MainMenu menu;
        QVERIFY(menu.load());
        menu.show();
        QVERIFY(db().isOpen());

        // Scripted answers are taken in queue order, one for each question the menu asks.
        services.messages.answers.enqueue(QMessageBox::No);
        QVERIFY(!menu.close()); // the close box, answered No
        QVERIFY(menu.isVisible());
        QVERIFY(db().isOpen());
        QCOMPARE(services.messages.last().title, QStringLiteral("TOLVA 顧客管理システム"));
        QCOMPARE(services.messages.last().text, QStringLiteral("TOLVA 顧客管理システムを終了しますか？"));
        QCOMPARE(services.messages.last().icon, QMessageBox::Question);
        QVERIFY(windows.quits.isEmpty());

        // Yes (by Esc): the connection is closed and the program ends; an open window's own
        // close handling does not run.
        BusyWindow *busy = nullptr;
        windows.make = [&busy](const QString &name, QWidget *) -> QWidget * {
            busy = new BusyWindow;
            busy->setObjectName(name);
            return busy;
        };
        click(&menu, "Cmd_Schedule");
        // Opening the window hid the menu; it is shown again so Esc reaches it.
        menu.show();
        services.messages.answers.enqueue(QMessageBox::Yes);
        // Esc asks the same exit question as the close box; the queued Yes answers it.
        QTest::keyClick(&menu, Qt::Key_Escape);
        QVERIFY(!db().isOpen());
        QCOMPARE(windows.quits, QList<int> {0});
        // The busy window is still visible, which shows its `closeEvent` never ran during the
        // exit.
        QVERIFY(busy->isVisible());
    }

    // With Qt's Japanese translation loaded, the real exit question (no scripted boxes) offers
    // "はい" and "いいえ"; answered いいえ, the program goes on. The file chooser is Qt's own,
    // in Japanese.
    void standardDialogsInJapanese()
    {
        // Installs the Japanese translation that the standard dialogs below are expected to use.
        QVERIFY(installJapaneseLocale());
        test::TestWindows windows;
        F02_MainMenu menu;
        QVERIFY(menu.load());
        menu.show();
        QStringList buttons;
        // A zero-delay timer fires once the message box's own event loop is running. It reads the
        // buttons, strips the accelerator suffix and answers No, so `exitQuestion` returns.
        QTimer::singleShot(0, [&buttons] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            // The translation adds the keyboard accelerator, as Japanese dialogs show it: "はい(&Y)".
            for (QAbstractButton *b : box->buttons())
                buttons << b->text().remove(QRegularExpression(QStringLiteral("\\(&[A-Z]\\)$")));
            box->button(QMessageBox::No)->click();
        });
        // Blocks in the real message box until the timer above clicks No.
        menu.exitQuestion();
        // Sorted because the order of the box's buttons depends on the platform's layout.
        buttons.sort();
        QCOMPARE(buttons, (QStringList {QStringLiteral("いいえ"), QStringLiteral("はい")}));
        QVERIFY(windows.quits.isEmpty());
        QVERIFY(menu.isVisible());

        QStringList chooserButtons;
        // Does the same for the file chooser: it collects every button's text, then cancels.
        QTimer::singleShot(0, [&chooserButtons] {
            auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(chooser);
            for (QAbstractButton *b : chooser->findChildren<QAbstractButton *>())
                chooserButtons << b->text();
            chooser->reject();
        });
        // Cancelling the chooser makes `openFile` return an empty string.
        QCOMPARE(Services::files().openFile(&menu, QStringLiteral("顧客管理データベースを指定してください。"),
                     QDir::tempPath(), QStringLiteral("mdbﾌｧｲﾙ(*.mdb)")),
            QString());
        // On failure the message lists all the texts that were found.
        QVERIFY2(chooserButtons.contains(QStringLiteral("キャンセル")), qPrintable(chooserButtons.join(',')));
        QVERIFY2(chooserButtons.contains(QStringLiteral("開く(&O)")), qPrintable(chooserButtons.join(',')));
    }

    // First start with initFlg 0: the own-company registration comes before the counts; its
    // caption keeps the suffix read before the registration.
    void firstRegistration()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        // Marks the own company as not yet registered, so `load` must open the registration window
        // first.
        exec(QStringLiteral("UPDATE M_Comp SET initFlg = 0"));
        // The registration dialog stands in for the user: on its first event-loop pass it stores
        // `initFlg` 1 with the new name 支店, resets `compInitMode` and accepts.
        windows.make = [](const QString &name, QWidget *parent) -> QWidget * {
            auto *d = new QDialog(parent);
            d->setObjectName(name);
            QTimer::singleShot(0, d, [d] {
                db().exec(BoundSql(QStringLiteral("UPDATE M_Comp SET initFlg = 1, DBTitle = '支店'")));
                globals().compInitMode = 0;
                d->accept();
            });
            return d;
        };
        F02_MainMenu menu;
        QVERIFY(menu.load());
        // Only the registration window is created during `load`.
        QCOMPARE(windows.created, QStringList {QStringLiteral("F31_CompMst")});
        QCOMPARE(globals().compInitMode, 0);
        // The caption keeps 本社, read before the dialog wrote 支店.
        QVERIFY(menu.windowTitle().endsWith(QStringLiteral("(本社)")));
        // The counts are still filled after the registration.
        QVERIFY(!text(&menu, "lbl_infomation").isEmpty());
        QVERIFY(windows.quits.isEmpty());
    }

    void settingsMenu()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        F02_MainMenu menu;
        QVERIFY(menu.load());
        menu.show();
        click(&menu, "Cmd_Set");
        auto *settings = qobject_cast<F30_SYSTEM_MENU *>(test::topLevel(QStringLiteral("F30_SYSTEM_MENU")));
        QVERIFY(settings && settings->isVisible());
        QVERIFY(settings->windowTitle().endsWith(QStringLiteral(" -環境設定メニュー- (本社)")));
        const QList<QLabel *> panels
            = settings->findChild<QStatusBar *>(QStringLiteral("StatusBar1"))->findChildren<QLabel *>();
        // The status bar holds exactly two labels: the version and the menu name.
        QCOMPARE(panels.size(), 2);
        QVERIFY(panels[0]->text().startsWith(QStringLiteral("TOLVA 顧客管理システム　Ver ")));
        QCOMPARE(panels[1]->text(), QStringLiteral("環境設定メニュー"));
        QCOMPARE(text(settings, "lbl_Title"), QStringLiteral("環境設定メニュー"));
        QCOMPARE(text(settings, "Lbl_GyoInfo"),
            QStringLiteral("各設定を変更される場合は、他のパソコンで使用していないかを確認してください。"));

        // Modal maintenance windows return to the settings menu.
        QWidget *modalParent = nullptr;
        // Records the parent passed for each created window, then accepts at once.
        windows.make = [&modalParent](const QString &name, QWidget *parent) -> QWidget * {
            modalParent = parent;
            auto *d = new QDialog(parent);
            d->setObjectName(name);
            QTimer::singleShot(0, d, &QDialog::accept);
            return d;
        };
        for (const char *b : {"Cmd_Comp", "Cmd_Back", "Cmd_Gyo", "Cmd_Zip", "Cmd_Import"})
            click(settings, b);
        // `mid(1)` skips `F30_SYSTEM_MENU`, the first window created. The rest match the click
        // order one for one.
        QCOMPARE(windows.created.mid(1),
            (QStringList {QStringLiteral("F31_CompMst"), QStringLiteral("F04_DBBack"),
                QStringLiteral("F33_GyoMST"), QStringLiteral("F32_ZIPMST"), QStringLiteral("F52_Import")}));
        // `modalParent` is overwritten on each click, so this checks the parent given to the last
        // of the five windows.
        QCOMPARE(modalParent, settings);
        // Opening `F31_CompMst` from the settings menu leaves `compInitMode` at 0, unlike the
        // first-start path.
        QCOMPARE(globals().compInitMode, 0);
        QVERIFY(settings->isVisible());
        QVERIFY(!menu.isVisible());

        // The communication settings stay open after the settings menu has closed.
        windows.make = nullptr;
        click(settings, "Cmd_Net");
        QWidget *net = test::topLevel(QStringLiteral("F92_Net_Info"));
        QVERIFY(net && net->isVisible());
        // Esc closes the settings menu; the main menu comes back although the communication window
        // is still open.
        QTest::keyClick(settings, Qt::Key_Escape);
        flushDeletes();
        QVERIFY(!test::topLevel(QStringLiteral("F30_SYSTEM_MENU")));
        QVERIFY(menu.isVisible());
        QVERIFY(net->isVisible());
        net->close();
        flushDeletes();
        // Closing the communication window afterwards leaves the menu visible.
        QVERIFY(menu.isVisible());
    }
};

TOLVA_TEST_MAIN(TestMainMenu)
#include "tst_mainmenu.moc"
