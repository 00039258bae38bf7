#include "ui/Services.h"

#include "ui/FittedMessageBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>

namespace tolva {

void MessageService::information(QWidget *parent, const QString &title, const QString &text)
{
    show(parent, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageService::warning(QWidget *parent, const QString &title, const QString &text)
{
    show(parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageService::critical(QWidget *parent, const QString &title, const QString &text)
{
    show(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool MessageService::askYesNo(
    QWidget *parent, const QString &title, const QString &text, QMessageBox::StandardButton defaultButton)
{
    return show(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, defaultButton)
        == QMessageBox::Yes;
}

namespace {

class QtMessageService : public MessageService
{
public:
    QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton) override
    {
        FittedMessageBox box(icon, title, text, buttons, parent);
        box.setDefaultButton(defaultButton);
        const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
        // The window under the box gets the activation back, as a desktop would give it.
        if (parent && !QApplication::activeWindow() && parent->window()->isVisible())
            parent->window()->activateWindow();
        return answer;
    }
};

// Qt's own chooser, which speaks the program's Japanese whatever the desktop's language (a
// desktop's native chooser follows the system language).
class QtFileDialogs : public FileDialogService
{
public:
    QString openFile(
        QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(
            parent, caption, dir, filter, nullptr, QFileDialog::DontUseNativeDialog);
    }
    QString saveFile(
        QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(
            parent, caption, dir, filter, nullptr, QFileDialog::DontUseNativeDialog);
    }
    QString chooseFolder(QWidget *parent, const QString &caption, const QString &dir) override
    {
        return QFileDialog::getExistingDirectory(
            parent, caption, dir, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    }
};

// Runs the desktop's opener (xdg-open) and reads its exit status: QDesktopServices starts it
// detached and reports success even when no browser or handler is there. An opener that has
// not ended after a short wait is taken as having opened (some run the browser in the
// foreground); it is left running, also past the program's end.
class DesktopUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override
    {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty())
            return false;
        auto *p = new QProcess;
        p->setProgram(opener);
        p->setArguments({url.toString(QUrl::FullyEncoded)});
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        p->start();
        if (!p->waitForStarted(kWaitMs)) {
            delete p;
            return false;
        }
        if (!p->waitForFinished(kWaitMs)) {
            QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
            return true;
        }
        const bool ok = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
        delete p;
        return ok;
    }

private:
    static constexpr int kWaitMs = 3000;
};

QtMessageService g_defaultMessages;
QtFileDialogs g_defaultFiles;
DesktopUrlOpener g_defaultUrls;

MessageService *g_messages = &g_defaultMessages;
FileDialogService *g_files = &g_defaultFiles;
UrlOpener *g_urls = &g_defaultUrls;

} // namespace

MessageService &Services::messages()
{
    return *g_messages;
}
Clock &Services::clock()
{
    return Clock::instance();
}
FileDialogService &Services::files()
{
    return *g_files;
}
UrlOpener &Services::urls()
{
    return *g_urls;
}

void Services::setMessages(MessageService *s)
{
    g_messages = s ? s : &g_defaultMessages;
}
void Services::setClock(Clock *c)
{
    Clock::set(c);
}
void Services::setFiles(FileDialogService *f)
{
    g_files = f ? f : &g_defaultFiles;
}
void Services::setUrls(UrlOpener *u)
{
    g_urls = u ? u : &g_defaultUrls;
}

} // namespace tolva
