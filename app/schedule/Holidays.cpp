/*
 * Works out Japanese public holidays by date arithmetic alone. GetHolidayName switches on the
 * month and tests day, weekday and year ranges; it uses the equinox formula for March and
 * September and the nth-Monday test for movable holidays, and matches one-off days by exact date.
 * GetHoliday wraps it and adds the Monday substitute day. Every weekday test here depends on
 * weekdayNumber's numbering, where Sunday is 1.
 */
#include "schedule/Holidays.h"

#include <cmath>

namespace tolva {

namespace {

// Int(c + 0.242194 × (Y − 1980) − Int((Y − 1980) / 4)) with Int rounding towards minus
// infinity: integer division would truncate and move the days of 1948-1979.
int equinoxDay(int year, double c)
{
    // n is negative before 1980. For 2026, n = 46, so spring gives 20.8431 + 11.140924 − 11 =
    // 20.98, floored to 20; autumn with 23.2488 gives 23.39, so 23.
    const int n = year - 1980;
    // For 1979, n = −1 and floor(−0.25) = −1, so 20.8357 − 0.242194 + 1 = 21.59 gives 21.
    // Truncating n/4 to 0 would give 20.
    return static_cast<int>(std::floor(c + 0.242194 * n - std::floor(n / 4.0)));
}

// "22" is the second Monday, "32" the third: week of the month followed by the weekday.
bool isNthMonday(const QDate &date, int nth)
{
    // Days 8 to 14 give (7…13)/7 + 1 = 2, the second week; the weekday must also be 2, which is
    // Monday in weekdayNumber's scheme.
    return (date.day() - 1) / 7 + 1 == nth && weekdayNumber(date) == 2;
}

} // namespace

int weekdayNumber(const QDate &date)
{
    // Qt numbers Monday 1 to Sunday 7; modulo 7 plus one turns Sunday into 1, Monday into 2 and
    // Saturday into 7.
    return date.dayOfWeek() % 7 + 1;
}

QString GetYoubiMark(int weekday)
{
    switch (weekday) {
    case 2:
        return QStringLiteral("(月)");
    case 3:
        return QStringLiteral("(火)");
    case 4:
        return QStringLiteral("(水)");
    case 5:
        return QStringLiteral("(木)");
    case 6:
        return QStringLiteral("(金)");
    case 7:
        return QStringLiteral("(土)");
    default:
        return QStringLiteral("(日)");
    }
}

int GetShunbunDay(int year)
{
    if (year >= 1948 && year <= 1979)
        return equinoxDay(year, 20.8357);
    if (year >= 1980 && year <= 2099)
        return equinoxDay(year, 20.8431);
    if (year >= 2100 && year <= 2150)
        return equinoxDay(year, 21.851);
    // 99 matches no day of a month, so years outside the ranges get no equinox holiday from
    // GetHolidayName.
    return 99;
}

int GetShubunDay(int year)
{
    if (year >= 1948 && year <= 1979)
        return equinoxDay(year, 23.2588);
    if (year >= 1980 && year <= 2099)
        return equinoxDay(year, 23.2488);
    if (year >= 2100 && year <= 2150)
        return equinoxDay(year, 24.2488);
    return 99;
}

QString GetHolidayName(const QDate &date)
{
    // No name is given for an invalid date or for any day before 1948-07-20.
    if (!date.isValid() || date < QDate(1948, 7, 20))
        return {};
    const int y = date.year();
    const int d = date.day();
    const int w = weekdayNumber(date);
    const auto on = [&](int yy, int mm, int dd) { return date == QDate(yy, mm, dd); };

    switch (date.month()) {
    case 1:
        if (d == 1)
            return QStringLiteral("元日");
        if (y >= 2000)
            return isNthMonday(date, 2) ? QStringLiteral("成人の日") : QString();
        return d == 15 ? QStringLiteral("成人の日") : QString();
    case 2:
        if (d == 11)
            return y >= 1967 ? QStringLiteral("建国記念の日") : QString();
        if (d == 23)
            return y >= 2020 ? QStringLiteral("天皇誕生日") : QString();
        if (on(1989, 2, 24))
            return QStringLiteral("昭和天皇の大喪の礼");
        return {};
    case 3:
        return d == GetShunbunDay(y) ? QStringLiteral("春分の日") : QString();
    case 4:
        if (d == 29) {
            if (y >= 2007)
                return QStringLiteral("昭和の日");
            if (y < 1989)
                return QStringLiteral("天皇誕生日");
            return QStringLiteral("みどりの日");
        }
        if (on(2019, 4, 30))
            return QStringLiteral("国民の休日");
        if (on(1959, 4, 10))
            return QStringLiteral("皇太子明仁親王の結婚の儀");
        return {};
    case 5:
        if (d == 3)
            return QStringLiteral("憲法記念日");
        // From 1986 to 2006 the 4th is named only when w > 2, which leaves out Sunday and Monday.
        // A Monday 4th after a Sunday 3rd gets 振替休日 from GetHoliday instead.
        if (d == 4) {
            if (y >= 2007)
                return QStringLiteral("みどりの日");
            if (y < 1986)
                return {};
            return w > 2 ? QStringLiteral("国民の休日") : QString();
        }
        if (d == 5)
            return QStringLiteral("こどもの日");
        // From 2007 the 6th is a substitute day when it falls on Tuesday or Wednesday, which is
        // when the 3rd or the 4th was a Sunday. A Monday 6th is covered by GetHoliday's Monday
        // rule.
        if (d == 6) {
            if (y < 2007)
                return {};
            return (w == 3 || w == 4) ? QStringLiteral("振替休日") : QString();
        }
        if (on(2019, 5, 1))
            return QStringLiteral("即位の日");
        if (on(2019, 5, 2))
            return QStringLiteral("国民の休日");
        return {};
    case 6:
        return on(1993, 6, 9) ? QStringLiteral("皇太子徳仁親王の結婚の儀") : QString();
    case 7:
        if (y >= 2022)
            return isNthMonday(date, 3) ? QStringLiteral("海の日") : QString();
        if (y == 2020)
            return d == 23 ? QStringLiteral("海の日") : d == 24 ? QStringLiteral("スポーツの日") : QString();
        if (y == 2021)
            return d == 22 ? QStringLiteral("海の日") : d == 23 ? QStringLiteral("スポーツの日") : QString();
        if (y >= 2003)
            return isNthMonday(date, 3) ? QStringLiteral("海の日") : QString();
        if (y >= 1996)
            return d == 20 ? QStringLiteral("海の日") : QString();
        return {};
    case 8: {
        // day stays 0 before 2016, and 0 never equals d, so August has no holiday in those years.
        int day = 0;
        if (y >= 2022)
            day = 11;
        else if (y == 2021)
            day = 8;
        else if (y == 2020)
            day = 10;
        else if (y >= 2016)
            day = 11;
        return day != 0 && d == day ? QStringLiteral("山の日") : QString();
    }
    case 9: {
        const int e = GetShubunDay(y);
        if (d == e)
            return QStringLiteral("秋分の日");
        if (y >= 2003) {
            if (isNthMonday(date, 3))
                return QStringLiteral("敬老の日");
            // A Tuesday on the day before the equinox day is named 国民の休日.
            if (w == 3 && d == e - 1)
                return QStringLiteral("国民の休日");
            return {};
        }
        if (y >= 1966)
            return d == 15 ? QStringLiteral("敬老の日") : QString();
        return {};
    }
    case 10:
        if (y >= 2022)
            return isNthMonday(date, 2) ? QStringLiteral("スポーツの日") : QString();
        if (y == 2020 || y == 2021)
            return {};
        if (y >= 2000) {
            if (isNthMonday(date, 2))
                return QStringLiteral("体育の日");
            return on(2019, 10, 22) ? QStringLiteral("即位礼正殿の儀") : QString();
        }
        if (y >= 1966)
            return d == 10 ? QStringLiteral("体育の日") : QString();
        return {};
    case 11:
        if (d == 3)
            return QStringLiteral("文化の日");
        if (d == 23)
            return QStringLiteral("勤労感謝の日");
        return on(1990, 11, 12) ? QStringLiteral("即位礼正殿の儀") : QString();
    case 12:
        return d == 23 && y >= 1989 && y <= 2018 ? QStringLiteral("天皇誕生日") : QString();
    }
    return {};
}

QString GetHoliday(const QDate &date)
{
    const QDate day(date.year(), date.month(), date.day());
    const QString name = GetHolidayName(day);
    if (!name.isEmpty())
        return name;
    // Only a Monday from 1973-04-12 on can become a substitute day. The previous day is checked
    // with GetHolidayName, not GetHoliday, so a substitute day never causes another one.
    if (weekdayNumber(day) == 2 && day >= QDate(1973, 4, 12) && !GetHolidayName(day.addDays(-1)).isEmpty())
        return QStringLiteral("振替休日");
    return {};
}

} // namespace tolva
