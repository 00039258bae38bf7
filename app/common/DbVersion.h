#pragma once

// The database version steps: the only schema changes the program makes. Each step acts
// only on a file of its own version, creates whatever of its tables, columns and rows is
// missing and then raises the version by one, all in one transaction. A failure leaves the
// file as it was, so the step runs again at the next login. No step shows a message.
#include <QStringList>

namespace tolva {

inline constexpr short kCurrentDbVersion = 5;

// Version of the file: 1 when V_DB_Ver has no row or a NULL version; 0 when anything fails.
short GetDBVer();

// Each returns true when it raised the version.
bool DBVerUp2();
bool DBVerUp3();
bool DBVerUp4();
bool DBVerUp5();

// What the login runs: all four steps in order when the file is at version 4 or less.
void RunDBVersionSteps();
// The tables a file of the given version needs: those of a new file at version 1 but the
// version table, and those the steps up to that version add. A step creates its own tables
// again, so a file waiting for a step does not need them yet.
QStringList requiredTables(short version);
// The required tables the open file lacks, for the version it says it has: such a file is
// damaged. Throws DbError when the file cannot be read.
QStringList missingTables();

} // namespace tolva
