/*
 * Builds the main program's path inside the data folder and launches it detached, reporting
 * whether the file was missing, the start failed, or it started.
 */
#include "launcher/MainProgramStart.h"

#include "common/StartToken.h"
#include "launcher/UpdateCheck.h"

#include <QFileInfo>
#include <QProcess>

namespace tolva::launcher {

QString MainProgramStart::programPath() const
{
    return m_dataFolder + QLatin1Char('/') + QLatin1String(kProgramName);
}

MainProgramStart::Result MainProgramStart::start(bool asAdministrator) const
{
    Q_UNUSED(asAdministrator) // see the header: the same start as the normal one
    const QString path = programPath();
    // A missing file, or a folder in its place, is NotFound, told apart from a start that fails.
    if (!QFileInfo(path).isFile())
        return Result::NotFound;
    return QProcess::startDetached(path, {QString::fromLatin1(kStartToken)}) ? Result::Started
                                                                             : Result::Failed;
}

} // namespace tolva::launcher
