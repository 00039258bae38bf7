/*
 * Runs the modal dialog that registers one new notice. The constructor lays most fields out
 * through a FieldTable in twips, adds a staff checklist and two indicator labels, loads the
 * defaults, and only then connects the signals. The audience and kind buttons keep the indicators
 * and the checklist's visibility in step, and ticking a staff row restyles it. Register validates
 * the input, asks for confirmation, draws a new notice number, inserts the notice and accepts the
 * dialog, which the board takes as the sign to reload.
 */
#include "schedule/F41_Note_IN.h"

#include "common/AppGlobals.h"
#include "common/Counters.h"
#include "common/MasterCache.h"
#include "common/WebLinks.h"
#include "common/WindowCaption.h"
#include "schedule/Holidays.h"
#include "schedule/NoticeStore.h"
#include "ui/DbBoxes.h"
#include "ui/ErrorBox.h"
#include "ui/FieldTable.h"
#include "ui/Look.h"
#include "ui/ScreenRoutines.h"
#include "ui/Services.h"
#include "ui/ShellRoutines.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>

namespace tolva {

namespace {
// Object name of the dialog, and the window name passed to guarded with the register handler.
const QString kWindow = QStringLiteral("F41_Note_IN");
}

F41_Note_IN::F41_Note_IN(QWidget *parent) : QDialog(parent)
{
    setObjectName(kWindow);
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(windowCaption(QStringLiteral("連絡メモ登録")));
    // The buttons below are placed from width() and height(), so this fixed size must be set
    // before them.
    setFixedSize(700, 604);
    setFont(uiFont(9));
    setBackground(this, vbColor(0xC0F5F3));

    // Geometry in twips; the text boxes keep their text unselected and white on focus.
    const FieldOptions plain {.focusLook = false};
    const FieldOptions noEnter {.enterMovesOn = false, .focusLook = false};
    // Each entry's at rectangle is in twips, as are the caption rectangles.
    m_fields = new FieldTable(this,
        {
            {.name = "Lbl_Note_ren",
                .kind = FieldKind::Label,
                .at = {150, 120, 6000, 330},
                .text = "連絡をする相手を指定してください。"},
            {.name = "Opt_kubun",
                .kind = FieldKind::Options,
                .at = {300, 480, 2640, 400},
                .options = plain,
                .items = {"全員へ連絡", "連絡先を指定する"},
                .itemStep = {2700, 0},
                .captionLabels = {"Lbl_Note_ren"}},
            {.name = "lbl_sel_info",
                .kind = FieldKind::Label,
                .at = {5700, 480, 4500, 300},
                .text = "※連絡する方をチェックしてください。"},
            {.name = "lbl_sel_info2",
                .kind = FieldKind::Label,
                .at = {5700, 780, 4500, 300},
                .text = "チェックした方だけに公開されます。"},
            {.name = "Lbl_type2", .kind = FieldKind::Label, .at = {150, 3120, 1200, 330}, .text = "連絡種別"},
            {.name = "Opt_type",
                .kind = FieldKind::Options,
                .at = {1500, 3120, 1100, 330},
                .options = plain,
                .items = {"通常", "至急", "重要"},
                .itemStep = {1200, 0},
                .captionLabels = {"Lbl_type2"}},
            {.name = "DTP_MEMO_date",
                .kind = FieldKind::Date,
                .at = {1500, 3600, 1800, 360},
                .caption = "公開日",
                .captionName = "Lbl_Opendate",
                .captionAt = {150, 3630, 1200, 330},
                .options = noEnter,
                .toolTip = "指定した日付以降に連絡メモが公開されます。"},
            {.name = "Lbl_openInfo",
                .kind = FieldKind::Label,
                .at = {3450, 3630, 3000, 330},
                .text = "※指定日に公開されます。"},
            {.name = "Cbo_Chag",
                .kind = FieldKind::Combo,
                .at = {1500, 4080, 3600, 360},
                .caption = "登録者",
                .captionName = "Lbl_Chag",
                .captionAt = {150, 4110, 1200, 330},
                .options = noEnter,
                .toolTip = "この連絡メモを登録した担当者を指定します。"},
            {.name = "Txt_Title",
                .at = {1500, 4560, 5400, 390},
                .caption = "件名",
                .captionName = "lbl_Title_t",
                .captionAt = {150, 4590, 1200, 330},
                .options = {.maxLength = 50, .focusLook = false},
                .toolTip = "連絡メモのタイトルを入力してください。"},
            {.name = "Txt_Memo",
                .kind = FieldKind::MultiLine,
                .at = {1500, 5100, 8700, 2700},
                .caption = "内容",
                .captionName = "Lbl_Memo_t",
                .captionAt = {150, 5130, 1200, 330},
                .options = {.focusLook = false},
                .toolTip = "連絡メモ本文を入力してください。"},
        });
    // Index 0 is the all-staff choice and index 1 the chosen-staff choice; audienceChanged reads
    // only index 1.
    Opt_kubun_0 = m_fields->options(QStringLiteral("Opt_kubun")).value(0);
    Opt_kubun_1 = m_fields->options(QStringLiteral("Opt_kubun")).value(1);
    Opt_kubun_0->setToolTip(QStringLiteral("全員へ連絡メモを公開します。"));
    Opt_kubun_1->setToolTip(QStringLiteral("指定した従業員のみ連絡メモを公開します"));
    // The position of the checked button in this list is the notice kind, used both for the
    // indicator and for the saved notice.
    Opt_type = m_fields->options(QStringLiteral("Opt_type"));
    Opt_type.value(1)->setToolTip(QStringLiteral("一覧に至急と表示されます"));
    Opt_type.value(2)->setToolTip(QStringLiteral("一覧に重要と表示されます"));
    for (QRadioButton *o : m_fields->options(QStringLiteral("Opt_kubun")))
        o->setFont(uiFont(14.25, true));
    m_fields->get<QLabel>(QStringLiteral("Lbl_Note_ren"))->setFont(uiFont(12, true));
    lbl_sel_info = m_fields->get<QLabel>(QStringLiteral("lbl_sel_info"));
    lbl_sel_info2 = m_fields->get<QLabel>(QStringLiteral("lbl_sel_info2"));
    setTextColor(lbl_sel_info, Qt::red);
    setTextColor(lbl_sel_info2, Qt::red);
    DTP_MEMO_date = m_fields->get<QDateEdit>(QStringLiteral("DTP_MEMO_date"));
    Cbo_Chag = m_fields->get<QComboBox>(QStringLiteral("Cbo_Chag"));
    Cbo_Chag->setFont(uiFont(11.25, true));
    Txt_Title = m_fields->get<QLineEdit>(QStringLiteral("Txt_Title"));
    Txt_Title->setFont(uiFont(11.25, true));
    Txt_Memo = m_fields->get<QPlainTextEdit>(QStringLiteral("Txt_Memo"));
    Txt_Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Lsv_EmpList = new QTreeWidget(this);
    Lsv_EmpList->setObjectName(QStringLiteral("Lsv_EmpList"));
    // The staff list is placed in twips converted through tw, to the right of the audience
    // buttons, under the two red hints.
    Lsv_EmpList->setGeometry(tw(5700), tw(1100), tw(4695), tw(1875));
    Lsv_EmpList->setRootIsDecorated(false);
    Lsv_EmpList->setHeaderLabels({QString(), QStringLiteral("社員番号"), QStringLiteral("氏名")});
    // The tick box is drawn in the first column, with the margins the list keeps around it.
    const int margin
        = 2 * (Lsv_EmpList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Lsv_EmpList) + 1);
    Lsv_EmpList->setColumnWidth(0,
        qMax(tw(300),
            Lsv_EmpList->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, Lsv_EmpList) + 2 * margin));
    Lsv_EmpList->setColumnWidth(1, tw(1000));
    Lsv_EmpList->setColumnWidth(2, tw(3000));
    enableLsvSort(Lsv_EmpList);
    // Puts the checklist straight after the chosen-staff option in Tab order.
    Lsv_EmpList->setTabOrder(Opt_kubun_1, Lsv_EmpList);

    Lbl_Post = new QLabel(this);
    Lbl_Post->setObjectName(QStringLiteral("Lbl_Post"));
    // The indicators start at 7050 twips, just right of the title box, which ends at 1500 + 5400 =
    // 6900 twips.
    Lbl_Post->setGeometry(tw(7050), tw(4530), 80, 30);
    Lbl_Type = new QLabel(this);
    Lbl_Type->setObjectName(QStringLiteral("Lbl_Type"));
    Lbl_Type->setGeometry(tw(7050) + 86, tw(4530), 80, 30);
    for (QLabel *l : {Lbl_Post, Lbl_Type}) {
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
        l->setFont(uiFont(14.25, true));
        setBackground(l, vbColor(0xE9F7FE));
    }
    setTextColor(Lbl_Post, vbColor(0xFF0000));
    setTextColor(Lbl_Type, vbColor(0xFF));

    auto *help = new QPushButton(QStringLiteral("ヘルプ"), this);
    help->setObjectName(QStringLiteral("Cmd_HELP"));
    help->setGeometry(10, height() - 50, 80, 36);
    help->setAutoDefault(false);
    auto *set = new QPushButton(QStringLiteral("登　録"), this);
    set->setObjectName(QStringLiteral("Cmd_set"));
    set->setGeometry(width() - 290, height() - 54, 150, 42);
    set->setFont(uiFont(12, true));
    set->setToolTip(QStringLiteral("連絡メモを登録します。"));
    set->setAutoDefault(false);
    setBackground(set, vbColor(0xFFC0C0));
    auto *cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("Cmd_Cancel"));
    cancel->setGeometry(width() - 130, height() - 54, 120, 42);
    cancel->setToolTip(QStringLiteral("連絡メモ登録画面を閉じます。"));
    cancel->setAutoDefault(false);
    setBackground(cancel, vbColor(0xC0C0FF));

    // Load: all staff, 通常, today, the logged-in registrant.
    Opt_kubun_0->setChecked(true);
    Opt_type.value(0)->setChecked(true);
    for (const ChagRec &c : masterCache().chagList) {
        // Staff with code 0 and no name, and any with a deletion or leaving date, are skipped, so
        // the combo and the checklist hold the same staff.
        if ((c.ChagCD == 0 && c.ChagName_Kanji.isEmpty()) || !c.DelDate.isEmpty() || !c.OutDate.isEmpty())
            continue;
        // The combo's data is the staff code, which findData and the saved registrant use.
        Cbo_Chag->addItem(QString::number(c.ChagCD) + QStringLiteral("：") + c.ChagName_Kanji, c.ChagCD);
        auto *item
            = new QTreeWidgetItem(Lsv_EmpList, {QString(), QString::number(c.ChagCD), c.ChagName_Kanji});
        item->setCheckState(0, Qt::Unchecked);
    }
    // If the login code is not in the list, findData gives -1 and the combo shows no one; register
    // then saves registrant 0.
    Cbo_Chag->setCurrentIndex(Cbo_Chag->findData(globals().loginChagCD.toInt()));
    DTP_MEMO_date->setDate(Services::clock().now().date());
    audienceChanged();
    kindChanged();
    // The keyboard starts in the title, where a user writing a memo types first: the first box
    // in Tab order is the date picker, which would take the title's letters as a year.
    Txt_Title->setFocus(Qt::OtherFocusReason);

    // toggled fires on unchecking as well, so choosing the chosen-staff option still reaches
    // audienceChanged through this button.
    connect(Opt_kubun_0, &QRadioButton::toggled, this, [this] { audienceChanged(); });
    for (QRadioButton *o : Opt_type)
        connect(o, &QRadioButton::toggled, this, [this] { kindChanged(); });
    // itemChanged also fires for text and style changes, which itemCheck blocks while it restyles
    // the row.
    connect(Lsv_EmpList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) { itemCheck(item); });
    connect(help, &QPushButton::clicked, this,
        [this] { OpenWebPage(helpBaseUrl() + QStringLiteral("help/no.html"), this); });
    connect(set, &QPushButton::clicked, this,
        [this] { guarded(this, kWindow, QStringLiteral("Cmd_set_Click"), [this] { Cmd_set_Click(); }); });
    // Cancel rejects, so the board does not reload.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    centreOnScreen(this);
}

// Shows the checklist and its hints only for chosen staff, and sets the audience indicator to
// match.
void F41_Note_IN::audienceChanged()
{
    const bool chosen = Opt_kubun_1->isChecked();
    Lsv_EmpList->setVisible(chosen);
    lbl_sel_info->setVisible(chosen);
    lbl_sel_info2->setVisible(chosen);
    Lbl_Post->setText(chosen ? QStringLiteral("指定") : QStringLiteral("全員"));
}

void F41_Note_IN::kindChanged()
{
    // The last checked button's index wins; with none checked the kind stays 0.
    int kind = 0;
    for (int i = 0; i < Opt_type.size(); ++i)
        if (Opt_type.at(i)->isChecked())
            kind = i;
    Lbl_Type->setText(NoticeStore::kindText(kind));
}

// Marks a ticked row with "*" in the tick column and shows its code and name bold in dark red;
// unticking restores plain black.
void F41_Note_IN::itemCheck(QTreeWidgetItem *item)
{
    const bool ticked = item->checkState(0) == Qt::Checked;
    // Without the blocker, the text, font and colour changes below would emit itemChanged and call
    // this method again.
    const QSignalBlocker block(Lsv_EmpList);
    item->setText(0, ticked ? QStringLiteral("*") : QString());
    for (int c = 1; c <= 2; ++c) {
        QFont f = item->font(c);
        f.setBold(ticked);
        item->setFont(c, f);
        item->setForeground(c, ticked ? vbColor(0xC00000) : QColor(Qt::black));
    }
}

// Collects the codes from column 1 of the ticked rows, in the list's current order, which sorting
// can change.
QList<qint64> F41_Note_IN::tickedStaff() const
{
    QList<qint64> out;
    for (int i = 0; i < Lsv_EmpList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = Lsv_EmpList->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            out << item->text(1).toLongLong();
    }
    return out;
}

// Checks run in order, stopping at the first failure and focusing the field to correct: a chosen
// audience with no tick, an empty title, an empty body, then a past date.
void F41_Note_IN::Cmd_set_Click()
{
    auto &boxes = Services::messages();
    const QString title = globals().appTitle;
    const bool chosen = Opt_kubun_1->isChecked();
    const QList<qint64> ticked = tickedStaff();
    if (chosen && ticked.isEmpty()) {
        boxes.warning(this, title,
            QStringLiteral("連絡先が選択されていません。\n"
                           "連絡メモを公開したい従業員にチェックを付けてください。"));
        Lsv_EmpList->setFocus();
        return;
    }
    // Whitespace-only text counts as empty here, but the untrimmed text is what gets saved.
    if (Txt_Title->text().trimmed().isEmpty()) {
        boxes.information(this, title, QStringLiteral("連絡メモのタイトルが指定されていません。"));
        Txt_Title->setFocus();
        return;
    }
    if (Txt_Memo->toPlainText().trimmed().isEmpty()) {
        boxes.information(this, title, QStringLiteral("連絡メモ本文が指定されていません。"));
        Txt_Memo->setFocus();
        return;
    }
    const QDate today = Services::clock().now().date();
    const QDate day = DTP_MEMO_date->date();
    // A past date needs a Yes to continue; today or later goes on without asking.
    if (day < today
        && !boxes.askYesNo(
            this, title, QStringLiteral("公開する日が過去ですが、このまま登録してもよろしいですか？")))
        return;
    qint32 noteNo = 0;
    // A failure to draw the number shows the counter's failure message and leaves the dialog open.
    if (!GetNewNoteKnrNo(noteNo)) {
        showCounterFailure(this, CounterKind::NoteKnrNo);
        return;
    }
    // For today the text begins "本日 ", followed by the date and the weekday mark from
    // GetYoubiMark.
    const QString dayText = (day == today ? QStringLiteral("本日 ") : QString())
        + day.toString(QStringLiteral("yyyy年MM月dd日")) + GetYoubiMark(weekdayNumber(day));
    if (!boxes.askYesNo(this, title,
            QStringLiteral("連絡メモを登録します。\n\n") + dayText
                + QStringLiteral(" 以降に公開されます。\n\nよろしいですか？")))
        return;

    NoticeInput in;
    in.openDate = day;
    in.toAll = !chosen;
    // With no kind button checked, noteType keeps NoticeInput's own value.
    for (int i = 0; i < Opt_type.size(); ++i)
        if (Opt_type.at(i)->isChecked())
            in.noteType = i;
    in.title = Txt_Title->text();
    in.body = Txt_Memo->toPlainText();
    // No combo selection gives registrant 0.
    in.registrant = Cbo_Chag->currentIndex() < 0 ? 0 : Cbo_Chag->currentData().toLongLong();
    in.addressees = ticked;
    // The notice is stamped with the clock's current time; accept then tells the board to reload.
    NoticeStore::insert(noteNo, in, Services::clock().now());
    boxes.information(this, title, QStringLiteral("連絡メモを保存しました。"));
    accept();
}

} // namespace tolva
