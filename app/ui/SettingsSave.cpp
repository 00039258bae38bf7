#include "ui/SettingsSave.h"

#include "common/AppGlobals.h"
#include "ui/Services.h"

namespace tolva {

namespace {
int boxesShown = 0;
} // namespace

QString settingsNotSavedText(const QString &why, const QString &done, const QString &next)
{
    return (done.isEmpty() ? QString() : done + QLatin1Char('\n'))
        + QStringLiteral("設定を保存できませんでした。\n") + why + QLatin1Char('\n')
        + (next.isEmpty() ? QStringLiteral(
               "設定は変わっていません。設定ファイルを直してから、もう一度保存してください。")
                          : next);
}

bool saveSettings(
    QWidget *parent, const QList<AppSettings::Change> &changes, const QString &done, const QString &next)
{
    const QString why = AppSettings::write(changes);
    if (why.isEmpty())
        return true;
    ++boxesShown;
    Services::messages().warning(parent, globals().appTitle, settingsNotSavedText(why, done, next));
    return false;
}

bool saveSetting(QWidget *parent, const QString &section, const QString &key, const QString &value,
    const QString &done, const QString &next)
{
    return saveSettings(parent, {{section, key, value}}, done, next);
}

int settingsBoxesShown()
{
    return boxesShown;
}

bool SettingsWriteReport::note(const QString &why)
{
    // Writes that fail together fail for the same reason: it is said once.
    if (!why.isEmpty() && m_why.isEmpty())
        m_why = why;
    return why.isEmpty();
}

void SettingsWriteReport::tell(QWidget *parent, const QString &consequence, const QString &title)
{
    if (m_why.isEmpty())
        return;
    ++boxesShown;
    Services::messages().warning(parent, title.isEmpty() ? globals().appTitle : title,
        QStringLiteral("設定を保存できませんでした。\n") + m_why + QLatin1Char('\n') + consequence);
    m_why.clear();
}

} // namespace tolva
