/*
 * Reads every row of a query into memory, packing each row into one QString that value() cuts a
 * column from by offsets. Column names come from the first record. open() clears through close()
 * first, and m_pos walks the rows for value() and text().
 */
#include "report/RowSource.h"

#include "common/Database.h"
#include "common/DbError.h"

#include <QSqlField>
#include <QSqlRecord>

namespace tolva::report {

void RowSource::open(const BoundSql &query)
{
    close();
    db().connect();
    db().selectEach(query, [this](const QSqlRecord &record) {
        const int n = record.count();
        if (m_columns.isEmpty())
            for (int i = 0; i < n; ++i)
                m_columns << record.fieldName(i);
        QString values;
        // For n columns: n cumulative value ends, n type codes, then the values joined; "ab" and
        // NULL give ends 2, 2, types Text, Null, then "ab".
        QString row(2 * n, QChar(u'\0'));
        for (int i = 0; i < n; ++i) {
            const QVariant v = record.value(i);
            Type type = Type::Text;
            if (v.isNull())
                type = Type::Null;
            else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                type = Type::Integer;
            else if (v.typeId() == QMetaType::Double)
                type = Type::Real;
            if (type != Type::Null)
                values += type == Type::Real ? QString::number(v.toDouble(), 'g', 17) : v.toString();
            // Each end is stored in one 16-bit character, so values longer than 65535 characters
            // are refused.
            if (values.size() > 0xFFFF)
                throw DbError(QStringLiteral("印刷する行が長すぎます。"));
            row[i] = QChar(static_cast<char16_t>(values.size()));
            row[n + i] = QChar(static_cast<char16_t>(type));
        }
        row += values;
        row.squeeze();
        m_rows.push_back(std::move(row));
    });
}

QVariant RowSource::value(const QString &column) const
{
    int i = -1; // names compare as in a record: without regard to case
    for (int k = 0; k < m_columns.size() && i < 0; ++k)
        if (m_columns.at(k).compare(column, Qt::CaseInsensitive) == 0)
            i = k;
    if (i < 0)
        throw DbError(QStringLiteral("項目がありません: %1").arg(column));
    const QString &row = m_rows.at(static_cast<size_t>(m_pos));
    const int n = static_cast<int>(m_columns.size());
    // A column spans from the previous end to its own: in the row above, column 1 starts and ends
    // at 2, so it is empty and its type makes it null.
    const int start = i == 0 ? 0 : row.at(i - 1).unicode();
    const QString text = row.mid(2 * n + start, row.at(i).unicode() - start);
    switch (static_cast<Type>(row.at(n + i).unicode())) {
    case Type::Null:
        return QVariant(QMetaType::fromType<QString>());
    case Type::Integer:
        return text.toLongLong();
    case Type::Real:
        return text.toDouble();
    default:
        return text;
    }
}

QString RowSource::text(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

void RowSource::close()
{
    m_columns.clear();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_pos = 0;
}

} // namespace tolva::report
