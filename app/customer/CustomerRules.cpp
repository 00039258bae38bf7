/*
 * Turns the customer window's entries into the values stored for a customer row, and stored texts
 * back into what the window shows. saveValues builds the row in exactly the order saveColumns
 * names. Each text value passes through trimBlanks, storedText, storedZip, textValue or
 * comboValue, so a blank field binds as '' and an absent choice binds as no value. timestampText
 * and storedDate read dates and times written in several formats, and memoDateText builds on them.
 * defaultProspect and defaultPerson read SETUP settings through settingNotZero.
 */
#include "customer/CustomerRules.h"

#include "common/AppSettings.h"
#include "common/SettingKeys.h"
#include "common/TextConv.h"

namespace tolva::customer {

// Only the half-width space is cut; full-width blanks, tabs and line breaks stay. For example, "
// ab " gives "ab", and all blanks give an empty text once b meets e.
QString trimBlanks(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    return text.mid(b, e - b);
}

// An empty text returns true, as the loop never runs.
bool blankOfEitherWidth(const QString &text)
{
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QChar(u'\u3000'))
            return false;
    return true;
}

QString storedText(const QString &text)
{
    QString t = trimBlanks(text);
    t.replace(QLatin1Char('\''), QChar(0x2019));
    return DltCRLF(t);
}

// "123-4567" and "1234567" pass, and so does "123-45-67" (7 digits, first hyphen at index 3).
// "1234-567" fails because its hyphen is at index 4, and "12-34-567" fails because its first
// hyphen is at 2.
bool zipAcceptable(const QString &zip)
{
    QString digits = zip;
    digits.remove(QLatin1Char('-'));
    if (digits.size() != 7)
        return false;
    const qsizetype hyphen = zip.indexOf(QLatin1Char('-'));
    return hyphen < 0 || hyphen == 3;
}

bool emailAcceptable(const QString &email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    // "@*.*": begins with "@" and has a "." after it.
    if (email.startsWith(QLatin1Char('@')) && email.indexOf(QLatin1Char('.'), 1) > 0)
        return false;
    // "*@*.*": some "@" followed somewhere by a "." (the first "@" gives the widest choice).
    if (at < 0 || email.indexOf(QLatin1Char('.'), at + 1) < 0)
        return false;
    // "*@"
    return !email.endsWith(QLatin1Char('@'));
}

namespace {

QVariant nullIfEmpty(const QString &text)
{
    // An empty text gives an invalid QVariant, so an empty kept value is stored as no value,
    // unlike textValue's ''.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// An empty text binds as '' (a null QString would bind as NULL).
QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant(QString::fromLatin1("")) : QVariant(text);
}

QVariant comboValue(const std::optional<QString> &item)
{
    return item ? textValue(*item) : QVariant();
}

// A trimmed text of exactly 7 characters gets a hyphen after the third, with no digit check:
// "1234567" becomes "123-4567". Any other length, such as an already hyphenated "123-4567", goes
// through storedText as it is. A blank box gives no value.
QVariant storedZip(const QString &box)
{
    const QString t = trimBlanks(box);
    if (t.isEmpty())
        return {};
    if (t.size() == 7)
        return DltCRLF(t.left(3) + QLatin1Char('-') + t.right(4));
    return textValue(storedText(t));
}

// A whole-number code binds as an integer (" 12 " becomes 12); anything else binds as the
// original, untrimmed text.
QVariant staffValue(const QString &code)
{
    bool ok = false;
    const qint64 n = code.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(code);
}

} // namespace

// The 35 names must stay in step with saveValues entry for entry, as insertRow pairs them by
// position.
const QStringList &saveColumns()
{
    static const QStringList cols = {QStringLiteral("CustNo"), QStringLiteral("CustType"),
        QStringLiteral("CustClass"), QStringLiteral("CompName_Kana"), QStringLiteral("CompName_Kanji"),
        QStringLiteral("Post"), QStringLiteral("Tanto"), QStringLiteral("ZipCD"), QStringLiteral("Todo"),
        QStringLiteral("addr1"), QStringLiteral("addr2"), QStringLiteral("addr3"), QStringLiteral("tel1"),
        QStringLiteral("tel1_SR"), QStringLiteral("tel2"), QStringLiteral("tel2_SR"), QStringLiteral("email"),
        QStringLiteral("fax"), QStringLiteral("url"), QStringLiteral("GyoDai"), QStringLiteral("GyoSho"),
        QStringLiteral("biko"), QStringLiteral("MailNo_Flg"), QStringLiteral("FAXNo_Flg"),
        QStringLiteral("DMNo_Flg"), QStringLiteral("ido"), QStringLiteral("keido"),
        QStringLiteral("CSV_Date"), QStringLiteral("CSV_FileName"), QStringLiteral("sex"),
        QStringLiteral("birthday"), QStringLiteral("LastUpdate"), QStringLiteral("NewDate"),
        QStringLiteral("DelDate"), QStringLiteral("Last_Chag")};
    return cols;
}

QVariantList saveValues(const CustomerEntry &e, const KeptValues &kept, qint64 custNo, const QDateTime &now,
    const QString &loginChagCD)
{
    // Formatted once, so LastUpdate and, on a first save, NewDate carry the same second.
    const QString stamp = now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    const bool company = e.classCompany;
    // Companies, and persons whose option is neither 0 nor 1, store 2. For example, a person with
    // option 1 stores 1, and a company with option 0 stores 2.
    int sex = 2;
    if (!company && (e.sexOption == 0 || e.sexOption == 1))
        sex = e.sexOption;
    QVariant birthday;
    // Without a valid, specified birthday, or for a company, the column gets no value.
    if (!company && e.birthSpecified && e.birthday.isValid())
        birthday = e.birthday.toString(QStringLiteral("yyyy/MM/dd"));
    QString biko = trimBlanks(e.biko);
    biko.replace(QLatin1Char('\''), QChar(0x2019));

    // The positions follow saveColumns: e.shiku fills addr1 and e.free fills GyoSho. Each *_SR
    // column holds GetNumOnly of its trimmed number. Kept dates are rewritten through
    // timestampText, and an empty kept NewDate takes the current stamp.
    return {
        custNo,
        e.kubunCustomer ? 0 : 1,
        company ? 0 : 1,
        textValue(storedText(e.kana)),
        textValue(storedText(e.kanji)),
        company ? textValue(storedText(e.post)) : QVariant(),
        company ? textValue(storedText(e.tanto)) : QVariant(),
        storedZip(e.zip),
        comboValue(e.todo),
        comboValue(e.shiku),
        textValue(storedText(e.addr2)),
        textValue(storedText(e.addr3)),
        textValue(storedText(e.tel1)),
        textValue(GetNumOnly(DltCRLF(trimBlanks(e.tel1)))),
        textValue(storedText(e.tel2)),
        textValue(GetNumOnly(DltCRLF(trimBlanks(e.tel2)))),
        textValue(DltCRLF(trimBlanks(e.email))), // an address keeps its "'"
        textValue(storedText(e.fax)),
        textValue(DltCRLF(trimBlanks(e.url))), // so does a web address
        comboValue(e.gyoDai),
        textValue(storedText(e.free)),
        textValue(biko), // the remarks keep their line breaks
        e.noMail ? 1 : 0,
        e.noFax ? 1 : 0,
        e.noDM ? 1 : 0,
        nullIfEmpty(kept.ido),
        nullIfEmpty(kept.keido),
        nullIfEmpty(kept.csvDate.isEmpty() ? QString() : timestampText(kept.csvDate)),
        nullIfEmpty(kept.csvFileName),
        sex,
        birthday,
        stamp,
        kept.newDate.isEmpty() ? stamp : timestampText(kept.newDate),
        nullIfEmpty(kept.delDate.isEmpty() ? QString() : timestampText(kept.delDate)),
        staffValue(loginChagCD),
    };
}

// Only the text before the first space is parsed, and the first format that gives a valid date
// wins; "yyyy/M/d" accepts "2024/3/5".
QDate storedDate(const QString &text)
{
    const QString t = text.trimmed();
    static const char *const formats[] = {"yyyy/MM/dd", "yyyy/M/d", "yyyy-MM-dd"};
    const QString day = t.section(QLatin1Char(' '), 0, 0);
    for (const char *f : formats) {
        const QDate d = QDate::fromString(day, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// A text no format reads is returned untrimmed, exactly as given.
QString timestampText(const QString &stored)
{
    const QString t = stored.trimmed();
    static const char *const formats[] = {"yyyy/MM/dd HH:mm:ss", "yyyy/M/d H:mm:ss", "yyyy/MM/dd HH:mm",
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss"};
    for (const char *f : formats) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid())
            return dt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    // A text with a space whose date and time failed every format is not cut down to its date.
    if (!t.contains(QLatin1Char(' '))) {
        const QDate d = storedDate(t);
        if (d.isValid())
            return d.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 00:00:00");
    }
    return stored;
}

// Zero-padded "MM/dd" compares as text in calendar order. For example, born 1990/12/31, on
// 2024/06/01 the years give 34, and "06/01" < "12/31" makes it 33.
int ageOn(const QDate &birthday, const QDate &today)
{
    int age = today.year() - birthday.year();
    if (today.toString(QStringLiteral("MM/dd")) < birthday.toString(QStringLiteral("MM/dd")))
        --age;
    return age;
}

// Code 0 returns before the scan; otherwise the first record with the code wins.
QString staffName(qint64 chagCD, const MasterList<ChagRec> &chagList)
{
    if (chagCD == 0)
        return {};
    for (const ChagRec &r : chagList) {
        if (r.ChagCD == chagCD)
            return r.ChagName_Kanji;
    }
    return {};
}

// 42 gives "   42", and longer numbers are not cut.
QString resultNumberText(qint64 custNo)
{
    return QString::number(custNo).rightJustified(5, QLatin1Char(' '));
}

QString custNoLabel(qint64 custNo)
{
    // 42 gives "000042".
    return QString::number(custNo).rightJustified(6, QLatin1Char('0'));
}

// Parsed again after timestampText; a text that stayed unreadable is shown as stored.
QString memoDateText(const QString &stored)
{
    if (stored.trimmed().isEmpty())
        return {};
    const QString full = timestampText(stored);
    const QDateTime dt = QDateTime::fromString(full, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy/MM/dd HH:mm")) : stored;
}

// The seconds are dropped, and timestampText reads this form back with "yyyy/MM/dd HH:mm".
QString memoDateValue(const QDate &date, const QTime &time)
{
    return date.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char(' ')
        + time.toString(QStringLiteral("HH:mm"));
}

namespace {
// A missing or non-integer setting counts as defaultValue. For example, "2" gives true, and "abc"
// with default 1 also gives true.
bool settingNotZero(const char *key, int defaultValue)
{
    bool ok = false;
    const int v
        = AppSettings::get(QString::fromLatin1(kSectionSetup), QString::fromLatin1(key)).trimmed().toInt(&ok);
    return (ok ? v : defaultValue) != 0;
}
} // namespace

bool defaultProspect()
{
    return settingNotZero(settingkey::kCustKubun, 0);
}

bool defaultPerson()
{
    return settingNotZero(settingkey::kCustOp, 1);
}

} // namespace tolva::customer
