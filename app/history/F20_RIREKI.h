/*
 * Declares the history window: three option buttons choose the mail, DM or FAX run list, each run
 * list has its own recipient grid, and a further grid with a fetch button shows click-tracking
 * results. The public methods are the load and click handlers of these controls and the fills of
 * the click-tracking and mail grids.
 */
#pragma once
#include "history/HistoryData.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace tolva {
class WindowChrome;
}

namespace tolva::history {

// History window: mail, label and FAX runs with their recipients, and the click-tracking
// results of a mail run. Modeless; Esc closes it.
class F20_RIREKI : public QWidget
{
    Q_OBJECT
public:
    explicit F20_RIREKI(QWidget *parent = nullptr);
    ~F20_RIREKI() override;

    int mode() const; // 0 mail, 1 DM, 2 FAX: the first option that is on
    void Opt_Sel_Click(int index);
    void Mail_Send_List_Load();
    void DM_Send_List_Load();
    void FAX_Send_List_Load();
    void Lsv_MailList_ItemClick();
    void Lsv_DMList_ItemClick();
    void Lsv_FAXList_ItemClick();
    void cmd_up_Click();
    void cmd_down_Click();
    void cmd_det_Click();
    void Cmd_LW_Get_Click();
    void VSFlexGrid_LW_LOADLWDATA(const QString &id);
    void VSFlexGrid_Mail_LOADLWDATA(long runNo);

private:
    void buildUi();
    QTreeWidget *currentList() const;
    void itemClickOf(int m);
    void fillList(QTreeWidget *list, const QList<QStringList> &rows);
    void loadRuns(RunKind kind, const QString &proc);

    WindowChrome *m_chrome = nullptr;
    QWidget *Pic_SR = nullptr;
    // One button per mode index 0 to 2; the empty braces start all three pointers as null.
    QPushButton *Opt_Sel[3] = {};
    QLabel *Lbl_MailList = nullptr;
    QLabel *lbl_Cnt = nullptr;
    QLabel *Lbl_MailCustList = nullptr;
    QLabel *lbl_SendCnt = nullptr;
    QTreeWidget *Lsv_MailList = nullptr;
    QTreeWidget *Lsv_DMList = nullptr;
    QTreeWidget *Lsv_FAXList = nullptr;
    // Recipient grids of the three modes, in the same order as the three run lists.
    QTableWidget *VSFlexGrid_Mail = nullptr;
    QTableWidget *VSFlexGrid_DM = nullptr;
    QTableWidget *VSFlexGrid_FAX = nullptr;
    QTableWidget *VSFlexGrid_LW = nullptr;
    QLabel *lbl_LW_Title = nullptr;
    QPushButton *Cmd_LW_Get = nullptr;
    QPushButton *cmd_lw_help = nullptr;
};

} // namespace tolva::history
