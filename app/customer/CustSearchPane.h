#pragma once
#include "common/BoundSql.h"

#include <QFrame>

#include <optional>

class QLabel;
class QPushButton;
class QTreeView;

namespace tolva::customer {

class ResultListModel;

// The search pane of the customer window (Pic_SR): the condition button and its summary, the
// result list with its count and ▲▼. It tells the window what the user picked; the window runs
// the statement (F01_CUST_MAIN::SR_List_View) and keeps it.
class CustSearchPane : public QFrame
{
    Q_OBJECT
public:
    explicit CustSearchPane(QWidget *parent);

    // Empties the summary and the list and sets the list's columns.
    void clear();
    void setFreeItemLabel(const QString &label);
    // The customer-number summary label, as a search for that number would fill it.
    void setNumberSummary(const QString &custNo);
    // The condition dialog: its statement after OK (the summary then shows the conditions),
    // nothing after cancel.
    std::optional<BoundSql> askConditions();
    // Runs the statement into the list; the number of rows, or -1 when reading failed. No row
    // shows the "0件" box.
    int fill(const BoundSql &sql);
    int rowCount() const;
    // Selects the row of the customer (the first row when not listed) and picks it.
    void select(const QString &custNo);
    // The focus into the list when it is enabled and shown.
    bool focusList();
    // Cmd_SR and Cmd_SRCLS, disabled while a customer is added.
    void setSearchEnabled(bool enabled);

signals:
    void picked(const QString &custNo); // the user (or select) chose a row
    void searchClicked();
    void clearClicked();
    void editWanted(); // a double-click on a row

private:
    void pickCurrent();

    QList<QLabel *> m_summary; // the twenty summary labels
    QLabel *Lbl_SRFree = nullptr;
    QTreeView *Lsv_SRList = nullptr;
    ResultListModel *m_model = nullptr;
    QLabel *lbl_SrCnt = nullptr;
    QPushButton *Cmd_SR = nullptr;
    QPushButton *Cmd_SRCLS = nullptr;
};

} // namespace tolva::customer
