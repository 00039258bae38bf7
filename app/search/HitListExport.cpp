/*
 * Builds the hit list's CSV output and fills the customer-list work table. `csv` and `saveCsv`
 * both run `writeCsv`, the first into an in-memory buffer and the second into a `QSaveFile` opened
 * with `openPrivate` and finished with `commitPrivate`. `writeCsv` encodes a header of 24 fixed
 * titles plus the free-item label, then each row, and flushes the output in blocks.
 * `freeCustListName` finds a temp-table name not yet used on the connection. `insertCustListRows`
 * writes 13 values per hit-list row inside one transaction.
 */
#include "search/HitListExport.h"

#include "common/Cp932Codec.h"
#include "common/Database.h"
#include "common/DbError.h"
#include "common/PrivateFile.h"
#include "common/WorkTables.h"

#include <QBuffer>
#include <QSaveFile>

#include <stdexcept>

namespace tolva::search {

namespace {

// A quote inside a value is doubled, so the record stays one record.
void appendQuoted(QString &out, const QString &value)
{
    // For example, ab"c is written as "ab""c".
    out += QLatin1Char('"');
    if (value.contains(QLatin1Char('"')))
        out += QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\""));
    else
        out += value;
    out += QLatin1Char('"');
}

} // namespace

QByteArray HitListExport::csv(const RowSet &rows, const QString &freeItemLabel)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeCsv(buffer, rows, freeItemLabel);
    return buffer.data();
}

bool HitListExport::writeCsv(QIODevice &device, const RowSet &rows, const QString &freeItemLabel)
{
    // Returns before the header is built, so an empty row set yields zero bytes and not even a
    // header line.
    if (rows.isEmpty())
        return true;
    static const char *const kTitles[] = {"顧客番号", "区分", "種別", "名前・会社名カナ", "名前・会社名",
        "部署", "担当者", "郵便番号", "都道府県", "市区町村", "町大字、番地", "ビル名など", "電話番号(1)",
        "電話番号(2)", "メールアドレス", "FAX番号", "ホームページ", "業種", "性別", "誕生日", "ﾒｰﾙ送信",
        "FAX送信", "DM送付", "備考"};
    // Each of the 24 fixed titles is followed by a comma, and the free-item label ends the line,
    // so the header has 25 fields.
    QString header;
    for (const char *t : kTitles) {
        appendQuoted(header, QString::fromUtf8(t));
        header += QLatin1Char(',');
    }
    appendQuoted(header, freeItemLabel);
    header += QStringLiteral("\r\n");
    // A block at a time: the file's bytes are never all in memory at once.
    constexpr qsizetype kBlock = 256 * 1024;
    QByteArray out;
    out.reserve(kBlock + 4096);
    out = Cp932Codec::fromUnicode(header);
    // An empty buffer counts as success without a write, and a short write counts as failure;
    // `resize(0)` lets the next block reuse the allocation.
    const auto flush = [&device, &out] {
        const bool ok = out.isEmpty() || device.write(out) == out.size();
        out.resize(0); // keeps the capacity
        return ok;
    };
    // The rows go from their UTF-8 straight into CP932, a value at a time.
    const auto quoted = [&out](QByteArrayView utf8) {
        out += '"';
        // Each pass copies the part before the next quote, writes a doubled quote, and continues
        // after that quote, so a"b becomes "a""b".
        for (qsizetype q; (q = utf8.indexOf('"')) >= 0; utf8 = utf8.sliced(q + 1)) {
            Cp932Codec::appendUtf8(out, utf8.first(q));
            out += "\"\"";
        }
        Cp932Codec::appendUtf8(out, utf8);
        out += '"';
    };
    const int columns = rows.columnCount();
    for (int r = 0; r < rows.count(); ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                out += ',';
            // Text cells go from their UTF-8 bytes without building a `QString`, a null becomes an
            // empty quoted field, and every other type goes through its text form.
            switch (rows.type(r, c)) {
            case RowSet::Type::Text:
                quoted(rows.utf8(r, c));
                break;
            case RowSet::Type::Null:
                out += "\"\"";
                break;
            default:
                quoted(rows.text(r, c).toUtf8());
            }
        }
        out += "\r\n";
        // The size is checked only after a whole row, so one block can exceed `kBlock` by up to
        // one row.
        if (out.size() >= kBlock && !flush())
            return false;
    }
    // Writes whatever is left after the last full block; its result is the function's result.
    return flush();
}

void HitListExport::saveCsv(const QString &path, const RowSet &rows, const QString &freeItemLabel)
{
    QSaveFile file(path);
    QString why;
    // After a failed open or write the file is never committed and the failure text comes from
    // `file`; `commitPrivate` sets `why` only when committing fails. Either way, a non-empty `why`
    // becomes the exception.
    if (!openPrivate(file) || !writeCsv(file, rows, freeItemLabel))
        why = writeFailureText(file);
    else
        commitPrivate(file, why);
    if (!why.isEmpty())
        throw std::runtime_error(
            QStringLiteral("ファイルを書き込めませんでした。(%1: %2)").arg(path, why).toStdString());
}

QString HitListExport::defaultCsvName(const QDateTime &now)
{
    return QStringLiteral("顧客情報(%1).csv").arg(now.toString(QStringLiteral("yyyyMMddHHmmss")));
}

QString HitListExport::freeCustListName(const QDateTime &now)
{
    db().connect();
    // Tries `now`, then `now` plus 1 second, and so on up to 3599 seconds later, and returns the
    // first name with no temp table. Throws once all 3600 names are taken.
    for (int s = 0; s < 3600; ++s) {
        const QString name = workTableName(QStringLiteral("PRT_CustList"), now.addSecs(s));
        const QVariant taken
            = db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name = ?"
                                                  " AND type = 'table'"),
                {name}));
        if (taken.toInt() == 0)
            return name;
    }
    throw DbError(QStringLiteral("顧客一覧の作業テーブル名が空いていません。"));
}

void HitListExport::insertCustListRows(const QString &table, int rows, const HitText &text)
{
    // The table name goes into the SQL text through `arg` rather than as a bound value, so only
    // names that pass `isWorkTableName` reach the statement.
    if (!isWorkTableName(table))
        throw DbError(QStringLiteral("作業テーブル名が正しくありません: ") + table);
    const QString sql
        = QStringLiteral("INSERT INTO \"%1\" ([顧客番号],[区分],[種別],[会社名],[部署],[担当者],[電話番号1],"
                         "[電話番号2],[メールアドレス],[ＦＡＸ番号],[郵便番号],[住所],[備考])"
                         " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)")
              .arg(table);
    db().connect();
    Transaction tr;
    BoundSql insert(sql);
    insert.values.reserve(13);
    for (int r = 0; r < rows; ++r) {
        insert.values.clear();
        // Positions 2 to 12 give the first 11 values, in the order of the INSERT's column list.
        for (int p = 2; p <= 12; ++p)
            insert.values << text(r, p);
        // The address is positions 13 to 16 joined with no separator, and the remarks come from
        // position 23, which makes the 13th value.
        insert.values << text(r, 13) + text(r, 14) + text(r, 15) + text(r, 16) << text(r, 23);
        db().execRow(insert);
    }
    // Commits only after every row has been inserted.
    tr.commit();
}

void HitListExport::insertCustListRows(const QString &table, const QList<QStringList> &rows)
{
    // Each row must hold at least 24 entries, because position 23 is read.
    insertCustListRows(table, int(rows.size()), [&rows](int r, int p) { return rows.at(r).at(p); });
}

} // namespace tolva::search
