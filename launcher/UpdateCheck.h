#pragma once
#include "ui/SettingsSave.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

namespace tolva::launcher {

inline constexpr const char kAppTitle[] = "TOLVA 顧客管理システム";
// The main program: its name on the update server and in the data folder.
inline constexpr const char kServerProgramName[] = "PATRONA2.exe";
inline constexpr const char kProgramName[] = "PATRONA2";

// The launcher's one update check: asks the update server's counter page and version page,
// compares the offered version with the main program in the data folder, offers the update and
// installs it only when it carries a valid signature of the trusted key. Boxes go through
// Services::messages(), pauses through Services::clock().
class UpdateCheck
{
public:
    enum class Outcome {
        Ready, // the launcher may offer its start button
        NetworkError, // the box was shown; the launcher ends without starting anything
        Cancelled // the launcher was ended while a request ran
    };

    // updateFolder ends with "/"; empty means no update server: nothing is checked.
    UpdateCheck(const QString &updateFolder, const QString &dataFolder);

    Outcome CheckUpdate();

    // Why a download was not installed; every case leaves the present file as it was.
    enum class Download {
        Installed,
        NotReceived, // no whole answer: time-out, connection, error status, empty body
        NotVerified, // no valid signature of the trusted key
        NotNewer, // validly signed, but the program itself is not above the installed one
        NotWritten // the data folder refused the new file
    };
    // Fetches serverName with its signature serverName + ".sig" and, when the signature is
    // valid and the program is above the installed one, puts it in place of localName in the
    // data folder.
    Download DownloadFile(const QString &serverName, const QString &localName);

    // The time-out of the program's and its signature's transfer.
    int downloadTimeoutMs = 120 * 1000;

    // Window hooks: the status line and the busy pointer; the parent of the boxes.
    std::function<void(const QString &)> onStatus;
    std::function<void(bool)> onBusy;
    QWidget *boxParent = nullptr;

private:
    struct Fetch
    {
        bool completed = false; // false: no answer (refused, unresolved, time-out, cancelled)
        bool cancelled = false;
        QByteArray body; // empty unless the answer was 2xx
    };
    Fetch fetch(const QString &name, int timeoutMs) const;
    bool install(const QByteArray &bytes, const QString &localName) const;
    bool knownNotNewer(const QString &installedVersion) const;
    void status(const QString &text) const;
    void busy(bool on) const;

    QString m_updateFolder;
    QString m_dataFolder;
    mutable bool m_cancelled = false; // a request was cut off because the launcher ends
    SettingsWriteReport m_notKept; // the settings this check could not write
    QString m_downloadedVersion; // the own version of the program the last download received
};

} // namespace tolva::launcher
