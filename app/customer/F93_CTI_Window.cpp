#include "customer/F93_CTI_Window.h"

#include "customer/CallKeyboard.h"
#include "customer/CustomerOpen.h"
#include "customer/ModalWatch.h"
#include "ui/ErrorBox.h"
#include "ui/EscapeShortcut.h"
#include "ui/KeyboardOffers.h"
#include "ui/Look.h"
#include "ui/Services.h"
#include "ui/UserHand.h"
#include "ui/WindowStacking.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <utility>

namespace tolva::customer {

namespace {

const QString kAnswered = QStringLiteral("着信がありました。");
const QString kNotFound = QStringLiteral("(該当なし)");
const QString kLookupBusy
    = QStringLiteral("他のパソコンがデータを使用中のため、\n顧客情報を照会できませんでした。");
const QString kLookupFailed = QStringLiteral("顧客情報を照会できませんでした。");

// Wide enough for the longest customer name (30 full-width characters) in the name's own face.
constexpr int kWidth = 8775;
constexpr int kValueWidth = kWidth - 1380 - 135;

constexpr double kTelPt = 26.25;
constexpr double kTelMinPt = 12;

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
    static quint64 calls = 0;
    m_callOrder = ++calls;
    setObjectName(QStringLiteral("F93_CTI_Window"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("CTI Window"));
    setFont(uiFont());
    setBackground(this, vbColor(0xFFFFFF));
    setFixedSize(popupSize());

    const auto centre = Qt::AlignHCenter;
    DetectedLabel = label(this, "DetectedLabel", QStringLiteral("着　　信"), {0, 0, kWidth, 450}, 15.75, true,
        centre, 0x00FFFF);
    Lbl_Tel = label(this, "Lbl_Tel", {}, {0, 450, kWidth, 660}, 26.25, true, centre, 0xFFFFFF);
    Lbl_Date_T = label(this, "Lbl_Date_T", QStringLiteral("着信日時"), {120, 1200, 1200, 330}, 9, false,
        Qt::AlignLeft, 0xFFFFFF);
    Lbl_Date = label(this, "Lbl_Date", {}, {1380, 1200, kValueWidth, 330}, 11.25, true, centre, 0xC0FFFF);
    Lbl_Cust_No_T = label(this, "Lbl_Cust_No_T", QStringLiteral("顧客番号"), {120, 1590, 1200, 330}, 9, false,
        Qt::AlignLeft, 0xFFFFFF);
    Lbl_Cust_No
        = label(this, "Lbl_Cust_No", {}, {1380, 1590, kValueWidth, 330}, 11.25, true, centre, 0xC0FFFF);
    Lbl_Name_T = label(this, "Lbl_Name_T", QStringLiteral("名前"), {120, 1980, 1200, 360}, 9, false,
        Qt::AlignLeft, 0xFFFFFF);
    Lbl_Name = label(this, "Lbl_Name", {}, {1380, 1980, kValueWidth, 360}, 12, true, Qt::AlignLeft, 0xC0FFFF);
    Lbl_Name->setContentsMargins(4, 0, 4, 0); // the name clear of its face's edge
    const int buttonWidth = kWidth - 120 - 120 - 1680 - 135;
    Cmd_CustView = button(this, "Cmd_CustView", QStringLiteral("顧客情報を表示する"),
        {120, 2460, buttonWidth, 540}, 12, 0xFFC0C0);
    Cmd_CustNew = button(this, "Cmd_CustNew", QStringLiteral("顧客情報を新規追加"),
        {120, 2460, buttonWidth, 540}, 12, 0xBFECBD);
    // In place of the two customer rows and their button when the caller could not be looked up.
    Lbl_Lookup
        = label(this, "Lbl_Lookup", {}, {120, 1590, kWidth - 255, 750}, 10.5, true, Qt::AlignLeft, 0xC0FFFF);
    Lbl_Lookup->setWordWrap(true);
    Lbl_Lookup->setMargin(tw(60));
    Lbl_Lookup->installEventFilter(this); // a click stops the blinking as on the other labels
    Cmd_Retry = button(
        this, "Cmd_Retry", QStringLiteral("もう一度照会する"), {120, 2460, buttonWidth, 540}, 12, 0xC0E0FF);
    Cmd_Close = button(
        this, "Cmd_Close", QStringLiteral("閉じる"), {kWidth - 135 - 1680, 2460, 1680, 540}, 11.25, 0xC0C0FF);
    // Enter presses the button with the focus, as in the program's other windows.
    for (QPushButton *b : {Cmd_CustView, Cmd_CustNew, Cmd_Retry, Cmd_Close})
        b->setAutoDefault(true);
    connect(Cmd_CustView, &QPushButton::clicked, this, [this] { Cmd_CustView_Click(); });
    connect(Cmd_CustNew, &QPushButton::clicked, this, [this] { Cmd_CustNew_Click(); });
    connect(Cmd_Retry, &QPushButton::clicked, this, [this] { Cmd_Retry_Click(); });
    connect(Cmd_Close, &QPushButton::clicked, this, &QWidget::close);
    onEscape(this, [this] { close(); });
    for (QLabel *l :
        {DetectedLabel, Lbl_Tel, Lbl_Date_T, Lbl_Date, Lbl_Cust_No_T, Lbl_Cust_No, Lbl_Name_T, Lbl_Name})
        l->installEventFilter(this);

    watchModalWindows();
    // Nor does the window manager give it the keyboard as another window goes: keys typed for that
    // one would press its buttons. While a box blocks it, that hand-over gives the box the keyboard
    // instead. Shown again after a minimise, it gives the keyboard to neither (ModalWatch).
    // A click it refuses (it has just appeared under the pointer) does not give it the keyboard.
    takesKeyboardOnlyByUserAct(this, [this] { return clicksGuarded(); });
    KeyGate::guardAsPopup(this);

    BlinkTimer = new QTimer(this);
    BlinkTimer->setObjectName(QStringLiteral("BlinkTimer"));
    BlinkTimer->setInterval(kBlinkMs);
    connect(BlinkTimer, &QTimer::timeout, this, [this] { BlinkTimer_Timer(); });
    centreOnScreen(this);
    // Until the caller is known neither customer button is offered: hidden and disabled, so the
    // one under the other can never take the focus.
    for (QPushButton *b : {Cmd_CustView, Cmd_CustNew, Cmd_Retry}) {
        b->hide();
        b->setEnabled(false);
    }
    for (QLabel *l : {Lbl_Cust_No_T, Lbl_Cust_No, Lbl_Name_T, Lbl_Name, Lbl_Lookup})
        l->hide();

    // Load: the blinking starts before the pop-up is filled and shown.
    DetectedLabel->show();
    m_blinkCount = kBlinkTicks;
    BlinkTimer->start();
}

void F93_CTI_Window::setStaysOnTop(bool on)
{
    m_onTop = on;
    if (windowHandle()) {
        applyLayer();
        return;
    }
    // Not on top while it is to stack with a box: a change of the flag between the window's
    // making and its first showing leaves the window manager stacking it at the bottom.
    m_withBoxes = ModalWatch::stackWithBoxes();
    setWindowFlag(Qt::WindowStaysOnTopHint, on && !m_withBoxes);
}

void F93_CTI_Window::keepWithBoxes(bool withBoxes)
{
    if (std::exchange(m_withBoxes, withBoxes) != withBoxes)
        applyLayer();
}

void F93_CTI_Window::applyLayer()
{
    const bool above = m_onTop && !m_withBoxes;
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == above)
        return;
    // Not re-creating the window on the screen, as setWindowFlag would.
    overrideWindowFlags(
        above ? windowFlags() | Qt::WindowStaysOnTopHint : windowFlags() & ~Qt::WindowStaysOnTopHint);
    if (QWindow *window = windowHandle())
        window->setFlags(windowFlags());
}

QSize F93_CTI_Window::popupSize()
{
    return {tw(kWidth), tw(3120)};
}

QRect F93_CTI_Window::numberPlace() const
{
    return Lbl_Tel->geometry().translated(geometry().topLeft());
}

QRect F93_CTI_Window::namePlace() const
{
    for (const QLabel *l : {Lbl_Name, Lbl_Lookup})
        if (l->isVisibleTo(this))
            return l->geometry().translated(geometry().topLeft());
    return {};
}

void F93_CTI_Window::watchModalWindows()
{
    ModalWatch::instance();
}

void F93_CTI_Window::bringToFront()
{
    // In front, the keyboard left where it is: the user is typing or clicking somewhere, and takes
    // the call by a click on it, the window manager's switch or Esc in a customer window.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (isMinimized())
        showNormal();
    else
        show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    // A window manager puts a window that does not get the focus beneath the active one: the
    // raise brings it over them. Placed clear of the modal windows as it is shown (showEvent).
    ModalWatch::stack();
    // A busy window manager may take the window on only after this raise and stack it beneath
    // the active window then: the pop-ups are stacked again once the screen shows it.
    m_raiseWhenExposed = true;
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
    QApplication::alert(this);
}

void F93_CTI_Window::showEvent(QShowEvent *event)
{
    // Placed when first shown, after the centring, which is for a pop-up without a box open.
    if (!m_placed) {
        m_placed = true;
        if (!ModalWatch::openModalWindows().isEmpty())
            ModalWatch::instance()->update();
    }
    QWidget::showEvent(event);
}

bool F93_CTI_Window::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Close:
        // The keyboard goes back to the window it came from, unless a customer window opens; the
        // other calls stay in front of it.
        if (isActiveWindow() && !m_opensWindow)
            CallKeyboard::instance()->keyboardBackTo(m_cameFrom);
        // Given the keyboard just now (a click on 閉じる): the window manager may have given it
        // already though Qt has not told yet; it came from the window Qt still names.
        else if (keyboardComing(this) && !m_opensWindow)
            CallKeyboard::instance()->keyboardBackTo(QGuiApplication::focusWindow());
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void F93_CTI_Window::setTel(const QString &text)
{
    // The number field of a call holds up to 20 characters; a long one gets a smaller size.
    QFont font = uiFont(kTelPt, true);
    const QRect room = Lbl_Tel->contentsRect().adjusted(tw(60), 0, -tw(60), 0);
    while (font.pointSizeF() > kTelMinPt
        && QFontMetrics(font).boundingRect(room, int(Lbl_Tel->alignment()), text).width() > room.width())
        font.setPointSizeF(font.pointSizeF() - 0.75);
    Lbl_Tel->setFont(font);
    Lbl_Tel->setText(text);
}

void F93_CTI_Window::lookUp(QWidget *boxParent, const QString &windowName, const QString &procName)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const CallerLookup found = lookUpCaller(Lbl_Tel->text());
    QGuiApplication::restoreOverrideCursor();
    // A wait for another PC gets no box (the pop-up says it, and a caller cannot "try again");
    // any other failure also gets the standard box that names it.
    if (found.outcome == CallerLookup::Outcome::Failed)
        showFailure(boxParent, windowName, procName, found.failure);
    showLookup(found);
}

void F93_CTI_Window::showLookup(const CallerLookup &found)
{
    using Outcome = CallerLookup::Outcome;
    const bool known = found.outcome == Outcome::Found;
    const bool unknown = found.outcome == Outcome::NotFound;
    m_callerUnknown = !known && !unknown;
    // Buttons not offered are hidden and disabled, so the one under the other never takes the
    // focus.
    for (auto [b, on] :
        {std::pair {Cmd_CustView, known}, {Cmd_CustNew, unknown}, {Cmd_Retry, m_callerUnknown}}) {
        b->setEnabled(on);
        b->setVisible(on);
    }
    Lbl_Cust_No->setText(known ? QString::number(found.match.custNo) : QString());
    // A name wider than the window is expects (Latin capitals) still shows whole or says so.
    showWhole(Lbl_Name, known ? found.match.kanji : unknown ? kNotFound : QString(), 9);
    for (QLabel *l : {Lbl_Cust_No_T, Lbl_Cust_No, Lbl_Name_T, Lbl_Name})
        l->setVisible(!m_callerUnknown);
    Lbl_Lookup->setText(!m_callerUnknown     ? QString()
            : found.outcome == Outcome::Busy ? kLookupBusy
                                             : kLookupFailed);
    Lbl_Lookup->setVisible(m_callerUnknown);
}

void F93_CTI_Window::BlinkTimer_Timer()
{
    if (m_blinkCount <= 0)
        return;
    --m_blinkCount;
    // The window manager flashes the title from the call on (asked as the pop-up appears) until
    // the pop-up gets the keyboard; asking again would turn it off and on within its beat.
    if (m_blinkCount <= 0)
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
    endAttention(this);
    setBackground(DetectedLabel, QColor(204, 204, 204));
    DetectedLabel->setText(kAnswered);
}

void F93_CTI_Window::Cmd_CustView_Click()
{
    if (Lbl_Cust_No->text().isEmpty())
        return;
    m_opensWindow = true;
    openPopupShow(Lbl_Cust_No->text().toLong());
    close();
}

void F93_CTI_Window::Cmd_CustNew_Click()
{
    // Not for a caller who may well be a customer: the look-up did not finish.
    if (!Lbl_Cust_No->text().isEmpty() || m_callerUnknown)
        return;
    m_opensWindow = true;
    openPopupNew(Lbl_Tel->text());
    close();
}

void F93_CTI_Window::Cmd_Retry_Click()
{
    if (!m_callerUnknown)
        return;
    lookUp(this, QStringLiteral("F93_CTI_Window"), QStringLiteral("Cmd_Retry_Click"));
}

void F93_CTI_Window::mousePressEvent(QMouseEvent *event)
{
    Stop_Blink();
    QWidget::mousePressEvent(event);
}

bool F93_CTI_Window::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && m_raiseWhenExposed) {
        m_raiseWhenExposed = false;
        // Stacked with the boxes only once the window manager has taken it on: told before, it
        // places the pop-up as a dialog of their window, a title bar lower.
        QTimer::singleShot(0, this, [] {
            if (ModalWatch::openModalWindows().isEmpty())
                ModalWatch::stack();
            else
                ModalWatch::instance()->update();
        });
    }
    if (event->type() == QEvent::MouseButtonPress)
        Stop_Blink();
    return QWidget::eventFilter(watched, event);
}

} // namespace tolva::customer
