#include "ui/OpeningFocus.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace tolva {

namespace {

bool takesInput(const QWidget *c)
{
    return qobject_cast<const QLineEdit *>(c) || qobject_cast<const QPlainTextEdit *>(c)
        || qobject_cast<const QTextEdit *>(c) || qobject_cast<const QComboBox *>(c)
        || qobject_cast<const QAbstractSpinBox *>(c) || qobject_cast<const QAbstractItemView *>(c)
        || qobject_cast<const QCheckBox *>(c) || qobject_cast<const QRadioButton *>(c);
}

bool reachable(const QWidget *c, const QWidget *window)
{
    return c->window() == window && c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus);
}

// The window's top bar: the first controls made, which the keyboard never starts on.
bool topBarButton(const QWidget *c)
{
    return c->objectName() == QLatin1String("Cmd_HELP") || c->objectName() == QLatin1String("Cmd_Close");
}

} // namespace

void OpeningFocus::watch(QWidget *window)
{
    if (window)
        new OpeningFocus(window);
}

OpeningFocus::OpeningFocus(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

QWidget *OpeningFocus::firstInput(QWidget *window)
{
    QWidget *firstButton = nullptr;
    for (QWidget *c = window->nextInFocusChain(); c && c != window; c = c->nextInFocusChain()) {
        if (!reachable(c, window))
            continue;
        if (takesInput(c))
            return c;
        if (!firstButton && !topBarButton(c))
            firstButton = c;
    }
    return firstButton;
}

bool OpeningFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show)
            placeKeyboard();
        else if (event->type() == QEvent::Hide)
            handBack();
    }
    return QObject::eventFilter(watched, event);
}

void OpeningFocus::placeKeyboard()
{
    // A choice of the window's own (made before it shows, or in its showEvent, which comes
    // after this) stands.
    const QWidget *chosen = m_window->focusWidget();
    if (chosen && chosen != m_window && reachable(chosen, m_window) && !topBarButton(chosen))
        return;
    if (QWidget *first = firstInput(m_window))
        first->setFocus(Qt::OtherFocusReason);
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
