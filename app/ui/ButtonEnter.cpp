/*
 * Makes Enter press the focused push button anywhere in the program. A filter on the application
 * sees each key press before its target does, clicks the button itself and consumes the key.
 * installButtonEnter creates this filter once, owned by qApp.
 */
#include "ui/ButtonEnter.h"

#include "ui/KeyGate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace tolva {

namespace {

class ButtonEnter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *button = qobject_cast<QPushButton *>(watched);
        // This applies only when the key's target is the focused, enabled and visible button; keys
        // for any other control pass on untouched.
        if (!button || button != QApplication::focusWidget() || !button->isEnabled() || !button->isVisible())
            return false;
        // Repeats of a held Enter are consumed without a click, so holding the key down presses
        // the button once.
        if (!k->isAutoRepeat())
            button->click();
        return true;
    }
};

} // namespace

void installButtonEnter()
{
    static QPointer<ButtonEnter> filter;
    if (!filter) {
        filter = new ButtonEnter(qApp);
        qApp->installEventFilter(filter);
        KeyGate::goFirst(); // a key Enter would press a button with passes the gate first
    }
}

} // namespace tolva
