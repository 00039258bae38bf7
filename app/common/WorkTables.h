#pragma once
#include "common/DbError.h"

#include <QDateTime>
#include <QString>

// Print work tables: a print run copies one of the empty templates PRT_CustList, PRT_DM_Y
// or PRT_FAX_SEND into a table of its own, named after the template and the time as
// "yyyyMMddHHssmm" (seconds before minutes), fills it, prints from it and drops it.
// A name is checked against that pattern before it reaches any statement.
namespace tolva {

// What createWorkTable throws: a window reports it under its own creation step, apart from the
// fill that called it.
class WorkTableCreateError : public DbError
{
public:
    using DbError::DbError;
};

// Template name + the 14 digits of `when`; throws std::invalid_argument for another template.
QString workTableName(const QString &templateName, const QDateTime &when);
// True for a template name followed by exactly 14 digits.
bool isWorkTableName(const QString &name);

// Creates the copy as a TEMP table of the program's own connection, in a transaction of its
// own (CREATE TEMP TABLE … AS SELECT): other PCs never see it and it disappears with the
// connection. Throws WorkTableCreateError
// when the name is no work-table name or the copy fails (a table of that name exists);
// nothing is left changed then. Call with no transaction open.
void createWorkTable(const QString &name);
// Drops the copy in a transaction of its own; an empty name does nothing. Throws DbError
// when the name is no work-table name or the drop fails.
void dropWorkTable(const QString &name);

} // namespace tolva
