/*
 * Drives PrintFlow against scripted message boxes and a logging presenter, checking each way a
 * print run, a work-table fill and a close can end. The fixture holds one shown, active window
 * named W with two line edits, so focus and the owner passed to the presenter can be checked. init
 * clears the step log, the shown boxes and the presenter's failure switch before each row. Box
 * titles are compared as the app title or the window name joined with the procedure. The step log
 * records which of fill, layout, present and record ran, and in what order.
 */
#include "common/AppGlobals.h"
#include "common/Counters.h"
#include "common/DbError.h"
#include "common/WorkTables.h"
#include "report/PrintFlow.h"
#include "report/ReportBase.h"
#include "report/ReportPresenter.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QLineEdit>
#include <QWidget>

using namespace tolva;
using namespace tolva::report;

namespace {

// Create and Drop are the names that head work-table error boxes (W(Create), W(Drop)); the empty
// lambda is the drop step.
const WorkTableSteps kSteps {QStringLiteral("Create"), QStringLiteral("Drop"), [] {}};

// Logs what the flow does with the layout; a failing run throws as the production one does.
class LoggingPresenter : public ReportPresenter
{
public:
    QStringList *log = nullptr;
    QWidget *owner = nullptr;
    bool fail = false;
    // Keeps the owner for the check that the flow hands over its own window, and logs the layout's
    // tag, so a run shows as "present run-".
    void present(QWidget *o, ReportBase &report) override
    {
        owner = o;
        *log << QStringLiteral("present ") + report.tag;
        // Fails only after logging, so the failing-layout row still lists present among its steps.
        if (fail)
            throw DbError(QStringLiteral("printer gone"));
    }
    // Nothing here presents pages; only present is logged.
    void presentPages(QWidget *, ReportBase &, PageModel) override { }
};

} // namespace

class TestPrintFlow : public QObject
{
    Q_OBJECT

    test::ScopedServices services;
    LoggingPresenter presenter;
    QWidget window;
    // Both edits belong to window; other takes focus before each run, so the title edit holds
    // focus afterwards only if the flow gave it back.
    QLineEdit *title = new QLineEdit(&window);
    QLineEdit *other = new QLineEdit(&window);
    QStringList log;

private slots:
    void initTestCase()
    {
        // Box titles start with this app title, as in "App: record?".
        globals().appTitle = QStringLiteral("App");
        // The window's name heads error boxes as W(procedure).
        window.setObjectName(QStringLiteral("W"));
        window.show();
        // The window must be active for the focus checks to mean anything.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        presenter.log = &log;
        ReportServices::setPresenter(&presenter);
    }
    // Unsets the presenter before the fixture member it points to is destroyed.
    void cleanupTestCase() { ReportServices::setPresenter(nullptr); }
    void init()
    {
        log.clear();
        services.messages.clear();
        presenter.fail = false;
    }

    // Each way a print run ends: the steps taken, the boxes shown (title: text) and the outcome.
    void print_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how"); // what goes wrong
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("outcome");
        using O = PrintFlow::Outcome;
        // The full run, in order; rows that stop early take a prefix of it.
        const QStringList all {"fill", "layout", "present run-", "record"};
        QTest::newRow("recorded") << "run"
                                  << "" << int(QMessageBox::Yes) << all
                                  << QStringList {"App: record?", "App: recorded"} << int(O::Recorded);
        // Blanks and a tab count as no title: nothing runs, and the box adds a fixed line asking
        // for a title.
        QTest::newRow("blank title")
            << " \t "
            << "" << int(QMessageBox::Yes) << QStringList {}
            << QStringList {"App: no title\r\n送付資料名など後でわかるタイトルを指定してください。"}
            << int(O::NoTitle);
        // fill returning false ends the run without a box of the flow's own.
        QTest::newRow("fill failed") << "run"
                                     << "fill" << int(QMessageBox::Yes) << QStringList {"fill"}
                                     << QStringList {} << int(O::NotFilled);
        // Answering No stops before record, after the pages were presented.
        QTest::newRow("No") << "run"
                            << "" << int(QMessageBox::No) << all.mid(0, 3) << QStringList {"App: record?"}
                            << int(O::NotRecorded);
        // record returning false means no run number, and the box shows the counter's failure text
        // for FAXKnrNo.
        QTest::newRow("no run number")
            << "run"
            << "counter" << int(QMessageBox::Yes) << all
            << QStringList {"App: record?", "App: " + counterFailureText(CounterKind::FAXKnrNo)}
            << int(O::NoRunNumber);
        // Error boxes are compared by title alone: W and the procedure Print, with the text left
        // empty.
        QTest::newRow("record fails") << "run"
                                      << "record" << int(QMessageBox::Yes) << all
                                      << QStringList {"App: record?", "W(Print): "} << int(O::Failed);
        // The print is out: a wait for another PC given up (中止) says the run was not recorded;
        // one that ran out is the lock-wait box.
        QTest::newRow("record given up")
            << "run"
            << "given up" << int(QMessageBox::Yes) << all
            << QStringList {"App: record?",
                   "App: not recorded\r\n記録する場合は、もう一度印刷してから「はい」を選んでください。"}
            << int(O::RecordGivenUp);
        // Same lock error as the given-up row, but with the third DbError argument false it
        // becomes an ordinary failure box.
        QTest::newRow("record timed out") << "run"
                                          << "timed out" << int(QMessageBox::Yes) << all
                                          << QStringList {"App: record?", "W(Print): "} << int(O::Failed);
        // A present that throws skips the question and record and shows the error box instead.
        QTest::newRow("layout fails") << "run"
                                      << "present" << int(QMessageBox::Yes) << all.mid(0, 3)
                                      << QStringList {"W(Print): "} << int(O::Failed);
    }
    void print()
    {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(int, answer);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, boxes);
        QFETCH(int, outcome);
        // Only the present row makes the presenter throw; the other failures come from the lambdas
        // below.
        presenter.fail = how == "present";
        // The answer the scripted box gives to the record question when the flow asks it.
        services.messages.answers.enqueue(QMessageBox::StandardButton(answer));
        title->setText(typed);
        // Focus moves away first, so a focused title after the run can only be the flow's doing.
        other->setFocus();
        const PrintFlow flow(&window, kSteps);
        const PrintFlow::Outcome got = flow.print({.procedure = QStringLiteral("Print"),
            .title = title,
            .noTitle = QStringLiteral("no title"),
            .fill =
                [&] {
                    log << QStringLiteral("fill");
                    return how != "fill";
                },
            .layout =
                [&] {
                    log << QStringLiteral("layout");
                    auto layout = std::make_unique<ReportBase>();
                    layout->tag = QStringLiteral("run-");
                    return layout;
                },
            .question = QStringLiteral("record?"),
            .record =
                [&] {
                    log << QStringLiteral("record");
                    if (how == "record")
                        throw DbError(QStringLiteral("insert refused"));
                    if (how == "given up" || how == "timed out")
                        throw DbError(QStringLiteral("database is locked"), true, how == "given up");
                    return how != "counter";
                },
            .counter = CounterKind::FAXKnrNo,
            .recorded = QStringLiteral("recorded"),
            .notRecorded = QStringLiteral("not recorded")});
        QCOMPARE(int(got), outcome);
        QCOMPARE(log, steps);
        QStringList shown;
        for (const test::ShownBox &b : services.messages.shown)
            shown << b.title + QStringLiteral(": ") + (b.title.startsWith(u'W') ? QString() : b.text);
        QCOMPARE(shown, boxes);
        // More than two steps means present ran, so the owner passed to it must be this window.
        if (steps.size() > 2)
            QCOMPARE(presenter.owner, &window);
        // Only the blank-title outcome hands focus to the title edit.
        QCOMPARE(title->hasFocus(), got == PrintFlow::Outcome::NoTitle);
        // Every outcome, thrown or not, must leave no override cursor behind.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void fill_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("box"); // the box's title, empty for none
        QTest::newRow("filled") << "" << true << "";
        QTest::newRow("template copy fails") << "copy" << false << "W(Create)";
        QTest::newRow("row insert fails") << "insert" << false << "W(Fill)";
    }
    void fill()
    {
        QFETCH(QString, how);
        QFETCH(bool, filled);
        QFETCH(QString, box);
        const PrintFlow flow(&window, kSteps);
        // Set from inside the work, so the check sees the cursor while the work runs.
        bool waited = false;
        QCOMPARE(flow.fill(QStringLiteral("Fill"),
                     [&] {
                         waited = QApplication::overrideCursor()
                             && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                         if (how == "copy")
                             throw WorkTableCreateError(QStringLiteral("no template"));
                         if (how == "insert")
                             throw DbError(QStringLiteral("disk full"));
                     }),
            filled);
        QVERIFY(waited);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(services.messages.shown.isEmpty() ? QString() : services.messages.last().title, box);
    }

    // The drop runs once, also when it fails, and the flow counts as closed while it runs.
    void closeDropsOnce()
    {
        int drops = 0;
        bool closedDuringDrop = false;
        PrintFlow *self = nullptr;
        // The drop reads self, set only after construction, to ask whether the flow counts as
        // closed while the drop runs, and then fails.
        PrintFlow flow(&window, {QStringLiteral("Create"), QStringLiteral("Drop"), [&] {
                                     ++drops;
                                     closedDuringDrop = self->closed();
                                     throw DbError(QStringLiteral("locked"));
                                 }});
        self = &flow;
        QVERIFY(!flow.closed());
        // The first close returns true; a second returns false without dropping again.
        QVERIFY(flow.close());
        QVERIFY(!flow.close());
        QCOMPARE(drops, 1);
        QVERIFY(closedDuringDrop);
        // The failing drop shows exactly one box, titled with the drop step's name.
        QCOMPARE(services.messages.shown.size(), 1);
        QCOMPARE(services.messages.last().title, QStringLiteral("W(Drop)"));
    }
};

TOLVA_TEST_MAIN(TestPrintFlow)
#include "tst_printflow.moc"
