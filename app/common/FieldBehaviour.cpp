/*
 * Gives data-entry controls the behaviour of the program's forms through a FieldBehaviour helper,
 * parented to its control and found again through a dynamic property. The helper filters the
 * control's events, checking key presses and input-method commits against the field's InputKind,
 * letting Enter move on like Tab and handing Esc to the window. Focus entering and leaving
 * switches the input method, focus and caption colours, captures an IME reading into another box,
 * and cleans or converts the text on leave. For line edits, a maximum length cuts user insertions
 * to fit.
 */
#include "common/FieldBehaviour.h"

#include "common/ImeReading.h"
#include "common/TextWidth.h"
#include "common/VbColor.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace tolva {

namespace {

// Holds the helper pointer on the control, so attach and of find an existing helper instead of
// filtering twice.
const char kHelperProperty[] = "tolvaFieldBehaviour";

bool isTextBox(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
        || qobject_cast<const QTextEdit *>(w);
}

bool isMultiLine(const QWidget *w)
{
    return qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

bool isCommandButton(const QWidget *w)
{
    return qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w);
}

QString boxText(const QWidget *w)
{
    if (auto *le = qobject_cast<const QLineEdit *>(w))
        return le->text();
    if (auto *pe = qobject_cast<const QPlainTextEdit *>(w))
        return pe->toPlainText();
    if (auto *te = qobject_cast<const QTextEdit *>(w))
        return te->toPlainText();
    return {};
}

void setBoxText(QWidget *w, const QString &text)
{
    // Equal text is left alone, so the box's cursor and selection are not reset when nothing would
    // change.
    if (boxText(w) == text)
        return;
    if (auto *le = qobject_cast<QLineEdit *>(w))
        le->setText(text);
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(w))
        pe->setPlainText(text);
    else if (auto *te = qobject_cast<QTextEdit *>(w))
        te->setPlainText(text);
}

void selectAll(QWidget *w)
{
    if (auto *le = qobject_cast<QLineEdit *>(w))
        le->selectAll();
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(w))
        pe->selectAll();
    else if (auto *te = qobject_cast<QTextEdit *>(w))
        te->selectAll();
}

// The colour is given as a bbggrr value and converted by vbColor; the role is Base for boxes and
// Button for buttons.
void setBack(QWidget *w, std::uint32_t bbggrr, QPalette::ColorRole role)
{
    QPalette p = w->palette();
    p.setColor(role, vbColor(bbggrr));
    w->setPalette(p);
}

// A field "takes input": a text box when it is editable, any other control when enabled.
bool takesInput(const QWidget *w)
{
    return isTextBox(w) ? TxtIsEditable(w) : w->isEnabled();
}

bool isEnterKey(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// The Enter of the data-entry windows: the window gets a Tab key and moves to the next control.
void moveOn(QWidget *w)
{
    // Sent synchronously to the control itself, so focus moves as if Tab had been pressed there.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &tab);
}

// Focus that leaves for another application or a context menu is no field change.
bool isFieldChange(const QFocusEvent *e)
{
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

} // namespace

bool keyAllowed(InputKind kind, QChar c, const QString &currentText)
{
    const char16_t u = c.unicode();
    const bool digit = u >= u'0' && u <= u'9';
    switch (kind) {
    case InputKind::Any:
        return true;
    case InputKind::Decimal:
        // Decimal allows at most one point: with "12." in the box a second '.' is refused, while
        // digits still pass.
        return digit || (u == u'.' && !currentText.contains(QLatin1Char('.')));
    case InputKind::Digits:
        return digit;
    case InputKind::DigitsHyphen:
        return digit || u == u'-';
    case InputKind::AlphaNum:
        // Only ASCII letters and digits count; full-width characters are refused by every kind but
        // Any.
        return digit || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    }
    return false;
}

bool TxtIsEditable(const QWidget *box)
{
    // The readOnly property covers all three box types; a null pointer or a disabled widget is not
    // editable.
    return box && box->isEnabled() && !box->property("readOnly").toBool();
}

QString cleanFieldText(const QString &text)
{
    // Trims only ASCII spaces at both ends, not tabs or full-width spaces, and turns each
    // apostrophe into U+2019, so "  it's " becomes "it’s".
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    QString out = text.mid(begin, end - begin);
    out.replace(QLatin1Char('\''), QChar(0x2019));
    return out;
}

void CtlGotFocus(QWidget *control)
{
    if (!control)
        return;
    if (isTextBox(control)) {
        // Read-only and disabled boxes keep their look and get no selection.
        if (!TxtIsEditable(control))
            return;
        selectAll(control);
        setBack(control, vbcolors::FocusBack, QPalette::Base);
    } else if (isCommandButton(control)) {
        setBack(control, vbcolors::FocusBack, QPalette::Button);
    }
}

void CtlLostFocus(QWidget *control)
{
    if (!control)
        return;
    if (isTextBox(control)) {
        if (!TxtIsEditable(control))
            return;
        // Leaving an editable box cleans its text before restoring the white background.
        setBoxText(control, cleanFieldText(boxText(control)));
        setBack(control, vbcolors::White, QPalette::Base);
    } else if (isCommandButton(control)) {
        setBack(control, vbcolors::ButtonBack, QPalette::Button);
    }
}

void setCaptionFocused(QLabel *label, bool focused)
{
    if (!label)
        return;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText,
               vbColor(focused ? vbcolors::CaptionFocus : vbcolors::CaptionNormal));
    label->setPalette(p);
}

FieldBehaviour::FieldBehaviour(QWidget *control, const FieldOptions &options)
    : QObject(control), m_options(options)
{
    control->setProperty(kHelperProperty, QVariant::fromValue<QObject *>(this));
    control->installEventFilter(this);
    // Only line edits track their text, so the maximum length applies to QLineEdit alone.
    if (auto *le = qobject_cast<QLineEdit *>(control)) {
        m_lastText = le->text();
        connect(le, &QLineEdit::textChanged, this, &FieldBehaviour::rememberText);
        connect(le, &QLineEdit::textEdited, this, &FieldBehaviour::onTextEdited);
    }
}

FieldBehaviour *FieldBehaviour::attach(QWidget *control, const FieldOptions &options)
{
    if (!control)
        return nullptr;
    // A second attach only replaces the options, so the filter and the connections are never added
    // twice.
    if (FieldBehaviour *existing = of(control)) {
        existing->setOptions(options);
        return existing;
    }
    return new FieldBehaviour(control, options);
}

FieldBehaviour *FieldBehaviour::of(const QWidget *control)
{
    if (!control)
        return nullptr;
    return qobject_cast<FieldBehaviour *>(control->property(kHelperProperty).value<QObject *>());
}

void FieldBehaviour::setOptions(const FieldOptions &options)
{
    m_options = options;
}

bool FieldBehaviour::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w != parent())
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Esc belongs to the window's cancel button, never to the box.
        auto *k = static_cast<QKeyEvent *>(event);
        // Ignoring the override and returning true keeps the box from claiming Esc, so the
        // window's shortcut gets it; boxes of kind Any keep their Esc.
        if (k->key() == Qt::Key_Escape && m_options.kind != InputKind::Any) {
            k->ignore();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress:
        return handleKeyPress(w, static_cast<QKeyEvent *>(event));
    case QEvent::InputMethod:
        return handleInputMethod(w, static_cast<QInputMethodEvent *>(event));
    case QEvent::FocusIn:
        if (isFieldChange(static_cast<QFocusEvent *>(event)))
            focusIn(w);
        return false;
    case QEvent::FocusOut:
        if (isFieldChange(static_cast<QFocusEvent *>(event)))
            focusOut(w);
        return false;
    default:
        return false;
    }
}

bool FieldBehaviour::handleKeyPress(QWidget *w, QKeyEvent *e)
{
    const bool filtered = m_options.kind != InputKind::Any && isTextBox(w);
    // For a filtered but locked box this also skips the Enter move below.
    if (filtered && !TxtIsEditable(w))
        return false; // a locked box gets every key and ignores it itself

    // Plain Enter only; with Ctrl, Alt or Shift it falls through to the checks below.
    if (isEnterKey(e) && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
        // Multi-line boxes and buttons keep Enter, for new lines and for pressing.
        const bool moves = m_options.enterMovesOn && !isMultiLine(w) && !isCommandButton(w);
        if (moves) {
            moveOn(w);
            return true;
        }
        // When Enter does not move on, a filtered box swallows it and any other control receives
        // it.
        return filtered; // swallowed by the key filter
    }
    if (!filtered)
        return false;

    if (e->key() == Qt::Key_Escape) {
        // Swallowed by the box, but handed on to the window (cancel button, dialog reject).
        e->ignore();
        return true;
    }
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false; // copy, paste, cut, undo and other shortcuts pass
    const QString typed = e->text();
    if (typed.isEmpty())
        return false; // navigation and editing keys that type nothing
    QString current = boxText(w);
    // Each character is checked against the text plus those already accepted, so one press cannot
    // bring two points into a Decimal box. One refused character refuses the whole press.
    for (QChar c : typed) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false; // Backspace and other control characters pass
        if (!keyAllowed(m_options.kind, c, current))
            return true; // refused: swallowed without a beep
        current += c;
    }
    return false; // accepted: the box inserts it and replaces any selection
}

bool FieldBehaviour::handleInputMethod(QWidget *w, QInputMethodEvent *e)
{
    if (m_options.kind == InputKind::Any || !isTextBox(w) || e->commitString().isEmpty()
        || !TxtIsEditable(w))
        return false;
    // An input-method commit is typing: its characters go through the same filter.
    QString current = boxText(w);
    QString kept;
    for (QChar c : e->commitString()) {
        // Unlike a key press, refused characters are dropped one by one and the rest is kept, so
        // committing "1a2" to a Digits box keeps "12".
        if (keyAllowed(m_options.kind, c, current + kept))
            kept += c;
    }
    if (kept == e->commitString())
        return false;
    QInputMethodEvent filteredEvent(e->preeditString(), e->attributes());
    filteredEvent.setCommitString(kept, e->replacementStart(), e->replacementLength());
    // The filter is removed while the trimmed event is sent, so that event is not filtered again,
    // and installed afterwards. The original event is then swallowed.
    w->removeEventFilter(this);
    QCoreApplication::sendEvent(w, &filteredEvent);
    w->installEventFilter(this);
    return true;
}

void FieldBehaviour::focusIn(QWidget *w)
{
    switch (m_options.ime) {
    case ImeMode::NoControl:
        break;
    case ImeMode::On:
    case ImeMode::HalfKana:
        // The input method is allowed on editable boxes and on other controls, and kept off on
        // read-only or disabled boxes.
        w->setAttribute(Qt::WA_InputMethodEnabled, TxtIsEditable(w) || !isTextBox(w));
        break;
    case ImeMode::Off:
        w->setAttribute(Qt::WA_InputMethodEnabled, false);
        break;
    }
    if (m_options.focusLook)
        CtlGotFocus(w);
    if (m_options.captionLabel && takesInput(w))
        setCaptionFocused(m_options.captionLabel, true);
    // m_capturing records that this helper started the reading capture, so focusOut ends only what
    // it began.
    if (m_options.readingBox && TxtIsEditable(w)) {
        ImeReading::start(w);
        m_capturing = true;
    }
}

void FieldBehaviour::focusOut(QWidget *w)
{
    if (m_capturing) {
        m_capturing = false;
        // The capture is ended only if it still belongs to this control, and the captured reading
        // is appended to the reading box.
        if (ImeReading::box() == w)
            ImeReading::end();
        if (m_options.readingBox && TxtIsEditable(w))
            m_options.readingBox->setText(m_options.readingBox->text() + ImeReading::buffer());
    }
    if (m_options.ime == ImeMode::HalfKana && isTextBox(w) && TxtIsEditable(w))
        setBoxText(w, TextWidth::halfKana(boxText(w)));
    // With focusLook, cleaning happens inside CtlLostFocus; cleanOnLeave alone cleans the text
    // without changing colours.
    if (m_options.focusLook)
        CtlLostFocus(w);
    else if (m_options.cleanOnLeave && isTextBox(w) && TxtIsEditable(w))
        setBoxText(w, cleanFieldText(boxText(w)));
    if (m_options.captionLabel && takesInput(w))
        setCaptionFocused(m_options.captionLabel, false);
}

// Keeps the last two texts seen through textChanged; onTextEdited uses the older one as the text
// before the edit.
void FieldBehaviour::rememberText(const QString &text)
{
    m_previousText = m_lastText;
    m_lastText = text;
}

void FieldBehaviour::onTextEdited(const QString &text)
{
    auto *le = qobject_cast<QLineEdit *>(parent());
    const int limit = m_options.maxLength;
    const QString &old = m_previousText;
    // Nothing is cut without a line edit or limit, while this method is itself setting the text,
    // when the text fits, or when it did not grow.
    if (!le || limit <= 0 || m_limiting || text.size() <= limit || text.size() <= old.size())
        return;
    // Keep what the user inserted only as far as it fits; text set by code is never cut.
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < text.size() && old.at(prefix) == text.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    // The suffix scan stops where the prefix ends, so the two never overlap.
    while (suffix < old.size() - prefix && suffix < text.size() - prefix
           && old.at(old.size() - 1 - suffix) == text.at(text.size() - 1 - suffix))
        ++suffix;
    const QString inserted = text.mid(prefix, text.size() - prefix - suffix);
    const qsizetype kept = prefix + suffix; // characters of the old text that stay
    const qsizetype room = qMax<qsizetype>(0, limit - kept);
    const QString fitted = inserted.left(room);
    m_limiting = true;
    // With limit 5 and old text "abcd", inserting "xyz" at the end gives "abcdxyz": prefix 4,
    // suffix 0 and room 1, so "abcdx" is set and the cursor sits at 5.
    le->setText(text.left(prefix) + fitted + text.right(suffix));
    le->setCursorPosition(int(prefix + fitted.size()));
    m_limiting = false;
}

} // namespace tolva
