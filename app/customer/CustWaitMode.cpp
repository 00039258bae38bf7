#include "customer/CustWaitMode.h"

#include "callerid/RingScout.h"
#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "customer/F93_CTI_Window.h"
#include "customer/ModalWatch.h"
#include "ui/BoxOnItsOwn.h"
#include "ui/KeyGate.h"
#include "ui/Services.h"
#include "ui/SettingsSave.h"
#include "ui/XConnection.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

namespace tolva::customer {

namespace {

const QString kWin = QStringLiteral("F01_CUST_MAIN");
const QString kSetup = QStringLiteral("SETUP");
const QString kCtiCheck = QStringLiteral("CTICHECK");

QString &ringScoutPath()
{
    static QString path;
    return path;
}

} // namespace

// Owns the loaded component and its object, and hands the object's events to the window.
class CustWaitMode::CtiLink final : public QObject, public ringscout::IRingScoutAxEvents
{
public:
    explicit CtiLink(CustWaitMode *wait) : QObject(wait), m_wait(wait) { }
    ~CtiLink() override { release(); }
    CtiLink(const CtiLink &) = delete;
    CtiLink &operator=(const CtiLink &) = delete;

    // Loads the library and creates the object bound to this sink; false leaves no object.
    bool create(const QString &path)
    {
        m_lib
            = std::make_unique<ringscout::Library>(path.isEmpty() ? ringscout::Library::defaultPath() : path);
        if (!m_lib->load())
            return false;
        ringa = m_lib->createRingScoutAx();
        if (!ringa)
            return false;
        if (ringa->Advise(this, &m_cookie) != ringscout::kSOk) {
            ringa->release();
            ringa = nullptr;
            return false;
        }
        return true;
    }

    void release()
    {
        if (!ringa)
            return;
        ringa->Close();
        ringa->Unadvise(m_cookie);
        ringa->release();
        ringa = nullptr;
    }

    void OnPhoneDetect(ringscout::IPhoneNumber *PhoneNumber) override
    {
        m_wait->ringa_OnPhoneDetect(PhoneNumber);
    }
    void OnCommError(std::int32_t CommErrCode) override { m_wait->ringa_OnCommError(CommErrCode); }
    void OnError(const QString &Msg) override { m_wait->ringa_OnError(Msg); }

    ringscout::IRingScoutAx *ringa = nullptr;

private:
    CustWaitMode *m_wait;
    std::unique_ptr<ringscout::Library> m_lib;
    std::uint32_t m_cookie = 0;
};

CustWaitMode::CustWaitMode(QWidget *window, QPushButton *start, QPushButton *stop, QCheckBox *popupOnTop)
    : QObject(window), m_window(window), cmd_CTI(start), cmd_CTI_STOP(stop), chk_popup(popupOnTop)
{
    connect(cmd_CTI, &QPushButton::clicked, this, [this] { cmd_CTI_Click(); });
    connect(cmd_CTI_STOP, &QPushButton::clicked, this, [this] { cmd_CTI_STOP_Click(); });
    connect(chk_popup, &QCheckBox::clicked, this, [this] {
        // The tick is the setting in force (the next pop-up reads it): one not saved goes back.
        // A call while the refusal's box is open follows the tick in force, not the one shown.
        const bool ticked = chk_popup->isChecked();
        m_tickBeingSaved = true;
        const bool saved
            = saveSetting(m_window, kSetup, kCtiCheck, ticked ? QStringLiteral("1") : QStringLiteral("0"));
        m_tickBeingSaved = false;
        if (!saved) {
            chk_popup->setChecked(!ticked);
            return;
        }
        // Every showing call follows the tick at once, in the order of the calls.
        for (F93_CTI_Window *p : ModalWatch::openPopups())
            p->setStaysOnTop(ticked);
        ModalWatch::stack();
    });
    // Where each box or dialog opened is known before the first call comes.
    F93_CTI_Window::watchModalWindows();
}

CustWaitMode::~CustWaitMode()
{
    release();
}

void CustWaitMode::setRingScoutPath(const QString &path)
{
    ringScoutPath() = path;
}

bool CustWaitMode::isWaiting() const
{
    return cmd_CTI_STOP->isVisibleTo(m_window);
}

void CustWaitMode::load()
{
    // A component that cannot be loaded does not stop the window: the wait-mode button then
    // reports the start error.
    m_cti = new CtiLink(this);
    if (!m_cti->create(ringScoutPath()))
        m_cti->release();
}

void CustWaitMode::release()
{
    if (m_cti)
        m_cti->release(); // closes the port when waiting
}

void CustWaitMode::cmd_CTI_Click()
{
    if (!cmd_CTI->isVisibleTo(m_window))
        return;
    cmd_CTI->setText(QStringLiteral("Wait..."));
    cmd_CTI->repaint();
    ringscout::IRingScoutAx *ringa = m_cti ? m_cti->ringa : nullptr;
    bool found = false;
    for (int i = 1; ringa && i <= 9 && !found; ++i) {
        ringa->setPortName(QStringLiteral("COM") + QString::number(i));
        if (!ringa->Open())
            continue;
        ringscout::IPhoneNumber *probe = nullptr;
        found = ringa->ReadMemory(1, &probe);
        if (probe)
            probe->release();
        if (!found)
            ringa->Close();
    }
    if (found) {
        cmd_CTI->hide();
        cmd_CTI_STOP->show();
        chk_popup->show();
        chk_popup->setChecked(
            AppSettings::get(kSetup, kCtiCheck, QStringLiteral("0")) == QStringLiteral("1"));
    } else if (const QString why = AppSettings::unreadableReason(); !why.isEmpty()) {
        // The ports are set in the settings file: a broken one is no fault of the device.
        const SettingsRepair repair = settingsRepair();
        Services::messages().critical(m_window, globals().appTitle + QStringLiteral(" CTI機器起動エラー"),
            QStringLiteral("CTI機器(リンガ)を起動できませんでした。\r\n") + why + QStringLiteral("\r\n")
                + repair.then + QStringLiteral("、もう一度お試しください。")
                + (repair.restart.isEmpty() ? QString() : QStringLiteral("\r\n") + repair.restart));
        if (ringa)
            ringa->Close();
    } else {
        Services::messages().critical(m_window, globals().appTitle + QStringLiteral(" CTI機器起動エラー"),
            QStringLiteral("CTI機器(リンガ)を起動できませんでした。(オープンエラー）\r\n"
                           "CTI機器の電源、接続、ドライバーのインストールなどを確認してください。"));
        if (ringa)
            ringa->Close();
    }
    cmd_CTI->setText(QStringLiteral("CTI待機モード"));
    cmd_CTI->repaint();
}

void CustWaitMode::cmd_CTI_STOP_Click()
{
    if (m_cti && m_cti->ringa)
        m_cti->ringa->Close();
    cmd_CTI->show();
    cmd_CTI_STOP->hide();
    chk_popup->hide();
}

void CustWaitMode::ringa_OnPhoneDetect(ringscout::IPhoneNumber *PhoneNumber)
{
    // The number object lives for this call only.
    const ringscout::NumberType kind = PhoneNumber->NumType();
    const QString number = PhoneNumber->Number();

    auto *pop = new F93_CTI_Window; // its load starts the blinking
    // Enter or Space the user types in the next moments may be meant for the call.
    KeyGate::callArrived(pop, x11::serverTimeNow());
    pop->Cmd_CustView->hide();
    pop->Cmd_Close->show();
    pop->Lbl_Cust_No_T->hide();
    pop->Lbl_Cust_No->hide();
    pop->Lbl_Name_T->hide();
    pop->Lbl_Name->hide();
    pop->Cmd_CustNew->hide();
    switch (kind) {
    case ringscout::ntValidNumber:
        pop->setTel(number);
        // A look-up that does not finish says so on the pop-up, never "(該当なし)".
        pop->lookUp(m_window, kWin, QStringLiteral("ringa_OnPhoneDetect"));
        break;
    case ringscout::ntUnnotify:
        pop->setTel(QStringLiteral("非通知"));
        break;
    case ringscout::ntOutOfRange:
        pop->setTel(QStringLiteral("表示圏外"));
        break;
    case ringscout::ntPublicPhone:
        pop->setTel(QStringLiteral("公衆電話"));
        break;
    case ringscout::ntNoNumber:
        pop->setTel(QStringLiteral("?"));
        break;
    case ringscout::ntError:
        pop->setTel(QStringLiteral("エラー"));
        break;
    default:
        break;
    }
    pop->setWindowTitle(QStringLiteral("着信(") + pop->Lbl_Tel->text() + QStringLiteral(")  -CTI Window-"));
    pop->Lbl_Date->setText(Services::clock().now().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
    // The on-top flag goes before the first show: changing it later re-creates the window.
    pop->setStaysOnTop(m_tickBeingSaved ? !chk_popup->isChecked() : chk_popup->isChecked());
    pop->bringToFront();
}

void CustWaitMode::leaveIfPortClosed()
{
    // The component closes its port when the line is gone (the adapter pulled or switched off):
    // the window then stops waiting, so the user knows no call is being seen.
    if (isWaiting() && m_cti && m_cti->ringa && !m_cti->ringa->Active())
        cmd_CTI_STOP_Click();
}

void CustWaitMode::ringa_OnCommError(std::int32_t CommErrCode)
{
    leaveIfPortClosed();
    onItsOwn([this, CommErrCode] {
        Services::messages().critical(m_window, QStringLiteral("F01_CUST_MAIN(ringa_OnCommError)"),
            QStringLiteral("回線エラー（CommErrCode=") + QString::number(CommErrCode) + QStringLiteral(")"));
    });
}

void CustWaitMode::ringa_OnError(const QString &Msg)
{
    leaveIfPortClosed();
    onItsOwn([this, Msg] {
        Services::messages().critical(m_window, QStringLiteral("F01_CUST_MAIN(ringa_OnError)"),
            QStringLiteral("電話着信エラー: ") + Msg);
    });
}

void CustWaitMode::onItsOwn(std::function<void()> showBox)
{
    // The adapter's events come whenever the line has news, also while the user is typing into
    // a call or another window: the box must not take those keys.
    BoxOnItsOwn::open(this, std::move(showBox));
}

} // namespace tolva::customer
