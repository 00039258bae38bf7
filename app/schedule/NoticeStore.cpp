/*
 * Reads and writes notices and their addressee lists with bound SQL. Days are kept as zero-padded
 * "yyyy/MM/dd" text, so string comparison, both in SQL and in mark, orders them as dates. insert
 * and remove each wrap their statements in one Transaction and commit at the end; the remaining
 * helpers turn stored codes into the board's labels.
 */
#include "schedule/NoticeStore.h"

#include "common/Database.h"

namespace tolva {

namespace {
QString dayText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy/MM/dd"));
}
} // namespace

QString NoticeStore::storedText(const QString &typed)
{
    QString t = typed.trimmed();
    // Typed text is trimmed and each ASCII apostrophe becomes "’", so " O'Brien " is stored as
    // "O’Brien".
    t.replace(QLatin1Char('\''), QStringLiteral("’"));
    return t;
}

QVector<NoticeRow> NoticeStore::visible(const QString &loginChagCD, const QDate &today)
{
    const qint64 login = loginChagCD.toLongLong();
    // A notice shows to its registrant on any day. It shows to others only from its open day, and
    // only when it is for all staff (OpenFlg 0) or a live T_Note_Sub row names them; this is why
    // the login code is bound twice.
    const RowSet rows = db().select(
        BoundSql(QStringLiteral("SELECT COALESCE(NoteNo,0) AS NoteNo1, COALESCE(OpenDate,'') AS OpenDate1,"
                                " COALESCE(OpenFlg,0) AS OpenFlg1, COALESCE(NoteType,0) AS NoteType1,"
                                " COALESCE(NoteTitle,'') AS NoteTitle1, NoteHonbun AS NoteHonbun1,"
                                " COALESCE(NewDate,'') AS NewDate1, COALESCE(ChagCD,0) AS ChagCD1"
                                " FROM T_Note_Main WHERE DelDate IS NULL"
                                " AND (ChagCD = ? OR (substr(OpenDate, 1, 10) <= ?"
                                " AND (OpenFlg = 0 OR (OpenFlg = 1 AND NoteNo IN"
                                " (SELECT NoteNo FROM T_Note_Sub WHERE DelDate IS NULL AND ChagCD = ?)))))"
                                " ORDER BY OpenDate DESC"),
            {login, dayText(today), login}));
    QVector<NoticeRow> out;
    out.reserve(rows.count());
    for (int i = 0; i < rows.count(); ++i) {
        NoticeRow r;
        r.noteNo = rows.value(i, QStringLiteral("NoteNo1")).toLongLong();
        r.openDate = rows.text(i, QStringLiteral("OpenDate1"));
        r.openFlg = rows.value(i, QStringLiteral("OpenFlg1")).toInt();
        r.noteType = rows.value(i, QStringLiteral("NoteType1")).toInt();
        r.title = rows.text(i, QStringLiteral("NoteTitle1"));
        r.body = rows.text(i, QStringLiteral("NoteHonbun1"));
        r.newDate = rows.text(i, QStringLiteral("NewDate1"));
        r.chagCD = rows.value(i, QStringLiteral("ChagCD1")).toLongLong();
        out.append(r);
    }
    return out;
}

QString NoticeStore::mark(const QString &openDate, const QDate &today)
{
    const QString d = openDate.left(10);
    if (d.isEmpty())
        return {};
    const QString n = dayText(today);
    const QString w = dayText(today.addDays(-7));
    // With today 2026/12/10, w is 2026/12/03. An open day of 2026/12/11 gives 未公開, 2026/12/04 to
    // 2026/12/10 gives New, and 2026/12/03 or earlier gives empty.
    if (d > w && d > n)
        return QStringLiteral("未公開");
    if (d > w)
        return QStringLiteral("New");
    return {};
}

QString NoticeStore::audienceText(int openFlg)
{
    return openFlg == 0 ? QStringLiteral("全員") : QStringLiteral("指定");
}

QString NoticeStore::kindText(int noteType)
{
    if (noteType == 0)
        return {};
    return noteType == 1 ? QStringLiteral("至急") : QStringLiteral("重要");
}

int NoticeStore::remove(qint64 noteNo, const QString &loginChagCD)
{
    Transaction t;
    const int n
        = db().exec(BoundSql(QStringLiteral("DELETE FROM T_Note_Main WHERE NoteNo = ? AND ChagCD = ?"),
            {noteNo, loginChagCD.toLongLong()}));
    // Addressee rows are deleted only when a main row was, so a call on another staff member's
    // notice leaves both tables unchanged.
    if (n > 0)
        db().exec(BoundSql(QStringLiteral("DELETE FROM T_Note_Sub WHERE NoteNo = ?"), {noteNo}));
    t.commit();
    return n;
}

void NoticeStore::insert(qint32 noteNo, const NoticeInput &in, const QDateTime &now)
{
    const QString stamp = now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    Transaction t;
    // OpenFlg is 0 for all staff and 1 for chosen staff. LastUpdate and NewDate get the same
    // stamp, and the registrant is stored as given, 0 included.
    db().exec(
        BoundSql(QStringLiteral("INSERT INTO T_Note_Main (NoteNo, OpenDate, OpenFlg, NoteType, NoteTitle,"
                                " NoteHonbun, ChagCD, LastUpdate, NewDate, DelDate)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)"),
            {noteNo, dayText(in.openDate), in.toAll ? 0 : 1, in.noteType, storedText(in.title),
                storedText(in.body), in.registrant, stamp, stamp}));
    // Writes one unread (ChkFlg 0) addressee row per list entry, a repeated code included; when
    // toAll is set the list is ignored.
    if (!in.toAll) {
        for (qint64 chag : in.addressees)
            db().exec(
                BoundSql(QStringLiteral("INSERT INTO T_Note_Sub (NoteNo, ChagCD, ChkFlg, ChkDate, LastUpdate,"
                                        " NewDate, DelDate) VALUES (?, ?, 0, NULL, ?, ?, NULL)"),
                    {noteNo, chag, stamp, stamp}));
    }
    t.commit();
}

} // namespace tolva
