/*
 * Writes the test log. appendLogLine opens the file in append mode for every single line and
 * writes the kind followed by tab-separated, escaped fields as UTF-8. LoggedMessages takes the
 * place of the message service, and WindowShownLog watches the whole application for windows being
 * shown. installMessageLogFromEnvironment connects both.
 */
#include "shell/MessageLog.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

namespace tolva::shell {

namespace {
QString escaped(QString s)
{
    // Backslashes are escaped first; otherwise the backslashes added for the other characters
    // would be doubled. A real line break becomes \n, while a typed backslash followed by n
    // becomes \\n, so the two stay distinct.
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    s.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return s;
}
} // namespace

void appendLogLine(const QString &path, const QString &kind, const QStringList &fields)
{
    QFile f(path);
    // If the file cannot be opened, the line is dropped silently, and no error reaches the caller.
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return;
    QString line = kind;
    for (const QString &field : fields)
        line += QLatin1Char('\t') + escaped(field);
    line += QLatin1Char('\n');
    f.write(line.toUtf8());
}

QMessageBox::StandardButton LoggedMessages::show(QWidget *, QMessageBox::Icon, const QString &title,
    const QString &text, QMessageBox::StandardButtons, QMessageBox::StandardButton defaultButton)
{
    appendLogLine(m_path, QStringLiteral("box"), {title, text});
    // NoButton is turned into Ok, so the caller always gets a real button as its answer.
    return defaultButton == QMessageBox::NoButton ? QMessageBox::Ok : defaultButton;
}

bool WindowShownLog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        auto *w = qobject_cast<QWidget *>(watched);
        // Child widgets and unnamed windows are skipped, so the log lists only named top-level
        // windows.
        if (w && w->isWindow() && !w->objectName().isEmpty())
            appendLogLine(m_path, QStringLiteral("window"), {w->objectName()});
    }
    // Returning false lets every event go on to its target unchanged.
    return false;
}

void installMessageLogFromEnvironment()
{
    const QString path = qEnvironmentVariable("TOLVA_MESSAGE_LOG");
    if (path.isEmpty() || !QCoreApplication::instance())
        return;
    // Static because Services keeps only a pointer to it, so it must live until the program ends.
    static LoggedMessages messages(path);
    Services::setMessages(&messages);
    // The filter is parented to the application object and is deleted together with it.
    QCoreApplication::instance()->installEventFilter(new WindowShownLog(path, QCoreApplication::instance()));
}

} // namespace tolva::shell
