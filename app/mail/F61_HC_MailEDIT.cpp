/*
 * Runs the mail text dialog. buildUi lays out the list, the subject and body boxes and eight
 * marker rows. buildModes tells a FormModeController what each of browse, add and edit enables,
 * shows, relabels or colours. Mode_init returns to browse: it blanks the fields, refills the
 * marker boxes and reloads the list through Get_MailEditList, which selects the row for
 * m_selMailNo and fills the boxes through rowClick. Save and copy set m_selMailNo to the text they
 * wrote, and delete sets it to 1, before calling Mode_init, so the reload selects that row. OK
 * stores the chosen number through MailTexts::choose and accepts the dialog.
 */
#include "mail/F61_HC_MailEDIT.h"

#include "common/AppGlobals.h"
#include "common/Clock.h"
#include "common/VbColor.h"
#include "common/WebLinks.h"
#include "common/WindowCaption.h"
#include "mail/MailRecipients.h"
#include "mail/MailTexts.h"
#include "ui/ErrorBox.h"
#include "ui/FieldBehaviour.h"
#include "ui/FieldTable.h"
#include "ui/FormModeController.h"
#include "ui/Look.h"
#include "ui/ScreenRoutines.h"
#include "ui/Services.h"
#include "ui/ShellRoutines.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTreeWidget>

namespace tolva::mail {

namespace {

// The dialog's object name, also passed to guarded as the window name for each action.
const QString kWindow = QStringLiteral("F61_HC_MailEDIT");
// Shared by the subject row's maxLength and by the fit check in Ins_MailCol, so the two limits
// cannot drift apart.
constexpr int kSubjectMax = 100;
constexpr quint32 kLocked = 0xE0FEFE;

// Captions for the eight insert rows, indexed n - 1 for row n; kInsTips follows the same order,
// and mailMarkers() supplies the marker for each row.
const char *const kInsLabels[8] = {
    "名前・会社名", "部署名", "担当者名", "都道府県", "市区町村", "顧客番号", "業種大分類", "行き先案内ﾘﾝｸ"};
const char *const kInsTips[8] = {"名前・会社名の代替文字を挿入します。", "部署名の代替文字を挿入します。",
    "担当者名の代替文字を挿入します。", "都道府県の代替文字を挿入します。",
    "市区町村の代替文字を挿入します。", "顧客番号の代替文字を挿入します。", "業種の代替文字を挿入します。",
    "行き先案内リンクの代替文字を挿入します。"};

// Places a button in pixels; autoDefault is off so that Enter in a box does not press whichever
// button last had the focus.
QPushButton *button(
    QWidget *parent, const QString &name, const QString &text, QRect px, const QString &tip = {})
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(px);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

// Looks a widget up by object name; every name passed in this file is one that buildUi creates, so
// callers use the result directly.
QWidget *child(QWidget *w, const char *name)
{
    return w->findChild<QWidget *>(QLatin1String(name));
}

} // namespace

F61_HC_MailEDIT::F61_HC_MailEDIT(const QString &currentNumber, QWidget *parent) : QDialog(parent)
{
    setObjectName(kWindow);
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(windowCaption(QStringLiteral("メール送信文編集")));
    setFont(uiFont());
    setBackground(this, vbColor(0xE4DCCB));
    setFixedSize(tw(9915), tw(10035));
    // buildModes names widgets made here and hands the controller m_fields, so it must come
    // second; Mode_init uses both and must come after.
    buildUi();
    buildModes();
    m_insTarget = 0;
    lbl_MailCnt->clear();
    // Empty or non-numeric input gives 0, which Get_MailEditList treats as text number 1.
    m_selMailNo = currentNumber.trimmed().toLong();
    Mode_init();
    centreOnScreen(this);
}

void F61_HC_MailEDIT::buildUi()
{
    const int w = width();
    auto *panel = new QWidget(this);
    // Created first so that later children stack above it; the 4-pixel rim around it keeps the
    // dialog's own colour.
    panel->setGeometry(4, 4, w - 8, height() - 8);
    setBackground(panel, vbColor(0xF0E5BA));

    auto *bar = new QLabel(QStringLiteral("　登録メール本文一覧"), this);
    bar->setObjectName(QStringLiteral("Lbl_SRList"));
    bar->setGeometry(10, 10, 470, 22);
    setBackground(bar, vbColor(0x404040));
    setTextColor(bar, Qt::white);
    // Sits on the dark header bar (its 330–400 span lies inside the bar's 10–480), so its text is
    // white as well.
    lbl_MailCnt = new QLabel(this);
    lbl_MailCnt->setObjectName(QStringLiteral("lbl_MailCnt"));
    lbl_MailCnt->setGeometry(330, 10, 70, 22);
    lbl_MailCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(lbl_MailCnt, Qt::white);
    button(this, "cmd_up", QStringLiteral("▲"), QRect(408, 11, 32, 20));
    button(this, "cmd_down", QStringLiteral("▼"), QRect(444, 11, 32, 20));

    Lsv_MailList = new QTreeWidget(this);
    Lsv_MailList->setObjectName(QStringLiteral("Lsv_MailList"));
    Lsv_MailList->setGeometry(10, 34, 470, 160);
    Lsv_MailList->setRootIsDecorated(false);
    Lsv_MailList->setAllColumnsShowFocus(true);
    Lsv_MailList->setColumnCount(4);
    Lsv_MailList->setHeaderLabels(
        {QStringLiteral("No."), QStringLiteral("件名"), QStringLiteral("更新日"), QStringLiteral("本文")});
    // The columns fit inside the list beside its scroll bar: the date whole, without scrolling.
    Lsv_MailList->setColumnWidth(0, tw(800));
    Lsv_MailList->setColumnWidth(1, tw(3800));
    Lsv_MailList->setColumnWidth(2, tw(2100));
    // Column 3 holds the whole body so that rowClick can fill Txt_Mail from the row alone; it is
    // only hidden from view.
    Lsv_MailList->setColumnHidden(3, true);
    enableLsvSort(Lsv_MailList);
    // itemClicked fires on mouse clicks only, so moving the current row by keyboard does not
    // refill the boxes.
    connect(Lsv_MailList, &QTreeWidget::itemClicked, this, [this] { rowClick(); });

    button(this, "Cmd_Mail_ADD", QStringLiteral("メール文章を追加する"), QRect(490, 34, 150, 30),
        QStringLiteral("メール送信文章を追加します。（追加モードに移行）"));
    button(this, "Cmd_Mail_UPD", QStringLiteral("メール文章を編集する"), QRect(490, 70, 150, 30),
        QStringLiteral("選択されているメール送信文章を編集します。（編集モードに移行）"));
    button(this, "Cmd_Mail_Copy", QStringLiteral("メール文章をコピーする"), QRect(490, 106, 150, 30),
        QStringLiteral("選択されているメール文章をコピーします。"));
    button(this, "Cmd_Mail_DEL", QStringLiteral("削除する"), QRect(490, 142, 150, 30),
        QStringLiteral("選択されているメール文章を削除します。"));

    auto *back = new QLabel(this);
    back->setObjectName(QStringLiteral("Lbl_Back"));
    back->setFrameShape(QFrame::Box);
    // Frames the subject and body; buildModes gives it the same mode colours as the two boxes.
    back->setGeometry(10, 228, w - 20, 160);

    FieldRow subject;
    subject.name = QStringLiteral("Txt_MailTitle");
    subject.at = {900, 3030, 8700, 330};
    subject.caption = QStringLiteral("件名");
    subject.captionName = QStringLiteral("lbl_MailTitle");
    subject.captionAt = {150, 3060, 700, 300};
    subject.options.ime = ImeMode::On;
    subject.options.maxLength = kSubjectMax;
    subject.options.cleanOnLeave = false; // stored as typed
    subject.column = QStringLiteral("MailTitle");
    FieldRow body;
    body.name = QStringLiteral("Txt_Mail");
    body.kind = FieldKind::MultiLine;
    body.at = {180, 3480, 9480, 2280};
    body.options.ime = ImeMode::On;
    body.options.cleanOnLeave = false;
    body.column = QStringLiteral("MailHonbun");
    // The table owns the subject and body rows: m_fields->clear() blanks both, and buildModes
    // hands the same table to the controller.
    m_fields = new FieldTable(this, {subject, body});
    Txt_MailTitle = m_fields->get<QLineEdit>(QStringLiteral("Txt_MailTitle"));
    Txt_Mail = m_fields->get<QPlainTextEdit>(QStringLiteral("Txt_Mail"));
    Txt_Mail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The scroll bar keeps the system look whatever colour the box takes in a mode.
    QScrollBar *scroll = Txt_Mail->verticalScrollBar();
    QPalette barLook = scroll->palette();
    barLook.setColor(QPalette::Button, barLook.color(QPalette::Button));
    scroll->setPalette(barLook);

    auto *info1 = new QLabel(QStringLiteral("件名、本文に次の項目を挿入することができます。"), this);
    info1->setObjectName(QStringLiteral("Lbl_Info1"));
    info1->setGeometry(10, 394, w - 20, 18);
    auto *info2 = new QLabel(
        QStringLiteral("挿入したい場所で「挿入」ボタンを押して、文章内に代替文字を設定してください。"), this);
    info2->setObjectName(QStringLiteral("Lbl_Info2"));
    info2->setGeometry(10, 412, w - 20, 18);
    const QStringList markers = mailMarkers();
    // Two columns of four rows. For example, n = 6 gives col 1, y = 434 + 1 * 26 = 460 and x = 10
    // + 320 = 330.
    for (int n = 1; n <= 8; ++n) {
        const int col = (n - 1) / 4;
        const int y = 434 + ((n - 1) % 4) * 26;
        const int x = 10 + col * 320;
        auto *l = new QLabel(QString::fromUtf8(kInsLabels[n - 1]), this);
        l->setObjectName(QStringLiteral("Lbl_Ins_%1").arg(n));
        l->setGeometry(x, y, 90, 22);
        // Read-only and unable to take focus, so clicking a marker box leaves the focus where it
        // was.
        auto *t = new QLineEdit(markers.at(n - 1), this);
        t->setObjectName(QStringLiteral("Txt_Ins_%1").arg(n));
        t->setGeometry(x + 92, y, 150, 22);
        t->setReadOnly(true);
        t->setAlignment(Qt::AlignCenter);
        t->setFocusPolicy(Qt::NoFocus);
        QPushButton *b = button(this, QStringLiteral("Cmd_Ins_%1").arg(n), QStringLiteral("挿入"),
            QRect(x + 246, y, 50, 22), QString::fromUtf8(kInsTips[n - 1]));
        // n is captured by value, so each button passes its own row number to Ins_MailCol.
        connect(b, &QPushButton::clicked, this, [this, n] { Ins_MailCol(n); });
    }
    auto *note = new QLabel(QStringLiteral("※お客様の住所が設定されている場合のみ表示されます。"), this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setGeometry(330, 540, w - 340, 18);
    setTextColor(note, vbColor(0xC0)); // &HFF stands out less than 3:1 on the window

    auto *modeInfo = new QLabel(this);
    modeInfo->setObjectName(QStringLiteral("lbl_Mode_Info"));
    modeInfo->setGeometry(10, 570, 120, 30);
    modeInfo->setFrameShape(QFrame::Box);
    modeInfo->setAlignment(Qt::AlignCenter);
    setTextColor(modeInfo, vbColor(0xFF));
    setBackground(modeInfo, vbColor(0x9CFFFF));
    button(this, "Cmd_MData_Set", QStringLiteral("登録する"), QRect(140, 570, 120, 30),
        QStringLiteral("文章を登録、更新します。"));
    button(this, "Cmd_MData_Cancel", QStringLiteral("取　消"), QRect(266, 570, 100, 30),
        QStringLiteral("モードを取り消しします。"));
    button(this, "Cmd_HELP", QStringLiteral("ヘルプ"), QRect(10, 620, 70, 34));
    button(this, "cmd_OK", QStringLiteral("O  K（この文章を選択）"), QRect(250, 620, 200, 34),
        QStringLiteral("選択されている文章を確定します。"));
    button(this, "cmd_cancel", QStringLiteral("キャンセル"), QRect(500, 620, 130, 34),
        QStringLiteral("メール送信文編集画面を閉じます。"));

    // Connects a named button's clicked signal to a slot; every name given is a button built
    // above, so these calls must follow their creation.
    const auto on = [this](const char *name, auto slot) {
        connect(static_cast<QPushButton *>(child(this, name)), &QPushButton::clicked, this, slot);
    };
    on("Cmd_Mail_ADD", [this] { Cmd_Mail_ADD_Click(); });
    on("Cmd_Mail_UPD", [this] { Cmd_Mail_UPD_Click(); });
    on("Cmd_Mail_Copy", [this] { Cmd_Mail_Copy_Click(); });
    on("Cmd_Mail_DEL", [this] { Cmd_Mail_DEL_Click(); });
    on("Cmd_MData_Set", [this] { Cmd_MData_Set_Click(); });
    // Cancel needs no slot of its own: Mode_init drops the edit and reloads the list.
    on("Cmd_MData_Cancel", [this] { Mode_init(); });
    on("cmd_OK", [this] { cmd_OK_Click(); });
    on("cmd_cancel", [this] { reject(); });
    on("Cmd_HELP", [this] { OpenWebPage(helpBaseUrl() + QStringLiteral("help/ma.html#ma0102"), this); });

    // The box that had the focus last receives an inserted marker.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Focus moving anywhere else leaves m_insTarget unchanged, so whichever of the two boxes
        // was focused last keeps receiving markers.
        if (now == Txt_MailTitle)
            m_insTarget = 1;
        else if (now == Txt_Mail)
            m_insTarget = 2;
    });
}

// Browse mode lists and chooses; add and edit lock the list and its buttons, open the boxes and
// the insert buttons and show save and cancel.
void F61_HC_MailEDIT::buildModes()
{
    const FormModes editing = FormMode::Add | FormMode::Edit;
    m_mode = new FormModeController(this, m_fields);
    // Usable in browse mode only; the list is among them, so the current row cannot change while a
    // text is being added or edited.
    for (const char *b : {"Cmd_Mail_ADD", "Cmd_Mail_UPD", "Cmd_Mail_DEL", "Cmd_Mail_Copy", "cmd_up",
             "cmd_down", "cmd_cancel", "Lsv_MailList"})
        m_mode->enableIn(QLatin1String(b), FormMode::View);
    m_mode->enableIn(QStringLiteral("cmd_OK"), {}); // a shown row enables it in browse mode (rowClick)
    // Each insert button is usable only while a text is being added or edited.
    for (int n = 1; n <= 8; ++n)
        m_mode->enableIn(QStringLiteral("Cmd_Ins_%1").arg(n), editing);
    for (const char *b : {"Cmd_MData_Set", "Cmd_MData_Cancel", "lbl_Mode_Info"})
        m_mode->showIn(QLatin1String(b), editing);
    m_mode->textIn(QStringLiteral("Cmd_MData_Set"), FormMode::Add, QStringLiteral("登録する"));
    m_mode->textIn(QStringLiteral("Cmd_MData_Set"), FormMode::Edit, QStringLiteral("更新する"));
    m_mode->textIn(QStringLiteral("lbl_Mode_Info"), FormMode::Add, QStringLiteral("追加モード"));
    m_mode->textIn(QStringLiteral("lbl_Mode_Info"), FormMode::Edit, QStringLiteral("編集モード"));
    const QColor white(Qt::white), locked = vbColor(kLocked);
    m_mode->backIn(QStringLiteral("Lsv_MailList"), FormMode::View, white, locked);
    for (const char *x : {"Txt_MailTitle", "Txt_Mail", "Lbl_Back"})
        m_mode->backIn(QLatin1String(x), editing, white, locked);
    m_mode->setFirstField(QStringLiteral("Txt_MailTitle"));
}

void F61_HC_MailEDIT::Mode_init()
{
    // Switches back to browse before the fields are blanked; the reload below then refills them
    // from the selected row.
    m_mode->setMode(FormMode::View);
    lbl_MailCnt->clear();
    m_fields->clear();
    const QStringList markers = mailMarkers();
    // The marker boxes are refilled from mailMarkers() on every return to browse, not only when
    // they are built.
    for (int n = 1; n <= 8; ++n)
        static_cast<QLineEdit *>(child(this, QStringLiteral("Txt_Ins_%1").arg(n).toLatin1().constData()))
            ->setText(markers.at(n - 1));
    Get_MailEditList();
}

void F61_HC_MailEDIT::Get_MailEditList()
{
    // Cleared before the guarded load, so a failed load leaves an empty list rather than stale
    // rows.
    Lsv_MailList->clear();
    m_texts.clear();
    guarded(this, kWindow, QStringLiteral("Get_MailEditList"), [this] {
        // The wait cursor is restored on both paths; the catch restores it and rethrows so that
        // guarded still sees the error.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QList<MailText> texts;
        try {
            texts = MailTexts::live();
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        m_texts = texts;
        // With no texts, edit, copy and delete are turned off, no row is selected and rowClick is
        // not called.
        if (texts.isEmpty()) {
            lbl_MailCnt->setText(QStringLiteral("0件"));
            for (const char *b : {"Cmd_Mail_UPD", "Cmd_Mail_Copy", "Cmd_Mail_DEL"})
                child(this, b)->setEnabled(false);
            return;
        }
        // Example: m_selMailNo 5 with numbers 1, 3, 5 turns r from 5 into row 3; an m_selMailNo of
        // 0 starts the search from number 1.
        long r = m_selMailNo != 0 ? m_selMailNo : 1;
        for (int i = 0; i < texts.size(); ++i) {
            const MailText &t = texts.at(i);
            new QTreeWidgetItem(Lsv_MailList, {QString::number(t.number), t.title, t.lastUpdate, t.body});
            // On a match, r becomes the 1-based row position. With no match, r keeps the number
            // and is used as a position, clamped below: 99 with three rows selects row 3.
            if (t.number == r)
                r = i + 1;
        }
        lbl_MailCnt->setText(QString::number(texts.size()) + QStringLiteral("件"));
        // Re-enables the buttons that an earlier empty load may have turned off.
        for (const char *b : {"Cmd_Mail_ADD", "Cmd_Mail_UPD", "Cmd_Mail_Copy", "Cmd_Mail_DEL"})
            child(this, b)->setEnabled(true);
        if (r > texts.size())
            r = texts.size();
        QTreeWidgetItem *item = Lsv_MailList->topLevelItem(int(r) - 1);
        Lsv_MailList->setCurrentItem(item);
        Lsv_MailList->scrollToItem(item);
        // setCurrentItem does not emit itemClicked, so the boxes are filled by calling rowClick
        // directly.
        rowClick();
    });
}

void F61_HC_MailEDIT::rowClick()
{
    QTreeWidgetItem *item = Lsv_MailList->currentItem();
    // With no row there is nothing to choose, so both boxes are blanked and OK is turned off.
    if (Lsv_MailList->topLevelItemCount() == 0 || !item) {
        Txt_MailTitle->clear();
        Txt_Mail->clear();
        child(this, "cmd_OK")->setEnabled(false);
        return;
    }
    // Columns 1 and 3 hold the subject and the whole body, so the boxes show the listed values,
    // not a fresh read.
    Txt_MailTitle->setText(item->text(1));
    Txt_Mail->setPlainText(item->text(3));
    child(this, "cmd_OK")->setEnabled(true);
}

long F61_HC_MailEDIT::selectedNumber() const
{
    QTreeWidgetItem *item = Lsv_MailList->currentItem();
    // Column 0 holds the text's number; with no current row the result is 0, which the sample
    // checks for 1 never match.
    return item ? item->text(0).trimmed().toLong() : 0;
}

void F61_HC_MailEDIT::Cmd_Mail_ADD_Click()
{
    // Add starts from blank boxes before the controller opens them.
    m_fields->clear();
    m_mode->setMode(FormMode::Add);
}

void F61_HC_MailEDIT::Cmd_Mail_UPD_Click()
{
    // Text number 1 is the sample and is refused here; the row count is checked because
    // selectedNumber() would return 0 on an empty list anyway.
    if (Lsv_MailList->topLevelItemCount() > 0 && selectedNumber() == 1) {
        // What the user can do instead: the sample's copy is an ordinary text.
        Services::messages().information(this, globals().appTitle,
            QStringLiteral("サンプル文章は編集できません。\r\n「")
                + findChild<QPushButton *>(QStringLiteral("Cmd_Mail_Copy"))->text()
                + QStringLiteral("」でサンプルのコピーを作り、そのコピーを編集してください。"));
        return;
    }
    m_mode->setMode(FormMode::Edit);
}

void F61_HC_MailEDIT::Cmd_MData_Set_Click()
{
    MessageService &box = Services::messages();
    const QString title = globals().appTitle;
    // A body of only spaces counts as empty; the focus moves to it only if the current mode shows
    // it enabled.
    if (Txt_Mail->toPlainText().trimmed().isEmpty()) {
        box.information(this, title, QStringLiteral("本文が何も入力されていません。"));
        if (Txt_Mail->isVisible() && Txt_Mail->isEnabled())
            Txt_Mail->setFocus(Qt::OtherFocusReason);
        return;
    }
    // An empty subject is allowed only after Yes; No, or closing the box, sends the focus back to
    // the subject.
    if (Txt_MailTitle->text().trimmed().isEmpty()
        && box.show(this, QMessageBox::Information, title,
               QStringLiteral("件名が入力されていません。\r\nこのまま登録してもよろしいですか？"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            != QMessageBox::Yes) {
        Txt_MailTitle->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Read before the guarded call, while the controller is still in Add or Edit.
    const bool add = m_mode->mode() == FormMode::Add;
    guarded(this, kWindow, QStringLiteral("Cmd_MData_Set_Click"), [&] {
        const QDateTime now = Clock::instance().now();
        long n = 0;
        // Declining returns without touching the mode or the typed text.
        if (!add) {
            if (box.show(this, QMessageBox::Information, title,
                    QStringLiteral("メール本文、件名を更新してもよろしいですか？"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                != QMessageBox::Yes)
                return;
            // Taken from the current row, which the locked list keeps fixed while editing.
            n = selectedNumber();
            MailText loaded;
            loaded.number = n;
            // loaded is the listed copy of this text for update to compare against; if the number
            // is not in m_texts, only its number is set.
            for (const MailText &t : std::as_const(m_texts))
                if (t.number == n)
                    loaded = t;
            const RowUpdate outcome
                = MailTexts::update(loaded, Txt_MailTitle->text(), Txt_Mail->toPlainText(), now);
            // Gone means the text was deleted elsewhere; any other outcome except Saved is
            // reported as a change made elsewhere.
            if (outcome != RowUpdate::Saved) {
                // Nothing was written: the typed text stays for the user to keep. The box sends
                // the user to 取　消 to see this text as stored, so that is what it selects.
                m_selMailNo = n;
                // A deleted text cannot be shown again, only added anew.
                const QString kept
                    = QStringLiteral("\r\n入力した内容は画面に残っています。控えを取ってから「取　消」");
                box.warning(this, title,
                    outcome == RowUpdate::Gone
                        ? QStringLiteral(
                              "このメール本文は他のパソコンで削除されているため、更新できませんでした。")
                            + kept + QStringLiteral("を押し、「")
                            + findChild<QPushButton *>(QStringLiteral("Cmd_Mail_ADD"))->text()
                            + QStringLiteral("」で追加し直してください。")
                        : QStringLiteral("このメール本文は、表示した後に他のパソコンで更新されたため、更新で"
                                         "きませんでした。")
                            + kept + QStringLiteral("で最新の内容を表示し、編集し直してください。"));
                return;
            }
            box.information(this, title, QStringLiteral("メール本文、件名を更新しました。"));
        } else {
            if (box.show(this, QMessageBox::Information, title,
                    QStringLiteral("メール本文、件名を追加してもよろしいですか？"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                != QMessageBox::Yes)
                return;
            // add returns the new text's number, which the lines below use to select it after the
            // reload.
            n = MailTexts::add(Txt_MailTitle->text(), Txt_Mail->toPlainText(), globals().loginChagCD, now);
            box.information(this, title, QStringLiteral("メール本文、件名を追加しました。"));
        }
        // Both paths end in browse mode with the written text selected.
        m_selMailNo = n;
        Mode_init();
    });
}

void F61_HC_MailEDIT::Cmd_Mail_Copy_Click()
{
    guarded(this, kWindow, QStringLiteral("Cmd_Mail_Copy_Click"), [this] {
        // Copies whatever the boxes hold, which rowClick has filled from the selected row in
        // browse mode; the copy gets a new number and is selected after the reload.
        m_selMailNo = MailTexts::add(
            Txt_MailTitle->text(), Txt_Mail->toPlainText(), globals().loginChagCD, Clock::instance().now());
        Mode_init();
    });
}

void F61_HC_MailEDIT::Cmd_Mail_DEL_Click()
{
    MessageService &box = Services::messages();
    const QString title = globals().appTitle;
    // As with edit, the sample text number 1 cannot be deleted.
    if (Lsv_MailList->topLevelItemCount() > 0 && selectedNumber() == 1) {
        box.information(this, title, QStringLiteral("サンプル文章は削除できません。"));
        return;
    }
    QTreeWidgetItem *item = Lsv_MailList->currentItem();
    if (!item)
        return;
    // Kept as text so the confirmation shows the number as listed; toLong converts it for
    // softDelete.
    const QString no = item->text(0).trimmed();
    const QString text
        = QStringLiteral("選択されているメール本文データを削除します。\r\n\r\n　【登録メール本文No】: 　")
        + no + QStringLiteral("\r\n　【件名】: 　") + item->text(1).trimmed()
        + QStringLiteral("\r\n\r\nよろしいですか？");
    if (!box.askYesNo(this, title, text))
        return;
    guarded(this, kWindow, QStringLiteral("Cmd_Mail_DEL_Click"), [&] {
        // softDelete returns false when another machine deleted the text first; both outcomes
        // reload the list.
        box.information(this, title,
            MailTexts::softDelete(no.toLong(), Clock::instance().now())
                ? QStringLiteral("メール本文を削除しました。")
                : QStringLiteral("このメール本文は他のパソコンで既に削除されています。"));
        // The deleted row is gone, so the reload falls back to the sample, number 1.
        m_selMailNo = 1;
        Mode_init();
    });
}

void F61_HC_MailEDIT::cmd_OK_Click()
{
    // With an empty list there is nothing to choose.
    if (Lsv_MailList->topLevelItemCount() == 0)
        return;
    guarded(this, kWindow, QStringLiteral("cmd_OK_Click"), [this] {
        // Without a settings row the choice has nowhere to go: the settings come first.
        if (!MailTexts::choose(selectedNumber())) {
            Services::messages().information(
                this, globals().appTitle, QStringLiteral("先に「メール送信設定」を保存してください。"));
            return;
        }
        Services::messages().information(
            this, globals().appTitle, QStringLiteral("メール文章を設定しました。"));
        // exec() returns Accepted only after choose has stored the number.
        accept();
    });
}

void F61_HC_MailEDIT::Ins_MailCol(int n)
{
    // value() gives an empty string for an n outside 1..8 instead of failing.
    const QString marker = mailMarkers().value(n - 1);
    // Any m_insTarget other than 1 targets the body, including 0 before either box has had the
    // focus.
    if (m_insTarget == 1) {
        if (!Txt_MailTitle->isEnabled() || !Txt_MailTitle->isVisible() || Txt_MailTitle->isReadOnly())
            return;
        // The click on 挿入 left the subject, which went back to its start: the marker goes where
        // the user's caret was, over the selection the user had made.
        restoreCaretWhenLeft(Txt_MailTitle);
        // A marker that does not fit the subject's 100 characters is not inserted; the keyboard
        // goes back to the subject, at the caret and over the selection the user left.
        if (Txt_MailTitle->text().size() - Txt_MailTitle->selectedText().size() + marker.size()
            > kSubjectMax) {
            // Reached when the result would exceed 100 characters. For example, 95 characters with
            // 3 selected and a 10-character marker give 95 - 3 + 10 = 102.
            const int caret = Txt_MailTitle->cursorPosition();
            // The anchor is the other end of the selection from the caret. For example, a
            // selection 4..9 with the caret at 9 gives setSelection(4, 5), and with the caret at 4
            // gives setSelection(9, -5), leaving the caret at 4.
            const int anchor = !Txt_MailTitle->hasSelectedText() ? caret
                : Txt_MailTitle->selectionStart() == caret       ? Txt_MailTitle->selectionEnd()
                                                                 : Txt_MailTitle->selectionStart();
            Txt_MailTitle->setFocus(Qt::OtherFocusReason);
            // Entering the box selected all of it.
            Txt_MailTitle->setSelection(anchor, caret - anchor);
            return;
        }
        // insert replaces any selection with the marker and leaves the cursor just after it.
        Txt_MailTitle->insert(marker);
        // Read before setFocus, because entering the box selects all of its text.
        const int caret = Txt_MailTitle->cursorPosition();
        Txt_MailTitle->setFocus(Qt::OtherFocusReason);
        // Entering the box selects all of it: the caret goes back after the marker, so the next
        // key adds to the text instead of replacing it.
        Txt_MailTitle->setCursorPosition(caret);
        return;
    }
    // The body is skipped unless the current mode leaves it visible, enabled and writable, the
    // same gate the subject has.
    if (!Txt_Mail->isEnabled() || !Txt_Mail->isVisible() || Txt_Mail->isReadOnly())
        return;
    // At the kept caret (or over the selection); the clipboard is left as it is.
    QTextCursor cursor = Txt_Mail->textCursor();
    insertAsUndoStep(cursor, marker);
    Txt_Mail->setFocus(Qt::OtherFocusReason);
    // Setting the cursor after setFocus keeps the caret where the insertion left it.
    Txt_Mail->setTextCursor(cursor);
}

F61_HC_MailEDIT::~F61_HC_MailEDIT()
{
    // The focused field leaves while its caption label still exists.
    if (QWidget *f = focusWidget())
        f->clearFocus();
}

void F61_HC_MailEDIT::keyPressEvent(QKeyEvent *event)
{
    // Esc is the cancel button's key: while a text is added or edited that button is off, and a
    // stray Esc must not drop what was typed.
    auto *cancel = findChild<QPushButton *>(QStringLiteral("cmd_cancel"));
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && cancel
        && !cancel->isEnabled()) {
        event->accept();
        return;
    }
    // Any other key, and Esc while cancel is enabled, goes to QDialog, where Esc rejects the
    // dialog.
    QDialog::keyPressEvent(event);
}

} // namespace tolva::mail
