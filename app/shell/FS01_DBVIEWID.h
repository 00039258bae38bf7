#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolva {
class FieldTable;
}

namespace tolva::shell {

// The administrator-ID prompt before the database-path panel opens; OK with the right ID sets
// globals().dbViewOK to 1.
class FS01_DBVIEWID : public QDialog
{
    Q_OBJECT
public:
    explicit FS01_DBVIEWID(QWidget *parent = nullptr);
    void Cmd_OK_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *Lbl_ID = nullptr;
    QLineEdit *Txt_ID = nullptr;
    QPushButton *Cmd_OK = nullptr;
    QPushButton *Cmd_Cancel = nullptr;
    QLabel *Lbl_Info = nullptr;
    FieldTable *m_fields = nullptr;
};

} // namespace tolva::shell
