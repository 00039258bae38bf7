#pragma once
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace tolva::search {

// The memo word search: one row per matching memo, the highlighted memo shown in full below,
// and the row's customer opened in the one-customer window.
class F12_MEMO_SR : public QWidget
{
    Q_OBJECT
public:
    explicit F12_MEMO_SR(QWidget *parent = nullptr);

    QString m_Str_LastCustNo;

    QLineEdit *Txt_SRMemo = nullptr;
    QRadioButton *Opt_Memo[2] = {};
    QPushButton *Cmd_SR = nullptr;
    QPushButton *Cmd_SRCLS = nullptr;
    QLabel *lbl_SrCnt = nullptr;
    QPushButton *cmd_det = nullptr;
    QPushButton *cmd_up = nullptr;
    QPushButton *cmd_down = nullptr;
    QTreeWidget *Lsv_MEMO_List = nullptr;
    QPlainTextEdit *Txt_Memo = nullptr;
    QLabel *lbl_CompName = nullptr;
    QLabel *lbl_MemoDate = nullptr;
    QPushButton *Cmd_Close = nullptr;

    void Cmd_SR_Click();

private:
    void showSelected();
    void step(int delta);
    void cmd_det_Click();
    void Cmd_SRCLS_Click();
};

} // namespace tolva::search
