#pragma once
#include "mail/MailSendRun.h"
#include "mail/MailSetInfo.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace tolva {
class WindowChrome;
}

namespace tolva::mail {

// Bulk e-mail window: the ticked rows of the search workbench as recipients, the settings and
// the mail text in use, the preview per recipient, the two dialogs and the send run.
class F60_HC_Mail : public QDialog, private MailSendRunView
{
    Q_OBJECT
public:
    explicit F60_HC_Mail(QWidget *parent = nullptr);

    QString m_str_LWID;
    MailSetInfo mailSetInfo() const { return m_info; }
    bool isRunning() const { return m_running; }

    void Get_Mail_Set();
    void Get_Mail_Data();
    void Set_Mail_CustList();
    void Lsv_MailList_ItemClick();
    void cmd_up_Click();
    void cmd_down_Click();
    void Cmd_Mail_Set_Click();
    void Cmd_Mail_Edit_Click();
    void cmd_MAIL_Send_Click();
    void cmd_MAIL_cancel_Click();

    // The mail transport the run uses (tests shorten its time-out).
    void setTransportOptions(const MailTransportOptions &o) { m_transport = MailTransport(o); }

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    void ALL_init();
    void lockForRun(bool locked);
    void reloadAfterDialog();

    // MailSendRunView
    void showInfo(const QString &text) override;
    void showProgress(int value) override;
    void showRowResult(int row, const QString &text, bool sent) override;
    void processEvents() override;
    bool cancelRequested() const override { return m_MailCancelFlg == 1; }
    void keepPainted() override;

    WindowChrome *m_chrome = nullptr;
    MailSetInfo m_info;
    QString TplMailTitle;
    QString TplMailHonbun;
    QString SelMailCustNo;
    QList<QStringList> m_rows;
    int m_MailCancelFlg = 0;
    bool m_running = false;
    bool m_closeAfterRun = false;
    bool m_paintOnly = false; // inside keepPainted()
    bool m_closeDeferred = false; // a close came then: it is asked for at the next pause
    // Kept with the window: the goodbyes of a run's last mails go on after the run's end box.
    MailTransport m_transport;

    QLabel *lbl_MailCnt = nullptr;
    QPushButton *cmd_up = nullptr;
    QPushButton *cmd_down = nullptr;
    QTreeWidget *Lsv_MailList = nullptr;
    QLineEdit *Txt_MailTitle = nullptr;
    QPlainTextEdit *Txt_Mail = nullptr;
    QLabel *lbl_no_title = nullptr;
    QLabel *lbl_Mail_Honbun_No = nullptr;
    QLabel *Lbl_Mail_Edit_Info = nullptr;
    QPushButton *Cmd_Mail_Edit = nullptr;
    QLabel *Lbl_Mail_Set_Info = nullptr;
    QLabel *Lbl_Mail_SV_View = nullptr;
    QLabel *Lbl_Mail_Addr_View = nullptr;
    QLabel *Lbl_Mail_Name_View = nullptr;
    QLabel *Lbl_Mail_Ninsho_View = nullptr;
    QLabel *Lbl_Mail_Ninsho_Type_View = nullptr;
    QLabel *Lbl_Mail_Port_View = nullptr;
    QLabel *lbl_mailinfo = nullptr;
    QPushButton *Cmd_Mail_Set = nullptr;
    QCheckBox *Chk_LW = nullptr;
    QPushButton *cmd_lw_help = nullptr;
    QProgressBar *PB1 = nullptr;
    QLineEdit *txt_mail_info = nullptr;
    QPushButton *cmd_MAIL_Send = nullptr;
    QPushButton *cmd_MAIL_cancel = nullptr;
};

} // namespace tolva::mail
