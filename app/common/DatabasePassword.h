#pragma once
#include <QString>

// The database password of the original file format is a setting (SETUP/DB_PASSWORD),
// generated once per installation: six lower-case letters followed by eight digits.
// SQLite files carry no password, so the connection does not use it.
namespace tolva {

inline constexpr const char *kDbPasswordKey = "DB_PASSWORD";

QString databasePassword();
// Generates and stores the value when the setting is absent; returns the stored value, empty
// when none could be stored (`why` then says why, AppSettings::write).
QString ensureDatabasePassword(QString *why = nullptr);

} // namespace tolva
