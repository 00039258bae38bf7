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

// Runs a handler body; an exception never escapes into Qt but ends in the standard error box.
// Returns false when the body threw.
template <typename F>
bool guarded(QWidget *parent, const QString &windowName, const QString &procName, F &&body)
{
    try {
        std::forward<F>(body)();
        return true;
    } catch (...) {
        showStandardError(parent, windowName, procName, describeException(std::current_exception()));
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
        showStandardError(parent, windowName, stepProc, describeException(std::current_exception()));
        return false;
    } catch (...) {
        showStandardError(parent, windowName, procName, describeException(std::current_exception()));
        return false;
    }
}

} // namespace tolva
