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

} // namespace tolva
