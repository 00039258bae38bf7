#pragma once
#include <QString>
#include <exception>
#include <stdexcept>

// The texts of the standard error boxes; the boxes themselves are in ui/ErrorBox.h.
namespace tolva {

// A fixed apology naming the support address (setting SETUP/SUPPORT_ADDRESS), then the
// description between 【 and 】.
QString standardErrorText(const QString &description);
// The readers' short text: "エラーが発生しました" … 【description】.
QString readerErrorText(const QString &description);

QString describeException(const std::exception_ptr &e);

// The text of the box that ends a wait for another PC's lock that ran out: nothing is wrong
// with the program or the data, and the same action may be tried again later.
QString lockWaitTimeoutText();
// What a write the disk had no room for says (the database's or a file's), before the system's
// own words.
QString diskFullText();
// How a failure ended a wait for another PC's lock: not at all, by the time-out, or by the user
// giving it up (中止), after which nothing more is said.
enum class LockWaitEnd { None, TimedOut, GivenUp };
LockWaitEnd lockWaitEnd(const std::exception_ptr &e);

// A reader's failure: the operation (the box title) and what went wrong. The ui wrapper of the
// reader shows it in the readers' short box.
class ReaderError : public std::runtime_error
{
public:
    ReaderError(const QString &title, const QString &description, LockWaitEnd lockWait = LockWaitEnd::None)
        : std::runtime_error(description.toStdString()), m_title(title), m_description(description),
          m_lockWait(lockWait)
    { }
    // The reader's failure from the exception that ended it.
    ReaderError(const QString &title, const std::exception_ptr &cause)
        : ReaderError(title, describeException(cause), lockWaitEnd(cause))
    { }
    const QString &title() const { return m_title; }
    const QString &description() const { return m_description; }
    LockWaitEnd lockWait() const { return m_lockWait; }

private:
    QString m_title;
    QString m_description;
    LockWaitEnd m_lockWait = LockWaitEnd::None;
};

} // namespace tolva
