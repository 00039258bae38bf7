#include "common/AppSettings.h"

#include <QSettings>

namespace tolva {

namespace {
QSettings &store()
{
    // One instance per process keeps reads cheap; QSettings syncs on its own.
    static QSettings s(QSettings::IniFormat, QSettings::UserScope,
                       QStringLiteral("TOLVA_VINTRA2"), QStringLiteral("TOLVA_VINTRA2"));
    return s;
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
    store().setValue(keyOf(section, key), value);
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
