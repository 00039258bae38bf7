#include "ui/Services.h"

#include "ui/FittedMessageBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTreeView>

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

class QtMessageService : public MessageService
{
public:
    QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton) override
    {
        FittedMessageBox box(icon, title, text, buttons, parent);
        box.setDefaultButton(defaultButton);
        // A box without a window of the program to stand on (the refusals at the start, while
        // another copy runs) stays in front of other programs' windows, so a click in the
        // running copy's window cannot bury it.
        if (!parent)
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
        const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
        // The window under the box gets the activation back, as a desktop would give it.
        if (parent && !QApplication::activeWindow() && parent->window()->isVisible())
            parent->window()->activateWindow();
        return answer;
    }
};

// Qt's file model writes sizes and dates in the session's locale (QLocale::system(), "13 Dec
// 2026 05:50" under C.UTF-8); the chooser shows them in the program's, as the rest of its texts.
class ProgramLocaleColumns : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (files && role == Qt::DisplayRole && (index.column() == 1 || index.column() == 3)) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == 3)
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
            if (!files->isDir(source))
                return QLocale().formattedDataSize(files->size(source));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Qt sizes the detail view's columns for "128.88 GB", "mp3Folder" and "10/29/81 02:02PM"; the
// Japanese size, type and date are wider. They take the width of what they show, the name the rest.
void fitDetailColumns(QFileDialog &dialog)
{
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view || view->header()->count() < 4)
        return;
    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}

// Qt's own chooser, which speaks the program's Japanese whatever the desktop's language (a
// desktop's native chooser follows the system language).
class QtFileDialogs : public FileDialogService
{
public:
    QString openFile(
        QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return run(parent, caption, dir, filter, QFileDialog::ExistingFile);
    }
    QString saveFile(
        QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return run(parent, caption, dir, filter, QFileDialog::AnyFile, QFileDialog::AcceptSave);
    }
    QString chooseFolder(QWidget *parent, const QString &caption, const QString &dir) override
    {
        return run(parent, caption, dir, QString(), QFileDialog::Directory, QFileDialog::AcceptOpen,
            QFileDialog::ShowDirsOnly);
    }

private:
    // What QFileDialog's static choosers do, with the program's columns.
    static QString run(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
        QFileDialog::FileMode mode, QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen,
        QFileDialog::Options options = {})
    {
        QFileDialog dialog(parent, caption, dir, filter);
        dialog.setOptions(options | QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(mode);
        dialog.setAcceptMode(accept);
        dialog.setProxyModel(new ProgramLocaleColumns(&dialog));
        fitDetailColumns(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles().value(0);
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
