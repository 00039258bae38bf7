#pragma once
#include "common/ErrorText.h"

#include <utility>

class QWidget;

namespace tolva {

// Standard error box: critical icon, title "window(procedure)", a fixed apology naming the
// support address (setting SETUP/SUPPORT_ADDRESS), then the description between 【 and 】.
void showStandardError(
    QWidget *parent, const QString &windowName, const QString &procName, const QString &description);

// The readers' short box: "エラーが発生しました" … 【description】, titled with the operation.
void showReaderError(QWidget *parent, const QString &title, const QString &description);
// A reader's failure: its short box, or for a wait for another PC that ran out the lock-wait box
// under the reader's title, or nothing when the user gave the wait up.
void showReaderError(QWidget *parent, const ReaderError &e);

// The box that ends a wait for another PC's lock that ran out: exclamation icon, the given
// title, lockWaitTimeoutText().
void showLockWaitTimeout(QWidget *parent, const QString &title);

// The box for a failure a handler caught: the standard error box, but for a wait for another
// PC's lock that ran out the lock-wait box under the same title, and nothing at all when the
// user gave the wait up (中止): the window stays as it was before the action.
void showFailure(
    QWidget *parent, const QString &windowName, const QString &procName, const std::exception_ptr &e);

// Runs a handler body; an exception never escapes into Qt but ends in the standard error box.
// Returns false when the body threw.
template <typename F>
bool guarded(QWidget *parent, const QString &windowName, const QString &procName, F &&body)
{
    try {
        std::forward<F>(body)();
        return true;
    } catch (...) {
        showFailure(parent, windowName, procName, std::current_exception());
        return false;
    }
}

// As guarded, but a failure of type Step (thrown by a step the body calls, such as the creation
// of a work table) is reported under that step's procedure name.
template <typename Step, typename F>
bool guardedStep(
    QWidget *parent, const QString &windowName, const QString &procName, const QString &stepProc, F &&body)
{
    try {
        std::forward<F>(body)();
        return true;
    } catch (const Step &) {
        showFailure(parent, windowName, stepProc, std::current_exception());
        return false;
    } catch (...) {
        showFailure(parent, windowName, procName, std::current_exception());
        return false;
    }
}

} // namespace tolva
