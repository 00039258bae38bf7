/*
 * Turns a year and month into the 42 cells of a six-week, Sunday-first grid and picks display
 * colours for a built cell. build fills each cell with its date, weekday, holiday and an entry
 * count, all counts taken from one call of the caller's counter. The colour functions read only
 * MonthKind, HolidayFlg and Weekday. The caption functions convert between a date and the 年/月 text
 * that holds the shown month.
 */
#include "schedule/CalendarMonth.h"

#include "schedule/Holidays.h"

#include <QHash>
#include <QRegularExpression>

namespace tolva {

QVector<CalendarCell> CalendarMonth::build(int year, int month, const DayCounter &counts)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return {};
    // Backing up w - 1 days lands on the Sunday on or before the 1st: a 1st on a Wednesday (w = 4)
    // starts the grid three days earlier, and 41 more days give the last cell.
    const int w = weekdayNumber(first);
    const QDate start = first.addDays(-(w - 1));
    const QDate last = start.addDays(41);
    // One counter call spans the whole grid, so days of the neighbouring months get counts too;
    // without a counter every count is 0.
    const QHash<QString, int> perDay = counts
        ? counts(start.toString(QStringLiteral("yyyy/MM/dd")), last.toString(QStringLiteral("yyyy/MM/dd")))
        : QHash<QString, int>();

    QVector<CalendarCell> cells;
    cells.reserve(42);
    for (int i = 0; i < 42; ++i) {
        const QDate day = start.addDays(i);
        CalendarCell c;
        c.Year = day.year();
        c.Month = day.month();
        c.Day = day.day();
        c.DateText = day.toString(QStringLiteral("yyyy/MM/dd"));
        c.Weekday = weekdayNumber(day);
        c.WeekMark = GetYoubiMark(c.Weekday);
        c.EntryCount = perDay.value(c.DateText, 0);
        // 1 for days before the 1st, 0 for the shown month, 2 for the days after it.
        c.MonthKind = day < first ? 1 : (day.month() == month && day.year() == year ? 0 : 2);
        c.HolidayName = GetHoliday(day);
        c.HolidayFlg = c.HolidayName.isEmpty() ? 0 : 1;
        cells.append(c);
    }
    return cells;
}

quint32 CalendarMonth::dayColor(const CalendarCell &cell)
{
    // Days of the neighbouring months are paler, yet still 3:1 on the white cell (the
    // layout's &HC0C0FF, &HFFC0C0 and &HC0C0C0 reached less than 2:1).
    const bool shown = cell.MonthKind == 0;
    if (cell.HolidayFlg == 1 || cell.Weekday == 1)
        return shown ? 0xFF : 0x6060D0;
    if (cell.Weekday == 7)
        return shown ? 0xFF0000 : 0xD06060;
    return shown ? 0x404040 : 0x8C8C8C;
}

quint32 CalendarMonth::holidayColor(const CalendarCell &cell)
{
    if (cell.MonthKind != 0)
        return dayColor(cell);
    return cell.HolidayFlg == 1 ? 0xC0 : 0x404040;
}

quint32 CalendarMonth::weekLineColor(const CalendarCell &cell)
{
    if (cell.HolidayFlg == 1 || cell.Weekday == 1)
        return 0xFF;
    if (cell.Weekday == 7)
        return 0xFF0000;
    return 0x404040;
}

QString CalendarMonth::monthCaption(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy年MM月"));
}

QDate CalendarMonth::monthFromCaption(const QString &caption)
{
    // Exactly four year digits and two month digits; a month such as 13 still matches but gives an
    // invalid date.
    static const QRegularExpression re(QStringLiteral("^(\\d{4})年(\\d{2})月$"));
    const auto m = re.match(caption);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), 1);
}

} // namespace tolva
