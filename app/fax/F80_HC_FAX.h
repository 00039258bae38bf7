#pragma once
#include "fax/FaxPrintData.h"
#include "report/PrintFlow.h"

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;
class QRadioButton;

namespace tolva::report {
class OutputWindowFrame;
}

namespace tolva {

// The FAX cover window "FAX送付状印刷": one cover per ticked customer of the search workbench,
// paper types A to D, a live preview of the clicked recipient, the print run and its record,
// and the cover-text editor.
class F80_HC_FAX : public QDialog
{
    Q_OBJECT
public:
    explicit F80_HC_FAX(QWidget *parent = nullptr);

    void cmd_pre_view_Click();
    void cmd_FAX_PRT_Click();
    void Cmd_FAX_Edit_Click();

    // The template in use: its number and its texts as stored.
    qint64 m_Lng_FAX_R_No = 0;
    fax::FaxTexts m_texts;
    QList<fax::FaxRecipient> recipients() const;
    int paperType() const;

    void done(int result) override;

private:
    void buildUi();
    void ALL_init();
    void Get_FAX_Set();
    void Get_FAX_Data();
    void Get_FAXList();
    bool Prt_DataSet_One();
    void Report_view_TypeA();

    report::PrintFlow m_flow;
    report::OutputWindowFrame *m_frame = nullptr;
    std::array<QRadioButton *, 4> Opt_PRT {};
    QLabel *lbl_no_title = nullptr;
    QLabel *lbl_FAX_Honbun_No = nullptr;
    QLabel *Lbl_FAX_Edit_Info = nullptr;
    QPushButton *cmd_FAX_PRT = nullptr;
};

} // namespace tolva
