#include "launcher/UpdateCheck.h"

#include "common/AppSettings.h"
#include "common/Cp932Codec.h"
#include "common/HttpTransport.h"
#include "common/NetSettings.h"
#include "common/SettingKeys.h"
#include "common/UpdateServer.h"
#include "common/UrlText.h"
#include "common/VersionPage.h"
#include "launcher/FileVersion.h"
#include "launcher/UpdateSignature.h"
#include "ui/Services.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolva::launcher {

namespace {
constexpr int kPauseAfterVersionPageMs = 300;
constexpr int kPauseAfterDownloadMs = 500;
const char kVersionTag[] = "PATRONAREL";
const char kKeyVer[] = "VER";
// A validly signed release whose program is not above the installed one: its own version and
// its signature (base64), blank between. The same signature on the server is the same bytes,
// so that release is not offered again; a republished or newer program has another one.
const char kKeyNotNewer[] = "UPDATE_NOT_NEWER";

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}
} // namespace

UpdateCheck::UpdateCheck(const QString &updateFolder, const QString &dataFolder)
    : m_updateFolder(updateFolder), m_dataFolder(dataFolder)
{ }

void UpdateCheck::status(const QString &text) const
{
    if (onStatus)
        onStatus(text);
}

void UpdateCheck::busy(bool on) const
{
    if (onBusy)
        onBusy(on);
}

UpdateCheck::Fetch UpdateCheck::fetch(const QString &name, int timeoutMs) const
{
    HttpRequest request = urlTextRequest(NetProfile::TypeA, m_updateFolder + name, netSettings());
    if (timeoutMs > 0)
        request.timeoutMs = timeoutMs;
    const HttpResponse response = HttpTransport::performProcessingEvents(request);
    Fetch f;
    f.completed = response.completed;
    f.cancelled = response.cancelled;
    m_cancelled = m_cancelled || response.cancelled;
    // A completed answer outside 2xx counts as an empty one.
    if (response.completed && response.status >= 200 && response.status <= 299)
        f.body = response.body;
    return f;
}

UpdateCheck::Outcome UpdateCheck::CheckUpdate()
{
    m_cancelled = false;
    if (m_updateFolder.isEmpty())
        return Outcome::Ready; // no update server configured
    // The address (and the key, and the release refused before) decide which program runs:
    // never taken from settings another local user could have written.
    if (const QString why = AppSettings::notPrivateReason(); !why.isEmpty()) {
        Services::messages().show(boxParent, QMessageBox::Warning, QString::fromUtf8(kAppTitle),
            why + QStringLiteral("\nそのため、設定の更新先(SETUP/") + QLatin1String(settingkey::kUpdateUrl)
                + QStringLiteral(")を使わず、バージョンアップの確認を行ないませんでした。\n"
                                 "設定ファイルとフォルダの所有者と書き込みの権限を確認してください。\n"
                                 "お使いのバージョンのまま起動できます。"),
            QMessageBox::Ok, QMessageBox::Ok);
        return Outcome::Ready;
    }

    auto failed = [this](const Fetch &f) {
        if (f.cancelled)
            return Outcome::Cancelled;
        Services::messages().show(boxParent, QMessageBox::Warning, QStringLiteral("データ取得エラー"),
            QStringLiteral("ネットワークエラーが発生しました。インターネットとの接続を確認してください。"),
            QMessageBox::Ok, QMessageBox::Ok);
        return Outcome::NetworkError;
    };

    const Fetch counter = fetch(QStringLiteral("cntPTR2.php"), 0);
    if (!counter.completed)
        return failed(counter);
    if (counter.body.isEmpty())
        return Outcome::Ready;

    const Fetch page = fetch(QStringLiteral("ver_info.html"), 0);
    if (!page.completed)
        return failed(page);
    Services::clock().sleepMs(kPauseAfterVersionPageMs);
    const QString text = Cp932Codec::toUnicode(page.body);
    if (text.isEmpty())
        return Outcome::Ready;
    const std::optional<QString> offered = versionPageEntry(text, QLatin1String(kVersionTag));
    if (!offered)
        return Outcome::Ready;

    const QString local = m_dataFolder + QLatin1Char('/') + QLatin1String(kProgramName);
    const bool installed = QFileInfo(local).isFile();
    const QString installedVersion = installed ? GetFileVersion(local) : QString();
    // Only a version above the installed one: an older release, validly signed all the same,
    // would undo fixes.
    if (installed && !isVersionAbove(*offered, installedVersion))
        return Outcome::Ready;
    // The page may name a version its program does not carry: once such a release was
    // refused, its signature tells before any download that it is still the same program.
    if (installed && knownNotNewer(installedVersion))
        return Outcome::Ready;
    if (m_cancelled)
        return Outcome::Cancelled;

    busy(true);
    const QString found = QStringLiteral("最新版が見つかりました。(Ver ") + *offered + QLatin1Char(')');
    if (updatePublicKey().isEmpty()) {
        // Nothing downloaded could be checked, so nothing is installed.
        Services::messages().show(boxParent, QMessageBox::Warning, QString::fromUtf8(kAppTitle),
            found
                + QStringLiteral("\n\n更新プログラムの署名を確かめる公開鍵が設定されていないため、"
                                 "バージョンアップできません。\n設定 SETUP/")
                + QLatin1String(settingkey::kUpdatePublicKey) + QStringLiteral(" を確認してください。"),
            QMessageBox::Ok, QMessageBox::Ok);
    } else if (Services::messages().show(boxParent, QMessageBox::Warning, QString::fromUtf8(kAppTitle),
                   found + QStringLiteral("\n\n最新版にバージョンアップを行ないますか？"),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes) {
        const Download result = DownloadFile(QLatin1String(kServerProgramName), QLatin1String(kProgramName));
        if (result == Download::Installed) {
            m_notKept.note(
                AppSettings::write({{QLatin1String(kSectionSetup), QLatin1String(kKeyVer), *offered}}));
        } else if (!m_cancelled) {
            // The user asked for the update: say why it did not happen and that the installed
            // program is safe to start.
            const QString release = QStringLiteral("最新版(Ver ") + *offered + QLatin1Char(')');
            QString why;
            switch (result) {
            case Download::NotReceived:
                why = release
                    + QStringLiteral("を受信できなかったため、バージョンアップを行ないませんでした。\n"
                                     "インターネットとの接続を確認してください。");
                break;
            case Download::NotVerified:
                why = release
                    + QStringLiteral("を検証できなかったため、バージョンアップを行ないませんでした。");
                break;
            case Download::NotNewer:
                why = release + QStringLiteral("のプログラムはVer ") + m_downloadedVersion
                    + QStringLiteral("で、お使いのバージョン(Ver ") + installedVersion
                    + QStringLiteral(")より新しくないため、バージョンアップを行ないませんでした。");
                break;
            case Download::NotWritten:
            case Download::Installed:
                why = release
                    + QStringLiteral(
                        "をデータフォルダに書き込めなかったため、バージョンアップを行ないませんでした。");
                break;
            }
            Services::messages().show(boxParent, QMessageBox::Warning, QString::fromUtf8(kAppTitle),
                why + QStringLiteral("\nお使いのバージョンのまま起動できます。"), QMessageBox::Ok,
                QMessageBox::Ok);
        }
    }
    // Values not kept only make a later check ask again: said once, then the program starts.
    m_notKept.tell(
        boxParent, QStringLiteral("プログラムはこのまま起動します。"), QString::fromUtf8(kAppTitle));
    busy(false);
    return m_cancelled ? Outcome::Cancelled : Outcome::Ready;
}

bool UpdateCheck::knownNotNewer(const QString &installedVersion) const
{
    const QStringList refused = AppSettings::get(QLatin1String(kSectionSetup), QLatin1String(kKeyNotNewer))
                                    .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A program put back by hand below the refused one makes that release an update again.
    if (refused.size() != 2 || isVersionAbove(refused.at(0), installedVersion))
        return false;
    const Fetch signature = fetch(QLatin1String(kServerProgramName) + QStringLiteral(".sig"), 0);
    return signature.completed && !signature.body.isEmpty()
        && signature.body.toBase64() == refused.at(1).toLatin1();
}

UpdateCheck::Download UpdateCheck::DownloadFile(const QString &serverName, const QString &localName)
{
    status(QStringLiteral("最新のデータを取得中です。"));
    const QByteArray key = updatePublicKey();
    if (key.isEmpty())
        return Download::NotVerified;
    const Fetch program = fetch(serverName, downloadTimeoutMs);
    Services::clock().sleepMs(kPauseAfterDownloadMs);
    if (!program.completed || program.body.isEmpty())
        return Download::NotReceived;
    const Fetch signature = fetch(serverName + QStringLiteral(".sig"), downloadTimeoutMs);
    if (!signature.completed)
        return Download::NotReceived;
    if (!signatureValid(program.body, signature.body, key))
        return Download::NotVerified;
    // The signature covers the bytes, not the version page: the program itself must be above
    // the installed one.
    const QString target = m_dataFolder + QLatin1Char('/') + localName;
    m_downloadedVersion = programVersion(program.body);
    if (QFileInfo(target).isFile() && !isVersionAbove(m_downloadedVersion, GetFileVersion(target))) {
        m_notKept.note(AppSettings::write({{QLatin1String(kSectionSetup), QLatin1String(kKeyNotNewer),
            m_downloadedVersion + QLatin1Char(' ') + QString::fromLatin1(signature.body.toBase64())}}));
        return Download::NotNewer;
    }
    if (!install(program.body, localName))
        return Download::NotWritten;
    m_notKept.note(AppSettings::write({{QLatin1String(kSectionSetup), QLatin1String(kKeyNotNewer), {}}}));
    return Download::Installed;
}

bool UpdateCheck::install(const QByteArray &bytes, const QString &localName) const
{
    const QByteArray target = QFile::encodeName(m_dataFolder + QLatin1Char('/') + localName);
    QByteArray temp
        = QFile::encodeName(m_dataFolder + QLatin1Char('/') + localName) + QByteArrayLiteral(".XXXXXX.part");
    const int fd = mkostemps(temp.data(), 5, O_CLOEXEC);
    if (fd < 0)
        return false;
    // Executable only once whole and on disk; it replaces the old program in one step, so a
    // failure anywhere leaves the old program as it was.
    const bool ok = writeAll(fd, bytes) && fchmod(fd, 0700) == 0 && fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    const int dir = ::open(QFile::encodeName(m_dataFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace tolva::launcher
