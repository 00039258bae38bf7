#pragma once
#include "common/BoundSql.h"
#include "common/SelCustList.h"
#include "search/HitSelection.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeView;
class QTreeWidget;

namespace tolva::search {

class HitListModel;

// The search workbench: the condition summary of the last search, the check-box hit list
// (SelCustList for the mail, label and FAX windows it opens), the histories of the highlighted
// customer, and the actions on the ticked customers.
class F13_CUST_SR_INFO : public QWidget, public SelCustList
{
    Q_OBJECT
public:
    explicit F13_CUST_SR_INFO(QWidget *parent = nullptr);
    ~F13_CUST_SR_INFO() override;

    // SelCustList: the ticked rows in display order.
    QList<QStringList> rows() const override;

    BoundSql m_STR_SR_SQL;
    int m_Int_OK_Flg = 0;
    QString m_Str_CurCustNo;
    QString m_Str_DesktopPath;

    void SR_List_View(const BoundSql &sql);
    HitListModel *model() const { return m_model; }
    int currentRow() const;
    void selectRow(int row); // highlight, scroll and ItemClick

    // Controls by their given names.
    QTreeView *Lsv_SRList = nullptr;
    QLabel *lbl_SrCnt = nullptr;
    QLabel *Lbl_SRFree = nullptr;
    QLabel *Lbl_MailSR = nullptr;
    QLabel *Lbl_FAXSR = nullptr;
    QLabel *Lbl_DMSR = nullptr;
    QPushButton *Cmd_SR = nullptr;
    QPushButton *Cmd_SRCLS = nullptr;
    QPushButton *cmd_det = nullptr;
    QPushButton *cmd_up = nullptr;
    QPushButton *cmd_down = nullptr;
    QPushButton *cmd_ALL_CHK = nullptr;
    QPushButton *cmd_MAILCHK = nullptr;
    QPushButton *cmd_DM_CHK = nullptr;
    QPushButton *cmd_FAX_CHK = nullptr;
    QPushButton *cmd_NO_CHK = nullptr;
    QPushButton *cmd_CSV = nullptr;
    QPushButton *cmd_PRINT = nullptr;
    QPushButton *cmd_MAIL = nullptr;
    QPushButton *cmd_DM = nullptr;
    QPushButton *cmd_FAX = nullptr;
    QPushButton *cmd_del = nullptr;
    QTreeWidget *Lsv_MailRList = nullptr;
    QTreeWidget *Lsv_DMRList = nullptr;
    QTreeWidget *Lsv_FAXRList = nullptr;
    QLabel *lbl_MailRCnt = nullptr;
    QLabel *lbl_DMRCnt = nullptr;
    QLabel *lbl_FAXRCnt = nullptr;
    QPushButton *Cmd_Mail_det = nullptr;
    QPushButton *Cmd_DM_det = nullptr;
    QPushButton *Cmd_FAX_det = nullptr;
    QPushButton *Cmd_Close = nullptr;
    QPushButton *Cmd_HELP = nullptr;

private:
    void buildUi();
    void SR_init();
    void Cmd_SR_Click();
    void Lsv_SRList_ItemClick();
    void clearHistories();
    void loadHistory(int kind, qint64 custNo);
    void tickAll(bool ticked);
    void tickByRule(HandOff kind);
    void launch(HandOff kind);
    void cmd_det_Click();
    void openHistory(int kind);
    void cmd_del_Click();
    bool refusedWhileEditedHere(const QList<qint64> &numbers);
    void cmd_CSV_Click();
    void Cmd_Print_Click();
    void setActionsVisible(bool visible);
    QList<qint64> tickedNumbers() const;

    HitListModel *m_model = nullptr;
};

} // namespace tolva::search
