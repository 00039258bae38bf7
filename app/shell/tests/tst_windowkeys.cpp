// Keys and question boxes across the windows: Esc presses each window's cancel button, and
// every question box offers the button its window names as the default, which Enter presses.
#include "customer/tests/WindowFixture.h"
#include "masters/F03_EmpMst.h"
#include "masters/F31_CompMst.h"
#include "shell/WindowService.h"
#include "testsupport/TestMain.h"
#include "testsupport/WindowHelpers.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

using namespace tolva;
using namespace tolva::customer::test;

namespace {

// Sets the text directly, without key events, on the line edit with the given object name under w.
void setText(QWidget *w, const char *name, const QString &text)
{
    child<QLineEdit>(w, name)->setText(text);
}

// The first question box shown, or an empty one.
tolva::test::ShownBox firstQuestion(const tolva::test::ScriptedMessages &messages)
{
    // Goes through the recorded boxes in the order they were shown and skips any that is not a
    // question. When no question was shown, the empty default ShownBox comes back, and its text
    // then fails the comparison in questionDefaults.
    for (const auto &box : messages.shown)
        if (box.icon == QMessageBox::Question)
            return box;
    return {};
}

} // namespace

// Opens program windows by name through WindowService inside a WindowFixture and drives them with
// simulated keys. Focus is read from QApplication. Message boxes are not shown on screen: they are
// recorded in fx.services.messages, and their answers are taken from its answers queue.
class TestWindowKeys : public QObject
{
    Q_OBJECT

private slots:
    // The cases close windows one after another. Without this, closing the last window open could
    // quit the application before the remaining rows run.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    // Closes whatever each case left open, so focus and activation start fresh in the next row.
    void cleanup() { tolva::test::closeTopLevelWindows(); }

    // Esc is pressed in a name box, in a list, in a combo box and wherever the window puts focus.
    // Each row expects the window's cancel handling to close it.
    void escClosesTheWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("from"); // the control Esc is pressed in; empty: the focused one
        QTest::newRow("staff") << "F03_EmpMst"
                               << "";
        QTest::newRow("staff, from the name box") << "F03_EmpMst"
                                                  << "Txt_ChagName_Kanji";
        QTest::newRow("staff, from the staff list") << "F03_EmpMst"
                                                    << "Lsv_EmpList";
        QTest::newRow("history") << "F20_RIREKI"
                                 << "";
        QTest::newRow("notice board") << "F40_Note"
                                      << "";
        QTest::newRow("memo search") << "F12_MEMO_SR"
                                     << "";
        QTest::newRow("own company") << "F31_CompMst"
                                     << "";
        QTest::newRow("backup") << "F04_DBBack"
                                << "";
        QTest::newRow("schedule") << "F06_Schedule"
                                  << "";
        QTest::newRow("schedule, from the staff list") << "F06_Schedule"
                                                       << "Cbo_SREIGYO";
    }
    void escClosesTheWindow()
    {
        QFETCH(QString, window);
        QFETCH(QString, from);
        WindowFixture fx;
        globals().compInitMode = 0;
        QPointer<QWidget> w = shell::WindowService::instance().create(window, nullptr);
        QVERIFY(w);
        // With WA_DeleteOnClose, closing the window deletes it and the QPointer turns null. The
        // check below therefore accepts either a deleted window or a hidden one.
        w->setAttribute(Qt::WA_DeleteOnClose);
        QVERIFY(activate(w));
        if (!from.isEmpty()) {
            QWidget *control = w->findChild<QWidget *>(from);
            QVERIFY(control);
            control->setFocus();
            QVERIFY(control->hasFocus());
        }
        // If nothing has focus, Esc goes to the window itself.
        QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : w.data();
        QTest::keyClick(focused, Qt::Key_Escape);
        QTRY_VERIFY(!w || !w->isVisible());
        // Esc must close the window without any box, not even a question.
        QVERIFY(fx.services.messages.shown.isEmpty());
    }

    // Every window opened by name starts with the keyboard in its first box (the window's own
    // choice where it makes one), never on the top bar's buttons, so that typing and Enter work
    // at once and a Space opens no help page.
    void opensWithTheKeyboardInItsFirstBox_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("expected"); // the focused control's name; empty: any input box
        QTest::newRow("customer window") << "F01_CUST_MAIN"
                                         << "";
        // "F01_CUST_MAIN/5" opens the customer window as the sub-window for one customer: the
        // number after "/" becomes selCustNo.
        QTest::newRow("one customer") << "F01_CUST_MAIN/5"
                                      << "txt_CompName_Kanji";
        QTest::newRow("customer history") << "F01_Rireki_List"
                                          << "";
        QTest::newRow("staff") << "F03_EmpMst"
                               << "Lsv_EmpList";
        QTest::newRow("backup") << "F04_DBBack"
                                << "";
        QTest::newRow("schedule") << "F06_Schedule"
                                  << "";
        QTest::newRow("memo search") << "F12_MEMO_SR"
                                     << "";
        QTest::newRow("history") << "F20_RIREKI"
                                 << "";
        QTest::newRow("settings menu") << "F30_SYSTEM_MENU"
                                       << "";
        QTest::newRow("own company") << "F31_CompMst"
                                     << "Txt_DBTitle";
        QTest::newRow("postal codes") << "F32_ZIPMST"
                                      << "";
        QTest::newRow("industries") << "F33_GyoMST"
                                    << "";
        QTest::newRow("notice board") << "F40_Note"
                                      << "";
        QTest::newRow("notice entry") << "F41_Note_IN"
                                      << "Txt_Title";
        QTest::newRow("import") << "F52_Import"
                                << "";
        QTest::newRow("mail") << "F60_HC_Mail"
                              << "";
        QTest::newRow("labels") << "F70_HC_DM"
                                << "Txt_Title";
        QTest::newRow("fax") << "F80_HC_FAX"
                             << "Txt_Title";
        QTest::newRow("first-start information") << "F91_Login_Info"
                                                 << "cmd_Close";
        QTest::newRow("workbench") << "F13_CUST_SR_INFO"
                                   << "";
        QTest::newRow("network settings") << "F92_Net_Info"
                                          << "";
        QTest::newRow("database path") << "FS01_DBVIEWID"
                                       << "";
    }
    void opensWithTheKeyboardInItsFirstBox()
    {
        QFETCH(QString, window);
        QFETCH(QString, expected);
        WindowFixture fx;
        // Customer 5 is inserted in every row, so the "/5" row finds it. The other rows only get a
        // table that is not empty.
        insertCustomer(5, QStringLiteral("五"));
        globals().compInitMode = 0;
        const QStringList parts = window.split(QLatin1Char('/'));
        if (parts.size() > 1) {
            // custSubWinFlg is set only around the create call and cleared right after. A window
            // created later in the same process then opens in its plain form.
            globals().custSubWinFlg = 1;
            globals().selCustNo = parts.at(1).toLong();
        }
        QPointer<QWidget> w = shell::WindowService::instance().create(parts.at(0), nullptr);
        globals().custSubWinFlg = 0;
        QVERIFY(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QVERIFY(activate(w));
        QWidget *focused = QApplication::focusWidget();
        // The name and class of the focused widget, or "nothing". It is used as the failure
        // message, so a failing row shows where the keyboard went.
        const QString where = focused ? focused->objectName() + QLatin1Char(' ')
                + QString::fromLatin1(focused->metaObject()->className())
                                      : QStringLiteral("nothing");
        // The focus must be inside the new window, not nowhere and not in another top-level
        // widget.
        QVERIFY2(focused && w->isAncestorOf(focused), qPrintable(where));
        // The user sees where the keyboard is: a button's or tick's focus frame shows.
        QVERIFY(w->testAttribute(Qt::WA_KeyboardFocusChange));
        if (!expected.isEmpty()) {
            QCOMPARE(focused->objectName(), expected);
            return;
        }
        // A box, list with rows or choice where the window has one (an empty list draws no
        // current row: the keyboard there shows nowhere); a window of buttons alone starts on
        // its first one, never on the top bar's help or close button.
        const auto isInput = [](const QWidget *c) {
            // An item view counts as an input only when its model has at least one row under the
            // view's root. For example, an empty list does not count, and a window whose only
            // input is an empty list may start on a button.
            if (const auto *view = qobject_cast<const QAbstractItemView *>(c))
                return view->model() && view->model()->rowCount(view->rootIndex()) > 0;
            return qobject_cast<const QLineEdit *>(c) || qobject_cast<const QPlainTextEdit *>(c)
                || qobject_cast<const QTextEdit *>(c) || qobject_cast<const QComboBox *>(c)
                || qobject_cast<const QAbstractSpinBox *>(c) || qobject_cast<const QCheckBox *>(c)
                || qobject_cast<const QRadioButton *>(c);
        };
        // hasInput turns true when any descendant is an input that is visible, enabled and
        // reachable with Tab. Only then must the focus be on an input. Otherwise any control
        // passes except the top bar's two buttons.
        bool hasInput = false;
        for (const QWidget *c : w->findChildren<QWidget *>())
            hasInput = hasInput
                || (isInput(c) && c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus));
        QVERIFY2(isInput(focused) || !hasInput, qPrintable(where));
        QVERIFY2(focused->objectName() != QLatin1String("Cmd_HELP")
                && focused->objectName() != QLatin1String("Cmd_Close"),
            qPrintable(where));
    }

    // A mode's button that hides while it has the keyboard hands it to the button that takes
    // its place, or to the window's first box or list: never to 閉じる or 「？」, where the
    // next Space would close the window or open the help page.
    void keyboardStaysWhenItsButtonHides_data()
    {
        // Each row names the window, the buttons pressed in turn, and the object name the keyboard
        // must end on.
        QTest::addColumn<QString>("window");
        // Each pressed with a Space, in turn; a question after one marked "!" is answered はい.
        QTest::addColumn<QStringList>("pressed");
        QTest::addColumn<QString>("expected");
        // Splits the comma list. For example, "cmd_cust_upd,cmd_cust_cancel" gives two steps, and
        // "cmd_cust_Del!" gives one whose "!" asks for a Yes answer.
        const auto steps = [](const char *list) { return QString::fromLatin1(list).split(QLatin1Char(',')); };
        // The add step swaps the mode's buttons. Cancelling hides the button that had the
        // keyboard, so focus has to move somewhere.
        QTest::newRow("customer window, add and cancel")
            << "F01_CUST_MAIN" << steps("cmd_cust_add,cmd_cust_cancel") << "Lsv_SRList";
        // "+listed" fills the customer list first, so the delete has rows and the focus can return
        // to Lsv_SRList.
        QTest::newRow("customer window, delete")
            << "F01_CUST_MAIN+listed" << steps("cmd_cust_Del!") << "Lsv_SRList";
        QTest::newRow("one customer, edit and cancel")
            << "F01_CUST_MAIN/5" << steps("cmd_cust_upd,cmd_cust_cancel") << "cmd_cust_upd";
        QTest::newRow("one customer, memo add and cancel")
            << "F01_CUST_MAIN/5" << steps("cmd_MEMO_add,cmd_MEMO_cancel") << "txt_CompName_Kanji";
        QTest::newRow("staff, new and cancel") << "F03_EmpMst" << steps("Cmd_New,Cmd_Cancel") << "Cmd_Upd";
        QTest::newRow("staff, edit and cancel") << "F03_EmpMst" << steps("Cmd_Upd,Cmd_Cancel") << "Cmd_Upd";
    }
    void keyboardStaysWhenItsButtonHides()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, pressed);
        QFETCH(QString, expected);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        globals().compInitMode = 0;
        // The "+listed" suffix is cut off before the split on "/". "F01_CUST_MAIN+listed" gives
        // ["F01_CUST_MAIN"], and "F01_CUST_MAIN/5" gives ["F01_CUST_MAIN", "5"].
        const QStringList parts = window.section(QLatin1Char('+'), 0, 0).split(QLatin1Char('/'));
        if (parts.size() > 1) {
            globals().custSubWinFlg = 1;
            globals().selCustNo = parts.at(1).toLong();
        }
        QPointer<QWidget> w = shell::WindowService::instance().create(parts.at(0), nullptr);
        globals().custSubWinFlg = 0;
        QVERIFY(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QVERIFY(activate(w));
        if (window.endsWith(QLatin1String("+listed"))) {
            auto *customers = qobject_cast<customer::F01_CUST_MAIN *>(w.data());
            // The window's own search text is set to every customer and the list is drawn from it,
            // as a search would do.
            customers->m_STR_SR_SQL = allCustomers();
            customers->SR_List_View(customers->m_STR_SR_SQL);
        }
        // name is taken by value, so the "!" can be removed from this copy before the lookup.
        for (QString name : pressed) {
            const bool yes = name.endsWith(QLatin1Char('!'));
            name.remove(QLatin1Char('!'));
            auto *button = w->findChild<QPushButton *>(name);
            // Each button must be visible and enabled when its turn comes. For example, a cancel
            // that is still hidden shows that the step before did not switch the mode.
            QVERIFY2(button && button->isVisible() && button->isEnabled(), qPrintable(name));
            button->setFocus();
            // One answer is queued before every press: Yes for a step marked "!", No for the
            // others, in case that press asks a question.
            fx.services.messages.answers.enqueue(yes ? QMessageBox::Yes : QMessageBox::No);
            QTest::keyClick(button, Qt::Key_Space);
            // Lets the events queued by the press, such as the hide and any focus moves, run
            // before the next button is looked up.
            QCoreApplication::processEvents(); // as between a user's keys
        }
        const auto focusedName = [] {
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        };
        // QTRY keeps checking for a while, since the focus may arrive through events posted after
        // the last press.
        QTRY_COMPARE(focusedName(), expected);
        // The next Space opens no page and closes nothing.
        fx.services.messages.answers.enqueue(QMessageBox::No);
        // If the focused button asks a question, the queued No answers it. Afterwards the window
        // must still be visible and no URL opened, which would be the help page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(w && w->isVisible());
        QVERIFY(fx.services.urls.opened.isEmpty());
    }

    void questionDefaults_data()
    {
        // Each row names an action that ends in a question box, the exact question text, and the
        // default button as an int.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("defaultButton");
        // The column holds an int, so QMessageBox::Yes is stored as one and compared with
        // int(box.defaultButton).
        const int yes = QMessageBox::Yes;
        QTest::newRow("customer save") << "customer save"
                                       << "名前・会社名：山田 様を登録します。\r\nよろしいですか？" << yes;
        QTest::newRow("customer delete")
            << "customer delete"
            << "名前・会社名：五 様のデータを削除します。\r\nよろしいですか？" << yes;
        QTest::newRow("memo save") << "memo save"
                                   << "メモを登録します。\r\nよろしいですか？" << yes;
        // 16 is the staff code typed into Txt_ChagCD in the staff save path and inserted into
        // M_Chag for the delete row.
        QTest::newRow("staff save") << "staff save"
                                    << "社員番号：16 のデータを追加します。\r\nよろしいですか？" << yes;
        QTest::newRow("staff delete")
            << "staff delete"
            << "社員番号：16 のデータを削除します。\r\n元に戻せませんが、削除してよろしいですか？" << yes;
        QTest::newRow("own-company save") << "own-company save"
                                          << "自社・自店舗情報を更新します。\r\nよろしいですか？" << yes;
    }
    void questionDefaults()
    {
        QFETCH(QString, action);
        QFETCH(QString, question);
        QFETCH(int, defaultButton);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        // The window is owned here and destroyed at the end of the case. The staff window's
        // WA_DeleteOnClose is cleared, so a close cannot delete it while the pointer still holds
        // it.
        std::unique_ptr<QWidget> w;
        if (action == QLatin1String("customer save")) {
            w = fx.full();
            QVERIFY(activate(w.get()));
            click(w.get(), "cmd_cust_add");
            setText(w.get(), "txt_CompName_Kanji", QStringLiteral("山田"));
            click(w.get(), "cmd_cust_Set");
        } else if (action == QLatin1String("customer delete")) {
            w = fx.one(5);
            QVERIFY(activate(w.get()));
            click(w.get(), "cmd_cust_Del");
        } else if (action == QLatin1String("memo save")) {
            w = fx.one(5);
            QVERIFY(activate(w.get()));
            click(w.get(), "cmd_MEMO_add");
            child<QPlainTextEdit>(w.get(), "txt_MEMO_Memo")->setPlainText(QStringLiteral("見積"));
            click(w.get(), "cmd_MEMO_set");
        } else if (action.startsWith(QLatin1String("staff"))) {
            // Staff member 16 is inserted first, so the list has the one row that the delete
            // selects.
            if (action == QLatin1String("staff delete"))
                tolva::test::FixtureDb::insert(QStringLiteral("M_Chag"),
                    {{"ChagCD", 16}, {"ChagName_Kanji", QStringLiteral("山田")}, {"ChagName_Kana", "ﾔﾏﾀﾞ"},
                        {"Sex", 1}});
            w = std::make_unique<F03_EmpMst>();
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            QVERIFY(activate(w.get()));
            if (action == QLatin1String("staff save")) {
                click(w.get(), "Cmd_New");
                setText(w.get(), "Txt_ChagCD", QStringLiteral("16"));
                setText(w.get(), "Txt_ChagName_Kanji", QStringLiteral("山田"));
                setText(w.get(), "Txt_ChagName_Kana", QStringLiteral("ﾔﾏﾀﾞ"));
                click(w.get(), "Cmd_Add");
            } else {
                auto *list = child<QTreeWidget>(w.get(), "Lsv_EmpList");
                // Searches column 1 for cells ending in "16"; exactly one row must match.
                const auto rows = list->findItems(QStringLiteral("16"), Qt::MatchEndsWith, 1);
                QCOMPARE(rows.size(), 1);
                list->setCurrentItem(rows.first());
                // setCurrentItem emits no itemClicked. The signal is sent here so the window's
                // click handling takes up the staff member, as after a mouse click.
                emit list->itemClicked(rows.first(), 1);
                click(w.get(), "Cmd_Del");
            }
        } else {
            // The own-company window gets its name, kana name, postal code, prefecture, ward and
            // address before Cmd_Up asks the question.
            globals().compInitMode = 0;
            w = std::make_unique<F31_CompMst>();
            QVERIFY(activate(w.get()));
            setText(w.get(), "Txt_CompName", QStringLiteral("トルバ商事"));
            setText(w.get(), "Txt_CompNameKana", QStringLiteral("ﾄﾙﾊﾞ"));
            setText(w.get(), "Txt_ZipCD", QStringLiteral("100-0001"));
            child<QComboBox>(w.get(), "cbo_todo")->setCurrentText(QStringLiteral("東京都"));
            child<QComboBox>(w.get(), "cbo_Shiku")->setCurrentText(QStringLiteral("千代田区"));
            setText(w.get(), "Txt_Address", QStringLiteral("本町1-1"));
            click(w.get(), "Cmd_Up");
        }
        // Only the first question counts. Boxes of other kinds shown before it are skipped by
        // firstQuestion.
        const tolva::test::ShownBox box = firstQuestion(fx.services.messages);
        QCOMPARE(box.text, question);
        QCOMPARE(int(box.defaultButton), defaultButton);
    }
};

TOLVA_TEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
