#pragma once
#include <QString>

class QEvent;
class QWidget;

namespace tolva::shell {

// Addresses of the product's home page and of the help site (settings SETUP/HOME_URL and
// SETUP/HELP_URL, so an installation can point them elsewhere).
QString homePageUrl();
QString helpBaseUrl();

// OpenWebPage: opens the address in the default program; a failure shows the warning box.
void openWebPage(const QString &address, QWidget *parent = nullptr);

// Whether an event on a picture completes a click on it: the left button let go over it.
bool isPictureClick(const QWidget *picture, const QEvent *event);

} // namespace tolva::shell
