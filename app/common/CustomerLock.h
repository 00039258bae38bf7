#pragma once
#include <QHash>
#include <QList>
#include <QString>

// The advisory edit lock in a customer's row, read together with its holder's name from the
// staff table as it is at that moment: a staff member registered after this program read its
// staff list holds a lock like any other.
namespace tolva {

struct CustLock
{
    bool exists = true; // false: the customer is gone
    qint64 holder = 0; // 0: free
    QString lockDate;
    QString holderName; // the staff table's name now; empty when it has no row for the code

    bool held() const { return exists && holder != 0; }
    // A delete's hold: the lock taken over while a delete's confirmation is open. It writes its
    // time followed by kDeleteHoldMark, as the row holds nothing else by which another PC could
    // tell it from an edit's lock.
    bool deleteHold() const;
    // The time of the lock as the lock question shows it (a delete's hold without its mark).
    QString lockTime() const;
    // The same lock: a renamed holder still holds it.
    bool operator==(const CustLock &o) const
    {
        return exists == o.exists && holder == o.holder && lockDate == o.lockDate;
    }
};

// Follows the time in the Lock_Date of a delete's hold.
extern const QString kDeleteHoldMark;

// The lock a customer's row holds now (inside the caller's transaction when one is open).
CustLock readCustLock(qint64 custNo);
// The locks held on any of the customers, by number: one statement over the locked rows, so
// that any number of customers is read at once.
QHash<qint64, CustLock> readHeldLocks(const QList<qint64> &custNos);

// Who holds the lock: "鈴木さん", or by its code ("ID「5」の従業員") when the staff table has
// no name for it.
QString lockHolderText(const CustLock &lock);
// The banner of a held lock ("鈴木さんが編集中"); empty when the lock is free.
QString lockBanner(const CustLock &lock);

} // namespace tolva
