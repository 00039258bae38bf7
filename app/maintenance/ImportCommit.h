#pragma once
#include "common/ErrorText.h"
#include "maintenance/ImportChecks.h"

#include <QList>
#include <functional>

namespace tolva {

// Inserts the preview rows as new customers in one transaction, numbered in the given order.
class ImportCommit
{
public:
    enum class Outcome { Done, CounterFailed, Failed };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        int inserted = 0;
        int reached = 0; // the row (from 1) being inserted when the run failed, 0 before the first
        QString error;
        LockWaitEnd lockWait = LockWaitEnd::None; // Failed by a wait for another PC
    };
    using Progress = std::function<void(int done, int total)>;
    // The row to insert i-th (from 0), made when its turn comes.
    using RowSource = std::function<ImportRow(int i)>;

    static Result run(const QList<ImportRow> &rows, const QString &fileName, const Progress &progress = {});
    static Result run(
        int count, const RowSource &rowAt, const QString &fileName, const Progress &progress = {});
};

} // namespace tolva
