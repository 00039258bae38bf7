#pragma once
#include "common/Database.h"
#include "testsupport/OtherPc.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QList>
#include <QPushButton>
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
        Database::setLockWaitListener([this, &other](Database::LockWaitStage stage, qint64 ms) {
            const bool go = m_prev ? m_prev(stage, ms) : true;
            if (stage == Database::LockWaitStage::Started) {
                ++waits;
                other.exec(QStringLiteral("COMMIT"));
            }
            return go;
        });
    }
    ~ReleaseOnWait() { Database::setLockWaitListener(m_prev); }
    ReleaseOnWait(const ReleaseOnWait &) = delete;
    ReleaseOnWait &operator=(const ReleaseOnWait &) = delete;
    int waits = 0;

private:
    Database::LockWaitListener m_prev;
};

// Watches a wait for another PC as a user would see it, after the program's own listener ran:
// whether the windows were painted with the wait cursor, whether the wait window showed and
// what it said. With Abort, the user presses its 中止 as soon as it shows; with TimeOut the wait
// runs out.
class WaitWatcher
{
public:
    enum class End { Abort, TimeOut };
    explicit WaitWatcher(End end) : m_prev(Database::setLockWaitListener({}))
    {
        Database::setLockWaitListener([this, end](Database::LockWaitStage stage, qint64 ms) {
            const bool go = m_prev ? m_prev(stage, ms) : true;
            switch (stage) {
            case Database::LockWaitStage::Started:
                ++waits;
                waitCursor = waitCursor
                    || (QApplication::overrideCursor()
                        && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
                break;
            case Database::LockWaitStage::Waiting:
                if (QWidget *w = waitWindow()) {
                    if (windowText.isEmpty())
                        if (auto *label = w->findChild<QLabel *>(QStringLiteral("lbl_Wait")))
                            windowText = label->text();
                    windowModal = windowModal || (w->isModal() && QApplication::activeModalWidget() == w);
                    if (end == End::Abort && !aborted) {
                        aborted = true;
                        if (auto *b = w->findChild<QPushButton *>(QStringLiteral("cmd_Abort")))
                            b->click();
                    }
                }
                break;
            case Database::LockWaitStage::Ended:
                ++ended;
                break;
            }
            return go;
        });
    }
    ~WaitWatcher() { Database::setLockWaitListener(m_prev); }
    WaitWatcher(const WaitWatcher &) = delete;
    WaitWatcher &operator=(const WaitWatcher &) = delete;

    static QWidget *waitWindow()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String("LockWaitWindow"))
                return w;
        return nullptr;
    }

    int waits = 0;
    int ended = 0;
    bool waitCursor = false;
    bool windowModal = false;
    bool aborted = false;
    QString windowText;

private:
    Database::LockWaitListener m_prev;
};

} // namespace tolva::test
