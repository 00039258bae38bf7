#pragma once
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace tolva::customer {

// The pop-up of one incoming call: a window of its own without parent, deleted on close, living
// on after the customer window that made it. It blinks from its creation until the countdown
// runs out or the user clicks it; its buttons open the calling customer or start a new one.
class F93_CTI_Window : public QWidget
{
    Q_OBJECT
public:
    F93_CTI_Window();

    static constexpr int kBlinkMs = 700;
    static constexpr int kBlinkTicks = 16;

    // Before the first show: keep the pop-up above other windows.
    void setStaysOnTop(bool on);

    // One tick of BlinkTimer (also called by tests).
    void BlinkTimer_Timer();
    // Ends the blinking at once (a click on the background or a label).
    void Stop_Blink();
    int blinkCount() const { return m_blinkCount; }

    void Cmd_CustView_Click();
    void Cmd_CustNew_Click();

    QLabel *DetectedLabel = nullptr;
    QLabel *Lbl_Tel = nullptr;
    QLabel *Lbl_Date_T = nullptr;
    QLabel *Lbl_Date = nullptr;
    QLabel *Lbl_Cust_No_T = nullptr;
    QLabel *Lbl_Cust_No = nullptr;
    QLabel *Lbl_Name_T = nullptr;
    QLabel *Lbl_Name = nullptr;
    QPushButton *Cmd_CustView = nullptr;
    QPushButton *Cmd_CustNew = nullptr;
    QPushButton *Cmd_Close = nullptr;
    QTimer *BlinkTimer = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void endBlink();

    int m_blinkCount = 0;
};

} // namespace tolva::customer
