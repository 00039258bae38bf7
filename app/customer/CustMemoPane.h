#pragma once
#include "customer/CustomerRecord.h"
#include "ui/FieldTable.h"

#include <QFrame>

class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QTreeWidget;

namespace tolva {
class FormModeController;
}

namespace tolva::customer {

// The memo pane of the customer window (Pic_MEMO): the memos of the shown customer and the
// memo entry, with its own view, add and edit modes. A save, a delete or a cancel ends with
// viewModeWanted: the window returns both panes to view mode and loads the customer again.
class CustMemoPane : public QFrame
{
    Q_OBJECT
public:
    // Placed in window, whose close asks while a memo is added or edited.
    explicit CustMemoPane(QWidget *window);

    FormMode mode() const;
    // View mode: the memo text locked, the pickers disabled.
    void toViewMode();
    // No customer: an empty list, the pickers on now, none of the pane's buttons.
    void clear();
    // The live memos of the customer; the memo worked on last is selected again.
    void load(qint64 custNo);
    QString curMemoKnrNo() const { return CurMemoKnrNo; }
    void forgetMemo() { CurMemoKnrNo.clear(); }

signals:
    void modeChanged(tolva::FormMode mode);
    void viewModeWanted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyLook(FormMode mode);
    void setPickersToNow();
    void Lsv_MEMO_List_ItemClick();
    void enterMemoMode(FormMode mode);
    void cmd_MEMO_set_Click();
    void cmd_MEMO_Del_Click();

    FormModeController *m_mode = nullptr;
    qint64 m_custNo = 0; // whose memos are listed
    QList<MemoRow> m_memos; // as listed: a save checks that its memo is still so
    QString CurMemoKnrNo; // the memo to select again when the list is reloaded
    QTreeWidget *Lsv_MEMO_List = nullptr;
    QLabel *lbl_MEMO_Cnt = nullptr;
    QLabel *lbl_Memo_Info = nullptr;
    QFrame *Pic_MemoD = nullptr;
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
