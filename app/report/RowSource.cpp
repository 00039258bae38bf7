#include "report/RowSource.h"

#include "common/Database.h"
#include "common/DbError.h"

namespace tolva::report {

void RowSource::open(const BoundSql &query)
{
    close();
    db().connect();
    m_rows = db().select(query);
}

QVariant RowSource::value(const QString &column) const
{
    const QSqlRecord &row = m_rows.row(m_pos);
    const int i = row.indexOf(column);
    if (i < 0)
        throw DbError(QStringLiteral("項目がありません: %1").arg(column));
    return row.value(i);
}

QString RowSource::text(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

void RowSource::close()
{
    m_rows = RowSet();
    m_pos = 0;
}

} // namespace tolva::report
