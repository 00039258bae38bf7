#include "ui/Services.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

#include <memory>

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

// Qt wraps a box's text at half the screen's width, and a Japanese line anywhere in it
// ("必要で" / "す。"). The texts carry their own line breaks: the box keeps only those and is as
// wide as the longest line.
class UnwrappedBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        unwrap();
    }
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::LayoutRequest)
            return QMessageBox::event(event);
        // QMessageBox would wrap the text again here.
        const bool done = QDialog::event(event);
        unwrap();
        return done;
    }

private:
    void unwrap()
    {
        auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (!label || !layout() || !isVisible())
            return;
        label->setWordWrap(false);
        layout()->activate();
        QSize size = layout()->totalMinimumSize();
        // Only a line wider than the screen (a long error description) is wrapped after all.
        const int room = screen() ? screen()->availableGeometry().width() - 40 : size.width();
        if (size.width() > room) {
            label->setWordWrap(true);
            layout()->activate();
            size = QSize(room, layout()->totalHeightForWidth(room));
        }
        setFixedSize(size);
        QApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }
};

class QtMessageService : public MessageService
{
public:
    QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton) override
    {
        UnwrappedBox box(icon, title, text, buttons, parent);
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

// Runs the desktop's opener (xdg-open) and reports its exit status when it ends:
// QDesktopServices starts it detached and reports success even when no browser or handler is
// there. An opener may take seconds to find that nothing can open the address, so its end is
// awaited without blocking; one still running is no success yet.
class DesktopUrlOpener : public UrlOpener
{
public:
    void openUrl(const QUrl &url, std::function<void(bool opened)> done) override
    {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty()) {
            done(false);
            return;
        }
        auto *p = new QProcess;
        p->setProgram(opener);
        p->setArguments({url.toString(QUrl::FullyEncoded)});
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        // Exactly one report: a start failure gives no finished signal, a crash gives both.
        auto pending = std::make_shared<std::function<void(bool)>>(std::move(done));
        const auto report = [p, pending](bool opened) {
            p->deleteLater();
            if (!*pending)
                return;
            const auto call = std::move(*pending);
            *pending = nullptr;
            call(opened);
        };
        QObject::connect(p, &QProcess::finished, p, [report](int code, QProcess::ExitStatus status) {
            report(status == QProcess::NormalExit && code == 0);
        });
        QObject::connect(p, &QProcess::errorOccurred, p, [report](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                report(false);
        });
        p->start();
    }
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
