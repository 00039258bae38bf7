// Where the keyboard is once a window changes its mode, on a real X server under openbox with a
// user's own input (clicks, Space and Enter through the X server): where the window places it
// itself (its first field), there, and the letters typed next land in that box; where it places
// nothing, on the control that now stands where the pressed button stood. And every window the
// program shows, by name or made by its owner, opens and stays with the keyboard on a control
// that shows it, never on its close or help button.
#include "callerid/sim/SimulatedAdapter.h"
#include "common/AppSettings.h"
#include "common/SettingKeys.h"
#include "customer/F01_CUST_SR.h"
#include "customer/tests/WindowFixture.h"
#include "mail/F61_HC_MailEDIT.h"
#include "mail/F61_HC_MailSET.h"
#include "mail/F63_LW_IN.h"
#include "schedule/F06_Schedule.h"
#include "shell/WindowService.h"
#include "testsupport/WindowHelpers.h"
#include "testsupport/XServerTest.h"
#include "ui/ButtonEnter.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>

using namespace tolva;
using namespace tolva::customer::test;

namespace {

QString focusedName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(none)");
}

bool live(const QWidget *c)
{
    return c->isVisible() && c->isEnabled();
}

QPoint centreOf(QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}

// The first row of a list, on the screen.
QPoint firstRow(QAbstractItemView *list)
{
    const QRect row = list->visualRect(list->model()->index(0, 0));
    return list->viewport()->mapToGlobal(row.center() + QPoint(20, 0));
}

void setPortSetting(const QString &key, const QString &value)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVA_VINTRA2"),
        QStringLiteral("TOLVA_VINTRA2"));
    s.setValue(QStringLiteral("RINGSCOUT/") + key, value);
    s.sync();
}

// The caller-ID component built beside the test, its COM1 a simulated adapter; the other ports
// lead nowhere.
struct Adapter
{
    QTemporaryDir dir;
    tolva::ringscout::sim::SimulatedAdapter adapter {dir.path()};

    bool start()
    {
        customer::F01_CUST_MAIN::setRingScoutPath(
            qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/bin/libringscout.so"));
        for (int i = 1; i <= 9; ++i) {
            setPortSetting(QStringLiteral("COM%1").arg(i), dir.path() + QStringLiteral("/ttyNONE%1").arg(i));
            setPortSetting(QStringLiteral("COM%1_LINES").arg(i), QString());
        }
        if (!adapter.start())
            return false;
        setPortSetting(QStringLiteral("COM1"), adapter.devicePath());
        setPortSetting(QStringLiteral("COM1_LINES"), adapter.sideChannelPath());
        return true;
    }
    ~Adapter() { customer::F01_CUST_MAIN::setRingScoutPath({}); }
};

QString boxText(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        return p->toPlainText();
    return {};
}

// Why the keyboard in w is not where a user sees it and can go on from; empty where it is.
QString keyboardFault(QWidget *w)
{
    QWidget *f = QApplication::focusWidget();
    if (!f || f->window() != w)
        return QStringLiteral("the keyboard is not in the window");
    const QString where
        = f->objectName() + QLatin1Char(' ') + QString::fromLatin1(f->metaObject()->className());
    if (!live(f))
        return QStringLiteral("on a hidden or disabled control: ") + where;
    const auto closeOrHelp = [](const QWidget *c) {
        const auto *b = qobject_cast<const QAbstractButton *>(c);
        if (!b)
            return false;
        const QString text = b->text().remove(QLatin1Char(' ')).remove(QChar(0x3000));
        return c->objectName().compare(QLatin1String("Cmd_HELP"), Qt::CaseInsensitive) == 0
            || QStringList {QStringLiteral("閉じる"), QStringLiteral("ヘルプ"), QStringLiteral("？"),
                QStringLiteral("?"), QStringLiteral("終了")}
                   .contains(text);
    };
    if (closeOrHelp(f))
        return QStringLiteral("on a close or help button: ") + where;
    if (auto *list = qobject_cast<QAbstractItemView *>(f)) {
        // An empty list shows no row: the keyboard is there only where nothing else takes it.
        if (!list->model() || list->model()->rowCount(list->rootIndex()) == 0) {
            for (QWidget *c : w->findChildren<QWidget *>())
                if (c != f && live(c) && (c->focusPolicy() & Qt::TabFocus) && !closeOrHelp(c))
                    return QStringLiteral("on an empty list, %1 there too: ").arg(c->objectName()) + where;
            return {};
        }
        const QModelIndex current = list->currentIndex();
        if (!current.isValid())
            return QStringLiteral("on a list without a current row: ") + where;
        if (!list->selectionModel()->isSelected(current))
            return QStringLiteral("on a list whose current row is not selected: ") + where;
        if (auto *tree = qobject_cast<QTreeView *>(list); tree && tree->isColumnHidden(current.column()))
            return QStringLiteral("on a list whose current row is in a hidden column: ") + where;
        if (!list->viewport()->rect().intersects(list->visualRect(current)))
            return QStringLiteral("on a list whose current row is out of view: ") + where;
        return {};
    }
    const bool box = qobject_cast<QLineEdit *>(f) || qobject_cast<QPlainTextEdit *>(f)
        || qobject_cast<QTextEdit *>(f) || qobject_cast<QAbstractSpinBox *>(f)
        || qobject_cast<QComboBox *>(f);
    // Anything else shows the keyboard by its focus frame.
    if (!box && !w->testAttribute(Qt::WA_KeyboardFocusChange))
        return QStringLiteral("no focus frame shows on ") + where;
    return {};
}

} // namespace

class TestModeKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("No X server could be started here: the keyboard of the modes is not checked.");
        QApplication::setQuitOnLastWindowClosed(false);
        installButtonEnter(); // as the start procedure does
    }
    void cleanup() { tolva::test::closeTopLevelWindows(); }

    void keyboardAfterAModeChange_data()
    {
        QTest::addColumn<QString>("window"); // name, "/n" one customer, "+listed", "+locked"
        // Steps "control@way": click, space, enter, double (the list's first row), row (a click
        // on it), yes (a click; the question that follows answered はい).
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected"); // the control with the keyboard
        QTest::addColumn<QString>("typed"); // letters typed next, landing in it
        const auto steps = [](const char *list) { return QString::fromLatin1(list).split(QLatin1Char(',')); };
        const char *listed = "F01_CUST_MAIN+listed";
        for (const char *way : {"click", "space", "enter"}) {
            const QString upd = QStringLiteral("cmd_cust_upd@") + QLatin1String(way);
            const QString add = QStringLiteral("cmd_cust_add@") + QLatin1String(way);
            QTest::addRow("customer, edit by %s", way) << listed << QStringList {upd} << "txt_CompName_Kanji"
                                                       << "abc";
            QTest::addRow("customer, add by %s", way) << listed << QStringList {add} << "txt_CompName_Kanji"
                                                      << "abc";
            QTest::addRow("one customer, edit by %s", way)
                << "F01_CUST_MAIN/5" << QStringList {upd} << "txt_CompName_Kanji"
                << "abc";
            QTest::addRow("staff, edit by %s", way)
                << "F03_EmpMst" << QStringList {QStringLiteral("Cmd_Upd@") + QLatin1String(way)}
                << "Txt_ChagCD"
                << "42";
            QTest::addRow("staff, new by %s", way)
                << "F03_EmpMst" << QStringList {QStringLiteral("Cmd_New@") + QLatin1String(way)}
                << "Txt_LoginPass"
                << "ab";
            QTest::addRow("schedule, add by %s", way)
                << "F06_Schedule" << QStringList {QStringLiteral("cmd_Nomal_Add@") + QLatin1String(way)}
                << "Txt_Nomal_SC"
                << "abc";
            QTest::addRow("FAX text editor, add by %s", way)
                << "F80_HC_FAXEDIT" << QStringList {QStringLiteral("Cmd_FAX_ADD@") + QLatin1String(way)}
                << "Txt_FAXTitle"
                << "abc";
            QTest::addRow("mail text editor, add by %s", way)
                << "F61_HC_MailEDIT" << QStringList {QStringLiteral("Cmd_Mail_ADD@") + QLatin1String(way)}
                << "Txt_MailTitle"
                << "abc";
            QTest::addRow("customer, memo add by %s", way)
                << listed << QStringList {QStringLiteral("cmd_MEMO_add@") + QLatin1String(way)}
                << "txt_MEMO_Memo"
                << "abc";
        }
        QTest::newRow("customer, edit by a double-click on the list")
            << listed << steps("Lsv_SRList@double") << "txt_CompName_Kanji"
            << "abc";
        QTest::newRow("customer, edit after the lock question's はい")
            << "F01_CUST_MAIN+listed+locked" << steps("cmd_cust_upd@yes") << "txt_CompName_Kanji"
            << "abc";
        QTest::newRow("customer, memo edit")
            << listed << steps("Lsv_MEMO_List@row,cmd_MEMO_upd@click") << "txt_MEMO_Memo"
            << "abc";
        QTest::newRow("customer, edit cancelled")
            << listed << steps("cmd_cust_upd@click,cmd_cust_cancel@click") << "Lsv_SRList"
            << "";
        QTest::newRow("customer, add cancelled by Space")
            << listed << steps("cmd_cust_add@space,cmd_cust_cancel@space") << "Lsv_SRList"
            << "";
        QTest::newRow("customer, edit saved")
            << listed << steps("cmd_cust_upd@click,cmd_cust_Set@yes") << "cmd_cust_add"
            << "";
        QTest::newRow("customer, memo add cancelled")
            << listed << steps("cmd_MEMO_add@click,cmd_MEMO_cancel@click") << "Lsv_SRList"
            << "";
        QTest::newRow("customer, wait mode on") << listed << steps("cmd_CTI@click") << "cmd_CTI_STOP"
                                                << "";
        QTest::newRow("customer, wait mode on and off by Space")
            << listed << steps("cmd_CTI@space,cmd_CTI_STOP@space") << "cmd_CTI"
            << "";
        QTest::newRow("mail text editor, add cancelled")
            << "F61_HC_MailEDIT" << steps("Cmd_Mail_ADD@click,Cmd_MData_Cancel@click") << ""
            << "";
        QTest::newRow("mail text editor, add cancelled by Space")
            << "F61_HC_MailEDIT" << steps("Cmd_Mail_ADD@space,Cmd_MData_Cancel@space") << ""
            << "";
        QTest::newRow("staff, edit by a double-click on the list")
            << "F03_EmpMst" << steps("Lsv_EmpList@double") << "Txt_ChagCD"
            << "42";
        QTest::newRow("staff, edit saved") << "F03_EmpMst" << steps("Cmd_Upd@click,Cmd_Add@yes") << "Cmd_New"
                                           << "";
        QTest::newRow("staff, edit cancelled")
            << "F03_EmpMst" << steps("Cmd_Upd@click,Cmd_Cancel@click") << "Cmd_Upd"
            << "";
        QTest::newRow("staff, new cancelled by Enter")
            << "F03_EmpMst" << steps("Cmd_New@enter,Cmd_Cancel@enter") << "Cmd_Upd"
            << "";
    }
    void keyboardAfterAModeChange()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        QFETCH(QString, typed);
        WindowFixture fx;
        Adapter adapter;
        if (steps.first().startsWith(QLatin1String("cmd_CTI")))
            QVERIFY(adapter.start());
        QVariantMap lock;
        if (window.contains(QLatin1String("+locked")))
            lock = {{"Lock_Date", QStringLiteral("2026/04/01 09:00:00")}, {"Lock_ChagCD", 3}};
        insertCustomer(5, QStringLiteral("五"), lock);
        tolva::test::FixtureDb::addMemo(5, {{"ST_MEMO", QStringLiteral("電話あり")}});
        globals().compInitMode = 0;
        fx.services.messages.takesFocus = true; // a box takes the activation, as a real one
        const QStringList parts = window.section(QLatin1Char('+'), 0, 0).split(QLatin1Char('/'));
        if (parts.size() > 1) {
            globals().custSubWinFlg = 1;
            globals().selCustNo = parts.at(1).toLong();
        }
        // The mail text editor is the send window's own dialog, made by it directly.
        QPointer<QWidget> w = parts.at(0) == QLatin1String("F61_HC_MailEDIT")
            ? new mail::F61_HC_MailEDIT(QString(), nullptr)
            : shell::WindowService::instance().create(parts.at(0), nullptr);
        globals().custSubWinFlg = 0;
        QVERIFY(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        // Closed while the adapter is still there: a window in wait mode closes its port.
        const auto closeFirst = qScopeGuard([&w] {
            if (w)
                w->close();
        });
        w->move(0, 0);
        QVERIFY(activate(w));
        if (window.contains(QLatin1String("+listed"))) {
            auto *customers = qobject_cast<customer::F01_CUST_MAIN *>(w.data());
            customers->m_STR_SR_SQL = allCustomers();
            customers->SR_List_View(customers->m_STR_SR_SQL);
        }

        for (const QString &step : steps) {
            const QString name = step.section(QLatin1Char('@'), 0, 0);
            const QString way = step.section(QLatin1Char('@'), 1);
            QWidget *control = w->findChild<QWidget *>(name);
            QVERIFY2(control && live(control), qPrintable(step));
            fx.services.messages.answers.clear();
            for (int i = 0; i < 3; ++i)
                fx.services.messages.answers.enqueue(
                    way == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No);
            if (way == QLatin1String("click") || way == QLatin1String("yes")) {
                QVERIFY(tolva::test::clickOnScreen(centreOf(control)));
            } else if (way == QLatin1String("double") || way == QLatin1String("row")) {
                auto *list = qobject_cast<QAbstractItemView *>(control);
                QVERIFY(list);
                QVERIFY(tolva::test::clickOnScreen(firstRow(list)));
                if (way == QLatin1String("row")) {
                    QTRY_VERIFY(list->hasFocus());
                    continue;
                }
                QVERIFY(tolva::test::clickOnScreen(firstRow(list)));
            } else {
                // The user reached the button with Tab.
                control->setFocus(Qt::TabFocusReason);
                QTRY_VERIFY(control->hasFocus());
                QVERIFY(tolva::test::keyOnScreen(way == QLatin1String("space") ? 0x20 : 0xff0d));
            }
            // The step is done once the pressed control has left (the mode's buttons hide, the
            // list is disabled).
            QTRY_VERIFY2(!w || !live(control), qPrintable(step + QStringLiteral(", boxes: ") + [&fx] {
                QStringList texts;
                for (const auto &box : fx.services.messages.shown)
                    texts << box.text;
                return texts.join(QLatin1String(" / "));
            }()));
            QVERIFY(w);
            QTRY_COMPARE(QApplication::activeWindow(), w.data());
        }
        // What the step left to run after it has run.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QTRY_VERIFY2(keyboardFault(w).isEmpty(), qPrintable(keyboardFault(w)));
        if (expected.isEmpty())
            return;
        QWidget *target = w->findChild<QWidget *>(expected);
        QVERIFY(target);
        if (typed.isEmpty()) {
            QTRY_COMPARE(focusedName(), expected);
            return;
        }
        const QString before = boxText(target);
        for (QChar c : typed)
            QVERIFY(tolva::test::keyOnScreen(c.unicode()));
        QTRY_VERIFY2(boxText(target).endsWith(typed),
            qPrintable(QStringLiteral("%1 holds \"%2\"; the keyboard is on %3")
                           .arg(expected, boxText(target), focusedName())));
        QVERIFY(boxText(target) == typed || boxText(target) == before + typed);
        QCOMPARE(focusedName(), expected);
    }

    // Every window the program shows, by name and made by its owner, opens with the keyboard on
    // a control that shows it (a box, a list's selected current row, a framed button or tick),
    // never on its close or help button; a box it lands in has its text selected, so what is
    // typed replaces the value shown.
    void everyWindowOpensOnAControlThatShowsIt_data()
    {
        QTest::addColumn<QString>("window"); // a name, "/n" one customer, or "owner:<kind>"
        for (const char *name : {"F01_CUST_MAIN", "F01_CUST_MAIN/5", "F01_Rireki_List", "F03_EmpMst",
                 "F04_DBBack", "F06_Schedule", "F12_MEMO_SR", "F13_CUST_SR_INFO", "F20_RIREKI",
                 "F30_SYSTEM_MENU", "F31_CompMst", "F32_ZIPMST", "F33_GyoMST", "F40_Note", "F41_Note_IN",
                 "F52_Import", "F60_HC_Mail", "F70_HC_DM", "F80_HC_FAX", "F80_HC_FAXEDIT", "F91_Login_Info",
                 "F92_Net_Info", "FS01_DBVIEWID"})
            QTest::newRow(name) << QString::fromLatin1(name);
        for (const char *owned : {"owner:mail text editor", "owner:mail settings", "owner:mail staff prompt",
                 "owner:search dialog", "owner:search dialog with a number"})
            QTest::newRow(owned) << QString::fromLatin1(owned);
    }
    void everyWindowOpensOnAControlThatShowsIt()
    {
        QFETCH(QString, window);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        tolva::test::FixtureDb::addMemo(5, {{"ST_MEMO", QStringLiteral("電話あり")}});
        globals().compInitMode = 0;
        fx.services.messages.takesFocus = true;
        QPointer<QWidget> w;
        if (window == QLatin1String("owner:mail text editor")) {
            w = new mail::F61_HC_MailEDIT(QString(), nullptr);
        } else if (window == QLatin1String("owner:mail settings")) {
            w = new mail::F61_HC_MailSET(nullptr);
        } else if (window == QLatin1String("owner:mail staff prompt")) {
            w = new mail::F63_LW_IN(nullptr);
        } else if (window.startsWith(QLatin1String("owner:search dialog"))) {
            auto *d = new customer::F01_CUST_SR(SearchTarget::CustomerMain, nullptr);
            if (window.endsWith(QLatin1String("number")))
                d->m_SR.custNo = QStringLiteral("2");
            QVERIFY(d->prepare());
            w = d;
        } else {
            const QStringList parts = window.split(QLatin1Char('/'));
            if (parts.size() > 1) {
                globals().custSubWinFlg = 1;
                globals().selCustNo = parts.at(1).toLong();
            }
            w = shell::WindowService::instance().create(parts.at(0), nullptr);
            globals().custSubWinFlg = 0;
        }
        QVERIFY(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->move(0, 0);
        QVERIFY(activate(w));
        QTRY_VERIFY2(keyboardFault(w).isEmpty(), qPrintable(keyboardFault(w)));
        auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (box && !box->isReadOnly() && !box->text().isEmpty()) {
            // Typed through the X server: the old value gives way to what the user types.
            QVERIFY(tolva::test::keyOnScreen(0xff08)); // BackSpace
            QVERIFY(tolva::test::keyOnScreen('1'));
            QTRY_COMPARE(box->text(), QStringLiteral("1"));
        }
    }

    // Tab moves on from the customer memo's multi-line box, as from every box: no tab is typed
    // into the memo (and saved with it).
    void tabLeavesTheMemo()
    {
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        globals().compInitMode = 0;
        QPointer<QWidget> w
            = shell::WindowService::instance().create(QStringLiteral("F01_CUST_MAIN"), nullptr);
        QVERIFY(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->move(0, 0);
        QVERIFY(activate(w));
        auto *customers = qobject_cast<customer::F01_CUST_MAIN *>(w.data());
        customers->m_STR_SR_SQL = allCustomers();
        customers->SR_List_View(customers->m_STR_SR_SQL);
        QVERIFY(
            tolva::test::clickOnScreen(centreOf(w->findChild<QWidget *>(QStringLiteral("cmd_MEMO_add")))));
        auto *memo = w->findChild<QPlainTextEdit *>(QStringLiteral("txt_MEMO_Memo"));
        QTRY_VERIFY(memo->hasFocus());
        for (char c : {'a', 'b'})
            QVERIFY(tolva::test::keyOnScreen(c));
        QTRY_COMPARE(memo->toPlainText(), QStringLiteral("ab"));
        QVERIFY(tolva::test::keyOnScreen(0xff09)); // Tab
        QTRY_VERIFY(!memo->hasFocus());
        QCOMPARE(memo->toPlainText(), QStringLiteral("ab"));
    }

    // After an entry is saved the keyboard rests on the saved day, framed, and the calendar is one
    // stop of the Tab order: Tab leaves it for the day's list without moving the day, Shift+Tab
    // comes back to the same day, and the arrows move the day shown with the keyboard.
    void scheduleCalendarAfterASave()
    {
        WindowFixture fx;
        globals().compInitMode = 0;
        fx.services.messages.takesFocus = true;
        QPointer<QWidget> w
            = shell::WindowService::instance().create(QStringLiteral("F06_Schedule"), nullptr);
        QVERIFY(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->move(0, 0);
        QVERIFY(activate(w));
        auto *schedule = qobject_cast<F06_Schedule *>(w.data());
        QVERIFY(schedule);
        const auto shownDay = [&w] { return w->findChild<QLabel *>(QStringLiteral("Lbl_SelDay"))->text(); };
        const auto dayOfFocus = [schedule]() -> QString {
            for (int i = 1; i <= schedule->cells().size(); ++i)
                if (schedule->cell(i)->hasFocus())
                    return schedule->cells()[i - 1].DateText;
            return QStringLiteral("(not a day: %1)").arg(focusedName());
        };
        const auto highlighted = [schedule] { return schedule->cells()[schedule->SelCellNo() - 1].DateText; };

        QVERIFY(
            tolva::test::clickOnScreen(centreOf(w->findChild<QWidget *>(QStringLiteral("cmd_Nomal_Add")))));
        auto *entry = w->findChild<QPlainTextEdit *>(QStringLiteral("Txt_Nomal_SC"));
        QTRY_VERIFY(entry->hasFocus());
        for (char c : {'a', 'b'})
            QVERIFY(tolva::test::keyOnScreen(c));
        QTRY_COMPARE(entry->toPlainText(), QStringLiteral("ab"));
        for (int i = 0; i < 2; ++i)
            fx.services.messages.answers.enqueue(QMessageBox::Yes);
        auto *save = w->findChild<QWidget *>(QStringLiteral("cmd_Nomal_Set"));
        QVERIFY(tolva::test::clickOnScreen(centreOf(save)));
        QTRY_VERIFY(!live(save));
        QTRY_COMPARE(QApplication::activeWindow(), w.data());
        const QString saved = shownDay();
        QCOMPARE(highlighted(), saved);
        QTRY_COMPARE(dayOfFocus(), saved);
        QTRY_VERIFY2(keyboardFault(w).isEmpty(), qPrintable(keyboardFault(w)));
        QWidget *savedCell = schedule->cell(schedule->SelCellNo());
        const QImage withKeyboard = savedCell->grab().toImage();

        QVERIFY(tolva::test::keyOnScreen(0xff09)); // Tab
        QTRY_COMPARE(focusedName(), QStringLiteral("Lsv_Nomal_List"));
        QCOMPARE(shownDay(), saved);
        QCOMPARE(highlighted(), saved);
        // The day stays marked as the one shown; the mark of the keyboard has gone with it.
        QVERIFY(savedCell->grab().toImage() != withKeyboard);
        QVERIFY(tolva::test::chordOnScreen({0xffe1}, 0xff09)); // Shift+Tab
        QTRY_COMPARE(dayOfFocus(), saved);

        const QString next = QDate::fromString(saved, QStringLiteral("yyyy/MM/dd"))
                                 .addDays(7)
                                 .toString(QStringLiteral("yyyy/MM/dd"));
        QVERIFY(tolva::test::keyOnScreen(0xff54)); // Down: a week on
        QTRY_COMPARE(dayOfFocus(), next);
        QCOMPARE(shownDay(), next);
        QCOMPARE(highlighted(), next);
    }

    // The first-start information opens on O K: the user's Space starts the program and ticks
    // nothing, so the information (and its password) shows again at the next start.
    void firstStartInformationOnOk()
    {
        WindowFixture fx;
        QPointer<QWidget> w
            = shell::WindowService::instance().create(QStringLiteral("F91_Login_Info"), nullptr);
        QVERIFY(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        auto *tick = w->findChild<QAbstractButton *>(QStringLiteral("Chk_No_Info"));
        QVERIFY(activate(w));
        QTRY_COMPARE(focusedName(), QStringLiteral("cmd_Close"));
        QVERIFY(tolva::test::keyOnScreen(0x20));
        QTRY_VERIFY(!w || !w->isVisible());
        QVERIFY(!w || !tick->isChecked());
        QVERIFY(!AppSettings::contains(QString::fromLatin1(kSectionSetup), QStringLiteral("INIT")));
    }
};

TOLVA_XSERVER_OPENBOX_TEST_MAIN(TestModeKeys)
#include "tst_modekeys.moc"
