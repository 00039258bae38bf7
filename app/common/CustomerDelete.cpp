#include "common/CustomerDelete.h"

#include "common/Database.h"

#include <iterator>

namespace tolva {

int deleteCustomers(const QList<qint64> &custNos)
{
    static const char *const kStatements[] = {"DELETE FROM T_CUST_MAIN WHERE CustNo = ?",
        "DELETE FROM T_MEMO WHERE CustNo = ?", "DELETE FROM T_DM_R WHERE CustNo = ?",
        "DELETE FROM T_FAX_R WHERE CustNo = ?", "DELETE FROM T_MAIL_R WHERE CustNo = ?"};
    db().connect();
    Transaction t;
    int removed = 0;
    for (qint64 custNo : custNos) {
        removed += db().exec(BoundSql(QString::fromLatin1(kStatements[0]), {custNo}));
        for (std::size_t k = 1; k < std::size(kStatements); ++k)
            db().exec(BoundSql(QString::fromLatin1(kStatements[k]), {custNo}));
    }
    t.commit();
    return removed;
}

} // namespace tolva
