#include "ui/Look.h"

#include "common/AppSettings.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>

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

QString readUiFamily()
{
    const QString v
        = AppSettings::get(QString::fromLatin1(kSectionSetup), QString::fromLatin1(kFontUiKey)).trimmed();
    return v.isEmpty() ? QString::fromLatin1(kDefaultUiFamily) : v;
}

QString &cachedUiFamily()
{
    static QString family = readUiFamily();
    return family;
}

} // namespace

QString uiFamily()
{
    return cachedUiFamily();
}

void installUiFont()
{
    cachedUiFamily() = readUiFamily();
    QApplication::setFont(uiFont(9));
}

void installLook()
{
    // The style's own disabled grey is about 1.4:1 on light blue; this one is 3.4:1 on the
    // schedule panel's blue and 7:1 on white.
    const QColor grey(0x5A, 0x5A, 0x5A);
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Disabled, QPalette::Text, grey);
    p.setColor(QPalette::Disabled, QPalette::WindowText, grey);
    QApplication::setPalette(p);
    // A combo box draws its value as button text; disabled push buttons keep their fade.
    p.setColor(QPalette::Disabled, QPalette::ButtonText, grey);
    QApplication::setPalette(p, "QComboBox");
    // A list is disabled while it is empty; its headings still name the columns, so they read
    // as on a filled list.
    p.setColor(QPalette::Disabled, QPalette::ButtonText, p.color(QPalette::Active, QPalette::ButtonText));
    p.setColor(QPalette::Disabled, QPalette::Button, p.color(QPalette::Active, QPalette::Button));
    QApplication::setPalette(p, "QHeaderView");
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
