#include "shell/ShellLinks.h"

#include "common/AppSettings.h"
#include "common/ShellRoutines.h"

#include <QMouseEvent>
#include <QWidget>

namespace tolva::shell {

QString homePageUrl()
{
    return AppSettings::get(QString::fromLatin1(kSectionSetup), QStringLiteral("HOME_URL"),
                            QStringLiteral("https://www.tolva.example/"));
}

QString helpBaseUrl()
{
    return AppSettings::get(QString::fromLatin1(kSectionSetup), QStringLiteral("HELP_URL"),
                            QStringLiteral("https://www.tolva.example/support/"));
}

void openWebPage(const QString &address, QWidget *parent)
{
    OpenWebPage(address, parent);
}

bool isPictureClick(const QWidget *picture, const QEvent *event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    return mouse->button() == Qt::LeftButton && picture->rect().contains(mouse->position().toPoint());
}

} // namespace tolva::shell
