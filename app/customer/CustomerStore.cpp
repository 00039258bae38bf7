#include "customer/CustomerStore.h"

#include "common/AppGlobals.h"
#include "common/Counters.h"
#include "common/Database.h"
#include "common/TextConv.h"
#include "customer/CustomerRules.h"
#include "namematch/CompNameLike.h"

#include <QHash>
#include <QPair>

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

// A lock time `secs` seconds on; empty for a time not written as this program writes it.
QString stampAfter(const QString &lockDate, int secs = 1)
{
    const QDateTime t = QDateTime::fromString(lockDate, kStamp);
    return t.isValid() ? t.addSecs(secs).toString(kStamp) : QString();
}

// The times of the delete holds that may stand on a lock of time `lockDate`: one to kHoldDepth
// seconds on. Empty for a time not written as this program writes it.
QStringList holdStamps(const QString &lockDate)
{
    QStringList out;
    for (int s = 1; s <= kHoldDepth; ++s) {
        const QString t = stampAfter(lockDate, s);
        if (!t.isEmpty())
            out << t;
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

// Whether a lock found in the row is a delete's hold of this program's edit lock (or a hold of
// that hold): held by anybody, at the lock's time one to kHoldDepth seconds on, or at the lock's
// own time by another holder, as holds written before holds moved the time on did.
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
// (deleteHoldStamp), which the holder of the lock at the bottom would free at its release. The
// row shows only the last lock of a chain of takeovers, and each was written past the one before,
// so a time past the last is clear of every lock a PC of the chain may still release.
QString takeoverStamp(const QDateTime &now, const CustLock &replaced, const QVariant &me)
{
    QDateTime t = now;
    const QDateTime r = QDateTime::fromString(replaced.lockDate, kStamp);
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

// The time a delete's hold writes: the held lock's time one second on, whoever holds it. The
// holder's save sees its lock gone, and its release finds its edit's time a few seconds back
// and frees the row: no row is left holding a lock that the delete, not confirmed, would give
// back to an edit that has ended. A hold of a hold goes one second further, so each delete can
// tell a hold taken over its own from the lock it displaced (giveLockBack). A time not written
// as this program writes it is replaced as by any takeover.
QString deleteHoldStamp(const QDateTime &now, const CustLock &held, const QVariant &me)
{
    if (!QDateTime::fromString(held.lockDate, kStamp).isValid())
        return takeoverStamp(now, held, me);
    return stampAfter(held.lockDate);
}

// Frees the row while it holds the lock this program took, or, for an edit's lock, a delete's
// hold of it or of such a hold (holdOfOwnLock), whoever holds it.
void releaseOwnLock(qint64 custNo, const QVariant &me, const OwnLock &own)
{
    const QString &lockDate = own.lockDate;
    if (own.deleteHold) {
        db().exec(BoundSql(QStringLiteral("UPDATE T_CUST_MAIN SET Lock_Date = NULL, Lock_ChagCD = NULL"
                                          " WHERE CustNo = ? AND Lock_ChagCD = ? AND Lock_Date = ?"),
            {custNo, me, lockDate}));
        return;
    }
    db().exec(BoundSql(QStringLiteral("UPDATE T_CUST_MAIN SET Lock_Date = NULL, Lock_ChagCD = NULL"
                                      " WHERE CustNo = ? AND ((Lock_ChagCD = ? AND Lock_Date = ?)"
                                      " OR (Lock_ChagCD IS NOT NULL AND Lock_ChagCD <> 0 AND ("),
        {custNo, me, lockDate})
                  .append(dateIn(QStringList {lockDate} + holdStamps(lockDate)))
                  .append(QStringLiteral(")))")));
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
        const auto own = ownLocks().constFind(ownKey(custNo));
        return own != ownLocks().cend() && holdOfOwnLock(*own, stored->lockChagCD, stored->lockDate)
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

bool isDeleteHoldOf(const CustLock &before, const CustLock &found)
{
    if (!before.held() || !found.held())
        return false;
    if (found.lockDate == before.lockDate)
        return found.holder != before.holder;
    return holdStamps(before.lockDate).contains(found.lockDate);
}

void giveLockBack(qint64 custNo, const CustLock &held, const CustLock &asked)
{
    db().connect();
    Transaction t;
    // A hold taken over this one stands a second or more after it: the lock asked about goes
    // back in its place, as this delete is the one that displaced it. That hold's delete then
    // finds the lock changed and asks again, and its No finds nothing of its own to give back:
    // never a hold whose delete has ended.
    db().exec(BoundSql(QStringLiteral("UPDATE T_CUST_MAIN SET Lock_Date = ?, Lock_ChagCD = ?"
                                      " WHERE CustNo = ? AND ((Lock_ChagCD = ? AND Lock_Date = ?)"
                                      " OR (Lock_ChagCD IS NOT NULL AND Lock_ChagCD <> 0 AND "),
        {asked.lockDate, asked.holder, custNo, held.holder, held.lockDate})
                  .append(dateIn(holdStamps(held.lockDate)))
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
    releaseOwnLock(custNo, me, own);
    t.commit();
    ownLocks().remove(ownKey(custNo));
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
    for (const auto &[custNo, own] : mine)
        releaseOwnLock(custNo, me, own);
    t.commit();
    for (const auto &entry : mine)
        ownLocks().remove(ownKey(entry.first));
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
