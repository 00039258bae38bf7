/*
 * Turns a settings write that AppSettings::write could not make into one warning box. saveSettings
 * and saveSetting write a batch and, when a reason comes back, build the text through
 * settingsNotSavedText, which asks settingsRepair what the user must do to the file as it stands
 * now. SettingsWriteReport gathers the reasons of several writes and tells the first one in a
 * single box. Both paths raise one process-wide counter that settingsBoxesShown reads.
 */
#include "ui/SettingsSave.h"

#include "common/AppGlobals.h"
#include "common/SettingsFile.h"
#include "ui/Services.h"

#include <QFileInfo>

namespace tolva {

namespace {
// Raised only where a box is actually shown, never for a successful write.
int boxesShown = 0;
} // namespace

SettingsRepair settingsRepair()
{
    // A new start without the file (or with it empty) takes every setting for a first start.
    const QString fresh = QStringLiteral("このまま再起動すると、すべての設定が初期値になり"
                                         "（データベースの参照先も初期の場所になります）、");
    // None and Unreadable fall through to the generic "mend the file" wording, which has no
    // restart sentence.
    switch (SettingsFile::obstacle()) {
    case SettingsFile::Obstacle::Gone:
        return {QStringLiteral("設定ファイルを元の場所に戻してから"),
            QStringLiteral("設定ファイルを元の場所に戻すと"),
            fresh + QStringLiteral("設定ファイルを新しく作ります。")};
    case SettingsFile::Obstacle::Emptied:
        return {QStringLiteral("設定ファイルの中身を元に戻してから"),
            QStringLiteral("設定ファイルの中身を元に戻すと"),
            fresh
                + (QFileInfo(SettingsFile::path()).size() == 0
                        ? QStringLiteral("空の設定ファイルに書き込みます。")
                        : QStringLiteral("値のない今の設定ファイルに書き込みます。"))};
    case SettingsFile::Obstacle::ReadOnly:
        return {QStringLiteral("設定ファイルへの書き込みを許可してから"),
            QStringLiteral("設定ファイルへの書き込みを許可すると"),
            QStringLiteral("このまま再起動しても、設定ファイルの設定で始まりますが、"
                           "書き込みを許可するまで保存はできません。")};
    case SettingsFile::Obstacle::None:
    case SettingsFile::Obstacle::Unreadable:
        break;
    }
    return {QStringLiteral("設定ファイルを直してから"), QStringLiteral("設定ファイルを直すと"), {}};
}

QString settingsNotSavedText(const QString &why, const QString &done, const QString &next)
{
    const SettingsRepair repair = settingsRepair();
    // The box reads: done (if any), the fixed failure line, why, then next or a retry hint, and
    // last the restart sentence when settingsRepair gave one.
    return (done.isEmpty() ? QString() : done + QLatin1Char('\n'))
        + QStringLiteral("設定を保存できませんでした。\n") + why + QLatin1Char('\n')
        + (!next.isEmpty() ? next
                : SettingsFile::lastEditWaitedInVain()
                ? QStringLiteral("設定は変わっていません。"
                                 "しばらくしてから、もう一度保存してください。")
                : QStringLiteral("設定は変わっていません。") + repair.then
                    + QStringLiteral("、もう一度保存してください。"))
        + (repair.restart.isEmpty() ? QString() : QLatin1Char('\n') + repair.restart);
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
    // Cleared, so a second tell without a new failing note shows nothing.
    m_why.clear();
}

} // namespace tolva
