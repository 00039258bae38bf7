/*
 * Runs the staff master window: a list pane of IDs and names on the left, and a record pane on the
 * right whose boxes all come from one FieldTable, switched between view, add and edit by a
 * FormModeController. Choosing a list row loads that record through EmpStore::row. The save button
 * gathers the boxes into a StaffInput, runs EmpStore::check, asks, then inserts or updates. Every
 * save, delete or cancel ends in InitEmpForm, which clears the form and reads the list again.
 * m_Str_ChagCD holds the shown record's ID, serving as the key for edit and delete and as the row
 * reselected after each reload; m_Int_EditMode mirrors the mode as 0, 1 or 2 for the handlers that
 * test it.
 */
#include "masters/F03_EmpMst.h"

#include "common/AppGlobals.h"
#include "fax/P03_EmpList.h"
#include "masters/EmpStore.h"
#include "masters/MasterForm.h"
#include "report/ReportPresenter.h"
#include "ui/AddressRows.h"
#include "ui/ErrorBox.h"
#include "ui/EscapeShortcut.h"
#include "ui/FieldTable.h"
#include "ui/FormModeController.h"
#include "ui/LoginPassword.h"
#include "ui/Look.h"
#include "ui/ScreenRoutines.h"
#include "ui/Services.h"
#include "ui/WindowChrome.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace tolva {

using masters::EmpStore;
using masters::StaffInput;

namespace {
// The window's object name, also the window name handed to guarded with each procedure's name, and
// the prefix of the address look-up's procedure name.
const QString kWindow = QStringLiteral("F03_EmpMst");
// Employment types for Cbo_EmpType, filled in this order by InitEmpForm; the first, empty entry is
// the blank item.
const QStringList kEmpTypes {QString(), QStringLiteral("正社員"), QStringLiteral("派遣社員"),
    QStringLiteral("契約社員"), QStringLiteral("パートタイマー"), QStringLiteral("アルバイト"),
    QStringLiteral("請負社員"), QStringLiteral("嘱託社員"), QStringLiteral("その他")};
// Twips of the record pane: two columns of label and control.
constexpr int kTop = 1000;
// Row pitch of both columns. The password check box sits one step below kTop and the memo twelve
// steps plus 300 below it, both placed by hand from these values.
constexpr int kStep = 390;
constexpr FormGrid kLeft {.captionX = 120, .captionWidth = 1500, .fieldX = 1650, .top = kTop, .step = kStep};
// The right column starts far enough right for the postal-code row and the password check box
// of the left one to show their texts whole.
constexpr FormGrid kRight {
    .captionX = 4950, .captionWidth = 1430, .fieldX = 6400, .top = kTop, .step = kStep};

// The login's password box, refusing a paste it could not take whole.
FieldOptions passwordOptions()
{
    // Starts from the login box's own options, so this box takes what the login takes. It adds the
    // message shown when a paste is refused, which ends with the password rule.
    FieldOptions o = LoginPassword::boxOptions();
    o.pasteRule = QStringLiteral("貼り付けた文字はパスワードに使用できません。\r\n") + LoginPassword::rule();
    return o;
}

// Creates a named list-pane button at a pixel rectangle; the caller connects its click.
QPushButton *listButton(QWidget *parent, const char *name, const QString &text, const QRect &at)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(at);
    return b;
}
} // namespace

F03_EmpMst::F03_EmpMst(QWidget *parent) : QWidget(parent)
{
    setObjectName(kWindow);
    // The widget is deleted when its window is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
        | Qt::MSWindowsFixedSizeDialogHint);
    // The common master chrome sets the title, the help page and a 993 by 643 size, and reports
    // where the content area starts and ends.
    m_chrome = masters::masterChrome(
        this, QStringLiteral("従業員管理"), QStringLiteral("help/stm.html"), 993, 643);
    const int top = m_chrome->contentTop();
    const int h = m_chrome->contentBottom() - top;
    // The list pane is 365 wide and the record pane starts at 368 with width 625, together filling
    // the 993.
    Pic1 = new QWidget(this);
    Pic1->setObjectName(QStringLiteral("Pic1"));
    Pic1->setGeometry(0, top, 365, h);
    setBackground(Pic1, vbColor(0xAEE7C4));
    auto *record = new QWidget(this);
    record->setObjectName(QStringLiteral("Pic2"));
    record->setGeometry(368, top, 625, h);
    setBackground(record, vbColor(0xF5F5F5));
    // The list is built first, because the constructor ticks its Chk_ExiStVew below.
    buildList(Pic1);
    buildRecord(record);

    // Cmd_Close is the window's cancel button: Esc presses it.
    onEscape(this, [this] { m_chrome->Cmd_Close->click(); });

    // Ticked while m_loaded is still false, so the toggled handler does not read the list.
    // InitEmpForm then reads it once with the active-only filter on.
    Chk_ExiStVew->setChecked(true);
    m_loaded = true;
    guarded(this, kWindow, QStringLiteral("Form_Load"), [this] { InitEmpForm(); });
    centreOnScreen(this);
}

void F03_EmpMst::buildList(QWidget *panel)
{
    Chk_ExiStVew = new QCheckBox(QStringLiteral("在籍従業員のみ表示"), panel);
    Chk_ExiStVew->setObjectName(QStringLiteral("Chk_ExiStVew"));
    Chk_ExiStVew->setGeometry(10, 6, 250, 22);
    Chk_ExiStVew->setToolTip(QStringLiteral("在籍従業員のみ表示します。（退社年月日未登録）"));
    auto *head = new QLabel(QStringLiteral(" 従業員一覧"), panel);
    head->setObjectName(QStringLiteral("Lbl_ListHead"));
    head->setGeometry(10, 32, 345, 26);
    setBackground(head, vbColor(0x808000));
    setTextColor(head, Qt::white);
    // Shows the row count ("n件") over the list heading; cleared when the list is empty.
    lbl_SrCnt = new QLabel(panel);
    lbl_SrCnt->setObjectName(QStringLiteral("lbl_SrCnt"));
    lbl_SrCnt->setGeometry(150, 35, 100, 20);
    setTextColor(lbl_SrCnt, Qt::white);
    auto *up = listButton(panel, "Cmd_Up", QStringLiteral("▲"), {280, 33, 36, 24});
    auto *down = listButton(panel, "cmd_down", QStringLiteral("▼"), {318, 33, 36, 24});
    // Column 0 is hidden and never filled. Column 1 holds the padded ID that showRow, move and the
    // print read back; column 2 holds the name.
    Lsv_EmpList = new QTreeWidget(panel);
    Lsv_EmpList->setObjectName(QStringLiteral("Lsv_EmpList"));
    Lsv_EmpList->setGeometry(10, 60, 345, 457);
    Lsv_EmpList->setRootIsDecorated(false);
    Lsv_EmpList->setAllColumnsShowFocus(true);
    // The current row shows whole: its first column (the hidden key) would draw nothing.
    Lsv_EmpList->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lsv_EmpList->setHeaderLabels({QString(), QStringLiteral("ID"), QStringLiteral("氏名")});
    Lsv_EmpList->setColumnHidden(0, true);
    Lsv_EmpList->setColumnWidth(1, tw(1300));
    Lsv_EmpList->setColumnWidth(2, tw(3500));
    enableLsvSort(Lsv_EmpList);
    auto *print = listButton(panel, "Cmd_EmpPrt", QStringLiteral("従業員一覧印刷"), {10, 522, 345, 30});
    print->setToolTip(QStringLiteral("従業員一覧を表示します。"));
    setBackground(print, vbColor(0x9CFFFF));

    // Reloads the list only once the form has loaded and is shown, so ticking the box during
    // construction reads nothing.
    connect(Chk_ExiStVew, &QCheckBox::toggled, this, [this] {
        if (m_loaded && isVisible())
            guarded(this, kWindow, QStringLiteral("ListViewLoad"), [this] { ListViewLoad(); });
    });
    connect(up, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down, &QPushButton::clicked, this, [this] { move(1); });
    // A click shows the current row, the one clicked.
    connect(Lsv_EmpList, &QTreeWidget::itemClicked, this, [this] { showRow(); });
    // A double-click starts an edit only when 編集する is shown and enabled. While it is hidden (in
    // add, edit or the empty state) nothing happens.
    connect(Lsv_EmpList, &QTreeWidget::itemDoubleClicked, this, [this] {
        auto *upd = findChild<QPushButton *>(QStringLiteral("Cmd_Upd"));
        if (upd && upd->isVisible() && upd->isEnabled())
            Cmd_Upd_Click();
    });
    connect(print, &QPushButton::clicked, this, [this] {
        guarded(this, kWindow, QStringLiteral("Cmd_EmpPrt_Click"), [this] { Cmd_EmpPrt_Click(); });
    });
}

void F03_EmpMst::buildRecord(QWidget *panel)
{
    auto *head = new QLabel(QStringLiteral(" 従業員情報"), panel);
    head->setObjectName(QStringLiteral("Lbl_RecHead"));
    head->setGeometry(0, 6, panel->width(), 26);
    setBackground(head, vbColor(0x808000));
    setTextColor(head, Qt::white);
    // Mode banner, shown only in add and edit by the mode handler below.
    Lbl_New = new QLabel(panel);
    Lbl_New->setObjectName(QStringLiteral("Lbl_New"));
    Lbl_New->setGeometry(8, 38, 200, 24);
    Lbl_New->setAlignment(Qt::AlignCenter);
    Lbl_New->setFont(uiFont(10, true));
    setTextColor(Lbl_New, Qt::red);
    setBackground(Lbl_New, vbColor(0xC0FFFF));

    // Each date has two options: index 0 for not set, and index 1 for set, which shows its picker.
    const QStringList dateItems {QStringLiteral("指定しない"), QStringLiteral("指定する")};
    // The postal code, prefecture, city and street rows start at row 6 of the left column. Their
    // widgets join the same FieldTable below.
    const AddressBlock address = masters::masterAddress({.grid = kLeft,
        .row = 6,
        .zip = {.width = 1110, // "060-0000" whole, the cursor after it
            .options = {.kind = InputKind::DigitsHyphen, .ime = ImeMode::Off},
            .column = "ZipCD",
            .toolTip = "郵便番号を指定します。"},
        // Its caption a point smaller, clear of its edges, and the button well before the next column.
        .lookUp = {.x = 2790, .width = 2040},
        .todo = {.width = 1800},
        .shiku = {.width = 2700},
        .street = {.width = 2700,
            .options = {.maxLength = 100},
            .column = "Address",
            .toolTip = "町大字以下の住所を指定します。（100文字）"}});
    // Cmd_New and Cmd_Add share one rectangle, as do Cmd_Upd and Cmd_Cancel. The mode controller
    // shows Cmd_New only in view and Cmd_Add only in add and edit, and the same for the other
    // pair. Opt_sex's option index is the stored Sex value: 0 男, 1 女, 2 不明.
    QList<FieldRow> rows {
        {.name = "Cmd_New",
            .kind = FieldKind::Button,
            .at = {4650, 540, 1450, 420},
            .text = "新規に追加",
            .toolTip = "従業員情報を新規で追加します。（新規追加モードへ移行）"},
        {.name = "Cmd_Add",
            .kind = FieldKind::Button,
            .at = {4650, 540, 1450, 420},
            .text = "登録する",
            .toolTip = "入力した内容で登録（追加、更新）します。"},
        {.name = "Cmd_Upd",
            .kind = FieldKind::Button,
            .at = {6150, 540, 1450, 420},
            .text = "編集する",
            .toolTip = "従業員情報を編集します。（編集モードへ移行）"},
        {.name = "Cmd_Cancel",
            .kind = FieldKind::Button,
            .at = {6150, 540, 1450, 420},
            .text = "取　消",
            .toolTip = "現在のモード（新規追加、更新）を取り消します。"},
        {.name = "Cmd_Del",
            .kind = FieldKind::Button,
            .at = {7650, 540, 1450, 420},
            .text = "削除する",
            .toolTip = "従業員情報を削除します。"},
        {.name = "Txt_ChagCD",
            .at = kLeft.field(0, 1300),
            .caption = "社員番号（ID）",
            .captionName = "Lbl_ChagCD_t",
            .captionAt = kLeft.caption(0),
            .options = {.kind = InputKind::Digits, .ime = ImeMode::Off, .maxLength = 8},
            .column = "ChagCD",
            .toolTip = "社員番号を指定します。（ログインID、8文字)"},
        {.name = "Txt_LoginPass",
            .kind = FieldKind::Password,
            .at = kLeft.field(1, 1000),
            .caption = "パスワード",
            .captionName = "Lbl_LoginPass",
            .captionAt = kLeft.caption(1),
            .options = passwordOptions(),
            .toolTip = "ログインパスワードを指定します。（空欄可、8文字）"},
        {.name = "Chk_PassChange",
            .kind = FieldKind::Check,
            .at = {2700, kTop + kStep, 2160, 330},
            .text = "パスワードを変更する",
            .editIn = FormMode::Edit},
        {.name = "Txt_ChagName_Kanji",
            .at = kLeft.field(2, 2700),
            .caption = "氏名",
            .captionName = "Lbl_ChagName_Kanji",
            .captionAt = kLeft.caption(2),
            .options = {.ime = ImeMode::On, .maxLength = 50},
            .column = "ChagName_Kanji",
            .readingBox = "Txt_ChagName_Kana",
            .toolTip = "氏名漢字を入力します。(50文字)"},
        {.name = "Txt_ChagName_Kana",
            .at = kLeft.field(3, 2700),
            .caption = "氏名(ｶﾅ)",
            .captionName = "Lbl_ChagName_Kana",
            .captionAt = kLeft.caption(3),
            .options = {.ime = ImeMode::HalfKana, .maxLength = 50},
            .column = "ChagName_Kana",
            .toolTip = "氏名カナを入力します。(50文字)"},
        {.name = "Opt_sex",
            .kind = FieldKind::Options,
            .at = kLeft.field(4, 700),
            .caption = "性別",
            .captionName = "Lbl_Sex",
            .captionAt = kLeft.caption(4),
            .items = {"男", "女", "不明"},
            .itemStep = {800, 0},
            .toolTip = "性別を指定します。"},
        {.name = "Txt_PostName",
            .at = kLeft.field(5, 2700),
            .caption = "部署・所属",
            .captionName = "Lbl_PostName",
            .captionAt = kLeft.caption(5),
            .options = {.ime = ImeMode::On, .maxLength = 50},
            .column = "PostName",
            .toolTip = "部署、所属を入力します。(50文字)"},
    };
    rows << addressRows(address);
    rows << QList<FieldRow> {
        {.name = "Txt_TelNo",
            .at = kRight.field(0, 2400),
            .caption = "電話番号",
            .captionName = "Lbl_TelNo",
            .captionAt = kRight.caption(0),
            .options = {.kind = InputKind::DigitsHyphen, .ime = ImeMode::Off, .maxLength = 20},
            .column = "TelNo",
            .toolTip = "電話番号を指定します。"},
        {.name = "Txt_MovNo",
            .at = kRight.field(1, 2400),
            .caption = "携帯番号",
            .captionName = "Lbl_MovNo",
            .captionAt = kRight.caption(1),
            .options = {.kind = InputKind::DigitsHyphen, .ime = ImeMode::Off, .maxLength = 20},
            .column = "MovNo",
            .toolTip = "携帯番号を指定します。"},
        {.name = "Txt_EMAIL_PC",
            .at = kRight.field(2, 2800),
            .caption = "E-Mail",
            .captionName = "Lbl_EMAIL_PC",
            .captionAt = kRight.caption(2),
            .options = {.ime = ImeMode::Off, .maxLength = 50, .keepQuote = true},
            .column = "EMAIL_PC",
            .toolTip = "E-Mailを指定します。"},
        {.name = "Txt_EMAIL_Mov",
            .at = kRight.field(3, 2800),
            .caption = "E-Mail（携帯）",
            .captionName = "Lbl_EMAIL_Mov",
            .captionAt = kRight.caption(3),
            .options = {.ime = ImeMode::Off, .maxLength = 50, .keepQuote = true},
            .column = "EMAIL_Mov",
            .toolTip = "E-Mail（携帯）を指定します。"},
        {.name = "Txt_FAXNo",
            .at = kRight.field(4, 2400),
            .caption = "FAX",
            .captionName = "Lbl_FAXNo",
            .captionAt = kRight.caption(4),
            .options = {.kind = InputKind::DigitsHyphen, .ime = ImeMode::Off, .maxLength = 20},
            .column = "FAXNo",
            .toolTip = "FAX番号を指定します。"},
        {.name = "Cbo_EmpType",
            .kind = FieldKind::Combo,
            .at = kRight.field(5, 2000),
            .caption = "雇用形態",
            .captionName = "Lbl_EmpType",
            .captionAt = kRight.caption(5),
            .toolTip = "雇用形態を指定します。"},
        {.name = "Opt_Birth",
            .kind = FieldKind::Options,
            .at = kRight.field(6, 1200),
            .caption = "生年月日",
            .captionName = "Lbl_BirthDay",
            .captionAt = kRight.caption(6),
            .items = dateItems,
            .itemStep = {1300, 0},
            .toolTip = "生年月日を指定します。"},
        {.name = "DTP_BirthDay", .kind = FieldKind::Date, .at = kRight.field(7, 1600), .toolTip = "生年月日"},
        {.name = "Opt_InDate",
            .kind = FieldKind::Options,
            .at = kRight.field(8, 1200),
            .caption = "入社年月日",
            .captionName = "Lbl_InDate",
            .captionAt = kRight.caption(8),
            .items = dateItems,
            .itemStep = {1300, 0},
            .toolTip = "入社年月日を指定します。"},
        {.name = "DTP_INDate", .kind = FieldKind::Date, .at = kRight.field(9, 1600), .toolTip = "入社日"},
        {.name = "Opt_OUTDate",
            .kind = FieldKind::Options,
            .at = kRight.field(10, 1200),
            .caption = "退社年月日",
            .captionName = "Lbl_OutDate",
            .captionAt = kRight.caption(10),
            .items = dateItems,
            .itemStep = {1300, 0},
            .toolTip = "退社年月日を指定します。"},
        {.name = "DTP_OUTDate", .kind = FieldKind::Date, .at = kRight.field(11, 1600), .toolTip = "退社日"},
        {.name = "Txt_Memo",
            .kind = FieldKind::MultiLine,
            .at = {1650, kTop + 12 * kStep + 300, 7400, 1200},
            .caption = "Memo (300文字)",
            .captionName = "Lbl_Memo",
            .captionAt = {120, kTop + 12 * kStep + 300, 1500, 330},
            .options = {.ime = ImeMode::On, .maxLength = 300},
            .column = "Memo",
            .toolTip = "メモを入力します。"},
    };
    // Every row above becomes a widget of this table. Later code fetches widgets by the row names,
    // so a name used with get, widget or options must match a row.
    m_fields = new FieldTable(panel, rows);
    auto *note = new QLabel(QStringLiteral("退社年月日を指定しますと、退社扱いになります。"), panel);
    note->setObjectName(QStringLiteral("Lbl_OutNote"));
    note->setGeometry(tw(4650), tw(kTop + 12 * kStep) - 2, 300, 18);
    setTextColor(note, Qt::red);
    // The age label, beside the birth picker's row 7 of the right column, is filled only by
    // showRow, followed by the fixed 歳.
    lbl_old = new QLabel(panel);
    lbl_old->setObjectName(QStringLiteral("lbl_old"));
    lbl_old->setGeometry(tw(8150), tw(kTop + 7 * kStep), 40, 22);
    lbl_old->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *sai = new QLabel(QStringLiteral("歳"), panel);
    sai->setObjectName(QStringLiteral("lbl_sai"));
    sai->setGeometry(tw(8150) + 42, tw(kTop + 7 * kStep), 20, 22);

    // Widgets kept as members for code that touches them often; all are created by the table.
    cbo_todo = m_fields->get<QComboBox>(QStringLiteral("cbo_todo"));
    cbo_Shiku = m_fields->get<QComboBox>(QStringLiteral("cbo_Shiku"));
    Cbo_EmpType = m_fields->get<QComboBox>(QStringLiteral("Cbo_EmpType"));
    Chk_PassChange = m_fields->get<QCheckBox>(QStringLiteral("Chk_PassChange"));
    DTP_BirthDay = m_fields->get<QDateEdit>(QStringLiteral("DTP_BirthDay"));
    DTP_INDate = m_fields->get<QDateEdit>(QStringLiteral("DTP_INDate"));
    DTP_OUTDate = m_fields->get<QDateEdit>(QStringLiteral("DTP_OUTDate"));
    wireAddressRows(*m_fields, address, kWindow + QStringLiteral("(Cmd_PostAddr_Click)"));
    m_fields->get<QPushButton>(QStringLiteral("Cmd_PostAddr"))->setFont(uiFont(8));
    const QList<std::pair<QString, QDateEdit *>> groups {{QStringLiteral("Opt_Birth"), DTP_BirthDay},
        {QStringLiteral("Opt_InDate"), DTP_INDate}, {QStringLiteral("Opt_OUTDate"), DTP_OUTDate}};
    // Option 1 (set) shows its picker while checked. Checking option 0 unchecks it and so hides
    // the picker.
    for (const auto &[group, picker] : groups) {
        QDateEdit *p = picker;
        connect(m_fields->options(group).value(1), &QRadioButton::toggled, p, &QWidget::setVisible);
    }
    // Any click on a birth option blanks the age. The age is worked out only when a record is
    // loaded, not from a picked date.
    for (QRadioButton *o : m_fields->options(QStringLiteral("Opt_Birth")))
        connect(o, &QRadioButton::clicked, lbl_old, &QLabel::clear);

    // The mode's buttons follow the last field: Tab from the memo goes to 登録する and 取　消,
    // not round to the top bar's 閉じる.
    QWidget *last = m_fields->widget(QStringLiteral("Txt_Memo"));
    for (const char *b : {"Cmd_Add", "Cmd_Cancel", "Cmd_New", "Cmd_Upd", "Cmd_Del"}) {
        QWidget *next = m_fields->widget(QString::fromLatin1(b));
        setTabOrder(last, next);
        last = next;
    }

    // The controller shows Cmd_New, Cmd_Upd and Cmd_Del in view, and Cmd_Add and Cmd_Cancel in add
    // and edit. The look-up button is enabled only in add and edit.
    m_mode = new FormModeController(this, m_fields);
    m_mode->showIn(QStringLiteral("Cmd_New"), FormMode::View);
    m_mode->showIn(QStringLiteral("Cmd_Upd"), FormMode::View);
    m_mode->showIn(QStringLiteral("Cmd_Del"), FormMode::View);
    m_mode->showIn(QStringLiteral("Cmd_Add"), FormMode::Add | FormMode::Edit);
    m_mode->showIn(QStringLiteral("Cmd_Cancel"), FormMode::Add | FormMode::Edit);
    m_mode->enableIn(QStringLiteral("Cmd_PostAddr"), FormMode::Add | FormMode::Edit);
    m_mode->setLeaveQuestion(
        FormMode::Add, QStringLiteral("従業員情報を新規追加中ですが、終了してもよろしいですか？"));
    m_mode->setLeaveQuestion(
        FormMode::Edit, QStringLiteral("従業員情報を編集中ですが、終了してもよろしいですか？"));
    // m_Int_EditMode is set first, because the password handler fired by setChecked below reads
    // it. Pic1 is disabled outside view, so the list cannot change the shown record mid-edit.
    connect(m_mode, &FormModeController::modeChanged, this, [this](FormMode m) {
        m_Int_EditMode = m == FormMode::Add ? 1 : m == FormMode::Edit ? 2 : 0;
        Pic1->setEnabled(m == FormMode::View);
        Lbl_New->setVisible(m != FormMode::View);
        Lbl_New->setText(
            m == FormMode::Add ? QStringLiteral("新規追加モード") : QStringLiteral("編集モード"));
        m_fields->get<QPushButton>(QStringLiteral("Cmd_Add"))
            ->setText(m == FormMode::Add ? QStringLiteral("登録する") : QStringLiteral("更新する"));
        // The password is written only while the box is ticked; a new record always sets it.
        Chk_PassChange->setChecked(m == FormMode::Add);
        // setChecked emits toggled only on a change, so the box's enabling is also set here. It is
        // enabled in add, and disabled in view and in edit until the check box is ticked.
        m_fields->get<QLineEdit>(QStringLiteral("Txt_LoginPass"))->setEnabled(m == FormMode::Add);
    });
    // Every toggle empties the box, so a password typed and then unticked is not kept. The box is
    // usable only while ticked in add or edit.
    connect(Chk_PassChange, &QCheckBox::toggled, this, [this](bool on) {
        auto *pass = m_fields->get<QLineEdit>(QStringLiteral("Txt_LoginPass"));
        pass->setEnabled(on && m_Int_EditMode != 0);
        pass->clear();
    });

    // Connects a record button to a member function, run through guarded under the given procedure
    // name.
    const auto on = [this](const char *name, const char *proc, void (F03_EmpMst::*fn)()) {
        connect(m_fields->get<QPushButton>(QString::fromLatin1(name)), &QPushButton::clicked, this,
            [this, proc, fn] {
                guarded(this, kWindow, QString::fromLatin1(proc), [this, fn] { (this->*fn)(); });
            });
    };
    on("Cmd_New", "Cmd_New_Click", &F03_EmpMst::Cmd_New_Click);
    on("Cmd_Upd", "Cmd_Upd_Click", &F03_EmpMst::Cmd_Upd_Click);
    on("Cmd_Add", "Cmd_Add_Click", &F03_EmpMst::Cmd_Add_Click);
    on("Cmd_Del", "Cmd_Del_Click", &F03_EmpMst::Cmd_Del_Click);
    on("Cmd_Cancel", "Cmd_Cancel_Click", &F03_EmpMst::InitEmpForm);
}

void F03_EmpMst::InitEmpForm()
{
    lbl_SrCnt->clear();
    m_fields->clear();
    lbl_old->clear();
    const QDate today = Services::clock().now().date();
    // A checked auto-exclusive radio button cannot be unchecked, so exclusivity is lifted around
    // each uncheck. Afterwards no sex or date option is chosen.
    for (const char *g : {"Opt_sex", "Opt_Birth", "Opt_InDate", "Opt_OUTDate"})
        for (QRadioButton *o : m_fields->options(QString::fromLatin1(g))) {
            o->setAutoExclusive(false);
            o->setChecked(false);
            o->setAutoExclusive(true);
        }
    // Pickers start at today's date and hidden, matching no date option chosen.
    for (QDateEdit *p : {DTP_BirthDay, DTP_INDate, DTP_OUTDate}) {
        p->setDate(today);
        p->hide();
    }
    fillTodoCombo(cbo_todo, cbo_Shiku);
    Cbo_EmpType->clear();
    Cbo_EmpType->addItems(kEmpTypes);
    // Index -1 means no item chosen, which Cmd_Add_Click sends as nullopt.
    Cbo_EmpType->setCurrentIndex(-1);
    Lsv_EmpList->clear();
    // View mode is set before the reload. ListViewLoad then reselects m_Str_ChagCD, or the first
    // row when it is empty or "0".
    m_mode->setMode(FormMode::View);
    ListViewLoad();
}

void F03_EmpMst::emptyListState(bool empty)
{
    // Enabled widgets are recorded only when nothing is recorded yet. A second empty reload would
    // otherwise record just the few re-enabled ones and lose the rest.
    if (empty) {
        if (m_disabledByEmptyList.isEmpty())
            for (QWidget *w : findChildren<QWidget *>())
                if (w->isEnabled())
                    m_disabledByEmptyList << w;
        FormDisableAll(this);
        FormReadOnly(this);
        // Only closing, adding and the active-only box stay usable. Pic1 is re-enabled for that
        // box while the list itself stays off.
        for (const char *keep : {"Cmd_Close", "Cmd_New", "Chk_ExiStVew"})
            if (auto *w = findChild<QWidget *>(QString::fromLatin1(keep)))
                w->setEnabled(true);
        Pic1->setEnabled(true);
        Lsv_EmpList->setEnabled(false);
        // The record buttons that need a shown row are hidden.
        for (const char *hide : {"Cmd_Upd", "Cmd_Del", "Cmd_Add", "Cmd_Cancel"})
            findChild<QWidget *>(QString::fromLatin1(hide))->hide();
        return;
    }
    // Rows again (or a new record): give back what the empty state took.
    for (const QPointer<QWidget> &w : std::as_const(m_disabledByEmptyList))
        if (w)
            w->setEnabled(true);
    // Emptied so the next empty state records afresh; entries whose widget was deleted meanwhile
    // were skipped as null.
    m_disabledByEmptyList.clear();
}

void F03_EmpMst::ListViewLoad()
{
    // Active-only follows the check box, giving only rows without a leave date.
    const RowSet rows = EmpStore::list(Chk_ExiStVew->isChecked());
    Lsv_EmpList->clear();
    // With no rows, the form stays cleared and goes to the empty state with nothing selected.
    if (rows.isEmpty()) {
        lbl_SrCnt->clear();
        emptyListState(true);
        return;
    }
    // Leaving the empty state gives its widgets back, and view mode is set again for the buttons
    // it hid.
    if (!m_disabledByEmptyList.isEmpty()) {
        emptyListState(false);
        m_mode->setMode(FormMode::View);
    }
    Lsv_EmpList->setEnabled(true);
    for (int i = 0; i < rows.count(); ++i) {
        auto *item = new QTreeWidgetItem(Lsv_EmpList);
        // The padded ID is right-aligned, so IDs line up by their last digit.
        item->setText(1, EmpStore::idText(rows.value(i, "ChagCD1").toLongLong()));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, rows.text(i, "ChagName_Kanji1"));
    }
    lbl_SrCnt->setText(QString::number(rows.count()) + QStringLiteral("件"));
    QTreeWidgetItem *pick = nullptr;
    // With no remembered ID, or "0", the first row is picked. Otherwise it is the row with the
    // same numeric ID, so "0042" matches 42. When that record is filtered out or gone, nothing is
    // selected and the boxes stay cleared.
    if (m_Str_ChagCD == QLatin1String("0") || m_Str_ChagCD.isEmpty()) {
        pick = Lsv_EmpList->topLevelItem(0);
    } else {
        for (int i = 0; i < Lsv_EmpList->topLevelItemCount(); ++i)
            if (Lsv_EmpList->topLevelItem(i)->text(1).trimmed().toLongLong() == m_Str_ChagCD.toLongLong())
                pick = Lsv_EmpList->topLevelItem(i);
    }
    if (pick) {
        Lsv_EmpList->setCurrentItem(pick);
        Lsv_EmpList->scrollToItem(pick);
        showRow();
    }
}

// Text that does not parse as "yyyy/MM/dd", empty included, picks option 0 and hides the picker. A
// valid date picks option 1, shows the picker and sets it.
void F03_EmpMst::setDate(const QString &group, QDateEdit *picker, const QString &value)
{
    const QDate d = QDate::fromString(value, QStringLiteral("yyyy/MM/dd"));
    const auto opts = m_fields->options(group);
    opts.value(d.isValid() ? 1 : 0)->setChecked(true);
    picker->setVisible(d.isValid());
    if (d.isValid())
        picker->setDate(d);
}

void F03_EmpMst::showRow()
{
    // With nothing current, nothing is loaded.
    QTreeWidgetItem *item = Lsv_EmpList->currentItem();
    if (!item)
        return;
    guarded(this, kWindow, QStringLiteral("Lsv_EmpList_ItemClick"), [this, item] {
        // The ID is read back from the padded list text and kept as the shown record's ID before
        // the read.
        const QString id = item->text(1).trimmed();
        m_Str_ChagCD = id;
        const auto row = EmpStore::row(id.toLongLong());
        // The row was deleted on another PC after the list was read.
        if (!row) {
            Services::messages().information(this, globals().appTitle,
                QStringLiteral("選択した社員情報が存在しません。\r\nシステム管理者に確認してください"));
            // The list is read again, so the record another PC deleted is offered no more.
            m_Str_ChagCD.clear();
            InitEmpForm();
            return;
        }
        QVariantMap r = *row;
        m_fields->load(r);
        const int sex = r.value(QStringLiteral("Sex")).toInt(); // NULL reads as 0
        // 0 and 1 select their own option; 2 or any other stored value selects 不明.
        m_fields->options(QStringLiteral("Opt_sex")).value(sex == 0 || sex == 1 ? sex : 2)->setChecked(true);
        // The prefecture is trimmed before its item is matched; the city is passed as stored.
        const QString todo = r.value(QStringLiteral("TodoName")).toString().trimmed();
        selectStoredItem(cbo_todo, todo, QStringLiteral("都道府県"));
        const QString shiku = r.value(QStringLiteral("ShikuName")).toString();
        selectStoredShiku(cbo_Shiku, shiku);
        const QString emp = r.value(QStringLiteral("EmpType")).toString();
        selectStoredItem(Cbo_EmpType, emp, QStringLiteral("雇用形態"));
        setDate(QStringLiteral("Opt_Birth"), DTP_BirthDay, r.value(QStringLiteral("BirthDay")).toString());
        // The age shows when a birth date is set. The option test is needed too: while the window
        // is not yet shown, as during the first load, the picker reports itself not visible even
        // when set.
        lbl_old->setText(
            DTP_BirthDay->isVisible() || m_fields->options(QStringLiteral("Opt_Birth")).value(1)->isChecked()
                ? QString::number(EmpStore::age(DTP_BirthDay->date(), Services::clock().now().date()))
                : QString());
        setDate(QStringLiteral("Opt_InDate"), DTP_INDate, r.value(QStringLiteral("InDate")).toString());
        setDate(QStringLiteral("Opt_OUTDate"), DTP_OUTDate, r.value(QStringLiteral("OutDate")).toString());
        // Run after the leave date is loaded, so the administrator's leave date is overridden.
        leaveDateForAdmin();
        m_fields->markClean();
    });
}

void F03_EmpMst::leaveDateForAdmin()
{
    const auto opts = m_fields->options(QStringLiteral("Opt_OUTDate"));
    // ID 1 is the administrator: its leave date is always not set and its options stay disabled.
    // Other records get the options only in add or edit.
    const bool admin = m_Str_ChagCD.toLongLong() == 1;
    if (admin) {
        opts.value(0)->setChecked(true);
        DTP_OUTDate->hide();
    }
    for (QRadioButton *o : opts)
        o->setEnabled(!admin && m_Int_EditMode != 0);
}

// step is -1 for ▲ and 1 for ▼. Past either end nothing happens; there is no wrap.
void F03_EmpMst::move(int step)
{
    const int n = Lsv_EmpList->topLevelItemCount();
    if (n == 0)
        return;
    QTreeWidgetItem *cur = Lsv_EmpList->currentItem();
    int i = cur ? Lsv_EmpList->indexOfTopLevelItem(cur) + step : 0; // no selection: row 1
    if (i < 0 || i >= n)
        return;
    QTreeWidgetItem *next = Lsv_EmpList->topLevelItem(i);
    Lsv_EmpList->setCurrentItem(next);
    Lsv_EmpList->scrollToItem(next);
    showRow();
}

void F03_EmpMst::Cmd_Upd_Click()
{
    // The mode is set first, so m_Int_EditMode is 2 when leaveDateForAdmin decides the leave-date
    // options.
    m_mode->setMode(FormMode::Edit);
    leaveDateForAdmin();
    CtlSetFocus(m_fields->widget(QStringLiteral("Txt_ChagCD")));
}

void F03_EmpMst::Cmd_New_Click()
{
    // A failed proposal has its own box and leaves 0 to be corrected by hand.
    qint64 proposed = 0;
    bool noneFree = false;
    guarded(this, kWindow, QStringLiteral("Get_MAX_ChagID"), [&proposed, &noneFree] {
        const std::optional<qint64> id = EmpStore::proposedId();
        noneFree = !id;
        proposed = id.value_or(0);
    });
    // Every ID up to the eight-digit limit is taken, so the form stays as it is.
    if (noneFree) {
        Services::messages().information(this, globals().appTitle,
            QStringLiteral("空いている社員番号（8桁まで）がありません。\r\n"
                           "使われていない従業員情報を削除してから追加してください。"));
        return;
    }
    // Gives back the widgets an empty list disabled, so a first record can be typed.
    emptyListState(false);
    m_fields->clear();
    lbl_old->clear();
    const QDate today = Services::clock().now().date();
    // A new record starts as 不明, with all three dates not set.
    m_fields->options(QStringLiteral("Opt_sex")).value(2)->setChecked(true);
    for (const char *g : {"Opt_Birth", "Opt_InDate", "Opt_OUTDate"})
        m_fields->options(QString::fromLatin1(g)).value(0)->setChecked(true);
    for (QDateEdit *p : {DTP_BirthDay, DTP_INDate, DTP_OUTDate}) {
        p->setDate(today);
        p->hide();
    }
    // The empty items; a value kept for the record shown before is no choice for a new one.
    selectStoredItem(cbo_todo, QString(), QStringLiteral("都道府県"));
    Set_ShikuCombo(cbo_todo, cbo_Shiku); // also when the prefecture was blank already: no city chosen
    selectStoredItem(Cbo_EmpType, QString(), QStringLiteral("雇用形態"));
    // Add mode ticks the password check box and enables the password box.
    m_mode->setMode(FormMode::Add);
    // Enabled here because leaveDateForAdmin is not run for a new record. Its disabling would
    // remain when the record shown before was ID 1.
    for (QRadioButton *o : m_fields->options(QStringLiteral("Opt_OUTDate")))
        o->setEnabled(true);
    // The proposed ID, or 0 after a failed proposal, goes into the ID box. Focus goes to the
    // password, since the ID is already filled.
    m_fields->get<QLineEdit>(QStringLiteral("Txt_ChagCD"))->setText(QString::number(proposed));
    CtlSetFocus(m_fields->widget(QStringLiteral("Txt_LoginPass")));
}

void F03_EmpMst::Cmd_Add_Click()
{
    // Returns the text of a line or multi-line box by row name; other kinds give an empty text.
    const auto text = [this](const char *name) {
        QWidget *w = m_fields->widget(QString::fromLatin1(name));
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            return p->toPlainText();
        return QString();
    };
    // No item (index -1) gives nullopt; otherwise storedItemText gives the text to store.
    const auto choice = [](QComboBox *c) -> std::optional<QString> {
        if (c->currentIndex() < 0)
            return std::nullopt;
        return storedItemText(c);
    };
    // A date is sent only while its option 1 (set) is checked, as "yyyy/MM/dd". Otherwise it is
    // empty, which is stored NULL.
    const auto date = [this](const char *group, QDateEdit *p) {
        return m_fields->options(QString::fromLatin1(group)).value(1)->isChecked()
            ? p->date().toString(QStringLiteral("yyyy/MM/dd"))
            : QString();
    };
    StaffInput in;
    in.chagCD = text("Txt_ChagCD");
    in.loginPass = text("Txt_LoginPass");
    // A new record always writes its password; an edit does so only when the change box is ticked.
    in.passChange = m_Int_EditMode == 1 || Chk_PassChange->isChecked();
    in.kanji = text("Txt_ChagName_Kanji");
    in.kana = text("Txt_ChagName_Kana");
    in.sex = -1;
    const auto sexes = m_fields->options(QStringLiteral("Opt_sex"));
    // The index of the checked option, or -1 when none is, which check refuses.
    for (int i = 0; i < sexes.size(); ++i)
        if (sexes.at(i)->isChecked())
            in.sex = i;
    in.postName = text("Txt_PostName");
    in.zipCD = text("Txt_ZipCD");
    in.todoName = choice(cbo_todo);
    // No city chosen leaves shikuName as nullopt.
    if (cbo_Shiku->currentIndex() >= 0)
        in.shikuName = shikuValue(cbo_Shiku);
    in.address = text("Txt_Address");
    in.telNo = text("Txt_TelNo");
    in.movNo = text("Txt_MovNo");
    in.emailPc = text("Txt_EMAIL_PC");
    in.emailMov = text("Txt_EMAIL_Mov");
    in.faxNo = text("Txt_FAXNo");
    in.birthDay = date("Opt_Birth", DTP_BirthDay);
    in.empType = choice(Cbo_EmpType);
    in.inDate = date("Opt_InDate", DTP_INDate);
    in.outDate = date("Opt_OUTDate", DTP_OUTDate);
    in.memo = text("Txt_Memo");

    auto &boxes = Services::messages();
    // Add (1) is checked as new, and anything else as edit.
    const EmpStore::Mode mode = m_Int_EditMode == 1 ? EmpStore::Mode::New : EmpStore::Mode::Edit;
    // currentId is the shown record's ID; check uses it only in edit.
    const masters::CheckFailure f = EmpStore::check(mode, m_Str_ChagCD, in);
    if (f.failed()) {
        // A failure with its own title (the ID that is no plain number) gets a critical box under
        // that title. The rest get an information box under the application title.
        if (f.errorTitle.isEmpty())
            boxes.information(this, globals().appTitle, f.text);
        else
            boxes.critical(this, f.errorTitle, f.text);
        CtlSetFocus(m_fields->widget(f.focus));
        return;
    }
    const bool isNew = mode == EmpStore::Mode::New;
    if (!boxes.askYesNo(this, globals().appTitle,
            QStringLiteral("社員番号：") + in.chagCD
                + (isNew ? QStringLiteral(" のデータを追加します。")
                         : QStringLiteral(" のデータを更新します。"))
                + QStringLiteral("\r\nよろしいですか？")))
        return;
    const QDateTime now = Services::clock().now();
    if (isNew) {
        EmpStore::insert(in, now);
    } else if (!EmpStore::update(m_Str_ChagCD, in, now)) {
        goneElsewhere(QStringLiteral("更新"));
        return;
    }
    boxes.information(this, globals().appTitle,
        isNew ? QStringLiteral("社員情報を追加しました。") : QStringLiteral("社員情報を更新しました。"));
    // The saved ID, trimmed, is remembered, so the reload selects the record just saved, also when
    // an edit changed its ID.
    m_Str_ChagCD = masters::MasterChecks::cleaned(in.chagCD);
    InitEmpForm();
}

// Tells which action failed for the remembered ID, forgets it and rebuilds the form. The list no
// longer offers the deleted record, and the first row is shown.
void F03_EmpMst::goneElsewhere(const QString &action)
{
    Services::messages().information(this, globals().appTitle,
        QStringLiteral("社員番号：") + m_Str_ChagCD
            + QStringLiteral(" のデータは他のパソコンで削除されているため、") + action
            + QStringLiteral("できませんでした。"));
    m_Str_ChagCD.clear();
    InitEmpForm();
}

void F03_EmpMst::Cmd_Del_Click()
{
    auto &boxes = Services::messages();
    // ID 1, compared as text, is the administrator and cannot be deleted.
    if (m_Str_ChagCD == QLatin1String("1")) {
        boxes.information(this, globals().appTitle, QStringLiteral("システム管理者は削除できません。"));
        return;
    }
    if (!boxes.askYesNo(this, globals().appTitle,
            QStringLiteral("社員番号：") + m_Str_ChagCD
                + QStringLiteral(" のデータを削除します。\r\n元に戻せませんが、削除してよろしいですか？")))
        return;
    if (!EmpStore::remove(m_Str_ChagCD)) {
        goneElsewhere(QStringLiteral("削除"));
        return;
    }
    boxes.information(this, globals().appTitle, QStringLiteral("社員情報を削除しました。"));
    // The ID is forgotten, so the reload selects the first row.
    m_Str_ChagCD.clear();
    InitEmpForm();
}

void F03_EmpMst::Cmd_EmpPrt_Click()
{
    QList<qint64> ids;
    // IDs are taken in the list's current order, so the print follows what is shown, including the
    // active-only filter.
    for (int i = 0; i < Lsv_EmpList->topLevelItemCount(); ++i)
        ids << Lsv_EmpList->topLevelItem(i)->text(1).trimmed().toLongLong();
    // An empty list prints nothing.
    if (ids.isEmpty())
        return;
    P03_EmpList layout;
    layout.tag = QStringLiteral("社員一覧");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    report::PageModel pages;
    // The wait cursor is restored also when the print throws, and the exception is passed on
    // unchanged.
    try {
        pages = EmpStore::printList(ids, layout);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // The pages are handed over together with the layout that produced them.
    report::ReportServices::presenter().presentPages(this, layout, std::move(pages));
}

} // namespace tolva
