#pragma once
// Drives a window offscreen as a user does: typing goes key by key through the control's key
// filter (FieldBehaviour), clicks go to visible and enabled controls only, message boxes are
// answered from a script and checked one by one.
//
//   test::FixtureDb fx;
//   test::FormHarness h;                    // scripted boxes, clock, choosers for its lifetime
//   F03_EmpMst w;
//   QVERIFY(h.open(&w));
//   QVERIFY(h.click("cmd_Add"));
//   QVERIFY(h.type("txt_ChagName_Kanji", "山田 太郎"));
//   QVERIFY(h.type("txt_TelNo", "03-1234-abc5678"));   // the key filter drops "abc"
//   h.answerNext(QMessageBox::Yes);
//   QVERIFY(h.click("cmd_Save"));
//   QVERIFY(h.expectBox("登録しますか？"));
//   QVERIFY(h.expectNoBox());
//   QCOMPARE(test::FixtureDb::row("M_Chag", "ChagCD", 2).value("TelNo"), "03-12345678");
//
// Every call that can fail returns false and says why in a warning, so QVERIFY shows both.
#include "testsupport/ScriptedServices.h"

#include <QPointer>
#include <QWidget>

namespace tolva::test {

class FormHarness
{
public:
    FormHarness() = default;
    FormHarness(const FormHarness &) = delete;
    FormHarness &operator=(const FormHarness &) = delete;

    // The scripted services, installed for the harness's lifetime (make no second ScopedServices).
    ScopedServices services;

    // Shows the window and waits until it is active.
    [[nodiscard]] bool open(QWidget *window);
    QWidget *window() const { return m_window; }

    // A control of the window by object name (warns when there is none).
    QWidget *find(const QString &name) const;
    template <class T>
    T *get(const QString &name) const
    {
        return qobject_cast<T *>(find(name));
    }

    // Gives the control the focus as Tab does (its text is then selected, so typing replaces it)
    // and types text: ASCII key by key, other text as input-method commits. The control must be
    // visible and enabled.
    [[nodiscard]] bool type(const QString &name, const QString &text);
    // Gives the control the focus as type() does (its text is then selected) and pastes text
    // with Ctrl+V from the clipboard.
    [[nodiscard]] bool paste(const QString &name, const QString &text);
    // One key to the control that has the focus after focusing name (Qt::Key_Return moves on).
    [[nodiscard]] bool key(
        const QString &name, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Leaves the focused control with Tab, which runs its leave handling (cleaning, reading).
    [[nodiscard]] bool leave();
    // Clicks a button, check box or option button; it must be visible and enabled.
    [[nodiscard]] bool click(const QString &name);
    // Chooses the item of a combo box by its text, as a user's choice (activated is emitted).
    [[nodiscard]] bool choose(const QString &name, const QString &itemText);
    // The text a control shows: box, label, combo box, button.
    QString text(const QString &name) const;

    // The answer of the next message box (else a box answers its default button).
    void answerNext(QMessageBox::StandardButton answer) { services.messages.answers.enqueue(answer); }
    // The next box shown and not yet checked has this text (and this icon, unless NoIcon).
    [[nodiscard]] bool expectBox(const QString &text, QMessageBox::Icon icon = QMessageBox::NoIcon);
    // No box was shown beyond those checked.
    [[nodiscard]] bool expectNoBox();

private:
    QWidget *usable(const QString &name) const;
    QWidget *focused(const QString &name) const; // usable, and given the focus as Tab gives it
    QPointer<QWidget> m_window;
    qsizetype m_checkedBoxes = 0;
};

} // namespace tolva::test
