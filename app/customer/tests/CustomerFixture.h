/*
 * Test helpers that write rows into the fixture database through bound statements and read single
 * values back. insertRow builds one INSERT from a column map, and insertCustomer fills in the key,
 * the name and two defaulted columns before calling it. cell and count each run one query and
 * return its scalar result.
 */
#pragma once
#include "common/Database.h"
#include "testsupport/OtherPc.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantMap>

// Rows for the customer tests, written straight into the fixture file.
namespace tolva::customer::test {

inline void insertRow(const QString &table, const QVariantMap &values)
{
    QStringList marks;
    QVariantList vals;
    // QVariantMap iterates in ascending key order, the same order keys() returns, so each ? lines
    // up with its column; for example {b: 2, a: 1} gives (a,b) VALUES (?,?) bound to 1, 2.
    for (auto it = values.begin(); it != values.end(); ++it) {
        marks << QStringLiteral("?");
        vals << it.value();
    }
    // Table and column names are pasted into the text; only the values are bound.
    db().exec(BoundSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(table, values.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
        vals));
}

inline void insertCustomer(qint64 custNo, const QString &kanji, QVariantMap more = {})
{
    // CustNo and CompName_Kanji always overwrite any entry the caller passed under the same key.
    more.insert(QStringLiteral("CustNo"), custNo);
    more.insert(QStringLiteral("CompName_Kanji"), kanji);
    // CustType and CustClass default to 0 only when the caller gave no value for them.
    if (!more.contains(QStringLiteral("CustType")))
        more.insert(QStringLiteral("CustType"), 0);
    if (!more.contains(QStringLiteral("CustClass")))
        more.insert(QStringLiteral("CustClass"), 0);
    insertRow(QStringLiteral("T_CUST_MAIN"), more);
}

// Column, table and key column go into the SQL text; only the key value is bound.
inline QVariant cell(const QString &table, const QString &column, const QString &keyColumn, qint64 key)
{
    return db().scalar(
        BoundSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, keyColumn), {key}));
}

inline qint64 count(const QString &table)
{
    return db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table))).toLongLong();
}

using tolva::test::OtherPc;

} // namespace tolva::customer::test
