/*
 * Reads and writes the mail texts, the text chosen in the settings row, and the rows recorded for
 * a send run. Each write runs in its own transaction, with update going through updateIfUnchanged,
 * and titles and bodies pass through stored(), which turns ASCII apostrophes into "’". Timestamps
 * come from storedTimestamp, and staff and customer codes are bound as numbers whenever their
 * trimmed text parses as one.
 */
#include "mail/MailTexts.h"

#include "common/Clock.h"
#include "common/Database.h"

namespace tolva::mail {

namespace {

QVariant chagValue(const QString &chag)
{
    bool ok = false;
    // A trimmed code that parses binds as a number ("007" gives 7); anything else, empty included,
    // binds as the untrimmed text.
    const qlonglong n = chag.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(chag);
}

} // namespace

QString MailTexts::stored(const QString &text)
{
    QString s = text;
    // Only the ASCII apostrophe changes: "it's" becomes "it’s".
    s.replace(QLatin1Char('\''), QChar(0x2019));
    return s;
}

std::optional<MailText> MailTexts::load(long number)
{
    // DelDate is not tested, so a deleted text still loads by its number.
    const RowSet r
        = db().select(BoundSql("SELECT COALESCE(MailTitle,'') AS MailTitle1, MailHonbun AS MailHonbun1"
                               " FROM M_MAIL_SEND_EDIT WHERE MAIL_R_No = ?",
            {qlonglong(number)}));
    if (r.isEmpty())
        return std::nullopt;
    MailText t;
    t.number = number;
    t.title = r.text(0, QStringLiteral("MailTitle1"));
    t.body = r.text(0, QStringLiteral("MailHonbun1"));
    return t;
}

QList<MailText> MailTexts::live()
{
    // Only undeleted texts, ascending; a NULL number reads as 0 and a NULL last update as "".
    const RowSet r = db().select(
        BoundSql("SELECT COALESCE(MAIL_R_No,0) AS MAIL_R_No1, COALESCE(MailTitle,'') AS MailTitle1,"
                 " MailHonbun AS MailHonbun1, COALESCE(LastUpdate,'') AS LastUpdate1"
                 " FROM M_MAIL_SEND_EDIT WHERE DelDate IS NULL ORDER BY MAIL_R_No"));
    QList<MailText> list;
    for (int i = 0; i < r.count(); ++i)
        list << MailText {long(r.value(i, QStringLiteral("MAIL_R_No1")).toLongLong()),
            r.text(i, QStringLiteral("MailTitle1")), r.text(i, QStringLiteral("MailHonbun1")),
            r.text(i, QStringLiteral("LastUpdate1"))};
    return list;
}

long MailTexts::add(const QString &title, const QString &body, const QString &chagCD, const QDateTime &now)
{
    Transaction tx;
    // MAX runs over every row, deleted ones too, so a deleted number is never reused; an empty
    // table gives 0 + 1 = 1.
    const long n
        = long(db().scalar(BoundSql("SELECT COALESCE(MAX(MAIL_R_No),0) FROM M_MAIL_SEND_EDIT")).toLongLong())
        + 1;
    const QString ts = storedTimestamp(now);
    // LastUpdate and NewDate share one timestamp, and a new text always starts undeleted.
    db().exec(BoundSql("INSERT INTO M_MAIL_SEND_EDIT (MAIL_R_No, MailTitle, MailHonbun, MailSendChag,"
                       " LastUpdate, NewDate, DelDate) VALUES(?,?,?,?,?,?,NULL)",
        {qlonglong(n), stored(title), stored(body), chagValue(chagCD), ts, ts}));
    tx.commit();
    return n;
}

RowUpdate MailTexts::update(
    const MailText &loaded, const QString &title, const QString &body, const QDateTime &now)
{
    // The row is written only if it is still live and its title, body and last update equal the
    // loaded ones, NULLs comparing as ""; the loaded values are bound as they were read. The
    // second statement counts the same live row.
    return updateIfUnchanged(
        BoundSql("UPDATE M_MAIL_SEND_EDIT SET MailTitle = ?, MailHonbun = ?, LastUpdate = ?"
                 " WHERE MAIL_R_No = ? AND DelDate IS NULL AND COALESCE(MailTitle,'') = ?"
                 " AND COALESCE(MailHonbun,'') = ? AND COALESCE(LastUpdate,'') = ?",
            {stored(title), stored(body), storedTimestamp(now), qlonglong(loaded.number), loaded.title,
                loaded.body, loaded.lastUpdate}),
        BoundSql("SELECT COUNT(*) FROM M_MAIL_SEND_EDIT WHERE MAIL_R_No = ? AND DelDate IS NULL",
            {qlonglong(loaded.number)}));
}

bool MailTexts::softDelete(long number, const QDateTime &now)
{
    Transaction tx;
    // The DelDate IS NULL test keeps the first delete's date, and a repeat changes nothing and
    // returns false.
    const int n = db().exec(
        BoundSql("UPDATE M_MAIL_SEND_EDIT SET DelDate = ? WHERE MAIL_R_No = ? AND DelDate IS NULL",
            {storedTimestamp(now), qlonglong(number)}));
    tx.commit();
    return n > 0;
}

bool MailTexts::choose(long number)
{
    Transaction tx;
    // Without a WHERE every settings row gets the number, and an empty table changes nothing and
    // returns false; the text's existence is not checked.
    const int changed = db().exec(BoundSql("UPDATE M_MailSet SET MAIL_R_No = ?", {qlonglong(number)}));
    tx.commit();
    return changed > 0;
}

void MailRunRows::insertRun(const Run &run, const QDateTime &now)
{
    const QString ts = storedTimestamp(now);
    Transaction tx;
    // MailNameFrom is always NULL, and the template title, body and address are trimmed before
    // storing.
    db().exec(
        BoundSql("INSERT INTO T_MAIL_SEND_DATA (MAIL_Send_D_No, MailTitle, MailHonbun, MailSendDate,"
                 " MailAddrFrom, MailNameFrom, MailSendChag, MailSendPort, MailSendCnt, MailSendSec,"
                 " ClickTrackID, LastUpdate, NewDate, DelDate) VALUES(?,?,?,?,?,NULL,?,?,?,?,?,?,?,NULL)",
            {qlonglong(run.runNo), MailTexts::stored(run.tplTitle.trimmed()),
                MailTexts::stored(run.tplHonbun.trimmed()), ts, run.mailAddr.trimmed(),
                chagValue(run.loginChagCD), run.port, run.count, run.seconds,
                // An untracked run stores an empty ID (a null text would bind as NULL).
                run.clickTrackId.isNull() ? QString(QLatin1String("")) : run.clickTrackId, ts, ts}));
    tx.commit();
}

void MailRunRows::insertRecipient(long runNo, const QString &custNo, const QString &subject,
    const QString &recipient, const QString &loginChagCD, const QDateTime &now)
{
    const QString ts = storedTimestamp(now);
    bool ok = false;
    // A customer number that parses binds as a number ("000123" gives 123); otherwise the trimmed
    // text.
    const qlonglong cust = custNo.trimmed().toLongLong(&ok);
    Transaction tx;
    db().exec(
        BoundSql("INSERT INTO T_MAIL_R (CustNo, MAIL_Send_Title, MAIL_Send_D_No, MailSendDate, MailAddrTo,"
                 " MailSendChag, LastUpdate, NewDate, DelDate) VALUES(?,?,?,?,?,?,?,?,NULL)",
            {ok ? QVariant(cust) : QVariant(custNo.trimmed()), MailTexts::stored(subject.trimmed()),
                qlonglong(runNo), ts, recipient, chagValue(loginChagCD), ts, ts}));
    tx.commit();
}

} // namespace tolva::mail
