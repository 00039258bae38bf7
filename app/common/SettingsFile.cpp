#include "app/common/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tolva {

namespace {

// Each missing folder for the user alone, whatever the umask.
bool makeFolder(const QString &path)
{
    QStringList missing;
    for (QString p = QDir::cleanPath(path); !QFileInfo::exists(p) && p != QLatin1String("/");
         p = QFileInfo(p).absolutePath())
        missing.prepend(p);
    for (const QString &p : std::as_const(missing)) {
        const QByteArray name = QFile::encodeName(p);
        if (::mkdir(name.constData(), 0700) == 0)
            ::chmod(name.constData(), 0700);
        else if (errno != EEXIST)
            return false;
    }
    return QFileInfo(path).isDir();
}

bool writeWhole(const QString &file, const QByteArray &bytes)
{
    const bool existed = QFileInfo::exists(file);
    QSaveFile out(file); // the temporary file takes the mode of the file it replaces
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // A new file may come to hold secrets: its owner's alone before the first byte.
    const bool written = (existed || out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        && out.write(bytes) == bytes.size() && out.flush() && ::fsync(out.handle()) == 0;
    if (!written) {
        out.cancelWriting();
        out.commit(); // after cancelWriting only removes the temporary file
        return false;
    }
    return out.commit();
}

} // namespace

QString SettingsFile::path()
{
    // Where QSettings keeps it for the organisation and application "TOLVA_VINTRA2", fixed at
    // the first use as QSettings fixes it.
    static const QString p = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/TOLVA_VINTRA2/TOLVA_VINTRA2.ini");
    return p;
}

IniText SettingsFile::read(QString *why)
{
    const QString file = path();
    QFile f(file);
    if (!f.exists())
        return {};
    const QString named = QStringLiteral("設定ファイル ") + file;
    if (!f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = named + QStringLiteral(" を読み込めません。");
        return {};
    }
    IniText text(f.readAll());
    if (f.error() != QFileDevice::NoError) {
        if (why)
            *why = named + QStringLiteral(" を読み込めません。");
        return {};
    }
    if (!text.readWhole()) {
        if (why)
            *why = named + QStringLiteral(" の ") + QString::number(text.fault().line)
                + QStringLiteral(" 行目を読み取れません（") + text.fault().reason + QStringLiteral("）。");
        return {};
    }
    return text;
}

bool SettingsFile::edit(const std::function<bool(IniText &)> &change)
{
    // An edit that changes nothing (the login saves the program folder at every start) neither
    // takes the lock nor writes.
    QString why;
    IniText text = read(&why);
    if (!why.isEmpty())
        return false;
    const QByteArray unlocked = text.text();
    if (!change(text))
        return false;
    if (text.text() == unlocked)
        return true;
    const QString file = path();
    if (!makeFolder(QFileInfo(file).absolutePath()))
        return false;
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.lock())
        return false;
    text = read(&why); // afresh: another program may have written meanwhile
    if (!why.isEmpty())
        return false;
    const QByteArray before = text.text();
    if (!change(text))
        return false;
    return text.text() == before || writeWhole(file, text.text());
}

} // namespace tolva
