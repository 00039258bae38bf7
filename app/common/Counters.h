#pragma once
#include <QList>
#include <QString>
#include <QtGlobal>

// Next-number counters: one-row T_MAX_ tables, each with the last number handed out and a
// lock flag. An allocation is one conditional UPDATE that advances the counter only while
// the flag is clear, so no other PC ever sees the flag of an allocation in progress. A flag
// found set (left behind by an older program or a crash) is waited for nine times 300 ms and
// then cleared by force, failing that one call.
// The customer number is based on the highest stored customer, so a number taken and never
// saved is handed out again: two PCs never receive the same number only when the caller
// takes it inside the same write transaction (Transaction) as the row it numbers.
namespace tolva {

enum class CounterKind { CustNo, MemoKnrNo, DMKnrNo, FAXKnrNo, MailKnrNo, NomalKnrNo, NoteKnrNo };

// On true, number holds the new number; on false it is 0 and nothing was handed out. A wait for
// another PC's lock that ran out or was given up throws its busy DbError instead, and a disk
// with no room for the write its disk-full DbError.
bool allocateNumber(CounterKind kind, qint32 &number);

inline bool GetNewCustNo(qint32 &n)
{
    return allocateNumber(CounterKind::CustNo, n);
}
// Numbers for `count` new customers whose rows the caller inserts, in this order, inside its
// write transaction: the numbers, and the counter left behind, that `count` calls of
// GetNewCustNo would give with each row inserted before the next call. The first is claimed as
// usual; the rest follow the same rule over the stored numbers, read once, and the counter is
// moved once (an import numbers every row, and two statements a row cost more than its insert).
// On false, numbers is empty and the caller rolls back.
bool allocateCustNos(int count, QList<qint32> &numbers);
inline bool GetNewMemoKnrNo(qint32 &n)
{
    return allocateNumber(CounterKind::MemoKnrNo, n);
}
inline bool GetNewDMKnrNo(qint32 &n)
{
    return allocateNumber(CounterKind::DMKnrNo, n);
}
inline bool GetNewFAXKnrNo(qint32 &n)
{
    return allocateNumber(CounterKind::FAXKnrNo, n);
}
inline bool GetNewMailKnrNo(qint32 &n)
{
    return allocateNumber(CounterKind::MailKnrNo, n);
}
inline bool GetNewNomalKnrNo(qint32 &n)
{
    return allocateNumber(CounterKind::NomalKnrNo, n);
}
inline bool GetNewNoteKnrNo(qint32 &n)
{
    return allocateNumber(CounterKind::NoteKnrNo, n);
}

// "顧客番号", "メモ情報管理番号", …: the kind named in the failure box.
QString counterKindText(CounterKind kind);
// The text of the box a caller shows when an allocation failed (showCounterFailure, ui/DbBoxes.h).
QString counterFailureText(CounterKind kind);

inline constexpr int kCounterAttempts = 9;
inline constexpr int kCounterPauseMs = 300;

} // namespace tolva
