/*
 * Window test helpers look up or close top-level widgets by object name. RecordingOpener registers
 * itself as the WindowOpener for its lifetime, logs each open request, and builds windows through
 * the test's make and result callbacks.
 */
#include "testsupport/WindowHelpers.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace tolva::test {

QWidget *topLevel(const QString &name)
{
    // Returns the first match, or nullptr when no top-level widget has that name.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

void closeTopLevelWindows()
{
    // A window deleted first deletes the windows it owns, which the list still names.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        windows << w;
    // A QPointer becomes null once an earlier deletion has removed its window with its owner, so
    // that window is skipped.
    for (const QPointer<QWidget> &w : windows)
        if (w
            && (w->objectName().startsWith(QLatin1Char('F')) || w->objectName().startsWith(QLatin1Char('P'))))
            delete w.data();
    // Runs pending deleteLater deletions now, so those windows are gone before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

RecordingOpener::RecordingOpener()
{
    WindowOpener::set(this);
}

RecordingOpener::~RecordingOpener()
{
    WindowOpener::set(nullptr);
}

QStringList RecordingOpener::names() const
{
    QStringList out;
    for (const Call &c : calls)
        out << c.name;
    return out;
}

WindowResult RecordingOpener::open(const QString &name, const WindowRequest &request)
{
    calls.append({name, request});
    WindowResult r;
    if (make) {
        if (QWidget *w = make(name, request)) {
            r.opened = true;
            // A modal QDialog runs exec and its result is kept; the widget is deleted either way,
            // so r.window stays null.
            if (request.modal) {
                if (auto *d = qobject_cast<QDialog *>(w))
                    r.dialogResult = d->exec();
                delete w;
            } else {
                // The returned pointer is valid only until the window closes and deletes itself.
                w->setAttribute(Qt::WA_DeleteOnClose);
                w->show();
                r.window = w;
            }
        }
    }
    // A result callback replaces the whole result built above, including opened and window.
    if (result)
        r = result(name, request);
    return r;
}

} // namespace tolva::test
