#pragma once
#include "ui/FieldTable.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

// The form kit, part 2: the modes of a data-entry window (view, add, edit). Setting a mode gives
// the fields their look (FieldTable::applyMode), shows or enables the buttons named for it, sets
// the backgrounds and texts named for it, and moves the focus to the first field in add and edit
// mode. Closing the window (close box, a close() call, Esc in a dialog) runs the close check
// first. See docs/windows.md.
//
//   m_mode = new FormModeController(this, m_fields);
//   m_mode->showIn("cmd_New", FormMode::View);
//   m_mode->showIn("cmd_Save", FormMode::Add | FormMode::Edit);
//   m_mode->setFirstField("txt_CompName_Kanji");
//   m_mode->setSaveQuestion("変更内容を保存しますか？", [this] { return save(); });
//   m_mode->setMode(FormMode::View);
//
// A window with panes of their own modes gives each pane a controller: its scope is the pane
// (buttons are found in it), it may have no field table and give its looks with setLook, and the
// close check of each runs when the window closes.
namespace tolva {

class FormModeController : public QObject
{
    Q_OBJECT
public:
    // The controller is a child of scope (a window, or a pane placed in its window already) and
    // watches the close requests of scope's window. fields may be nullptr.
    FormModeController(QWidget *scope, FieldTable *fields);

    FormMode mode() const { return m_mode; }
    // Looks, buttons and focus of the mode, then modeChanged. Records are loaded by the window
    // (FieldTable::load / clear) before or after, as it needs. False, with nothing changed, when
    // the gate of a mode not yet current refused it.
    bool setMode(FormMode mode);

    // A button (object name, anywhere in the scope) shown only in these modes, hidden otherwise.
    void showIn(const QString &button, FormModes modes);
    // A button shown (or hidden) in these modes and left as the window set it in the others (a
    // delete button hidden while editing, shown in view mode only once a record is loaded).
    void setVisibleIn(const QString &button, FormModes modes, bool visible);
    // A button enabled only in these modes, disabled otherwise.
    void enableIn(const QString &button, FormModes modes);
    // A control's background (object name: a list, a panel, a field) in these modes, and out of
    // them; a list's is its rows' area. Set after the fields' looks, so it can recolour a
    // field's read-only look.
    void backIn(const QString &control, FormModes modes, const QColor &in, const QColor &out);
    // A label's or button's text in one mode (a save button reading "登録する" or "更新する");
    // the other modes leave the text as it is.
    void textIn(const QString &control, FormMode mode, const QString &text);
    // The field that takes the focus when add or edit mode starts (when visible and enabled).
    void setFirstField(const QString &name);
    // The scope's own part of a mode's look (panels, colours of its own), run after the field
    // table's look; the only look of a controller without a field table.
    void setLook(std::function<void(FormMode)> look);
    // Asked before the mode starts (an edit lock taken); false keeps the current mode.
    void setGate(FormMode mode, std::function<bool()> mayStart);

    // Close check, Yes/No/Cancel: closing in add or edit mode with a changed field
    // (FieldTable::isDirty) asks text. Yes runs save and closes only when it returns true; No
    // closes without saving; Cancel keeps the window open as it is.
    void setSaveQuestion(const QString &text, std::function<bool()> save);
    // Close check, Yes/No: closing in this mode asks text, changed or not; Yes closes, No keeps
    // the window open. Takes precedence over the save question in that mode.
    void setLeaveQuestion(FormMode mode, const QString &text);

    // Runs the close check; true when the window may close. The window's own close paths need
    // not call it: the close event and a dialog's Esc run it.
    bool confirmClose();

signals:
    void modeChanged(tolva::FormMode mode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyButtons();
    QWidget *boxParent() const;

    QPointer<QWidget> m_window; // the scope
    QPointer<FieldTable> m_fields;
    FormMode m_mode = FormMode::View;
    QHash<QString, FormModes> m_shownIn;
    QHash<QString, FormModes> m_hiddenIn;
    QHash<QString, FormModes> m_enabledIn;
    struct Back
    {
        FormModes modes;
        QColor in;
        QColor out;
    };
    QHash<QString, Back> m_backIn;
    QHash<QString, QHash<int, QString>> m_textIn;
    QString m_firstField;
    QString m_saveText;
    std::function<bool()> m_save;
    QHash<int, QString> m_leaveText;
    std::function<void(FormMode)> m_look;
    QHash<int, std::function<bool()>> m_gates;
};

} // namespace tolva
