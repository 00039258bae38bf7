#pragma once
#include "common/WebLinks.h"

#include <QString>

class QEvent;
class QWidget;

namespace tolva::shell {

// OpenWebPage: opens the address in the default program; a failure shows the warning box.
void openWebPage(const QString &address, QWidget *parent = nullptr);

// Whether an event on a picture completes a click on it: the left button let go over it.
bool isPictureClick(const QWidget *picture, const QEvent *event);

} // namespace tolva::shell
