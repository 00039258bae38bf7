#pragma once
#include <QAbstractNativeEventFilter>
#include <QPointer>

class QWidget;

namespace tolva {

// Notes the close that the window manager asks of a window for the × of its title bar
// (WM_DELETE_WINDOW) while the watch lives. Qt holds such a request back with the user's input
// while a long action paints only, and drops it while a modal box is open over the window: a
// window that promises to close after the action ends asks the watch. On a platform without an
// X server (offscreen) it notes nothing.
class CloseRequestWatch : public QAbstractNativeEventFilter
{
public:
    explicit CloseRequestWatch(QWidget *window);
    ~CloseRequestWatch() override;
    CloseRequestWatch(const CloseRequestWatch &) = delete;
    CloseRequestWatch &operator=(const CloseRequestWatch &) = delete;

    bool asked() const { return m_asked; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QPointer<QWidget> m_window;
    quint32 m_protocols = 0; // WM_PROTOCOLS, 0 without an X server
    quint32 m_deleteWindow = 0; // WM_DELETE_WINDOW
    bool m_asked = false;
};

} // namespace tolva
