#include "common/AppSettings.h"

#include "common/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace tolva {

namespace {
// The file is read afresh at each call (it is small, and read where a value is used), so a
// change by another program or by hand is seen at once. A file broken by hand, or deleted, while
// the program runs does not turn every setting into its default (the database path into the
// local one): the file's last whole state stays in force until the file is mended (SettingsFile).
std::optional<QString> stored(const QString &section, const QString &key)
{
    return SettingsFile::current().value(section.toUpper(), key);
}
} // namespace

QString AppSettings::get(const QString &section, const QString &key, const QString &defaultValue)
{
    return stored(section, key).value_or(defaultValue);
}

QVariant AppSettings::value(const QString &section, const QString &key, const QVariant &defaultValue)
{
    const auto v = stored(section, key);
    return v ? QVariant(*v) : defaultValue;
}

bool AppSettings::contains(const QString &section, const QString &key)
{
    return stored(section, key).has_value();
}

bool AppSettings::save(const QString &section, const QString &key, const QVariant &value)
{
    // A text the file holds already is not written again: each write syncs the file to disk, and
    // the login saves the program folder at every start. The file is read afresh under the lock,
    // so another program's change of the key is still overwritten.
    return SettingsFile::edit(
        [&](IniText &text) { return text.set(section.toUpper(), key, value.toString()); });
}

bool AppSettings::remove(const QString &section, const QString &key)
{
    return SettingsFile::edit([&](IniText &text) { return text.remove(section.toUpper(), key); });
}

QString AppSettings::write(const QList<Change> &changes)
{
    QString why;
    SettingsFile::edit(
        [&](IniText &text) {
            for (const Change &c : changes) {
                const QString section = c.section.toUpper();
                if (c.value ? !text.set(section, c.key, *c.value) : !text.remove(section, c.key))
                    return false;
            }
            return true;
        },
        &why);
    return why;
}

QString AppSettings::unreadableReason()
{
    QString why;
    SettingsFile::read(&why);
    return why;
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
    const QString file = SettingsFile::path();
    if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink())
        return {}; // nothing to take from it
    QString why = othersCouldWrite(QFileInfo(file).absolutePath(), true);
    if (why.isEmpty())
        why = othersCouldWrite(file, false);
    return why;
}

void AppSettings::restrictToOwner()
{
    const QByteArray file = QFile::encodeName(SettingsFile::path());
    struct stat st
    { };
    if (::stat(file.constData(), &st) == 0 && (st.st_mode & 077) != 0)
        ::chmod(file.constData(), st.st_mode & 07700);
}

QString AppSettings::filePath()
{
    return SettingsFile::path();
}

} // namespace tolva
