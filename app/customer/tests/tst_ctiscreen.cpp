// Where a call's pop-up appears on a real X server under a window manager (openbox, as on a
// user's desktop; the test runs itself under xvfb-run and starts it): in front of the customer
// window, whether or not it is to stay on top. A call that comes while a box of the program is
// open gets its pop-up beside the box: the box stays in front, visible and answerable with a
// click, and the pop-up comes in front once the box is answered; that holds too when the call
// comes as the box opens, before the window manager has placed it, and when the box moves onto
// the pop-up afterwards. The screen is read back from the X server: at a window's place the
// screen shows that window's own pixels.
#include "FakeNumber.h"
#include "WindowFixture.h"
#include "common/AppSettings.h"
#include "customer/F01_CUST_SR.h"
#include "customer/F93_CTI_Window.h"
#include "testsupport/XServerTest.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QWindow>

#include <optional>
#include <utility>

using namespace tolva;
using namespace tolva::customer;
using namespace tolva::customer::test;
using tolva::test::shownShare;

namespace {

enum class Box { None, SaveQuestion, SearchRefused, LineError };
// When the call comes: once the box is on the screen and has the keyboard; in the turn after the
// box was shown (as a rule before the window manager has framed and placed it); once the box is
// on the screen, the box then moving onto the pop-up.
enum class Call { BoxActive, BoxOpening, BoxMovesOnto };

F93_CTI_Window *popup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<F93_CTI_Window *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

// Runs `act` once a modal window of the given kind is the active modal window and exposed, from
// within that window's own event loop (as events reach a program while its box is open).
template <typename Modal>
void whenShown(std::function<void(Modal *)> act)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto *m = qobject_cast<Modal *>(QApplication::activeModalWidget());
        if (!m || !m->isVisible() || !m->windowHandle() || !m->windowHandle()->isExposed())
            return;
        poll->stop();
        poll->deleteLater();
        act(m);
    });
    poll->start();
}

// Runs `act` in the turn after a window of the given kind is shown.
template <typename Shown>
class AfterShow : public QObject
{
public:
    explicit AfterShow(std::function<void()> act) : m_act(std::move(act)) { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<Shown *>(watched) && m_act)
            QTimer::singleShot(0, this, std::exchange(m_act, nullptr));
        return false;
    }

private:
    std::function<void()> m_act;
};

QPoint centreOf(QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}

} // namespace

class TestCtiScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!tolva::test::underRealXServer())
            QSKIP("No X server could be started here (xvfb-run missing or failing): where a call's "
                  "pop-up appears is not checked.");
        if (!tolva::test::underWindowManager())
            QSKIP("openbox could not be started on the X server: where a call's pop-up appears "
                  "under a window manager is not checked.");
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
        QTest::addColumn<Box>("box");
        QTest::addColumn<Call>("call");
        const std::pair<Box, const char *> boxes[] = {{Box::SaveQuestion, "save question"},
            {Box::SearchRefused, "no search condition box"}, {Box::LineError, "line error box"}};
        const std::pair<Call, const char *> calls[] = {
            {Call::BoxActive, "open"}, {Call::BoxOpening, "opening"}, {Call::BoxMovesOnto, "moving onto it"}};
        for (const bool onTop : {false, true}) {
            const char *top = onTop ? "on top" : "not on top";
            QTest::addRow("%s, no box", top) << onTop << Box::None << Call::BoxActive;
            for (const auto &[box, boxName] : boxes)
                for (const auto &[call, callName] : calls)
                    QTest::addRow("%s, %s %s", top, boxName, callName) << onTop << box << call;
        }
    }
    void popupInFront()
    {
        QFETCH(bool, onTop);
        QFETCH(Box, box);
        QFETCH(Call, call);
        WindowFixture fx;
        F01_CUST_MAIN::setRingScoutPath(QStringLiteral("/nonexistent/libringscout.so"));
        insertCustomer(42, QStringLiteral("山田太郎"), {{"tel1_SR", "0312345678"}});
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("CTICHECK"), onTop ? "1" : "0");
        Services::setMessages(nullptr); // the program's own boxes, on the screen
        auto w = fx.full();
        w->move(0, 0);
        QVERIFY(activate(w.get()));
        // Wait mode ticks the box from the setting.
        child<QCheckBox>(w.get(), "chk_popup")
            ->setChecked(
                AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("CTICHECK")) == QLatin1String("1"));
        FakeNumber number(::ringscout::ntValidNumber, QStringLiteral("0312345678"));
        bool rung = false;
        const auto ring = [&] {
            if (!std::exchange(rung, true))
                w->ringa_OnPhoneDetect(&number);
        };
        std::optional<AfterShow<QMessageBox>> ringAsBoxOpens;
        if (call == Call::BoxOpening)
            ringAsBoxOpens.emplace(ring);

        if (box == Box::None) {
            ring();
        } else {
            QMessageBox::StandardButton answered = QMessageBox::NoButton;
            whenShown<QMessageBox>([&](QMessageBox *m) {
                // A failed check still closes the box, so the test goes on to its end.
                const auto closeAnyway = qScopeGuard([m] {
                    if (m->isVisible())
                        m->done(QMessageBox::Cancel);
                });
                QVERIFY(QTest::qWaitForWindowActive(m));
                ring();
                F93_CTI_Window *p = popup();
                QVERIFY(p && QTest::qWaitForWindowExposed(p));
                if (call == Call::BoxMovesOnto) {
                    QTRY_VERIFY_WITH_TIMEOUT(shownShare(m) > 0.97 && shownShare(p) > 0.97, 5000);
                    // The box moves onto the lower part of the pop-up (there is room above it
                    // on the customer window) and stands there, as the window manager reports.
                    const QPoint onto(p->geometry().x(), p->geometry().bottom() + 1 - m->height());
                    m->move(onto - (m->geometry().topLeft() - m->pos()));
                    QTRY_COMPARE_WITH_TIMEOUT(
                        tolva::test::windowGeometry(quint32(m->winId())).topLeft(), onto, 5000);
                    QTRY_COMPARE_WITH_TIMEOUT(m->geometry().topLeft(), onto, 5000);
                }
                // Both on the screen whole, side by side; the box keeps the keyboard.
                QTRY_VERIFY2_WITH_TIMEOUT(shownShare(m) > 0.97 && shownShare(p) > 0.97,
                    qPrintable(QStringLiteral("the screen shows %1 of the box and %2 of the pop-up")
                                   .arg(shownShare(m))
                                   .arg(shownShare(p))),
                    5000);
                // Frames as the window manager last reported them.
                const auto frames = [&] {
                    const auto text = [](const QRect &r) {
                        return QStringLiteral("%1,%2 %3×%4")
                            .arg(r.x())
                            .arg(r.y())
                            .arg(r.width())
                            .arg(r.height());
                    };
                    return QStringLiteral("the box's frame %1, the pop-up's %2")
                        .arg(text(m->frameGeometry()), text(p->frameGeometry()));
                };
                QTRY_VERIFY2_WITH_TIMEOUT(
                    !m->frameGeometry().intersects(p->frameGeometry()), qPrintable(frames()), 5000);
                QCOMPARE(QGuiApplication::focusWindow(), m->windowHandle());
                // The user answers the box with a click where its button shows.
                QAbstractButton *answer
                    = m->button(box == Box::SaveQuestion ? QMessageBox::No : QMessageBox::Ok);
                QVERIFY(answer);
                answered = m->standardButton(answer);
                QVERIFY(tolva::test::clickOnScreen(centreOf(answer)));
                QTRY_VERIFY_WITH_TIMEOUT(!m->isVisible(), 5000);
            });
            switch (box) {
            case Box::SaveQuestion:
                click(w.get(), "cmd_cust_add");
                child<QLineEdit>(w.get(), "txt_CompName_Kanji")->setText(QStringLiteral("佐藤花子"));
                click(w.get(), "cmd_cust_Set");
                QCOMPARE(count(QStringLiteral("T_CUST_MAIN")), 1); // いいえ: nothing saved
                break;
            case Box::SearchRefused:
                whenShown<F01_CUST_SR>([](F01_CUST_SR *d) {
                    QTest::mouseClick(d->Cmd_SR, Qt::LeftButton); // nothing ticked: refused
                    QVERIFY(d->isVisible());
                    QTest::mouseClick(d->Cmd_Cancel, Qt::LeftButton);
                });
                click(w.get(), "Cmd_SR");
                break;
            case Box::LineError:
                w->ringa_OnCommError(8);
                break;
            case Box::None:
                break;
            }
            if (QTest::currentTestFailed())
                return;
            QVERIFY(answered != QMessageBox::NoButton);
        }
        F93_CTI_Window *p = popup();
        QVERIFY(p);
        QVERIFY(QTest::qWaitForWindowExposed(p));
        QCOMPARE(bool(p->windowFlags() & Qt::WindowStaysOnTopHint), onTop);
        // The customer window lies under the whole pop-up, so only the pop-up can show there.
        QVERIFY(w->frameGeometry().contains(p->frameGeometry()));
        QTRY_VERIFY2_WITH_TIMEOUT(shownShare(p) > 0.97,
            qPrintable(QStringLiteral("the screen shows %1 of the pop-up").arg(shownShare(p))), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(p->isActiveWindow(), 5000);
        Services::setMessages(nullptr);
    }
};

TOLVA_XSERVER_OPENBOX_TEST_MAIN(TestCtiScreen)

#include "tst_ctiscreen.moc"
