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
constexpr int kDownloadTimeoutMs = 120 * 1000;
constexpr int kPauseAfterVersionPageMs = 300;
constexpr int kPauseAfterDownloadMs = 500;
const char kVersionTag[] = "PATRONAREL";
const char kKeyVer[] = "VER";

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
    // Only a version above the installed one: an older release, validly signed all the same,
    // would undo fixes.
    const bool offer = !QFileInfo(local).isFile() || isVersionAbove(*offered, GetFileVersion(local));
    if (!offer)
        return Outcome::Ready;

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
        if (DownloadFile(QLatin1String(kServerProgramName), QLatin1String(kProgramName))) {
            AppSettings::save(QLatin1String(kSectionSetup), QLatin1String(kKeyVer), *offered);
        } else if (!m_cancelled) {
            // The user asked for the update: say that it did not happen and why it is safe to
            // go on with the installed program.
            Services::messages().show(boxParent, QMessageBox::Warning, QString::fromUtf8(kAppTitle),
                QStringLiteral("最新版(Ver ") + *offered
                    + QStringLiteral(")を検証できなかったため、バージョンアップを行ないませんでした。\n"
                                     "お使いのバージョンのまま起動できます。"),
                QMessageBox::Ok, QMessageBox::Ok);
        }
    }
    busy(false);
    return m_cancelled ? Outcome::Cancelled : Outcome::Ready;
}

bool UpdateCheck::DownloadFile(const QString &serverName, const QString &localName)
{
    status(QStringLiteral("最新のデータを取得中です。"));
    const QByteArray key = updatePublicKey();
    if (key.isEmpty())
        return false;
    const Fetch program = fetch(serverName, kDownloadTimeoutMs);
    Services::clock().sleepMs(kPauseAfterDownloadMs);
    if (!program.completed || program.body.isEmpty())
        return false;
    const Fetch signature = fetch(serverName + QStringLiteral(".sig"), kDownloadTimeoutMs);
    if (!signature.completed || !signatureValid(program.body, signature.body, key))
        return false;
    return install(program.body, localName);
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
    bool ok = writeAll(fd, bytes) && fchmod(fd, 0755) == 0 && fsync(fd) == 0;
    // The signature covers the bytes, not the version page: the program itself must be above
    // the installed one.
    const QString installed = QFile::decodeName(target);
    if (ok && QFileInfo(installed).isFile())
        ok = isVersionAbove(GetFileVersion(QFile::decodeName(temp)), GetFileVersion(installed));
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
