/*
 * Gives each test process a private temporary root with config, data, share and runtime folders.
 * It points the XDG variables and TOLVA_DATA_DIR at those folders, so the program under test
 * writes there and not into the user's own files.
 */
#include "testsupport/TestMain.h"

#include <QDir>
#include <memory>

namespace tolva::test {

namespace {
// Removed when the test process ends.
std::unique_ptr<QTemporaryDir> g_root;
} // namespace

QString isolatedRoot()
{
    // Empty until isolateEnvironment has run.
    return g_root ? g_root->path() : QString();
}

void isolateEnvironment()
{
    // Later calls reuse the same root and only recreate its folders.
    if (!g_root) {
        g_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tolva-test-XXXXXX"));
    }
    const QString root = g_root->path();
    QDir().mkpath(root + QStringLiteral("/config"));
    QDir().mkpath(root + QStringLiteral("/data"));
    QDir().mkpath(root + QStringLiteral("/share"));
    QDir().mkpath(root + QStringLiteral("/runtime"));
    // Qt expects XDG_RUNTIME_DIR to be owner-only and warns otherwise.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/share")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toLocal8Bit());
    qputenv("TOLVA_DATA_DIR", (root + QStringLiteral("/data")).toLocal8Bit());
    // A platform the caller already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Proxy variables are removed so that network calls in tests go direct.
    for (const char *v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
             "no_proxy", "NO_PROXY"})
        qunsetenv(v);
}

} // namespace tolva::test
