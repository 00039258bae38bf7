#pragma once
#include "common/RowSet.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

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
    // "顧客情報(yyyyMMddHHmmss).csv"
    static QString defaultCsvName(const QDateTime &now);
    // Written to a temporary file beside the target and renamed into place; throws
    // std::runtime_error when that fails (the target is then left as it was).
    static void writeFile(const QString &path, const QByteArray &bytes);

    // A customer-list work-table name for `now`, the next free second when that name is still
    // taken on this connection.
    static QString freeCustListName(const QDateTime &now);
    // The rows of the work table from hit-list rows (SelCustList positions), in the given order
    // and in one transaction: the table is this connection's own, so all or none of the rows
    // arrive. Throws DbError.
    static void insertCustListRows(const QString &table, const QList<QStringList> &rows);
};

} // namespace tolva::search
