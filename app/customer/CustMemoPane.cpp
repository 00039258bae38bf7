/*
 * Builds and runs the memo pane of a customer window: a list of the customer's live memos, a date
 * and time pair and a text box for the chosen memo, and add, edit, delete, save and cancel
 * buttons. A FormModeController switches between View, Add and Edit. It hides the add, edit and
 * delete buttons while editing, shows save and cancel only then, enables the step buttons only in
 * View, and calls applyLook for the rest. load fills the list from liveMemos and reselects the
 * memo kept in CurMemoKnrNo, and each selection copies that row's date and full text into the
 * editors. Saving and deleting run addMemo, updateMemo or deleteMemo inside guarded, then emit
 * viewModeWanted, which the cancel button also emits.
 */
#include "customer/CustMemoPane.h"

#include "common/AppGlobals.h"
#include "common/Counters.h"
#include "common/ListText.h"
#include "common/VbColor.h"
#include "customer/CustPaneKit.h"
#include "customer/CustomerRules.h"
#include "customer/CustomerStore.h"
#include "ui/DbBoxes.h"
#include "ui/ErrorBox.h"
#include "ui/FieldBehaviour.h"
#include "ui/FormModeController.h"
#include "ui/ScreenRoutines.h"
#include "ui/Services.h"

#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>

namespace tolva::customer {

using namespace pane;

CustMemoPane::CustMemoPane(QWidget *window) : QFrame(window)
{
    placePane(this, "Pic_MEMO", QRect(858, 46, 332, 650));
    titleBar(this, "lbl_MEMO_Bar", QStringLiteral(" メモ"), QRect(2, 2, 250, 20));
    lbl_MEMO_Cnt = makeLabel(this, "lbl_MEMO_Cnt", QString(), QRect(254, 2, 74, 20));
    lbl_MEMO_Cnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Lsv_MEMO_List = listView(this, "Lsv_MEMO_List", QRect(4, 26, 324, 230));
    QPushButton *up = button(this, "cmd_up2", QStringLiteral("▲"), QRect(4, 260, 160, 24));
    QPushButton *down = button(this, "cmd_down2", QStringLiteral("▼"), QRect(168, 260, 160, 24));
    lbl_Memo_Info = makeLabel(this, "lbl_Memo_Info", QString(), QRect(4, 290, 100, 22));
    setBack(lbl_Memo_Info, 0x9CFFFF);
    lbl_Memo_Info->setContentsMargins(4, 0, 4, 0); // the text clear of the tinted face's edge
    setFore(lbl_Memo_Info, 0x0000FF);
    // The date and time boxes show "2026/12/12" and "20:35" whole.
    Pic_MemoD = panel(this, "Pic_MemoD", QRect(106, 288, 222, 26));
    QLabel *dateCaption
        = caption(Pic_MemoD, "lbl_MEMO_date", QStringLiteral("登録日時"), QRect(0, 2, 54, 22));
    DTP_MEMO_date = new QDateEdit(Pic_MemoD);
    DTP_MEMO_date->setObjectName(QStringLiteral("DTP_MEMO_date"));
    DTP_MEMO_date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    DTP_MEMO_date->setCalendarPopup(true);
    DTP_MEMO_date->setGeometry(56, 2, 100, 22);
    DTP_MEMO_time = new QTimeEdit(Pic_MemoD);
    DTP_MEMO_time->setObjectName(QStringLiteral("DTP_MEMO_time"));
    DTP_MEMO_time->setDisplayFormat(QStringLiteral("HH:mm"));
    DTP_MEMO_time->setGeometry(158, 2, 64, 22);
    lbl_MEMO_Memo_Bar
        = titleBar(this, "lbl_MEMO_Memo_Bar", QStringLiteral(" メモ内容"), QRect(2, 318, 326, 20));
    txt_MEMO_Memo = new QPlainTextEdit(this);
    txt_MEMO_Memo->setObjectName(QStringLiteral("txt_MEMO_Memo"));
    txt_MEMO_Memo->setGeometry(4, 340, 324, 240);
    setFore(txt_MEMO_Memo, vbcolors::CaptionNormal);
    cmd_MEMO_add = button(this, "cmd_MEMO_add", QStringLiteral("メモを追加"), QRect(4, 590, 104, 30));
    cmd_MEMO_upd = button(this, "cmd_MEMO_upd", QStringLiteral("メモを編集"), QRect(112, 590, 104, 30));
    cmd_MEMO_Del = button(this, "cmd_MEMO_Del", QStringLiteral("メモを削除"), QRect(220, 590, 104, 30));
    cmd_MEMO_set = button(this, "cmd_MEMO_set", QStringLiteral("登録する"), QRect(4, 590, 104, 30));
    cmd_MEMO_cancel = button(this, "cmd_MEMO_cancel", QStringLiteral("取　消"), QRect(112, 590, 104, 30));
    connect(cmd_MEMO_add, &QPushButton::clicked, this, [this] {
        guarded(this->window(), kWin, QStringLiteral("cmd_memo_add_Click"),
            [this] { enterMemoMode(FormMode::Add); });
    });
    connect(cmd_MEMO_upd, &QPushButton::clicked, this, [this] { enterMemoMode(FormMode::Edit); });
    connect(cmd_MEMO_Del, &QPushButton::clicked, this, [this] { cmd_MEMO_Del_Click(); });
    connect(cmd_MEMO_set, &QPushButton::clicked, this, [this] { cmd_MEMO_set_Click(); });
    connect(cmd_MEMO_cancel, &QPushButton::clicked, this, &CustMemoPane::viewModeWanted);
    connect(up, &QPushButton::clicked, this, [this] {
        // Only when stepRow reports a move are the new row's date and text copied into the
        // editors.
        if (stepRow(Lsv_MEMO_List, -1))
            Lsv_MEMO_List_ItemClick();
    });
    connect(down, &QPushButton::clicked, this, [this] {
        if (stepRow(Lsv_MEMO_List, 1))
            Lsv_MEMO_List_ItemClick();
    });
    connect(Lsv_MEMO_List, &QTreeWidget::itemClicked, this, [this] { Lsv_MEMO_List_ItemClick(); });
    connect(Lsv_MEMO_List, &QTreeWidget::itemDoubleClicked, this, [this] {
        // A double-click enters Edit only when the edit button could be pressed. With no memos,
        // load hides that button, so a double-click then does nothing.
        if (cmd_MEMO_upd->isVisibleTo(this->window()) && cmd_MEMO_upd->isEnabled())
            enterMemoMode(FormMode::Edit);
    });
    enableLsvSort(Lsv_MEMO_List);

    // The memo bar keeps its white on teal and shows the focus in yellow: the focus look's red
    // and its grey caption colour stand out less than 3:1 on the teal bar.
    FieldBehaviour::attach(txt_MEMO_Memo, {.ime = ImeMode::On, .enterMovesOn = false});
    // This filter recolours the memo bar's caption on focus changes; see eventFilter.
    txt_MEMO_Memo->installEventFilter(this);
    FieldBehaviour::attach(DTP_MEMO_date, {.captionLabel = dateCaption});
    FieldBehaviour::attach(DTP_MEMO_time, {.captionLabel = dateCaption});

    m_mode = new FormModeController(this, nullptr);
    m_mode->setLook([this](FormMode m) { applyLook(m); });
    m_mode->showIn(QStringLiteral("cmd_MEMO_set"), FormMode::Add | FormMode::Edit);
    m_mode->showIn(QStringLiteral("cmd_MEMO_cancel"), FormMode::Add | FormMode::Edit);
    // While adding or editing, these three buttons are hidden, so only save and cancel remain.
    for (const char *b : {"cmd_MEMO_add", "cmd_MEMO_upd", "cmd_MEMO_Del"})
        m_mode->setVisibleIn(QLatin1String(b), FormMode::Add | FormMode::Edit, false);
    // Stepping to another memo now would load its text into the editor and the save would
    // write it into that memo.
    m_mode->enableIn(QStringLiteral("cmd_up2"), FormMode::View);
    m_mode->enableIn(QStringLiteral("cmd_down2"), FormMode::View);
    m_mode->setFirstField(QStringLiteral("txt_MEMO_Memo"));
    m_mode->setLeaveQuestion(
        FormMode::Add, QStringLiteral("メモ新規追加中ですが、終了してもよろしいですか？"));
    m_mode->setLeaveQuestion(FormMode::Edit, QStringLiteral("メモ編集中ですが、終了してもよろしいですか？"));
    connect(m_mode, &FormModeController::modeChanged, this, &CustMemoPane::modeChanged);
}

FormMode CustMemoPane::mode() const
{
    return m_mode->mode();
}

void CustMemoPane::toViewMode()
{
    m_mode->setMode(FormMode::View);
}

void CustMemoPane::applyLook(FormMode mode)
{
    const bool editing = mode != FormMode::View;
    if (editing) {
        lbl_Memo_Info->setText(
            mode == FormMode::Add ? QStringLiteral("追加モード") : QStringLiteral("編集モード"));
        // While editing, the list is disabled. View only resets its back colour and does not
        // enable it again; load decides that from whether any memos exist.
        Lsv_MEMO_List->setEnabled(false);
        txt_MEMO_Memo->setEnabled(true);
        // The save button's caption changes between the Add and Edit captions.
        cmd_MEMO_set->setText(
            mode == FormMode::Add ? QStringLiteral("登録する") : QStringLiteral("更新する"));
    } else {
        setBack(Lsv_MEMO_List, kLockedBack);
    }
    lbl_Memo_Info->setVisible(editing);
    Pic_MemoD->setEnabled(editing);
    // In View the memo box is tinted and read-only, so a memo's text can be selected but not
    // changed.
    setBack(txt_MEMO_Memo, editing ? vbcolors::White : kLockedBack);
    txt_MEMO_Memo->setReadOnly(!editing);
}

bool CustMemoPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txt_MEMO_Memo && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The caption is highlighted only on focus-in to a box that can be edited. Focus-out, or
        // focus on the read-only box in View, sets it back to white.
        setFore(lbl_MEMO_Memo_Bar,
            event->type() == QEvent::FocusIn && !txt_MEMO_Memo->isReadOnly() ? 0x00FFFF : 0xFFFFFF);
    }
    // The base class result is returned without handling the event here, so the editor still gets
    // its own focus events.
    return QFrame::eventFilter(watched, event);
}

void CustMemoPane::setPickersToNow()
{
    const QDateTime now = Services::clock().now();
    DTP_MEMO_date->setDate(now.date());
    // Seconds are dropped to match the HH:mm display: 20:35:48 becomes 20:35.
    DTP_MEMO_time->setTime(QTime(now.time().hour(), now.time().minute()));
}

void CustMemoPane::clear()
{
    lbl_Memo_Info->hide();
    // The key column is given width 0. Its text is still what selection, saving and deleting read
    // back.
    setColumns(Lsv_MEMO_List,
        {{QStringLiteral("knrNo"), 0}, {QStringLiteral("日時"), 1750}, {QStringLiteral("内容"), 2150}});
    lbl_MEMO_Cnt->clear();
    setPickersToNow();
    txt_MEMO_Memo->clear();
    // All five buttons stay hidden until load decides which ones apply.
    for (QPushButton *b : {cmd_MEMO_add, cmd_MEMO_upd, cmd_MEMO_cancel, cmd_MEMO_Del, cmd_MEMO_set})
        b->hide();
}

void CustMemoPane::load(qint64 custNo)
{
    // The customer number is stored before the guarded load, so a later add goes to this customer
    // even if loading fails.
    m_custNo = custNo;
    guarded(window(), kWin, QStringLiteral("Memo_Load"), [this, custNo] {
        const QList<MemoRow> memos = liveMemos(custNo);
        // The loaded rows are kept so that saving an edit can pass the row as it was shown to
        // updateMemo.
        m_memos = memos;
        Lsv_MEMO_List->clear();
        // With no memos, the list is disabled, only the add button shows, the count reads zero,
        // and the remembered key is cleared.
        if (memos.isEmpty()) {
            Lsv_MEMO_List->setEnabled(false);
            setPickersToNow();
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
            // One line in the list; the memo box shows the whole text.
            item->setText(2, oneLineText(m.text));
            // The list cell shows a single line. The full text is stored under Qt::UserRole, and
            // that is what the selection puts into the memo box.
            item->setData(2, Qt::UserRole, m.text);
        }
        lbl_MEMO_Cnt->setText(QString::number(memos.size()) + QStringLiteral("件"));
        cmd_MEMO_upd->show();
        cmd_MEMO_add->show();
        cmd_MEMO_Del->show();
        cmd_MEMO_set->hide();
        cmd_MEMO_cancel->hide();
        // Example: if CurMemoKnrNo is "42" and memo 42 is still listed, it is selected again. If
        // memo 42 is gone, the first row is selected instead.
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
        // setCurrentItem does not send itemClicked, so the handler is called directly to fill the
        // editors.
        Lsv_MEMO_List_ItemClick();
    });
}

void CustMemoPane::Lsv_MEMO_List_ItemClick()
{
    QTreeWidgetItem *item = Lsv_MEMO_List->currentItem();
    if (!item)
        return;
    // The key is remembered so that the next load selects this memo again.
    CurMemoKnrNo = item->text(0).trimmed();
    if (CurMemoKnrNo.isEmpty())
        return;
    // A date text that does not match this format parses as invalid, and the pickers then show the
    // current time instead.
    const QDateTime at = QDateTime::fromString(item->text(1), QStringLiteral("yyyy/MM/dd HH:mm"));
    if (!item->text(1).isEmpty() && at.isValid()) {
        DTP_MEMO_date->setDate(at.date());
        DTP_MEMO_time->setTime(at.time());
    } else {
        setPickersToNow();
    }
    QString memo = item->data(2, Qt::UserRole).toString();
    // Stored memos use CR LF, and the editor is given plain newlines instead. Saving turns them
    // back into CR LF.
    txt_MEMO_Memo->setPlainText(memo.replace(kCrLf, QStringLiteral("\n")));
}

void CustMemoPane::enterMemoMode(FormMode mode)
{
    // Add starts from a blank memo stamped with the current time. Edit keeps the selected memo's
    // text and date.
    if (mode == FormMode::Add) {
        setPickersToNow();
        txt_MEMO_Memo->clear();
    }
    m_mode->setMode(mode);
}

void CustMemoPane::cmd_MEMO_set_Click()
{
    QWidget *w = window();
    const QString title = globals().appTitle;
    auto &msg = Services::messages();
    QString text = trimBlanks(txt_MEMO_Memo->toPlainText());
    // A memo made only of blanks is trimmed to empty and refused, and focus goes back to the memo
    // box.
    if (text.isEmpty()) {
        msg.information(w, title,
            QStringLiteral("メモが入力されていません。") + kCrLf
                + QStringLiteral("メモを入力してください。"));
        CtlSetFocus(txt_MEMO_Memo);
        return;
    }
    const bool adding = mode() == FormMode::Add;
    // Answering no leaves the pane in its editing mode with the text untouched.
    if (!msg.askYesNo(w, title,
            (adding ? QStringLiteral("メモを登録します。") : QStringLiteral("メモを更新します。")) + kCrLf
                + QStringLiteral("よろしいですか？")))
        return;
    // Apostrophes are stored as U+2019 and newlines as CR LF.
    text.replace(QLatin1Char('\''), QChar(0x2019));
    text.replace(QLatin1Char('\n'), kCrLf);
    const QString memoDate = memoDateValue(DTP_MEMO_date->date(), DTP_MEMO_time->time());
    qint64 key = 0;
    bool counterFailed = false;
    RowUpdate outcome = RowUpdate::Saved;
    // If guarded returns false, the handler stops and the pane stays in its editing mode.
    if (!guarded(w, kWin, QStringLiteral("cmd_MEMO_set_Click"), [&] {
            const QDateTime now = Services::clock().now();
            if (adding) {
                const std::optional<qint64> k = addMemo(m_custNo, text, memoDate, now, globals().loginChagCD);
                // If addMemo returns no key, counterFailed is set, and the counter failure is
                // shown once guarded has returned.
                if (!k) {
                    counterFailed = true;
                    return;
                }
                key = *k;
            } else {
                QTreeWidgetItem *item = Lsv_MEMO_List->currentItem();
                // Without a current item the key is 0. If the key is not among the loaded rows,
                // loaded carries only the key.
                key = item ? item->text(0).trimmed().toLongLong() : 0;
                MemoRow loaded;
                loaded.knrNo = key;
                for (const MemoRow &m : std::as_const(m_memos))
                    if (m.knrNo == key)
                        loaded = m;
                outcome = updateMemo(loaded, text, memoDate, now, globals().loginChagCD);
            }
        }))
        return;
    // Only the edit path changes outcome. Gone and the other failures get different warnings, and
    // the pane stays in Edit so the typed text is still there.
    if (outcome != RowUpdate::Saved) {
        // Nothing was written: the typed memo stays for the user to keep. A deleted memo
        // cannot be shown again, only added anew.
        const QString kept = QStringLiteral("入力した内容は画面に残っています。控えを取ってから「取　消」");
        msg.warning(w, title,
            outcome == RowUpdate::Gone
                ? QStringLiteral("このメモは他のパソコンで削除されたため、更新できませんでした。") + kCrLf
                    + kept + QStringLiteral("を押し、「") + cmd_MEMO_add->text()
                    + QStringLiteral("」で追加し直してください。")
                : QStringLiteral(
                      "このメモは、表示した後に他のパソコンで更新されたため、更新できませんでした。")
                    + kCrLf + kept + QStringLiteral("で最新の内容を表示し、編集し直してください。"));
        return;
    }
    if (counterFailed) {
        showCounterFailure(w, CounterKind::MemoKnrNo);
        return;
    }
    msg.information(
        w, title, adding ? QStringLiteral("メモを登録しました。") : QStringLiteral("メモを更新しました。"));
    // custUpdFlg is set only after a successful save.
    globals().custUpdFlg = 1;
    // The saved key is remembered so that the next load selects the memo just written.
    CurMemoKnrNo = QString::number(key);
    emit viewModeWanted();
}

void CustMemoPane::cmd_MEMO_Del_Click()
{
    QWidget *w = window();
    if (!Services::messages().askYesNo(w, globals().appTitle,
            QStringLiteral("メモを削除します。") + kCrLf + QStringLiteral("よろしいですか？")))
        return;
    QTreeWidgetItem *item = Lsv_MEMO_List->currentItem();
    // With no current item the key is 0.
    const qint64 key = item ? item->text(0).trimmed().toLongLong() : 0;
    bool removed = false;
    if (!guarded(w, kWin, QStringLiteral("cmd_MEMO_Del_Click"),
            [key, &removed] { removed = deleteMemo(key, Services::clock().now(), globals().loginChagCD); }))
        return;
    Services::messages().information(w, globals().appTitle,
        removed ? QStringLiteral("メモを削除しました。")
                : QStringLiteral("このメモは他のパソコンで既に削除されています。"));
    emit viewModeWanted();
}

} // namespace tolva::customer
