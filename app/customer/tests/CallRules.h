#pragma once
// What a user must always be able to count on while calls' pop-ups and the program's modal
// windows (boxes, dialogs) share a real screen under a window manager, checked after each step of
// a test once the screen has settled:
//  R1 the buttons of the modal window with the keyboard, and of a modal window under it where it
//     does not cover them, show whole (but under the newest call while the user is in another
//     program: its number in sight comes first);
//  R2 while a modal window is open, the newest pop-up's number shows whole (and its customer's
//     name) wherever the screen has room for it beside the modal windows, by plain geometry;
//     with none open, no window of the program covers it but one the user brought forward or
//     opened after it (not one the program brought back, as the main menu after a window closed);
//  R3 while a modal window is open, no pop-up stands under another window of the program;
//  R4 a modal window the user dragged stays where the user left it until it closes;
//  R5 the window with the keyboard shows whole (its part on the screen; pop-ups in front of it
//     while no modal window is open aside);
//  R6 no key closes a pop-up or presses its buttons within 450 ms of the user's act that gave it
//     the keyboard (where told, else of its taking it), and Esc never ends wait mode while a
//     pop-up is open;
//  R7 every key the user types reaches the window the user typed in (a box of the program or
//     another program's window), unless the user turned to a pop-up (clicked it, Alt+Tab, or Esc
//     in a customer window while a call shows): no key is lost and none presses a pop-up's button;
//  R8 no window the pointer is over moves while the hand rests (but a pop-up where a modal
//     window opens and the screen leaves no room for both), and a click lands where it was aimed;
//  R9 no key the user sends after a click on a pop-up answers a question, box or dialog the user
//     has not turned back to: a click on it or on a box opened over it, its window restored from
//     the task bar (the box comes back in front of it), or a key 2 s after the click on the pop-up
//     (the box came forward meanwhile, restored with its window where it was minimised); a pop-up
//     chosen in the window
//     manager's switch (Alt+Tab, a task bar's request) counts as a click on it, and so does any
//     other window of the program the box blocks chosen there; the box stays open, nothing it
//     asks is done;
//  R10 a pop-up has the keyboard only by the user's act: a click on it, or Esc in a customer
//     window while a call shows (no key the user sends reaches another one); one the user turned
//     to gets it back as a call the user turned to after it closes, but not after a window of the
//     program the user was in since closed (after its close question too);
//  R11 with 常に前面 ticked no pop-up stands under another program's window (but an older call
//     over a button of a modal window that leaves no room beside it: it stays with it; the newest
//     call's number in sight comes first); unticked, none is
//     kept above the others while no modal window is open; a later call stands in front of the
//     older ones it overlaps unless the user brought an older one forward;
//  R12 the first key the user sends within 2 s of a click on the modal window with the keyboard
//     (its body, frame or title bar), or of a restore of its window, acts in that window: it
//     reaches one of its widgets;
//  R13 (where the test asks for it, keyGate()) no box or question is answered by a key sent
//     within its first half second on the screen (or before it showed) or by an auto-repeat, and
//     no button is pressed by Enter or Space sent within 2 s of a call's arrival with no press or
//     switch of the user's since. With it a press on a window a box blocks (its body, frame or
//     title bar, a drag) and a restore of such a window (from the task bar, or the box chosen in
//     the switch in its place) turn away from the box as a click on a pop-up does (R9), a
//     restore no longer counts as a click on the box, and no key sent within a box's first half
//     second is owed to it (R12).
// R2 holds also while a window of the program is minimised, after a pop-up closed (the remaining
// calls stay in sight, the newest in front), and for a window the program opened while calls show
// (where the screen leaves a place for that window beside the newest number; where it leaves
// none, as much of the number as the best place would leave).
// R9-R12 and R2 with no modal window open need every act of the user's hand told
// (everyActTold()), as the walk does. A window the user brought forward
// after another was shown (a click on it, a restore) may cover that other one.
// The screen is read back from the X server, the frames and the stacking from the window
// manager's lists, so a rule never takes the program's own word for a place.
#include "customer/F01_CUST_MAIN.h"
#include "customer/F93_CTI_Window.h"
#include "testsupport/XServerTest.h"
#include "ui/KeyGate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace tolva::customer::test {

// The X window of a window of the program: its QWindow's. QWidget::winId() can name the window Qt
// had before it made it again (a pop-up given a flag before its first show, while a box is open).
inline quint32 xWindowOf(QWidget *w)
{
    return w->windowHandle() ? quint32(w->windowHandle()->winId()) : 0;
}

class CallRules : public QObject
{
public:
    static constexpr int kSettleMs = 10000; // a busy machine's bound, for the screen and each rule
    static constexpr int kKeyGuardMs = 450; // no key acts on a pop-up that took the keyboard sooner
    static constexpr double kWhole = 0.97;

    CallRules()
    {
        m_clock.start();
        qApp->installEventFilter(this);
    }

    // A key the test sends through the X server now (Qt's code: Key_Escape, Key_Return, Key_Space).
    void keySent(int key) { keySent(key, m_clock.elapsed()); }
    // A key sent at `at` (this one's clock) while the program's event loop was kept busy: told
    // before the program's next turn.
    void keySent(int key, qint64 at)
    {
        m_held = {};
        m_keys.push_back({key, at, false});
        m_lastSent.insert(key, at);
        boxKeySent(key);
    }

    // A key the test presses now and holds down until the next key it sends: each press of it
    // after the first is the keyboard's repeat (Qt takes the first repeat for a new press).
    void keyHeldDown(int key)
    {
        keySent(key);
        m_held = {key, 0};
    }

    // The user has dragged the modal window `m`: where it stands once the drag has settled is
    // where it is to stay.
    void dragged(QWidget *m)
    {
        const auto xPlace = [m] { return tolva::test::windowGeometry(xWindowOf(m)).topLeft(); };
        QElapsedTimer calm;
        calm.start();
        QPoint last = xPlace();
        (void)QTest::qWaitFor(
            [&] {
                const QPoint now = xPlace();
                if (now != last || now != m->geometry().topLeft()) {
                    last = now;
                    calm.restart();
                }
                return calm.elapsed() >= 250;
            },
            kSettleMs);
        m_dragged.removeIf([m](const Dragged &d) { return d.window == m; });
        m_dragged.push_back({m, m->geometry().topLeft()});
    }

    static constexpr int kTurnBackMs = 2000; // R9: a box that came forward this long is seen
    static constexpr int kActMs = 1000; // the longest a click or key takes to be sent
    // A time of the monotonic clock (QElapsedTimer's reference) on this one's.
    qint64 onClock(qint64 monotonic) const { return monotonic - m_clock.msecsSinceReference(); }

    // The test tells every act of the user's hand (handAt, broughtForward, keySent), as the walk
    // does: the rules that need them (R9-R12, R2 with no modal window open) are checked.
    void everyActTold() { m_actsTold = true; }
    // R11 as well (the tick's hold on every pop-up).
    void checkTick() { m_tickRule = true; }
    // R13 and the acts on a window a box blocks (see the head of this file).
    void keyGate() { m_keyGate = true; }
    static constexpr int kBoxGuardMs = 500; // R13: a box takes no key this soon after it showed
    static constexpr int kCallHoldMs = 2000; // R13: no button pressed this soon after a call
    // R13: the program may date a call's arrival a little before the test told it.
    static constexpr int kCallSlackMs = 150;
    // A call arrives now (R13).
    void callCame() { m_callAt = m_clock.elapsed(); }

    // The user's hand moved to `at` (the pointer stands there now); `clicked`: it clicked there,
    // which brings the window under it forward. The window it rests over must not move (R8).
    void handAt(const QPoint &at, bool clicked)
    {
        m_pointer = at;
        m_handMoved = true;
        if (clicked)
            m_actAt = m_clock.elapsed();
        if (const quint32 w = clicked ? clickedWindow(at) : 0) {
            m_raisedAt.insert(w, m_clock.elapsed());
            m_clicked = true; // the click was sent before this was told
            userTurnedTo(w);
            m_clicked = false;
        }
        if (clicked)
            boxClicked(topWindowAt(at));
    }

    // The window a click sent at `at` went down on, as the program was told the press: a call
    // placed or raised just as the click went down leaves the press with the one it found there.
    // Else the top one there now. 0: a pop-up the click closed (the user turned back to where it
    // came from), or the desktop.
    quint32 clickedWindow(const QPoint &at)
    {
        const qint64 from = onClock(tolva::test::lastClickSentFrom());
        const auto pressed = [&] { return m_press.x && m_press.at == at && m_press.seenAt >= from; };
        if (!pressed()) {
            const quint32 top = topWindowAt(at);
            // A press on a pop-up reaches the program unless a box blocks it or its guard takes it.
            const QList<F93_CTI_Window *> open = popups();
            const auto on = std::find_if(
                open.begin(), open.end(), [top](F93_CTI_Window *p) { return xWindowOf(p) == top; });
            if (on == open.end() || QApplication::activeModalWidget())
                return top;
            // A pop-up the click closed, though the press went by unseen: no turn, as below.
            const QPointer<F93_CTI_Window> onPopup(*on);
            // Unseen on a pop-up still there: its guard took the press (the program's filter
            // comes first), as it stood when the click went down, not once the wait is over.
            const bool guarded = onPopup->clicksGuarded();
            if (!QTest::qWaitFor(pressed, 1000)) {
                if (onPopup && onPopup->isVisible() && guarded)
                    m_guardTook = onPopup;
                return onPopup && onPopup->isVisible() ? top : 0;
            }
        }
        return m_press.popup && !(m_press.window && m_press.window->isVisible()) ? 0 : m_press.x;
    }

    // The user brought the window forward by an act of the window manager (a restore).
    void broughtForward(quint32 window)
    {
        m_actAt = m_clock.elapsed();
        m_raisedAt.insert(window, m_clock.elapsed());
        userTurnedTo(window);
        boxClicked(window);
    }

    // The user restored the minimised window `window` from the task bar: brought forward, and with
    // it the box or dialog it owns, which the window manager restores in front of it with the
    // keyboard: the user turned to that box (R9), and the next key acts in it (R12).
    void restored(quint32 window)
    {
        if (m_keyGate) {
            // An act on the window the box blocks, refused as a press on it is (R9).
            m_restoring = true;
            broughtForward(window);
            m_restoring = false;
            return;
        }
        broughtForward(window);
        QWidget *box = QApplication::activeModalWidget();
        for (QWidget *up = box; up; up = up->parentWidget() ? up->parentWidget()->window() : nullptr)
            if (xWindowOf(up) == window) {
                userTurnedTo(xWindowOf(box));
                boxClicked(xWindowOf(box));
                return;
            }
    }

    // The user chose the window in the window manager's switch (Alt+Tab, a task bar's entry): as a
    // click on it (R9, R10, R12).
    void switchedTo(quint32 window)
    {
        m_actAt = m_clock.elapsed();
        m_raisedAt.insert(window, m_clock.elapsed());
        userTurnedTo(window, true);
        boxClicked(window);
    }

    // The program opened the window `w` (a large one, the print preview) while calls show: where
    // the screen leaves a place for it beside the newest pop-up's number, that number shows, unless
    // the user dragged or brought it there (R2).
    void programOpened(QWidget *w) { m_opened = w; }

    // The program brought the window `w` back on its own (the main menu once the window it opened
    // went): it is not one the user opened or brought forward after the calls (R2).
    void cameBack(QWidget *w)
    {
        m_shownAt.insert(w, -1);
        m_raisedAt.remove(xWindowOf(w));
        m_cameBack << w;
    }

    // The user is about to type into `what`, whose text (as it holds it now) `holds` reads; the
    // keys are told with typed(). typingEnds() waits for them and tells what broke R7 to the next
    // check. `window`: the program's window of the box, null for another program's.
    void typingInto(const QString &what, QWidget *window, std::function<QString()> holds)
    {
        // Ahead of the program's own filters (a pop-up's key guard), which may take the keys.
        qApp->removeEventFilter(this);
        qApp->installEventFilter(this);
        m_typing = Typing {};
        m_typing.active = true;
        m_typing.what = what;
        m_typing.window = window;
        m_typing.holds = std::move(holds);
        m_typing.before = m_typing.holds();
    }
    // A key sent now for the box (a letter or a blank).
    void typed(QChar c)
    {
        if (!m_typing.turned)
            m_typing.expected += c;
        m_typing.sent += c;
    }
    // The user turned to a pop-up: the keys from now on are the pop-up's.
    void turnedToPopup(const QString &how)
    {
        m_typing.turned = true;
        m_typing.how = how;
    }
    void typingEnds()
    {
        const auto arrived = [this] {
            const QString now = m_typing.holds();
            const QString want = m_typing.before + m_typing.expected;
            return m_typing.turned ? now.startsWith(want) : now == want;
        };
        const bool whole = QTest::qWaitFor(arrived, kSettleMs);
        if (!whole) {
            QStringList where;
            for (auto it = m_typing.stray.cbegin(); it != m_typing.stray.cend(); ++it)
                where << QStringLiteral("%1 key(s) reached %2").arg(it.value()).arg(it.key());
            where += m_typing.pressed;
            m_events << QStringLiteral("R7 typed \"%1\"%2 into %3, which holds \"%4\" (\"%5\" before)%6")
                            .arg(m_typing.sent,
                                m_typing.turned ? QStringLiteral(" (turning to a pop-up by %1 after \"%2\")")
                                                      .arg(m_typing.how, m_typing.expected)
                                                : QString(),
                                m_typing.what, m_typing.holds(), m_typing.before,
                                where.isEmpty() ? QString()
                                                : QStringLiteral(": ") + where.join(QStringLiteral(", ")));
        }
        m_typing = Typing {};
    }

    // The user aims a click at `button`: the hand rests on `at` now, the click follows with
    // clickSent(); clickEnds() waits for it and tells what broke R8 to the next check.
    void aimedAt(QAbstractButton *button, const QPoint &at)
    {
        handAt(at, false);
        m_aim = Aim {};
        m_aim.button = button;
        m_aim.buttonName = QStringLiteral("%1 \"%2\" of %3")
                               .arg(button->objectName(), QString(button->text()).remove(QLatin1Char('&')),
                                   name(button->window()));
        m_aim.at = at;
        m_aim.under = topWindowAt(at);
        m_aim.frame = tolva::test::frameOnScreen(m_aim.under);
    }
    void clickSent()
    {
        // Where the window under the hand stands as the button goes down.
        if (m_aim.under && tolva::test::windowViewable(m_aim.under)) {
            const QRect now = tolva::test::frameOnScreen(m_aim.under);
            if (now.topLeft() != m_aim.frame.topLeft())
                m_events << QStringLiteral("R8 %1, which the pointer at %2,%3 rested on, moved from %4 to %5 "
                                           "before the click aimed at %6")
                                .arg(windowName(m_aim.under))
                                .arg(m_aim.at.x())
                                .arg(m_aim.at.y())
                                .arg(text(m_aim.frame), text(now), m_aim.buttonName);
        }
        m_aim.underAtClick = topWindowAt(m_aim.at);
        m_aim.sent = true;
        m_actAt = m_clock.elapsed();
        if (m_aim.underAtClick)
            userTurnedTo(m_aim.underAtClick);
        boxClicked(m_aim.underAtClick);
    }
    // A click the program holds (input during a wait for the settings file, handed on after it),
    // aimed at `button` where it stood before it moved, sent now at `at`, where the screen shows
    // `there` (a control of the program, or null); clickEnds() once the wait is over. It may be
    // dropped, but goes to no other control than the one it was pressed on (R8).
    void heldClick(QAbstractButton *button, const QPoint &at, QWidget *there)
    {
        aimedAt(button, at);
        m_aim.held = true;
        m_aim.there = there;
        m_aim.sent = true;
        m_actAt = m_clock.elapsed();
        // The user turned to the window pressed on, as with any click; the window manager
        // raises it at the press, though the program holds the click (R2).
        const quint32 x = there ? xWindowOf(there->window()) : 0;
        if (x) {
            m_raisedAt.insert(x, m_clock.elapsed());
            userTurnedTo(x);
        }
        boxClicked(x);
    }
    void clickEnds()
    {
        if (!QTest::qWaitFor([this] { return m_aim.landed; }, m_aim.held ? 2000 : kSettleMs)) {
            if (!m_aim.held)
                m_events << QStringLiteral(
                    "R8 the click aimed at %1 at %2,%3 reached no window of the program (on "
                    "the screen there: %4)")
                                .arg(m_aim.buttonName)
                                .arg(m_aim.at.x())
                                .arg(m_aim.at.y())
                                .arg(windowName(m_aim.underAtClick));
        } else if (!m_aim.landedOn.isEmpty()) {
            m_events << QStringLiteral("R8 the click aimed at %1 at %2,%3 landed on %4")
                            .arg(m_aim.buttonName)
                            .arg(m_aim.at.x())
                            .arg(m_aim.at.y())
                            .arg(m_aim.landedOn);
        }
        m_aim = Aim {};
    }

    // The program's window shown in the X window `window`; nullptr for another program's.
    static QWidget *programWindowOf(quint32 window)
    {
        for (QWidget *w : programWindows())
            if (window && xWindowOf(w) == window)
                return w;
        return nullptr;
    }
    // Another program's window: named by its title in the rules' lines.
    static QString windowName(quint32 window)
    {
        if (!window)
            return QStringLiteral("nothing");
        if (QWidget *w = programWindowOf(window))
            return name(w);
        return QStringLiteral("another program's window \"%1\"").arg(tolva::test::windowTitle(window));
    }

    // The topmost window on the screen at `at` (0: the desktop).
    static quint32 topWindowAt(const QPoint &at)
    {
        const QList<quint32> stacking = tolva::test::managedWindowsBottomToTop();
        for (auto it = stacking.crbegin(); it != stacking.crend(); ++it)
            if (tolva::test::windowViewable(*it) && tolva::test::frameOnScreen(*it).contains(at))
                return *it;
        return 0;
    }

    // Each rule broken now, one line each beginning with its name ("R1 ..."); the keys' misdeeds
    // since the last check are not among them (see check()).
    QStringList violations()
    {
        Look look;
        QStringList out;
        const QList<QWidget *> modals = modalWindows();
        const QStringList minimised = minimisedWindows();
        if (!modals.isEmpty()) {
            buttonsCovered(look, modals, out);
            popupsUnder(look, out);
        }
        // Also while a window (or the window with the modal ones) is minimised.
        if (!modals.isEmpty() || !minimised.isEmpty() || modalWindowsMinimised())
            numberHidden(look, modals, minimised, out);
        else if (m_actsTold && m_popupClosed)
            numberHidden(look, modals, minimised, out, QStringLiteral(" after a pop-up closed"));
        else if (m_actsTold)
            numberHidden(look, modals, minimised, out, QStringLiteral(" with no modal window open"), true);
        if (popups().isEmpty())
            m_popupClosed = false;
        draggedMoved(out);
        keyboardHidden(look, !modals.isEmpty(), out);
        underPointerMoved(out);
        if (m_actsTold) {
            openedCovers(look, out);
            keyboardTaken(out);
            if (m_tickRule)
                tickKept(look, modals, out);
        }
        return out;
    }

    // Once the screen has settled, waits (10 s at most) for the rules to hold and returns what
    // still breaks them, with what keys did since the last check. What is returned is the look
    // the wait ended on: a second look could catch the window manager's late restacking halfway
    // (a window raised, not yet redrawn) after the one that found the rules holding.
    QStringList check()
    {
        settle();
        QStringList out;
        (void)QTest::qWaitFor(
            [&] {
                out = violations();
                return out.isEmpty();
            },
            kSettleMs);
        boxKeyEnds();
        out += std::exchange(m_events, {});
        // The window the hand rests over from now on, where it stands.
        m_handMoved = false;
        m_under = m_pointer ? topWindowAt(*m_pointer) : 0;
        m_underFrame = tolva::test::frameOnScreen(m_under);
        m_shownAtCheck.clear();
        for (const quint32 w : tolva::test::managedWindowsBottomToTop())
            if (tolva::test::windowViewable(w))
                m_shownAtCheck << w;
        m_checkedAt = m_clock.elapsed();
        // A key sent before the screen settled that has not reached the program went elsewhere:
        // a later one of its kind is not matched with it (R6).
        for (SentKey &k : m_keys)
            k.arrived = true;
        return out;
    }

    // Every window of the program bottom to top as the window manager stacks it: its kind, title,
    // frame, the share the screen shows of it, and whether it is on top, modal or has the keyboard.
    QString screen()
    {
        Look look;
        const QList<quint32> stacking = tolva::test::managedWindowsBottomToTop();
        QList<QWidget *> windows = programWindows();
        std::sort(windows.begin(), windows.end(), [&](QWidget *a, QWidget *b) {
            return stacking.indexOf(xWindowOf(a)) < stacking.indexOf(xWindowOf(b));
        });
        QStringList out;
        for (QWidget *w : windows) {
            QString one = QStringLiteral("%1 at %2 shows %3, layer %4 of %5")
                              .arg(name(w))
                              .arg(text(frame(w)))
                              .arg(look.share(w, Share::OnScreen), 0, 'f', 3)
                              .arg(stacking.indexOf(xWindowOf(w)))
                              .arg(stacking.size());
            if (qobject_cast<F93_CTI_Window *>(w))
                one += (w->windowFlags() & Qt::WindowStaysOnTopHint) ? QStringLiteral(", on top")
                                                                     : QStringLiteral(", not on top");
            if (w->isModal())
                one += QStringLiteral(", modal");
            if (!tolva::test::windowViewable(xWindowOf(w)))
                one += w->isMinimized() ? QStringLiteral(", minimised") : QStringLiteral(", not mapped");
            if (w->windowHandle() == QGuiApplication::focusWindow())
                one += QStringLiteral(", keyboard");
            out << one;
        }
        for (const quint32 id : stacking)
            if (windowName(id).startsWith(QStringLiteral("another program")))
                out << QStringLiteral("%1 at %2, layer %3%4")
                           .arg(windowName(id), text(tolva::test::frameOnScreen(id)))
                           .arg(stacking.indexOf(id))
                           .arg(tolva::test::activeManagedWindow() == id ? QStringLiteral(", keyboard")
                                                                         : QString());
        if (const QList<quint32> server = tolva::test::serverStackingBottomToTop(); server != stacking) {
            QStringList names;
            for (const quint32 id : server)
                names << windowName(id);
            out << QStringLiteral("but the X server stacks them bottom to top: ")
                    + names.join(QStringLiteral(" | "));
        }
        const QScreen *s = QGuiApplication::primaryScreen();
        QString pointer;
        if (m_pointer)
            pointer = QStringLiteral(", the pointer at %1,%2").arg(m_pointer->x()).arg(m_pointer->y());
        return QStringLiteral("the screen (%1%2) shows bottom to top: %3")
            .arg(s ? text(s->availableGeometry()) : QString(), pointer, out.join(QStringLiteral("; ")));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::WindowActivate:
            if (auto *p = qobject_cast<F93_CTI_Window *>(watched))
                m_activated.insert(p, m_clock.elapsed());
            break;
        case QEvent::Show:
            if (auto *p = qobject_cast<F93_CTI_Window *>(watched))
                watchButtons(p);
            if (auto *b = qobject_cast<QAbstractButton *>(watched))
                watchPress(b);
            // A modal window's first show (not its coming back with its window) (R13).
            if (auto *w = qobject_cast<QWidget *>(watched);
                w && w->isWindow() && w->isModal() && !event->spontaneous())
                m_modalShownAt.insert(w, m_clock.elapsed());
            if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow() && !m_cameBack.contains(w))
                m_shownAt.insert(w, m_clock.elapsed());
            break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (auto *w = qobject_cast<QWidget *>(watched)) {
                keyArrives(w->window(), static_cast<QKeyEvent *>(event));
                if (event->type() == QEvent::KeyPress)
                    typedKeyArrives(w, static_cast<QKeyEvent *>(event));
                boxKeyElsewhere(w, static_cast<QKeyEvent *>(event));
                // A shortcut (Esc in a customer window) takes the key before its press arrives.
                if (event->type() != QEvent::KeyRelease)
                    keyForPopup(w, static_cast<QKeyEvent *>(event));
            }
            break;
        case QEvent::MouseButtonPress:
            if (auto *w = qobject_cast<QWidget *>(watched); w && event->spontaneous())
                m_press = Press {w->window(), xWindowOf(w->window()),
                    qobject_cast<F93_CTI_Window *>(w->window()) != nullptr,
                    static_cast<QMouseEvent *>(event)->globalPosition().toPoint(), m_clock.elapsed()};
            if (auto *w = qobject_cast<QWidget *>(watched); w && m_aim.sent && !m_aim.landed
                && static_cast<QMouseEvent *>(event)->globalPosition().toPoint() == m_aim.at) {
                m_aim.landed = true;
                if (m_aim.held ? w != m_aim.there : w != m_aim.button)
                    m_aim.landedOn = QStringLiteral("%1 \"%2\" of %3")
                                         .arg(QString::fromLatin1(w->metaObject()->className()),
                                             w->objectName(), name(w->window()));
            }
            break;
        case QEvent::Close:
            if (auto *p = qobject_cast<F93_CTI_Window *>(watched))
                byKey(p,
                    QStringLiteral("closed it (the key reached %1)")
                        .arg(p->focusWidget() ? p->focusWidget()->objectName()
                                              : QStringLiteral("the window")));
            break;
        case QEvent::Hide:
            if (auto *w = qobject_cast<QWidget *>(watched)) {
                waitEnding(w);
                if (!event->spontaneous() && w->isModal())
                    boxKeyActed(w);
                if (!event->spontaneous() && w->isModal() && qobject_cast<QMessageBox *>(w))
                    keyActed(w, QStringLiteral("answered"));
                boxAnswered(w);
                if (qobject_cast<F93_CTI_Window *>(w))
                    m_popupClosed = true;
                else if (w->isWindow() && w->windowType() == Qt::Window && !w->isModal()
                    && !event->spontaneous())
                    windowClosed(w);
                if (!event->spontaneous())
                    m_cameBack.removeAll(w);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    enum class Share { Whole, OnScreen };

    // One reading of the screen: the screen once, each window drawn once, the frames and the
    // stacking as the window manager has them.
    class Look
    {
    public:
        Look() : shot(tolva::test::screenShot()), stacking(tolva::test::managedWindowsBottomToTop()) { }

        // The share of `w`'s pixels the screen shows, over the whole widget or its part on the
        // screen; pixels inside `ignored` count neither way.
        // The share of `w` the screen shows; pixels under `ignored` are left out, or count as
        // shown with `ignoredShow` (a share compared with one reckoned without them).
        double share(QWidget *w, Share over, const QList<QRect> &ignored = {}, bool ignoredShow = false)
        {
            QWidget *top = w->window();
            auto drawn = grabs.find(top);
            if (drawn == grabs.end())
                drawn = grabs.insert(top, top->grab().toImage());
            const QRect place(w->mapToGlobal(QPoint(0, 0)), w->size());
            const QPoint origin = top->mapToGlobal(QPoint(0, 0));
            const QRect part = place & shot.rect();
            qint64 same = 0;
            qint64 counted = 0;
            for (int y = part.top(); y <= part.bottom(); ++y) {
                for (int x = part.left(); x <= part.right(); ++x) {
                    const QPoint at(x, y);
                    if (std::any_of(
                            ignored.begin(), ignored.end(), [&](const QRect &r) { return r.contains(at); })) {
                        counted += ignoredShow;
                        same += ignoredShow;
                        continue;
                    }
                    ++counted;
                    const QPoint own = at - origin;
                    same
                        += drawn->valid(own) && (drawn->pixel(own) & 0xFFFFFF) == (shot.pixel(at) & 0xFFFFFF);
                }
            }
            if (over == Share::Whole)
                counted += qint64(place.width()) * place.height() - qint64(part.width()) * part.height();
            return counted ? double(same) / counted : 1;
        }

        int layer(QWidget *w) const { return stacking.indexOf(xWindowOf(w)); }

        const QImage shot;
        const QList<quint32> stacking;
        QHash<QWidget *, QImage> grabs;
    };

    struct SentKey
    {
        int key;
        qint64 at;
        bool arrived;
    };
    // The key being handled now, until the program's next turn.
    struct KeyInFlight
    {
        QPointer<QWidget> window;
        int key = 0;
        qint64 sentAt = -1; // -1: not a key the test sent
        bool told = false;
        bool repeat = false; // an auto-repeat of a key held down
        bool gateTold = false; // R13 told
    };
    struct Dragged
    {
        QPointer<QWidget> window;
        QPoint at;
    };
    struct Typing
    {
        bool active = false;
        QString what;
        QPointer<QWidget> window;
        std::function<QString()> holds;
        QString before;
        QString expected; // typed before the user turned to a pop-up
        QString sent;
        bool turned = false;
        QString how;
        QMap<QString, int> stray; // where the keys went instead
        QStringList pressed;
        std::pair<quint64, int> lastPress {0, 0};
    };
    struct Press
    {
        QPointer<QWidget> window;
        quint32 x = 0;
        bool popup = false;
        QPoint at;
        qint64 seenAt = -1;
    };
    Press m_press; // the last press of a button the program was told, as it was told

    struct Aim
    {
        QPointer<QAbstractButton> button;
        QString buttonName;
        QPoint at;
        quint32 under = 0;
        QRect frame;
        quint32 underAtClick = 0;
        bool sent = false;
        bool landed = false;
        QString landedOn;
        bool held = false; // held by the program: may be dropped
        QPointer<QWidget> there; // what it was pressed on, where held
    };

    static QString text(const QRect &r)
    {
        return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    static QString keyName(int key)
    {
        switch (key) {
        case Qt::Key_Escape:
            return QStringLiteral("Esc");
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("Enter");
        case Qt::Key_Space:
            return QStringLiteral("Space");
        default:
            return QKeySequence(key).toString();
        }
    }

    static QString name(QWidget *w)
    {
        QString kind = QString::fromLatin1(w->metaObject()->className());
        if (auto *p = qobject_cast<F93_CTI_Window *>(w))
            kind += QStringLiteral(" #%1").arg(p->callOrder());
        return QStringLiteral("%1 \"%2\"").arg(kind, w->windowTitle());
    }

    // The program's windows on the screen (not menus, lists or tool tips).
    static QList<QWidget *> programWindows()
    {
        QList<QWidget *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowHandle()
                && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
                out << w;
        return out;
    }

    // The open modal windows on the screen, the one with the keyboard (topmost) first; not those
    // minimised with their window.
    static QList<QWidget *> modalWindows()
    {
        QList<QWidget *> out;
        for (QWidget *w : programWindows())
            if (w->isModal() && tolva::test::windowViewable(xWindowOf(w)))
                out << w;
        if (QWidget *top = QApplication::activeModalWidget(); top && out.removeOne(top))
            out.prepend(top);
        return out;
    }

    static bool modalWindowsMinimised()
    {
        const QList<QWidget *> windows = programWindows();
        return std::any_of(windows.begin(), windows.end(),
            [](QWidget *w) { return w->isModal() && !tolva::test::windowViewable(xWindowOf(w)); });
    }

    // The open pop-ups in the order of their calls, the newest last.
    static QList<F93_CTI_Window *> popups()
    {
        QList<F93_CTI_Window *> out;
        for (QWidget *w : programWindows())
            if (auto *p = qobject_cast<F93_CTI_Window *>(w))
                out << p;
        std::sort(out.begin(), out.end(),
            [](F93_CTI_Window *a, F93_CTI_Window *b) { return a->callOrder() < b->callOrder(); });
        return out;
    }

    // Where a window stands with its frame, as the window manager framed it.
    static QRect frame(QWidget *w)
    {
        const QRect onScreen = tolva::test::frameOnScreen(xWindowOf(w));
        return onScreen.isNull() ? w->frameGeometry() : onScreen;
    }

    static QRect globalPlace(QWidget *w) { return {w->mapToGlobal(QPoint(0, 0)), w->size()}; }

    // The screen settles: every window of the program stands where the program put it, as the X
    // server reports, and nothing on the screen (places, stacking, keyboard) changed for a moment;
    // a state that never agrees (a window the window manager keeps elsewhere) ends the wait
    // after a longer calm.
    static void settle()
    {
        QElapsedTimer calm;
        calm.start();
        QString last;
        (void)QTest::qWaitFor(
            [&] {
                bool agrees = true;
                QStringList now;
                for (QWidget *w : programWindows()) {
                    const QRect x = tolva::test::windowGeometry(xWindowOf(w));
                    // A minimised window is not exposed; it stands where it stood.
                    if (tolva::test::windowViewable(xWindowOf(w)))
                        agrees &= x.topLeft() == w->geometry().topLeft() && w->windowHandle()->isExposed();
                    now << text(x) + text(w->geometry());
                }
                for (const quint32 id : tolva::test::managedWindowsBottomToTop())
                    now << QString::number(id);
                now << QString::number(tolva::test::activeManagedWindow())
                    << QString::number(quintptr(QGuiApplication::focusWindow()));
                const QString joined = now.join(QLatin1Char(' '));
                if (joined != last) {
                    last = joined;
                    calm.restart();
                    return false;
                }
                return calm.elapsed() >= (agrees ? 200 : 1000);
            },
            kSettleMs);
    }

    // R1
    void buttonsCovered(Look &look, const QList<QWidget *> &modals, QStringList &out)
    {
        // The user in another program uses none of the buttons: the newest call may stand over them.
        QList<QRect> newest;
        if (!popups().isEmpty() && !programWindowOf(tolva::test::activeManagedWindow()))
            newest << frame(popups().last());
        for (QWidget *m : modals) {
            if (!tolva::test::windowViewable(xWindowOf(m)))
                continue; // minimised
            const QList<QRect> inFront = broughtOver(look, m) + newest;
            QList<QRect> others;
            for (QWidget *o : modals)
                if (o != m)
                    others << frame(o);
            for (QAbstractButton *b : m->findChildren<QAbstractButton *>()) {
                if (!b->isVisible() || b->size().isEmpty())
                    continue;
                const QRect place = globalPlace(b);
                // A modal window over this one may cover its buttons: the one with the keyboard.
                if (m != modals.first() && std::any_of(others.begin(), others.end(), [&](const QRect &r) {
                        return r.intersects(place);
                    }))
                    continue;
                // Its part on the screen: the user may drag a box partly off the screen.
                if (const double s = look.share(b, Share::OnScreen, QList<QRect> {iconBand(b)} + inFront);
                    s <= kWhole)
                    out << QStringLiteral("R1 the button %1 \"%2\" of %3 at %4 shows %5")
                               .arg(b->objectName(), QString(b->text()).remove(QLatin1Char('&')), name(m),
                                   text(place))
                               .arg(s, 0, 'f', 3);
            }
        }
    }

    // Where a push button draws its icon, on the screen: a grab draws a scaled icon a pixel off
    // the screen's drawing of it, so those pixels count neither way.
    static QRect iconBand(QAbstractButton *b)
    {
        if (b->icon().isNull() || !qobject_cast<QPushButton *>(b))
            return {};
        const int textWidth = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&')));
        const int labelWidth = b->iconSize().width() + (b->text().isEmpty() ? 0 : 4 + textWidth);
        const int left = (b->width() - labelWidth) / 2;
        return QRect(b->mapToGlobal(QPoint(left - 3, 0)), QSize(b->iconSize().width() + 6, b->height()));
    }

    // R2: room by geometry alone: a strip of the screen above, below, left or right of the modal
    // windows' frames that holds the pop-up's frame (above: down to the bottom of the label).
    // Modal windows minimised with their window take no room; with none on the screen the whole
    // screen is room.
    // `programOnly`: only the program's own windows count as covering it.
    void numberHidden(Look &look, const QList<QWidget *> &modals, const QStringList &minimised,
        QStringList &out, const QString &after = {}, bool programOnly = false)
    {
        const QList<F93_CTI_Window *> open = popups();
        if (open.isEmpty())
            return;
        F93_CTI_Window *p = open.last();
        const QScreen *s = p->screen() ? p->screen() : QGuiApplication::primaryScreen();
        if (!s)
            return;
        const QRect area = s->availableGeometry();
        QRect all;
        for (QWidget *m : modals)
            if (tolva::test::windowViewable(xWindowOf(m)))
                all |= frame(m);
        if (all.contains(area))
            return; // a modal window fills the screen
        const QString also = minimised.isEmpty()
            ? after
            : QStringLiteral(" while %1 is minimised").arg(minimised.join(QStringLiteral(", ")));
        if (!tolva::test::windowViewable(xWindowOf(p))) {
            out << QStringLiteral("R2 the newest pop-up %1 is not on the screen%2").arg(name(p), also);
            return;
        }
        const QRect f = frame(p);
        const auto depth
            = [&](QLabel *l) { return p->mapToGlobal(l->geometry().bottomLeft()).y() + 1 - f.top(); };
        const bool beside = all.isNull() || area.bottom() - all.bottom() >= f.height()
            || all.left() - area.left() >= f.width() || area.right() - all.right() >= f.width();
        const bool wideEnough = area.width() >= f.width();
        const bool room = beside || (wideEnough && all.top() - area.top() >= depth(p->Lbl_Tel));
        const bool roomForBoth = beside || (wideEnough && all.top() - area.top() >= depth(p->Lbl_Name));
        const QString where = all.isNull()
            ? QStringLiteral("no modal window stands on the screen %1").arg(text(area))
            : QStringLiteral("the modal windows' frames %1 leave room on the screen %2")
                  .arg(text(all), text(area));
        QList<QRect> inFront = broughtOver(look, p);
        if (programOnly)
            for (int i = std::max(look.layer(p) + 1, 0); i < look.stacking.size(); ++i)
                if (const quint32 other = look.stacking.at(i);
                    !isProgramWindow(other) && tolva::test::windowViewable(other))
                    inFront << tolva::test::frameOnScreen(other);
        if (room) {
            if (const double t = look.share(p->Lbl_Tel, Share::Whole, inFront); t <= kWhole)
                out << QStringLiteral("R2 the number of the newest pop-up %1 at %2 shows %3%4, though %5")
                           .arg(name(p), text(f))
                           .arg(t, 0, 'f', 3)
                           .arg(also, where);
        }
        if (roomForBoth && p->Lbl_Name->isVisible()) {
            if (const double n = look.share(p->Lbl_Name, Share::Whole, inFront); n <= kWhole)
                out << QStringLiteral("R2 the name of the newest pop-up %1 at %2 shows %3%4, though %5")
                           .arg(name(p), text(f))
                           .arg(n, 0, 'f', 3)
                           .arg(also, where);
        }
    }

    // The program's windows the user minimised (not pop-ups: they are not the user's to minimise).
    static QStringList minimisedWindows()
    {
        QStringList out;
        for (QWidget *w : programWindows())
            if (!qobject_cast<F93_CTI_Window *>(w) && w->isMinimized())
                out << name(w);
        return out;
    }

    // The frames of the windows stacked over `w` that came forward by the user's act, or that the
    // user opened, after `w` was shown: they may cover it.
    QList<QRect> broughtOver(Look &look, QWidget *w)
    {
        const qint64 shown = m_shownAt.value(w, -1);
        const int layer = look.layer(w);
        QList<QRect> out;
        for (int i = std::max(layer + 1, 0); i < look.stacking.size(); ++i) {
            const quint32 other = look.stacking.at(i);
            if (other == xWindowOf(w) || !tolva::test::windowViewable(other))
                continue;
            bool later = m_raisedAt.value(other, -1) > shown;
            // Pop-ups come by themselves: they are never the user's to cover with.
            for (QWidget *o : programWindows())
                if (xWindowOf(o) == other && !qobject_cast<F93_CTI_Window *>(o)
                    && m_shownAt.value(o, -1) > shown)
                    later = true;
            if (later)
                out << tolva::test::frameOnScreen(other);
        }
        return out;
    }

    // The user turned to the window `x` with a click (or brought it forward): a pop-up may have
    // the keyboard from now on (R10); a click on a pop-up while a box is open turns away from the
    // box, a click on the box turns back to it (R9).
    void userTurnedTo(quint32 x, bool switched = false)
    {
        F93_CTI_Window *popup = nullptr;
        for (F93_CTI_Window *p : popups())
            if (xWindowOf(p) == x)
                popup = p;
        // An earlier click on a pop-up in its guard that the program took: the user turned to it.
        if (m_maybeTurnedTo && m_maybeTurnedTo->windowHandle() == QGuiApplication::focusWindow())
            m_turnedTo << m_maybeTurnedTo;
        // A click on a pop-up just come under the pointer is refused, unless the program reads it
        // only once that guard is over: the pop-up may take the keyboard or not.
        const bool guardTook = popup && std::exchange(m_guardTook, nullptr) == popup;
        if (popup && !switched && (guardTook || popup->clicksGuarded()))
            m_maybeTurnedTo = popup;
        else
            turnTo(popup);
        if (popup) {
            m_turnActAt.insert(
                popup, m_clicked ? onClock(tolva::test::lastClickSentFrom()) : m_clock.elapsed());
            if (QWidget *box = QApplication::activeModalWidget()) {
                m_awayFrom = box;
                m_awayAt = m_clock.elapsed();
                // The X server stamped a click told after it was sent no later than its sending
                // began (the hold runs from then): under load the two lie apart.
                if (const qint64 from = onClock(tolva::test::lastClickSentFrom());
                    m_clicked && from <= m_awayAt && m_awayAt - from < kActMs)
                    m_awayAt = from;
                m_awayHow = switched ? QStringLiteral("a pop-up was chosen in the switch")
                                     : QStringLiteral("a click on a pop-up");
            }
        } else if (QWidget *box = QApplication::activeModalWidget();
                   (switched || m_keyGate) && box && programWindowOf(x) && !turnsBackTo(x, box)) {
            // A window the box blocks chosen in the switch or from its task bar entry (or, with
            // the key gate, pressed on or restored): refused as a click on a pop-up is, the box
            // comes forward.
            m_awayFrom = box;
            m_awayAt = m_clock.elapsed();
            if (const qint64 from = onClock(tolva::test::lastClickSentFrom());
                m_clicked && from <= m_awayAt && m_awayAt - from < kActMs)
                m_awayAt = from;
            m_awayHow = switched
                ? QStringLiteral("%1, which it blocks, was chosen in the switch or its task bar entry")
                      .arg(windowName(x))
                : m_restoring ? QStringLiteral("%1, which it blocks, was restored").arg(windowName(x))
                              : QStringLiteral("a press on %1, which it blocks").arg(windowName(x));
        } else if (m_awayFrom && turnsBackTo(x, m_awayFrom)) {
            m_awayFrom = nullptr;
        }
    }

    // The window `x` is the box `box` or a box opened over it (its own question, which the user
    // answers before the box has the keyboard again): turning to it turns back to `box`.
    static bool turnsBackTo(quint32 x, const QWidget *box)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (xWindowOf(w) == x)
                for (const QWidget *up = w; up;
                     up = up->parentWidget() ? up->parentWidget()->window() : nullptr)
                    if (up == box)
                        return true;
        return false;
    }

    // The user turned to the pop-up `p`, or away from the pop-ups (nullptr).
    void turnTo(F93_CTI_Window *p)
    {
        m_maybeTurnedTo.clear();
        if (!p)
            m_turnedTo.clear();
        else
            m_turnedTo << p;
        if (p)
            m_closedSince.clear();
    }

    // A window of the program closed (not a box, not a pop-up): the user was in it, or in the
    // program's window before it; no call the user turned to earlier is owed the keyboard (R10).
    void windowClosed(QWidget *w)
    {
        if (!m_actsTold)
            return;
        m_turnedTo.clear();
        m_maybeTurnedTo.clear();
        m_closedSince = name(w);
    }
    QString closedSince() const
    {
        return m_closedSince.isEmpty() ? QString() : QStringLiteral(" (after %1 closed)").arg(m_closedSince);
    }

    // R12: the user clicked the window `x` (or brought it forward): the modal window with the
    // keyboard, or another.
    void boxClicked(quint32 x)
    {
        QWidget *m = QApplication::activeModalWidget();
        if (m && x && xWindowOf(m) == x) {
            m_boxClicked = m;
            m_boxClickedAt = m_clock.elapsed();
        } else {
            m_boxClicked = nullptr;
        }
    }
    // The first key after a click on the box, within the hold, is to act in the box: its own
    // widgets are watched for it (past every filter of the program's).
    void boxKeySent(int key)
    {
        if (!m_actsTold || !m_boxClicked)
            return;
        QWidget *box = std::exchange(m_boxClicked, nullptr);
        const qint64 after = m_clock.elapsed() - m_boxClickedAt;
        if (after >= kTurnBackMs || m_boxKey || box != QApplication::activeModalWidget()
            || !tolva::test::windowViewable(xWindowOf(box)))
            return;
        // A box takes no key within its first half second (R13): none is owed to it then.
        if (const qint64 shown = m_modalShownAt.value(box, -1);
            m_keyGate && shown >= 0 && m_clock.elapsed() - shown < kBoxGuardMs + kCallSlackMs)
            return;
        m_boxKey = BoxKey {box, key, after, false, {}, KeyGate::callHolds()};
        m_boxWatched.clear();
        m_boxWatched << box;
        for (QWidget *c : box->findChildren<QWidget *>())
            m_boxWatched << c;
        for (const QPointer<QWidget> &w : std::as_const(m_boxWatched))
            w->installEventFilter(&m_boxTap);
    }
    static bool sameKey(int a, int b)
    {
        const auto enter = [](int k) { return k == Qt::Key_Return || k == Qt::Key_Enter; };
        return a == b || (enter(a) && enter(b));
    }
    // The box's widget `w` got a key: the one sent after the click?
    void boxKeyArrives(QObject *w, QEvent *event)
    {
        // The press itself: a shortcut's look at the key comes before any filter could drop it.
        if (!m_boxKey || event->type() != QEvent::KeyPress)
            return;
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->spontaneous() && sameKey(k->key(), m_boxKey->key) && qobject_cast<QWidget *>(w))
            m_boxKey->arrived = true;
    }
    // The key being handled pressed a button of the window `w` or closed it: one that a filter
    // of the program's acted on before any widget of the box saw it (Enter on a focused button).
    void boxKeyActed(QWidget *w)
    {
        if (m_boxKey && !m_boxKey->arrived && w == m_boxKey->box && m_inFlight.sentAt >= 0
            && sameKey(m_inFlight.key, m_boxKey->key))
            m_boxKey->arrived = true;
    }
    // The key reached a window other than the box.
    void boxKeyElsewhere(QWidget *w, QKeyEvent *event)
    {
        if (m_boxKey && !m_boxKey->arrived && m_boxKey->elsewhere.isEmpty() && event->spontaneous()
            && event->type() == QEvent::KeyPress && sameKey(event->key(), m_boxKey->key)
            && w->window() != m_boxKey->box)
            m_boxKey->elsewhere = name(w->window());
    }
    void boxKeyEnds()
    {
        for (const QPointer<QWidget> &w : std::as_const(m_boxWatched))
            if (w)
                w->removeEventFilter(&m_boxTap);
        m_boxWatched.clear();
        if (!m_boxKey)
            return;
        const BoxKey k = *std::exchange(m_boxKey, std::nullopt);
        // A key held for a call that came meanwhile (the key gate's case 4) acts nowhere.
        if (!k.arrived && KeyGate::callHolds() == k.callHolds)
            m_events << QStringLiteral("R12 %1 sent %2 ms after a click on %3 did not act in it (%4)")
                            .arg(keyName(k.key))
                            .arg(k.afterClick)
                            .arg(k.box ? name(k.box) : QStringLiteral("the modal window"),
                                k.elsewhere.isEmpty() ? QStringLiteral("no window got it")
                                                      : QStringLiteral("it reached ") + k.elsewhere);
    }
    // The pop-up the user turned to last that is still open: a pop-up that closes with the
    // keyboard gives it back to the window it came from, an earlier call the user turned to.
    F93_CTI_Window *turnedTo() const
    {
        for (auto it = m_turnedTo.crbegin(); it != m_turnedTo.crend(); ++it)
            if (*it && (*it)->isVisible())
                return *it;
        return nullptr;
    }

    // R10: a key the user sent reaching a pop-up the user did not turn to; Esc in a customer
    // window while a call shows turns the user to the newest call.
    void keyForPopup(QWidget *w, QKeyEvent *event)
    {
        if (!m_actsTold || !event->spontaneous())
            return;
        const auto press = std::pair {event->timestamp(), event->key()};
        if (press == m_popupKeyPress)
            return; // the same key passed on to a parent
        m_popupKeyPress = press;
        if (qobject_cast<F01_CUST_MAIN *>(w->window()) && event->key() == Qt::Key_Escape
            && !popups().isEmpty()) {
            turnTo(popups().last());
            if (const qint64 sent = m_pressedAt.value(Qt::Key_Escape, -1); sent >= 0)
                m_turnActAt.insert(popups().last(), sent);
            return;
        }
        auto *p = qobject_cast<F93_CTI_Window *>(w->window());
        if (!p || p == turnedTo() || p == m_maybeTurnedTo || m_pressedAt.value(event->key(), -1) < 0)
            return;
        m_events << QStringLiteral(
            "R10 %1 the user sent reached the pop-up %2, which the user did not turn to%3")
                        .arg(keyName(event->key()), name(p), closedSince());
    }

    // R9: the box the user turned away from closed by a key sent within the hold.
    void boxAnswered(QWidget *w)
    {
        if (!m_actsTold || !m_awayFrom || w != m_awayFrom)
            return;
        // The key the user sent last of its kind: an earlier one may have gone elsewhere.
        qint64 sentAt = m_lastSent.value(m_inFlight.key, -1);
        // Told as it was being sent: the X server stamped it by the time it had taken it.
        if (const qint64 by = onClock(tolva::test::lastKeysTakenBy());
            sentAt >= 0 && by >= sentAt && by - sentAt < kActMs)
            sentAt = by;
        if (m_inFlight.window == w && m_inFlight.sentAt >= 0 && !m_inFlight.told && sentAt >= m_awayAt
            && sentAt - m_awayAt < kTurnBackMs) {
            m_inFlight.told = true;
            auto *box = qobject_cast<QMessageBox *>(w);
            m_events << QStringLiteral("R9 %1 sent %2 ms after %3 answered %4 \"%5\" (%6), "
                                       "which the user had not turned back to")
                            .arg(keyName(m_inFlight.key))
                            .arg(sentAt - m_awayAt)
                            .arg(m_awayHow, name(w),
                                box ? box->text().simplified() : QStringLiteral("a dialog"),
                                box && box->clickedButton()
                                    ? QString(box->clickedButton()->text()).remove(QLatin1Char('&'))
                                    : QStringLiteral("closed"));
        }
        m_awayFrom = nullptr;
    }

    // R10: the keyboard on a pop-up the user did not turn to.
    void keyboardTaken(QStringList &out)
    {
        QWindow *focus = QGuiApplication::focusWindow();
        for (F93_CTI_Window *p : popups())
            if (focus && p->windowHandle() == focus && p != turnedTo() && p != m_maybeTurnedTo)
                out << QStringLiteral(
                    "R10 the pop-up %1 has the keyboard, though the user did not turn to it%2")
                           .arg(name(p), closedSince());
    }

    // The tick in force: the one of the customer window waiting for calls.
    static std::optional<bool> tickInForce()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *c = qobject_cast<F01_CUST_MAIN *>(w); c && c->isWaiting())
                if (auto *chk = c->findChild<QAbstractButton *>(QStringLiteral("chk_popup")))
                    return chk->isChecked();
        return std::nullopt;
    }

    // R11
    void tickKept(Look &look, const QList<QWidget *> &modals, QStringList &out)
    {
        const bool modalOpen = !modals.isEmpty();
        QList<F93_CTI_Window *> open = popups();
        open.removeIf([](F93_CTI_Window *p) { return !tolva::test::windowViewable(xWindowOf(p)); });
        for (int i = 0; i < open.size(); ++i)
            for (int j = i + 1; j < open.size(); ++j) {
                F93_CTI_Window *older = open.at(i);
                F93_CTI_Window *newer = open.at(j);
                if (look.layer(older) > look.layer(newer) && frame(older).intersects(frame(newer))
                    && m_raisedAt.value(xWindowOf(older), -1) <= m_shownAt.value(newer, -1))
                    out << QStringLiteral("R11 the later call %1 at %2 stands under the older %3 at %4")
                               .arg(name(newer), text(frame(newer)), name(older), text(frame(older)));
            }
        const std::optional<bool> tick = tickInForce();
        if (!tick)
            return;
        const F93_CTI_Window *newest = popups().isEmpty() ? nullptr : popups().last();
        for (F93_CTI_Window *p : open) {
            if (*tick && (p == newest || !staysWithModals(p, modals))) {
                for (int i = look.layer(p) + 1; i > 0 && i < look.stacking.size(); ++i) {
                    const quint32 other = look.stacking.at(i);
                    if (tolva::test::windowViewable(other) && !isProgramWindow(other)
                        && tolva::test::frameOnScreen(other).intersects(frame(p)))
                        out << QStringLiteral(
                            "R11 with 常に前面 ticked the pop-up %1 at %2 stands under %3 at %4")
                                   .arg(name(p), text(frame(p)), windowName(other),
                                       text(tolva::test::frameOnScreen(other)));
                }
            } else if (!modalOpen && tolva::test::keptAbove(xWindowOf(p))) {
                out << QStringLiteral("R11 with 常に前面 unticked the pop-up %1 is kept above other programs")
                           .arg(name(p));
            }
        }
    }

    // A pop-up over a button of a modal window on the screen, where the modal windows leave no
    // room beside them for it: it stays with them, under another program the user is in (the
    // user may click back to a button it would cover).
    static bool staysWithModals(F93_CTI_Window *p, const QList<QWidget *> &modals)
    {
        const QScreen *s = p->screen() ? p->screen() : QGuiApplication::primaryScreen();
        if (!s)
            return false;
        const QRect area = s->availableGeometry();
        const QRect f = frame(p);
        QRect all;
        bool button = false;
        for (QWidget *m : modals) {
            if (!tolva::test::windowViewable(xWindowOf(m)))
                continue;
            all |= frame(m);
            for (const QAbstractButton *b : m->findChildren<QAbstractButton *>())
                button |= b->isVisible() && QRect(b->mapToGlobal(QPoint(0, 0)), b->size()).intersects(f);
        }
        const bool beside = all.isNull() || area.bottom() - all.bottom() >= f.height()
            || all.top() - area.top() >= f.height() || all.left() - area.left() >= f.width()
            || area.right() - all.right() >= f.width();
        return button && !beside;
    }

    static bool isProgramWindow(quint32 x)
    {
        for (QWidget *w : programWindows())
            if (xWindowOf(w) == x)
                return true;
        return false;
    }

    // R2 for a window the program opened: where the screen leaves a place for its frame beside
    // the newest number, the number shows, unless the user brought that window forward since.
    void openedCovers(Look &look, QStringList &out)
    {
        if (!m_opened || !tolva::test::windowViewable(xWindowOf(m_opened)) || popups().isEmpty())
            return;
        F93_CTI_Window *p = popups().last();
        // A call that came after it finds the window where it stands: a call moves no modal window.
        if (!tolva::test::windowViewable(xWindowOf(p))
            || m_shownAt.value(p, -1) > m_shownAt.value(m_opened, -1)
            || std::any_of(m_dragged.begin(), m_dragged.end(),
                [this](const Dragged &d) { return d.window == m_opened; }))
            return;
        const QScreen *s = p->screen() ? p->screen() : QGuiApplication::primaryScreen();
        const QRect area = s->availableGeometry();
        const QRect number = globalPlace(p->Lbl_Tel);
        const QRect opened = frame(m_opened);
        const QSize size = opened.size();
        const bool place = number.left() - area.left() >= size.width()
            || area.right() - number.right() >= size.width() || number.top() - area.top() >= size.height()
            || area.bottom() - number.bottom() >= size.height();
        // Where no place leaves the number whole, the place that leaves most of it.
        const double best = place ? 1.0 : bestShare(number, size, area);
        if (best <= 0)
            return;
        QList<QRect> inFront = broughtOver(look, p);
        if (m_raisedAt.value(xWindowOf(m_opened), -1) <= m_shownAt.value(p, -1))
            inFront.removeAll(opened);
        // The best place is reckoned on the whole number: what the user's own windows cover
        // counts as shown.
        const double t = look.share(p->Lbl_Tel, Share::Whole, inFront, true);
        if (place ? t <= kWhole : t < best - kPlaceSlack)
            out << QStringLiteral(
                "R2 the number of the newest pop-up %1 at %2 shows %3 with %4 at %5, which the "
                "program opened, though a place for it on the screen %6 leaves %7 of the number")
                       .arg(name(p), text(frame(p)))
                       .arg(t, 0, 'f', 3)
                       .arg(name(m_opened), text(opened), text(area))
                       .arg(best, 0, 'f', 3);
    }

    static constexpr double kPlaceSlack = 0.05; // a frame's edge, the program's own rounding

    // The largest share of `number` a window of `size` anywhere on `area` leaves uncovered; 0
    // where the window does not fit on it.
    static double bestShare(const QRect &number, const QSize &size, const QRect &area)
    {
        if (size.width() > area.width() || size.height() > area.height() || number.isEmpty())
            return 0;
        const double all = double(number.width()) * number.height();
        double best = 0;
        for (int y = area.top(); y <= area.bottom() - size.height() + 1; y += 2)
            for (int x = area.left(); x <= area.right() - size.width() + 1; x += 2) {
                const QRect over = number & QRect(QPoint(x, y), size);
                best = std::max(best, 1 - double(over.width()) * over.height() / all);
            }
        return best;
    }

    // R3
    void popupsUnder(Look &look, QStringList &out)
    {
        const QList<F93_CTI_Window *> open = popups();
        for (QWidget *w : programWindows()) {
            if (w->isModal() || qobject_cast<F93_CTI_Window *>(w) || look.layer(w) < 0
                || !tolva::test::windowViewable(xWindowOf(w)))
                continue;
            for (F93_CTI_Window *p : open)
                if (look.layer(p) >= 0 && tolva::test::windowViewable(xWindowOf(p))
                    && look.layer(p) < look.layer(w) && frame(p).intersects(frame(w)))
                    out << QStringLiteral("R3 the pop-up %1 at %2 stands under %3 at %4 (layers %5 < %6)")
                               .arg(name(p), text(frame(p)), name(w), text(frame(w)))
                               .arg(look.layer(p))
                               .arg(look.layer(w));
        }
    }

    // R4
    void draggedMoved(QStringList &out)
    {
        m_dragged.removeIf([](const Dragged &d) { return !d.window || !d.window->isVisible(); });
        for (const Dragged &d : std::as_const(m_dragged))
            if (d.window->geometry().topLeft() != d.at)
                out << QStringLiteral("R4 %1, which the user dragged to %2,%3, stands at %4")
                           .arg(name(d.window))
                           .arg(d.at.x())
                           .arg(d.at.y())
                           .arg(text(d.window->geometry()));
    }

    // R8: the window the pointer rests over (at the last check) stands where it stood.
    void underPointerMoved(QStringList &out)
    {
        if (m_handMoved || !m_under || !tolva::test::windowViewable(m_under))
            return;
        // A window that came onto the screen under the hand since, another program's that the
        // user brought forward there (the switch chose it), or the box that came forward as it
        // refused the user's act on a call, is what the hand is over now; what it covers may go
        // where it shows.
        if (const quint32 top = topWindowAt(*m_pointer); top && top != m_under
            && (!m_shownAtCheck.contains(top) || !programWindowOf(top)
                || (m_awayFrom && top == xWindowOf(m_awayFrom))))
            return;
        if (noRoomBeside(m_under, m_underFrame))
            return;
        const QRect now = tolva::test::frameOnScreen(m_under);
        if (!now.isNull() && now.topLeft() != m_underFrame.topLeft())
            out << QStringLiteral("R8 %1, which the pointer at %2,%3 rests on, moved from %4 to %5")
                       .arg(windowName(m_under))
                       .arg(m_pointer->x())
                       .arg(m_pointer->y())
                       .arg(text(m_underFrame), text(now));
    }

    // A modal window opened since the last check where the screen leaves no room for it beside
    // the pop-up `x` standing at `place`: the pop-up goes where it shows (docs rule 4).
    bool noRoomBeside(quint32 x, const QRect &place) const
    {
        if (!isPopup(x))
            return false;
        QRect all;
        bool opened = false;
        for (QWidget *m : modalWindows()) {
            all |= frame(m);
            opened |= m_shownAt.value(m, -1) > m_checkedAt;
        }
        if (!opened)
            return false;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        return place.left() - area.left() < all.width() && area.right() - place.right() < all.width()
            && place.top() - area.top() < all.height() && area.bottom() - place.bottom() < all.height();
    }
    static bool isPopup(quint32 x)
    {
        for (QWidget *w : programWindows())
            if (xWindowOf(w) == x && qobject_cast<F93_CTI_Window *>(w))
                return true;
        return false;
    }

    // R7: a typed key that reaches a window of the program other than the one typed in.
    void typedKeyArrives(QWidget *w, QKeyEvent *event)
    {
        if (!m_typing.active || m_typing.turned || !event->spontaneous())
            return;
        const int key = event->key();
        if (key != Qt::Key_Space && (key < Qt::Key_A || key > Qt::Key_Z))
            return;
        const auto press = std::pair {event->timestamp(), key};
        if (press == m_typing.lastPress)
            return; // the same key passed on to a parent
        m_typing.lastPress = press;
        if (w->window() == m_typing.window)
            return;
        QString where = name(w->window());
        if (w != w->window() && !w->objectName().isEmpty())
            where += QStringLiteral(" (%1)").arg(w->objectName());
        ++m_typing.stray[where];
    }

    // R5. With no modal window open, pop-ups come in front and may cover the window with the
    // keyboard: they leave the keyboard where it is.
    void keyboardHidden(Look &look, bool modalOpen, QStringList &out)
    {
        QWindow *focus = QGuiApplication::focusWindow();
        if (!focus)
            return;
        for (QWidget *w : programWindows()) {
            // A minimised window takes no keys, whatever Qt last heard.
            if (w->windowHandle() != focus || !tolva::test::windowViewable(xWindowOf(w)))
                continue;
            QList<QRect> inFront;
            if (!modalOpen)
                for (F93_CTI_Window *p : popups())
                    if (p != w)
                        inFront << frame(p);
            if (const double s = look.share(w, Share::OnScreen, inFront); s <= kWhole)
                out << QStringLiteral("R5 %1 at %2 has the keyboard and shows %3")
                           .arg(name(w), text(frame(w)))
                           .arg(s, 0, 'f', 3);
        }
    }

    // R6: a key's arrival, matched with the key the test sent (the oldest of its kind not yet
    // arrived; one sent more than 3 s ago went elsewhere).
    void keyArrives(QWidget *window, QKeyEvent *event)
    {
        const qint64 now = m_clock.elapsed();
        bool newPress = false;
        bool repeat = false;
        if (event->type() != QEvent::KeyRelease) {
            const auto press = std::pair {event->timestamp(), event->key()};
            if (press != m_lastPress) {
                m_lastPress = press;
                newPress = true;
                m_keys.removeIf([now](const SentKey &k) { return now - k.at > 3000; });
                repeat = event->isAutoRepeat();
                if (m_held.key == event->key() && m_held.key) {
                    if (!m_held.firstPress)
                        m_held.firstPress = event->timestamp();
                    else if (event->timestamp() != m_held.firstPress)
                        repeat = true;
                }
                // A repeat of a key held down is the press it repeats (sent then).
                qint64 sentAt = repeat ? m_pressedAt.value(event->key(), -1) : -1;
                for (SentKey &k : m_keys) {
                    if (repeat)
                        break;
                    if (!k.arrived && k.key == event->key()) {
                        k.arrived = true;
                        sentAt = k.at;
                        break;
                    }
                }
                m_pressedAt.insert(event->key(), sentAt);
            }
        }
        if (m_inFlight.window != window || m_inFlight.key != event->key() || (newPress && m_keyGate))
            m_inFlight = {window, event->key(), m_pressedAt.value(event->key(), -1), false};
        if (repeat || event->isAutoRepeat())
            m_inFlight.repeat = true;
        if (!std::exchange(m_clearQueued, true))
            QTimer::singleShot(0, this, [this] {
                m_clearQueued = false;
                m_inFlight = {};
            });
    }

    void watchButtons(F93_CTI_Window *p)
    {
        if (m_watched.contains(p))
            return;
        m_watched << p;
        m_watched.removeAll(nullptr);
        for (QAbstractButton *b : {p->Cmd_CustView, p->Cmd_CustNew, p->Cmd_Close})
            connect(b, &QAbstractButton::clicked, this, [this, p, b] {
                byKey(p, QStringLiteral("pressed its %1 \"%2\"").arg(b->objectName(), b->text()));
                if (m_typing.active && !m_typing.turned && m_inFlight.sentAt >= 0)
                    m_typing.pressed << QStringLiteral("%1 pressed %2 of %3")
                                            .arg(keyName(m_inFlight.key), b->objectName(), name(p));
            });
    }

    // A key the test sent made the pop-up `p` act: too soon after it took the keyboard?
    void byKey(F93_CTI_Window *p, const QString &what)
    {
        if (m_inFlight.window != p || m_inFlight.sentAt < 0 || m_inFlight.told || !m_activated.contains(p))
            return;
        // From the user's act that gave it the keyboard, where told: a busy program sees the
        // pop-up take it late, and the guard counts by the X server's times.
        qint64 took = m_activated.value(p);
        if (const qint64 act = m_turnActAt.value(p, -1); act >= 0 && act <= took && took - act < kTurnBackMs)
            took = act;
        const qint64 after = m_inFlight.sentAt - took;
        if (after >= kKeyGuardMs)
            return;
        m_inFlight.told = true;
        m_events << QStringLiteral("R6 %1 sent %2 ms %3 the pop-up %4 took the keyboard %5")
                        .arg(keyName(m_inFlight.key))
                        .arg(std::abs(after))
                        .arg(after < 0 ? QStringLiteral("before") : QStringLiteral("after"), name(p), what);
    }

    // R13: every button of the program is watched for a press by a key.
    void watchPress(QAbstractButton *b)
    {
        if (!m_keyGate || b->property("callRulesWatched").toBool())
            return;
        b->setProperty("callRulesWatched", true);
        connect(b, &QAbstractButton::clicked, this, [this, b] {
            boxKeyActed(b->window());
            keyActed(b->window(),
                QStringLiteral("pressed %1 \"%2\" of")
                    .arg(b->objectName(), QString(b->text()).remove(QLatin1Char('&'))));
        });
    }

    // R13: the key being handled answered the box `w` (or pressed a button of the window `w`):
    // too soon after the box showed, a repeat, or too soon after a call with no act since?
    void keyActed(QWidget *w, const QString &what)
    {
        const int key = m_inFlight.key;
        if (!m_keyGate || !w || m_inFlight.sentAt < 0 || m_inFlight.gateTold
            || (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space
                && key != Qt::Key_Escape))
            return;
        qint64 sentAt = m_inFlight.sentAt;
        // Told as it was being sent: the X server stamped it by the time it had taken it.
        if (const qint64 by = onClock(tolva::test::lastKeysTakenBy());
            !m_inFlight.repeat && by >= sentAt && by - sentAt < kActMs)
            sentAt = by;
        QString why;
        if (qobject_cast<QMessageBox *>(w) && w->isModal()) {
            const qint64 shown = m_modalShownAt.value(w, -1);
            if (m_inFlight.repeat)
                why = QStringLiteral("a repeat of %1 held since %2 ms before")
                          .arg(keyName(key))
                          .arg(m_clock.elapsed() - sentAt);
            else if (shown >= 0 && sentAt - shown < kBoxGuardMs)
                why = QStringLiteral("%1 sent %2 ms %3 the box showed")
                          .arg(keyName(key))
                          .arg(std::abs(sentAt - shown))
                          .arg(sentAt < shown ? QStringLiteral("before") : QStringLiteral("after"));
        }
        if (why.isEmpty() && key != Qt::Key_Escape && m_callAt >= 0 && sentAt >= m_callAt
            && sentAt - m_callAt < kCallHoldMs - kCallSlackMs && m_actAt < m_callAt
            && !qobject_cast<F93_CTI_Window *>(w))
            why = QStringLiteral(
                "%1 sent %2 ms after a call came, with no press or switch of the user's since")
                      .arg(keyName(key))
                      .arg(sentAt - m_callAt);
        if (why.isEmpty())
            return;
        m_inFlight.gateTold = true;
        auto *box = qobject_cast<QMessageBox *>(w);
        m_events << QStringLiteral("R13 %1 %2 %3%4")
                        .arg(why, what, name(w),
                            box ? QStringLiteral(" (\"%1\")").arg(box->text().simplified()) : QString());
    }

    // Esc ends wait mode while a pop-up is open: the waiting customer window closes or stops
    // waiting.
    void waitEnding(QWidget *w)
    {
        if (m_inFlight.key != Qt::Key_Escape || m_inFlight.sentAt < 0 || m_inFlight.told
            || popups().isEmpty())
            return;
        auto *c = qobject_cast<F01_CUST_MAIN *>(w->window());
        if (!c || (w != c && w->objectName() != QLatin1String("cmd_CTI_STOP")) || !c->isWaiting())
            return;
        m_inFlight.told = true;
        m_events << QStringLiteral("R6 Esc %1 while %2 pop-up(s) were open")
                        .arg(w == c ? QStringLiteral("closed the waiting customer window")
                                    : QStringLiteral("ended wait mode"))
                        .arg(popups().size());
    }

    QElapsedTimer m_clock;
    QList<SentKey> m_keys;
    std::pair<quint64, int> m_lastPress {0, 0};
    QHash<int, qint64> m_pressedAt;
    QHash<int, qint64> m_lastSent;
    KeyInFlight m_inFlight;
    bool m_clearQueued = false;
    QHash<const QObject *, qint64> m_activated;
    QHash<const QObject *, qint64> m_turnActAt; // the user's act that turned to the pop-up (R6)
    QList<QPointer<F93_CTI_Window>> m_watched;
    QList<Dragged> m_dragged;
    QStringList m_events;
    QHash<const QWidget *, qint64> m_shownAt;
    QHash<const QWidget *, qint64> m_modalShownAt; // R13
    QHash<quint32, qint64> m_raisedAt; // by the user's act
    std::optional<QPoint> m_pointer;
    bool m_handMoved = false;
    QList<quint32> m_shownAtCheck; // the windows on the screen at the last check
    qint64 m_checkedAt = -1;
    quint32 m_under = 0;
    QRect m_underFrame;
    Typing m_typing;
    Aim m_aim;
    bool m_actsTold = false;
    bool m_tickRule = false;
    bool m_keyGate = false;
    bool m_restoring = false; // the act told now is a restore (R9)
    qint64 m_callAt = -1; // the last call's arrival (R13)
    struct Held
    {
        int key = 0;
        quint64 firstPress = 0; // the X time of its first press
    };
    Held m_held; // a key held down (R13)
    qint64 m_actAt = -1; // the user's last press or switch (R13)
    QList<QPointer<F93_CTI_Window>> m_turnedTo; // the pop-ups the user turned to, the latest last (R10)
    QPointer<F93_CTI_Window> m_maybeTurnedTo; // clicked as it had just come: taken or refused
    QPointer<F93_CTI_Window> m_guardTook; // the pop-up whose guard took the last click (R10)
    std::pair<quint64, int> m_popupKeyPress {0, 0};
    QPointer<QWidget> m_awayFrom; // the box the user turned away from with a click on a pop-up (R9)
    qint64 m_awayAt = -1;
    bool m_clicked = false; // the act told now is a click already sent
    QString m_awayHow; // the act that turned away: a click or the switch, on a pop-up or a blocked window
    QString m_closedSince; // a window of the program the user was in closed since (R10)
    // R12: the modal window the user clicked last, when; the first key sent after it, where it went.
    QPointer<QWidget> m_boxClicked;
    qint64 m_boxClickedAt = -1;
    struct BoxKey
    {
        QPointer<QWidget> box;
        int key = 0;
        qint64 afterClick = 0;
        bool arrived = false;
        QString elsewhere;
        int callHolds = 0; // the key gate's holds for a call as it was sent
    };
    std::optional<BoxKey> m_boxKey;
    QList<QPointer<QWidget>> m_boxWatched;
    // Watches the box's own widgets: an event reaches it only past the application's filters.
    class Tap : public QObject
    {
    public:
        explicit Tap(std::function<void(QObject *, QEvent *)> seen) : m_seen(std::move(seen)) { }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            m_seen(watched, event);
            return false;
        }

    private:
        std::function<void(QObject *, QEvent *)> m_seen;
    };
    Tap m_boxTap {[this](QObject *w, QEvent *e) { boxKeyArrives(w, e); }};
    bool m_popupClosed = false; // since the pop-ups last were none (R2)
    QPointer<QWidget> m_opened; // R2
    QList<QPointer<QWidget>> m_cameBack; // brought back by the program, until hidden again (R2)
};

} // namespace tolva::customer::test

// Fails the test with every rule broken once the screen has settled, and every window's place,
// share and layer.
#define CALL_RULES_HOLD(rules)                                                                               \
    do {                                                                                                     \
        const QStringList broken_ = (rules).check();                                                         \
        QVERIFY2(broken_.isEmpty(),                                                                          \
            qPrintable(broken_.join(QStringLiteral("; ")) + QStringLiteral("; ") + (rules).screen()));       \
    } while (false)
