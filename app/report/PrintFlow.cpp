/*
 * Runs an output window's print steps inside guarded handlers, which report errors under the named
 * procedure. fill runs a body under the wait cursor. print goes through the title check, the fill,
 * the layout's window, the question and the record, and returns the outcome that was reached.
 * close drops the work table only the first time.
 */
#include "report/PrintFlow.h"

#include "common/AppGlobals.h"
#include "common/WorkTables.h"
#include "report/ReportBase.h"
#include "report/ReportPresenter.h"
#include "ui/DbBoxes.h"
#include "ui/ErrorBox.h"
#include "ui/Services.h"
#include "ui/WaitCursor.h"

#include <QLineEdit>

namespace tolva::report {

PrintFlow::PrintFlow(QWidget *window, WorkTableSteps workTable)
    : m_window(window), m_workTable(std::move(workTable))
{ }

bool PrintFlow::fill(const QString &procedure, const std::function<void()> &body) const
{
    return guardedStep<WorkTableCreateError>(
        m_window, m_window->objectName(), procedure, m_workTable.create, [&body] {
            WaitCursor wait;
            body();
        });
}

PrintFlow::Outcome PrintFlow::print(const Run &run) const
{
    // Stays Failed when an error escapes to guarded before any outcome is set.
    Outcome outcome = Outcome::Failed;
    guarded(m_window, m_window->objectName(), run.procedure, [&] {
        const QString appTitle = globals().appTitle;
        if (run.title->text().trimmed().isEmpty()) {
            Services::messages().warning(m_window, appTitle,
                run.noTitle + QStringLiteral("\r\n送付資料名など後でわかるタイトルを指定してください。"));
            run.title->setFocus();
            outcome = Outcome::NoTitle;
            return;
        }
        if (!run.fill()) {
            outcome = Outcome::NotFilled; // the fill's box was shown: nothing to print or record
            return;
        }
        const std::unique_ptr<ReportBase> layout = run.layout();
        // The layout is shown before the question, so the user decides whether to record after
        // seeing the print.
        ReportServices::presenter().present(m_window, *layout);

        const bool yes = Services::messages().askYesNo(m_window, appTitle, run.question);
        WaitCursor wait;
        if (!yes) {
            outcome = Outcome::NotRecorded;
            return;
        }
        bool numbered = false;
        try {
            numbered = run.record();
        } catch (...) {
            // Only a lock wait the user gave up is handled here; every other error goes on to
            // guarded's error box.
            if (lockWaitEnd(std::current_exception()) != LockWaitEnd::GivenUp)
                throw;
            // The user stopped the wait after the print was out: nothing silent about that.
            QApplication::restoreOverrideCursor();
            Services::messages().information(m_window, appTitle,
                run.notRecorded
                    + QStringLiteral("\r\n記録する場合は、もう一度印刷してから「はい」を選んでください。"));
            QApplication::setOverrideCursor(Qt::WaitCursor);
            outcome = Outcome::RecordGivenUp;
            return;
        }
        if (!numbered) {
            QApplication::restoreOverrideCursor(); // the box under the normal pointer
            showCounterFailure(m_window, run.counter);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            outcome = Outcome::NoRunNumber;
            return;
        }
        Services::messages().information(m_window, appTitle, run.recorded);
        outcome = Outcome::Recorded;
    });
    return outcome;
}

bool PrintFlow::close()
{
    if (m_closed)
        return false;
    // Set before the drop, so closed() is already true while it runs and a second close returns
    // false even if the drop fails.
    m_closed = true;
    guarded(m_window, m_window->objectName(), m_workTable.drop, m_workTable.dropTable);
    return true;
}

} // namespace tolva::report
