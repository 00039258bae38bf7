#pragma once
#include "fax/FaxTemplates.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace tolva {

class FieldTable;
class FormModeController;

// The FAX cover-text editor "FAX送付文編集": the live templates with add, edit, copy and soft
// delete (the sample No. 1 is protected), the seven markers, and OK, which records the chosen
// template in M_FAXSet. OK and Cancel accept the dialog (the opener then reads its template
// again); the close box rejects it.
class F80_HC_FAXEDIT : public QDialog
{
    Q_OBJECT
public:
    explicit F80_HC_FAXEDIT(QWidget *parent = nullptr);

    void Ins_FAXCol(int n);
    int focusFlag() const { return m_Int_Focus_Flg; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void Mode_init();
    void Get_FAXEditList();
    void showSelected();
    void startMode(bool add);
    void Cmd_MData_Set_Click();
    void Cmd_FAX_Copy_Click();
    void Cmd_FAX_DEL_Click();
    void cmd_OK_Click();
    void setTextLook(bool editable);
    QString selectedNo() const;

    QList<fax::FaxTemplate> m_templates; // as listed: a save checks that its template is still so
    qint64 m_Lng_Sel_No = 0;
    int m_Int_Focus_Flg = 0;

    FieldTable *m_fields = nullptr;
    FormModeController *m_mode = nullptr;
    QTreeWidget *Lsv_FAXList = nullptr;
    QLabel *lbl_FAXCnt = nullptr;
    QLineEdit *Txt_FAXTitle = nullptr;
    QPlainTextEdit *Txt_FAX1 = nullptr;
    QPlainTextEdit *Txt_FAX2 = nullptr;
    QLabel *Lbl_Back1 = nullptr;
    QLabel *lbl_Back2 = nullptr;
    QLabel *lbl_Mode_Info = nullptr;
    QPushButton *Cmd_FAX_ADD = nullptr;
    QPushButton *Cmd_FAX_UPD = nullptr;
    QPushButton *Cmd_FAX_Copy = nullptr;
    QPushButton *Cmd_FAX_DEL = nullptr;
    QPushButton *Cmd_MData_Set = nullptr;
    QPushButton *Cmd_MData_Cancel = nullptr;
    QPushButton *cmd_OK = nullptr;
    QPushButton *cmd_cancel = nullptr;
    QPushButton *cmd_up = nullptr;
    QPushButton *cmd_down = nullptr;
    QPushButton *Cmd_HELP = nullptr;
    std::array<QLineEdit *, 7> Txt_Ins {};
    std::array<QPushButton *, 7> Cmd_Ins {};
};

} // namespace tolva
