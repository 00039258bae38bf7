#include "customer/F93_CTI_Window.h"

#include "customer/CustomerOpen.h"
#include "ui/ErrorBox.h"
#include "ui/EscapeShortcut.h"
#include "ui/FittedMessageBox.h"
#include "ui/Look.h"
#include "ui/ShellRoutines.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <vector>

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

// The program's modal windows on the screen, topmost (the active one) first.
QList<QWidget *> openModalWindows()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal())
            out << w;
    if (QWidget *top = QApplication::activeModalWidget(); top && out.removeOne(top))
        out.prepend(top);
    return out;
}

// Where a window stands with its frame: never less than its own place with the most a window
// manager adds. Qt knows no frame before the window manager has framed the window, and one read
// while a busy window manager was still framing it can lack the title bar; Qt reads it again
// later without telling (no move): a pop-up placed by such a frame would stay over the window.
QRect framedPlace(const QWidget *w)
{
    const QRect own = w->geometry();
    const QRect frame = w->frameGeometry();
    const QRect most = own.marginsAdded(FittedMessageBox::frameAllowance());
    return frame.contains(own) ? most | frame : most;
}

bool coversAny(const QRect &place, const QList<QWidget *> &modals)
{
    return std::any_of(
        modals.begin(), modals.end(), [&](const QWidget *m) { return framedPlace(m).intersects(place); });
}

qint64 coveredArea(const QRect &place, const QWidget *m)
{
    const QRect both = framedPlace(m) & place;
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

// The open pop-ups in the order of their calls, the oldest first.
QList<F93_CTI_Window *> openPopups()
{
    QList<F93_CTI_Window *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<F93_CTI_Window *>(w); p && p->isVisible())
            out << p;
    std::sort(out.begin(), out.end(),
        [](const F93_CTI_Window *a, const F93_CTI_Window *b) { return a->callOrder() < b->callOrder(); });
    return out;
}

// Puts the pop-up `w` on the screen clear of the open modal windows (topmost first); true when it
// stands clear of the topmost, the one with the keyboard. In this order: at the place of the newest
// other pop-up that stands clear of them (calls stack at one place); beside them where the screen
// has room; where `mayMoveModals`, at an edge of the screen with the modal windows moved together
// the shortest way that makes room (returned in `moved`); else where it covers the least of them,
// of the topmost first.
bool placeBeside(QWidget *w, const QList<QWidget *> &modals, bool mayMoveModals, QPoint *moved)
{
    *moved = {};
    const QScreen *screen
        = modals.first()->screen() ? modals.first()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QList<F93_CTI_Window *> popups = openPopups();
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
        if (*it != w && (*it)->size() == w->size() && !coversAny(framedPlace(*it), modals)) {
            w->setGeometry((*it)->geometry());
            return true;
        }
    }
    const QRect area = screen->availableGeometry();
    constexpr int kGap = 8;
    // Room for the most a window manager adds around the pop-up's own place.
    const QMargins frame = FittedMessageBox::frameAllowance();
    const QSize size = w->size().grownBy(frame);
    const auto putAt = [&](const QPoint &at) {
        w->setGeometry(QRect(at + QPoint(frame.left(), frame.top()), w->size())); // whatever frame it gets
    };
    const auto clamp = [](int v, int low, int high) { return std::max(low, std::min(v, high)); };
    const auto clampX = [&](int x) { return clamp(x, area.left(), area.right() + 1 - size.width()); };
    const auto clampY = [&](int y) { return clamp(y, area.top(), area.bottom() + 1 - size.height()); };
    // Right of, left of, below and above a place, centred on it.
    const auto besides = [&](const QRect &b) {
        const int x = clampX(b.center().x() - size.width() / 2);
        const int y = clampY(b.center().y() - size.height() / 2);
        return std::array<QPoint, 4> {QPoint(b.right() + 1 + kGap, y),
            QPoint(b.left() - kGap - size.width(), y), QPoint(x, b.bottom() + 1 + kGap),
            QPoint(x, b.top() - kGap - size.height())};
    };
    QRect all;
    for (const QWidget *m : modals)
        all |= framedPlace(m);
    for (const QPoint &at : besides(all)) {
        if (area.contains(QRect(at, size)) && !coversAny(QRect(at, size), modals)) {
            putAt(at);
            return true;
        }
    }
    if (mayMoveModals) {
        // The pop-up at an edge of the screen, the modal windows moved clear of it.
        const int x = clampX(all.center().x() - size.width() / 2);
        const int y = clampY(all.center().y() - size.height() / 2);
        const QPoint right(area.right() + 1 - size.width(), y);
        const QPoint left(area.left(), y);
        const QPoint below(x, area.bottom() + 1 - size.height());
        const QPoint above(x, area.top());
        const std::pair<QPoint, QPoint> ways[] = {
            {right, {std::min(0, right.x() - kGap - all.right() - 1), 0}},
            {left, {std::max(0, left.x() + size.width() + kGap - all.left()), 0}},
            {below, {0, std::min(0, below.y() - kGap - all.bottom() - 1)}},
            {above, {0, std::max(0, above.y() + size.height() + kGap - all.top())}},
        };
        const std::pair<QPoint, QPoint> *best = nullptr;
        for (const auto &way : ways) {
            const QRect shifted = all.translated(way.second);
            if (area.contains(shifted) && !shifted.intersects(QRect(way.first, size))
                && (!best || way.second.manhattanLength() < best->second.manhattanLength()))
                best = &way;
        }
        if (best) {
            for (QWidget *m : modals)
                m->move(m->pos() + best->second);
            *moved = best->second;
            putAt(best->first);
            return true;
        }
    }
    std::vector<QPoint> candidates;
    for (const QRect &b : {all, framedPlace(modals.first())})
        for (const QPoint &at : besides(b))
            candidates.emplace_back(clampX(at.x()), clampY(at.y()));
    for (const int cx : {area.left(), area.right() + 1 - size.width()})
        for (const int cy : {area.top(), area.bottom() + 1 - size.height()})
            candidates.emplace_back(clampX(cx), clampY(cy));
    const auto cost = [&](const QPoint &at) {
        const QRect place(at, size);
        qint64 rest = 0;
        for (const QWidget *m : modals.mid(1))
            rest += coveredArea(place, m);
        return std::pair {coveredArea(place, modals.first()), rest};
    };
    const QPoint best = *std::min_element(candidates.begin(), candidates.end(),
        [&](const QPoint &a, const QPoint &b) { return cost(a) < cost(b); });
    putAt(best);
    return cost(best).first == 0;
}

// Calls `seen` at the program's next mouse press or key press, then deletes itself.
class UserInputWatch : public QObject
{
public:
    UserInputWatch(QObject *parent, std::function<void()> seen) : QObject(parent), m_seen(std::move(seen))
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) && m_seen) {
            std::exchange(m_seen, nullptr)();
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_seen;
};

// One watch for the whole program, whatever window asks; it follows the rules of docs/customer.md
// ("Pop-ups and the program's modal windows"). It looks again after every show, move, resize,
// hide and activation of a modal window and every move of a pop-up while one is open, as the
// window manager reports them, so the last place reported always counts.
class ModalWatch : public QObject
{
public:
    static ModalWatch *instance()
    {
        static QPointer<ModalWatch> watch;
        if (!watch)
            watch = new ModalWatch;
        return watch;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        const bool placed = type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show;
        // The window manager raises a box's window with the box as it maps and activates the box.
        if (!placed && type != QEvent::Hide && type != QEvent::MouseButtonPress
            && type != QEvent::WindowActivate)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || (type != QEvent::MouseButtonPress && !w->isWindow()))
            return false;
        const QWidget *window = w->window();
        if (qobject_cast<const F93_CTI_Window *>(window)) {
            // Where the window manager put a pop-up, while a modal window is open.
            if (type != QEvent::Move || !QApplication::activeModalWidget())
                return false;
        } else if (!window->isModal()) {
            return false;
        }
        // Once the window's own handling is done (a box sizes and places itself when shown).
        if (!std::exchange(m_pending, true))
            QTimer::singleShot(0, this, [this] { update(false); });
        return false;
    }

    // Places every pop-up that covers an open modal window, decides each pop-up's layer and
    // stacks them; `call`: a pop-up of a call has just been shown.
    void update(bool call)
    {
        m_pending = false;
        const QList<QWidget *> modals = openModalWindows();
        const QList<F93_CTI_Window *> popups = openPopups();
        if (modals.isEmpty()) {
            m_homes.clear();
            for (F93_CTI_Window *p : popups)
                p->keepWithBoxes(F93_CTI_Window::BoxLayer::None);
            // The tick's choice back: the calls in their order, the newest in front.
            if (std::exchange(m_modalsOpen, false))
                stack();
            return;
        }
        m_modalsOpen = true;
        // A modal window may be moved to make room as it opens or as a call comes, and only
        // while it stands where it opened or where the program last moved it: never once the
        // user has moved it (by more than a frame, which a window manager adds on its own). The
        // place it opened at is the one it has as the screen first shows it (a box places itself
        // as it is shown, and the window manager reports the places asked for before).
        bool opened = false;
        bool userMoved = false;
        const QMargins frame = FittedMessageBox::frameAllowance();
        for (QWidget *m : modals) {
            const QPoint at = m->geometry().topLeft();
            auto home
                = std::find_if(m_homes.begin(), m_homes.end(), [m](const Home &h) { return h.window == m; });
            if (home == m_homes.end()) {
                opened = true;
                home = m_homes.insert(m_homes.end(), {m, at});
            }
            if (!m->windowHandle() || !m->windowHandle()->isExposed())
                home->at = at;
            const QPoint moved = at - home->at;
            home->userMoved |= std::abs(moved.x()) > frame.left() + frame.right()
                || std::abs(moved.y()) > frame.top() + frame.bottom();
            userMoved |= home->userMoved;
        }
        m_homes.removeIf([](const Home &h) { return !h.window || !h.window->isVisible(); });
        for (F93_CTI_Window *p : popups) {
            bool clear = !coversAny(framedPlace(p), modals);
            if (!clear) {
                QPoint shift;
                clear = placeBeside(p, modals, (opened || call) && !userMoved, &shift);
                if (!shift.isNull())
                    for (Home &h : m_homes)
                        h.at += shift;
            }
            p->keepWithBoxes(clear ? F93_CTI_Window::BoxLayer::Above : F93_CTI_Window::BoxLayer::Under);
        }
        stack();
    }

    // Raises the pop-ups in the order of their calls, so the newest shows in front; the modal
    // window with the keyboard then over any pop-up that has to stay under it.
    static void stack()
    {
        bool under = false;
        for (F93_CTI_Window *p : openPopups()) {
            if (p->boxLayer() == F93_CTI_Window::BoxLayer::Under)
                under = true;
            else
                p->raise();
        }
        if (QWidget *top = QApplication::activeModalWidget(); under && top)
            top->raise();
    }

private:
    ModalWatch() : QObject(qApp) { qApp->installEventFilter(this); }

    // Where a modal window opened or the program last moved it; whether the user moved it since.
    struct Home
    {
        QPointer<QWidget> window;
        QPoint at;
        bool userMoved = false;
    };
    QList<Home> m_homes;
    bool m_pending = false;
    bool m_modalsOpen = false;
};

// Brings the pop-ups to the front in the order of their calls and gives the newest the keyboard.
void frontNewest()
{
    ModalWatch::stack();
    const QList<F93_CTI_Window *> popups = openPopups();
    if (!popups.isEmpty() && popups.last()->boxLayer() != F93_CTI_Window::BoxLayer::Under) {
        popups.last()->raise();
        popups.last()->activateWindow();
    }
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
    setFixedSize(tw(kWidth), tw(3120));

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
    connect(Cmd_CustView, &QPushButton::clicked, this, [this] { Cmd_CustView_Click(); });
    connect(Cmd_CustNew, &QPushButton::clicked, this, [this] { Cmd_CustNew_Click(); });
    connect(Cmd_Retry, &QPushButton::clicked, this, [this] { Cmd_Retry_Click(); });
    connect(Cmd_Close, &QPushButton::clicked, this, &QWidget::close);
    onEscape(this, [this] { close(); });
    for (QLabel *l :
        {DetectedLabel, Lbl_Tel, Lbl_Date_T, Lbl_Date, Lbl_Cust_No_T, Lbl_Cust_No, Lbl_Name_T, Lbl_Name})
        l->installEventFilter(this);

    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        if (!m_frontAfterBox || !focus || focus == windowHandle() || QApplication::activeModalWidget())
            return;
        // After the events already read, among them the press of a click that activated it.
        QTimer::singleShot(0, this, [this] {
            if (std::exchange(m_frontAfterBox, false)
                && !qobject_cast<F93_CTI_Window *>(QApplication::activeWindow()))
                frontNewest();
        });
    });

    watchModalWindows();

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
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

void F93_CTI_Window::keepWithBoxes(BoxLayer layer)
{
    if (std::exchange(m_boxLayer, layer) == layer)
        return;
    const bool above = layer == BoxLayer::Above || (layer == BoxLayer::None && m_onTop);
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == above)
        return;
    overrideWindowFlags(
        above ? windowFlags() | Qt::WindowStaysOnTopHint : windowFlags() & ~Qt::WindowStaysOnTopHint);
    if (QWindow *window = windowHandle())
        window->setFlags(windowFlags());
}

void F93_CTI_Window::watchModalWindows()
{
    ModalWatch::instance();
}

void F93_CTI_Window::bringToFront()
{
    const QList<QWidget *> modals = openModalWindows();
    if (modals.isEmpty()) {
        ForceForeground(this);
        return;
    }
    // Placed clear of the modal windows as it is shown (showEvent), stacked with the others.
    // A box of the program is open: it keeps the keyboard, so the answer the user gives goes to
    // the question the user sees, and the pop-up shows beside it (showEvent) over the program's
    // windows without taking the focus. A window manager puts a window that does not get the
    // focus beneath the active one: the raise brings it over them.
    m_frontWhenUnblocked = std::any_of(modals.begin(), modals.end(),
        [](const QWidget *m) { return m->windowModality() == Qt::ApplicationModal; });
    // Nor does the window manager give it the focus while the box blocks it: the program would
    // hand the focus on to the box, and the window manager, raising the box, raises the box's
    // window with it over the pop-up.
    if (m_frontWhenUnblocked && !isVisible())
        setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (isMinimized())
        showNormal();
    else
        show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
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
        if (!openModalWindows().isEmpty())
            ModalWatch::instance()->update(true);
    }
    QWidget::showEvent(event);
}

bool F93_CTI_Window::event(QEvent *event)
{
    if (event->type() == QEvent::WindowUnblocked && m_frontWhenUnblocked) {
        m_frontWhenUnblocked = false;
        if (windowFlags() & Qt::WindowDoesNotAcceptFocus) {
            // Not recreating the window on the screen, as setWindowFlag would.
            overrideWindowFlags(windowFlags() & ~Qt::WindowDoesNotAcceptFocus);
            if (QWindow *window = windowHandle())
                window->setFlags(windowFlags());
        }
        QTimer::singleShot(0, this, [] { frontNewest(); });
        // The window manager hands the focus of the closed box back to the window under it, on a
        // busy machine only after the raise above: once the program has taken that window's
        // activation in, the pop-up comes to the front again. Only once, and not when the user
        // clicked or typed meanwhile (a click on that window first activates it).
        m_frontAfterBox = true;
        new UserInputWatch(this, [this] { m_frontAfterBox = false; });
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
    // Not for a caller who may well be a customer: the look-up did not finish.
    if (!Lbl_Cust_No->text().isEmpty() || m_callerUnknown)
        return;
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
        QTimer::singleShot(0, this, [] { ModalWatch::stack(); });
    }
    if (event->type() == QEvent::MouseButtonPress)
        Stop_Blink();
    return QWidget::eventFilter(watched, event);
}

} // namespace tolva::customer
