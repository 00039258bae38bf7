/*
 * Exercises FieldBehaviour::attach and the free routines cleanFieldText, oneLineText, typableText,
 * showTextFromStart and restoreCaretWhenLeft through Qt Test, one slot per behaviour. Most slots
 * build a fresh Form dialog, attach the behaviour with designated-initializer options, then show
 * and activate the window. They drive it with synthetic key, input-method, context-menu, clipboard
 * and drag-and-drop events, and compare text, caret, focus, palette colours and signal counts.
 * Each data-driven slot has a _data function that fills rows, with kinds carried as plain ints and
 * cast back to InputKind. The clipboard is shared application state, so every paste step sets it
 * just before the key or menu action that reads it.
 */
#include "common/VbColor.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/FieldBehaviour.h"

#include <QClipboard>
#include <QDateEdit>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace tolva;

namespace {

// A small data-entry window: caption label, two boxes, a memo, OK and a cancel button on Esc.
struct Form
{
    QDialog dlg;
    QLabel *label = new QLabel(QStringLiteral("電話番号"), &dlg);
    QLineEdit *box = new QLineEdit(&dlg);
    QLineEdit *next = new QLineEdit(&dlg);
    QPlainTextEdit *memo = new QPlainTextEdit(&dlg);
    QPushButton *ok = new QPushButton(QStringLiteral("OK"), &dlg);
    QPushButton *cancel = new QPushButton(QStringLiteral("キャンセル"), &dlg);

    // Widgets are created as children in this order, which gives the default tab chain label, box,
    // next, memo, ok, cancel. A QLabel takes no focus, so box is the first field and next is where
    // Enter from box is expected to land.
    Form()
    {
        auto *lay = new QVBoxLayout(&dlg);
        for (QWidget *w :
            {static_cast<QWidget *>(label), static_cast<QWidget *>(box), static_cast<QWidget *>(next),
                static_cast<QWidget *>(memo), static_cast<QWidget *>(ok), static_cast<QWidget *>(cancel)})
            lay->addWidget(w);
        box->setObjectName(QStringLiteral("box"));
        next->setObjectName(QStringLiteral("next"));
        // Esc clicks cancel through its shortcut, and that click rejects the dialog. Tests can
        // therefore tell a cancel click, seen by a spy on clicked, from a reject the behaviour
        // makes itself when no button holds Esc.
        cancel->setShortcut(Qt::Key_Escape);
        QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    }
    // Returns false when the window does not become active within QTest's wait, so callers wrap it
    // in QVERIFY; focus checks and key events need an active window.
    bool show()
    {
        dlg.show();
        dlg.activateWindow();
        return QTest::qWaitForWindowActive(&dlg);
    }
};

// Palette readers for the roles the focus look is checked against: Base for input boxes, Button
// for push buttons and WindowText for caption labels.
QColor base(const QWidget *w)
{
    return w->palette().color(QPalette::Base);
}
QColor button(const QWidget *w)
{
    return w->palette().color(QPalette::Button);
}
QColor textColour(const QLabel *l)
{
    return l->palette().color(QPalette::WindowText);
}

// Each character goes as its own key press that carries only text, so a filter must judge by the
// event's text. A string is several presses: typing ".5." into "12" is three separate decisions.
void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Puts text into a box the ways a user can besides typing: Ctrl+V, the context menu's paste, a drop.
enum class Insert { Keyboard, Menu, Drop };

// Pastes with the paste item of the context menu that target (a box, or a memo's viewport) opens.
bool pasteByMenu(QWidget *target)
{
    bool triggered = false;
    // The single-shot timer is queued before the menu event because the target's context-menu
    // handling runs the menu in its own event loop. The timer fires inside that loop, triggers the
    // paste and closes the menu so sendEvent returns; triggered is captured by reference, and it
    // is still alive then.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *a : menu->actions()) {
            // An action counts as paste by its translated text prefix or by its object name, and
            // every match is triggered.
            if (a->text().startsWith(QLineEdit::tr("&Paste"))
                || a->objectName() == QLatin1String("edit-paste")) {
                a->trigger();
                triggered = true;
            }
        }
        menu->close();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &menuEvent);
    // False when no popup was active or no action matched, which callers report as a failed
    // insert.
    return triggered;
}

// Returns whether the insertion reached the box. Ctrl+V always counts as sent and is judged only
// by the resulting text. The menu way counts when a paste action fired, and a drop counts when the
// box accepted the drop event.
bool insertText(QLineEdit *box, const QString &text, Insert how)
{
    switch (how) {
    case Insert::Keyboard:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        return true;
    case Insert::Menu:
        QGuiApplication::clipboard()->setText(text);
        return pasteByMenu(box);
    case Insert::Drop: {
        // Let go behind the box's text.
        const QPoint at(box->width() - 3, box->height() / 2);
        // The mime data stays alive for the whole drag-enter and drop pair, since both events
        // refer to it.
        QMimeData data;
        data.setText(text);
        // Drag enter precedes the drop as in a real drag, so the box's own enter handling runs
        // before the drop.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
        return drop.isAccepted();
    }
    }
    // Reached only for an Insert value outside the three cases.
    return false;
}

} // namespace

// Qt Test runs each private slot as a test and each name_data slot as the row source for the slot
// of that name.
class TestFieldBehaviour : public QObject
{
    Q_OBJECT

private slots:
    // A caption label or reading box deleted before its field: leaving the field touches neither.
    void labelsGoneBeforeTheField()
    {
        QWidget w;
        auto *label = new QLabel(QStringLiteral("名前"), &w);
        auto *reading = new QLineEdit(&w);
        auto *name = new QLineEdit(&w);
        auto *other = new QLineEdit(&w);
        // The same label is passed as the caption and inside captionLabels, so both references
        // must cope with its deletion.
        FieldBehaviour::attach(
            name, {.captionLabel = label, .readingBox = reading, .captionLabels = {label}});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        // Focus comes first, so the behaviour has already coloured the caption. Deleting both
        // widgets and then leaving must not touch them, and the test passes by reaching its end
        // without a crash.
        delete label;
        delete reading;
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
    }

    // Columns hold the kind as an int, the starting text, the selection made before typing, the
    // characters typed one press each, and the expected text and caret. Row names give kind 4 as
    // digits and 6 as letters and digits. For example, "5: selection replaced" selects "34" of
    // "12345" (start 2, length 2), so typing 9 gives "1295" with the caret after the 9, at 3.
    void keyFilter_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("cursor");
        QTest::newRow("4: letter refused") << 4 << "12" << 2 << 0 << "a"
                                           << "12" << 2;
        QTest::newRow("4: digit inserted") << 4 << "12" << 2 << 0 << "5"
                                           << "125" << 3;
        QTest::newRow("4: full-width digit refused") << 4 << "" << 0 << 0 << "１"
                                                     << "" << 0;
        QTest::newRow("4: point and hyphen refused") << 4 << "" << 0 << 0 << ".-"
                                                     << "" << 0;
        // A point is refused while the text holds one, even when that point lies in the selection
        // the key would replace; a digit still replaces the same selection.
        QTest::newRow("3: second point refused") << 3 << "12.5" << 4 << 0 << "."
                                                 << "12.5" << 4;
        QTest::newRow("3: selected point still counts") << 3 << "12.5" << 0 << 4 << "."
                                                        << "12.5" << 4;
        QTest::newRow("3: digit replaces the selection") << 3 << "12.5" << 0 << 4 << "7"
                                                         << "7" << 1;
        // ".5." is three presses. The first point goes in, the 5 follows, and the last point is
        // refused as a second one.
        QTest::newRow("3: first point") << 3 << "12" << 2 << 0 << ".5."
                                        << "12.5" << 4;
        QTest::newRow("5: selection replaced") << 5 << "12345" << 2 << 2 << "9"
                                               << "1295" << 3;
        QTest::newRow("5: hyphens") << 5 << "03" << 2 << 0 << "-1-"
                                    << "03-1-" << 5;
        QTest::newRow("5: blank refused") << 5 << "03" << 2 << 0 << " "
                                          << "03" << 2;
        // Only half-width ASCII letters and digits pass here: the hyphen, the underscore and the
        // full-width letter are all refused.
        QTest::newRow("6: letters and digits") << 6 << "" << 0 << 0 << "aZ9-_ａ"
                                               << "aZ9" << 3;
    }
    // setText comes before setSelection because setText leaves the caret at the end with no
    // selection. Focus is given first so the key events reach an active box.
    void keyFilter()
    {
        QFETCH(int, kind);
        QFETCH(QString, start);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(int, cursor);
        Form f;
        FieldBehaviour::attach(f.box, {.kind = InputKind(kind)});
        QVERIFY(f.show());
        f.box->setFocus();
        f.box->setText(start);
        f.box->setSelection(selStart, selLength);
        typeText(f.box, typed);
        QCOMPARE(f.box->text(), result);
        QCOMPARE(f.box->cursorPosition(), cursor);
    }

    // Editing keys are not judged as typed characters: Backspace, undo, copy and cut all work in a
    // digits box. The paste of "ab１" keeps only the digit, taken as half-width, giving "121", and
    // a single undo removes the whole paste.
    void controlKeysAndPastePass()
    {
        Form f;
        FieldBehaviour::attach(f.box, {.kind = InputKind::Digits});
        QVERIFY(f.show());
        f.box->setFocus();
        f.box->setText(QStringLiteral("123"));
        QTest::keyClick(f.box, Qt::Key_Backspace);
        QCOMPARE(f.box->text(), QStringLiteral("12"));
        QGuiApplication::clipboard()->setText(QStringLiteral("ab１"));
        QTest::keyClick(f.box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.box->text(), QStringLiteral("121")); // a paste keeps what typing could enter
        QTest::keyClick(f.box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.box->text(), QStringLiteral("12"));
        f.box->selectAll();
        QTest::keyClick(f.box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("12"));
        QTest::keyClick(f.box, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(f.box->text(), QString());
    }

    // An input-method commit is filtered like typing, character by character. Unlike a paste, it
    // refuses the full-width digit as well as the letter, so "0" plus "１2a3" gives "023".
    void inputMethodCommitIsTyping()
    {
        Form f;
        FieldBehaviour::attach(f.box, {.kind = InputKind::Digits});
        QVERIFY(f.show());
        f.box->setFocus();
        f.box->setText(QStringLiteral("0"));
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("１2a3"));
        QApplication::sendEvent(f.box, &commit);
        QCOMPARE(f.box->text(), QStringLiteral("023"));
    }

    // Colours are read before show, so the comparison tells whether focus changed them. A
    // read-only box must take no typed digit and must keep its blanks and straight apostrophe on
    // leaving. It must also give neither itself nor its caption a focus colour.
    void lockedBoxKeepsItsText()
    {
        Form f;
        FieldBehaviour::attach(f.box, {.kind = InputKind::Digits, .captionLabel = f.label});
        f.box->setReadOnly(true);
        f.box->setText(QStringLiteral(" O'Neil "));
        const QColor before = base(f.box);
        const QColor labelBefore = textColour(f.label);
        QVERIFY(f.show());
        f.box->setFocus();
        typeText(f.box, QStringLiteral("5"));
        QTest::keyClick(f.box, Qt::Key_Tab);
        QVERIFY(!f.box->hasFocus());
        QCOMPARE(f.box->text(), QStringLiteral(" O'Neil "));
        QCOMPARE(base(f.box), before);
        QCOMPARE(textColour(f.label), labelBefore);
    }

    // Enter must move focus to next and must not reach the dialog, where a QPushButton is
    // auto-default and would click ok.
    void enterMovesOnAndEscReachesCancel()
    {
        Form f;
        FieldBehaviour::attach(f.box, {.kind = InputKind::Digits});
        QVERIFY(f.show());
        f.box->setFocus();
        f.box->setText(QStringLiteral("12"));
        QSignalSpy okClicked(f.ok, &QPushButton::clicked);
        QTest::keyClick(f.box, Qt::Key_Return);
        QVERIFY(f.next->hasFocus());
        QCOMPARE(okClicked.count(), 0);

        // Esc must pass through the field to the cancel button's shortcut instead of being
        // consumed, and it leaves the box's text as it was.
        f.box->setFocus();
        QSignalSpy cancelled(f.cancel, &QPushButton::clicked);
        QTest::keyClick(f.box, Qt::Key_Escape);
        QTRY_COMPARE(cancelled.count(), 1); // a shortcut click is animated
        QCOMPARE(f.dlg.result(), int(QDialog::Rejected));
        QCOMPARE(f.box->text(), QStringLiteral("12"));
    }

    void enterMovesOnFromALockedBox_data()
    {
        QTest::addColumn<int>("kind");
        // Kind 0 attaches no key filter. The read-only box must move on with Enter whatever its
        // kind.
        QTest::newRow("no filter") << 0;
        QTest::newRow("digits") << 4;
        QTest::newRow("letters and digits") << 6;
    }
    void enterMovesOnFromALockedBox()
    {
        QFETCH(int, kind);
        Form f;
        FieldBehaviour::attach(f.box, {.kind = InputKind(kind)});
        f.box->setReadOnly(true);
        QVERIFY(f.show());
        f.box->setFocus();
        QSignalSpy okClicked(f.ok, &QPushButton::clicked);
        QTest::keyClick(f.box, Qt::Key_Return);
        QVERIFY(f.next->hasFocus());
        QCOMPARE(okClicked.count(), 0);
    }

    // A picker takes Tab for its next section (year, month, day); Enter leaves it at once,
    // from whichever section the caret is in, and keeps what was typed.
    void enterLeavesADateOrTimePicker_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("popup");
        QTest::addColumn<int>("section");
        QTest::newRow("date, first section") << "date" << false << 0;
        QTest::newRow("date with calendar, middle section") << "date" << true << 1;
        QTest::newRow("time, first section") << "time" << false << 0;
        QTest::newRow("date and time, last section") << "datetime" << false << 4;
    }
    void enterLeavesADateOrTimePicker()
    {
        QFETCH(QString, kind);
        QFETCH(bool, popup);
        QFETCH(int, section);
        Form f;
        // QDateEdit and QTimeEdit derive from QDateTimeEdit, so one pointer serves all three row
        // kinds.
        QDateTimeEdit *picker = kind == QLatin1String("date") ? new QDateEdit(&f.dlg)
            : kind == QLatin1String("time")                   ? new QTimeEdit(&f.dlg)
                                                              : new QDateTimeEdit(&f.dlg);
        picker->setDateTime(QDateTime(QDate(2026, 4, 1), QTime(9, 30)));
        picker->setCalendarPopup(popup);
        f.dlg.layout()->addWidget(picker);
        // The picker is added to the layout after the Form's own widgets, so the tab order is set
        // explicitly to make next the field that Enter should reach.
        QWidget::setTabOrder(picker, f.next);
        FieldBehaviour::attach(picker, {});
        QVERIFY(f.show());
        picker->setFocus();
        picker->setCurrentSectionIndex(section);
        QSignalSpy okClicked(f.ok, &QPushButton::clicked);
        QTest::keyClick(picker, Qt::Key_Return);
        QVERIFY(f.next->hasFocus());
        QCOMPARE(okClicked.count(), 0);
        // The time is checked after Enter to show that leaving neither reset nor stepped the value
        // from the current section.
        QCOMPARE(picker->time(), QTime(9, 30));
    }

    void escWithoutCancelButtonRejectsTheDialog()
    {
        Form f;
        // With the shortcut removed, no button takes Esc. The behaviour must reject the dialog
        // itself, and the count is compared at once because no animated click comes between.
        f.cancel->setShortcut(QKeySequence());
        FieldBehaviour::attach(f.box, {.kind = InputKind::AlphaNum});
        QVERIFY(f.show());
        f.box->setFocus();
        QSignalSpy rejected(&f.dlg, &QDialog::rejected);
        QTest::keyClick(f.box, Qt::Key_Escape);
        QCOMPARE(rejected.count(), 1);
    }

    // Key_Enter (the keypad key) on a one-line box moves to memo, the next field in the chain.
    // Return inside the multi-line memo inserts a line break instead of leaving, so the memo ends
    // as two lines.
    void enterInMemoStaysAndPlainBoxMovesOn()
    {
        Form f;
        FieldBehaviour::attach(f.next, {});
        FieldBehaviour::attach(f.memo, {});
        QVERIFY(f.show());
        f.next->setFocus();
        QTest::keyClick(f.next, Qt::Key_Enter);
        QVERIFY(f.memo->hasFocus());
        QTest::keyClicks(f.memo, QStringLiteral("a"));
        QTest::keyClick(f.memo, Qt::Key_Return);
        QTest::keyClicks(f.memo, QStringLiteral("b"));
        QVERIFY(f.memo->hasFocus());
        QCOMPARE(f.memo->toPlainText(), QStringLiteral("a\nb"));
    }

    // A line box and a push button are both attached. Focus gives the box the focus background on
    // Base and its caption the focus colour, gives the button the same background on Button, and
    // selects all of the box's text.
    void focusLookAndCleaning()
    {
        Form f;
        FieldBehaviour::attach(f.box, {.captionLabel = f.label});
        FieldBehaviour::attach(f.ok, {});
        f.box->setText(QStringLiteral("  O'Neil  "));
        QVERIFY(f.show()); // the first control gets the focus as the window opens
        QVERIFY(f.box->hasFocus());
        QCOMPARE(base(f.box), QColor(255, 255, 156));
        QCOMPARE(textColour(f.label), vbColor(vbcolors::CaptionFocus));
        QCOMPARE(f.box->selectedText(), QStringLiteral("  O'Neil  "));

        // Leaving cleans the text: the outer half-width blanks go and the straight apostrophe
        // becomes a typographic one. The box and caption return to their unfocused colours.
        f.ok->setFocus(Qt::TabFocusReason);
        QCOMPARE(f.box->text(), QStringLiteral("O’Neil"));
        QCOMPARE(base(f.box), QColor(255, 255, 255));
        QCOMPARE(textColour(f.label), QColor(0x40, 0x40, 0x40));
        QCOMPARE(button(f.ok), QColor(255, 255, 156));

        f.next->setFocus(Qt::TabFocusReason);
        // The button's colour returns only once focus moves on from it.
        QCOMPARE(button(f.ok), QColor(0xE0, 0xE0, 0xE0));

        // The look is that of a control that takes input: disabled, both keep the disabled face.
        f.box->setEnabled(false);
        f.ok->setEnabled(false);
        QCOMPARE(base(f.box), QApplication::palette(f.box).color(QPalette::Disabled, QPalette::Base));
        QCOMPARE(button(f.ok), QApplication::palette(f.ok).color(QPalette::Disabled, QPalette::Button));
    }

    void captionTurnsBackWhenTheFieldIsLockedWhileFocused()
    {
        Form f;
        FieldBehaviour::attach(f.box, {.captionLabel = f.label});
        QVERIFY(f.show());
        QVERIFY(f.box->hasFocus());
        QCOMPARE(textColour(f.label), vbColor(vbcolors::CaptionFocus));
        f.box->setReadOnly(true); // the window locks its fields, e.g. after a save by shortcut
        f.next->setFocus(Qt::TabFocusReason);
        QCOMPARE(textColour(f.label), QColor(0x40, 0x40, 0x40));
    }

    void lookAndCleaningAreSeparateOptions_data()
    {
        QTest::addColumn<bool>("look");
        QTest::addColumn<bool>("clean");
        QTest::newRow("look only") << true << false;
        QTest::newRow("clean only") << false << true;
        QTest::newRow("neither") << false << false;
    }
    void lookAndCleaningAreSeparateOptions()
    {
        QFETCH(bool, look);
        QFETCH(bool, clean);
        Form f;
        FieldBehaviour::attach(f.box, {.focusLook = look, .cleanOnLeave = clean});
        f.box->setText(QStringLiteral(" a'b "));
        // Base is set to blue before show to tell the look apart from no look. With the look,
        // leaving sets white rather than restoring the blue; without it, the blue stays
        // throughout. With cleaning, " a'b " leaves as "a’b".
        QPalette p = f.box->palette();
        p.setColor(QPalette::Base, Qt::blue);
        f.box->setPalette(p);
        QVERIFY(f.show());
        QVERIFY(f.box->hasFocus());
        QCOMPARE(base(f.box) == QColor(255, 255, 156), look);
        f.next->setFocus(Qt::TabFocusReason);
        QCOMPARE(f.box->text(), clean ? QStringLiteral("a’b") : QStringLiteral(" a'b "));
        QCOMPARE(base(f.box), look ? QColor(Qt::white) : QColor(Qt::blue));
    }

    // Only half-width spaces at the ends are trimmed, so the leading ideographic space and the
    // trailing tab of the second case stay. Every straight apostrophe, inner or outer, becomes the
    // typographic one.
    void cleaningTrimsOnlyHalfWidthBlanks()
    {
        QCOMPARE(cleanFieldText(QStringLiteral("  O'Neil  ")), QStringLiteral("O’Neil"));
        QCOMPARE(cleanFieldText(QStringLiteral("　山田\t ")), QStringLiteral("　山田\t"));
        QCOMPARE(cleanFieldText(QStringLiteral("'a'")), QStringLiteral("’a’"));
    }

    // Leaving a HalfKana field turns hiragana and full-width katakana alike into half-width
    // katakana and the ideographic space into a half-width one. It then trims the trailing blank.
    void halfKanaFieldConvertsOnLeaving()
    {
        Form f;
        FieldBehaviour::attach(f.box, {.ime = ImeMode::HalfKana});
        QVERIFY(f.show());
        f.box->setFocus();
        f.box->setText(QStringLiteral("やまだ　ヤマダ "));
        f.next->setFocus(Qt::TabFocusReason);
        QCOMPARE(f.box->text(), QStringLiteral("ﾔﾏﾀﾞ ﾔﾏﾀﾞ"));
    }

    // Each field sets the input-method attribute from its own mode as it gains focus: Off clears
    // it and On sets it.
    void imeModeSwitchesPerField()
    {
        Form f;
        FieldBehaviour::attach(f.box, {.ime = ImeMode::Off});
        FieldBehaviour::attach(f.next, {.ime = ImeMode::On});
        QVERIFY(f.show());
        f.box->setFocus();
        QVERIFY(!f.box->testAttribute(Qt::WA_InputMethodEnabled));
        f.next->setFocus();
        QVERIFY(f.next->testAttribute(Qt::WA_InputMethodEnabled));
    }

    // maxLength limits only what the user enters. Text set by code keeps all six characters, and a
    // box already over its limit refuses a typed 7. The room left is the limit minus the text that
    // stays. With "abcd" and "bc" selected, that is 4 - 2 = 2, so the paste "XYZ" keeps "XY" and
    // gives "aXYd" with the caret at 3. The same rule cuts a four-character commit after "ab" to
    // two characters.
    void typingLimitNeverCutsCodeText()
    {
        Form f;
        FieldBehaviour::attach(f.box, {.maxLength = 4});
        QVERIFY(f.show());
        f.box->setFocus();
        f.box->setText(QStringLiteral("123456")); // set by code: kept whole
        QCOMPARE(f.box->text(), QStringLiteral("123456"));
        f.box->end(false);
        QTest::keyClicks(f.box, QStringLiteral("7"));
        QCOMPARE(f.box->text(), QStringLiteral("123456"));

        f.box->clear();
        QTest::keyClicks(f.box, QStringLiteral("abcdef"));
        QCOMPARE(f.box->text(), QStringLiteral("abcd"));
        f.box->setSelection(1, 2);
        QGuiApplication::clipboard()->setText(QStringLiteral("XYZ"));
        QTest::keyClick(f.box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.box->text(), QStringLiteral("aXYd"));
        QCOMPARE(f.box->cursorPosition(), 3);

        f.box->setText(QStringLiteral("ab"));
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("山田太郎"));
        QApplication::sendEvent(f.box, &commit);
        QCOMPARE(f.box->text(), QStringLiteral("ab山田"));
    }

    void contextMenuPasteKeepsTheLimit_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::newRow("line") << false;
        QTest::newRow("memo") << true;
    }
    // The paste goes through the context menu, not Ctrl+V, and must still keep the limit. "abcdef"
    // with limit 3 leaves "abc" in both a line box and a memo.
    void contextMenuPasteKeepsTheLimit()
    {
        QFETCH(bool, multiLine);
        Form f;
        QWidget *box = multiLine ? static_cast<QWidget *>(f.memo) : static_cast<QWidget *>(f.box);
        FieldBehaviour::attach(box, {.maxLength = 3});
        QVERIFY(f.show());
        box->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("abcdef"));
        // A multi-line box gets its context menu through its viewport.
        QVERIFY(pasteByMenu(multiLine ? f.memo->viewport() : box));
        const QString text = multiLine ? f.memo->toPlainText() : f.box->text();
        QCOMPARE(text, QStringLiteral("abc"));
    }

    // In a memo the line break counts as one character of the limit, so "abc", Return and "def"
    // give "abc\nd", five characters. Text set by code may exceed the limit, and a paste over a
    // full selection keeps its first five characters.
    void typingLimitInAMultiLineBox()
    {
        Form f;
        FieldBehaviour::attach(f.memo, {.maxLength = 5});
        QVERIFY(f.show());
        f.memo->setFocus();
        f.memo->setPlainText(QStringLiteral("1234567"));
        f.memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(f.memo, QStringLiteral("8"));
        QCOMPARE(f.memo->toPlainText(), QStringLiteral("1234567"));
        f.memo->clear();
        QTest::keyClicks(f.memo, QStringLiteral("abc"));
        QTest::keyClick(f.memo, Qt::Key_Return);
        QTest::keyClicks(f.memo, QStringLiteral("def"));
        QCOMPARE(f.memo->toPlainText(), QStringLiteral("abc\nd"));
        f.memo->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("uvwxyz"));
        QTest::keyClick(f.memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.memo->toPlainText(), QStringLiteral("uvwxy"));
    }

    // A one-line box holds one line: an inserted tab or line break becomes a blank, or goes where
    // the box's kind takes no blank; other control characters go. A box with a key filter takes
    // the full-width forms of its characters as half-width and keeps only what typing could
    // enter, before the cut to its limit. Each way of inserting, with and without a typing limit.
    void oneLineBoxTakesOneLine_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("password");
        QTest::addColumn<bool>("numberBox"); // halfWidthDigits
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("held");
        QTest::addColumn<int>("limit"); // of the limited ways
        // Kinds are named through the enum here and stored as ints, because the data column holds
        // ints.
        const int any = int(InputKind::Any), decimal = int(InputKind::Decimal),
                  digits = int(InputKind::Digits), phone = int(InputKind::DigitsHyphen),
                  alnum = int(InputKind::AlphaNum);
        QTest::newRow("any, tab") << any << false << false << u"03\t1234\t5678"_qs << u"03 1234 5678"_qs
                                  << 40;
        QTest::newRow("any, line break") << any << false << false << u"札幌市中央区1-2-3\r\nビル5階\n501\r"_qs
                                         << u"札幌市中央区1-2-3 ビル5階 501 "_qs << 40;
        QTest::newRow("any, full-width digits")
            << any << false << false << u"丸の内１－１"_qs << u"丸の内１－１"_qs << 40;
        // The control characters are dropped, while the line separator U+2028 counts as a line
        // break and becomes a blank.
        QTest::newRow("any, other control characters")
            << any << false << false << u"a\001b\033c\177d\u2028e"_qs << u"abcd e"_qs << 40;
        // halfWidthDigits makes full-width digits and hyphen half-width in a box of kind Any,
        // which keeps them full-width in the row before.
        QTest::newRow("number box, tab") << any << false << true << u"060\t0001"_qs << u"060 0001"_qs << 40;
        QTest::newRow("number box, full-width digits")
            << any << false << true << u"０６０－０００１"_qs << u"060-0001"_qs << 40;
        QTest::newRow("decimal, tab") << decimal << false << false << u"12\t.5"_qs << u"12.5"_qs << 40;
        QTest::newRow("decimal, line break")
            << decimal << false << false << u"1\r\n2.5\n"_qs << u"12.5"_qs << 40;
        QTest::newRow("decimal, full-width digits")
            << decimal << false << false << u"１２．５"_qs << u"12.5"_qs << 40;
        QTest::newRow("digits, tab") << digits << false << false << u"12\t34"_qs << u"1234"_qs << 40;
        QTest::newRow("digits, line break")
            << digits << false << false << u"12\n34\r\n"_qs << u"1234"_qs << 40;
        QTest::newRow("digits, full-width digits")
            << digits << false << false << u"１２３４"_qs << u"1234"_qs << 40;
        QTest::newRow("phone, tab") << phone << false << false << u"03\t1234\t5678"_qs << u"0312345678"_qs
                                    << 40;
        QTest::newRow("phone, line break")
            << phone << false << false << u"03-1234\r\n-5678"_qs << u"03-1234-5678"_qs << 40;
        QTest::newRow("phone, full-width digits")
            << phone << false << false << u"０３－１２３４－５６７８"_qs << u"03-1234-5678"_qs << 40;
        QTest::newRow("letters and digits, tab")
            << alnum << false << false << u"ab\t12"_qs << u"ab12"_qs << 40;
        QTest::newRow("letters and digits, line break")
            << alnum << false << false << u"pass12\r\n"_qs << u"pass12"_qs << 40;
        QTest::newRow("letters and digits, full-width")
            << alnum << false << false << u"ｐａｓｓ１２"_qs << u"pass12"_qs << 40;
        QTest::newRow("password, tab") << alnum << true << false << u"Pa\tss12"_qs << u"Pass12"_qs << 40;
        QTest::newRow("password, line break")
            << alnum << true << false << u"Pass12\n"_qs << u"Pass12"_qs << 40;
        QTest::newRow("password, full-width")
            << alnum << true << false << u"Ｐａｓｓ１２"_qs << u"Pass12"_qs << 40;
        // What typing could not enter stays out, and takes no room from the limit.
        QTest::newRow("postal, written form")
            << phone << false << false << u"〒１２３－４５６７"_qs << u"123-4567"_qs << 8;
        QTest::newRow("postal, half-width mark")
            << phone << false << false << u"〒123-4567"_qs << u"123-4567"_qs << 8;
        // The full-width caption and colon are refused before the cut. The twelve characters of
        // the number then fill limit 12 exactly, where counting the caption would have cut the
        // number short.
        QTest::newRow("phone, caption before the number")
            << phone << false << false << u"ＦＡＸ：０３－１２３４－５６７８"_qs << u"03-1234-5678"_qs << 12;
        QTest::newRow("phone, brackets and blanks")
            << phone << false << false << u"03 (1234) 5678"_qs << u"0312345678"_qs << 20;
        QTest::newRow("digits, letters") << digits << false << false << u"No.１２ab34"_qs << u"1234"_qs << 4;
        // The second point is refused and the letters are dropped before the cut, so "1.25" fits
        // limit 4.
        QTest::newRow("decimal, second point")
            << decimal << false << false << u"1.2.5mm"_qs << u"1.25"_qs << 4;
        QTest::newRow("letters and digits, symbols and kana")
            << alnum << false << false << u"user-01@ｘ_パス"_qs << u"user01x"_qs << 7;
        QTest::newRow("password, blank and symbols")
            << alnum << true << false << u"Pass word!1"_qs << u"Password1"_qs << 9;
    }
    void oneLineBoxTakesOneLine()
    {
        QFETCH(int, kind);
        QFETCH(bool, password);
        QFETCH(bool, numberBox);
        QFETCH(QString, inserted);
        QFETCH(QString, held);
        QFETCH(int, limit);
        // A maxLength of 0 leaves the box unlimited, as the unlimited ways show by holding the
        // whole result.
        struct Way
        {
            const char *name;
            Insert how;
            int limit;
        };
        // A limited box takes no drop.
        for (const Way &way : {Way {"Ctrl+V", Insert::Keyboard, 0},
                 Way {"Ctrl+V, limited", Insert::Keyboard, limit}, Way {"menu", Insert::Menu, 0},
                 Way {"menu, limited", Insert::Menu, limit}, Way {"drop", Insert::Drop, 0}}) {
            // Each way gets a fresh dialog and box, so the text and undo history of one insertion
            // cannot shape the next.
            Form f;
            // Echo mode is set before attach, so the password rows test a box that is already in
            // password mode when the behaviour is added.
            if (password)
                f.box->setEchoMode(QLineEdit::Password);
            FieldBehaviour::attach(
                f.box, {.kind = InputKind(kind), .maxLength = way.limit, .halfWidthDigits = numberBox});
            QVERIFY(f.show());
            f.box->setFocus();
            QVERIFY2(insertText(f.box, inserted, way.how), way.name);
            QVERIFY2(
                f.box->text() == held, qPrintable(QStringLiteral("%1: \"%2\"").arg(way.name, f.box->text())));
            // The caret must end behind the held text, however much of the inserted text was
            // removed.
            QCOMPARE(f.box->cursorPosition(), held.size());
        }
        // The routines behind it, for windows that call them directly.
        QCOMPARE(typableText(InputKind(kind), oneLineText(InputKind(kind), inserted, numberBox)), held);
    }

    // A box that drops line breaks takes them out however they arrive; a tab is still a blank.
    void lineBreaksGoWhereAsked()
    {
        // The pair \r\n, a lone \n, a lone \r and U+2028 are each removed, while the tab still
        // becomes one blank.
        for (const Insert how : {Insert::Keyboard, Insert::Menu, Insert::Drop}) {
            Form f;
            FieldBehaviour::attach(f.box, {.dropLineBreaks = true});
            QVERIFY(f.show());
            f.box->setFocus();
            QVERIFY(insertText(f.box, u"山田商事\r\n本店\n2F\r\u2028\tA"_qs, how));
            QCOMPARE(f.box->text(), u"山田商事本店2F A"_qs);
        }
    }

    // A line break that a typing limit would cut in half is one blank.
    void limitCountsTheCleanedText()
    {
        // "ab\r\ncdef" first becomes "ab cdef", with the pair \r\n as one blank, and the limit of
        // 5 then cuts it to "ab cd". Cutting before cleaning would have split the pair.
        Form f;
        FieldBehaviour::attach(f.box, {.maxLength = 5});
        QVERIFY(f.show());
        f.box->setFocus();
        QVERIFY(insertText(f.box, u"ab\r\ncdef"_qs, Insert::Keyboard));
        QCOMPARE(f.box->text(), u"ab cd"_qs);
        QTest::keyClick(f.box, Qt::Key_Z, Qt::ControlModifier); // the paste is one step to undo
        QCOMPARE(f.box->text(), QString());
    }

    // Text that code puts into a box stays as it is; only what the user inserts is made one line.
    // A box not focused shows the start of what code puts into it, also when the value is set again
    // unchanged (setText moves the cursor to the end without textChanged); code that inserts and
    // gives the box the focus keeps its caret.
    void boxNotFocusedShowsTheStart()
    {
        Form f;
        FieldBehaviour::attach(f.box, {});
        QVERIFY(f.show());
        f.next->setFocus();
        // A long value, so the caret position decides which part of it the box shows.
        const QString value = QStringLiteral("西新宿") + QString(97, QChar(0x4E00));
        f.box->setText(value);
        QCOMPARE(f.box->cursorPosition(), 0);
        f.box->setText(value);
        // The second setText has the same value and emits no textChanged, so the reset to 0 is
        // waited for with QTRY and may come later in the event loop.
        QTRY_COMPARE(f.box->cursorPosition(), 0);
        // Code that inserts at 3 leaves the caret at 6. After focusing, restoring that caret and
        // letting queued events run, it must still be 6, so no pending reset to the start may
        // override it.
        f.box->setCursorPosition(3);
        f.box->insert(QStringLiteral("【@】"));
        const int caret = f.box->cursorPosition();
        f.box->setFocus();
        f.box->setCursorPosition(caret);
        QCoreApplication::processEvents();
        QCOMPARE(f.box->cursorPosition(), 6);
    }

    // A box the user leaves shows the start of its value again, however the value got there and
    // whether the box has the form kit's behaviour or only shows its start; focus that goes to a
    // menu or another window is no leaving: the caret stays where the user will go on.
    void leftBoxShowsTheStart_data()
    {
        QTest::addColumn<bool>("formKit");
        QTest::addColumn<QString>("entry"); // typed, pasted, tabbed
        QTest::addColumn<QString>("leave"); // tab, click, menu, window
        QTest::addColumn<bool>("start");
        QTest::newRow("typed, Tab") << true << u"typed"_qs << u"tab"_qs << true;
        QTest::newRow("pasted, click into another box") << true << u"pasted"_qs << u"click"_qs << true;
        QTest::newRow("tabbed through, Tab") << true << u"tabbed"_qs << u"tab"_qs << true;
        QTest::newRow("box without the form kit, Tab") << false << u"typed"_qs << u"tab"_qs << true;
        QTest::newRow("typed, menu") << true << u"typed"_qs << u"menu"_qs << false;
        QTest::newRow("typed, another window") << true << u"typed"_qs << u"window"_qs << false;
    }
    void leftBoxShowsTheStart()
    {
        QFETCH(bool, formKit);
        QFETCH(QString, entry);
        QFETCH(QString, leave);
        QFETCH(bool, start);
        Form f;
        if (formKit)
            FieldBehaviour::attach(f.box, {});
        else
            showTextFromStart(f.box);
        const QString value = QStringLiteral("七八九十長谷川太郎左衛門之助") + QString(40, QChar(0x4E00));
        QVERIFY(f.show());
        f.next->setFocus();
        // "tabbed" sets the value by code while focus is elsewhere and then tabs in. "typed" and
        // "pasted" tab in first and enter the value as a user would.
        if (entry == u"tabbed"_qs) {
            f.box->setText(value);
            f.box->setFocus(Qt::TabFocusReason);
        } else {
            f.box->setFocus(Qt::TabFocusReason);
            if (entry == u"typed"_qs)
                typeText(f.box, value);
            else
                QVERIFY(insertText(f.box, value, Insert::Keyboard));
        }
        QCOMPARE(f.box->text(), value);
        // Every way of entry leaves the caret at the end before the box is left.
        QCOMPARE(f.box->cursorPosition(), value.size());
        QCoreApplication::processEvents(); // the user takes a moment before leaving

        // The menu and the other window are declared out here so they stay alive for the part of
        // the test that returns to the box.
        QMenu menu;
        QWidget other;
        if (leave == u"tab"_qs) {
            QTest::keyClick(f.box, Qt::Key_Tab);
        } else if (leave == u"click"_qs) {
            QTest::mouseClick(f.next, Qt::LeftButton);
        } else if (leave == u"menu"_qs) {
            menu.addAction(QStringLiteral("貼り付け"));
            menu.popup(f.box->mapToGlobal(QPoint(5, 5)));
            QTRY_VERIFY(QApplication::activePopupWidget() == &menu);
        } else {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        // A menu takes the focus only for its time (QApplication keeps the box as focus widget).
        QVERIFY(leave == u"menu"_qs || !f.box->hasFocus());
        QCoreApplication::processEvents();
        // Leaving by Tab or by click is expected to show the start, with the caret at 0; a menu or
        // another window leaves the caret at the end.
        QCOMPARE(f.box->cursorPosition(), start ? 0 : value.size());
        restoreCaretWhenLeft(f.box); // where an insert button puts its text
        QCOMPARE(f.box->cursorPosition(), value.size());
        // Rows that really left the box end here. The menu and window rows go on to check that
        // focus coming back keeps the caret at the end.
        if (start)
            return;
        // Back in the box, the user goes on where the caret was.
        menu.close();
        other.close();
        f.dlg.activateWindow();
        QTRY_VERIFY(f.box->hasFocus());
        QCOMPARE(f.box->cursorPosition(), value.size());
    }

    // Text set by code keeps its full-width digits and tab even in a box with a key filter; the
    // one-line and key rules apply only to what the user inserts.
    void codeTextKeepsItsCharacters()
    {
        Form f;
        FieldBehaviour::attach(f.box, {.kind = InputKind::DigitsHyphen});
        QVERIFY(f.show());
        f.box->setText(u"０３\t１"_qs);
        QCOMPARE(f.box->text(), u"０３\t１"_qs);
    }

    // What a paste keeps depends on the text that stays in the box (a second point is refused),
    // and the text that stays keeps its characters, also those typing could not enter.
    void pasteBesideTheBoxText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("before"); // set by code; "|" is the cursor, else all selected
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("held");
        const int decimal = int(InputKind::Decimal), phone = int(InputKind::DigitsHyphen);
        // With "1.5" in the box, the pasted point is refused as a second one and "x" is dropped,
        // while "５" becomes 5, giving "1.525". In the next row the selection covers all, so the
        // box's point goes with it and the pasted point is kept.
        QTest::newRow("decimal, point in the box") << decimal << u"1.5|"_qs << u"x.2５"_qs << u"1.525"_qs;
        QTest::newRow("decimal, point replaced") << decimal << u"1.5"_qs << u"2.５cm"_qs << u"2.5"_qs;
        // The stored mark stays because code set it; only the pasted digits are converted, and the
        // trailing full-width character is refused.
        QTest::newRow("postal, stored mark kept")
            << phone << u"〒100-|"_qs << u"０００１番"_qs << u"〒100-0001"_qs;
        // "(1234)-" loses its brackets, so "1234-" goes in at the caret between "03-" and "5678".
        QTest::newRow("phone, in the middle")
            << phone << u"03-|5678"_qs << u"(1234)-"_qs << u"03-1234-5678"_qs;
    }
    void pasteBesideTheBoxText()
    {
        QFETCH(int, kind);
        QFETCH(QString, before);
        QFETCH(QString, inserted);
        QFETCH(QString, held);
        for (Insert how : {Insert::Keyboard, Insert::Menu, Insert::Drop}) {
            Form f;
            FieldBehaviour::attach(f.box, {.kind = InputKind(kind)});
            QVERIFY(f.show());
            f.box->setFocus();
            // "|" marks the caret and is removed from the text. Without it the whole text is
            // selected, so the insertion replaces it.
            const qsizetype cursor = before.indexOf(QLatin1Char('|'));
            f.box->setText(QString(before).remove(QLatin1Char('|')));
            if (cursor >= 0)
                f.box->setCursorPosition(int(cursor));
            else
                f.box->selectAll();
            // A drop runs only when the caret mark is the last character, since the drop point
            // lies behind the text; rows without a mark skip it too.
            if (how == Insert::Drop && cursor != before.size() - 1)
                continue; // a drop lands behind the text
            QVERIFY(insertText(f.box, inserted, how));
            QVERIFY2(f.box->text() == held,
                qPrintable(QStringLiteral("%1: \"%2\"").arg(int(how)).arg(f.box->text())));
        }
    }

    // A box with a paste rule takes a paste whole or not at all: a character its key filter
    // refuses, or more than its limit leaves room for, refuses the paste with the rule's box.
    void pasteRuleRefusesWhatTypingCouldNotEnter_data()
    {
        QTest::addColumn<QString>("before"); // the box's text, all selected unless it ends in "|"
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a blank and a symbol") << u""_qs << u"pass word!"_qs << u""_qs << true;
        QTest::newRow("longer than the box") << u""_qs << u"abcdefghi"_qs << u""_qs << true;
        QTest::newRow("full-width kana") << u"ab|"_qs << u"パス"_qs << u"ab"_qs << true;
        // "ab" plus "cdefghi" makes 9 characters, more than 8, and is refused, while "cdefgh"
        // makes exactly 8 and is taken. A trailing line break and full-width letters do not refuse
        // a paste: the break goes and the letters are taken as half-width.
        QTest::newRow("longer than the room left") << u"ab|"_qs << u"cdefghi"_qs << u"ab"_qs << true;
        QTest::newRow("fits the room left") << u"ab|"_qs << u"cdefgh"_qs << u"abcdefgh"_qs << false;
        QTest::newRow("replaces the selection")
            << u"abcdefgh"_qs << u"XYZ12345"_qs << u"XYZ12345"_qs << false;
        QTest::newRow("a copied line's break") << u""_qs << u"abc12345\r\n"_qs << u"abc12345"_qs << false;
        QTest::newRow("full-width letters") << u""_qs << u"ＡＢＣ１"_qs << u"ABC1"_qs << false;
    }
    void pasteRuleRefusesWhatTypingCouldNotEnter()
    {
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(QString, held);
        QFETCH(bool, refused);
        // Messages shown through the scoped services collect in services.messages.shown. That
        // record is cleared for each way, so the count covers one insertion.
        test::ScopedServices services;
        for (Insert how : {Insert::Keyboard, Insert::Menu}) {
            services.messages.shown.clear();
            Form f;
            // Kind AlphaNum with limit 8 and a paste rule: a paste is taken whole or refused with
            // one Information message whose text is the rule.
            FieldBehaviour::attach(f.box,
                {.kind = InputKind::AlphaNum,
                    .maxLength = 8,
                    .pasteRule = QStringLiteral("半角英数字8文字まで")});
            QVERIFY(f.show());
            f.box->setFocus();
            QString text = before;
            const bool atEnd = text.endsWith(QLatin1Char('|'));
            text.remove(QLatin1Char('|'));
            f.box->setText(text);
            if (atEnd)
                f.box->end(false);
            else
                f.box->selectAll();
            // insertText only reports that the paste was attempted; a refusal shows in the
            // unchanged text and in the message count.
            QVERIFY(insertText(f.box, pasted, how));
            QCOMPARE(f.box->text(), held);
            if (refused) {
                QCOMPARE(services.messages.shown.size(), 1);
                QCOMPARE(services.messages.last().text, QStringLiteral("半角英数字8文字まで"));
                QCOMPARE(services.messages.last().icon, QMessageBox::Information);
            } else {
                QVERIFY(services.messages.shown.isEmpty());
            }
        }
    }
};

TOLVA_TEST_MAIN(TestFieldBehaviour)
#include "tst_fieldbehaviour.moc"
