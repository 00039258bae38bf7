#pragma once
#include "customer/CallerLookup.h"
#include "ui/KeyGate.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <QWindow>

class QLabel;
class QPushButton;
class QTimer;

namespace tolva::customer {

// The pop-up of one incoming call: a window of its own without parent, deleted on close, living
// on after the customer window that made it. It blinks from its creation until the countdown
// runs out or the user clicks it; its buttons open the calling customer or start a new one.
// When the caller could not be looked up it says so and offers to look again instead.
class F93_CTI_Window : public QWidget
{
    Q_OBJECT
public:
    F93_CTI_Window();

    static constexpr int kBlinkMs = 700;
    static constexpr int kBlinkTicks = 16;

    // The tick's choice: keep the pop-up above other windows. Before the first show as the
    // window is made; on a showing pop-up (the tick changed) the window is not re-created.
    void setStaysOnTop(bool on);
    bool staysOnTop() const { return m_onTop; }
    // While a box or dialog of the program is open the pop-up stacks with it, right under it,
    // and never on top whatever the tick; false gives back the tick's choice. Does not re-create
    // the window.
    void keepWithBoxes(bool withBoxes);
    // For a moment after the pop-up takes the keyboard, keys do nothing on it: they were meant
    // for the window that had it before (a box just closed, an older pop-up). The key gate
    // decides (`KeyGate::guardAsPopup`).
    static constexpr int kKeyGuardMs = KeyGate::kGuardMs;
    // For a key the X server saw at `keyTime` (0: unknown, the program's clock decides).
    bool keysGuarded(quint32 keyTime = 0) const { return KeyGate::keysGuarded(this, keyTime); }
    // For a moment after the pop-up appears under the pointer, a click on it does nothing: it was
    // aimed at what stood there before.
    static constexpr int kClickGuardMs = KeyGate::kGuardMs;
    bool clicksGuarded() const { return KeyGate::clicksGuarded(this); }
    // The user turned to the pop-up from `before` (nullptr: another program): closing it gives
    // the keyboard back there.
    void tookKeyboardFrom(QWindow *before) { m_cameFrom = before; }
    // Where the number and the name (or why the caller is not known) stand on the screen.
    QRect numberPlace() const;
    QRect namePlace() const;
    // The size of every pop-up; each comes centred on the screen.
    static QSize popupSize();
    // Pop-ups stack in this order, the newest call in front.
    quint64 callOrder() const { return m_callOrder; }
    // From now on every open pop-up keeps to the rules of the program's modal windows, in any
    // window (docs/customer.md): a window that may get calls starts this as it is made, so the
    // place where a box or dialog opened is known.
    static void watchModalWindows();
    // Shows the pop-up in front of the program's windows and of the older pop-ups, the keyboard
    // left where it is. While a box of the program is open the box stays in view: the pop-up
    // appears beside it.
    void bringToFront();

    // The calling number or the word for the kind of call, in a size that shows it whole.
    void setTel(const QString &text);
    // Looks the caller of Lbl_Tel up and shows the outcome; a failure other than a wait for
    // another PC also gets the standard box under the given names.
    void lookUp(QWidget *boxParent, const QString &windowName, const QString &procName);
    // Fills the customer rows and the buttons from a look-up.
    void showLookup(const CallerLookup &found);

    // One tick of BlinkTimer (also called by tests).
    void BlinkTimer_Timer();
    // Ends the blinking at once (a click on the background or a label).
    void Stop_Blink();
    int blinkCount() const { return m_blinkCount; }

    void Cmd_CustView_Click();
    void Cmd_CustNew_Click();
    void Cmd_Retry_Click();

    QLabel *DetectedLabel = nullptr;
    QLabel *Lbl_Tel = nullptr;
    QLabel *Lbl_Date_T = nullptr;
    QLabel *Lbl_Date = nullptr;
    QLabel *Lbl_Cust_No_T = nullptr;
    QLabel *Lbl_Cust_No = nullptr;
    QLabel *Lbl_Name_T = nullptr;
    QLabel *Lbl_Name = nullptr;
    QLabel *Lbl_Lookup = nullptr; // why the caller is not known
    QPushButton *Cmd_CustView = nullptr;
    QPushButton *Cmd_CustNew = nullptr;
    QPushButton *Cmd_Retry = nullptr;
    QPushButton *Cmd_Close = nullptr;
    QTimer *BlinkTimer = nullptr;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void endBlink();
    // On top by the tick unless it stacks with the boxes; the window's flag changed in place.
    void applyLayer();

    int m_blinkCount = 0;
    bool m_callerUnknown = false; // the look-up did not finish
    quint64 m_callOrder = 0;
    bool m_placed = false;
    bool m_onTop = false; // the tick's choice
    bool m_withBoxes = false;
    bool m_opensWindow = false; // closed by opening a customer window, which takes the keyboard
    QPointer<QWindow> m_cameFrom; // the window that had the keyboard before
    bool m_raiseWhenExposed = false; // shown beside a box: raised again once on the screen
};

} // namespace tolva::customer
