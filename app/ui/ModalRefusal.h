#pragma once
#include <QAbstractNativeEventFilter>
#include <QDateTime>
#include <QObject>
#include <QPalette>
#include <QPointer>

class QTimer;
class QWidget;

namespace tolva {

// A click on a window of the program that a box or dialog blocks is refused plainly, as desktops
// do on their own: the box comes forward, blinks and beeps. The user meant the keys that follow
// for the window clicked, not for the box (a Space or Enter would press its default button): they
// do nothing, with a beep, until the user clicks the box or `kHoldMs` have passed since it came
// forward. Qt drops such a click without a word, so it is seen as the X server sends it; without
// an X server (offscreen) nothing is refused.
// The modal window that keeps the user's input from the top-level window `window`, as Qt decides;
// nullptr when none does.
QWidget *blockingModal(QWidget *window);

class ModalRefusal : public QObject, public QAbstractNativeEventFilter
{
public:
    static constexpr int kHoldMs = 2000;
    static constexpr int kBlinkMs = 120;
    static constexpr int kBlinks = 6; // on and off three times

    // For the whole program, once; later calls do nothing.
    static void install();
    // The box whose keys are held: the user clicked a window it blocks and has not turned back
    // to it; nullptr when none.
    static QWidget *holdingKeys();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ModalRefusal();
    void refuse(QWidget *box);
    void blink();
    void endBlink();

    quint8 m_xinput = 0; // the X Input extension's opcode, 0 when the server has none
    QPointer<QWidget> m_box; // the box keys are held from
    QDateTime m_since; // when it came forward
    QTimer *m_blink = nullptr;
    QPointer<QWidget> m_blinking;
    QPalette m_palette; // the blinking box's own
    bool m_autoFill = false;
    int m_blinksLeft = 0;
};

} // namespace tolva
