#pragma once
#include "mail/MailSetInfo.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tolva {
class FieldTable;
}

namespace tolva::mail {

// Mail sending settings: checks the entries and saves the one row of M_MailSet. Ends with
// exec() == Accepted after a save; cancel, Esc and the close box save nothing.
class F61_HC_MailSET : public QDialog
{
    Q_OBJECT
public:
    explicit F61_HC_MailSET(QWidget *parent = nullptr);
    ~F61_HC_MailSET() override;

    // Fills the window from the opener's copy of the settings (the opener's
    // Cmd_Mail_Set_Click), in the order that keeps the enabling rule right.
    void fill(const MailSetInfo &info);
    int m_Int_NoData_Flg = 0;

    // The entries as they stand.
    MailSetForm form() const;

    void cmd_OK_Click();

private:
    void buildUi();
    void applyEnabling();

    FieldTable *m_fields = nullptr;
    QFrame *Frm_Pop = nullptr;
    QFrame *Frm_SMTP = nullptr;
    QCheckBox *Chk_Smtp = nullptr;
    QLabel *lbl_PassNotice = nullptr;
};

} // namespace tolva::mail
