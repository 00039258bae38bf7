#include "customer/ModalWatch.h"

#include "customer/CallKeyboard.h"
#include "customer/CustWaitMode.h"
#include "customer/F93_CTI_Window.h"
#include "customer/ScreenRoom.h"
#include "customer/WindowReadings.h"
#include "ui/FittedMessageBox.h"
#include "ui/KeyboardOffers.h"
#include "ui/LockWaitFeedback.h"
#include "ui/ModalRefusal.h"
#include "ui/UserHand.h"
#include "ui/WindowStacking.h"
#include "ui/XConnection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace tolva::customer {

namespace {

constexpr int kGap = 8;
// How long after a window shown over the calls its getting the keyboard is the window manager's
// answer to the show, which raises it, rather than the user's later turn to it.
constexpr int kShownOverMs = 5000;

// A window that stands over the program's windows as a box does: a modal window, or the wait
// window, under which nothing the user does in the program acts until the wait ends.
bool boxLike(const QWidget *w)
{
    return w->isModal() || w == lockWaitWindow();
}

// A box, a dialog or the wait window is open.
bool boxShown()
{
    const QWidget *wait = lockWaitWindow();
    return QApplication::activeModalWidget() || (wait && wait->isVisible());
}

// The pop-ups that stay with the modal windows while another program is in front: the older calls
// that cover a button of them, and the older calls such a one overlaps, so that it stays in front
// of them. Never the newest call: the user, in another program, uses no button of them, and its
// number in sight comes first; as the user turns back they come over it again.
QList<F93_CTI_Window *> keptWithModals(const QList<F93_CTI_Window *> &popups, const QList<QWidget *> &modals)
{
    QList<F93_CTI_Window *> kept;
    for (auto it = popups.rbegin() + (popups.isEmpty() ? 0 : 1); it != popups.rend(); ++it) {
        const QRect place = framedPlace(*it);
        if (coversButtons(place, modals)
            || std::any_of(kept.begin(), kept.end(),
                [&](const F93_CTI_Window *newer) { return framedPlace(newer).intersects(place); }))
            kept << *it;
    }
    return kept;
}

// A window minimised by the user, or one of the windows it belongs to: the window manager has
// taken it off the screen.
bool minimisedWithOwner(const QWidget *w)
{
    for (; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w->isMinimized())
            return true;
    return false;
}

// A modal window the screen shows: one minimised, or minimised with its window, is off the screen,
// but a box that opened while its window was minimised stands on the screen by itself (the window
// manager maps it), and counts whatever its window's state.
bool onScreen(const QWidget *w)
{
    if (w->isMinimized())
        return false;
    return !minimisedWithOwner(w) || viewableOnScreen(w).value_or(false);
}

// The screen shows the window: a window manager maps a window only once it has framed it.
bool framedOnScreen(const QWidget *w)
{
    return w->windowHandle() && w->windowHandle()->isExposed();
}

// The pointer stands within the place of one of the modal windows the screen shows, frame
// included (one minimised with its window keeps a place it does not show).
bool pointerOverAny(const QList<QWidget *> &modals)
{
    const QPoint at = QCursor::pos();
    return std::any_of(modals.begin(), modals.end(),
        [&](const QWidget *m) { return framedOnScreen(m) && framedPlace(m).contains(at); });
}

// The window the open modal windows belong to: the first window that is not modal up the
// parents of the active one; nullptr for a modal window without parent, and for one whose window
// is minimised (the pop-ups would leave the screen with it).
QWidget *ownerOf(const QList<QWidget *> &modals)
{
    QWidget *w = modals.isEmpty() ? nullptr : modals.first();
    while (w && boxLike(w))
        w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    return w && !minimisedWithOwner(w) ? w : nullptr;
}

// The top-level widget shown in `window` (QWidget::find by its id may name none: Qt can make a new
// X window for a widget whose flags changed, and the widget's id still names the old one).
QWidget *widgetOf(const QWindow *window)
{
    if (!window)
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}

// How well a place of the pop-up (its own place, without frame) keeps it in sight under the
// modal windows; lower is better: clear of them all, the number and the name shown, the number
// shown, else by the part of the number they cover, then by the area they cover. A place that
// covers a button of them is worse than one as good that does not: once a later call has come, the
// pop-up there stays under them while the user is in another program, and so do the older calls
// it overlaps. Of places that hide the number, only then: while the program has the keyboard the
// pop-up stands under them, and more of the number shown is worth more.
struct Fit
{
    int rank = 0;
    bool buttons = false;
    qint64 numberHidden = 0; // where it cannot show whole
    qint64 covered = 0;

    bool operator<(const Fit &o) const
    {
        return std::tie(rank, buttons, numberHidden, covered)
            < std::tie(o.rank, o.buttons, o.numberHidden, o.covered);
    }
};

Fit fitAt(const F93_CTI_Window *p, const QRect &own, const QList<QWidget *> &modals, bool away)
{
    const QRect framed = own.marginsAdded(frameOf(p));
    const qint64 covered = coveredArea(framed, modals);
    if (covered == 0)
        return {};
    const QPoint by = own.topLeft() - p->geometry().topLeft();
    const QRect number = p->numberPlace().translated(by);
    const QRect name = p->namePlace().translated(by);
    // The buttons read only where they count: of the places tried most hide the number.
    if (!coversAny(number, modals))
        return {name.isEmpty() || !coversAny(name, modals) ? 1 : 2, coversButtons(framed, modals), 0, 0};
    return {3, away && coversButtons(framed, modals), coveredArea(number, modals), covered};
}

// The place of the newest other call that stands clear of the modal windows (calls stack at one
// place), for `p`.
std::optional<QRect> otherCallsClearPlace(
    const F93_CTI_Window *p, const QList<F93_CTI_Window *> &popups, const QList<QWidget *> &modals, bool away)
{
    for (auto it = popups.rbegin(); it != popups.rend(); ++it)
        if (*it != p && (*it)->size() == p->size() && fitAt(p, (*it)->geometry(), modals, away).rank == 0)
            return (*it)->geometry();
    return std::nullopt;
}

// With another program in front a pop-up that covers a modal window's buttons belongs under it.
// Openbox maps a new window that does not get the keyboard under the window that has it, and
// raises one only so far, or over the highest window of its own (the modal window); it moves a
// window only to the top or the bottom. So the covering pop-ups go under the lowest modal window,
// over the program's other windows there, in the order of their calls: where they stand
// otherwise, they and then those windows go to the bottom one by one, the newest first. The other
// pop-ups were raised just before; the window manager's list may not show it yet.
void lowerUnderModals(const QList<QWidget *> &modals, const QList<F93_CTI_Window *> &popups,
    const QList<F93_CTI_Window *> &kept)
{
    const QList<QWidget *> order = programWindowsBottomToTop();
    qsizetype lowest = order.size();
    for (QWidget *m : modals)
        if (const qsizetype i = order.indexOf(m); i >= 0)
            lowest = std::min(lowest, i);
    if (lowest == order.size())
        return;
    QList<QWidget *> under; // the program's other windows under the lowest modal window
    for (qsizetype i = 0; i < lowest; ++i)
        if (!qobject_cast<F93_CTI_Window *>(order.at(i)))
            under << order.at(i);
    QList<QWidget *> calls; // the pop-ups kept with the modal windows
    for (F93_CTI_Window *p : popups)
        if (!(p->windowFlags() & Qt::WindowStaysOnTopHint) && order.contains(p) && kept.contains(p))
            calls << p;
    QList<QWidget *> now;
    for (QWidget *w : order)
        if (under.contains(w) || calls.contains(w))
            now << w;
    if (now == under + calls
        && std::all_of(calls.begin(), calls.end(), [&](QWidget *p) { return order.indexOf(p) < lowest; }))
        return;
    QList<QWidget *> sequence(calls.rbegin(), calls.rend());
    sequence.append(QList<QWidget *>(under.rbegin(), under.rend()));
    for (QWidget *w : std::as_const(sequence))
        w->lower();
}

// How many of `raised` (bottom to top) already stand on top of the window manager's stacking in
// that order, the rest of them aside: raising only the others gives the same stacking. Openbox
// restacks the whole group of the customer window at every raise of one of its transients (the
// pop-ups, while a modal window is open), so raising every call at every restack made a call's
// cost grow with the square of the calls showing.
qsizetype standingFrom(const QList<QWidget *> &raised)
{
    const QList<QWidget *> order = windowsBottomToTop();
    for (qsizetype from = raised.size(); from > 0; --from) {
        QList<QWidget *> rest = order;
        for (qsizetype i = from; i < raised.size(); ++i)
            rest.removeAll(raised.at(i));
        if (rest.size() >= from && std::equal(raised.begin(), raised.begin() + from, rest.end() - from))
            return from;
    }
    return 0;
}

} // namespace

ModalWatch *ModalWatch::instance()
{
    static QPointer<ModalWatch> watch;
    if (!watch)
        watch = new ModalWatch;
    return watch;
}

ModalWatch::ModalWatch() : QObject(qApp)
{
    qApp->installEventFilter(this);
    // Where the keyboard goes around the calls.
    CallKeyboard::instance();
    m_away = !QGuiApplication::focusWindow();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        // While modal windows are open the pop-ups stack with them only while the program has
        // the keyboard; with another program they take the tick's choice.
        if (std::exchange(m_away, !focus) == !focus || openModalWindows().isEmpty())
            return;
        if (!focus)
            keyboardLeft();
        else if (!std::exchange(m_pending, true))
            QTimer::singleShot(0, this, [this] { update(); });
    });
}

bool ModalWatch::stackWithBoxes()
{
    return !UserHand::inOtherProgram() && !openModalWindows().isEmpty();
}

QList<QWidget *> ModalWatch::openModalWindows()
{
    QList<QWidget *> out;
    // A modal window minimised with its window is off the screen: the calls do not go with it.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && boxLike(w) && onScreen(w))
            out << w;
    if (QWidget *top = QApplication::activeModalWidget(); top && out.removeOne(top))
        out.prepend(top);
    // The wait window stands over the box that waits.
    if (QWidget *wait = lockWaitWindow(); wait && out.removeOne(wait))
        out.prepend(wait);
    return out;
}

QList<F93_CTI_Window *> ModalWatch::openPopups()
{
    QList<F93_CTI_Window *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<F93_CTI_Window *>(w); p && p->isVisible())
            out << p;
    std::sort(out.begin(), out.end(),
        [](const F93_CTI_Window *a, const F93_CTI_Window *b) { return a->callOrder() < b->callOrder(); });
    return out;
}

bool ModalWatch::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The window manager raises the window it gives the keyboard to, and may do so only once it
    // tells it has: the calls in front of a window shown over them, once more.
    if (type == QEvent::WindowActivate && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->isWindow() && m_shownOver == watched) {
        // Only the shown window's own report: another window of the program may report first
        // (the one a closing window handed the keyboard back to).
        m_shownOver = nullptr;
        if (!m_shownOverAt.hasExpired(kShownOverMs))
            stack();
    }
    if (type == QEvent::Expose) {
        // A modal window first shown on the screen (a box that opened while its window was
        // minimised counts only then; one that opens may make room only then); a pop-up shown
        // while a modal window is open is placed once more as the screen shows it, framed.
        auto *window = qobject_cast<QWindow *>(watched);
        QWidget *w = widgetOf(window);
        const auto home
            = std::find_if(m_homes.begin(), m_homes.end(), [w](const Home &h) { return h.window == w; });
        if (qobject_cast<F93_CTI_Window *>(w) && window->isExposed() && !m_framedOnce.contains(w)) {
            m_framedOnce.removeAll(nullptr);
            m_framedOnce << w;
        }
        const bool look = w && w->isWindow()
            && ((boxLike(w) && (minimisedWithOwner(w) || home == m_homes.end() || !home->appeared))
                || (qobject_cast<F93_CTI_Window *>(w) && boxShown() && !m_placed.contains(w)));
        if (look && !std::exchange(m_pending, true))
            QTimer::singleShot(0, this, [this] { update(); });
        return false;
    }
    if (type == QEvent::Show && !event->spontaneous() && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->isWindow() && boxLike(static_cast<QWidget *>(watched))) {
        // The pop-up the pointer rests on as a modal window opens, before the screen shows it.
        m_pointerOnAtOpen = popupUnderPointer(openPopups());
    }
    const bool placed = type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show;
    if (!placed && type != QEvent::Hide && type != QEvent::WindowActivate
        && type != QEvent::WindowStateChange)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || !w->isWindow())
        return false;
    if (type == QEvent::WindowStateChange) {
        // A window minimised or restored: the modal windows with it leave the screen or come back.
    } else if (qobject_cast<const F93_CTI_Window *>(w)) {
        // Where the window manager put a pop-up, while a modal window is open.
        if (type != QEvent::Move || !boxShown())
            return false;
    } else if (!boxLike(w)) {
        if (type == QEvent::Show && !event->spontaneous())
            callsOver(w);
        return false;
    }
    // Once the window's own handling is done (a box sizes and places itself when shown).
    if (!std::exchange(m_pending, true))
        QTimer::singleShot(0, this, [this] { update(); });
    return false;
}

void ModalWatch::callsOver(QWidget *shown)
{
    // Not a menu, a tool tip or a list dropped from a box; nor a window shown without the
    // keyboard, which the window manager leaves under the calls.
    const Qt::WindowType type = shown->windowType();
    if ((type != Qt::Window && type != Qt::Dialog) || shown->testAttribute(Qt::WA_ShowWithoutActivating)
        || openPopups().isEmpty())
        return;
    m_shownOver = shown;
    m_shownOverAt.start();
    QTimer::singleShot(0, this, [] { stack(); });
}

void ModalWatch::keyboardLeft()
{
    const ReadOnce once;
    // Placed clear of the modal windows, they cover none of their buttons; one that found no
    // room and covers a button stays with them.
    if (!UserHand::inOtherProgram())
        return;
    const QList<QWidget *> modals = openModalWindows();
    const QList<F93_CTI_Window *> popups = openPopups();
    // One left over their buttons because the hand rested on it as they opened goes to the other
    // calls' place where that stands clear of them, now that the hand has gone to another program.
    F93_CTI_Window *restsOn = popupUnderPointer(popups);
    for (F93_CTI_Window *p : popups)
        if (p != restsOn && coversButtons(framedPlace(p), modals))
            if (const std::optional<QRect> clear = otherCallsClearPlace(p, popups, modals, true))
                p->setGeometry(*clear);
    const QList<F93_CTI_Window *> kept = keptWithModals(popups, modals);
    for (F93_CTI_Window *p : popups) {
        if (!p->staysOnTop() || kept.contains(p))
            continue;
        // Not a transient of the program's window: raising it would bring that window along.
        stackWithWindow(p, nullptr);
        p->keepWithBoxes(false);
        p->raise();
    }
}

void ModalWatch::update()
{
    const ReadOnce once;
    m_pending = false;
    const QList<QWidget *> modals = openModalWindows();
    const QList<F93_CTI_Window *> popups = openPopups();
    if (modals.isEmpty()) {
        // Modal windows minimised with their window keep where they stand for their return.
        m_homes.removeIf([](const Home &h) { return !h.window || !h.window->isVisible(); });
        bool minimised = false;
        for (const Home &h : std::as_const(m_homes))
            minimised |= minimisedWithOwner(h.window);
        if (!minimised)
            m_homes.clear();
        for (F93_CTI_Window *p : popups) {
            stackWithWindow(p, nullptr);
            p->keepWithBoxes(false);
            // The window manager took the pop-ups, its transients, off the screen with the window.
            // The window manager offers such a window the keyboard: it stays where the user is.
            if (minimised && p->isMinimized())
                showAgainWithoutKeyboard(p);
        }
        // The tick's choice back: the calls in their order, the newest in front.
        if (std::exchange(m_modalsOpen, false) || minimised)
            stack();
        return;
    }
    if (!std::exchange(m_modalsOpen, true)) {
        m_placed.clear();
        for (F93_CTI_Window *p : popups)
            if (framedOnScreen(p))
                m_placed << p;
    }
    m_placed.removeAll(nullptr);
    // A modal window may be moved to make room only as it opens, never as a call comes (the
    // user's hand may be on its way to a button of it), and only while it stands where it
    // opened: never once the user has moved it, while the user's hand holds a button (a drag may
    // be under way; the window manager tells where the window went only once it is let go), nor
    // while the pointer rests on one of them.
    bool appeared = false; // one of them is on the screen for the first time, framed
    bool opening = false; // one of them is not yet on the screen, framed
    bool stay = mouseButtonHeld();
    for (QWidget *m : modals) {
        const QPoint at = m->geometry().topLeft();
        auto home
            = std::find_if(m_homes.begin(), m_homes.end(), [m](const Home &h) { return h.window == m; });
        if (home == m_homes.end())
            home = m_homes.insert(m_homes.end(), {m, at});
        // The place it opened at is the one it has as the screen first shows it framed (a box
        // places itself as it is shown; the window manager may tell other places before that).
        // A window placed by its frame before it was framed learns its own place only once
        // framed, a move by just its frame's left and top edges; any other move is the user's.
        const QPoint moved = at - home->at;
        const std::optional<QMargins> frame = windowManagerFrame(m);
        const bool framing = !home->framed && frame && moved == QPoint(frame->left(), frame->top());
        if (!m->windowHandle() || !m->windowHandle()->isExposed() || !home->appeared || framing) {
            home->framed |= framing;
            home->at = at;
        } else if (!moved.isNull()) {
            home->userMoved = true;
        }
        // One that first shows now cannot have been aimed at yet, though it came under the pointer.
        const bool appears = !home->appeared && m->windowHandle() && m->windowHandle()->isExposed() && frame;
        if (appears)
            appeared = home->appeared = true;
        opening |= !home->appeared;
        stay |= home->userMoved || (!appears && pointerOver(m));
    }
    m_homes.removeIf([](const Home &h) { return !h.window || !h.window->isVisible(); });
    // Every pop-up stacks with the modal windows' own window, right under them.
    // While another program has the keyboard only the pop-ups come over it: a transient raised
    // brings its window with it.
    // An older call that found no place clear of the modal windows and covers a button of them
    // stays with them even then, and so do the older calls it overlaps; the newest call comes over
    // that program wherever it stands.
    const bool away = UserHand::inOtherProgram();
    QWidget *owner = ownerOf(modals);
    const auto stackWithModals = [&](const QList<F93_CTI_Window *> &kept) {
        const bool otherProgram = UserHand::keyboardWithOtherProgram();
        QList<std::pair<QWidget *, QWidget *>> owners;
        for (F93_CTI_Window *p : popups)
            if (p->windowHandle() && p->windowHandle()->isExposed())
                owners.append({p, otherProgram && !kept.contains(p) ? nullptr : owner});
        stackWithWindows(owners);
    };
    const QList<F93_CTI_Window *> keptBefore = keptWithModals(popups, modals);
    stackWithModals(keptBefore);
    // Moved only once the window manager has taken them on: Qt may never learn of a move asked
    // for while it maps and frames a window, and would go on placing by the old place.
    const bool mayMoveModals = appeared && !stay;
    if (mayMoveModals && popups.isEmpty() && callsAwaited())
        clearCallPlace(modals);
    F93_CTI_Window *restsOn = popupUnderPointer(popups);
    for (F93_CTI_Window *p : popups) {
        // Nor is a pop-up the pointer rests on moved: the modal windows make room for it instead.
        // So too for the one it rested on as a modal window opened over it, where they can make
        // room; where they cannot, the pointer rests on the modal window from then on and the
        // pop-up goes where it shows.
        // A call that has just come is placed wherever it came until the screen shows it framed
        // (the window manager may frame it elsewhere than asked): it cannot have been aimed at.
        const bool placed = m_placed.contains(p);
        if (!placed && framedOnScreen(p))
            m_placed << p;
        const QRect framed = p->geometry().marginsAdded(frameOf(p));
        // The X server may show a modal window over the pointer before Qt knows it is shown.
        const bool restedAsItOpened = placed && p == m_pointerOnAtOpen;
        // As a modal window first shows, a pop-up that stacks under the modal windows is not under
        // the pointer where one of them covers it: a busy window manager may still show it over
        // the one just shown (an on-top pop-up's layer changed late). Otherwise one the screen
        // shows over them stands where the user sees it.
        const bool pointerOnIt
            = p == restsOn && !(appeared && (!away || keptBefore.contains(p)) && pointerOverAny(modals));
        if (placed && (pointerOnIt || (restedAsItOpened && opening && !appeared))) {
            if (mayMoveModals && !clearPlace(framed, modals) && !clearPlace(p->numberPlace(), modals))
                showMostOfNumber(p, modals);
        } else if (!restedAsItOpened || !appeared || !mayMoveModals || !clearPlace(framed, modals)) {
            placePopup(p, popups, modals, mayMoveModals);
        }
    }
    // Not on top while the program has the keyboard; with another program one kept on top by the
    // tick stays over it unless it stays with the modal windows.
    const QList<F93_CTI_Window *> kept = keptWithModals(popups, modals);
    for (F93_CTI_Window *p : popups)
        p->keepWithBoxes(!away || kept.contains(p));
    stackWithModals(kept);
    if (appeared)
        m_pointerOnAtOpen = nullptr;
    stack();
}

// The pop-up the pointer rests on as the screen shows it. A call that has just come over the
// pointer, which the program may still place (the screen has not shown it framed yet), is not
// what the hand rests on: the pop-up under it is.
F93_CTI_Window *ModalWatch::popupUnderPointer(const QList<F93_CTI_Window *> &popups) const
{
    const auto newCall = [this](const QWidget *p) { return !framedOnScreen(p) && !m_framedOnce.contains(p); };
    const QPoint at = QCursor::pos();
    F93_CTI_Window *newcomer = nullptr;
    // The one the screen shows at the pointer, asked of the X server for all of them at once.
    const QWidget *pointedAt = pointerOverOneOf(QList<const QWidget *>(popups.begin(), popups.end()));
    for (auto it = popups.rbegin(); it != popups.rend() && !newcomer; ++it) {
        if (*it != pointedAt)
            continue;
        if (newCall(*it)) {
            newcomer = *it;
            continue;
        }
        // While a box is open an older call the switch brought over the hand is refused and goes
        // back under the newer ones there: the hand still rests on the newest call at it.
        if (boxShown())
            for (auto newer = popups.rbegin(); *newer != *it; ++newer)
                if (!newCall(*newer) && framedOnScreen(*newer) && framedPlace(*newer).contains(at))
                    return *newer;
        return *it;
    }
    if (!newcomer) {
        // A window a modal window blocks, brought over the hand for a moment (the window
        // manager's switch chose it): the program puts it back under the calls at once, and the
        // hand still rests on the call under it.
        // Asked of the X server only where a call stands at the hand.
        const auto call = std::find_if(popups.rbegin(), popups.rend(),
            [&](const F93_CTI_Window *p) { return !newCall(p) && framedPlace(p).contains(at); });
        if (call == popups.rend())
            return nullptr;
        QWidget *over = nullptr;
        const xcb_window_t under = x11::topLevelUnderPointer();
        for (QWidget *t : QApplication::topLevelWidgets())
            if (under && t->isVisible() && x11::topLevelOf(x11::nativeWindow(t)) == under)
                over = t;
        if (!over || qobject_cast<F93_CTI_Window *>(over) || over->isModal() || !blockingModal(over))
            return nullptr;
        return *call;
    }
    const QList<QWidget *> order = programWindowsBottomToTop();
    bool below = !order.contains(newcomer);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (*it == newcomer) {
            below = true;
            continue;
        }
        auto *p = qobject_cast<F93_CTI_Window *>(*it);
        if (!below || newCall(*it) || !framedPlace(*it).contains(at))
            continue;
        return p && popups.contains(p) ? p : nullptr;
    }
    return nullptr;
}

// Moves the modal windows together the shortest way clear of `place` where the screen has room;
// false where it has none.
bool ModalWatch::clearPlace(const QRect &place, const QList<QWidget *> &modals)
{
    QRect all;
    for (const QWidget *m : modals)
        all |= framedPlace(m);
    const QScreen *screen
        = modals.first()->screen() ? modals.first()->screen() : QGuiApplication::primaryScreen();
    if (!all.intersects(place))
        return true;
    if (!screen)
        return false;
    const QPoint ways[]
        = {{place.left() - kGap - 1 - all.right(), 0}, {place.right() + 1 + kGap - all.left(), 0},
            {0, place.top() - kGap - 1 - all.bottom()}, {0, place.bottom() + 1 + kGap - all.top()}};
    const QPoint *way = nullptr;
    for (const QPoint &w : ways)
        if (screen->availableGeometry().contains(all.translated(w))
            && (!way || w.manhattanLength() < way->manhattanLength()))
            way = &w;
    if (way)
        moveModals(modals, *way);
    return way != nullptr;
}

bool ModalWatch::callsAwaited()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *w) {
        const QList<CustWaitMode *> waits = w->findChildren<CustWaitMode *>(Qt::FindDirectChildrenOnly);
        return std::any_of(waits.begin(), waits.end(), [](const CustWaitMode *c) { return c->isWaiting(); });
    });
}

// A modal window that opens while calls are awaited opens clear of where a call's pop-up will
// stand, as when a pop-up shows already: the middle of the screen, or a place beside the modal
// windows where the screen has room; else they move together the shortest way that makes room at
// an edge. A call then finds its place clear and moves nothing.
void ModalWatch::clearCallPlace(const QList<QWidget *> &modals)
{
    const QScreen *screen
        = modals.first()->screen() ? modals.first()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = F93_CTI_Window::popupSize().grownBy(FittedMessageBox::frameAllowance());
    QRect all;
    for (const QWidget *m : modals)
        all |= framedPlace(m);
    const auto clamp = [](int v, int low, int high) { return std::max(low, std::min(v, high)); };
    // The places placePopup tries for a pop-up that comes in the middle of the screen.
    const int xs[]
        = {area.center().x() - size.width() / 2, all.right() + 1 + kGap, all.left() - kGap - size.width(),
            all.center().x() - size.width() / 2, area.left(), area.right() + 1 - size.width()};
    const int ys[]
        = {area.center().y() - size.height() / 2, all.top() - kGap - size.height(), all.bottom() + 1 + kGap,
            all.center().y() - size.height() / 2, area.top(), area.bottom() + 1 - size.height()};
    for (const int y : ys)
        for (const int x : xs)
            if (!coversAny(QRect({clamp(x, area.left(), area.right() + 1 - size.width()),
                                     clamp(y, area.top(), area.bottom() + 1 - size.height())},
                               size),
                    modals))
                return;
    if (const auto way = roomAtAnEdge(all, area, size, kGap))
        moveModals(modals, way->second);
}

// The pop-up stays (the pointer rests on it) and no way clears its number: the modal windows go
// against the screen's edges the way that hides the least of it, where that hides less than now.
void ModalWatch::showMostOfNumber(const F93_CTI_Window *p, const QList<QWidget *> &modals)
{
    const QScreen *screen
        = modals.first()->screen() ? modals.first()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect all;
    for (const QWidget *m : modals)
        all |= framedPlace(m);
    const auto hiddenBy = [&](const QRect &moved) {
        const QRect hidden = p->numberPlace() & moved;
        return hidden.isEmpty() ? qint64(0) : qint64(hidden.width()) * hidden.height();
    };
    const int dxs[] = {0, area.left() - all.left(), area.right() - all.right()};
    const int dys[] = {0, area.top() - all.top(), area.bottom() - all.bottom()};
    QPoint best;
    qint64 least = hiddenBy(all);
    for (const int dy : dys)
        for (const int dx : dxs) {
            const QPoint by(dx, dy);
            const QRect moved = all.translated(by);
            const qint64 hidden = hiddenBy(moved);
            if (area.contains(moved)
                && (hidden < least || (hidden == least && by.manhattanLength() < best.manhattanLength()))) {
                best = by;
                least = hidden;
            }
        }
    if (!best.isNull())
        moveModals(modals, best);
}

void ModalWatch::moveModals(const QList<QWidget *> &modals, const QPoint &by)
{
    for (QWidget *m : modals)
        m->move(m->pos() + by);
    for (Home &h : m_homes)
        h.at += by;
}

// Puts the pop-up where it shows best under the modal windows (topmost first). A pop-up clear of
// them stays. Else, in this order: the place of the newest other pop-up that stands clear (calls
// stack at one place); a place clear of them where the screen has room; where `mayMoveModals`,
// an edge of the screen with the modal windows moved together the shortest way that makes room;
// else the place nearest to where it stands that shows its number and name, else its number,
// else covers the least of them.
void ModalWatch::placePopup(F93_CTI_Window *p, const QList<F93_CTI_Window *> &popups,
    const QList<QWidget *> &modals, bool mayMoveModals)
{
    const QRect own = p->geometry();
    const bool away = UserHand::inOtherProgram();
    const Fit here = fitAt(p, own, modals, away);
    if (here.rank == 0)
        return;
    if (const std::optional<QRect> clear = otherCallsClearPlace(p, popups, modals, away)) {
        p->setGeometry(*clear);
        return;
    }
    const QScreen *screen
        = modals.first()->screen() ? modals.first()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(p);
    const QSize size = p->size().grownBy(frame);
    const auto clamp = [](int v, int low, int high) { return std::max(low, std::min(v, high)); };
    const auto clampX = [&](int x) { return clamp(x, area.left(), area.right() + 1 - size.width()); };
    const auto clampY = [&](int y) { return clamp(y, area.top(), area.bottom() + 1 - size.height()); };
    const auto ownAt = [&](const QPoint &framedAt) {
        return QRect(framedAt + QPoint(frame.left(), frame.top()), p->size());
    };
    QRect all;
    for (const QWidget *m : modals)
        all |= framedPlace(m);

    // Places beside the modal windows, at the screen's edges, and with the number or the name
    // just clear of them; the place it stands first, so it stays where nothing is better.
    const int numberTop = p->numberPlace().top() - own.top() + frame.top();
    const int numberBottom = p->numberPlace().bottom() - own.top() + frame.top();
    const int nameBottom
        = p->namePlace().isEmpty() ? numberBottom : p->namePlace().bottom() - own.top() + frame.top();
    const int xs[] = {own.left() - frame.left(), all.right() + 1 + kGap, all.left() - kGap - size.width(),
        all.center().x() - size.width() / 2, area.left(), area.right() + 1 - size.width()};
    const int ys[] = {own.top() - frame.top(), all.top() - kGap - size.height(), all.bottom() + 1 + kGap,
        all.center().y() - size.height() / 2, area.top(), area.bottom() + 1 - size.height(),
        all.top() - kGap - 1 - nameBottom, all.top() - kGap - 1 - numberBottom,
        all.bottom() + 1 + kGap - numberTop};
    QRect best = own;
    Fit bestFit = here;
    const auto tryAt = [&](const QRect &at) {
        const Fit fit = fitAt(p, at, modals, away);
        if (fit < bestFit) {
            best = at;
            bestFit = fit;
        }
    };
    // While the user is in another program, the older calls' place first where it is as good:
    // a call there comes over that program in front of them.
    if (away)
        for (auto it = popups.rbegin(); it != popups.rend(); ++it)
            if (*it != p && (*it)->size() == p->size())
                tryAt((*it)->geometry());
    for (const int y : ys)
        for (const int x : xs)
            tryAt(ownAt({clampX(x), clampY(y)}));
    if (bestFit.rank != 0 && mayMoveModals) {
        if (const auto way = roomAtAnEdge(all, area, size, kGap)) {
            moveModals(modals, way->second);
            p->setGeometry(ownAt(way->first));
            return;
        }
    }
    // A modal window too large for a pop-up beside it, opening over the newest call's number:
    // the pop-up at the top or bottom edge of the screen and the modal windows moved together the
    // shortest way that leaves its number (and its name, where the screen leaves room for both)
    // in sight; where none leaves it whole, the way that leaves the most of it.
    if (bestFit.rank == 3 && mayMoveModals && popups.last() == p) {
        struct Way
        {
            QPoint framedAt;
            QPoint by;
            int rank;
        };
        std::optional<Way> way;
        const int x = clampX(all.center().x() - size.width() / 2);
        const int top = area.top();
        const int bottom = area.bottom() + 1 - size.height();
        const Way tries[] = {{{x, top}, {0, std::max(0, top + nameBottom + 1 + kGap - all.top())}, 0},
            {{x, top}, {0, std::max(0, top + numberBottom + 1 + kGap - all.top())}, 0},
            {{x, bottom}, {0, std::min(0, bottom + numberTop - 1 - kGap - all.bottom())}, 0}};
        for (Way t : tries) {
            const QRect moved = all.translated(t.by);
            const QPoint shift = ownAt(t.framedAt).topLeft() - own.topLeft();
            const QRect number = p->numberPlace().translated(shift);
            const QRect name = p->namePlace().translated(shift);
            if (!area.contains(moved) || moved.intersects(number))
                continue;
            t.rank = name.isEmpty() || !moved.intersects(name) ? 1 : 2;
            if (!way || t.rank < way->rank
                || (t.rank == way->rank && t.by.manhattanLength() < way->by.manhattanLength()))
                way = t;
        }
        if (way) {
            moveModals(modals, way->by);
            p->setGeometry(ownAt(way->framedAt));
            return;
        }
        // No way shows it whole: the one that shows the most of it, the pop-up where it stands or
        // at an edge and the modal windows against the screen's edges (a wide screen leaves room
        // at the side), where it shows more than the best place found; of ways as good the
        // shortest, the pop-up staying first.
        const QPoint stands = own.topLeft() - QPoint(frame.left(), frame.top());
        const int left = area.left();
        const int right = area.right() + 1 - size.width();
        const QPoint popupAt[]
            = {stands, {x, top}, {x, bottom}, {left, top}, {left, bottom}, {right, top}, {right, bottom}};
        const int dxs[] = {0, area.left() - all.left(), area.right() - all.right()};
        const int dys[] = {0, area.top() - all.top(), area.bottom() - all.bottom()};
        std::optional<std::pair<Way, qint64>> most;
        for (const QPoint &at : popupAt) {
            for (const int dy : dys) {
                for (const int dx : dxs) {
                    const Way t {at, {dx, dy}, 3};
                    const QRect moved = all.translated(t.by);
                    if (!area.contains(moved))
                        continue;
                    const QRect hidden
                        = p->numberPlace().translated(ownAt(t.framedAt).topLeft() - own.topLeft()) & moved;
                    const qint64 hiddenArea = hidden.isEmpty() ? 0 : qint64(hidden.width()) * hidden.height();
                    if (!most || hiddenArea < most->second
                        || (hiddenArea == most->second
                            && t.by.manhattanLength() < most->first.by.manhattanLength()))
                        most = {t, hiddenArea};
                }
            }
        }
        if (most && most->second < bestFit.numberHidden) {
            moveModals(modals, most->first.by);
            p->setGeometry(ownAt(most->first.framedAt));
            return;
        }
    }
    if (best != own)
        p->setGeometry(best);
}

void ModalWatch::stack()
{
    const ReadOnce once;
    const QList<QWidget *> modals = openModalWindows();
    // Raised on Qt's word alone, the modal windows would come over a program the user has just
    // gone to.
    const bool away = UserHand::keyboardWithOtherProgram() || UserHand::xFocusWithOtherProgram();
    // With another program in front, an older call that covers a modal window's buttons stays
    // under it: raised, it would cover the buttons of a window the user may click back to. The
    // older calls it overlaps stay under it. The newest call comes over that program in sight.
    const QList<F93_CTI_Window *> popups = openPopups();
    const QList<F93_CTI_Window *> kept = away ? keptWithModals(popups, modals) : QList<F93_CTI_Window *>();
    // Bottom to top, what the raises put on top: the pop-ups, and unless another program is in
    // front, the modal windows over them, the one with the keyboard on top (the window manager
    // raises their own window with them, and the pop-ups stacked with it right under them).
    QList<QWidget *> raised;
    for (F93_CTI_Window *p : popups)
        if (!kept.contains(p))
            raised << p;
    if (!away)
        for (auto it = modals.rbegin(); it != modals.rend(); ++it)
            raised << *it;
    // Those already standing in order are left where they are only while modal windows are open
    // and the program has the keyboard (the calls then transients of their window, the costly
    // case): with none open the window manager may still be raising the window it gives the
    // keyboard to as one closes, which its list does not show yet, and every call must come over it.
    const qsizetype from = !away && !modals.isEmpty() ? standingFrom(raised) : 0;
    for (qsizetype i = from; i < raised.size(); ++i)
        raised.at(i)->raise();
    // Not over the program that has the keyboard.
    if (away)
        lowerUnderModals(modals, popups, kept);
}

} // namespace tolva::customer
