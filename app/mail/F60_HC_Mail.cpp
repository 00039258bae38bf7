/*
 * Drives the bulk-mail window. The constructor builds fixed-pixel widgets, then loads the
 * settings, then the mail text chosen by the settings' text number, then the recipient rows, each
 * load feeding the next. Selecting a row fills the read-only preview by putting that row's values
 * into the title and body templates. The send button runs a chain of checks and confirmations,
 * locks the window and hands settings, templates and rows to MailSendRun, which reports back
 * through the MailSendRunView overrides. Close requests during a run are deferred or turned into
 * the cancel question, and are acted on once the run returns.
 */
#include "mail/F60_HC_Mail.h"

#include "common/AppGlobals.h"
#include "common/Clock.h"
#include "common/Counters.h"
#include "common/SelCustList.h"
#include "common/VbColor.h"
#include "common/WebLinks.h"
#include "mail/F61_HC_MailEDIT.h"
#include "mail/F61_HC_MailSET.h"
#include "mail/F63_LW_IN.h"
#include "mail/MailRecipients.h"
#include "mail/MailTexts.h"
#include "ui/DbBoxes.h"
#include "ui/ErrorBox.h"
#include "ui/FieldBehaviour.h"
#include "ui/Look.h"
#include "ui/PaintEvents.h"
#include "ui/Services.h"
#include "ui/ShellRoutines.h"
#include "ui/WindowChrome.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace tolva::mail {

namespace {

// Object name of the dialog and the window name passed to each guarded call.
const QString kWindow = QStringLiteral("F60_HC_Mail");

// One list column: its header text and its width in twips, which tw converts before use.
struct Column
{
    const char *header;
    int width; // twips
};
// Indexed by the Rc column constants; a width of 0 makes ALL_init hide the column, as it does for
// the last one.
const Column kColumns[RcColumnCount] = {
    {"", 500},
    {"送信結果", 3000},
    {"メールアドレス", 2500},
    {"顧客番号", 1500},
    {"種別", 600},
    {"名前・会社名", 3500},
    {"部署", 2000},
    {"担当者", 2000},
    {"都道府県", 1000},
    {"市区町村", 2000},
    {"性別", 600},
    {"誕生日", 1500},
    {"業種大", 3500},
    {"行き先案内URL", 0},
};

// Creates a named label at a fixed pixel rectangle; framed gives it a box border.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, QRect px, bool framed = false)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(px);
    if (framed)
        l->setFrameShape(QFrame::Box);
    return l;
}

// Buttons are not auto-default, so focusing one does not make it the dialog's default button that
// Enter presses.
QPushButton *makeButton(
    QWidget *parent, const char *name, const QString &text, QRect px, const QString &tip = {})
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(px);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

void colour(QLabel *l, quint32 text, quint32 back)
{
    setTextColor(l, vbColor(text));
    setBackground(l, vbColor(back));
}

// A row's error as a tool tip: the whole text, a Japanese sentence a line, then the detail in
// its closing brackets (libcurl's text and the server's reply) on lines of its own, broken
// after a blank where it is long. Nothing is added or left out but the line breaks.
QString resultToolTip(const QString &text)
{
    // Index of the opening bracket that matches the final closing one; it stays -1 when the text
    // does not end in a closing bracket or that bracket has no match, and the whole text is then
    // split as sentences.
    qsizetype detailAt = -1;
    if (text.endsWith(QStringLiteral("）"))) {
        int depth = 0;
        // Scans backwards, counting closing brackets as depth so nested pairs are skipped: for
        // "A。（x（y）z）" depth goes 1, 2, back to 1 at the inner opening and to 0 at the outer one,
        // which becomes detailAt (2).
        for (qsizetype i = text.size() - 1; i >= 0; --i) {
            if (text.at(i) == QStringLiteral("）").at(0))
                ++depth;
            else if (text.at(i) == QStringLiteral("（").at(0) && --depth == 0) {
                detailAt = i;
                break;
            }
        }
    }
    // A detailAt of 0 means the whole text is one bracketed detail; it is then split only at
    // sentence ends, like a head.
    const QString head = detailAt > 0 ? text.left(detailAt) : text;
    QStringList lines;
    QString line;
    // Each line ends just after a "。", which stays on it; a trailing piece without one becomes the
    // last line.
    for (const QChar c : head) {
        line += c;
        if (c == QStringLiteral("。").at(0)) {
            lines << line;
            line.clear();
        }
    }
    if (!line.isEmpty())
        lines << line;
    if (detailAt > 0) {
        // Detail lines break only at a space, and only once the line holds at least 70 characters,
        // so a long stretch without spaces stays on one line.
        constexpr int kWide = 70;
        line.clear();
        for (const QChar c : text.mid(detailAt)) {
            line += c;
            if (c == QLatin1Char(' ') && line.size() >= kWide) {
                lines << line;
                line.clear();
            }
        }
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

F60_HC_Mail::F60_HC_Mail(QWidget *parent) : QDialog(parent)
{
    setObjectName(kWindow);
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    m_chrome = new WindowChrome(this,
        {.screenName = QStringLiteral("メール一括送信"),
            .title = QStringLiteral("メール一括送信画面"),
            .helpPage = QStringLiteral("help/ma.html#ma0101"),
            .closeTip = QStringLiteral("メール一括送信画面を閉じます。"),
            // Wider than the layout's 13995 twips: the sending settings show a 30-character
            // sender name and 50-character addresses whole.
            .width = tw(16095),
            .height = tw(9600)});
    buildUi();
    centreOnScreen(this);

    // Form_Load
    m_info.noDataFlg = 0;
    m_MailCancelFlg = 0;
    m_str_LWID.clear();
    ALL_init();
    // Order matters: Get_Mail_Data reads the text numbered by m_info.mailRNo, and
    // Set_Mail_CustList previews the first or remembered row with the templates just loaded.
    Get_Mail_Set();
    Get_Mail_Data();
    Set_Mail_CustList();
}

void F60_HC_Mail::buildUi()
{
    // Geometry is in pixels from here on, relative to the panel that fills the space between the
    // chrome's content top and bottom.
    const int w = width();
    const int top = m_chrome->contentTop();
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Pic_Main"));
    panel->setGeometry(0, top, w, m_chrome->contentBottom() - top);
    setBackground(panel, vbColor(0xF0E5BA));

    auto *bar
        = makeLabel(panel, "Lbl_MailList", QStringLiteral("　メール送信先一覧"), QRect(8, 6, w - 16, 24));
    colour(bar, 0xFFFFFF, 0x404040);
    // The count label lies over the right end of the dark bar, just left of the up and down
    // buttons.
    lbl_MailCnt = makeLabel(panel, "lbl_MailCnt", QString(), QRect(w - 190, 6, 100, 24));
    lbl_MailCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(lbl_MailCnt, vbColor(0xFFFFFF));
    cmd_up = makeButton(panel, "cmd_up", QStringLiteral("▲"), QRect(w - 80, 7, 32, 22));
    cmd_down = makeButton(panel, "cmd_down", QStringLiteral("▼"), QRect(w - 44, 7, 32, 22));

    Lsv_MailList = new QTreeWidget(panel);
    Lsv_MailList->setObjectName(QStringLiteral("Lsv_MailList"));
    Lsv_MailList->setGeometry(8, 32, w - 16, 190);
    Lsv_MailList->setRootIsDecorated(false);
    Lsv_MailList->setAllColumnsShowFocus(true);
    Lsv_MailList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Header clicks are off; the handlers map tree rows to m_rows by index, which holds only while
    // the tree keeps m_rows' order.
    Lsv_MailList->header()->setSectionsClickable(false);

    const int y0 = 230;
    makeLabel(panel, "lbl_MailTitle", QStringLiteral("件名"), QRect(8, y0, 40, 22));
    Txt_MailTitle = new QLineEdit(panel);
    Txt_MailTitle->setObjectName(QStringLiteral("Txt_MailTitle"));
    Txt_MailTitle->setGeometry(50, y0, 500, 22);
    // Title and body are previews only: they are read-only, and lockForRun also disables them
    // during a run.
    Txt_MailTitle->setReadOnly(true);
    showTextFromStart(Txt_MailTitle);
    Txt_MailTitle->setToolTip(QStringLiteral("実際のメール送信内容（件名）です。"));
    Txt_Mail = new QPlainTextEdit(panel);
    Txt_Mail->setObjectName(QStringLiteral("Txt_Mail"));
    Txt_Mail->setGeometry(8, y0 + 26, 542, 150);
    Txt_Mail->setReadOnly(true);
    Txt_Mail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Txt_Mail->setToolTip(QStringLiteral("実際のメール送信内容（本文）です。"));
    lbl_no_title = makeLabel(panel, "lbl_no_title", QString(), QRect(8, y0 + 180, 120, 22));
    lbl_Mail_Honbun_No = makeLabel(panel, "lbl_Mail_Honbun_No", QString(), QRect(130, y0 + 180, 80, 22));
    Lbl_Mail_Edit_Info = makeLabel(panel, "Lbl_Mail_Edit_Info",
        QStringLiteral("メール送信情報を設定してください"), QRect(8, y0 + 206, 360, 26), true);
    Lbl_Mail_Edit_Info->setAlignment(Qt::AlignCenter);
    Cmd_Mail_Edit = makeButton(panel, "Cmd_Mail_Edit", QStringLiteral("メール送信文編集"),
        QRect(376, y0 + 206, 174, 26), QStringLiteral("メール送信文編集画面を表示します。"));

    const int x1 = 560;
    const int w1 = w - x1 - 8;
    Lbl_Mail_Set_Info = makeLabel(panel, "Lbl_Mail_Set_Info",
        QStringLiteral("メール送信情報を設定してください"), QRect(x1, y0, w1, 22));
    Lbl_Mail_Set_Info->setAlignment(Qt::AlignCenter);
    // Six caption and value rows: each caption's object name plus "_View" names its framed value
    // label, and rows step 24 px from y0 + 26, so the port row (i = 5) sits at 376.
    const char *caps[6][2]
        = {{"Lbl_Mail_SV", "送信サーバー(SMTP)："}, {"Lbl_Mail_Addr", "送信元メールアドレス："},
            {"Lbl_Mail_Name", "送信元の名前："}, {"Lbl_Mail_Ninsho", "メール送信認証："},
            {"Lbl_Mail_Ninsho_Type", "認証方式："}, {"Lbl_Mail_Port", "ポート番号(SMTP)："}};
    // Pointers to the members, so the loop stores each new value label where Get_Mail_Set and
    // ALL_init reach it.
    QLabel **views[6] = {&Lbl_Mail_SV_View, &Lbl_Mail_Addr_View, &Lbl_Mail_Name_View, &Lbl_Mail_Ninsho_View,
        &Lbl_Mail_Ninsho_Type_View, &Lbl_Mail_Port_View};
    for (int i = 0; i < 6; ++i) {
        const int y = y0 + 26 + i * 24;
        makeLabel(panel, caps[i][0], QString::fromUtf8(caps[i][1]), QRect(x1, y, 140, 22));
        *views[i] = makeLabel(panel, (std::string(caps[i][0]) + "_View").c_str(), QString(),
            QRect(x1 + 144, y, w1 - 144, 22), true);
    }
    lbl_mailinfo = makeLabel(panel, "lbl_mailinfo", QString(), QRect(x1, y0 + 176, w1, 22));
    setTextColor(lbl_mailinfo, vbColor(0xC0)); // a red that stands out 3:1 on the pane
    Cmd_Mail_Set = makeButton(panel, "Cmd_Mail_Set", QStringLiteral("メール送信設定"),
        QRect(x1, y0 + 206, w1, 26), QStringLiteral("メール送信設定画面を表示します。"));

    const int y2 = y0 + 244;
    Chk_LW = new QCheckBox(QStringLiteral("ｸﾘｯｸ追跡を使用する"), panel);
    Chk_LW->setObjectName(QStringLiteral("Chk_LW"));
    Chk_LW->setGeometry(8, y2, 160, 22);
    cmd_lw_help = makeButton(panel, "cmd_lw_help", QStringLiteral("ｸﾘｯｸ追跡とは？"),
        QRect(172, y2 - 2, 120, 26), QStringLiteral("クリック追跡とは？"));
    PB1 = new QProgressBar(panel);
    PB1->setObjectName(QStringLiteral("PB1"));
    PB1->setGeometry(300, y2, 380, 20);
    txt_mail_info = new QLineEdit(panel);
    txt_mail_info->setObjectName(QStringLiteral("txt_mail_info"));
    txt_mail_info->setGeometry(300, y2 + 24, 380, 24);
    txt_mail_info->setReadOnly(true);
    showTextFromStart(txt_mail_info);
    setTextColor(txt_mail_info, vbColor(0xFF0000));
    setBackground(txt_mail_info, vbColor(0xE0FEFE));
    // The send and cancel buttons share one rectangle; ALL_init and lockForRun show one of them
    // and hide the other.
    cmd_MAIL_Send = makeButton(panel, "cmd_MAIL_Send", QStringLiteral("メール一括送信実行"),
        QRect(690, y2 - 2, w - 698, 50), QStringLiteral("メール一括送信を実行します。"));
    cmd_MAIL_cancel = makeButton(
        panel, "cmd_MAIL_cancel", QStringLiteral("メール送信中断"), QRect(690, y2 - 2, w - 698, 50));

    // The lambdas drop the signal arguments; the handlers read the current item themselves.
    connect(Lsv_MailList, &QTreeWidget::itemClicked, this, [this] { Lsv_MailList_ItemClick(); });
    connect(cmd_up, &QPushButton::clicked, this, [this] { cmd_up_Click(); });
    connect(cmd_down, &QPushButton::clicked, this, [this] { cmd_down_Click(); });
    connect(Cmd_Mail_Edit, &QPushButton::clicked, this, [this] { Cmd_Mail_Edit_Click(); });
    connect(Cmd_Mail_Set, &QPushButton::clicked, this, [this] { Cmd_Mail_Set_Click(); });
    connect(cmd_lw_help, &QPushButton::clicked, this,
        [this] { OpenWebPage(helpBaseUrl() + QStringLiteral("click.html"), this); });
    connect(cmd_MAIL_Send, &QPushButton::clicked, this, [this] { cmd_MAIL_Send_Click(); });
    connect(cmd_MAIL_cancel, &QPushButton::clicked, this, [this] { cmd_MAIL_cancel_Click(); });
}

void F60_HC_Mail::ALL_init()
{
    guarded(this, kWindow, QStringLiteral("ALL_init"), [this] {
        lbl_MailCnt->clear();
        Lsv_MailList->clear();
        QStringList headers;
        // Headers and widths both come from kColumns; zero-width columns are hidden rather than
        // removed, so the Rc indices stay valid.
        for (const Column &c : kColumns)
            headers << QString::fromUtf8(c.header);
        Lsv_MailList->setColumnCount(RcColumnCount);
        Lsv_MailList->setHeaderLabels(headers);
        for (int i = 0; i < RcColumnCount; ++i) {
            Lsv_MailList->setColumnWidth(i, tw(kColumns[i].width));
            Lsv_MailList->setColumnHidden(i, kColumns[i].width == 0);
        }
        Txt_MailTitle->clear();
        Txt_Mail->clear();
        for (QLabel *l : {Lbl_Mail_SV_View, Lbl_Mail_Addr_View, Lbl_Mail_Name_View, Lbl_Mail_Ninsho_View,
                 Lbl_Mail_Ninsho_Type_View, Lbl_Mail_Port_View, lbl_no_title, lbl_Mail_Honbun_No,
                 lbl_mailinfo})
            l->clear();
        txt_mail_info->clear();
        // The status line and progress bar appear only once a run starts; the send button starts
        // shown and the cancel button hidden.
        txt_mail_info->hide();
        PB1->hide();
        cmd_MAIL_Send->show();
        cmd_MAIL_cancel->hide();
    });
}

void F60_HC_Mail::Get_Mail_Set()
{
    // Start values that stay when the read fails.
    m_info.mailSV.clear();
    m_info.mailName.clear();
    m_info.mailAddr.clear();
    m_info.mailPort.clear();
    m_info.mailRNo = 0;
    m_info.mailCnt = QStringLiteral("100");
    m_info.mailSec = QStringLiteral("10");
    TplMailTitle.clear();
    TplMailHonbun.clear();
    guarded(this, kWindow, QStringLiteral("Get_Mail_Set"), [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        MailSetInfo loaded;
        // The wait cursor is restored before the exception passes on, so a failed load does not
        // leave it set.
        try {
            loaded = MailSetStore::load();
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        // The loaded record replaces all of m_info, the defaults above included; the defaults
        // remain only when load throws.
        m_info = loaded;
        // Without stored settings, the banner turns to the warning colours, the send button is
        // disabled and the value labels are left as they are.
        if (loaded.noDataFlg == 1) {
            Lbl_Mail_Set_Info->setText(QStringLiteral("メール送信情報を設定してください"));
            colour(Lbl_Mail_Set_Info, 0xFFFFFF, 0xFF);
            cmd_MAIL_Send->setEnabled(false);
            return;
        }
        const MailSetSummary s = MailSetSummary::of(loaded);
        // The settings window takes longer values than these boxes show in their face.
        showWhole(Lbl_Mail_SV_View, s.server);
        showWhole(Lbl_Mail_Name_View, s.name);
        showWhole(Lbl_Mail_Addr_View, s.address);
        showWhole(Lbl_Mail_Port_View, s.port);
        showWhole(Lbl_Mail_Ninsho_View, s.ninsho);
        showWhole(Lbl_Mail_Ninsho_Type_View, s.ninshoType);
        lbl_mailinfo->setText(s.interval);
        lbl_no_title->setText(s.noTitle);
        lbl_Mail_Honbun_No->setText(s.honbunNo);
        Lbl_Mail_Set_Info->setText(QStringLiteral("メール送信情報"));
        colour(Lbl_Mail_Set_Info, 0xE0E0E0, 0x404040);
        cmd_MAIL_Send->setEnabled(true);
    });
}

void F60_HC_Mail::Get_Mail_Data()
{
    // Templates are emptied before the guarded load, so a load that throws leaves no stale text
    // and the preview stays blank.
    TplMailTitle.clear();
    TplMailHonbun.clear();
    guarded(this, kWindow, QStringLiteral("Get_Mail_Data"), [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::optional<MailText> text;
        try {
            // The text is chosen by the number from the settings, so Get_Mail_Set must have run
            // first.
            text = MailTexts::load(m_info.mailRNo);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        // Sets the edit banner and makes the send button's enabled state follow ok.
        const auto state = [this](const QString &caption, bool ok) {
            Lbl_Mail_Edit_Info->setText(caption);
            if (ok)
                colour(Lbl_Mail_Edit_Info, 0xFF0000, 0xC0FFFF);
            else
                colour(Lbl_Mail_Edit_Info, 0xFFFFFF, 0xFF);
            cmd_MAIL_Send->setEnabled(ok);
        };
        if (!text) {
            state(QStringLiteral("メール送信文、件名を設定してください"), false);
            return;
        }
        TplMailTitle = text->title;
        TplMailHonbun = text->body;
        // A missing title is reported before a missing body, so an empty title and body asks for
        // the title; only both present enables sending.
        if (TplMailTitle.isEmpty())
            state(QStringLiteral("件名を設定してください"), false);
        else if (!TplMailHonbun.isEmpty())
            state(QStringLiteral("送信文と件名を変更される場合はこちら→"), true);
        else
            state(QStringLiteral("メール送信文を設定してください"), false);
    });
}

void F60_HC_Mail::Set_Mail_CustList()
{
    Lsv_MailList->clear();
    // Rows are rebuilt from the shared customer selection each time, and tree items are created
    // from m_rows in the same order.
    m_rows = recipientRows(SelCustList::instance().rows());
    int select = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *item = new QTreeWidgetItem(Lsv_MailList, m_rows.at(i));
        Q_UNUSED(item);
        // Keeps the previously viewed customer selected across reloads; if several rows match, the
        // last one wins, and with no match row 0 is used.
        if (!SelMailCustNo.isEmpty() && m_rows.at(i).at(RcCustNo) == SelMailCustNo)
            select = i;
    }
    lbl_MailCnt->setText(QString::number(m_rows.size()) + QStringLiteral("件"));
    // With no rows, nothing is selected and the preview is not refreshed.
    if (m_rows.isEmpty())
        return;
    QTreeWidgetItem *item = Lsv_MailList->topLevelItem(select);
    Lsv_MailList->setCurrentItem(item);
    Lsv_MailList->scrollToItem(item);
    // setCurrentItem does not emit itemClicked, so the preview is filled by calling the handler
    // directly.
    Lsv_MailList_ItemClick();
}

void F60_HC_Mail::Lsv_MailList_ItemClick()
{
    QTreeWidgetItem *item = Lsv_MailList->currentItem();
    // No current item gives -1, and the preview is cleared.
    const int row = item ? Lsv_MailList->indexOfTopLevelItem(item) : -1;
    if (Lsv_MailList->topLevelItemCount() == 0 || row < 0) {
        Txt_MailTitle->clear();
        Txt_Mail->clear();
        return;
    }
    // Remembered so that Set_Mail_CustList can reselect this customer after a dialog reloads the
    // list.
    SelMailCustNo = m_rows.at(row).at(RcCustNo).trimmed();
    if (!TplMailTitle.isEmpty() && !TplMailHonbun.isEmpty()) {
        // With either template missing nothing is shown, and the send check on an empty body then
        // stops the run.
        Txt_MailTitle->setText(Replace_Mail_Marker(TplMailTitle, m_rows.at(row)));
        Txt_Mail->setPlainText(Replace_Mail_Marker(TplMailHonbun, m_rows.at(row)));
    } else {
        Txt_MailTitle->clear();
        Txt_Mail->clear();
    }
}

void F60_HC_Mail::cmd_up_Click()
{
    const int n = Lsv_MailList->topLevelItemCount();
    // indexOfTopLevelItem gives -1 when there is no current item, and the guard then does nothing;
    // at row 0 there is nothing above.
    const int row = Lsv_MailList->indexOfTopLevelItem(Lsv_MailList->currentItem());
    if (n == 0 || row <= 0)
        return;
    Lsv_MailList->setCurrentItem(Lsv_MailList->topLevelItem(row - 1));
    Lsv_MailList->scrollToItem(Lsv_MailList->currentItem());
    Lsv_MailList_ItemClick();
}

void F60_HC_Mail::cmd_down_Click()
{
    const int n = Lsv_MailList->topLevelItemCount();
    const int row = Lsv_MailList->indexOfTopLevelItem(Lsv_MailList->currentItem());
    // Stops at the last row: with 5 rows, row 4 is n - 1 and stays put.
    if (n == 0 || row < 0 || row >= n - 1)
        return;
    Lsv_MailList->setCurrentItem(Lsv_MailList->topLevelItem(row + 1));
    Lsv_MailList->scrollToItem(Lsv_MailList->currentItem());
    Lsv_MailList_ItemClick();
}

void F60_HC_Mail::reloadAfterDialog()
{
    // Either dialog may have changed the settings or the text, so all three loads run again in the
    // constructor's order.
    Get_Mail_Set();
    Get_Mail_Data();
    Set_Mail_CustList();
}

void F60_HC_Mail::Cmd_Mail_Set_Click()
{
    // The dialog starts from the settings on screen; anything but Accepted leaves the window as it
    // is.
    F61_HC_MailSET dialog(this);
    dialog.fill(m_info);
    if (dialog.exec() == QDialog::Accepted)
        reloadAfterDialog();
}

void F60_HC_Mail::Cmd_Mail_Edit_Click()
{
    // The edit dialog gets the text number as shown in lbl_Mail_Honbun_No.
    F61_HC_MailEDIT dialog(lbl_Mail_Honbun_No->text(), this);
    if (dialog.exec() == QDialog::Accepted)
        reloadAfterDialog();
}

void F60_HC_Mail::lockForRun(bool locked)
{
    // reject, closeEvent and cmd_MAIL_Send_Click read m_running to tell whether a run is in
    // progress.
    m_running = locked;
    cmd_MAIL_Send->setVisible(!locked);
    cmd_MAIL_cancel->setVisible(locked);
    for (QWidget *c : std::initializer_list<QWidget *> {
             m_chrome->Cmd_Close, cmd_up, cmd_down, Cmd_Mail_Edit, Cmd_Mail_Set, Txt_MailTitle, Txt_Mail})
        c->setEnabled(!locked);
    QPalette p = Lsv_MailList->palette();
    // During a run the list's base is painted white; unlocking takes the application's base colour
    // back.
    p.setColor(QPalette::Base, locked ? QColor(Qt::white) : QApplication::palette().color(QPalette::Base));
    Lsv_MailList->setPalette(p);
}

void F60_HC_Mail::cmd_MAIL_Send_Click()
{
    // A second click during a run, or an empty list, does nothing.
    if (m_running || m_rows.isEmpty())
        return;
    MessageService &box = Services::messages();
    const QString title = globals().appTitle;
    // Checks the current row's preview, not the template: an empty preview means a template is
    // missing or the body came out blank for that row.
    if (Txt_Mail->toPlainText().trimmed().isEmpty()) {
        box.warning(this, title,
            QStringLiteral("メール本文が指定されていません。\r\n"
                           "「メール送信文編集」画面でメール本文を指定してください。"));
        return;
    }
    // A stored password that could not be read is asked for again before any mail goes out.
    if (m_info.neededPasswordUnreadable()) {
        box.warning(this, title,
            QStringLiteral("保存されているメール送信のパスワードを読み出せませんでした。\r\n"
                           "「メール送信設定」画面でパスワードを入力し直してください。"));
        return;
    }
    // Without click tracking the user confirms once; with it, the ID prompt comes instead, and
    // cancelling either one stops before anything is locked.
    if (!Chk_LW->isChecked()
        && box.show(this, QMessageBox::Question, title,
               QStringLiteral("クリック追跡を使用せずにメールを送信します。\r\nよろしいですか？"),
               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
            != QMessageBox::Ok)
        return;
    // Cleared first, so a run without click tracking never carries the previous run's ID.
    m_str_LWID.clear();
    if (Chk_LW->isChecked()) {
        F63_LW_IN prompt(this);
        if (prompt.exec() != QDialog::Accepted)
            return;
        m_str_LWID = prompt.m_str_LWID;
    }
    if (box.show(this, QMessageBox::Question, title,
            QStringLiteral("メール一括送信を実行します。\r\nよろしいですか？"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        != QMessageBox::Ok)
        return;

    lockForRun(true);
    // A cancel answered during an earlier run must not stop this one.
    m_MailCancelFlg = 0;
    // Every row starts blank, so a row this run never reaches shows no result of an earlier run.
    for (int i = 0; i < Lsv_MailList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = Lsv_MailList->topLevelItem(i);
        item->setText(RcResult, QString());
        for (int c = 0; c < RcColumnCount; ++c) {
            item->setData(c, Qt::ForegroundRole, QVariant());
            item->setToolTip(c, QString());
        }
    }
    txt_mail_info->setText(QStringLiteral("準備中です。。。"));
    txt_mail_info->show();
    // One progress step per recipient row.
    PB1->setRange(0, int(m_rows.size()));
    PB1->setValue(0);
    PB1->show();
    // The run keeps the event loop until its first pause: the window is painted now, and the
    // place of the closed prompt and question again once the window manager has taken their
    // frames away (keepPainted, during the run).
    repaint();
    keepPainted();

    guarded(this, kWindow, QStringLiteral("cmd_MAIL_Send_Click"), [&] {
        qint32 runNo = 0;
        // A run number is drawn before any mail goes out; if the counter cannot give one, the run
        // ends with nothing sent and the window is unlocked below.
        if (!GetNewMailKnrNo(runNo)) {
            showCounterFailure(this, CounterKind::MailKnrNo);
            return;
        }
        MailRunInput in;
        in.runNo = runNo;
        in.settings = m_info;
        in.tplTitle = TplMailTitle;
        in.tplHonbun = TplMailHonbun;
        in.rows = m_rows;
        in.clickTrackId = m_str_LWID;
        in.loginChagCD = globals().loginChagCD;
        // The run reports through this window's MailSendRunView overrides, which repaint and pump
        // events while it works.
        const MailRunResult r = MailSendRun(in, m_transport).run(*this);
        QApplication::restoreOverrideCursor();

        const QString counts
            = QStringLiteral("送信済件数：%1件\r\nエラー件数：%2件").arg(r.sent).arg(r.errors);
        // The status line says how the run ended and what it sent, not only that it ended.
        const QString tally = QStringLiteral("%1件送信、%2件失敗").arg(r.sent).arg(r.errors);
        // Outcomes are checked in a fixed order (history failure, password refusal, cancel, normal
        // end), and only the first that applies is reported.
        if (!r.historyError.isEmpty()) {
            // Stopped, not completed: the counts say what went out and what did not.
            showInfo(QStringLiteral("送信中止：") + tally + QStringLiteral("、%1件未送信").arg(r.notReached));
            const QString stopped
                = QStringLiteral("送信履歴を記録できなかったため、メールの送信を中止しました。\r\n");
            const QString tail = counts + QStringLiteral("\r\n未送信件数：%1件").arg(r.notReached);
            // A busy database gives a warning with the lock-wait text; any other history error is
            // critical and quotes the error in brackets.
            if (r.historyBusy)
                box.warning(this, title, stopped + lockWaitTimeoutText() + QStringLiteral("\r\n\r\n") + tail);
            else
                box.critical(this, title,
                    stopped
                        + QStringLiteral("（他のパソコンがデータベースを使用中の可能性があります。）\r\n\r\n")
                        + tail + QStringLiteral("\r\n\r\n【") + r.historyError + QStringLiteral("】"));
            return;
        }
        if (!r.passwordRefusal.isEmpty()) {
            showInfo(QStringLiteral("送信中止：") + tally);
            box.warning(this, title,
                QStringLiteral("メールの送信を中止しました。\r\n\r\n") + r.passwordRefusal
                    + QStringLiteral("\r\n\r\n") + counts);
            return;
        }
        if (r.cancelled) {
            showInfo(QStringLiteral("送信中断：") + tally);
            // The status line stays up for a second before the box covers it.
            Clock::instance().sleepMs(1000);
            box.information(this, title, QStringLiteral("メールの送信を中断しました。\r\n\r\n") + counts);
            return;
        }
        // Example: sent 8 with errors 2 gives the partial heading and a warning; sent 0 with
        // errors 5 gives the failure heading and the advice to recheck the settings; only errors 0
        // counts as complete.
        showInfo((r.errors == 0       ? QStringLiteral("送信完了：")
                         : r.sent > 0 ? QStringLiteral("一部送信できませんでした：")
                                      : QStringLiteral("送信できませんでした："))
            + tally);
        Clock::instance().sleepMs(1000);
        if (r.errors == 0)
            box.information(this, title, QStringLiteral("メールの送信が完了しました。\r\n\r\n") + counts);
        else if (r.sent > 0)
            box.warning(this, title, QStringLiteral("一部メール送信ができませんでした。\r\n\r\n") + counts);
        else
            box.warning(this, title,
                QStringLiteral(
                    "メールが送信できませんでした。\r\n\r\nメール送信設定を再度ご確認ください。\r\n"
                    "※Gmail、SoftBank経由では送信できません。\r\n\r\n")
                    + counts);
    });
    // Every way out of a run unlocks the window.
    lockForRun(false);
    // A close asked for during the run happens now: m_closeAfterRun after a yes to the cancel
    // question, m_closeDeferred for a close that came while only paint events were handled.
    if (m_closeAfterRun || std::exchange(m_closeDeferred, false))
        close();
}

void F60_HC_Mail::cmd_MAIL_cancel_Click()
{
    const bool yes = Services::messages().askYesNo(
        this, QStringLiteral("メール送信処理中断"), QStringLiteral("メール送信を中断しますか？"));
    // The answer replaces the flag, so No after an earlier Yes clears it; the run reads the flag
    // through cancelRequested.
    m_MailCancelFlg = yes ? 1 : 0;
}

void F60_HC_Mail::showInfo(const QString &text)
{
    txt_mail_info->setText(text);
    // repaint paints at once rather than waiting for the event loop, which the run holds between
    // its pauses.
    txt_mail_info->repaint();
}

void F60_HC_Mail::showProgress(int value)
{
    PB1->setValue(value);
    // Repaints the list as well, so the row results set by showRowResult appear along with the
    // progress.
    Lsv_MailList->viewport()->repaint();
}

void F60_HC_Mail::showRowResult(int row, const QString &text, bool sent)
{
    QTreeWidgetItem *item = Lsv_MailList->topLevelItem(row);
    // A row index outside the list is ignored.
    if (!item)
        return;
    item->setText(RcResult, text);
    // The column cuts a long error: the row's tool tip holds it whole.
    const QString tip = sent ? QString() : resultToolTip(text);
    // Every column carries the same tip, so hovering anywhere on the row shows it.
    for (int c = 0; c < RcColumnCount; ++c)
        item->setToolTip(c, tip);
    // Column 0 keeps its colour; the other columns take one colour for sent rows and another for
    // failed ones.
    for (int c = 1; c < RcColumnCount; ++c)
        item->setForeground(c, vbColor(sent ? 0xFF0000 : 0xFF));
}

void F60_HC_Mail::processEvents()
{
    // A close that came during keepPainted is raised again now that m_paintOnly is false, so
    // closeEvent turns it into the cancel question.
    if (std::exchange(m_closeDeferred, false))
        close();
    // All events, input included, are handled here, so the cancel button and the close box respond
    // only at these calls.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void F60_HC_Mail::keepPainted()
{
    // Exposures reach the window only through the event loop; input, timers and sockets wait
    // for the pauses, and a close (the window manager's close box) is asked about there.
    m_paintOnly = true;
    pumpPaintEvents();
    m_paintOnly = false;
}

void F60_HC_Mail::reject()
{
    // Esc during a run is a close request like the title-bar close box.
    if (m_running) {
        // close goes through closeEvent, which defers the close or asks about cancelling instead
        // of ending the dialog mid-run.
        close();
        return;
    }
    QDialog::reject();
}

void F60_HC_Mail::closeEvent(QCloseEvent *event)
{
    // Inside keepPainted the close is only recorded; processEvents or the end of
    // cmd_MAIL_Send_Click acts on it.
    if (m_running && m_paintOnly) {
        event->ignore();
        m_closeDeferred = true;
        return;
    }
    if (m_running) {
        // Closing during a run asks the cancel question and closes once the run has stopped.
        event->ignore();
        cmd_MAIL_cancel_Click();
        // Yes lets the run stop at its next check, and cmd_MAIL_Send_Click closes the window
        // afterwards; No leaves the run going.
        m_closeAfterRun = m_MailCancelFlg == 1;
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace tolva::mail
