#pragma once
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace tolva {

class FieldTable;
class FormModeController;
class WindowChrome;

// The staff master: the staff list on the left, one staff record (also a login account) on the
// right in view, new or edit mode, and the staff list print. Modeless; opened by the main menu.
class F03_EmpMst : public QWidget
{
    Q_OBJECT
public:
    explicit F03_EmpMst(QWidget *parent = nullptr);

    int editMode() const { return m_Int_EditMode; }
    QString shownId() const { return m_Str_ChagCD; }

private:
    void buildList(QWidget *panel);
    void buildRecord(QWidget *panel);
    void InitEmpForm();
    void ListViewLoad();
    void showRow();
    void emptyListState(bool empty);
    void Cmd_New_Click();
    void Cmd_Upd_Click();
    void Cmd_Add_Click();
    void Cmd_Del_Click();
    void goneElsewhere(const QString &action); // the shown record was deleted by another PC
    void Cmd_EmpPrt_Click();
    void move(int step);
    void setDate(const QString &group, QDateEdit *picker, const QString &value);
    void leaveDateForAdmin();

    WindowChrome *m_chrome = nullptr;
    FieldTable *m_fields = nullptr;
    FormModeController *m_mode = nullptr;
    QWidget *Pic1 = nullptr;
    QCheckBox *Chk_ExiStVew = nullptr;
    QLabel *lbl_SrCnt = nullptr;
    QTreeWidget *Lsv_EmpList = nullptr;
    QLabel *Lbl_New = nullptr;
    QLabel *lbl_old = nullptr;
    QDateEdit *DTP_BirthDay = nullptr;
    QDateEdit *DTP_INDate = nullptr;
    QDateEdit *DTP_OUTDate = nullptr;
    QComboBox *cbo_todo = nullptr;
    QComboBox *cbo_Shiku = nullptr;
    QComboBox *Cbo_EmpType = nullptr;
    QCheckBox *Chk_PassChange = nullptr;
    QList<QPointer<QWidget>> m_disabledByEmptyList;
    int m_Int_EditMode = 0;
    QString m_Str_ChagCD = QStringLiteral("0");
    bool m_loaded = false;
};

} // namespace tolva
