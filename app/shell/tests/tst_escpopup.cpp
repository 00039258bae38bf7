// Esc on an open drop-down list, calendar or menu of a window whose Esc is a window-wide key: the
// first Esc closes only the pop-up, and the window stays open in its mode with the typed values;
// the next Esc is the window's. Runs on a real X server (the test runs itself under xvfb-run),
// where a pop-up grabs the keyboard as on a desktop; skips where no X server can start.
#include "customer/tests/WindowFixture.h"
#include "shell/WindowService.h"
#include "testsupport/TestMain.h"
#include "testsupport/WindowHelpers.h"
#include "testsupport/XServerTest.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace tolva;
using namespace tolva::customer::test;

namespace {

const QString kTyped = QStringLiteral("打ち込み中");

// Esc as the window system hands it over: to the window that has the keyboard (the pop-up's
// while one is open).
void pressEsc()
{
    QWindow *to = QGuiApplication::focusWindow();
    QVERIFY(to);
    QTest::keyClick(to, Qt::Key_Escape);
}

QString valueOf(QWidget *w)
{
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *d = qobject_cast<QDateEdit *>(w))
        return d->date().toString(Qt::ISODate);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        return p->toPlainText();
    return {};
}

void type(QWidget *w, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->setPlainText(text);
    else
        QFAIL("not a text box");
}

} // namespace

class TestEscPopup : public QObject
{
    Q_OBJECT

    // The window in the state a row names, shown and active.
    QPointer<QWidget> open(WindowFixture &fx, const QString &state)
    {
        QPointer<QWidget> w;
        if (state.startsWith(QLatin1String("customer"))) {
            // A person has a birthday, a company a trade.
            const bool person = state.contains(QLatin1String("person"));
            insertCustomer(5, QStringLiteral("五"), {{QStringLiteral("CustClass"), person ? 1 : 0}});
            w = fx.one(5).release();
        } else {
            w = shell::WindowService::instance().create(state.section(QLatin1Char(' '), 0, 0), nullptr);
        }
        if (!w)
            return w;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->move(0, 0);
        if (!activate(w))
            return nullptr;
        const QString button = state.endsWith(QLatin1String(" edit")) ? QStringLiteral("cmd_cust_upd")
            : state == QLatin1String("customer memo")                 ? QStringLiteral("cmd_MEMO_add")
            : state == QLatin1String("F03_EmpMst add")                ? QStringLiteral("Cmd_New")
            : state == QLatin1String("F06_Schedule add")              ? QStringLiteral("cmd_Nomal_Add")
                                                                      : QString();
        if (!button.isEmpty())
            QTest::mouseClick(w->findChild<QAbstractButton *>(button), Qt::LeftButton);
        return w;
    }

private slots:
    void initTestCase()
    {
        if (!tolva::test::underRealXServer())
            QSKIP("No X server could be started here (xvfb-run missing or failing): Esc on an open "
                  "pop-up is not checked.");
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void escClosesOnlyThePopup_data()
    {
        QTest::addColumn<QString>("state"); // the window and its mode
        QTest::addColumn<QString>("modeMark"); // a control shown only in that mode; empty: no modes
        QTest::addColumn<QString>("typedBox"); // a box typed into first; empty: none
        QTest::addColumn<QString>("shownBy"); // an option that shows or enables the control first
        QTest::addColumn<QString>("popupOf"); // the list, date picker or text box whose menu is opened
        QTest::addColumn<QString>("question"); // what the next Esc asks; empty: it closes the window
        const auto row = [](const char *name, const char *state, const char *mark, const char *typed,
                             const char *shownBy, const char *popupOf, const QString &question) {
            QTest::newRow(name) << QString::fromLatin1(state) << QString::fromLatin1(mark)
                                << QString::fromLatin1(typed) << QString::fromLatin1(shownBy)
                                << QString::fromLatin1(popupOf) << question;
        };

        const QString customer = QStringLiteral("顧客編集中ですが、終了してもよろしいですか？");
        row("customer, city list", "customer edit", "cmd_cust_Set", "txt_Addr3", "", "cbo_Shiku", customer);
        row("customer, prefecture list", "customer edit", "cmd_cust_Set", "txt_Addr3", "", "cbo_todo",
            customer);
        row("customer, trade list", "customer edit", "cmd_cust_Set", "txt_Addr3", "", "cbo_gyoDai", customer);
        row("customer, birthday calendar", "customer person edit", "cmd_cust_Set", "txt_Addr3", "Opt_Birth_1",
            "DTP_BirthDay", customer);
        row("customer, memo date calendar", "customer memo", "cmd_MEMO_set", "txt_MEMO_Memo", "",
            "DTP_MEMO_date", QStringLiteral("メモ新規追加中ですが、終了してもよろしいですか？"));
        row("schedule, staff list", "F06_Schedule", "cmd_Nomal_Add", "", "", "Cbo_SREIGYO", {});
        const QString schedule = QStringLiteral("スケジュールを新規追加中ですが、終了してもよろしいですか？");
        row("schedule entry, staff list", "F06_Schedule add", "cmd_Nomal_Set", "Txt_Nomal_SC", "",
            "Cbo_NOEIGYO", schedule);
        row("schedule entry, date calendar", "F06_Schedule add", "cmd_Nomal_Set", "Txt_Nomal_SC", "",
            "DTP_NomalDay", schedule);
        const QString staff = QStringLiteral("従業員情報を新規追加中ですが、終了してもよろしいですか？");
        row("staff, prefecture list", "F03_EmpMst add", "Cmd_Add", "Txt_ChagName_Kanji", "", "cbo_todo",
            staff);
        row("staff, type list", "F03_EmpMst add", "Cmd_Add", "Txt_ChagName_Kanji", "", "Cbo_EmpType", staff);
        row("staff, birthday calendar", "F03_EmpMst add", "Cmd_Add", "Txt_ChagName_Kanji", "Opt_Birth_1",
            "DTP_BirthDay", staff);
        row("staff, leaving date calendar", "F03_EmpMst add", "Cmd_Add", "Txt_ChagName_Kanji",
            "Opt_OUTDate_1", "DTP_OUTDate", staff);
        row("customer, address box menu", "customer edit", "cmd_cust_Set", "txt_Addr3", "", "txt_Addr3",
            customer);
        row("memo search, search box menu", "F12_MEMO_SR", "", "Txt_SRMemo", "", "Txt_SRMemo", {});
        row("notice board, title box menu", "F40_Note", "", "", "", "Txt_Title", {});
        row("communication settings, proxy box menu", "F92_Net_Info", "", "", "Opt_Pro_1", "Txt_Pro", {});
    }
    void escClosesOnlyThePopup()
    {
        QFETCH(QString, state);
        QFETCH(QString, modeMark);
        QFETCH(QString, typedBox);
        QFETCH(QString, shownBy);
        QFETCH(QString, popupOf);
        QFETCH(QString, question);
        WindowFixture fx;
        globals().compInitMode = 0;
        const QPointer<QWidget> w = open(fx, state);
        const auto closeWindow = qScopeGuard([&w] { delete w.data(); }); // while its database is open
        QVERIFY(w);
        QWidget *mark = modeMark.isEmpty() ? w.data() : w->findChild<QWidget *>(modeMark);
        QVERIFY(mark && mark->isVisible());
        if (!typedBox.isEmpty())
            type(w->findChild<QWidget *>(typedBox), kTyped);
        if (!shownBy.isEmpty())
            QTest::mouseClick(w->findChild<QRadioButton *>(shownBy), Qt::LeftButton);
        auto *control = w->findChild<QWidget *>(popupOf);
        QVERIFY(control && control->isVisible() && control->isEnabled());
        const QString before = valueOf(control);

        // Opened as with the mouse: the list drops down, the calendar opens from the picker's arrow,
        // a text box's menu opens with the right button (a menu may run a loop of its own, so Esc
        // is pressed from a timer).
        control->setFocus();
        QString opened;
        const auto escOnPopup = [&opened] {
            QDeadlineTimer limit(10000);
            const auto popupHasKeys = [] {
                QWidget *p = QApplication::activePopupWidget();
                return p && p->isVisible() && QGuiApplication::focusWindow() == p->windowHandle();
            };
            while (!popupHasKeys() && !limit.hasExpired())
                QTest::qWait(10);
            const QPointer<QWidget> popup = QApplication::activePopupWidget();
            if (!popupHasKeys())
                return;
            opened = qobject_cast<QMenu *>(popup)       ? QStringLiteral("menu")
                : popup->findChild<QCalendarWidget *>() ? QStringLiteral("calendar")
                                                        : QStringLiteral("list");
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
            // A pop-up that ignored Esc must not hold the test in its loop.
            if (popup)
                QTimer::singleShot(3000, popup, &QWidget::close);
        };
        QString kind;
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            kind = QStringLiteral("list");
            combo->showPopup();
            escOnPopup();
        } else if (qobject_cast<QDateEdit *>(control)) {
            kind = QStringLiteral("calendar");
            QTest::mouseClick(
                control, Qt::LeftButton, {}, QPoint(control->width() - 6, control->height() / 2));
            escOnPopup();
        } else {
            kind = QStringLiteral("menu");
            QWidget *target = qobject_cast<QPlainTextEdit *>(control)
                ? qobject_cast<QPlainTextEdit *>(control)->viewport()
                : control;
            QTimer::singleShot(0, control, escOnPopup);
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(6, 6), target->mapToGlobal(QPoint(6, 6)));
            QApplication::sendEvent(target, &menu);
        }
        QTRY_COMPARE(opened, kind);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTest::qWait(100); // anything the key set going
        QVERIFY2(w && w->isVisible(), "the window closed");
        QVERIFY2(fx.services.messages.shown.isEmpty(), qPrintable(fx.services.messages.shown.value(0).text));
        QVERIFY(mark->isVisible());
        QCOMPARE(valueOf(control), before);
        if (!typedBox.isEmpty())
            QCOMPARE(valueOf(w->findChild<QWidget *>(typedBox)), kTyped);

        // The next Esc is the window's: it asks before leaving the mode (No keeps it), or closes.
        QTRY_VERIFY(QGuiApplication::focusWindow() == w->windowHandle());
        fx.services.messages.answers.enqueue(QMessageBox::No);
        pressEsc();
        if (question.isEmpty()) {
            QTRY_VERIFY(!w || !w->isVisible());
            QVERIFY(fx.services.messages.shown.isEmpty());
        } else {
            QTRY_COMPARE(fx.services.messages.shown.size(), 1);
            QCOMPARE(fx.services.messages.shown.at(0).text, question);
            QVERIFY(w && w->isVisible());
            QVERIFY(mark->isVisible());
            QCOMPARE(valueOf(w->findChild<QWidget *>(typedBox)), kTyped);
        }
    }
};

TOLVA_XSERVER_TEST_MAIN(TestEscPopup)

#include "tst_escpopup.moc"
