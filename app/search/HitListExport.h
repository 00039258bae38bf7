#pragma once
#include "common/RowSet.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <functional>

class QIODevice;

// The workbench's hit-list outputs that touch the database or files: the CSV export of the
// current search and the customer-list work table.
namespace tolva::search {

class HitListExport
{
public:
    // The CSV file of the workbench SELECT's rows (25 columns): the header and one line per row,
    // every value quoted ('"' doubled), CR LF after each line, in CP932 ("?" for a character it
    // cannot carry). No row: no bytes at all.
    static QByteArray csv(const RowSet &rows, const QString &freeItemLabel);
    // The same bytes written to `out` as they are made, a block at a time; false when a write
    // failed.
    static bool writeCsv(QIODevice &out, const RowSet &rows, const QString &freeItemLabel);
    // The CSV file written to a temporary file beside the target as it is made and renamed into
    // place when complete; throws std::runtime_error when that fails (the target is then left
    // as it was).
    static void saveCsv(const QString &path, const RowSet &rows, const QString &freeItemLabel);
    // "顧客情報(yyyyMMddHHmmss).csv"
    static QString defaultCsvName(const QDateTime &now);

    // A customer-list work-table name for `now`, the next free second when that name is still
    // taken on this connection.
    static QString freeCustListName(const QDateTime &now);
    // The rows of the work table from hit-list rows, in the given order and in one transaction:
    // the table is this connection's own, so all or none of the rows arrive. `text(row,
    // position)` reads a row's text at a SelCustList position, so that no row is copied whole.
    // Throws DbError.
    using HitText = std::function<QString(int row, int position)>;
    static void insertCustListRows(const QString &table, int rows, const HitText &text);
    static void insertCustListRows(const QString &table, const QList<QStringList> &rows);
};

} // namespace tolva::search
