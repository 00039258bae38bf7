#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tolva::customer {

// The output history of one customer: the mails sent to it, or the label or FAX cover runs it
// was part of. Reads globals().selCustNo and globals().rirekiKind (0 mail, 1 labels, any other
// FAX) when it is made; it only reads.
class F01_Rireki_List : public QDialog
{
    Q_OBJECT
public:
    explicit F01_Rireki_List(QWidget *parent = nullptr);

    QLabel *Lbl_DMList = nullptr;
    QLabel *lbl_DMCnt = nullptr;
    QTreeWidget *Lsv_DMList = nullptr;
    QPushButton *cmd_Close = nullptr;

    void Load_Rireki();

private:
    int m_kind = 2;
    long m_custNo = 0;
};

} // namespace tolva::customer
