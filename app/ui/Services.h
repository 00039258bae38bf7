#pragma once
#include "common/Clock.h"

#include <QMessageBox>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// Injectable services: every modal box, chooser, URL opening and every read of the clock
// goes through these, so windows run headless and tests can script the answers.
namespace tolva {

class MessageService
{
public:
    virtual ~MessageService() = default;
    virtual QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
        = 0;

    void information(QWidget *parent, const QString &title, const QString &text);
    void warning(QWidget *parent, const QString &title, const QString &text);
    void critical(QWidget *parent, const QString &title, const QString &text);
    // Yes/No question; true only for Yes.
    bool askYesNo(QWidget *parent, const QString &title, const QString &text,
        QMessageBox::StandardButton defaultButton = QMessageBox::Yes);
};

class FileDialogService
{
public:
    virtual ~FileDialogService() = default;
    // Each returns an empty text when the user cancels.
    virtual QString openFile(
        QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
        = 0;
    virtual QString saveFile(
        QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
        = 0;
    virtual QString chooseFolder(QWidget *parent, const QString &caption, const QString &dir) = 0;
};

class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // Starts opening and returns at once; done(opened) runs when the outcome is known, which
    // for a slow opener may be long after (the window keeps working meanwhile).
    virtual void openUrl(const QUrl &url, std::function<void(bool opened)> done) = 0;
};

// Process-wide access point. A test installs its own implementation and gets the
// previous one back when the returned guard (or an explicit reset) restores it.
class Services
{
public:
    static MessageService &messages();
    static Clock &clock(); // Clock::instance()
    static FileDialogService &files();
    static UrlOpener &urls();

    // Not owned; pass nullptr to restore the production implementation.
    static void setMessages(MessageService *s);
    static void setClock(Clock *c);
    static void setFiles(FileDialogService *f);
    static void setUrls(UrlOpener *u);
};

} // namespace tolva
