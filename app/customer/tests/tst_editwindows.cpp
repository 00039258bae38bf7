// Two customer windows of one program on the same customer, on a real X server (the test runs
// itself under xvfb-run): one window edits it at a time, a second edit names the window that
// edits and brings it forward (as does a delete there), and no window frees the lock the other
// holds.
#include "WindowFixture.h"
#include "testsupport/XServerTest.h"

#include <QScreen>

using namespace tolva;
using namespace tolva::customer;
using namespace tolva::customer::test;

namespace {

const QString kEditedElsewhere = u"このお客様は、このパソコンの別のウィンドウで編集中です。\r\n"
                                 u"そのウィンドウで「更新する」か「取　消」を押してから編集してください。"_qs;
const QString kDeleteRefused = u"このお客様は、このパソコンの別のウィンドウで編集中です。\r\n"
                               u"そのウィンドウで「更新する」か「取　消」を押してから削除してください。"_qs;

// Whether the screen shows `w` itself in `area` (global coordinates), so no window covers it.
bool showsOnScreen(QWidget *w, const QRect &area)
{
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QImage own = w->grab().toImage();
    const QRect onWindow = area.translated(-w->mapToGlobal(QPoint(0, 0)));
    qint64 same = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            same += (screen.pixel(area.x() + x, area.y() + y) & 0xFFFFFF)
                == (own.pixel(onWindow.x() + x, onWindow.y() + y) & 0xFFFFFF);
    return same > 0.97 * area.width() * area.height();
}

QVariant lockHolder()
{
    return cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5);
}

} // namespace

class TestEditWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("No X server could be started here (xvfb-run missing or failing): two windows "
                  "editing one customer are not checked.");
    }

    // Two incoming-call windows show one customer. Whichever edits first keeps the edit: the
    // other's 顧客を編集 and 削除 say why and bring the editing window forward. The refused window's
    // close leaves the lock alone; once the editor cancels or closes, the other may edit.
    void oneWindowEditsACustomer_data()
    {
        QTest::addColumn<bool>("leftFirst");
        QTest::addColumn<bool>("byClose");
        QTest::newRow("left edits, cancels") << true << false;
        QTest::newRow("left edits, closes") << true << true;
        QTest::newRow("right edits, cancels") << false << false;
        QTest::newRow("right edits, closes") << false << true;
    }

    void oneWindowEditsACustomer()
    {
        QFETCH(bool, leftFirst);
        QFETCH(bool, byClose);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        auto left = fx.popup(1, 5);
        auto right = fx.popup(1, 5);
        left->move(0, 0);
        right->move(120, 40);
        for (F01_CUST_MAIN *w : {left.get(), right.get()}) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        }
        const auto onScreen = [](QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
        const QRect overlap = onScreen(left.get()).intersected(onScreen(right.get()));
        QVERIFY(!overlap.isEmpty());
        F01_CUST_MAIN *first = leftFirst ? left.get() : right.get();
        F01_CUST_MAIN *second = leftFirst ? right.get() : left.get();
        auto &boxes = fx.services.messages;
        boxes.takesFocus = true; // each box is a window that takes the activation, as a real one

        click(first, "cmd_cust_upd");
        QCOMPARE(first->custMode(), 2);
        QCOMPARE(lockHolder().toLongLong(), 1);
        // The second window in front, as the user turns to it.
        second->raise();
        QVERIFY(activate(second));
        QTRY_VERIFY(showsOnScreen(second, overlap));

        boxes.clear();
        click(second, "cmd_cust_upd");
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().text, kEditedElsewhere);
        QCOMPARE(boxes.last().icon, QMessageBox::Information);
        QCOMPARE(second->custMode(), 0);
        QCOMPARE(first->custMode(), 2);
        QTRY_COMPARE(QApplication::activeWindow(), first);
        QTRY_VERIFY(showsOnScreen(first, overlap));
        QCOMPARE(lockHolder().toLongLong(), 1);
        // Its delete is refused the same way, whatever the user would answer: nothing deleted.
        second->raise();
        QVERIFY(activate(second));
        QTRY_VERIFY(showsOnScreen(second, overlap));
        boxes.clear();
        boxes.answers << QMessageBox::Yes << QMessageBox::Yes << QMessageBox::Yes;
        click(second, "cmd_cust_Del");
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.last().text, kDeleteRefused);
        QTRY_COMPARE(QApplication::activeWindow(), first);
        QTRY_VERIFY(showsOnScreen(first, overlap));
        QCOMPARE(count("T_CUST_MAIN"), 1);
        QCOMPARE(first->custMode(), 2);
        QCOMPARE(lockHolder().toLongLong(), 1);
        boxes.clear();

        // The editor ends its edit; then the other window edits without a question.
        if (byClose) {
            boxes.answers << QMessageBox::Yes; // 顧客編集中ですが、終了してもよろしいですか？
            QVERIFY(first->close());
        } else {
            click(first, "cmd_cust_cancel");
            QCOMPARE(first->custMode(), 0);
        }
        QVERIFY(lockHolder().isNull());
        boxes.clear();
        click(second, "cmd_cust_upd");
        QCOMPARE(second->custMode(), 2);
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(lockHolder().toLongLong(), 1);

        // A window that only shows the customer, refused or closed, leaves the editor's lock.
        if (!byClose) {
            click(first, "cmd_cust_upd");
            QCOMPARE(boxes.last().text, kEditedElsewhere);
            QCOMPARE(first->custMode(), 0);
            QTRY_COMPARE(QApplication::activeWindow(), second);
            QVERIFY(first->close());
            QCOMPARE(lockHolder().toLongLong(), 1);
        }
        child<QLineEdit>(second, "txt_Addr3")->setText(QStringLiteral("打ち込み"));
        boxes.clear();
        boxes.answers << QMessageBox::Yes;
        click(second, "cmd_cust_Set");
        QCOMPARE(boxes.last().text, u"顧客情報を更新しました。"_qs);
        QCOMPARE(cell("T_CUST_MAIN", "addr3", "CustNo", 5).toString(), QStringLiteral("打ち込み"));
        QVERIFY(lockHolder().isNull());
    }
};

TOLVA_XSERVER_TEST_MAIN(TestEditWindows)
#include "tst_editwindows.moc"
