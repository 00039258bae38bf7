/*
 * Reads and writes the FAX cover templates and the number of the one in use. Every method connects
 * to the database first, and each write runs inside a Transaction that is committed at its end.
 * Deletion is soft: DelDate is set and the row is kept. live filters on it, but texts does not.
 * update is optimistic: it compares the row against the snapshot live() returned before writing.
 * templateNotice turns a template's texts into the window's message and whether printing may go
 * on.
 */
#include "fax/FaxTemplates.h"

#include "common/AppGlobals.h"
#include "common/Clock.h"
#include "common/Database.h"

namespace tolva::fax {

namespace {
QString now()
{
    return Clock::instance().now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}
} // namespace

std::optional<qint64> FaxTemplates::inUse()
{
    db().connect();
    const RowSet r
        = db().select(BoundSql(QStringLiteral("SELECT COALESCE(FAX_R_No, 0) AS FAX_R_No1 FROM M_FAXSet")));
    if (r.isEmpty())
        return std::nullopt;
    return r.value(0, QStringLiteral("FAX_R_No1")).toLongLong();
}

std::optional<FaxTexts> FaxTemplates::texts(qint64 no)
{
    db().connect();
    const RowSet r
        = db().select(BoundSql(QStringLiteral("SELECT COALESCE(FAXTitle, '') AS FAXTitle1, FAXHonbun1, "
                                              "FAXHonbun2 FROM M_FAX_SEND_EDIT WHERE FAX_R_No = ?"),
            {no}));
    if (r.isEmpty())
        return std::nullopt;
    return FaxTexts {r.text(0, QStringLiteral("FAXTitle1")), r.text(0, QStringLiteral("FAXHonbun1")),
        r.text(0, QStringLiteral("FAXHonbun2"))};
}

QList<FaxTemplate> FaxTemplates::live()
{
    db().connect();
    QList<FaxTemplate> list;
    const RowSet r = db().select(BoundSql(QStringLiteral(
        "SELECT COALESCE(FAX_R_No, 0) AS FAX_R_No1, COALESCE(FAXTitle, '') AS FAXTitle1, FAXHonbun1, "
        "FAXHonbun2, "
        "COALESCE(LastUpdate, '') AS LastUpdate1 FROM M_FAX_SEND_EDIT WHERE DelDate IS NULL")));
    for (int i = 0; i < r.count(); ++i)
        list << FaxTemplate {r.value(i, QStringLiteral("FAX_R_No1")).toLongLong(),
            {r.text(i, QStringLiteral("FAXTitle1")), r.text(i, QStringLiteral("FAXHonbun1")),
                r.text(i, QStringLiteral("FAXHonbun2"))},
            r.text(i, QStringLiteral("LastUpdate1"))};
    return list;
}

QString FaxTemplates::cleaned(const QString &text)
{
    // Trims first, then turns each ASCII apostrophe into ’: " A'B " becomes "A’B".
    QString t = text.trimmed();
    t.replace(QLatin1Char('\''), QStringLiteral("’"));
    return t;
}

qint64 FaxTemplates::add(const FaxTexts &t)
{
    db().connect();
    Transaction tx; // BEGIN IMMEDIATE: the MAX below cannot change before the insert
    // On an empty table, MAX is NULL, so the first template gets 0 + 1 = 1. Deleted numbers are
    // never reused.
    const qint64 no
        = db().scalar(BoundSql(QStringLiteral("SELECT COALESCE(MAX(FAX_R_No), 0) FROM M_FAX_SEND_EDIT")))
              .toLongLong()
        + 1;
    db().exec(BoundSql(
        QStringLiteral("INSERT INTO M_FAX_SEND_EDIT (FAX_R_No, FAXTitle, FAXHonbun1, FAXHonbun2, "
                       "FAXSendChag, LastUpdate, NewDate, DelDate) VALUES (?, ?, ?, ?, ?, ?, ?, NULL)"),
        {no, cleaned(t.title), cleaned(t.greeting), cleaned(t.body), globals().loginChagCD, now(), now()}));
    tx.commit();
    return no;
}

RowUpdate FaxTemplates::update(const FaxTemplate &loaded, const FaxTexts &t)
{
    // The new texts are stored cleaned, while the loaded ones are compared as read, since that is
    // their stored form. A count of live rows with the number goes alongside the update.
    return updateIfUnchanged(
        BoundSql(QStringLiteral("UPDATE M_FAX_SEND_EDIT SET FAXTitle = ?, FAXHonbun1 = ?, FAXHonbun2 = ?, "
                                "LastUpdate = ? WHERE FAX_R_No = ? AND DelDate IS NULL"
                                " AND COALESCE(FAXTitle, '') = ? AND COALESCE(FAXHonbun1, '') = ?"
                                " AND COALESCE(FAXHonbun2, '') = ? AND COALESCE(LastUpdate, '') = ?"),
            {cleaned(t.title), cleaned(t.greeting), cleaned(t.body), now(), loaded.no, loaded.texts.title,
                loaded.texts.greeting, loaded.texts.body, loaded.lastUpdate}),
        BoundSql(
            QStringLiteral("SELECT COUNT(*) FROM M_FAX_SEND_EDIT WHERE FAX_R_No = ? AND DelDate IS NULL"),
            {loaded.no}));
}

bool FaxTemplates::remove(qint64 no)
{
    db().connect();
    Transaction tx;
    // The DelDate IS NULL test makes a second delete match 0 rows, so remove returns false.
    const int n = db().exec(BoundSql(
        QStringLiteral("UPDATE M_FAX_SEND_EDIT SET DelDate = ? WHERE FAX_R_No = ? AND DelDate IS NULL"),
        {now(), no}));
    tx.commit();
    return n > 0;
}

void FaxTemplates::setInUse(qint64 no)
{
    db().connect();
    Transaction tx;
    // The count and the write share one transaction. The UPDATE has no WHERE, so every M_FAXSet
    // row gets the number; the insert uses FAX_No 1.
    if (db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM M_FAXSet"))).toInt() != 0)
        db().exec(BoundSql(QStringLiteral("UPDATE M_FAXSet SET FAX_R_No = ?"), {no}));
    else
        db().exec(BoundSql(QStringLiteral("INSERT INTO M_FAXSet (FAX_No, FAX_R_No) VALUES (1, ?)"), {no}));
    tx.commit();
}

TemplateNotice templateNotice(const std::optional<FaxTexts> &t)
{
    // Checks run in a fixed order and the first missing text wins: an empty title and body give
    // the title message.
    if (!t)
        return {QStringLiteral("FAX挨拶文、内容本文、件名を設定してください"), false};
    if (t->title.isEmpty())
        return {QStringLiteral("FAX件名を設定してください"), false};
    if (t->greeting.isEmpty())
        return {QStringLiteral("FAX挨拶文を設定してください"), false};
    if (t->body.isEmpty())
        return {QStringLiteral("FAX内容本文を設定してください"), false};
    return {QStringLiteral("FAX挨拶文、内容本文、件名を変更される場合はこちら→"), true};
}

} // namespace tolva::fax
