/*
 * Reads one customer's mail, label or FAX history, newest first, from that history's own table.
 * The three queries alias their columns to No1, Date1 and Title1, so the one reader maps any of
 * them into HistoryRow. Each stored time passes through shortTime.
 */
#include "search/SearchHistories.h"

#include "common/Database.h"

#include <QDateTime>

namespace tolva::search {

namespace {

// sql must hold exactly one placeholder, which is bound to custNo. COALESCE in each query makes
// every column read as text.
QList<HistoryRow> read(const char *sql, qint64 custNo)
{
    db().connect();
    const RowSet rs = db().select(BoundSql(QString::fromLatin1(sql), {custNo}));
    QList<HistoryRow> out;
    out.reserve(rs.count());
    for (int i = 0; i < rs.count(); ++i)
        out << HistoryRow {rs.text(i, QStringLiteral("No1")),
            SearchHistories::shortTime(rs.text(i, QStringLiteral("Date1"))),
            rs.text(i, QStringLiteral("Title1"))};
    return out;
}

} // namespace

QList<HistoryRow> SearchHistories::mail(qint64 custNo)
{
    return read("SELECT COALESCE(MAIL_Send_D_No,0) AS No1, COALESCE(MailSendDate,'') AS Date1,"
                " COALESCE(MAIL_Send_Title,'') AS Title1 FROM T_MAIL_R WHERE CustNo = ?"
                " ORDER BY MailSendDate DESC",
        custNo);
}

QList<HistoryRow> SearchHistories::dm(qint64 custNo)
{
    return read("SELECT COALESCE(DM_R_No,0) AS No1, COALESCE(DMPrtDate,'') AS Date1,"
                " COALESCE(DMPrtTitle,'') AS Title1 FROM T_DM_R WHERE CustNo = ? ORDER BY DMPrtDate DESC",
        custNo);
}

QList<HistoryRow> SearchHistories::fax(qint64 custNo)
{
    return read("SELECT COALESCE(FAX_R_No,0) AS No1, COALESCE(FAXDate,'') AS Date1,"
                " COALESCE(FAXName,'') AS Title1 FROM T_FAX_R WHERE CustNo = ? ORDER BY FAXDate DESC",
        custNo);
}

QString SearchHistories::shortTime(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    // Formats are tried from longest to shortest. A value with seconds loses them, and a value
    // holding only the date gains a time of 00:00.
    for (const char *f : {"yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd HH:mm", "yyyy/MM/dd"}) {
        const QDateTime t = QDateTime::fromString(stored, QString::fromLatin1(f));
        if (t.isValid())
            return t.toString(QStringLiteral("yyyy/MM/dd HH:mm"));
    }
    // Text that fits none of the formats comes back unchanged rather than empty.
    return stored;
}

} // namespace tolva::search
