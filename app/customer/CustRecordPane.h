#pragma once
#include "common/CustomerLock.h"
#include "customer/CustRecordUi.h"
#include "customer/CustomerRecord.h"
#include "ui/FieldTable.h"

#include <QFrame>

namespace tolva {
class FormModeController;
}

namespace tolva::customer {

// The record pane of the customer window (Pic_Cust): the fields of one customer with their view,
// add and edit modes, the edit lock, the save, the delete, the duplicate check and the look-ups.
// It tells the window what happened (saved, deleted, cancelled); the window moves the other panes
// and loads the customer again.
class CustRecordPane : public QFrame
{
    Q_OBJECT
public:
    // Placed in window, whose close asks while a customer is added or edited. oneCustomer: the
    // one-customer role (no add button, no duplicate check, no duplicate count before a save).
    CustRecordPane(bool oneCustomer, QWidget *window);

    FormMode mode() const;
    void setFreeItemLabel(const QString &label);
    // The master combos filled, the reading capture and the birthday reset.
    void prepare();
    // View mode without a customer.
    void showEmpty();
    // Loads the customer into the fields; false, after the box, when it is gone.
    bool load(qint64 custNo);
    qint64 shownCustNo() const;
    // Add mode with empty fields and the defaults; tel1 goes into the first phone box.
    void startAdd(const QString &tel1 = {});
    // Edit mode once the edit lock is taken; as a double-click on the result list only while
    // the edit button is offered.
    void startEdit();
    void editIfOffered();
    // Leaving edit mode: the staff code's lock of the shown customer goes.
    void releaseEditLock();
    // The customer being edited (whose edit lock this pane took), nothing outside edit mode.
    std::optional<qint64> editedCustNo() const;
    // While a memo is added or edited.
    void hideRecordButtons();
    // Ends a reading capture of the name box before the window closes.
    void endNameEntry();
    // The customer is no longer edited here (its lock released as the window closes), so
    // another window of the program may edit it.
    void endEditClaim();
    // The window of this program whose record pane edits the customer, under the staff code's
    // lock; nullptr when none does.
    static QWidget *editingWindow(qint64 custNo);

signals:
    void modeChanged(tolva::FormMode mode);
    void cancelled();
    void saved(qint64 custNo, bool added);
    void deleted();
    void duplicatesShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectButtons();
    void setUpModes();
    void applyLook(FormMode mode);
    void clearFields();
    void fillRecord(const CustomerRow &row);
    void Opt_class_Click();
    bool takeEditLock();
    bool takeEditLockOf(qint64 n);
    bool refusedWhileEditedElsewhere(qint64 n, const QString &action);
    bool lockQuestion(bool forDelete, const CustLock &lock);
    void showLockHolder(const CustLock &lock);
    void customerGone();
    CustomerEntry entryFromPane() const;
    void cmd_cust_Set_Click();
    void cmd_cust_Del_Click();
    void Cmd_CustCheck_Click();
    bool showDuplicates(const QString &procedure);
    void Cmd_MAP_Click();
    void Cmd_Root_Click();
    void cmd_MAIL_Click();
    void openHistory(int kind);

    CustRecordUi ui;
    FormModeController *m_mode = nullptr;
    bool m_oneCustomer = false;
    KeptValues m_kept; // KeepIdo … KeepLockDate
    CustomerRow m_loaded; // the row as the record load read it; a save compares the stored one
};

} // namespace tolva::customer
