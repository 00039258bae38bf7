#pragma once
#include <QString>
#include <QUrl>

class QWidget;

// Opening addresses, bringing a window to the front and the folder chooser.
namespace tolva {

// Opens a web address or a local file in the user's default program. A local file that does not
// exist, an address that is not valid or one the desktop refuses gives the warning
// "ホームページがオープンできませんでした。" titled "ホームページオープンエラー".
// The warning comes whenever the opener reports its failure; the window is not held meanwhile.
void OpenWebPage(const QString &address, QWidget *parent = nullptr);

// Opens a URL as it stands (mailto: and the like) with the same warning on failure.
void OpenUrlOrWarn(const QUrl &url, QWidget *parent = nullptr);

// Brings the window in front of other applications as far as the window manager allows
// (show, raise, activate, and an attention request when it still is not active). Changes no
// system setting.
void ForceForeground(QWidget *window);

// The folder chooser, opened on the stored folder when one is stored and still exists, else at
// its default. Returns the chosen folder, or an empty text when cancelled.
QString BrowseForFolder(QWidget *parent, const QString &caption, const QString &storedFolder);

} // namespace tolva
