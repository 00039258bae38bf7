#pragma once
#include "common/Database.h"
#include "testsupport/OtherPc.h"
#include "testsupport/ScriptedServices.h"
#include "ui/LockWaitFeedback.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QWidget>
#include <functional>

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

// What a wait for another PC showed: how many statements waited and what the wait window said.
struct HeldRun
{
    int waits = 0;
    QString windowText;
};

// Runs action while another PC holds the database file at path: from the start, or, with
// takeAt, from the moment a box whose text holds it shows (through messages' onShow). The wait
// window shows at once and the wait ends with its 中止 or a time-out of 300 ms; the program's
// lock-wait feedback is installed and its wait settings restored afterwards.
inline HeldRun runWhileHeld(const QString &path, WaitWatcher::End end, const std::function<void()> &action,
    ScriptedMessages *messages = nullptr, const QString &takeAt = {})
{
    installLockWaitFeedback();
    setLockWaitWindowDelayMs(0);
    db().setBusyTimeoutMs(end == WaitWatcher::End::Abort ? 30000 : 300);
    HeldRun run;
    {
        OtherPc other(path);
        if (takeAt.isEmpty() || !messages)
            other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        else
            messages->onShow = [&other, takeAt](const ShownBox &box) {
                if (box.text.contains(takeAt))
                    other.exec(QStringLiteral("BEGIN IMMEDIATE"));
            };
        WaitWatcher watcher(end);
        action();
        other.exec(QStringLiteral("COMMIT"));
        if (messages)
            messages->onShow = {};
        run.waits = watcher.waits;
        run.windowText = watcher.windowText;
    }
    db().setBusyTimeoutMs(30000);
    setLockWaitWindowDelayMs(2000);
    return run;
}

} // namespace tolva::test
