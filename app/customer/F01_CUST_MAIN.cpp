#include "customer/F01_CUST_MAIN.h"

#include "common/AppGlobals.h"
#include "common/Counters.h"
#include "common/CustomerDelete.h"
#include "common/MasterCache.h"
#include "common/VbColor.h"
#include "common/WebLinks.h"
#include "common/WindowCaption.h"
#include "common/WindowOpener.h"
#include "customer/CustomerLinks.h"
#include "customer/CustomerRules.h"
#include "customer/CustomerStore.h"
#include "customer/F01_CUST_SR.h"
#include "customer/F11_Cust_Check.h"
#include "customer/ResultListModel.h"
#include "customer/SearchSummaryLabels.h"
#include "ui/Look.h"
#include "ui/DbBoxes.h"
#include "ui/ErrorBox.h"
#include "ui/FieldBehaviour.h"
#include "ui/FieldTable.h"
#include "ui/ImeReading.h"
#include "ui/PostAddrForm.h"
#include "ui/ScreenRoutines.h"
#include "ui/Services.h"
#include "ui/ShellRoutines.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

namespace tolva::customer {

namespace {

const QString kWin = QStringLiteral("F01_CUST_MAIN");
const QString kCrLf = QStringLiteral("\r\n");

int pendingCtiFlg = 0;
QString pendingCtiNewNo;

// Twips of the layout to pixels at 96 dpi.
int tw(int twips)
{
    return (twips + 7) / 15;
}

void setBack(QWidget *w, std::uint32_t bbggrr)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, vbColor(bbggrr));
    p.setColor(QPalette::Window, vbColor(bbggrr));
    p.setColor(QPalette::Button, vbColor(bbggrr));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setFore(QWidget *w, std::uint32_t bbggrr)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, vbColor(bbggrr));
    p.setColor(QPalette::Text, vbColor(bbggrr));
    w->setPalette(p);
}

constexpr std::uint32_t kLockedBack = 0xE0FEFE;

void clearGroup(QButtonGroup *group)
{
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

// Combo matching of a loaded value: the empty item first, then the first item equal to it.
void selectExact(QComboBox *combo, const QString &value)
{
    combo->setCurrentIndex(0);
    if (value.isEmpty())
        return;
    const int n = combo->count();
    for (int i = 0; i < n; ++i) {
        if (combo->itemText(i) == value) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

void setLocked(QWidget *box, bool locked)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->setReadOnly(locked);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(box))
        p->setReadOnly(locked);
    else if (auto *c = qobject_cast<QComboBox *>(box))
        c->setEnabled(!locked); // a combo box has no read-only state of its own
}

// Selects the shown row above (-1) or below (+1) the selected one; false at the ends or when empty.
bool stepRow(QTreeView *list, int delta)
{
    const int n = list->model()->rowCount();
    const QModelIndex current = list->currentIndex();
    if (n == 0 || !current.isValid())
        return false;
    const int i = current.row() + delta;
    if (i < 0 || i >= n)
        return false;
    list->setCurrentIndex(list->model()->index(i, 0));
    list->scrollTo(list->currentIndex());
    return true;
}

} // namespace

void F01_CUST_MAIN::setNextPopupRole(int ctiFlg, const QString &newNo)
{
    pendingCtiFlg = ctiFlg;
    pendingCtiNewNo = newNo;
}

F01_CUST_MAIN::F01_CUST_MAIN(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(kWin);
    m_Int_CTI_Flg = pendingCtiFlg;
    m_Str_CTI_NewNo = pendingCtiNewNo;
    pendingCtiFlg = 0;
    pendingCtiNewNo.clear();
    m_subWinFlg = globals().custSubWinFlg;
    buildUi();
    attachFields();
    Form_Load();
}

// ---------------------------------------------------------------------------------------------
// Building

namespace {

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, QRect g)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(g);
    return l;
}

QLabel *caption(QWidget *parent, const char *name, const QString &text, QRect g)
{
    QLabel *l = makeLabel(parent, name, text, g);
    setFore(l, vbcolors::CaptionNormal);
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, QRect g)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(g);
    b->setAutoDefault(true); // Enter on a focused button clicks it
    return b;
}

QFrame *panel(QWidget *parent, const char *name, QRect g)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setGeometry(g);
    return f;
}

QTreeWidget *listView(QWidget *parent, const char *name, QRect g)
{
    auto *l = new QTreeWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(g);
    l->setRootIsDecorated(false);
    l->setAllColumnsShowFocus(true);
    l->setUniformRowHeights(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

// Columns as key, header and width in twips; a width of 0 is a hidden key column.
void setColumns(QTreeWidget *list, const QList<std::pair<QString, int>> &columns)
{
    list->clear();
    list->setColumnCount(int(columns.size()));
    QStringList headers;
    for (const auto &c : columns)
        headers << c.first;
    list->setHeaderLabels(headers);
    for (int i = 0; i < columns.size(); ++i) {
        list->setColumnHidden(i, columns.at(i).second == 0);
        if (columns.at(i).second > 0)
            list->setColumnWidth(i, tw(columns.at(i).second));
    }
}

} // namespace

void F01_CUST_MAIN::buildUi()
{
    resize(1192, 720);
    buildTop();
    buildSearchPane();
    buildRecordPane();
    buildMemoPane();
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setGeometry(0, 698, 1192, 22);
    StatusBar1->setSizeGripEnabled(false);
    auto *panel1 = new QLabel(StatusBar1);
    panel1->setObjectName(QStringLiteral("StatusBar1_Panel1"));
    auto *panel2 = new QLabel(StatusBar1);
    panel2->setObjectName(QStringLiteral("StatusBar1_Panel2"));
    StatusBar1->addWidget(panel1, 1);
    StatusBar1->addWidget(panel2, 0);
    setFixedSize(size());
}

void F01_CUST_MAIN::buildTop()
{
    Pict_TOP = panel(this, "Pict_TOP", QRect(0, 0, 1192, 44));
    setBack(Pict_TOP, 0xFFFFFF);
    Image1 = makeLabel(Pict_TOP, "Image1", globals().appTitle, QRect(10, 6, 300, 32));
    QFont f = Image1->font();
    f.setBold(true);
    f.setPointSizeF(13);
    Image1->setFont(f);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    cmd_CTI = button(Pict_TOP, "cmd_CTI", QStringLiteral("CTI待機モード"), QRect(330, 8, 120, 28));
    cmd_CTI_STOP = button(Pict_TOP, "cmd_CTI_STOP", QStringLiteral("CTI待機　停止"), QRect(330, 8, 120, 28));
    cmd_CTI_STOP->hide();
    chk_popup = new QCheckBox(QStringLiteral("着信ﾎﾟｯﾌﾟｱｯﾌﾟを常に前面"), Pict_TOP);
    chk_popup->setObjectName(QStringLiteral("chk_popup"));
    chk_popup->setGeometry(460, 12, 200, 20);
    connect(cmd_CTI, &QPushButton::clicked, this, [this] { cmd_CTI_Click(); });
    connect(cmd_CTI_STOP, &QPushButton::clicked, this, [this] { cmd_CTI_STOP_Click(); });
    connect(chk_popup, &QCheckBox::clicked, this, [this] { chk_popup_Click(); });
    Cmd_HELP = button(Pict_TOP, "Cmd_HELP", QStringLiteral("？"), QRect(1060, 8, 32, 28));
    connect(Cmd_HELP, &QPushButton::clicked, this, [this] { Cmd_HELP_Click(); });
    Cmd_Close = button(Pict_TOP, "Cmd_Close", QStringLiteral("閉じる"), QRect(1100, 8, 80, 28));
    connect(Cmd_Close, &QPushButton::clicked, this, &QWidget::close);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
}

void F01_CUST_MAIN::buildSearchPane()
{
    Pic_SR = panel(this, "Pic_SR", QRect(2, 46, 290, 650));
    Pic_SR->setFrameShape(QFrame::StyledPanel);
    Lbl_SRTitleBar = makeLabel(Pic_SR, "Lbl_SRTitleBar", QStringLiteral(" 検索条件"), QRect(2, 2, 286, 20));
    setBack(Lbl_SRTitleBar, 0x808000);
    setFore(Lbl_SRTitleBar, 0xFFFFFF);
    Cmd_SR = button(Pic_SR, "Cmd_SR", QStringLiteral("検　索（条件指定)"), QRect(4, 24, 180, 26));
    Cmd_SRCLS = button(Pic_SR, "Cmd_SRCLS", QStringLiteral("クリア"), QRect(190, 24, 94, 26));
    connect(Cmd_SR, &QPushButton::clicked, this, [this] { Cmd_SR_Click(); });
    connect(Cmd_SRCLS, &QPushButton::clicked, this, [this] { Cmd_SRCLS_Click(); });

    const QList<std::pair<QString, QList<const char *>>> rows = {
        {QStringLiteral("区分"), {"lbl_SRkubun_B"}},
        {QStringLiteral("種別"), {"lbl_SRClass_B"}},
        {QStringLiteral("顧客番号"), {"Lbl_SRno_B"}},
        {QStringLiteral("電話番号"), {"Lbl_SRtel_B"}},
        {QStringLiteral("名前・会社名"), {"Lbl_SRcomp_B"}},
        {QStringLiteral("住　所"), {"Lbl_SRTodo_B", "Lbl_SRShiku_B"}},
        {QStringLiteral("住　所"), {"Lbl_SRaddr_B"}},
        {QStringLiteral("業　種"), {"lbl_SRGyoDai_B"}},
        {QStringLiteral("備考"), {"Lbl_SRbiko_B"}},
        {QStringLiteral("メモ内容"), {"Lbl_SRmemo_B"}},
        {QStringLiteral("誕生日"),
            {"Lbl_SRBirthday_MA", "Lbl_SRBirthday_DA", "Lbl_SRBirthday_MB", "Lbl_SRBirthday_DB"}},
        {QStringLiteral("顧客登録日"), {"Lbl_SRcustdate_BA", "Lbl_SRcustdate_BB"}},
        {QStringLiteral("メモ登録日"), {"Lbl_SRmemodate_BA", "Lbl_SRmemodate_BB"}},
        {QString(), {"Lbl_SRFree_B"}},
    };
    int y = 54;
    for (const auto &r : rows) {
        QLabel *c = makeLabel(Pic_SR, "", r.first, QRect(4, y, 74, 18));
        if (r.second.first() == QLatin1String("Lbl_SRFree_B")) {
            c->setObjectName(QStringLiteral("Lbl_SRFree"));
            Lbl_SRFree = c;
        }
        const int w = 204 / int(r.second.size());
        int x = 80;
        for (const char *name : r.second) {
            QLabel *v = makeLabel(Pic_SR, name, QString(), QRect(x, y, w - 2, 18));
            v->setFrameShape(QFrame::Panel);
            v->setFrameShadow(QFrame::Sunken);
            m_summary << v;
            x += w;
        }
        y += 20;
    }
    makeLabel(Pic_SR, "Lbl_SRList", QStringLiteral("　顧客検索一覧"), QRect(4, y + 4, 180, 18));
    lbl_SrCnt = makeLabel(Pic_SR, "lbl_SrCnt", QString(), QRect(190, y + 4, 94, 18));
    lbl_SrCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A view over a model: a list of thousands of rows fills in one reset, not item by item.
    Lsv_SRList = new QTreeView(Pic_SR);
    Lsv_SRList->setObjectName(QStringLiteral("Lsv_SRList"));
    Lsv_SRList->setGeometry(4, y + 24, 282, 590 - (y + 24));
    Lsv_SRList->setRootIsDecorated(false);
    Lsv_SRList->setAllColumnsShowFocus(true);
    Lsv_SRList->setUniformRowHeights(true);
    Lsv_SRList->setSelectionMode(QAbstractItemView::SingleSelection);
    Lsv_SRList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_srModel = new ResultListModel(Lsv_SRList);
    Lsv_SRList->setModel(m_srModel);
    cmd_up = button(Pic_SR, "cmd_up", QStringLiteral("▲"), QRect(4, 594, 138, 26));
    cmd_down = button(Pic_SR, "cmd_down", QStringLiteral("▼"), QRect(146, 594, 138, 26));
    connect(cmd_up, &QPushButton::clicked, this, [this] { cmd_up_Click(); });
    connect(cmd_down, &QPushButton::clicked, this, [this] { cmd_down_Click(); });
    connect(Lsv_SRList, &QTreeView::clicked, this, [this] { Lsv_SRList_ItemClick(); });
    connect(Lsv_SRList, &QTreeView::doubleClicked, this, [this] {
        if (cmd_cust_upd->isVisibleTo(this) && cmd_cust_upd->isEnabled())
            cmd_cust_upd_Click();
    });
    enableLsvSort(Lsv_SRList);
}

namespace {

// A rectangle of the layout in pixels, as the field table takes it (twips).
QRect T(int x, int y, int w, int h)
{
    return QRect(x * 15, y * 15, w * 15, h * 15);
}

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

FieldRow kindOf(FieldRow f, FieldKind kind)
{
    f.kind = kind;
    return f;
}

FieldRow pushButton(const char *name, const QString &caption, QRect at)
{
    FieldRow f;
    f.name = QLatin1String(name);
    f.kind = FieldKind::Button;
    f.text = caption;
    f.at = at;
    return f;
}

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

// The record pane's fields come from field tables, one per panel, built in Tab order; the
// window keeps its own load, save and looks, which follow the customer rules (combo matching,
// age, stored forms, the read-only colour of this pane) rather than the kit's defaults.
void F01_CUST_MAIN::buildRecordPane()
{
    using K = InputKind;
    using I = ImeMode;
    Pic_Cust = panel(this, "Pic_Cust", QRect(295, 46, 560, 650));
    Pic_Cust->setFrameShape(QFrame::StyledPanel);
    QWidget *p = Pic_Cust;
    const int cx = 6, fx = 132; // caption and field columns

    caption(p, "lbl_CustNo_t", QStringLiteral("顧客番号"), QRect(cx, 6, 120, 22));
    lbl_CustNo = makeLabel(p, "lbl_CustNo", QString(), QRect(fx, 6, 90, 22));
    lbl_CustNo->setFrameShape(QFrame::Panel);
    lbl_CustNo->setFrameShadow(QFrame::Sunken);
    Lbl_Lock_Info = makeLabel(p, "Lbl_Lock_Info", QString(), QRect(240, 6, 310, 22));
    setBack(Lbl_Lock_Info, 0x9CFFFF);
    setFore(Lbl_Lock_Info, 0x0000FF);

    Pic_Type = panel(p, "Pic_Type", QRect(cx, 32, 300, 26));
    auto *typeTable = new FieldTable(Pic_Type,
        {optionRow("Opt_kubun", QStringLiteral("区分"), "Lbl_kubun_t", T(0, 2, 100, 22),
            T(fx - cx + 4, 3, 76, 20), {QStringLiteral("顧客"), QStringLiteral("未顧客")}, 80,
            QStringLiteral("顧客か未顧客の区分を指定します。"))});
    Pic_Class = panel(p, "Pic_Class", QRect(310, 32, 240, 26));
    auto *classTable = new FieldTable(Pic_Class,
        {optionRow("Opt_class", QStringLiteral("種別"), "Lbl_class_t", T(0, 2, 50, 22), T(54, 3, 76, 20),
            {QStringLiteral("企業"), QStringLiteral("個人")}, 80,
            QStringLiteral("企業（会社）か個人の種別を指定します。"))});

    // The reading of the name goes into the kana box.
    FieldRow kanji = text("txt_CompName_Kanji", T(fx, 64, 300, 22), QStringLiteral("名前・会社名"),
        "lbl_CompName_Kanji", T(cx, 64, 124, 22), {.ime = I::On, .maxLength = 30},
        QStringLiteral("名前、会社名を入力します。（30文字以内）"));
    kanji.readingBox = QStringLiteral("txt_CompName_Kana");
    auto *names = new FieldTable(p,
        {kanji,
            text("txt_CompName_Kana", T(fx, 90, 300, 22), QStringLiteral("名前・会社名(ｶﾅ)"),
                "lbl_CompName_Kana", T(cx, 90, 124, 22), {.ime = I::HalfKana, .maxLength = 50},
                QStringLiteral("名前、会社名をカタカナで入力します。（30文字以内）"))});

    // The company panel and the person panel share one place.
    Pic_comp = panel(p, "Pic_comp", QRect(0, 116, 556, 80));
    auto *comp = new FieldTable(Pic_comp,
        {text("txt_Post", T(fx, 2, 300, 22), QStringLiteral("部署・所属・役職"), "lbl_Post",
             T(cx, 2, 124, 22), {.ime = I::On, .maxLength = 30},
             QStringLiteral("部署名、所属を入力します。（30文字以内）")),
            text("txt_Tanto", T(fx, 28, 200, 22), QStringLiteral("ご担当者"), "lbl_tanto", T(cx, 28, 124, 22),
                {.ime = I::On, .maxLength = 15}, QStringLiteral("担当者名を入力します。（15文字以内）")),
            kindOf(text("cbo_gyoDai", T(fx, 54, 260, 22), QStringLiteral("業種"), "lbl_gyo",
                       T(cx, 54, 124, 22), {}),
                FieldKind::Combo)});
    Pic_Custmer = panel(p, "Pic_Custmer", QRect(0, 116, 556, 80));
    Pic_Sex = panel(Pic_Custmer, "Pic_Sex", QRect(0, 2, 556, 26));
    auto *sexTable = new FieldTable(Pic_Sex,
        {optionRow("Opt_sex", QStringLiteral("性別"), "lbl_sex_t", T(cx, 2, 124, 22), T(fx, 3, 66, 20),
            {QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("不明")}, 70,
            QStringLiteral("性別を指定します。"))});
    Pic_Birth = panel(Pic_Custmer, "Pic_Birth", QRect(0, 30, 556, 28));
    auto *birthTable = new FieldTable(Pic_Birth,
        {optionRow("Opt_Birth", QStringLiteral("誕生日"), "lbl_birthday_t", T(cx, 3, 124, 22),
            T(fx, 4, 86, 20), {QStringLiteral("指定しない"), QStringLiteral("指定する")}, 90)});
    DTP_BirthDay = new QDateEdit(Pic_Birth);
    DTP_BirthDay->setObjectName(QStringLiteral("DTP_BirthDay"));
    DTP_BirthDay->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    DTP_BirthDay->setCalendarPopup(true);
    DTP_BirthDay->setGeometry(fx + 184, 3, 110, 22);
    lbl_old = makeLabel(Pic_Birth, "lbl_old", QString(), QRect(fx + 300, 3, 40, 22));
    lbl_old->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    makeLabel(Pic_Birth, "lbl_old_t", QStringLiteral("歳"), QRect(fx + 344, 3, 20, 22));

    FieldRow shiku
        = kindOf(text("cbo_Shiku", T(fx + 136, 228, 180, 22), QString(), "", QRect(), {}), FieldKind::Combo);
    shiku.captionLabels = {QStringLiteral("lbl_Todo")};
    auto *address = new FieldTable(p,
        {text("txt_ZipCD", T(fx, 202, 90, 22), QStringLiteral("郵便番号"), "lbl_ZipCD", T(cx, 202, 100, 22),
             {.kind = K::DigitsHyphen, .maxLength = 8}, QStringLiteral("郵便番号を指定します。")),
            pushButton("Cmd_PostAddr", QStringLiteral("郵便番号から住所を検索"), T(fx + 96, 201, 180, 24)),
            kindOf(text("cbo_todo", T(fx, 228, 130, 22), QStringLiteral("都道府県、市区町村"), "lbl_Todo",
                       T(cx, 228, 124, 22), {}),
                FieldKind::Combo),
            shiku,
            text("txt_Addr2", T(fx, 254, 270, 22), QStringLiteral("町大字、番地"), "lbl_OOAZA",
                T(cx, 254, 124, 22), {.ime = I::On, .maxLength = 100},
                QStringLiteral("町大字、番地などを入力します。（全角100文字）")),
            pushButton("Cmd_MAP", QStringLiteral("地図を表示"), T(fx + 276, 253, 70, 24)),
            pushButton("Cmd_Root", QStringLiteral("行き方検索"), T(fx + 348, 253, 70, 24)),
            text("txt_Addr3", T(fx, 280, 300, 22), QStringLiteral("ビル名、フロアなど"), "lbl_Bill",
                T(cx, 280, 124, 22), {.ime = I::On, .maxLength = 100},
                QStringLiteral("ビル名、フロア番号などを入力します。（全角100文字）")),
            text("Txt_tel1", T(fx, 306, 150, 22), QStringLiteral("電話番号(1)"), "lbl_tel1",
                T(cx, 306, 124, 22), {.kind = K::DigitsHyphen, .ime = I::Off, .maxLength = 20},
                QStringLiteral("電話番号を指定します。（半角20文字)")),
            text("Txt_tel2", T(380, 306, 150, 22), QStringLiteral("電話番号(2)"), "lbl_tel2",
                T(290, 306, 90, 22), {.kind = K::DigitsHyphen, .ime = I::Off, .maxLength = 20},
                QStringLiteral("電話番号を指定します。（半角20文字)")),
            text("txt_fax", T(fx, 332, 150, 22), QStringLiteral("FAX"), "lbl_fax", T(cx, 332, 124, 22),
                {.kind = K::DigitsHyphen, .ime = I::Off, .maxLength = 20},
                QStringLiteral("FAX番号を指定します。（半角20文字)")),
            text("txt_email", T(fx, 358, 270, 22), QStringLiteral("メールアドレス"), "lbl_email",
                T(cx, 358, 124, 22), {.ime = I::Off, .maxLength = 100, .keepQuote = true},
                QStringLiteral("メールアドレスを指定します。（半角100文字)")),
            pushButton("cmd_MAIL", QStringLiteral("メールソフトを起動"), T(fx + 276, 357, 140, 24)),
            text("txt_url", T(fx, 384, 270, 22), QStringLiteral("ホームページ"), "lbl_url",
                T(cx, 384, 124, 22), {.ime = I::Off, .maxLength = 100, .keepQuote = true},
                QStringLiteral(
                    "ホームページアドレスを指定します。※「http://」から入力してください。（半角100文字)")),
            pushButton("Cmd_Web", QStringLiteral("ホームページ表示"), T(fx + 276, 383, 140, 24)),
            // The free item leaves the input method to the user.
            text("Txt_Free", T(fx, 410, 200, 22), QStringLiteral("フリー項目"), "lbl_Free",
                T(cx, 410, 124, 22), {.maxLength = 25})});
    lbl_Free_Info_Sale2 = makeLabel(p, "lbl_Free_Info_Sale2",
        QStringLiteral("※項目名は環境設定の自社・自店舗管理で設定できます。"), QRect(fx + 204, 407, 222, 27));
    // Two lines in the small type of a note, between the row above and the one below.
    lbl_Free_Info_Sale2->setFont(tolva::uiFont(8));
    lbl_Free_Info_Sale2->setWordWrap(true);

    Lbl_fuyo = caption(p, "Lbl_fuyo", QStringLiteral("不要事項"), QRect(cx, 436, 124, 22));
    Pic_Fuyo = panel(p, "Pic_Fuyo", QRect(fx, 434, 300, 26));
    auto *fuyo = new FieldTable(Pic_Fuyo,
        {checkRow("chk_NoMail", QStringLiteral("メール不要"), T(4, 3, 96, 20)),
            checkRow("Chk_NoFAX", QStringLiteral("FAX不要"), T(104, 3, 90, 20)),
            checkRow("Chk_NoDM", QStringLiteral("DM不要"), T(198, 3, 90, 20))});
    auto *fuyoInfo = makeLabel(p, "Lbl_FuyoInfo",
        QStringLiteral("チェックを付けると、「メール一括送信」、「ＦＡＸ送付状印刷」、「ＤＭ宛名印刷」で"
                       "それぞれ指定できなくなります。"),
        QRect(fx, 460, 420, 30));
    fuyoInfo->setWordWrap(true);

    auto *remarks = new FieldTable(p,
        {kindOf(text("txt_alart", T(fx, 494, 420, 60), QStringLiteral("備考 (200文字)"), "Lbl_Alart",
                    T(cx, 494, 124, 22), {.ime = I::On, .maxLength = 200, .enterMovesOn = false}),
            FieldKind::MultiLine)});
    // Enter walks the record's fields in their order (street, then building; e-mail, then home
    // page): the look-up buttons beside them come after the remarks, so no Enter opens a map.
    QWidget *lookUpsAfter = remarks->widget(QStringLiteral("txt_alart"));
    for (const char *lookUp : {"Cmd_MAP", "Cmd_Root", "cmd_MAIL", "Cmd_Web"}) {
        QWidget *button = address->widget(QString::fromLatin1(lookUp));
        QWidget::setTabOrder(lookUpsAfter, button);
        lookUpsAfter = button;
    }
    auto *frm_In = new QFrame(p);
    frm_In->setObjectName(QStringLiteral("frm_In"));
    frm_In->setGeometry(cx, 558, 220, 28);
    auto *inDate = new FieldTable(frm_In,
        {text("Txt_Indate", T(64, 3, 100, 22), QStringLiteral("登録日"), "lbl_Indate", T(0, 3, 60, 22), {})});

    auto opt = [](FieldTable *t, const char *name, QRadioButton **out, int n) {
        const QList<QRadioButton *> buttons = t->options(QLatin1String(name));
        for (int i = 0; i < n; ++i)
            out[i] = buttons.at(i);
    };
    opt(typeTable, "Opt_kubun", Opt_kubun, 2);
    opt(classTable, "Opt_class", Opt_class, 2);
    opt(sexTable, "Opt_sex", Opt_sex, 3);
    opt(birthTable, "Opt_Birth", Opt_Birth, 2);
    grp_kubun = Opt_kubun[0]->group();
    grp_class = Opt_class[0]->group();
    grp_sex = Opt_sex[0]->group();
    grp_birth = Opt_Birth[0]->group();
    Lbl_kubun_t = typeTable->captionOf(QStringLiteral("Opt_kubun"));
    Lbl_class_t = classTable->captionOf(QStringLiteral("Opt_class"));
    lbl_sex_t = sexTable->captionOf(QStringLiteral("Opt_sex"));
    lbl_birthday_t = birthTable->captionOf(QStringLiteral("Opt_Birth"));
    txt_CompName_Kanji = names->get<QLineEdit>(QStringLiteral("txt_CompName_Kanji"));
    txt_CompName_Kana = names->get<QLineEdit>(QStringLiteral("txt_CompName_Kana"));
    lbl_CompName_Kanji = names->captionOf(QStringLiteral("txt_CompName_Kanji"));
    lbl_CompName_Kana = names->captionOf(QStringLiteral("txt_CompName_Kana"));
    txt_Post = comp->get<QLineEdit>(QStringLiteral("txt_Post"));
    txt_Tanto = comp->get<QLineEdit>(QStringLiteral("txt_Tanto"));
    cbo_gyoDai = comp->get<QComboBox>(QStringLiteral("cbo_gyoDai"));
    lbl_Post = comp->captionOf(QStringLiteral("txt_Post"));
    lbl_tanto = comp->captionOf(QStringLiteral("txt_Tanto"));
    lbl_gyo = comp->captionOf(QStringLiteral("cbo_gyoDai"));
    auto line = [address](const char *n) { return address->get<QLineEdit>(QLatin1String(n)); };
    auto cap = [address](const char *n) { return address->captionOf(QLatin1String(n)); };
    auto btn = [address](const char *n) { return address->get<QPushButton>(QLatin1String(n)); };
    txt_ZipCD = line("txt_ZipCD");
    lbl_ZipCD = cap("txt_ZipCD");
    makeLabel(p, "lbl_ZipMark", QStringLiteral("〒"), QRect(fx - 16, 202, 14, 22));
    Cmd_PostAddr = btn("Cmd_PostAddr");
    cbo_todo = address->get<QComboBox>(QStringLiteral("cbo_todo"));
    cbo_Shiku = address->get<QComboBox>(QStringLiteral("cbo_Shiku"));
    lbl_Todo = cap("cbo_todo");
    txt_Addr2 = line("txt_Addr2");
    lbl_OOAZA = cap("txt_Addr2");
    Cmd_MAP = btn("Cmd_MAP");
    Cmd_Root = btn("Cmd_Root");
    txt_Addr3 = line("txt_Addr3");
    lbl_Bill = cap("txt_Addr3");
    Txt_tel1 = line("Txt_tel1");
    Txt_tel2 = line("Txt_tel2");
    lbl_tel1 = cap("Txt_tel1");
    lbl_tel2 = cap("Txt_tel2");
    txt_fax = line("txt_fax");
    lbl_fax = cap("txt_fax");
    txt_email = line("txt_email");
    lbl_email = cap("txt_email");
    cmd_MAIL = btn("cmd_MAIL");
    txt_url = line("txt_url");
    lbl_url = cap("txt_url");
    Cmd_Web = btn("Cmd_Web");
    Txt_Free = line("Txt_Free");
    lbl_Free = cap("Txt_Free");
    chk_NoMail = fuyo->get<QCheckBox>(QStringLiteral("chk_NoMail"));
    Chk_NoFAX = fuyo->get<QCheckBox>(QStringLiteral("Chk_NoFAX"));
    Chk_NoDM = fuyo->get<QCheckBox>(QStringLiteral("Chk_NoDM"));
    txt_alart = remarks->get<QPlainTextEdit>(QStringLiteral("txt_alart"));
    Lbl_Alart = remarks->captionOf(QStringLiteral("txt_alart"));
    setFore(txt_alart, 0xFF0000); // the remarks are drawn in blue
    Txt_Indate = inDate->get<QLineEdit>(QStringLiteral("Txt_Indate"));
    Txt_Indate->setReadOnly(true);
    for (QLineEdit *e : p->findChildren<QLineEdit *>())
        if (e != Txt_Indate)
            setFore(e, vbcolors::CaptionNormal);

    bindShikuCombo(cbo_todo, cbo_Shiku);
    for (int i = 0; i < 2; ++i) {
        connect(Opt_class[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                Opt_class_Click();
        });
        connect(Opt_Birth[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                Opt_Birth_Click();
        });
    }
    connect(Cmd_PostAddr, &QPushButton::clicked, this, [this] { Cmd_PostAddr_Click(); });
    connect(Cmd_MAP, &QPushButton::clicked, this, [this] { Cmd_MAP_Click(); });
    connect(Cmd_Root, &QPushButton::clicked, this, [this] { Cmd_Root_Click(); });
    connect(cmd_MAIL, &QPushButton::clicked, this, [this] { cmd_MAIL_Click(); });
    connect(Cmd_Web, &QPushButton::clicked, this, [this] { Cmd_Web_Click(); });

    cmd_Mail_List = button(p, "cmd_Mail_List", QStringLiteral("メール送信履歴"), QRect(230, 560, 104, 24));
    Cmd_DM_List = button(p, "Cmd_DM_List", QStringLiteral("DM宛名印刷履歴"), QRect(338, 560, 104, 24));
    cmd_Fax_List = button(p, "cmd_Fax_List", QStringLiteral("FAX送付状履歴"), QRect(446, 560, 104, 24));
    connect(cmd_Mail_List, &QPushButton::clicked, this, [this] { openHistory(0); });
    connect(Cmd_DM_List, &QPushButton::clicked, this, [this] { openHistory(1); });
    connect(cmd_Fax_List, &QPushButton::clicked, this, [this] { openHistory(2); });

    cmd_cust_add = button(p, "cmd_cust_add", QStringLiteral("顧客を追加"), QRect(cx, 600, 100, 30));
    cmd_cust_upd = button(p, "cmd_cust_upd", QStringLiteral("顧客を編集"), QRect(110, 600, 100, 30));
    cmd_cust_Del = button(p, "cmd_cust_Del", QStringLiteral("削除"), QRect(214, 600, 70, 30));
    cmd_cust_Set = button(p, "cmd_cust_Set", QStringLiteral("登録する"), QRect(cx, 600, 100, 30));
    cmd_cust_cancel = button(p, "cmd_cust_cancel", QStringLiteral("取　消"), QRect(110, 600, 100, 30));
    Cmd_CustCheck = button(p, "Cmd_CustCheck", QStringLiteral("重複確認"), QRect(214, 600, 90, 30));
    cmd_websr = button(p, "cmd_websr", QStringLiteral("WEB検索"), QRect(450, 600, 100, 30));
    connect(cmd_cust_add, &QPushButton::clicked, this, [this] { cmd_cust_add_Click(); });
    connect(cmd_cust_upd, &QPushButton::clicked, this, [this] { cmd_cust_upd_Click(); });
    connect(cmd_cust_Del, &QPushButton::clicked, this, [this] { cmd_cust_Del_Click(); });
    connect(cmd_cust_Set, &QPushButton::clicked, this, [this] { cmd_cust_Set_Click(); });
    connect(cmd_cust_cancel, &QPushButton::clicked, this, [this] { cmd_cust_cancel_Click(); });
    connect(Cmd_CustCheck, &QPushButton::clicked, this, [this] { Cmd_CustCheck_Click(); });
    connect(cmd_websr, &QPushButton::clicked, this, [this] { cmd_websr_Click(); });
}

void F01_CUST_MAIN::buildMemoPane()
{
    Pic_MEMO = panel(this, "Pic_MEMO", QRect(858, 46, 332, 650));
    Pic_MEMO->setFrameShape(QFrame::StyledPanel);
    QWidget *p = Pic_MEMO;
    lbl_MEMO_Bar = makeLabel(p, "lbl_MEMO_Bar", QStringLiteral(" メモ"), QRect(2, 2, 250, 20));
    setBack(lbl_MEMO_Bar, 0x808000);
    setFore(lbl_MEMO_Bar, 0xFFFFFF);
    lbl_MEMO_Cnt = makeLabel(p, "lbl_MEMO_Cnt", QString(), QRect(254, 2, 74, 20));
    lbl_MEMO_Cnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Lsv_MEMO_List = listView(p, "Lsv_MEMO_List", QRect(4, 26, 324, 230));
    cmd_up2 = button(p, "cmd_up2", QStringLiteral("▲"), QRect(4, 260, 160, 24));
    cmd_down2 = button(p, "cmd_down2", QStringLiteral("▼"), QRect(168, 260, 160, 24));
    lbl_Memo_Info = makeLabel(p, "lbl_Memo_Info", QString(), QRect(4, 290, 100, 22));
    setBack(lbl_Memo_Info, 0x9CFFFF);
    setFore(lbl_Memo_Info, 0x0000FF);
    // The date and time boxes show "2026/12/12" and "20:35" whole.
    Pic_MemoD = panel(p, "Pic_MemoD", QRect(106, 288, 222, 26));
    lbl_MEMO_date = caption(Pic_MemoD, "lbl_MEMO_date", QStringLiteral("登録日時"), QRect(0, 2, 54, 22));
    DTP_MEMO_date = new QDateEdit(Pic_MemoD);
    DTP_MEMO_date->setObjectName(QStringLiteral("DTP_MEMO_date"));
    DTP_MEMO_date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    DTP_MEMO_date->setCalendarPopup(true);
    DTP_MEMO_date->setGeometry(56, 2, 100, 22);
    DTP_MEMO_time = new QTimeEdit(Pic_MemoD);
    DTP_MEMO_time->setObjectName(QStringLiteral("DTP_MEMO_time"));
    DTP_MEMO_time->setDisplayFormat(QStringLiteral("HH:mm"));
    DTP_MEMO_time->setGeometry(158, 2, 64, 22);
    lbl_MEMO_Memo_Bar = makeLabel(p, "lbl_MEMO_Memo_Bar", QString(), QRect(2, 318, 326, 20));
    setBack(lbl_MEMO_Memo_Bar, 0x808000);
    setFore(lbl_MEMO_Memo_Bar, 0xFFFFFF);
    txt_MEMO_Memo = new QPlainTextEdit(p);
    txt_MEMO_Memo->setObjectName(QStringLiteral("txt_MEMO_Memo"));
    txt_MEMO_Memo->setGeometry(4, 340, 324, 240);
    setFore(txt_MEMO_Memo, vbcolors::CaptionNormal);
    cmd_MEMO_add = button(p, "cmd_MEMO_add", QStringLiteral("メモを追加"), QRect(4, 590, 104, 30));
    cmd_MEMO_upd = button(p, "cmd_MEMO_upd", QStringLiteral("メモを編集"), QRect(112, 590, 104, 30));
    cmd_MEMO_Del = button(p, "cmd_MEMO_Del", QStringLiteral("メモを削除"), QRect(220, 590, 104, 30));
    cmd_MEMO_set = button(p, "cmd_MEMO_set", QStringLiteral("登録する"), QRect(4, 590, 104, 30));
    cmd_MEMO_cancel = button(p, "cmd_MEMO_cancel", QStringLiteral("取　消"), QRect(112, 590, 104, 30));
    connect(cmd_MEMO_add, &QPushButton::clicked, this, [this] { cmd_MEMO_add_Click(); });
    connect(cmd_MEMO_upd, &QPushButton::clicked, this, [this] { cmd_MEMO_upd_Click(); });
    connect(cmd_MEMO_Del, &QPushButton::clicked, this, [this] { cmd_MEMO_Del_Click(); });
    connect(cmd_MEMO_set, &QPushButton::clicked, this, [this] { cmd_MEMO_set_Click(); });
    connect(cmd_MEMO_cancel, &QPushButton::clicked, this, [this] { cmd_MEMO_cancel_Click(); });
    connect(cmd_up2, &QPushButton::clicked, this, [this] {
        if (stepRow(Lsv_MEMO_List, -1))
            Lsv_MEMO_List_ItemClick();
    });
    connect(cmd_down2, &QPushButton::clicked, this, [this] {
        if (stepRow(Lsv_MEMO_List, 1))
            Lsv_MEMO_List_ItemClick();
    });
    connect(Lsv_MEMO_List, &QTreeWidget::itemClicked, this, [this] { Lsv_MEMO_List_ItemClick(); });
    connect(Lsv_MEMO_List, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (cmd_MEMO_upd->isVisibleTo(this) && cmd_MEMO_upd->isEnabled())
            cmd_MEMO_upd_Click();
    });
    enableLsvSort(Lsv_MEMO_List);
}

void F01_CUST_MAIN::attachFields()
{
    // The memo bar keeps its white on teal and shows the focus in yellow: the focus look's red
    // and its grey caption colour stand out less than 3:1 on the teal bar.
    FieldBehaviour::attach(txt_MEMO_Memo, {.ime = ImeMode::On, .enterMovesOn = false});
    txt_MEMO_Memo->installEventFilter(this);
    FieldBehaviour::attach(DTP_MEMO_date, {.captionLabel = lbl_MEMO_date});
    FieldBehaviour::attach(DTP_MEMO_time, {.captionLabel = lbl_MEMO_date});
    // The street box puts the caret after its text on entry (the postal look-up fills the town
    // and hands over the focus for the block number).
    txt_Addr2->installEventFilter(this);
}

bool F01_CUST_MAIN::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txt_MEMO_Memo && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        setFore(lbl_MEMO_Memo_Bar,
            event->type() == QEvent::FocusIn && !txt_MEMO_Memo->isReadOnly() ? 0x00FFFF : 0xFFFFFF);
    } else if (watched == txt_Addr2 && event->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, this, [this] {
            if (txt_Addr2->hasFocus() && TxtIsEditable(txt_Addr2)) {
                txt_Addr2->deselect();
                txt_Addr2->setCursorPosition(int(txt_Addr2->text().size()));
            }
        });
    } else if (watched == Image1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        OpenWebPage(homePageUrl(), this);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Load and close

void F01_CUST_MAIN::Form_Load()
{
    setWindowTitle(windowCaption(QStringLiteral("顧客管理メイン画面")));
    findChild<QLabel *>(QStringLiteral("StatusBar1_Panel1"))->setText(versionText());
    findChild<QLabel *>(QStringLiteral("StatusBar1_Panel2"))->setText(QStringLiteral("顧客管理メイン"));
    CurMemoKnrNo.clear();
    CustMode = 0;
    MemoMode = 0;
    All_Clear();
    lbl_MEMO_Memo_Bar->setText(QStringLiteral(" メモ内容"));
    Txt_Free->setEnabled(true);
    setBack(Txt_Free, kLockedBack);
    const QString freeLabel
        = masterCache().freeItemLabel.isEmpty() ? QStringLiteral("フリー項目") : masterCache().freeItemLabel;
    lbl_Free->setText(freeLabel);
    Lbl_SRFree->setText(freeLabel);
    lbl_Free_Info_Sale2->setVisible(freeLabel == QStringLiteral("フリー項目"));
    chk_popup->hide();
    if (!isOneCustomer()) {
        ctiLoad();
        return;
    }

    CurCustNo = QString::number(globals().selCustNo);
    Pic_SR->hide();
    const int narrower = tw(4400);
    Pic_Cust->move(tw(35), Pic_Cust->y());
    Pic_MEMO->move(Pic_MEMO->x() - narrower, Pic_MEMO->y());
    Cmd_Close->move(tw(8700), Cmd_Close->y());
    Cmd_HELP->move(tw(8700) - 40, Cmd_HELP->y());
    Pict_TOP->resize(Pict_TOP->width() - narrower, Pict_TOP->height());
    StatusBar1->resize(StatusBar1->width() - narrower, StatusBar1->height());
    setFixedSize(width() - narrower, height());
    cmd_CTI->hide();
    Cmd_CustCheck->hide();
    if (m_Int_CTI_Flg == 2) {
        cmd_cust_add_Click();
        Txt_tel1->setText(m_Str_CTI_NewNo);
    } else {
        m_STR_SR_SQL = oneCustSql(CurCustNo.toLongLong());
        SR_List_View(m_STR_SR_SQL);
    }
}

bool F01_CUST_MAIN::Form_QueryUnload()
{
    const QString title = globals().appTitle;
    if (CustMode == 1 || CustMode == 2) {
        const QString q = CustMode == 1 ? QStringLiteral("顧客新規追加中ですが、終了してもよろしいですか？")
                                        : QStringLiteral("顧客編集中ですが、終了してもよろしいですか？");
        if (!Services::messages().askYesNo(this, title, q))
            return false;
    }
    if (MemoMode == 1 || MemoMode == 2) {
        const QString q = MemoMode == 1 ? QStringLiteral("メモ新規追加中ですが、終了してもよろしいですか？")
                                        : QStringLiteral("メモ編集中ですが、終了してもよろしいですか？");
        if (!Services::messages().askYesNo(this, title, q))
            return false;
    }
    // Every lock of the staff code goes, whichever window or PC took it; a failure keeps the
    // window open without a message.
    try {
        clearMyCustLocks(globals().loginChagCD);
    } catch (...) {
        return false;
    }
    CurCustNo.clear();
    CurMemoKnrNo.clear();
    return true;
}

void F01_CUST_MAIN::closeEvent(QCloseEvent *event)
{
    if (!Form_QueryUnload()) {
        event->ignore();
        return;
    }
    // A name box closed with the focus ends its reading capture here, into this window's own
    // reading box, which closes with it unsaved.
    if (txt_CompName_Kanji->hasFocus())
        txt_CompName_Kanji->clearFocus();
    ctiRelease();
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// Panes and looks

void F01_CUST_MAIN::SR_init()
{
    guarded(this, kWin, QStringLiteral("SR_init"), [this] {
        for (QLabel *l : m_summary)
            l->clear();
        lbl_SrCnt->clear();
        m_srModel->clear();
        // Width in twips per column; 0 is a hidden column.
        const int widths[ResultListModel::kColumns] = {0, 0, 2100, 1800};
        for (int c = 0; c < ResultListModel::kColumns; ++c) {
            Lsv_SRList->setColumnHidden(c, widths[c] == 0);
            if (widths[c] > 0)
                Lsv_SRList->setColumnWidth(c, tw(widths[c]));
        }
    });
}

void F01_CUST_MAIN::CUST_init()
{
    guarded(this, kWin, QStringLiteral("CUST_init"), [this] {
        ImeReading::clear();
        cbo_gyoDai->clear();
        cbo_gyoDai->addItem(QString(), 0);
        for (const GyoChuRec &r : masterCache().gyoChuList)
            cbo_gyoDai->addItem(r.GyoChuName);
        cbo_gyoDai->setCurrentIndex(0);
        cbo_todo->clear();
        cbo_todo->addItem(QString(), 0);
        for (const TodoRec &r : masterCache().todoList)
            cbo_todo->addItem(r.TodoName);
        cbo_todo->setCurrentIndex(0);
        Set_ShikuCombo(cbo_todo, cbo_Shiku);
        DTP_BirthDay->setDate(QDate(1980, 1, 1));
        lbl_Memo_Info->hide();
        setColumns(Lsv_MEMO_List,
            {{QStringLiteral("knrNo"), 0}, {QStringLiteral("日時"), 1750}, {QStringLiteral("内容"), 2150}});
        lbl_MEMO_Cnt->clear();
        const QDateTime now = Services::clock().now();
        DTP_MEMO_date->setDate(now.date());
        DTP_MEMO_time->setTime(QTime(now.time().hour(), now.time().minute()));
        txt_MEMO_Memo->clear();
        for (QPushButton *b :
            {cmd_MEMO_add, cmd_MEMO_upd, cmd_MEMO_cancel, cmd_MEMO_Del, cmd_MEMO_set, Cmd_CustCheck})
            b->hide();
        Cust_ViewLook();
    });
}

void F01_CUST_MAIN::All_Clear()
{
    SR_init();
    CUST_init();
}

namespace {
QList<QWidget *> paneBoxes(F01_CUST_MAIN *w)
{
    return {w->txt_CompName_Kana, w->txt_CompName_Kanji, w->txt_Post, w->txt_Tanto, w->txt_ZipCD,
        w->txt_Addr2, w->txt_Addr3, w->Txt_tel1, w->Txt_tel2, w->txt_email, w->txt_fax, w->txt_url,
        w->Txt_Free, w->txt_alart, w->Txt_Indate};
}
} // namespace

void F01_CUST_MAIN::setRecordLook(bool editable)
{
    const std::uint32_t back = editable ? vbcolors::White : kLockedBack;
    for (QWidget *f :
        {static_cast<QWidget *>(Pic_Type), static_cast<QWidget *>(Pic_Class), static_cast<QWidget *>(Pic_Sex),
            static_cast<QWidget *>(Pic_Fuyo), static_cast<QWidget *>(Pic_Birth)})
        setBack(f, back);
    for (QAbstractButton *b :
        grp_kubun->buttons() + grp_class->buttons() + grp_sex->buttons() + grp_birth->buttons())
        setBack(b, back);
    for (QWidget *c : {static_cast<QWidget *>(chk_NoMail), static_cast<QWidget *>(Chk_NoFAX),
             static_cast<QWidget *>(Chk_NoDM)})
        setBack(c, back);
    for (QComboBox *c : {cbo_todo, cbo_Shiku, cbo_gyoDai}) {
        setBack(c, back);
        setLocked(c, !editable);
    }
    for (QWidget *p : {static_cast<QWidget *>(Pic_Type), static_cast<QWidget *>(Pic_Class),
             static_cast<QWidget *>(Pic_Custmer), static_cast<QWidget *>(Pic_Fuyo)})
        p->setEnabled(editable);
}

void F01_CUST_MAIN::Cust_ViewLook()
{
    lbl_Memo_Info->hide();
    Lbl_Lock_Info->clear();
    Lbl_Lock_Info->hide();
    for (QButtonGroup *g : {grp_kubun, grp_class, grp_sex, grp_birth})
        clearGroup(g);
    lbl_CustNo->clear();
    lbl_CompName_Kanji->setText(QStringLiteral("名前・会社名"));
    lbl_CompName_Kana->setText(QStringLiteral("名前・会社名(ｶﾅ)"));
    for (QWidget *b : paneBoxes(this)) {
        if (auto *e = qobject_cast<QLineEdit *>(b))
            e->clear();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(b))
            p->clear();
    }
    lbl_old->clear();
    chk_NoMail->setChecked(false);
    Chk_NoFAX->setChecked(false);
    Chk_NoDM->setChecked(false);
    cmd_Mail_List->hide();
    cmd_Fax_List->hide();
    Cmd_DM_List->hide();
    cmd_cust_add->setVisible(m_subWinFlg == 0);
    for (QPushButton *b : {cmd_cust_upd, cmd_cust_cancel, cmd_cust_Del, cmd_cust_Set})
        b->hide();
    setRecordLook(false);
    for (QWidget *b : paneBoxes(this)) {
        setBack(b, kLockedBack);
        setLocked(b, true);
    }
    cbo_todo->setCurrentIndex(0);
    Set_ShikuCombo(cbo_todo, cbo_Shiku);
    setBack(Lsv_MEMO_List, kLockedBack);
    setBack(txt_MEMO_Memo, kLockedBack);
    Pic_MemoD->setEnabled(false);
    txt_MEMO_Memo->setReadOnly(true);
    Pic_Custmer->hide();
    Pic_comp->show();
    for (QWidget *w :
        {static_cast<QWidget *>(Cmd_SR), static_cast<QWidget *>(Cmd_SRCLS), static_cast<QWidget *>(Pic_Cust),
            static_cast<QWidget *>(Pic_MEMO), static_cast<QWidget *>(Pic_SR)})
        w->setEnabled(true);
    Cmd_CustCheck->hide();
}

void F01_CUST_MAIN::Cust_EditLook()
{
    setRecordLook(true);
    for (QWidget *b : paneBoxes(this)) {
        if (b == Txt_Indate)
            continue;
        if (b == Txt_Free && !Txt_Free->isEnabled())
            continue;
        setBack(b, vbcolors::White);
        setLocked(b, false);
    }
    Txt_Indate->setReadOnly(true);
}

void F01_CUST_MAIN::Cust_ViewMode()
{
    if (CustMode == 2) {
        // The lock goes with the cancel; a failure is reported and view mode follows anyway.
        const qint64 n = shownCustNo();
        guarded(this, kWin, QStringLiteral("cmd_cust_cancel_Click"),
            [n] { clearCustLock(n, globals().loginChagCD); });
    }
    CustMode = 0;
    MemoMode = 0;
    lbl_Memo_Info->hide();
    Cust_ViewLook();
    cmd_up2->setEnabled(true);
    cmd_down2->setEnabled(true);
    if (!CurCustNo.isEmpty() && CurCustNo != QLatin1String("0")) {
        SR_List_View(m_STR_SR_SQL);
        if (m_srModel->rowCount() == 0)
            return;
        if (Lsv_SRList->isEnabled() && Lsv_SRList->isVisibleTo(this)) {
            Lsv_SRList->setFocus();
            return;
        }
    }
    CtlSetFocus(Cmd_Close);
}

// ---------------------------------------------------------------------------------------------
// Result list and record load

void F01_CUST_MAIN::SR_List_View(const BoundSql &sql)
{
    if (sql.isEmpty())
        return;
    const bool ok = guarded(this, kWin, QStringLiteral("SR_List_View"), [this, &sql] {
        RowSet rows = resultRows(sql);
        m_srModel->clear();
        lbl_SrCnt->clear();
        if (rows.isEmpty()) {
            Services::messages().information(this, globals().appTitle, QStringLiteral("検索結果は０件です"));
            lbl_SrCnt->setText(QStringLiteral("0件"));
            CurCustNo = QStringLiteral("0");
            return;
        }
        Lsv_SRList->setEnabled(true);
        const int n = rows.count();
        m_srModel->fill(std::move(rows));
        lbl_SrCnt->setText(QString::number(n) + QStringLiteral("件"));
    });
    if (!ok)
        return;
    if (m_srModel->rowCount() == 0) {
        CUST_init();
        return;
    }
    const int row = m_srModel->rowOfNumber(CurCustNo);
    const QModelIndex pick = m_srModel->index(row < 0 ? 0 : row, 0);
    Lsv_SRList->setCurrentIndex(pick);
    Lsv_SRList->scrollTo(pick);
    Lsv_SRList_ItemClick();
}

void F01_CUST_MAIN::Lsv_SRList_ItemClick()
{
    const QModelIndex current = Lsv_SRList->currentIndex();
    if (!current.isValid())
        return;
    guarded(this, kWin, QStringLiteral("Lsv_SRList_ItemClick"), [this, current] {
        CurCustNo = m_srModel->text(current.row(), ResultListModel::ColCustNo).trimmed();
        const std::optional<CustomerRow> row = loadCustomer(CurCustNo.toLongLong());
        if (!row) {
            customerGone();
            return;
        }
        fillRecord(*row);
        m_kept = KeptValues::of(*row);
        m_loaded = *row;
        Lbl_Lock_Info->clear();
        Lbl_Lock_Info->hide();
        const QString banner = lockBanner(row->lockChagCD, masterCache().chagList);
        if (!banner.isEmpty()) {
            Lbl_Lock_Info->setText(banner);
            Lbl_Lock_Info->show();
        }
        const std::pair<QPushButton *, const char *> checks[] = {{cmd_Mail_List, "Get_Cnt_MailRireki"},
            {Cmd_DM_List, "Get_Cnt_DMRireki"}, {cmd_Fax_List, "Get_Cnt_FAXRireki"}};
        for (int k = 0; k < 3; ++k) {
            bool has = false;
            const qint64 n = row->custNo;
            guarded(this, kWin, QString::fromLatin1(checks[k].second),
                [&has, k, n] { has = hasHistory(HistoryKind(k), n); });
            checks[k].first->setVisible(has);
        }
        cmd_cust_Del->show();
        cmd_cust_upd->show();
        Memo_Load(CurCustNo);
    });
}

void F01_CUST_MAIN::fillRecord(const CustomerRow &r)
{
    Opt_kubun[r.custType == 0 ? 0 : 1]->setChecked(true);
    lbl_CustNo->setText(custNoLabel(r.custNo));
    Opt_class[r.custClass == 0 ? 0 : 1]->setChecked(true);
    txt_CompName_Kana->setText(r.compNameKana);
    txt_CompName_Kanji->setText(r.compNameKanji);
    txt_Post->setText(r.post);
    txt_Tanto->setText(r.tanto);
    selectExact(cbo_gyoDai, r.gyoDai);
    Opt_sex[(r.sex == 0 || r.sex == 1) ? int(r.sex) : 2]->setChecked(true);
    const QDate birthday = storedDate(r.birthday);
    if (!birthday.isValid()) {
        Opt_Birth[0]->setChecked(true);
        DTP_BirthDay->hide();
        lbl_old->clear();
    } else {
        Opt_Birth[1]->setChecked(true);
        DTP_BirthDay->setDate(birthday);
        lbl_old->setText(QString::number(ageOn(birthday, Services::clock().now().date())));
    }
    txt_ZipCD->setText(r.zipCD);
    selectExact(cbo_todo, r.todo);
    selectExact(cbo_Shiku, r.addr1);
    txt_Addr2->setText(r.addr2);
    txt_Addr3->setText(r.addr3);
    Txt_tel1->setText(r.tel1);
    Txt_tel2->setText(r.tel2);
    txt_email->setText(r.email);
    cmd_MAIL->setVisible(!r.email.isEmpty());
    txt_fax->setText(r.fax);
    txt_url->setText(r.url);
    Cmd_Web->setVisible(!r.url.isEmpty());
    QString biko = r.biko;
    biko.replace(kCrLf, QStringLiteral("\n"));
    txt_alart->setPlainText(biko);
    Txt_Free->setText(r.gyoSho);
    const QDate newDate = storedDate(r.newDate);
    Txt_Indate->setText(newDate.isValid() ? newDate.toString(QStringLiteral("yyyy/MM/dd")) : QString());
    chk_NoMail->setChecked(r.mailNoFlg == 1);
    Chk_NoFAX->setChecked(r.faxNoFlg == 1);
    Chk_NoDM->setChecked(r.dmNoFlg == 1);
}

void F01_CUST_MAIN::Opt_class_Click()
{
    const bool company = Opt_class[0]->isChecked();
    lbl_CompName_Kana->setText(company ? QStringLiteral("会社名(ｶﾅ)") : QStringLiteral("お名前(ｶﾅ)"));
    lbl_CompName_Kanji->setText(company ? QStringLiteral("会社名") : QStringLiteral("お名前"));
    Pic_Custmer->setVisible(!company);
    Pic_comp->setVisible(company);
    cmd_websr->setVisible(company);
}

void F01_CUST_MAIN::Opt_Birth_Click()
{
    DTP_BirthDay->setVisible(!Opt_Birth[0]->isChecked());
    lbl_old->clear();
}

void F01_CUST_MAIN::Memo_Load(const QString &custNo)
{
    guarded(this, kWin, QStringLiteral("Memo_Load"), [this, &custNo] {
        const QList<MemoRow> memos = liveMemos(custNo.toLongLong());
        Lsv_MEMO_List->clear();
        if (memos.isEmpty()) {
            Lsv_MEMO_List->setEnabled(false);
            const QDateTime now = Services::clock().now();
            DTP_MEMO_date->setDate(now.date());
            DTP_MEMO_time->setTime(QTime(now.time().hour(), now.time().minute()));
            txt_MEMO_Memo->clear();
            cmd_MEMO_upd->hide();
            cmd_MEMO_add->show();
            cmd_MEMO_Del->hide();
            cmd_MEMO_set->hide();
            cmd_MEMO_cancel->hide();
            lbl_MEMO_Cnt->setText(QStringLiteral("0件"));
            CurMemoKnrNo.clear();
            return;
        }
        Lsv_MEMO_List->setEnabled(true);
        for (const MemoRow &m : memos) {
            auto *item = new QTreeWidgetItem(Lsv_MEMO_List);
            item->setText(0, QString::number(m.knrNo));
            item->setText(1, memoDateText(m.memoDate));
            item->setText(2, m.text);
        }
        lbl_MEMO_Cnt->setText(QString::number(memos.size()) + QStringLiteral("件"));
        cmd_MEMO_upd->show();
        cmd_MEMO_add->show();
        cmd_MEMO_Del->show();
        cmd_MEMO_set->hide();
        cmd_MEMO_cancel->hide();
        QTreeWidgetItem *pick = Lsv_MEMO_List->topLevelItem(0);
        if (!CurMemoKnrNo.isEmpty()) {
            for (int i = 0; i < Lsv_MEMO_List->topLevelItemCount(); ++i) {
                if (Lsv_MEMO_List->topLevelItem(i)->text(0).trimmed() == CurMemoKnrNo) {
                    pick = Lsv_MEMO_List->topLevelItem(i);
                    break;
                }
            }
        }
        Lsv_MEMO_List->setCurrentItem(pick);
        Lsv_MEMO_List->scrollToItem(pick);
        Lsv_MEMO_List_ItemClick();
    });
}

void F01_CUST_MAIN::Lsv_MEMO_List_ItemClick()
{
    QTreeWidgetItem *item = Lsv_MEMO_List->currentItem();
    if (!item)
        return;
    CurMemoKnrNo = item->text(0).trimmed();
    if (CurMemoKnrNo.isEmpty())
        return;
    const QDateTime at = QDateTime::fromString(item->text(1), QStringLiteral("yyyy/MM/dd HH:mm"));
    if (!item->text(1).isEmpty() && at.isValid()) {
        DTP_MEMO_date->setDate(at.date());
        DTP_MEMO_time->setTime(at.time());
    } else {
        const QDateTime now = Services::clock().now();
        DTP_MEMO_date->setDate(now.date());
        DTP_MEMO_time->setTime(QTime(now.time().hour(), now.time().minute()));
    }
    QString memo = item->text(2);
    txt_MEMO_Memo->setPlainText(memo.replace(kCrLf, QStringLiteral("\n")));
}

// ---------------------------------------------------------------------------------------------
// Record pane buttons

qint64 F01_CUST_MAIN::shownCustNo() const
{
    return lbl_CustNo->text().trimmed().toLongLong();
}

void F01_CUST_MAIN::cmd_cust_add_Click()
{
    Pic_MEMO->hide();
    CustMode = 1;
    CUST_init();
    Cust_EditLook();
    m_kept = {};
    Lbl_Lock_Info->setText(QStringLiteral("新規追加モード"));
    Lbl_Lock_Info->show();
    lbl_CustNo->clear();
    Opt_kubun[defaultProspect() ? 1 : 0]->setChecked(true);
    Opt_class[defaultPerson() ? 1 : 0]->setChecked(true);
    Opt_sex[2]->setChecked(true);
    Opt_Birth[0]->setChecked(true);
    lbl_old->clear();
    for (QWidget *b : paneBoxes(this)) {
        if (auto *e = qobject_cast<QLineEdit *>(b))
            e->clear();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(b))
            p->clear();
    }
    cbo_gyoDai->setCurrentIndex(0);
    cbo_todo->setCurrentIndex(0);
    cmd_cust_add->hide();
    cmd_cust_upd->hide();
    cmd_cust_Del->hide();
    cmd_cust_cancel->show();
    cmd_cust_Set->setText(QStringLiteral("登録する"));
    cmd_cust_Set->show();
    Cmd_Web->show();
    cmd_MAIL->show();
    Cmd_CustCheck->setVisible(m_subWinFlg == 0);
    Pic_MEMO->setEnabled(false);
    Cmd_SR->setEnabled(false);
    Cmd_SRCLS->setEnabled(false);
    Pic_SR->setEnabled(false);
    chk_NoMail->setChecked(false);
    Chk_NoFAX->setChecked(false);
    Chk_NoDM->setChecked(false);
    CtlSetFocus(txt_CompName_Kanji);
}

bool F01_CUST_MAIN::lockQuestion(bool forDelete, const QString &lockDate, const QString &holderBanner)
{
    const QString text = QStringLiteral("現在このお客様は、[") + lockDate + QStringLiteral("]より、") + holderBanner
        + (forDelete ? QStringLiteral("です。編集ロックを強制解除して削除しますか？")
                     : QStringLiteral("です。編集ロックを強制解除して編集モードに移行しますか？"));
    return Services::messages().askYesNo(this, globals().appTitle, text);
}

void F01_CUST_MAIN::customerGone()
{
    Services::messages().information(this, globals().appTitle,
        QStringLiteral("選択した顧客情報が存在しません。") + kCrLf
            + QStringLiteral("システム管理者に確認してください"));
    cmd_cust_Del->hide();
    cmd_cust_upd->hide();
}

void F01_CUST_MAIN::cmd_cust_upd_Click()
{
    // The lock is taken in one statement when it is free or already ours, so two PCs cannot
    // both enter edit mode; the question rests on the holder found now, not on the load.
    const qint64 n = shownCustNo();
    LockAttempt attempt;
    if (!guarded(this, kWin, QStringLiteral("cmd_cust_upd_Click"),
            [&] { attempt = takeCustLock(n, Services::clock().now(), globals().loginChagCD); }))
        return;
    if (!attempt.exists) {
        customerGone();
        return;
    }
    if (!attempt.taken) {
        const QString banner = lockBanner(attempt.holder, masterCache().chagList);
        if (!banner.isEmpty()) {
            m_kept.lockDate = attempt.lockDate;
            Lbl_Lock_Info->setText(banner);
            Lbl_Lock_Info->show();
            if (!lockQuestion(false, attempt.lockDate, banner))
                return;
        }
        // When it cannot be taken over the window stays in view mode.
        if (!guarded(this, kWin, QStringLiteral("cmd_cust_upd_Click"),
                [n] { setCustLock(n, Services::clock().now(), globals().loginChagCD); }))
            return;
    }
    CustMode = 2;
    Pic_MEMO->hide();
    Cust_EditLook();
    Lbl_Lock_Info->setText(QStringLiteral("編集モード"));
    Lbl_Lock_Info->show();
    cmd_cust_add->hide();
    cmd_cust_upd->hide();
    cmd_cust_Del->hide();
    cmd_cust_cancel->show();
    cmd_cust_Set->setText(QStringLiteral("更新する"));
    cmd_cust_Set->show();
    Cmd_Web->show();
    cmd_MAIL->show();
    Cmd_CustCheck->setVisible(m_subWinFlg == 0);
    Pic_MEMO->setEnabled(false);
    Pic_SR->setEnabled(false);
    CtlSetFocus(txt_CompName_Kanji);
}

void F01_CUST_MAIN::cmd_cust_cancel_Click()
{
    Pic_MEMO->show();
    Cust_ViewMode();
}

CustomerEntry F01_CUST_MAIN::entryFromPane() const
{
    auto comboItem = [](const QComboBox *c) -> std::optional<QString> {
        if (c->currentIndex() < 0)
            return std::nullopt;
        return c->currentText();
    };
    CustomerEntry e;
    e.kubunCustomer = Opt_kubun[0]->isChecked();
    e.classCompany = Opt_class[0]->isChecked();
    e.kana = txt_CompName_Kana->text();
    e.kanji = txt_CompName_Kanji->text();
    e.post = txt_Post->text();
    e.tanto = txt_Tanto->text();
    e.zip = txt_ZipCD->text();
    e.todo = comboItem(cbo_todo);
    e.shiku = comboItem(cbo_Shiku);
    e.gyoDai = comboItem(cbo_gyoDai);
    e.addr2 = txt_Addr2->text();
    e.addr3 = txt_Addr3->text();
    e.tel1 = Txt_tel1->text();
    e.tel2 = Txt_tel2->text();
    e.email = txt_email->text();
    e.fax = txt_fax->text();
    e.url = txt_url->text();
    e.free = Txt_Free->text();
    // Stored with the line breaks of the Windows text box.
    e.biko = txt_alart->toPlainText().replace(QLatin1Char('\n'), kCrLf);
    e.noMail = chk_NoMail->isChecked();
    e.noFax = Chk_NoFAX->isChecked();
    e.noDM = Chk_NoDM->isChecked();
    e.sexOption = grp_sex->checkedId();
    e.birthSpecified = !Opt_Birth[0]->isChecked();
    e.birthday = DTP_BirthDay->date();
    return e;
}

void F01_CUST_MAIN::cmd_cust_Set_Click()
{
    const QString title = globals().appTitle;
    auto &msg = Services::messages();
    if (trimBlanks(txt_CompName_Kanji->text()).isEmpty()) {
        msg.information(this, title,
            QStringLiteral("名前・会社名(漢字)が入力されていません。") + kCrLf
                + QStringLiteral("名前・会社名(漢字)を入力してください。"));
        CtlSetFocus(txt_CompName_Kanji);
        return;
    }
    const QString zip = trimBlanks(txt_ZipCD->text());
    if (!zip.isEmpty() && !zipAcceptable(zip)) {
        msg.information(this, title,
            QStringLiteral("郵便番号が正しくありません。") + kCrLf
                + QStringLiteral("郵便番号を正しく入力してください。"));
        CtlSetFocus(txt_ZipCD);
        return;
    }
    const QString mail = trimBlanks(txt_email->text());
    if (!mail.isEmpty() && !emailAcceptable(mail)) {
        msg.information(this, title,
            QStringLiteral("メールアドレスが正しくありません。") + kCrLf
                + QStringLiteral("メールアドレスを正しく入力してください。"));
        CtlSetFocus(txt_email);
        return;
    }
    if (m_subWinFlg == 0) {
        qint64 count = 0;
        const std::optional<qint64> self = CustMode == 2 && !lbl_CustNo->text().isEmpty()
            ? std::optional<qint64>(shownCustNo())
            : std::nullopt;
        if (!guarded(this, kWin, QStringLiteral("Cmd_CustCheck_Click"), [&] {
                count = countRows(duplicateCountSql(
                    duplicateCondition(txt_CompName_Kanji->text(), Txt_tel1->text(), self)));
            }))
            return;
        if (count > 0
            && !msg.askYesNo(this, title,
                QStringLiteral("同じ名前の登録が既にあります。") + kCrLf
                    + QStringLiteral("このまま登録をしてもよろしいですか？") + kCrLf + kCrLf
                    + QStringLiteral("「いいえ」で重複リストを表示します。")))
            Cmd_CustCheck_Click();
    }
    const bool adding = CustMode == 1;
    if (!msg.askYesNo(this, title,
            QStringLiteral("名前・会社名：") + txt_CompName_Kanji->text()
                + (adding ? QStringLiteral(" 様を登録します。") : QStringLiteral(" 様を更新します。")) + kCrLf
                + QStringLiteral("よろしいですか？")))
        return;

    qint64 n = 0;
    bool counterFailed = false;
    ReplaceOutcome outcome = ReplaceOutcome::Saved;
    qint64 holder = 0;
    const CustomerEntry entry = entryFromPane();
    if (!guarded(this, kWin, QStringLiteral("cmd_cust_Set_Click"), [&] {
            const QDateTime now = Services::clock().now();
            if (adding) {
                const std::optional<qint64> added = addCustomer(entry, now, globals().loginChagCD);
                if (!added) {
                    counterFailed = true;
                    return;
                }
                n = *added;
            } else {
                n = shownCustNo();
                outcome = replaceCustomer(n, entry, m_loaded, now, globals().loginChagCD, &holder);
            }
        }))
        return;
    if (outcome != ReplaceOutcome::Saved) {
        // Nothing was written: the typed values stay for the user to keep.
        QString why;
        if (outcome == ReplaceOutcome::Missing)
            why = QStringLiteral("このお客様の情報は他のパソコンで削除されたため、更新できませんでした。");
        else if (outcome == ReplaceOutcome::LockLost) {
            const QString banner = lockBanner(holder, masterCache().chagList);
            why = (banner.isEmpty() ? QStringLiteral("編集ロックが他のパソコンで解除されたため")
                                    : QStringLiteral("編集ロックが解除され、現在") + banner + QStringLiteral("のため"))
                + QStringLiteral("、更新できませんでした。");
        } else
            why = QStringLiteral("このお客様の情報は、表示した後に他のパソコンで更新されたため、更新できませんでした。");
        msg.warning(this, title,
            why + kCrLf
                + QStringLiteral("入力した内容は画面に残っています。控えを取ってから「キャンセル」で最新の内容を表示し、"
                                 "編集し直してください。"));
        return;
    }
    if (counterFailed) {
        showCounterFailure(this, CounterKind::CustNo);
        return;
    }
    msg.information(this, title,
        adding ? QStringLiteral("顧客情報を登録しました。") : QStringLiteral("顧客情報を更新しました。"));
    if (!adding)
        guarded(this, kWin, QStringLiteral("cmd_cust_Set_Click"),
            [n] { clearCustLock(n, globals().loginChagCD); });
    Cust_ViewLook();
    Pic_MEMO->show();
    CurCustNo = QString::number(n);
    if (adding) {
        All_Clear();
        m_STR_SR_SQL = newCustSql(n);
        if (auto *no = findChild<QLabel *>(QStringLiteral("Lbl_SRno_B")))
            no->setText(CurCustNo);
    }
    CustMode = 0;
    globals().custUpdFlg = 1;
    SR_List_View(m_STR_SR_SQL);
}

void F01_CUST_MAIN::cmd_cust_Del_Click()
{
    if (Lbl_Lock_Info->isVisibleTo(this) && !lockQuestion(true, m_kept.lockDate, Lbl_Lock_Info->text()))
        return;
    if (!Services::messages().askYesNo(this, globals().appTitle,
            QStringLiteral("名前・会社名：") + txt_CompName_Kanji->text()
                + QStringLiteral(" 様のデータを削除します。") + kCrLf + QStringLiteral("よろしいですか？")))
        return;
    const qint64 n = shownCustNo();
    bool removed = false;
    if (!guarded(this, kWin, QStringLiteral("cmd_cust_Del_Click"), [n, &removed] { removed = deleteCustomer(n); }))
        return;
    // Gone either way; a row another PC deleted first is not reported as deleted here.
    Services::messages().information(this, globals().appTitle,
        removed ? QStringLiteral("顧客情報を削除しました。")
                : QStringLiteral("この顧客情報は他のパソコンで既に削除されています。"));
    CurCustNo.clear();
    globals().custUpdFlg = 1;
    if (m_subWinFlg != 0) {
        close();
        return;
    }
    Cust_ViewMode();
    SR_List_View(m_STR_SR_SQL);
    CustMode = 0;
}

void F01_CUST_MAIN::Cmd_CustCheck_Click()
{
    if (trimBlanks(txt_CompName_Kanji->text()).isEmpty())
        return;
    const std::optional<qint64> self = CustMode == 2 && !lbl_CustNo->text().isEmpty()
        ? std::optional<qint64>(shownCustNo())
        : std::nullopt;
    BoundSql condition;
    qint64 count = 0;
    if (!guarded(this, kWin, QStringLiteral("Cmd_CustCheck_Click"), [&] {
            condition = duplicateCondition(txt_CompName_Kanji->text(), Txt_tel1->text(), self);
            count = countRows(duplicateCountSql(condition));
        }))
        return;
    if (count > 0) {
        F11_Cust_Check list(duplicateListSql(condition), this);
        list.exec();
        globals().custSubWinFlg = 0;
        m_Int_CTI_Flg = 0;
    } else {
        Services::messages().information(this, globals().appTitle, QStringLiteral("重複はありません。"));
    }
    CtlSetFocus(txt_ZipCD);
}

// ---------------------------------------------------------------------------------------------
// Search pane: the condition dialog and the step buttons of the result list

void F01_CUST_MAIN::Cmd_SR_Click()
{
    guarded(this, kWin, QStringLiteral("Cmd_SR_Click"), [this] {
        m_Int_OK_Flg = 0;
        F01_CUST_SR dialog(SearchTarget::CustomerMain, this);
        dialog.m_SR = readSummaryLabels(this, SearchTarget::CustomerMain);
        if (dialog.showModal() != QDialog::Accepted)
            return;
        m_STR_SR_SQL = dialog.resultSql();
        writeSummaryLabels(this, SearchTarget::CustomerMain, dialog.resultSummary());
        m_Int_OK_Flg = 1;
    });
    if (m_Int_OK_Flg != 0)
        SR_List_View(m_STR_SR_SQL);
}

void F01_CUST_MAIN::Cmd_SRCLS_Click()
{
    CurCustNo = QStringLiteral("0");
    m_STR_SR_SQL = BoundSql();
    All_Clear();
}

void F01_CUST_MAIN::cmd_up_Click()
{
    if (stepRow(Lsv_SRList, -1))
        Lsv_SRList_ItemClick();
}

void F01_CUST_MAIN::cmd_down_Click()
{
    if (stepRow(Lsv_SRList, 1))
        Lsv_SRList_ItemClick();
}

// ---------------------------------------------------------------------------------------------
// Memo pane

void F01_CUST_MAIN::cmd_MEMO_add_Click()
{
    guarded(this, kWin, QStringLiteral("cmd_memo_add_Click"), [this] { enterMemoMode(1); });
}

void F01_CUST_MAIN::cmd_MEMO_upd_Click()
{
    enterMemoMode(2);
}

void F01_CUST_MAIN::enterMemoMode(int mode)
{
    MemoMode = mode;
    lbl_Memo_Info->setText(mode == 1 ? QStringLiteral("追加モード") : QStringLiteral("編集モード"));
    lbl_Memo_Info->show();
    Lsv_MEMO_List->setEnabled(false);
    // Stepping to another memo now would load its text into the editor and the save would
    // write it into that memo.
    cmd_up2->setEnabled(false);
    cmd_down2->setEnabled(false);
    Pic_MemoD->setEnabled(true);
    txt_MEMO_Memo->setEnabled(true);
    if (mode == 1) {
        const QDateTime now = Services::clock().now();
        DTP_MEMO_date->setDate(now.date());
        DTP_MEMO_time->setTime(QTime(now.time().hour(), now.time().minute()));
        txt_MEMO_Memo->clear();
    }
    setBack(txt_MEMO_Memo, vbcolors::White);
    txt_MEMO_Memo->setReadOnly(false);
    for (QPushButton *b :
        {cmd_cust_add, cmd_cust_upd, cmd_cust_Del, cmd_MEMO_add, cmd_MEMO_upd, cmd_MEMO_Del})
        b->hide();
    cmd_MEMO_set->setText(mode == 1 ? QStringLiteral("登録する") : QStringLiteral("更新する"));
    cmd_MEMO_set->show();
    cmd_MEMO_cancel->show();
    Pic_Cust->setEnabled(false);
    Pic_SR->setEnabled(false);
    CtlSetFocus(txt_MEMO_Memo);
}

void F01_CUST_MAIN::cmd_MEMO_cancel_Click()
{
    Cust_ViewMode();
}

void F01_CUST_MAIN::cmd_MEMO_set_Click()
{
    const QString title = globals().appTitle;
    auto &msg = Services::messages();
    QString text = trimBlanks(txt_MEMO_Memo->toPlainText());
    if (text.isEmpty()) {
        msg.information(this, title,
            QStringLiteral("メモが入力されていません。") + kCrLf
                + QStringLiteral("メモを入力してください。"));
        CtlSetFocus(txt_MEMO_Memo);
        return;
    }
    const bool adding = MemoMode == 1;
    if (!msg.askYesNo(this, title,
            (adding ? QStringLiteral("メモを登録します。") : QStringLiteral("メモを更新します。")) + kCrLf
                + QStringLiteral("よろしいですか？")))
        return;
    text.replace(QLatin1Char('\''), QChar(0x2019));
    text.replace(QLatin1Char('\n'), kCrLf);
    const QString memoDate = memoDateValue(DTP_MEMO_date->date(), DTP_MEMO_time->time());
    qint64 key = 0;
    bool counterFailed = false;
    bool gone = false;
    if (!guarded(this, kWin, QStringLiteral("cmd_MEMO_set_Click"), [&] {
            const QDateTime now = Services::clock().now();
            if (adding) {
                const std::optional<qint64> k
                    = addMemo(shownCustNo(), text, memoDate, now, globals().loginChagCD);
                if (!k) {
                    counterFailed = true;
                    return;
                }
                key = *k;
            } else {
                QTreeWidgetItem *item = Lsv_MEMO_List->currentItem();
                key = item ? item->text(0).trimmed().toLongLong() : 0;
                gone = !updateMemo(key, text, memoDate, now, globals().loginChagCD);
            }
        }))
        return;
    if (gone) {
        msg.information(this, title, QStringLiteral("このメモは他のパソコンで削除されたため、更新できませんでした。"));
        Cust_ViewMode();
        return;
    }
    if (counterFailed) {
        showCounterFailure(this, CounterKind::MemoKnrNo);
        return;
    }
    msg.information(this, title,
        adding ? QStringLiteral("メモを登録しました。") : QStringLiteral("メモを更新しました。"));
    globals().custUpdFlg = 1;
    CurMemoKnrNo = QString::number(key);
    Cust_ViewMode();
}

void F01_CUST_MAIN::cmd_MEMO_Del_Click()
{
    if (!Services::messages().askYesNo(this, globals().appTitle,
            QStringLiteral("メモを削除します。") + kCrLf + QStringLiteral("よろしいですか？")))
        return;
    QTreeWidgetItem *item = Lsv_MEMO_List->currentItem();
    const qint64 key = item ? item->text(0).trimmed().toLongLong() : 0;
    bool removed = false;
    if (!guarded(this, kWin, QStringLiteral("cmd_MEMO_Del_Click"),
            [key, &removed] { removed = deleteMemo(key, Services::clock().now(), globals().loginChagCD); }))
        return;
    Services::messages().information(this, globals().appTitle,
        removed ? QStringLiteral("メモを削除しました。") : QStringLiteral("このメモは他のパソコンで既に削除されています。"));
    Cust_ViewMode();
}

// ---------------------------------------------------------------------------------------------
// Look-ups

void F01_CUST_MAIN::Cmd_PostAddr_Click()
{
    Set_PostAddr(
        txt_ZipCD, cbo_todo, cbo_Shiku, txt_Addr2, QStringLiteral("F01_CUST_MAIN(Cmd_PostAddr_Click)"));
}

void F01_CUST_MAIN::Cmd_MAP_Click()
{
    const QString url = mapAddress(cbo_todo->currentText(), cbo_Shiku->currentText(), txt_Addr2->text(),
        cbo_todo->currentIndex() > 0, cbo_Shiku->currentIndex() > 0);
    if (!url.isEmpty())
        OpenWebPage(url, this);
}

void F01_CUST_MAIN::Cmd_Root_Click()
{
    const CompInfo &c = masterCache().compInfo;
    if (trimBlanks(c.Todo).isEmpty() || trimBlanks(c.Shiku).isEmpty() || trimBlanks(c.Address).isEmpty()) {
        Services::messages().information(this, globals().appTitle,
            QStringLiteral("自社住所が設定されていません。") + kCrLf
                + QStringLiteral("メインメニューの「自社（店舗）情報登録」で住所を登録してください"));
        return;
    }
    if (cbo_todo->currentIndex() <= 0 || cbo_Shiku->currentIndex() <= 0
        || trimBlanks(txt_Addr2->text()).isEmpty())
        return;
    OpenWebPage(
        routeAddress(c.Todo + c.Shiku + c.Address,
            cbo_todo->currentText() + cbo_Shiku->currentText() + txt_Addr2->text(), Services::clock().now()),
        this);
}

void F01_CUST_MAIN::cmd_websr_Click()
{
    const QString url = webSearchAddress(txt_CompName_Kanji->text());
    if (!url.isEmpty())
        OpenWebPage(url, this);
}

void F01_CUST_MAIN::Cmd_Web_Click()
{
    const QString url = homePageAddress(txt_url->text());
    if (!url.isEmpty())
        OpenWebPage(url, this);
}

void F01_CUST_MAIN::cmd_MAIL_Click()
{
    const QUrl url = mailtoAddress(txt_email->text());
    if (!url.isValid())
        return;
    if (!Services::urls().openUrl(url))
        Services::messages().warning(this, QStringLiteral("ホームページオープンエラー"),
            QStringLiteral("ホームページがオープンできませんでした。"));
}

void F01_CUST_MAIN::Cmd_HELP_Click()
{
    OpenWebPage(helpBaseUrl() + QStringLiteral("help/cm.html"), this);
}

void F01_CUST_MAIN::openHistory(int kind)
{
    WindowRequest request;
    request.modal = true;
    request.parent = this;
    request.selCustNo = long(shownCustNo());
    request.rirekiKind = kind;
    WindowOpener::instance().open(QStringLiteral("F01_Rireki_List"), request);
}

} // namespace tolva::customer
