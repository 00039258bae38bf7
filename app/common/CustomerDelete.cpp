#include "common/CustomerDelete.h"

#include "common/Database.h"

#include <iterator>

namespace tolva {

int deleteCustomerRows(qint64 custNo)
{
    static const char *const kStatements[] = {"DELETE FROM T_CUST_MAIN WHERE CustNo = ?",
        "DELETE FROM T_MEMO WHERE CustNo = ?", "DELETE FROM T_DM_R WHERE CustNo = ?",
        "DELETE FROM T_FAX_R WHERE CustNo = ?", "DELETE FROM T_MAIL_R WHERE CustNo = ?"};
    const int removed = db().exec(BoundSql(QString::fromLatin1(kStatements[0]), {custNo}));
    for (std::size_t k = 1; k < std::size(kStatements); ++k)
        db().exec(BoundSql(QString::fromLatin1(kStatements[k]), {custNo}));
    return removed;
}

int deleteCustomers(const QList<qint64> &custNos)
{
    db().connect();
    Transaction t;
    int removed = 0;
    for (qint64 custNo : custNos)
        removed += deleteCustomerRows(custNo);
    t.commit();
    return removed;
}

} // namespace tolva
