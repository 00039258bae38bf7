#pragma once
#include <QList>
#include <QtGlobal>

// Physical deletion of customers: the customer row, its memos and its label, FAX and mail
// recipient rows. The run tables keep their rows.
namespace tolva {

// All customers of one deletion in one transaction; any failure rolls the whole deletion
// back and throws DbError. Call with no transaction open.
void deleteCustomers(const QList<qint64> &custNos);
inline void deleteCustomer(qint64 custNo)
{
    deleteCustomers({custNo});
}

} // namespace tolva
