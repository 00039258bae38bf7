#pragma once
#include "fax/FaxPrintData.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace tolva::report {
class ReportViewer;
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

    qint64 m_Lng_FAX_R_No = 0;
    fax::FaxTexts m_texts; // the template in use, as stored

    QList<fax::FaxRecipient> recipients() const;
    int paperType() const;

    void cmd_pre_view_Click();
    void cmd_FAX_PRT_Click();
    void Cmd_FAX_Edit_Click();

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void ALL_init();
    void Get_FAX_Set();
    void Get_FAX_Data();
    void Get_FAXList();
    bool Prt_DataSet_One();
    void Report_view_TypeA();

    QLabel *Image1 = nullptr;
    QPushButton *Cmd_HELP = nullptr;
    QPushButton *Cmd_Close = nullptr;
    QLabel *lbl_FAXCnt = nullptr;
    QTreeWidget *Lsv_FAXList = nullptr;
    QLabel *Lbl_FAX_Title = nullptr;
    QLineEdit *Txt_Title = nullptr;
    QLabel *Lbl_FAX_Type = nullptr;
    std::array<QRadioButton *, 4> Opt_PRT {};
    QLabel *lbl_no_title = nullptr;
    QLabel *lbl_FAX_Honbun_No = nullptr;
    QLabel *Lbl_FAX_Edit_Info = nullptr;
    QPushButton *Cmd_FAX_Edit = nullptr;
    QPushButton *cmd_FAX_PRT = nullptr;
    QPushButton *cmd_pre_view = nullptr;
    report::ReportViewer *ARViewer21 = nullptr;
    bool m_unloaded = false;
};

} // namespace tolva
