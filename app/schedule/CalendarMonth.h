#pragma once
#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

namespace tolva {

// One cell of the six-week month grid (Sunday first).
struct CalendarCell
{
    QString DateText; // "yyyy/MM/dd"
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Weekday = 1; // 1 Sunday … 7 Saturday
    QString WeekMark;
    QString HolidayName;
    int EntryCount = 0;
    int MonthKind = 0; // 0 shown month, 1 month before, 2 month after
    int HolidayFlg = 0;

    QDate date() const { return QDate(Year, Month, Day); }
};

// The 42 cells of a month; counts come from the given per-day counter.
class CalendarMonth
{
public:
    using DayCounter = std::function<QHash<QString, int>(const QString &from, const QString &to)>;

    static QVector<CalendarCell> build(int year, int month, const DayCounter &counts = {});

    // VB colours (&HBBGGRR) of the day number and holiday name, by the first matching rule.
    static quint32 dayColor(const CalendarCell &cell);
    static quint32 holidayColor(const CalendarCell &cell);
    // Colour of the selected day's weekday line.
    static quint32 weekLineColor(const CalendarCell &cell);

    // "yyyy年MM月" and back; an unreadable caption gives an invalid date.
    static QString monthCaption(const QDate &day);
    static QDate monthFromCaption(const QString &caption);
};

} // namespace tolva
