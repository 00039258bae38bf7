#include "common/Counters.h"

#include "common/AppGlobals.h"
#include "common/Clock.h"
#include "common/Database.h"
#include "common/DbError.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <limits>

namespace tolva {

namespace {

constexpr size_t kCounterKinds = size_t(CounterKind::NoteKnrNo) + 1;

struct CounterTable
{
    const char *table;
    const char *column;
};

CounterTable tableOf(CounterKind kind)
{
    switch (kind) {
    case CounterKind::CustNo:
        return {"T_MAX_CustNo", "CustNo_MAX"};
    case CounterKind::MemoKnrNo:
        return {"T_MAX_MEMO_KnrNo", "MEMO_KnrNo_MAX"};
    case CounterKind::DMKnrNo:
        return {"T_MAX_DM_KnrNo", "DM_KnrNo_MAX"};
    case CounterKind::FAXKnrNo:
        return {"T_MAX_FAX_KnrNo", "FAX_KnrNo_MAX"};
    case CounterKind::MailKnrNo:
        return {"T_MAX_MAIL_KnrNo", "MAIL_KnrNo_MAX"};
    case CounterKind::NomalKnrNo:
        return {"T_MAX_Nomal_KnrNo", "Nomal_KnrNo_MAX"};
    case CounterKind::NoteKnrNo:
        return {"T_MAX_NOTE_KnrNo", "NOTE_KnrNo_MAX"};
    }
    return {"", ""};
}

// The number an allocation hands out, as an expression over the counter row. SQLite
// computes in 64 bits, so the 32-bit limit is checked on the result itself.
QString nextNumber(CounterKind kind)
{
    const QString c = QString::fromLatin1(tableOf(kind).column);
    if (kind != CounterKind::CustNo)
        return c + QStringLiteral(" + 1");
    // The counter unless it stands above the highest customer number (then that number
    // is the base), and never a number a stored customer already holds.
    const QString maxCust = QStringLiteral("(SELECT MAX(CustNo) FROM T_CUST_MAIN)");
    const QString base
        = QStringLiteral("(CASE WHEN %1 IS NOT NULL AND %2 > %1 THEN %1 ELSE %2 END)").arg(maxCust, c);
    return QStringLiteral("(CASE WHEN EXISTS (SELECT 1 FROM T_CUST_MAIN WHERE CustNo = %1 + 1) "
                          "THEN %2 + 1 ELSE %1 + 1 END)")
        .arg(base, maxCust);
}

// The claim: advances the counter and stamps the time in one statement, only while the
// flag is clear and the next number fits in 32 bits. RETURNING reads the new value within
// the same statement, so no other writer can come between. Names are fixed texts.
//
// Inside an open transaction the claim is the UPDATE alone followed by a read of the value it
// wrote: the UPDATE has taken the write lock, which is held to the end of the transaction, so
// here too nobody comes between, and RETURNING cost as much again as the claim itself (an import
// takes a number per row inside its transaction).
struct ClaimTexts
{
    QString claim; // UPDATE … RETURNING
    QString update; // the same UPDATE without RETURNING
    QString read; // the value written, when the UPDATE just before changed a row
};

ClaimTexts buildClaimTexts(CounterKind kind)
{
    const CounterTable t = tableOf(kind);
    const QString table = QString::fromLatin1(t.table);
    const QString c = QString::fromLatin1(t.column);
    ClaimTexts texts;
    texts.update = QStringLiteral("UPDATE %1 SET %2 = %3, LastDate = ?, LockFlg = 0 "
                                  "WHERE LockFlg = 0 AND %2 IS NOT NULL AND %3 <= 2147483647")
                       .arg(table, c, nextNumber(kind));
    texts.claim = texts.update + QStringLiteral(" RETURNING ") + c;
    texts.read = QStringLiteral("SELECT %1 FROM %2 WHERE changes() > 0 LIMIT 1").arg(c, table);
    return texts;
}

// Made once: an import takes a number per row, and forming the text cost as much as running it.
const ClaimTexts &claimTexts(CounterKind kind)
{
    static const std::array<ClaimTexts, kCounterKinds> texts = [] {
        std::array<ClaimTexts, kCounterKinds> t;
        for (size_t k = 0; k < t.size(); ++k)
            t[k] = buildClaimTexts(CounterKind(k));
        return t;
    }();
    return texts[size_t(kind)];
}

// The new number, or an invalid value when no row was claimed.
QVariant claim(CounterKind kind, const QString &stamp)
{
    const ClaimTexts &texts = claimTexts(kind);
    if (!db().inTransaction())
        return db().execRow(BoundSql(texts.claim, {stamp}));
    db().execRow(BoundSql(texts.update, {stamp}));
    return db().execRow(BoundSql(texts.read));
}

QString unusableQuery(CounterKind kind)
{
    const CounterTable t = tableOf(kind);
    return QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LockFlg = 0 AND (%2 IS NULL OR %3 > 2147483647)")
        .arg(QString::fromLatin1(t.table), QString::fromLatin1(t.column), nextNumber(kind));
}

} // namespace

bool allocateNumber(CounterKind kind, qint32 &number)
{
    number = 0;
    const QString table = QString::fromLatin1(tableOf(kind).table);
    try {
        for (int attempt = 1;; ++attempt) {
            if (attempt == kCounterAttempts + 1) {
                // Our own allocations never leave the flag set: whatever set it has stopped.
                db().exec(BoundSql(QStringLiteral("UPDATE %1 SET LockFlg = 0").arg(table)));
                return false;
            }
            db().connect();
            const QString stamp = storedTimestamp(Clock::instance().now());
            const QVariant claimed = claim(kind, stamp);
            if (claimed.isValid()) {
                bool ok = false;
                const qint64 n = claimed.toLongLong(&ok);
                if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
                    return false;
                number = static_cast<qint32>(n);
                return true;
            }
            // Not claimed: the flag is set or the row is missing (wait), or the row is free
            // but its counter is unusable (NULL or at the 32-bit limit: fail at once).
            if (db().scalar(BoundSql(unusableQuery(kind))).toInt() > 0)
                return false;
            Clock::instance().sleepMs(kCounterPauseMs);
        }
    } catch (const DbError &e) {
        number = 0;
        // Another PC kept the file, or the disk is full: the caller says so, not that the
        // counter failed.
        if (e.isBusy() || e.isDiskFull())
            throw;
        return false;
    } catch (...) {
        number = 0;
        return false;
    }
}

bool allocateCustNos(int count, QList<qint32> &numbers)
{
    numbers.clear();
    if (count <= 0)
        return true;
    const auto oneByOne = [&] {
        for (int i = 0; i < count; ++i) {
            qint32 n = 0;
            if (!GetNewCustNo(n)) {
                numbers.clear();
                return false;
            }
            numbers << n;
        }
        return true;
    };
    try {
        // Outside a transaction another PC may come between two claims; with more than one
        // counter row each row advances on its own. Both keep the claims one by one.
        if (count == 1 || !db().inTransaction()
            || db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_MAX_CustNo"))).toInt() != 1)
            return oneByOne();
        qint32 first = 0;
        if (!GetNewCustNo(first))
            return false;
        numbers.reserve(count);
        numbers << first;
        // Every later number lies above the first (see nextNumber): only these stored numbers
        // can be met, and the caller's own rows join them as they are numbered.
        QSet<qint64> taken {first};
        qint64 highest = first;
        const RowSet above = db().select(
            BoundSql(QStringLiteral("SELECT CustNo FROM T_CUST_MAIN WHERE CustNo > ?"), {first}));
        for (int r = 0; r < above.count(); ++r) {
            const qint64 n = above.value(r, 0).toLongLong();
            taken.insert(n);
            highest = std::max(highest, n);
        }
        qint64 counter = first;
        for (int i = 1; i < count; ++i) {
            const qint64 base = counter > highest ? highest : counter;
            const qint64 next = taken.contains(base + 1) ? highest + 1 : base + 1;
            if (next > std::numeric_limits<qint32>::max() || next < std::numeric_limits<qint32>::min()) {
                numbers.clear();
                return false;
            }
            numbers << qint32(next);
            taken.insert(next);
            highest = std::max(highest, next);
            counter = next;
        }
        const QString stamp = storedTimestamp(Clock::instance().now());
        if (db().exec(
                BoundSql(QStringLiteral("UPDATE T_MAX_CustNo SET CustNo_MAX = ?, LastDate = ?, LockFlg = 0"
                                        " WHERE LockFlg = 0"),
                    {qlonglong(counter), stamp}))
            != 1) {
            numbers.clear();
            return false;
        }
        return true;
    } catch (const DbError &e) {
        numbers.clear();
        if (e.isBusy() || e.isDiskFull())
            throw;
        return false;
    } catch (...) {
        numbers.clear();
        return false;
    }
}

QString counterKindText(CounterKind kind)
{
    switch (kind) {
    case CounterKind::CustNo:
        return QStringLiteral("顧客番号");
    case CounterKind::MemoKnrNo:
        return QStringLiteral("メモ情報管理番号");
    case CounterKind::DMKnrNo:
        return QStringLiteral("DM情報管理番号");
    case CounterKind::FAXKnrNo:
        return QStringLiteral("FAX情報管理番号");
    case CounterKind::MailKnrNo:
        return QStringLiteral("メール情報管理番号");
    case CounterKind::NomalKnrNo:
        return QStringLiteral("スケジュール情報管理番号");
    case CounterKind::NoteKnrNo:
        return QStringLiteral("連絡メモ管理番号");
    }
    return {};
}

QString counterFailureText(CounterKind kind)
{
    return counterKindText(kind) + QStringLiteral("の取得でエラーが発生しました。処理を終了します。")
        + QStringLiteral("\r\n") + QStringLiteral("再度、ログインしてやり直しをしてください");
}

} // namespace tolva
