/*
 * Thin shell helpers: one forwards to OpenWebPage, the other decides from a release event whether
 * a picture was clicked.
 */
#include "shell/ShellLinks.h"

#include "ui/ShellRoutines.h"

#include <QMouseEvent>
#include <QWidget>

namespace tolva::shell {

void openWebPage(const QString &address, QWidget *parent)
{
    OpenWebPage(address, parent);
}

bool isPictureClick(const QWidget *picture, const QEvent *event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    // The position is relative to the widget, like rect(), so a press that is dragged off the
    // picture and released there does not count.
    return mouse->button() == Qt::LeftButton && picture->rect().contains(mouse->position().toPoint());
}

} // namespace tolva::shell
