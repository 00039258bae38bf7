#include "ui/Look.h"

#include <QApplication>
#include <QEvent>

namespace tolva {

namespace {

void centreNow(QWidget *w)
{
    const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect r = w->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    w->move(r.topLeft());
}

class CentreAtFirstShow : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            centreNow(static_cast<QWidget *>(watched));
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void installUiFont()
{
    QApplication::setFont(uiFont(9));
}

void centreOnScreen(QWidget *w)
{
    if (!w)
        return;
    centreNow(w);
    if (!w->isVisible())
        w->installEventFilter(new CentreAtFirstShow(w));
}

} // namespace tolva
