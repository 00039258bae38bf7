/*
 * Turns recipient rows into printable FAX cover data and records each sent run. fillAll and
 * fillOne both go through fill, which drops the table named by faxPrtDB(), creates a fresh
 * time-named work table, stores its name in faxPrtDB() and inserts one row per recipient. Each row
 * joins that recipient's expanded texts and name lines with the own company's details. The cover
 * layout later opens the table through faxPrtDB(), so dropWorkTable and fill must keep that name
 * and the live table in step. recordRun writes the send history separately, under a new counter
 * number.
 */
#include "fax/FaxPrintData.h"

#include "common/AppGlobals.h"
#include "common/Clock.h"
#include "common/Counters.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "common/WorkTables.h"
#include "fax/FaxPrint.h"

namespace tolva::fax {

namespace {

// Zero-padded fields in year-first order make these timestamps sort correctly as plain strings.
QString now()
{
    return Clock::instance().now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

// Uses the same rule as FaxTemplates::cleaned: " A'B " becomes "A’B".
QString cleaned(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char('\''), QStringLiteral("’"));
    return t;
}

void fill(const QList<FaxRecipient> &recipients, const FaxTexts &texts)
{
    // An empty list returns before the drop, so the current table and its name stay as they were.
    if (recipients.isEmpty())
        return;
    // Drops the old table first: once faxPrtDB() is overwritten, the old name is lost and
    // dropWorkTable could no longer reach that table.
    FaxPrintData::dropWorkTable();
    const QString name = workTableName(QStringLiteral("PRT_FAX_SEND"), Clock::instance().now());
    createWorkTable(name);
    // Set before the inserts so that the catch below finds and drops this new table.
    faxPrtDB() = name;
    try {
        // The sender columns come from this one record, so they are the same on every row.
        const CompInfo &c = masterCache().compInfo;
        const QString sql = QStringLiteral("INSERT INTO ") + name
            + QStringLiteral(" (Prt_No, FAXTitle, FAXHonbun1, FAXHonbun2, FAXNo, FAXSendComp, FAXSendPost, "
                             "FAXSendChag, FAXMyComp, FAXMyPost, FAXMyChag, FAXMyZipCD, FAXMyAddr, FAXMyTel, "
                             "FAXMyFax) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Transaction t;
        for (const FaxRecipient &r : recipients) {
            // The texts are expanded per recipient, so each row carries its own addressee's name,
            // post and so on.
            const QString title = expandMarkers(texts.title, r);
            const NameLines n = nameLines(r);
            db().exec(BoundSql(sql,
                {r.custNo.trimmed(), title, expandMarkers(texts.greeting, r), expandMarkers(texts.body, r),
                    r.faxNo.trimmed(), n.comp, n.post, n.chag, c.CompName.trimmed(), c.Post.trimmed(),
                    c.ChagName.trimmed(), c.ZipCD.trimmed(),
                    c.Todo.trimmed() + c.Shiku.trimmed() + c.Address.trimmed(), c.TelNo_1.trimmed(),
                    c.Fax_No.trimmed()}));
        }
        t.commit();
    } catch (...) {
        try {
            FaxPrintData::dropWorkTable();
        } catch (...) { }
        faxPrtDB().clear();
        throw;
    }
}

} // namespace

QStringList FaxRecipient::subItems() const
{
    return {no, custNo, faxNo, name, post, contact, industry, todo, city};
}

// Missing positions read as empty: a list of 3 texts leaves post through city empty.
FaxRecipient FaxRecipient::fromSubItems(const QStringList &t)
{
    auto at = [&t](int i) { return t.value(i); };
    return {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8)};
}

FaxRecipient recipientFromHit(int n, const QStringList &hit)
{
    auto at = [&hit](int i) { return i < hit.size() ? hit.at(i) : QString(); };
    // Maps fixed hit columns to fields. A hit shorter than a column index gives an empty text, and
    // n is stored as decimal text in no.
    return {QString::number(n), at(2), at(11), at(5), at(6), at(7), at(17), at(13), at(14)};
}

// If a contact exists, the honorific goes on the contact line. With only a post, it goes on the
// post line. Otherwise the name gets it: name "A社" with no post and no contact gives {"A社 様", "",
// ""}.
NameLines nameLines(const FaxRecipient &r)
{
    const QString n = r.name.trimmed(), d = r.post.trimmed(), c = r.contact.trimmed();
    if (!c.isEmpty())
        return {n, d, c + QStringLiteral("　様")};
    if (!d.isEmpty())
        return {n, d + QStringLiteral(" ご担当者様"), QString()};
    return {n + QStringLiteral(" 様"), QString(), QString()};
}

const QStringList &faxMarkers()
{
    static const QStringList markers {"【@名前・会社名@】", "【@部署名@】", "【@担当者名@】",
        "【@都道府県@】", "【@市区町村@】", "【@顧客番号@】", "【@業種大分類@】"};
    return markers;
}

QString expandMarkers(const QString &text, const FaxRecipient &r)
{
    // Same order as faxMarkers(), so a marker's index picks its value.
    const QString values[7] = {r.name, r.post, r.contact, r.todo, r.city, r.custNo, r.industry};
    const QStringList &markers = faxMarkers();
    QString out;
    out.reserve(text.size());
    int pos = 0;
    while (pos < text.size()) {
        int found = -1;
        // Markers are only tried where the text has a 【; any other character is copied at once.
        if (text.at(pos) == QChar(0x3010)) // 【
            for (int m = 0; m < markers.size(); ++m)
                if (QStringView(text).mid(pos).startsWith(markers.at(m))) {
                    found = m;
                    break;
                }
        if (found < 0) {
            out += text.at(pos++);
            continue;
        }
        // pos jumps past the marker, so "【@部署名@】御中" with post "営業" gives "営業御中".
        out += values[found];
        pos += int(markers.at(found).size());
    }
    return out;
}

void FaxPrintData::fillAll(const QList<FaxRecipient> &recipients, const FaxTexts &texts)
{
    fill(recipients, texts);
}

void FaxPrintData::fillOne(const FaxRecipient &recipient, const FaxTexts &texts)
{
    fill({recipient}, texts);
}

void FaxPrintData::dropWorkTable()
{
    if (faxPrtDB().isEmpty())
        return;
    // Qualified to reach the free function, not this static member of the same name.
    tolva::dropWorkTable(faxPrtDB());
    faxPrtDB().clear();
}

FaxPrintData::RecordResult FaxPrintData::recordRun(
    const QString &name, const FaxTexts &texts, int paperType, const QList<FaxRecipient> &recipients)
{
    db().connect();
    qint32 no = 0;
    // The number is taken before the transaction; on failure nothing at all is written.
    if (!GetNewFAXKnrNo(no))
        return RecordResult::CounterFailed;
    const QString runName = cleaned(name), chag = globals().loginChagCD;
    Transaction tx;
    db().exec(
        BoundSql(QStringLiteral("INSERT INTO T_FAX_SEND_DATA (FAX_Send_D_No, FAXName, FAXTitle, FAXHonbun1, "
                                "FAXHonbun2, FAXSendType, FAXSendDate, FAXSendChagID, LastUpdate, NewDate, "
                                "DelDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)"),
            {no, runName, texts.title, texts.greeting, texts.body, paperType, now(), chag, now(), now()}));
    // Every history row shares the run number and cleaned name. An empty list writes the header
    // row only. The titles are stored as typed, not expanded.
    for (const FaxRecipient &r : recipients)
        db().exec(BoundSql(
            QStringLiteral("INSERT INTO T_FAX_R (CustNo, FAXName, FAXDate, FAX_Send_D_No, FAXChagCD, "
                           "LastUpdate, NewDate, DelDate) VALUES (?, ?, ?, ?, ?, ?, ?, NULL)"),
            {r.custNo.trimmed(), runName, now(), no, chag, now(), now()}));
    tx.commit();
    return RecordResult::Recorded;
}

} // namespace tolva::fax
