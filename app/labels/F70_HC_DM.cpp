#include "labels/F70_HC_DM.h"

#include "common/AppSettings.h"
#include "common/Counters.h"
#include "common/WebLinks.h"
#include "labels/P02_DM_Post.h"
#include "labels/P02_DM_S_10.h"
#include "labels/P02_DM_S_12.h"
#include "labels/PrintPositions.h"
#include "report/OutputWindowFrame.h"
#include "report/ReportViewer.h"
#include "ui/ErrorBox.h"
#include "ui/FieldBehaviour.h"
#include "ui/FieldTable.h"
#include "ui/Look.h"
#include "ui/SettingsSave.h"
#include "ui/ShellRoutines.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace tolva {

using namespace labels;
using report::OutputWindowFrame;

namespace {

const QString kWindow = QStringLiteral("F70_HC_DM");
const QString kSection = QStringLiteral("DM_INFO");
const report::OutputHeader kHeader {kWindow, QStringLiteral("DM宛名印刷"), QStringLiteral("DM宛名印刷画面"),
    QStringLiteral("help/dm.html"), QStringLiteral("ＤＭ宛名印刷画面を閉じます。")};
// After the running number: 1_A to 1_K.
const QList<ListColumn> kColumns {{"顧客番号", 1000}, {"郵便番号", 1500}, {"都道府県", 1500},
    {"市区町村", 3000}, {"ビル名他", 3000}, {"会社名", 2000}, {"部署", 2000}, {"担当者", 1000}, {"種別", 0},
    {"市区町村", 0}, {"番地", 0}};
const report::OutputList kList {
    "Lbl_DMList", QStringLiteral("　DM宛名印刷一覧"), "lbl_DMCnt", "Lsv_DMList", 2400, kColumns};
const report::OutputTitle kTitle {3620, "lbl_DM_Title",
    QStringLiteral("●出力するDM（資料）名を入力してください。（印刷はされません）"),
    QStringLiteral("ＤＭ（資料）名を入力してください。（履歴一覧で表示されます）")};
// Written by the reset and whenever Txt_Tanto is left blank.
const QString kDefaultTanto = QStringLiteral("ご担当者");

// A fresh layout object for each preview and print run: the flags are applied once per object.
std::unique_ptr<report::ReportBase> newLayout(SheetType type)
{
    // Any type other than the two sheet types gets the postcard layout.
    if (type == Sheet10)
        return std::make_unique<P02_DM_S_10>();
    if (type == Sheet12)
        return std::make_unique<P02_DM_S_12>();
    return std::make_unique<P02_DM_Post>();
}

} // namespace

F70_HC_DM::F70_HC_DM(QWidget *parent)
    : QDialog(parent),
      m_flow(this, {QStringLiteral("Set_DMPRTDB_CREATE"), QStringLiteral("Set_DMPRTDB_DROP"), [] {
                        LabelPrintData::dropWorkTable();
                    }})
{
    // The controls must exist before loadPositions fills m_pos, and the recipients must be loaded
    // before the first preview fills the work table from them.
    buildUi();
    // Opening: positions, the reset, the recipients, the first preview.
    loadPositions();
    Txt_Limit->clear();
    ALL_init();
    Get_DMList();
    cmd_pre_view_Click();
}

void F70_HC_DM::buildUi()
{
    // The frame supplies the recipient list, Txt_Title, the preview viewer ARViewer21 and
    // cmd_pre_view, all of which are used below.
    m_frame = new OutputWindowFrame(this, kHeader, kList, kTitle);

    // The settings below: the fields from the form kit's field tables (one per panel); table
    // order is Tab order.
    auto *main = new FieldTable(this,
        {
            {.name = "Txt_Tanto",
                .at = {240, 4280, 3000, 300},
                .caption = "●担当者が空欄の場合の代替表示をご指定ください。",
                .captionName = "Lbl_DM_Tanto",
                .captionAt = {120, 4000, 4340, 260}, // its text fills it: the note keeps a gap
                .options = {.ime = ImeMode::On, .maxLength = 50},
                .toolTip = "顧客情報の担当者欄が空欄の場合の代替表示名を入力します。"},
            OutputWindowFrame::paper({.at = {240, 4940, 4000, 280},
                .caption = "●用紙を指定してください。",
                .captionName = "Lbl_DM_Prt",
                .captionAt = {120, 4660, 2360, 260}, // its text fills it: the note keeps a gap
                .items = {"A4縦　10面 （86.4mm×50.8mm）", "A4縦　12面 （86.4mm×42.3mm）", "はがき"},
                .itemStep = {0, 300}}),
        });
    for (const char *field : {"Txt_Tanto", "Opt_PRT"})
        setTextColor(main->captionOf(QString::fromLatin1(field)), vbColor(0x404040));
    Txt_Tanto = main->get<QLineEdit>(QStringLiteral("Txt_Tanto"));
    OutputWindowFrame::label(
        this, "Lbl_DM_Tanto_Note", QStringLiteral("※顧客種別が「企業」の場合。"), {4530, 4000, 2530, 260});
    OutputWindowFrame::label(this, "Lbl_Sama", QStringLiteral("様"), {3300, 4300, 400, 260});
    OutputWindowFrame::label(this, "Lbl_DM_Prt_Note",
        QStringLiteral("※宛名用紙は、下記サイズを参考の上ご用意ください。"), {2550, 4660, 4510, 260});
    const QList<QRadioButton *> options = main->options(QStringLiteral("Opt_PRT"));
    // The options come in items order, so index 0 is 10面, 1 is 12面 and 2 is はがき, the order that
    // selectedType reads.
    for (int i = 0; i < 3; ++i) {
        Opt_PRT[i] = options.at(i);
        connect(Opt_PRT[i], &QRadioButton::clicked, this, [this] { typeChanged(); });
    }
    auto *cmd_paper
        = OutputWindowFrame::button(this, "cmd_paper", QStringLiteral("用紙詳細"), {4400, 4940, 1200, 330});

    // The settings panels share one place.
    Pic_DM = new QWidget(this);
    Pic_DM->setObjectName(QStringLiteral("Pic_DM"));
    Pic_DM->setGeometry(tw(120), tw(5900), tw(6900), tw(2780));
    Pic_Post = new QWidget(this);
    Pic_Post->setObjectName(QStringLiteral("Pic_Post"));
    Pic_Post->setGeometry(tw(120), tw(5900), tw(6900), tw(2780));
    // A child of Pic_Post, covering its bottom 680 twips, so it can only show when the postcard
    // panel does.
    Pic_Limit = new QWidget(Pic_Post);
    Pic_Limit->setObjectName(QStringLiteral("Pic_Limit"));
    Pic_Limit->setGeometry(0, tw(2100), tw(6900), tw(680));

    // A position group: its caption, then per field the item caption, the box (key kind 3), and
    // beside it the spinner pair and the range text; 2500 twips a field, so the range text ends
    // before the next caption. Both captions turn red.
    struct Group
    {
        const char *name, *caption;
        int top;
        QList<PositionField> fields;
        QList<const char *> infos;
    };
    // Builds the group caption row and one box row per field. Example: sheetGroup at top 960 puts
    // 左： at x 120 with its box at 570, and 上： at x 2620 with its box at 3070. In limitGroup, 大きさ：
    // sits at x 5120 with an 800-wide caption, so its box is at 5920.
    auto groupRows = [](const Group &g) {
        QList<FieldRow> rows {{.name = QString::fromLatin1(g.name),
            .kind = FieldKind::Label,
            .at = {120, g.top, 2000, 260},
            .text = QString::fromUtf8(g.caption)}};
        int x = 120;
        for (PositionField f : g.fields) {
            const PositionRule &rule = positionRules()[f];
            const int labelWidth = f == TxtLimitSize ? 800 : 450;
            // The first field of every group shown here is its left position, so it gets 左：.
            const QString caption = f == TxtLimitSize
                ? QStringLiteral("大きさ：")
                : (f == g.fields.first() ? QStringLiteral("左：") : QStringLiteral("上："));
            rows << FieldRow {.name = QString::fromLatin1(rule.field),
                .at = {x + labelWidth, g.top + 250, 600, 300},
                .caption = caption,
                .captionName = QString::fromLatin1(rule.itemCaption),
                .captionAt = {x, g.top + 270, labelWidth, 260},
                .options = {.kind = InputKind::Decimal, .ime = ImeMode::Off, .maxLength = rule.maxLength},
                .captionLabels = {QString::fromLatin1(g.name)}};
            x += 2500;
        }
        return rows;
    };
    // Gives each box of a group its right alignment, focus-out filter, m_pos slot, spinner pair
    // and range note, then colours the group caption and adds its reset button.
    auto groupExtras = [this](QWidget *panel, FieldTable *table, const Group &g, const char *reset) {
        for (int i = 0; i < g.fields.size(); ++i) {
            const PositionField f = g.fields[i];
            const PositionRule &rule = positionRules()[f];
            QLineEdit *box = table->get<QLineEdit>(QString::fromLatin1(rule.field));
            box->setAlignment(Qt::AlignRight);
            // Runs before the behaviour's own filter (the last installed runs first); the leave
            // rules read the text trimmed, so the order gives the same result.
            box->installEventFilter(this);
            m_pos[f] = box;
            setTextColor(table->captionOf(QString::fromLatin1(rule.field)), vbColor(0x404040));
            const QRect at = box->geometry();
            const QString spinner = QString::fromLatin1(rule.spinner);
            auto *up = new QToolButton(panel);
            up->setObjectName(spinner + QStringLiteral("_Up"));
            up->setArrowType(Qt::UpArrow);
            // Each arrow is half the box height, placed 2 pixels right of the box.
            up->setGeometry(at.right() + 2, at.top(), tw(240), at.height() / 2);
            auto *down = new QToolButton(panel);
            down->setObjectName(spinner + QStringLiteral("_Down"));
            down->setArrowType(Qt::DownArrow);
            down->setGeometry(at.right() + 2, at.top() + at.height() / 2, tw(240), at.height() / 2);
            connect(up, &QToolButton::clicked, this, [this, f] { spin(f, true); });
            connect(down, &QToolButton::clicked, this, [this, f] { spin(f, false); });
            // An empty note (the size field) adds no range label.
            if (*g.infos[i]) {
                QLabel *info = new QLabel(QString::fromUtf8(g.infos[i]), panel);
                info->setObjectName(QString::fromLatin1(rule.itemCaption) + QStringLiteral("_info"));
                info->setGeometry(at.right() + 2 + tw(290), at.top() + 1, tw(1150), at.height());
            }
        }
        setTextColor(table->get<QLabel>(QString::fromLatin1(g.name)), vbColor(0x404040));
        auto *resetButton = OutputWindowFrame::button(
            panel, reset, QStringLiteral("ﾘｾｯﾄ"), {5900, qMax(0, g.top - 40), 700, 300});
        const QList<PositionField> fields = g.fields;
        // Taken from the group's first field, which decides whether a reset refreshes the sheet or
        // the postcard preview.
        const bool sheet = positionRules()[fields.first()].sheet;
        connect(resetButton, &QPushButton::clicked, this, [this, fields, sheet] {
            // In the order of the reset table: the sheet reset writes top before left.
            const QList<PositionField> order = sheet ? QList<PositionField> {TxtTop, TxtLeft} : fields;
            for (PositionField f : order)
                m_pos[f]->setText(QString::fromLatin1(positionRules()[f].reset));
            // A single refresh after all boxes are set; setText causes no focus-out, so the leave
            // rules and their refresh do not run on their own.
            groupRefresh(sheet);
        });
    };

    const Group sheetGroup {
        "Lbl_DM_Prt_Pos", "位置調整", 960, {TxtLeft, TxtTop}, {"(1～37.0mm)", "(1～42.0mm)"}};
    QList<FieldRow> dmRows {
        {.name = "Chk_Line",
            .kind = FieldKind::Check,
            .at = {120, 0, 4000, 280},
            .text = "区切り線（切り取り線）を印字する。"},
        {.name = "Chk_No",
            .kind = FieldKind::Check,
            .at = {120, 300, 4000, 280},
            .text = "連番を印字する。（左上）"},
        {.name = "Chk_CustID",
            .kind = FieldKind::Check,
            .at = {120, 600, 4000, 280},
            .text = "顧客番号を印字する。（右上）"},
    };
    // The check boxes come first, then the position rows, which gives the Tab order.
    auto *dm = new FieldTable(Pic_DM, dmRows + groupRows(sheetGroup));
    OutputWindowFrame::label(
        Pic_DM, "Lbl_Line_Note", QStringLiteral("※フリーカット用"), {4200, 0, 2000, 280});
    groupExtras(Pic_DM, dm, sheetGroup, "cmd_reset");
    Chk_Line = dm->get<QCheckBox>(QStringLiteral("Chk_Line"));
    Chk_No = dm->get<QCheckBox>(QStringLiteral("Chk_No"));
    Chk_CustID = dm->get<QCheckBox>(QStringLiteral("Chk_CustID"));

    const Group postGroup {
        "Lbl_POST_Prt_Pos", "宛名位置調整", 960, {TxtPostLeft, TxtPostTop}, {"(1～40mm)", "(20～90mm)"}};
    const Group zipGroup {
        "Lbl_Zip_Prt_Pos", "郵便番号位置調整", 1530, {TxtZipLeft, TxtZipTop}, {"(1～50mm)", "(1～30mm)"}};
    QList<FieldRow> postRows {
        {.name = "Chk_Post_Line",
            .kind = FieldKind::Check,
            .at = {120, 0, 3300, 280},
            .text = "郵便番号の枠を印字する。"},
        {.name = "Chk_No_POST",
            .kind = FieldKind::Check,
            .at = {3500, 0, 3300, 280},
            .text = "連番を印字する。"},
        {.name = "Chk_POST_Limit",
            .kind = FieldKind::Check,
            .at = {120, 300, 3300, 280},
            .text = "自由欄を印字する。"},
        {.name = "Chk_CustID_POST",
            .kind = FieldKind::Check,
            .at = {3500, 300, 3300, 280},
            .text = "顧客番号を印字する。"},
        {.name = "Txt_Limit",
            .at = {240, 600, 4000, 300},
            .options = {.ime = ImeMode::On, .maxLength = 20},
            .toolTip = "自由欄を入力します。"},
    };
    auto *post = new FieldTable(Pic_Post, postRows + groupRows(postGroup) + groupRows(zipGroup));
    Label6 = OutputWindowFrame::label(Pic_Post, "Label6", QStringLiteral("(20文字)"), {4300, 620, 1000, 260});
    groupExtras(Pic_Post, post, postGroup, "cmd_POST_reset");
    groupExtras(Pic_Post, post, zipGroup, "cmd_ZIP_reset");
    Chk_Post_Line = post->get<QCheckBox>(QStringLiteral("Chk_Post_Line"));
    Chk_No_POST = post->get<QCheckBox>(QStringLiteral("Chk_No_POST"));
    Chk_POST_Limit = post->get<QCheckBox>(QStringLiteral("Chk_POST_Limit"));
    Chk_CustID_POST = post->get<QCheckBox>(QStringLiteral("Chk_CustID_POST"));
    Txt_Limit = post->get<QLineEdit>(QStringLiteral("Txt_Limit"));

    // 40 twips down, so the reset button above the row leaves the boxes free.
    const Group limitGroup {"Lbl_LIMIT_Prt_Pos", "自由欄位置調整", 40,
        {TxtLimitLeft, TxtLimitTop, TxtLimitSize}, {"(1～40㎜)", "(1～99㎜)", ""}};
    auto *limit = new FieldTable(Pic_Limit, groupRows(limitGroup));
    groupExtras(Pic_Limit, limit, limitGroup, "cmd_LIMIT_reset");

    // Right half: the preview; then the print button below the settings.
    m_frame->addPreview(QStringLiteral("ＤＭ宛名印刷のプレビュー画面を更新します。"));
    OutputWindowFrame::label(
        this, "Label5", QStringLiteral("(プレビューには１ページ分だけ表示されます)"), {8700, 560, 4000, 280});
    auto *cmd_DM_PRT
        = OutputWindowFrame::button(this, "cmd_DM_PRT", QStringLiteral("印　刷"), {4800, 8700, 2200, 600});
    cmd_DM_PRT->setToolTip(QStringLiteral("ＤＭ宛名印刷プレビュー画面が表示されます。"));

    Txt_Tanto->installEventFilter(this);
    // Every character typed in the free field refills the postcard work table, and redraws the
    // preview while postcards are chosen.
    connect(Txt_Limit, &QLineEdit::textChanged, this, [this] { postRefresh(); });

    for (QCheckBox *c : {Chk_Line, Chk_No, Chk_CustID})
        connect(c, &QCheckBox::clicked, this, [this] { sheetRefresh(); });
    for (QCheckBox *c : {Chk_Post_Line, Chk_No_POST, Chk_CustID_POST})
        connect(c, &QCheckBox::clicked, this, [this] { postRefresh(); });
    // The fill comes first, then the free-field box, its note and its position panel follow the
    // check state; only the postcard view is redrawn.
    connect(Chk_POST_Limit, &QCheckBox::clicked, this, [this] {
        const bool filled = Prt_POST_DataSet();
        Txt_Limit->setVisible(Chk_POST_Limit->isChecked());
        Label6->setVisible(Chk_POST_Limit->isChecked());
        Pic_Limit->setVisible(Chk_POST_Limit->isChecked());
        if (selectedType() == Postcard)
            preview(Postcard, filled);
    });
    connect(m_frame->cmd_pre_view, &QPushButton::clicked, this, [this] { cmd_pre_view_Click(); });
    connect(cmd_DM_PRT, &QPushButton::clicked, this, [this] { cmd_DM_PRT_Click(); });
    connect(cmd_paper, &QPushButton::clicked, this,
        [this] { OpenWebPage(helpBaseUrl() + QStringLiteral("help/dm.html#dm0101"), this); });
}

void F70_HC_DM::ALL_init()
{
    guarded(this, kWindow, QStringLiteral("ALL_init"), [this] {
        m_frame->recipients.reset();
        m_frame->Txt_Title->clear();
        Txt_Tanto->setText(kDefaultTanto);
        // setChecked emits no clicked signal, so typeChanged does not run here and the panels are
        // set by hand below; the unticked check boxes trigger no refresh either.
        Opt_PRT[0]->setChecked(true);
        for (QCheckBox *c : {Chk_Line, Chk_CustID, Chk_No})
            c->setChecked(false);
        Pic_DM->show();
        Pic_Post->hide();
        Chk_POST_Limit->setChecked(false);
        {
            const QSignalBlocker quiet(Txt_Limit); // emptying it here is no change to preview
            Txt_Limit->clear();
        }
        Txt_Limit->hide();
        Label6->hide();
        Pic_Limit->hide();
        for (QCheckBox *c : {Chk_Post_Line, Chk_No_POST, Chk_CustID_POST})
            c->setChecked(false);
    });
}

void F70_HC_DM::Get_DMList()
{
    guarded(this, kWindow, QStringLiteral("Get_DMList"), [this] {
        // Each ticked hit becomes a list row through recipientFromHit and its sub-items.
        m_frame->recipients.loadTicked(
            [](int n, const QStringList &hit) { return recipientFromHit(n, hit).subItems(); });
    });
}

QList<DMRecipient> F70_HC_DM::recipients(int max) const
{
    return m_frame->recipients.rows<DMRecipient>(max);
}

// Postcard is chosen whenever neither sheet option is checked.
SheetType F70_HC_DM::selectedType() const
{
    if (Opt_PRT[0]->isChecked())
        return Sheet10;
    if (Opt_PRT[1]->isChecked())
        return Sheet12;
    return Postcard;
}

QString F70_HC_DM::positionText(PositionField f) const
{
    return m_pos[f]->text();
}

SheetOptions F70_HC_DM::sheetOptions() const
{
    SheetOptions o;
    o.line = Chk_Line->isChecked();
    o.custId = Chk_CustID->isChecked();
    o.prtNo = Chk_No->isChecked();
    o.leftMm = positionText(TxtLeft);
    o.topMm = positionText(TxtTop);
    return o;
}

PostOptions F70_HC_DM::postOptions() const
{
    PostOptions o;
    o.zipFrame = Chk_Post_Line->isChecked();
    o.limit = Chk_POST_Limit->isChecked();
    o.limitText = Txt_Limit->text();
    o.topMm = positionText(TxtPostTop);
    o.leftMm = positionText(TxtPostLeft);
    o.zipTopMm = positionText(TxtZipTop);
    o.zipLeftMm = positionText(TxtZipLeft);
    o.limitTopMm = positionText(TxtLimitTop);
    o.limitLeftMm = positionText(TxtLimitLeft);
    o.limitSize = positionText(TxtLimitSize);
    o.custId = Chk_CustID_POST->isChecked();
    o.prtNo = Chk_No_POST->isChecked();
    return o;
}

// Returns whether m_flow.fill succeeded, which tells preview whether there is a work table to
// read.
bool F70_HC_DM::Prt_DataSet()
{
    return m_flow.fill(QStringLiteral("Prt_DataSet"), [this] {
        // A preview reads only the rows of its first page.
        const int rows = m_Int_view_Flg == 1 ? -1 : previewRows(selectedType());
        LabelPrintData::fillSheets(
            recipients(rows), Txt_Tanto->text(), sheetOptions(), selectedType(), m_Int_view_Flg == 1);
    });
}

bool F70_HC_DM::Prt_POST_DataSet()
{
    return m_flow.fill(QStringLiteral("Prt_POST_DataSet"), [this] {
        const int rows = m_Int_view_Flg == 1 ? -1 : previewRows(selectedType());
        LabelPrintData::fillPostcards(
            recipients(rows), Txt_Tanto->text(), postOptions(), selectedType(), m_Int_view_Flg == 1);
    });
}

void F70_HC_DM::preview(SheetType type, bool filled)
{
    const QString proc = type == Sheet10 ? QStringLiteral("Report_view10")
        : type == Sheet12                ? QStringLiteral("Report_view12")
                                         : QStringLiteral("Report_viewPost");
    // Postcards are shown at 80 percent and sheets at 40.
    const int zoom = type == Postcard ? 80 : 40;
    if (!filled) {
        // No work table to read: an empty page of the layout's paper, and the window stays usable.
        report::PageModel empty;
        std::unique_ptr<report::ReportBase> layout;
        // The 12-up sheet also takes the 10-up layout's page settings for this empty page.
        if (type == Postcard)
            layout = std::make_unique<P02_DM_Post>();
        else
            layout = std::make_unique<P02_DM_S_10>();
        empty.paper = layout->pageSettings.paper;
        empty.orientation = layout->pageSettings.orientation;
        empty.paperTwips = layout->pageSettings.paperTwips();
        // A single blank page numbered 1.
        empty.pages.emplace_back();
        empty.pages.back().number = 1;
        m_frame->ARViewer21->setPages(std::move(empty));
        m_frame->ARViewer21->setZoom(zoom);
        return;
    }
    // The layout runs inside this handler without the event loop, so no click or key can come
    // in meanwhile. The window is not disabled for it: that would take the focus from the box
    // being typed in (the free-field text redraws on every character) and run its leave rule.
    guarded(this, kWindow, proc, [this, type, zoom] {
        // A new layout object on every call, as newLayout requires.
        m_frame->ARViewer21->setReport(newLayout(type));
        m_frame->ARViewer21->setZoom(zoom);
    });
}

// The sheet table is refilled even while postcards are chosen, but only a sheet type is previewed.
void F70_HC_DM::sheetRefresh()
{
    const bool ok = Prt_DataSet();
    const SheetType t = selectedType();
    if (t == Sheet10 || t == Sheet12)
        preview(t, ok);
}

// Like sheetRefresh: the postcard table is always refilled, but redrawn only when postcards are
// chosen.
void F70_HC_DM::postRefresh()
{
    const bool ok = Prt_POST_DataSet();
    if (selectedType() == Postcard)
        preview(Postcard, ok);
}

void F70_HC_DM::groupRefresh(bool sheet)
{
    if (sheet)
        sheetRefresh();
    else
        postRefresh();
}

void F70_HC_DM::cmd_pre_view_Click()
{
    const SheetType t = selectedType();
    if (t == Postcard)
        preview(t, Prt_POST_DataSet());
    else
        preview(t, Prt_DataSet());
}

// Swaps the panels to match the new choice, then rebuilds the preview for it.
void F70_HC_DM::typeChanged()
{
    const bool sheet = selectedType() != Postcard;
    Pic_DM->setVisible(sheet);
    Pic_Post->setVisible(!sheet);
    cmd_pre_view_Click();
}

void F70_HC_DM::cmd_DM_PRT_Click()
{
    // Taken once, so the fill, the layout and the record all use the type chosen at the click.
    const SheetType type = selectedType();
    m_flow.print({.procedure = QStringLiteral("cmd_DM_PRT_Click"),
        .title = m_frame->Txt_Title,
        .noTitle = QStringLiteral("DMタイトルが指定されていません。"),
        .fill =
            [this, type] {
                // The print flag is set only around the fill: that fill passes -1 as the row limit
                // instead of previewRows and tells the filler it is printing; it is cleared again
                // so later refreshes go back to the preview limit.
                m_Int_view_Flg = 1;
                const bool filled = type == Postcard ? Prt_POST_DataSet() : Prt_DataSet();
                m_Int_view_Flg = 0;
                return filled;
            },
        .layout =
            [this, type] {
                std::unique_ptr<report::ReportBase> layout = newLayout(type);
                layout->tag = (type == Postcard ? QStringLiteral("ＤＭはがき出力 -")
                                                : QStringLiteral("ＤＭ宛名出力 -"))
                    + m_frame->Txt_Title->text().trimmed() + QLatin1Char('-');
                return layout;
            },
        .question = QStringLiteral("ＤＭ印刷情報を記録しますか？記録するとＤＭ出力履歴で確認できます。"),
        .record =
            [this, type] {
                // Only a counter failure counts as not recorded; every other result counts as
                // recorded.
                return LabelPrintData::recordRun(
                           m_frame->Txt_Title->text(), Txt_Tanto->text(), type, recipients())
                    != LabelPrintData::RecordResult::CounterFailed;
            },
        .counter = CounterKind::DMKnrNo,
        .recorded = QStringLiteral("ＤＭ印刷履歴情報に記録しました。"),
        .notRecorded = QStringLiteral("ＤＭ印刷情報は記録されていません。")});
}

void F70_HC_DM::loadPositions()
{
    // The nine positions in PositionField order; a missing key passes an empty QVariant to
    // loadText.
    for (int f = 0; f < 9; ++f) {
        const PositionRule &rule = positionRules()[f];
        const QString key = QString::fromLatin1(rule.key);
        const QVariant stored
            = AppSettings::contains(kSection, key) ? AppSettings::value(kSection, key) : QVariant();
        m_pos[f]->setText(loadText(rule, stored));
    }
}

// Gathers all nine boxes as changes. The first attempt goes through saveSettings with its box;
// after one refusal it writes quietly and reports success only if the write returned no failures.
bool F70_HC_DM::savePositions()
{
    QList<AppSettings::Change> changes;
    for (int f = 0; f < 9; ++f)
        changes.append({kSection, QString::fromLatin1(positionRules()[f].key), m_pos[f]->text()});
    // Told once: the close after it saves them if it can and leaves anyway, without a box.
    if (m_positionsRefused)
        return AppSettings::write(changes).isEmpty();
    return saveSettings(this, changes, {},
        QStringLiteral("印刷位置は保存されていません。") + settingsRepair().then
            + QStringLiteral("閉じると保存します。\nこのままもう一度閉じると、保存せずに閉じます。"));
}

// The text is normalised by the field's leave rule; the preview is refreshed only if the box can
// be edited.
void F70_HC_DM::positionLeft(PositionField f)
{
    QLineEdit *box = m_pos[f];
    box->setText(leaveText(positionRules()[f], box->text()));
    if (TxtIsEditable(box))
        groupRefresh(positionRules()[f].sheet);
}

// Unlike leaving a box, a spin always refreshes its group's preview.
void F70_HC_DM::spin(PositionField f, bool up)
{
    m_pos[f]->setText(spinText(positionRules()[f], m_pos[f]->text(), up));
    groupRefresh(positionRules()[f].sheet);
}

void F70_HC_DM::tantoLeft()
{
    if (Txt_Tanto->text().trimmed().isEmpty())
        Txt_Tanto->setText(kDefaultTanto);
    if (TxtIsEditable(Txt_Tanto))
        cmd_pre_view_Click();
}

bool F70_HC_DM::eventFilter(QObject *watched, QEvent *event)
{
    // Once done() has closed m_flow, focus leaving a box as the dialog goes away no longer refills
    // or redraws anything.
    if (event->type() == QEvent::FocusOut && !m_flow.closed()) {
        if (watched == Txt_Tanto)
            tantoLeft();
        for (int f = 0; f < 9; ++f)
            if (watched == m_pos[f])
                positionLeft(PositionField(f));
    }
    // The base result is returned, so the event still reaches the box and its own behaviour
    // filter.
    return QDialog::eventFilter(watched, event);
}

// First close with a failing save: m_positionsRefused becomes true and the dialog stays open.
// Second close: savePositions writes quietly, and because the flag is already set the dialog
// closes whatever the write returned.
void F70_HC_DM::done(int result)
{
    // Positions that cannot be saved keep the window open once, with their box, so they can be
    // saved at the next close once the settings file is mended; a second close leaves anyway.
    if (!m_flow.closed() && !savePositions() && !m_positionsRefused) {
        m_positionsRefused = true;
        return;
    }
    // m_flow is closed before the dialog finishes, so focus-out events raised by the closing are
    // ignored.
    m_flow.close();
    QDialog::done(result);
}

} // namespace tolva
