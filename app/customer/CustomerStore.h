#pragma once
#include "common/BoundSql.h"
#include "common/CustomerLock.h"
#include "common/RowSet.h"
#include "common/RowUpdate.h"
#include "customer/CustomerRecord.h"

#include <QDateTime>
#include <QList>
#include <optional>

// Data access of the customer window: every statement it runs, each value bound.
// Failures throw DbError; the window reports them with its own box titles.
namespace tolva::customer {

// The result-list statement for one customer (columns CustNo1, CompName_Kana1,
// CompName_Kanji1); a customer deleted meanwhile gives no row.
BoundSql oneCustSql(qint64 custNo);
// The statement the window keeps after adding a customer.
BoundSql newCustSql(qint64 custNo);

// Runs a result-list statement (CustNo1, CompName_Kanji1, CompName_Kana1).
RowSet resultRows(const BoundSql &query, const RowSet &shown = {});

// The customer's row whatever its DelDate; nullopt when there is none.
std::optional<CustomerRow> loadCustomer(qint64 custNo);

enum class HistoryKind { Mail = 0, DM = 1, Fax = 2 };
// Whether the customer has at least one recipient row of the kind.
bool hasHistory(HistoryKind kind, qint64 custNo);

// The customer's live memos, newest registration first.
QList<MemoRow> liveMemos(qint64 custNo);

// Adds a customer: the number is taken from the customer counter inside the same write
// transaction as the INSERT, so no other PC can be handed it in between. nullopt when the
// counter gave no number (nothing written).
std::optional<qint64> addCustomer(
    const CustomerEntry &entry, const QDateTime &now, const QString &loginChagCD);
// What a save of an edited customer found when it looked at the stored row first.
enum class ReplaceOutcome {
    Saved,
    Missing, // another PC deleted the customer
    LockLost, // another PC took the edit lock over
    HeldForDelete, // another PC's delete holds the edit lock while its confirmation is open
    ChangedElsewhere, // another PC saved the customer after it was loaded here
};
// Replaces the stored row of a customer under the same number in one transaction, only when
// the row still holds what was loaded (lock columns aside) and the lock is still the staff
// code's; otherwise nothing is written. lockFound receives the lock found then.
ReplaceOutcome replaceCustomer(qint64 custNo, const CustomerEntry &entry, const CustomerRow &loaded,
    const QDateTime &now, const QString &loginChagCD, CustLock *lockFound = nullptr);

// The advisory edit lock, each one statement in its own short transaction. A lock is this
// program's while the row holds the holder and the time it wrote (by database file and customer):
// the staff code alone cannot tell it from the same login's lock on another PC, nor from one left
// by a program that was killed.
// takeCustLock takes the lock only when it is free or this program's (one UPDATE; a release that
// failed leaves such a lock); otherwise, also for the staff code's lock taken on another PC or by
// a program that was killed, it reports the lock held (common/CustomerLock.h) and leaves the row
// alone. A lock taken comes with the row as stored then (read in the same transaction): the edit
// starts from it.
struct LockAttempt
{
    bool taken = false;
    std::optional<CustomerRow> row; // when taken
    CustLock lock; // when not taken: the holder, or exists false when the customer is gone
};
LockAttempt takeCustLock(qint64 custNo, const QDateTime &now, const QString &loginChagCD);
// Takes the lock over whoever holds it (after the lock question was answered Yes); returns the
// row as stored then, nullopt when the customer is gone. The time written is more than three
// seconds after the replaced lock's (now when it is), so its taker sees that it lost it, and to
// an edit, not to a delete's hold; so does every earlier taker of a chain of takeovers.
std::optional<CustomerRow> setCustLock(qint64 custNo, const QDateTime &now, const QString &loginChagCD);
// The delete's takeover after its lock question was answered Yes: while the lock is still the
// one asked about, it becomes this program's until the delete ends, so the holder's save is
// refused meanwhile. The hold writes the held lock's time one second on and the hold's mark, by
// which the holder knows its lock held for a delete (or a hold of such a hold). Not
// taken when the lock changed: `lock` is then the one found (exists
// false when the customer is gone), to be asked about in turn.
struct DeleteHold
{
    bool taken = false;
    CustLock lock; // taken: the lock as written
};
DeleteHold holdLockToDelete(
    qint64 custNo, const CustLock &asked, const QDateTime &now, const QString &loginChagCD);
// The delete was not confirmed: the lock asked about is put back while the row still holds
// `held`, or a hold another PC's delete took over it (which that delete then has lost).
void giveLockBack(qint64 custNo, const CustLock &held, const CustLock &asked);
// The customer is gone: nothing of this program's to release.
void forgetCustLock(qint64 custNo);
// Releases the lock of a customer only while the row holds it as this program wrote it (holder
// and time); any other lock stays, also a delete's hold of it and the staff code's lock written
// by another PC, whatever the clocks. A lock a delete holds is freed once the delete, not
// confirmed, gives it back: this program looks for it each second until then.
void clearCustLock(qint64 custNo, const QString &loginChagCD);
// Releases every lock this program took under the staff code and still holds (a release that
// failed left it), as clearCustLock does.
void clearMyCustLocks(const QString &loginChagCD);

// The duplicate condition after " WHERE Deldate IS NULL": name in prefix mode, the digits of
// the first phone in either phone column (when tel1 is not blank), the edited customer left out.
BoundSql duplicateCondition(const QString &name, const QString &tel1, std::optional<qint64> excludeCustNo);
BoundSql duplicateCountSql(const BoundSql &condition);
BoundSql duplicateListSql(const BoundSql &condition);
qint64 countRows(const BoundSql &countQuery);

// Memos: the key of an added memo comes from the memo counter before the transaction.
// nullopt when the counter gave no number.
std::optional<qint64> addMemo(qint64 custNo, const QString &text, const QString &memoDate,
    const QDateTime &now, const QString &loginChagCD);
// Writes the memo only when it is still as loaded (text, date and last update): another PC's
// change or delete since then leaves it as it is.
RowUpdate updateMemo(const MemoRow &loaded, const QString &text, const QString &memoDate,
    const QDateTime &now, const QString &loginChagCD);
// False when the memo was gone (deleted by another PC): nothing was written.
bool deleteMemo(qint64 knrNo, const QDateTime &now, const QString &loginChagCD);

// A recipient row of the output history list.
struct HistoryRow
{
    qint64 no = 0; // MAIL_R_No, the run number DMNo, or FAX_R_No
    qint64 custNo = 0;
    QString title;
    QString date; // as stored
    qint64 chagCD = 0;
};
// The customer's history rows of a kind (any kind but mail and DM counts as FAX).
QList<HistoryRow> historyRows(int kind, qint64 custNo);

// A row of the duplicate list statement.
struct DuplicateRow
{
    qint64 custNo = 0;
    QString kanji, kana, zip, todo, addr1, addr2, addr3, tel1, tel2;
};
QList<DuplicateRow> duplicateRows(const BoundSql &listQuery);

} // namespace tolva::customer
