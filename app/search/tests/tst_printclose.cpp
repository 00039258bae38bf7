// The print runs of the output windows opened from the search workbench (labels, postcards, FAX
// covers) and of its list, as a user runs them on a desktop: each run twice in a row, the
// layout's own window printed to a PDF file through the print dialog and closed by the window
// manager's close or by Esc, the record question answered, positions typed between the runs, a
// close of the output window that comes while the question opens, and all of it after a call's
// pop-up was shown and closed in wait mode. Every step is a click, key or close through the X
// server under openbox, taken once the window it is aimed at is active. Built with the
// sanitizers (docs/CONVENTIONS.md) a freed window or object used on these paths ends the run.
#include "customer/F93_CTI_Window.h"
#include "customer/SearchSql.h"
#include "customer/tests/CustomerRows.h"
#include "customer/tests/FakeNumber.h"
#include "customer/tests/WindowFixture.h"
#include "fax/FaxWindows.h"
#include "fax/tests/FaxFixture.h"
#include "labels/F70_HC_DM.h"
#include "labels/LabelWindows.h"
#include "report/ReportWindow.h"
#include "ui/KeyGate.h"
#include "search/F13_CUST_SR_INFO.h"
#include "search/HitListModel.h"
#include "testsupport/TestMain.h"
#include "testsupport/XServerTest.h"

#include <QAbstractButton>
#include <QAction>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace tolva;
using namespace tolva::customer;
using namespace tolva::customer::test;
using tolva::test::addCustomer;

namespace {

constexpr int kHung = 60000;

// Opens the windows as the shell does: a modal dialog runs until it closes, then goes.
class ShellOpener : public WindowOpener
{
public:
    ShellOpener() { WindowOpener::set(this); }
    ~ShellOpener() override { WindowOpener::set(nullptr); }
    WindowResult open(const QString &name, const WindowRequest &request) override
    {
        WindowResult result;
        QWidget *w = WindowRegistry::create(name, request.parent);
        if (!w)
            return result;
        result.opened = true;
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && request.modal) {
            result.dialogResult = dialog->exec();
            delete dialog;
            return result;
        }
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        result.window = w;
        return result;
    }
};

QPoint centreOf(const QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}

// The active modal window of the kind, shown with the keyboard: where a user's click or key goes.
template <typename T>
T *activeModal()
{
    auto *m = qobject_cast<T *>(QApplication::activeModalWidget());
    if (!m || !m->isVisible() || !m->windowHandle() || !m->windowHandle()->isExposed()
        || !m->isActiveWindow())
        return nullptr;
    // Where the window manager has put it, as the program knows: a click goes where it aims.
    if (tolva::test::windowGeometry(quint32(m->winId())) != m->geometry())
        return nullptr;
    return m;
}

QWidget *activeModalNamed(const char *name)
{
    QWidget *m = activeModal<QWidget>();
    return m && m->objectName() == QLatin1String(name) ? m : nullptr;
}

QMessageBox *activeBox(const QString &textStart)
{
    auto *m = activeModal<QMessageBox>();
    return m && m->text().startsWith(textStart) ? m : nullptr;
}

// One user's step: taken once `ready` holds, from whatever event loop runs then.
struct Step
{
    QString what;
    std::function<bool()> ready;
    std::function<void()> act;
};

// Takes the steps in order from a timer, so that each one runs inside the event loop of the
// window open at the time (the report window's, the question's), as a user's input arrives.
class Script : public QObject
{
public:
    QList<Step> steps;
    qsizetype at = 0;
    QString stuck;

    void start()
    {
        m_deadline = QDeadlineTimer(kHung);
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }
    bool finished() const { return at >= steps.size() || !stuck.isEmpty(); }

private:
    void tick()
    {
        if (finished()) {
            // A hung run: every modal window closed, so the test comes back to report it.
            if (!stuck.isEmpty())
                if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    d->reject();
            return;
        }
        if (m_deadline.hasExpired()) {
            QWidget *modal = QApplication::activeModalWidget();
            QWidget *focus = QApplication::focusWidget();
            stuck = QStringLiteral("no way on at step %1 (%2); the active modal window: %3, the focus: %4")
                        .arg(at + 1)
                        .arg(steps.at(at).what,
                            modal ? QString::fromLatin1(modal->metaObject()->className()) + QLatin1Char(' ')
                                    + modal->objectName()
                                  : QStringLiteral("none"),
                            focus ? focus->objectName() : QStringLiteral("none"));
            return;
        }
        if (!steps.at(at).ready())
            return;
        const std::function<void()> act = steps.at(at).act;
        ++at;
        m_deadline = QDeadlineTimer(kHung);
        if (act)
            act();
    }
    QTimer m_timer;
    QDeadlineTimer m_deadline;
};

enum class Kind { Sheet10, Sheet12, Postcard, Fax, List };
enum class Close { WindowManager, Esc, WindowManagerWithOwner };
enum class Call { None, Before, During };

QString pdfFolder()
{
    return QDir::homePath();
}

QStringList pdfs()
{
    return QDir(pdfFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

} // namespace

class TestPrintClose : public QObject
{
    Q_OBJECT

    // The report window's print run: its 印刷 tool, the print dialog's 印刷 on the PDF file it
    // proposes, the file written; then the window closed as the row asks.
    static void printAndClose(QList<Step> &s, Close close, QPointer<QWidget> owner)
    {
        // Once the report window stands still on the screen: the program may move it in its first
        // moment to leave a call's number in sight, before the user can aim at it.
        struct Still
        {
            QRect at;
            QElapsedTimer since;
        };
        auto still = std::make_shared<Still>();
        s << Step {"the report window's print tool",
            [still] {
                auto *w = activeModal<report::ReportWindow>();
                if (!w || !w->windowHandle() || !w->windowHandle()->isExposed())
                    return false;
                const QRect at = tolva::test::frameOnScreen(quint32(w->winId()));
                if (at != still->at || !still->since.isValid()) {
                    still->at = at;
                    still->since.start();
                }
                return still->since.hasExpired(300);
            },
            [] {
                auto *w = activeModal<report::ReportWindow>();
                QAction *print = w->findChild<QAction *>(QStringLiteral("tool_Print"));
                QVERIFY(print);
                QWidget *button
                    = w->findChild<QToolBar *>(QStringLiteral("ReportToolBar"))->widgetForAction(print);
                QVERIFY(tolva::test::clickOnScreen(centreOf(button)));
            }};
        s << Step {"the print dialog's print button", [] { return activeModal<QPrintDialog>() != nullptr; },
            [close, owner] {
                auto *d = activeModal<QPrintDialog>();
                QCOMPARE(d->printer()->outputFormat(), QPrinter::PdfFormat);
                // The windows under the dialog asked to close first: a close of a window under a
                // modal one is not carried out.
                if (close == Close::WindowManagerWithOwner) {
                    QVERIFY(tolva::test::closeOnScreen(quint32(d->parentWidget()->window()->winId())));
                    if (owner)
                        QVERIFY(tolva::test::closeOnScreen(quint32(owner->winId())));
                }
                auto *buttons = d->findChild<QDialogButtonBox *>();
                QVERIFY(buttons && buttons->button(QDialogButtonBox::Ok));
                QVERIFY(tolva::test::clickOnScreen(centreOf(buttons->button(QDialogButtonBox::Ok))));
            }};
        s << Step {"the PDF file written, the report window closed",
            [] { return activeModal<report::ReportWindow>() && !pdfs().isEmpty(); },
            [close, owner] {
                // The next run writes the same file again: no overwrite question.
                for (const QString &f : pdfs())
                    QFile::remove(QDir(pdfFolder()).filePath(f));
                auto *w = activeModal<report::ReportWindow>();
                if (close == Close::Esc) {
                    // The user reads the preview first: a modal window takes no Esc in its first
                    // half second.
                    QTest::qWait(KeyGate::kBoxSettleMs + 200);
                    QVERIFY(tolva::test::keyOnScreen(0xff1b));
                    return;
                }
                QVERIFY(tolva::test::closeOnScreen(quint32(w->winId())));
                // The output window's own close right behind it: it comes while the record
                // question opens.
                if (close == Close::WindowManagerWithOwner && owner)
                    QVERIFY(tolva::test::closeOnScreen(quint32(owner->winId())));
            }};
    }

    static void answer(
        QList<Step> &s, const QString &question, QMessageBox::StandardButton button, const QString &then = {})
    {
        s << Step {QStringLiteral("the answer to \"%1\"").arg(question),
            [question] { return activeBox(question); },
            [question, button] {
                QAbstractButton *b = activeBox(question)->button(button);
                QVERIFY(b);
                QVERIFY(tolva::test::clickOnScreen(centreOf(b)));
            }};
        if (!then.isEmpty())
            answer(s, then, QMessageBox::Ok);
    }

    // Types digits into a box through the keyboard, as a user replaces its value.
    static void typeInto(QList<Step> &s, const char *owner, const char *box, const QString &digits)
    {
        s << Step {QStringLiteral("%1 takes the keyboard").arg(QLatin1String(box)),
            [owner] { return activeModalNamed(owner) != nullptr; },
            [owner, box] {
                auto *e = activeModalNamed(owner)->findChild<QLineEdit *>(QString::fromLatin1(box));
                QVERIFY(e);
                QVERIFY(tolva::test::clickOnScreen(centreOf(e)));
            }};
        s << Step {QStringLiteral("%1 typed into").arg(QLatin1String(box)),
            [owner, box] {
                QWidget *w = activeModalNamed(owner);
                return w && QApplication::focusWidget()
                    && QApplication::focusWidget()->objectName() == QLatin1String(box);
            },
            [digits] {
                auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                e->selectAll();
                for (QChar c : digits)
                    QVERIFY(tolva::test::keyOnScreen(c.unicode()));
            }};
        s << Step {QStringLiteral("%1 holds %2").arg(QLatin1String(box), digits),
            [owner, box, digits] {
                QWidget *w = activeModalNamed(owner);
                auto *e = w ? w->findChild<QLineEdit *>(QString::fromLatin1(box)) : nullptr;
                return e && e->text() == digits;
            },
            {}};
    }

    static void clickIn(QList<Step> &s, const char *owner, const char *control)
    {
        s << Step {QStringLiteral("%1 clicked").arg(QLatin1String(control)),
            [owner] { return activeModalNamed(owner) != nullptr; },
            [owner, control] {
                auto *b = activeModalNamed(owner)->findChild<QAbstractButton *>(QString::fromLatin1(control));
                QVERIFY(b);
                // An option takes a click on its mark or its text only.
                const QPoint at = qobject_cast<QRadioButton *>(b) ? b->mapToGlobal(QPoint(8, b->height() / 2))
                                                                  : centreOf(b);
                QVERIFY(tolva::test::clickOnScreen(at));
            }};
    }

    // The full customer window waiting for calls, with a customer every print takes.
    static std::unique_ptr<F01_CUST_MAIN> waiting(WindowFixture &fx)
    {
        F01_CUST_MAIN::setRingScoutPath(QStringLiteral("/nonexistent/libringscout.so"));
        addCustomer(42,
            {{"CustType", 0}, {"CustClass", 0}, {"CompName_Kanji", QStringLiteral("山田太郎")},
                {"tel1_SR", "0312345678"}, {"ZipCD", "100-0001"}, {"Todo", QStringLiteral("東京都")},
                {"addr1", QStringLiteral("千代田区")}, {"fax", "03-5555-0042"}});
        std::unique_ptr<F01_CUST_MAIN> w = fx.full();
        w->move(0, 0);
        if (!activate(w.get(), kHung))
            qWarning("customer window not active");
        child<QPushButton>(w.get(), "cmd_CTI")->hide();
        child<QPushButton>(w.get(), "cmd_CTI_STOP")->show();
        return w;
    }
    static void ring(F01_CUST_MAIN *w)
    {
        FakeNumber number(::ringscout::ntValidNumber, QStringLiteral("0312345678"));
        w->ringa_OnPhoneDetect(&number);
    }
    // The call's pop-up on the screen.
    static F93_CTI_Window *popupShown()
    {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<F93_CTI_Window *>(t);
                p && p->isVisible() && p->windowHandle() && p->windowHandle()->isExposed())
                return p;
        return nullptr;
    }
    static bool popupOpen()
    {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (qobject_cast<F93_CTI_Window *>(t) && t->isVisible())
                return true;
        return false;
    }
    // A call while a modal window of the run is open: its pop-up shown with it, and the window
    // manager's close of the pop-up, which waits while the modal window blocks it.
    static void callDuring(
        QList<Step> &s, F01_CUST_MAIN *customer, const QString &what, const std::function<bool()> &open)
    {
        s << Step {QStringLiteral("a call while %1 is open").arg(what), open, [customer] { ring(customer); }};
        s << Step {"the call's pop-up asked to close", [] { return popupShown() != nullptr; },
            [] { QVERIFY(tolva::test::closeOnScreen(quint32(popupShown()->winId()))); }};
        // The user's next click comes once the call has settled under the modal window: a click
        // on a pop-up that has just appeared is taken by its guard, and a loaded machine may show
        // the pop-up in front for a moment.
        s << Step {"the call's pop-up settled", [] {
                      QWidget *top = QApplication::activeModalWidget();
                      const QList<quint32> order = tolva::test::managedWindowsBottomToTop();
                      for (QWidget *t : QApplication::topLevelWidgets()) {
                          auto *p = qobject_cast<F93_CTI_Window *>(t);
                          if (!p || !p->isVisible())
                              continue;
                          if (p->clicksGuarded() || !top
                              || order.indexOf(quint32(top->winId())) < order.indexOf(quint32(p->winId())))
                              return false;
                      }
                      return true;
                  },
            {}};
    }

private slots:
    void initTestCase()
    {
        if (!tolva::test::underRealXServer())
            QSKIP("No X server could be started here (xvfb-run missing or failing): the print runs "
                  "are not driven.");
        if (!tolva::test::underWindowManager())
            QSKIP("openbox could not be started on the X server: the window manager's close is not "
                  "driven.");
        QApplication::setQuitOnLastWindowClosed(false);
        // The print dialog proposes its PDF file in the home folder (no documents folder there).
        const QString home = tolva::test::isolatedRoot() + QStringLiteral("/home");
        QDir().mkpath(home);
        qputenv("HOME", home.toLocal8Bit());
        labels::registerWindows();
        fax::registerWindows();
    }

    void printTwiceAndClose_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Close>("close");
        QTest::addColumn<Call>("call");
        const std::pair<Kind, const char *> kinds[]
            = {{Kind::Sheet10, "10-up labels"}, {Kind::Sheet12, "12-up labels"},
                {Kind::Postcard, "postcards"}, {Kind::Fax, "FAX covers"}, {Kind::List, "customer list"}};
        const std::pair<Close, const char *> closes[]
            = {{Close::WindowManager, "closed by the window manager"}, {Close::Esc, "closed by Esc"},
                {Close::WindowManagerWithOwner, "closed with its owner"}};
        for (const auto &[kind, kindName] : kinds)
            for (const auto &[close, closeName] : closes)
                for (const Call call : {Call::None, Call::Before, Call::During})
                    // The list has no question and no own window to close; its pop-up, free once
                    // the report window is gone, would stand over the workbench's buttons.
                    if (kind != Kind::List
                        || (close != Close::WindowManagerWithOwner && call != Call::During))
                        QTest::addRow("%s, %s%s", kindName, closeName,
                            call == Call::Before       ? ", after a call"
                                : call == Call::During ? ", calls meanwhile"
                                                       : "")
                            << kind << close << call;
    }
    void printTwiceAndClose()
    {
        QFETCH(Kind, kind);
        QFETCH(Close, close);
        QFETCH(Call, call);
        WindowFixture fx;
        ShellOpener opener;
        Services::setMessages(nullptr); // the program's own boxes, on the screen
        const auto restore = qScopeGuard([] { Services::setMessages(nullptr); });
        for (const QString &f : pdfs())
            QFile::remove(QDir(pdfFolder()).filePath(f));
        tolva::test::setSender();
        db().exec(BoundSql(QStringLiteral("INSERT INTO M_FAX_SEND_EDIT (FAX_R_No, FAXTitle, FAXHonbun1, "
                                          "FAXHonbun2, LastUpdate) VALUES (2, '御案内', '拝啓', '敬具', "
                                          "'2026/03/01 10:00:00')")));
        db().exec(BoundSql(QStringLiteral("INSERT INTO M_FAXSet (FAX_No, FAX_R_No) VALUES (1, 2)")));
        for (int i = 1; i <= 3; ++i)
            addCustomer(i,
                {{"CustType", 0}, {"CustClass", 0}, {"CompName_Kanji", QStringLiteral("テスト商事%1").arg(i)},
                    {"ZipCD", "100-0001"}, {"Todo", QStringLiteral("東京都")},
                    {"addr1", QStringLiteral("千代田区")}, {"addr2", "1-1"},
                    {"fax", "03-5555-000" + QString::number(i)}});
        // Wait mode: a call's pop-up shown and closed, the customer window closed while it waits;
        // or waiting on through the runs, with calls while their windows are open.
        std::unique_ptr<F01_CUST_MAIN> customer;
        if (call != Call::None) {
            customer = waiting(fx);
            if (call == Call::Before) {
                ring(customer.get());
                QTRY_VERIFY_WITH_TIMEOUT(popupShown(), kHung);
                QVERIFY(tolva::test::closeOnScreen(quint32(popupShown()->winId())));
                QTRY_VERIFY_WITH_TIMEOUT(!popupOpen(), kHung);
                customer.reset();
                QApplication::processEvents();
            }
        }

        search::F13_CUST_SR_INFO w;
        SearchConditions c;
        c.ticked[CondAddress] = true;
        w.m_STR_SR_SQL
            = SearchSql::select(SearchSql::tail(c, SearchTarget::Workbench), SearchTarget::Workbench);
        w.SR_List_View(w.m_STR_SR_SQL);
        for (int r = 0; r < w.model()->rowCount(); ++r)
            w.model()->setData(w.model()->index(r, 0), Qt::Checked, Qt::CheckStateRole);
        w.move(0, 0);
        QVERIFY(activate(&w, kHung));

        Script script;
        QList<Step> &s = script.steps;
        const bool labels = kind == Kind::Sheet10 || kind == Kind::Sheet12 || kind == Kind::Postcard;
        const char *window = labels ? "F70_HC_DM" : kind == Kind::Fax ? "F80_HC_FAX" : "";
        QPointer<QWidget> output;
        const QString question = labels ? QStringLiteral("ＤＭ印刷情報を記録しますか？")
                                        : QStringLiteral("FAX送信情報を記録しますか？");
        const QString recorded = labels ? QStringLiteral("ＤＭ印刷履歴情報に記録しました。")
                                        : QStringLiteral("FAX送信履歴情報に記録しました。");
        QPushButton *start = kind == Kind::List ? w.cmd_PRINT : labels ? w.cmd_DM : w.cmd_FAX;
        if (kind == Kind::List) {
            for (int run = 0; run < 2; ++run) {
                s << Step {"the list print",
                    [&w] { return w.isActiveWindow() && !QApplication::activeModalWidget(); },
                    [&w] { QVERIFY(tolva::test::clickOnScreen(centreOf(w.cmd_PRINT))); }};
                printAndClose(s, close, nullptr);
            }
            s << Step {"the workbench active again",
                [&w] { return w.isActiveWindow() && !QApplication::activeModalWidget(); }, {}};
        } else {
            s << Step {"the output window opened", [&w] { return w.isActiveWindow(); },
                [start] { QVERIFY(tolva::test::clickOnScreen(centreOf(start))); }};
            s << Step {"the title typed", [window] { return activeModalNamed(window) != nullptr; },
                [window, &output] {
                    output = activeModalNamed(window);
                    output->findChild<QLineEdit *>(QStringLiteral("Txt_Title"))
                        ->setText(QStringLiteral("案内"));
                }};
            if (labels) {
                const char *option = kind == Kind::Sheet10 ? "Opt_PRT_0"
                    : kind == Kind::Sheet12                ? "Opt_PRT_1"
                                                           : "Opt_PRT_2";
                clickIn(s, window, option);
                s << Step {"the paper chosen",
                    [window, option] {
                        QWidget *o = activeModalNamed(window);
                        auto *r = o ? o->findChild<QRadioButton *>(QString::fromLatin1(option)) : nullptr;
                        return r && r->isChecked();
                    },
                    {}};
            }
            const char *print = labels ? "cmd_DM_PRT" : "cmd_FAX_PRT";
            clickIn(s, window, print);
            // The first run as the user tells: closed, not recorded.
            if (call == Call::During)
                callDuring(s, customer.get(), QStringLiteral("the report window"),
                    [] { return activeModal<report::ReportWindow>() != nullptr; });
            printAndClose(s, close == Close::WindowManagerWithOwner ? Close::WindowManager : close, output);
            if (call == Call::During)
                callDuring(s, customer.get(), QStringLiteral("the record question"),
                    [question] { return activeBox(question) != nullptr; });
            answer(s, question, QMessageBox::No);
            // Positions typed, the second run, recorded; or the window closed as the question opens.
            if (kind == Kind::Postcard) {
                typeInto(s, window, "txt_POST_left", QStringLiteral("40"));
                typeInto(s, window, "txt_POST_top", QStringLiteral("90"));
            } else if (labels) {
                typeInto(s, window, "txt_left", QStringLiteral("37"));
                typeInto(s, window, "txt_top", QStringLiteral("42"));
            }
            clickIn(s, window, print);
            printAndClose(s, close, output);
            answer(s, question, QMessageBox::Yes, recorded);
            // Closed by its 閉じる after an Esc, else by the window manager; one closed as the
            // question opened is gone already (or kept, where its close came after the box showed).
            s << Step {"the output window closed",
                [window, &output] { return output.isNull() || activeModalNamed(window) != nullptr; },
                [window, close] {
                    QWidget *o = activeModalNamed(window);
                    if (!o)
                        return;
                    if (close == Close::Esc)
                        QVERIFY(
                            tolva::test::clickOnScreen(centreOf(o->findChild<QPushButton *>("Cmd_Close"))));
                    else
                        QVERIFY(tolva::test::closeOnScreen(quint32(o->winId())));
                }};
            s << Step {"the output window gone", [&output] { return output.isNull(); }, {}};
        }
        script.start();
        QTRY_VERIFY_WITH_TIMEOUT(script.finished(), 20 * kHung);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kHung);
        QVERIFY2(script.stuck.isEmpty(), qPrintable(script.stuck));
        // The calls' pop-ups closed once nothing blocks them, the customer window with them.
        while (F93_CTI_Window *p = popupShown()) {
            const QPointer<QWidget> closing(p);
            QVERIFY(tolva::test::closeOnScreen(quint32(p->winId())));
            QTRY_VERIFY_WITH_TIMEOUT(!closing || !closing->isVisible(), kHung);
        }
        customer.reset();
    }
};

TOLVA_XSERVER_OPENBOX_TEST_MAIN(TestPrintClose)

#include "tst_printclose.moc"
