#pragma once
#include "schedule/CalendarMonth.h"
#include "schedule/ScheduleStore.h"

#include <QFrame>
#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QDateEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace tolva {

class FieldTable;
class FormModeController;
class WindowChrome;

// One day cell of the month grid: a click anywhere on it selects its day. The grid is one stop of
// the Tab order (the selected day's cell): the arrow keys move the day within it, a frame shows
// the cell that has the keyboard.
class DayCell : public QFrame
{
    Q_OBJECT
public:
    DayCell(int index, QWidget *parent);
    QLabel *lbl_day;
    QLabel *lbl_holiday;
    QLabel *lbl_nomal;
    int index() const { return m_index; }

signals:
    void clicked(int index);
    void focused(int index);
    void stepped(int index, int days); // an arrow key: a day either way, or a week

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    class FocusMark;
    int m_index;
    FocusMark *m_focusMark;
};

// The staff schedule: a month calendar of one staff member and the entries of the chosen day.
class F06_Schedule : public QWidget
{
    Q_OBJECT
public:
    explicit F06_Schedule(QWidget *parent = nullptr);

    // 0 view, 1 adding, 2 editing.
    int EditMode() const;
    int SelCellNo() const { return m_selCellNo; }
    const QVector<CalendarCell> &cells() const { return m_cells; }
    DayCell *cell(int index) const { return m_cellWidgets.value(index - 1); }

    void Set_Calender(int year, int month);
    void Nomal_Load(qint64 chagId, const QString &day);
    void Nomal_Clear();
    void cellClick(int index);
    void cellFocus(int index);
    void stepDay(int index, int days);

private:
    void buildCalendar(QWidget *panel);
    void buildDayPanel(QWidget *panel);
    void Schedule_init();
    void shiftMonth(int months);
    void showToday();
    void rowClick();
    void startAdd();
    void startEdit();
    void save();
    void remove();
    void cancel();
    void reselect(const QString &day, bool focusFirst);
    void refreshTimeVisibility();
    qint64 shownStaff() const;
    qint64 registrant() const;
    QDate shownMonth() const;

    WindowChrome *m_chrome = nullptr;
    QWidget *Pic_Main = nullptr;
    QComboBox *Cbo_SREIGYO = nullptr;
    QLabel *Lbl_Month = nullptr;
    QList<DayCell *> m_cellWidgets;
    QLabel *Lbl_SelDay = nullptr;
    QLabel *Lbl_SelWeek = nullptr;
    QLabel *lbl_info = nullptr;
    QLabel *lbl_Nomal_Cnt = nullptr;
    QTreeWidget *Lsv_Nomal_List = nullptr;
    QPushButton *cmd_Nomal_Add = nullptr;
    QPushButton *cmd_Nomal_Upd = nullptr;
    QPushButton *cmd_Nomal_Del = nullptr;
    QWidget *Pic_SCMAIN = nullptr;
    FieldTable *m_fields = nullptr;
    FormModeController *m_mode = nullptr;
    QPlainTextEdit *Txt_Nomal_SC = nullptr;
    QComboBox *Cbo_NOEIGYO = nullptr;
    QRadioButton *Opt_Time_0 = nullptr;
    QRadioButton *Opt_Time_1 = nullptr;
    QTimeEdit *DTP_SetTime = nullptr;
    QDateEdit *DTP_NomalDay = nullptr;
    QLabel *Lbl_New = nullptr;
    QPushButton *cmd_Nomal_Set = nullptr;

    QVector<CalendarCell> m_cells;
    int m_selCellNo = 0;
    QString m_reselectDate;
    QVector<ScheduleEntry> m_entries; // the day list as loaded: a save checks its row is still so
};

} // namespace tolva
