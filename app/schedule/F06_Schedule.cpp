/*
 * Runs the schedule window: a 42-day calendar of one staff member's entry counts on the left and,
 * on the right, the chosen day's entries with a panel to add, edit or delete one. Set_Calender
 * builds m_cells through CalendarMonth::build and paints the DayCell widgets in the same order, so
 * cell index i (from 1) matches m_cells[i - 1]. cellClick loads that day's rows, and rowClick
 * copies the current row into the entry fields. The shown month lives only in the Lbl_Month
 * caption, so each month change sets the caption before rebuilding. startAdd and startEdit
 * remember the selected day; save, remove and cancel return to view mode, rebuild and reselect it.
 */
#include "schedule/F06_Schedule.h"

#include "common/AppGlobals.h"
#include "common/Counters.h"
#include "common/ListText.h"
#include "common/MasterCache.h"
#include "schedule/Holidays.h"
#include "schedule/ScheduleStore.h"
#include "ui/DbBoxes.h"
#include "ui/ErrorBox.h"
#include "ui/EscapeShortcut.h"
#include "ui/FieldTable.h"
#include "ui/FormModeController.h"
#include "ui/Look.h"
#include "ui/ScreenRoutines.h"
#include "ui/Services.h"
#include "ui/WindowChrome.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTreeWidget>

namespace tolva {

namespace {

// Object name of the window, also passed to guarded and showFailure with each handler's name.
const QString kWindow = QStringLiteral("F06_Schedule");
// Pixel size of one day cell; buildCalendar places cell i at column (i - 1) % 7 and row (i - 1) /
// 7 from these.
constexpr int kCellW = 77;
constexpr int kCellH = 65;

QString dayText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy/MM/dd"));
}

// Today per Services::clock, the clock every date and time default in this window reads.
QDate today()
{
    return Services::clock().now().date();
}

QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &r)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QRect &r)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    b->setAutoDefault(false);
    return b;
}

// Items carry the staff code as data. When the login code is not listed, findData gives -1 and the
// box is left unselected, so Set_Calender returns without drawing.
void fillStaff(QComboBox *box)
{
    box->clear();
    for (const ChagRec &c : masterCache().chagList) {
        if (c.ChagCD == 0 && c.ChagName_Kanji.isEmpty())
            continue; // the blank element of an empty table
        box->addItem(QString::number(c.ChagCD) + QStringLiteral("：") + c.ChagName_Kanji, c.ChagCD);
    }
    box->setCurrentIndex(box->findData(globals().loginChagCD.toInt()));
}

// Multi-line entry box: Enter moves on instead of starting a new line.
class EnterMovesOn : public QObject
{
public:
    using QObject::QObject;

protected:
    // Return and Enter walk the focus chain to the next visible, enabled widget that accepts Tab
    // focus, stopping if the walk comes back to the box, and are consumed so no line break is
    // typed; modifiers are not checked. Other events pass on.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto *w = static_cast<QWidget *>(watched);
                QWidget *next = w->nextInFocusChain();
                while (next && next != w
                    && !((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisible()))
                    next = next->nextInFocusChain();
                if (next)
                    next->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return false;
    }
};

} // namespace

// The mark of the day cell that has the keyboard: its edges only, the labels stay free.
class DayCell::FocusMark : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        constexpr int kWidth = 3;
        p.setPen(QPen(vbColor(vbcolors::CaptionFocus), kWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // The rectangle is pulled in from the edges so the 3-pixel stroke stays inside the widget.
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
};

// index counts from 1 in grid order; it names the child widgets and is the value every signal
// sends.
DayCell::DayCell(int index, QWidget *parent) : QFrame(parent), m_index(index)
{
    setObjectName(QStringLiteral("Pic_box1_%1").arg(index));
    // Tab reaches only the selected day (F06_Schedule::cellFocus).
    setFocusPolicy(index == 1 ? Qt::StrongFocus : Qt::ClickFocus);
    setFrameShape(QFrame::Box);
    setBackground(this, Qt::white);
    lbl_day = new QLabel(this);
    lbl_day->setObjectName(QStringLiteral("lbl_day_%1").arg(index));
    lbl_day->setGeometry(0, 0, kCellW, 29);
    lbl_day->setAlignment(Qt::AlignCenter);
    lbl_day->setFont(uiFont(21.75));
    lbl_holiday = new QLabel(this);
    lbl_holiday->setObjectName(QStringLiteral("lbl_holiday_%1").arg(index));
    lbl_holiday->setGeometry(0, 30, kCellW, 16);
    lbl_holiday->setAlignment(Qt::AlignCenter);
    lbl_holiday->setFont(uiFont(8.25));
    lbl_nomal = new QLabel(this);
    lbl_nomal->setObjectName(QStringLiteral("lbl_nomal_%1").arg(index));
    lbl_nomal->setGeometry(3, 47, kCellW - 6, 16);
    lbl_nomal->setFont(uiFont(8.25));
    // Clicks on the labels fall through to the cell, so mousePressEvent sees them.
    for (QLabel *l : {lbl_day, lbl_holiday, lbl_nomal})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Above the labels: today's day number fills the top of its cell.
    m_focusMark = new FocusMark(this);
    m_focusMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden until the cell takes focus; focusInEvent sizes, raises and shows it.
    m_focusMark->hide();
}

// Arrow keys become day offsets, 1 across and 7 up or down, and go to the window with this cell's
// index; the window decides what a step off the grid means, such as Down from cell 40, which aims
// at 47. Keypad arrows carry KeypadModifier and still count; with any other modifier, or any other
// key, QFrame handles it.
void DayCell::keyPressEvent(QKeyEvent *e)
{
    const int days = e->key() == Qt::Key_Left ? -1
        : e->key() == Qt::Key_Right           ? 1
        : e->key() == Qt::Key_Up              ? -7
        : e->key() == Qt::Key_Down            ? 7
                                              : 0;
    if (days == 0 || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QFrame::keyPressEvent(e);
        return;
    }
    emit stepped(m_index, days);
}

void DayCell::focusOutEvent(QFocusEvent *e)
{
    QFrame::focusOutEvent(e);
    m_focusMark->hide();
}

void DayCell::mousePressEvent(QMouseEvent *e)
{
    QFrame::mousePressEvent(e);
    // The cell takes focus before clicked is emitted.
    setFocus(Qt::MouseFocusReason);
    emit clicked(m_index);
}

void DayCell::focusInEvent(QFocusEvent *e)
{
    QFrame::focusInEvent(e);
    // Sized to the cell on every focus and raised above the labels.
    m_focusMark->setGeometry(rect());
    m_focusMark->raise();
    m_focusMark->show();
    emit focused(m_index);
}

F06_Schedule::F06_Schedule(QWidget *parent) : QWidget(parent)
{
    setObjectName(kWindow);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
        | Qt::MSWindowsFixedSizeDialogHint);
    m_chrome = new WindowChrome(this,
        {.screenName = QStringLiteral("スケジュール管理"),
            .title = QStringLiteral("スケジュール管理"),
            .helpPage = QStringLiteral("help/sm.html"),
            .closeTip = QStringLiteral("スケジュール管理画面を閉じます。"),
            .width = 995,
            .height = 670,
            .background = 0xE4DCCB});
    Pic_Main = new QWidget(this);
    Pic_Main->setObjectName(QStringLiteral("Pic_Main"));
    // The calendar panel takes 569 pixels and the day panel the remaining 426, together the
    // window's 995.
    Pic_Main->setGeometry(0, m_chrome->contentTop(), 569, m_chrome->contentBottom() - m_chrome->contentTop());
    setBackground(Pic_Main, vbColor(0xE4DCCB));
    auto *dayPanel = new QWidget(this);
    dayPanel->setObjectName(QStringLiteral("Pic_Nomal"));
    dayPanel->setGeometry(569, m_chrome->contentTop(), 426, Pic_Main->height());
    setBackground(dayPanel, vbColor(0xD8BD9A));
    buildCalendar(Pic_Main);
    buildDayPanel(dayPanel);
    // Cmd_Close is the window's cancel button, as in the other windows: Esc presses it.
    onEscape(this, [this] { m_chrome->Cmd_Close->click(); });

    // Opening: the current month, the logged-in staff member, today's cell.
    Lbl_Month->setText(CalendarMonth::monthCaption(today()));
    // Schedule_init reads the month back from the caption just set; with no selected cell yet, its
    // Set_Calender run reselects nothing.
    m_selCellNo = 0;
    guarded(this, kWindow, QStringLiteral("Form_Load"), [this] {
        Schedule_init();
        const QString t = dayText(today());
        // The cell whose date text is today is clicked, then focused, which fills the day panel
        // for the first time.
        for (int i = 1; i <= m_cells.size(); ++i) {
            if (m_cells[i - 1].DateText == t) {
                cellClick(i);
                cellFocus(i);
                break;
            }
        }
    });
    centreOnScreen(this);
}

void F06_Schedule::buildCalendar(QWidget *panel)
{
    label(panel, "lbl_tanto_1", QStringLiteral("担当者"), {10, 10, 50, 22});
    Cbo_SREIGYO = new QComboBox(panel);
    Cbo_SREIGYO->setObjectName(QStringLiteral("Cbo_SREIGYO"));
    Cbo_SREIGYO->setGeometry(60, 8, 220, 24);
    Cbo_SREIGYO->setToolTip(QStringLiteral("スケジュールを参照する担当者を指定します。"));
    label(panel, "lbl_tanto_2", QStringLiteral("のスケジュールを表示する。"), {288, 10, 250, 22});

    auto *pre = button(panel, "Cmd_Pre", QStringLiteral("＜＜前月"), {10, 40, 110, 36});
    pre->setFont(uiFont(12, true));
    Lbl_Month = label(panel, "Lbl_Month", QString(), {125, 40, 210, 36});
    Lbl_Month->setAlignment(Qt::AlignCenter);
    Lbl_Month->setFont(uiFont(20.25));
    setTextColor(Lbl_Month, vbColor(0x404040));
    auto *next = button(panel, "Cmd_Next", QStringLiteral("翌月＞＞"), {340, 40, 110, 36});
    next->setFont(uiFont(12, true));
    auto *todayButton = button(panel, "Cmd_Today", QStringLiteral("本日"), {460, 40, 95, 36});
    todayButton->setFont(uiFont(14.25, true));
    setBackground(todayButton, vbColor(0xC0E0FF));

    const QStringList week = {QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"),
        QStringLiteral("水"), QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土")};
    for (int c = 0; c < 7; ++c) {
        auto *w = label(panel, "", week.at(c), {15 + c * kCellW, 82, kCellW, 36});
        w->setObjectName(QStringLiteral("lbl_week%1").arg(c + 1));
        w->setAlignment(Qt::AlignCenter);
        w->setFont(uiFont(24));
        // Sunday in a darker red than &H0000FF, which stands out less than 3:1 on the window.
        setTextColor(w, vbColor(c == 0 ? 0xC0 : c == 6 ? 0xFF0000 : 0x404040));
    }
    for (int i = 1; i <= 42; ++i) {
        auto *c = new DayCell(i, panel);
        // Seven cells per row: cell 9 sits in column 1 of row 1, at x 15 + 77 = 92 and y 120 + 65
        // = 185.
        c->setGeometry(15 + ((i - 1) % 7) * kCellW, 120 + ((i - 1) / 7) * kCellH, kCellW, kCellH);
        // focused goes straight to cellFocus; stepped and clicked run through guarded under their
        // handler names.
        connect(c, &DayCell::focused, this, [this](int index) { cellFocus(index); });
        connect(c, &DayCell::stepped, this, [this](int index, int days) {
            guarded(this, kWindow, QStringLiteral("Pic_box1_KeyDown"),
                [this, index, days] { stepDay(index, days); });
        });
        connect(c, &DayCell::clicked, this, [this](int index) {
            guarded(this, kWindow, QStringLiteral("Pic_box1_Click"), [this, index] { cellClick(index); });
        });
        m_cellWidgets << c;
    }

    connect(pre, &QPushButton::clicked, this, [this] { shiftMonth(-1); });
    connect(next, &QPushButton::clicked, this, [this] { shiftMonth(1); });
    connect(todayButton, &QPushButton::clicked, this, [this] { showToday(); });
    // activated fires only on a user's choice, so fillStaff's own selection does not rebuild; the
    // shown month is kept and redrawn for the chosen staff member.
    connect(Cbo_SREIGYO, &QComboBox::activated, this, [this] {
        const QDate m = shownMonth();
        Set_Calender(m.year(), m.month());
    });
}

void F06_Schedule::buildDayPanel(QWidget *panel)
{
    Lbl_SelDay = label(panel, "Lbl_SelDay", QString(), {10, 8, 150, 24});
    Lbl_SelDay->setFont(uiFont(12, true));
    Lbl_SelWeek = label(panel, "Lbl_SelWeek", QString(), {165, 8, 250, 24});
    Lbl_SelWeek->setFont(uiFont(12, true));
    lbl_info = label(panel, "lbl_info", QString(), {10, 36, 300, 20});
    setTextColor(lbl_info, vbColor(0xFF0000));
    label(panel, "lbl_NomalList", QStringLiteral("予定一覧"), {10, 60, 200, 20});
    lbl_Nomal_Cnt = label(panel, "lbl_Nomal_Cnt", QString(), {300, 60, 115, 20});
    lbl_Nomal_Cnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Lsv_Nomal_List = new QTreeWidget(panel);
    Lsv_Nomal_List->setObjectName(QStringLiteral("Lsv_Nomal_List"));
    Lsv_Nomal_List->setGeometry(10, 82, 405, 170);
    Lsv_Nomal_List->setRootIsDecorated(false);
    Lsv_Nomal_List->setAllColumnsShowFocus(true);
    // Columns 0 and 4 to 7 are hidden; the code reads back 0 the entry number, 4 the date, 6 the
    // registrant code and 7 the time flag, 0 meaning all day.
    Lsv_Nomal_List->setHeaderLabels({QStringLiteral("knrNo"), QStringLiteral("時間"), QStringLiteral("予定"),
        QStringLiteral("登録者"), QStringLiteral("日付"), QStringLiteral("担当CD"),
        QStringLiteral("登録担当CD"), QStringLiteral("時間Flg")});
    // Widths in twips, converted by tw; 0 hides the column.
    const int widths[] = {0, 1200, 3500, 1200, 0, 0, 0, 0};
    for (int c = 0; c < 8; ++c) {
        Lsv_Nomal_List->setColumnHidden(c, widths[c] == 0);
        if (widths[c])
            Lsv_Nomal_List->setColumnWidth(c, tw(widths[c]));
    }
    enableLsvSort(Lsv_Nomal_List);

    cmd_Nomal_Add = button(panel, "cmd_Nomal_Add", QStringLiteral("新規に追加"), {10, 258, 130, 30});
    cmd_Nomal_Add->setToolTip(QStringLiteral("スケジュールを新規で追加します。（新規追加モードへ移行）"));
    cmd_Nomal_Upd = button(panel, "cmd_Nomal_Upd", QStringLiteral("編集する"), {145, 258, 130, 30});
    cmd_Nomal_Upd->setToolTip(QStringLiteral("スケジュールを編集します。（編集モードへ移行）"));
    cmd_Nomal_Del = button(panel, "cmd_Nomal_Del", QStringLiteral("削除する"), {280, 258, 130, 30});
    cmd_Nomal_Del->setToolTip(QStringLiteral("スケジュールを削除します。"));

    Pic_SCMAIN = new QWidget(panel);
    Pic_SCMAIN->setObjectName(QStringLiteral("Pic_SCMAIN"));
    // Tall enough for 登録する and 取消 at the layout's place.
    Pic_SCMAIN->setGeometry(10, 294, 405, 262);
    Lbl_New = label(Pic_SCMAIN, "Lbl_New", QString(), {5, 2, 200, 20});
    setTextColor(Lbl_New, vbColor(vbcolors::CaptionFocus)); // pure red is lost on the panel
    // Twips of the entry panel.
    m_fields = new FieldTable(Pic_SCMAIN,
        {
            {.name = "Txt_Nomal_SC",
                .kind = FieldKind::MultiLine,
                .at = {75, 660, 5925, 1200},
                .caption = "予定 (100文字)",
                .captionName = "Lbl_Yotei",
                .captionAt = {75, 360, 2250, 300},
                .options = {.maxLength = 100},
                .column = "No_MEMO",
                .toolTip = "予定（メモ）を入力します。（100文字)"},
            {.name = "Cbo_NOEIGYO",
                .kind = FieldKind::Combo,
                .at = {1050, 1920, 3300, 360},
                .caption = "登録者",
                .captionName = "Lbl_Noeigyo",
                .captionAt = {75, 1950, 900, 330},
                .toolTip = "この予定を登録した担当者を指定します。"},
            {.name = "Opt_Time",
                .kind = FieldKind::Options,
                .at = {750, 2430, 1050, 330},
                .caption = "時間",
                .captionName = "Lbl_Time",
                .captionAt = {75, 2430, 600, 330},
                .column = "No_Flg",
                .items = {"終日", "時間指定"},
                .itemStep = {1050, 0}},
            {.name = "DTP_NomalDay",
                .kind = FieldKind::Date,
                .at = {1950, 2910, 1950, 390},
                .caption = "スケジュール日付",
                .captionName = "Lbl_Update",
                .captionAt = {75, 2940, 1800, 330},
                .column = "No_Date",
                .toolTip = "予定登録日時"},
            {.name = "cmd_Nomal_Set",
                .kind = FieldKind::Button,
                .at = {2700, 3420, 1575, 420},
                .text = "登録する",
                .toolTip = "入力した内容で登録（追加、更新）します。"},
            {.name = "cmd_Nomal_Cancel",
                .kind = FieldKind::Button,
                .at = {4350, 3420, 1575, 420},
                .text = "取　消",
                .toolTip = "現在のモード（新規追加、更新）を取り消します。"},
        });
    Txt_Nomal_SC = m_fields->get<QPlainTextEdit>(QStringLiteral("Txt_Nomal_SC"));
    // The filter is a child of the text box, so it goes with it.
    Txt_Nomal_SC->installEventFilter(new EnterMovesOn(Txt_Nomal_SC));
    Cbo_NOEIGYO = m_fields->get<QComboBox>(QStringLiteral("Cbo_NOEIGYO"));
    // The option buttons come in item order: 0 all day, 1 time given.
    const auto opts = m_fields->options(QStringLiteral("Opt_Time"));
    Opt_Time_0 = opts.value(0);
    Opt_Time_1 = opts.value(1);
    Opt_Time_0->setToolTip(QStringLiteral("時間（終日）を指定します。"));
    Opt_Time_1->setToolTip(QStringLiteral("時間（予定時間）を指定します。"));
    DTP_NomalDay = m_fields->get<QDateEdit>(QStringLiteral("DTP_NomalDay"));
    cmd_Nomal_Set = m_fields->get<QPushButton>(QStringLiteral("cmd_Nomal_Set"));
    auto *cancelButton = m_fields->get<QPushButton>(QStringLiteral("cmd_Nomal_Cancel"));
    // Made outside the field table, placed right of the two options in the same twips as the
    // table.
    DTP_SetTime = new QTimeEdit(Pic_SCMAIN);
    DTP_SetTime->setObjectName(QStringLiteral("DTP_SetTime"));
    DTP_SetTime->setDisplayFormat(QStringLiteral("HH時mm分"));
    DTP_SetTime->setGeometry(tw(2850), tw(2400), 110, 26);
    FieldBehaviour::attach(DTP_SetTime, {.captionLabel = m_fields->captionOf(QStringLiteral("Opt_Time"))});
    // The time picker follows the option buttons, including presets set from code.
    connect(Opt_Time_0, &QRadioButton::toggled, this, [this] { refreshTimeVisibility(); });
    connect(Opt_Time_1, &QRadioButton::toggled, this, [this] { refreshTimeVisibility(); });

    // The controller sets the mode of the m_fields widgets; the calls below tie widgets'
    // visibility to modes, name the first field and set the question asked on leaving add or edit.
    m_mode = new FormModeController(this, m_fields);
    m_mode->showIn(QStringLiteral("cmd_Nomal_Set"), FormMode::Add | FormMode::Edit);
    m_mode->showIn(QStringLiteral("cmd_Nomal_Cancel"), FormMode::Add | FormMode::Edit);
    m_mode->showIn(QStringLiteral("Lbl_New"), FormMode::Add | FormMode::Edit);
    // The day buttons go with add and edit; in view mode the cell and row clicks decide. They
    // go after the fields opened: a clicked button hands the focus on as it hides, and the field
    // it lands on shows its focus look.
    for (const char *b : {"cmd_Nomal_Add", "cmd_Nomal_Upd", "cmd_Nomal_Del"})
        m_mode->setVisibleIn(QString::fromLatin1(b), FormMode::Add | FormMode::Edit, false);
    m_mode->setFirstField(QStringLiteral("Txt_Nomal_SC"));
    m_mode->setLeaveQuestion(
        FormMode::Add, QStringLiteral("スケジュールを新規追加中ですが、終了してもよろしいですか？"));
    m_mode->setLeaveQuestion(
        FormMode::Edit, QStringLiteral("スケジュールを編集中ですが、終了してもよろしいですか？"));
    // In add and edit the list and the whole calendar are disabled, so the day and row cannot
    // change under the entry; the save button reads 登録する only when adding.
    connect(m_mode, &FormModeController::modeChanged, this, [this](FormMode m) {
        const bool view = m == FormMode::View;
        DTP_SetTime->setEnabled(!view);
        Lsv_Nomal_List->setEnabled(view);
        Pic_Main->setEnabled(view);
        cmd_Nomal_Set->setText(m == FormMode::Add ? QStringLiteral("登録する") : QStringLiteral("更新する"));
        Lbl_New->setText(m == FormMode::Add ? QStringLiteral("新規追加モード")
                : m == FormMode::Edit       ? QStringLiteral("編集モード")
                                            : QString());
    });

    connect(Lsv_Nomal_List, &QTreeWidget::itemClicked, this, [this] {
        guarded(this, kWindow, QStringLiteral("Lsv_Nomal_List_ItemClick"), [this] { rowClick(); });
    });
    // Double-click edits only while the edit button shows and is enabled, which rowClick arranges
    // for a loaded row.
    connect(Lsv_Nomal_List, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (cmd_Nomal_Upd->isVisible() && cmd_Nomal_Upd->isEnabled())
            startEdit();
    });
    connect(cmd_Nomal_Add, &QPushButton::clicked, this, [this] { startAdd(); });
    connect(cmd_Nomal_Upd, &QPushButton::clicked, this, [this] { startEdit(); });
    connect(cmd_Nomal_Del, &QPushButton::clicked, this,
        [this] { guarded(this, kWindow, QStringLiteral("cmd_Nomal_Del_Click"), [this] { remove(); }); });
    connect(cmd_Nomal_Set, &QPushButton::clicked, this,
        [this] { guarded(this, kWindow, QStringLiteral("cmd_Nomal_Set_Click"), [this] { save(); }); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
}

// save branches on these numbers: 1 adding, 2 editing, 0 anything else, where save does nothing.
int F06_Schedule::EditMode() const
{
    switch (m_mode->mode()) {
    case FormMode::Add:
        return 1;
    case FormMode::Edit:
        return 2;
    default:
        return 0;
    }
}

// 0 when nothing is selected, else the staff code kept as item data.
qint64 F06_Schedule::shownStaff() const
{
    return Cbo_SREIGYO->currentIndex() < 0 ? 0 : Cbo_SREIGYO->currentData().toLongLong();
}

qint64 F06_Schedule::registrant() const
{
    return Cbo_NOEIGYO->currentIndex() < 0 ? 0 : Cbo_NOEIGYO->currentData().toLongLong();
}

// Lbl_Month's caption is the only record of the shown month, read back as day 1; an unreadable
// caption gives an invalid date.
QDate F06_Schedule::shownMonth() const
{
    return CalendarMonth::monthFromCaption(Lbl_Month->text());
}

void F06_Schedule::refreshTimeVisibility()
{
    // The picker shows unless all day is checked, so with neither option checked, as Nomal_Clear
    // leaves them, it is visible.
    DTP_SetTime->setVisible(!Opt_Time_0->isChecked());
}

// Clears the day panel and every cell to default colours, refills both staff lists, drops to view
// mode through Nomal_Clear, then draws the caption's month.
void F06_Schedule::Schedule_init()
{
    lbl_info->clear();
    Lbl_SelDay->clear();
    Lbl_SelWeek->clear();
    Txt_Nomal_SC->clear();
    Opt_Time_0->setChecked(true);
    DTP_SetTime->hide();
    for (DayCell *c : m_cellWidgets) {
        c->lbl_day->clear();
        c->lbl_nomal->clear();
        c->lbl_holiday->clear();
        setTextColor(c->lbl_day, vbColor(0x404040));
        setTextColor(c->lbl_holiday, vbColor(0xC0));
        setTextColor(c->lbl_nomal, vbColor(0xFF0000));
    }
    DTP_NomalDay->setDate(today());
    fillStaff(Cbo_SREIGYO);
    fillStaff(Cbo_NOEIGYO);
    Nomal_Clear();
    const QDate m = shownMonth();
    Set_Calender(m.year(), m.month());
}

void F06_Schedule::Set_Calender(int year, int month)
{
    // Nothing is drawn without a selected staff member.
    if (Cbo_SREIGYO->currentIndex() < 0)
        return;
    const qint64 staff = shownStaff();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The counter asks ScheduleStore once for the grid's whole span. On an exception m_cells and
    // the cells stay as they were, the cursor is restored before the failure is shown, and no
    // reselect follows.
    try {
        m_cells = CalendarMonth::build(year, month, [staff](const QString &from, const QString &to) {
            return ScheduleStore::countsBetween(staff, from, to);
        });
    } catch (...) {
        QApplication::restoreOverrideCursor();
        showFailure(this, kWindow, QStringLiteral("Set_Calender"), std::current_exception());
        return;
    }
    const QString t = dayText(today());
    for (int i = 0; i < m_cells.size() && i < m_cellWidgets.size(); ++i) {
        const CalendarCell &c = m_cells[i];
        DayCell *w = m_cellWidgets[i];
        w->lbl_day->setText(QString::number(c.Day));
        // Fill is turned off on each day number; only the cell whose date is today gets the today
        // colour again below.
        w->lbl_day->setAutoFillBackground(false);
        w->lbl_nomal->setText(
            c.EntryCount > 0 ? QStringLiteral("● ") + QString::number(c.EntryCount) : QString());
        w->lbl_holiday->setText(c.HolidayFlg == 1 ? c.HolidayName : QString());
        setTextColor(w->lbl_day, vbColor(CalendarMonth::dayColor(c)));
        setTextColor(w->lbl_holiday, vbColor(CalendarMonth::holidayColor(c)));
        if (c.DateText == t)
            setBackground(w->lbl_day, vbColor(0xC0E0FF));
    }
    QApplication::restoreOverrideCursor();
    // The selection is kept by grid position, not date: after a month change cell 10 stays
    // selected, now holding a day of the new grid, and cellClick reloads its entries.
    if (m_selCellNo != 0) {
        DayCell *sel = cell(m_selCellNo);
        if (sel->isEnabled() && sel->isVisible())
            sel->setFocus();
        cellClick(m_selCellNo);
    }
}

void F06_Schedule::cellFocus(int index)
{
    // The previous selection goes back to white before the new cell is highlighted; m_selCellNo is
    // what Set_Calender reselects.
    if (m_selCellNo != 0)
        setBackground(cell(m_selCellNo), Qt::white);
    setBackground(cell(index), vbColor(0x80FFFF));
    m_selCellNo = index;
    // One stop of the Tab order, on the selected day, as in Qt's own calendar: Tab moves on to the
    // next control and never walks the days, which would move the mark off the day shown.
    for (DayCell *c : std::as_const(m_cellWidgets))
        c->setFocusPolicy(c->index() == index ? Qt::StrongFocus : Qt::ClickFocus);
}

void F06_Schedule::stepDay(int index, int days)
{
    if (index < 1 || index > m_cells.size())
        return;
    // Off the grid, Up from cell 3 gives -4: the day seven days before cell 3's date is taken, its
    // month shown, and that day selected by its date text.
    const int to = index + days;
    if (to >= 1 && to <= m_cells.size()) {
        // A day of the grid, also of a neighbouring month: as a click on it.
        cell(to)->setFocus(Qt::OtherFocusReason);
        cellClick(to);
        return;
    }
    // Off the grid: that day's month.
    const QDate day = m_cells[index - 1].date().addDays(days);
    Lbl_Month->setText(CalendarMonth::monthCaption(day));
    Set_Calender(day.year(), day.month());
    // Set_Calender has already reselected the old grid position; reselect then moves to the
    // stepped day by date.
    reselect(dayText(day), false);
}

void F06_Schedule::cellClick(int index)
{
    if (index < 1 || index > m_cells.size())
        return;
    lbl_info->clear();
    lbl_Nomal_Cnt->clear();
    Txt_Nomal_SC->clear();
    Lsv_Nomal_List->clear();
    // Only adding is offered until a row is chosen; rowClick shows edit and delete.
    cmd_Nomal_Add->show();
    cmd_Nomal_Upd->hide();
    cmd_Nomal_Del->hide();
    const CalendarCell &c = m_cells[index - 1];
    Lbl_SelDay->setText(c.DateText);
    Lbl_SelWeek->setText(c.WeekMark + QLatin1Char(' ') + c.HolidayName);
    setTextColor(Lbl_SelWeek, vbColor(CalendarMonth::weekLineColor(c)));
    // The count is the one from the last build; with none the list is greyed and disabled, the
    // entry panel hidden, and no store query made.
    if (c.EntryCount == 0) {
        lbl_info->setText(QStringLiteral("予定はありません。"));
        Pic_SCMAIN->hide();
        setBackground(Lsv_Nomal_List, vbColor(0xE0FEFE));
        Lsv_Nomal_List->setEnabled(false);
    } else {
        setBackground(Lsv_Nomal_List, Qt::white);
        Lsv_Nomal_List->setEnabled(true);
        Pic_SCMAIN->show();
        Nomal_Load(shownStaff(), c.DateText);
    }
}

void F06_Schedule::Nomal_Load(qint64 chagId, const QString &day)
{
    // List and m_entries are emptied first, so a failed query leaves both empty.
    Lsv_Nomal_List->clear();
    m_entries.clear();
    QVector<ScheduleEntry> rows;
    try {
        rows = ScheduleStore::dayEntries(chagId, day);
        // m_entries keeps the loaded rows for save, which finds the edited one there by number.
        m_entries = rows;
    } catch (...) {
        showFailure(this, kWindow, QStringLiteral("Nomal_Load"), std::current_exception());
        return;
    }
    if (rows.isEmpty())
        return;
    for (const ScheduleEntry &e : rows) {
        QString time = QStringLiteral("終日");
        // Flag 0 is all day; otherwise the stored HH:mm time shows as HH時mm分, and an unreadable
        // time shows blank.
        if (e.flg != 0) {
            const QTime t = QTime::fromString(e.time, QStringLiteral("HH:mm"));
            time = t.isValid() ? t.toString(QStringLiteral("HH時mm分")) : QString();
        }
        QString name;
        // The registrant's name comes from the staff cache by code; with no match, or code 0, the
        // column stays empty.
        if (e.setChagId != 0)
            for (const ChagRec &c : masterCache().chagList)
                if (c.ChagCD == e.setChagId)
                    name = c.ChagName_Kanji;
        // One line in the list; the entry box shows the whole text.
        auto *item = new QTreeWidgetItem(Lsv_Nomal_List,
            {QString::number(e.knrNo), time, oneLineText(e.memo), name, e.date, QString::number(e.chagId),
                QString::number(e.setChagId), QString::number(e.flg)});
        // The full memo sits as user data of column 2; rowClick puts that, not the flattened text,
        // into the entry box.
        item->setData(2, Qt::UserRole, e.memo);
    }
    lbl_Nomal_Cnt->setText(QString::number(rows.size()) + QStringLiteral("件"));
    // The first row is made current and copied into the fields.
    Lsv_Nomal_List->setCurrentItem(Lsv_Nomal_List->topLevelItem(0));
    Lsv_Nomal_List->scrollToItem(Lsv_Nomal_List->topLevelItem(0));
    rowClick();
}

void F06_Schedule::rowClick()
{
    const QTreeWidgetItem *row = Lsv_Nomal_List->currentItem();
    // Nothing happens without a current row carrying an entry number.
    if (!row || row->text(0).isEmpty())
        return;
    const bool timed = row->text(7).toInt() != 0;
    Opt_Time_0->setChecked(!timed);
    Opt_Time_1->setChecked(timed);
    // The time column is parsed back; for all-day rows or an unreadable time the picker gets the
    // current time to the minute.
    const QTime shown = QTime::fromString(row->text(1), QStringLiteral("HH時mm分"));
    const QTime now = Services::clock().now().time();
    DTP_SetTime->setTime(timed && shown.isValid() ? shown : QTime(now.hour(), now.minute()));
    Txt_Nomal_SC->setPlainText(row->data(2, Qt::UserRole).toString());
    DTP_NomalDay->setDate(QDate::fromString(row->text(4), QStringLiteral("yyyy/MM/dd")));
    // A registrant the staff list does not hold is shown marked and saved as stored.
    selectStoredCode(Cbo_NOEIGYO, row->text(6).toLongLong(), QStringLiteral("担当者"));
    cmd_Nomal_Add->show();
    cmd_Nomal_Upd->show();
    cmd_Nomal_Del->show();
}

void F06_Schedule::Nomal_Clear()
{
    // View mode first; modeChanged then enables the list and calendar again.
    m_mode->setMode(FormMode::View);
    lbl_info->clear();
    Lbl_SelDay->clear();
    Lbl_SelWeek->clear();
    Txt_Nomal_SC->clear();
    // Both options off: the group must let go of its checked button for a moment.
    auto *group = Opt_Time_0->group();
    const bool exclusive = group && group->exclusive();
    if (group)
        group->setExclusive(false);
    for (QRadioButton *o : {Opt_Time_0, Opt_Time_1}) {
        // Auto-exclusive buttons cannot be unchecked either, so each button's own setting is
        // relaxed and restored the same way.
        const bool autoExclusive = o->autoExclusive();
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(autoExclusive);
    }
    if (group)
        group->setExclusive(exclusive);
    const QTime now = Services::clock().now().time();
    DTP_SetTime->setTime(QTime(now.hour(), now.minute()));
    DTP_NomalDay->setDate(today());
    Lsv_Nomal_List->setEnabled(true);
    Pic_Main->setEnabled(true);
}

void F06_Schedule::startAdd()
{
    // The selected day is kept so save or cancel can return to it.
    m_reselectDate = Lbl_SelDay->text();
    Pic_SCMAIN->show();
    Txt_Nomal_SC->clear();
    // The registrant defaults to the login staff member when listed; otherwise the last choice
    // stays.
    const int i = Cbo_NOEIGYO->findData(globals().loginChagCD.toInt());
    if (i >= 0)
        Cbo_NOEIGYO->setCurrentIndex(i);
    DTP_NomalDay->setDate(QDate::fromString(Lbl_SelDay->text(), QStringLiteral("yyyy/MM/dd")));
    m_mode->setMode(FormMode::Add);
    Opt_Time_0->setChecked(true);
    const QTime now = Services::clock().now().time();
    DTP_SetTime->setTime(QTime(now.hour(), now.minute()));
    refreshTimeVisibility();
    Txt_Nomal_SC->setFocus();
}

// The fields already hold the current row from rowClick, so only the day is remembered and the
// mode changes.
void F06_Schedule::startEdit()
{
    m_reselectDate = Lbl_SelDay->text();
    Pic_SCMAIN->show();
    m_mode->setMode(FormMode::Edit);
    refreshTimeVisibility();
    Txt_Nomal_SC->setFocus();
}

void F06_Schedule::save()
{
    auto &boxes = Services::messages();
    const QString title = globals().appTitle;
    // Whitespace alone counts as empty; the memo itself is stored untrimmed.
    if (Txt_Nomal_SC->toPlainText().trimmed().isEmpty()) {
        boxes.information(
            this, title, QStringLiteral("予定が入力されていません。\n予定を入力してください。"));
        Txt_Nomal_SC->setFocus();
        return;
    }
    ScheduleInput in;
    const QString day = DTP_NomalDay->date().toString(QStringLiteral("yyyy/MM/dd"));
    in.day = Lbl_SelDay->text().isEmpty() ? QString() : day;
    in.owner = shownStaff();
    in.memo = Txt_Nomal_SC->toPlainText();
    in.allDay = Opt_Time_0->isChecked();
    // The time is sent even for all-day entries; allDay tells them apart.
    in.time = DTP_SetTime->time().toString(QStringLiteral("HH:mm"));
    in.registrant = registrant();

    if (EditMode() == 1) {
        if (!boxes.askYesNo(this, title, day + QStringLiteral(" の予定を追加します。\nよろしいですか？")))
            return;
        qint32 no = 0;
        // A new entry number comes from the counter; if none can be had, nothing is written.
        if (!GetNewNomalKnrNo(no)) {
            showCounterFailure(this, CounterKind::NomalKnrNo);
            return;
        }
        ScheduleStore::insert(no, in, Services::clock().now());
        boxes.information(this, title, QStringLiteral("予定を追加しました。"));
    } else if (EditMode() == 2) {
        const QString sel = Lbl_SelDay->text();
        // A date moved away from the selected day gets a different question.
        const bool moved = !sel.isEmpty() && sel != day;
        if (!boxes.askYesNo(this, title,
                moved
                    ? QStringLiteral("予定を更新します。（スケジュール日付を変更します。）\nよろしいですか？")
                    : QStringLiteral("予定を更新します。\nよろしいですか？")))
            return;
        const QTreeWidgetItem *row = Lsv_Nomal_List->currentItem();
        ScheduleEntry loaded;
        // The edited entry is looked up in m_entries by the current row's number, so the store
        // gets the row as it was loaded.
        loaded.knrNo = row ? row->text(0).toLongLong() : 0;
        for (const ScheduleEntry &e : std::as_const(m_entries))
            if (e.knrNo == loaded.knrNo)
                loaded = e;
        const RowUpdate outcome = ScheduleStore::update(loaded, in, Services::clock().now());
        // Any outcome other than Saved keeps the mode and the typed entry; Gone gets its own
        // wording.
        if (outcome != RowUpdate::Saved) {
            // Nothing was written: the typed entry stays for the user to keep. A deleted entry
            // cannot be shown again, only added anew.
            const QString kept
                = QStringLiteral("\n入力した内容は画面に残っています。控えを取ってから「取　消」");
            boxes.warning(this, title,
                outcome == RowUpdate::Gone
                    ? QStringLiteral("この予定は他のパソコンで削除されたため、更新できませんでした。") + kept
                        + QStringLiteral("を押し、「") + cmd_Nomal_Add->text()
                        + QStringLiteral("」で追加し直してください。")
                    : QStringLiteral(
                          "この予定は、表示した後に他のパソコンで更新されたため、更新できませんでした。")
                        + kept + QStringLiteral("で最新の内容を表示し、編集し直してください。"));
            return;
        }
        boxes.information(this, title, QStringLiteral("予定を更新しました。"));
    } else {
        return;
    }
    // The saved date, possibly moved, becomes the day to reselect, and its month is shown.
    m_reselectDate = day;
    Nomal_Clear();
    // An invalid date edit would give empty day text, so today's month is used instead.
    const QDate d
        = DTP_NomalDay->date().isValid() ? QDate::fromString(day, QStringLiteral("yyyy/MM/dd")) : today();
    Lbl_Month->setText(CalendarMonth::monthCaption(d));
    Set_Calender(d.year(), d.month());
    reselect(m_reselectDate, false);
}

void F06_Schedule::remove()
{
    auto &boxes = Services::messages();
    const QString title = globals().appTitle;
    if (!boxes.askYesNo(this, title, QStringLiteral("指定された予定を削除します。\nよろしいですか？")))
        return;
    m_reselectDate = Lbl_SelDay->text();
    const QTreeWidgetItem *row = Lsv_Nomal_List->currentItem();
    // The entry number comes from the current row; a result of 0 is reported as already deleted,
    // and both cases redraw.
    const qint64 no = row ? row->text(0).toLongLong() : 0;
    if (ScheduleStore::remove(no) == 0)
        boxes.information(this, title, QStringLiteral("この予定は他のパソコンで既に削除されています。"));
    else
        boxes.information(this, title, QStringLiteral("予定を削除しました。"));
    Nomal_Clear();
    const QDate m = shownMonth();
    Set_Calender(m.year(), m.month());
    reselect(m_reselectDate, false);
}

// Returns to view mode without saving, redraws the shown month and reselects the day remembered by
// startAdd or startEdit, focusing it first.
void F06_Schedule::cancel()
{
    Nomal_Clear();
    const QDate m = shownMonth();
    Set_Calender(m.year(), m.month());
    reselect(m_reselectDate, true);
}

// Dates in 42 consecutive days are distinct, so at most one cell matches; with none, the selection
// stays as Set_Calender left it. focusFirst sets focus before the click when the cell can take it,
// otherwise focus follows the click; cellFocus runs last either way, so the highlight and Tab stop
// land there.
void F06_Schedule::reselect(const QString &day, bool focusFirst)
{
    for (int i = 1; i <= m_cells.size(); ++i) {
        if (m_cells[i - 1].DateText != day)
            continue;
        DayCell *c = cell(i);
        if (focusFirst && c->isVisible() && c->isEnabled())
            c->setFocus();
        cellClick(i);
        if (!focusFirst)
            c->setFocus();
        cellFocus(i);
    }
}

void F06_Schedule::shiftMonth(int months)
{
    // The shown month is day 1, so addMonths never clamps: each step lands on the 1st of the next
    // or previous month.
    const QDate m = shownMonth().addMonths(months);
    Lbl_Month->setText(CalendarMonth::monthCaption(m));
    Set_Calender(m.year(), m.month());
}

void F06_Schedule::showToday()
{
    // The caption goes to today's month first, as Set_Calender reads nothing else; then today's
    // cell is focused, highlighted and clicked.
    Lbl_Month->setText(CalendarMonth::monthCaption(today()));
    const QDate m = shownMonth();
    Set_Calender(m.year(), m.month());
    const QString t = dayText(today());
    for (int i = 1; i <= m_cells.size(); ++i) {
        if (m_cells[i - 1].DateText == t) {
            cell(i)->setFocus();
            cellFocus(i);
            cellClick(i);
            break;
        }
    }
}

} // namespace tolva
