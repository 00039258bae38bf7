#pragma once
#include "common/RowUpdate.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>

namespace tolva {

// One row of the day list, with NULLs read as 0 or empty.
struct ScheduleEntry
{
    qint64 knrNo = 0;
    QString date; // "yyyy/MM/dd" or empty
    qint64 chagId = 0;
    QString memo;
    int flg = 0; // 0 all day, 1 timed
    QString time; // "hh:mm" or empty
    QString setDate;
    qint64 setChagId = 0;
    QString lastUpdate; // tells a change by another PC
};

// What a save writes. A day or owner missing is stored as NULL.
struct ScheduleInput
{
    QString day; // "yyyy/MM/dd", empty for none
    qint64 owner = 0; // 0 for none
    QString memo; // stored trimmed, "'" as "’"
    bool allDay = true;
    QString time; // "hh:mm" when timed
    qint64 registrant = 0;
};

// Data access of the schedule: counts per day, the day list and the writes.
class ScheduleStore
{
public:
    // Live entries of one staff member per day between two "yyyy/MM/dd" days.
    static QHash<QString, int> countsBetween(qint64 chagId, const QString &from, const QString &to);
    // GetScheduleCnt: live entries of a staff member on one day.
    static int GetScheduleCnt(qint64 chagId, const QString &day);
    // Nomal_Load's rows: all-day entries first, then by time.
    static QVector<ScheduleEntry> dayEntries(qint64 chagId, const QString &day);

    // Each runs in its own transaction; throws DbError. insert and remove return the rows changed.
    static int insert(qint32 knrNo, const ScheduleInput &in, const QDateTime &now);
    // Writes the entry only when it is still as loaded: another PC's change or delete since then
    // leaves it as it is.
    static RowUpdate update(const ScheduleEntry &loaded, const ScheduleInput &in, const QDateTime &now);
    static int remove(qint64 knrNo);

    static QString storedMemo(const QString &typed);
};

} // namespace tolva
