#include "common/DataFolder.h"

#include "common/PrivateFile.h"

#include <QDir>
#include <QStandardPaths>

namespace tolva {

QString dataFolder()
{
    const QString env = qEnvironmentVariable("TOLVA_DATA_DIR");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    return QDir::cleanPath(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/TOLVACS2"));
}

bool ensureDataFolder()
{
    // The folder holds the customers (and the program the launcher installs): the user's alone.
    return makePrivateFolder(dataFolder());
}

QString defaultDatabasePath()
{
    return dataFolder() + QLatin1Char('/') + QLatin1String(kDatabaseFileName);
}

} // namespace tolva
