/*
 * Builds the program's error boxes on Services::messages(): the standard, reader and lock-wait
 * boxes. showReaderError and showFailure choose among them by how a lock wait ended.
 */
#include "ui/ErrorBox.h"

#include "ui/Services.h"

namespace tolva {

void showStandardError(
    QWidget *parent, const QString &windowName, const QString &procName, const QString &description)
{
    Services::messages().critical(
        parent, windowName + QLatin1Char('(') + procName + QLatin1Char(')'), standardErrorText(description));
}

void showReaderError(QWidget *parent, const QString &title, const QString &description)
{
    Services::messages().critical(parent, title, readerErrorText(description));
}

void showReaderError(QWidget *parent, const ReaderError &e)
{
    // GivenUp shows nothing, since the user already chose to stop waiting.
    switch (e.lockWait()) {
    case LockWaitEnd::GivenUp:
        return;
    case LockWaitEnd::TimedOut:
        showLockWaitTimeout(parent, e.title());
        return;
    case LockWaitEnd::None:
        showReaderError(parent, e.title(), e.description());
    }
}

void showLockWaitTimeout(QWidget *parent, const QString &title)
{
    Services::messages().warning(parent, title, lockWaitTimeoutText());
}

void showFailure(
    QWidget *parent, const QString &windowName, const QString &procName, const std::exception_ptr &e)
{
    // Example: window F92_Net_Info and procedure cmd_save_Click give the title
    // F92_Net_Info(cmd_save_Click), used for both the lock-wait box and the standard box.
    const QString title = windowName + QLatin1Char('(') + procName + QLatin1Char(')');
    // Any failure other than a lock wait goes to the standard box, with its text from
    // describeException.
    switch (lockWaitEnd(e)) {
    case LockWaitEnd::GivenUp:
        return;
    case LockWaitEnd::TimedOut:
        showLockWaitTimeout(parent, title);
        return;
    case LockWaitEnd::None:
        Services::messages().critical(parent, title, standardErrorText(describeException(e)));
    }
}

} // namespace tolva
