#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace tolva {

// The query object: SQL text with "?" placeholders plus their values, in order.
// Conditions are built from fragments; values never become SQL text.
struct BoundSql
{
    QString sql;
    QVariantList values;

    BoundSql() = default;
    // Explicit: every statement is spelled BoundSql(…) where it is run, so a text never turns
    // into a statement unnoticed.
    explicit BoundSql(QString text, QVariantList vals = {})
        : sql(std::move(text)), values(std::move(vals)) { }
    explicit BoundSql(const char *text) : sql(QString::fromUtf8(text)) { }

    BoundSql &append(const QString &text, const QVariantList &vals = {})
    {
        sql += text;
        values += vals;
        return *this;
    }
    BoundSql &append(const BoundSql &other) { return append(other.sql, other.values); }
    bool isEmpty() const { return sql.isEmpty(); }
};

} // namespace tolva
