#pragma once
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QToolButton;

namespace tolva {

class FieldTable;

// Communication settings of this PC: the HTTP transport (Type A, B, C) and an optional named
// proxy. Saving stores SETUP NET_Mode, NET_ProxyFlg, NET_Proxy and makes them the values in
// force at once. Modeless; the opener sets WA_DeleteOnClose. Nothing is saved on closing.
class F92_Net_Info : public QWidget
{
    Q_OBJECT
public:
    explicit F92_Net_Info(QWidget *parent = nullptr);

    // Option arrays: Opt_Type_0..2 ("Type A", "Type B", "Type C"), Opt_Pro_0..1
    // ("指定なし", "指定する").
    QRadioButton *Opt_Type[3] = {};
    QRadioButton *Opt_Pro[2] = {};
    QLineEdit *Txt_Pro = nullptr;
    QPushButton *cmd_save = nullptr;
    QToolButton *Cmd_HELP = nullptr;
    QToolButton *Cmd_Close = nullptr;
    QLabel *Lbl_type = nullptr;
    QLabel *Lbl_Pro = nullptr;
    QLabel *Lbl_Pro_Name = nullptr;
    QLabel *lbl_Title = nullptr;
    QStatusBar *StatusBar1 = nullptr;

public slots:
    void cmd_save_Click();

private:
    void buildUi();
    void ShowNetSettings();
    void Opt_Pro_Click();
    void setProxyBox(bool enabled, const QString &text);

    FieldTable *m_fields = nullptr; // Opt_Type, Opt_Pro, Txt_Pro bound to the three settings
};

} // namespace tolva
