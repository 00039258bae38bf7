#pragma once
#include "common/BoundSql.h"
#include "ui/FieldTable.h"

#include <QWidget>
#include <cstdint>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QStatusBar;

namespace ringscout {
class IPhoneNumber;
} // namespace ringscout

namespace tolva::customer {

class CustMemoPane;
class CustRecordPane;
class CustSearchPane;
class CustWaitMode;

// The customer main window: the full window of the main menu (search pane, record pane, memo
// pane) and the one-customer windows that the search workbench, the duplicate list and the
// incoming-call pop-up open. The role is read when the window is made: globals().custSubWinFlg
// and selCustNo, and the pop-up role handed over with setNextPopupRole().
//
// The window holds what the panes share: the shown customer, the role, the result-list statement
// and the hand-over flags. Each pane runs its own modes; the window moves the others when one
// changes mode and returns them all to view mode (Cust_ViewMode). See docs/customer.md.
class F01_CUST_MAIN : public QWidget
{
    Q_OBJECT
public:
    explicit F01_CUST_MAIN(QWidget *parent = nullptr);
    ~F01_CUST_MAIN() override;

    // The pop-up role of the next window made (1 "show" with globals().selCustNo, 2 "new" with
    // the caller's number); the next constructor takes it and clears it.
    static void setNextPopupRole(int ctiFlg, const QString &newNo = {});

    // Search hand-off: the statement of the result list and the dialog's answer.
    BoundSql m_STR_SR_SQL;
    int m_Int_OK_Flg = 0;
    // Pop-up role: 0 none, 1 show a customer, 2 add one with m_Str_CTI_NewNo.
    int m_Int_CTI_Flg = 0;
    QString m_Str_CTI_NewNo;

    // 0 view, 1 add, 2 edit.
    int custMode() const;
    int memoMode() const;
    QString curCustNo() const { return CurCustNo; }
    QString curMemoKnrNo() const;
    bool isOneCustomer() const { return m_subWinFlg != 0 || m_Int_CTI_Flg != 0; }

    // Runs the result-list statement, fills the list and loads the selected customer.
    void SR_List_View(const BoundSql &sql);

    // Caller-ID wait mode (full window only, customer/CustWaitMode.h). The component is loaded
    // from this path when the window is made; empty means the library beside the program.
    static void setRingScoutPath(const QString &path);
    bool isWaiting() const;
    void ringa_OnPhoneDetect(::ringscout::IPhoneNumber *PhoneNumber);
    void ringa_OnCommError(std::int32_t CommErrCode);
    void ringa_OnError(const QString &Msg);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTop();
    void connectPanes();
    void Form_Load();
    void narrowForOneCustomer();

    void All_Clear();
    void CUST_init();
    void Cust_ViewLook();
    void Cust_ViewMode();
    void showCustomer(const QString &custNo);
    void listAgainWithoutVanished();
    void recordModeChanged(FormMode mode);
    void memoModeChanged(FormMode mode);
    void customerSaved(qint64 custNo, bool added);
    void customerDeleted();
    void Cmd_SR_Click();
    void Cmd_SRCLS_Click();

    QString CurCustNo; // the shown customer; "0" after an empty search
    int m_subWinFlg = 0; // globals().custSubWinFlg when the window was made
    bool m_listingAgain = false; // the list is read again after a vanished customer

    QFrame *Pict_TOP = nullptr;
    QPushButton *cmd_CTI = nullptr;
    QPushButton *Cmd_Close = nullptr;
    QPushButton *Cmd_HELP = nullptr;
    QLabel *Image1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    CustSearchPane *m_search = nullptr;
    CustRecordPane *m_record = nullptr;
    CustMemoPane *m_memo = nullptr;
    CustWaitMode *m_wait = nullptr;
};

} // namespace tolva::customer
