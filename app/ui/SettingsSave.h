#pragma once
#include "common/AppSettings.h"

#include <QString>

class QWidget;

// The one place where a write of the settings file that cannot be made is told to the user.
namespace tolva {

// A save the user asked for: every change in one edit, all or nothing. When it cannot be
// written, one box names the settings file and why (the line it cannot read, or that it cannot
// be written) and says that nothing was saved; false then, and the caller keeps the settings in
// force and the user's entries as they were, so the user can save again once the file is mended.
// `done` leads the box when the save follows an action that did succeed (a file written), so
// one box says both. `next` ends it with what the user can do when that is not to save again
// (what was not kept, where it is set later).
bool saveSettings(QWidget *parent, const QList<AppSettings::Change> &changes, const QString &done = {},
    const QString &next = {});
bool saveSetting(QWidget *parent, const QString &section, const QString &key, const QString &value,
    const QString &done = {}, const QString &next = {});

// The text of that box for the reason AppSettings::write gave, and the file as it stands now.
QString settingsNotSavedText(const QString &why, const QString &done = {}, const QString &next = {});

// What the user does to the settings file, as it stands now, so that it can be written again
// (mend a line, put the file back, allow writing to it), for the boxes that say so; and what a
// new start of the program would do with it, when that is not simply to read it.
struct SettingsRepair
{
    QString then; // "設定ファイルを直してから", followed by what to do after it
    QString when; // "設定ファイルを直すと", followed by what follows from it
    QString restart; // a sentence; empty when a new start has nothing to add
};
SettingsRepair settingsRepair();

// How many of those boxes this process has shown: a caller whose own write fails after another
// window told the user so can leave it at that.
int settingsBoxesShown();

// The programs' own writes (at the start, in the launcher): collects the reasons of the writes
// that could not be made and tells them in one box, with what the program does without them.
class SettingsWriteReport
{
public:
    // Empty `why`: written. Returns whether it was.
    bool note(const QString &why);
    bool failed() const { return !m_why.isEmpty(); }
    // One box when anything failed (nothing otherwise); `consequence` says how the program goes on.
    void tell(QWidget *parent, const QString &consequence, const QString &title = {});

private:
    QString m_why;
};

} // namespace tolva
