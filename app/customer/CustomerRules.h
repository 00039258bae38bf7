#pragma once
#include "common/MasterRecords.h"
#include "customer/CustomerRecord.h"

#include <QDateTime>
#include <QVariantList>

// The customer window's rules that need no window: field checks, the stored form of a saved
// row, the age, the lock banner and the texts the lists show.
namespace tolva::customer {

// The text without its outer half-width blanks (the trim of the stored-data habit).
QString trimBlanks(const QString &text);
// Nothing but half- and full-width blanks (or nothing): a name of such blanks counts as empty,
// as the name condition drops both kinds and would match every customer.
bool blankOfEitherWidth(const QString &text);
// A text field as stored: trimmed, "'" -> "’", line breaks removed.
QString storedText(const QString &text);

// The postal code check of a save: with every "-" removed 7 characters, and a first "-"
// only as the 4th character. Call with a non-blank text.
bool zipAcceptable(const QString &zip);
// The e-mail check of a save, on the trimmed address: refused when it begins with "@" and has
// a "." after it, has no "@" followed somewhere by a ".", or ends with "@".
bool emailAcceptable(const QString &email);

// The 35 values of T_CUST_MAIN in column order, CustNo first and Last_Chag last.
QVariantList saveValues(const CustomerEntry &entry, const KeptValues &kept, qint64 custNo,
    const QDateTime &now, const QString &loginChagCD);
// The column names of saveValues, in the same order.
const QStringList &saveColumns();

// A stored date ("yyyy/MM/dd", also with a time) as a date; invalid for anything else.
QDate storedDate(const QString &text);
// A stored date and time in the written form "yyyy/MM/dd HH:mm:ss" (a date alone gets
// 00:00:00); a text that is no date and time is kept as it is.
QString timestampText(const QString &stored);
// Age on a day: the difference of the years, one less while the day's "MM/dd" is before the
// birthday's (so a 29 February birthday counts on 1 March of a common year).
int ageOn(const QDate &birthday, const QDate &today);

// The staff name of a code, empty for 0 or an unknown code.
QString staffName(qint64 chagCD, const MasterList<ChagRec> &chagList);

// The hidden number column of the result list: right-aligned in at least five characters.
QString resultNumberText(qint64 custNo);
// The number label: six digits.
QString custNoLabel(qint64 custNo);
// A memo's date as the list shows it ("yyyy/MM/dd HH:mm"), empty when not stored.
QString memoDateText(const QString &stored);
// Memo_Date as written from the two pickers: "yyyy/MM/dd HH:mm".
QString memoDateValue(const QDate &date, const QTime &time);

// Add-mode defaults of the settings SETUP/Cust_Kubun and SETUP/Cust_Op: a stored text that is
// not a whole number counts as the default ("0" and "1").
bool defaultProspect(); // Cust_Kubun not 0: "未顧客"
bool defaultPerson(); // Cust_Op not 0: "個人"

} // namespace tolva::customer
