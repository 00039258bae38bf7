#pragma once
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWindow>

class QWidget;

namespace tolva::customer {

class F93_CTI_Window;

// One watch for the whole program, whatever window asks: it keeps the call pop-ups in sight
// while a box or dialog of the program is open, by the rules of docs/customer.md ("Pop-ups and
// the program's modal windows"); where the keyboard goes around them is CallKeyboard's.
class ModalWatch : public QObject
{
public:
    static ModalWatch *instance();

    // Places and stacks the pop-ups.
    void update();
    // The pop-ups raised in the order of their calls, the newest in front; the open modal
    // windows over them.
    static void stack();

    // A pop-up stacks with the program's modal windows, not on top whatever the tick: one is
    // open and the program has the keyboard.
    static bool stackWithBoxes();

    // The program's modal windows on the screen, the active one first: not those minimised with
    // their window, but a box that opened while its window was minimised and stands on the screen.
    // The wait window (ui/LockWaitFeedback.h) counts as one, the first while it shows: nothing
    // acts under it, though it takes no keyboard.
    static QList<QWidget *> openModalWindows();
    // The open pop-ups in the order of their calls, the oldest first.
    static QList<F93_CTI_Window *> openPopups();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ModalWatch();
    // A window of the program other than a box shown while calls show (the main menu coming back
    // as the window it opened closes): the calls in front of it, once more as it gets the
    // keyboard (the window manager raises it then).
    void callsOver(QWidget *shown);
    // The keyboard went to another program while modal windows are open: the pop-ups kept on top
    // by the tick stay over it.
    void keyboardLeft();
    // `popups`: the calls showing, in their order.
    void placePopup(F93_CTI_Window *p, const QList<F93_CTI_Window *> &popups, const QList<QWidget *> &modals,
        bool mayMoveModals);
    // A window of the program is waiting for calls.
    static bool callsAwaited();
    void clearCallPlace(const QList<QWidget *> &modals);
    bool clearPlace(const QRect &place, const QList<QWidget *> &modals);
    F93_CTI_Window *popupUnderPointer(const QList<F93_CTI_Window *> &popups) const;
    void showMostOfNumber(const F93_CTI_Window *p, const QList<QWidget *> &modals);
    void moveModals(const QList<QWidget *> &modals, const QPoint &by);

    // Where a modal window opened or the program last moved it; whether the user moved it since.
    struct Home
    {
        QPointer<QWidget> window;
        QPoint at;
        bool userMoved = false;
        bool framed = false; // it has made its one move by its frame's edges
        bool appeared = false; // on the screen, framed
    };
    QList<Home> m_homes;
    QPointer<F93_CTI_Window> m_pointerOnAtOpen; // the pop-up under the pointer as a modal window opened
    bool m_away = false; // another program has the keyboard
    QPointer<QWidget> m_shownOver; // the window shown over the calls, until it reports it has
    QElapsedTimer m_shownOverAt;
    bool m_pending = false;
    bool m_modalsOpen = false;
    // The pop-ups placed since the modal windows opened (or open as they did).
    QList<QPointer<QWidget>> m_placed;
    // The pop-ups the screen has shown framed once: no new call, though shown again after a
    // minimise before Qt learns so.
    QList<QPointer<QWidget>> m_framedOnce;
};

} // namespace tolva::customer
