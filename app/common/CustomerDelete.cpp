#include "common/CustomerDelete.h"

#include "common/Database.h"

namespace tolva {

void deleteCustomers(const QList<qint64> &custNos)
{
    static const char *const kStatements[] = {"DELETE FROM T_CUST_MAIN WHERE CustNo = ?",
        "DELETE FROM T_MEMO WHERE CustNo = ?", "DELETE FROM T_DM_R WHERE CustNo = ?",
        "DELETE FROM T_FAX_R WHERE CustNo = ?", "DELETE FROM T_MAIL_R WHERE CustNo = ?"};
    db().connect();
    Transaction t;
    for (qint64 custNo : custNos)
        for (const char *sql : kStatements)
            db().exec(BoundSql(QString::fromLatin1(sql), {custNo}));
    t.commit();
}

} // namespace tolva
