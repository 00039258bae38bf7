#pragma once
#include "ui/AddressRows.h"

#include <QList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace tolva::customer {

// The controls of the customer window's record pane, by their given names, and their layout:
// field tables, one per panel, built in Tab order. The address rows (postal code to building)
// are one run of the address table. CustRecordPane gives them their behaviour.
struct CustRecordUi
{
    void setupUi(QFrame *pane);
    // The address rows (postal code to building) of the address table, as the form kit lays
    // them out; the pane wires their behaviour from the same block.
    static AddressBlock addressBlock();
    static constexpr int kCaptionX = 6, kFieldX = 132; // caption and field columns, pixels
    // The boxes of the record: emptied, locked and unlocked together.
    QList<QWidget *> boxes() const;

    QLabel *lbl_CustNo = nullptr;
    QLabel *Lbl_Lock_Info = nullptr;
    QFrame *Pic_Type = nullptr;
    QFrame *Pic_Class = nullptr;
    QRadioButton *Opt_kubun[2] = {};
    QRadioButton *Opt_class[2] = {};
    QButtonGroup *grp_kubun = nullptr;
    QButtonGroup *grp_class = nullptr;
    QLabel *lbl_CompName_Kanji = nullptr;
    QLabel *lbl_CompName_Kana = nullptr;
    QLineEdit *txt_CompName_Kanji = nullptr;
    QLineEdit *txt_CompName_Kana = nullptr;
    QFrame *Pic_comp = nullptr;
    QLineEdit *txt_Post = nullptr;
    QLineEdit *txt_Tanto = nullptr;
    QComboBox *cbo_gyoDai = nullptr;
    QFrame *Pic_Custmer = nullptr;
    QFrame *Pic_Sex = nullptr;
    QFrame *Pic_Birth = nullptr;
    QRadioButton *Opt_sex[3] = {};
    QRadioButton *Opt_Birth[2] = {};
    QButtonGroup *grp_sex = nullptr;
    QButtonGroup *grp_birth = nullptr;
    QDateEdit *DTP_BirthDay = nullptr;
    QLabel *lbl_old = nullptr;
    QLineEdit *txt_ZipCD = nullptr;
    QPushButton *Cmd_PostAddr = nullptr;
    QComboBox *cbo_todo = nullptr;
    QComboBox *cbo_Shiku = nullptr;
    QLineEdit *txt_Addr2 = nullptr;
    QPushButton *Cmd_MAP = nullptr;
    QPushButton *Cmd_Root = nullptr;
    QLineEdit *txt_Addr3 = nullptr;
    QLineEdit *Txt_tel1 = nullptr;
    QLineEdit *Txt_tel2 = nullptr;
    QLineEdit *txt_fax = nullptr;
    QLineEdit *txt_email = nullptr;
    QPushButton *cmd_MAIL = nullptr;
    QLineEdit *txt_url = nullptr;
    QPushButton *Cmd_Web = nullptr;
    QLabel *lbl_Free = nullptr;
    QLineEdit *Txt_Free = nullptr;
    QLabel *lbl_Free_Info_Sale2 = nullptr;
    QFrame *Pic_Fuyo = nullptr;
    QCheckBox *chk_NoMail = nullptr;
    QCheckBox *Chk_NoFAX = nullptr;
    QCheckBox *Chk_NoDM = nullptr;
    QPlainTextEdit *txt_alart = nullptr;
    QLineEdit *Txt_Indate = nullptr;
    QPushButton *cmd_Mail_List = nullptr;
    QPushButton *Cmd_DM_List = nullptr;
    QPushButton *cmd_Fax_List = nullptr;
    QPushButton *cmd_cust_add = nullptr;
    QPushButton *cmd_cust_upd = nullptr;
    QPushButton *cmd_cust_Del = nullptr;
    QPushButton *cmd_cust_Set = nullptr;
    QPushButton *cmd_cust_cancel = nullptr;
    QPushButton *Cmd_CustCheck = nullptr;
    QPushButton *cmd_websr = nullptr;
    FieldTable *addressFields = nullptr; // postal code to the free item
};

} // namespace tolva::customer
