#pragma once
#include <QList>
#include <QtGlobal>

// Physical deletion of customers: the customer row, its memos and its label, FAX and mail
// recipient rows. The run tables keep their rows.
namespace tolva {

// All customers of one deletion in one transaction; any failure rolls the whole deletion
// back and throws DbError. Call with no transaction open. Returns the number of customer rows
// removed (a customer another PC deleted meanwhile counts none).
int deleteCustomers(const QList<qint64> &custNos);
// The statements of one customer's deletion, inside the caller's write transaction (for a
// caller that checks the row first in the same transaction). Returns the customer rows removed.
int deleteCustomerRows(qint64 custNo);

} // namespace tolva
