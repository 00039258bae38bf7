#pragma once
#include "common/BoundSql.h"
#include "common/RowSet.h"

namespace tolva::report {

// The rows a layout prints. open() reads every row of its query at once and finishes the
// statement, so no lock stays on the database file while the report is laid out or shown:
// the work table can be dropped right after the run and other PCs are not kept waiting.
class RowSource
{
public:
    // db().connect(), then the query on the shared connection; throws DbError.
    void open(const BoundSql &query);
    void close();

    bool eof() const { return m_pos >= m_rows.count(); }
    void moveNext() { ++m_pos; }
    int count() const { return m_rows.count(); }
    // The current row's column; a column the rows do not have throws DbError.
    QVariant value(const QString &column) const;
    // NULL reads as the empty text.
    QString text(const QString &column) const;

private:
    RowSet m_rows;
    int m_pos = 0;
};

} // namespace tolva::report
