/*
 * Deletes customers outright, but only as long as each one's edit lock is still what the user
 * agreed to. deleteCustomerAsAsked handles one customer and deleteCustomers handles a whole list.
 * Each opens a write transaction, reads the locks again inside it and checks them with
 * lockStillAsAsked before deleteCustomerRows runs. Customers actually removed are added to a
 * process-wide set, which deletedByThisProgram reads.
 */
#include "common/CustomerDelete.h"

#include "common/Database.h"

#include <QSet>
#include <iterator>

namespace tolva {

namespace {

QSet<qint64> &deletedHere()
{
    static QSet<qint64> numbers;
    return numbers;
}

// A lock the user was not asked about (or one that changed since) keeps the customer.
bool lockStillAsAsked(const CustLock &now, const CustLock &asked)
{
    // A free lock always passes. A held lock passes only if the user was asked about a held lock
    // with the same holder and lockDate; a free `asked` against holder 5 fails.
    return !now.held() || (asked.held() && now == asked);
}

} // namespace

int deleteCustomerRows(qint64 custNo)
{
    static const char *const kStatements[] = {"DELETE FROM T_CUST_MAIN WHERE CustNo = ?",
        "DELETE FROM T_MEMO WHERE CustNo = ?", "DELETE FROM T_DM_R WHERE CustNo = ?",
        "DELETE FROM T_FAX_R WHERE CustNo = ?", "DELETE FROM T_MAIL_R WHERE CustNo = ?"};
    // Only the customer-row count is returned, so a customer whose main row is already gone counts
    // 0.
    const int removed = db().exec(BoundSql(QString::fromLatin1(kStatements[0]), {custNo}));
    for (std::size_t k = 1; k < std::size(kStatements); ++k)
        db().exec(BoundSql(QString::fromLatin1(kStatements[k]), {custNo}));
    return removed;
}

DeleteOutcome deleteCustomerAsAsked(qint64 custNo, const CustLock &asked, CustLock *found)
{
    db().connect();
    Transaction t;
    // Read inside the write transaction: no other PC can take the lock between the look and the delete.
    const CustLock now = readCustLock(custNo);
    if (found)
        *found = now;
    if (!now.exists)
        return DeleteOutcome::Missing;
    if (!lockStillAsAsked(now, asked))
        return DeleteOutcome::LockChanged;
    const int removed = deleteCustomerRows(custNo);
    t.commit();
    // Committed first, so any child rows are still gone.
    if (removed == 0)
        return DeleteOutcome::Missing;
    deletedHere().insert(custNo);
    return DeleteOutcome::Deleted;
}

BulkDeleteResult deleteCustomers(const QList<qint64> &custNos, const QHash<qint64, CustLock> &asked)
{
    db().connect();
    Transaction t;
    BulkDeleteResult result;
    const QHash<qint64, CustLock> held = readHeldLocks(custNos);
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        // A customer missing from `asked` gets a free CustLock, so any lock on it refuses the
        // whole batch. The early return rolls back through `t`.
        if (!lockStillAsAsked(it.value(), asked.value(it.key()))) {
            result.lockChanged = true;
            return result;
        }
    }
    QList<qint64> removed;
    for (qint64 custNo : custNos) {
        if (deleteCustomerRows(custNo) > 0)
            removed << custNo;
    }
    t.commit();
    result.removed = int(removed.size());
    // Recorded only after the commit, so a rolled-back deletion is never marked as ours.
    for (qint64 custNo : removed)
        deletedHere().insert(custNo);
    return result;
}

bool deletedByThisProgram(qint64 custNo)
{
    return deletedHere().contains(custNo);
}

} // namespace tolva
