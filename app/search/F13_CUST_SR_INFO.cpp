/*
 * Customer search workbench: the condition pane shows a summary of the conditions set in the
 * F01_CUST_SR dialog, the result list is a HitListModel with a tick box on each row, and three
 * lists show the mail, DM and FAX history of the current customer. Cmd_SR_Click takes the SQL and
 * summary from the dialog, SR_List_View runs that SQL and reselects the customer in
 * m_Str_CurCustNo, and selectRow and row clicks reload the histories through Lsv_SRList_ItemClick.
 * Ticked rows feed the bulk actions: mail, DM and FAX hand-offs, printing through a temporary work
 * table, and a delete that asks about edit locks. CSV export runs the stored query again.
 * m_STR_SR_SQL is the query repeated after an update or a deletion, and the window registers
 * itself as SelCustList while it exists.
 */
#include "search/F13_CUST_SR_INFO.h"

#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/CustomerDelete.h"
#include "common/CustomerLock.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "common/ProcessSettings.h"
#include "common/WebLinks.h"
#include "common/WindowOpener.h"
#include "common/WorkTables.h"
#include "customer/CustRecordPane.h"
#include "customer/F01_CUST_SR.h"
#include "customer/SearchSummaryLabels.h"
#include "fax/P01_CustList.h"
#include "report/ReportPresenter.h"
#include "search/HitListExport.h"
#include "search/HitListModel.h"
#include "search/SearchHistories.h"
#include "ui/ErrorBox.h"
#include "ui/EscapeShortcut.h"
#include "ui/Look.h"
#include "ui/ScreenRoutines.h"
#include "ui/Services.h"
#include "ui/SettingsSave.h"
#include "ui/ShellRoutines.h"
#include "ui/WaitCursor.h"
#include "ui/WindowChrome.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>

namespace tolva::search {

namespace {

const QString kWin = QStringLiteral("F13_CUST_SR_INFO");
// Line break used inside message texts.
const QString kCrLf = QStringLiteral("\r\n");

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// The bulk delete's lock question: how many of the ticked customers are being edited and by
// whom (most customers first; a long list ends in a count, so the box fits the screen).
QString editedCustomersQuestion(qsizetype ticked, const QHash<qint64, CustLock> &locks)
{
    // Per lock holder: the last lock seen, used for the display text, and how many ticked
    // customers that holder locks.
    struct Holder
    {
        CustLock lock;
        int customers = 0;
    };
    // QMap keeps the holders in code order, and stable_sort keeps that order among equal counts:
    // holders A (3), B (1) and C (3) come out as A, C, B.
    QMap<qint64, Holder> byCode;
    for (const CustLock &l : locks) {
        Holder &h = byCode[l.holder];
        h.lock = l;
        ++h.customers;
    }
    QList<Holder> holders = byCode.values();
    std::stable_sort(holders.begin(), holders.end(),
        [](const Holder &a, const Holder &b) { return a.customers > b.customers; });
    // Only the first five holders are named; the rest are summed, so seven holders whose last two
    // lock 2 and 1 customers end in one line for 2 more people and 3 customers.
    constexpr qsizetype kNamed = 5;
    QString lines;
    int others = 0;
    for (qsizetype i = 0; i < holders.size(); ++i) {
        if (i < kNamed)
            lines += u("・") + lockHolderText(holders[i].lock) + u("（")
                + QString::number(holders[i].customers) + u("件）") + kCrLf;
        else
            others += holders[i].customers;
    }
    if (holders.size() > kNamed)
        lines += u("・ほか%1名（%2件）").arg(holders.size() - kNamed).arg(others) + kCrLf;
    // When every ticked customer is locked, the text offers only a forced release; otherwise it
    // explains that "No" deletes while keeping the locked ones, matching the buttons cmd_del_Click
    // shows.
    if (locks.size() == ticked)
        return u("現在、選択された顧客データ（%1件）は、次の方が編集中です。").arg(ticked) + kCrLf + lines
            + u("編集ロックを強制解除して削除しますか？");
    return u("現在、選択された顧客データ%1件のうち%2件は、次の方が編集中です。").arg(ticked).arg(locks.size())
        + kCrLf + lines + u("編集ロックを強制解除して、編集中の顧客データも削除しますか？") + kCrLf
        + u("「いいえ」で編集中の顧客データを残して削除します。");
}

// A tooltip is set only when tip is non-empty.
QPushButton *button(QWidget *parent, const char *name, const QString &text, QRect r,
    std::uint32_t back = 0xE0E0E0, const QString &tip = {})
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    setBackground(b, vbColor(back));
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

// name may be null, which leaves the object name unset for fixed captions.
QLabel *label(QWidget *parent, const char *name, const QString &text, QRect r)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    return l;
}

// A flat, row-selecting list used for each of the three histories.
QTreeWidget *historyList(QWidget *parent, const char *name, QRect r)
{
    auto *l = new QTreeWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    l->setRootIsDecorated(false);
    l->setAllColumnsShowFocus(true);
    l->setUniformRowHeights(true);
    return l;
}

// Customer number of a hit-list text ("000045" -> 45).
qint64 numberOf(const QString &text)
{
    // Text with no digits, or an empty cell, gives 0.
    return text.trimmed().toLongLong();
}

// Procedure names for guarded, indexed by history kind: 0 mail, 1 DM, 2 FAX, the same order as
// loadHistory and openHistory.
const char *const kHistoryProcs[] = {"Mail_R_Load", "DM_R_Load", "FAX_R_Load"};

} // namespace

F13_CUST_SR_INFO::F13_CUST_SR_INFO(QWidget *parent) : QWidget(parent)
{
    setObjectName(kWin);
    // Closing only hides the window, so the SelCustList registration stays valid until the object
    // is destroyed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildUi();
    // Form_Load
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The desktop is kept only if it exists as a folder; when it is empty, cmd_CSV_Click falls
    // back to the database folder.
    m_Str_DesktopPath = QFileInfo(desktop).isDir() ? desktop : QString();
    // The same free-item caption heads the result list's last column in SR_init.
    Lbl_SRFree->setText(masterCache().freeItemLabel);
    // Runs after buildUi because it fills the widgets that buildUi creates.
    SR_init();
    SelCustList::set(this);
    centreOnScreen(this);
}

F13_CUST_SR_INFO::~F13_CUST_SR_INFO()
{
    // Unregisters only while this window is still the registered one, so a window registered later
    // is not cleared.
    if (&SelCustList::instance() == this)
        SelCustList::set(nullptr);
}

// Texts of the ticked rows, as the model gives them.
QList<QStringList> F13_CUST_SR_INFO::rows() const
{
    return m_model->tickedRows();
}

void F13_CUST_SR_INFO::buildUi()
{
    auto *chrome = new WindowChrome(this,
        {.screenName = u("顧客検索"),
            .title = u("顧客検索"),
            .helpPage = QStringLiteral("help/cs.html"),
            .closeTip = u("顧客検索画面を閉じます。"),
            .width = 993,
            .height = 641,
            .background = 0xE0E0E0});
    Cmd_Close = chrome->Cmd_Close;
    Cmd_HELP = chrome->Cmd_HELP;
    onEscape(this, [this] { close(); });
    const int top = chrome->contentTop() + 4;

    // Condition pane.
    auto *pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("Pic_SR"));
    pane->setGeometry(4, top, 985, 96);
    setBackground(pane, vbColor(0xE4DCCB));
    QLabel *srTitle = label(pane, nullptr, u(" 検索条件"), QRect(0, 0, 985, 16));
    setBackground(srTitle, vbColor(0x800000));
    setTextColor(srTitle, vbColor(0xE0E0E0));
    // Each entry is a caption and its parts: ASCII parts name the value labels, and non-ASCII
    // parts are fixed captions placed between them.
    const QList<std::pair<QString, QList<const char *>>> rows = {
        {u("区分"), {"lbl_SRkubun_B"}},
        {u("種別"), {"lbl_SRClass_B"}},
        {u("顧客番号"), {"Lbl_SRno_B"}},
        {u("電話番号"), {"Lbl_SRtel_B"}},
        {u("名前・会社名"), {"Lbl_SRcomp_B"}},
        {u("住　所"), {"Lbl_SRTodo_B", "Lbl_SRShiku_B", "Lbl_SRAddr_B"}},
        {u("業　種"), {"lbl_SRGyoDai_B"}},
        {u("備考"), {"Lbl_SRBiko_B"}},
        {u("メモ内容"), {"Lbl_SRmemo_B"}},
        {u("誕生日"),
            {"Lbl_SRBirthday_MA", "月", "Lbl_SRBirthday_DA", "日", "～", "Lbl_SRBirthday_MB", "月",
                "Lbl_SRBirthday_DB", "日"}},
        {u("顧客登録日"), {"Lbl_SRcustdate_BA", "～", "Lbl_SRcustdate_BB"}},
        {u("メモ登録日"), {"Lbl_SRmemodate_BA", "～", "Lbl_SRmemodate_BB"}},
        {QString(), {"Lbl_SRFree_B"}},
    };
    // Four entries per line: entry 5, the address, lands at x = kColumnX[1] = 189 and y = 18 + 1 *
    // 19 = 37.
    int i = 0;
    for (const auto &r : rows) {
        // The columns of date ranges are the widest, the first the narrowest.
        static constexpr int kColumnX[] = {4, 189, 388, 611};
        const int x = kColumnX[i % 4];
        const int y = 18 + (i / 4) * 19;
        // A row holds value labels (by name) and fixed captions between them ("月", "～"; not ASCII).
        // The boxes show a date ("2024/01/05") or a city ("千代田区") whole in the smaller type;
        // the address splits by what its parts hold, a row of two dates takes a narrower caption.
        const auto fixed = [](const char *part) { return static_cast<unsigned char>(*part) >= 0x80; };
        const int fixedCount = int(std::count_if(r.second.begin(), r.second.end(), fixed));
        const int values = int(r.second.size()) - fixedCount;
        // The row's kind is told by its count of value boxes: two for a date range, four for the
        // birthday, three for the address.
        const bool dates = values == 2;
        const bool birthday = values == 4;
        // The address row's short caption, as the birthday's, leaves its street box room for a
        // town name ("丸の内").
        const bool address = values == 3;
        // For example, 顧客番号 at entry 2 has one box, is not in column 0 and so gets 66; 区分 at entry
        // 0 gets 72.
        const int captionWidth = birthday || address ? 40 : dates ? 60 : i % 4 == 0 ? 72 : 66;
        QLabel *c = label(pane, nullptr, r.first, QRect(x, y, captionWidth, 17));
        // The entry with no caption becomes Lbl_SRFree, whose text the constructor sets from the
        // master cache.
        if (r.first.isEmpty()) {
            c->setObjectName(QStringLiteral("Lbl_SRFree"));
            Lbl_SRFree = c;
        }
        // Captions keep 2 px from the boxes beside them.
        constexpr int kGap = 2;
        constexpr int kFixedWidth = 16;
        // Rows with one box get 110 px in column 0 and 128 elsewhere; each box is drawn 1 px
        // narrower than its slot, so neighbouring frames never touch.
        const QList<int> widths = address ? QList<int> {49, 50, 55}
            : dates                       ? QList<int> {72, 72}
            : birthday                    ? QList<int>(4, 19)
                                          : QList<int>(values, (i % 4 == 0 ? 110 : 128) / values);
        int px = x + captionWidth + kGap;
        int k = 0;
        for (const char *part : r.second) {
            if (fixed(part)) {
                QLabel *f = label(pane, nullptr, u(part), QRect(px, y, kFixedWidth, 17));
                f->setAlignment(Qt::AlignCenter);
                px += kFixedWidth;
                continue;
            }
            const int w = widths.at(k++);
            QLabel *v = label(pane, part, QString(), QRect(px, y, w - 1, 17));
            v->setFrameShape(QFrame::Box);
            v->setIndent(1); // the frame's own indent would push the widest values against its right line
            v->setFont(uiFont(8));
            setBackground(v, vbColor(0xC0FFFF));
            px += w;
        }
        ++i;
    }
    Lbl_MailSR
        = label(pane, "Lbl_MailSR", u("ﾒｰﾙｱﾄﾞﾚｽ有り、メール送信可の顧客のみ"), QRect(204, 75, 220, 17));
    Lbl_FAXSR = label(pane, "Lbl_FAXSR", u("FAX番号有り、FAX送信可の顧客のみ"), QRect(428, 75, 200, 17));
    Lbl_DMSR = label(pane, "Lbl_DMSR", u("DM送付可の顧客のみ"), QRect(632, 75, 150, 17));
    Cmd_SR = button(pane, "Cmd_SR", u("検　索（条件指定)"), QRect(834, 18, 146, 36), 0x58DEFE,
        u("検索条件指定画面を表示します。"));
    Cmd_SRCLS
        = button(pane, "Cmd_SRCLS", u("クリア"), QRect(834, 58, 146, 22), 0xE0FEFE, u("初期化します。"));

    // Result pane.
    const int rt = top + 100;
    QLabel *listTitle = label(this, "Lbl_SRList", u(" 顧客検索一覧"), QRect(4, rt, 700, 18));
    setBackground(listTitle, vbColor(0x404040));
    setTextColor(listTitle, vbColor(0xE0E0E0));
    lbl_SrCnt = label(this, "lbl_SrCnt", QString(), QRect(600, rt, 100, 18));
    setTextColor(lbl_SrCnt, vbColor(0xE0E0E0)); // on the heading's dark grey
    lbl_SrCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmd_det = button(this, "cmd_det", u("顧客情報を表示"), QRect(4, rt + 20, 110, 24), 0xE0E0E0,
        u("反転選択された顧客の詳細情報を表示します。"));
    cmd_up = button(this, "cmd_up", u("▲"), QRect(116, rt + 20, 30, 24));
    cmd_down = button(this, "cmd_down", u("▼"), QRect(148, rt + 20, 30, 24));
    cmd_ALL_CHK = button(this, "cmd_ALL_CHK", u("全選択"), QRect(190, rt + 20, 66, 24), 0xE0E0E0,
        u("顧客検索結果を全選択します。"));
    cmd_MAILCHK = button(this, "cmd_MAILCHK", u("メール送信対象を選択"), QRect(258, rt + 20, 134, 24),
        0xF0E5BA, u("メール送信可能の顧客のみ選択します。"));
    cmd_DM_CHK = button(this, "cmd_DM_CHK", u("DM送付対象を選択"), QRect(394, rt + 20, 120, 24), 0xBEF0FE,
        u("DM送付可能の顧客のみ選択します。"));
    cmd_FAX_CHK = button(this, "cmd_FAX_CHK", u("FAX送信対象を選択"), QRect(516, rt + 20, 120, 24), 0xAEE7C4,
        u("FAX送信可能の顧客のみ選択します。"));
    cmd_NO_CHK = button(
        this, "cmd_NO_CHK", u("選択解除"), QRect(638, rt + 20, 66, 24), 0xE0E0E0, u("選択を解除します。"));

    // Selection is a single highlighted row; ticks are kept separately in the model, and only they
    // drive the bulk actions.
    Lsv_SRList = new QTreeView(this);
    Lsv_SRList->setObjectName(QStringLiteral("Lsv_SRList"));
    Lsv_SRList->setGeometry(4, rt + 46, 700, 330);
    Lsv_SRList->setRootIsDecorated(false);
    Lsv_SRList->setUniformRowHeights(true);
    Lsv_SRList->setAllColumnsShowFocus(true);
    Lsv_SRList->setSelectionMode(QAbstractItemView::SingleSelection);
    Lsv_SRList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_model = new HitListModel(this);
    Lsv_SRList->setModel(m_model);
    enableLsvSort(Lsv_SRList);
    cmd_CSV
        = button(this, "cmd_CSV", u("検索結果をファイル(CSV)に保存"), QRect(4, rt + 378, 200, 22), 0x9CFFFF);

    // Histories.
    auto *histories = new QWidget(this);
    histories->setObjectName(QStringLiteral("Pic_R"));
    histories->setGeometry(708, rt, 281, 400);
    setBackground(histories, vbColor(0xFED8C9));
    const char *const headings[] = {" メール送信履歴", " DM送付履歴", " FAX送信履歴"};
    const char *const headingNames[] = {"Lbl_MAILRList", "Lbl_DMRList", "Lbl_FAXRList"};
    const char *const counts[] = {"lbl_MailRCnt", "lbl_DMRCnt", "lbl_FAXRCnt"};
    const char *const dets[] = {"Cmd_Mail_det", "Cmd_DM_det", "Cmd_FAX_det"};
    const char *const tips[]
        = {"送信メールの詳細を表示します。", "DM送付の詳細を表示します。", "FAX送信の詳細を表示します。"};
    const char *const lists[] = {"Lsv_MailRList", "Lsv_DMRList", "Lsv_FAXRList"};
    const std::uint32_t colours[] = {0xF0E5BA, 0xBEF0FE, 0xAEE7C4};
    // Pointers to the member pointers let the one loop below set all three history blocks; k is
    // the history kind.
    QLabel **countLabels[] = {&lbl_MailRCnt, &lbl_DMRCnt, &lbl_FAXRCnt};
    QPushButton **detButtons[] = {&Cmd_Mail_det, &Cmd_DM_det, &Cmd_FAX_det};
    QTreeWidget **listPtrs[] = {&Lsv_MailRList, &Lsv_DMRList, &Lsv_FAXRList};
    for (int k = 0; k < 3; ++k) {
        // Each block is 133 px: an 18 px heading, a 2 px gap, a 110 px list and 3 px of space.
        const int y = k * 133;
        QLabel *h = label(histories, headingNames[k], u(headings[k]), QRect(2, y, 200, 18));
        setBackground(h, vbColor(colours[k]));
        *countLabels[k] = label(histories, counts[k], QString(), QRect(150, y, 50, 18));
        (*countLabels[k])->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        *detButtons[k] = button(histories, dets[k], u("詳細"), QRect(204, y, 74, 18), 0xE0E0E0, u(tips[k]));
        *listPtrs[k] = historyList(histories, lists[k], QRect(2, y + 20, 277, 110));
        enableLsvSort(*listPtrs[k]);
        connect(*detButtons[k], &QPushButton::clicked, this, [this, k] { openHistory(k); });
        QPushButton *det = *detButtons[k];
        // det is captured by value, so a double-click runs the same openHistory as the button, but
        // only while the button is usable.
        connect(*listPtrs[k], &QTreeWidget::itemDoubleClicked, this, [det] {
            if (det->isVisible() && det->isEnabled())
                det->click();
        });
    }

    const int bt = rt + 404;
    QFont big = uiFont(14.25, true);
    cmd_PRINT = button(this, "cmd_PRINT", u("顧客一覧印刷"), QRect(4, bt, 170, 36), 0xC0FFFF,
        u("選択された顧客を一覧印刷します。"));
    cmd_MAIL = button(this, "cmd_MAIL", u("メール一括送信"), QRect(178, bt, 170, 36), 0xF0E5BA,
        u("選択された顧客へのメール一括送信画面を表示します。"));
    cmd_DM = button(this, "cmd_DM", u("DM宛名印刷"), QRect(352, bt, 170, 36), 0xBEF0FE,
        u("選択された顧客へのDM宛名印刷画面を表示します。"));
    cmd_FAX = button(this, "cmd_FAX", u("FAX送付状印刷"), QRect(526, bt, 170, 36), 0xAEE7C4,
        u("選択された顧客へのFAX送付状印刷画面を表示します。"));
    for (QPushButton *b : {cmd_PRINT, cmd_MAIL, cmd_DM, cmd_FAX})
        b->setFont(big);
    cmd_del = button(this, "cmd_del", u("顧客 削除"), QRect(880, bt, 105, 36), 0xC0C0FF,
        u("選択された顧客データを削除します。"));
    cmd_del->setFont(uiFont(11.25));

    connect(Cmd_SR, &QPushButton::clicked, this, [this] { Cmd_SR_Click(); });
    connect(Cmd_SRCLS, &QPushButton::clicked, this, [this] { SR_init(); });
    connect(Lsv_SRList, &QTreeView::clicked, this, [this] { Lsv_SRList_ItemClick(); });
    connect(Lsv_SRList, &QTreeView::doubleClicked, this, [this] {
        if (cmd_det->isVisible() && cmd_det->isEnabled())
            cmd_det_Click();
    });
    // Stays put on row 0 and when no row is current (-1).
    connect(cmd_up, &QPushButton::clicked, this, [this] {
        const int r = currentRow();
        if (r > 0)
            selectRow(r - 1);
    });
    // Stops on the last row, and does nothing without a current row.
    connect(cmd_down, &QPushButton::clicked, this, [this] {
        const int r = currentRow();
        if (r >= 0 && r + 1 < m_model->rowCount())
            selectRow(r + 1);
    });
    connect(cmd_ALL_CHK, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(cmd_NO_CHK, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(cmd_MAILCHK, &QPushButton::clicked, this, [this] { tickByRule(HandOff::Mail); });
    connect(cmd_DM_CHK, &QPushButton::clicked, this, [this] { tickByRule(HandOff::Dm); });
    connect(cmd_FAX_CHK, &QPushButton::clicked, this, [this] { tickByRule(HandOff::Fax); });
    connect(cmd_MAIL, &QPushButton::clicked, this, [this] { launch(HandOff::Mail); });
    connect(cmd_DM, &QPushButton::clicked, this, [this] { launch(HandOff::Dm); });
    connect(cmd_FAX, &QPushButton::clicked, this, [this] { launch(HandOff::Fax); });
    connect(cmd_det, &QPushButton::clicked, this, [this] { cmd_det_Click(); });
    connect(cmd_del, &QPushButton::clicked, this, [this] { cmd_del_Click(); });
    connect(cmd_CSV, &QPushButton::clicked, this, [this] { cmd_CSV_Click(); });
    connect(cmd_PRINT, &QPushButton::clicked, this, [this] { Cmd_Print_Click(); });
}

// Hides or shows only the buttons that act on a result; the tick and up/down buttons always stay
// visible.
void F13_CUST_SR_INFO::setActionsVisible(bool visible)
{
    for (QPushButton *b : {cmd_det, cmd_PRINT, cmd_del, cmd_CSV, cmd_MAIL, cmd_FAX, cmd_DM})
        b->setVisible(visible);
}

void F13_CUST_SR_INFO::SR_init()
{
    // Resets the summary, count, current customer, rows, headers and column widths; a width of 0
    // hides the column.
    guarded(this, kWin, QStringLiteral("SR_init"), [this] {
        customer::clearSummaryLabels(this, SearchTarget::Workbench);
        lbl_SrCnt->clear();
        m_Str_CurCustNo.clear();
        m_model->clear();
        QStringList headers {QString(), u("No"), u("顧客番号"), u("区分"), u("種別"), u("名前・会社名"),
            u("部署"), u("担当者"), u("電話番号1"), u("電話番号2"), u("メールアドレス"), u("FAX番号"),
            u("郵便番号"), u("都道府県"), u("市区町村"), u("町大字、番地"), u("ビル名など"), QString(),
            u("性別"), u("誕生日"), u("ﾒｰﾙ送信"), u("FAX送信"), u("DM送付"), u("備考"),
            masterCache().freeItemLabel};
        m_model->setHeaders(headers);
        // Columns 1 to 4, 17, 23 and 24 are hidden; column 2, the customer number, is still read
        // by the other methods.
        const int widths[HitListModel::kColumns] = {300, 0, 0, 0, 0, 2000, 1800, 1800, 1800, 1800, 2000, 1500,
            1700, 1300, 2300, 3000, 5000, 0, 1000, 1500, 1200, 1200, 1200, 0, 0};
        for (int c = 0; c < HitListModel::kColumns; ++c) {
            Lsv_SRList->setColumnHidden(c, widths[c] == 0);
            if (widths[c] > 0)
                Lsv_SRList->setColumnWidth(c, tw(widths[c]));
        }
        // The row's tick box is drawn in the first column, in front of its "*", with the margins
        // the list keeps around each.
        QStyle *style = Lsv_SRList->style();
        // For example, a focus-frame margin of 1 gives margin = 4, so column 0 becomes at least
        // the tick box's width plus 12 plus the width of '*'.
        const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Lsv_SRList) + 1);
        // qMax keeps the wider of this and the 300-unit width set just above.
        Lsv_SRList->setColumnWidth(0,
            qMax(Lsv_SRList->columnWidth(0),
                style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, Lsv_SRList) + 3 * margin
                    + Lsv_SRList->fontMetrics().horizontalAdvance(QLatin1Char('*'))));
        // Column 0 of each history list holds the hidden record number.
        for (QTreeWidget *l : {Lsv_MailRList, Lsv_DMRList, Lsv_FAXRList}) {
            l->clear();
            l->setHeaderLabels({u("knrNo"), u("送信日時"), u("件名")});
            l->setColumnHidden(0, true);
            l->setColumnWidth(1, tw(1800));
            l->setColumnWidth(2, tw(1550));
        }
        for (QLabel *l : {lbl_MailRCnt, lbl_DMRCnt, lbl_FAXRCnt})
            l->clear();
        // The actions stay hidden until a search fills the list.
        setActionsVisible(false);
    });
}

void F13_CUST_SR_INFO::Cmd_SR_Click()
{
    // The dialog is seeded with the conditions read back from the summary labels; the SQL and
    // summary are stored and m_Int_OK_Flg is set to 1 only after the dialog is accepted, so a
    // cancel or a failure leaves the list as it was.
    guarded(this, kWin, QStringLiteral("Cmd_SR_Click"), [this] {
        m_Int_OK_Flg = 0;
        customer::F01_CUST_SR dialog(SearchTarget::Workbench, this);
        dialog.m_SR = customer::readSummaryLabels(this, SearchTarget::Workbench);
        if (dialog.showModal() != QDialog::Accepted)
            return;
        m_STR_SR_SQL = dialog.resultSql();
        customer::writeSummaryLabels(this, SearchTarget::Workbench, dialog.resultSummary());
        m_Int_OK_Flg = 1;
    });
    if (m_Int_OK_Flg != 0)
        SR_List_View(m_STR_SR_SQL);
}

void F13_CUST_SR_INFO::SR_List_View(const BoundSql &sql)
{
    // With no stored query, for example before the first search, nothing happens.
    if (sql.isEmpty())
        return;
    const bool filled = guarded(this, kWin, QStringLiteral("SR_List_View"), [this, &sql] {
        RowSet rows;
        {
            WaitCursor wait;
            db().connect();
            rows = db().select(sql, m_model->rows()); // a repeated search shares the shown rows
        }
        // The model is cleared only after the select has returned, so when the select throws the
        // old rows stay.
        m_model->clear();
        clearHistories();
        for (QLabel *l : {lbl_MailRCnt, lbl_DMRCnt, lbl_FAXRCnt, lbl_SrCnt})
            l->clear();
        if (rows.isEmpty()) {
            Services::messages().information(this, globals().appTitle, u("検索結果は０件です"));
            lbl_SrCnt->setText(u("0件"));
            // With no hits there is no customer to reselect, and the rowCount check below returns
            // early.
            m_Str_CurCustNo = QStringLiteral("0");
            setActionsVisible(false);
            return;
        }
        {
            WaitCursor wait;
            m_model->fill(rows);
        }
        lbl_SrCnt->setText(QString::number(rows.count()) + u("件"));
        setActionsVisible(true);
    });
    if (!filled || m_model->rowCount() == 0)
        return;
    // The remembered number is padded to six digits to match the list text: "45" becomes "000045";
    // when no row matches, row 0 is picked.
    const QString wanted = QStringLiteral("%1").arg(numberOf(m_Str_CurCustNo), 6, 10, QLatin1Char('0'));
    int pick = 0;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->text(r, 2).trimmed() == wanted) {
            pick = r;
            break;
        }
    }
    selectRow(pick);
}

int F13_CUST_SR_INFO::currentRow() const
{
    const QModelIndex i = Lsv_SRList->currentIndex();
    // -1 when there is no current row.
    return i.isValid() ? i.row() : -1;
}

void F13_CUST_SR_INFO::selectRow(int row)
{
    // Column 5, the name column, is the first visible data column; setCurrentIndex emits no
    // clicked, so the history load is called directly.
    const QModelIndex i = m_model->index(row, 5);
    Lsv_SRList->setCurrentIndex(i);
    Lsv_SRList->scrollTo(i);
    Lsv_SRList_ItemClick();
}

void F13_CUST_SR_INFO::clearHistories()
{
    for (QTreeWidget *l : {Lsv_MailRList, Lsv_DMRList, Lsv_FAXRList})
        l->clear();
}

void F13_CUST_SR_INFO::Lsv_SRList_ItemClick()
{
    const int r = currentRow();
    if (r < 0)
        return;
    // m_Str_CurCustNo keeps the unpadded number, which SR_List_View pads again when it reselects.
    const qint64 custNo = numberOf(m_model->text(r, 2));
    m_Str_CurCustNo = QString::number(custNo);
    clearHistories();
    for (int kind = 0; kind < 3; ++kind)
        loadHistory(kind, custNo);
}

void F13_CUST_SR_INFO::loadHistory(int kind, qint64 custNo)
{
    QTreeWidget *list = kind == 0 ? Lsv_MailRList : kind == 1 ? Lsv_DMRList : Lsv_FAXRList;
    QLabel *count = kind == 0 ? lbl_MailRCnt : kind == 1 ? lbl_DMRCnt : lbl_FAXRCnt;
    // Each list loads on its own: a failing one does not stop the next.
    guarded(this, kWin, QString::fromLatin1(kHistoryProcs[kind]), [&] {
        const QList<HistoryRow> rows = kind == 0 ? SearchHistories::mail(custNo)
            : kind == 1                          ? SearchHistories::dm(custNo)
                                                 : SearchHistories::fax(custNo);
        list->clear();
        // The count is shown even when the list has no rows.
        count->setText(QString::number(rows.size()) + u("件"));
        QList<QTreeWidgetItem *> items;
        for (const HistoryRow &h : rows)
            items << new QTreeWidgetItem(QStringList {h.no, h.date, h.title});
        list->addTopLevelItems(items);
    });
}

// Ticking sets every row; unticking touches only the rows that are ticked.
void F13_CUST_SR_INFO::tickAll(bool ticked)
{
    WaitCursor wait;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (ticked || m_model->isTicked(r))
            m_model->setTicked(r, ticked);
}

// Every row is set by the rule, so ticked rows that do not fit it lose their tick.
void F13_CUST_SR_INFO::tickByRule(HandOff kind)
{
    WaitCursor wait;
    for (int r = 0; r < m_model->rowCount(); ++r)
        m_model->setTicked(r, HitSelection::fits(kind, m_model->texts(r)));
}

void F13_CUST_SR_INFO::launch(HandOff kind)
{
    // A refusal text from launchRefusal is shown and nothing is opened.
    if (const auto refusal = HitSelection::launchRefusal(kind, m_model->tickedRows())) {
        Services::messages().warning(this, globals().appTitle, *refusal);
        return;
    }
    const int remembered = currentRow();
    WindowOpener::instance().open(HitSelection::windowName(kind), {.modal = true, .parent = this});
    if (m_model->rowCount() == 0)
        return;
    // The remembered row is clamped into the present rows: -1 becomes 0, and row 12 of a list now
    // 10 long becomes 9.
    selectRow(std::clamp(remembered, 0, m_model->rowCount() - 1));
}

void F13_CUST_SR_INFO::cmd_det_Click()
{
    const int r = currentRow();
    if (r < 0)
        return;
    const QString no = m_model->text(r, 2).trimmed();
    // Stored so that the re-search after an update reselects this customer.
    m_Str_CurCustNo = no;
    globals().custUpdFlg = 0;
    const WindowResult result = WindowOpener::instance().open(QStringLiteral("F01_CUST_MAIN"),
        {.modal = true, .parent = this, .selCustNo = long(numberOf(no)), .custSubWinFlg = 1});
    // Only a flag of exactly 1 repeats the search.
    if (result.custUpdFlg == 1)
        SR_List_View(m_STR_SR_SQL);
}

void F13_CUST_SR_INFO::openHistory(int kind)
{
    const int r = currentRow();
    if (m_model->rowCount() == 0 || r < 0)
        return;
    // kind becomes rirekiKind, so each history's button opens the list of its own kind.
    WindowOpener::instance().open(QStringLiteral("F01_Rireki_List"),
        {.modal = true,
            .parent = this,
            .selCustNo = long(numberOf(m_model->text(r, 2))),
            .rirekiKind = kind});
}

QList<qint64> F13_CUST_SR_INFO::tickedNumbers() const
{
    QList<qint64> out;
    // Numbers in the order the rows are shown.
    for (const int r : m_model->tickedShownRows())
        out << numberOf(m_model->text(r, 2));
    return out;
}

// Ticked customers that a customer window of this program edits hold the staff code's own lock,
// which the lock question would offer to take over from under that edit: the delete is refused as
// that customer's own delete is, and the (first) editing window is brought forward.
bool F13_CUST_SR_INFO::refusedWhileEditedHere(const QList<qint64> &numbers)
{
    // The first editing window found is the one brought forward, but every edited customer is
    // counted for the message.
    QWidget *editor = nullptr;
    qsizetype edited = 0;
    for (const qint64 n : numbers) {
        if (QWidget *w = customer::CustRecordPane::editingWindow(n)) {
            editor = editor ? editor : w;
            ++edited;
        }
    }
    if (!editor)
        return false;
    // The text names either all ticked customers or how many of them are being edited.
    const QString which = edited == numbers.size()
        ? u("選択された顧客データ（%1件）は、").arg(edited)
        : u("選択された顧客データ%1件のうち%2件は、").arg(numbers.size()).arg(edited);
    Services::messages().information(this, globals().appTitle,
        which + u("このパソコンの別のウィンドウで編集中です。") + kCrLf
            + u("そのウィンドウで「更新する」か「取　消」を押してから削除してください。"));
    ForceForeground(editor);
    return true;
}

// The edit locks are read when the button is pressed (another PC may have started editing since
// the search) and asked about; the deletion then removes the customers only while their locks
// are as the user was asked about, so a lock taken while a question is open is asked about in turn.
void F13_CUST_SR_INFO::cmd_del_Click()
{
    const QList<qint64> numbers = tickedNumbers();
    if (numbers.isEmpty()) {
        Services::messages().warning(this, globals().appTitle,
            u("選択されていません。") + kCrLf + u("削除をしたい顧客データにチェックを付けてください。"));
        return;
    }
    if (refusedWhileEditedHere(numbers))
        return;
    const QString procedure = QStringLiteral("cmd_del");
    QHash<qint64, CustLock> locks;
    // If reading the locks fails, the delete ends before any question is asked.
    if (!guarded(this, kWin, procedure, [&] { locks = readHeldLocks(numbers); }))
        return;
    // Restored when a deletion fails or finds the locks changed.
    const QString before = m_Str_CurCustNo;
    const int r = currentRow();
    bool confirmed = false;
    QList<qint64> chosen;
    BulkDeleteResult result;
    // Each pass asks about the present locks and then deletes; when the deletion reports changed
    // locks, they are read again and the loop asks again, while the two confirmations are asked
    // only on the first pass.
    for (;;) {
        chosen = numbers;
        QHash<qint64, CustLock> asked;
        if (!locks.isEmpty()) {
            // When every ticked customer is locked there is no Cancel, and "No" ends the delete;
            // otherwise Yes forces the release, No drops the locked customers (5 ticked with 2
            // locked leaves 3), and Cancel ends it.
            const bool every = locks.size() == numbers.size();
            const QMessageBox::StandardButton answer = Services::messages().show(this, QMessageBox::Question,
                globals().appTitle, editedCustomersQuestion(numbers.size(), locks),
                every ? QMessageBox::Yes | QMessageBox::No
                      : QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                QMessageBox::Yes);
            if (answer == QMessageBox::Yes)
                asked = locks;
            else if (answer == QMessageBox::No && !every)
                chosen.removeIf([&locks](qint64 n) { return locks.contains(n); });
            else
                return;
        }
        if (!confirmed) {
            if (Services::messages().show(this, QMessageBox::Critical, globals().appTitle,
                    u("選択された顧客データが完全に削除されます。") + kCrLf + u("このまま継続しますか？"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                != QMessageBox::Yes)
                return;
            if (Services::messages().show(this, QMessageBox::Question, globals().appTitle,
                    u("選択された顧客データを完全に削除します。") + kCrLf + u("(※元には戻せません)") + kCrLf
                        + u("よろしいですか？"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                != QMessageBox::Yes)
                return;
            confirmed = true;
        }
        const bool deleted = guarded(this, kWin, procedure, [&] {
            // The highlighted row's customer is stored so the re-search after the deletion can
            // reselect it.
            if (r >= 0)
                m_Str_CurCustNo = m_model->text(r, 2).trimmed();
            WaitCursor wait;
            // Only the locks in asked are released by force; an empty asked releases none.
            result = deleteCustomers(chosen, asked);
            if (result.lockChanged)
                locks = readHeldLocks(numbers);
        });
        if (!deleted || result.lockChanged)
            m_Str_CurCustNo = before; // rows, ticks and highlight stay as they were
        if (!deleted)
            return;
        if (!result.lockChanged)
            break;
    }
    // Customers another PC deleted first are not reported as deleted here.
    QString done = u("顧客情報を削除しました。");
    // For example, 5 chosen and 3 removed adds a line saying 2 had already been deleted.
    if (result.removed == 0)
        done = u("選択された顧客情報は他のパソコンで既に削除されています。");
    else if (result.removed < chosen.size())
        done += kCrLf + u("（") + QString::number(chosen.size() - result.removed)
            + u("件は他のパソコンで既に削除されていました。）");
    Services::messages().information(this, globals().appTitle, done);
    // The stored query runs again, so deleted customers leave the list.
    SR_List_View(m_STR_SR_SQL);
}

void F13_CUST_SR_INFO::cmd_CSV_Click()
{
    // The folder is the saved CSVPATH, then the desktop, then the database's folder.
    QString folder = AppSettings::get(QString::fromLatin1(kSectionSetup), QStringLiteral("CSVPATH"));
    if (folder.isEmpty())
        folder = m_Str_DesktopPath;
    if (folder.isEmpty())
        folder = QFileInfo(globals().dbPath).absolutePath();
    // A slash is added only when missing: "C:/out" becomes "C:/out/" followed by the default file
    // name.
    const QString initial = folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/"))
        + HitListExport::defaultCsvName(Services::clock().now());
    const QString path
        = Services::files().saveFile(this, u("CSVファイル保存指定"), initial, u("CSVﾌｧｲﾙ(*.csv)"));
    if (path.isEmpty())
        return;
    const QString question = u("顧客情報CSVファイルを保存します。(") + lbl_SrCnt->text() + u(")") + kCrLf
        + u("※保存先ハードディスクに十分な空き容量があることを確認してください。") + kCrLf
        + u("保存してもよろしいですか？") + kCrLf + u("【保存先：") + path + u("】");
    if (Services::messages().show(this, QMessageBox::Question, u("顧客情報CSVファイル保存確認"), question,
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        != QMessageBox::Ok)
        return;
    const bool saved = guarded(this, kWin, QStringLiteral("cmd_CSV"), [&] {
        WaitCursor wait;
        db().connect();
        // Exports every row of the stored query as the database holds it now, not only the ticked
        // or shown rows.
        HitListExport::saveCsv(path, db().select(m_STR_SR_SQL), masterCache().freeItemLabel);
    });
    if (!saved)
        return;
    // The folder is remembered for the next export; a failure to do so is the one box.
    if (!saveSetting(this, QString::fromLatin1(kSectionSetup), QStringLiteral("CSVPATH"),
            QFileInfo(path).absolutePath() + QStringLiteral("/"), u("顧客情報CSVファイルは保存しました。"),
            u("保存先のフォルダは記憶されていません。次回は、このフォルダを選び直してください。\n")
                + settingsRepair().when + u("、次の保存から記憶します。")))
        return;
    Services::messages().information(
        this, u("顧客情報CSVファイル保存完了"), u("正常に顧客情報CSVファイルを保存しました。"));
}

void F13_CUST_SR_INFO::Cmd_Print_Click()
{
    // The ticked rows by their place: the work table reads their texts one at a time.
    const std::vector<int> ticked = m_model->tickedShownRows();
    if (ticked.empty()) {
        Services::messages().warning(this, globals().appTitle,
            u("お客様が選択されていません。") + kCrLf
                + u("一覧印刷をしたいお客様にチェックを付けてください。"));
        return;
    }
    // Set_CUSTPRTDB_CREATE: a failed creation ends the print with its own box.
    const bool created = guarded(this, kWin, QStringLiteral("Set_CUSTPRTDB_CREATE"), [] {
        globals().custPrtDB.clear();
        const QString name = HitListExport::freeCustListName(Services::clock().now());
        // The name is made global before creation so that the drop below and the report can find
        // the table.
        globals().custPrtDB = name;
        createWorkTable(name);
    });
    // Drops the table only while a name is set, then clears it; a second call finds the name
    // cleared when the first drop succeeded.
    const auto drop = [this] {
        guarded(this, kWin, QStringLiteral("Set_CUSTPRTDB_DROP"), [] {
            if (globals().custPrtDB.isEmpty())
                return;
            dropWorkTable(globals().custPrtDB);
            globals().custPrtDB.clear();
        });
    };
    if (!created) {
        // Clears the name so that nothing tries to drop a table that was never made.
        globals().custPrtDB.clear(); // no table was made
        return;
    }
    guarded(this, kWin, QStringLiteral("Cmd_Print_Click"), [&] {
        try {
            {
                WaitCursor wait;
                // The callback maps insert index r to shown row ticked[r] and returns the text of
                // column p.
                HitListExport::insertCustListRows(globals().custPrtDB, int(ticked.size()),
                    [this, &ticked](int r, int p) { return m_model->text(ticked[size_t(r)], p); });
            }
            P01_CustList report;
            report::ReportServices::presenter().present(this, report);
        } catch (...) {
            // The table is dropped before the exception goes on to guarded.
            drop();
            throw;
        }
    });
    // Also runs after a failure; by then the name is cleared if the drop in the catch succeeded.
    drop();
    db().releaseMemory(); // the work table's pages
    returnFreeMemory(); // what the report window held
}

} // namespace tolva::search
