#pragma once
#include "app/common/IniText.h"

#include <QString>

#include <functional>

namespace tolva {

// The per-user settings file of the application "TOLVA_VINTRA2" (under XDG_CONFIG_HOME), which
// the main program, the launcher and the caller-ID library share. Read afresh at each call;
// written whole through a temporary copy beside it ("<file>.saving-" and six letters or digits),
// renamed into place; the copy a killed save left is removed by the next save, or at the next
// start. Needs Qt Core only: the caller-ID library compiles this file too.
class SettingsFile
{
public:
    // What keeps the file, as it stands now, from being read or written: a box tells the user
    // what to do about it.
    enum class Obstacle {
        None, // read whole (or there is none yet), and its mode lets its owner write it
        Unreadable, // a line that cannot be read, the file or its folder cannot be read
        Gone, // this process read or wrote it, and it is not there now (deleted or moved)
        Emptied, // it held values this process read or wrote, and it holds none now
        ReadOnly, // its owner made it read-only
    };

    static QString path();
    // The text as it stands (empty when there is no file yet). When the file cannot be read
    // whole, the text is empty and `why` says, in Japanese, which file and which line; a file
    // this process read or wrote that is gone now (deleted, or its folder replaced by a file),
    // or without values now after it held some (0 bytes, or only blank lines, comments and
    // headers), cannot be read either, as it would turn every setting into its default.
    static IniText read(QString *why = nullptr);
    static Obstacle obstacle();
    // The file read afresh when it can be read whole; otherwise its last whole state this
    // process knew (as read, or as `edit` wrote it; empty before the first), so a file broken
    // by hand while a program runs does not turn every setting into its default.
    static IniText current();
    // Forgets what this process knew of the file, as a new start of the program would: a missing
    // file is then a first start again. For tests that start afresh within one process.
    static void forget();
    // Reads the file afresh under the lock QSettings takes as well, lets `change` edit the text
    // and writes it when it changed. False, with the file as it was, when the file cannot be
    // read whole, `change` refuses or the write fails; `why` then says so in Japanese, naming
    // the file (the line it cannot read, or why it cannot be written). A file its owner made
    // read-only is never written (not even by renaming over it).
    // While another program holds the lock (writes the file), a save waits for it in short steps,
    // up to lockWaitLimitMs() (30 s; tests shorten it; a lock file left empty by a writer killed
    // as it made it is not waited on), and tells the listener that the wait
    // started, how long it has waited (about every 40 ms) and that it ended; the listener may
    // give the wait up by returning false. A wait given up or run out writes nothing: `edit` is
    // false, `why` says so, and lastEditWaitedInVain() is true until the next edit.
    enum class LockWaitStage { Started, Waiting, Ended };
    using LockWaitListener = std::function<bool(LockWaitStage stage, qint64 waitedMs)>;
    static LockWaitListener setLockWaitListener(LockWaitListener listener);
    static void setLockWaitLimitMs(int ms);
    static int lockWaitLimitMs();
    static bool lastEditWaitedInVain();
    static bool edit(const std::function<bool(IniText &)> &change, QString *why = nullptr);
};

} // namespace tolva
