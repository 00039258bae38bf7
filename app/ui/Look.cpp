#include "ui/Look.h"

#include "common/AppSettings.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFrame>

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

// The text cut with "…" so that it needs no more than room, overhangs and cursor included.
QString elidedToFit(const QFontMetrics &fm, const QString &text, int room)
{
    int width = room - needOf(fm, QString());
    QString shown;
    do
        shown = fm.elidedText(text, Qt::ElideRight, qMax(0, width--));
    while (needOf(fm, shown) > room && width > 0);
    return shown;
}

// Paints a read-only box's value cut with "…" while it does not fit, and keeps it whole in the
// tool tip; the box's text stays the value.
class ReadOnlyElision : public QObject
{
public:
    explicit ReadOnlyElision(QLineEdit *box) : QObject(box), m_box(box)
    {
        box->setProperty(kElidesReadOnly, true);
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, &ReadOnlyElision::refresh);
        refresh();
    }

    // Whether the box is to be painted cut: read-only, not clicked into, plain text too long.
    bool cut() const
    {
        const QLineEdit *e = m_box;
        return (e->isReadOnly() || !e->isEnabled()) && e->echoMode() == QLineEdit::Normal
            && !e->text().isEmpty() && needOf(e->fontMetrics(), e->text()) > roomFor(e);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box)
            return false;
        switch (event->type()) {
        case QEvent::Paint:
            if (cut() && !m_box->hasFocus()) {
                paint();
                return true;
            }
            break;
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::ReadOnlyChange:
        case QEvent::EnabledChange:
        case QEvent::ContentsRectChange:
        case QEvent::ToolTipChange:
            refresh();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            m_box->update();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The whole value in the tool tip while cut, before the box's own tip; the own tip alone
    // otherwise. A tip the window set since is the box's own.
    void refresh()
    {
        const QString current = m_box->toolTip();
        if (current != m_shownTip)
            m_ownTip = current;
        const QString value = m_box->text();
        m_shownTip = !cut() ? m_ownTip : m_ownTip.isEmpty() ? value : value + QLatin1Char('\n') + m_ownTip;
        if (m_shownTip != current)
            m_box->setToolTip(m_shownTip);
    }

    // As QLineEdit paints itself: the panel through the style, then the text in the contents
    // rectangle less the text margins and the box's own 2 px by 1 px.
    void paint()
    {
        QLineEdit *e = m_box;
        QPainter p(e);
        QStyleOptionFrame o;
        o.initFrom(e);
        o.rect = e->contentsRect();
        o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
        o.midLineWidth = 0;
        o.state |= QStyle::State_Sunken;
        if (e->isReadOnly())
            o.state |= QStyle::State_ReadOnly;
        o.features = QStyleOptionFrame::None;
        e->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &o, &p, e);
        const QRect r = e->style()
                            ->subElementRect(QStyle::SE_LineEditContents, &o, e)
                            .marginsRemoved(e->textMargins())
                            .adjusted(2, 1, -2, -1);
        const QFontMetrics fm = e->fontMetrics();
        const QString shown = elidedToFit(fm, e->text(), roomFor(e));
        p.setClipRect(r);
        p.setFont(e->font());
        p.setPen(e->palette().color(QPalette::Text));
        const Qt::Alignment h = QStyle::visualAlignment(e->layoutDirection(), e->alignment());
        // Centred as QLineEdit centres its line, which rounds down.
        const QRect line(r.x(), r.y() + (r.height() - fm.height() + 1) / 2, r.width(), fm.height());
        p.drawText(line, int((h & Qt::AlignHorizontal_Mask) | Qt::AlignTop), shown);
    }

    QLineEdit *m_box;
    QString m_ownTip;
    QString m_shownTip;
};

} // namespace

void elideWhenReadOnly(QLineEdit *box)
{
    if (!box->property(kElidesReadOnly).toBool())
        new ReadOnlyElision(box);
}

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
        shown = elidedToFit(fm, value, room);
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
