/*
 * Builds the label window's data apart from its widgets. It turns ticked workbench rows into
 * recipients and applies the addressee rules. It fills a fresh work table whose name is kept in
 * DMPrtDB, taking the DMPrtSet values first, and records a finished run in T_DM_KANRI and T_DM_R.
 * Each fill goes through the local fill helper, which drops the previous work table before making
 * a new one.
 */
#include "labels/LabelPrintData.h"

#include "common/AppGlobals.h"
#include "common/Clock.h"
#include "common/Counters.h"
#include "common/Database.h"
#include "common/DbError.h"
#include "common/WorkTables.h"
#include "labels/PrintPositions.h"

#include <cmath>
#include <functional>

namespace tolva::labels {

namespace {

QString now()
{
    return Clock::instance().now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

// A position text as twips; a text that is no number fails the fill.
qint32 twipsOf(const QString &mmText)
{
    const std::optional<double> v = readPositionNumber(mmText);
    if (!v)
        throw DbError(QStringLiteral("印刷位置が数値ではありません: ") + mmText);
    return mmTextToTwips(*v);
}

qint32 sizeOf(const QString &text)
{
    const std::optional<double> v = readPositionNumber(text);
    if (!v)
        throw DbError(QStringLiteral("文字の大きさが数値ではありません: ") + text);
    // "11" gives 11, "10.5" gives 10 and "11.5" gives 12.
    return qint32(std::nearbyint(*v)); // halves to even, as a whole-number conversion does
}

// Drop, create, take the settings, write the rows. A failure after the creation rolls back
// and drops the new table; the settings already taken stay.
void fill(const QList<DMRecipient> &recipients, const QString &substitute, SheetType selected, bool all,
    bool postcard, const std::function<void()> &takeSettings)
{
    // DMPrtDB is set before the try so that the catch can drop the new table.
    LabelPrintData::dropWorkTable();
    const QString name = workTableName(QStringLiteral("PRT_DM_Y"), Clock::instance().now());
    createWorkTable(name);
    dmPrtDB() = name;
    try {
        // Settings are taken inside the try: a non-numeric position thrown by twipsOf drops the
        // new table, while the fields already assigned to DMPrtSet keep their new values.
        takeSettings();
        // A preview writes only one page, for example 12 rows for Sheet12 or 1 for a postcard,
        // while a print run writes every recipient.
        const int cap = all ? int(recipients.size()) : previewRows(selected);
        const QString sql = QStringLiteral("INSERT INTO ") + name
            + QStringLiteral(
                " (Prt_No, \"顧客番号\", \"郵便番号\", \"都道府県\", \"市区町村\", \"ビル名他\", "
                "\"会社名\", \"部署\", \"担当者\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Transaction t;
        for (int i = 0; i < recipients.size() && i < cap; ++i) {
            const DMRecipient &r = recipients.at(i);
            const Addressee a = addressee(r, substitute);
            // Postcards trim city and street separately, but sheets trim only the joined text.
            // With city "港区 " and street "芝1", a postcard gets "港区芝1" and a sheet keeps "港区 芝1".
            const QString shiku = postcard ? r.city.trimmed() + r.street.trimmed() : r.cityStreet.trimmed();
            db().exec(BoundSql(sql,
                {r.no.trimmed(), r.custNo.trimmed(), r.zip.trimmed(), r.todo.trimmed(), shiku,
                    r.building.trimmed(), a.company, a.post, a.tanto}));
        }
        t.commit();
    } catch (...) {
        try {
            LabelPrintData::dropWorkTable();
        } catch (...) { }
        dmPrtDB().clear();
        throw;
    }
}

} // namespace

QStringList DMRecipient::subItems() const
{
    // This order is the one fromSubItems reads back by index.
    return {no, custNo, zip, todo, cityStreet, building, name, post, contact, kind, city, street};
}

DMRecipient DMRecipient::fromSubItems(const QStringList &t)
{
    // QStringList::value gives an empty string past the end, so a short list leaves the last
    // fields empty.
    auto at = [&t](int i) { return t.value(i); };
    return {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10), at(11)};
}

DMRecipient recipientFromHit(int n, const QStringList &hit)
{
    auto at = [&hit](int i) { return i < hit.size() ? hit.at(i) : QString(); };
    DMRecipient r;
    r.no = QString::number(n);
    r.custNo = at(2);
    r.zip = at(12);
    r.todo = at(13);
    // The two texts are joined untrimmed; city and street are also kept separately for postcards.
    r.cityStreet = at(14) + at(15);
    r.building = at(16);
    r.name = at(5);
    r.post = at(6);
    r.contact = at(7);
    r.kind = at(4);
    r.city = at(14);
    r.street = at(15);
    return r;
}

Addressee addressee(const DMRecipient &r, const QString &substitute)
{
    const QString name = r.name.trimmed(), post = r.post.trimmed(), contact = r.contact.trimmed();
    const QString sub = LabelPrintData::cleaned(substitute);
    const QString sama = QStringLiteral(" 様");
    // Anything other than "企業", including an empty kind, is addressed by name alone.
    if (r.kind.trimmed() != QStringLiteral("企業"))
        return {name + sama, QString(), QString()};
    // A contact on the row takes priority over the typed substitute; only with neither does the
    // generic contact line appear, and the department gets " 御中" only when it is non-empty.
    if (!contact.isEmpty())
        return {name, post, contact + sama};
    if (!sub.isEmpty())
        return {name, post, sub + sama};
    return {name, post.isEmpty() ? QString() : post + QStringLiteral(" 御中"), QStringLiteral("ご担当者 様")};
}

qint32 mmTextToTwips(double mm)
{
    // For example, 18.6 mm gives 1054.49 and so 1054, and 21.2 mm gives 1201.89 and so 1202.
    return qint32(std::nearbyint(mm * 0.03937 * 1440)); // default rounding mode: halves to even
}

int previewRows(SheetType selected)
{
    switch (selected) {
    case Sheet10:
        return 10;
    case Sheet12:
        return 12;
    case Postcard:
        break;
    }
    // Postcard, and any value outside the enum, gives one row.
    return 1;
}

void LabelPrintData::fillSheets(const QList<DMRecipient> &recipients, const QString &substitute,
    const SheetOptions &o, SheetType selected, bool all)
{
    fill(recipients, substitute, selected, all, false, [&o] {
        DMPrtSet &s = dmPrtSet();
        s.Line_Flg = o.line;
        s.CustID_Flg = o.custId;
        s.PrtNo_Flg = o.prtNo;
        s.Prt_Top = twipsOf(o.topMm);
        s.Prt_Left = twipsOf(o.leftMm);
    });
}

void LabelPrintData::fillPostcards(const QList<DMRecipient> &recipients, const QString &substitute,
    const PostOptions &o, SheetType selected, bool all)
{
    fill(recipients, substitute, selected, all, true, [&o] {
        DMPrtSet &s = dmPrtSet();
        s.ZipFrame_Flg = o.zipFrame;
        s.Limit_Flg = o.limit;
        s.Limit_Text = o.limitText;
        s.Prt_Top = twipsOf(o.topMm);
        s.Prt_Left = twipsOf(o.leftMm);
        s.Zip_Top = twipsOf(o.zipTopMm);
        s.Zip_Left = twipsOf(o.zipLeftMm);
        s.Limit_Top = twipsOf(o.limitTopMm);
        s.Limit_Left = twipsOf(o.limitLeftMm);
        s.Limit_Size = sizeOf(o.limitSize);
        s.CustID_POST_Flg = o.custId;
        s.PrtNo_POST_Flg = o.prtNo;
    });
}

void LabelPrintData::dropWorkTable()
{
    // With no current table this does nothing, so it can be called before any fill.
    if (dmPrtDB().isEmpty())
        return;
    tolva::dropWorkTable(dmPrtDB());
    dmPrtDB().clear();
}

QString LabelPrintData::cleaned(const QString &text)
{
    // The text is trimmed before the replacement, so surrounding spaces never reach the stored
    // value.
    QString t = text.trimmed();
    t.replace(QLatin1Char('\''), QStringLiteral("’"));
    return t;
}

LabelPrintData::RecordResult LabelPrintData::recordRun(
    const QString &title, const QString &substitute, SheetType type, const QList<DMRecipient> &recipients)
{
    db().connect();
    qint32 no = 0;
    // The counter is taken before the transaction starts, so a failure here writes no rows.
    if (!GetNewDMKnrNo(no))
        return RecordResult::CounterFailed;
    const QString t = cleaned(title), tanto = cleaned(substitute), chag = globals().loginChagCD;
    // The run row and all recipient rows commit together; if any insert throws, none are kept.
    Transaction tx;
    db().exec(BoundSql(
        QStringLiteral("INSERT INTO T_DM_KANRI (DMNo, DMPrtTitle, DMPrtDate, DMChagCD, DMSheetType, "
                       "DMTanto, LastUpdate, NewDate, DelDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL)"),
        {no, t, now(), chag, int(type), tanto, now(), now()}));
    for (const DMRecipient &r : recipients)
        db().exec(BoundSql(
            QStringLiteral("INSERT INTO T_DM_R (CustNo, DMPrtTitle, DMPrtDate, DMNo, DMChagCD, DMTanto, "
                           "LastUpdate, NewDate, DelDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL)"),
            {r.custNo.trimmed(), t, now(), no, chag, tanto, now(), now()}));
    tx.commit();
    return RecordResult::Recorded;
}

} // namespace tolva::labels
