#pragma once
#include <QObject>

class QWidget;

namespace tolva {

// The keyboard of a window opened by name (WindowRegistry::create): where the window has not
// placed it itself when it shows, it goes to the window's first box, list or choice (the first
// button for a window of buttons alone), never to the top bar's help or close button, which Qt
// would pick as the first control of the focus chain; and a window that closes with the
// keyboard hands it back to the window it came from, which the window manager may otherwise
// leave without it.
class OpeningFocus : public QObject
{
    Q_OBJECT

public:
    // Watches window; parented to it.
    static void watch(QWidget *window);

    // The control a window starts on when it chose none: its first input control in Tab order
    // that is shown and enabled; nullptr for a window without one.
    static QWidget *firstInput(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OpeningFocus(QWidget *window);
    void placeKeyboard();
    void handBack();

    QWidget *m_window;
};

} // namespace tolva
