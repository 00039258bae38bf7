#pragma once
#include "common/BoundSql.h"
#include "customer/SearchConditions.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tolva {
class FieldTable;
}

namespace tolva::customer {

// The search-condition dialog in its two variants: F01_CUST_SR for the customer main window
// (conditions 0 to 12) and F13_CUST_SR2 for the search workbench (0 to 15, with the mail, FAX and
// DM filters). The opener makes one anew for every opening:
//
//   F01_CUST_SR dlg(SearchTarget::Workbench, this);
//   dlg.m_SR = summaryOfMyLabels();          // presets of the last search
//   if (dlg.showModal() == QDialog::Accepted) // prepare() + exec()
//       apply(dlg.resultSql(), dlg.resultSummary()); // the hand-back, in one step
//
// A search computes the whole hand-back before the dialog closes, so the opener never sees half
// of one; a refused condition, a No to the count question or an error keeps the dialog open.
class F01_CUST_SR : public QDialog
{
    Q_OBJECT
public:
    explicit F01_CUST_SR(SearchTarget target, QWidget *parent = nullptr);

    SearchTarget target() const { return m_target; }
    QString windowName() const;

    // The presets (the opener's condition summary), set before prepare().
    SearchSummary m_SR;

    // The opening steps: caption, industries in use, all_init, presets, free-item caption.
    // A failing preset throws (the opener's error box); all_init reports its own failures.
    // False when the master read gave up waiting for another PC (its box, if any, shown): the
    // dialog does not open, so the wait is not repeated by the counts.
    bool prepare();
    // prepare(), then modal; Rejected when prepare() failed.
    int showModal();

    // The conditions as the controls hold them.
    SearchConditions conditions() const;

    // After a search (Accepted): the opener's SELECT and condition summary.
    const BoundSql &resultSql() const { return m_resultSql; }
    const SearchSummary &resultSummary() const { return m_resultSummary; }

    // Controls by their given names (arrays as name_i).
    std::array<QCheckBox *, kSearchConditionCount> Chk_SR {};
    QRadioButton *Opt_kubun[2] = {};
    QRadioButton *Opt_Class[2] = {};
    QRadioButton *Opt_Biko[2] = {};
    QRadioButton *Opt_Memo[2] = {};
    QLabel *Lbl_CustCnt = nullptr;
    QLabel *Lbl_NoCustCnt = nullptr;
    QLabel *Lbl_ClassCnt1 = nullptr;
    QLabel *Lbl_ClassCnt2 = nullptr;
    QLineEdit *Txt_SRno = nullptr;
    QLineEdit *Txt_SRtel = nullptr;
    QLineEdit *Txt_SRcomp = nullptr;
    QComboBox *cbo_SRTodo = nullptr;
    QComboBox *cbo_SRShiku = nullptr;
    QLineEdit *Txt_SRaddr = nullptr;
    QComboBox *cbo_SRGyoDai = nullptr;
    QComboBox *Cbo_SR_Birth_M_St = nullptr;
    QComboBox *Cbo_SR_Birth_D_St = nullptr;
    QComboBox *Cbo_SR_Birth_M_Ed = nullptr;
    QComboBox *Cbo_SR_Birth_D_Ed = nullptr;
    QLineEdit *Txt_SRBiko = nullptr;
    QLineEdit *Txt_SRMemo = nullptr;
    QDateEdit *DTP_SRCustA = nullptr;
    QDateEdit *DTP_SRCustB = nullptr;
    QDateEdit *DTP_SRMemoA = nullptr;
    QDateEdit *DTP_SRMemoB = nullptr;
    QLineEdit *Txt_SRFree = nullptr;
    QPushButton *Cmd_SR = nullptr;
    QPushButton *Cmd_Cancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void all_init();
    void applyPresets();
    void placeStartFocus();
    void Chk_SR_Click(int i, bool ticked, bool byUser);
    QList<QWidget *> rowControls(int i) const;
    void Cmd_SR_Click();
    int lastCondition() const;

    SearchTarget m_target;
    FieldTable *m_fields = nullptr;
    BoundSql m_resultSql;
    SearchSummary m_resultSummary;
};

} // namespace tolva::customer
