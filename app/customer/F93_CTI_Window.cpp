#include "customer/F93_CTI_Window.h"

#include "customer/CustomerOpen.h"
#include "ui/EscapeShortcut.h"
#include "ui/Look.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace tolva::customer {

namespace {

const QString kAnswered = QStringLiteral("着信がありました。");

QLabel *label(QWidget *parent, const char *name, const QString &text, QRect twips, double pt, bool bold,
    Qt::Alignment align, std::uint32_t back)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(tw(twips.x()), tw(twips.y()), tw(twips.width()), tw(twips.height()));
    l->setFont(uiFont(pt, bold));
    l->setAlignment(align | Qt::AlignVCenter);
    setTextColor(l, vbColor(0x404040));
    setBackground(l, vbColor(back));
    return l;
}

QPushButton *button(
    QWidget *parent, const char *name, const QString &text, QRect twips, double pt, std::uint32_t back)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(tw(twips.x()), tw(twips.y()), tw(twips.width()), tw(twips.height()));
    b->setFont(uiFont(pt, true));
    QPalette p = b->palette();
    p.setColor(QPalette::Button, vbColor(back));
    b->setPalette(p);
    return b;
}

} // namespace

F93_CTI_Window::F93_CTI_Window() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("F93_CTI_Window"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("CTI Window"));
    setFont(uiFont());
    setBackground(this, vbColor(0xFFFFFF));
    setFixedSize(tw(5775), tw(3120));

    const auto centre = Qt::AlignHCenter;
    DetectedLabel = label(
        this, "DetectedLabel", QStringLiteral("着　　信"), {0, 0, 5775, 450}, 15.75, true, centre, 0x00FFFF);
    Lbl_Tel = label(this, "Lbl_Tel", {}, {0, 450, 5775, 660}, 26.25, true, centre, 0xFFFFFF);
    Lbl_Date_T = label(this, "Lbl_Date_T", QStringLiteral("着信日時"), {120, 1200, 1200, 330}, 9, false,
        Qt::AlignLeft, 0xFFFFFF);
    Lbl_Date = label(this, "Lbl_Date", {}, {1380, 1200, 4260, 330}, 11.25, true, centre, 0xC0FFFF);
    Lbl_Cust_No_T = label(this, "Lbl_Cust_No_T", QStringLiteral("顧客番号"), {120, 1590, 1200, 330}, 9, false,
        Qt::AlignLeft, 0xFFFFFF);
    Lbl_Cust_No = label(this, "Lbl_Cust_No", {}, {1380, 1590, 4260, 330}, 11.25, true, centre, 0xC0FFFF);
    Lbl_Name_T = label(this, "Lbl_Name_T", QStringLiteral("名前"), {120, 1980, 1200, 360}, 9, false,
        Qt::AlignLeft, 0xFFFFFF);
    Lbl_Name = label(this, "Lbl_Name", {}, {1380, 1980, 4260, 360}, 12, true, Qt::AlignLeft, 0xC0FFFF);
    Cmd_CustView = button(
        this, "Cmd_CustView", QStringLiteral("顧客情報を表示する"), {120, 2460, 3720, 540}, 12, 0xFFC0C0);
    Cmd_CustNew = button(
        this, "Cmd_CustNew", QStringLiteral("顧客情報を新規追加"), {120, 2460, 3720, 540}, 12, 0xBFECBD);
    Cmd_Close = button(this, "Cmd_Close", QStringLiteral("閉じる"), {3960, 2460, 1680, 540}, 11.25, 0xC0C0FF);
    connect(Cmd_CustView, &QPushButton::clicked, this, [this] { Cmd_CustView_Click(); });
    connect(Cmd_CustNew, &QPushButton::clicked, this, [this] { Cmd_CustNew_Click(); });
    connect(Cmd_Close, &QPushButton::clicked, this, &QWidget::close);
    onEscape(this, [this] { close(); });
    for (QLabel *l :
        {DetectedLabel, Lbl_Tel, Lbl_Date_T, Lbl_Date, Lbl_Cust_No_T, Lbl_Cust_No, Lbl_Name_T, Lbl_Name})
        l->installEventFilter(this);

    BlinkTimer = new QTimer(this);
    BlinkTimer->setObjectName(QStringLiteral("BlinkTimer"));
    BlinkTimer->setInterval(kBlinkMs);
    connect(BlinkTimer, &QTimer::timeout, this, [this] { BlinkTimer_Timer(); });
    centreOnScreen(this);
    // Until the caller is known neither customer button is offered: hidden and disabled, so the
    // one under the other can never take the focus.
    for (QPushButton *b : {Cmd_CustView, Cmd_CustNew}) {
        b->hide();
        b->setEnabled(false);
    }
    for (QLabel *l : {Lbl_Cust_No_T, Lbl_Cust_No, Lbl_Name_T, Lbl_Name})
        l->hide();

    // Load: the blinking starts before the pop-up is filled and shown.
    DetectedLabel->show();
    m_blinkCount = kBlinkTicks;
    BlinkTimer->start();
}

void F93_CTI_Window::setStaysOnTop(bool on)
{
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

void F93_CTI_Window::BlinkTimer_Timer()
{
    if (m_blinkCount <= 0)
        return;
    --m_blinkCount;
    if (m_blinkCount > 0)
        QApplication::alert(this, kBlinkMs); // one flash of the title bar, ending by itself
    else
        endBlink();
}

void F93_CTI_Window::Stop_Blink()
{
    if (m_blinkCount <= 0)
        return;
    m_blinkCount = 0;
    endBlink();
}

void F93_CTI_Window::endBlink()
{
    BlinkTimer->stop();
    setBackground(DetectedLabel, QColor(204, 204, 204));
    DetectedLabel->setText(kAnswered);
}

void F93_CTI_Window::Cmd_CustView_Click()
{
    if (Lbl_Cust_No->text().isEmpty())
        return;
    openPopupShow(Lbl_Cust_No->text().toLong());
    close();
}

void F93_CTI_Window::Cmd_CustNew_Click()
{
    if (!Lbl_Cust_No->text().isEmpty())
        return;
    openPopupNew(Lbl_Tel->text());
    close();
}

void F93_CTI_Window::mousePressEvent(QMouseEvent *event)
{
    Stop_Blink();
    QWidget::mousePressEvent(event);
}

bool F93_CTI_Window::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        Stop_Blink();
    return QWidget::eventFilter(watched, event);
}

} // namespace tolva::customer
