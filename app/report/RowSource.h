#pragma once
#include "common/BoundSql.h"

#include <QStringList>
#include <QVariant>
#include <vector>

namespace tolva::report {

// The rows a layout prints. open() reads every row of its query at once and finishes the
// statement, so no lock stays on the database file while the report is laid out or shown:
// the work table can be dropped right after the run and other PCs are not kept waiting.
// Rows are kept packed (one text per row), so a list of 10,000 customers stays small.
class RowSource
{
public:
    // db().connect(), then the query on the shared connection; throws DbError.
    void open(const BoundSql &query);
    void close();

    bool eof() const { return m_pos >= count(); }
    void moveNext() { ++m_pos; }
    int count() const { return static_cast<int>(m_rows.size()); }
    // The current row's column; a column the rows do not have throws DbError.
    QVariant value(const QString &column) const;
    // NULL reads as the empty text.
    QString text(const QString &column) const;

private:
    enum class Type : char16_t { Null, Text, Integer, Real };
    // One text per row: for n columns, n value ends, n types, then the values as text.
    QStringList m_columns;
    std::vector<QString> m_rows;
    int m_pos = 0;
};

} // namespace tolva::report
