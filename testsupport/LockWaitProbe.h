#pragma once
#include "common/Database.h"
#include "testsupport/OtherPc.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QList>
#include <QWidget>

namespace tolva::test {

// Records, for every paint of a window, whether the wait cursor was showing.
class PaintLog : public QObject
{
public:
    explicit PaintLog(QWidget *w) { w->installEventFilter(this); }
    QList<bool> waitCursorAtPaint;
    bool paintedWaiting() const { return waitCursorAtPaint.contains(true); }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            waitCursorAtPaint << (QApplication::overrideCursor()
                && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        return false;
    }
};

// The other PC lets go of its lock (commits) as soon as a statement here starts waiting for
// it, after the program's own listener ran.
class ReleaseOnWait
{
public:
    explicit ReleaseOnWait(OtherPc &other) : m_prev(Database::setLockWaitListener({}))
    {
        Database::setLockWaitListener([this, &other] {
            ++waits;
            if (m_prev)
                m_prev();
            other.exec(QStringLiteral("COMMIT"));
        });
    }
    ~ReleaseOnWait() { Database::setLockWaitListener(m_prev); }
    ReleaseOnWait(const ReleaseOnWait &) = delete;
    ReleaseOnWait &operator=(const ReleaseOnWait &) = delete;
    int waits = 0;

private:
    Database::LockWaitListener m_prev;
};

} // namespace tolva::test
