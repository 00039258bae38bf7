#pragma once
#include <QString>

namespace tolva::launcher {

// The version of a program file, read from the version marker compiled into it
// ("TOLVA_VERSION=major.minor.patch") without running it, and rendered as the update server
// writes it: "major.minor.patch.0". A file without a marker (or no file) reads "0.0.0.0".
QString GetFileVersion(const QString &path);
// The same for a program's bytes in memory (a download not yet written).
QString programVersion(const QByteArray &bytes);

// True when offered is a version text of four decimal numbers (blanks around it allowed) that
// is above installed, compared number by number. Anything that is not such a text is never
// above: the launcher does not move to a version it cannot order.
bool isVersionAbove(const QString &offered, const QString &installed);

} // namespace tolva::launcher
