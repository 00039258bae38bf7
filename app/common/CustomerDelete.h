#pragma once
#include "common/CustomerLock.h"

#include <QHash>
#include <QList>
#include <QtGlobal>

// Physical deletion of customers: the customer row, its memos and its label, FAX and mail
// recipient rows. The run tables keep their rows.
namespace tolva {

// The statements of one customer's deletion, inside the caller's write transaction (for a
// caller that checks the row first in the same transaction). Returns the customer rows removed.
int deleteCustomerRows(qint64 custNo);

// Deletes a customer in one transaction, only while its lock is free or still the one the user
// was asked about; a lock taken meanwhile removes nothing and is handed back in `found` to be
// asked about in turn.
enum class DeleteOutcome { Deleted, Missing, LockChanged };
DeleteOutcome deleteCustomerAsAsked(qint64 custNo, const CustLock &asked, CustLock *found = nullptr);

// All customers of one bulk deletion in one transaction, each only while its lock is free or
// still the one in `asked` (the locks the user chose to delete anyway). A lock taken or changed
// meanwhile on any of them removes nothing: the user is asked again. Any failure rolls the whole
// deletion back and throws DbError. Call with no transaction open.
struct BulkDeleteResult
{
    int removed = 0; // customer rows removed (a customer another PC deleted meanwhile counts none)
    bool lockChanged = false;
};
BulkDeleteResult deleteCustomers(const QList<qint64> &custNos, const QHash<qint64, CustLock> &asked = {});

// Whether this program deleted the customer (a refusal then names this PC, not another one).
bool deletedByThisProgram(qint64 custNo);

} // namespace tolva
