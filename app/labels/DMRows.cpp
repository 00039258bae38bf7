/*
 * Opens every row of the current label work table and copies the current row's nine named columns
 * into a DMRow as text.
 */
#include "labels/DMRows.h"

#include "common/WorkTables.h"
#include "labels/DMPrtSet.h"

#include <stdexcept>

namespace tolva::labels {

void openDMRows(report::RowSource &rows)
{
    const QString table = dmPrtDB();
    // The name is joined into the SQL text, so it must be a work-table name and start with
    // PRT_DM_Y; an empty name fails the prefix test and throws too.
    if (!isWorkTableName(table) || !table.startsWith(QLatin1String("PRT_DM_Y")))
        throw std::runtime_error(
            QStringLiteral("宛名印刷の作業テーブル名が正しくありません。(%1)").arg(table).toStdString());
    rows.open(BoundSql(QStringLiteral("Select * from ") + table));
}

DMRow currentDMRow(const report::RowSource &rows)
{
    // Each field is read by its column name, so the work table must carry these exact Japanese
    // column names; Prt_No is kept as text as well.
    DMRow r;
    r.prtNo = rows.text(QStringLiteral("Prt_No"));
    r.custNo = rows.text(QStringLiteral("顧客番号"));
    r.zip = rows.text(QStringLiteral("郵便番号"));
    r.todo = rows.text(QStringLiteral("都道府県"));
    r.shiku = rows.text(QStringLiteral("市区町村"));
    r.building = rows.text(QStringLiteral("ビル名他"));
    r.company = rows.text(QStringLiteral("会社名"));
    r.post = rows.text(QStringLiteral("部署"));
    r.tanto = rows.text(QStringLiteral("担当者"));
    return r;
}

} // namespace tolva::labels
