/*
 * Edits the single company and shop record in a fixed-size dialog, and saves this PC's defaults
 * for the kind and class of new customers. The constructor lays out every row through a
 * FieldTable, with captions, the address block, required marks and the 更新する button, then calls
 * Load_Data. Load_Data takes the two option groups from this PC's setup settings and the other
 * fields from the CompStore row. cmd_up_Click builds a CompInput from the fields, checks it, asks,
 * saves, refreshes the cached company info and writes the two settings. While
 * globals().compInitMode is 1 (first registration), the dialog greets once, asks before closing
 * unsaved, and on success clears the mode and accepts.
 */
#include "masters/F31_CompMst.h"

#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/MasterCache.h"
#include "common/SettingKeys.h"
#include "masters/CompStore.h"
#include "masters/MasterForm.h"
#include "ui/AddressRows.h"
#include "ui/DbBoxes.h"
#include "ui/ErrorBox.h"
#include "ui/FieldTable.h"
#include "ui/Look.h"
#include "ui/ScreenRoutines.h"
#include "ui/Services.h"
#include "ui/SettingsSave.h"
#include "ui/WindowChrome.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tolva {

using masters::CompInput;
using masters::CompStore;

namespace {
// Serves as the object name and as the prefix of error captions, as in
// "F31_CompMst(Cmd_Up_Click)".
const QString kWindow = QStringLiteral("F31_CompMst");

// Twips of the field rows: labels at the left, controls beside them.
constexpr int kLabelX = 300;
// Positions are in twips. By the kStep comment, 390 twips make 26 px, so 15 twips make one pixel.
constexpr int kCtlX = 2700;
// Row 0 starts here, leaving room for lbl_init_mes at pixel y 25.
constexpr int kTop = 690; // below the first-registration hint
// Rows 26 px apart, so the window with its title bar fits a 1366x768 screen.
constexpr int kStep = 390;

// Turns a row index into a rect in the control column. Example: row 8, the main phone, gives y =
// 690 + 8 × 390 = 3810 twips. The default height of 330 matches the caption height from cap.
QRect ctl(int row, int width, int height = 330)
{
    return {kCtlX, kTop + row * kStep, width, height};
}
// Captions end before the 必須 marks at the controls' left.
QRect cap(int row, int x = kLabelX, int width = 1800)
{
    // Same row arithmetic as ctl, for captions. The x can be overridden, as the 住所 label does with
    // width 700.
    return {x, kTop + row * kStep, width, 330};
}
// The address rows' captions stand right of the 住所 label.
constexpr FormGrid kAddressGrid {
    .captionX = 1100, .captionWidth = 1000, .fieldX = kCtlX, .top = kTop, .step = kStep};
} // namespace

// Steps run in this order: window flags and chrome, the panel and header, the field rows, the
// marks, the wiring, then the defaults and Load_Data.
F31_CompMst::F31_CompMst(QWidget *parent) : QDialog(parent)
{
    setObjectName(kWindow);
    // The fixed-size hint and the lack of min/max buttons keep the 760x740 layout from being
    // resized.
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The content area bounds come from the chrome, so the panel sits between the chrome's top and
    // bottom parts.
    const WindowChrome *chrome = masters::masterChrome(
        this, QStringLiteral("自社・自店舗情報管理"), QStringLiteral("help/es.html#es0101"), 760, 740);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Pic_Main"));
    // The panel is inset 10 px at each side and 6 px at the top and bottom of the content area.
    panel->setGeometry(
        10, chrome->contentTop() + 6, width() - 20, chrome->contentBottom() - chrome->contentTop() - 12);
    setBackground(panel, vbColor(0xF5F5F5));
    auto *header = new QLabel(QStringLiteral(" 自社・自店舗情報"), panel);
    header->setObjectName(QStringLiteral("Lbl_Header"));
    header->setGeometry(0, 0, panel->width(), 24);
    header->setFont(uiFont(10, true));
    setBackground(header, vbColor(0x808000));
    setTextColor(header, Qt::white);

    // The address block starts at row 4. The main phone starts at row 8, so rows 4 to 7 are left
    // to the address rows. Its captions sit at x 1100, right of the 住所 label.
    const AddressBlock address = masters::masterAddress({.grid = kAddressGrid,
        .row = 4,
        .zip = {.width = 1300,
            .options = {.ime = ImeMode::Off, .halfWidthDigits = true},
            .column = "ZipCD",
            .toolTip = "郵便番号を入力します。（8文字）"},
        .lookUp = {.x = 4150, .width = 2600},
        .todo = {.width = 2400, .column = "Todo"},
        .shiku = {.width = 3600, .column = "Shiku"},
        .street = {.width = 7000,
            .options = {.maxLength = 120},
            .column = "Address",
            .toolTip = "町大字以下を入力します。（120文字）"},
        .captionLabels = {"Lbl_Address_t"}});
    // Row order is the order in which FieldTable receives the rows. Txt_CompName names
    // Txt_CompNameKana as its readingBox.
    QList<FieldRow> rows {
        {.name = "Txt_DBTitle",
            .at = ctl(0, 4200),
            .caption = "システムデータ名",
            .captionName = "Lbl_DBTitle_t",
            .captionAt = cap(0),
            .options = {.ime = ImeMode::On, .maxLength = 25},
            .column = "DBTitle",
            .toolTip = "システムデータベース名を入力します。（25文字）"},
        {.name = "Lbl_DBTitle_b",
            .kind = FieldKind::Label,
            .at = {7000, kTop, 3800, 330},
            .text = "タイトルバーに表示されます。"},
        {.name = "Txt_CompName",
            .at = ctl(1, 7000),
            .caption = "会社・店舗名",
            .captionName = "Lbl_CompName_t",
            .captionAt = cap(1),
            .options = {.ime = ImeMode::On, .maxLength = 100},
            .column = "CompName",
            .readingBox = "Txt_CompNameKana",
            .toolTip = "会社・店舗名を入力します。（100文字）"},
        {.name = "Txt_CompNameKana",
            .at = ctl(2, 7000),
            .caption = "会社・店舗名(ｶﾅ)",
            .captionName = "Lbl_ChagName_Kana",
            .captionAt = cap(2),
            .options = {.ime = ImeMode::HalfKana, .maxLength = 100},
            .column = "CompNameKana",
            .toolTip = "会社・店舗名（カナ）を入力します。（100文字）"},
        {.name = "Txt_Post",
            .at = ctl(3, 7000),
            .caption = "部署・事業所",
            .captionName = "Lbl_PostName",
            .captionAt = cap(3),
            .options = {.ime = ImeMode::On, .maxLength = 100},
            .column = "Post",
            .toolTip = "部署・事業所を入力します。（100文字）"},
        {.name = "Lbl_Address_t", .kind = FieldKind::Label, .at = cap(4, kLabelX, 700), .text = "住所"},
    };
    // Appended after the 住所 label and before the phones, so the address widgets, including
    // cbo_todo, cbo_Shiku and Cmd_PostAddr, become fields of the table by name.
    rows << addressRows(address);
    // From Txt_Memo on, positions are offsets from row 15's top (690 + 15 × 390 = 6540). Txt_Other
    // there is 720 twips tall. Memo lands at 7340, the free item at 8140, and the option rows at
    // 8590 and 8990. Cmd_Up, 540 tall at 8740, spans both option rows.
    rows << QList<FieldRow> {
        {.name = "Txt_TelNo_1",
            .at = ctl(8, 2400),
            .caption = "電話番号(代表)",
            .captionName = "Lbl_TelNo",
            .captionAt = cap(8),
            .options = {.kind = InputKind::DigitsHyphen, .ime = ImeMode::Off, .maxLength = 20},
            .column = "TelNo_1",
            .toolTip = "電話番号(代表)を入力します。（20文字）"},
        {.name = "Txt_TelNo_2",
            .at = ctl(9, 2400),
            .caption = "電話番号",
            .captionName = "Lbl_MovNo",
            .captionAt = cap(9),
            .options = {.kind = InputKind::DigitsHyphen, .ime = ImeMode::Off, .maxLength = 20},
            .column = "TelNo_2",
            .toolTip = "電話番号を入力します。（20文字）"},
        {.name = "Txt_Free_No",
            .at = ctl(10, 2400),
            .caption = "フリーダイヤル",
            .captionName = "Lbl_FREENO",
            .captionAt = cap(10),
            .options = {.kind = InputKind::DigitsHyphen, .ime = ImeMode::Off, .maxLength = 20},
            .column = "Free_No",
            .toolTip = "フリーダイヤルを入力します。（20文字）"},
        {.name = "Txt_FAXNo",
            .at = ctl(11, 2400),
            .caption = "FAX",
            .captionName = "Lbl_FAXNo",
            .captionAt = cap(11),
            .options = {.kind = InputKind::DigitsHyphen, .ime = ImeMode::Off, .maxLength = 20},
            .column = "Fax_No",
            .toolTip = "ＦＡＸ番号を入力します。（20文字）"},
        {.name = "Txt_EMAIL_PC",
            .at = ctl(12, 5000),
            .caption = "E-Mail（ＰＣ）",
            .captionName = "Lbl_EMAIL_PC",
            .captionAt = cap(12),
            .options = {.ime = ImeMode::Off, .maxLength = 50, .keepQuote = true},
            .column = "EMAIL_PC",
            .toolTip = "E-MAILアドレスを入力します。（50文字）"},
        {.name = "Txt_URL",
            .at = ctl(13, 5000),
            .caption = "ホームページ",
            .captionName = "Lbl_URL",
            .captionAt = cap(13),
            .options = {.ime = ImeMode::Off, .maxLength = 50, .keepQuote = true},
            .column = "URL",
            .toolTip = "ホームページを入力します。（50文字）"},
        {.name = "Txt_ChagName",
            .at = ctl(14, 5000),
            .caption = "担当者",
            .captionName = "Lbl_ChagName",
            .captionAt = cap(14),
            .options = {.ime = ImeMode::On, .maxLength = 100, .enterMovesOn = false},
            .column = "ChagName",
            .toolTip = "担当者名を入力します。（100文字）"},
        {.name = "Txt_Other",
            .kind = FieldKind::MultiLine,
            .at = ctl(15, 7000, 720),
            .caption = "その他",
            .captionName = "Lbl_other",
            .captionAt = cap(15),
            .options = {.ime = ImeMode::On, .maxLength = 200},
            .column = "Other",
            .toolTip = "その他を入力します。（200文字）"},
        {.name = "Txt_Memo",
            .kind = FieldKind::MultiLine,
            .at = {kCtlX, kTop + 15 * kStep + 800, 7000, 720},
            .caption = "備考",
            .captionName = "Lbl_Memo",
            .captionAt = {kLabelX, kTop + 15 * kStep + 800, 2300, 330},
            .options = {.ime = ImeMode::On, .maxLength = 200},
            .column = "Memo",
            .toolTip = "備考を入力します。（200文字）"},
        {.name = "txt_Free",
            .at = {kCtlX, kTop + 15 * kStep + 1600, 1500, 330},
            .caption = "フリー項目名",
            .captionName = "lbl_Free",
            .captionAt = {kLabelX, kTop + 15 * kStep + 1600, 2300, 330},
            .options = {.ime = ImeMode::On, .maxLength = 5},
            .column = "Ido",
            .toolTip = "フリー項目を入力します。（5文字）"},
        {.name = "lbl_Free_Info1",
            .kind = FieldKind::Label,
            .at = {4300, kTop + 15 * kStep + 1600, 1200, 330},
            .text = "5文字以内"},
        {.name = "lbl_Free_Info2",
            .kind = FieldKind::Label,
            .at = {5500, kTop + 15 * kStep + 1600, 5200, 330},
            .text = "※フリー項目名を自由に設定できます。　"},
        {.name = "Opt_kubun",
            .kind = FieldKind::Options,
            .at = {kCtlX, kTop + 15 * kStep + 2050, 1100, 330},
            .caption = "新規追加時区分",
            .captionName = "Lbl_kubun",
            .captionAt = {kLabelX, kTop + 15 * kStep + 2050, 2300, 330},
            .items = {"顧客", "未顧客"},
            .itemStep = {1300, 0},
            .toolTip = "顧客か未顧客の区分を指定します。"},
        {.name = "Opt_class",
            .kind = FieldKind::Options,
            .at = {kCtlX, kTop + 15 * kStep + 2450, 1100, 330},
            .caption = "新規追加時種別",
            .captionName = "Lbl_class",
            .captionAt = {kLabelX, kTop + 15 * kStep + 2450, 2300, 330},
            .items = {"企業", "個人"},
            .itemStep = {1300, 0},
            .toolTip = "企業（会社）か個人の種別を指定します。"},
        {.name = "Cmd_Up",
            .kind = FieldKind::Button,
            .at = {8100, kTop + 15 * kStep + 2200, 2400, 540},
            .text = "更新する",
            .toolTip = "自社・自店舗情報を更新します。"},
    };
    // The form is switched to edit mode right away and never leaves it; this window has no view or
    // new mode.
    m_fields = new FieldTable(panel, rows);
    m_fields->applyMode(FormMode::Edit);
    // The combos come from addressRows rather than from the literal list, so they are fetched by
    // name after the table exists.
    cbo_todo = m_fields->get<QComboBox>(QStringLiteral("cbo_todo"));
    cbo_Shiku = m_fields->get<QComboBox>(QStringLiteral("cbo_Shiku"));
    // Each of these six controls gets a red 必須 label 38 px left of the control column, at the
    // control's own y. Each name must exist in the table, because c is dereferenced.
    for (const char *req :
        {"Txt_CompName", "Txt_CompNameKana", "Txt_ZipCD", "cbo_todo", "cbo_Shiku", "Txt_Address"}) {
        QWidget *c = m_fields->widget(QString::fromLatin1(req));
        auto *mark = new QLabel(QStringLiteral("必須"), panel);
        mark->setObjectName(QStringLiteral("lbl_Hissu_") + QString::fromLatin1(req));
        mark->setGeometry(tw(kCtlX) - 38, c->y() + 2, 34, 18);
        setTextColor(mark, Qt::red);
    }
    auto *zipMark = new QLabel(QStringLiteral("〒"), panel);
    zipMark->setObjectName(QStringLiteral("lbl_ZipMark"));
    // Placed 58 px left, so the 18 px 〒 ends 2 px before the 必須 mark of Txt_ZipCD.
    zipMark->setGeometry(tw(kCtlX) - 58, m_fields->widget(QStringLiteral("Txt_ZipCD"))->y() + 2, 18, 18);
    auto *lbl_init_mes = new QLabel(
        QStringLiteral("自社・自店舗情報を入力して「更新する」ボタンで登録してください。"), panel);
    lbl_init_mes->setObjectName(QStringLiteral("lbl_init_mes"));
    lbl_init_mes->setGeometry(10, 25, panel->width() - 20, 20);
    setTextColor(lbl_init_mes, Qt::red);
    lbl_init_mes->setFont(uiFont(9, true));

    // Address lookup errors are reported under this window's name with the Cmd_PostAddr_Click
    // suffix.
    wireAddressRows(*m_fields, address, kWindow + QStringLiteral("(Cmd_PostAddr_Click)"));
    connect(m_fields->get<QPushButton>(QStringLiteral("Cmd_Up")), &QPushButton::clicked, this,
        [this] { cmd_up_Click(); });
    // In a QDialog, auto-default buttons react to Enter. Turning that off stops Enter in a field
    // from pressing the lookup or the save.
    for (const char *b : {"Cmd_PostAddr", "Cmd_Up"})
        m_fields->get<QPushButton>(QString::fromLatin1(b))->setAutoDefault(false);

    // Load: empty fields, the prefecture list, the defaults, then the stored row.
    fillTodoCombo(cbo_todo, cbo_Shiku);
    m_fields->options(QStringLiteral("Opt_kubun")).value(0)->setChecked(true);
    m_fields->options(QStringLiteral("Opt_class")).value(0)->setChecked(true);
    Load_Data();
    // The instruction line shows only during first registration, after Load_Data has filled the
    // fields.
    lbl_init_mes->setVisible(globals().compInitMode == 1);
    centreOnScreen(this);
}

// The base showEvent runs first, so the greeting box opens over a window that is already shown.
void F31_CompMst::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_greeted limits the greeting to the first show of this dialog, and only during first
    // registration.
    if (globals().compInitMode == 1 && !m_greeted) {
        m_greeted = true;
        Services::messages().information(this, globals().appTitle,
            globals().appTitle
                + QStringLiteral("のご利用には、先に自社・店舗情報の登録が必要です。\r\n"
                                 "自社・自店舗情報を登録してください。"));
    }
}

// The option groups are set before the store is read, so they hold this PC's settings even when no
// row exists or the load fails.
void F31_CompMst::Load_Data()
{
    // The kinds are settings of this PC, shown whatever the database holds and read as the
    // customer window reads them (a value that is no number counts as the default): what the
    // window shows is written back by 更新する, so it must be what new customers get.
    const auto option = [](const char *key, int defaultValue) {
        bool ok = false;
        const int v = AppSettings::get(QString::fromLatin1(kSectionSetup), QString::fromLatin1(key))
                          .trimmed()
                          .toInt(&ok);
        // The result is normalised to an option index. Examples: "2" gives 1; "" with default 0
        // gives 0; "x" with default 1 gives 1. Index 0 is the first item (顧客 or 企業), index 1 the
        // second.
        return (ok ? v : defaultValue) != 0 ? 1 : 0;
    };
    m_fields->options(QStringLiteral("Opt_kubun")).value(option(settingkey::kCustKubun, 0))->setChecked(true);
    m_fields->options(QStringLiteral("Opt_class")).value(option(settingkey::kCustOp, 1))->setChecked(true);
    // Any exception inside is reported by guarded under the name Load_Data.
    guarded(this, kWindow, QStringLiteral("Load_Data"), [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto row = CompStore::load();
        QApplication::restoreOverrideCursor();
        // With no stored row, the fields keep their empty state and defaults, which is the case at
        // first registration.
        if (!row)
            return; // no row: the boxes keep what they hold
        QVariantMap values = *row;
        // A blank free item name is shown as フリー項目, so that text is written back by the next save.
        if (values.value(QStringLiteral("Ido")).toString().trimmed().isEmpty())
            values.insert(QStringLiteral("Ido"), QStringLiteral("フリー項目"));
        // The prefecture first (it refills the cities), then the city over the new list.
        const QString todo = values.value(QStringLiteral("Todo")).toString();
        const QString shiku = values.value(QStringLiteral("Shiku")).toString();
        // Removed so that m_fields->load does not set them in its own order. The prefecture must
        // be selected before the city, because the city list depends on it.
        values.remove(QStringLiteral("Todo"));
        values.remove(QStringLiteral("Shiku"));
        m_fields->load(values);
        selectStoredItem(cbo_todo, todo, QStringLiteral("都道府県"));
        selectStoredShiku(cbo_Shiku, shiku);
        // Marks the fields clean so that the loaded values count as unchanged.
        m_fields->markClean();
    });
    // Restores the cursor when CompStore::load throws and the lambda's own restore is skipped.
    QApplication::restoreOverrideCursor();
}

// The steps run in order: check, confirm, write the record, refresh the cached info, then save the
// settings. An early step that fails stops the later ones.
void F31_CompMst::cmd_up_Click()
{
    // The record is keyed by column name. Prefecture and city are read from the combos through the
    // helpers, not from this map.
    const QVariantMap r = m_fields->record();
    const auto v = [&r](const char *column) { return r.value(QString::fromLatin1(column)).toString(); };
    const CompInput in {.dbTitle = v("DBTitle"),
        .compName = v("CompName"),
        .compNameKana = v("CompNameKana"),
        .post = v("Post"),
        .zipCD = v("ZipCD"),
        .todo = storedItemText(cbo_todo),
        .shiku = shikuValue(cbo_Shiku),
        .address = v("Address"),
        .telNo1 = v("TelNo_1"),
        .telNo2 = v("TelNo_2"),
        .freeNo = v("Free_No"),
        .faxNo = v("Fax_No"),
        .emailPc = v("EMAIL_PC"),
        .url = v("URL"),
        .chagName = v("ChagName"),
        .other = v("Other"),
        .memo = v("Memo"),
        .freeItem = v("Ido")};

    auto &boxes = Services::messages();
    // A failed check carries the message and the name of the field to focus. Nothing is written.
    const masters::CheckFailure f = CompStore::check(in);
    if (f.failed()) {
        boxes.information(this, globals().appTitle, f.text);
        CtlSetFocus(m_fields->widget(f.focus));
        return;
    }
    // Answering no leaves the fields as typed and writes nothing.
    if (!boxes.askYesNo(
            this, globals().appTitle, QStringLiteral("自社・自店舗情報を更新します。\r\nよろしいですか？")))
        return;
    try {
        CompStore::save(in);
    } catch (...) {
        // A wait for another PC is not a refused write: 中止 says nothing, its time-out has
        // the lock-wait box.
        if (lockWaitEnd(std::current_exception()) != LockWaitEnd::None) {
            showFailure(this, kWindow, QStringLiteral("Cmd_Up_Click"), std::current_exception());
            return;
        }
        // A refused write is most often a read-only database file.
        // At the first registration the start is not done: the login shows its first-start
        // hint (with the initial password) again until it is.
        boxes.critical(this, kWindow + QStringLiteral("(Cmd_Up_Click)"),
            QStringLiteral("エラーが発生しました。【") + describeException(std::current_exception())
                + QStringLiteral("】\r\n※データベースファイルへの書き込み権限があるか確認してください。")
                + (globals().compInitMode == 1
                        ? QStringLiteral("\r\n自社・店舗情報は登録されていません。登録が済むまでは、次の起"
                                         "動でもログイン画面に初回の案内を表示します。")
                        : QString()));
        return;
    }
    // After a successful save, the shared company info is reread from the store.
    guarded(this, kWindow, QStringLiteral("Cmd_Up_Click"), [this] { storeCompInfo(GetCompInfo(this)); });
    // The customer kinds are settings of this PC: not saved, the window stays with the entries
    // (the company's record is written already and is written again, unchanged, by the next
    // click). At the first registration the record is what counts: the start goes on, with the
    // kinds in force as they were, and the box says where they are chosen again.
    const QString section = QString::fromLatin1(kSectionSetup);
    const auto first = [this](const char *name) {
        // Writes "0" for the first option and "1" otherwise, the inverse of the index Load_Data
        // reads.
        return m_fields->options(QLatin1String(name)).value(0)->isChecked() ? QStringLiteral("0")
                                                                            : QStringLiteral("1");
    };
    // saveSettings shows the given success or failure text and returns whether both values were
    // kept.
    const bool kept = saveSettings(this,
        {{section, QString::fromLatin1(settingkey::kCustKubun), first("Opt_kubun")},
            {section, QString::fromLatin1(settingkey::kCustOp), first("Opt_class")}},
        QStringLiteral("自社・店舗情報は更新しました。"),
        QStringLiteral("新規追加時区分・種別は保存されていません。") + settingsRepair().then
            + (globals().compInitMode == 1
                    // The start's own mark of a first start goes to the same file: not kept.
                    ? QStringLiteral("、環境設定の「自社・店舗情報」で選び直してください。\n"
                                     "次の起動でも、ログイン画面に初回の案内（初期パスワード）を表示します。")
                    : QStringLiteral("、もう一度「更新する」を押してください。")));
    // Outside first registration, a settings failure ends here. The window keeps its entries and
    // is not reloaded, so the user can press 更新する again.
    if (!kept && globals().compInitMode != 1)
        return;
    // At first registration the stored record completes setup even if the settings were not kept.
    // The mode is cleared and the dialog accepts; m_saved makes done skip the leave question.
    if (globals().compInitMode == 1) {
        if (kept)
            boxes.information(this, globals().appTitle,
                QStringLiteral("自社・店舗情報を更新しました。\r\nTOLVA 顧客管理の準備が出来ました。"));
        globals().compInitMode = 0;
        m_saved = true;
        accept();
        return;
    }
    boxes.information(this, globals().appTitle, QStringLiteral("自社・店舗情報を更新しました。"));
    // Reloads the stored row, so the window shows what was saved, including the Ido default.
    Load_Data();
}

// Returns true without asking once the record is saved, or outside first registration. Yes is the
// default button of the question.
bool F31_CompMst::confirmLeave()
{
    if (m_saved || globals().compInitMode != 1)
        return true;
    return Services::messages().askYesNo(this, globals().appTitle,
        QStringLiteral("自社・自店舗情報が登録されていません。\r\n"
                       "※ご利用される場合、最初に自社・自店舗情報の登録が必要です。\r\n\r\n"
                       "終了してもよろしいですか？"),
        QMessageBox::Yes);
}

void F31_CompMst::done(int result)
{
    // Only a close that is not an accept is questioned. A no answer keeps the dialog open.
    if (result != QDialog::Accepted && !confirmLeave())
        return;
    // Set before closing, so any later done call does not ask again.
    m_saved = true; // asked once
    QDialog::done(result);
}

} // namespace tolva
