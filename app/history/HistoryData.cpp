/*
 * Reads the history window's data from the database. runs gives the rows of one run list,
 * recipients gives the grid texts of one run, and three helpers shape texts for display. Each
 * query wraps every column in COALESCE, so a NULL reaches the code as 0 or an empty text, and each
 * skips rows that have a delete date.
 */
#include "history/HistoryData.h"

#include "common/Database.h"

namespace tolva::history {

QString HistoryData::shortTime(const QString &stored)
{
    const QString t = stored.trimmed();
    // Keeps the first 16 characters, the date and minutes, so a time with seconds loses them. A
    // shorter text comes back trimmed but whole.
    return t.size() >= 16 ? t.left(16) : t;
}

QString HistoryData::sheetTypeWord(int type)
{
    // Only 0 and 1 have their own words; every other number, negative ones included, shows the
    // third.
    switch (type) {
    case 0:
        return QStringLiteral("A4縦　10面");
    case 1:
        return QStringLiteral("A4縦　12面");
    default:
        return QStringLiteral("はがき");
    }
}

QString HistoryData::paperTypeWord(int type)
{
    // 0 to 3 name the four paper types; any other number gives an empty text, which leaves the
    // detail box blank.
    switch (type) {
    case 0:
        return QStringLiteral("用紙タイプA");
    case 1:
        return QStringLiteral("用紙タイプB");
    case 2:
        return QStringLiteral("用紙タイプC");
    case 3:
        return QStringLiteral("用紙タイプD");
    default:
        return {};
    }
}

QList<RunRow> HistoryData::runs(RunKind kind)
{
    QList<RunRow> list;
    // Each kind has its own table and columns, but all fill the same RunRow. Fields a kind has no
    // column for keep their defaults.
    if (kind == RunKind::Mail) {
        const RowSet r = db().select(
            BoundSql("SELECT COALESCE(MAIL_Send_D_No,0) AS No1, COALESCE(MailTitle,'') AS Title1,"
                     " COALESCE(MailHonbun,'') AS Body1, COALESCE(MailSendDate,'') AS Date1,"
                     " COALESCE(MailAddrFrom,'') AS From1, COALESCE(ClickTrackID,'') AS Track1"
                     " FROM T_MAIL_SEND_DATA WHERE DelDate IS NULL ORDER BY MailSendDate DESC"));
        for (int i = 0; i < r.count(); ++i) {
            RunRow row;
            // The COALESCE makes a run without a number read as 0.
            row.runNo = long(r.value(i, QStringLiteral("No1")).toLongLong());
            row.title = r.text(i, QStringLiteral("Title1"));
            row.body = r.text(i, QStringLiteral("Body1"));
            row.date = shortTime(r.text(i, QStringLiteral("Date1")));
            row.from = r.text(i, QStringLiteral("From1"));
            row.trackId = r.text(i, QStringLiteral("Track1"));
            list << row;
        }
    } else if (kind == RunKind::DM) {
        const RowSet r
            = db().select(BoundSql("SELECT COALESCE(DMNo,0) AS No1, COALESCE(DMPrtTitle,'') AS Title1, "
                                   "COALESCE(DMPrtDate,'') AS Date1,"
                                   " COALESCE(DMTanto,'') AS Tanto1, COALESCE(DMSheetType,0) AS Type1"
                                   " FROM T_DM_KANRI WHERE DelDate IS NULL ORDER BY DMPrtDate DESC"));
        for (int i = 0; i < r.count(); ++i) {
            RunRow row;
            row.runNo = long(r.value(i, QStringLiteral("No1")).toLongLong());
            row.title = r.text(i, QStringLiteral("Title1"));
            row.date = shortTime(r.text(i, QStringLiteral("Date1")));
            // A NULL contact shows empty (never "0").
            row.tanto = r.text(i, QStringLiteral("Tanto1"));
            row.type = r.value(i, QStringLiteral("Type1")).toInt();
            list << row;
        }
    } else {
        const RowSet r
            = db().select(BoundSql("SELECT COALESCE(FAX_Send_D_No,0) AS No1, COALESCE(FAXName,'') AS Name1, "
                                   "COALESCE(FAXTitle,'') AS Title1,"
                                   " COALESCE(FAXHonbun1,'') AS Body1, COALESCE(FAXHonbun2,'') AS Body2, "
                                   "COALESCE(FAXSendType,0) AS Type1,"
                                   " COALESCE(FAXSendDate,'') AS Date1"
                                   " FROM T_FAX_SEND_DATA WHERE DelDate IS NULL ORDER BY FAXSendDate DESC"));
        for (int i = 0; i < r.count(); ++i) {
            RunRow row;
            row.runNo = long(r.value(i, QStringLiteral("No1")).toLongLong());
            // For FAX the list title is the cover name, and the FAX title goes to faxTitle
            // instead.
            row.title = r.text(i, QStringLiteral("Name1"));
            row.faxTitle = r.text(i, QStringLiteral("Title1"));
            row.body = r.text(i, QStringLiteral("Body1"));
            row.body2 = r.text(i, QStringLiteral("Body2"));
            row.type = r.value(i, QStringLiteral("Type1")).toInt();
            row.date = shortTime(r.text(i, QStringLiteral("Date1")));
            list << row;
        }
    }
    return list;
}

QList<QStringList> HistoryData::recipients(RunKind kind, long runNo)
{
    QList<QStringList> rows;
    // The run number is bound as a parameter in all three queries, not built into the SQL text.
    const QVariantList run {qlonglong(runNo)};
    if (kind == RunKind::Mail) {
        // The inner join drops recipients whose customer row is absent or deleted, and descending
        // customer number sets the grid order.
        const RowSet r = db().select(BoundSql(
            "SELECT COALESCE(T_CUST_MAIN.CompName_Kanji,'') AS N, COALESCE(T_MAIL_R.MailAddrTo,'') AS A,"
            " COALESCE(T_CUST_MAIN.Post,'') AS P, COALESCE(T_CUST_MAIN.Tanto,'') AS T"
            " FROM T_MAIL_R INNER JOIN T_CUST_MAIN ON T_MAIL_R.CustNo = T_CUST_MAIN.CustNo"
            " WHERE T_MAIL_R.DelDate IS NULL AND T_CUST_MAIN.DelDate IS NULL AND T_MAIL_R.MAIL_Send_D_No = ?"
            " ORDER BY T_MAIL_R.CustNo DESC",
            run));
        for (int i = 0; i < r.count(); ++i)
            rows << QStringList {r.text(i, "N"), r.text(i, "A"), r.text(i, "P"), r.text(i, "T")};
    } else if (kind == RunKind::DM) {
        const RowSet r = db().select(BoundSql(
            "SELECT COALESCE(T_CUST_MAIN.CompName_Kanji,'') AS N, COALESCE(T_CUST_MAIN.Post,'') AS P,"
            " COALESCE(T_CUST_MAIN.Tanto,'') AS T, COALESCE(T_DM_R.DMTanto,'') AS DT,"
            " COALESCE(T_CUST_MAIN.ZipCD,'') AS Z, COALESCE(T_CUST_MAIN.Todo,'') AS TD,"
            " COALESCE(T_CUST_MAIN.addr1,'') AS A1, COALESCE(T_CUST_MAIN.addr2,'') AS A2"
            " FROM T_DM_R INNER JOIN T_CUST_MAIN ON T_DM_R.CustNo = T_CUST_MAIN.CustNo"
            " WHERE T_DM_R.DelDate IS NULL AND T_CUST_MAIN.DelDate IS NULL AND T_DM_R.DMNo = ?"
            " ORDER BY T_DM_R.CustNo DESC",
            run));
        for (int i = 0; i < r.count(); ++i) {
            // The customer's own contact wins. When it is empty, NULL included, the contact stored
            // on the DM recipient row is used, as the test's customer 3 shows.
            const QString tanto = r.text(i, "T").isEmpty() ? r.text(i, "DT") : r.text(i, "T");
            rows << QStringList {r.text(i, "N"), r.text(i, "P"), tanto, r.text(i, "Z"),
                r.text(i, "TD") + r.text(i, "A1") + r.text(i, "A2")};
        }
    } else {
        const RowSet r = db().select(BoundSql(
            "SELECT COALESCE(T_CUST_MAIN.CompName_Kanji,'') AS N, COALESCE(T_CUST_MAIN.Post,'') AS P,"
            " COALESCE(T_CUST_MAIN.Tanto,'') AS T, COALESCE(T_CUST_MAIN.fax,'') AS F"
            " FROM T_FAX_R INNER JOIN T_CUST_MAIN ON T_FAX_R.CustNo = T_CUST_MAIN.CustNo"
            " WHERE T_FAX_R.DelDate IS NULL AND T_CUST_MAIN.DelDate IS NULL AND T_FAX_R.FAX_Send_D_No = ?"
            " ORDER BY T_FAX_R.CustNo DESC",
            run));
        for (int i = 0; i < r.count(); ++i)
            rows << QStringList {r.text(i, "N"), r.text(i, "P"), r.text(i, "T"), r.text(i, "F")};
    }
    return rows;
}

} // namespace tolva::history
