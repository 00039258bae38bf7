/*
 * Describes the five downloadable masters and loads them into their tables. masters() fixes the
 * row order that storedVersion, storeVersions and the download window all index by. staleness
 * compares a stored version with the page's version after both are reduced to minute text by
 * minuteText. The caller replaces each stale table with replace, then passes the flags of the rows
 * it replaced to storeVersions, which writes only those version columns.
 */
#include "masters/MasterDownload.h"

#include "common/Database.h"
#include "common/TextConv.h"

#include <QDateTime>
#include <QRegularExpression>

namespace tolva {

const QVector<MasterDownload::Master> &MasterDownload::masters()
{
    // The list is built once on first use. Each entry holds a caption, the file name on the
    // server, the table, and the insert columns in file order (1, 3, 4, 2 and 4 columns).
    static const QVector<Master> list = {
        {QStringLiteral("業種データ（大分類）"), QStringLiteral("QRX_SUB_GDD.DSD"),
            QStringLiteral("QRX_SUB_GDD"), {QStringLiteral("GyoDaiName")}},
        {QStringLiteral("業種データ（中分類）"), QStringLiteral("QRX_SUB_GCD.DSD"),
            QStringLiteral("QRX_SUB_GCD"),
            {QStringLiteral("GyoDaiName"), QStringLiteral("GyoChuName"), QStringLiteral("GyoCD")}},
        {QStringLiteral("業種データ（小分類）"), QStringLiteral("QRX_SUB_GSD.DSD"),
            QStringLiteral("QRX_SUB_GSD"),
            {QStringLiteral("GyoDaiName"), QStringLiteral("GyoChuName"), QStringLiteral("GyoShoName"),
                QStringLiteral("GyoCD")}},
        {QStringLiteral("都道府県データ"), QStringLiteral("QRX_SUB_TOD.DSD"), QStringLiteral("QRX_SUB_TOD"),
            {QStringLiteral("TodoCD"), QStringLiteral("TodoName")}},
        {QStringLiteral("市区町村データ"), QStringLiteral("QRX_SUB_CID.DSD"), QStringLiteral("QRX_SUB_CID"),
            {QStringLiteral("TodoCD"), QStringLiteral("TodoName"), QStringLiteral("ShikuCD"),
                QStringLiteral("ShikuName")}},
    };
    return list;
}

QString MasterDownload::storedVersion(const MstVer &v, int row)
{
    switch (row) {
    case 0:
        return v.Gyo_D_Ver;
    case 1:
        return v.Gyo_C_Ver;
    case 2:
        return v.Gyo_S_Ver;
    case 3:
        return v.Todo_Ver;
    // Any row other than 0–3 reads Shiku_Ver.
    default:
        return v.Shiku_Ver;
    }
}

QString MasterDownload::minuteText(const QString &value)
{
    // Accepts "/" or "-" separators with one- or two-digit parts and an optional time; the date
    // alone counts as midnight.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{4})[/-](\\d{1,2})[/-](\\d{1,2})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const auto m = re.match(value);
    if (!m.hasMatch())
        return {};
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime t = m.captured(4).isEmpty() ? QTime(0, 0)
                                            : QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                                                m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (!d.isValid() || !t.isValid())
        return {};
    // The fixed zero-padded form, with seconds dropped, makes plain string order match time order;
    // staleness relies on this for its "<".
    return QDateTime(d, t).toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

MasterDownload::Staleness MasterDownload::staleness(const QString &stored, const QString &page)
{
    const QString p = minuteText(page);
    if (p.isEmpty())
        return Staleness::BadPageValue;
    // An empty or unreadable stored version is treated as stale, so the master is downloaded
    // rather than skipped.
    if (stored.isEmpty())
        return Staleness::Stale;
    const QString s = minuteText(stored);
    if (s.isEmpty())
        return Staleness::Stale;
    return s < p ? Staleness::Stale : Staleness::Current;
}

MasterDownload::Load MasterDownload::replace(
    int row, const QString &text, const std::function<void(int, int)> &progress)
{
    const Master &m = masters().at(row);
    const QStringList pieces = text.split(QLatin1Char('\n'));
    QList<QStringList> values;
    // Reading stops at the first empty line, and anything after it is ignored. A single "'" or a
    // line with the wrong field count refuses the whole file before the table is touched.
    for (const QString &piece : pieces) {
        const QString line = DltCRLF(piece);
        if (line.isEmpty())
            break;
        if (line.contains(QLatin1Char('\'')))
            return Load::Refused;
        // A one-column master takes the whole line, so a comma inside the name stays part of the
        // value.
        const QStringList fields = m.columns.size() == 1 ? QStringList {line} : line.split(QLatin1Char(','));
        if (fields.size() != m.columns.size())
            return Load::Refused;
        values << fields;
    }
    // An answer without a single row (an error page, an empty file) must not empty the table.
    if (values.isEmpty())
        return Load::Refused;

    QString sql = QStringLiteral("INSERT INTO ") + m.table + QStringLiteral(" (")
        + m.columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
        + QStringList(m.columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
    db().connect();
    Transaction t;
    // The delete and every insert run in one transaction, and commit is reached only after all
    // inserts have run. Values are bound as parameters, and progress receives (rows done, total)
    // after each insert.
    db().exec(BoundSql(QStringLiteral("DELETE FROM ") + m.table));
    for (int i = 0; i < values.size(); ++i) {
        QVariantList bound;
        for (const QString &v : values.at(i))
            bound << v;
        db().exec(BoundSql(sql, bound));
        if (progress)
            progress(i + 1, int(values.size()));
    }
    t.commit();
    return Load::Replaced;
}

void MasterDownload::storeVersions(const QStringList &pageValues, const QVector<bool> &replaced)
{
    static const char *const columns[] = {"Gyo_D_Ver", "Gyo_C_Ver", "Gyo_S_Ver", "Todo_Ver", "Shiku_Ver"};
    QStringList sets;
    QVariantList values;
    for (int row = 0; row < 5; ++row) {
        // For example, flags {true, false, true, false, false} give "Gyo_D_Ver = ?, Gyo_S_Ver = ?"
        // bound to page values 0 and 2. With no flags set, the database is not touched.
        if (!replaced.value(row))
            continue;
        sets << QString::fromLatin1(columns[row]) + QStringLiteral(" = ?");
        values << pageValues.value(row);
    }
    if (sets.isEmpty())
        return;
    db().connect();
    Transaction t;
    // The UPDATE has no WHERE clause and sets these columns on every row of V_Mst_Ver.
    db().exec(BoundSql(QStringLiteral("UPDATE V_Mst_Ver SET ") + sets.join(QStringLiteral(", ")), values));
    t.commit();
}

} // namespace tolva
