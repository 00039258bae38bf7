/*
 * Adds checked preview rows to `T_CUST_MAIN` inside a single transaction. The customer numbers are
 * allocated before any insert. Each row's texts are converted into stored codes: class, type, sex
 * and flags become numbers, phones gain a digits-only copy, and birthdays are zero-padded. Every
 * std::exception is caught and reported through `Result` together with its lock-wait
 * classification, with `inserted` left at 0.
 */
#include "maintenance/ImportCommit.h"

#include "common/Clock.h"
#include "common/Counters.h"
#include "common/Database.h"
#include "common/TextConv.h"
#include "common/TextWidth.h"

namespace tolva {

namespace {

// A null `QVariant` of string type, so the bound parameter is stored as SQL NULL rather than an
// empty string.
QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// A blank phone stores NULL; otherwise the trimmed text goes through `GetNumOnly`.
QVariant phoneDigits(const QString &shown)
{
    const QString t = shown.trimmed();
    return t.isEmpty() ? nullText() : QVariant(GetNumOnly(t));
}

QString now()
{
    return storedTimestamp(Clock::instance().now());
}

// Stored as "yyyy/mm/dd" whatever zero-padding the file used.
QString storedBirthday(const QString &shown)
{
    // Zero-pads a month of 1 and a day of 5 to 01 and 05. Text without three parts, or not a real
    // date, is stored exactly as shown.
    const QStringList parts = TextWidth::narrow(shown).split(QLatin1Char('/'));
    if (parts.size() != 3)
        return shown;
    bool ok1 = false, ok2 = false, ok3 = false;
    const QDate d(parts.at(0).toInt(&ok1), parts.at(1).toInt(&ok2), parts.at(2).toInt(&ok3));
    return ok1 && ok2 && ok3 && d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : shown;
}

} // namespace

// The lambda captures `rows` by reference, which is fine because the list outlives the synchronous
// call.
ImportCommit::Result ImportCommit::run(
    const QList<ImportRow> &rows, const QString &fileName, const Progress &progress)
{
    return run(
        int(rows.size()), [&rows](int i) { return rows.at(i); }, fileName, progress);
}

ImportCommit::Result ImportCommit::run(
    int count, const RowSource &rowAt, const QString &fileName, const Progress &progress)
{
    Result result;
    // Zero or negative counts return `Done` without connecting to the database.
    if (count <= 0) {
        result.outcome = Outcome::Done;
        return result;
    }
    try {
        db().connect();
        Transaction t;
        const int total = count;
        // Taken inside the transaction: a rollback gives the numbers back with the rows.
        QList<qint32> numbers;
        // Allocation failure returns before `commit`, so nothing from this run is committed.
        if (!allocateCustNos(total, numbers)) {
            result.outcome = Outcome::CounterFailed;
            return result;
        }
        for (int i = 0; i < total; ++i) {
            const ImportRow r = rowAt(i);
            // Set before the insert, so after a failure it names the row that failed.
            result.reached = i + 1;
            const qint32 custNo = numbers.at(i);
            const QString built = now(); // the row's three times are one moment
            const QString sex = r.text(19);
            const QString birthday = r.text(20);
            // Class "顧客" and type "企業" become 0 and anything else 1. Sex 男 is 0, 女 is 1, and
            // anything else, including empty, is 2. Each flag is 1 only for "×". `Scoop_Date` and
            // `DelDate` stay NULL.
            db().execRow(BoundSql(
                QStringLiteral("INSERT INTO T_CUST_MAIN (CustNo, CustType, CustClass, CompName_Kana,"
                               " CompName_Kanji, Post, Tanto, ZipCD, Todo, addr1, addr2, addr3, tel1,"
                               " tel1_SR, tel2, tel2_SR, email, fax, url, GyoDai, sex, birthday,"
                               " MailNo_Flg, FAXNo_Flg, DMNo_Flg, biko, GyoSho, CSV_Date, CSV_FileName,"
                               " Scoop_Date, LastUpdate, NewDate, DelDate) VALUES (?, ?, ?, ?, ?, ?,"
                               " ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                               " NULL, ?, ?, NULL)"),
                {custNo, r.text(2) == QStringLiteral("顧客") ? 0 : 1,
                    r.text(3) == QStringLiteral("企業") ? 0 : 1, r.text(4), r.text(5), r.text(6), r.text(7),
                    r.text(8), r.text(9), r.text(10), r.text(11), r.text(12), r.text(13),
                    phoneDigits(r.text(13)), r.text(14), phoneDigits(r.text(14)), r.text(15), r.text(16),
                    r.text(17), r.text(18),
                    sex == QStringLiteral("男")       ? 0
                        : sex == QStringLiteral("女") ? 1
                                                      : 2,
                    birthday.isEmpty() ? nullText() : QVariant(storedBirthday(birthday)),
                    r.text(21) == QStringLiteral("×") ? 1 : 0, r.text(22) == QStringLiteral("×") ? 1 : 0,
                    r.text(23) == QStringLiteral("×") ? 1 : 0, r.text(24), r.text(25), built, fileName, built,
                    built}));
            if (progress)
                progress(i + 1, total);
        }
        // The commit runs only after every row has been inserted, and `inserted` is set only once
        // it succeeds.
        t.commit();
        result.inserted = total;
        result.outcome = Outcome::Done;
    } catch (const std::exception &e) {
        result.outcome = Outcome::Failed;
        result.error = QString::fromUtf8(e.what());
        result.lockWait = lockWaitEnd(std::current_exception());
    }
    return result;
}

} // namespace tolva
