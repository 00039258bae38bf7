#include "ui/FieldBehaviour.h"

#include "common/AppGlobals.h"
#include "common/TextWidth.h"
#include "common/VbColor.h"
#include "ui/ImeReading.h"
#include "ui/Look.h"
#include "ui/Services.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QValidator>

#include <limits>
#include <memory>
#include <utility>

namespace tolva {

namespace {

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
    if (boxText(w) == text)
        return;
    if (auto *le = qobject_cast<QLineEdit *>(w))
        le->setText(text);
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(w))
        pe->setPlainText(text);
    else if (auto *te = qobject_cast<QTextEdit *>(w))
        te->setPlainText(text);
}

// The standard menus name their paste action "edit-paste", except QLineEdit's, found by its text.
QAction *pasteAction(QMenu *menu)
{
    if (auto *a = menu->findChild<QAction *>(QStringLiteral("edit-paste")))
        return a;
    const QString text = QLineEdit::tr("&Paste");
    for (QAction *a : menu->actions()) {
        if (a->text() == text || a->text().startsWith(text + QLatin1Char('\t')))
            return a;
    }
    return nullptr;
}

qsizetype selectedLength(const QWidget *w)
{
    if (auto *le = qobject_cast<const QLineEdit *>(w))
        return le->selectedText().size();
    if (auto *pe = qobject_cast<const QPlainTextEdit *>(w))
        return pe->textCursor().selectedText().size();
    if (auto *te = qobject_cast<const QTextEdit *>(w))
        return te->textCursor().selectedText().size();
    return 0;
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

void setBack(QWidget *w, std::uint32_t bbggrr, QPalette::ColorRole role)
{
    setInputFace(w, role, vbColor(bbggrr));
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
// A date or time picker would spend that Tab on its next section (year, month, day), so the
// window itself takes it.
void moveOn(QWidget *w)
{
    // A move by the keyboard, as Tab's: a button or tick it lands on shows its focus frame.
    w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(qobject_cast<QDateTimeEdit *>(w) ? w->window() : w, &tab);
}

// The options of the group an option button belongs to (its button group, also while code
// clears it with the group's exclusiveness off, or the auto-exclusive option buttons of its
// parent).
QList<QAbstractButton *> optionGroup(QRadioButton *option)
{
    if (QButtonGroup *g = option->group())
        return g->buttons();
    QList<QAbstractButton *> out;
    if (!option->autoExclusive() || !option->parentWidget())
        return out;
    const auto siblings = option->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    for (QRadioButton *r : siblings)
        if (r->autoExclusive() && !r->group())
            out << r;
    return out;
}

// Tab and Enter enter a group of options at its chosen one, so a Space there keeps the choice:
// the chosen option is the group's one Tab stop (the platform keeps one, the last focused).
void makeGroupTabStop(QRadioButton *chosen)
{
    for (QAbstractButton *b : optionGroup(chosen)) {
        const Qt::FocusPolicy p = b->focusPolicy();
        b->setFocusPolicy(
            b == chosen ? Qt::FocusPolicy(p | Qt::TabFocus) : Qt::FocusPolicy(p & ~Qt::TabFocus));
    }
}

// Focus that leaves for another application or a context menu is no field change.
bool isFieldChange(const QFocusEvent *e)
{
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

// The field each window's user is in. A box takes the focus away without a field change; when
// code then moves the focus on, the field left behind gets no focus event of its own, so the
// next entry in the same window leaves it.
QHash<const QWidget *, QPointer<FieldBehaviour>> &fieldInWindow()
{
    static QHash<const QWidget *, QPointer<FieldBehaviour>> fields;
    return fields;
}

// What the user puts into a one-line box is made one line however it arrives (a drop, the
// selection's middle-click paste, an input-method commit): the validator sees every change
// before the box signals it. Of the part that arrived, a filtered box keeps only what typing
// could enter; the rest of the text (set by code, say a stored "〒100-0001") keeps its
// characters. Text that code sets is left alone (setText resets isModified).
class OneLineValidator : public QValidator
{
public:
    OneLineValidator(QLineEdit *box, FieldBehaviour *helper)
        : QValidator(box), m_box(box), m_helper(helper), m_before(box->text())
    {
        connect(box, &QLineEdit::textChanged, this, [this](const QString &text) { m_before = text; });
    }

    State validate(QString &input, int &pos) const override
    {
        if (!m_helper || !m_box->isModified())
            return Acceptable;
        const FieldOptions &o = m_helper->options();
        const auto line = [&o](const QString &text) {
            return oneLineText(o.kind, text, o.halfWidthDigits, o.dropLineBreaks);
        };
        // The part that arrived lies between what stayed in front of it and behind it.
        qsizetype head = 0;
        while (head < input.size() && head < m_before.size() && input.at(head) == m_before.at(head))
            ++head;
        qsizetype tail = 0;
        while (tail < input.size() - head && tail < m_before.size() - head
            && input.at(input.size() - 1 - tail) == m_before.at(m_before.size() - 1 - tail))
            ++tail;
        const qsizetype end = input.size() - tail;
        const QString front = line(input.left(head)), back = line(input.mid(end));
        const auto arrived = [&](qsizetype to) {
            return typableText(o.kind, line(input.mid(head, to - head)), front + back);
        };
        const QString clean = front + arrived(end) + back;
        if (clean != input) {
            const qsizetype at = pos <= head ? line(input.left(pos)).size()
                : pos >= end                 ? clean.size() - line(input.mid(pos)).size()
                                             : front.size() + arrived(pos).size();
            pos = int(qBound<qsizetype>(0, at, clean.size()));
            input = clean;
        }
        return Acceptable;
    }

private:
    QLineEdit *m_box;
    QPointer<FieldBehaviour> m_helper;
    QString m_before; // the text before the change being validated
};

} // namespace

bool keyAllowed(InputKind kind, QChar c, const QString &currentText)
{
    const char16_t u = c.unicode();
    const bool digit = u >= u'0' && u <= u'9';
    switch (kind) {
    case InputKind::Any:
        return true;
    case InputKind::Decimal:
        return digit || (u == u'.' && !currentText.contains(QLatin1Char('.')));
    case InputKind::Digits:
        return digit;
    case InputKind::DigitsHyphen:
        return digit || u == u'-';
    case InputKind::AlphaNum:
        return digit || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    }
    return false;
}

QString oneLineText(InputKind kind, const QString &text, bool halfWidthDigits, bool dropLineBreaks)
{
    const bool takesBlanks = kind == InputKind::Any;
    const InputKind widthKind = takesBlanks && halfWidthDigits ? InputKind::DigitsHyphen : kind;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t u = text.at(i).unicode();
        if (u == u'\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            continue; // CR LF is one line break
        if (u == u'\t' || u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029) {
            if (takesBlanks && (u == u'\t' || !dropLineBreaks))
                out += QLatin1Char(' ');
            continue;
        }
        if (text.at(i).category() == QChar::Other_Control)
            continue;
        // Full-width ASCII forms (U+FF01-U+FF5E) of the characters the key filter takes.
        if (widthKind != InputKind::Any && u >= 0xFF01 && u <= 0xFF5E
            && keyAllowed(widthKind, QChar(char16_t(u - 0xFEE0)), {}))
            u = char16_t(u - 0xFEE0);
        out += QChar(u);
    }
    return out;
}

QString typableText(InputKind kind, const QString &text, const QString &currentText)
{
    if (kind == InputKind::Any)
        return text;
    QString kept;
    for (QChar c : text) {
        if (keyAllowed(kind, c, currentText + kept))
            kept += c;
    }
    return kept;
}

bool keysAllowed(InputKind kind, const QString &text, const QString &currentText)
{
    return typableText(kind, text, currentText) == text;
}

bool TxtIsEditable(const QWidget *box)
{
    return box && box->isEnabled() && !box->property("readOnly").toBool();
}

QString cleanFieldText(const QString &text, bool keepQuote)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    QString out = text.mid(begin, end - begin);
    if (!keepQuote)
        out.replace(QLatin1Char('\''), QChar(0x2019));
    return out;
}

void CtlGotFocus(QWidget *control)
{
    if (!control)
        return;
    if (isTextBox(control)) {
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
        setBoxText(control, cleanFieldText(boxText(control)));
        setBack(control, vbcolors::White, QPalette::Base);
    } else if (isCommandButton(control)) {
        setBack(control, vbcolors::ButtonBack, QPalette::Button);
    }
}

void setCaptionFocused(QWidget *label, bool focused)
{
    if (!label)
        return;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, vbColor(focused ? vbcolors::CaptionFocus : vbcolors::CaptionNormal));
    label->setPalette(p);
}

FieldBehaviour::FieldBehaviour(QWidget *control, const FieldOptions &options)
    : QObject(control), m_options(options)
{
    control->setProperty(kHelperProperty, QVariant::fromValue<QObject *>(this));
    control->installEventFilter(this);
    // A box that takes input starts with the face leaving it gives, not that of the panel below.
    if (options.focusLook && isTextBox(control) && TxtIsEditable(control))
        setBack(control, vbcolors::White, QPalette::Base);
    if (auto *box = qobject_cast<QLineEdit *>(control)) {
        showTextFromStart(box);
        if (!box->validator())
            box->setValidator(new OneLineValidator(box, this));
    }
    // Tab moves on from a multi-line box as from any other: typed there it would be saved as a
    // tab, and a keyboard user could not leave the box.
    if (auto *lines = qobject_cast<QPlainTextEdit *>(control))
        lines->setTabChangesFocus(true);
    else if (auto *rich = qobject_cast<QTextEdit *>(control))
        rich->setTabChangesFocus(true);
    applyLimitSetup(control);
    guardLabels();
    if (auto *option = qobject_cast<QRadioButton *>(control)) {
        connect(option, &QAbstractButton::toggled, this, [option](bool on) {
            if (on)
                makeGroupTabStop(option);
        });
        if (option->isChecked())
            makeGroupTabStop(option);
    }
}

void FieldBehaviour::guardLabels()
{
    m_captionGuard = m_options.captionLabel;
    m_captionsGuard.clear();
    for (QLabel *l : std::as_const(m_options.captionLabels))
        m_captionsGuard << QPointer<QLabel>(l);
    m_readingGuard = m_options.readingBox;
}

FieldBehaviour *FieldBehaviour::attach(QWidget *control, const FieldOptions &options)
{
    if (!control)
        return nullptr;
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
    guardLabels();
    if (auto *w = qobject_cast<QWidget *>(parent()))
        applyLimitSetup(w);
}

bool FieldBehaviour::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(parent());
    if (!w)
        return false;
    if (watched != w) {
        // A multi-line box gets its context menu through its viewport.
        if (event->type() == QEvent::ContextMenu && hasLimit(w))
            return handleContextMenu(w, static_cast<QContextMenuEvent *>(event));
        return false;
    }
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Esc belongs to the window's cancel button, never to the box.
        auto *k = static_cast<QKeyEvent *>(event);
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
    case QEvent::ContextMenu:
        if (pastesItself(w))
            return handleContextMenu(w, static_cast<QContextMenuEvent *>(event));
        return false;
    case QEvent::FocusIn:
        // Coming back from another application or a context menu is no new field entry.
        if (!m_inField && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
            m_inField = true;
            focusIn(w);
        } else if (m_inField && m_capturing && ImeReading::box() != w) {
            // While the user was in another window, a name box there took the one capture:
            // capture again, starting from what this field had read.
            ImeReading::resume(w, m_readingHeld);
        }
        return false;
    case QEvent::FocusOut:
        if (m_inField && isFieldChange(static_cast<QFocusEvent *>(event))) {
            m_inField = false;
            focusOut(w);
        } else if (m_inField && m_capturing && ImeReading::box() == w) {
            m_readingHeld = ImeReading::buffer();
        }
        return false;
    default:
        return false;
    }
}

bool FieldBehaviour::handleKeyPress(QWidget *w, QKeyEvent *e)
{
    const bool filtered = m_options.kind != InputKind::Any && isTextBox(w);

    // Enter moves on before the key filter sees it, so a locked box moves on too.
    if (isEnterKey(e) && !isMultiLine(w)) {
        if (m_options.enterMovesOn && !isCommandButton(w)) {
            moveOn(w);
            return true;
        }
        if (filtered && TxtIsEditable(w))
            return true; // swallowed by the key filter
    }
    if (filtered && !TxtIsEditable(w))
        return false; // a locked box gets every other key and ignores it itself
    if (pastesItself(w) && e->matches(QKeySequence::Paste)) {
        paste(w);
        return true;
    }
    if (hasLimit(w)) {
        const QString typed = e->text();
        const bool newLine = isEnterKey(e) && isMultiLine(w);
        const bool typing = newLine
            || (!typed.isEmpty() && typed.at(0).unicode() >= 0x20 && typed.at(0).unicode() != 0x7F
                && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)));
        if (typing && (newLine ? 1 : typed.size()) > room(w))
            return true; // the box is full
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
    if (m_resending || e->commitString().isEmpty() || !isTextBox(w) || !TxtIsEditable(w))
        return false;
    // An input-method commit is typing: its characters go through the same filter and limit.
    QString kept;
    if (m_options.kind == InputKind::Any) {
        kept = e->commitString();
    } else {
        const QString current = boxText(w);
        for (QChar c : e->commitString()) {
            if (keyAllowed(m_options.kind, c, current + kept))
                kept += c;
        }
    }
    const qsizetype space = room(w);
    if (kept.size() > space)
        kept.truncate(space);
    if (kept == e->commitString())
        return false;
    QInputMethodEvent filteredEvent(e->preeditString(), e->attributes());
    filteredEvent.setCommitString(kept, e->replacementStart(), e->replacementLength());
    m_resending = true;
    ImeReading::setResending(true); // the reading capture has read the original
    QCoreApplication::sendEvent(w, &filteredEvent);
    ImeReading::setResending(false);
    m_resending = false;
    return true;
}

void FieldBehaviour::focusIn(QWidget *w)
{
    const QPointer<FieldBehaviour> previous = fieldInWindow().value(w->window());
    if (previous && previous != this && previous->m_inField) {
        if (auto *left = qobject_cast<QWidget *>(previous->parent())) {
            previous->m_inField = false;
            previous->focusOut(left);
        }
    }
    fieldInWindow().insert(w->window(), this);
    switch (m_options.ime) {
    case ImeMode::NoControl:
        break;
    case ImeMode::On:
    case ImeMode::HalfKana:
        w->setAttribute(Qt::WA_InputMethodEnabled, TxtIsEditable(w) || !isTextBox(w));
        break;
    case ImeMode::Off:
        w->setAttribute(Qt::WA_InputMethodEnabled, false);
        break;
    }
    if (m_options.focusLook)
        CtlGotFocus(w);
    m_captionRed = (m_options.captionLabel || !m_options.captionLabels.isEmpty()) && takesInput(w);
    if (m_captionRed)
        setCaptionsFocused(true);
    if (m_options.readingBox && TxtIsEditable(w)) {
        m_readingHeld.clear();
        ImeReading::start(w);
        m_capturing = true;
    }
}

void FieldBehaviour::focusOut(QWidget *w)
{
    const auto entry = fieldInWindow().constFind(w->window());
    if (entry != fieldInWindow().constEnd() && entry.value() == this)
        fieldInWindow().erase(entry);
    if (m_capturing) {
        m_capturing = false;
        // Another window's name box may hold the capture: then what this field had read.
        const QString reading = ImeReading::box() == w ? ImeReading::buffer() : m_readingHeld;
        if (ImeReading::box() == w)
            ImeReading::end();
        m_readingHeld.clear();
        if (m_readingGuard && TxtIsEditable(w))
            m_readingGuard->setText(m_readingGuard->text() + reading);
    }
    if (m_options.ime == ImeMode::HalfKana && isTextBox(w) && TxtIsEditable(w))
        setBoxText(w, TextWidth::halfKana(boxText(w)));
    if (m_options.focusLook && m_options.cleanOnLeave && !m_options.keepQuote) {
        CtlLostFocus(w);
    } else if (isTextBox(w) && TxtIsEditable(w)) {
        if (m_options.cleanOnLeave)
            setBoxText(w, cleanFieldText(boxText(w), m_options.keepQuote));
        if (m_options.focusLook)
            setBack(w, vbcolors::White, QPalette::Base);
    } else if (m_options.focusLook) {
        CtlLostFocus(w);
    }
    // A label made red goes back even when the field was locked meanwhile.
    if (takesInput(w) || m_captionRed)
        setCaptionsFocused(false);
    m_captionRed = false;
}

void FieldBehaviour::setCaptionsFocused(bool focused)
{
    if (m_captionGuard)
        setCaptionFocused(m_captionGuard, focused);
    for (const QPointer<QLabel> &l : std::as_const(m_captionsGuard))
        if (l)
            setCaptionFocused(l, focused);
}

void FieldBehaviour::applyLimitSetup(QWidget *w)
{
    if (m_options.maxLength <= 0 || !isTextBox(w))
        return;
    // Dropped text would pass the typing limit unseen.
    w->setAcceptDrops(false);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
        area->viewport()->setAcceptDrops(false);
        area->viewport()->installEventFilter(this);
    }
}

bool FieldBehaviour::hasLimit(const QWidget *w) const
{
    return m_options.maxLength > 0 && isTextBox(w) && TxtIsEditable(w);
}

qsizetype FieldBehaviour::room(const QWidget *w) const
{
    if (!hasLimit(w))
        return std::numeric_limits<qsizetype>::max();
    // A text longer than the limit (set by code) stays; it only takes no more input.
    return qMax<qsizetype>(0, m_options.maxLength - (boxText(w).size() - selectedLength(w)));
}

bool FieldBehaviour::pastesItself(const QWidget *w) const
{
    return hasLimit(w) || (qobject_cast<const QLineEdit *>(w) && TxtIsEditable(w));
}

void FieldBehaviour::paste(QWidget *w)
{
    QString text = QGuiApplication::clipboard()->text();
    if (auto *le = qobject_cast<QLineEdit *>(w)) {
        text = oneLineText(m_options.kind, text, m_options.halfWidthDigits, m_options.dropLineBreaks);
        QString kept = le->text();
        if (le->hasSelectedText())
            kept.remove(le->selectionStart(), le->selectedText().size());
        if (!m_options.pasteRule.isEmpty()
            && (!keysAllowed(m_options.kind, text, kept) || text.size() > room(w))) {
            Services::messages().information(w->window(), globals().appTitle, m_options.pasteRule);
            return;
        }
        // Before the cut to the limit, so that a "〒" left out takes no digit's place.
        text = typableText(m_options.kind, text, kept);
    }
    text.truncate(room(w));
    if (auto *le = qobject_cast<QLineEdit *>(w))
        le->insert(text);
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(w))
        pe->insertPlainText(text);
    else if (auto *te = qobject_cast<QTextEdit *>(w))
        te->insertPlainText(text);
}

bool FieldBehaviour::handleContextMenu(QWidget *w, QContextMenuEvent *e)
{
    std::unique_ptr<QMenu> menu;
    if (auto *le = qobject_cast<QLineEdit *>(w))
        menu.reset(le->createStandardContextMenu());
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(w))
        menu.reset(pe->createStandardContextMenu(pe->viewport()->mapFromGlobal(e->globalPos())));
    else if (auto *te = qobject_cast<QTextEdit *>(w))
        menu.reset(te->createStandardContextMenu(te->viewport()->mapFromGlobal(e->globalPos())));
    if (!menu)
        return false;
    if (QAction *pasteItem = pasteAction(menu.get())) {
        disconnect(pasteItem, &QAction::triggered, nullptr, nullptr);
        connect(pasteItem, &QAction::triggered, w, [this, w] { paste(w); });
    }
    menu->exec(e->globalPos());
    return true;
}

namespace {

const char kCaretWhenLeftProperty[] = "tolvaCaretWhenLeft";
const char kAnchorWhenLeftProperty[] = "tolvaAnchorWhenLeft";

// A box the user leaves shows the start of its value again, as a browser's does: its cursor stays
// where the user left it otherwise, and with it the view at the end of a long value. Focus that
// goes to a menu or another window is no leaving: the user comes back to the caret. A window
// whose focus code moved while it was inactive shows it when it is active again.
class StartWhenLeft : public QObject
{
public:
    explicit StartWhenLeft(QLineEdit *box) : QObject(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A box being destroyed loses the focus in ~QWidget, when it is no QLineEdit any more: its
        // type says so without touching the part already gone, and there is nothing left to show.
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (!box || watched != parent())
            return false;
        if (event->type() == QEvent::FocusIn)
            box->setProperty(kCaretWhenLeftProperty, QVariant()); // the cursor is the caret again
        else if (event->type() == QEvent::FocusOut && isFieldChange(static_cast<QFocusEvent *>(event)))
            left(box);
        else if (event->type() == QEvent::WindowActivate && box->window()->focusWidget() != box
            && box->cursorPosition() != 0)
            left(box);
        return false;
    }

private:
    // Runs before the box's own focus-out, which drops the selection.
    static void left(QLineEdit *box)
    {
        const int caret = box->cursorPosition();
        const int anchor = !box->hasSelectedText() ? caret
            : caret == box->selectionStart()       ? box->selectionEnd()
                                                   : box->selectionStart();
        box->setProperty(kCaretWhenLeftProperty, caret);
        box->setProperty(kAnchorWhenLeftProperty, anchor);
        box->setCursorPosition(0);
    }
};

const char kStartWhenLeftProperty[] = "tolvaStartWhenLeft";

} // namespace

void restoreCaretWhenLeft(QLineEdit *box)
{
    const QVariant caret = box->property(kCaretWhenLeftProperty);
    if (box->hasFocus() || !caret.isValid())
        return;
    // Leaving may have trimmed the value.
    const int size = int(box->text().size());
    const int at = qMin(caret.toInt(), size);
    const int anchor = qMin(box->property(kAnchorWhenLeftProperty).toInt(), size);
    if (anchor == at)
        box->setCursorPosition(at);
    else
        box->setSelection(anchor, at - anchor);
}

void showTextFromStart(QLineEdit *box)
{
    if (!box)
        return;
    box->setCursorPosition(0);
    if (box->property(kStartWhenLeftProperty).toBool())
        return; // the signals below are connected once
    box->setProperty(kStartWhenLeftProperty, true);
    new StartWhenLeft(box);
    // QLineEdit signals textEdited just before textChanged for the user's own edits, which keep
    // their cursor.
    auto edited = std::make_shared<bool>(false);
    QObject::connect(box, &QLineEdit::textEdited, box, [edited] { *edited = true; });
    QObject::connect(box, &QLineEdit::textChanged, box, [box, edited] {
        if (!std::exchange(*edited, false) && !box->hasFocus())
            box->setCursorPosition(0);
    });
    // setText with the value the box holds moves the cursor to the end without textChanged (a
    // reload when an edit starts, the cleaning when the user leaves). Checked once the caller is
    // done: a caller that inserts into a box and then reads its cursor, or gives it the focus,
    // keeps it.
    QObject::connect(
        box, &QLineEdit::cursorPositionChanged, box,
        [box] {
            if (!box->hasFocus() && box->cursorPosition() != 0)
                box->setCursorPosition(0);
        },
        Qt::QueuedConnection);
}

namespace {

// QTextDocument joins typing to an edit block that ends with an insert: a block that ends with
// this step stands alone.
class UndoStepEnd : public QAbstractUndoItem
{
public:
    void undo() override { }
    void redo() override { }
};

} // namespace

void insertAsUndoStep(QTextCursor &cursor, const QString &text)
{
    // The block parts it from the typing before it.
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.document()->appendUndoItem(new UndoStepEnd);
    cursor.endEditBlock();
}

} // namespace tolva
