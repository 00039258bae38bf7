#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tolva {
class FieldTable;
}

namespace tolva::shell {

// The login window: database-path check and panel, staff login, then the main menu.
class F00_Login : public QDialog
{
    Q_OBJECT
public:
    explicit F00_Login(QWidget *parent = nullptr);

    // Form_Load: settings, first-start information, path check, first-start hint.
    void load();

    bool panelShown() const;
    bool loginEnabled() const;

    // Heights (twips) of the window with the database-path panel hidden and shown.
    static constexpr int kHeightHidden = 4305;
    static constexpr int kHeightShown = 5685;

    void cmd_Login_Click();
    void cmd_DBview_Click();
    void cmd_DBLook_Click();
    void checkDBPath();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override; // cmd_Close, Esc and the close box end the program

private:
    void buildUi();
    void setPanel(bool shown);
    void disableLogin();
    void enableLogin();
    void chooseDbFile(const QString &startFolder);
    void selectDBFile();
    void showNow();
    QString firstStartHint() const;

    QLabel *Image1 = nullptr;
    QLabel *lbl_Title = nullptr;
    QLabel *lbl_Now = nullptr;
    QLabel *lbl_Info_F = nullptr;
    QWidget *Pic2 = nullptr;
    QLabel *lbl_ID = nullptr;
    QLineEdit *txt_ID = nullptr;
    QLabel *lbl_Pass = nullptr;
    QLineEdit *txt_Pass = nullptr;
    QLabel *lbl_Info = nullptr;
    QPushButton *cmd_Login = nullptr;
    QPushButton *cmd_Close = nullptr;
    QPushButton *cmd_DBview = nullptr;
    QLabel *lbl_DBInfo = nullptr;
    QWidget *Pic1 = nullptr;
    QLabel *lbl_DBlook = nullptr;
    QLabel *lbl_DBPath = nullptr;
    QPushButton *cmd_DBLook = nullptr;
    QTimer *Timer1 = nullptr;
    FieldTable *m_fields = nullptr; // txt_ID and txt_Pass with their captions
    bool m_leaving = false; // unloaded after a login: no end of the program
    bool m_settingsNotKept = false; // the start told of a settings write it could not make
    QString m_initialNotKept; // a new database's initial password the settings could not take
};

} // namespace tolva::shell
