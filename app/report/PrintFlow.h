#pragma once
#include "common/Counters.h"

#include <QString>
#include <functional>
#include <memory>

class QLineEdit;
class QWidget;

namespace tolva::report {

class ReportBase;

// The work table of an output window: the procedures its error boxes name for the copy of the
// template and for the drop (e.g. "Set_DMPRTDB_CREATE", "Set_DMPRTDB_DROP"), and the drop.
struct WorkTableSteps
{
    QString create;
    QString drop;
    std::function<void()> dropTable;
};

// The print flow of an output window (labels, FAX covers): the fills of its work table, the
// print run with its record, and the drop of the table when the window closes. It has no
// controls of its own; its boxes (Services) and the layout's own window stand over the window,
// and the error boxes carry the window's object name.
class PrintFlow
{
public:
    enum class Outcome { NoTitle, NotFilled, NotRecorded, NoRunNumber, RecordGivenUp, Recorded, Failed };
    // One print run, in the order of its steps.
    struct Run
    {
        QString procedure; // the print button's, e.g. "cmd_DM_PRT_Click"
        QLineEdit *title; // a blank title refuses the run and gets the focus
        QString noTitle; // first line of the warning; the second asks for a title to know it by
        std::function<bool()> fill; // every recipient; false when the fill failed (its box shown)
        std::function<std::unique_ptr<ReportBase>()> layout; // made after the fill, its tag set
        QString question; // whether to record the run
        std::function<bool()> record; // false when no run number could be taken
        CounterKind counter; // whose failure box that shows
        QString recorded;
        // First line of the box after the record's wait for another PC was given up (中止): the
        // print is out, so the box says that the run was not recorded and how to record it.
        QString notRecorded;
    };

    PrintFlow(QWidget *window, WorkTableSteps workTable);

    // One fill of the work table under the wait cursor. A failed copy of the template
    // (WorkTableCreateError) is reported under the creation step, any other error under
    // procedure; false after either.
    bool fill(const QString &procedure, const std::function<void()> &body) const;

    // The print button: the title check, the fill, the layout in its own window, the question
    // whether to record the run and, on Yes, the record. An error on the way ends in the
    // standard error box under the run's procedure (a wait for another PC as every handler's,
    // but for the record given up: its notRecorded box).
    Outcome print(const Run &run) const;

    // At the window's closing: drops the work table the first time, and true then; false after.
    bool close();
    // True from the first close() on, while the drop still runs.
    bool closed() const { return m_closed; }

private:
    QWidget *m_window;
    WorkTableSteps m_workTable;
    bool m_closed = false;
};

} // namespace tolva::report
