#pragma once
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Per-user settings of the application "TOLVA_VINTRA2" (common/SettingsFile.h: one ini file under
// XDG_CONFIG_HOME, read exactly as written or not at all). Sections are always stored
// upper-cased, as the Windows registry ignored their case.
namespace tolva {

inline constexpr const char *kSectionSetup = "SETUP";
inline constexpr const char *kSectionDmInfo = "DM_INFO";

class AppSettings
{
public:
    // One key to set, or to remove (no value).
    struct Change
    {
        QString section;
        QString key;
        std::optional<QString> value;
    };

    static QString get(const QString &section, const QString &key, const QString &defaultValue = {});
    static QVariant value(const QString &section, const QString &key, const QVariant &defaultValue = {});
    static bool contains(const QString &section, const QString &key);
    // Writes the value (as text) and syncs the file to disk; a text equal to the one the file
    // holds is not written again. Only the key's line changes (a new key goes after the last key
    // of its section): comments, blank lines, order and line ends stay. Neither writes to a file
    // that cannot be read whole (false then): the rewrite would keep what was misread.
    static bool save(const QString &section, const QString &key, const QVariant &value);
    static bool remove(const QString &section, const QString &key);
    // Every change in one edit of the file, all or nothing. Empty when written (or nothing had
    // to change); otherwise, in Japanese, which file and why nothing was written (the line it
    // cannot read, or that it cannot be written: permission, read-only, a full disk).
    // ui/SettingsSave.h shows it to the user.
    static QString write(const QList<Change> &changes);
    static QString filePath();
    // Takes group and other permissions off the settings file (it holds secrets); a file its
    // owner made read-only stays read-only.
    static void restrictToOwner();
    // Empty while the settings file can be read whole (or does not exist yet); otherwise, in
    // Japanese, which file and which line cannot be read, and that the program ends without
    // writing to it. Both programs check it before they read any setting that matters.
    static QString unreadableText();
    // Only which file and which line cannot be read (empty while it can be read whole).
    static QString unreadableReason();
    // Empty while the settings file and its folder belong to this user and nobody else may
    // write them (or the file does not exist yet); otherwise why not, in Japanese. Settings
    // that decide which program runs (the launcher's update address and key) are taken only
    // from such a file.
    static QString notPrivateReason();
};

} // namespace tolva
