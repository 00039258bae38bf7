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

// A reader's failure: the operation (the box title) and what went wrong. The ui wrapper of the
// reader shows it in the readers' short box.
class ReaderError : public std::runtime_error
{
public:
    ReaderError(const QString &title, const QString &description)
        : std::runtime_error(description.toStdString()), m_title(title), m_description(description)
    { }
    const QString &title() const { return m_title; }
    const QString &description() const { return m_description; }

private:
    QString m_title;
    QString m_description;
};

} // namespace tolva
