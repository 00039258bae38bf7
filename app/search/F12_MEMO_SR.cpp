/*
 * Searches customer memos for the space-separated words typed in Txt_SRMemo, either for memos
 * holding all of them or any of them, lists one row per hit and shows the current row's full memo,
 * date and name beneath the list. Cmd_SR_Click runs the search, rebuilds the list and reselects
 * the customer held in m_Str_LastCustNo. showSelected records that customer each time it fills the
 * detail fields, and clicks and the up/down buttons all go through it. The detail button opens the
 * customer window modally and repeats the search when that window reports an update.
 */
#include "search/F12_MEMO_SR.h"

#include "common/AppGlobals.h"
#include "common/ListText.h"
#include "common/WindowOpener.h"
#include "customer/SearchSql.h"
#include "search/MemoSearch.h"
#include "ui/ErrorBox.h"
#include "ui/EscapeShortcut.h"
#include "ui/FieldBehaviour.h"
#include "ui/Look.h"
#include "ui/ScreenRoutines.h"
#include "ui/Services.h"
#include "ui/WindowChrome.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace tolva::search {

namespace {

// Object name of the window, also passed with each procedure name to guarded.
const QString kWin = QStringLiteral("F12_MEMO_SR");

// Turns the UTF-8 source literals, such as the Japanese captions, into QString.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Creates a T owned by parent, so Qt deletes it with the parent, and gives it an object name and a
// fixed geometry.
template <class T>
T *make(QWidget *parent, const char *name, QRect r)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(r);
    return w;
}

// back goes through vbColor; the default is the same value the chrome uses for the window
// background.
QPushButton *button(
    QWidget *parent, const char *name, const QString &text, QRect r, std::uint32_t back = 0xE0E0E0)
{
    auto *b = make<QPushButton>(parent, name, r);
    b->setText(text);
    setBackground(b, vbColor(back));
    return b;
}

} // namespace

// Lays the window out top-down: each block's y comes from the one above (top, then lt, then dt),
// so changing one height shifts every block below it.
F12_MEMO_SR::F12_MEMO_SR(QWidget *parent) : QWidget(parent)
{
    setObjectName(kWin);
    auto *chrome = new WindowChrome(this,
        {.screenName = u("メモ検索"),
            .title = u("メモ検索"),
            .helpPage = QStringLiteral("help/ms.html"),
            .width = 993,
            .height = 642,
            .background = 0xE0E0E0});
    Cmd_Close = chrome->Cmd_Close;
    onEscape(this, [this] { close(); });
    // Content starts 4 px below the chrome's own area.
    const int top = chrome->contentTop() + 4;

    auto *pane = make<QWidget>(this, "Pic_SR", QRect(4, top, 985, 70));
    setBackground(pane, vbColor(0xE4DCCB));
    Txt_SRMemo = make<QLineEdit>(pane, "Txt_SRMemo", QRect(8, 8, 420, 26));
    Txt_SRMemo->setFont(uiFont(11.25, true));
    Txt_SRMemo->setToolTip(u("メモの内容を検索する文字を入力します。(50文字）"));
    // The 50-character limit matches the tooltip, and IME is switched on for Japanese input.
    FieldBehaviour::attach(Txt_SRMemo, {.ime = ImeMode::On, .maxLength = 50});
    auto *hint = new QLabel(u("スペース区切りで複数指定。"), pane);
    hint->setObjectName(QStringLiteral("Label9"));
    hint->setGeometry(8, 38, 300, 18);
    // Button ids equal the array index; Cmd_SR_Click passes Opt_Memo[0]->isChecked() as the
    // all-words flag, so index 0 is the "and" search.
    auto *group = new QButtonGroup(this);
    Opt_Memo[0] = make<QRadioButton>(pane, "Opt_Memo_0", QRect(440, 6, 300, 22));
    Opt_Memo[0]->setText(u("すべてを含むデータを検索する。(and)"));
    Opt_Memo[1] = make<QRadioButton>(pane, "Opt_Memo_1", QRect(440, 32, 300, 22));
    Opt_Memo[1]->setText(u("いずれかを含むデータを検索する。(or)"));
    for (int i = 0; i < 2; ++i) {
        Opt_Memo[i]->setToolTip(u("検索条件"));
        group->addButton(Opt_Memo[i], i);
    }
    Cmd_SR = button(pane, "Cmd_SR", u("検　索　実　行"), QRect(750, 6, 150, 48), 0x58DEFE);
    Cmd_SR->setFont(uiFont(14.25, true));
    Cmd_SR->setToolTip(u("顧客ごとに登録されているメモの内容から検索します。"));
    Cmd_SRCLS = button(pane, "Cmd_SRCLS", u("クリア"), QRect(904, 6, 76, 48), 0xE0FEFE);

    // 74 is the pane's height of 70 plus a 4 px gap.
    const int lt = top + 74;
    auto *bar = new QLabel(u("　メモ検索一覧 "), this);
    bar->setObjectName(QStringLiteral("Lbl_SRList"));
    bar->setGeometry(4, lt, 700, 20);
    setBackground(bar, vbColor(0x004000));
    setTextColor(bar, vbColor(0xE0E0E0));
    // Sits over the right end of the heading bar (600 to 700 inside 4 to 704), so the count shows
    // inside the bar; being created later, it is drawn above the bar.
    lbl_SrCnt = make<QLabel>(this, "lbl_SrCnt", QRect(600, lt, 100, 20));
    lbl_SrCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(lbl_SrCnt, vbColor(0xE0E0E0)); // the bar's light grey: black is lost on the dark green
    cmd_det = button(this, "cmd_det", u("顧客情報を表示する"), QRect(710, lt - 2, 160, 24));
    cmd_det->setToolTip(u("選択されている顧客の詳細情報を表示します。"));
    cmd_up = button(this, "cmd_up", u("▲"), QRect(874, lt - 2, 54, 24));
    cmd_down = button(this, "cmd_down", u("▼"), QRect(932, lt - 2, 54, 24));

    Lsv_MEMO_List = make<QTreeWidget>(this, "Lsv_MEMO_List", QRect(4, lt + 24, 985, 300));
    Lsv_MEMO_List->setRootIsDecorated(false);
    Lsv_MEMO_List->setAllColumnsShowFocus(true);
    Lsv_MEMO_List->setUniformRowHeights(true);
    // Column 0 holds the customer number; it is hidden, but showSelected and cmd_det_Click read
    // it.
    Lsv_MEMO_List->setHeaderLabels({u("knrNo"), u("日時"), u("名前・会社名"), u("内容")});
    Lsv_MEMO_List->setColumnHidden(0, true);
    Lsv_MEMO_List->setColumnWidth(1, tw(2400));
    Lsv_MEMO_List->setColumnWidth(2, tw(4600));
    Lsv_MEMO_List->setColumnWidth(3, tw(7000));
    enableLsvSort(Lsv_MEMO_List);

    // 328 is the button row's 24 px plus the list's 300 px plus a 4 px gap.
    const int dt = lt + 328;
    Txt_Memo = make<QPlainTextEdit>(this, "Txt_Memo", QRect(4, dt, 985, 100));
    Txt_Memo->setReadOnly(true);
    setBackground(Txt_Memo, vbColor(0xC0FFFF));
    Txt_Memo->setToolTip(u("メモの内容です。"));
    (new QLabel(u("名前・会社名"), this))->setGeometry(4, dt + 106, 90, 22);
    lbl_CompName = make<QLabel>(this, "lbl_CompName", QRect(96, dt + 106, 500, 22));
    (new QLabel(u("登録日時"), this))->setGeometry(610, dt + 106, 70, 22);
    lbl_MemoDate = make<QLabel>(this, "lbl_MemoDate", QRect(684, dt + 106, 200, 22));
    for (QLabel *l : {lbl_CompName, lbl_MemoDate}) {
        l->setFrameShape(QFrame::Box);
        setBackground(l, vbColor(0xE0FEFE));
    }

    connect(Cmd_SR, &QPushButton::clicked, this, [this] { Cmd_SR_Click(); });
    connect(Cmd_SRCLS, &QPushButton::clicked, this, [this] { Cmd_SRCLS_Click(); });
    // Only a mouse click refreshes the detail fields; moving the current row with the keyboard
    // does not, as no current-item signal is connected.
    connect(Lsv_MEMO_List, &QTreeWidget::itemClicked, this, [this] { showSelected(); });
    // Double-click goes through the detail button's own state, so it does nothing while that
    // button is hidden or disabled.
    connect(Lsv_MEMO_List, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (cmd_det->isVisible() && cmd_det->isEnabled())
            cmd_det_Click();
    });
    connect(cmd_up, &QPushButton::clicked, this, [this] { step(-1); });
    connect(cmd_down, &QPushButton::clicked, this, [this] { step(1); });
    connect(cmd_det, &QPushButton::clicked, this, [this] { cmd_det_Click(); });

    // Load.
    Opt_Memo[0]->setChecked(true);
    centreOnScreen(this);
}

// Refuses an empty word list with a warning and puts the focus back in the search box before
// anything is cleared.
void F12_MEMO_SR::Cmd_SR_Click()
{
    const QStringList words = SearchSql::words(Txt_SRMemo->text());
    if (words.isEmpty()) {
        Services::messages().warning(this, globals().appTitle, u("メモ内容を指定してください。"));
        CtlSetFocus(Txt_SRMemo);
        return;
    }
    guarded(this, kWin, QStringLiteral("Cmd_SR_Click"), [&] {
        QList<MemoHit> hits;
        {
            // The scope guard restores the cursor even when find throws, and the inner scope ends
            // the wait cursor before any message box appears.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            hits = MemoSearch::find(words, Opt_Memo[0]->isChecked());
        }
        // The old rows and details are cleared before the zero-hit check, so a search with no hits
        // leaves nothing stale; Txt_Memo is the one non-label and takes the else branch.
        Lsv_MEMO_List->clear();
        for (QWidget *w : {static_cast<QWidget *>(Txt_Memo), static_cast<QWidget *>(lbl_MemoDate),
                 static_cast<QWidget *>(lbl_SrCnt), static_cast<QWidget *>(lbl_CompName)}) {
            if (auto *l = qobject_cast<QLabel *>(w))
                l->clear();
            else
                Txt_Memo->clear();
        }
        if (hits.isEmpty()) {
            Services::messages().information(this, globals().appTitle, u("検索結果は０件です"));
            lbl_SrCnt->setText(u("0件"));
            return;
        }
        // Stays 0, the first row, when no hit belongs to the remembered customer; for hits of
        // customers 7, 9, 7 with 7 remembered, the loop ends with pick = 2.
        int pick = 0;
        QList<QTreeWidgetItem *> items;
        for (int i = 0; i < hits.size(); ++i) {
            const MemoHit &h = hits.at(i);
            // One line in the list; the detail line below shows the whole memo.
            auto *item = new QTreeWidgetItem(QStringList {h.custNo, h.date, h.name, oneLineText(h.memo)});
            // The list shows oneLineText of the memo, while the full text is kept in column 3's
            // UserRole for showSelected.
            item->setData(3, Qt::UserRole, h.memo);
            items << item;
            if (h.custNo == m_Str_LastCustNo)
                pick = i; // a later memo of the same customer wins
        }
        Lsv_MEMO_List->addTopLevelItems(items);
        lbl_SrCnt->setText(QString::number(hits.size()) + u("件"));
        // Making the picked row current and then calling showSelected fills the details and
        // updates m_Str_LastCustNo for the next search.
        Lsv_MEMO_List->setCurrentItem(items.at(pick));
        Lsv_MEMO_List->scrollToItem(items.at(pick));
        showSelected();
    });
}

// Leaves the detail fields as they were when there is no current row or its customer number is
// empty.
void F12_MEMO_SR::showSelected()
{
    QTreeWidgetItem *item = Lsv_MEMO_List->currentItem();
    if (!item || item->text(0).isEmpty())
        return;
    lbl_MemoDate->setText(item->text(1));
    lbl_CompName->setText(item->text(2));
    Txt_Memo->setPlainText(item->data(3, Qt::UserRole).toString());
    // The next search reselects a row of this customer.
    m_Str_LastCustNo = item->text(0);
}

// Moves by delta rows in the list's present order and stops at either end without wrapping: from
// row 0, delta -1 gives -1 and nothing happens.
void F12_MEMO_SR::step(int delta)
{
    QTreeWidgetItem *item = Lsv_MEMO_List->currentItem();
    if (!item)
        return;
    const int i = Lsv_MEMO_List->indexOfTopLevelItem(item) + delta;
    if (i < 0 || i >= Lsv_MEMO_List->topLevelItemCount())
        return;
    Lsv_MEMO_List->setCurrentItem(Lsv_MEMO_List->topLevelItem(i));
    Lsv_MEMO_List->scrollToItem(Lsv_MEMO_List->currentItem());
    showSelected();
}

// custUpdFlg is reset before the customer window opens; when the window reports a nonzero flag,
// the search is repeated and, through m_Str_LastCustNo, reselects this customer.
void F12_MEMO_SR::cmd_det_Click()
{
    QTreeWidgetItem *item = Lsv_MEMO_List->currentItem();
    if (Lsv_MEMO_List->topLevelItemCount() == 0 || !item)
        return;
    globals().custUpdFlg = 0;
    const WindowResult r = WindowOpener::instance().open(QStringLiteral("F01_CUST_MAIN"),
        {.modal = true, .parent = this, .selCustNo = item->text(0).trimmed().toLong(), .custSubWinFlg = 1});
    if (r.custUpdFlg != 0 && Cmd_SR->isVisible() && Cmd_SR->isEnabled())
        Cmd_SR_Click();
}

// Restores the startup state, including the "and" option; clearing m_Str_LastCustNo makes the next
// search start at its first row.
void F12_MEMO_SR::Cmd_SRCLS_Click()
{
    Txt_SRMemo->clear();
    Txt_Memo->clear();
    lbl_MemoDate->clear();
    lbl_SrCnt->clear();
    lbl_CompName->clear();
    m_Str_LastCustNo.clear();
    Opt_Memo[0]->setChecked(true);
    Lsv_MEMO_List->clear();
}

} // namespace tolva::search
