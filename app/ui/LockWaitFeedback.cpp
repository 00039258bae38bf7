#include "ui/LockWaitFeedback.h"

#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/SettingsFile.h"
#include "ui/Look.h"
#include "ui/PaintEvents.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <vector>

namespace tolva {

namespace {

int g_windowDelayMs = 2000;

// Says what the program waits for; 中止 (or Esc, or closing it) gives the wait up. A wait that
// keeps the user's input for later (`keepsInput`) does not take the keyboard: what is typed
// meanwhile belongs to the window it was typed in.
class LockWaitWindow : public QDialog
{
public:
    LockWaitWindow(bool &abort, const QString &waitText, bool keepsInput, QWidget *over)
        : QDialog(over), m_abort(abort)
    {
        setObjectName(QStringLiteral("LockWaitWindow"));
        setWindowTitle(globals().appTitle.isEmpty() ? QStringLiteral("お待ちください") : globals().appTitle);
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | (keepsInput ? Qt::WindowDoesNotAcceptFocus : Qt::WindowFlags()));
        if (keepsInput)
            setAttribute(Qt::WA_ShowWithoutActivating);
        else
            setWindowModality(Qt::ApplicationModal);
        setFont(uiFont());
        setBackground(this, vbColor(0xE4DCCB));
        auto *text = new QLabel(waitText, this);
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

// During a wait for the settings file, the user's input to the program's windows is kept, in
// order, and handed to the same windows once the wait is over and no box stands in front of
// them: nothing typed or clicked meanwhile is lost, and no handler runs while the save waits.
// Input to the wait window itself (its 中止) is let through.
class InputKeeper : public QObject
{
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::InputMethod:
            break;
        default:
            return false;
        }
        if (e->type() == QEvent::ShortcutOverride) {
            // The key goes on to its window, where it is kept, not to a shortcut that would act now.
            auto *widget = qobject_cast<QWidget *>(o);
            if (m_waitWindow && widget && widget->window() == m_waitWindow)
                return false;
            e->accept();
            return true;
        }
        auto *window = qobject_cast<QWindow *>(o);
        if (!window || (m_waitWindow && m_waitWindow->windowHandle() == window))
            return false;
        if (e->type() == QEvent::MouseMove && static_cast<QMouseEvent *>(e)->buttons() == Qt::NoButton)
            return false; // hovering changes nothing
        QObject *target = window;
        std::unique_ptr<QEvent> copy(forWidget(window, e, target));
        kept.push_back({QPointer<QObject>(target), std::move(copy), {}});
        return true;
    }
    void setWaitWindow(QWidget *w) { m_waitWindow = w; }

    struct Kept
    {
        QPointer<QObject> target; // the widget clicked, or the window a key went to
        std::unique_ptr<QEvent> event;
        QPointer<QAbstractButton> waitButton; // the button whose act started the wait, if any
    };
    std::vector<Kept> kept;

private:
    // A click is kept for the widget under it (a window hands a posted click on to no widget);
    // `target` becomes that widget, and the release goes to the widget its press went to, as
    // the window system's grab of the pointer would send it. A key stays with its window, which
    // gives it to its focus.
    QEvent *forWidget(QWindow *window, QEvent *e, QObject *&target)
    {
        const auto type = e->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
            && type != QEvent::MouseButtonDblClick)
            return e->clone();
        const auto *m = static_cast<QMouseEvent *>(e);
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() != window)
                continue;
            const QPoint at = m->position().toPoint();
            QWidget *under = top->childAt(at);
            if (!under)
                under = top;
            const QPointer<QWidget> pressed = m_pressedOn.value(m->button());
            if (type == QEvent::MouseButtonRelease) {
                if (pressed && pressed->window() == top)
                    under = pressed;
                m_pressedOn.remove(m->button());
            } else {
                m_pressedOn.insert(m->button(), under);
            }
            target = under;
            return new QMouseEvent(type, under->mapFrom(top, m->position()), m->scenePosition(),
                m->globalPosition(), m->button(), m->buttons(), m->modifiers());
        }
        return e->clone();
    }

    QPointer<QWidget> m_waitWindow;
    QHash<Qt::MouseButton, QPointer<QWidget>> m_pressedOn;
};

// Whether the widget a kept press went to still stands under the point of the screen it was
// pressed at: the window may have moved meanwhile (a call making room for the wait window), or
// the widget moved, hidden or gone, and what stands there now is not what the user clicked.
bool standsWherePressed(QObject *target, const QEvent *e)
{
    auto *widget = qobject_cast<QWidget *>(target);
    if (!widget)
        return target != nullptr;
    QWidget *top = widget->window();
    if (!widget->isVisible() || !top->windowHandle())
        return false;
    const QPoint at = top->mapFromGlobal(static_cast<const QMouseEvent *>(e)->globalPosition().toPoint());
    if (!top->rect().contains(at))
        return false;
    QWidget *under = top->childAt(at);
    return (under ? under : top) == widget;
}

// Drops the rest of a click whose press could not be handed on: the moves with its button held
// and its release.
void dropRestOfClick(std::vector<InputKeeper::Kept> &kept, Qt::MouseButton button)
{
    for (InputKeeper::Kept &k : kept) {
        if (!k.event)
            continue;
        const auto type = k.event->type();
        if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease
            && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            continue;
        const auto *m = static_cast<const QMouseEvent *>(k.event.get());
        const bool sameButton = m->button() == button;
        if (type == QEvent::MouseButtonPress && sameButton)
            return;
        const bool ends = type == QEvent::MouseButtonRelease && sameButton;
        if ((type == QEvent::MouseMove && (m->buttons() & button))
            || ((type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick) && sameButton))
            k.event.reset(); // frees *m
        if (ends)
            return;
    }
}

// The button whose act started a wait: the one that has the keyboard as the wait begins (a click
// on a push button gives it the keyboard; Space and Enter press the one that has it).
QAbstractButton *buttonStartingWait()
{
    return qobject_cast<QAbstractButton *>(QApplication::focusWidget());
}

// Whether a key handed to `window` would press `button`: Space on the button that has the
// keyboard, or Enter on a push button that has it (see ButtonEnter).
bool keyPressesButton(QObject *window, const QKeyEvent *k, const QAbstractButton *button)
{
    if (!button || !button->isEnabled() || !button->isVisible())
        return false;
    const auto *w = qobject_cast<QWindow *>(window);
    if (!w || button->window()->windowHandle() != w || button->window()->focusWidget() != button)
        return false;
    if (k->key() == Qt::Key_Space || k->key() == Qt::Key_Select)
        return true;
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
        && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && qobject_cast<const QPushButton *>(button) != nullptr;
}

// Drops the rest of a key whose press was dropped: its repeats and its release.
void dropRestOfKey(std::vector<InputKeeper::Kept> &kept, int key)
{
    for (InputKeeper::Kept &k : kept) {
        if (!k.event || (k.event->type() != QEvent::KeyPress && k.event->type() != QEvent::KeyRelease))
            continue;
        const auto *e = static_cast<const QKeyEvent *>(k.event.get());
        if (e->key() != key)
            continue;
        const bool ends = e->type() == QEvent::KeyRelease && !e->isAutoRepeat();
        k.event.reset(); // frees *e
        if (ends)
            return;
    }
}

// What the window system does before it hands the user's click (or wheel turn) to a widget, and
// which an event handed back later does not do itself: gives the keyboard to the widget, or the
// nearest parent under the pointer, that takes it by a click (or the wheel).
void focusAsTheWindowSystemWould(QWidget *widget, QPoint at, Qt::FocusPolicy policy)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        QWidget *proxy = w;
        while (proxy->focusProxy())
            proxy = proxy->focusProxy();
        if (w->isEnabled() && w->rect().contains(at) && (w->focusPolicy() & policy) == policy
            && (proxy->focusPolicy() & policy) == policy) {
            w->setFocus(Qt::MouseFocusReason);
            return;
        }
        // A click beside the widget that has the keyboard leaves it there.
        if (w->isWindow() || (w->focusProxy() ? w->focusProxy() : w)->hasFocus())
            return;
        at += w->pos();
    }
}

void focusForKeptInput(QObject *target, const QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (auto *widget = qobject_cast<QWidget *>(target))
            focusAsTheWindowSystemWould(
                widget, static_cast<const QMouseEvent *>(e)->position().toPoint(), Qt::ClickFocus);
        return;
    case QEvent::Wheel: { // kept for its window, which finds the widget under it
        auto *window = qobject_cast<QWindow *>(target);
        const QPoint at = static_cast<const QWheelEvent *>(e)->position().toPoint();
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!window || top->windowHandle() != window)
                continue;
            QWidget *under = top->childAt(at);
            if (!under)
                under = top;
            focusAsTheWindowSystemWould(under, under->mapFrom(top, at), Qt::WheelFocus);
            return;
        }
        return;
    }
    default:
        return;
    }
}

// The input of ended waits not yet handed back, oldest first. Input kept by a wait that an event
// handed back started (a second click on 保存) goes after the rest of the first wait's.
struct PendingInput
{
    std::shared_ptr<std::vector<InputKeeper::Kept>> events;
    bool handing = false; // a hand-back is running or waiting for a box to close
};
PendingInput &pendingInput()
{
    static PendingInput p;
    return p;
}

// Hands kept input back to its windows, in the order it came, as long as no modal window (the
// failed save's box, or one the input itself opened) stands in front of the next one's window;
// the rest waits for it to close. Each event is handed on at once, so a click moves the keyboard
// before the keys typed after it arrive.
void handBack(std::shared_ptr<std::vector<InputKeeper::Kept>> kept)
{
    pendingInput().handing = true;
    const auto done = qScopeGuard([kept] {
        if (kept->empty())
            pendingInput().handing = false;
    });
    while (!kept->empty()) {
        InputKeeper::Kept &next = kept->front();
        if (QWidget *modal = QApplication::activeModalWidget(); modal && next.target) {
            auto *widget = qobject_cast<QWidget *>(next.target.data());
            if (widget ? widget->window() != modal : next.target != modal->windowHandle()) {
                QTimer::singleShot(50, qApp, [kept] { handBack(kept); });
                return;
            }
        }
        const QPointer<QObject> target = next.target;
        const std::unique_ptr<QEvent> event = std::move(next.event);
        const QPointer<QAbstractButton> waitButton = next.waitButton;
        kept->erase(kept->begin());
        if (!event)
            continue;
        const auto type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            && !standsWherePressed(target, event.get())) {
            // Never handed to whatever stands there now: the user clicked something else.
            QApplication::beep();
            dropRestOfClick(*kept, static_cast<QMouseEvent *>(event.get())->button());
            continue;
        }
        if (type == QEvent::KeyPress
            && keyPressesButton(target, static_cast<QKeyEvent *>(event.get()), waitButton)) {
            // Typed while the button's own act waited (Space again on 保存): it would do it twice.
            QApplication::beep();
            dropRestOfKey(*kept, static_cast<QKeyEvent *>(event.get())->key());
            continue;
        }
        if (!target)
            continue;
        focusForKeptInput(target, event.get());
        if (target)
            QCoreApplication::sendEvent(target, event.get());
        // What the event set going after it (a box selecting its text as it takes the keyboard,
        // an Enter that moves on) comes before the next input, as it would have without the wait.
        QCoreApplication::sendPostedEvents();
    }
}

struct WaitState
{
    bool active = false;
    bool abort = false;
    bool cursorShown = false;
    QString text; // what the wait window says
    QPointer<LockWaitWindow> window;
    CloseBlocker *blocker = nullptr;
    InputKeeper *keeper = nullptr; // a wait that keeps input for later
    QPointer<QAbstractButton> waitButton; // the button whose act started the wait keeping input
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
    pumpPaintEvents(state().window != nullptr || state().keeper != nullptr);
}

void beginWait(const QString &text = lockWaitWindowText(), bool keepInput = false)
{
    WaitState &s = state();
    s.active = true;
    s.abort = false;
    s.text = text;
    if (keepInput && !s.keeper) {
        s.waitButton = buttonStartingWait();
        s.keeper = new InputKeeper;
        qApp->installEventFilter(s.keeper);
    }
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
        s.window = new LockWaitWindow(s.abort, s.text, s.keeper != nullptr,
            !s.keeper                               ? nullptr
                : QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                    : QApplication::activeWindow());
        if (s.keeper)
            s.keeper->setWaitWindow(s.window);
        s.window->show();
        s.window->raise();
        if (!s.keeper)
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
    if (s.keeper) {
        qApp->removeEventFilter(s.keeper);
        std::vector<InputKeeper::Kept> kept = std::move(s.keeper->kept);
        for (InputKeeper::Kept &k : kept)
            k.waitButton = s.waitButton;
        s.waitButton = nullptr;
        delete s.keeper;
        s.keeper = nullptr;
        PendingInput &pending = pendingInput();
        if (!kept.empty() && pending.events && pending.handing) {
            for (InputKeeper::Kept &k : kept)
                pending.events->push_back(std::move(k));
        } else if (!kept.empty()) {
            pending.events = std::make_shared<std::vector<InputKeeper::Kept>>(std::move(kept));
            pending.handing = true;
            QTimer::singleShot(0, qApp, [events = pending.events] { handBack(events); });
        }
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

// A save waiting for another program's write of the settings file: shown as a wait for another
// PC is, with its own words, and the input meanwhile kept for its windows.
bool settingsLockWaitListener(SettingsFile::LockWaitStage stage, qint64 waitedMs)
{
    if (!haveWidgets())
        return true;
    switch (stage) {
    case SettingsFile::LockWaitStage::Started:
        beginWait(settingsLockWaitWindowText(), true);
        return !state().abort;
    case SettingsFile::LockWaitStage::Waiting:
        return stepWait(waitedMs);
    case SettingsFile::LockWaitStage::Ended:
        finishWait(false);
        return true;
    }
    return true;
}

} // namespace

void installLockWaitFeedback()
{
    Database::setLockWaitListener(lockWaitListener);
    SettingsFile::setLockWaitListener(settingsLockWaitListener);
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

QString settingsLockWaitWindowText()
{
    return QStringLiteral("他のプログラムが設定ファイルに書き込み中です。\n終わるまでお待ちください。\n"
                          "待たずにやめるときは［中止］を押してください。");
}

QWidget *lockWaitWindow()
{
    return state().window.data();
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
