#pragma once
#include "labels/LabelPrintData.h"
#include "labels/PrintPositions.h"
#include "report/PrintFlow.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tolva::report {
class OutputWindowFrame;
}

namespace tolva {

// The label window "DM宛名印刷": the ticked customers of the search workbench on A4 label
// sheets (10 or 12 labels) or postcards, with a live preview of the first page, the nine
// print positions (kept in DM_INFO), the print run and its record.
class F70_HC_DM : public QDialog
{
    Q_OBJECT
public:
    explicit F70_HC_DM(QWidget *parent = nullptr);

    // 1 only while the print run fills the work table with every recipient.
    int m_Int_view_Flg = 0;

    labels::SheetType selectedType() const;
    // The listed recipients, the first max of them when max >= 0.
    QList<labels::DMRecipient> recipients(int max = -1) const;

    void cmd_pre_view_Click();
    void cmd_DM_PRT_Click();

    void done(int result) override;

private:
    void buildUi();
    void ALL_init();
    void Get_DMList();
    void loadPositions();
    bool savePositions();
    void typeChanged();

    // Fills; false when the fill failed (its box shown).
    bool Prt_DataSet();
    bool Prt_POST_DataSet();
    void preview(labels::SheetType type, bool filled);
    void sheetRefresh();
    void postRefresh();
    void groupRefresh(bool sheet);

    labels::SheetOptions sheetOptions() const;
    labels::PostOptions postOptions() const;
    QString positionText(labels::PositionField f) const;

    void positionLeft(labels::PositionField f);
    void spin(labels::PositionField f, bool up);
    void tantoLeft();

    bool eventFilter(QObject *watched, QEvent *event) override;

    report::PrintFlow m_flow;
    bool m_positionsRefused = false; // a close kept the window open once: positions not saved
    report::OutputWindowFrame *m_frame = nullptr;
    QLineEdit *Txt_Tanto = nullptr;
    std::array<QRadioButton *, 3> Opt_PRT {};
    QWidget *Pic_DM = nullptr;
    QWidget *Pic_Post = nullptr;
    QWidget *Pic_Limit = nullptr;
    QCheckBox *Chk_Line = nullptr;
    QCheckBox *Chk_No = nullptr;
    QCheckBox *Chk_CustID = nullptr;
    QCheckBox *Chk_Post_Line = nullptr;
    QCheckBox *Chk_POST_Limit = nullptr;
    QCheckBox *Chk_No_POST = nullptr;
    QCheckBox *Chk_CustID_POST = nullptr;
    QLineEdit *Txt_Limit = nullptr;
    QLabel *Label6 = nullptr;
    std::array<QLineEdit *, 9> m_pos {};
};

} // namespace tolva
