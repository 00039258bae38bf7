/*
 * Runs the FAX cover-text editor: a list of the live templates, three text fields bound to its
 * selected row, and a panel of seven insert buttons that drop a marker at the caret of the last
 * focused field. Mode_init returns the dialog to view mode and reloads the list. Reloading
 * reselects the template numbered m_Lng_Sel_No, which the constructor first takes from the
 * opener's label and each save, copy or delete then resets. Add and Edit lock the list, so the
 * selected row's number stays the one a save, delete or OK acts on. Every database call runs
 * inside guarded, and a failed call leaves the screen as it was.
 */
#include "fax/F80_HC_FAXEDIT.h"

#include "common/AppGlobals.h"
#include "common/WebLinks.h"
#include "common/WindowCaption.h"
#include "ui/ErrorBox.h"
#include "ui/FieldBehaviour.h"
#include "ui/FieldTable.h"
#include "ui/FormModeController.h"
#include "ui/Look.h"
#include "ui/Services.h"
#include "ui/ShellRoutines.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTreeWidget>

namespace tolva {

using namespace fax;

namespace {

const QString kWindow = QStringLiteral("F80_HC_FAXEDIT");
// Background of the text fields and their frames in view mode, and of the list while a mode is
// active.
const QColor kLocked = vbColor(0xE0FEFE);
// Used both as the title field's maxLength and in Ins_FAXCol, which refuses a marker that would
// push the title past it.
constexpr int kTitleMax = 30;

// Creates a button placed in twips through tw. Auto-default is off, so Enter in a field does not
// press whichever button last had focus.
QPushButton *button(
    QWidget *parent, const char *name, const QString &text, QRect twips, const QString &tip = {})
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(tw(twips.x()), tw(twips.y()), tw(twips.width()), tw(twips.height()));
    b->setAutoDefault(false);
    b->setToolTip(tip);
    return b;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, QRect twips)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(tw(twips.x()), tw(twips.y()), tw(twips.width()), tw(twips.height()));
    return l;
}

// Entry n of each table belongs to faxMarkers().at(n) and to the button Cmd_Ins_<n+1>, whose click
// calls Ins_FAXCol(n + 1).
const char *const kInsLabels[7]
    = {"名前・会社名", "部署名", "担当者名", "都道府県", "市区町村", "顧客番号", "業種大分類"};
const char *const kInsTips[7] = {"名前・会社名の代替文字を挿入します。", "部署名の代替文字を挿入します。",
    "担当者名の代替文字を挿入します。", "都道府県の代替文字を挿入します。",
    "市区町村の代替文字を挿入します。", "顧客番号の代替文字を挿入します。", "業種の代替文字を挿入します。"};

} // namespace

F80_HC_FAXEDIT::F80_HC_FAXEDIT(QWidget *parent) : QDialog(parent)
{
    // The object name matches kWindow, the window name passed to every guarded call.
    setObjectName(kWindow);
    setWindowTitle(windowCaption(QStringLiteral("FAX送付文編集")));
    buildUi();
    // The number of the template the FAX window shows, read once from its label.
    if (parent)
        if (const auto *no = parent->findChild<QLabel *>(QStringLiteral("lbl_FAX_Honbun_No")))
            m_Lng_Sel_No = no->text().trimmed().toLongLong();
    // Needs buildUi done first, since it drives m_mode, m_fields and the list. It also fills the
    // list and selects m_Lng_Sel_No, where 0 means the sample, No. 1.
    Mode_init();
    centreOnScreen(this);
}

void F80_HC_FAXEDIT::buildUi()
{
    setFont(uiFont(9));
    setFixedSize(tw(9915), tw(10005));
    setWindowFlags(
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setBackground(this, vbColor(0xE4DCCB));

    label(this, "Lbl_SRList", QStringLiteral("　登録FAX本文一覧"), {120, 120, 5000, 300});
    lbl_FAXCnt = label(this, "lbl_FAXCnt", QString(), {6000, 120, 1500, 300});
    cmd_up = button(this, "cmd_up", QStringLiteral("▲"), {8700, 100, 450, 320});
    cmd_down = button(this, "cmd_down", QStringLiteral("▼"), {9200, 100, 450, 320});
    Lsv_FAXList = new QTreeWidget(this);
    Lsv_FAXList->setObjectName(QStringLiteral("Lsv_FAXList"));
    Lsv_FAXList->setGeometry(tw(120), tw(450), tw(9600), tw(1900));
    Lsv_FAXList->setRootIsDecorated(false);
    Lsv_FAXList->setColumnCount(5);
    Lsv_FAXList->setHeaderLabels({QStringLiteral("No."), QStringLiteral("件名"), QStringLiteral("更新日"),
        QStringLiteral("本文1"), QStringLiteral("本文2")});
    // Columns 3 and 4 have width 0 and are hidden. They carry the greeting and body so
    // showSelected can fill the fields from the row alone.
    const int widths[5] = {800, 5500, 1500, 0, 0};
    for (int i = 0; i < 5; ++i) {
        Lsv_FAXList->setColumnWidth(i, tw(widths[i]));
        Lsv_FAXList->setColumnHidden(i, widths[i] == 0);
    }
    Lsv_FAXList->setSortingEnabled(false);
    // The order starts as Descending, so the first header click sorts ascending.
    connect(Lsv_FAXList->header(), &QHeaderView::sectionClicked, this,
        [this, order = Qt::DescendingOrder](int column) mutable {
            // LsvSort: the order flips on every click, whatever the column.
            order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
            Lsv_FAXList->sortItems(column, order);
        });
    // Only a click updates the fields. Get_FAXEditList calls showSelected itself after setting the
    // current item.
    connect(Lsv_FAXList, &QTreeWidget::itemClicked, this, [this] { showSelected(); });

    Cmd_FAX_ADD = button(this, "Cmd_FAX_ADD", QStringLiteral("FAX文章を追加する"), {120, 2420, 2200, 360},
        QStringLiteral("FAX文章を追加します。（追加モードに移行）"));
    Cmd_FAX_UPD = button(this, "Cmd_FAX_UPD", QStringLiteral("FAX文章を編集する"), {2400, 2420, 2200, 360},
        QStringLiteral("選択されているFAX文章を編集します。（編集モードに移行）"));
    Cmd_FAX_Copy = button(this, "Cmd_FAX_Copy", QStringLiteral("FAX文章をコピーする"),
        {4680, 2420, 2200, 360}, QStringLiteral("選択されているFAX文章をコピーします。"));
    Cmd_FAX_DEL = button(this, "Cmd_FAX_DEL", QStringLiteral("削除する"), {6960, 2420, 1400, 360},
        QStringLiteral("選択されているFAX文章を削除します。"));

    Lbl_Back1 = label(this, "Lbl_Back1", QString(), {100, 3680, 5900, 1940});
    lbl_Back2 = label(this, "lbl_Back2", QString(), {100, 5920, 5900, 3040});
    // The same options serve all three fields. The title differs only by its maxLength.
    const FieldOptions plain {.enterMovesOn = false, .focusLook = false, .cleanOnLeave = false};
    FieldOptions title = plain;
    title.maxLength = kTitleMax;
    m_fields = new FieldTable(this,
        {
            {.name = "Txt_FAXTitle",
                .at = {120, 3090, 5860, 300},
                .caption = "FAXタイトル (30文字) ※代替文字変換後を含めて、30文字です。",
                .captionName = "lbl_FAXTitle",
                .captionAt = {120, 2830, 5860, 260},
                .options = title,
                .column = "FAXTitle"},
            {.name = "Txt_FAX1",
                .kind = FieldKind::MultiLine,
                .at = {120, 3700, 5860, 1900},
                .caption = "FAX挨拶文(10行)",
                .captionName = "Lbl_FAX1",
                .captionAt = {120, 3440, 3000, 260},
                .options = plain,
                .column = "FAXHonbun1"},
            {.name = "Txt_FAX2",
                .kind = FieldKind::MultiLine,
                .at = {120, 5940, 5860, 3000},
                .caption = "FAX内容文(22行)",
                .captionName = "Lbl_FAX2",
                .captionAt = {120, 5680, 3000, 260},
                .options = plain,
                .column = "FAXHonbun2"},
        });
    // The names passed to get must match the .name entries above, or the pointers used everywhere
    // below are null.
    Txt_FAXTitle = m_fields->get<QLineEdit>(QStringLiteral("Txt_FAXTitle"));
    Txt_FAX1 = m_fields->get<QPlainTextEdit>(QStringLiteral("Txt_FAX1"));
    Txt_FAX2 = m_fields->get<QPlainTextEdit>(QStringLiteral("Txt_FAX2"));
    Txt_FAX1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Txt_FAX2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The filter only records which of the three fields last gained focus. Ins_FAXCol inserts into
    // that field.
    for (QWidget *w : {static_cast<QWidget *>(Txt_FAXTitle), static_cast<QWidget *>(Txt_FAX1),
             static_cast<QWidget *>(Txt_FAX2)})
        w->installEventFilter(this);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Pic_MailCol"));
    panel->setGeometry(tw(6100), tw(3090), tw(3700), tw(5600));
    label(panel, "Lbl_Info1", QStringLiteral("件名、本文に次の項目を挿入することが\nできます。"),
        {0, 0, 3700, 400})
        ->setWordWrap(true);
    label(panel, "Lbl_Info2",
        QStringLiteral("挿入したい場所で「挿入」ボタンを押して、\n文章内に代替文字を設定してください。"),
        {0, 400, 3700, 600})
        ->setWordWrap(true);
    for (int n = 0; n < 7; ++n) {
        const int y = 1050 + n * 380;
        label(panel, QByteArray("Lbl_Ins_" + QByteArray::number(n + 1)).constData(),
            QString::fromUtf8(kInsLabels[n]), {0, y, 1100, 340});
        // Each box starts with its marker text. Ins_FAXCol inserts whatever the box holds, and
        // Mode_init writes the markers back.
        auto *box = new QLineEdit(faxMarkers().at(n), panel);
        box->setObjectName(QStringLiteral("Txt_Ins_%1").arg(n + 1));
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignCenter);
        box->setGeometry(tw(1130), tw(y), tw(1950), tw(340)); // 2 px after its caption
        box->setFocusPolicy(Qt::NoFocus);
        Txt_Ins[n] = box;
        Cmd_Ins[n] = button(panel, QByteArray("Cmd_Ins_" + QByteArray::number(n + 1)).constData(),
            QStringLiteral("挿入"), {3110, y, 590, 340}, QString::fromUtf8(kInsTips[n]));
        Cmd_Ins[n]->setFocusPolicy(Qt::NoFocus); // the caret stays in the text being edited
        connect(Cmd_Ins[n], &QPushButton::clicked, this, [this, n] { Ins_FAXCol(n + 1); });
    }
    lbl_Mode_Info = label(panel, "lbl_Mode_Info", QString(), {0, 3780, 1600, 400});
    setTextColor(lbl_Mode_Info, vbColor(0x0000FF));
    setBackground(lbl_Mode_Info, vbColor(0x9CFFFF));
    lbl_Mode_Info->setFrameShape(QFrame::Box);
    lbl_Mode_Info->setAlignment(Qt::AlignCenter);
    Cmd_MData_Set = button(panel, "Cmd_MData_Set", QStringLiteral("登録する"), {0, 4300, 1700, 400},
        QStringLiteral("文章を登録、更新します。"));
    Cmd_MData_Cancel = button(panel, "Cmd_MData_Cancel", QStringLiteral("取　消"), {1800, 4300, 1700, 400},
        QStringLiteral("モードを取り消しします。"));

    Cmd_HELP = button(this, "Cmd_HELP", QStringLiteral("ヘルプ"), {120, 9100, 900, 420});
    cmd_OK = button(this, "cmd_OK", QStringLiteral("O  K（この送付文を選択）"), {5200, 9100, 2600, 420},
        QStringLiteral("選択されている文章を確定します。"));
    cmd_cancel = button(this, "cmd_cancel", QStringLiteral("キャンセル"), {7900, 9100, 1800, 420},
        QStringLiteral("編集画面を閉じます。"));

    // The Set and Cancel buttons and the mode label are shown only in Add or Edit. Add, Cancel and
    // the arrow buttons are enabled only in View. The insert buttons are enabled only in Add or
    // Edit.
    m_mode = new FormModeController(this, m_fields);
    m_mode->showIn(QStringLiteral("Cmd_MData_Set"), FormMode::Add | FormMode::Edit);
    m_mode->showIn(QStringLiteral("Cmd_MData_Cancel"), FormMode::Add | FormMode::Edit);
    m_mode->showIn(QStringLiteral("lbl_Mode_Info"), FormMode::Add | FormMode::Edit);
    for (const char *b : {"Cmd_FAX_ADD", "cmd_cancel", "cmd_up", "cmd_down"})
        m_mode->enableIn(QString::fromLatin1(b), FormMode::View);
    for (int n = 1; n <= 7; ++n)
        m_mode->enableIn(QStringLiteral("Cmd_Ins_%1").arg(n), FormMode::Add | FormMode::Edit);
    m_mode->setFirstField(QStringLiteral("Txt_FAXTitle"));

    connect(Cmd_FAX_ADD, &QPushButton::clicked, this, [this] { startMode(true); });
    connect(Cmd_FAX_UPD, &QPushButton::clicked, this, [this] {
        // The sample is recognised by the text "1" in the No. column of the current row.
        if (Lsv_FAXList->topLevelItemCount() > 0 && selectedNo() == QLatin1String("1")) {
            // What the user can do instead: the sample's copy is an ordinary text.
            Services::messages().information(this, globals().appTitle,
                QStringLiteral("サンプル文章は編集できません。\r\n「") + Cmd_FAX_Copy->text()
                    + QStringLiteral("」でサンプルのコピーを作り、そのコピーを編集してください。"));
            return;
        }
        startMode(false);
    });
    connect(Cmd_MData_Set, &QPushButton::clicked, this, [this] { Cmd_MData_Set_Click(); });
    // Cancelling a mode discards the typed texts: Mode_init clears the fields and reloads the
    // list.
    connect(Cmd_MData_Cancel, &QPushButton::clicked, this, [this] { Mode_init(); });
    connect(Cmd_FAX_Copy, &QPushButton::clicked, this, [this] { Cmd_FAX_Copy_Click(); });
    connect(Cmd_FAX_DEL, &QPushButton::clicked, this, [this] { Cmd_FAX_DEL_Click(); });
    connect(cmd_OK, &QPushButton::clicked, this, [this] { cmd_OK_Click(); });
    connect(cmd_cancel, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cmd_HELP, &QPushButton::clicked, this,
        [this] { OpenWebPage(helpBaseUrl() + QStringLiteral("help/fa.html#fa0102"), this); });
}

void F80_HC_FAXEDIT::setTextLook(bool editable)
{
    // The two background labels sit behind the multi-line fields, so they get the same colour as
    // the fields.
    const QColor back = editable ? QColor(Qt::white) : kLocked;
    for (QWidget *w : {static_cast<QWidget *>(Txt_FAXTitle), static_cast<QWidget *>(Txt_FAX1),
             static_cast<QWidget *>(Txt_FAX2), static_cast<QWidget *>(Lbl_Back1),
             static_cast<QWidget *>(lbl_Back2)})
        setBackground(w, back);
}

void F80_HC_FAXEDIT::Mode_init()
{
    // Upd, Del and Copy are enabled by hand here, because startMode disables them and the mode
    // controller does not manage them. OK stays off until showSelected finds a row.
    m_mode->setMode(FormMode::View);
    Cmd_FAX_UPD->setEnabled(true);
    Cmd_FAX_DEL->setEnabled(true);
    Cmd_FAX_Copy->setEnabled(true);
    cmd_OK->setEnabled(false);
    Lsv_FAXList->setEnabled(true);
    setBackground(Lsv_FAXList, Qt::white);
    lbl_FAXCnt->clear();
    m_fields->clear();
    setTextLook(false);
    for (int n = 0; n < 7; ++n)
        Txt_Ins[n]->setText(faxMarkers().at(n));
    // Runs last: it reselects m_Lng_Sel_No and refills the fields that were just cleared.
    Get_FAXEditList();
}

void F80_HC_FAXEDIT::Get_FAXEditList()
{
    guarded(this, kWindow, QStringLiteral("Get_FAXEditList"), [this] {
        // Both the list and m_templates are emptied first, so a failed fetch inside guarded leaves
        // nothing stale to select or save against.
        Lsv_FAXList->clear();
        m_templates.clear();
        QList<FaxTemplate> rows;
        {
            // Scoped so the wait cursor covers only the fetch.
            WaitCursor wait;
            rows = FaxTemplates::live();
        }
        m_templates = rows;
        const qint64 target = m_Lng_Sel_No == 0 ? 1 : m_Lng_Sel_No;
        // With no rows, only Add stays enabled. The early return skips showSelected, so OK stays
        // disabled as Mode_init left it.
        if (rows.isEmpty()) {
            lbl_FAXCnt->setText(QStringLiteral("0件"));
            Cmd_FAX_ADD->setEnabled(true);
            Cmd_FAX_UPD->setEnabled(false);
            Cmd_FAX_DEL->setEnabled(false);
            Cmd_FAX_Copy->setEnabled(false);
            return;
        }
        QTreeWidgetItem *chosen = nullptr;
        for (const FaxTemplate &t : rows) {
            auto *item = new QTreeWidgetItem(Lsv_FAXList,
                {QString::number(t.no), t.texts.title, t.lastUpdate, t.texts.greeting, t.texts.body});
            if (t.no == target)
                chosen = item;
        }
        lbl_FAXCnt->setText(QStringLiteral("%1件").arg(rows.size()));
        // Example: target 5 with three rows gives min(5, 3) - 1 = 2, the third and last row. A
        // missing target 2 with four rows gives index 1, the second row.
        if (!chosen) // the row at the target's position, or the last one
            chosen = Lsv_FAXList->topLevelItem(int(qMin<qint64>(target, rows.size()) - 1));
        Lsv_FAXList->setCurrentItem(chosen);
        Lsv_FAXList->scrollToItem(chosen);
        showSelected();
    });
}

void F80_HC_FAXEDIT::showSelected()
{
    const QTreeWidgetItem *it = Lsv_FAXList->currentItem();
    if (Lsv_FAXList->topLevelItemCount() == 0 || !it) {
        m_fields->clear();
        cmd_OK->setEnabled(false);
        return;
    }
    // The keys are the .column names given in buildUi. The title, greeting and body come from
    // columns 1, 3 and 4.
    m_fields->load(QVariantMap {{QStringLiteral("FAXTitle"), it->text(1)},
        {QStringLiteral("FAXHonbun1"), it->text(3)}, {QStringLiteral("FAXHonbun2"), it->text(4)}});
    cmd_OK->setEnabled(true);
}

QString F80_HC_FAXEDIT::selectedNo() const
{
    const QTreeWidgetItem *it = Lsv_FAXList->currentItem();
    return it ? it->text(0).trimmed() : QString();
}

void F80_HC_FAXEDIT::startMode(bool add)
{
    m_mode->setMode(add ? FormMode::Add : FormMode::Edit);
    Cmd_MData_Set->setText(add ? QStringLiteral("登録する") : QStringLiteral("更新する"));
    lbl_Mode_Info->setText(add ? QStringLiteral("追加モード") : QStringLiteral("編集モード"));
    // Edit keeps the texts of the selected row in the fields. Add starts from empty ones.
    if (add)
        m_fields->clear();
    setTextLook(true);
    for (QPushButton *b : {Cmd_FAX_UPD, Cmd_FAX_DEL, Cmd_FAX_Copy, cmd_OK})
        b->setEnabled(false);
    // The list is locked so the current row cannot change before the save, which reads its number
    // through selectedNo.
    Lsv_FAXList->setEnabled(false);
    setBackground(Lsv_FAXList, kLocked);
    if (Txt_FAXTitle->isVisible() && Txt_FAXTitle->isEnabled())
        Txt_FAXTitle->setFocus();
}

void F80_HC_FAXEDIT::Cmd_MData_Set_Click()
{
    const QString appTitle = globals().appTitle;
    MessageService &box = Services::messages();
    // The checks run greeting, then body, then title. Only an empty title can be kept, and only if
    // the user answers Yes.
    if (Txt_FAX1->toPlainText().trimmed().isEmpty()) {
        box.information(this, appTitle, QStringLiteral("挨拶文が何も入力されていません。"));
        Txt_FAX1->setFocus();
        return;
    }
    if (Txt_FAX2->toPlainText().trimmed().isEmpty()) {
        box.information(this, appTitle, QStringLiteral("FAX内容文が何も入力されていません。"));
        Txt_FAX2->setFocus();
        return;
    }
    if (Txt_FAXTitle->text().trimmed().isEmpty()
        && box.show(this, QMessageBox::Information, appTitle,
               QStringLiteral("FAXタイトルが入力されていません。\r\nこのまま登録してもよろしいですか？"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            != QMessageBox::Yes) {
        Txt_FAXTitle->setFocus();
        return;
    }
    const bool add = m_mode->mode() == FormMode::Add;
    const QString verb = add ? QStringLiteral("追加") : QStringLiteral("更新");
    if (box.show(this, QMessageBox::Information, appTitle,
            QStringLiteral("FAX挨拶文、内容文、タイトルを%1してもよろしいですか？").arg(verb),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    const FaxTexts texts {Txt_FAXTitle->text(), Txt_FAX1->toPlainText(), Txt_FAX2->toPlainText()};
    qint64 saved = 0;
    RowUpdate outcome = RowUpdate::Saved;
    const bool ok = guarded(this, kWindow, QStringLiteral("Cmd_MData_Set_Click"), [&] {
        if (add) {
            saved = FaxTemplates::add(texts);
        } else {
            // Update passes the template as it was listed, so FaxTemplates::update can tell
            // whether the stored row changed or vanished since. If the number is no longer in
            // m_templates, only the number is set.
            saved = selectedNo().toLongLong();
            FaxTemplate loaded;
            loaded.no = saved;
            for (const FaxTemplate &t : std::as_const(m_templates))
                if (t.no == saved)
                    loaded = t;
            outcome = FaxTemplates::update(loaded, texts);
        }
    });
    // ok is false when guarded caught a failure in the call.
    if (!ok)
        return; // the mode and the input stay
    if (outcome != RowUpdate::Saved) {
        // Nothing was written: the typed texts stay for the user to keep. A deleted text cannot
        // be shown again, only added anew.
        const QString kept = QStringLiteral("\r\n入力した内容は画面に残っています。控えを取ってから「")
            + Cmd_MData_Cancel->text();
        box.warning(this, appTitle,
            outcome == RowUpdate::Gone
                ? QStringLiteral("このFAX本文は他のパソコンで削除されているため、更新できませんでした。")
                    + kept + QStringLiteral("」を押し、「") + Cmd_FAX_ADD->text()
                    + QStringLiteral("」で追加し直してください。")
                : QStringLiteral(
                      "このFAX本文は、表示した後に他のパソコンで更新されたため、更新できませんでした。")
                    + kept + QStringLiteral("」で最新の内容を表示し、編集し直してください。"));
        return;
    }
    box.information(this, appTitle, QStringLiteral("FAX挨拶文、内容文、タイトルを%1しました。").arg(verb));
    // Saving the number makes the reload after Mode_init select the row just added or updated.
    m_Lng_Sel_No = saved;
    Mode_init();
}

void F80_HC_FAXEDIT::Cmd_FAX_Copy_Click()
{
    // The copy takes the texts the fields show, which in view mode are those of the selected row.
    const FaxTexts texts {Txt_FAXTitle->text(), Txt_FAX1->toPlainText(), Txt_FAX2->toPlainText()};
    qint64 no = 0;
    if (!guarded(this, kWindow, QStringLiteral("Cmd_FAX_Copy_Click"), [&] {
            WaitCursor wait;
            no = FaxTemplates::add(texts);
        }))
        return;
    m_Lng_Sel_No = no;
    Mode_init();
}

void F80_HC_FAXEDIT::Cmd_FAX_DEL_Click()
{
    const QString appTitle = globals().appTitle;
    // The sample No. 1 is refused before any confirmation.
    if (Lsv_FAXList->topLevelItemCount() > 0 && selectedNo() == QLatin1String("1")) {
        Services::messages().information(this, appTitle, QStringLiteral("サンプル文章は削除できません。"));
        return;
    }
    const QTreeWidgetItem *it = Lsv_FAXList->currentItem();
    if (!it)
        return;
    const QString text
        = QStringLiteral("選択されているFAX本文データを削除します。\r\n\r\n　【登録FAX本文No】: 　")
        + selectedNo() + QStringLiteral("\r\n　【件名】: 　") + it->text(1).trimmed()
        + QStringLiteral("\r\n\r\nよろしいですか？");
    if (!Services::messages().askYesNo(this, appTitle, text))
        return;
    const qint64 no = selectedNo().toLongLong();
    bool removed = false;
    if (!guarded(this, kWindow, QStringLiteral("Cmd_FAX_DEL_Click"),
            [no, &removed] { removed = FaxTemplates::remove(no); }))
        return;
    Services::messages().information(this, appTitle,
        removed ? QStringLiteral("FAX本文を削除しました。")
                : QStringLiteral("このFAX本文は他のパソコンで既に削除されています。"));
    // After a delete, the reload selects the sample again.
    m_Lng_Sel_No = 1;
    Mode_init();
}

void F80_HC_FAXEDIT::cmd_OK_Click()
{
    if (Lsv_FAXList->topLevelItemCount() == 0)
        return;
    // Records the selected number as the template in use. The dialog is accepted only if that
    // write succeeds.
    const qint64 no = selectedNo().toLongLong();
    if (!guarded(this, kWindow, QStringLiteral("cmd_OK_Click"), [no] { FaxTemplates::setInUse(no); }))
        return;
    Services::messages().information(this, globals().appTitle, QStringLiteral("FAX送付文を設定しました。"));
    accept();
}

void F80_HC_FAXEDIT::Ins_FAXCol(int n)
{
    // n is 1-based, matching the button names, so index n - 1 picks the marker box.
    if (n < 1 || n > 7)
        return;
    // Inserted directly at the caret: what the user copied stays on the clipboard.
    const QString marker = Txt_Ins[n - 1]->text();
    // A focus flag of 0 falls through to the body field, so the body is the target before any
    // field has had focus.
    QWidget *target = m_Int_Focus_Flg == 1 ? static_cast<QWidget *>(Txt_FAXTitle)
        : m_Int_Focus_Flg == 2             ? static_cast<QWidget *>(Txt_FAX1)
                                           : static_cast<QWidget *>(Txt_FAX2);
    if (!target->isEnabled() || !target->isVisible())
        return;
    if (target == Txt_FAXTitle) {
        if (Txt_FAXTitle->isReadOnly())
            return;
        // A title the user left went back to its start: the marker goes where the caret was,
        // over the selection the user had made.
        restoreCaretWhenLeft(Txt_FAXTitle);
        // A marker that would not fit the title's 30 characters is not inserted.
        if (Txt_FAXTitle->text().size() - Txt_FAXTitle->selectedText().size() + marker.size() > kTitleMax)
            return;
        // The box joins an insert to the typing before it unless the caret moved in between:
        // moved away and back, Ctrl+Z takes back the marker alone. (A selection it replaces
        // parts the two already.)
        if (!Txt_FAXTitle->hasSelectedText()) {
            // At position 0 the caret steps right instead of left, then returns. Either way it
            // moves once before the insert.
            const int at = Txt_FAXTitle->cursorPosition();
            Txt_FAXTitle->setCursorPosition(at > 0 ? at - 1 : at + 1);
            Txt_FAXTitle->setCursorPosition(at);
        }
        Txt_FAXTitle->insert(marker);
        const int caret = Txt_FAXTitle->cursorPosition();
        // Focus returns here because the insert buttons never take it, and the caret is kept as it
        // was after the insert.
        Txt_FAXTitle->setFocus();
        // The marker is an undo step of its own, as in the mail editor: the box joins what is typed
        // next to an insert until the caret moves, so the caret leaves and comes back.
        Txt_FAXTitle->setCursorPosition(0);
        Txt_FAXTitle->setCursorPosition(caret);
        return;
    }
    auto *box = static_cast<QPlainTextEdit *>(target);
    if (box->isReadOnly())
        return;
    // The cursor is the box's own caret and selection. insertAsUndoStep inserts through it, and
    // setTextCursor then puts the caret back after the marker.
    QTextCursor cursor = box->textCursor();
    insertAsUndoStep(cursor, marker);
    box->setFocus();
    box->setTextCursor(cursor);
}

bool F80_HC_FAXEDIT::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == Txt_FAXTitle)
            m_Int_Focus_Flg = 1;
        else if (watched == Txt_FAX1)
            m_Int_Focus_Flg = 2;
        else if (watched == Txt_FAX2)
            m_Int_Focus_Flg = 3;
    }
    // The event is not consumed: the field still gets its focus-in handling.
    return QDialog::eventFilter(watched, event);
}

void F80_HC_FAXEDIT::keyPressEvent(QKeyEvent *event)
{
    // Esc presses the cancel button only while it is enabled (view mode).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Esc is swallowed even when cancel is disabled in Add or Edit. Otherwise QDialog's own
        // Esc handling would reject the dialog in the middle of an edit.
        if (cmd_cancel->isEnabled())
            cmd_cancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tolva
