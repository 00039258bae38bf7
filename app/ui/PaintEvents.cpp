/*
 * Runs one event-loop pass for painting: pending repaint requests are delivered first, then queued
 * events are processed with timers and socket notifiers held back.
 */
#include "ui/PaintEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

namespace tolva {

void pumpPaintEvents(bool withInput)
{
    QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
    if (!withInput)
        flags |= QEventLoop::ExcludeUserInputEvents;
    // Delivers queued repaint requests now, before the pass below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::processEvents(flags);
}

} // namespace tolva
