#pragma once
#include <QString>
#include <QVariant>

// Per-user settings of the application "TOLVA_VINTRA2" (ini file under XDG_CONFIG_HOME).
// Sections are always stored upper-cased, as the Windows registry ignored their case.
namespace tolva {

inline constexpr const char *kSectionSetup = "SETUP";
inline constexpr const char *kSectionDmInfo = "DM_INFO";

class AppSettings
{
public:
    static QString get(const QString &section, const QString &key, const QString &defaultValue = {});
    static QVariant value(const QString &section, const QString &key, const QVariant &defaultValue = {});
    static bool contains(const QString &section, const QString &key);
    // Writes the value and syncs the file to disk; a text equal to the one the file holds is
    // not written again.
    static void save(const QString &section, const QString &key, const QVariant &value);
    static void remove(const QString &section, const QString &key);
    static QString filePath();
};

} // namespace tolva
