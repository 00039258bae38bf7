#pragma once
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <vector>

namespace tolva {

// All rows of a finished SELECT, read up front: the SQLite driver cannot tell a row count
// before the rows are read, and a finished statement keeps no lock on the file.
class RowSet
{
public:
    RowSet() = default;
    explicit RowSet(std::vector<QSqlRecord> rows) : m_rows(std::move(rows)) { }

    int count() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    const QSqlRecord &row(int i) const { return m_rows.at(static_cast<size_t>(i)); }
    QVariant value(int i, const QString &column) const { return row(i).value(column); }
    QVariant value(int i, int column) const { return row(i).value(column); }
    bool isNull(int i, const QString &column) const { return row(i).isNull(column); }
    // NULL reads as the empty text.
    QString text(int i, const QString &column) const
    {
        const QVariant v = value(i, column);
        return v.isNull() ? QString() : v.toString();
    }

    auto begin() const { return m_rows.begin(); }
    auto end() const { return m_rows.end(); }

private:
    std::vector<QSqlRecord> m_rows;
};

} // namespace tolva
