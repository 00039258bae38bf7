#include "ui/LockWaitFeedback.h"

#include "common/AppGlobals.h"
#include "common/Database.h"
#include "ui/Look.h"
#include "ui/PaintEvents.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace tolva {

namespace {

int g_windowDelayMs = 2000;

// Says that another PC is using the data; 中止 (or Esc, or closing it) gives the wait up.
class LockWaitWindow : public QDialog
{
public:
    explicit LockWaitWindow(bool &abort) : m_abort(abort)
    {
        setObjectName(QStringLiteral("LockWaitWindow"));
        setWindowTitle(globals().appTitle.isEmpty() ? QStringLiteral("お待ちください") : globals().appTitle);
        setWindowModality(Qt::ApplicationModal);
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setFont(uiFont());
        setBackground(this, vbColor(0xE4DCCB));
        auto *text = new QLabel(lockWaitWindowText(), this);
        text->setObjectName(QStringLiteral("lbl_Wait"));
        auto *abortButton = new QPushButton(QStringLiteral("中止"), this);
        abortButton->setObjectName(QStringLiteral("cmd_Abort"));
        abortButton->setAutoDefault(false);
        abortButton->setMinimumWidth(tw(1200));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(tw(360), tw(300), tw(360), tw(240));
        layout->setSpacing(tw(240));
        layout->addWidget(text);
        layout->addWidget(abortButton, 0, Qt::AlignHCenter);
        connect(abortButton, &QPushButton::clicked, this, [this] { m_abort = true; });
        setFixedSize(sizeHint());
    }

protected:
    void reject() override { m_abort = true; }

private:
    bool &m_abort;
};

// Lets nothing close a window while a wait is in progress: its close handler would want the
// connection that waits.
class CloseBlocker : public QObject
{
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Close && o->isWidgetType()
            && static_cast<QWidget *>(o)->objectName() != QLatin1String("LockWaitWindow")) {
            e->ignore();
            return true;
        }
        return false;
    }
};

struct WaitState
{
    bool active = false;
    bool abort = false;
    bool cursorShown = false;
    QPointer<LockWaitWindow> window;
    CloseBlocker *blocker = nullptr;
};

WaitState &state()
{
    static WaitState s;
    return s;
}

bool haveWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

void repaintWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->repaint();
}

// Input waits until the wait window takes it (other windows are blocked by it); timers and
// sockets wait until the wait is over, so no second action starts on the connection that waits.
void pumpWaitPaints()
{
    pumpPaintEvents(state().window != nullptr);
}

void beginWait()
{
    WaitState &s = state();
    s.active = true;
    s.abort = false;
    if (!s.cursorShown) {
        s.cursorShown = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    if (!s.blocker) {
        s.blocker = new CloseBlocker;
        qApp->installEventFilter(s.blocker);
    }
    repaintWindows();
    pumpWaitPaints();
}

bool stepWait(qint64 waitedMs)
{
    WaitState &s = state();
    if (!s.active)
        beginWait();
    if (!s.window && !s.abort && waitedMs >= g_windowDelayMs) {
        s.window = new LockWaitWindow(s.abort);
        s.window->show();
        s.window->raise();
        s.window->activateWindow();
        s.window->repaint();
    }
    pumpWaitPaints();
    return !s.abort;
}

void finishWait(bool restoreCursorNow)
{
    WaitState &s = state();
    s.active = false;
    if (s.window) {
        s.window->hide();
        delete s.window.data();
    }
    if (s.blocker) {
        qApp->removeEventFilter(s.blocker);
        delete s.blocker;
        s.blocker = nullptr;
    }
    if (s.cursorShown) {
        if (restoreCursorNow) {
            s.cursorShown = false;
            QApplication::restoreOverrideCursor();
        } else {
            // The work around the wait goes on: the cursor stays until the event loop runs.
            QTimer::singleShot(0, qApp, [] {
                if (state().cursorShown && !state().active) {
                    state().cursorShown = false;
                    QApplication::restoreOverrideCursor();
                }
            });
        }
    }
}

bool lockWaitListener(Database::LockWaitStage stage, qint64 waitedMs)
{
    if (!haveWidgets())
        return true;
    switch (stage) {
    case Database::LockWaitStage::Started:
        beginWait();
        return !state().abort;
    case Database::LockWaitStage::Waiting:
        return stepWait(waitedMs);
    case Database::LockWaitStage::Ended:
        finishWait(false);
        return true;
    }
    return true;
}

} // namespace

void installLockWaitFeedback()
{
    Database::setLockWaitListener(lockWaitListener);
}

void setLockWaitWindowDelayMs(int ms)
{
    g_windowDelayMs = ms;
}

int lockWaitWindowDelayMs()
{
    return g_windowDelayMs;
}

QString lockWaitWindowText()
{
    return QStringLiteral("他のパソコンがデータを使用中です。\n終わるまでお待ちください。\n"
                          "待たずにやめるときは［中止］を押してください。");
}

void showLockWaitStarting()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    repaintWindows();
    pumpWaitPaints();
}

bool lockWaitStep(qint64 waitedMs)
{
    if (!haveWidgets())
        return true;
    return stepWait(waitedMs);
}

void endLockWait()
{
    if (haveWidgets() && state().active)
        finishWait(true);
}

} // namespace tolva
