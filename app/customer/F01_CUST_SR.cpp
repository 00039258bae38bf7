/*
 * A modal dialog in which the user ticks customer search conditions, fills the matching controls
 * and runs a search whose SQL is built by SearchSql. The constructor lays out every control from
 * one FieldTable row list and then binds the named member pointers by looking each name up.
 * showModal runs prepare first, which reads the industries in use, resets everything in all_init,
 * ticks rows from the m_SR presets and places the focus, and then runs exec. Ticking a row,
 * whether by code or by the user, enables and colours that row's controls through Chk_SR_Click.
 * Cmd_SR_Click gathers conditions(), checks and counts them, and stores the SELECT and summary
 * before it accepts.
 */
#include "customer/F01_CUST_SR.h"

#include "common/AppGlobals.h"
#include "common/MasterCache.h"
#include "common/MasterReaders.h"
#include "common/WindowCaption.h"
#include "customer/SearchSql.h"
#include "ui/DbBoxes.h"
#include "ui/ErrorBox.h"
#include "ui/FieldTable.h"
#include "ui/Look.h"
#include "ui/ScreenRoutines.h"
#include "ui/Services.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <stdexcept>

namespace tolva::customer {

namespace {

// Colour values passed through vbColor: kTickedBack fills a ticked caption, kMemoRowBack and
// kFilterRowBack fill the unticked captions of the memo rows and of the rows from CondMail on,
// kDisabledBack fills unticked line edits and combos, and kCountFore colours the count labels.
constexpr std::uint32_t kDialogBack = 0xE4DCCB;
constexpr std::uint32_t kPanelBack = 0xF5F5F5;
constexpr std::uint32_t kTickedBack = 0xFFFF80;
constexpr std::uint32_t kMemoRowBack = 0xD8BD9A;
constexpr std::uint32_t kFilterRowBack = 0x9CFFFF;
constexpr std::uint32_t kDisabledBack = 0xE0E0E0;
constexpr std::uint32_t kCountFore = 0xFF0000;

// Top of each condition row, in twips (the address and word rows take two lines).
constexpr int kRowY[kSearchConditionCount]
    = {480, 870, 1260, 1650, 2040, 2430, 3180, 3570, 3960, 4560, 5160, 5550, 5940, 6330, 6720, 7110};
// Left edge, in twips, of the first control in every condition row; the check-box captions start
// at 180 and are 1695 wide.
constexpr int kCtlX = 1920;

// All geometry in this file is given in twips, and each of the four values goes through tw
// separately.
QRect px(int x, int y, int w, int h)
{
    return QRect(tw(x), tw(y), tw(w), tw(h));
}

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Changes only the Base role, which is the field fill of a line edit or combo, and keeps the
// widget's other palette colours.
void setBase(QWidget *w, std::uint32_t bbggrr)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, vbColor(bbggrr));
    w->setPalette(p);
}

// The object name is set only when one is given, so only the count labels and lbl_info_addr can be
// found by name; the height defaults to one 300-twip row.
QLabel *fixedText(
    QWidget *parent, const QString &text, int x, int y, int w, int h = 300, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(px(x, y, w, h));
    return l;
}

// Sets the override cursor only when asked to, and its destructor restores it only in that case,
// so each set is matched by one restore even when the wrapped call throws.
class WaitCursor
{
public:
    explicit WaitCursor(bool on) : m_on(on)
    {
        if (m_on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
    }
    // Copying is deleted so that a second object cannot restore a cursor it never set.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_on;
};

// The first item whose text equals the value; the current item stays when none does.
void selectText(QComboBox *combo, const QString &value)
{
    // The match is exact and case-sensitive: a value of "05" finds nothing in the 1 to 31 day
    // lists, and the combo keeps the value all_init gave it.
    const int i = combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        combo->setCurrentIndex(i);
}

// Entry 0 (the empty entry), then the first entry equal to the value.
void selectPreset(QComboBox *combo, const QString &value)
{
    // Unlike selectText, an unmatched value leaves the empty entry chosen, so chosenItem reports
    // nothing for that combo.
    combo->setCurrentIndex(0);
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == value) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

QString chosenItem(const QComboBox *combo)
{
    // Index 0 is the empty entry all_init puts first, and -1 means there is no entry at all, so
    // both give an empty string; index 3 gives that item's text.
    return combo->currentIndex() >= 1 ? combo->currentText() : QString();
}

// The text is trimmed and must parse in the yyyy/MM/dd form. The exception is not caught here, so
// it leaves applyPresets and prepare and reaches the opener.
QDate presetDate(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy/MM/dd"));
    if (!d.isValid())
        throw std::runtime_error(
            QStringLiteral("日付として読めない検索条件です。(%1)").arg(text).toStdString());
    return d;
}

} // namespace

// m_target is set in the initialiser list because windowName and buildUi both depend on it;
// centreOnScreen runs last because buildUi is what fixes the dialog's size.
F01_CUST_SR::F01_CUST_SR(SearchTarget target, QWidget *parent) : QDialog(parent), m_target(target)
{
    setObjectName(windowName());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(uiFont(9));
    buildUi();
    centreOnScreen(this);
}

// Serves as both the dialog's object name and the name that guarded reports with.
QString F01_CUST_SR::windowName() const
{
    return SearchSql::dialogName(m_target);
}

// This is an inclusive index, and every loop uses <=. Chk_SR entries past it are never bound and
// stay null.
int F01_CUST_SR::lastCondition() const
{
    return SearchSql::lastCondition(m_target);
}

void F01_CUST_SR::buildUi()
{
    const bool wb = m_target == SearchTarget::Workbench;
    const int width = wb ? 9810 : 9840;
    const int height = wb ? 8550 : 7455;
    // The fixed size is the twip size less 120 wide and 465 high, mapped through tw.
    setFixedSize(tw(width - 120), tw(height - 465));
    setBackground(this, vbColor(kDialogBack));

    // Drawn first, so the condition rows lie on it.
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    // The panel ends 420 twips below the top of the last condition row. With a last condition of
    // 12, for example, that is 5940 + 420 = 6360, so the panel is 6300 high and the buttons sit at
    // 6420.
    const int panelBottom = kRowY[lastCondition()] + 420;
    panel->setGeometry(px(60, 60, width - 240, panelBottom - 60));
    panel->setFrameShape(QFrame::Panel);
    setBackground(panel, vbColor(kPanelBack));
    fixedText(this, u("検索する項目にチェックを付けて、条件を指定してください。"), 180, 120, 5400);
    fixedText(this, wb ? u("※複数指定できます。") : u("※複数指定で絞込みができます。"), 5640, 120, 3600);

    // One caption per kRowY entry, 16 in all, indexed by condition. Entry 12 stays empty here
    // because prepare sets it from masterCache().freeItemLabel.
    const QStringList checkCaptions
        = {u("区　分"), u("顧客番号"), u("種　別"), u("電話番号"), u("名前・会社名"), u("住　所"),
            u("業　種"), u("誕生日"), wb ? u("備考") : u("備　考"), u("メモ内容"), u("顧客登録日"),
            u("メモ登録日"), QString(), u("メールアドレス有り、「メール不要」以外の顧客のみ表示"),
            u("FAX番号有り、「FAX不要」以外の顧客のみ表示"), u("「DM不要」以外の顧客のみ表示")};
    // Tooltips parallel to checkCaptions, index for index; .at() needs both lists to reach
    // lastCondition().
    const QStringList checkTips = {u("顧客区分を検索します。"), u("顧客番号で検索します。"),
        u("顧客種別で検索します。"), u("電話番号で検索します。"), u("名前、会社名で検索します。"),
        u("住所で検索します。都道府県、市区町村だけでも検索可能です。"),
        u("業種で検索します。（種別が企業のみ）"), u("誕生日で検索します。（種別が個人のみ）"),
        u("備考の内容から検索します。"), u("メモの内容から検索します。"),
        u("顧客情報の新規登録日で検索します。"), u("メモの登録日で検索します。"), QString(),
        u("メールアドレス有り、「メール不要」以外の顧客のみ検索"),
        u("FAX番号有り、「FAX不要」以外の顧客のみ検索"), u("「DM不要」以外の顧客のみ検索")};

    using K = InputKind;
    using I = ImeMode;
    // The check boxes from condition 13 on are 7935 twips wide because those filter rows have no
    // controls, and the caption is the whole condition.
    QList<FieldRow> rows;
    // The table order is the Tab order: the check boxes, the inputs, the buttons, then the
    // AND/OR options of the word conditions.
    for (int i = 0; i <= lastCondition(); ++i)
        rows << FieldRow {.name = QStringLiteral("Chk_SR_%1").arg(i),
            .kind = FieldKind::Check,
            .at = QRect(180, kRowY[i], i >= 13 ? 7935 : 1695, 300),
            .text = checkCaptions.at(i),
            .options = {.enterMovesOn = false, .focusLook = false},
            .toolTip = checkTips.at(i)};
    const QString monthTip = u("誕生月を指定します。");
    const QString dayTip = u("誕生日を指定します。");
    // Plain numbers with no leading zero, so that selectText can match them against
    // QString::number values such as the current month.
    QStringList months, days;
    for (int m = 1; m <= 12; ++m)
        months << QString::number(m);
    for (int d = 1; d <= 31; ++d)
        days << QString::number(d);
    const QString dateTipCust = u("顧客登録日の期間指定が出来ます。（1日なら同じ日を両方に指定します。）");
    const QString dateTipMemo = u("メモ登録日の期間指定が出来ます。（1日なら同じ日を両方に指定します。）");
    // Shared by the four date pickers; Enter does nothing in them.
    const FieldOptions dateOptions {.enterMovesOn = false, .focusLook = false};
    // The names below are the object names that get<> and options() look up. Cmd_SR_Click also
    // finds the control to focus by name from a refusal, so a renamed row must still match
    // SearchSql. The two buttons are 2800 wide, from centre−3000 and centre+200, which leaves 200
    // twips on each side of the centre.
    rows << FieldRow {.name = "Opt_kubun",
        .kind = FieldKind::Options,
        .at = QRect(kCtlX, kRowY[0], 900, 300),
        .items = {u("顧客"), u("未顧客")},
        .itemStep = {2160, 0}}
         << FieldRow {.name = "Txt_SRno",
                .at = QRect(kCtlX, kRowY[1], 2400, 330),
                .options = {.kind = K::Digits, .ime = I::Off, .maxLength = 15},
                .toolTip = u("顧客番号を入力します。")}
         << FieldRow {.name = "Opt_Class",
                .kind = FieldKind::Options,
                .at = QRect(kCtlX, kRowY[2], 900, 300),
                .items = {u("企業"), u("個人")},
                .itemStep = {2160, 0}}
         << FieldRow {.name = "Txt_SRtel",
                .at = QRect(kCtlX, kRowY[3], 3000, 330),
                .options = {.kind = K::DigitsHyphen, .ime = I::Off, .maxLength = 20},
                .toolTip = u("電話番号を入力します。（一部可）")}
         << FieldRow {.name = "Txt_SRcomp",
                .at = QRect(kCtlX, kRowY[4], 4800, 330),
                .options = {.ime = I::On, .maxLength = 100},
                .toolTip = u("名前、会社名を入力します。（一部可）")}
         << FieldRow {.name = "cbo_SRTodo",
                .kind = FieldKind::Combo,
                .at = QRect(kCtlX, kRowY[5], 1800, 330),
                .options = {.focusLook = false},
                .toolTip = u("都道府県を指定します。")}
         << FieldRow {.name = "cbo_SRShiku",
                .kind = FieldKind::Combo,
                .at = QRect(kCtlX + 1860, kRowY[5], 2700, 330),
                .options = {.focusLook = false},
                .toolTip = u("市区町村を指定します。")}
         << FieldRow {.name = "Txt_SRaddr",
                .at = QRect(kCtlX, kRowY[5] + 360, 4800, 330),
                .options = {.ime = I::On, .maxLength = 100},
                .toolTip = u("町大字以下を指定します。（一部可）")}
         << FieldRow {.name = "cbo_SRGyoDai",
                .kind = FieldKind::Combo,
                .at = QRect(kCtlX, kRowY[6], 4200, 330),
                .options = {.focusLook = false},
                .toolTip = u("業種を指定します。（登録されている業種のみ表示されます。）")}
         << FieldRow {.name = "Cbo_SR_Birth_M_St",
                .kind = FieldKind::Combo,
                .at = QRect(kCtlX, kRowY[7], 700, 330),
                .options = {.focusLook = false},
                .items = months,
                .toolTip = monthTip}
         << FieldRow {.name = "Cbo_SR_Birth_D_St",
                .kind = FieldKind::Combo,
                .at = QRect(kCtlX + 960, kRowY[7], 700, 330),
                .options = {.focusLook = false},
                .items = days,
                .toolTip = dayTip}
         << FieldRow {.name = "Cbo_SR_Birth_M_Ed",
                .kind = FieldKind::Combo,
                .at = QRect(kCtlX + 2220, kRowY[7], 700, 330),
                .options = {.focusLook = false},
                .items = months,
                .toolTip = monthTip}
         << FieldRow {.name = "Cbo_SR_Birth_D_Ed",
                .kind = FieldKind::Combo,
                .at = QRect(kCtlX + 3180, kRowY[7], 700, 330),
                .options = {.focusLook = false},
                .items = days,
                .toolTip = dayTip}
         << FieldRow {.name = "Txt_SRBiko",
                .at = QRect(kCtlX, kRowY[8], 3600, 330),
                .options = {.ime = I::On, .maxLength = 100},
                .toolTip = u("備考の内容を指定します。（一部可）")}
         << FieldRow {.name = "Txt_SRMemo",
                .at = QRect(kCtlX, kRowY[9], 3600, 330),
                .options = {.ime = I::On, .maxLength = 100},
                .toolTip = u("メモの内容を指定します。（一部可）")}
         << FieldRow {.name = "DTP_SRCustA",
                .kind = FieldKind::Date,
                .at = QRect(kCtlX, kRowY[10], 1600, 330),
                .options = dateOptions,
                .toolTip = dateTipCust}
         << FieldRow {.name = "DTP_SRCustB",
                .kind = FieldKind::Date,
                .at = QRect(kCtlX + 1900, kRowY[10], 1600, 330),
                .options = dateOptions,
                .toolTip = dateTipCust}
         << FieldRow {.name = "DTP_SRMemoA",
                .kind = FieldKind::Date,
                .at = QRect(kCtlX, kRowY[11], 1600, 330),
                .options = dateOptions,
                .toolTip = dateTipMemo}
         << FieldRow {.name = "DTP_SRMemoB",
                .kind = FieldKind::Date,
                .at = QRect(kCtlX + 1900, kRowY[11], 1600, 330),
                .options = dateOptions,
                .toolTip = dateTipMemo}
         << FieldRow {.name = "Txt_SRFree",
                .at = QRect(kCtlX, kRowY[12], 3600, 330),
                .options = {.maxLength = 25}}
         << FieldRow {.name = "Cmd_SR",
                .kind = FieldKind::Button,
                .at = QRect(width / 2 - 3000, panelBottom + 60, 2800, 450),
                .text = u("検　索　実　行"),
                .options = {.enterMovesOn = false, .focusLook = false},
                .toolTip = u("顧客検索を実行します。")}
         << FieldRow {.name = "Cmd_Cancel",
                .kind = FieldKind::Button,
                .at = QRect(width / 2 + 200, panelBottom + 60, 2800, 450),
                .text = u("キャンセル"),
                .options = {.enterMovesOn = false, .focusLook = false},
                .toolTip = wb ? u("顧客検索指定画面を閉じます。") : u("画面を閉じます。")}
         << FieldRow {.name = "Opt_Biko",
                .kind = FieldKind::Options,
                .at = QRect(kCtlX + 3720, kRowY[8] - 60, 3800, 270),
                .options = {.enterMovesOn = false, .focusLook = false},
                .items
                = {u("すべてを含むデータを検索する。(and)"), u("いずれかを含むデータを検索する。(or)")},
                .itemStep = {0, 270}}
         << FieldRow {.name = "Opt_Memo",
                .kind = FieldKind::Options,
                .at = QRect(kCtlX + 3720, kRowY[9] - 60, 3800, 270),
                .options = {.enterMovesOn = false, .focusLook = false},
                .items
                = {u("すべてを含むデータを検索する。(and)"), u("いずれかを含むデータを検索する。(or)")},
                .itemStep = {0, 270}};
    // The FieldTable creates the widgets from the rows, so every lookup below has to come after
    // this line.
    m_fields = new FieldTable(this, rows);

    // Only rows up to lastCondition() get a check box pointer.
    for (int i = 0; i <= lastCondition(); ++i)
        Chk_SR[size_t(i)] = m_fields->get<QCheckBox>(QStringLiteral("Chk_SR_%1").arg(i));
    // Each option group has to yield two buttons; .at() fails otherwise.
    for (int i = 0; i < 2; ++i) {
        Opt_kubun[i] = m_fields->options(QStringLiteral("Opt_kubun")).at(i);
        Opt_Class[i] = m_fields->options(QStringLiteral("Opt_Class")).at(i);
        Opt_Biko[i] = m_fields->options(QStringLiteral("Opt_Biko")).at(i);
        Opt_Memo[i] = m_fields->options(QStringLiteral("Opt_Memo")).at(i);
    }
    Txt_SRno = m_fields->get<QLineEdit>(QStringLiteral("Txt_SRno"));
    Txt_SRtel = m_fields->get<QLineEdit>(QStringLiteral("Txt_SRtel"));
    Txt_SRcomp = m_fields->get<QLineEdit>(QStringLiteral("Txt_SRcomp"));
    cbo_SRTodo = m_fields->get<QComboBox>(QStringLiteral("cbo_SRTodo"));
    cbo_SRShiku = m_fields->get<QComboBox>(QStringLiteral("cbo_SRShiku"));
    Txt_SRaddr = m_fields->get<QLineEdit>(QStringLiteral("Txt_SRaddr"));
    cbo_SRGyoDai = m_fields->get<QComboBox>(QStringLiteral("cbo_SRGyoDai"));
    Cbo_SR_Birth_M_St = m_fields->get<QComboBox>(QStringLiteral("Cbo_SR_Birth_M_St"));
    Cbo_SR_Birth_D_St = m_fields->get<QComboBox>(QStringLiteral("Cbo_SR_Birth_D_St"));
    Cbo_SR_Birth_M_Ed = m_fields->get<QComboBox>(QStringLiteral("Cbo_SR_Birth_M_Ed"));
    Cbo_SR_Birth_D_Ed = m_fields->get<QComboBox>(QStringLiteral("Cbo_SR_Birth_D_Ed"));
    Txt_SRBiko = m_fields->get<QLineEdit>(QStringLiteral("Txt_SRBiko"));
    Txt_SRMemo = m_fields->get<QLineEdit>(QStringLiteral("Txt_SRMemo"));
    DTP_SRCustA = m_fields->get<QDateEdit>(QStringLiteral("DTP_SRCustA"));
    DTP_SRCustB = m_fields->get<QDateEdit>(QStringLiteral("DTP_SRCustB"));
    DTP_SRMemoA = m_fields->get<QDateEdit>(QStringLiteral("DTP_SRMemoA"));
    DTP_SRMemoB = m_fields->get<QDateEdit>(QStringLiteral("DTP_SRMemoB"));
    Txt_SRFree = m_fields->get<QLineEdit>(QStringLiteral("Txt_SRFree"));
    Cmd_SR = m_fields->get<QPushButton>(QStringLiteral("Cmd_SR"));
    Cmd_Cancel = m_fields->get<QPushButton>(QStringLiteral("Cmd_Cancel"));

    // Each field's caption label is its row's check box.
    for (int i = 0; i <= CondFree; ++i) {
        for (QWidget *w : rowControls(i)) {
            // Only the AND/OR options of the word rows are skipped here. The kubun and class
            // options do take the row's caption.
            if (qobject_cast<QRadioButton *>(w) && (i == CondBiko || i == CondMemo))
                continue; // the AND/OR options colour no caption
            // The options are copied, changed and written back, so the other settings from the row
            // table are kept.
            FieldBehaviour *fb = FieldBehaviour::of(w);
            FieldOptions o = fb->options();
            o.captionLabel = Chk_SR[size_t(i)];
            fb->setOptions(o);
        }
    }

    // Enter never picks a default button: in a date picker it does nothing.
    Cmd_SR->setAutoDefault(false);
    Cmd_Cancel->setAutoDefault(false);
    // Together with setAutoDefault(false), this filter makes Enter press only the button that has
    // the focus.
    Cmd_SR->installEventFilter(this);
    Cmd_Cancel->installEventFilter(this);
    // The 11.25 bold font goes to the captions and to the text and combo inputs. The birthday
    // combos, date pickers and radio buttons keep the dialog's 9-point font.
    QFont bold = uiFont(11.25, true);
    for (int i = 0; i <= lastCondition(); ++i)
        Chk_SR[size_t(i)]->setFont(bold);
    for (QWidget *w : std::initializer_list<QWidget *> {Txt_SRno, Txt_SRtel, Txt_SRcomp, Txt_SRaddr,
             Txt_SRBiko, Txt_SRMemo, Txt_SRFree, cbo_SRTodo, cbo_SRShiku, cbo_SRGyoDai})
        w->setFont(bold);
    setBackground(Cmd_SR, vbColor(0x58DEFE));
    setBackground(Cmd_Cancel, vbColor(0xC0C0FF));

    // Fixed texts and count labels of the rows.
    const auto countLabel = [this](const char *name, int x, int y) {
        // The label sits 40 twips below its row's top and is 240 high. all_init fills in its text.
        QLabel *l = fixedText(this, QString(), x, y + 40, 1200, 240, name);
        l->setFont(uiFont(8.25));
        setTextColor(l, vbColor(kCountFore));
        return l;
    };
    // The offsets 960 and 3120 put each count just to the right of its option, since the second
    // option starts 2160 twips after the first: 2160 + 960 = 3120.
    Lbl_CustCnt = countLabel("Lbl_CustCnt", kCtlX + 960, kRowY[0]);
    Lbl_NoCustCnt = countLabel("Lbl_NoCustCnt", kCtlX + 3120, kRowY[0]);
    Lbl_ClassCnt1 = countLabel("Lbl_ClassCnt1", kCtlX + 960, kRowY[2]);
    Lbl_ClassCnt2 = countLabel("Lbl_ClassCnt2", kCtlX + 3120, kRowY[2]);
    fixedText(this, u("を含むデータを検索する。"), kCtlX + 4860, kRowY[4], 2800);
    fixedText(this, u("を含むデータを検索する。"), kCtlX + 4860, kRowY[5] + 360, 2800);
    // Only the workbench variant shows this hint next to the city combo.
    if (wb)
        fixedText(this, u("町大字、ビル名など"), kCtlX + 4620, kRowY[5], 2400, 300, "lbl_info_addr");
    // Centred between the boxes, 2 px from each.
    for (const auto &[text, x] : {std::pair {"月", 720}, {"日", 1680}, {"月", 2940}, {"日", 3900}})
        fixedText(this, u(text), kCtlX + x, kRowY[7], 240)->setAlignment(Qt::AlignCenter);
    fixedText(this, u("～"), kCtlX + 1950, kRowY[7], 240);
    fixedText(this, u("に誕生日の顧客を検索する。"), kCtlX + 4200, kRowY[7], 3000);
    fixedText(this, u("スペース区切りで複数指定。"), kCtlX, kRowY[8] + 330, 3600, 240);
    fixedText(this, u("スペース区切りで複数指定。"), kCtlX, kRowY[9] + 330, 3600, 240);
    fixedText(this, u("～"), kCtlX + 1630, kRowY[10], 240);
    fixedText(this, u("に登録された顧客を検索する。"), kCtlX + 3600, kRowY[10], 3200);
    fixedText(this, u("～"), kCtlX + 1630, kRowY[11], 240);
    fixedText(this, u("に登録されたメモを検索する。"), kCtlX + 3600, kRowY[11], 3200);

    for (int i = 0; i <= lastCondition(); ++i) {
        QCheckBox *chk = Chk_SR[size_t(i)];
        setTextColor(chk, vbColor(vbcolors::CaptionNormal));
        // toggled fires on every change, including setChecked from all_init and applyPresets, so
        // the colours and enabled state always follow the tick.
        connect(chk, &QCheckBox::toggled, this, [this, i](bool on) { Chk_SR_Click(i, on, false); });
        // clicked comes after toggled for the same click, so the row is already enabled when
        // Chk_SR_Click moves the focus into it; a user untick moves no focus.
        connect(chk, &QCheckBox::clicked, this, [this, i](bool on) {
            if (on)
                Chk_SR_Click(i, on, true);
        });
    }
    bindShikuCombo(cbo_SRTodo, cbo_SRShiku);
    connect(Cmd_SR, &QPushButton::clicked, this, [this] { Cmd_SR_Click(); });
    // Cancel rejects at once, so m_resultSql and m_resultSummary keep whatever they held before.
    connect(Cmd_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The order of each list matters: placeStartFocus and a user tick both start at the first control,
// and placeStartFocus falls back to the last one.
QList<QWidget *> F01_CUST_SR::rowControls(int i) const
{
    switch (i) {
    case CondKubun:
        return {Opt_kubun[0], Opt_kubun[1]};
    case CondCustNo:
        return {Txt_SRno};
    case CondClass:
        return {Opt_Class[0], Opt_Class[1]};
    case CondTel:
        return {Txt_SRtel};
    case CondName:
        return {Txt_SRcomp};
    case CondAddress:
        return {cbo_SRTodo, cbo_SRShiku, Txt_SRaddr};
    case CondGyoDai:
        return {cbo_SRGyoDai};
    case CondBirthday:
        return {Cbo_SR_Birth_M_St, Cbo_SR_Birth_D_St, Cbo_SR_Birth_M_Ed, Cbo_SR_Birth_D_Ed};
    case CondBiko:
        return {Txt_SRBiko, Opt_Biko[0], Opt_Biko[1]};
    case CondMemo:
        return {Txt_SRMemo, Opt_Memo[0], Opt_Memo[1]};
    case CondCustDate:
        return {DTP_SRCustA, DTP_SRCustB};
    case CondMemoDate:
        return {DTP_SRMemoA, DTP_SRMemoB};
    case CondFree:
        return {Txt_SRFree};
    // The filter rows, and any index past CondFree, have no controls, so ticking them enables
    // nothing and moves no focus.
    default:
        return {};
    }
}

void F01_CUST_SR::Chk_SR_Click(int i, bool ticked, bool byUser)
{
    if (byUser) {
        // The tick by the user moves the focus into the row's first control.
        const QList<QWidget *> controls = rowControls(i);
        if (!controls.isEmpty())
            CtlSetFocus(controls.first());
        return;
    }
    // This path runs only for a change of the tick's state; the user path above has already
    // returned.
    QCheckBox *chk = Chk_SR[size_t(i)];
    // The unticked colour is chosen by row: the memo rows first, then every row from CondMail on,
    // otherwise the dialog colour. Any ticked row uses kTickedBack.
    std::uint32_t rest = kDialogBack;
    if (i == CondMemo || i == CondMemoDate)
        rest = kMemoRowBack;
    else if (i >= CondMail)
        rest = kFilterRowBack;
    // The row colour behind the caption; the tick box itself stays white (the style fills it
    // with Base), so an unticked box never looks ticked.
    QPalette look = chk->palette();
    look.setColor(QPalette::Window, vbColor(ticked ? kTickedBack : rest));
    look.setColor(QPalette::Base, vbColor(vbcolors::White));
    chk->setPalette(look);
    // Without autoFillBackground the Window colour would not be painted behind the check box.
    chk->setAutoFillBackground(true);
    // Every control of the row follows the tick. Only line edits and combos also get a fill
    // change; date pickers and radio buttons show only their disabled look.
    for (QWidget *w : rowControls(i)) {
        w->setEnabled(ticked);
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w))
            setBase(w, ticked ? vbcolors::White : kDisabledBack);
    }
}

// The order matters: all_init unticks every row and fills the combos that applyPresets then
// selects into, so presets applied first would be wiped. placeStartFocus comes last because it
// reads the final ticks.
bool F01_CUST_SR::prepare()
{
    setWindowTitle(windowCaption(QStringLiteral("検索条件指定")));
    DBConnect(this);
    try {
        masterCache().usedGyoChuList = readUsedGyoChuList();
    } catch (const ReaderError &e) {
        showReaderError(this, e);
        // A read that gave up waiting for a lock stops the opening. Any other read error goes on
        // with an empty industry list, so cbo_SRGyoDai offers only its empty entry.
        if (e.lockWait() != LockWaitEnd::None)
            return false;
        masterCache().usedGyoChuList = {};
    }
    all_init();
    applyPresets();
    // conditions() reads this caption back as freeCaption.
    Chk_SR[CondFree]->setText(masterCache().freeItemLabel);
    placeStartFocus();
    return true;
}

// For example, with the kubun row ticked and its second option chosen, the first option is passed
// over because it is neither chosen nor last, and the focus lands on the second. In the Biko row
// the text box comes first and takes the focus. With no row ticked, the focus stays on the kubun
// tick.
void F01_CUST_SR::placeStartFocus()
{
    // Where the user goes on: the first ticked condition (the last search's), at its first box
    // or chosen option, else the first tick, so a Space or digits typed at once go where they
    // are seen to go.
    QWidget *start = Chk_SR[CondKubun];
    // The scan runs over the whole array and skips null entries, because rows past lastCondition()
    // are never bound.
    for (int i = 0; i < int(Chk_SR.size()); ++i) {
        if (!Chk_SR[size_t(i)] || !Chk_SR[size_t(i)]->isChecked())
            continue;
        start = Chk_SR[size_t(i)];
        const QList<QWidget *> controls = rowControls(i);
        for (QWidget *c : controls) {
            auto *option = qobject_cast<QRadioButton *>(c);
            // The last control is accepted even when it is an unchosen option, so a row whose
            // options are all unchosen still gets a focus target.
            if (c && c->isEnabled() && (!option || option->isChecked() || c == controls.last())) {
                start = c;
                break;
            }
        }
        break;
    }
    start->setFocus(Qt::OtherFocusReason);
}

void F01_CUST_SR::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The focus frame of the tick the keyboard starts on shows from the start (a show resets it).
    setAttribute(Qt::WA_KeyboardFocusChange);
}

// When prepare fails, the dialog is never shown.
int F01_CUST_SR::showModal()
{
    if (!prepare())
        return QDialog::Rejected;
    return exec();
}

void F01_CUST_SR::all_init()
{
    // guarded reports any exception under this dialog's name, so all_init never throws to its
    // caller.
    guarded(this, windowName(), QStringLiteral("all_init"), [this] {
        Opt_kubun[0]->setChecked(true);
        Opt_Class[0]->setChecked(true);
        for (QLineEdit *t : {Txt_SRno, Txt_SRtel, Txt_SRcomp, Txt_SRaddr, Txt_SRBiko, Txt_SRMemo, Txt_SRFree})
            t->clear();
        const QDate today = Services::clock().now().date();
        for (QDateEdit *d : {DTP_SRCustA, DTP_SRCustB, DTP_SRMemoA, DTP_SRMemoB})
            d->setDate(today);

        cbo_SRGyoDai->clear();
        // Entry 0 is the empty "no choice" entry that chosenItem and selectPreset rely on.
        cbo_SRGyoDai->addItem(QString(), 0);
        for (const UsedGyoChuRec &r : masterCache().usedGyoChuList)
            cbo_SRGyoDai->addItem(r.GyoChuName);
        cbo_SRGyoDai->setCurrentIndex(0);

        cbo_SRTodo->clear();
        cbo_SRTodo->addItem(QString(), 0);
        // Starts on the empty entry, so when the company's prefecture is not in the list, nothing
        // is chosen.
        int own = 0;
        for (const TodoRec &r : masterCache().todoList) {
            cbo_SRTodo->addItem(r.TodoName);
            if (r.TodoName == masterCache().compInfo.Todo)
                own = cbo_SRTodo->count() - 1; // the last match wins
        }
        cbo_SRTodo->setCurrentIndex(own);
        // Runs only after cbo_SRTodo's index is final.
        Set_ShikuCombo(cbo_SRTodo, cbo_SRShiku);

        for (int i = 0; i <= lastCondition(); ++i) {
            // setChecked(false) emits nothing for a box that is already unticked, so the direct
            // call gives every row its unticked colour and disabled state.
            Chk_SR[size_t(i)]->setChecked(false);
            Chk_SR_Click(i, false, false);
        }
        Opt_Biko[0]->setChecked(true);
        Opt_Memo[0]->setChecked(true);

        // The birthday range of the current month; its last day is the first of the next
        // month minus one day.
        const QString month = QString::number(today.month());
        selectText(Cbo_SR_Birth_M_St, month);
        selectText(Cbo_SR_Birth_D_St, QStringLiteral("1"));
        selectText(Cbo_SR_Birth_M_Ed, month);
        const QDate next = today.addMonths(1);
        // For month 4, the first of month 5 minus one day is day 30. In December, addMonths rolls
        // over into January of the next year, and the result is 31.
        selectText(Cbo_SR_Birth_D_Ed, QString::number(QDate(next.year(), next.month(), 1).addDays(-1).day()));

        // Only the customer main window shows the hourglass while the counts are read.
        const bool hourglass = m_target == SearchTarget::CustomerMain;
        CustomerCounts counts;
        {
            // The cursor is restored as the block ends, before the labels are set, and also when
            // customerCounts throws.
            WaitCursor wait(hourglass);
            counts = SearchSql::customerCounts();
        }
        Lbl_CustCnt->setText(QString::number(counts.customers) + u("件"));
        Lbl_NoCustCnt->setText(QString::number(counts.prospects) + u("件"));
        Lbl_ClassCnt1->setText(QString::number(counts.companies) + u("件"));
        Lbl_ClassCnt2->setText(QString::number(counts.persons) + u("件"));
    });
}

// Each non-empty preset ticks its row, which enables the row through toggled, and then fills the
// row's controls. Presets that are empty leave all_init's values in place.
void F01_CUST_SR::applyPresets()
{
    const SearchSummary &p = m_SR;
    const auto tick = [this](int i) { Chk_SR[size_t(i)]->setChecked(true); };
    if (!p.kubun.isEmpty()) {
        tick(CondKubun);
        // Any kubun other than the first caption text chooses the second option; the class choice
        // below works the same way.
        Opt_kubun[p.kubun == u("顧客") ? 0 : 1]->setChecked(true);
    }
    if (!p.custNo.isEmpty()) {
        tick(CondCustNo);
        Txt_SRno->setText(p.custNo);
    }
    if (!p.custClass.isEmpty()) {
        tick(CondClass);
        Opt_Class[p.custClass == u("企業") ? 0 : 1]->setChecked(true);
    }
    if (!p.tel.isEmpty()) {
        tick(CondTel);
        Txt_SRtel->setText(p.tel);
    }
    if (!p.name.isEmpty()) {
        tick(CondName);
        Txt_SRcomp->setText(p.name);
    }
    if (!p.todo.isEmpty()) {
        tick(CondAddress);
        // An unknown prefecture goes back to the empty entry, which replaces the company
        // prefecture that all_init chose.
        selectPreset(cbo_SRTodo, p.todo);
    }
    if (!p.shiku.isEmpty()) {
        tick(CondAddress);
        selectPreset(cbo_SRShiku, p.shiku);
    }
    if (!p.addr.isEmpty()) {
        tick(CondAddress);
        Txt_SRaddr->setText(p.addr);
    }
    if (!p.gyoDai.isEmpty()) {
        tick(CondGyoDai);
        selectPreset(cbo_SRGyoDai, p.gyoDai);
    }
    // Any one of the four birthday parts ticks the row. A part that is empty or unmatched keeps
    // the current-month range set by all_init.
    if (!p.birthMonthFrom.isEmpty() || !p.birthDayFrom.isEmpty() || !p.birthMonthTo.isEmpty()
        || !p.birthDayTo.isEmpty()) {
        tick(CondBirthday);
        selectText(Cbo_SR_Birth_M_St, p.birthMonthFrom);
        selectText(Cbo_SR_Birth_D_St, p.birthDayFrom);
        selectText(Cbo_SR_Birth_M_Ed, p.birthMonthTo);
        selectText(Cbo_SR_Birth_D_Ed, p.birthDayTo);
    }
    if (!p.biko.isEmpty()) {
        tick(CondBiko);
        Txt_SRBiko->setText(p.biko);
    }
    if (!p.memo.isEmpty()) {
        tick(CondMemo);
        Txt_SRMemo->setText(p.memo);
    }
    const auto datePreset = [&](const QString &text, QDateEdit *box, int cond) {
        if (text.isEmpty())
            return;
        tick(cond);
        // A date that cannot be read throws at this point, after the earlier rows have already
        // been ticked and filled.
        box->setDate(presetDate(text));
    };
    datePreset(p.custDateFrom, DTP_SRCustA, CondCustDate);
    datePreset(p.custDateTo, DTP_SRCustB, CondCustDate);
    datePreset(p.memoDateFrom, DTP_SRMemoA, CondMemoDate);
    datePreset(p.memoDateTo, DTP_SRMemoB, CondMemoDate);
    if (!p.free.isEmpty()) {
        tick(CondFree);
        Txt_SRFree->setText(p.free);
    }
    // The mail, FAX and DM flags are read only for the workbench target.
    if (m_target == SearchTarget::Workbench) {
        if (p.mailOnly)
            tick(CondMail);
        if (p.faxOnly)
            tick(CondFax);
        if (p.dmOnly)
            tick(CondDm);
    }
}

SearchConditions F01_CUST_SR::conditions() const
{
    SearchConditions c;
    // Only rows up to lastCondition() are copied; the rest keep SearchConditions' defaults.
    for (int i = 0; i <= lastCondition(); ++i)
        c.ticked[size_t(i)] = Chk_SR[size_t(i)]->isChecked();
    // Gives 0 or 1 for the chosen option, and -1 when neither is checked.
    c.kubun = Opt_kubun[0]->isChecked() ? 0 : (Opt_kubun[1]->isChecked() ? 1 : -1);
    c.custNo = Txt_SRno->text();
    c.custClass = Opt_Class[0]->isChecked() ? 0 : (Opt_Class[1]->isChecked() ? 1 : -1);
    c.tel = Txt_SRtel->text();
    c.name = Txt_SRcomp->text();
    c.todo = chosenItem(cbo_SRTodo);
    c.shiku = chosenItem(cbo_SRShiku);
    c.addr = Txt_SRaddr->text();
    c.gyoDai = chosenItem(cbo_SRGyoDai);
    // Values are read whether or not their row is ticked; c.ticked tells SearchSql which ones
    // apply.
    c.birthMonthFrom = Cbo_SR_Birth_M_St->currentText();
    c.birthDayFrom = Cbo_SR_Birth_D_St->currentText();
    c.birthMonthTo = Cbo_SR_Birth_M_Ed->currentText();
    c.birthDayTo = Cbo_SR_Birth_D_Ed->currentText();
    c.biko = Txt_SRBiko->text();
    c.bikoAllWords = Opt_Biko[0]->isChecked();
    c.memo = Txt_SRMemo->text();
    c.memoAllWords = Opt_Memo[0]->isChecked();
    // The date pickers of unticked rows still hold all_init's date of today.
    c.custDateFrom = DTP_SRCustA->date();
    c.custDateTo = DTP_SRCustB->date();
    c.memoDateFrom = DTP_SRMemoA->date();
    c.memoDateTo = DTP_SRMemoB->date();
    c.free = Txt_SRFree->text();
    c.freeCaption = Chk_SR[CondFree]->text();
    return c;
}

void F01_CUST_SR::Cmd_SR_Click()
{
    guarded(this, windowName(), QStringLiteral("Cmd_SR_Click"), [this] {
        // The steps are: check the conditions, count the matches, ask when SearchSql wants to, and
        // then build and store the result. Any exception is reported by guarded and keeps the
        // dialog open.
        const SearchConditions c = conditions();
        if (const auto refusal = SearchSql::check(c, m_target)) {
            Services::messages().warning(this, globals().appTitle, refusal->message);
            // The refusal names the control to focus by its object name, which is looked up among
            // the dialog's children.
            CtlSetFocus(findChild<QWidget *>(refusal->focus));
            return;
        }
        const BoundSql tail = SearchSql::tail(c, m_target);
        qint64 count = 0;
        {
            WaitCursor wait(true);
            count = SearchSql::count(tail);
        }
        // The question's default button is Yes; any other answer leaves the dialog open with no
        // result stored.
        if (SearchSql::asksFirst(count)) {
            const auto answer = Services::messages().show(this, QMessageBox::Warning, globals().appTitle,
                SearchSql::question(count, m_target), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            if (answer != QMessageBox::Yes)
                return;
        }
        // The whole hand-back is made before anything reaches the opener.
        BoundSql sql = SearchSql::select(tail, m_target);
        SearchSummary summary = SearchSql::summary(c, m_target);
        // The SELECT and the summary are built in locals and moved in only after both succeed, so
        // a throw in either leaves the stored result as it was.
        m_resultSql = std::move(sql);
        m_resultSummary = std::move(summary);
        accept();
    });
}

// Installed only on Cmd_SR and Cmd_Cancel. Keypad Enter carries KeypadModifier, so only a bare
// Return or Enter is taken here.
bool F01_CUST_SR::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on a focused button presses it, as Space does.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers() == Qt::NoModifier) {
            if (auto *button = qobject_cast<QPushButton *>(watched)) {
                // Returning true consumes the key, so the button is pressed only once.
                button->click();
                return true;
            }
        }
    }
    // Every other event is passed on unchanged.
    return QDialog::eventFilter(watched, event);
}

} // namespace tolva::customer
