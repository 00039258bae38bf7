#pragma once
// A label work table in a fresh database, filled as the label window leaves it.
#include "common/Database.h"
#include "common/WorkTables.h"
#include "labels/DMPrtSet.h"
#include "testsupport/FixtureDb.h"

#include <QStringList>

namespace tolva::test {

inline QString labelCompany(int i)
{
    return QStringLiteral("テスト商事%1").arg(i, 4, 10, QLatin1Char('0'));
}

struct LabelRow
{
    QString zip = QStringLiteral("〒100-0001");
    QString todo = QStringLiteral("東京都");
    QString shiku = QStringLiteral("千代田区千代田１－１"); // city and street
    QString building = QStringLiteral("テストビル３階");
    QString company;
    QString post = QStringLiteral("営業部");
    QString tanto = QStringLiteral("山田 様");
};

// Makes a new work table holding the given rows (running numbers 1..n, customer numbers
// 000001..) and names it in DMPrtDB; the previous one is dropped.
inline void fillLabelTable(const QList<LabelRow> &rows)
{
    labels::dmPrtDB().clear();
    static int serial = 0;
    const QString name = QStringLiteral("PRT_DM_Y20260401%1").arg(++serial, 6, 10, QLatin1Char('0'));
    static QString previous;
    if (!previous.isEmpty())
        dropWorkTable(previous);
    previous = name;
    createWorkTable(name);
    Transaction t;
    int i = 0;
    for (const LabelRow &r : rows) {
        ++i;
        db().exec(BoundSql(
            QStringLiteral("INSERT INTO ") + name + QStringLiteral(" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QString::number(i), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), r.zip, r.todo, r.shiku,
                r.building, r.company.isEmpty() ? labelCompany(i) : r.company, r.post, r.tanto}));
    }
    t.commit();
    labels::dmPrtDB() = name;
}

inline void fillLabelTable(int n)
{
    fillLabelTable(QList<LabelRow>(n));
}

} // namespace tolva::test
