#include "ui/OpeningFocus.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace tolva {

namespace {

// A box the user types in now: a read-only box (a form in view mode) is none.
bool typedIn(const QWidget *c)
{
    if (const auto *le = qobject_cast<const QLineEdit *>(c))
        return !le->isReadOnly();
    if (const auto *pe = qobject_cast<const QPlainTextEdit *>(c))
        return !pe->isReadOnly();
    if (const auto *te = qobject_cast<const QTextEdit *>(c))
        return !te->isReadOnly();
    if (const auto *sb = qobject_cast<const QAbstractSpinBox *>(c))
        return !sb->isReadOnly();
    return qobject_cast<const QComboBox *>(c);
}

bool isList(const QWidget *c)
{
    return qobject_cast<const QAbstractItemView *>(c);
}

// A list without rows draws no current row: the keyboard there would show nowhere.
bool isEmptyList(const QWidget *c)
{
    const auto *view = qobject_cast<const QAbstractItemView *>(c);
    return view && (!view->model() || view->model()->rowCount(view->rootIndex()) == 0);
}

bool isChoice(const QWidget *c)
{
    return qobject_cast<const QCheckBox *>(c) || qobject_cast<const QRadioButton *>(c);
}

bool isLockedBox(const QWidget *c)
{
    return qobject_cast<const QLineEdit *>(c) || qobject_cast<const QPlainTextEdit *>(c)
        || qobject_cast<const QTextEdit *>(c) || qobject_cast<const QAbstractSpinBox *>(c);
}

// Shown and enabled. A panel being disabled disables its controls one by one: a control whose
// panel is off already counts as off.
bool live(const QWidget *c, const QWidget *window)
{
    if (!c->isVisible())
        return false;
    for (const QWidget *p = c; p; p = p->parentWidget()) {
        if (p->testAttribute(Qt::WA_Disabled))
            return false;
        if (p == window)
            break;
    }
    return true;
}

bool reachable(const QWidget *c, const QWidget *window)
{
    return c->window() == window && (c->focusPolicy() & Qt::TabFocus) && live(c, window);
}

// The close and help buttons (the top bar's 閉じる and 「？」, a menu's ヘルプ), which a Space
// would press: the keyboard never starts on them nor is handed to them.
bool closeOrHelp(const QWidget *c)
{
    const QString name = c->objectName();
    return name.compare(QLatin1String("Cmd_HELP"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("Cmd_Close"), Qt::CaseInsensitive) == 0;
}

QRect placeIn(const QWidget *c, const QWidget *window)
{
    return QRect(c->mapTo(window, QPoint(0, 0)), c->size());
}

// The control standing where place is: most of the smaller of the two covered.
QWidget *standingAt(QWidget *window, const QRect &place)
{
    QWidget *best = nullptr;
    qint64 bestArea = 0;
    for (QWidget *c = window->nextInFocusChain(); c && c != window; c = c->nextInFocusChain()) {
        if (!reachable(c, window) || closeOrHelp(c))
            continue;
        const QRect at = placeIn(c, window);
        const QRect common = at.intersected(place);
        const qint64 area = qint64(common.width()) * common.height();
        const qint64 smaller
            = std::min(qint64(at.width()) * at.height(), qint64(place.width()) * place.height());
        if (area * 2 >= smaller && area > bestArea) {
            best = c;
            bestArea = area;
        }
    }
    return best;
}

// Attaches the watch to a top-level window as it is first shown. The window's own filter, put
// first by this, sees the same Show: the keyboard is placed before the window's showEvent.
class FirstShowWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!w->isWindow() || !takesKeyboard(w))
            return false;
        OpeningFocus::watch(w);
        return false;
    }

private:
    static bool takesKeyboard(const QWidget *w)
    {
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
            return false;
        if (w->windowFlags() & Qt::WindowDoesNotAcceptFocus || w->testAttribute(Qt::WA_ShowWithoutActivating)
            || w->testAttribute(Qt::WA_DontShowOnScreen))
            return false;
        return !qobject_cast<const QMessageBox *>(w);
    }
};

void selectText(QWidget *c)
{
    if (auto *le = qobject_cast<QLineEdit *>(c)) {
        if (!le->isReadOnly())
            le->selectAll();
    } else if (auto *sb = qobject_cast<QAbstractSpinBox *>(c)) {
        if (!sb->isReadOnly())
            sb->selectAll();
    } else if (auto *combo = qobject_cast<QComboBox *>(c)) {
        if (combo->lineEdit())
            combo->lineEdit()->selectAll();
    }
}

} // namespace

void OpeningFocus::install()
{
    static QPointer<FirstShowWatch> installed;
    if (installed)
        return;
    installed = new FirstShowWatch(qApp);
    qApp->installEventFilter(installed);
}

void OpeningFocus::watch(QWidget *window)
{
    if (window && !window->findChild<OpeningFocus *>(QString(), Qt::FindDirectChildrenOnly))
        new OpeningFocus(window);
}

OpeningFocus::OpeningFocus(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &OpeningFocus::focusChanged);
}

QWidget *OpeningFocus::firstInput(QWidget *window)
{
    return firstControl(window, false);
}

QWidget *OpeningFocus::firstControl(QWidget *window, bool shown)
{
    // By kind first, then in Tab order: a box typed in, a list, a tick or option, a read-only
    // box, a button. A window that opens shows where its keyboard is: an empty list, which draws
    // no current row, comes last.
    QWidget *firstList = nullptr, *firstChoice = nullptr, *firstLocked = nullptr, *firstButton = nullptr,
            *firstEmptyList = nullptr;
    for (QWidget *c = window->nextInFocusChain(); c && c != window; c = c->nextInFocusChain()) {
        if (!reachable(c, window))
            continue;
        if (typedIn(c))
            return c;
        QWidget **slot = shown && isEmptyList(c) ? &firstEmptyList
            : isList(c)                          ? &firstList
            : isChoice(c)                        ? &firstChoice
            : isLockedBox(c)                     ? &firstLocked
            : closeOrHelp(c)                     ? nullptr
                                                 : &firstButton;
        if (slot && !*slot)
            *slot = c;
    }
    for (QWidget *found : {firstList, firstChoice, firstLocked, firstButton, firstEmptyList})
        if (found)
            return found;
    return nullptr;
}

QWidget *OpeningFocus::successor(QWidget *window, const QRect &place)
{
    if (QWidget *there = standingAt(window, place))
        return there;
    return firstInput(window);
}

bool OpeningFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show) {
            placeKeyboard();
        } else if (event->type() == QEvent::Hide) {
            handBack();
        } else if (event->type() == QEvent::WindowDeactivate) {
            m_left = m_window->focusWidget();
            if (m_left)
                m_leftPlace = placeIn(m_left, m_window);
        } else if (event->type() == QEvent::WindowActivate) {
            keepKeyboardOnReturn();
        }
    }
    return QObject::eventFilter(watched, event);
}

void OpeningFocus::keepKeyboardOnReturn()
{
    // A control that hid or was disabled while a box or another window had the keyboard: Qt
    // gives it the keys still (hidden), or has passed them on along the chain (disabled), or to
    // nobody (its panel disabled) and then to the chain's first control.
    QWidget *kept = m_window->focusWidget();
    const QPointer<QWidget> left = std::exchange(m_left, nullptr);
    if (kept && kept != m_window && !live(kept, m_window)) {
        handOver(placeIn(kept, m_window));
        return;
    }
    if (!left || left == m_window || live(left, m_window))
        return;
    // What the window's code put the keyboard on meanwhile stands.
    if (!kept || kept == m_window || kept == nextAfter(left))
        handOver(m_leftPlace);
}

QWidget *OpeningFocus::nextAfter(QWidget *control) const
{
    for (QWidget *c = control->nextInFocusChain(); c && c != control; c = c->nextInFocusChain())
        if (reachable(c, m_window))
            return c;
    return nullptr;
}

void OpeningFocus::placeKeyboard()
{
    // The focus frame of a button, tick or list row shows from the start, not only once the
    // user has pressed Tab; also on the control a window shown again kept (a menu's button
    // clicked before).
    m_window->setAttribute(Qt::WA_KeyboardFocusChange);
    m_landing = true;
    // A choice of the window's own (made before it shows, or in its showEvent, which comes
    // after this) stands.
    const QWidget *chosen = m_window->focusWidget();
    if (chosen && chosen != m_window && reachable(chosen, m_window) && !closeOrHelp(chosen))
        return;
    if (QWidget *first = firstControl(m_window, true))
        first->setFocus(Qt::OtherFocusReason);
}

void OpeningFocus::showCurrentRow(QWidget *control)
{
    // A list whose current row is not selected (none yet, a list filled again, a current row
    // in a hidden column) draws at most a faint mark: the row under the keyboard is selected,
    // in a shown column, and in view.
    auto *list = qobject_cast<QAbstractItemView *>(control);
    if (!list || !list->model() || !list->selectionModel())
        return;
    QItemSelectionModel *selection = list->selectionModel();
    QModelIndex current = list->currentIndex();
    if (!current.isValid()) {
        const QModelIndexList picked = selection->selectedIndexes();
        if (picked.isEmpty())
            return;
        current = picked.first();
    }
    int column = current.column();
    if (auto *tree = qobject_cast<QTreeView *>(list)) {
        const int columns = list->model()->columnCount(current.parent());
        while (column < columns && tree->isColumnHidden(column))
            ++column;
        if (column == columns)
            column = current.column();
    }
    const QModelIndex shown = current.sibling(current.row(), column);
    if (shown != list->currentIndex() || !selection->isSelected(shown)) {
        const auto rows = list->selectionBehavior() == QAbstractItemView::SelectRows
            ? QItemSelectionModel::Rows
            : QItemSelectionModel::NoUpdate;
        selection->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect | rows);
    }
    list->scrollTo(shown);
}

void OpeningFocus::focusChanged(QWidget *old, QWidget *now)
{
    if (now && now->window() == m_window) {
        // A box the keyboard lands in as the window opens or by a hand-over has its text
        // selected, as a Tab into it has: what is typed replaces the value shown.
        if (std::exchange(m_landing, false) || m_handingOver)
            selectText(now);
        if (isList(now))
            showCurrentRow(now);
    }
    // Only a move Qt made because the control left (hidden or disabled) within this window.
    if (m_handingOver || !old || old == m_window || old->window() != m_window)
        return;
    if (now && now->window() != m_window)
        return;
    if (!m_window->isVisible() || live(old, m_window))
        return;
    // The keyboard waits on the window itself until the change is done: where the window's
    // code places it meanwhile (a mode's first field) stands; only where it placed nothing does
    // the control now in the old one's place take it. A mode change may show the other half of
    // a button pair only after hiding this one.
    m_handingOver = true;
    m_window->setFocus(Qt::OtherFocusReason);
    m_handingOver = false;
    const QRect place = placeIn(old, m_window);
    const int handOver = ++m_handOvers;
    QTimer::singleShot(0, this, [this, place, handOver] {
        if (handOver != m_handOvers)
            return;
        QWidget *placed = m_window->focusWidget();
        if (!placed || placed == m_window)
            this->handOver(place);
    });
}

void OpeningFocus::handOver(const QRect &place)
{
    QWidget *to = successor(m_window, place);
    if (!to)
        return;
    m_handingOver = true;
    m_window->setAttribute(Qt::WA_KeyboardFocusChange);
    to->setFocus(Qt::OtherFocusReason);
    m_handingOver = false;
}

void OpeningFocus::handBack()
{
    // Only a window that had the keyboard, or left it nowhere (a box answered just before the
    // close), gives it on: another program's keyboard is left alone.
    QWidget *active = QApplication::activeWindow();
    if (active && active != m_window)
        return;
    QWidget *parent = m_window->parentWidget();
    if (!parent)
        return;
    QPointer<QWidget> back = parent->window();
    QTimer::singleShot(0, back, [back] {
        QWidget *now = QApplication::activeWindow();
        if (back && back->isVisible() && (!now || !now->isVisible())
            && (!QApplication::activeModalWidget() || QApplication::activeModalWidget() == back))
            back->activateWindow();
    });
}

} // namespace tolva
