#pragma once
#include <QString>

namespace tolva {

// The data folder both programs share: $TOLVA_DATA_DIR, else <user data location>/TOLVACS2.
QString dataFolder();
// Ensures the data folder exists; false when it cannot be made.
bool ensureDataFolder();
inline constexpr const char *kDatabaseFileName = "CORA-CustData.mdb";
// <data folder>/CORA-CustData.mdb, the default database path.
QString defaultDatabasePath();

} // namespace tolva
