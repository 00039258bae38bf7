#include "ui/ShellRoutines.h"

#include "ui/Services.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace tolva {

namespace {

// The address as a URL, or an invalid URL when there is nothing that can be opened.
QUrl target(const QString &address)
{
    const QString a = address.trimmed();
    if (a.isEmpty())
        return {};
    if (a.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + a, QUrl::TolerantMode);
    const QUrl url(a, QUrl::TolerantMode);
    const bool isUrl = url.isValid() && url.scheme().size() > 1 && !url.isLocalFile();
    if (isUrl)
        return url;
    // A local file: the desktop opener would report success for a missing one, so check first.
    const QString path = url.isLocalFile() ? url.toLocalFile() : a;
    if (!QFileInfo::exists(path))
        return {};
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

} // namespace

namespace {

void warnNotOpened(QWidget *parent)
{
    try {
        Services::messages().warning(parent, QStringLiteral("ホームページオープンエラー"),
            QStringLiteral("ホームページがオープンできませんでした。"));
    } catch (...) {
        // Nothing to report beyond the box; a failure here must not end the handler.
    }
}

} // namespace

void OpenUrlOrWarn(const QUrl &url, QWidget *parent)
{
    if (!url.isValid()) {
        warnNotOpened(parent);
        return;
    }
    // The window may be closed before a slow opener gives up: the box then has no parent.
    const QPointer<QWidget> owner(parent);
    try {
        Services::urls().openUrl(url, [owner](bool opened) {
            if (!opened)
                warnNotOpened(owner.data());
        });
    } catch (...) {
        warnNotOpened(parent);
    }
}

void OpenWebPage(const QString &address, QWidget *parent)
{
    OpenUrlOrWarn(target(address), parent);
}

void ForceForeground(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    if (!window->isActiveWindow())
        QApplication::alert(window);
}

QString BrowseForFolder(QWidget *parent, const QString &caption, const QString &storedFolder)
{
    const QString start
        = !storedFolder.isEmpty() && QFileInfo(storedFolder).isDir() ? storedFolder : QString();
    return Services::files().chooseFolder(parent, caption, start);
}

} // namespace tolva
