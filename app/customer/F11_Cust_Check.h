#pragma once
#include "common/BoundSql.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tolva::customer {

// The duplicate list: the customers of the duplicate check's list statement. A double-click
// or Enter on a row opens that customer in a modal one-customer window; the list is read
// again when that window changed data.
class F11_Cust_Check : public QDialog
{
    Q_OBJECT
public:
    // An empty statement lists nothing and reads no database.
    explicit F11_Cust_Check(BoundSql checkSql, QWidget *parent = nullptr);

    const BoundSql m_Check_SQL;

    QLabel *Lbl_Note_ren = nullptr;
    QLabel *lbl_sel_info2 = nullptr;
    QPushButton *Cmd_Close = nullptr;
    QTreeWidget *Lsv_CustList = nullptr;

    void Load_Rireki();
    void openSelected();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace tolva::customer
