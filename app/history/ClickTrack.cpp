#include "history/ClickTrack.h"

#include "common/Database.h"
#include "common/DbError.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <limits>

namespace tolva::history {

namespace {

bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QSqlQuery prepared(const char *sql)
{
    QSqlQuery q(db().handle());
    q.setForwardOnly(true);
    if (!q.prepare(QString::fromUtf8(sql)))
        throw DbError(q.lastError().text());
    return q;
}

void run(QSqlQuery &q)
{
    if (!q.exec())
        throw DbError(q.lastError().text());
}

} // namespace

QString ClickTrack::downloadUrl(const QString &base, const QString &id)
{
    QString b = base.trimmed();
    if (b.isEmpty())
        return {};
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    // The ID is one path segment: "/" "?" "#" and the like are encoded, never interpreted.
    return b + QStringLiteral("/lw/") + QString::fromLatin1(QUrl::toPercentEncoding(id))
        + QStringLiteral(".csv");
}

QList<ClickRecord> ClickTrack::parse(const QString &text)
{
    QList<ClickRecord> records;
    QStringList pieces = text.split(QLatin1Char('\n'));
    pieces.removeLast(); // the text after the last LF is not read
    int lineNo = 0;
    for (QString line : std::as_const(pieces)) {
        ++lineNo;
        line.remove(QLatin1Char('\r'));
        if (!line.startsWith(QLatin1String("LWSV")))
            continue;
        const QStringList f = line.mid(5).split(QLatin1Char(','));
        if (f.size() != 4)
            throw ClickTrackError(QStringLiteral("クリック追跡情報の%1行目の項目数が正しくありません。(%2)")
                                      .arg(lineNo)
                                      .arg(f.size())
                                      .toStdString());
        // The column holds a long: a number beyond it is malformed, not some other customer.
        bool fits = false;
        if (!allDigits(f.at(0)) || f.at(0).toLongLong(&fits) > std::numeric_limits<qint32>::max() || !fits)
            throw ClickTrackError(QStringLiteral("クリック追跡情報の%1行目の顧客番号が正しくありません。(%2)")
                                      .arg(lineNo)
                                      .arg(f.at(0))
                                      .toStdString());
        records << ClickRecord {f.at(0), f.at(1), f.at(2), f.at(3)};
    }
    return records;
}

void ClickTrack::load(const QString &id, const QString &text)
{
    const QList<ClickRecord> records = parse(text);
    Transaction tx;
    db().exec(BoundSql("DELETE FROM W_ClickTrack"));
    QSqlQuery q = prepared("INSERT INTO W_ClickTrack (ClickTrackID, Click_CustID, Click_Date, WebTitle, URL)"
                           " VALUES(?,?,?,?,?)");
    for (const ClickRecord &r : records) {
        q.bindValue(0, id);
        q.bindValue(1, r.custNo.toLongLong());
        q.bindValue(2, r.clickDate);
        q.bindValue(3, r.webTitle);
        q.bindValue(4, r.url);
        run(q);
    }
    q.finish();
    tx.commit();
}

std::optional<QDateTime> ClickTrack::parseTime(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})[/-](\\d{1,2})[/-](\\d{1,2})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return QDateTime(d, t);
}

QString ClickTrack::dayText(const QDate &day)
{
    static const char16_t *const week[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    return QStringLiteral("%1年%2月%3日 (%4)")
        .arg(day.year())
        .arg(day.month())
        .arg(day.day())
        .arg(QString::fromUtf16(week[day.dayOfWeek() - 1]));
}

QList<DayRow> ClickTrack::dayRows(const QString &id)
{
    QSqlQuery q = prepared("SELECT Click_Date, COALESCE(URL,''), COALESCE(WebTitle,'') FROM W_ClickTrack"
                           " WHERE ClickTrackID = ?");
    q.bindValue(0, id);
    run(q);
    // Key: the day as "yyyy/MM/dd" (or the unreadable text itself), URL, title.
    struct Key
    {
        QString day, url, title;
        bool operator<(const Key &o) const
        {
            return std::tie(day, url, title) < std::tie(o.day, o.url, o.title);
        }
    };
    QMap<Key, QPair<int, QString>> groups; // count, day text
    QHash<QString, QPair<QString, QString>> dayCache; // click text -> (sort key, shown day)
    while (q.next()) {
        const QString when = q.value(0).toString();
        auto cached = dayCache.constFind(when);
        if (cached == dayCache.constEnd()) {
            const auto t = parseTime(when);
            cached = dayCache.insert(when,
                t ? qMakePair(t->date().toString(QStringLiteral("yyyy/MM/dd")), dayText(t->date()))
                  : qMakePair(when, QString()));
        }
        auto &g = groups[Key {cached->first, q.value(1).toString(), q.value(2).toString()}];
        ++g.first;
        g.second = cached->second;
    }
    QList<DayRow> rows;
    rows.reserve(groups.size());
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        rows << DayRow {it.value().second, it.key().title, it.key().url, it.value().first};
    return rows;
}

QList<RecipientClickRow> ClickTrack::recipientRows(long runNo, const QString &id)
{
    struct Clicks
    {
        int count = 0;
        QDateTime last;
    };
    // Clicks of the ID per customer, page title and URL (the latest time and the count).
    QHash<qlonglong, QMap<QPair<QString, QString>, Clicks>> byCustomer;
    {
        QSqlQuery q = prepared("SELECT Click_CustID, COALESCE(WebTitle,''), COALESCE(URL,''), Click_Date"
                               " FROM W_ClickTrack WHERE ClickTrackID = ?");
        q.bindValue(0, id);
        run(q);
        QHash<QString, QDateTime> times;
        while (q.next()) {
            const QString when = q.value(3).toString();
            auto t = times.constFind(when);
            if (t == times.constEnd()) {
                const auto parsed = parseTime(when);
                if (!parsed)
                    throw ClickTrackError(
                        QStringLiteral("クリック日時を読み取れません。(%1)").arg(when).toStdString());
                t = times.insert(when, *parsed);
            }
            Clicks &c = byCustomer[q.value(0).toLongLong()]
                                  [qMakePair(q.value(1).toString(), q.value(2).toString())];
            ++c.count;
            if (!c.last.isValid() || *t > c.last)
                c.last = *t;
        }
    }
    const RowSet r = db().select(BoundSql(
        "SELECT COALESCE(T_MAIL_R.CustNo,0) AS CustNo1, COALESCE(T_MAIL_R.MailAddrTo,'') AS MailAddrTo1,"
        " COALESCE(T_CUST_MAIN.CompName_Kanji,'') AS CompName_Kanji1, COALESCE(T_CUST_MAIN.Post,'') AS Post1,"
        " COALESCE(T_CUST_MAIN.Tanto,'') AS Tanto1"
        " FROM T_MAIL_R INNER JOIN T_CUST_MAIN ON T_MAIL_R.CustNo = T_CUST_MAIN.CustNo"
        " WHERE T_MAIL_R.DelDate IS NULL AND T_CUST_MAIN.DelDate IS NULL AND T_MAIL_R.MAIL_Send_D_No = ?"
        " ORDER BY T_MAIL_R.CustNo DESC",
        {qlonglong(runNo)}));
    QList<RecipientClickRow> rows;
    for (int i = 0; i < r.count(); ++i) {
        RecipientClickRow base;
        base.name = r.text(i, QStringLiteral("CompName_Kanji1"));
        base.address = r.text(i, QStringLiteral("MailAddrTo1"));
        base.post = r.text(i, QStringLiteral("Post1"));
        base.tanto = r.text(i, QStringLiteral("Tanto1"));
        const auto found = byCustomer.constFind(r.value(i, QStringLiteral("CustNo1")).toLongLong());
        if (found == byCustomer.constEnd()) {
            rows << base;
            continue;
        }
        for (auto it = found->cbegin(); it != found->cend(); ++it) {
            RecipientClickRow row = base;
            row.webTitle = it.key().first;
            row.url = it.key().second;
            row.lastClick = it.value().last.toString(QStringLiteral("yyyy/MM/dd H:mm:ss"));
            row.count = QString::number(it.value().count);
            rows << row;
        }
    }
    return rows;
}

} // namespace tolva::history
