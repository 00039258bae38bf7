/*
 * Counts today's schedule entries and published notices for one staff member, each with a single
 * COUNT(*) query through db().scalar, and turns the counts into the main menu's lines. The day is
 * bound as "yyyy/MM/dd" text and the staff code as a number.
 */
#include "shell/MenuCounts.h"

#include "common/Database.h"

namespace tolva::shell {

namespace {
QString dayText(const QDate &day)
{
    // Zero-padded, ten characters wide, which is the width that substr(OpenDate, 1, 10) compares
    // against.
    return day.toString(QStringLiteral("yyyy/MM/dd"));
}
} // namespace

int MenuCounts::scheduleCount(const QString &chagCD, const QDate &day)
{
    // toLongLong gives 0 for a code that is not numeric, and the query then simply counts against
    // ChagID 0.
    return db()
        .scalar(BoundSql(QStringLiteral("SELECT COUNT(*) AS Cnt FROM T_Normal "
                                        "WHERE ChagID = ? AND No_Date = ? AND DelDate IS NULL"),
            {chagCD.toLongLong(), dayText(day)}))
        .toInt();
}

// A notice with OpenFlg 0 counts for everyone; one with OpenFlg 1 counts only when a live
// T_Note_Sub row lists this staff code for the same NoteNo.
int MenuCounts::noticeCount(const QString &chagCD, const QDate &day)
{
    // OpenDate is a day, but compare its day part only, as a stored time must not hide it.
    return db()
        .scalar(BoundSql(QStringLiteral("SELECT COUNT(*) AS Cnt FROM T_Note_Main WHERE DelDate IS NULL"
                                        " AND substr(T_Note_Main.OpenDate, 1, 10) = ?"
                                        " AND (T_Note_Main.OpenFlg = 0 OR (T_Note_Main.OpenFlg = 1"
                                        " AND NoteNo IN (SELECT NoteNo FROM T_Note_Sub"
                                        " WHERE DelDate IS NULL AND ChagCD = ?)))"),
            {dayText(day), chagCD.toLongLong()}))
        .toInt();
}

QString MenuCounts::scheduleText(int count)
{
    if (count == 0)
        return QStringLiteral("【本日のスケジュール】・・・本日の予定はありません。");
    return QStringLiteral("【本日のスケジュール】・・・本日 ") + QString::number(count)
        + QStringLiteral("件の予定があります。");
}

QString MenuCounts::noticeText(int count)
{
    // The empty text lets the caller show nothing when there are no notices.
    if (count == 0)
        return {};
    return QStringLiteral("【本日公開の連絡メモが、") + QString::number(count)
        + QStringLiteral("件あります】");
}

} // namespace tolva::shell
