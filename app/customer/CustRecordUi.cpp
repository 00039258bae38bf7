/*
 * Builds the widgets of the customer record pane and hands the pane named pointers to them. The
 * small helpers describe each row as a FieldRow in twips (15 per pixel). Each FieldTable then
 * turns its rows into widgets inside a given parent. setupUi places the captions, tinted panels
 * and tables in pixels, then looks the widgets up by the object names given in their rows, so
 * every table must exist before its look-ups. addressBlock describes the postal address rows,
 * which addressRows expands into the address table, and boxes returns the text boxes as one list.
 */
#include "customer/CustRecordUi.h"

#include "common/VbColor.h"
#include "customer/CustPaneKit.h"
#include "ui/AddressRows.h"
#include "ui/FieldTable.h"
#include "ui/Look.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tolva::customer {

using namespace pane;

namespace {

// A rectangle of the layout in pixels, as the field table takes it (twips).
QRect T(int x, int y, int w, int h)
{
    // Every value is scaled by 15, so T(2, 2, 100, 22) gives QRect(30, 30, 1500, 330), while
    // rectangles passed straight to caption, makeLabel or panel stay in pixels.
    return QRect(x * 15, y * 15, w * 15, h * 15);
}

// A text row with its caption label; kind is not set, so the row keeps FieldRow's default kind
// unless kindOf changes it.
FieldRow text(const char *name, QRect at, const QString &caption, const char *captionName, QRect captionAt,
    FieldOptions options, const QString &tip = {})
{
    FieldRow f;
    f.name = QLatin1String(name);
    f.at = at;
    f.caption = caption;
    f.captionName = QLatin1String(captionName);
    f.captionAt = captionAt;
    f.options = options;
    f.toolTip = tip;
    return f;
}

// Takes the row by value and returns the changed copy, so it can wrap a text() call inline, as
// cbo_gyoDai and txt_alart do.
FieldRow kindOf(FieldRow f, FieldKind kind)
{
    f.kind = kind;
    return f;
}

// The caption goes into text rather than caption, so a button row names no separate caption label.
FieldRow pushButton(const char *name, const QString &caption, QRect at)
{
    FieldRow f;
    f.name = QLatin1String(name);
    f.kind = FieldKind::Button;
    f.text = caption;
    f.at = at;
    return f;
}

// first is the first radio button's rectangle; itemStep shifts each later button step pixels to
// the right, so Opt_sex with first at fx and step 70 puts its three buttons at fx, fx + 70 and fx
// + 140.
FieldRow optionRow(const char *name, const QString &caption, const char *captionName, QRect captionAt,
    QRect first, QStringList items, int step, const QString &tip = {})
{
    FieldRow f;
    f.name = QLatin1String(name);
    f.kind = FieldKind::Options;
    f.at = first;
    f.caption = caption;
    f.captionName = QLatin1String(captionName);
    f.captionAt = captionAt;
    f.items = items;
    f.itemStep = QPoint(step * 15, 0);
    f.toolTip = tip;
    return f;
}

// The check box carries its own text, so the row has no caption label.
FieldRow checkRow(const char *name, const QString &caption, QRect at)
{
    FieldRow f;
    f.name = QLatin1String(name);
    f.kind = FieldKind::Check;
    f.text = caption;
    f.at = at;
    return f;
}

} // namespace

// The postal code to the building, on the pane's rows; the map buttons stand beside the street.
AddressBlock CustRecordUi::addressBlock()
{
    // Unlike the rows below, these grid values skip T and are multiplied by 15 inline.
    const int cx = kCaptionX, fx = kFieldX;
    // The grid top, 202 pixels, is also the y of the 〒 mark that setupUi places beside the postal
    // code box.
    return {.grid = {.captionX = cx * 15, .captionWidth = 124 * 15, .fieldX = fx * 15, .top = 202 * 15},
        .zip = {.name = QStringLiteral("txt_ZipCD"),
            .caption = QStringLiteral("郵便番号"),
            .captionName = QStringLiteral("lbl_ZipCD"),
            .width = 110 * 15, // eight full-width characters, as an import may store them
            .captionWidth = 100 * 15,
            .options = {.kind = InputKind::DigitsHyphen},
            .toolTip = QStringLiteral("郵便番号を指定します。")},
        .lookUp = {.x = (fx + 116) * 15, .width = 180 * 15},
        .todo = {.name = QStringLiteral("cbo_todo"),
            .caption = QStringLiteral("都道府県、市区町村"),
            .captionName = QStringLiteral("lbl_Todo"),
            .width = 130 * 15},
        // Room for a kept city with its mark, "千代田区千代田（マスタ外）".
        .shiku = {.name = QStringLiteral("cbo_Shiku"), .width = 220 * 15},
        .shikuBeside = (fx + 136) * 15,
        .street = {.name = QStringLiteral("txt_Addr2"),
            .caption = QStringLiteral("町大字、番地"),
            .captionName = QStringLiteral("lbl_OOAZA"),
            .width = 266 * 15,
            .options = {.maxLength = 100, .dropLineBreaks = true},
            .toolTip = QStringLiteral("町大字、番地などを入力します。（全角100文字）")},
        // Wide enough for their captions to keep clear of their edges.
        .besideStreet = {pushButton("Cmd_MAP", QStringLiteral("地図を表示"), T(fx + 272, 253, 72, 24)),
            pushButton("Cmd_Root", QStringLiteral("行き方検索"), T(fx + 346, 253, 72, 24))},
        .building = {.name = QStringLiteral("txt_Addr3"),
            .caption = QStringLiteral("ビル名、フロアなど"),
            .captionName = QStringLiteral("lbl_Bill"),
            .width = 300 * 15,
            .options = {.maxLength = 100, .dropLineBreaks = true},
            .toolTip = QStringLiteral("ビル名、フロア番号などを入力します。（全角100文字）")}};
}

// The pane keeps its own load, save and looks, which follow the customer rules (combo matching,
// age, stored forms, the read-only colour of this pane) rather than the kit's defaults. Its
// one-line boxes drop a pasted line break, as the stored value loses it.
void CustRecordUi::setupUi(QFrame *pane)
{
    using K = InputKind;
    using I = ImeMode;
    // The pane is used as a plain QWidget parent for the caption, label, panel and button helpers.
    QWidget *p = pane;
    const int cx = kCaptionX, fx = kFieldX;

    // The customer number has a caption in the caption column and a sunken label in the field
    // column; the lock information label sits to its right on the same row.
    caption(p, "lbl_CustNo_t", QStringLiteral("顧客番号"), QRect(cx, 6, 120, 22));
    lbl_CustNo = makeLabel(p, "lbl_CustNo", QString(), QRect(fx, 6, 90, 22));
    lbl_CustNo->setFrameShape(QFrame::Panel);
    lbl_CustNo->setFrameShadow(QFrame::Sunken);
    Lbl_Lock_Info = makeLabel(p, "Lbl_Lock_Info", QString(), QRect(240, 6, 310, 22));
    setBack(Lbl_Lock_Info, 0x9CFFFF);
    Lbl_Lock_Info->setContentsMargins(4, 0, 4, 0); // the text clear of the tinted face's edge
    setFore(Lbl_Lock_Info, 0x0000FF);

    // The tinted panels start 2 px before their captions, which keep the caption column.
    Pic_Type = panel(p, "Pic_Type", QRect(cx - 2, 32, 302, 26));
    // Rows inside a panel are relative to it: the panel starts at cx - 2, so the caption at 2
    // lands at cx, and the buttons at fx - cx + 6 land at fx + 4.
    auto *typeTable = new FieldTable(Pic_Type,
        {optionRow("Opt_kubun", QStringLiteral("区分"), "Lbl_kubun_t", T(2, 2, 100, 22),
            T(fx - cx + 6, 3, 76, 20), {QStringLiteral("顧客"), QStringLiteral("未顧客")}, 80,
            QStringLiteral("顧客か未顧客の区分を指定します。"))});
    // The class panel fills the rest of the row, from 308 to 550, with its buttons 56 pixels in.
    Pic_Class = panel(p, "Pic_Class", QRect(308, 32, 242, 26));
    auto *classTable = new FieldTable(Pic_Class,
        {optionRow("Opt_class", QStringLiteral("種別"), "Lbl_class_t", T(2, 2, 50, 22), T(56, 3, 76, 20),
            {QStringLiteral("企業"), QStringLiteral("個人")}, 80,
            QStringLiteral("企業（会社）か個人の種別を指定します。"))});

    // The name, its reading and the department show their longest values whole; the reading
    // of the name goes into the kana box.
    FieldRow kanji = text("txt_CompName_Kanji", T(fx, 64, 376, 22), QStringLiteral("名前・会社名"),
        "lbl_CompName_Kanji", T(cx, 64, 124, 22), {.ime = I::On, .maxLength = 30, .dropLineBreaks = true},
        QStringLiteral("名前、会社名を入力します。（30文字以内）"));
    // readingBox names the kana row by object name, so it must match the second row's name below.
    kanji.readingBox = QStringLiteral("txt_CompName_Kana");
    auto *names = new FieldTable(p,
        {kanji,
            text("txt_CompName_Kana", T(fx, 90, 376, 22), QStringLiteral("名前・会社名(ｶﾅ)"),
                "lbl_CompName_Kana", T(cx, 90, 124, 22),
                {.ime = I::HalfKana, .maxLength = 50, .dropLineBreaks = true},
                QStringLiteral("名前、会社名をカタカナで入力します。（30文字以内）"))});

    // The company panel and the person panel share one place.
    Pic_comp = panel(p, "Pic_comp", QRect(0, 116, 556, 80));
    // Rows are relative to Pic_comp, so the department row at 2 sits at 118 in the pane.
    auto *comp = new FieldTable(Pic_comp,
        {text("txt_Post", T(fx, 2, 376, 22), QStringLiteral("部署・所属・役職"), "lbl_Post",
             T(cx, 2, 124, 22), {.ime = I::On, .maxLength = 30, .dropLineBreaks = true},
             QStringLiteral("部署名、所属を入力します。（30文字以内）")),
            text("txt_Tanto", T(fx, 28, 200, 22), QStringLiteral("ご担当者"), "lbl_tanto", T(cx, 28, 124, 22),
                {.ime = I::On, .maxLength = 15, .dropLineBreaks = true},
                QStringLiteral("担当者名を入力します。（15文字以内）")),
            kindOf(text("cbo_gyoDai", T(fx, 54, 260, 22), QStringLiteral("業種"), "lbl_gyo",
                       T(cx, 54, 124, 22), {}),
                FieldKind::Combo)});
    // Both panels are created at the same rectangle; the pane decides which of the two is shown.
    Pic_Custmer = panel(p, "Pic_Custmer", QRect(0, 116, 556, 80));
    // The sex row and the birthday row stack inside the person panel, at 2 and 30.
    Pic_Sex = panel(Pic_Custmer, "Pic_Sex", QRect(0, 2, 556, 26));
    auto *sexTable = new FieldTable(Pic_Sex,
        {optionRow("Opt_sex", QStringLiteral("性別"), "lbl_sex_t", T(cx, 2, 124, 22), T(fx, 3, 66, 20),
            {QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("不明")}, 70,
            QStringLiteral("性別を指定します。"))});
    Pic_Birth = panel(Pic_Custmer, "Pic_Birth", QRect(0, 30, 556, 28));
    auto *birthTable = new FieldTable(Pic_Birth,
        {optionRow("Opt_Birth", QStringLiteral("誕生日"), "lbl_birthday_t", T(cx, 3, 124, 22),
            T(fx, 4, 86, 20), {QStringLiteral("指定しない"), QStringLiteral("指定する")}, 90)});
    // The date box is created outside the field table. Its x is fx + 184 because the second
    // birthday option ends at fx + 4 + 90 + 86 = fx + 180.
    DTP_BirthDay = new QDateEdit(Pic_Birth);
    DTP_BirthDay->setObjectName(QStringLiteral("DTP_BirthDay"));
    DTP_BirthDay->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    DTP_BirthDay->setCalendarPopup(true);
    DTP_BirthDay->setGeometry(fx + 184, 3, 110, 22);
    // The age figure is right-aligned so it stands against the 歳 label placed after it.
    lbl_old = makeLabel(Pic_Birth, "lbl_old", QString(), QRect(fx + 300, 3, 40, 22));
    lbl_old->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    makeLabel(Pic_Birth, "lbl_old_t", QStringLiteral("歳"), QRect(fx + 344, 3, 20, 22));

    // The phone, mail, home page and free rows are appended to the address rows so that one table
    // holds them all and one set of look-ups finds their widgets.
    QList<FieldRow> addressTable = addressRows(addressBlock());
    // The number boxes show 20 characters whole.
    addressTable << QList<FieldRow> {
        text("Txt_tel1", T(fx, 306, 154, 22), QStringLiteral("電話番号(1)"), "lbl_tel1", T(cx, 306, 124, 22),
            {.kind = K::DigitsHyphen, .ime = I::Off, .maxLength = 20},
            QStringLiteral("電話番号を指定します。（半角20文字)")),
        text("Txt_tel2", T(380, 306, 154, 22), QStringLiteral("電話番号(2)"), "lbl_tel2", T(290, 306, 90, 22),
            {.kind = K::DigitsHyphen, .ime = I::Off, .maxLength = 20},
            QStringLiteral("電話番号を指定します。（半角20文字)")),
        text("txt_fax", T(fx, 332, 154, 22), QStringLiteral("FAX"), "lbl_fax", T(cx, 332, 124, 22),
            {.kind = K::DigitsHyphen, .ime = I::Off, .maxLength = 20},
            QStringLiteral("FAX番号を指定します。（半角20文字)")),
        text("txt_email", T(fx, 358, 270, 22), QStringLiteral("メールアドレス"), "lbl_email",
            T(cx, 358, 124, 22), {.ime = I::Off, .maxLength = 100, .keepQuote = true, .dropLineBreaks = true},
            QStringLiteral("メールアドレスを指定します。（半角100文字)")),
        pushButton("cmd_MAIL", QStringLiteral("メールソフトを起動"), T(fx + 276, 357, 140, 24)),
        text("txt_url", T(fx, 384, 270, 22), QStringLiteral("ホームページ"), "lbl_url", T(cx, 384, 124, 22),
            {.ime = I::Off, .maxLength = 100, .keepQuote = true, .dropLineBreaks = true},
            QStringLiteral(
                "ホームページアドレスを指定します。※「http://」から入力してください。（半角100文字)")),
        pushButton("Cmd_Web", QStringLiteral("ホームページ表示"), T(fx + 276, 383, 140, 24)),
        // The free item leaves the input method to the user.
        text("Txt_Free", T(fx, 410, 200, 22), QStringLiteral("フリー項目"), "lbl_Free", T(cx, 410, 124, 22),
            {.maxLength = 25, .dropLineBreaks = true})};
    auto *address = new FieldTable(p, addressTable);
    // The address table is kept as a whole, beside the single widgets taken from it below.
    addressFields = address;
    // The note sits to the right of the free item box, which ends at fx + 200.
    lbl_Free_Info_Sale2 = makeLabel(p, "lbl_Free_Info_Sale2",
        QStringLiteral("※項目名は環境設定の自社・\n自店舗管理で設定できます。"),
        QRect(fx + 204, 407, 222, 27));
    // Two lines in the small type of a note, between the row above and the one below.
    lbl_Free_Info_Sale2->setFont(tolva::uiFont(8));
    lbl_Free_Info_Sale2->setWordWrap(true);

    // The caption stands outside Pic_Fuyo in the caption column, while the check boxes sit inside
    // the panel at the field column.
    caption(p, "Lbl_fuyo", QStringLiteral("不要事項"), QRect(cx, 436, 124, 22));
    Pic_Fuyo = panel(p, "Pic_Fuyo", QRect(fx, 434, 300, 26));
    auto *fuyo = new FieldTable(Pic_Fuyo,
        {checkRow("chk_NoMail", QStringLiteral("メール不要"), T(4, 3, 96, 20)),
            checkRow("Chk_NoFAX", QStringLiteral("FAX不要"), T(104, 3, 90, 20)),
            checkRow("Chk_NoDM", QStringLiteral("DM不要"), T(198, 3, 90, 20))});
    auto *fuyoInfo = makeLabel(p, "Lbl_FuyoInfo",
        QStringLiteral("チェックを付けると、「メール一括送信」、「ＦＡＸ送付状印刷」、\n「ＤＭ宛名印刷」で"
                       "それぞれ指定できなくなります。"),
        QRect(fx, 460, 420, 30));
    fuyoInfo->setWordWrap(true);

    // enterMovesOn is false, so Enter in the 200-character remarks box makes a new line instead of
    // moving on.
    auto *remarks = new FieldTable(p,
        {kindOf(text("txt_alart", T(fx, 494, 420, 60), QStringLiteral("備考 (200文字)"), "Lbl_Alart",
                    T(cx, 494, 124, 22), {.ime = I::On, .maxLength = 200, .enterMovesOn = false}),
            FieldKind::MultiLine)});
    // Enter walks the record's fields in their order (street, then building; e-mail, then home
    // page): the look-up buttons beside them come after the remarks, so no Enter opens a map.
    QWidget *lookUpsAfter = remarks->widget(QStringLiteral("txt_alart"));
    // QWidget::setTabOrder(a, b) puts b right after a, so this chain gives remarks, map, route,
    // mail, then home page.
    for (const char *lookUp : {"Cmd_MAP", "Cmd_Root", "cmd_MAIL", "Cmd_Web"}) {
        QWidget *button = address->widget(QString::fromLatin1(lookUp));
        QWidget::setTabOrder(lookUpsAfter, button);
        lookUpsAfter = button;
    }
    // The registration date has its own frame: caption at 0 and box at 64, below the remarks.
    auto *frm_In = new QFrame(p);
    frm_In->setObjectName(QStringLiteral("frm_In"));
    frm_In->setGeometry(cx, 558, 220, 28);
    auto *inDate = new FieldTable(frm_In,
        {text("Txt_Indate", T(64, 3, 100, 22), QStringLiteral("登録日"), "lbl_Indate", T(0, 3, 60, 22), {})});

    // Copies the first n radio buttons of an option row into a member array; n matches the number
    // of items each row was given.
    auto opt = [](FieldTable *t, const char *name, QRadioButton **out, int n) {
        const QList<QRadioButton *> buttons = t->options(QLatin1String(name));
        for (int i = 0; i < n; ++i)
            out[i] = buttons.at(i);
    };
    opt(typeTable, "Opt_kubun", Opt_kubun, 2);
    opt(classTable, "Opt_class", Opt_class, 2);
    opt(sexTable, "Opt_sex", Opt_sex, 3);
    opt(birthTable, "Opt_Birth", Opt_Birth, 2);
    // Each group is taken from the row's first button, since the buttons of one option row share a
    // group.
    grp_kubun = Opt_kubun[0]->group();
    grp_class = Opt_class[0]->group();
    grp_sex = Opt_sex[0]->group();
    grp_birth = Opt_Birth[0]->group();
    // Widgets are found by the object names given in the rows above, so a renamed row needs the
    // same name here.
    txt_CompName_Kanji = names->get<QLineEdit>(QStringLiteral("txt_CompName_Kanji"));
    txt_CompName_Kana = names->get<QLineEdit>(QStringLiteral("txt_CompName_Kana"));
    lbl_CompName_Kanji = names->captionOf(QStringLiteral("txt_CompName_Kanji"));
    lbl_CompName_Kana = names->captionOf(QStringLiteral("txt_CompName_Kana"));
    txt_Post = comp->get<QLineEdit>(QStringLiteral("txt_Post"));
    txt_Tanto = comp->get<QLineEdit>(QStringLiteral("txt_Tanto"));
    cbo_gyoDai = comp->get<QComboBox>(QStringLiteral("cbo_gyoDai"));
    // These look-ups all search the address table, which also holds the phone, mail, home page and
    // free rows.
    auto line = [address](const char *n) { return address->get<QLineEdit>(QLatin1String(n)); };
    auto cap = [address](const char *n) { return address->captionOf(QLatin1String(n)); };
    auto btn = [address](const char *n) { return address->get<QPushButton>(QLatin1String(n)); };
    txt_ZipCD = line("txt_ZipCD");
    // The 〒 mark is a plain pane label 16 pixels left of the field column, on the postal code row.
    makeLabel(p, "lbl_ZipMark", QStringLiteral("〒"), QRect(fx - 16, 202, 14, 22));
    Cmd_PostAddr = btn("Cmd_PostAddr");
    cbo_todo = address->get<QComboBox>(QStringLiteral("cbo_todo"));
    cbo_Shiku = address->get<QComboBox>(QStringLiteral("cbo_Shiku"));
    txt_Addr2 = line("txt_Addr2");
    Cmd_MAP = btn("Cmd_MAP");
    Cmd_Root = btn("Cmd_Root");
    txt_Addr3 = line("txt_Addr3");
    Txt_tel1 = line("Txt_tel1");
    Txt_tel2 = line("Txt_tel2");
    txt_fax = line("txt_fax");
    txt_email = line("txt_email");
    cmd_MAIL = btn("cmd_MAIL");
    txt_url = line("txt_url");
    Cmd_Web = btn("Cmd_Web");
    Txt_Free = line("Txt_Free");
    lbl_Free = cap("Txt_Free");
    chk_NoMail = fuyo->get<QCheckBox>(QStringLiteral("chk_NoMail"));
    Chk_NoFAX = fuyo->get<QCheckBox>(QStringLiteral("Chk_NoFAX"));
    Chk_NoDM = fuyo->get<QCheckBox>(QStringLiteral("Chk_NoDM"));
    txt_alart = remarks->get<QPlainTextEdit>(QStringLiteral("txt_alart"));
    setFore(txt_alart, 0xFF0000); // the remarks are drawn in blue
    Txt_Indate = inDate->get<QLineEdit>(QStringLiteral("Txt_Indate"));
    // The registration date is read-only, and the loop below leaves its colour alone.
    Txt_Indate->setReadOnly(true);
    // findChildren searches the whole tree, so the boxes inside panels and tables are coloured
    // too.
    for (QLineEdit *e : p->findChildren<QLineEdit *>())
        if (e != Txt_Indate)
            setFore(e, vbcolors::CaptionNormal);

    // The three history buttons share the registration date row, to the right of its frame.
    cmd_Mail_List = button(p, "cmd_Mail_List", QStringLiteral("メール送信履歴"), QRect(230, 560, 104, 24));
    Cmd_DM_List = button(p, "Cmd_DM_List", QStringLiteral("DM宛名印刷履歴"), QRect(338, 560, 104, 24));
    cmd_Fax_List = button(p, "cmd_Fax_List", QStringLiteral("FAX送付状履歴"), QRect(446, 560, 104, 24));
    // The add, edit and delete buttons share their places with the save, cancel and
    // duplicate-check buttons, at cx, 110 and 214 on row 600.
    cmd_cust_add = button(p, "cmd_cust_add", QStringLiteral("顧客を追加"), QRect(cx, 600, 100, 30));
    cmd_cust_upd = button(p, "cmd_cust_upd", QStringLiteral("顧客を編集"), QRect(110, 600, 100, 30));
    cmd_cust_Del = button(p, "cmd_cust_Del", QStringLiteral("削除"), QRect(214, 600, 70, 30));
    cmd_cust_Set = button(p, "cmd_cust_Set", QStringLiteral("登録する"), QRect(cx, 600, 100, 30));
    cmd_cust_cancel = button(p, "cmd_cust_cancel", QStringLiteral("取　消"), QRect(110, 600, 100, 30));
    Cmd_CustCheck = button(p, "Cmd_CustCheck", QStringLiteral("重複確認"), QRect(214, 600, 90, 30));
    cmd_websr = button(p, "cmd_websr", QStringLiteral("WEB検索"), QRect(450, 600, 100, 30));
}

QList<QWidget *> CustRecordUi::boxes() const
{
    // Only text boxes are listed: no combos, option buttons or check boxes. The kana name comes
    // before the kanji name, and the read-only registration date is included.
    return {txt_CompName_Kana, txt_CompName_Kanji, txt_Post, txt_Tanto, txt_ZipCD, txt_Addr2, txt_Addr3,
        Txt_tel1, Txt_tel2, txt_email, txt_fax, txt_url, Txt_Free, txt_alart, Txt_Indate};
}

} // namespace tolva::customer
