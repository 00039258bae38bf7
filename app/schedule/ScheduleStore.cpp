/*
 * Runs the schedule's SQL on T_Normal: per-day counts and the day list for reading, and insert,
 * update and remove for writing. Reads turn NULL into 0 or empty with COALESCE, and update
 * compares against those same values. A ScheduleEntry from dayEntries is therefore what update
 * needs in order to notice another writer. Empty days and zero ids are written as NULL through the
 * typed-null helpers.
 */
#include "schedule/ScheduleStore.h"

#include "common/Database.h"

namespace tolva {

namespace {

QVariant nullIfEmpty(const QString &text)
{
    // A null QVariant that keeps its QString type, so the bound parameter writes NULL.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QVariant nullIfZero(qint64 value)
{
    return value == 0 ? QVariant(QMetaType::fromType<qint64>()) : QVariant(value);
}

} // namespace

QString ScheduleStore::storedMemo(const QString &typed)
{
    QString t = typed.trimmed();
    t.replace(QLatin1Char('\''), QStringLiteral("’"));
    return t;
}

QHash<QString, int> ScheduleStore::countsBetween(qint64 chagId, const QString &from, const QString &to)
{
    const RowSet rows = db().select(
        BoundSql(QStringLiteral("SELECT No_Date, COUNT(*) AS Cnt FROM T_Normal"
                                " WHERE ChagID = ? AND No_Date >= ? AND No_Date <= ? AND DelDate IS NULL"
                                " GROUP BY No_Date"),
            {chagId, from, to}));
    // Only days with at least one live entry get a key, so counts.value on any other day gives 0.
    // The bounds are compared as zero-padded text, which makes the range work as a date range.
    QHash<QString, int> counts;
    for (int i = 0; i < rows.count(); ++i)
        counts.insert(rows.text(i, QStringLiteral("No_Date")), rows.value(i, QStringLiteral("Cnt")).toInt());
    return counts;
}

int ScheduleStore::GetScheduleCnt(qint64 chagId, const QString &day)
{
    return db()
        .scalar(BoundSql(QStringLiteral("SELECT COUNT(*) AS CNT FROM T_Normal"
                                        " WHERE No_Date = ? AND ChagID = ?"
                                        " AND DelDate IS NULL"),
            {day, chagId}))
        .toInt();
}

QVector<ScheduleEntry> ScheduleStore::dayEntries(qint64 chagId, const QString &day)
{
    // All-day rows carry NULL No_Time, and this ORDER BY puts them ahead of the timed rows, as the
    // round-trip test shows.
    const RowSet rows = db().select(
        BoundSql(QStringLiteral("SELECT COALESCE(No_KnrNo,0) AS No_KnrNo1, COALESCE(No_Date,'') AS No_Date1,"
                                " COALESCE(ChagID,0) AS ChagID1, COALESCE(No_MEMO,'') AS No_MEMO1,"
                                " COALESCE(No_Flg,0) AS No_Flg1, COALESCE(No_Time,'') AS No_Time1,"
                                " COALESCE(Set_Date,'') AS Set_Date1, COALESCE(Set_ChagID,0) AS Set_ChagID1,"
                                " COALESCE(LastUpdate,'') AS LastUpdate1"
                                " FROM T_Normal WHERE ChagID = ? AND No_Date = ? AND DelDate IS NULL"
                                " ORDER BY No_Time"),
            {chagId, day}));
    QVector<ScheduleEntry> out;
    out.reserve(rows.count());
    for (int i = 0; i < rows.count(); ++i) {
        ScheduleEntry e;
        e.knrNo = rows.value(i, QStringLiteral("No_KnrNo1")).toLongLong();
        e.date = rows.text(i, QStringLiteral("No_Date1"));
        e.chagId = rows.value(i, QStringLiteral("ChagID1")).toLongLong();
        e.memo = rows.text(i, QStringLiteral("No_MEMO1"));
        e.flg = rows.value(i, QStringLiteral("No_Flg1")).toInt();
        e.time = rows.text(i, QStringLiteral("No_Time1"));
        e.setDate = rows.text(i, QStringLiteral("Set_Date1"));
        e.setChagId = rows.value(i, QStringLiteral("Set_ChagID1")).toLongLong();
        e.lastUpdate = rows.text(i, QStringLiteral("LastUpdate1"));
        out.append(e);
    }
    return out;
}

int ScheduleStore::insert(qint32 knrNo, const ScheduleInput &in, const QDateTime &now)
{
    const QString stamp = now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    Transaction t;
    // No_Flg is 0 with a NULL time for all day, else 1 with the typed time. Set_Date keeps minutes
    // only, while LastUpdate and NewDate keep seconds. Set_ChagID takes registrant as given, so 0
    // is stored as 0 here, unlike in update.
    const int n = db().exec(
        BoundSql(QStringLiteral("INSERT INTO T_Normal (No_KnrNo, No_Date, ChagID, No_MEMO, No_Flg, No_Time,"
                                " Set_Date, Set_ChagID, LastUpdate, NewDate, DelDate)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)"),
            {knrNo, nullIfEmpty(in.day), nullIfZero(in.owner), storedMemo(in.memo), in.allDay ? 0 : 1,
                in.allDay ? QVariant(QMetaType::fromType<QString>()) : QVariant(in.time),
                now.toString(QStringLiteral("yyyy/MM/dd HH:mm")), in.registrant, stamp, stamp}));
    t.commit();
    return n;
}

// Every loaded column, LastUpdate to the second included, must still match for the UPDATE to touch
// the row. The COUNT of live rows with that number lets updateIfUnchanged tell a vanished row from
// a changed one. NewDate is not written, so the creation stamp stays.
RowUpdate ScheduleStore::update(const ScheduleEntry &loaded, const ScheduleInput &in, const QDateTime &now)
{
    // The loaded values as the day list read them (NULL as 0 or empty).
    return updateIfUnchanged(
        BoundSql(QStringLiteral(
                     "UPDATE T_Normal SET No_Date = ?, ChagID = ?, No_MEMO = ?, No_Flg = ?,"
                     " No_Time = ?, Set_Date = ?, Set_ChagID = ?, LastUpdate = ?"
                     " WHERE No_KnrNo = ? AND DelDate IS NULL AND COALESCE(No_Date,'') = ?"
                     " AND COALESCE(ChagID,0) = ? AND COALESCE(No_MEMO,'') = ? AND COALESCE(No_Flg,0) = ?"
                     " AND COALESCE(No_Time,'') = ? AND COALESCE(Set_Date,'') = ?"
                     " AND COALESCE(Set_ChagID,0) = ? AND COALESCE(LastUpdate,'') = ?"),
            {nullIfEmpty(in.day), nullIfZero(in.owner), storedMemo(in.memo), in.allDay ? 0 : 1,
                in.allDay ? QVariant(QMetaType::fromType<QString>()) : QVariant(in.time),
                now.toString(QStringLiteral("yyyy/MM/dd HH:mm")), nullIfZero(in.registrant),
                now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), loaded.knrNo, loaded.date, loaded.chagId,
                loaded.memo, loaded.flg, loaded.time, loaded.setDate, loaded.setChagId, loaded.lastUpdate}),
        BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_Normal WHERE No_KnrNo = ? AND DelDate IS NULL"),
            {loaded.knrNo}));
}

int ScheduleStore::remove(qint64 knrNo)
{
    Transaction t;
    // Deletes the row outright, whether DelDate is set or not; a second call returns 0.
    const int n = db().exec(BoundSql(QStringLiteral("DELETE FROM T_Normal WHERE No_KnrNo = ?"), {knrNo}));
    t.commit();
    return n;
}

} // namespace tolva
