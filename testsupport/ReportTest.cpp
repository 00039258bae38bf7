#include "testsupport/ReportTest.h"

#include "common/Database.h"

#include <QFontDatabase>

namespace tolva::test {

bool japaneseFontInstalled()
{
    return !QFontDatabase::families(QFontDatabase::Japanese).isEmpty();
}

void insertRow(const QString &table, const QStringList &columns, const QVariantList &values)
{
    QStringList quoted, marks;
    for (const QString &c : columns) {
        if (c.contains(QLatin1Char('"')))
            throw std::invalid_argument("insertRow: a column name holds a quote");
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    if (table.contains(QLatin1Char('"')))
        throw std::invalid_argument("insertRow: a table name holds a quote");
    db().exec(BoundSql(QStringLiteral("INSERT INTO \"") + table + QStringLiteral("\" (")
            + quoted.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(','))
            + QLatin1Char(')'),
        values));
}

} // namespace tolva::test
