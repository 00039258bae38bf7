#pragma once
// Inserting customer and memo rows into a fixture database, column by column: only the
// columns named are written, every other one stays NULL.
#include "common/Database.h"

#include <QStringList>
#include <QVariantMap>

namespace tolva::test {

inline void insertInto(const QString &table, const QVariantMap &columns)
{
    QStringList names, marks;
    QVariantList values;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    db().exec(BoundSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
        values));
}

inline void addCustomer(qint64 custNo, QVariantMap columns)
{
    columns.insert(QStringLiteral("CustNo"), custNo);
    insertInto(QStringLiteral("T_CUST_MAIN"), columns);
}

inline void addMemo(qint64 memoNo, qint64 custNo, const QVariant &text, QVariantMap columns = {})
{
    columns.insert(QStringLiteral("MEMO_KnrNo"), memoNo);
    columns.insert(QStringLiteral("CustNo"), custNo);
    columns.insert(QStringLiteral("ST_MEMO"), text);
    insertInto(QStringLiteral("T_MEMO"), columns);
}

} // namespace tolva::test
