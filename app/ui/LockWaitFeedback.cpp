#include "ui/LockWaitFeedback.h"

#include "common/Database.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace tolva {

namespace {

bool g_cursorShown = false;

void repaintWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->repaint();
}

void lockWaitStarted()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (!g_cursorShown) {
        g_cursorShown = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QTimer::singleShot(0, qApp, [] {
            g_cursorShown = false;
            QApplication::restoreOverrideCursor();
        });
    }
    repaintWindows();
}

} // namespace

void installLockWaitFeedback()
{
    Database::setLockWaitListener(lockWaitStarted);
}

void showLockWaitStarting()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    repaintWindows();
}

} // namespace tolva
