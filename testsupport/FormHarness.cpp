/*
 * Implements the harness on top of find(), usable() and focused(). find() resolves a control by
 * object name. usable() also requires the control to be visible and enabled. focused() also gives
 * it the focus as Tab would, before keys are sent. Every failure goes through fail(), which warns
 * and returns false, so a QVERIFY shows the reason. Message boxes are read from
 * services.messages.shown in the order they appeared. m_checkedBoxes counts how many expectBox()
 * has consumed, so expectNoBox() only reports boxes past that point.
 */
#include "testsupport/FormHarness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

namespace tolva::test {

namespace {
// Logs the reason as a warning and returns false, so each failing path can be a single return
// statement.
bool fail(const QString &why)
{
    qWarning().noquote() << "FormHarness:" << why;
    return false;
}
} // namespace

bool FormHarness::open(QWidget *window)
{
    // Stored even when null, so a later find() after a failed open() finds nothing rather than
    // reaching into an earlier window.
    m_window = window;
    if (!window)
        return fail(QStringLiteral("no window"));
    window->show();
    window->activateWindow();
    // hasFocus() on the window's controls depends on the window being active, so the focus-driven
    // calls below need this wait to have succeeded.
    if (!QTest::qWaitForWindowActive(window))
        return fail(window->objectName() + QStringLiteral(" did not become active"));
    return true;
}

QWidget *FormHarness::find(const QString &name) const
{
    QWidget *w = nullptr;
    if (m_window)
        w = m_window->objectName() == name ? m_window.data() : m_window->findChild<QWidget *>(name);
    if (!w)
        qWarning().noquote() << "FormHarness: no control" << name;
    return w;
}

QWidget *FormHarness::usable(const QString &name) const
{
    QWidget *w = find(name);
    if (!w)
        return nullptr;
    // A control that is both hidden and disabled is reported as hidden.
    if (!w->isVisible() || !w->isEnabled()) {
        fail(name + (w->isVisible() ? QStringLiteral(" is disabled") : QStringLiteral(" is hidden")));
        return nullptr;
    }
    return w;
}

QWidget *FormHarness::focused(const QString &name) const
{
    QWidget *w = usable(name);
    // A control that already has the focus gets no second setFocus(), so no new Tab focus-in
    // handling runs for it.
    if (!w || w->hasFocus())
        return w;
    w->setFocus(Qt::TabFocusReason);
    // qWaitFor processes events while polling, up to its default timeout, so focus-in handlers
    // have run by the time it returns true.
    if (!QTest::qWaitFor([w] { return w->hasFocus(); })) {
        fail(name + QStringLiteral(" does not take the focus"));
        return nullptr;
    }
    return w;
}

bool FormHarness::type(const QString &name, const QString &text)
{
    QWidget *w = focused(name);
    if (!w)
        return false;
    // ASCII arrives as key presses, anything else as input-method commits, as the user's keyboard
    // and input method deliver them; both pass the control's key filter.
    qsizetype i = 0;
    // Splits text into maximal runs of ASCII and non-ASCII characters. For example, "03-山田x" gives
    // "03-" and "x" as key presses and "山田" as one commit, in that order.
    while (i < text.size()) {
        qsizetype j = i;
        const bool ascii = text.at(i).unicode() < 0x80;
        while (j < text.size() && (text.at(j).unicode() < 0x80) == ascii)
            ++j;
        const QString run = text.mid(i, j - i);
        if (ascii) {
            // Key by key to the focus, as a keyboard sends them: a box that loses the focus
            // while it is typed in (a redraw disabling the window) fails here.
            for (QChar c : run) {
                // Checked before every key, because a key's own handling may move the focus
                // elsewhere.
                if (QApplication::focusWidget() != w)
                    return fail(name + QStringLiteral(" lost the focus while typing"));
                // Each character here is below 0x80, so toLatin1() gives the same character.
                QTest::keyClick(w, c.toLatin1());
            }
        } else {
            // A commit string with no preedit text inserts the run at once, as a confirmed
            // input-method conversion does.
            QInputMethodEvent commit;
            commit.setCommitString(run);
            QApplication::sendEvent(w, &commit);
        }
        i = j;
    }
    return true;
}

bool FormHarness::paste(const QString &name, const QString &text)
{
    QWidget *w = focused(name);
    if (!w)
        return false;
    // Overwrites the clipboard for the whole application, not only for this control.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    return true;
}

bool FormHarness::key(const QString &name, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *w = focused(name);
    if (!w)
        return false;
    QTest::keyClick(w, key, modifiers);
    return true;
}

bool FormHarness::leave()
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return fail(QStringLiteral("no control has the focus"));
    // Tab goes to whichever control holds the focus, not to a named one. The wait then fails if
    // that control's leave handling keeps the focus.
    QTest::keyClick(w, Qt::Key_Tab);
    if (!QTest::qWaitFor([w] { return !w->hasFocus(); }))
        return fail(w->objectName() + QStringLiteral(" kept the focus"));
    return true;
}

bool FormHarness::click(const QString &name)
{
    QWidget *w = usable(name);
    if (!w)
        return false;
    auto *b = qobject_cast<QAbstractButton *>(w);
    if (!b)
        return fail(name + QStringLiteral(" is no button"));
    // click() emits the button's signals without mouse events, and still toggles check boxes and
    // option buttons.
    b->click();
    return true;
}

bool FormHarness::choose(const QString &name, const QString &itemText)
{
    QWidget *w = usable(name);
    if (!w)
        return false;
    auto *c = qobject_cast<QComboBox *>(w);
    if (!c)
        return fail(name + QStringLiteral(" is no combo box"));
    const int i = c->findText(itemText, Qt::MatchExactly);
    if (i < 0)
        return fail(name + QStringLiteral(" has no item ") + itemText);
    // The focus moves to the box first, as a user's click on it would give it.
    c->setFocus(Qt::TabFocusReason);
    c->setCurrentIndex(i);
    // setCurrentIndex() emits only currentIndexChanged, so activated, the user-choice signal, is
    // emitted here by hand.
    emit c->activated(i);
    return true;
}

QString FormHarness::text(const QString &name) const
{
    QWidget *w = find(name);
    // A null or unlisted widget falls through every cast and yields an empty string.
    if (auto *le = qobject_cast<QLineEdit *>(w))
        return le->text();
    if (auto *pe = qobject_cast<QPlainTextEdit *>(w))
        return pe->toPlainText();
    if (auto *te = qobject_cast<QTextEdit *>(w))
        return te->toPlainText();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    return {};
}

bool FormHarness::expectBox(const QString &text, QMessageBox::Icon icon)
{
    const auto &shown = services.messages.shown;
    // The index advances at the next line, before the text is compared. A mismatching box is
    // therefore still consumed, and the next call checks the box after it.
    if (m_checkedBoxes >= shown.size())
        return fail(QStringLiteral("no box was shown; expected \"") + text + QLatin1Char('"'));
    const ShownBox &box = shown.at(m_checkedBoxes++);
    if (box.text != text)
        return fail(QStringLiteral("box \"") + box.text + QStringLiteral("\", expected \"") + text
            + QLatin1Char('"'));
    // NoIcon means the icon is not checked at all.
    if (icon != QMessageBox::NoIcon && box.icon != icon)
        return fail(QStringLiteral("box \"") + text + QStringLiteral("\" has another icon"));
    return true;
}

bool FormHarness::expectNoBox()
{
    const auto &shown = services.messages.shown;
    // Does not advance m_checkedBoxes, so it can be called repeatedly between expectations.
    if (m_checkedBoxes < shown.size())
        return fail(QStringLiteral("unexpected box \"") + shown.at(m_checkedBoxes).text + QLatin1Char('"'));
    return true;
}

} // namespace tolva::test
