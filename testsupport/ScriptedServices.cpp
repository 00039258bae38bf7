/*
 * Doubles for the message, file-dialog, clock and URL services record each call and answer from
 * queues the test fills beforehand. ScopedServices hands its four members to Services when built
 * and clears them when destroyed, so the doubles serve only for its lifetime.
 */
#include "testsupport/ScriptedServices.h"

#include <QTest>
#include <QWidget>

namespace tolva::test {

QMessageBox::StandardButton ScriptedMessages::show(QWidget *, QMessageBox::Icon icon, const QString &title,
    const QString &text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    // Recorded before onShow runs, so the callback can read this box through shown.last().
    shown.append({icon, title, text, buttons, defaultButton});
    if (onShow)
        onShow(shown.last());
    // A modal dialog window is shown and hidden so that it takes activation from the window
    // beneath and leaves none active.
    if (takesFocus) {
        QWidget box(nullptr, Qt::Dialog);
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        box.activateWindow();
        if (!QTest::qWaitForWindowActive(&box))
            qWarning("ScriptedMessages: the stand-in box did not become active");
        box.hide();
        // Waits briefly after hiding, because no window becomes active again by itself.
        QTest::qWait(20); // no window becomes active again by itself
    }
    if (!answers.isEmpty())
        return answers.dequeue();
    // With no queued answer the default button is returned, and NoButton becomes Ok.
    return defaultButton == QMessageBox::NoButton ? QMessageBox::Ok : defaultButton;
}

QString ScriptedFiles::next(const QString &caption, const QString &dir)
{
    captions << caption;
    dirs << dir;
    // An empty queue gives an empty string, which callers read as a cancelled dialog.
    return answers.isEmpty() ? QString() : answers.dequeue();
}

QString ScriptedFiles::openFile(QWidget *, const QString &caption, const QString &dir, const QString &)
{
    return next(caption, dir);
}

QString ScriptedFiles::saveFile(QWidget *, const QString &caption, const QString &dir, const QString &)
{
    return next(caption, dir);
}

QString ScriptedFiles::chooseFolder(QWidget *, const QString &caption, const QString &dir)
{
    return next(caption, dir);
}

ScopedServices::ScopedServices()
{
    Services::setMessages(&messages);
    Services::setClock(&clock);
    Services::setFiles(&files);
    Services::setUrls(&urls);
}

ScopedServices::~ScopedServices()
{
    // Each pointer is cleared before the members it named are destroyed with this object.
    Services::setMessages(nullptr);
    Services::setClock(nullptr);
    Services::setFiles(nullptr);
    Services::setUrls(nullptr);
}

} // namespace tolva::test
