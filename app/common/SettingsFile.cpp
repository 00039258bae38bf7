#include "app/common/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tolva {

namespace {

QString named(const QString &file)
{
    return QStringLiteral("設定ファイル ") + file;
}

// Why a write failed, from the system's error number, in Japanese.
QString cause(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("書き込む権限がありません");
    case EROFS:
        return QStringLiteral("読み取り専用の場所です");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("ディスクの空きが足りません");
    case ENOTDIR:
        return QStringLiteral("フォルダの場所にファイルがあります");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString cannotWrite(const QString &file, int error)
{
    return named(file) + QStringLiteral(" に書き込めません（") + cause(error) + QStringLiteral("）。");
}

// Each missing folder for the user alone, whatever the umask. 0, or the error number.
int makeFolder(const QString &path)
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
            return errno;
    }
    return QFileInfo(path).isDir() ? 0 : ENOTDIR;
}

// 0, or the error number of the step that failed.
int writeWhole(const QString &file, const QByteArray &bytes)
{
    const bool existed = QFileInfo::exists(file);
    QSaveFile out(file); // the temporary file takes the mode of the file it replaces
    errno = 0;
    if (!out.open(QIODevice::WriteOnly))
        return errno ? errno : EACCES;
    // A new file may come to hold secrets: its owner's alone before the first byte.
    const bool written = (existed || out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        && out.write(bytes) == bytes.size() && out.flush() && ::fsync(out.handle()) == 0;
    const int error = errno;
    if (!written) {
        out.cancelWriting();
        out.commit(); // after cancelWriting only removes the temporary file
        return error ? error : EIO;
    }
    errno = 0;
    if (!out.commit())
        return errno ? errno : EIO;
    return 0;
}

// What this process knows of the file: its last whole state (as read, or as written here), and
// whether it existed during this run, so a file deleted (or emptied) while a program runs is told
// from a first start, where there is none yet (or an empty one).
struct Known
{
    QMutex guard;
    IniText lastWhole;
    bool existed = false;
};

Known &known()
{
    static Known k;
    return k;
}

void remember(const IniText &text)
{
    Known &k = known();
    const QMutexLocker lock(&k.guard);
    k.lastWhole = text;
    k.existed = true;
}

bool knewValues()
{
    Known &k = known();
    const QMutexLocker lock(&k.guard);
    return k.lastWhole.hasValues();
}

// Why a file this run knew is not there now (its folder replaced by a file, or it was deleted);
// empty before it existed.
QString vanished(const QString &file)
{
    {
        Known &k = known();
        const QMutexLocker lock(&k.guard);
        if (!k.existed)
            return {};
    }
    struct stat st
    { };
    errno = 0;
    const bool found = ::stat(QFile::encodeName(file).constData(), &st) == 0;
    const int error = errno;
    if (!found && error == ENOTDIR)
        return named(file) + QStringLiteral(" を読み込めません（") + cause(error) + QStringLiteral("）。");
    if (!found && error != ENOENT)
        return named(file) + QStringLiteral(" を読み込めません。");
    return named(file)
        + QStringLiteral(" がありません（このプログラムの実行中に削除されたか、移されました）。");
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
    if (!f.exists()) {
        if (why)
            *why = vanished(file);
        return {};
    }
    const QString name = named(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = name + QStringLiteral(" を読み込めません。");
        return {};
    }
    IniText text(f.readAll());
    if (f.error() != QFileDevice::NoError) {
        if (why)
            *why = name + QStringLiteral(" を読み込めません。");
        return {};
    }
    if (text.text().isEmpty() && knewValues()) {
        // Emptied by another program while this one runs: as deleted. Empty at the start, or
        // when it held no values, it is a file without settings.
        if (why)
            *why = name
                + QStringLiteral(" が空になっています（このプログラムの実行中に中身が消されました）。");
        return {};
    }
    if (!text.readWhole()) {
        if (why)
            *why = name + QStringLiteral(" の ") + QString::number(text.fault().line)
                + QStringLiteral(" 行目を読み取れません（") + text.fault().reason + QStringLiteral("）。");
        return {};
    }
    remember(text);
    return text;
}

IniText SettingsFile::current()
{
    QString why;
    IniText now = read(&why);
    if (why.isEmpty())
        return now; // an empty text while there is no file yet
    Known &k = known();
    const QMutexLocker lock(&k.guard);
    return k.lastWhole;
}

void SettingsFile::forget()
{
    Known &k = known();
    const QMutexLocker lock(&k.guard);
    k.lastWhole = IniText();
    k.existed = false;
}

bool SettingsFile::edit(const std::function<bool(IniText &)> &change, QString *why)
{
    // An edit that changes nothing (the login saves the program folder at every start) neither
    // takes the lock nor writes.
    QString unread;
    const QString file = path();
    auto fail = [&](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    IniText text = read(&unread);
    if (!unread.isEmpty())
        return fail(unread);
    const QByteArray unlocked = text.text();
    if (!change(text))
        return fail(named(file) + QStringLiteral(" に、この値は書き込めない形です。"));
    if (text.text() == unlocked)
        return true;
    if (const int error = makeFolder(QFileInfo(file).absolutePath()))
        return fail(named(file) + QStringLiteral(" のフォルダ ") + QFileInfo(file).absolutePath()
            + QStringLiteral(" を作れません（") + cause(error) + QStringLiteral("）。"));
    // Renaming over a file would write one its owner made read-only; root may write any file,
    // so the mode is checked here rather than left to the system.
    struct stat st
    { };
    if (::stat(QFile::encodeName(file).constData(), &st) == 0 && (st.st_mode & S_IWUSR) == 0)
        return fail(named(file) + QStringLiteral(" は読み取り専用です（書き込みが許可されていません）。"));
    QLockFile lock(file + QStringLiteral(".lock"));
    errno = 0;
    if (!lock.lock())
        return fail(cannotWrite(file, errno ? errno : EACCES));
    text = read(&unread); // afresh: another program may have written meanwhile
    if (!unread.isEmpty())
        return fail(unread);
    const QByteArray before = text.text();
    if (!change(text))
        return fail(named(file) + QStringLiteral(" に、この値は書き込めない形です。"));
    if (text.text() == before)
        return true;
    if (const int error = writeWhole(file, text.text()))
        return fail(cannotWrite(file, error));
    remember(text); // the file's state now, should it break before the next reading
    return true;
}

} // namespace tolva
