/*
 * A window that lists past runs in three modes: mail sends, DM prints and FAX prints, chosen by
 * three exclusive buttons. Each mode shows its own run list and recipient grid and hides the
 * others. Choosing a run, by click, by the up and down buttons or as the first row after a load,
 * fills the recipient grid from HistoryData. 詳細を表示 or a double click opens F21_MailDetA with every
 * column of the selected row. In mail mode the click-tracking button downloads the run's CSV,
 * loads it through ClickTrack, then refills the per-day grid and, for IDs starting with P, the
 * recipient grid with click columns. Handlers read hidden list columns back by index: the run
 * number (KnrNo) and the tracking ID.
 */
#include "history/F20_RIREKI.h"

#include "common/AppSettings.h"
#include "common/SettingKeys.h"
#include "common/UrlText.h"
#include "common/VbColor.h"
#include "common/WebLinks.h"
#include "history/ClickTrack.h"
#include "history/F21_MailDetA.h"
#include "history/GridMerge.h"
#include "ui/ErrorBox.h"
#include "ui/EscapeShortcut.h"
#include "ui/Look.h"
#include "ui/ScreenRoutines.h"
#include "ui/Services.h"
#include "ui/ShellRoutines.h"
#include "ui/WaitCursor.h"
#include "ui/WindowChrome.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace tolva::history {

namespace {

// Used as this window's object name and passed to every guarded call as the window name.
const QString kWindow = QStringLiteral("F20_RIREKI");
// Indexed by mode: background of each mode button and of the panel while that mode is chosen.
const quint32 kModeBack[3] = {0xF0E5BA, 0xBEF0FE, 0xAEE7C4};

// Applies tw to each of the four values.
QRect twr(int x, int y, int w, int h)
{
    return QRect(tw(x), tw(y), tw(w), tw(h));
}

QLabel *bar(QWidget *parent, const char *name, QRect r)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(r);
    setBackground(l, vbColor(0x404040));
    setTextColor(l, Qt::white);
    return l;
}

// All three lists get the same geometry and lie over one another; visibility decides which one
// shows. A width of 0 hides a column that only carries data for the handlers.
QTreeWidget *runList(QWidget *parent, const char *name, const QStringList &headers, const QList<int> &widths)
{
    auto *l = new QTreeWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(twr(180, 780, 14535, 2235));
    l->setRootIsDecorated(false);
    l->setAllColumnsShowFocus(true);
    l->setColumnCount(int(headers.size()));
    l->setHeaderLabels(headers);
    for (int i = 0; i < widths.size(); ++i) {
        l->setColumnWidth(i, tw(widths.at(i)));
        l->setColumnHidden(i, widths.at(i) == 0);
    }
    enableLsvSort(l);
    return l;
}

// A grid starts disabled; fillGrid enables it.
QTableWidget *grid(
    QWidget *parent, const char *name, QRect r, const QStringList &headers, const QList<int> &widths)
{
    auto *g = new QTableWidget(parent);
    g->setObjectName(QLatin1String(name));
    g->setGeometry(r);
    g->setColumnCount(int(headers.size()));
    g->setHorizontalHeaderLabels(headers);
    g->verticalHeader()->hide();
    // Rows of one line, as tall as the run lists' rows: a value never wraps onto a second line.
    g->setWordWrap(false);
    // Fixed row height of the font's line plus 6, so every row has one height.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < widths.size(); ++i) {
        g->setColumnWidth(i, tw(widths.at(i)));
        g->setColumnHidden(i, widths.at(i) == 0);
    }
    g->setEnabled(false);
    return g;
}

// Only positive widths are set, so a column hidden by 0 keeps its old width for when it is shown
// again.
void setWidths(QTableWidget *g, const QList<int> &widths)
{
    for (int i = 0; i < widths.size(); ++i) {
        g->setColumnHidden(i, widths.at(i) == 0);
        if (widths.at(i) > 0)
            g->setColumnWidth(i, tw(widths.at(i)));
    }
}

void clearGrid(QTableWidget *g)
{
    // Spans go before the rows so no merge outlives the rows it covered.
    g->clearSpans();
    g->setRowCount(0);
}

void fillGrid(QTableWidget *g, const QList<QStringList> &rows, const QSet<int> &mergeColumns)
{
    // Old spans are removed before new cells so merges of the previous fill do not stay.
    g->clearSpans();
    g->setEnabled(true);
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            g->setItem(r, c, new QTableWidgetItem(rows.at(r).at(c)));
    // Each span from mergedSpans is applied one column wide.
    for (const CellSpan &s : mergedSpans(rows, mergeColumns))
        g->setSpan(s.row, s.column, s.rowCount, 1);
}

bool isPId(const QString &id)
{
    // Case does not matter: "p12" counts too. A P ID gets click columns in the recipient grid.
    return !id.isEmpty() && id.at(0).toUpper() == QLatin1Char('P');
}

} // namespace

F20_RIREKI::F20_RIREKI(QWidget *parent) : QWidget(parent)
{
    setObjectName(kWindow);
    setWindowFlags(
        Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Size and background are given to WindowChrome, which supplies the content area buildUi lays
    // out in.
    m_chrome = new WindowChrome(this,
        {.screenName = QStringLiteral("履歴一覧"),
            .title = QStringLiteral("履歴管理"),
            .helpPage = QStringLiteral("help/hm.html"),
            .closeTip = QStringLiteral("履歴管理画面を閉じます。"),
            .width = tw(14895),
            .height = tw(9645),
            .background = 0xE0E0E0});
    onEscape(this, [this] { close(); });
    buildUi();
    centreOnScreen(this);
    // Both buttons are shown again by Opt_Sel_Click(0) below, since mail mode makes its
    // click-tracking widgets visible.
    lbl_SendCnt->clear();
    Cmd_LW_Get->hide();
    cmd_lw_help->hide();
    // Checked before the call because Opt_Sel_Click reads the mode back from the checked button.
    Opt_Sel[0]->setChecked(true);
    Opt_Sel_Click(0);
}

F20_RIREKI::~F20_RIREKI() = default;

void F20_RIREKI::buildUi()
{
    const int top = m_chrome->contentTop();
    Pic_SR = new QWidget(this);
    Pic_SR->setObjectName(QStringLiteral("Pic_SR"));
    // The panel fills the space between the chrome's content top and bottom.
    Pic_SR->setGeometry(0, top, width(), m_chrome->contentBottom() - top);

    // Button ids equal the mode indices 0 to 2.
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    const char *caps[3] = {"メール送信一覧", "DMタイトル", "FAX印刷一覧"};
    const char *tips[3] = {
        "メール送信履歴一覧を表示します。", "DM印刷履歴一覧を表示します。", "FAX印刷履歴一覧を表示します。"};
    for (int i = 0; i < 3; ++i) {
        Opt_Sel[i] = new QPushButton(QString::fromUtf8(caps[i]), Pic_SR);
        Opt_Sel[i]->setObjectName(QStringLiteral("Opt_Sel_%1").arg(i));
        Opt_Sel[i]->setCheckable(true);
        Opt_Sel[i]->setAutoDefault(false);
        Opt_Sel[i]->setToolTip(QString::fromUtf8(tips[i]));
        Opt_Sel[i]->setGeometry(twr(180 + i * 2280, 120, 2295, 435));
        setBackground(Opt_Sel[i], vbColor(kModeBack[i]));
        group->addButton(Opt_Sel[i], i);
        // i is passed but Opt_Sel_Click reads the mode from the checked state.
        connect(Opt_Sel[i], &QPushButton::clicked, this, [this, i] { Opt_Sel_Click(i); });
    }

    // The bar ends where 詳細を表示 begins, so the button never lies over it.
    Lbl_MailList = bar(Pic_SR, "Lbl_MailList", twr(180, 540, 12330, 255));
    // Created after the bar, so it is drawn over the bar's right end (10380 to 12195 lies within
    // 180 to 12510).
    lbl_Cnt = new QLabel(Pic_SR);
    lbl_Cnt->setObjectName(QStringLiteral("lbl_Cnt"));
    lbl_Cnt->setGeometry(twr(10380, 540, 1815, 255));
    lbl_Cnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(lbl_Cnt, Qt::white);
    auto *det = new QPushButton(QStringLiteral("詳細を表示"), Pic_SR);
    det->setObjectName(QStringLiteral("cmd_det"));
    det->setToolTip(QStringLiteral("詳細を表示します。"));
    det->setGeometry(twr(12540, 540, 1575, 255));
    auto *up = new QPushButton(QStringLiteral("▲"), Pic_SR);
    up->setObjectName(QStringLiteral("cmd_up"));
    // Wide enough for the arrows to keep clear of the buttons' edges.
    up->setGeometry(twr(14100, 540, 360, 255));
    auto *down = new QPushButton(QStringLiteral("▼"), Pic_SR);
    down->setObjectName(QStringLiteral("cmd_down"));
    down->setGeometry(twr(14445, 540, 360, 255));
    connect(det, &QPushButton::clicked, this, [this] { cmd_det_Click(); });
    connect(up, &QPushButton::clicked, this, [this] { cmd_up_Click(); });
    connect(down, &QPushButton::clicked, this, [this] { cmd_down_Click(); });

    // Column 7 holds the run number and column 8 the tracking ID; loadRuns fills them in this
    // order and the handlers read them by these indices. DM and FAX keep the run number in column
    // 5.
    Lsv_MailList = runList(Pic_SR, "Lsv_MailList",
        {"", "No", "送信日時", "メール件名", "送信元メールアドレス", "ｸﾘｯｸ追跡", "内容", "KnrNo",
            "ClickTrackID"},
        {0, 800, 2000, 6600, 3500, 1200, 0, 0, 0});
    Lsv_DMList = runList(Pic_SR, "Lsv_DMList",
        {"", "No", "印刷日時", "DMタイトル", "SheetType", "KnrNo", "tanto"}, {0, 800, 2000, 11300, 0, 0, 0});
    Lsv_FAXList = runList(Pic_SR, "Lsv_FAXList",
        {"", "No", "印刷日時", "FAX送付文タイトル", "FAXタイトル", "KnrNo", "FAX本文1(挨拶)",
            "FAX本文2（内容）", "FAX送付用紙タイプ"},
        {0, 800, 2000, 11300, 0, 0, 0, 0, 0});
    connect(Lsv_MailList, &QTreeWidget::itemClicked, this, [this] { Lsv_MailList_ItemClick(); });
    connect(Lsv_DMList, &QTreeWidget::itemClicked, this, [this] { Lsv_DMList_ItemClick(); });
    connect(Lsv_FAXList, &QTreeWidget::itemClicked, this, [this] { Lsv_FAXList_ItemClick(); });
    for (QTreeWidget *l : {Lsv_MailList, Lsv_DMList, Lsv_FAXList})
        connect(l, &QTreeWidget::itemDoubleClicked, this, [this] { cmd_det_Click(); });

    Lbl_MailCustList = bar(Pic_SR, "Lbl_MailCustList", twr(180, 3000, 14535, 255));
    lbl_SendCnt = new QLabel(Pic_SR);
    lbl_SendCnt->setObjectName(QStringLiteral("lbl_SendCnt"));
    lbl_SendCnt->setGeometry(twr(12840, 3000, 1815, 255));
    lbl_SendCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(lbl_SendCnt, Qt::white);
    // The recipients leave the click counts room for five days.
    VSFlexGrid_Mail = grid(Pic_SR, "VSFlexGrid_Mail", twr(180, 3240, 14535, 2475),
        {"名前・会社名", "メールアドレス", "部署名", "担当者名", "参照ページ", "URL", "最終参照日",
            "参照回数"},
        {4000, 3000, 3000, 3000, 0, 0, 0, 0});
    VSFlexGrid_DM = grid(Pic_SR, "VSFlexGrid_DM", twr(180, 3240, 14535, 4575),
        // A postal code of eight full-width characters shows whole.
        {"名前・会社名", "部署名", "担当者名", "郵便番号", "住所"}, {4000, 2500, 2000, 1500, 3500});
    VSFlexGrid_FAX = grid(Pic_SR, "VSFlexGrid_FAX", twr(180, 3240, 14535, 4575),
        {"名前・会社名", "部署名", "担当者名", "FAX番号"}, {4000, 2500, 2000, 3500});
    // The title, grid and two buttons below show in mail mode only.
    lbl_LW_Title = bar(Pic_SR, "lbl_LW_Title", twr(180, 5700, 14535, 255));
    lbl_LW_Title->setText(QStringLiteral(" クリック追跡参照情報 - Click Tracking View List -"));
    VSFlexGrid_LW = grid(Pic_SR, "VSFlexGrid_LW", twr(180, 5940, 14535, 1875),
        {"日付", "参照ページ", "URL", "参照回数"}, {2000, 5000, 5000, 1000});
    Cmd_LW_Get = new QPushButton(QStringLiteral("クリック追跡　参照情報を取得"), Pic_SR);
    Cmd_LW_Get->setObjectName(QStringLiteral("Cmd_LW_Get"));
    Cmd_LW_Get->setToolTip(QStringLiteral("クリック追跡参照情報を取得します。"));
    Cmd_LW_Get->setGeometry(twr(180, 7860, 3795, 375));
    setBackground(Cmd_LW_Get, vbColor(0xFFC0C0));
    cmd_lw_help = new QPushButton(QStringLiteral("ｸﾘｯｸ追跡とは？"), Pic_SR);
    cmd_lw_help->setObjectName(QStringLiteral("cmd_lw_help"));
    cmd_lw_help->setToolTip(QStringLiteral("クリック追跡とは？"));
    cmd_lw_help->setGeometry(twr(4200, 7860, 1635, 375));
    connect(Cmd_LW_Get, &QPushButton::clicked, this, [this] { Cmd_LW_Get_Click(); });
    connect(cmd_lw_help, &QPushButton::clicked, this,
        [this] { OpenWebPage(helpBaseUrl() + QStringLiteral("click.html"), this); });
}

int F20_RIREKI::mode() const
{
    // Returns -1 only while no button is checked; after the constructor the exclusive group keeps
    // one checked.
    for (int i = 0; i < 3; ++i)
        if (Opt_Sel[i]->isChecked())
            return i;
    return -1;
}

QTreeWidget *F20_RIREKI::currentList() const
{
    switch (mode()) {
    case 0:
        return Lsv_MailList;
    case 1:
        return Lsv_DMList;
    case 2:
        return Lsv_FAXList;
    default:
        return nullptr;
    }
}

// Runs on every mode click, the current mode included, so clicking it again reloads the run list.
void F20_RIREKI::Opt_Sel_Click(int)
{
    const int m = mode();
    if (m < 0)
        return;
    for (int i = 0; i < 3; ++i) {
        // Only the chosen button's caption is bold.
        QFont f = Opt_Sel[i]->font();
        f.setBold(i == m);
        Opt_Sel[i]->setFont(f);
    }
    setBackground(Pic_SR, vbColor(kModeBack[m]));
    const char *runTitles[3] = {" メール送信一覧 - Mail List -", " DM印刷一覧 - DM Print List -",
        " FAX送付状印刷一覧 - FAX Print List -"};
    const char *custTitles[3] = {" メール送信先顧客一覧 - Mail Send Cust List -",
        " DM印刷顧客一覧 - DM Print Cust List -", " FAX送付状印刷顧客一覧 - FAX Print Cust List -"};
    Lbl_MailList->setText(QString::fromUtf8(runTitles[m]));
    Lbl_MailCustList->setText(QString::fromUtf8(custTitles[m]));
    // Mail widgets follow m == 0; the others follow their own mode below.
    for (QWidget *w : std::initializer_list<QWidget *> {
             Lsv_MailList, VSFlexGrid_Mail, lbl_LW_Title, VSFlexGrid_LW, Cmd_LW_Get, cmd_lw_help})
        w->setVisible(m == 0);
    Lsv_DMList->setVisible(m == 1);
    VSFlexGrid_DM->setVisible(m == 1);
    Lsv_FAXList->setVisible(m == 2);
    VSFlexGrid_FAX->setVisible(m == 2);
    if (m == 0)
        Mail_Send_List_Load();
    else if (m == 1)
        DM_Send_List_Load();
    else
        FAX_Send_List_Load();
}

// Does not clear the list; loadRuns does that first. The count shown is the number of rows given.
void F20_RIREKI::fillList(QTreeWidget *list, const QList<QStringList> &rows)
{
    for (const QStringList &r : rows)
        new QTreeWidgetItem(list, r);
    lbl_Cnt->setText(QString::number(rows.size()) + QStringLiteral("件"));
}

void F20_RIREKI::loadRuns(RunKind kind, const QString &proc)
{
    // Chooses the list by kind, with FAX as the remaining case.
    QTreeWidget *list = kind == RunKind::Mail ? Lsv_MailList : kind == RunKind::DM ? Lsv_DMList : Lsv_FAXList;
    const bool ok = guarded(this, kWindow, proc, [&] {
        QList<RunRow> runs;
        {
            // The cursor comes back when the fetch ends, before the list is built.
            WaitCursor wait;
            runs = HistoryData::runs(kind);
        }
        // Cleared only after the fetch returned, so a failed fetch leaves the old rows.
        list->clear();
        QList<QStringList> rows;
        int i = 1;
        for (const RunRow &r : std::as_const(runs)) {
            // No is the 1-based display position; the run number goes into a hidden column.
            const QString no = QString::number(i++);
            const QString runNo = QString::number(r.runNo);
            // The order of each row must match the headers given in buildUi, because the handlers
            // read columns by index.
            if (kind == RunKind::Mail)
                rows << QStringList {"", no, r.date, r.title, r.from,
                    r.trackId.isEmpty() ? QStringLiteral("未対象") : QStringLiteral("対象"), r.body, runNo,
                    r.trackId};
            else if (kind == RunKind::DM)
                rows << QStringList {"", no, r.date, r.title, QString::number(r.type), runNo, r.tanto};
            else
                rows << QStringList {
                    "", no, r.date, r.title, r.faxTitle, runNo, r.body, r.body2, QString::number(r.type)};
        }
        fillList(list, rows);
    });
    // Nothing is selected when the load failed or found no runs.
    if (!ok || list->topLevelItemCount() == 0)
        return;
    list->setCurrentItem(list->topLevelItem(0));
    list->scrollToItem(list->currentItem());
    // Selecting programmatically does not emit itemClicked, so the click handler is called
    // directly to fill the recipient grid. int(kind) serves as the mode index.
    itemClickOf(int(kind));
}

void F20_RIREKI::Mail_Send_List_Load()
{
    loadRuns(RunKind::Mail, QStringLiteral("Mail_Send_List_Load"));
}

void F20_RIREKI::DM_Send_List_Load()
{
    loadRuns(RunKind::DM, QStringLiteral("DM_Send_List_Load"));
}

void F20_RIREKI::FAX_Send_List_Load()
{
    loadRuns(RunKind::FAX, QStringLiteral("FAX_Send_List_Load"));
}

void F20_RIREKI::itemClickOf(int m)
{
    if (m == 0)
        Lsv_MailList_ItemClick();
    else if (m == 1)
        Lsv_DMList_ItemClick();
    else if (m == 2)
        Lsv_FAXList_ItemClick();
}

// Fills the recipient grid of the selected mail run and empties the click grid, whose contents
// belong to the previous run.
void F20_RIREKI::Lsv_MailList_ItemClick()
{
    QTreeWidgetItem *item = Lsv_MailList->currentItem();
    if (Lsv_MailList->topLevelItemCount() == 0 || !item)
        return;
    const long runNo = item->text(7).toLong();
    const QString id = item->text(8);
    guarded(this, kWindow, QStringLiteral("Lsv_MailList_ItemClick"), [&] {
        clearGrid(VSFlexGrid_Mail);
        clearGrid(VSFlexGrid_LW);
        // The download button follows the selected run's ID, also when it has no recipients.
        Cmd_LW_Get->setEnabled(!id.isEmpty());
        QList<QStringList> rows;
        {
            WaitCursor wait;
            rows = HistoryData::recipients(RunKind::Mail, runNo);
        }
        // A P ID hides 部署名 and 担当者名 and shows page, URL, last click and count. Those columns stay
        // empty until clicks are loaded for the run.
        setWidths(VSFlexGrid_Mail,
            isPId(id) ? QList<int> {4000, 3000, 0, 0, 3400, 0, 2100, 900}
                      : QList<int> {4000, 3000, 3000, 3000, 0, 0, 0, 0});
        // No recipients leaves the grid empty, with a count of 0.
        if (rows.isEmpty()) {
            lbl_SendCnt->setText(QStringLiteral("0件"));
            return;
        }
        // Columns 0 to 3 are the recipient columns; these are the ones allowed to merge, because
        // one recipient can fill several click rows.
        fillGrid(VSFlexGrid_Mail, rows, {0, 1, 2, 3});
        lbl_SendCnt->setText(QString::number(rows.size()) + QStringLiteral("件"));
    });
}

void F20_RIREKI::Lsv_DMList_ItemClick()
{
    QTreeWidgetItem *item = Lsv_DMList->currentItem();
    if (Lsv_DMList->topLevelItemCount() == 0 || !item)
        return;
    guarded(this, kWindow, QStringLiteral("Lsv_DMList_ItemClick"), [&] {
        clearGrid(VSFlexGrid_DM);
        QList<QStringList> rows;
        {
            WaitCursor wait;
            // The run number comes from column 5, the hidden KnrNo of the DM list.
            rows = HistoryData::recipients(RunKind::DM, item->text(5).toLong());
        }
        if (rows.isEmpty()) {
            lbl_SendCnt->setText(QStringLiteral("0件"));
            return;
        }
        fillGrid(VSFlexGrid_DM, rows, {});
        lbl_SendCnt->setText(QString::number(rows.size()) + QStringLiteral("件"));
    });
}

void F20_RIREKI::Lsv_FAXList_ItemClick()
{
    QTreeWidgetItem *item = Lsv_FAXList->currentItem();
    if (Lsv_FAXList->topLevelItemCount() == 0 || !item)
        return;
    guarded(this, kWindow, QStringLiteral("Lsv_FAXList_ItemClick"), [&] {
        clearGrid(VSFlexGrid_FAX);
        QList<QStringList> rows;
        {
            WaitCursor wait;
            // Same as the DM case, with the FAX list's column 5.
            rows = HistoryData::recipients(RunKind::FAX, item->text(5).toLong());
        }
        if (rows.isEmpty()) {
            lbl_SendCnt->setText(QStringLiteral("0件"));
            return;
        }
        fillGrid(VSFlexGrid_FAX, rows, {});
        lbl_SendCnt->setText(QString::number(rows.size()) + QStringLiteral("件"));
    });
}

void F20_RIREKI::cmd_up_Click()
{
    QTreeWidget *list = currentList();
    if (!list || list->topLevelItemCount() == 0)
        return;
    // -1 when there is no current item.
    const int row = list->indexOfTopLevelItem(list->currentItem());
    // Covers both the first row and no current item.
    if (row <= 0)
        return;
    list->setCurrentItem(list->topLevelItem(row - 1));
    list->scrollToItem(list->currentItem());
    // As in loadRuns, the grid is refreshed directly because a programmatic selection emits no
    // click.
    itemClickOf(mode());
}

void F20_RIREKI::cmd_down_Click()
{
    QTreeWidget *list = currentList();
    if (!list || list->topLevelItemCount() == 0)
        return;
    const int row = list->indexOfTopLevelItem(list->currentItem());
    // Stops with no current item and on the last row.
    if (row < 0 || row >= list->topLevelItemCount() - 1)
        return;
    list->setCurrentItem(list->topLevelItem(row + 1));
    list->scrollToItem(list->currentItem());
    itemClickOf(mode());
}

void F20_RIREKI::cmd_det_Click()
{
    QTreeWidget *list = currentList();
    if (!list || list->topLevelItemCount() == 0 || !list->currentItem())
        return;
    QStringList values;
    // Every column, hidden ones included, is passed in list order; the mode tells F21_MailDetA
    // which layout they follow.
    for (int c = 0; c < list->columnCount(); ++c)
        values << list->currentItem()->text(c);
    F21_MailDetA detail(mode(), values, this);
    // Modal: this window waits until the detail closes.
    detail.exec();
}

void F20_RIREKI::Cmd_LW_Get_Click()
{
    QTreeWidgetItem *item = Lsv_MailList->currentItem();
    if (Lsv_MailList->topLevelItemCount() == 0 || !item)
        return;
    // ID and run number are taken now, because the selection may change while the download waits.
    const QString id = item->text(8);
    const long runNo = item->text(7).toLong();
    if (id.isEmpty())
        return;
    const auto warn = [this] {
        Services::messages().warning(this, QStringLiteral("クリック追跡情報の取得"),
            QStringLiteral("クリック追跡情報の取得ができませんでした。\r\n"
                           "インターネットへの接続を確認して再度実行してください。\r\n"
                           "※セキュリティソフトの確認などをお願いいたします。"));
    };
    // The base comes from the SETUP section. An empty base gives an empty address and only the
    // warning.
    const QString url = ClickTrack::downloadUrl(
        AppSettings::get(QString::fromLatin1(kSectionSetup), QString::fromLatin1(settingkey::kClickUrl)), id);
    if (url.isEmpty()) {
        warn();
        return;
    }
    // The window stays alive while a Type A fetch waits: the user may choose another run (and
    // fetch for it) meanwhile. An answer belongs to the run it was fetched for only.
    const auto stillSelected = [this, runNo, id] {
        QTreeWidgetItem *now = Lsv_MailList->currentItem();
        return mode() == 0 && now && now->text(7).toLong() == runNo && now->text(8) == id;
    };
    // Follows the row selected when the download ends, not the one it was started for.
    const auto enableForSelection = [this] {
        QTreeWidgetItem *now = Lsv_MailList->currentItem();
        Cmd_LW_Get->setEnabled(mode() == 0 && now && !now->text(8).isEmpty());
    };
    // Set only after ClickTrack::load returned, so the grids refill only for a completed load.
    bool loaded = false;
    {
        WaitCursor wait;
        // No second download (nor a click on it) while a Type A fetch waits.
        Cmd_LW_Get->setEnabled(false);
        guarded(this, kWindow, QStringLiteral("Cmd_LW_Get_Click"), [&] {
            QString text;
            // A Type A transfer that fails throws where the others give the empty text: both
            // are a download that did not come.
            bool fetched = true;
            try {
                text = GetUrlText(url);
            } catch (const HttpFetchError &) {
                fetched = false;
            } catch (...) {
                enableForSelection();
                throw;
            }
            enableForSelection();
            // An answer for a run no longer selected is dropped without loading or warning.
            if (!stillSelected())
                return;
            if (!fetched || text.isEmpty()) {
                // The wait cursor is lifted for the warning and set again afterwards, leaving the
                // override cursor as it was before the warning.
                QApplication::restoreOverrideCursor();
                warn();
                QApplication::setOverrideCursor(Qt::WaitCursor);
                return;
            }
            // A malformed file throws here, leaving loaded false so no grid refills.
            ClickTrack::load(id, text);
            loaded = true;
        });
        if (!loaded)
            return;
        // The recipient grid refills first and the per-day grid second; non-P IDs refill only the
        // per-day grid.
        if (isPId(id))
            VSFlexGrid_Mail_LOADLWDATA(runNo);
        VSFlexGrid_LW_LOADLWDATA(id);
    }
}

// Shows the clicks of the ID per day and page; W_ClickTrack holds only the last loaded file.
void F20_RIREKI::VSFlexGrid_LW_LOADLWDATA(const QString &id)
{
    if (Lsv_MailList->topLevelItemCount() == 0)
        return;
    guarded(this, kWindow, QStringLiteral("VSFlexGrid_LW_LOADLWDATA"), [&] {
        clearGrid(VSFlexGrid_LW);
        QList<DayRow> days;
        {
            WaitCursor wait;
            days = ClickTrack::dayRows(id);
        }
        if (days.isEmpty())
            return;
        QList<QStringList> rows;
        for (const DayRow &d : std::as_const(days))
            rows << QStringList {d.day, d.webTitle, d.url, QString::number(d.count)};
        // Only the day column may merge, so one day's pages can share a single day cell.
        fillGrid(VSFlexGrid_LW, rows, {0});
    });
}

void F20_RIREKI::VSFlexGrid_Mail_LOADLWDATA(long runNo)
{
    if (Lsv_MailList->topLevelItemCount() == 0)
        return;
    // The ID comes from the currently selected row while the run number comes from the caller;
    // Cmd_LW_Get_Click calls this only after checking that selection still matches.
    const QString id = Lsv_MailList->currentItem() ? Lsv_MailList->currentItem()->text(8) : QString();
    guarded(this, kWindow, QStringLiteral("VSFlexGrid_Mail_LOADLWDATA"), [&] {
        QList<RecipientClickRow> found;
        {
            WaitCursor wait;
            // Fetched before the grid is cleared, so when a click time cannot be read and this
            // throws, the previous rows stay.
            found = ClickTrack::recipientRows(runNo, id);
        }
        clearGrid(VSFlexGrid_Mail);
        if (found.isEmpty()) {
            lbl_SendCnt->setText(QStringLiteral("0件"));
            return;
        }
        QList<QStringList> rows;
        for (const RecipientClickRow &r : std::as_const(found))
            rows << QStringList {r.name, r.address, r.post, r.tanto, r.webTitle, r.url, r.lastClick, r.count};
        // Rows of one recipient come out in sequence from recipientRows, so the merged recipient
        // cells cover its click rows.
        fillGrid(VSFlexGrid_Mail, rows, {0, 1, 2, 3});
        lbl_SendCnt->setText(QString::number(rows.size()) + QStringLiteral("件"));
    });
}

} // namespace tolva::history
