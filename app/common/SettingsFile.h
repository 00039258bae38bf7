#pragma once
#include "app/common/IniText.h"

#include <QString>

#include <functional>

namespace tolva {

// The per-user settings file of the application "TOLVA_VINTRA2" (under XDG_CONFIG_HOME), which
// the main program, the launcher and the caller-ID library share. Read afresh at each call;
// written whole through a temporary file beside it, renamed into place. Needs Qt Core only:
// the caller-ID library compiles this file too.
class SettingsFile
{
public:
    static QString path();
    // The text as it stands (empty when there is no file). When the file cannot be read whole,
    // the text is empty and `why` says, in Japanese, which file and which line.
    static IniText read(QString *why = nullptr);
    // Reads the file afresh under the lock QSettings takes as well, lets `change` edit the text
    // and writes it when it changed. False, with the file as it was, when the file cannot be
    // read whole, `change` refuses or the write fails.
    static bool edit(const std::function<bool(IniText &)> &change);
};

} // namespace tolva
