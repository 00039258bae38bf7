// Where a call's pop-up appears on a real X server: in front of the customer window, whether or
// not it is to stay on top, also when a box was open at the call. The test runs itself under
// xvfb-run (no window manager there) and reads the screen back from the X server: at the
// pop-up's place the screen shows the pop-up, not the window beneath.
#include "FakeNumber.h"
#include "WindowFixture.h"
#include "customer/F93_CTI_Window.h"
#include "testsupport/TestMain.h"
#include "testsupport/XServerTest.h"
#include "ui/FittedMessageBox.h"

#include <QCheckBox>
#include <QImage>
#include <QScreen>
#include <QWindow>

using namespace tolva;
using namespace tolva::customer;
using namespace tolva::customer::test;

namespace {

// The real box; while it is on the screen `whileOpen` runs, then OK is pressed. A window
// manager gives the focus back to the box's window when it closes and may raise that window:
// `focusBack` is raised then, as such a window manager would.
class RealBoxes : public MessageService
{
public:
    std::function<void()> whileOpen;
    QWidget *focusBack = nullptr;
    QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def) override
    {
        FittedMessageBox box(icon, title, text, buttons, parent);
        box.setDefaultButton(def);
        QObject::connect(&box, &QDialog::finished, &box, [this] {
            if (focusBack)
                focusBack->raise();
        });
        QTimer::singleShot(0, &box, [&] {
            if (QTest::qWaitForWindowExposed(&box) && whileOpen)
                whileOpen();
            if (QAbstractButton *ok = box.button(QMessageBox::Ok))
                ok->click();
            else
                box.accept();
        });
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
};

F93_CTI_Window *popup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<F93_CTI_Window *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

// Share of the pop-up's pixels that the screen shows at its place.
double shownShare(QWidget *w)
{
    const QImage own = w->grab().toImage();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(
        QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    if (screen.size() != own.size())
        return 0;
    qint64 same = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            same += (own.pixel(x, y) & 0xFFFFFF) == (screen.pixel(x, y) & 0xFFFFFF);
    return double(same) / (qint64(own.width()) * own.height());
}

} // namespace

class TestCtiScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("No X server could be started here (xvfb-run missing or failing): where a call's "
                  "pop-up appears is not checked.");
    }

    void cleanup()
    {
        Services::setMessages(nullptr);
        while (QWidget *p = popup())
            delete p;
    }

    void popupInFront_data()
    {
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("boxOpen");
        for (const bool onTop : {false, true}) {
            QTest::addRow("%s, no box", onTop ? "on top" : "not on top") << onTop << false;
            QTest::addRow("%s, line error box open", onTop ? "on top" : "not on top") << onTop << true;
        }
    }
    void popupInFront()
    {
        QFETCH(bool, onTop);
        QFETCH(bool, boxOpen);
        WindowFixture fx;
        F01_CUST_MAIN::setRingScoutPath(QStringLiteral("/nonexistent/libringscout.so"));
        insertCustomer(42, QStringLiteral("山田太郎"), {{"tel1_SR", "0312345678"}});
        RealBoxes boxes;
        Services::setMessages(&boxes);
        auto w = fx.full();
        w->move(0, 0);
        QVERIFY(activate(w.get()));
        child<QCheckBox>(w.get(), "chk_popup")->setChecked(onTop);
        FakeNumber number(::ringscout::ntValidNumber, QStringLiteral("0312345678"));

        if (!boxOpen) {
            w->ringa_OnPhoneDetect(&number);
        } else {
            // The call comes while the box of a line error is open. The pop-up cannot take the
            // focus from the box, so a window manager puts it beneath the box's window (as
            // openbox does with a window that does not get the focus); OK gives the focus back
            // to that window, which the window manager raises.
            boxes.focusBack = w.get();
            boxes.whileOpen = [&] {
                w->ringa_OnPhoneDetect(&number);
                QWidget *p = popup();
                QVERIFY(p && QTest::qWaitForWindowExposed(p));
                p->windowHandle()->lower();
                QTRY_VERIFY_WITH_TIMEOUT(shownShare(p) < 0.5, 5000);
            };
            w->ringa_OnCommError(8);
        }
        F93_CTI_Window *p = popup();
        QVERIFY(p);
        QVERIFY(QTest::qWaitForWindowExposed(p));
        QCOMPARE(bool(p->windowFlags() & Qt::WindowStaysOnTopHint), onTop);
        // The customer window lies under the whole pop-up, so only the pop-up can show there.
        QVERIFY(w->frameGeometry().contains(p->frameGeometry()));
        QTRY_VERIFY2_WITH_TIMEOUT(shownShare(p) > 0.97,
            qPrintable(QStringLiteral("the screen shows %1 of the pop-up").arg(shownShare(p))), 5000);
        Services::setMessages(nullptr);
    }
};

TOLVA_XSERVER_TEST_MAIN(TestCtiScreen)

#include "tst_ctiscreen.moc"
