#pragma once
#include <QDateTime>
#include <QString>

#include <functional>

namespace tolva {

// Copies the database file into a folder as "CORA-CustData.mdb.yyyyMMddHHmmss.BK".
// Other PCs may be writing the shared file, so the file's bytes are copied under one read
// transaction (its shared lock keeps every writer out of the file meanwhile) into a temporary
// file in the target folder, synced and renamed into place only when complete. The copy holds
// the database alone (no journal, no key file beside it). A write that another PC left
// unfinished when it died is rolled back before the copy, as any reader of the file does.
class DatabaseBackup
{
public:
    enum class Outcome { Done, Refused, Failed, GivenUp, WriteLeftOver };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString target; // the file written
        QString error; // what went wrong, for the error box
    };

    static QString targetName(const QDateTime &when);
    // The start of a run's temporary file name: it names this PC and the process, so a later
    // run can tell a file left by a run that died from one that is still being written.
    static QString temporaryPrefix(qint64 pid);
    // Refused: the target folder refuses the write, or another writer keeps the source locked
    // past waitMs. WriteLeftOver: another PC died inside a write and this process may not roll
    // it back (the source, its journal or its folder is not writable for it); the source is
    // left as it was. Failed: anything else. Neither leaves a temporary file or touches an earlier
    // file of the target name. A run first removes the temporary files that runs which died
    // left behind (see temporaryPrefix). While another writer keeps the source locked,
    // `waiting` is called every few tens of milliseconds with the time waited; its false gives
    // the wait up (GivenUp, nothing written).
    using Waiting = std::function<bool(qint64 waitedMs)>;
    static Result run(const QString &source, const QString &folder, const QDateTime &when, int waitMs = 30000,
        const Waiting &waiting = {});
};

} // namespace tolva
