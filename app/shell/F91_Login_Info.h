#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tolva::shell {

// First-start information shown before the login window while SETUP/INIT is "NO".
class F91_Login_Info : public QDialog
{
    Q_OBJECT
public:
    explicit F91_Login_Info(QWidget *parent = nullptr);
    // The instructions: initial password, administrator ID (lower case), data folder.
    static QString instructions();
    void cmd_Close_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *Image1 = nullptr;
    QPlainTextEdit *Text2 = nullptr;
    QCheckBox *Chk_No_Info = nullptr;
    QPushButton *cmd_Close = nullptr;
};

} // namespace tolva::shell
