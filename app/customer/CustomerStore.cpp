#include "customer/CustomerStore.h"

#include "common/AppGlobals.h"
#include "common/Counters.h"
#include "common/Database.h"
#include "common/DbError.h"
#include "common/TextConv.h"
#include "customer/CustomerRules.h"
#include "namematch/CompNameLike.h"

#include <QCoreApplication>
#include <QHash>
#include <QPair>
#include <QTimer>

namespace tolva::customer {

namespace {

const QString kStamp = QStringLiteral("yyyy/MM/dd HH:mm:ss");

QVariant staffValue(const QString &code)
{
    bool ok = false;
    const qint64 n = code.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(code);
}

QString oneCustSelect()
{
    return QStringLiteral("SELECT COALESCE(CustNo,0) AS CustNo1,"
                          " COALESCE(CompName_Kana,'') AS CompName_Kana1,"
                          " COALESCE(CompName_Kanji,'') AS CompName_Kanji1"
                          " FROM T_CUST_MAIN WHERE DelDate IS NULL AND CustNo = ?");
}

} // namespace

BoundSql oneCustSql(qint64 custNo)
{
    return BoundSql(oneCustSelect(), {custNo});
}

BoundSql newCustSql(qint64 custNo)
{
    return BoundSql(oneCustSelect() + QStringLiteral(" ORDER BY LastUpdate DESC"), {custNo});
}

RowSet resultRows(const BoundSql &query, const RowSet &shown)
{
    db().connect();
    return db().select(query, shown);
}

std::optional<CustomerRow> loadCustomer(qint64 custNo)
{
    db().connect();
    const RowSet rs = db().select(BoundSql(
        QStringLiteral(
            "SELECT CustNo, CustType, CustClass, CompName_Kana, CompName_Kanji, Post, Tanto, ZipCD,"
            " Todo, addr1, addr2, addr3, tel1, tel1_SR, tel2, tel2_SR, email, fax, url, GyoDai, GyoSho,"
            " biko, MailNo_Flg, FAXNo_Flg, DMNo_Flg, ido, keido, CSV_Date, CSV_FileName, sex, birthday,"
            " LastUpdate, NewDate, DelDate, Lock_Date, Lock_ChagCD"
            " FROM T_CUST_MAIN WHERE CustNo = ? LIMIT 1"),
        {custNo}));
    if (rs.isEmpty())
        return std::nullopt;
    auto t = [&](const char *c) { return rs.text(0, QString::fromLatin1(c)); };
    auto n = [&](const char *c) { return rs.value(0, QString::fromLatin1(c)).toLongLong(); }; // NULL -> 0
    CustomerRow r;
    r.custNo = n("CustNo");
    r.custType = n("CustType");
    r.custClass = n("CustClass");
    r.compNameKana = t("CompName_Kana");
    r.compNameKanji = t("CompName_Kanji");
    r.post = t("Post");
    r.tanto = t("Tanto");
    r.zipCD = t("ZipCD");
    r.todo = t("Todo");
    r.addr1 = t("addr1");
    r.addr2 = t("addr2");
    r.addr3 = t("addr3");
    r.tel1 = t("tel1");
    r.tel1SR = t("tel1_SR");
    r.tel2 = t("tel2");
    r.tel2SR = t("tel2_SR");
    r.email = t("email");
    r.fax = t("fax");
    r.url = t("url");
    r.gyoDai = t("GyoDai");
    r.gyoSho = t("GyoSho");
    r.biko = t("biko");
    r.mailNoFlg = n("MailNo_Flg");
    r.faxNoFlg = n("FAXNo_Flg");
    r.dmNoFlg = n("DMNo_Flg");
    r.ido = t("ido");
    r.keido = t("keido");
    r.csvDate = t("CSV_Date");
    r.csvFileName = t("CSV_FileName");
    r.sex = n("sex");
    r.birthday = t("birthday");
    r.lastUpdate = t("LastUpdate");
    r.newDate = t("NewDate");
    r.delDate = t("DelDate");
    r.lockDate = t("Lock_Date");
    r.lockChagCD = n("Lock_ChagCD");
    return r;
}

bool hasHistory(HistoryKind kind, qint64 custNo)
{
    static const char *const kQueries[] = {"SELECT 1 FROM T_MAIL_R WHERE CustNo = ? LIMIT 1",
        "SELECT 1 FROM T_DM_R WHERE CustNo = ? LIMIT 1", "SELECT 1 FROM T_FAX_R WHERE CustNo = ? LIMIT 1"};
    db().connect();
    return !db().select(BoundSql(QString::fromLatin1(kQueries[int(kind)]), {custNo})).isEmpty();
}

QList<MemoRow> liveMemos(qint64 custNo)
{
    db().connect();
    const RowSet rs = db().select(BoundSql(QStringLiteral("SELECT COALESCE(MEMO_KnrNo,0) AS MEMO_KnrNo1,"
                                                          " ST_MEMO AS ST_MEMO1,"
                                                          " COALESCE(Memo_Date,'') AS Memo_Date1,"
                                                          " COALESCE(LastUpdate,'') AS LastUpdate1"
                                                          " FROM T_MEMO WHERE CustNo = ? AND DelDate IS NULL"
                                                          " ORDER BY NewDate DESC"),
        {custNo}));
    QList<MemoRow> rows;
    for (int i = 0; i < rs.count(); ++i)
        rows.append({rs.value(i, QStringLiteral("MEMO_KnrNo1")).toLongLong(),
            rs.text(i, QStringLiteral("Memo_Date1")), rs.text(i, QStringLiteral("ST_MEMO1")),
            rs.text(i, QStringLiteral("LastUpdate1"))});
    return rows;
}

namespace {

void insertRow(const QVariantList &values)
{
    const QStringList &cols = saveColumns();
    QStringList marks;
    for (qsizetype i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    db().exec(BoundSql(QStringLiteral("INSERT INTO T_CUST_MAIN (") + cols.join(QLatin1Char(','))
            + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
        values));
}

} // namespace

std::optional<qint64> addCustomer(
    const CustomerEntry &entry, const QDateTime &now, const QString &loginChagCD)
{
    db().connect();
    {
        Transaction t;
        qint32 n = 0;
        if (GetNewCustNo(n)) {
            insertRow(saveValues(entry, KeptValues {}, n, now, loginChagCD));
            t.commit();
            return n;
        }
    }
    // The counter clears a flag it found stuck before it fails; that clear went with the
    // rollback, so it is made again here, as a failed allocation outside a transaction does.
    db().exec(BoundSql(QStringLiteral("UPDATE T_MAX_CustNo SET LockFlg = 0 WHERE LockFlg <> 0")));
    return std::nullopt;
}

namespace {

// The stored row as a save compares it: the lock columns change without a save.
CustomerRow withoutLock(CustomerRow row)
{
    row.lockDate.clear();
    row.lockChagCD = 0;
    return row;
}

// The edit locks this program took and has not released, by database file and customer: the
// staff code alone cannot tell them from the same login's on another PC, or from a lock left by
// a program that was killed. A lock is this program's while the row holds its holder and time; a
// takeover writes another time. A release that failed leaves its lock here.
struct OwnLock
{
    QVariant holder;
    QString lockDate;
    bool deleteHold = false; // held for a delete, not an edit: nothing holds it in turn
    // The edit has ended while a delete held the lock: the lock is freed once the delete, not
    // confirmed, gives it back.
    bool ended = false;
};
QHash<QPair<QString, qint64>, OwnLock> &ownLocks()
{
    static QHash<QPair<QString, qint64>, OwnLock> locks;
    return locks;
}

QPair<QString, qint64> ownKey(qint64 custNo)
{
    return {globals().dbPath, custNo};
}

void keepOwnLock(qint64 custNo, const std::optional<CustomerRow> &row)
{
    if (row && row->lockChagCD != 0)
        ownLocks().insert(ownKey(custNo), {QVariant(row->lockChagCD), row->lockDate});
    else
        ownLocks().remove(ownKey(custNo));
}

// Whether the row still holds the lock this program took under the staff code.
bool holdsOwnLock(qint64 custNo, qint64 holder, const QString &lockDate, const QVariant &me)
{
    const auto it = ownLocks().constFind(ownKey(custNo));
    return it != ownLocks().cend() && it->holder == me && holder == me.toLongLong()
        && lockDate == it->lockDate;
}

// How deep delete holds may stand on one another: a hold writes the time of the lock it holds
// one second on, so the holds over an edit's lock carry its time plus one to this many seconds.
constexpr int kHoldDepth = 3;

// The time of a stored lock, a delete's hold without its mark.
QString timeOf(const QString &lockDate)
{
    CustLock l;
    l.lockDate = lockDate;
    return l.lockTime();
}

// A lock time `secs` seconds on; empty for a time not written as this program writes it.
QString stampAfter(const QString &lockDate, int secs = 1)
{
    const QDateTime t = QDateTime::fromString(timeOf(lockDate), kStamp);
    return t.isValid() ? t.addSecs(secs).toString(kStamp) : QString();
}

// The stored times of the delete holds that may stand on a lock of time `lockDate`: one to
// kHoldDepth seconds on, with the hold's mark or without it (as earlier versions wrote them).
// Empty for a time not written as this program writes it.
QStringList holdStamps(const QString &lockDate)
{
    QStringList out;
    for (int s = 1; s <= kHoldDepth; ++s) {
        const QString t = stampAfter(lockDate, s);
        if (!t.isEmpty())
            out << t << t + kDeleteHoldMark;
    }
    return out;
}

// "Lock_Date IN (?, …)" over the given times; never true for none.
BoundSql dateIn(const QStringList &stamps)
{
    if (stamps.isEmpty())
        return BoundSql(QStringLiteral("0 = 1"));
    QStringList marks;
    QVariantList values;
    for (const QString &t : stamps) {
        marks << QStringLiteral("?");
        values << t;
    }
    return BoundSql(
        QStringLiteral("Lock_Date IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), values);
}

// Whether a lock found in the row may be a delete's hold of this program's edit lock (or a hold of
// that hold): held by anybody, at the lock's time one to kHoldDepth seconds on, marked or not (as
// older versions wrote holds), or at the lock's own time by another holder, as holds written
// before holds moved the time on did. An unmarked one may as well be an edit's lock taken on the
// freed row: it is only waited through, never freed or named a delete.
bool holdOfOwnLock(const OwnLock &own, qint64 holder, const QString &lockDate)
{
    if (own.deleteHold || holder == 0)
        return false;
    if (lockDate == own.lockDate)
        return holder != own.holder.toLongLong();
    return holdStamps(own.lockDate).contains(lockDate);
}

// The time a takeover for an edit writes: now, but never earlier than kHoldDepth seconds after
// the replaced lock's time. The same time with the same holder would pass for the replaced lock
// itself; the times just after it are how delete holds mark the lock they hold
// (deleteHoldStamp), which the holder of the lock at the bottom would take for a hold of it. The
// row shows only the last lock of a chain of takeovers, and each was written past the one before,
// so a time past the last is clear of every lock a PC of the chain may still release.
QString takeoverStamp(const QDateTime &now, const CustLock &replaced, const QVariant &me)
{
    QDateTime t = now;
    const QDateTime r = QDateTime::fromString(replaced.lockTime(), kStamp);
    if (replaced.held() && r.isValid()) {
        if (t.secsTo(r) >= -kHoldDepth)
            t = r.addSecs(kHoldDepth + 1);
    } else {
        while (
            replaced.held() && replaced.holder == me.toLongLong() && replaced.lockDate == t.toString(kStamp))
            t = t.addSecs(1);
    }
    return t.toString(kStamp);
}

// The time a delete's hold writes: the held lock's time one second on, whoever holds it, and the
// hold's mark, by which a PC that never saw the held lock still names the delete. The holder's
// save sees its lock held for a delete; its release leaves the hold and frees the lock once the
// delete, not confirmed, gives it back. A hold of a hold goes one second further, so each delete
// can tell a hold taken over its own from the lock it displaced (giveLockBack). A time not
// written as this program writes it is replaced as by any takeover.
QString deleteHoldStamp(const QDateTime &now, const CustLock &held, const QVariant &me)
{
    if (!QDateTime::fromString(held.lockTime(), kStamp).isValid())
        return takeoverStamp(now, held, me) + kDeleteHoldMark;
    return stampAfter(held.lockDate) + kDeleteHoldMark;
}

// Frees the row only while it holds the lock this program wrote, its holder and its time: a
// lock another login or a later writer holds stays, whatever the clocks (a takeover's time may
// stand ahead of every clock, and a fresh lock is written at its PC's own). Returns whether the
// lock may still come back to be freed: a delete's hold seems to stand over it, and that delete,
// not confirmed, gives it back.
bool releaseOwnLock(qint64 custNo, const QVariant &me, const OwnLock &own)
{
    if (db().exec(BoundSql(QStringLiteral("UPDATE T_CUST_MAIN SET Lock_Date = NULL, Lock_ChagCD = NULL"
                                          " WHERE CustNo = ? AND Lock_ChagCD = ? AND Lock_Date = ?"),
            {custNo, me, own.lockDate}))
        > 0)
        return false;
    const CustLock found = readCustLock(custNo);
    return found.exists && holdOfOwnLock(own, found.holder, found.lockDate);
}

// Releases the edit locks given back after their edit ended; runs until none is left.
void releaseEndedLocks();

// Nothing tells this program when a delete gives a lock back, so it looks again each second
// while it has an ended edit's lock to free.
QTimer &endedLocksTimer()
{
    static QTimer *timer = [] {
        auto *t = new QTimer(QCoreApplication::instance());
        t->setInterval(1000);
        QObject::connect(t, &QTimer::timeout, [] { releaseEndedLocks(); });
        return t;
    }();
    return *timer;
}

// Keeps the entry of a lock its release could not free yet, or forgets it.
void afterRelease(qint64 custNo, bool pending)
{
    const auto it = ownLocks().find(ownKey(custNo));
    if (it == ownLocks().end())
        return;
    if (!pending) {
        ownLocks().erase(it);
        return;
    }
    it->ended = true;
    if (!endedLocksTimer().isActive())
        endedLocksTimer().start();
}

void releaseEndedLocks()
{
    // Never inside another statement's transaction or wait, nor while the connection is closed
    // (the backup closes it for its copy): the next second tries again.
    if (!db().isOpen() || db().inTransaction())
        return;
    const QString path = globals().dbPath;
    QList<QPair<qint64, OwnLock>> ended;
    for (auto it = ownLocks().begin(); it != ownLocks().end();) {
        if (!it->ended) {
            ++it;
        } else if (it.key().first != path) {
            it = ownLocks().erase(it); // another database file: this program no longer uses it
        } else {
            ended.append({it.key().second, it.value()});
            ++it;
        }
    }
    for (const auto &[custNo, own] : ended) {
        // Quietly, on the timer: a busy file is tried again a second later.
        try {
            Database::NoLockWait noWait;
            Transaction t;
            const bool pending = releaseOwnLock(custNo, own.holder, own);
            t.commit();
            const auto it = ownLocks().constFind(ownKey(custNo));
            if (!pending && it != ownLocks().cend() && it->ended && it->lockDate == own.lockDate)
                ownLocks().erase(it);
        } catch (const DbError &) { }
    }
    bool left = false;
    for (const OwnLock &own : std::as_const(ownLocks()))
        left = left || own.ended;
    if (!left)
        endedLocksTimer().stop();
}

} // namespace

ReplaceOutcome replaceCustomer(qint64 custNo, const CustomerEntry &entry, const CustomerRow &loaded,
    const QDateTime &now, const QString &loginChagCD, CustLock *lockFound)
{
    db().connect();
    Transaction t;
    // Read inside the write transaction: no other PC can save between the look and the write.
    const std::optional<CustomerRow> stored = loadCustomer(custNo);
    if (!stored) {
        if (lockFound)
            lockFound->exists = false;
        return ReplaceOutcome::Missing;
    }
    // Another PC's lock, also the same login's taking over this program's.
    if (!holdsOwnLock(custNo, stored->lockChagCD, stored->lockDate, staffValue(loginChagCD))) {
        if (lockFound)
            *lockFound = readCustLock(custNo);
        // Named a delete only when marked so: an edit's lock taken on the freed row may carry
        // a time just after this program's.
        const auto own = ownLocks().constFind(ownKey(custNo));
        return own != ownLocks().cend() && stored->lockDate.endsWith(kDeleteHoldMark)
                && holdOfOwnLock(*own, stored->lockChagCD, stored->lockDate)
            ? ReplaceOutcome::HeldForDelete
            : ReplaceOutcome::LockLost;
    }
    if (withoutLock(*stored) != withoutLock(loaded))
        return ReplaceOutcome::ChangedElsewhere;
    db().exec(BoundSql(QStringLiteral("DELETE FROM T_CUST_MAIN WHERE CustNo = ?"), {custNo}));
    insertRow(saveValues(entry, KeptValues::of(loaded), custNo, now, loginChagCD));
    t.commit();
    ownLocks().remove(ownKey(custNo)); // the row is written without a lock
    return ReplaceOutcome::Saved;
}

LockAttempt takeCustLock(qint64 custNo, const QDateTime &now, const QString &loginChagCD)
{
    db().connect();
    Transaction t;
    LockAttempt a;
    const QVariant me = staffValue(loginChagCD);
    // A lock of the staff code is taken without a question only when it is this program's own.
    const OwnLock own = ownLocks().value(ownKey(custNo));
    const QVariant ownDate = own.holder == me ? QVariant(own.lockDate) : QVariant();
    a.taken
        = db().exec(BoundSql(QStringLiteral("UPDATE T_CUST_MAIN SET Lock_Date = ?, Lock_ChagCD = ?"
                                            " WHERE CustNo = ? AND (Lock_ChagCD IS NULL OR Lock_ChagCD = 0"
                                            " OR (Lock_ChagCD = ? AND Lock_Date = ?))"),
              {now.toString(kStamp), me, custNo, me, ownDate}))
        > 0;
    if (a.taken)
        a.row = loadCustomer(custNo);
    else
        a.lock = readCustLock(custNo);
    t.commit();
    if (a.taken)
        keepOwnLock(custNo, a.row);
    return a;
}

std::optional<CustomerRow> setCustLock(qint64 custNo, const QDateTime &now, const QString &loginChagCD)
{
    db().connect();
    Transaction t;
    const QVariant me = staffValue(loginChagCD);
    db().exec(
        BoundSql(QStringLiteral("UPDATE T_CUST_MAIN SET Lock_Date = ?, Lock_ChagCD = ? WHERE CustNo = ?"),
            {takeoverStamp(now, readCustLock(custNo), me), me, custNo}));
    std::optional<CustomerRow> row = loadCustomer(custNo);
    t.commit();
    keepOwnLock(custNo, row);
    return row;
}

DeleteHold holdLockToDelete(
    qint64 custNo, const CustLock &asked, const QDateTime &now, const QString &loginChagCD)
{
    db().connect();
    Transaction t;
    DeleteHold hold;
    hold.lock = readCustLock(custNo);
    if (!hold.lock.exists || !(hold.lock == asked))
        return hold;
    const QVariant me = staffValue(loginChagCD);
    db().exec(
        BoundSql(QStringLiteral("UPDATE T_CUST_MAIN SET Lock_Date = ?, Lock_ChagCD = ? WHERE CustNo = ?"),
            {deleteHoldStamp(now, asked, me), me, custNo}));
    hold.lock = readCustLock(custNo);
    t.commit();
    hold.taken = true;
    ownLocks().insert(ownKey(custNo), {QVariant(hold.lock.holder), hold.lock.lockDate, true});
    return hold;
}

void giveLockBack(qint64 custNo, const CustLock &held, const CustLock &asked)
{
    db().connect();
    Transaction t;
    // A hold taken over this one stands a second or more after it: the lock asked about goes
    // back in its place, as this delete is the one that displaced it. That hold's delete then
    // finds the lock changed and asks again, and its No finds nothing of its own to give back:
    // never a hold whose delete has ended. Only a marked hold: an edit's lock taken on the row
    // freed meanwhile, at a time just after this hold's, stays.
    const QStringList marked = holdStamps(held.lockDate).filter(kDeleteHoldMark);
    db().exec(BoundSql(QStringLiteral("UPDATE T_CUST_MAIN SET Lock_Date = ?, Lock_ChagCD = ?"
                                      " WHERE CustNo = ? AND ((Lock_ChagCD = ? AND Lock_Date = ?)"
                                      " OR (Lock_ChagCD IS NOT NULL AND Lock_ChagCD <> 0 AND "),
        {asked.lockDate, asked.holder, custNo, held.holder, held.lockDate})
                  .append(dateIn(marked))
                  .append(QStringLiteral("))")));
    t.commit();
    ownLocks().remove(ownKey(custNo));
}

void forgetCustLock(qint64 custNo)
{
    ownLocks().remove(ownKey(custNo));
}

void clearCustLock(qint64 custNo, const QString &loginChagCD)
{
    const QVariant me = staffValue(loginChagCD);
    const auto it = ownLocks().constFind(ownKey(custNo));
    if (it == ownLocks().cend() || it->holder != me)
        return; // nothing of this program's to release
    const OwnLock own = *it;
    db().connect();
    Transaction t;
    const bool pending = releaseOwnLock(custNo, me, own);
    t.commit();
    afterRelease(custNo, pending);
}

void clearMyCustLocks(const QString &loginChagCD)
{
    const QString path = globals().dbPath;
    const QVariant me = staffValue(loginChagCD);
    QList<QPair<qint64, OwnLock>> mine;
    for (auto it = ownLocks().cbegin(); it != ownLocks().cend(); ++it)
        if (it.key().first == path && it.value().holder == me)
            mine.append({it.key().second, it.value()});
    if (mine.isEmpty())
        return;
    db().connect();
    Transaction t;
    QList<bool> pending;
    for (const auto &[custNo, own] : mine)
        pending.append(releaseOwnLock(custNo, me, own));
    t.commit();
    for (qsizetype i = 0; i < mine.size(); ++i)
        afterRelease(mine.at(i).first, pending.at(i));
}

BoundSql duplicateCondition(const QString &name, const QString &tel1, std::optional<qint64> excludeCustNo)
{
    BoundSql cond = MakeCompNameLike(name, 1).sql();
    if (!trimBlanks(tel1).isEmpty()) {
        const QString digits = GetNumOnly(tel1);
        cond.append(QStringLiteral(" AND (tel1_SR = ? OR tel2_SR = ?)"), {digits, digits});
    }
    if (excludeCustNo)
        cond.append(QStringLiteral(" AND CustNo <> ?"), {*excludeCustNo});
    return cond;
}

BoundSql duplicateCountSql(const BoundSql &condition)
{
    return BoundSql(QStringLiteral("SELECT COUNT(*) AS CNT FROM T_CUST_MAIN WHERE DelDate IS NULL"))
        .append(condition);
}

BoundSql duplicateListSql(const BoundSql &condition)
{
    return BoundSql(QStringLiteral("SELECT COALESCE(CustNo,0) AS CustNo1,"
                                   " COALESCE(CompName_Kanji,'') AS CompName_Kanji1,"
                                   " COALESCE(CompName_Kana,'') AS CompName_Kana1,"
                                   " COALESCE(ZipCD,'') AS ZipCD1, COALESCE(Todo,'') AS Todo1,"
                                   " COALESCE(addr1,'') AS addr11, COALESCE(addr2,'') AS addr21,"
                                   " COALESCE(addr3,'') AS addr31, COALESCE(tel1,'') AS tel11,"
                                   " COALESCE(tel2,'') AS tel21"
                                   " FROM T_CUST_MAIN WHERE DelDate IS NULL"))
        .append(condition);
}

qint64 countRows(const BoundSql &countQuery)
{
    db().connect();
    return db().scalar(countQuery).toLongLong();
}

std::optional<qint64> addMemo(qint64 custNo, const QString &text, const QString &memoDate,
    const QDateTime &now, const QString &loginChagCD)
{
    db().connect();
    qint32 n = 0;
    if (!GetNewMemoKnrNo(n))
        return std::nullopt;
    const QString stamp = now.toString(kStamp);
    Transaction t;
    db().exec(
        BoundSql(QStringLiteral("INSERT INTO T_MEMO (MEMO_KnrNo, CustNo, ST_MEMO, Memo_Date, LastUpdate,"
                                " NewDate, DelDate, Last_Chag) VALUES (?,?,?,?,?,?,NULL,?)"),
            {qint64(n), custNo, text, memoDate, stamp, stamp, staffValue(loginChagCD)}));
    t.commit();
    return n;
}

RowUpdate updateMemo(const MemoRow &loaded, const QString &text, const QString &memoDate,
    const QDateTime &now, const QString &loginChagCD)
{
    // The last update alone could miss a save by another PC within the same second.
    return updateIfUnchanged(
        BoundSql(QStringLiteral("UPDATE T_MEMO SET ST_MEMO = ?, Memo_Date = ?, LastUpdate = ?, Last_Chag = ?"
                                " WHERE MEMO_KnrNo = ? AND DelDate IS NULL AND COALESCE(ST_MEMO,'') = ?"
                                " AND COALESCE(Memo_Date,'') = ? AND COALESCE(LastUpdate,'') = ?"),
            {text, memoDate, now.toString(kStamp), staffValue(loginChagCD), loaded.knrNo, loaded.text,
                loaded.memoDate, loaded.lastUpdate}),
        BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_MEMO WHERE MEMO_KnrNo = ? AND DelDate IS NULL"),
            {loaded.knrNo}));
}

bool deleteMemo(qint64 knrNo, const QDateTime &now, const QString &loginChagCD)
{
    db().connect();
    const QString stamp = now.toString(kStamp);
    Transaction t;
    const int n
        = db().exec(BoundSql(QStringLiteral("UPDATE T_MEMO SET LastUpdate = ?, DelDate = ?, Last_Chag = ?"
                                            " WHERE MEMO_KnrNo = ? AND DelDate IS NULL"),
            {stamp, stamp, staffValue(loginChagCD), knrNo}));
    t.commit();
    return n > 0;
}

QList<HistoryRow> historyRows(int kind, qint64 custNo)
{
    static const char *const kQueries[]
        = {"SELECT COALESCE(MAIL_R_No,0) AS No1, COALESCE(CustNo,0) AS CustNo1,"
           " COALESCE(MAIL_Send_Title,'') AS Title1, COALESCE(MailSendDate,'') AS Date1,"
           " COALESCE(MailSendChag,0) AS ChagCD1 FROM T_MAIL_R WHERE CustNo = ? ORDER BY MAIL_R_No",
            "SELECT COALESCE(DMNo,0) AS No1, COALESCE(CustNo,0) AS CustNo1,"
            " COALESCE(DMPrtTitle,'') AS Title1, COALESCE(DMPrtDate,'') AS Date1,"
            " COALESCE(DMChagCD,0) AS ChagCD1 FROM T_DM_R WHERE CustNo = ? ORDER BY DMNo",
            "SELECT COALESCE(FAX_R_No,0) AS No1, COALESCE(CustNo,0) AS CustNo1,"
            " COALESCE(FAXName,'') AS Title1, COALESCE(FAXDate,'') AS Date1,"
            " COALESCE(FAXChagCD,0) AS ChagCD1 FROM T_FAX_R WHERE CustNo = ? ORDER BY FAX_R_No"};
    const int k = (kind == 0 || kind == 1) ? kind : 2;
    db().connect();
    const RowSet rs = db().select(BoundSql(QString::fromLatin1(kQueries[k]), {custNo}));
    QList<HistoryRow> rows;
    for (int i = 0; i < rs.count(); ++i)
        rows.append({rs.value(i, QStringLiteral("No1")).toLongLong(),
            rs.value(i, QStringLiteral("CustNo1")).toLongLong(), rs.text(i, QStringLiteral("Title1")),
            rs.text(i, QStringLiteral("Date1")), rs.value(i, QStringLiteral("ChagCD1")).toLongLong()});
    return rows;
}

QList<DuplicateRow> duplicateRows(const BoundSql &listQuery)
{
    QList<DuplicateRow> rows;
    if (listQuery.isEmpty())
        return rows;
    db().connect();
    const RowSet rs = db().select(listQuery);
    for (int i = 0; i < rs.count(); ++i) {
        auto t = [&](const char *c) { return rs.text(i, QString::fromLatin1(c)); };
        rows.append(
            {rs.value(i, QStringLiteral("CustNo1")).toLongLong(), t("CompName_Kanji1"), t("CompName_Kana1"),
                t("ZipCD1"), t("Todo1"), t("addr11"), t("addr21"), t("addr31"), t("tel11"), t("tel21")});
    }
    return rows;
}

} // namespace tolva::customer
