#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The data model as SQL kept in the repository (schema/*.sql, compiled in as resources),
// shared by the build of the shipped database, set-up and the test fixtures.
namespace tolva::schema {

// Text of one embedded schema file, e.g. "01-tables.sql".
QString resourceText(const QString &fileName);

// Splits a script into statements at ";" outside quotes and "--" comments.
QStringList splitStatements(const QString &script);

// Runs every statement of a script on the given connection; throws DbError.
void runScript(QSqlDatabase &conn, const QString &script);

// Fills an empty file (opened on conn) with the tables and rows of a new database at
// version 1, including the prefecture and city masters; one transaction; throws DbError.
// The administrator row is left without a password: the caller sets its hash.
void createVersion1(QSqlDatabase &conn);

// Number of prefecture and city rows the shipped masters hold.
struct MasterCounts
{
    int prefectures = 0;
    int cities = 0;
};
MasterCounts loadPrefecturesAndCities(QSqlDatabase &conn);

} // namespace tolva::schema
