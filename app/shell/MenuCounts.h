#pragma once
#include <QDate>
#include <QString>

namespace tolva::shell {

// Today's figures of the main menu for one staff member. Each throws DbError on failure.
class MenuCounts
{
public:
    // Live schedule entries of the staff member on that day.
    static int scheduleCount(const QString &chagCD, const QDate &day);
    // Live notices published that day, to all staff or to a list holding the staff member.
    static int noticeCount(const QString &chagCD, const QDate &day);

    static QString scheduleText(int count);
    static QString noticeText(int count); // empty for 0
};

} // namespace tolva::shell
