#pragma once
#include "ui/Services.h"

#include <QObject>
#include <QString>

namespace tolva::shell {

// Test hook for the process-level tests. When the environment variable TOLVA_MESSAGE_LOG
// names a file, the program shows no real message box: every box is appended to that file as
// one line "box<TAB>title<TAB>text" (line breaks written as \n) and answered with its default
// button; every window that is shown adds a line "window<TAB>objectName". Without the
// variable nothing changes.
class LoggedMessages : public MessageService
{
public:
    explicit LoggedMessages(QString path) : m_path(std::move(path)) { }
    QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton) override;

private:
    QString m_path;
};

class WindowShownLog : public QObject
{
public:
    WindowShownLog(QString path, QObject *parent) : QObject(parent), m_path(std::move(path)) { }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_path;
};

void appendLogLine(const QString &path, const QString &kind, const QStringList &fields);

// Installs both hooks when TOLVA_MESSAGE_LOG is set; call once QApplication exists.
void installMessageLogFromEnvironment();

} // namespace tolva::shell
