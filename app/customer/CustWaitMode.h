#pragma once
#include <QObject>

#include <cstdint>
#include <functional>

class QCheckBox;
class QPushButton;
class QWidget;

namespace ringscout {
class IPhoneNumber;
} // namespace ringscout

namespace tolva::customer {

// The caller-ID wait mode of the full customer window: the component object (loaded when the
// window is made), the port probe behind cmd_CTI, and an incoming-call pop-up per call.
class CustWaitMode : public QObject
{
    Q_OBJECT
public:
    // The wait-mode controls of the window's top bar; the object is a child of window.
    CustWaitMode(QWidget *window, QPushButton *start, QPushButton *stop, QCheckBox *popupOnTop);
    ~CustWaitMode() override;

    // The component is loaded from this path; empty means the library beside the program.
    static void setRingScoutPath(const QString &path);
    // Loads the component; one that does not load leaves the start button to report it.
    void load();
    // Closes the port, unadvises and releases the object.
    void release();
    bool isWaiting() const;

    // The component's events; the number object is read during the call only.
    void ringa_OnPhoneDetect(::ringscout::IPhoneNumber *PhoneNumber);
    void ringa_OnCommError(std::int32_t CommErrCode);
    void ringa_OnError(const QString &Msg);

private:
    // Shows a box that comes on its own, not by an act of the user's (now or once the user's
    // hands pause).
    void onItsOwn(std::function<void()> showBox);
    class CtiLink;
    void cmd_CTI_Click();
    void cmd_CTI_STOP_Click();
    void leaveIfPortClosed();

    QWidget *m_window;
    QPushButton *cmd_CTI;
    QPushButton *cmd_CTI_STOP;
    QCheckBox *chk_popup;
    bool m_tickBeingSaved = false; // the tick shown is not in force yet
    CtiLink *m_cti = nullptr;
};

} // namespace tolva::customer
