#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QContextMenuEvent;
class QInputMethodEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QTextCursor;
class QWidget;

// The data-entry behaviour every window gives its fields, configured once per control:
//
//   FieldBehaviour::attach(ui->txt_ID, {.kind = InputKind::Digits, .captionLabel = ui->lbl_ID});
//   FieldBehaviour::attach(ui->txt_CompName_Kanji, {.ime = ImeMode::On,
//                          .captionLabel = ui->lbl_CompName, .readingBox = ui->txt_CompName_Kana});
//   FieldBehaviour::attach(ui->cmd_OK, {});            // a button: focus colours only
//
// It provides, through an event filter on the control:
// - the key filter by input kind (TxtKeyCheck) on typed characters and input-method commits;
//   Enter and Esc never reach the box, and Esc still reaches the window, so its cancel button
//   works;
// - one line in a one-line box: inserted tabs and line breaks become blanks (oneLineText), or
//   line breaks go (dropLineBreaks); a filtered box keeps of a paste or drop only what typing
//   could enter (typableText), and a paste rule can refuse a paste the box cannot take whole;
// - Enter moving the focus to the next control;
// - the focus pair (CtlGotFocus/CtlLostFocus): select all and light yellow while focused, the
//   caption label red; on leaving, outer half-width blanks trimmed and "'" stored as "’";
// - a typing limit that never cuts text code puts into the box;
// - input method on/off per field, a half-width katakana field converting typed kana on leaving,
//   and the reading capture of a kanji name box into its reading box.
namespace tolva {

enum class InputKind {
    Any = 0, // no key filter
    Decimal = 3, // "0"-"9" and at most one "."
    Digits = 4, // "0"-"9"
    DigitsHyphen = 5, // "0"-"9" and "-"
    AlphaNum = 6, // "a"-"z", "A"-"Z", "0"-"9"
};

enum class ImeMode {
    NoControl, // leave the input method as the control has it
    On, // input method enabled while the field has the focus
    Off, // input method disabled
    HalfKana, // enabled; typed kana become half-width katakana when the field is left
};

struct FieldOptions
{
    InputKind kind = InputKind::Any;
    ImeMode ime = ImeMode::NoControl;
    int maxLength = 0; // typing limit of a text box in characters (0 = none): typing,
                       // input-method commits and pastes stop there (drops are off);
                       // text set by code is kept whole
    bool enterMovesOn = true; // Enter moves to the next control (Tab order); not in
                              // multi-line boxes or on buttons
    bool focusLook = true; // focus colours and select-all of CtlGotFocus/CtlLostFocus
    bool cleanOnLeave = true; // the cleaning of CtlLostFocus: trim half-width blanks, "'" -> "’"
    bool keepQuote = false; // the box holds an e-mail address, a web address or a file path:
                            // leaving it trims but keeps "'" (a "’" there reaches nothing)
    QWidget *captionLabel = nullptr; // red while the field has the focus and takes input (a label,
                                     // or a check box that names its row)
    QLineEdit *readingBox = nullptr; // reading capture: append the collected readings here on leaving
    QList<QLabel *> captionLabels = {}; // further caption labels that turn red with captionLabel
    bool halfWidthDigits = false; // a number box without a key filter (a postal code): inserted
                                  // full-width digits and "－" arrive half-width, as in kind 5
    QString pasteRule = {}; // non-empty: a paste holding a character the key filter refuses, or
                            // more than the typing limit leaves room for, is refused whole with
                            // this text in an information box (never cut)
    bool dropLineBreaks = false; // a line break inserted into the one-line box goes rather than
                                 // becoming a blank: a value copied over two lines stays one word
                                 // (a name, a web address)
};

class FieldBehaviour : public QObject
{
    Q_OBJECT
public:
    // Attaches (or re-configures) the behaviour of one control; the helper lives as long as
    // the control. Works on QLineEdit, QPlainTextEdit, QTextEdit, buttons, combo boxes and
    // other controls (only what applies to the control is done).
    static FieldBehaviour *attach(QWidget *control, const FieldOptions &options = {});
    // The helper attached to a control, or nullptr.
    static FieldBehaviour *of(const QWidget *control);

    const FieldOptions &options() const { return m_options; }
    void setOptions(const FieldOptions &options);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FieldBehaviour(QWidget *control, const FieldOptions &options);
    bool handleKeyPress(QWidget *w, QKeyEvent *e);
    bool handleInputMethod(QWidget *w, QInputMethodEvent *e);
    void focusIn(QWidget *w);
    void focusOut(QWidget *w);
    void applyLimitSetup(QWidget *w);
    bool hasLimit(const QWidget *w) const;
    qsizetype room(const QWidget *w) const; // characters the typing limit still allows
    // Whether the helper pastes itself: a box with a typing limit, and every editable one-line
    // box (made one line, and held to pasteRule).
    bool pastesItself(const QWidget *w) const;
    void paste(QWidget *w);
    bool handleContextMenu(QWidget *w, QContextMenuEvent *e);
    void setCaptionsFocused(bool focused);
    void guardLabels();

    FieldOptions m_options;
    // The labels and reading box may go before the field (a window's children are deleted in
    // order, and a focused field is left while its window goes): only live ones are touched.
    QPointer<QWidget> m_captionGuard;
    QList<QPointer<QLabel>> m_captionsGuard;
    QPointer<QLineEdit> m_readingGuard;
    bool m_capturing = false;
    bool m_resending = false; // a filtered input-method event on its way to the box
    bool m_inField = false; // between a field entry and the field being left
    bool m_captionRed = false; // the caption label was made red at this field entry
    QString m_readingHeld; // readings when the focus last left for another window
};

// The routines behind the helper, for windows that call them directly.

// TxtKeyCheck's character rule: may a typed character c enter a box of this kind whose text
// (before the key, a selection included) is currentText?
bool keyAllowed(InputKind kind, QChar c, const QString &currentText);
// What a one-line box of this kind takes of text inserted otherwise than by typing (a paste, a
// drop): a tab or line break becomes a blank, or goes where the kind's key filter takes no
// blank (a line break also with dropLineBreaks); other control characters go; a box with a key
// filter takes the full-width forms of its characters as their half-width ones (halfWidthDigits:
// a box of kind Any its digits and "－").
QString oneLineText(
    InputKind kind, const QString &text, bool halfWidthDigits = false, bool dropLineBreaks = false);
// What of text the key filter of this kind lets in, typed one character after another after
// currentText (the box's text that stays): a paste or drop into a filtered one-line box keeps
// only that, after oneLineText ("〒123-4567" in kind 5 gives "123-4567").
QString typableText(InputKind kind, const QString &text, const QString &currentText = {});
// Whether the key filter of this kind would let every character of text in after currentText.
bool keysAllowed(InputKind kind, const QString &text, const QString &currentText = {});
// Whether the box takes input: enabled and not read-only (locked).
bool TxtIsEditable(const QWidget *box);
// Focus-in look: an editable text box gets its text selected and background &H9CFFFF;
// a push button gets &H9CFFFF; anything else is left alone.
void CtlGotFocus(QWidget *control);
// Focus-out: an editable text box is cleaned (outer half-width blanks, "'" -> "’") and turns
// white; a push button turns &HE0E0E0; anything else is left alone.
void CtlLostFocus(QWidget *control);
// The cleaning CtlLostFocus applies: only U+0020 is trimmed, then "'" becomes "’" (unless
// keepQuote: addresses and paths).
QString cleanFieldText(const QString &text, bool keepQuote = false);
// Caption label colour of a field: red (&HFF) when focused, dark grey (&H404040) otherwise.
void setCaptionFocused(QWidget *label, bool focused);
// A one-line box that does not have the focus shows a text that code puts into it from its first
// character (QLineEdit leaves the cursor, and with it the view, at the end): a long e-mail address
// shows its name, a web address its "http://". So does a value set again unchanged (a reload as an
// edit starts), and a box shows its start again as soon as the user leaves it (Tab, a click
// elsewhere, code moving the focus on; not a menu or another window, after which the user goes on
// at the caret). The user's own edits keep their cursor while in the box, and so does code that
// inserts into a box and gives it the focus. Every field with this behaviour gets it; windows call
// it for their other one-line boxes.
void showTextFromStart(QLineEdit *box);
// Puts the caret, and the selection the user had made, back where they stood when the user last
// left such a box (nothing while the user is in it): an insert button that takes the focus puts
// its text there, over the selection as typing would.
void restoreCaretWhenLeft(QLineEdit *box);
// Inserts text at the cursor, over its selection, as an undo step of its own in a multi-line box:
// Ctrl+Z takes back neither the typing before it nor the typing after it with it (an insert
// button's marker).
void insertAsUndoStep(QTextCursor &cursor, const QString &text);

} // namespace tolva
