#include "customer/CustRecordPane.h"

#include "common/AppGlobals.h"
#include "common/Counters.h"
#include "common/CustomerDelete.h"
#include "common/CustomerLock.h"
#include "common/Database.h"
#include "common/DbError.h"
#include "common/MasterCache.h"
#include "common/VbColor.h"
#include "common/WindowOpener.h"
#include "customer/CustPaneKit.h"
#include "customer/CustomerLinks.h"
#include "customer/CustomerRules.h"
#include "customer/CustomerStore.h"
#include "customer/F11_Cust_Check.h"
#include "ui/DbBoxes.h"
#include "ui/ErrorBox.h"
#include "ui/FormModeController.h"
#include "ui/ImeReading.h"
#include "ui/PostAddrForm.h"
#include "ui/ScreenRoutines.h"
#include "ui/Services.h"
#include "ui/ShellRoutines.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace tolva::customer {

using namespace pane;

namespace {

// The record pane of this program that edits each customer. The edit lock is the staff code's,
// which every window of the program shares, so within the program one window at a time may
// edit a customer: otherwise the cancel of one would free the lock the other edits under.
QHash<qint64, QPointer<CustRecordPane>> &editors()
{
    static QHash<qint64, QPointer<CustRecordPane>> panes;
    return panes;
}

void bringForward(QWidget *w)
{
    if (w->isMinimized())
        w->showNormal();
    w->raise();
    w->activateWindow();
}

} // namespace

CustRecordPane::CustRecordPane(bool oneCustomer, QWidget *window) : QFrame(window), m_oneCustomer(oneCustomer)
{
    placePane(this, "Pic_Cust", QRect(295, 46, 560, 650));
    ui.setupUi(this);
    wireAddressRows(
        *ui.addressFields, CustRecordUi::addressBlock(), QStringLiteral("F01_CUST_MAIN(Cmd_PostAddr_Click)"));
    connectButtons();
    // The street box puts the caret after its text on entry (the postal look-up fills the town
    // and hands over the focus for the block number).
    ui.txt_Addr2->installEventFilter(this);
    setUpModes();
}

void CustRecordPane::connectButtons()
{
    for (int i = 0; i < 2; ++i) {
        connect(ui.Opt_class[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                Opt_class_Click();
        });
        connect(ui.Opt_Birth[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on) {
                ui.DTP_BirthDay->setVisible(!ui.Opt_Birth[0]->isChecked());
                ui.lbl_old->clear();
            }
        });
    }
    connect(ui.Cmd_MAP, &QPushButton::clicked, this, [this] { Cmd_MAP_Click(); });
    connect(ui.Cmd_Root, &QPushButton::clicked, this, [this] { Cmd_Root_Click(); });
    connect(ui.cmd_MAIL, &QPushButton::clicked, this, [this] { cmd_MAIL_Click(); });
    connect(ui.Cmd_Web, &QPushButton::clicked, this, [this] {
        const QString url = homePageAddress(ui.txt_url->text());
        if (!url.isEmpty())
            OpenWebPage(url, window());
    });
    connect(ui.cmd_Mail_List, &QPushButton::clicked, this, [this] { openHistory(0); });
    connect(ui.Cmd_DM_List, &QPushButton::clicked, this, [this] { openHistory(1); });
    connect(ui.cmd_Fax_List, &QPushButton::clicked, this, [this] { openHistory(2); });
    connect(ui.cmd_cust_add, &QPushButton::clicked, this, [this] { startAdd(); });
    connect(ui.cmd_cust_upd, &QPushButton::clicked, this, [this] { startEdit(); });
    connect(ui.cmd_cust_Del, &QPushButton::clicked, this, [this] { cmd_cust_Del_Click(); });
    connect(ui.cmd_cust_Set, &QPushButton::clicked, this, [this] { cmd_cust_Set_Click(); });
    connect(ui.cmd_cust_cancel, &QPushButton::clicked, this, &CustRecordPane::cancelled);
    connect(ui.Cmd_CustCheck, &QPushButton::clicked, this, [this] { Cmd_CustCheck_Click(); });
    connect(ui.cmd_websr, &QPushButton::clicked, this, [this] {
        const QString url = webSearchAddress(ui.txt_CompName_Kanji->text());
        if (!url.isEmpty())
            OpenWebPage(url, window());
    });
}

void CustRecordPane::setUpModes()
{
    const FormModes entry = FormMode::Add | FormMode::Edit;
    m_mode = new FormModeController(this, nullptr);
    m_mode->setLook([this](FormMode m) { applyLook(m); });
    m_mode->showIn(QStringLiteral("cmd_cust_add"), m_oneCustomer ? FormModes() : FormMode::View);
    m_mode->showIn(QStringLiteral("cmd_cust_Set"), entry);
    m_mode->showIn(QStringLiteral("cmd_cust_cancel"), entry);
    m_mode->showIn(QStringLiteral("Cmd_CustCheck"), m_oneCustomer ? FormModes() : entry);
    // Edit and delete are offered in view mode once a customer is loaded; the look-ups once it
    // has a home page or an e-mail address.
    m_mode->setVisibleIn(QStringLiteral("cmd_cust_upd"), entry, false);
    m_mode->setVisibleIn(QStringLiteral("cmd_cust_Del"), entry, false);
    m_mode->setVisibleIn(QStringLiteral("Cmd_Web"), entry, true);
    m_mode->setVisibleIn(QStringLiteral("cmd_MAIL"), entry, true);
    m_mode->setFirstField(QStringLiteral("txt_CompName_Kanji"));
    m_mode->setGate(FormMode::Edit, [this] { return takeEditLock(); });
    m_mode->setLeaveQuestion(
        FormMode::Add, QStringLiteral("顧客新規追加中ですが、終了してもよろしいですか？"));
    m_mode->setLeaveQuestion(FormMode::Edit, QStringLiteral("顧客編集中ですが、終了してもよろしいですか？"));
    connect(m_mode, &FormModeController::modeChanged, this, [this](FormMode m) {
        if (m != FormMode::Edit)
            endEditClaim();
        emit modeChanged(m);
    });
}

void CustRecordPane::endEditClaim()
{
    for (auto it = editors().begin(); it != editors().end();)
        it = it.value() == this || it.value().isNull() ? editors().erase(it) : std::next(it);
}

FormMode CustRecordPane::mode() const
{
    return m_mode->mode();
}

void CustRecordPane::setFreeItemLabel(const QString &label)
{
    ui.Txt_Free->setEnabled(true);
    setBack(ui.Txt_Free, kLockedBack);
    ui.lbl_Free->setText(label);
    ui.lbl_Free_Info_Sale2->setVisible(label == QStringLiteral("フリー項目"));
}

void CustRecordPane::prepare()
{
    guarded(window(), kWin, QStringLiteral("CUST_init"), [this] {
        ImeReading::clear();
        ui.cbo_gyoDai->clear();
        ui.cbo_gyoDai->addItem(QString(), 0);
        for (const GyoChuRec &r : masterCache().gyoChuList)
            ui.cbo_gyoDai->addItem(r.GyoChuName);
        ui.cbo_gyoDai->setCurrentIndex(0);
        fillTodoCombo(ui.cbo_todo, ui.cbo_Shiku);
        ui.DTP_BirthDay->setDate(QDate(1980, 1, 1));
    });
}

// The panels, options and boxes of the pane in the look of a mode: the read-only colour of this
// window in view mode, white while a customer is added or edited; the registration date stays
// read-only.
void CustRecordPane::applyLook(FormMode mode)
{
    const bool editable = mode != FormMode::View;
    const std::uint32_t back = editable ? vbcolors::White : kLockedBack;
    for (QWidget *f : {static_cast<QWidget *>(ui.Pic_Type), static_cast<QWidget *>(ui.Pic_Class),
             static_cast<QWidget *>(ui.Pic_Sex), static_cast<QWidget *>(ui.Pic_Fuyo),
             static_cast<QWidget *>(ui.Pic_Birth)})
        setBack(f, back);
    for (QAbstractButton *b :
        ui.grp_kubun->buttons() + ui.grp_class->buttons() + ui.grp_sex->buttons() + ui.grp_birth->buttons())
        setBack(b, back);
    for (QWidget *c : {static_cast<QWidget *>(ui.chk_NoMail), static_cast<QWidget *>(ui.Chk_NoFAX),
             static_cast<QWidget *>(ui.Chk_NoDM)})
        setBack(c, back);
    for (QComboBox *c : {ui.cbo_todo, ui.cbo_Shiku, ui.cbo_gyoDai}) {
        setBack(c, back);
        setLocked(c, !editable);
    }
    for (QWidget *p : {static_cast<QWidget *>(ui.Pic_Type), static_cast<QWidget *>(ui.Pic_Class),
             static_cast<QWidget *>(ui.Pic_Custmer), static_cast<QWidget *>(ui.Pic_Fuyo)})
        p->setEnabled(editable);
    for (QWidget *b : ui.boxes()) {
        const bool locked = !editable || b == ui.Txt_Indate;
        if (editable && b == ui.Txt_Free && !ui.Txt_Free->isEnabled())
            continue;
        setBack(b, locked ? kLockedBack : vbcolors::White);
        setLocked(b, locked);
    }
    if (editable) {
        ui.Lbl_Lock_Info->setText(
            mode == FormMode::Add ? QStringLiteral("新規追加モード") : QStringLiteral("編集モード"));
        ui.Lbl_Lock_Info->show();
        ui.cmd_cust_Set->setText(
            mode == FormMode::Add ? QStringLiteral("登録する") : QStringLiteral("更新する"));
    }
}

// No customer shown: every field emptied, the captions of neither class.
void CustRecordPane::clearFields()
{
    ui.Lbl_Lock_Info->clear();
    ui.Lbl_Lock_Info->hide();
    for (QButtonGroup *g : {ui.grp_kubun, ui.grp_class, ui.grp_sex, ui.grp_birth})
        clearGroup(g);
    ui.lbl_CustNo->clear();
    ui.lbl_CompName_Kanji->setText(QStringLiteral("名前・会社名"));
    ui.lbl_CompName_Kana->setText(QStringLiteral("名前・会社名(ｶﾅ)"));
    for (QWidget *b : ui.boxes()) {
        if (auto *e = qobject_cast<QLineEdit *>(b))
            e->clear();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(b))
            p->clear();
    }
    ui.lbl_old->clear();
    ui.chk_NoMail->setChecked(false);
    ui.Chk_NoFAX->setChecked(false);
    ui.Chk_NoDM->setChecked(false);
    for (QPushButton *b :
        {ui.cmd_Mail_List, ui.cmd_Fax_List, ui.Cmd_DM_List, ui.cmd_cust_upd, ui.cmd_cust_Del})
        b->hide();
    ui.cbo_todo->setCurrentIndex(0);
    Set_ShikuCombo(ui.cbo_todo, ui.cbo_Shiku);
    ui.Pic_Custmer->hide();
    ui.Pic_comp->show();
}

void CustRecordPane::showEmpty()
{
    clearFields();
    m_mode->setMode(FormMode::View);
}

bool CustRecordPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui.txt_Addr2 && event->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, this, [this] {
            if (ui.txt_Addr2->hasFocus() && TxtIsEditable(ui.txt_Addr2)) {
                ui.txt_Addr2->deselect();
                ui.txt_Addr2->setCursorPosition(int(ui.txt_Addr2->text().size()));
            }
        });
    }
    return QFrame::eventFilter(watched, event);
}

bool CustRecordPane::load(qint64 custNo)
{
    const std::optional<CustomerRow> row = loadCustomer(custNo);
    if (!row) {
        customerGone();
        return false;
    }
    fillRecord(*row);
    m_kept = KeptValues::of(*row);
    m_loaded = *row;
    // The holder is named as the staff table names it now, also one registered after the login.
    showLockHolder(row->lockChagCD != 0 ? readCustLock(custNo) : CustLock {});
    const std::pair<QPushButton *, const char *> checks[] = {{ui.cmd_Mail_List, "Get_Cnt_MailRireki"},
        {ui.Cmd_DM_List, "Get_Cnt_DMRireki"}, {ui.cmd_Fax_List, "Get_Cnt_FAXRireki"}};
    for (int k = 0; k < 3; ++k) {
        bool has = false;
        const qint64 n = row->custNo;
        guarded(window(), kWin, QString::fromLatin1(checks[k].second),
            [&has, k, n] { has = hasHistory(HistoryKind(k), n); });
        checks[k].first->setVisible(has);
    }
    ui.cmd_cust_Del->show();
    ui.cmd_cust_upd->show();
    return true;
}

void CustRecordPane::fillRecord(const CustomerRow &r)
{
    ui.Opt_kubun[r.custType == 0 ? 0 : 1]->setChecked(true);
    ui.lbl_CustNo->setText(custNoLabel(r.custNo));
    ui.Opt_class[r.custClass == 0 ? 0 : 1]->setChecked(true);
    ui.txt_CompName_Kana->setText(r.compNameKana);
    ui.txt_CompName_Kanji->setText(r.compNameKanji);
    ui.txt_Post->setText(r.post);
    ui.txt_Tanto->setText(r.tanto);
    selectStoredItem(ui.cbo_gyoDai, r.gyoDai, QStringLiteral("業種"));
    ui.Opt_sex[(r.sex == 0 || r.sex == 1) ? int(r.sex) : 2]->setChecked(true);
    const QDate birthday = storedDate(r.birthday);
    if (!birthday.isValid()) {
        ui.Opt_Birth[0]->setChecked(true);
        ui.DTP_BirthDay->hide();
        ui.lbl_old->clear();
    } else {
        ui.Opt_Birth[1]->setChecked(true);
        ui.DTP_BirthDay->setDate(birthday);
        ui.lbl_old->setText(QString::number(ageOn(birthday, Services::clock().now().date())));
    }
    ui.txt_ZipCD->setText(r.zipCD);
    selectStoredItem(ui.cbo_todo, r.todo, QStringLiteral("都道府県"));
    selectStoredShiku(ui.cbo_Shiku, r.addr1);
    ui.txt_Addr2->setText(r.addr2);
    ui.txt_Addr3->setText(r.addr3);
    ui.Txt_tel1->setText(r.tel1);
    ui.Txt_tel2->setText(r.tel2);
    ui.txt_email->setText(r.email);
    ui.cmd_MAIL->setVisible(!r.email.isEmpty());
    ui.txt_fax->setText(r.fax);
    ui.txt_url->setText(r.url);
    ui.Cmd_Web->setVisible(!r.url.isEmpty());
    QString biko = r.biko;
    biko.replace(kCrLf, QStringLiteral("\n"));
    ui.txt_alart->setPlainText(biko);
    ui.Txt_Free->setText(r.gyoSho);
    const QDate newDate = storedDate(r.newDate);
    ui.Txt_Indate->setText(newDate.isValid() ? newDate.toString(QStringLiteral("yyyy/MM/dd")) : QString());
    ui.chk_NoMail->setChecked(r.mailNoFlg == 1);
    ui.Chk_NoFAX->setChecked(r.faxNoFlg == 1);
    ui.Chk_NoDM->setChecked(r.dmNoFlg == 1);
}

void CustRecordPane::Opt_class_Click()
{
    const bool company = ui.Opt_class[0]->isChecked();
    ui.lbl_CompName_Kana->setText(company ? QStringLiteral("会社名(ｶﾅ)") : QStringLiteral("お名前(ｶﾅ)"));
    ui.lbl_CompName_Kanji->setText(company ? QStringLiteral("会社名") : QStringLiteral("お名前"));
    ui.Pic_Custmer->setVisible(!company);
    ui.Pic_comp->setVisible(company);
    ui.cmd_websr->setVisible(company);
}

qint64 CustRecordPane::shownCustNo() const
{
    return ui.lbl_CustNo->text().trimmed().toLongLong();
}

std::optional<qint64> CustRecordPane::editedCustNo() const
{
    if (mode() == FormMode::Edit && !ui.lbl_CustNo->text().isEmpty())
        return shownCustNo();
    return std::nullopt;
}

void CustRecordPane::hideRecordButtons()
{
    for (QPushButton *b : {ui.cmd_cust_add, ui.cmd_cust_upd, ui.cmd_cust_Del})
        b->hide();
}

void CustRecordPane::endNameEntry()
{
    if (ui.txt_CompName_Kanji->hasFocus())
        ui.txt_CompName_Kanji->clearFocus();
}

void CustRecordPane::startAdd(const QString &tel1)
{
    prepare();
    clearFields();
    m_kept = {};
    ui.Opt_kubun[defaultProspect() ? 1 : 0]->setChecked(true);
    ui.Opt_class[defaultPerson() ? 1 : 0]->setChecked(true);
    ui.Opt_sex[2]->setChecked(true);
    ui.Opt_Birth[0]->setChecked(true);
    ui.lbl_old->clear();
    ui.cbo_gyoDai->setCurrentIndex(0);
    ui.cbo_todo->setCurrentIndex(0);
    m_mode->setMode(FormMode::Add);
    ui.Txt_tel1->setText(tel1);
}

void CustRecordPane::startEdit()
{
    m_mode->setMode(FormMode::Edit);
}

void CustRecordPane::editIfOffered()
{
    if (ui.cmd_cust_upd->isVisibleTo(window()) && ui.cmd_cust_upd->isEnabled())
        startEdit();
}

void CustRecordPane::releaseEditLock()
{
    if (mode() != FormMode::Edit)
        return;
    // A failure is reported and view mode follows anyway.
    const qint64 n = shownCustNo();
    guarded(window(), kWin, QStringLiteral("cmd_cust_cancel_Click"),
        [n] { clearCustLock(n, globals().loginChagCD); });
}

// A delete's hold (another PC's delete question open) is named as the delete, not as an edit.
bool CustRecordPane::lockQuestion(bool forDelete, const CustLock &lock)
{
    const bool heldForDelete = lock.deleteHold();
    const QString text = QStringLiteral("現在このお客様は、[") + lock.lockTime() + QStringLiteral("]より、")
        + (heldForDelete ? lockHolderText(lock) + QStringLiteral("が削除しようとしています。")
                         : lockBanner(lock) + QStringLiteral("です。"))
        + (forDelete ? QStringLiteral("編集ロックを強制解除して削除しますか？")
                     : QStringLiteral("編集ロックを強制解除して編集モードに移行しますか？"));
    return Services::messages().askYesNo(window(), globals().appTitle, text);
}

void CustRecordPane::customerGone()
{
    Services::messages().information(window(), globals().appTitle,
        QStringLiteral("選択した顧客情報が存在しません。") + kCrLf
            + QStringLiteral("システム管理者に確認してください"));
    ui.cmd_cust_Del->hide();
    ui.cmd_cust_upd->hide();
}

QWidget *CustRecordPane::editingWindow(qint64 custNo)
{
    CustRecordPane *editor = editors().value(custNo);
    return editor ? editor->window() : nullptr;
}

// Another window of this program that edits the customer keeps it: the edit or delete here is
// refused, naming the buttons that end that edit, and the editing window is brought forward.
// The lock is the staff code's, so the lock question would offer to take over this program's
// own edit.
bool CustRecordPane::refusedWhileEditedElsewhere(qint64 n, const QString &action)
{
    CustRecordPane *editor = editors().value(n);
    if (!editor || editor == this)
        return false;
    Services::messages().information(window(), globals().appTitle,
        QStringLiteral("このお客様は、このパソコンの別のウィンドウで編集中です。") + kCrLf
            + QStringLiteral("そのウィンドウで「更新する」か「取　消」を押してから") + action
            + QStringLiteral("してください。"));
    bringForward(editor->window());
    return true;
}

// The gate of edit mode.
bool CustRecordPane::takeEditLock()
{
    const qint64 n = shownCustNo();
    if (refusedWhileEditedElsewhere(n, QStringLiteral("編集")))
        return false;
    // Claimed before the lock question, so no other window starts meanwhile.
    editors().insert(n, this);
    if (!takeEditLockOf(n)) {
        endEditClaim();
        return false;
    }
    return true;
}

// The lock is taken in one statement when it is free or one this program took and still holds,
// so two PCs cannot both enter edit mode; any other lock, also the staff code's own (the same
// login on another PC, a program that was killed), is asked about. The question rests on the
// holder found now, not on the load. The edit starts
// from the row read with the lock, not from the values shown: another window of this program (or
// another PC) may have saved the customer since this window showed it.
bool CustRecordPane::takeEditLockOf(qint64 n)
{
    QWidget *w = window();
    LockAttempt attempt;
    if (!guarded(w, kWin, QStringLiteral("cmd_cust_upd_Click"),
            [&] { attempt = takeCustLock(n, Services::clock().now(), globals().loginChagCD); }))
        return false;
    std::optional<CustomerRow> row = attempt.row;
    if (!attempt.taken && attempt.lock.exists) {
        // Whoever holds it, also a code the staff list read at the login does not know.
        showLockHolder(attempt.lock);
        if (!lockQuestion(false, attempt.lock))
            return false;
        // When it cannot be taken over the window stays in view mode.
        if (!guarded(w, kWin, QStringLiteral("cmd_cust_upd_Click"),
                [n, &row] { row = setCustLock(n, Services::clock().now(), globals().loginChagCD); }))
            return false;
    }
    if (!row) {
        customerGone();
        return false;
    }
    fillRecord(*row);
    m_kept = KeptValues::of(*row);
    m_loaded = *row;
    return true;
}

CustomerEntry CustRecordPane::entryFromPane() const
{
    auto comboItem = [](const QComboBox *c) -> std::optional<QString> {
        if (c->currentIndex() < 0)
            return std::nullopt;
        return storedItemText(c);
    };
    CustomerEntry e;
    e.kubunCustomer = ui.Opt_kubun[0]->isChecked();
    e.classCompany = ui.Opt_class[0]->isChecked();
    e.kana = ui.txt_CompName_Kana->text();
    e.kanji = ui.txt_CompName_Kanji->text();
    e.post = ui.txt_Post->text();
    e.tanto = ui.txt_Tanto->text();
    e.zip = ui.txt_ZipCD->text();
    e.todo = comboItem(ui.cbo_todo);
    if (ui.cbo_Shiku->currentIndex() >= 0)
        e.shiku = shikuValue(ui.cbo_Shiku);
    e.gyoDai = comboItem(ui.cbo_gyoDai);
    e.addr2 = ui.txt_Addr2->text();
    e.addr3 = ui.txt_Addr3->text();
    e.tel1 = ui.Txt_tel1->text();
    e.tel2 = ui.Txt_tel2->text();
    e.email = ui.txt_email->text();
    e.fax = ui.txt_fax->text();
    e.url = ui.txt_url->text();
    e.free = ui.Txt_Free->text();
    // Stored with the line breaks of the Windows text box.
    e.biko = ui.txt_alart->toPlainText().replace(QLatin1Char('\n'), kCrLf);
    e.noMail = ui.chk_NoMail->isChecked();
    e.noFax = ui.Chk_NoFAX->isChecked();
    e.noDM = ui.Chk_NoDM->isChecked();
    e.sexOption = ui.grp_sex->checkedId();
    e.birthSpecified = !ui.Opt_Birth[0]->isChecked();
    e.birthday = ui.DTP_BirthDay->date();
    return e;
}

void CustRecordPane::cmd_cust_Set_Click()
{
    const QString procedure = QStringLiteral("cmd_cust_Set_Click");
    QWidget *w = window();
    const QString title = globals().appTitle;
    auto &msg = Services::messages();
    if (blankOfEitherWidth(ui.txt_CompName_Kanji->text())) {
        msg.information(w, title,
            QStringLiteral("名前・会社名(漢字)が入力されていません。") + kCrLf
                + QStringLiteral("名前・会社名(漢字)を入力してください。"));
        CtlSetFocus(ui.txt_CompName_Kanji);
        return;
    }
    const QString zip = trimBlanks(ui.txt_ZipCD->text());
    if (!zip.isEmpty() && !zipAcceptable(zip)) {
        msg.information(w, title,
            QStringLiteral("郵便番号が正しくありません。") + kCrLf
                + QStringLiteral("郵便番号を正しく入力してください。"));
        CtlSetFocus(ui.txt_ZipCD);
        return;
    }
    const QString mail = trimBlanks(ui.txt_email->text());
    if (!mail.isEmpty() && !emailAcceptable(mail)) {
        msg.information(w, title,
            QStringLiteral("メールアドレスが正しくありません。") + kCrLf
                + QStringLiteral("メールアドレスを正しく入力してください。"));
        CtlSetFocus(ui.txt_email);
        return;
    }
    if (!m_oneCustomer) {
        qint64 count = 0;
        const std::optional<qint64> self = editedCustNo();
        // The counts are the save's: a failure (another PC writing the file) is the save's and
        // ends it before the confirmation.
        if (!guarded(w, kWin, procedure, [&] {
                count = countRows(duplicateCountSql(
                    duplicateCondition(ui.txt_CompName_Kanji->text(), ui.Txt_tel1->text(), self)));
            }))
            return;
        if (count > 0
            && !msg.askYesNo(w, title,
                QStringLiteral("同じ名前の登録が既にあります。") + kCrLf
                    + QStringLiteral("このまま登録をしてもよろしいですか？") + kCrLf + kCrLf
                    + QStringLiteral("「いいえ」で重複リストを表示します。"))
            && !showDuplicates(procedure))
            return;
    }
    const bool adding = mode() == FormMode::Add;
    if (!msg.askYesNo(w, title,
            QStringLiteral("名前・会社名：") + ui.txt_CompName_Kanji->text()
                + (adding ? QStringLiteral(" 様を登録します。") : QStringLiteral(" 様を更新します。")) + kCrLf
                + QStringLiteral("よろしいですか？")))
        return;

    qint64 n = 0;
    bool counterFailed = false;
    ReplaceOutcome outcome = ReplaceOutcome::Saved;
    CustLock lockFound;
    const CustomerEntry entry = entryFromPane();
    if (!guarded(w, kWin, procedure, [&] {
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
                outcome = replaceCustomer(n, entry, m_loaded, now, globals().loginChagCD, &lockFound);
            }
        }))
        return;
    if (outcome != ReplaceOutcome::Saved) {
        // Nothing was written: the typed values stay for the user to keep.
        QString why;
        if (outcome == ReplaceOutcome::Missing)
            why = deletedByThisProgram(n)
                ? QStringLiteral(
                    "このお客様の情報はこのパソコンの別のウィンドウで削除されたため、更新できませんでした。")
                : QStringLiteral("このお客様の情報は他のパソコンで削除されたため、更新できませんでした。");
        else if (outcome == ReplaceOutcome::HeldForDelete)
            why = QStringLiteral("現在") + lockHolderText(lockFound)
                + QStringLiteral(
                    "が他のパソコンでこのお客様を削除しようとしているため、更新できませんでした。");
        else if (outcome == ReplaceOutcome::LockLost) {
            why = (lockFound.held() ? QStringLiteral("編集ロックが解除され、現在") + lockBanner(lockFound)
                              + QStringLiteral("のため")
                                    : QStringLiteral("編集ロックが他のパソコンで解除されたため"))
                + QStringLiteral("、更新できませんでした。");
        } else
            why = QStringLiteral(
                "このお客様の情報は、表示した後に他のパソコンで更新されたため、更新できませんでした。");
        // A deleted customer cannot be shown again, only added anew: in the customer window,
        // as the one-customer window adds none.
        const QString kept = QStringLiteral("入力した内容は画面に残っています。控えを取ってから「")
            + ui.cmd_cust_cancel->text();
        // A delete not confirmed gives the lock back: the same save then goes through.
        if (outcome == ReplaceOutcome::HeldForDelete) {
            msg.warning(w, title,
                why + kCrLf
                    + QStringLiteral("入力した内容は画面に残っています。控えを取っておき、削除が取りや"
                                     "められたら、もう一度「")
                    + ui.cmd_cust_Set->text() + QStringLiteral("」を押してください。"));
            return;
        }
        msg.warning(w, title,
            why + kCrLf + kept
                + (outcome != ReplaceOutcome::Missing
                        ? QStringLiteral("」で最新の内容を表示し、編集し直してください。")
                        : m_oneCustomer ? QStringLiteral("」を押してこの画面を閉じ、顧客管理の「")
                            + ui.cmd_cust_add->text() + QStringLiteral("」で追加し直してください。")
                                        : QStringLiteral("」を押し、「") + ui.cmd_cust_add->text()
                            + QStringLiteral("」で追加し直してください。")));
        return;
    }
    if (counterFailed) {
        showCounterFailure(w, CounterKind::CustNo);
        return;
    }
    msg.information(w, title,
        adding ? QStringLiteral("顧客情報を登録しました。") : QStringLiteral("顧客情報を更新しました。"));
    if (!adding)
        guarded(w, kWin, procedure, [n] { clearCustLock(n, globals().loginChagCD); });
    globals().custUpdFlg = 1;
    emit saved(n, adding);
}

// The lock is read when 削除 is pressed, not taken from the load: another PC may have entered
// edit mode since. A lock the user agrees to break is taken over until the delete ends, so its
// holder's save is refused meanwhile rather than reported as done and then deleted; a delete not
// confirmed puts it back. The delete then removes the row only while the lock is as taken (or free
// as asked), so a lock taken while a question is open is asked about in turn. An edit in another
// window of this program is not asked about: its lock is ours. (The questions are modal, so no
// window here starts an edit while they are open.)
void CustRecordPane::cmd_cust_Del_Click()
{
    QWidget *w = window();
    const QString procedure = QStringLiteral("cmd_cust_Del_Click");
    const qint64 n = shownCustNo();
    if (refusedWhileEditedElsewhere(n, QStringLiteral("削除")))
        return;
    CustLock lock;
    if (!guarded(w, kWin, procedure, [n, &lock] { lock = readCustLock(n); }))
        return;
    CustLock held, displaced; // the lock taken over for the delete and the one it replaced
    auto giveBack = [&] {
        CustLock now;
        if (held.held() && guarded(w, kWin, procedure, [&] {
                giveLockBack(n, held, displaced);
                now = readCustLock(n);
            }))
            showLockHolder(now);
    };
    // After the delete failed (its box shown): no second wait or box. A lock not given back stays
    // this program's, released when its last customer window closes.
    auto giveBackQuietly = [&] {
        if (!held.held())
            return;
        try {
            Database::NoLockWait noWait;
            giveLockBack(n, held, displaced);
            showLockHolder(readCustLock(n));
        } catch (const DbError &) { }
    };
    bool confirmed = false;
    DeleteOutcome outcome = DeleteOutcome::Missing;
    while (lock.exists) {
        showLockHolder(lock);
        if (lock.held() && !(held.held() && lock == held)) {
            if (!lockQuestion(true, lock)) {
                giveBack();
                return;
            }
            DeleteHold hold;
            if (!guarded(w, kWin, procedure, [&] {
                    hold = holdLockToDelete(n, lock, Services::clock().now(), globals().loginChagCD);
                })) {
                giveBack();
                return;
            }
            if (!hold.taken) {
                lock = hold.lock; // changed since it was asked about
                continue;
            }
            displaced = lock;
            held = lock = hold.lock;
        }
        if (!confirmed
            && !Services::messages().askYesNo(w, globals().appTitle,
                QStringLiteral("名前・会社名：") + ui.txt_CompName_Kanji->text()
                    + QStringLiteral(" 様のデータを削除します。") + kCrLf
                    + QStringLiteral("よろしいですか？"))) {
            giveBack();
            return;
        }
        confirmed = true;
        CustLock found;
        if (!guarded(w, kWin, procedure,
                [n, &lock, &found, &outcome] { outcome = deleteCustomerAsAsked(n, lock, &found); })) {
            giveBackQuietly();
            return;
        }
        if (outcome != DeleteOutcome::LockChanged)
            break;
        lock = found;
    }
    forgetCustLock(n);
    // Gone either way; a row another PC deleted first is not reported as deleted here.
    Services::messages().information(w, globals().appTitle,
        outcome == DeleteOutcome::Deleted
            ? QStringLiteral("顧客情報を削除しました。")
            : QStringLiteral("この顧客情報は他のパソコンで既に削除されています。"));
    globals().custUpdFlg = 1;
    emit deleted();
}

// The banner of the lock a row holds now (hidden when free); the lock questions show its time.
void CustRecordPane::showLockHolder(const CustLock &lock)
{
    const QString banner = lockBanner(lock);
    m_kept.lockDate = lock.lockDate;
    ui.Lbl_Lock_Info->setText(banner);
    ui.Lbl_Lock_Info->setVisible(!banner.isEmpty());
}

void CustRecordPane::Cmd_CustCheck_Click()
{
    showDuplicates(QStringLiteral("Cmd_CustCheck_Click"));
}

// A failing count is reported under the procedure that asked for the list; false then.
bool CustRecordPane::showDuplicates(const QString &procedure)
{
    QWidget *w = window();
    if (blankOfEitherWidth(ui.txt_CompName_Kanji->text()))
        return true;
    const std::optional<qint64> self = editedCustNo();
    BoundSql condition;
    qint64 count = 0;
    if (!guarded(w, kWin, procedure, [&] {
            condition = duplicateCondition(ui.txt_CompName_Kanji->text(), ui.Txt_tel1->text(), self);
            count = countRows(duplicateCountSql(condition));
        }))
        return false;
    if (count > 0) {
        F11_Cust_Check list(duplicateListSql(condition), w);
        list.exec();
        globals().custSubWinFlg = 0;
        emit duplicatesShown();
    } else {
        Services::messages().information(w, globals().appTitle, QStringLiteral("重複はありません。"));
    }
    CtlSetFocus(ui.txt_ZipCD);
    return true;
}

void CustRecordPane::Cmd_MAP_Click()
{
    QWidget *w = window();
    const QString url = mapAddress(storedItemText(ui.cbo_todo), shikuValue(ui.cbo_Shiku),
        ui.txt_Addr2->text(), ui.cbo_todo->currentIndex() > 0, ui.cbo_Shiku->currentIndex() > 0);
    if (!url.isEmpty())
        OpenWebPage(url, w);
}

void CustRecordPane::Cmd_Root_Click()
{
    QWidget *w = window();
    const CompInfo &c = masterCache().compInfo;
    if (trimBlanks(c.Todo).isEmpty() || trimBlanks(c.Shiku).isEmpty() || trimBlanks(c.Address).isEmpty()) {
        Services::messages().information(w, globals().appTitle,
            QStringLiteral("自社住所が設定されていません。") + kCrLf
                + QStringLiteral("メインメニューの「自社（店舗）情報登録」で住所を登録してください"));
        return;
    }
    if (ui.cbo_todo->currentIndex() <= 0 || ui.cbo_Shiku->currentIndex() <= 0
        || trimBlanks(ui.txt_Addr2->text()).isEmpty())
        return;
    OpenWebPage(routeAddress(c.Todo + c.Shiku + c.Address,
                    storedItemText(ui.cbo_todo) + shikuValue(ui.cbo_Shiku) + ui.txt_Addr2->text(),
                    Services::clock().now()),
        w);
}

void CustRecordPane::cmd_MAIL_Click()
{
    QWidget *w = window();
    const QUrl url = mailtoAddress(ui.txt_email->text());
    if (!url.isValid())
        return;
    OpenUrlOrWarn(url, w);
}

void CustRecordPane::openHistory(int kind)
{
    QWidget *w = window();
    WindowRequest request;
    request.modal = true;
    request.parent = w;
    request.selCustNo = long(shownCustNo());
    request.rirekiKind = kind;
    WindowOpener::instance().open(QStringLiteral("F01_Rireki_List"), request);
}

} // namespace tolva::customer
