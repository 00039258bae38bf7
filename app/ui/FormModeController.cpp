/*
 * Drives a form's mode changes and its close check. setMode asks the new mode's gate, then applies
 * the field table's look, the optional scope look, the buttons, backgrounds and texts, and the
 * first-field focus, and only then emits modeChanged. The per-control tables are keyed by object
 * name and looked up again in the scope on every apply, so a control created after it was
 * registered is picked up on the next apply. The filter on the scope's window turns a close
 * request or a dialog's bare Esc into confirmClose.
 */
#include "ui/FormModeController.h"

#include "common/AppGlobals.h"
#include "ui/Look.h"
#include "ui/ScreenRoutines.h"
#include "ui/Services.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QKeyEvent>

namespace tolva {

FormModeController::FormModeController(QWidget *scope, FieldTable *fields)
    : QObject(scope), m_window(scope), m_fields(fields)
{
    // Close and Esc reach the window, not a pane, so the filter watches scope's window, and
    // eventFilter ignores every other object.
    scope->window()->installEventFilter(this);
}

bool FormModeController::setMode(FormMode mode)
{
    // The gate is asked only on a real change, so setMode with the current mode reapplies looks
    // and buttons without asking again.
    if (mode != m_mode) {
        const auto gate = m_gates.constFind(int(mode));
        if (gate != m_gates.cend() && !(*gate)())
            return false;
    }
    m_mode = mode;
    if (m_fields)
        m_fields->applyMode(mode);
    if (m_look)
        m_look(mode);
    applyButtons();
    // Focus moves in every mode but View, and only when a first field was named.
    if (mode != FormMode::View && !m_firstField.isEmpty() && m_window) {
        QWidget *first = m_fields ? m_fields->widget(m_firstField) : nullptr;
        if (!first)
            first = m_window->findChild<QWidget *>(m_firstField);
        QWidget *window = m_window->window();
        // A shown window takes the move through CtlSetFocus; before it is shown, setFocus on an
        // enabled field that will be visible is kept until the window appears.
        if (window->isVisible())
            CtlSetFocus(first);
        else if (first && first->isEnabled() && first->isVisibleTo(window))
            first->setFocus(); // taken when the window is shown
    }
    emit modeChanged(mode);
    return true;
}

void FormModeController::showIn(const QString &button, FormModes modes)
{
    m_shownIn.insert(button, modes);
    // The complement makes applyButtons hide the button in every other mode, unlike setVisibleIn,
    // which touches only the modes it is given.
    m_hiddenIn.insert(button, ~modes);
    applyButtons();
}

void FormModeController::setVisibleIn(const QString &button, FormModes modes, bool visible)
{
    // operator[] creates empty sets for a new name. Example: showIn(b, View) then setVisibleIn(b,
    // Edit, true) gives shown View|Edit and hidden every mode but those two.
    FormModes &shown = m_shownIn[button];
    FormModes &hidden = m_hiddenIn[button];
    shown = visible ? shown | modes : shown & ~modes;
    hidden = visible ? hidden & ~modes : hidden | modes;
    applyButtons();
}

void FormModeController::enableIn(const QString &button, FormModes modes)
{
    m_enabledIn.insert(button, modes);
    applyButtons();
}

void FormModeController::backIn(const QString &control, FormModes modes, const QColor &in, const QColor &out)
{
    m_backIn.insert(control, {modes, in, out});
    applyButtons();
}

void FormModeController::textIn(const QString &control, FormMode mode, const QString &text)
{
    m_textIn[control].insert(int(mode), text);
    applyButtons();
}

void FormModeController::setFirstField(const QString &name)
{
    m_firstField = name;
}

void FormModeController::setLook(std::function<void(FormMode)> look)
{
    m_look = std::move(look);
}

void FormModeController::setGate(FormMode mode, std::function<bool()> mayStart)
{
    m_gates.insert(int(mode), std::move(mayStart));
}

void FormModeController::setSaveQuestion(const QString &text, std::function<bool()> save)
{
    m_saveText = text;
    m_save = std::move(save);
}

void FormModeController::setLeaveQuestion(FormMode mode, const QString &text)
{
    m_leaveText.insert(int(mode), text);
}

void FormModeController::applyButtons()
{
    if (!m_window)
        return;
    // Backgrounds and texts first: hiding or disabling the focused control moves the focus, and
    // the field it lands on must show its focus look over the mode's background.
    for (auto it = m_backIn.cbegin(); it != m_backIn.cend(); ++it) {
        QWidget *w = m_window->findChild<QWidget *>(it.key());
        if (auto *view = qobject_cast<QAbstractItemView *>(w))
            w = view->viewport(); // the rows' background; the header keeps its own
        if (w)
            setBackground(w, it->modes.testFlag(m_mode) ? it->in : it->out);
    }
    for (auto it = m_textIn.cbegin(); it != m_textIn.cend(); ++it) {
        auto *w = m_window->findChild<QWidget *>(it.key());
        if (w && it->contains(int(m_mode)))
            w->setProperty("text", it->value(int(m_mode)));
    }
    // A mode in neither set leaves the button as the window last set it.
    for (auto it = m_shownIn.cbegin(); it != m_shownIn.cend(); ++it) {
        auto *b = m_window->findChild<QWidget *>(it.key());
        if (b && it.value().testFlag(m_mode))
            b->show();
        else if (b && m_hiddenIn.value(it.key()).testFlag(m_mode))
            b->hide();
    }
    for (auto it = m_enabledIn.cbegin(); it != m_enabledIn.cend(); ++it)
        if (auto *b = m_window->findChild<QWidget *>(it.key()))
            b->setEnabled(it.value().testFlag(m_mode));
}

QWidget *FormModeController::boxParent() const
{
    return m_window ? m_window->window() : nullptr;
}

bool FormModeController::confirmClose()
{
    if (m_mode == FormMode::View)
        return true;
    const QString title = globals().appTitle;
    // A leave question for the current mode wins over the save question and is asked whether or
    // not anything changed.
    const QString leave = m_leaveText.value(int(m_mode));
    if (!leave.isEmpty())
        return Services::messages().askYesNo(boxParent(), title, leave);
    // With no save question, no field table or no changed field, the window closes without asking.
    if (m_saveText.isEmpty() || !m_fields || !m_fields->isDirty())
        return true;
    const auto answer = Services::messages().show(boxParent(), QMessageBox::Question, title, m_saveText,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // Yes closes only when a save callback is set and returns true; any answer other than Yes or
    // No keeps the window open.
    if (answer == QMessageBox::Yes)
        return m_save && m_save();
    return answer == QMessageBox::No;
}

bool FormModeController::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_window || watched != m_window->window())
        return false;
    if (event->type() == QEvent::Close) {
        // Ignoring the event and returning true keeps the window open; returning false lets the
        // close go on.
        if (!confirmClose()) {
            event->ignore();
            return true;
        }
        return false;
    }
    // A dialog's Esc rejects it without a close event.
    if (event->type() == QEvent::KeyPress && qobject_cast<QDialog *>(watched)) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Only a bare Esc is checked; when the check passes, the key goes on and the dialog
        // rejects as usual.
        if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier && !confirmClose())
            return true;
    }
    return false;
}

} // namespace tolva
