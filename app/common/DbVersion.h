#pragma once

// The database version steps: the only schema changes the program makes. Each step acts
// only on a file of its own version, creates whatever of its tables, columns and rows is
// missing and then raises the version by one, all in one transaction. A failure leaves the
// file as it was, so the step runs again at the next login. No step shows a message.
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

} // namespace tolva
