#pragma once
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tolva {

class FieldTable;

// Notice entry: writes one notice for all or for chosen staff. exec() returns Accepted after a
// save (the board then reloads), Rejected after cancel or the close box.
class F41_Note_IN : public QDialog
{
    Q_OBJECT
public:
    explicit F41_Note_IN(QWidget *parent = nullptr);

    void Cmd_set_Click();

private:
    void audienceChanged();
    void kindChanged();
    void itemCheck(QTreeWidgetItem *item);
    QList<qint64> tickedStaff() const;

    FieldTable *m_fields = nullptr;
    QRadioButton *Opt_kubun_0 = nullptr;
    QRadioButton *Opt_kubun_1 = nullptr;
    QList<QRadioButton *> Opt_type;
    QTreeWidget *Lsv_EmpList = nullptr;
    QLabel *lbl_sel_info = nullptr;
    QLabel *lbl_sel_info2 = nullptr;
    QDateEdit *DTP_MEMO_date = nullptr;
    QComboBox *Cbo_Chag = nullptr;
    QLineEdit *Txt_Title = nullptr;
    QPlainTextEdit *Txt_Memo = nullptr;
    QLabel *Lbl_Post = nullptr;
    QLabel *Lbl_Type = nullptr;
};

} // namespace tolva
