#pragma once
#include "mail/MailTexts.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace tolva {
class FieldTable;
class FormModeController;
} // namespace tolva

namespace tolva::mail {

// Mail text editor: the live mail texts, add, edit, copy and soft delete, markers inserted at
// the caret, and the choice of the text in use. exec() == Accepted after OK stored the choice.
class F61_HC_MailEDIT : public QDialog
{
    Q_OBJECT
public:
    // currentNumber: the caption of the opener's lbl_Mail_Honbun_No (empty: none).
    explicit F61_HC_MailEDIT(const QString &currentNumber, QWidget *parent = nullptr);
    ~F61_HC_MailEDIT() override;

    void Get_MailEditList();
    void Mode_init();
    void Cmd_Mail_ADD_Click();
    void Cmd_Mail_UPD_Click();
    void Cmd_Mail_Copy_Click();
    void Cmd_Mail_DEL_Click();
    void Cmd_MData_Set_Click();
    void cmd_OK_Click();
    void Ins_MailCol(int n);
    void rowClick();

    long selMailNo() const { return m_selMailNo; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildUi();
    void buildModes();
    long selectedNumber() const;

    FieldTable *m_fields = nullptr;
    FormModeController *m_mode = nullptr;
    QTreeWidget *Lsv_MailList = nullptr;
    QLineEdit *Txt_MailTitle = nullptr;
    QPlainTextEdit *Txt_Mail = nullptr;
    QLabel *lbl_MailCnt = nullptr;
    QList<MailText> m_texts; // as listed: a save checks that its text is still so
    long m_selMailNo = 0;
    int m_insTarget = 0; // 0 none yet, 1 subject, 2 body
};

} // namespace tolva::mail
