// One postcard preview refresh of the label window (fill + layout + viewer) with 5,000
// recipients against the same with 10, measured in the same run: a preview writes and lays out
// the first page only, so the list's length must barely matter.
// Run: build/bench/bench_label_preview [rounds]
#include "common/AppGlobals.h"
#include "common/ProcessSettings.h"
#include "common/SelCustList.h"
#include "labels/F70_HC_DM.h"
#include "labels/LabelWindows.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRadioButton>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

using namespace tolva;

namespace {

// Ticked serves the rows the label window reads once main passes it to SelCustList::set;
// refreshSeconds refills list to change the number of recipients between runs.
class Ticked : public SelCustList
{
public:
    QList<QStringList> list;
    QList<QStringList> rows() const override { return list; }
};

// Builds one 25-item hit in which only the items set here hold text. The number is zero-padded to
// six digits, so 42 gives "000042".
QStringList hit(int n)
{
    QStringList h(25);
    h[2] = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    h[4] = QStringLiteral("企業");
    h[5] = QStringLiteral("株式会社テスト商事%1").arg(n);
    h[6] = QStringLiteral("営業部");
    h[7] = QStringLiteral("山田");
    h[12] = QStringLiteral("〒100-0001");
    h[13] = QStringLiteral("東京都");
    h[14] = QStringLiteral("千代田区");
    h[15] = QStringLiteral("千代田１－１");
    h[16] = QStringLiteral("テストビル３階");
    return h;
}

// Returns the mean seconds of one preview refresh over the given rounds, each call with a fresh
// window. One untimed refresh comes first, so the timed rounds do not pay warm-up costs. For
// example, 20 rounds taking 0.4 s give 0.02 s.
double refreshSeconds(Ticked &ticked, int recipients, int rounds)
{
    ticked.list.clear();
    for (int i = 1; i <= recipients; ++i)
        ticked.list << hit(i);
    std::unique_ptr<F70_HC_DM> w(
        qobject_cast<F70_HC_DM *>(WindowRegistry::create(QStringLiteral("F70_HC_DM"), nullptr)));
    // Both list lengths are previewed with the same option ticked, so only the number of
    // recipients differs.
    w->findChild<QRadioButton *>(QStringLiteral("Opt_PRT_2"))->click();
    w->cmd_pre_view_Click(); // warm
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < rounds; ++r)
        w->cmd_pre_view_Click();
    const double s = t.nsecsElapsed() / 1e9 / rounds;
    w->reject();
    return s;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    applyProcessSettings(); // as the program does at start
    QApplication app(argc, argv);
    // Rounds is at least 1, so refreshSeconds never divides by zero; a non-numeric argument makes
    // atoi return 0, which becomes 1.
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 20;
    test::ScopedServices services;
    test::FixtureDb fx;
    globals().loginChagCD = QStringLiteral("1");
    Ticked ticked;
    // Set before any window is made, and cleared at the end while ticked is still alive.
    SelCustList::set(&ticked);
    labels::registerWindows();

    const double small = refreshSeconds(ticked, 10, rounds);
    const double large = refreshSeconds(ticked, 5000, rounds);
    // Any box recorded during either run ends the bench with an error instead of printing timings.
    if (!services.messages.shown.isEmpty()) {
        std::fprintf(stderr, "a box was shown: %s\n", qPrintable(services.messages.shown.first().text));
        return 1;
    }
    struct rusage ru
    { };
    getrusage(RUSAGE_SELF, &ru);
    std::printf("postcard preview refresh, %d rounds\n", rounds);
    std::printf("10 recipients:    %8.2f ms\n", small * 1000);
    std::printf("5,000 recipients: %8.2f ms\n", large * 1000);
    std::printf("peak memory:      %8.1f MB (ru_maxrss)\n", ru.ru_maxrss / 1024.0);
    // The goal lets 5,000 recipients take at most 1.2 times as long as 10: for example, 12 ms
    // against 10 ms gives 1.200 and passes.
    std::printf("RESULT bench_label_preview_ratio %.3f goal <= 1.2\n", large / small);
    SelCustList::set(nullptr);
    return 0;
}
