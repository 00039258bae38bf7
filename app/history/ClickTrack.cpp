/*
 * Reads the click-tracking CSV text of one tracking ID, checks its record lines and stores them in
 * W_ClickTrack, then builds two views from that table. eachRecord is the single reader. parse
 * turns each record into a ClickRecord, while load runs it twice: once to refuse a bad file before
 * any change, and once inside a transaction to insert row by row. dayRows and recipientRows first
 * fold identical rows with distinctRows, so each distinct time text is parsed once and repeats are
 * added as counts. They then group the rows in ordered maps, by day or by customer. downloadUrl
 * and dayText are helpers that touch no state.
 */
#include "history/ClickTrack.h"

#include "common/Database.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>

#include <limits>

namespace tolva::history {

namespace {

// True only for a non-empty run of ASCII 0 to 9, so a sign or surrounding space, which toLongLong
// would take, refuses the field.
bool allDigits(QStringView s)
{
    // An empty customer column is not a number.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Rows whose given text columns hold the same bytes, counted without making texts of them: the
// distinct ones in the order they first come, each with its row and its number of rows.
struct Distinct
{
    int row;
    int count;
};
// Each key holds the raw 8 bytes of integerColumn when it is 0 or more, then a 4-byte length and
// the UTF-8 bytes of each listed column. The length prefix keeps "ab","c" (2,ab,1,c) apart from
// "a","bc" (1,a,2,bc), which plain concatenation would both make "abc".
QList<Distinct> distinctRows(const RowSet &rows, std::initializer_list<int> columns, int integerColumn = -1)
{
    QList<Distinct> out;
    // Maps a key to its index in out, so a repeat adds to the count of the first row seen with it.
    QHash<QByteArray, qsizetype> seen;
    QByteArray key;
    for (int i = 0; i < rows.count(); ++i) {
        // One buffer serves all rows; clear keeps its capacity.
        key.clear();
        if (integerColumn >= 0) {
            const qint64 v = rows.integer(i, integerColumn);
            key.append(reinterpret_cast<const char *>(&v), sizeof v);
        }
        for (int c : columns) {
            const QByteArrayView bytes = rows.utf8(i, c);
            const qint32 size = qint32(bytes.size());
            key.append(reinterpret_cast<const char *>(&size), sizeof size).append(bytes);
        }
        const auto it = seen.constFind(key);
        if (it != seen.constEnd()) {
            // Rows A, B, A give {0,2} and {1,1}: the first row stands for the group.
            ++out[*it].count;
            continue;
        }
        seen.insert(key, out.size());
        out.append({i, 1});
    }
    return out;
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

namespace {

// Hands the four fields of each record line to record, read in place; throws ClickTrackError
// at the first bad record line.
template <typename Record>
void eachRecord(const QString &text, Record &&record)
{
    const QStringView all(text);
    // Counts every LF-ended line, skipped ones too, so an error names the line's place in the
    // whole text.
    int lineNo = 0;
    // When a line had a CR, the fields handed to record are views into cleaned, so they are valid
    // only until the next line is read.
    QString cleaned; // a line holding a CR, without its CRs
    // The text after the last LF is not read.
    for (qsizetype from = 0, end; (end = all.indexOf(QLatin1Char('\n'), from)) >= 0; from = end + 1) {
        ++lineNo;
        // The view excludes the LF itself.
        QStringView line = all.sliced(from, end - from);
        // Every CR in the line is removed, not only a trailing one.
        if (line.contains(QLatin1Char('\r'))) {
            cleaned = line.toString();
            cleaned.remove(QLatin1Char('\r'));
            line = cleaned;
        }
        // Header, blank and other lines are skipped without error.
        if (!line.startsWith(QLatin1String("LWSV")))
            continue;
        QStringView f[4];
        qsizetype count = 0;
        // mid(5) drops "LWSV" and the one character after it, whatever it is. Empty parts are
        // kept, so "1,,t,u" is four fields. Fields past the fourth are still counted so the
        // message can report the real count.
        for (const QStringView field : line.mid(5).tokenize(QLatin1Char(','))) {
            if (count < 4)
                f[count] = field;
            ++count;
        }
        // "1,d,t" gives count 3 and this error with 3 in it.
        if (count != 4)
            throw ClickTrackError(QStringLiteral("クリック追跡情報の%1行目の項目数が正しくありません。(%2)")
                                      .arg(lineNo)
                                      .arg(count)
                                      .toStdString());
        // The column holds a long: a number beyond it is malformed, not some other customer.
        bool fits = false;
        // The digits check comes first so toLongLong only sees digits. fits is false past the
        // qint64 range, and the qint32 bound refuses "2147483648" while "2147483647" passes.
        if (!allDigits(f[0]) || f[0].toLongLong(&fits) > std::numeric_limits<qint32>::max() || !fits)
            throw ClickTrackError(QStringLiteral("クリック追跡情報の%1行目の顧客番号が正しくありません。(%2)")
                                      .arg(lineNo)
                                      .arg(f[0])
                                      .toStdString());
        // record gets an array of exactly four views.
        record(f);
    }
}

} // namespace

QList<ClickRecord> ClickTrack::parse(const QString &text)
{
    QList<ClickRecord> records;
    eachRecord(text, [&records](const QStringView *f) {
        // The views are copied into texts because they do not outlive the call.
        records << ClickRecord {f[0].toString(), f[1].toString(), f[2].toString(), f[3].toString()};
    });
    return records;
}

void ClickTrack::load(const QString &id, const QString &text)
{
    // A bad line refuses the file before anything changes; the lines are then read again one
    // at a time, so the file's records never all stand in memory as texts.
    eachRecord(text, [](const QStringView *) {});
    // The delete and every insert run under tx, which is committed only after the last insert.
    Transaction tx;
    // No WHERE: rows of every ID are removed, so the table holds the last loaded file only.
    db().exec(BoundSql("DELETE FROM W_ClickTrack"));
    // One statement per line, compiled and bound by SQLite itself.
    const QString insert = QStringLiteral(
        "INSERT INTO W_ClickTrack (ClickTrackID, Click_CustID, Click_Date, WebTitle, URL) VALUES(?,?,?,?,?)");
    // The first pass has already proven each customer field to be digits within qint32, so
    // toLongLong cannot fail here.
    eachRecord(text, [&](const QStringView *f) {
        db().execRow(
            BoundSql(insert, {id, f[0].toLongLong(), f[1].toString(), f[2].toString(), f[3].toString()}));
    });
    tx.commit();
}

std::optional<QDateTime> ClickTrack::parseTime(const QString &text)
{
    // Each date separator is matched on its own, so "2025-1/5" is also read. The time part and its
    // seconds are optional.
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})[/-](\\d{1,2})[/-](\\d{1,2})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Absent groups capture empty text, which toInt reads as 0, so "2025/1/5" is midnight and
    // "2025/1/5 9:07" is 09:07:00.
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // Matching digits can still be an impossible date or time, such as "2025/2/30" or "9:75",
    // which gives nullopt.
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return QDateTime(d, t);
}

QString ClickTrack::dayText(const QDate &day)
{
    // dayOfWeek counts Monday as 1 through Sunday as 7, hence the index minus one.
    static const char16_t *const week[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    return QStringLiteral("%1年%2月%3日 (%4)")
        .arg(day.year())
        .arg(day.month())
        .arg(day.day())
        .arg(QString::fromUtf16(week[day.dayOfWeek() - 1]));
}

QList<DayRow> ClickTrack::dayRows(const QString &id)
{
    // COALESCE turns NULL columns into empty text, so distinctRows and text() see uniform values.
    const RowSet clicks = db().select(
        BoundSql("SELECT COALESCE(Click_Date,''), COALESCE(URL,''), COALESCE(WebTitle,'') FROM W_ClickTrack"
                 " WHERE ClickTrackID = ?",
            {id}));
    // Key: the day as "yyyy/MM/dd" (or the unreadable text itself), URL, title.
    struct Key
    {
        // The zero-padded day key makes text order equal to date order. An unreadable time sorts
        // by its own text among them.
        QString day, url, title;
        bool operator<(const Key &o) const
        {
            return std::tie(day, url, title) < std::tie(o.day, o.url, o.title);
        }
    };
    QMap<Key, QPair<int, QString>> groups; // count, day text
    // A time text is parsed once however many distinct rows carry it.
    QHash<QString, QPair<QString, QString>> dayCache; // click text -> (sort key, shown day)
    for (const Distinct &d : distinctRows(clicks, {0, 1, 2})) {
        const QString when = clicks.text(d.row, 0);
        auto cached = dayCache.constFind(when);
        if (cached == dayCache.constEnd()) {
            const auto t = parseTime(when);
            // An unreadable time keys by its own text and shows an empty day.
            cached = dayCache.insert(when,
                t ? qMakePair(t->date().toString(QStringLiteral("yyyy/MM/dd")), dayText(t->date()))
                  : qMakePair(when, QString()));
        }
        // Clicks on one page at 9:00 and 15:00 of the same day share a key and become one row with
        // count 2. Rows come out in day, URL, title order.
        auto &g = groups[Key {cached->first, clicks.text(d.row, 1), clicks.text(d.row, 2)}];
        g.first += d.count;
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
        // The block frees the rows and the time cache before the recipient query.
        const RowSet clicks
            = db().select(BoundSql("SELECT COALESCE(Click_CustID,0), COALESCE(WebTitle,''), COALESCE(URL,''),"
                                   " COALESCE(Click_Date,'') FROM W_ClickTrack WHERE ClickTrackID = ?",
                {id}));
        QHash<QString, QDateTime> times;
        // The customer number is part of the key, so equal clicks of two customers stay apart.
        for (const Distinct &d : distinctRows(clicks, {1, 2, 3}, 0)) {
            const QString when = clicks.text(d.row, 3);
            auto t = times.constFind(when);
            if (t == times.constEnd()) {
                const auto parsed = parseTime(when);
                // Unlike dayRows, one unreadable time makes the whole view fail.
                if (!parsed)
                    throw ClickTrackError(
                        QStringLiteral("クリック日時を読み取れません。(%1)").arg(when).toStdString());
                t = times.insert(when, *parsed);
            }
            // The first access creates a Clicks with count 0 and an invalid time.
            Clicks &c = byCustomer[clicks.integer(d.row, 0)]
                                  [qMakePair(clicks.text(d.row, 1), clicks.text(d.row, 2))];
            c.count += d.count;
            // The invalid check lets the first time in, and later times replace it only when
            // later.
            if (!c.last.isValid() || *t > c.last)
                c.last = *t;
        }
    }
    // Only recipients of the run whose mail row and customer row both have no DelDate, largest
    // customer number first.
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
        // A recipient with no clicks still gets one row, with the click columns left empty.
        if (found == byCustomer.constEnd()) {
            rows << base;
            continue;
        }
        // The inner QMap orders a customer's rows by title, then URL.
        for (auto it = found->cbegin(); it != found->cend(); ++it) {
            RecipientClickRow row = base;
            row.webTitle = it.key().first;
            row.url = it.key().second;
            // H is not padded, so a time shows as "2025/01/05 9:05:03".
            row.lastClick = it.value().last.toString(QStringLiteral("yyyy/MM/dd H:mm:ss"));
            row.count = QString::number(it.value().count);
            rows << row;
        }
    }
    return rows;
}

} // namespace tolva::history
