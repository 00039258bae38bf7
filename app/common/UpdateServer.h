#pragma once
#include <QString>

// The update server both programs use: the launcher for the main program, the master-data
// download for the master files.
namespace tolva {

// The update folder, setting SETUP/UPDATE_URL (settingkey::kUpdateUrl), with a "/" at its end
// so file names can be appended; empty when no update server is configured.
QString updateFolder();

} // namespace tolva
