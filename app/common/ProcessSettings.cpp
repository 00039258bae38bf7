#include "common/ProcessSettings.h"

#include <QByteArray>
#include <QPixmapCache>

#include <malloc.h>
#include <sys/stat.h>

namespace tolva {

void keepNewFilesPrivate()
{
    ::umask(077);
}

void applyProcessSettings()
{
    keepNewFilesPrivate();
    mallopt(M_MXFAST, 0);
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ",
            QByteArrayLiteral(":/etc/localtime")); // what glibc reads when TZ is unset; Qt knows this form
}

void applyApplicationSettings()
{
    QPixmapCache::setCacheLimit(0);
}

void returnFreeMemory()
{
    malloc_trim(0);
}

} // namespace tolva
