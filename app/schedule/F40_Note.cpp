/*
 * Builds the notice board, fills its list with the notices the logged-in staff member may see
 * today, and shows the current row's detail in the pane below. The constructor creates the
 * widgets, then runs ALL_init to set the twelve columns and ListViewLoad to fill them, so columns
 * exist before any row is added. Each row carries its stored flags, registration time, body,
 * number and registrant code in hidden columns, and the detail pane and the delete button read
 * only from the current row. Adding opens the entry window modally and reloads on Accepted;
 * deleting asks, removes, reports and reloads.
 */
#include "schedule/F40_Note.h"

#include "common/AppGlobals.h"
#include "common/MasterCache.h"
#include "common/WindowOpener.h"
#include "schedule/NoticeStore.h"
#include "ui/ErrorBox.h"
#include "ui/EscapeShortcut.h"
#include "ui/FieldBehaviour.h"
#include "ui/Look.h"
#include "ui/ScreenRoutines.h"
#include "ui/Services.h"
#include "ui/WindowChrome.h"

#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace tolva {

namespace {

// Object name of the window, and the window name passed to guarded with each handler's name.
const QString kWindow = QStringLiteral("F40_Note");

// A static caption label placed at a fixed pixel rectangle inside the pane.
QLabel *caption(QWidget *parent, const char *name, const QString &text, const QRect &r)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    setTextColor(l, vbColor(0x404040));
    return l;
}

// A white boxed label that shows one read-only value of the detail pane.
QLabel *framed(QWidget *parent, const char *name, const QRect &r)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    l->setFrameShape(QFrame::Box);
    setBackground(l, Qt::white);
    return l;
}

// Turns a stored date text into the display form: the first 19 characters are read as "yyyy/MM/dd
// HH:mm:ss" with time, or the first 10 as "yyyy/MM/dd" without, so trailing characters after those
// lengths are ignored.
QString formatted(const QString &stored, bool withTime)
{
    // An empty stored value leaves the label blank rather than trying to parse it.
    if (stored.isEmpty())
        return {};
    const QDateTime t = QDateTime::fromString(stored.left(withTime ? 19 : 10),
        withTime ? QStringLiteral("yyyy/MM/dd HH:mm:ss") : QStringLiteral("yyyy/MM/dd"));
    // Text that does not parse in the expected form is shown as stored instead of being dropped.
    if (!t.isValid())
        return stored;
    return withTime ? t.toString(QStringLiteral("yyyy年M月d日 HH時mm分"))
                    : t.date().toString(QStringLiteral("yyyy年M月d日"));
}

} // namespace

F40_Note::F40_Note(QWidget *parent) : QWidget(parent)
{
    setObjectName(kWindow);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
        | Qt::MSWindowsFixedSizeDialogHint);
    // The chrome sets the window size, so the width read below and contentTop/contentBottom are
    // the chrome's.
    m_chrome = new WindowChrome(this,
        {.screenName = QStringLiteral("連絡帳(Note)"),
            .title = QStringLiteral("連絡一覧"),
            .helpPage = QStringLiteral("help/no.html"),
            .closeTip = QStringLiteral("連絡帳画面を閉じます。"),
            .width = 960, // a 50-character title shows whole in the detail
            .height = 640,
            .background = 0xE4DCCB});
    const int w = width();
    int y = m_chrome->contentTop() + 8;
    auto *heading = new QLabel(QStringLiteral("　連絡メモ一覧"), this);
    heading->setObjectName(QStringLiteral("Lbl_MailList"));
    heading->setGeometry(10, y, w - 80, 22);
    setBackground(heading, vbColor(0x404040));
    setTextColor(heading, Qt::white);
    // The count is a child of the heading, so its geometry is in heading coordinates,
    // right-aligned near the heading's right end.
    lbl_MailCnt = new QLabel(heading);
    lbl_MailCnt->setObjectName(QStringLiteral("lbl_MailCnt"));
    lbl_MailCnt->setGeometry(w - 80 - 110, 0, 100, 22);
    lbl_MailCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(lbl_MailCnt, Qt::white);
    auto *up = new QPushButton(QStringLiteral("▲"), this);
    up->setObjectName(QStringLiteral("cmd_up"));
    up->setGeometry(w - 66, y, 28, 22);
    auto *down = new QPushButton(QStringLiteral("▼"), this);
    down->setObjectName(QStringLiteral("cmd_down"));
    down->setGeometry(w - 36, y, 28, 22);
    y += 24;

    Lsv_NoteList = new QTreeWidget(this);
    Lsv_NoteList->setObjectName(QStringLiteral("Lsv_NoteList"));
    Lsv_NoteList->setGeometry(10, y, w - 20, 230);
    Lsv_NoteList->setRootIsDecorated(false);
    Lsv_NoteList->setAllColumnsShowFocus(true);
    enableLsvSort(Lsv_NoteList);
    y += 236;

    // The pane ends 50 px above the content bottom, leaving the strip where the button row is
    // placed at contentBottom - 44.
    auto *pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("Pic2"));
    pane->setGeometry(10, y, w - 20, m_chrome->contentBottom() - y - 50);
    setBackground(pane, vbColor(0xE0E0E0));
    const int pw = pane->width();
    caption(pane, "lbl_Title_t", QStringLiteral("件名"), {8, 8, 60, 26});
    Txt_Title = new QLineEdit(pane);
    Txt_Title->setObjectName(QStringLiteral("Txt_Title"));
    // The title box stops 210 px short of the pane's right edge, which is where the two framed
    // labels at pw - 200 and pw - 100 sit.
    Txt_Title->setGeometry(70, 8, pw - 280, 26);
    Txt_Title->setReadOnly(true);
    showTextFromStart(Txt_Title);
    Txt_Title->setFont(uiFont(11.25, true));
    setBackground(Txt_Title, vbColor(0xE0FEFE));
    Lbl_Post = framed(pane, "Lbl_Post", {pw - 200, 6, 90, 30});
    Lbl_Type = framed(pane, "Lbl_Type", {pw - 100, 6, 90, 30});
    for (QLabel *l : {Lbl_Post, Lbl_Type}) {
        l->setAlignment(Qt::AlignCenter);
        l->setFont(uiFont(14.25, true));
    }
    setTextColor(Lbl_Post, vbColor(0xFF0000));
    setTextColor(Lbl_Type, vbColor(0xFF));
    caption(pane, "Lbl_Memo_t", QStringLiteral("内容"), {8, 42, 60, 22});
    Txt_Memo = new QPlainTextEdit(pane);
    Txt_Memo->setObjectName(QStringLiteral("Txt_Memo"));
    Txt_Memo->setGeometry(70, 42, pw - 80, 110);
    Txt_Memo->setReadOnly(true);
    Txt_Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setBackground(Txt_Memo, vbColor(0xE0FEFE));
    caption(pane, "lbl_OpenDate_t", QStringLiteral("公開日"), {8, 160, 60, 24});
    lbl_OpenDate = framed(pane, "lbl_OpenDate", {70, 160, 150, 24});
    caption(pane, "lbl_MemoChag_t", QStringLiteral("登録者"), {230, 160, 50, 24});
    lbl_MemoChag = framed(pane, "lbl_MemoChag", {282, 160, 150, 24});
    caption(pane, "lbl_MemoDate_t", QStringLiteral("登録日時"), {442, 160, 60, 24});
    // The registration time stretches to 10 px before the pane's right edge, whatever the pane
    // width.
    lbl_MemoDate = framed(pane, "lbl_MemoDate", {504, 160, pw - 514, 24});
    lbl_MemoDate->setAlignment(Qt::AlignCenter);

    y = m_chrome->contentBottom() - 44;
    cmd_memo_add = new QPushButton(QStringLiteral("連絡メモを登録する"), this);
    cmd_memo_add->setObjectName(QStringLiteral("cmd_memo_add"));
    cmd_memo_add->setGeometry(10, y, 220, 38);
    cmd_memo_add->setFont(uiFont(12, true));
    cmd_memo_add->setToolTip(QStringLiteral("連絡メモを新規で追加します。"));
    setBackground(cmd_memo_add, vbColor(0xC0FFFF));
    cmd_memo_Del = new QPushButton(QStringLiteral("連絡メモを削除"), this);
    cmd_memo_Del->setObjectName(QStringLiteral("cmd_memo_Del"));
    cmd_memo_Del->setGeometry(240, y, 150, 38);
    cmd_memo_Del->setToolTip(QStringLiteral("連絡メモを削除します。"));
    setBackground(cmd_memo_Del, vbColor(0xC0C0FF));
    auto *hint = new QLabel(QStringLiteral("※連絡メモは登録者のみ削除できます。"), this);
    hint->setObjectName(QStringLiteral("lbl_del_info"));
    hint->setGeometry(400, y + 8, 300, 22);
    setTextColor(hint, vbColor(0xC0)); // pure red stands out less than 3:1 on the window

    // Esc closes the board as its close button does.
    onEscape(this, [this] { close(); });
    // Up and down step the selection one row without wrapping; see moveSelection.
    connect(up, &QPushButton::clicked, this, [this] { moveSelection(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveSelection(1); });
    // The handler reads the list's current row, not the clicked item passed by the signal.
    connect(Lsv_NoteList, &QTreeWidget::itemClicked, this, [this] {
        guarded(
            this, kWindow, QStringLiteral("Lsv_NoteList_ItemClick"), [this] { Lsv_NoteList_ItemClick(); });
    });
    connect(cmd_memo_add, &QPushButton::clicked, this, [this] {
        guarded(this, kWindow, QStringLiteral("cmd_memo_add_Click"), [this] { cmd_memo_add_Click(); });
    });
    connect(cmd_memo_Del, &QPushButton::clicked, this, [this] {
        guarded(this, kWindow, QStringLiteral("cmd_memo_Del_Click"), [this] { cmd_memo_Del_Click(); });
    });

    // ALL_init must run before ListViewLoad so the headers and hidden columns are in place when
    // rows arrive.
    guarded(this, kWindow, QStringLiteral("ALL_init"), [this] { ALL_init(); });
    guarded(this, kWindow, QStringLiteral("ListViewLoad"), [this] { ListViewLoad(); });
    centreOnScreen(this);
}

void F40_Note::ALL_init()
{
    Lsv_NoteList->clear();
    Lsv_NoteList->setHeaderLabels({QString(), QStringLiteral("宛先"), QStringLiteral("種別"),
        QStringLiteral("タイトル"), QStringLiteral("公開日"), QStringLiteral("登録者"),
        QStringLiteral("宛先フラグ"), QStringLiteral("種別フラグ"), QStringLiteral("登録日時"),
        QStringLiteral("本文"), QStringLiteral("No"), QStringLiteral("登録者CD")});
    // Widths are in twips and go through tw; a zero hides the column. The six hidden columns hold
    // the values the detail pane and delete need, and the twelve entries match the twelve headers
    // and the loop bound.
    const int widths[] = {800, 600, 600, 5300, 1500, 2000, 0, 0, 0, 0, 0, 0};
    for (int c = 0; c < 12; ++c) {
        Lsv_NoteList->setColumnHidden(c, widths[c] == 0);
        if (widths[c])
            Lsv_NoteList->setColumnWidth(c, tw(widths[c]));
    }
    // Every widget listed here is a QLabel, so the cast holds.
    for (QWidget *w : std::initializer_list<QWidget *> {
             lbl_MailCnt, Lbl_Post, Lbl_Type, lbl_MemoDate, lbl_MemoChag, lbl_OpenDate})
        static_cast<QLabel *>(w)->clear();
    Txt_Title->clear();
    Txt_Memo->clear();
    // Adding is always offered; delete stays hidden until a row the logged-in staff member
    // registered is shown.
    cmd_memo_add->show();
    cmd_memo_Del->hide();
}

void F40_Note::ListViewLoad()
{
    // The same date filters the visible notices and is the reference for each row's mark.
    const QDate today = Services::clock().now().date();
    const QVector<NoticeRow> rows = NoticeStore::visible(globals().loginChagCD, today);
    Lsv_NoteList->clear();
    Txt_Title->clear();
    Txt_Memo->clear();
    for (QLabel *l : {Lbl_Post, Lbl_Type, lbl_MemoDate, lbl_MemoChag, lbl_OpenDate})
        l->clear();
    // With no rows the count reads zero and delete is hidden, since there is no row to delete.
    if (rows.isEmpty()) {
        lbl_MailCnt->setText(QStringLiteral("0件"));
        cmd_memo_add->show();
        cmd_memo_Del->hide();
        return;
    }
    Lsv_NoteList->setEnabled(true);
    for (const NoticeRow &r : rows) {
        // The registrant name comes from the cached staff list; code 0 or a code not in the list
        // leaves it blank, and if a code appears twice the last match wins.
        QString name;
        if (r.chagCD != 0)
            for (const ChagRec &c : masterCache().chagList)
                if (c.ChagCD == r.chagCD)
                    name = c.ChagName_Kanji;
        // Column order follows the headers: 0 mark, 1 audience, 2 kind, 3 title, 4 open date, 5
        // name, 6 audience flag, 7 kind flag, 8 registration time, 9 body, 10 notice number, 11
        // registrant code.
        auto *item = new QTreeWidgetItem(Lsv_NoteList,
            {NoticeStore::mark(r.openDate, today), NoticeStore::audienceText(r.openFlg),
                NoticeStore::kindText(r.noteType), r.title, r.openDate, name, QString::number(r.openFlg),
                QString::number(r.noteType), r.newDate, r.body, QString::number(r.noteNo),
                QString::number(r.chagCD)});
        item->setForeground(0, vbColor(0xFF));
        item->setForeground(1, vbColor(0xFF0000));
        item->setForeground(2, vbColor(0xFF));
    }
    lbl_MailCnt->setText(QString::number(rows.size()) + QStringLiteral("件"));
    // After each reload the first row is made current and its detail shown, so the pane never
    // keeps a removed notice.
    Lsv_NoteList->setCurrentItem(Lsv_NoteList->topLevelItem(0));
    Lsv_NoteList->scrollToItem(Lsv_NoteList->topLevelItem(0));
    Lsv_NoteList_ItemClick();
}

// Copies the current row's columns into the detail pane; with no current row nothing changes.
void F40_Note::Lsv_NoteList_ItemClick()
{
    const QTreeWidgetItem *row = Lsv_NoteList->currentItem();
    if (!row)
        return;
    // A title as long as the entry takes does not fit the box in its own face.
    showWhole(Txt_Title, row->text(3));
    Txt_Memo->setPlainText(row->text(9));
    Lbl_Post->setText(row->text(1));
    Lbl_Type->setText(row->text(2));
    // Column 8 is shown with its time, column 4 as a date only, both through formatted.
    lbl_MemoDate->setText(formatted(row->text(8), true));
    lbl_MemoChag->setText(row->text(5));
    lbl_OpenDate->setText(formatted(row->text(4), false));
    cmd_memo_add->show();
    // The check is a text comparison: the code stored as QString::number gives "12", which matches
    // a login code of "12" but not "012".
    cmd_memo_Del->setVisible(globals().loginChagCD == row->text(11));
}

// Moves the current row by step, without wrapping: with 5 rows and the fifth current, a step of 1
// gives index 5, which is not below 5, so nothing changes.
void F40_Note::moveSelection(int step)
{
    const int n = Lsv_NoteList->topLevelItemCount();
    QTreeWidgetItem *row = Lsv_NoteList->currentItem();
    if (n == 0 || !row)
        return;
    const int i = Lsv_NoteList->indexOfTopLevelItem(row) + step;
    if (i < 0 || i >= n)
        return;
    Lsv_NoteList->setCurrentItem(Lsv_NoteList->topLevelItem(i));
    Lsv_NoteList->scrollToItem(Lsv_NoteList->topLevelItem(i));
    // setCurrentItem does not emit itemClicked, so the detail is refreshed here directly.
    guarded(this, kWindow, QStringLiteral("Lsv_NoteList_ItemClick"), [this] { Lsv_NoteList_ItemClick(); });
}

// Opens the entry window as a modal child of the board.
void F40_Note::cmd_memo_add_Click()
{
    WindowRequest request;
    request.modal = true;
    request.parent = this;
    // The entry window's Accepted stands for a saved notice; only then the board reloads.
    if (WindowOpener::instance().open(QStringLiteral("F41_Note_IN"), request).dialogResult
        == QDialog::Accepted)
        ListViewLoad();
}

// Deletes the current notice by its number from column 10, passing the logged-in code with it.
void F40_Note::cmd_memo_Del_Click()
{
    const QTreeWidgetItem *row = Lsv_NoteList->currentItem();
    if (!row)
        return;
    auto &boxes = Services::messages();
    if (!boxes.askYesNo(
            this, globals().appTitle, QStringLiteral("指定された連絡メモを削除します。\nよろしいですか？")))
        return;
    // The statement itself requires the logged-in registrant.
    if (NoticeStore::remove(row->text(10).toLongLong(), globals().loginChagCD) == 0)
        boxes.information(this, globals().appTitle,
            QStringLiteral("この連絡メモは既に削除されているか、登録者ではないため削除できませんでした。"));
    else
        boxes.information(this, globals().appTitle, QStringLiteral("連絡メモを削除しました。"));
    // Reloads after either outcome so the list matches the store.
    ListViewLoad();
}

} // namespace tolva
