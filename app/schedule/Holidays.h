#pragma once
#include <QDate>
#include <QString>

// Japanese public holidays and weekday marks for the month calendar and the notice entry.
// Pure date arithmetic: no state, no database, no tables per year.
namespace tolva {

// Weekday numbers run 1 (Sunday) to 7 (Saturday), as everywhere in the calendar.
int weekdayNumber(const QDate &date);

// "(日)" … "(土)" for 1 … 7; any other number gives "(日)".
QString GetYoubiMark(int weekday);

// Day in March / September of the equinox, or 99 for a year outside 1948-2150.
int GetShunbunDay(int year);
int GetShubunDay(int year);

// Holiday name of the day without the Monday substitute rule, or empty.
QString GetHolidayName(const QDate &date);
// Holiday name including "振替休日" on the Monday after a Sunday holiday, or empty.
QString GetHoliday(const QDate &date);

} // namespace tolva
