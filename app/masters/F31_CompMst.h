#pragma once
#include <QDialog>

class QComboBox;

namespace tolva {

class FieldTable;

// The own-company master: the one M_Comp row and the per-PC defaults of new customers. Modal;
// opened by the main menu as the compulsory first registration (globals().compInitMode 1) or
// from the settings menu for maintenance.
class F31_CompMst : public QDialog
{
    Q_OBJECT
public:
    explicit F31_CompMst(QWidget *parent = nullptr);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Load_Data();
    void cmd_up_Click();
    bool confirmLeave();

    FieldTable *m_fields = nullptr;
    QComboBox *cbo_todo = nullptr;
    QComboBox *cbo_Shiku = nullptr;
    bool m_saved = false;
    bool m_greeted = false;
};

} // namespace tolva
