// What the screen shows while a send run goes on, on a real X server under a window manager
// (openbox): the question just answered leaves no picture of itself on the window. The screen
// is read back on an X connection of its own, since the program's thread is busy in the run.
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/SelCustList.h"
#include "mail/F60_HC_Mail.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/XServerTest.h"
#include "ui/FittedMessageBox.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QImage>
#include <QScopeGuard>
#include <QTimer>

#include <xcb/xcb.h>

#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

using namespace tolva;
using namespace tolva::mail;
using namespace tolva::test;

namespace {

class Rows : public SelCustList
{
public:
    QList<QStringList> list;
    QList<QStringList> rows() const override { return list; }
};

QStringList hitRow(int n)
{
    QStringList r;
    for (int i = 0; i < 25; ++i)
        r << QString();
    r[2] = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    r[5] = QStringLiteral("顧客%1").arg(n);
    r[10] = QStringLiteral("s%1@example.jp").arg(n);
    return r;
}

// The first 32-bit value of a property of the root window, 0 when it has none.
quint32 rootProperty(const char *name, xcb_atom_t type)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    auto disconnect = qScopeGuard([c] { xcb_disconnect(c); });
    if (xcb_connection_has_error(c))
        return 0;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_intern_atom_reply_t *atom
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name), nullptr);
    if (!atom)
        return 0;
    auto freeAtom = qScopeGuard([atom] { free(atom); });
    if (atom->atom == XCB_ATOM_NONE)
        return 0;
    xcb_get_property_reply_t *prop
        = xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, type, 0, 1), nullptr);
    if (!prop)
        return 0;
    auto freeProp = qScopeGuard([prop] { free(prop); });
    if (xcb_get_property_value_length(prop) < 4)
        return 0;
    return *static_cast<const quint32 *>(xcb_get_property_value(prop));
}

// The program's real boxes, each answered with OK once it is on the screen. Of the question
// named `remember` the picture and place of its キャンセル button are kept.
class RealBoxes : public MessageService
{
public:
    QString remember;
    std::function<void()> beforeAnswer; // of that question
    std::mutex mutex;
    QImage cancelPicture;
    QRect cancelPlace;

    QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def) override
    {
        FittedMessageBox box(icon, title, text, buttons, parent);
        box.setDefaultButton(def);
        QTimer::singleShot(0, &box, [&] {
            QAbstractButton *cancel = box.button(QMessageBox::Cancel);
            if (QTest::qWaitForWindowExposed(&box) && cancel && text.startsWith(remember)) {
                const QImage own = cancel->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const QRect place(cancel->mapToGlobal(QPoint(0, 0)), cancel->size());
                // Kept once the screen shows it whole.
                QTRY_VERIFY_WITH_TIMEOUT(shownShare(own, place) > 0.97, 10000);
                {
                    std::lock_guard lock(mutex);
                    cancelPicture = own;
                    cancelPlace = place;
                }
                if (beforeAnswer)
                    beforeAnswer();
            }
            if (QAbstractButton *ok = box.button(QMessageBox::Ok))
                ok->click();
            else
                box.accept();
        });
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
};

} // namespace

class TestMailScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!underRealXServer())
            QSKIP("No X server could be started here: the screen of a send run is not checked.");
        // A window manager keeps a box's frame until it has seen the box go; without one the
        // fault does not show.
        if (!underWindowManager())
            QSKIP("openbox could not be started: the screen of a send run is not checked.");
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

        SelCustList::set(&m_rows);
        globals().loginChagCD = "1";
        globals().appTitle = QStringLiteral("TOLVA");
    }
    void cleanupTestCase()
    {
        SelCustList::set(nullptr);
        Services::setMessages(nullptr);
    }

    // While the first mail is out, the place of the answered question shows the window again.
    // The window manager is slower than the program here, as on a busy PC: it is stopped while
    // the question is answered and the run begins, and goes on once the first mail is out, so
    // the box's frame leaves the screen only while the run sends.
    void answeredQuestionLeavesNoPicture()
    {
        const auto wm = pid_t(rootProperty("_OPENBOX_PID", XCB_ATOM_CARDINAL));
        QVERIFY(wm > 0);
        bool wmStopped = false;
        auto resumeWm = qScopeGuard([&] {
            if (wmStopped)
                ::kill(wm, SIGCONT);
        });
        FixtureDb fx;
        ScopedServices services;
        RealBoxes boxes;
        boxes.remember = QStringLiteral("メール一括送信を実行します。");
        boxes.beforeAnswer = [&] { wmStopped = ::kill(wm, SIGSTOP) == 0; };
        Services::setMessages(&boxes);
        auto restoreBoxes = qScopeGuard([] { Services::setMessages(nullptr); });
        SmtpTestServer::Options o;
        o.holdData = true;
        SmtpTestServer smtp(o);
        QVERIFY2(smtp.isRunning(), qPrintable(smtp.error()));
        db().exec(
            BoundSql("INSERT INTO M_MailSet (Mail_SV, Mail_Addr, Mail_Port, Mail_Cnt, Mail_Sec, MAIL_R_No,"
                     " Mail_smtp_Check, Mail_smtp_Type) VALUES('127.0.0.1','info@example.jp',?,10,5,1,0,0)",
                {smtp.port()}));
        m_rows.list = {hitRow(1), hitRow(2)};
        F60_HC_Mail w;
        MailTransportOptions options;
        options.timeoutMs = 60000;
        w.setTransportOptions(options);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // Watches the screen while the first mail's end of data is held at the server; the mail
        // goes on once the box's picture is gone, or once the watch gives up.
        double shown = 1;
        std::thread watch([&] {
            while (!smtp.events().contains(QStringLiteral("DATA held")))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (wmStopped)
                ::kill(wm, SIGCONT);
            QImage picture;
            QRect place;
            {
                std::lock_guard lock(boxes.mutex);
                picture = boxes.cancelPicture;
                place = boxes.cancelPlace;
            }
            QElapsedTimer t;
            t.start();
            do {
                shown = shownShare(picture, place);
                if (shown < 0.5)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            } while (t.elapsed() < 20000);
            smtp.release();
        });
        auto joinWatch = qScopeGuard([&] {
            smtp.release();
            watch.join();
        });
        w.cmd_MAIL_Send_Click();
        joinWatch.dismiss();
        watch.join();
        QVERIFY(!boxes.cancelPlace.isEmpty());
        QVERIFY2(shown < 0.5,
            qPrintable(QStringLiteral("while the run sends, the screen still shows %1% of the answered "
                                      "question's キャンセル button at its place")
                           .arg(int(shown * 100))));
        QCOMPARE(smtp.received().size(), 2);
    }

private:
    Rows m_rows;
};

TOLVA_XSERVER_OPENBOX_TEST_MAIN(TestMailScreen)

#include "tst_mailscreen.moc"
