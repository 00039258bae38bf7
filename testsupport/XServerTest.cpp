#include "testsupport/XServerTest.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace tolva::test {

std::optional<int> runUnderXServer(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsEmpty("TOLVA_UNDER_XVFB")) {
        // Tell the outer run that the X server started and this copy ran.
        QFile marker(qEnvironmentVariable("TOLVA_UNDER_XVFB"));
        marker.open(QIODevice::WriteOnly);
        return std::nullopt;
    }
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (!xvfbRun.isEmpty()) {
        const QString started
            = QDir::tempPath() + QStringLiteral("/xserver-test-started-") + QString::number(getpid());
        QFile::remove(started);
        QStringList args {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
            QString::fromLocal8Bit(argv[0])};
        for (int i = 1; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLVA_UNDER_XVFB"), started);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(xvfbRun, args);
        run.waitForFinished(-1);
        const bool ran = QFile::exists(started);
        QFile::remove(started);
        if (ran)
            return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::nullopt;
}

bool underRealXServer()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace tolva::test
