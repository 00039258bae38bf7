#pragma once
#include "ui/Services.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>

// Test doubles for the injectable services: they record what a window showed and answer
// from a script. Install them with ScopedServices.
namespace tolva::test {

struct ShownBox
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; // the one Enter presses
};

class ScriptedMessages : public MessageService
{
public:
    QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &title,
        const QString &text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton) override;

    // Answers for the next boxes, in order; when none is queued a box answers its default
    // button (Ok for a plain box).
    QQueue<QMessageBox::StandardButton> answers;
    QList<ShownBox> shown;
    // Each box takes the activation from the window under it while it is open and, like a
    // real box here, leaves no window active when it closes.
    bool takesFocus = false;
    // Called as each box is shown, to read the windows at that moment.
    std::function<void(const ShownBox &)> onShow;

    void clear()
    {
        shown.clear();
        answers.clear();
    }
    const ShownBox &last() const { return shown.last(); }
};

class FakeClock : public Clock
{
public:
    QDateTime current = QDateTime(QDate(2026, 4, 1), QTime(9, 30, 0));
    QList<int> sleeps; // every sleep in ms, in order; a sleep advances the clock
    QDateTime now() const override { return current; }
    void sleepMs(int ms) override
    {
        sleeps << ms;
        current = current.addMSecs(ms);
    }
};

class ScriptedFiles : public FileDialogService
{
public:
    QQueue<QString> answers; // empty text = cancel
    QStringList captions;
    QStringList dirs;
    QString openFile(QWidget *, const QString &caption, const QString &dir, const QString &) override;
    QString saveFile(QWidget *, const QString &caption, const QString &dir, const QString &) override;
    QString chooseFolder(QWidget *, const QString &caption, const QString &dir) override;

private:
    QString next(const QString &caption, const QString &dir);
};

class RecordingUrls : public UrlOpener
{
public:
    QList<QUrl> opened;
    bool result = true;
    void openUrl(const QUrl &url, std::function<void(bool opened)> done) override
    {
        opened << url;
        done(result);
    }
};

// Installs the doubles for one scope and restores the production services after it.
class ScopedServices
{
public:
    ScopedServices();
    ~ScopedServices();
    ScriptedMessages messages;
    FakeClock clock;
    ScriptedFiles files;
    RecordingUrls urls;
};

} // namespace tolva::test
