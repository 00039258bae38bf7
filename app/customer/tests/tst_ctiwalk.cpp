// A seeded random walk through what a user and the telephone do to the customer window in wait
// mode on a real X server under openbox: dialogs and boxes opened and answered, dragged by their
// title bars, calls at any moment (as a dialog opens or closes, while the user drags), keys typed
// through the X server, the on-top tick, pop-ups closed with a click. After every step the rules
// of CallRules.h must hold once the screen has settled. Each step and each broken rule is logged
// with its seed and step; a seed replays the same walk:
//   TOLVA_WALK_SEEDS=7,8 TOLVA_WALK_STEPS=100 TOLVA_XSERVER_SCREEN=1366x768 customer_ctiwalk
// (scripts/cti-walk.sh runs many seeds on both screen sizes and sums up).
#include "CallRules.h"
#include "FakeNumber.h"
#include "WindowFixture.h"
#include "callerid/sim/SimulatedAdapter.h"
#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "customer/F01_CUST_SR.h"
#include "customer/F93_CTI_Window.h"
#include "testsupport/XServerTest.h"
#include "ui/Look.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <random>

using namespace tolva;
using namespace tolva::customer;
using namespace tolva::customer::test;
using tolva::ringscout::sim::SimulatedAdapter;

namespace {

constexpr int kHung = 30000; // ms: only a hung step waits this long
constexpr quint32 kEsc = 0xff1b;
constexpr quint32 kEnter = 0xff0d;
constexpr quint32 kSpace = 0x20;

QString libraryPath()
{
    return qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/bin/libringscout.so");
}

void setPortSetting(const QString &key, const QString &value)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVA_VINTRA2"),
        QStringLiteral("TOLVA_VINTRA2"));
    s.setValue(QStringLiteral("RINGSCOUT/") + key, value);
    s.sync();
}

// COM1 leads to the adapter, the other ports nowhere.
void mapAdapter(const QString &dir, const SimulatedAdapter &adapter)
{
    for (int i = 2; i <= 9; ++i) {
        setPortSetting(QStringLiteral("COM%1").arg(i), dir + QStringLiteral("/ttyNONE%1").arg(i));
        setPortSetting(QStringLiteral("COM%1_LINES").arg(i), QString());
    }
    setPortSetting(QStringLiteral("COM1"), adapter.devicePath());
    setPortSetting(QStringLiteral("COM1_LINES"), adapter.sideChannelPath());
}

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QList<F93_CTI_Window *> openPopups()
{
    QList<F93_CTI_Window *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<F93_CTI_Window *>(w); p && p->isVisible())
            out << p;
    return out;
}

QList<QPointer<QWidget>> openModals()
{
    QList<QPointer<QWidget>> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal())
            out << w;
    return out;
}

// Calls `act` in the turn after the next modal window is shown, or once the next one that closes
// has closed, then deletes itself.
class NextModal : public QObject
{
public:
    NextModal(QObject *parent, QEvent::Type when, std::function<void()> act)
        : QObject(parent), m_when(when), m_act(std::move(act))
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (event->type() == m_when && m_act && w && w->isWindow() && w->isModal()) {
            QTimer::singleShot(0, parent(), std::exchange(m_act, nullptr));
            deleteLater();
        }
        return false;
    }

private:
    QEvent::Type m_when;
    std::function<void()> m_act;
};

// One walk: its seed, its steps and what broke.
class Walk : public QObject
{
public:
    Walk(quint32 seed, int steps, WindowFixture &fx, QWidget *menu, CallRules &rules)
        : m_seed(seed), m_steps(steps), m_rng(seed), m_fx(fx), m_menu(menu), m_rules(rules)
    { }
    ~Walk() override { tidyUp(); }

    void start() { arm(0); }
    bool done() const { return m_done; }
    const QStringList &violations() const { return m_violations; }
    const std::map<QString, int> &byRule() const { return m_byRule; }
    QString lastAction() const { return m_action; }

private:
    // The modal windows open as a step began: a step that comes while that step still runs waits,
    // unless that step is held in a dialog or box it opened (the step then goes on inside it).
    using Frame = QList<QPointer<QWidget>>;

    void arm(int ms)
    {
        QTimer::singleShot(ms, this, [this] { step(); });
    }

    bool mayRun() const
    {
        if (m_frames.isEmpty())
            return true;
        const Frame &top = m_frames.last();
        const Frame now = openModals();
        return std::any_of(
            now.begin(), now.end(), [&](const QPointer<QWidget> &m) { return !top.contains(m); });
    }

    void step()
    {
        if (m_done)
            return;
        if (m_finishing) {
            finishStep();
            return;
        }
        if (!mayRun()) {
            arm(50);
            return;
        }
        m_frames.push_back(openModals());
        arm(50); // the next step, which waits for this one
        checkRules();
        if (m_step >= m_steps) {
            m_finishing = true;
        } else {
            ++m_step;
            act();
        }
        m_frames.pop_back();
    }

    void checkRules()
    {
        const QStringList broken = m_rules.check();
        if (qEnvironmentVariableIsSet("TOLVA_WALK_VERBOSE"))
            qInfo().noquote() << "walk screen:" << m_rules.screen();
        if (broken.isEmpty())
            return;
        const QString screen = m_rules.screen();
        QSet<QString> rules;
        for (const QString &v : broken) {
            const QString line
                = QStringLiteral("seed %1 step %2 (%3): %4").arg(m_seed).arg(m_step).arg(m_action, v);
            qInfo().noquote() << "walk violation:" << line;
            m_violations << line;
            rules << v.left(2);
        }
        for (const QString &r : std::as_const(rules))
            ++m_byRule[r]; // steps that broke the rule, however many windows did
        qInfo().noquote() << "walk screen:" << screen;
    }

    int random(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool chance(int in) { return random(in) == 0; }

    void log(const QString &action)
    {
        m_action = action;
        qInfo().noquote()
            << QStringLiteral("walk seed %1 step %2/%3: %4").arg(m_seed).arg(m_step).arg(m_steps).arg(action);
    }

    enum class Action { Search, Delete, LineError, Exit, SearchBox, Drag, Ring, Keys, Tick, ClosePopup };

    void act()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal && (!m_cust || !m_cust->isVisible())) {
            recreate(); // closed by a key: this step opens it again
            return;
        }
        std::vector<std::pair<Action, int>> weights;
        if (!modal) {
            weights = {{Action::Search, 2}, {Action::Delete, 1}, {Action::LineError, 1}, {Action::Exit, 1},
                {Action::Ring, 3}, {Action::Keys, 2}, {Action::Tick, 1}};
        } else {
            weights = {{Action::Drag, 4}, {Action::Ring, 3}, {Action::Keys, 3}};
            if (qobject_cast<F01_CUST_SR *>(modal))
                weights.push_back({Action::SearchBox, 2});
        }
        if (!openPopups().isEmpty())
            weights.push_back({Action::ClosePopup, modal ? 1 : 2});
        int total = 0;
        for (const auto &w : weights)
            total += w.second;
        int r = random(total);
        Action a = weights.front().first;
        for (const auto &w : weights) {
            if (r < w.second) {
                a = w.first;
                break;
            }
            r -= w.second;
        }
        switch (a) {
        case Action::Search:
            open(QStringLiteral("the search dialog"), [this] { click(m_cust.get(), "Cmd_SR"); });
            break;
        case Action::Delete:
            open(QStringLiteral("the delete question"), [this] {
                // The customer shown again (a Yes before deleted it).
                db().exec(BoundSql(QStringLiteral("UPDATE T_CUST_MAIN SET DelDate = NULL")));
                m_cust->m_STR_SR_SQL = allCustomers();
                m_cust->SR_List_View(m_cust->m_STR_SR_SQL);
                if (QApplication::activeModalWidget())
                    return; // a box of the list's own
                click(m_cust.get(), "cmd_cust_Del");
            });
            break;
        case Action::LineError:
            open(QStringLiteral("a line error box"), [this] { m_cust->ringa_OnCommError(8); });
            break;
        case Action::Exit:
            open(QStringLiteral("the exit question"), [this] {
                Services::messages().askYesNo(
                    m_menu, globals().appTitle, globals().appTitle + QStringLiteral("を終了しますか？"));
            });
            break;
        case Action::SearchBox:
            open(QStringLiteral("the box on the search dialog"),
                [modal] { QTest::mouseClick(static_cast<F01_CUST_SR *>(modal)->Cmd_SR, Qt::LeftButton); });
            break;
        case Action::Drag:
            drag(modal);
            break;
        case Action::Ring:
            log(QStringLiteral("a call"));
            ring();
            break;
        case Action::Keys:
            keys(modal);
            break;
        case Action::Tick:
            tick();
            break;
        case Action::ClosePopup:
            closePopup();
            break;
        }
    }

    // A call as the adapter reports one.
    void ring()
    {
        if (!m_cust || !m_cust->isVisible())
            return;
        FakeNumber number(::ringscout::ntValidNumber, QStringLiteral("0312345678"));
        m_cust->ringa_OnPhoneDetect(&number);
    }

    void recreate()
    {
        log(QStringLiteral("the customer window again, waiting for calls"));
        m_cust.reset();
        m_cust = m_fx.full();
        m_cust->move(0, 0);
        if (!activate(m_cust.get(), kHung))
            qInfo("walk seed %u step %d: the customer window did not become active", m_seed, m_step);
        click(m_cust.get(), "cmd_CTI");
        if (!m_cust->isWaiting()) // the walk's own set-up, not a rule
            m_violations
                << QStringLiteral("seed %1 step %2: wait mode did not start").arg(m_seed).arg(m_step);
    }

    // Opens a dialog or box; runs its event loop until it is answered (the walk steps on inside).
    void open(const QString &what, const std::function<void()> &opening)
    {
        const bool callAsItOpens = chance(3);
        log(QStringLiteral("open %1%2")
                .arg(what, callAsItOpens ? QStringLiteral(", a call as it opens") : QString()));
        if (callAsItOpens)
            new NextModal(this, QEvent::Show, [this] { ring(); });
        opening();
    }

    // The user drags the modal window by its title bar, where no pop-up covers it.
    void drag(QWidget *m)
    {
        const QRect f = tolva::test::frameOnScreen(xWindowOf(m));
        const QRect area = m->screen()->availableGeometry();
        const int y = f.top() + std::max(2, (m->geometry().top() - f.top()) / 2);
        QList<QRect> popups;
        for (F93_CTI_Window *p : openPopups())
            popups << tolva::test::frameOnScreen(xWindowOf(p));
        QList<QPoint> grips;
        for (int x = f.left() + 40; x <= f.right() - 90; x += 10)
            if (area.contains(QPoint(x, y))
                && std::none_of(
                    popups.begin(), popups.end(), [&](const QRect &r) { return r.contains(x, y); }))
                grips << QPoint(x, y);
        const QString name = QString::fromLatin1(m->metaObject()->className());
        if (grips.isEmpty()) {
            log(QStringLiteral("no drag: the title bar of %1 at %2 is covered").arg(name, text(f)));
            return;
        }
        const QPoint from = grips.at(random(int(grips.size())));
        QPoint by;
        QString kind;
        switch (random(3)) {
        case 0: {
            const int steps[] = {-20, -10, 10, 20};
            by = QPoint(steps[random(4)], steps[random(4)]);
            if (chance(2))
                (chance(2) ? by.rx() : by.ry()) = 0;
            kind = QStringLiteral("a little");
            break;
        }
        case 1:
            by = chance(2) ? QPoint(chance(2) ? 170 : -170, 0) : QPoint(0, chance(2) ? 170 : -170);
            kind = QStringLiteral("far");
            break;
        default:
            by = area.center() - f.center();
            kind = QStringLiteral("to the middle");
            break;
        }
        // The hand stays on the screen: the other way where it would leave it.
        const QRect inside = area.adjusted(2, 2, -2, -2);
        if (!inside.contains(from + QPoint(by.x(), 0)))
            by.rx() = -by.x();
        if (!inside.contains(from + QPoint(0, by.y())))
            by.ry() = -by.y();
        if (!inside.contains(from + by) || by.manhattanLength() < 5) {
            log(QStringLiteral("no drag of %1 at %2 by %3,%4: nowhere to go")
                    .arg(name, text(f))
                    .arg(by.x())
                    .arg(by.y()));
            return;
        }
        const bool callMidway = chance(4);
        log(QStringLiteral("drag %1 at %2 %3 by %4,%5%6")
                .arg(name, text(f), kind)
                .arg(by.x())
                .arg(by.y())
                .arg(callMidway ? QStringLiteral(", a call midway") : QString()));
        QPointer<QWidget> guard(m);
        const QPoint before = tolva::test::windowGeometry(xWindowOf(m)).topLeft();
        const bool dragged = tolva::test::dragOnScreen(xWindowOf(m), from, from + by, [&] {
            if (callMidway) {
                ring();
                QTest::qWait(100 + random(200));
            }
        });
        if (!dragged) {
            qInfo("walk seed %u step %d: the window did not follow the hand", m_seed, m_step);
            return;
        }
        if (guard && guard->isVisible()) {
            m_rules.dragged(guard);
            if (guard && guard->geometry().topLeft() == before)
                qInfo("walk seed %u step %d: the window stayed where it stood", m_seed, m_step);
        }
    }

    // One or two keys with a pause between, the program's events handled meanwhile.
    void keys(QWidget *modal)
    {
        const std::pair<quint32, int> all[]
            = {{kEsc, Qt::Key_Escape}, {kEnter, Qt::Key_Return}, {kSpace, Qt::Key_Space}};
        const char *names[] = {"Esc", "Enter", "Space"};
        const int n = 1 + random(2);
        int chosen[2] = {random(3), random(3)};
        const bool callAsItCloses = modal && chance(3);
        QStringList said;
        for (int i = 0; i < n; ++i)
            said << QString::fromLatin1(names[chosen[i]]);
        log(QStringLiteral("keys %1%2")
                .arg(said.join(QStringLiteral(", ")),
                    callAsItCloses ? QStringLiteral(", a call once a modal window closes") : QString()));
        if (callAsItCloses)
            new NextModal(this, QEvent::Hide, [this] { ring(); });
        for (int i = 0; i < n; ++i) {
            m_rules.keySent(all[chosen[i]].second);
            if (!tolva::test::keyOnScreen(all[chosen[i]].first))
                qInfo("walk seed %u step %d: the key could not be sent", m_seed, m_step);
            QTest::qWait(50 + random(251));
        }
    }

    // The user ticks or unticks 常に前面, with a click where it shows, else as a click would.
    void tick()
    {
        auto *chk = child<QCheckBox>(m_cust.get(), "chk_popup");
        log(QStringLiteral("%1 常に前面")
                .arg(chk->isChecked() ? QStringLiteral("untick") : QStringLiteral("tick")));
        if (chk->isVisible() && tolva::test::shownShare(chk) > 0.97)
            tolva::test::clickOnScreen(chk->mapToGlobal(chk->rect().center()));
        else
            chk->click();
    }

    void closePopup()
    {
        QList<F93_CTI_Window *> shown;
        for (F93_CTI_Window *p : openPopups())
            if (tolva::test::shownShare(p->Cmd_Close) > 0.97)
                shown << p;
        if (shown.isEmpty()) {
            log(QStringLiteral("no click: no pop-up's 閉じる shows"));
            return;
        }
        F93_CTI_Window *p = shown.at(random(int(shown.size())));
        log(QStringLiteral("click 閉じる of pop-up #%1").arg(p->callOrder()));
        tolva::test::clickOnScreen(p->Cmd_Close->mapToGlobal(p->Cmd_Close->rect().center()));
    }

    // The walk's end: the modal windows answered one at a time (each step lets the loop of the
    // one closed end), then the rest closed.
    void finishStep()
    {
        if (QWidget *m = QApplication::activeModalWidget()) {
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
            arm(50);
            return;
        }
        if (!m_frames.isEmpty()) {
            arm(50);
            return;
        }
        tidyUp();
        m_done = true;
    }

    void tidyUp()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<F93_CTI_Window *>(w)
                || (qobject_cast<F01_CUST_MAIN *>(w) && w != m_cust.get()
                    && w->testAttribute(Qt::WA_DeleteOnClose)))
                delete w;
        m_cust.reset();
    }

    const quint32 m_seed;
    const int m_steps;
    std::mt19937 m_rng;
    WindowFixture &m_fx;
    QWidget *m_menu;
    CallRules &m_rules;
    std::unique_ptr<F01_CUST_MAIN> m_cust;
    QList<Frame> m_frames;
    int m_step = 0;
    bool m_finishing = false;
    bool m_done = false;
    QString m_action = QStringLiteral("the start");
    QStringList m_violations;
    std::map<QString, int> m_byRule;
};

QString screenSize()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? QStringLiteral("%1x%2").arg(s->geometry().width()).arg(s->geometry().height()) : QString();
}

} // namespace

class TestCtiWalk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!tolva::test::underRealXServer())
            QSKIP("No X server could be started here (xvfb-run missing or failing): the walk is not run.");
        if (!tolva::test::underWindowManager())
            QSKIP("openbox could not be started on the X server: the walk is not run.");
    }

    void walk_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("steps");
        QList<quint32> seeds {3, 17, 29};
        if (const QString asked = qEnvironmentVariable("TOLVA_WALK_SEEDS"); !asked.isEmpty()) {
            seeds.clear();
            for (const QString &s : asked.split(QLatin1Char(','), Qt::SkipEmptyParts))
                seeds << s.trimmed().toUInt();
        }
        const int steps = qEnvironmentVariableIsSet("TOLVA_WALK_STEPS")
            ? qEnvironmentVariableIntValue("TOLVA_WALK_STEPS")
            : 40;
        for (const quint32 seed : seeds)
            QTest::addRow("seed %u", seed) << seed << steps;
    }
    void walk()
    {
        QFETCH(quint32, seed);
        QFETCH(int, steps);
        WindowFixture fx;
        insertCustomer(42, QStringLiteral("山田太郎"), {{"tel1_SR", "0312345678"}});
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("CTICHECK"), "0");
        Services::setMessages(nullptr); // the program's own boxes, on the screen
        QVERIFY2(QFile::exists(libraryPath()), qPrintable(libraryPath() + QStringLiteral(" not built")));
        QTemporaryDir dir;
        SimulatedAdapter adapter(dir.path());
        QVERIFY(adapter.start());
        mapAdapter(dir.path(), adapter);
        F01_CUST_MAIN::setRingScoutPath(libraryPath());
        const auto restore = qScopeGuard([] {
            F01_CUST_MAIN::setRingScoutPath({});
            Services::setMessages(nullptr);
        });
        QWidget menu; // stands in for the main menu
        menu.setWindowTitle(globals().appTitle);
        menu.resize(720, 560);
        centreOnScreen(&menu);
        QVERIFY(activate(&menu, kHung));

        CallRules rules;
        QElapsedTimer took;
        took.start();
        Walk walk(seed, steps, fx, &menu, rules);
        walk.start();
        QVERIFY2(QTest::qWaitFor([&] { return walk.done(); }, steps * 90000 + 60000),
            qPrintable(QStringLiteral("the walk hung after %1").arg(walk.lastAction())));
        QStringList rules6;
        int total = 0;
        for (const char *r : {"R1", "R2", "R3", "R4", "R5", "R6"}) {
            const auto it = walk.byRule().find(QString::fromLatin1(r));
            const int n = it == walk.byRule().end() ? 0 : it->second;
            total += n;
            rules6 << QStringLiteral("%1=%2").arg(QString::fromLatin1(r)).arg(n);
        }
        qInfo().noquote() << QStringLiteral(
            "walk summary: seed %1 screen %2 steps %3 violations %4 %5 seconds %6")
                                 .arg(seed)
                                 .arg(screenSize())
                                 .arg(steps)
                                 .arg(total)
                                 .arg(rules6.join(QLatin1Char(' ')))
                                 .arg(took.elapsed() / 1000);
        QVERIFY2(walk.violations().isEmpty(),
            qPrintable(walk.violations().join(QStringLiteral("\n"))
                + QStringLiteral("\nreplay: TOLVA_WALK_SEEDS=%1 TOLVA_WALK_STEPS=%2 TOLVA_XSERVER_SCREEN=%3 "
                                 "customer_ctiwalk")
                      .arg(seed)
                      .arg(steps)
                      .arg(screenSize())));
    }
};

TOLVA_XSERVER_OPENBOX_TEST_MAIN(TestCtiWalk)

#include "tst_ctiwalk.moc"
