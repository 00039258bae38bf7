/*
 * Reads customers' advisory edit locks, with the holder's name joined in from the staff table, and
 * turns them into text for messages. readCustLock reads one row; readHeldLocks reads every locked
 * row and keeps the numbers asked for. Both build their result through lockOfRow. A delete's hold
 * differs from an edit's lock only by kDeleteHoldMark at the end of Lock_Date.
 */
#include "common/CustomerLock.h"

#include "common/Database.h"

#include <QSet>

namespace tolva {

const QString kDeleteHoldMark = QStringLiteral(" 削除確認中");

bool CustLock::deleteHold() const
{
    return held() && lockDate.endsWith(kDeleteHoldMark);
}

QString CustLock::lockTime() const
{
    // chopped drops the mark's 6 characters, leaving the bare time.
    return lockDate.endsWith(kDeleteHoldMark) ? lockDate.chopped(kDeleteHoldMark.size()) : lockDate;
}

namespace {

const QString kLockSelect
    = QStringLiteral("SELECT c.CustNo AS CustNo1, COALESCE(c.Lock_ChagCD,0) AS Lock_ChagCD1,"
                     " COALESCE(c.Lock_Date,'') AS Lock_Date1, COALESCE(s.ChagName_Kanji,'') AS ChagName1"
                     " FROM T_CUST_MAIN c LEFT JOIN M_Chag s ON s.ChagCD = c.Lock_ChagCD");

// A free lock keeps lockDate and holderName empty even when the row has a stale date, so any two
// free locks compare equal.
CustLock lockOfRow(const RowSet &rs, int i)
{
    CustLock lock;
    lock.holder = rs.value(i, QStringLiteral("Lock_ChagCD1")).toLongLong();
    if (lock.holder != 0) {
        lock.lockDate = rs.text(i, QStringLiteral("Lock_Date1"));
        lock.holderName = rs.text(i, QStringLiteral("ChagName1")).trimmed();
    }
    return lock;
}

} // namespace

CustLock readCustLock(qint64 custNo)
{
    db().connect();
    const RowSet rs = db().select(BoundSql(kLockSelect + QStringLiteral(" WHERE c.CustNo = ?"), {custNo}));
    // No row means the customer is gone: exists false makes held() false.
    if (rs.isEmpty()) {
        CustLock gone;
        gone.exists = false;
        return gone;
    }
    return lockOfRow(rs, 0);
}

QHash<qint64, CustLock> readHeldLocks(const QList<qint64> &custNos)
{
    QHash<qint64, CustLock> held;
    if (custNos.isEmpty())
        return held;
    db().connect();
    const RowSet rs = db().select(
        BoundSql(kLockSelect + QStringLiteral(" WHERE c.Lock_ChagCD IS NOT NULL AND c.Lock_ChagCD <> 0")));
    const QSet<qint64> wanted(custNos.cbegin(), custNos.cend());
    for (int i = 0; i < rs.count(); ++i) {
        const qint64 custNo = rs.value(i, QStringLiteral("CustNo1")).toLongLong();
        if (wanted.contains(custNo))
            held.insert(custNo, lockOfRow(rs, i));
    }
    return held;
}

QString lockHolderText(const CustLock &lock)
{
    if (!lock.holderName.isEmpty())
        return lock.holderName + QStringLiteral("さん");
    // Holder 5 with no staff name gives "ID「5」の従業員".
    return QStringLiteral("ID「") + QString::number(lock.holder) + QStringLiteral("」の従業員");
}

QString lockBanner(const CustLock &lock)
{
    if (!lock.held())
        return {};
    return lockHolderText(lock) + QStringLiteral("が編集中");
}

} // namespace tolva
