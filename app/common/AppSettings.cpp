#include "common/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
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
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}
QString keyOf(const QString &section, const QString &key)
{
    return section.toUpper() + QLatin1Char('/') + key;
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

void AppSettings::save(const QString &section, const QString &key, const QVariant &value)
{
    const QString k = keyOf(section, key);
    // A text the file holds already is not written again: each write syncs the file to disk, and
    // the login saves the program folder at every start. The file is read afresh first (sync()
    // without changes only rereads a file that changed), so another program's change of the key
    // is still overwritten.
    if (value.typeId() == QMetaType::QString) {
        store().sync();
        const QVariant stored = store().value(k);
        if (stored.typeId() == QMetaType::QString && stored.toString() == value.toString())
            return;
    }
    ensureOwnerOnlyFile();
    store().setValue(k, value);
    store().sync();
}

void AppSettings::remove(const QString &section, const QString &key)
{
    store().remove(keyOf(section, key));
    store().sync();
}

QString AppSettings::filePath()
{
    return store().fileName();
}

} // namespace tolva
