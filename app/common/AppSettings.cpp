#include "common/AppSettings.h"

#include "common/IniText.h"
#include "common/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolva {

namespace {
QSettings &store()
{
    // One instance per process keeps reads cheap; QSettings syncs on its own.
    static QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVA_VINTRA2"),
        QStringLiteral("TOLVA_VINTRA2"));
    return s;
}
// The file may come to hold secrets: create it readable by its owner only before the first
// byte is written (saving keeps the mode of the file it replaces).
void ensureOwnerOnlyFile()
{
    const QString path = store().fileName();
    if (QFileInfo::exists(path))
        return;
    makePrivateFolder(QFileInfo(path).absolutePath());
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}
QString keyOf(const QString &section, const QString &key)
{
    return section.toUpper() + QLatin1Char('/') + key;
}
// Why the file cannot be read whole, naming it and the line; empty when it can (or is absent).
QString unreadableReason()
{
    const QString path = store().fileName();
    QFile f(path);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("設定ファイル ") + path + QStringLiteral(" を読み込めません。");
    const IniText::Fault fault = IniText::firstFault(f.readAll());
    if (fault.line == 0)
        return {};
    return QStringLiteral("設定ファイル ") + path + QStringLiteral(" の ") + QString::number(fault.line)
        + QStringLiteral(" 行目を読み取れません（") + fault.reason + QStringLiteral("）。");
}
} // namespace

QString AppSettings::get(const QString &section, const QString &key, const QString &defaultValue)
{
    return store().value(keyOf(section, key), defaultValue).toString();
}

QVariant AppSettings::value(const QString &section, const QString &key, const QVariant &defaultValue)
{
    return store().value(keyOf(section, key), defaultValue);
}

bool AppSettings::contains(const QString &section, const QString &key)
{
    return store().contains(keyOf(section, key));
}

bool AppSettings::save(const QString &section, const QString &key, const QVariant &value)
{
    if (!unreadableReason().isEmpty())
        return false;
    const QString k = keyOf(section, key);
    // A text the file holds already is not written again: each write syncs the file to disk, and
    // the login saves the program folder at every start. The file is read afresh first (sync()
    // without changes only rereads a file that changed), so another program's change of the key
    // is still overwritten.
    if (value.typeId() == QMetaType::QString) {
        store().sync();
        const QVariant stored = store().value(k);
        if (stored.typeId() == QMetaType::QString && stored.toString() == value.toString())
            return true;
    }
    ensureOwnerOnlyFile();
    store().setValue(k, value);
    store().sync();
    return true;
}

bool AppSettings::remove(const QString &section, const QString &key)
{
    if (!unreadableReason().isEmpty())
        return false;
    store().remove(keyOf(section, key));
    store().sync();
    return true;
}

QString AppSettings::unreadableText()
{
    const QString why = unreadableReason();
    if (why.isEmpty())
        return {};
    return why
        + QStringLiteral("\n設定が失われないよう、設定ファイルには何も書き込まずに終了します。\n"
                         "設定ファイルを直してから、もう一度起動してください。");
}

namespace {
// Why others could have written the entry (a file, or a folder with what it holds): empty when
// it is this user's and nobody else may write it.
QString othersCouldWrite(const QString &path, bool folder)
{
    struct stat st
    { };
    const QString kind = folder ? QStringLiteral("設定フォルダ ") : QStringLiteral("設定ファイル ");
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return kind + path + QStringLiteral(" を確認できません。");
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return kind + path
            + (folder ? QStringLiteral(" はフォルダではありません。")
                      : QStringLiteral(" は通常のファイルではありません。"));
    if (st.st_uid != ::geteuid())
        return kind + path + QStringLiteral(" の所有者が、このユーザーではありません。");
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return kind + path + QStringLiteral(" には、他のユーザーも書き込めます。");
    return {};
}
} // namespace

QString AppSettings::notPrivateReason()
{
    const QString file = store().fileName();
    if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink())
        return {}; // nothing to take from it
    QString why = othersCouldWrite(QFileInfo(file).absolutePath(), true);
    if (why.isEmpty())
        why = othersCouldWrite(file, false);
    return why;
}

QString AppSettings::filePath()
{
    return store().fileName();
}

} // namespace tolva
