// What a call costs as the calls pile up, on X under openbox: from the call's arrival (the
// customer window's own handler) until its pop-up stands placed and stacked with a modal window
// open (shown, at the place the program chose, over the older calls and under the dialog), with
// 1, 5 and 20 calls showing; beside the same kind of window shown, moved and raised with the
// older ones by bare Qt calls, in alternate rounds of the same run.
//
//   bench_callplacement [rounds]        (TOLVA_XSERVER_SCREEN: the screen, 1366x768 by default)
#include "callerid/RingScout.h"
#include "common/AppGlobals.h"
#include "common/ProcessSettings.h"
#include "customer/F01_CUST_MAIN.h"
#include "customer/F93_CTI_Window.h"
#include "customer/tests/FakeNumber.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/XServerTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using tolva::customer::F01_CUST_MAIN;
using tolva::customer::F93_CTI_Window;

namespace {

constexpr int kSettleMs = 150; // a place that holds this long stands
constexpr int kGiveUpMs = 10000;

quint32 xOf(const QWidget *w)
{
    return w->windowHandle() ? quint32(w->windowHandle()->winId()) : 0;
}

// The window stands where the program put it, shown, over the older ones and under the dialog,
// as the X server and the window manager tell.
bool standsPlaced(const QWidget *w, const QList<QWidget *> &older, const QWidget *dialog)
{
    const quint32 x = xOf(w);
    if (!x || !w->windowHandle()->isExposed() || !tolva::test::windowViewable(x)
        || tolva::test::windowGeometry(x) != w->geometry())
        return false;
    const QList<quint32> order = tolva::test::managedWindowsBottomToTop();
    const qsizetype at = order.indexOf(x);
    if (at < 0 || order.indexOf(xOf(dialog)) < at)
        return false;
    return std::all_of(
        older.begin(), older.end(), [&](const QWidget *o) { return order.indexOf(xOf(o)) < at; });
}

// Milliseconds from `start` until `placed` holds and goes on holding for kSettleMs (a window
// moved or restacked once more stands only then); -1 when it never does.
double timeUntilPlaced(const QElapsedTimer &start, const std::function<bool()> &placed)
{
    qint64 since = -1;
    while (start.elapsed() < kGiveUpMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const qint64 now = start.nsecsElapsed();
        if (!placed())
            since = -1;
        else if (since < 0)
            since = now;
        else if ((now - since) / 1000000 >= kSettleMs)
            return since / 1e6;
        QThread::usleep(300);
    }
    return -1;
}

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (!t.hasExpired(ms)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(300);
    }
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

QList<QWidget *> popups()
{
    QList<F93_CTI_Window *> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<F93_CTI_Window *>(w); p && p->isVisible())
            open << p;
    std::sort(open.begin(), open.end(),
        [](const F93_CTI_Window *a, const F93_CTI_Window *b) { return a->callOrder() < b->callOrder(); });
    return QList<QWidget *>(open.begin(), open.end());
}

// A plain window of a pop-up's size and look, shown without the keyboard.
QWidget *bareWindow()
{
    auto *w = new QWidget(nullptr, Qt::Window);
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->setWindowTitle(QStringLiteral("着信(0312345678)  -bare-"));
    auto *grid = new QGridLayout(w);
    grid->addWidget(new QLabel(QStringLiteral("0312345678")), 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("山田商事")), 1, 0, 1, 2);
    grid->addWidget(new QPushButton(QStringLiteral("顧客情報を表示する")), 2, 0);
    grid->addWidget(new QPushButton(QStringLiteral("閉じる")), 2, 1);
    w->setFixedSize(F93_CTI_Window::popupSize());
    return w;
}

bool bringBack(QDialog *dialog)
{
    if (QApplication::activeWindow() == dialog)
        return true;
    dialog->activateWindow();
    QElapsedTimer t;
    t.start();
    while (QApplication::activeWindow() != dialog && !t.hasExpired(kGiveUpMs))
        settle(5);
    return QApplication::activeWindow() == dialog;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("TOLVA_XSERVER_SCREEN"))
        qputenv("TOLVA_XSERVER_SCREEN", "1366x768"); // the user's screen
    if (const std::optional<int> rc
        = tolva::test::runUnderXServer(argc, argv, tolva::test::WindowManager::Openbox))
        return *rc;
    tolva::test::isolateEnvironment();
    tolva::applyProcessSettings(); // as the program does at start
    QApplication app(argc, argv);
    tolva::applyApplicationSettings();
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tolva::installUiFont();
    if (!tolva::test::underWindowManager()) {
        std::fprintf(stderr, "no X server with openbox: nothing measured\n");
        return 1;
    }
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 50;

    tolva::test::ScopedServices services;
    tolva::test::FixtureDb fixture;
    tolva::test::FixtureDb::addCustomer(
        {{"CompName_Kanji", QStringLiteral("山田商事")}, {"tel1", "03-1234-5678"}});
    tolva::globals().loginChagCD = QStringLiteral("1");
    tolva::globals().custSubWinFlg = 0;

    F01_CUST_MAIN::setRingScoutPath(QStringLiteral("/nonexistent/libringscout.so"));
    F01_CUST_MAIN window;
    window.move(0, 0);
    window.show();
    // A dialog with its buttons and ticks in the middle of the screen, as the search dialog.
    QDialog dialog(&window);
    dialog.setWindowTitle(QStringLiteral("検索条件"));
    auto *grid = new QGridLayout(&dialog);
    for (int i = 0; i < 8; ++i) {
        grid->addWidget(new QCheckBox(QStringLiteral("条件 %1").arg(i + 1)), i, 0);
        grid->addWidget(new QLabel(QStringLiteral("…")), i, 1);
    }
    grid->addWidget(new QPushButton(QStringLiteral("検索実行")), 8, 0);
    grid->addWidget(new QPushButton(QStringLiteral("閉じる")), 8, 1);
    dialog.resize(520, 380);
    const QRect area = dialog.screen()->availableGeometry();
    dialog.move(area.center() - QPoint(260, 190));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    if (!bringBack(&dialog)) {
        std::fprintf(stderr, "the dialog never got the keyboard\n");
        return 1;
    }
    settle(300);

    tolva::customer::test::FakeNumber number(::ringscout::ntValidNumber, QStringLiteral("0312345678"));
    const auto ring = [&]() -> double {
        const QList<QWidget *> older = popups();
        QElapsedTimer start;
        start.start();
        window.ringa_OnPhoneDetect(&number);
        QWidget *p = nullptr;
        for (QWidget *w : popups())
            if (!older.contains(w))
                p = w;
        if (!p)
            return -1;
        return timeUntilPlaced(start, [&] { return standsPlaced(p, older, &dialog); });
    };
    QList<QWidget *> bare;
    const auto showBare = [&](const QPoint &at) -> double {
        const QList<QWidget *> older = bare;
        QElapsedTimer start;
        start.start();
        QWidget *b = bareWindow();
        b->move(at);
        b->show();
        for (QWidget *o : older)
            o->raise();
        b->raise();
        dialog.raise();
        bare << b;
        return timeUntilPlaced(start, [&] { return standsPlaced(b, older, &dialog); });
    };

    std::printf("calls showing, a modal dialog open; %d rounds each, ours and bare alternately\n", rounds);
    std::printf(
        "%6s %12s %12s %12s %12s\n", "calls", "ours med ms", "ours p99 ms", "bare med ms", "bare p99 ms");
    struct Figures
    {
        double median = 0, p99 = 0;
    };
    Figures ours[3];
    const int counts[3] = {1, 5, 20};
    for (int c = 0; c < 3; ++c) {
        const int n = counts[c];
        // n - 1 calls showing before each measured one, and as many bare windows.
        while (popups().size() < n - 1)
            if (ring() < 0) {
                std::fprintf(stderr, "a call's pop-up never stood placed\n");
                return 1;
            }
        while (bare.size() < n - 1)
            if (showBare(popups().isEmpty() ? area.topLeft() : popups().last()->pos()) < 0)
                return 1;
        std::vector<double> mine, theirs;
        for (int r = 0; r < rounds; ++r) {
            if (!bringBack(&dialog))
                return 1;
            const double t = ring();
            if (t < 0) {
                std::fprintf(stderr, "a call's pop-up never stood placed\n");
                return 1;
            }
            mine.push_back(t);
            QPointer<QWidget> newest = popups().last();
            const QPoint at = newest->pos();
            newest->close();
            settle(50);
            if (!bringBack(&dialog))
                return 1;
            const double b = showBare(at);
            if (b < 0) {
                std::fprintf(stderr, "a bare window never stood placed\n");
                return 1;
            }
            theirs.push_back(b);
            delete bare.takeLast();
            settle(50);
        }
        ours[c] = {percentile(mine, 0.5), percentile(mine, 0.99)};
        std::printf("%6d %12.1f %12.1f %12.1f %12.1f\n", n, ours[c].median, ours[c].p99,
            percentile(theirs, 0.5), percentile(theirs, 0.99));
    }
    std::printf("RESULT callplacement_p99_20_calls_ms %.1f goal <= 100\n", ours[2].p99);
    std::printf("RESULT callplacement_20_over_5_calls %.2f goal <= 4\n",
        ours[1].median > 0 ? ours[2].median / ours[1].median : 0.0);
    qDeleteAll(bare);
    for (QWidget *p : popups())
        delete p;
    return 0;
}
