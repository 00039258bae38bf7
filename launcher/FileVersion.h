#pragma once
#include <QString>

namespace tolva::launcher {

// The version of a program file, read from the version marker compiled into it
// ("TOLVA_VERSION=major.minor.patch") without running it, and rendered as the update server
// writes it: "major.minor.patch.0". A file without a marker (or no file) reads "0.0.0.0".
QString GetFileVersion(const QString &path);

} // namespace tolva::launcher
