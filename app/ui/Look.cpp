#include "ui/Look.h"

#include "common/AppSettings.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>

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

namespace {

// The width a one-line text may take in a label or box, as the box decides whether to scroll.
int roomFor(const QWidget *control)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(control)) {
        const int fw = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
        return e->width() - 2 * fw - e->textMargins().left() - e->textMargins().right() - 4;
    }
    const auto *l = static_cast<const QLabel *>(control);
    const int pad = l->frameShape() != QFrame::NoFrame && l->margin() == 0 && l->indent() <= 0 ? 2 : 0;
    return l->contentsRect().width() - 2 * l->margin() - pad;
}

int needOf(const QFontMetrics &fm, const QString &text)
{
    return qMax(0, -fm.minLeftBearing()) + fm.horizontalAdvance(text) + 1 + qMax(0, -fm.minRightBearing());
}

} // namespace

void showWhole(QWidget *control, const QString &value, double minPointSize)
{
    // The face and tip the window gave the control, kept across values.
    const char *kFace = "tolvaDesignFace";
    const char *kTip = "tolvaDesignTip";
    if (!control->property(kFace).isValid()) {
        control->setProperty(kFace, control->font());
        control->setProperty(kTip, control->toolTip());
    }
    QFont face = control->property(kFace).value<QFont>();
    const QString tip = control->property(kTip).toString();
    const int room = roomFor(control);
    while (needOf(QFontMetrics(face), value) > room && face.pointSizeF() - 0.5 >= minPointSize)
        face.setPointSizeF(face.pointSizeF() - 0.5);
    const QFontMetrics fm(face);
    QString shown = value;
    QString shownTip = tip;
    if (needOf(fm, value) > room) {
        // The ellipsis within the room the overhangs and the cursor leave.
        int width = room - needOf(fm, QString());
        do
            shown = fm.elidedText(value, Qt::ElideRight, qMax(0, width--));
        while (needOf(fm, shown) > room && width > 0);
        shownTip = tip.isEmpty() ? value : value + QLatin1Char('\n') + tip;
    }
    control->setFont(face);
    control->setToolTip(shownTip);
    if (auto *e = qobject_cast<QLineEdit *>(control)) {
        e->setText(shown);
        e->setCursorPosition(0);
    } else {
        static_cast<QLabel *>(control)->setText(shown);
    }
}

} // namespace tolva
