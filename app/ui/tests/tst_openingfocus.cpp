// Where a window's keyboard goes when the control that has it hides or is disabled: to the
// control that takes its place, else to the window's first box, never to the top bar's help or
// close button, also when it happened while another window had the keyboard.
#include "testsupport/TestMain.h"
#include "ui/OpeningFocus.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace tolva;

namespace {

// A top bar of 「？」 and 閉じる made first (so first in Qt's chain), a panel of two buttons
// sharing one place (a mode's pair) and a button of its own, and a box after the panel.
struct Window
{
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    QPushButton *help = button("Cmd_HELP", w.get(), {400, 4, 30, 24});
    QPushButton *close = button("Cmd_Close", w.get(), {440, 4, 60, 24});
    QWidget *panel = new QWidget(w.get());
    QPushButton *start = button("start", panel, {0, 0, 100, 30});
    QPushButton *stop = button("stop", panel, {0, 0, 100, 30});
    QPushButton *other = button("other", panel, {110, 0, 100, 30});
    QLineEdit *box = new QLineEdit(w.get());

    Window()
    {
        panel->setGeometry(10, 40, 300, 40);
        box->setObjectName(QStringLiteral("box"));
        box->setGeometry(10, 100, 200, 24);
        w->resize(520, 140);
        stop->hide();
        OpeningFocus::watch(w.get());
    }

    static QPushButton *button(const char *name, QWidget *parent, QRect at)
    {
        auto *b = new QPushButton(QString::fromLatin1(name), parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(at);
        return b;
    }
};

QString focusedName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

} // namespace

class TestOpeningFocus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void handsTheKeyboardOn_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("elsewhere"); // while another window has the keyboard
        QTest::addColumn<QString>("expected");
        for (bool elsewhere : {false, true}) {
            const char *where = elsewhere ? ", another window in front" : "";
            QTest::addRow("pair, the other shown after%s", where) << "swap" << elsewhere << "stop";
            QTest::addRow("hidden alone%s", where) << "hide" << elsewhere << "box";
            QTest::addRow("disabled%s", where) << "disable" << elsewhere << "box";
            QTest::addRow("its panel disabled%s", where) << "panel off" << elsewhere << "box";
            QTest::addRow("its panel hidden%s", where) << "panel hidden" << elsewhere << "box";
        }
    }
    void handsTheKeyboardOn()
    {
        QFETCH(QString, change);
        QFETCH(bool, elsewhere);
        QFETCH(QString, expected);
        Window win;
        win.w->show();
        QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
        QCOMPARE(focusedName(), QStringLiteral("box")); // the first box, not 「？」
        win.start->setFocus();
        QCOMPARE(focusedName(), QStringLiteral("start"));
        QWidget front;
        if (elsewhere) {
            front.show();
            front.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&front));
        }
        if (change == QLatin1String("swap")) {
            win.start->hide();
            win.stop->show();
        } else if (change == QLatin1String("hide")) {
            win.start->hide();
        } else if (change == QLatin1String("disable")) {
            win.start->setEnabled(false);
        } else if (change == QLatin1String("panel off")) {
            win.panel->setEnabled(false);
        } else {
            win.panel->hide();
        }
        if (elsewhere) {
            front.hide();
            win.w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
        }
        QTRY_COMPARE(focusedName(), expected);
    }

    // A window or dialog nobody attached the watch to (a dialog its owner makes) gets it as it
    // is first shown: its keyboard starts in the box, not on 「？」 made first, with the box's
    // value selected so that what is typed replaces it; a list given the keyboard shows its
    // current row selected, also where the row was current in a hidden column or unselected.
    void everyWindowGetsItsOpeningKeyboard_data()
    {
        QTest::addColumn<QString>("start"); // "box", "list", "list hidden column", "list unselected"
        QTest::newRow("a box with a value") << "box";
        QTest::newRow("a list with a selected current row") << "list";
        QTest::newRow("a list, current in a hidden column") << "list hidden column";
        QTest::newRow("a list, current unselected") << "list unselected";
    }
    void everyWindowGetsItsOpeningKeyboard()
    {
        QFETCH(QString, start);
        QDialog d;
        Window::button("Cmd_HELP", &d, {300, 4, 30, 24});
        QStandardItemModel model(3, 2);
        auto *list = new QTreeView(&d);
        list->setGeometry(10, 40, 200, 100);
        list->setModel(&model);
        list->setColumnHidden(0, true);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        QLineEdit *box = nullptr;
        if (start == QLatin1String("box")) {
            list->hide();
            box = new QLineEdit(QStringLiteral("2"), &d);
            box->setCursorPosition(0);
        } else if (start == QLatin1String("list")) {
            list->setCurrentIndex(model.index(1, 1));
        } else if (start == QLatin1String("list hidden column")) {
            list->selectionModel()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
        } else {
            list->selectionModel()->setCurrentIndex(model.index(1, 1), QItemSelectionModel::NoUpdate);
        }
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        if (box) {
            QTRY_VERIFY(box->hasFocus());
            QCOMPARE(box->selectedText(), QStringLiteral("2"));
            return;
        }
        QTRY_VERIFY(list->hasFocus());
        const QModelIndex current = list->currentIndex();
        QCOMPARE(current.row(), 1);
        QVERIFY(!list->isColumnHidden(current.column()));
        QVERIFY(list->selectionModel()->isRowSelected(1));
    }

    // What code puts the keyboard on after the change stands.
    void aChoiceMadeAfterStands()
    {
        Window win;
        win.w->show();
        QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
        win.start->setFocus();
        win.start->hide();
        win.other->setFocus();
        win.stop->show();
        QCoreApplication::processEvents();
        QCOMPARE(focusedName(), QStringLiteral("other"));
    }
};

TOLVA_TEST_MAIN(TestOpeningFocus)
#include "tst_openingfocus.moc"
