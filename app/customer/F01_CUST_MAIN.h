#pragma once
#include "common/BoundSql.h"
#include "customer/CustomerRecord.h"

#include <QWidget>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimeEdit;
class QTreeView;
class QTreeWidget;

namespace ringscout {
class IPhoneNumber;
} // namespace ringscout

namespace tolva::customer {

class ResultListModel;

// The customer main window: the full window of the main menu (search pane, record pane, memo
// pane) and the one-customer windows that the search workbench, the duplicate list and the
// incoming-call pop-up open. The role is read when the window is made: globals().custSubWinFlg
// and selCustNo, and the pop-up role handed over with setNextPopupRole().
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

    int custMode() const { return CustMode; }
    int memoMode() const { return MemoMode; }
    QString curCustNo() const { return CurCustNo; }
    QString curMemoKnrNo() const { return CurMemoKnrNo; }
    bool isOneCustomer() const { return m_subWinFlg != 0 || m_Int_CTI_Flg != 0; }

    // Runs the result-list statement, fills the list and loads the selected customer.
    void SR_List_View(const BoundSql &sql);

    // Caller-ID wait mode (full window only). The component is loaded from this path when the
    // window is made; empty means the library beside the program.
    static void setRingScoutPath(const QString &path);
    bool isWaiting() const;
    // The component's events; the number object is read during the call only.
    void ringa_OnPhoneDetect(ringscout::IPhoneNumber *PhoneNumber);
    void ringa_OnCommError(std::int32_t CommErrCode);
    void ringa_OnError(const QString &Msg);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Building.
    void buildUi();
    void buildTop();
    void buildSearchPane();
    void buildRecordPane();
    void buildMemoPane();
    void attachFields();

    void Form_Load();
    bool Form_QueryUnload();

    // Panes and looks.
    void SR_init();
    void CUST_init();
    void All_Clear();
    void Cust_ViewLook();
    void Cust_EditLook();
    void Cust_ViewMode();
    void setRecordLook(bool editable);

    // Record pane.
    void Lsv_SRList_ItemClick();
    void fillRecord(const CustomerRow &row);
    void Memo_Load(const QString &custNo);
    void Lsv_MEMO_List_ItemClick();
    void Opt_class_Click();
    void Opt_Birth_Click();

    // Buttons of the record pane.
    void cmd_cust_add_Click();
    void cmd_cust_upd_Click();
    void cmd_cust_cancel_Click();
    void cmd_cust_Set_Click();
    void cmd_cust_Del_Click();
    void Cmd_CustCheck_Click();
    bool lockQuestion(bool forDelete, const QString &lockDate, const QString &holderBanner);
    void customerGone();
    CustomerEntry entryFromPane() const;
    qint64 shownCustNo() const;

    // Search pane (condition dialog and navigation).
    void Cmd_SR_Click();
    void Cmd_SRCLS_Click();
    void cmd_up_Click();
    void cmd_down_Click();

    // Memo pane.
    void cmd_MEMO_add_Click();
    void cmd_MEMO_upd_Click();
    void enterMemoMode(int mode);
    void cmd_MEMO_cancel_Click();
    void cmd_MEMO_set_Click();
    void cmd_MEMO_Del_Click();

    // Look-ups and history.
    void Cmd_PostAddr_Click();
    void Cmd_MAP_Click();
    void Cmd_Root_Click();
    void cmd_websr_Click();
    void Cmd_Web_Click();
    void cmd_MAIL_Click();
    void Cmd_HELP_Click();
    void openHistory(int kind);

    // Member state.
    int CustMode = 0; // 0 view, 1 add, 2 edit
    int MemoMode = 0;
    QString CurCustNo;
    QString CurMemoKnrNo;
    ResultListModel *m_srModel = nullptr; // the rows of Lsv_SRList
    KeptValues m_kept; // KeepIdo … KeepLockDate
    CustomerRow m_loaded; // the row as the record load read it; a save compares the stored one
    int m_subWinFlg = 0; // globals().custSubWinFlg when the window was made

    // Caller-ID: the component object with its sink (a child of the window), and the handlers
    // of the top bar.
    class CtiLink;
    void ctiLoad();
    void ctiRelease();
    void cmd_CTI_Click();
    void cmd_CTI_STOP_Click();
    void chk_popup_Click();
    CtiLink *m_cti = nullptr;

public:
    // Controls, by their given names.
    QFrame *Pict_TOP = nullptr;
    QPushButton *cmd_CTI = nullptr;
    QPushButton *cmd_CTI_STOP = nullptr;
    QCheckBox *chk_popup = nullptr;
    QPushButton *Cmd_Close = nullptr;
    QPushButton *Cmd_HELP = nullptr;
    QLabel *Image1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    QFrame *Pic_SR = nullptr;
    QLabel *Lbl_SRTitleBar = nullptr;
    QPushButton *Cmd_SR = nullptr;
    QPushButton *Cmd_SRCLS = nullptr;
    QList<QLabel *> m_summary; // the twenty summary labels
    QLabel *Lbl_SRFree = nullptr;
    QTreeView *Lsv_SRList = nullptr;
    QLabel *lbl_SrCnt = nullptr;
    QPushButton *cmd_up = nullptr;
    QPushButton *cmd_down = nullptr;

    QFrame *Pic_Cust = nullptr;
    QLabel *lbl_CustNo = nullptr;
    QLabel *Lbl_Lock_Info = nullptr;
    QFrame *Pic_Type = nullptr;
    QFrame *Pic_Class = nullptr;
    QRadioButton *Opt_kubun[2] = {};
    QRadioButton *Opt_class[2] = {};
    QButtonGroup *grp_kubun = nullptr;
    QButtonGroup *grp_class = nullptr;
    QLabel *Lbl_kubun_t = nullptr;
    QLabel *Lbl_class_t = nullptr;
    QLabel *lbl_CompName_Kanji = nullptr;
    QLabel *lbl_CompName_Kana = nullptr;
    QLineEdit *txt_CompName_Kanji = nullptr;
    QLineEdit *txt_CompName_Kana = nullptr;
    QFrame *Pic_comp = nullptr;
    QLabel *lbl_Post = nullptr;
    QLabel *lbl_tanto = nullptr;
    QLabel *lbl_gyo = nullptr;
    QLineEdit *txt_Post = nullptr;
    QLineEdit *txt_Tanto = nullptr;
    QComboBox *cbo_gyoDai = nullptr;
    QFrame *Pic_Custmer = nullptr;
    QFrame *Pic_Sex = nullptr;
    QFrame *Pic_Birth = nullptr;
    QLabel *lbl_sex_t = nullptr;
    QLabel *lbl_birthday_t = nullptr;
    QRadioButton *Opt_sex[3] = {};
    QRadioButton *Opt_Birth[2] = {};
    QButtonGroup *grp_sex = nullptr;
    QButtonGroup *grp_birth = nullptr;
    QDateEdit *DTP_BirthDay = nullptr;
    QLabel *lbl_old = nullptr;
    QLabel *lbl_ZipCD = nullptr;
    QLineEdit *txt_ZipCD = nullptr;
    QPushButton *Cmd_PostAddr = nullptr;
    QLabel *lbl_Todo = nullptr;
    QComboBox *cbo_todo = nullptr;
    QComboBox *cbo_Shiku = nullptr;
    QLabel *lbl_OOAZA = nullptr;
    QLineEdit *txt_Addr2 = nullptr;
    QPushButton *Cmd_MAP = nullptr;
    QPushButton *Cmd_Root = nullptr;
    QLabel *lbl_Bill = nullptr;
    QLineEdit *txt_Addr3 = nullptr;
    QLabel *lbl_tel1 = nullptr;
    QLabel *lbl_tel2 = nullptr;
    QLineEdit *Txt_tel1 = nullptr;
    QLineEdit *Txt_tel2 = nullptr;
    QLabel *lbl_fax = nullptr;
    QLineEdit *txt_fax = nullptr;
    QLabel *lbl_email = nullptr;
    QLineEdit *txt_email = nullptr;
    QPushButton *cmd_MAIL = nullptr;
    QLabel *lbl_url = nullptr;
    QLineEdit *txt_url = nullptr;
    QPushButton *Cmd_Web = nullptr;
    QPushButton *cmd_websr = nullptr;
    QLabel *lbl_Free = nullptr;
    QLineEdit *Txt_Free = nullptr;
    QLabel *lbl_Free_Info_Sale2 = nullptr;
    QLabel *Lbl_fuyo = nullptr;
    QFrame *Pic_Fuyo = nullptr;
    QCheckBox *chk_NoMail = nullptr;
    QCheckBox *Chk_NoFAX = nullptr;
    QCheckBox *Chk_NoDM = nullptr;
    QLabel *Lbl_Alart = nullptr;
    QPlainTextEdit *txt_alart = nullptr;
    QLineEdit *Txt_Indate = nullptr;
    QPushButton *cmd_Mail_List = nullptr;
    QPushButton *Cmd_DM_List = nullptr;
    QPushButton *cmd_Fax_List = nullptr;
    QPushButton *cmd_cust_add = nullptr;
    QPushButton *cmd_cust_upd = nullptr;
    QPushButton *cmd_cust_Del = nullptr;
    QPushButton *cmd_cust_Set = nullptr;
    QPushButton *cmd_cust_cancel = nullptr;
    QPushButton *Cmd_CustCheck = nullptr;

    QFrame *Pic_MEMO = nullptr;
    QLabel *lbl_MEMO_Bar = nullptr;
    QLabel *lbl_MEMO_Cnt = nullptr;
    QTreeWidget *Lsv_MEMO_List = nullptr;
    QPushButton *cmd_up2 = nullptr;
    QPushButton *cmd_down2 = nullptr;
    QLabel *lbl_Memo_Info = nullptr;
    QFrame *Pic_MemoD = nullptr;
    QLabel *lbl_MEMO_date = nullptr;
    QDateEdit *DTP_MEMO_date = nullptr;
    QTimeEdit *DTP_MEMO_time = nullptr;
    QLabel *lbl_MEMO_Memo_Bar = nullptr;
    QPlainTextEdit *txt_MEMO_Memo = nullptr;
    QPushButton *cmd_MEMO_add = nullptr;
    QPushButton *cmd_MEMO_upd = nullptr;
    QPushButton *cmd_MEMO_Del = nullptr;
    QPushButton *cmd_MEMO_set = nullptr;
    QPushButton *cmd_MEMO_cancel = nullptr;
};

} // namespace tolva::customer
