#pragma once
#include "common/MasterRecords.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace tolva {

// The five distributed masters of the update server and their replacement.
class MasterDownload
{
public:
    struct Master
    {
        QString caption; // row label
        QString file; // also the version page's tag
        QString table;
        QStringList columns;
    };
    static const QVector<Master> &masters();

    static QString storedVersion(const MstVer &v, int row);

    enum class Staleness { Stale, Current, BadPageValue };
    // Stale when nothing is stored, or the stored version does not read as a date, or it is
    // earlier than the page's to the minute. A page value that does not read as a date is an
    // error of that row.
    static Staleness staleness(const QString &stored, const QString &page);
    // "yyyy/MM/dd HH:mm" of a date text, or empty when it does not read as one.
    static QString minuteText(const QString &value);

    enum class Load { Replaced, Refused };
    // Replaces the master's table with the lines of its file in one transaction: LF lines,
    // CR and LF removed, up to the first empty line, exactly the table's field count, no "'".
    // A file that yields no row, or any bad line, is refused and the old rows stay.
    static Load replace(
        int row, const QString &text, const std::function<void(int done, int total)> &progress = {});

    // Records the page versions of the masters replaced in this run; the others keep theirs.
    static void storeVersions(const QStringList &pageValues, const QVector<bool> &replaced);
};

} // namespace tolva
