/*
 * Turns the search-condition dialog's values into parameterised SQL on T_CUST_MAIN. check comes
 * first and refuses bad input with a message and the name of the control to focus. tail builds the
 * shared FROM and WHERE text with bound values. count runs countStatement on that tail, question
 * words the prompt for a large count, and select adds the target's column head and the CustNo
 * order to the same tail. summary turns the same conditions into the opener's label texts, and
 * customerCounts gives four fixed totals of live rows.
 */
#include "customer/SearchSql.h"

#include "common/Database.h"
#include "common/LikePattern.h"
#include "common/TextConv.h"
#include "common/TextWidth.h"
#include "namematch/CompNameLike.h"

#include <stdexcept>

namespace tolva {

namespace {

const QChar kApostrophe(u'\'');
const QChar kRightQuote(u'’');
const QChar kIdeographicSpace(u'\u3000');

// Every ASCII apostrophe becomes a right single quote before the text is compared or bound:
// "O'Neil" becomes "O’Neil".
QString storedForm(const QString &text)
{
    return QString(text).replace(kApostrophe, kRightQuote);
}

// Also true for the empty string, so an empty name is refused like a blank one.
bool blankOfEitherWidth(const QString &text)
{
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != kIdeographicSpace)
            return false;
    return true;
}

// "7" -> "07": the birthday combos hold "1" to "12" and "1" to "31".
QString twoDigits(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Text that is not a number comes back unchanged; "7" gives "07" and " 12 " gives "12".
    return ok ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : text;
}

QString dayText(const QDate &d)
{
    // Zero-padded yyyy/MM/dd, so text order equals date order; check's comparisons and the BETWEEN
    // tests rely on this. An invalid QDate gives an empty string.
    return d.toString(QStringLiteral("yyyy/MM/dd"));
}

// The word tests of conditions 8 and 9, joined by AND (all words) or OR (any word) and
// enclosed together, so the live-row test that follows applies in both modes.
BoundSql wordTests(const QString &column, const QStringList &words, bool allWords)
{
    // Example: words ["a","b"] with allWords give "(" test-a " AND " test-b ")". check refuses an
    // empty word list before this runs.
    BoundSql out(QStringLiteral("("));
    for (int i = 0; i < words.size(); ++i) {
        if (i > 0)
            out.append(allWords ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
        out.append(LikePattern::contains(column, words.at(i)));
    }
    out.append(QStringLiteral(")"));
    return out;
}

// These aliases end in "1". The workbench head has 25 columns, and a flag of 0 shows as ○.
const char *const kWorkbenchHead
    = "SELECT"
      " COALESCE(CustNo,0) AS CustNo1,"
      " CASE WHEN COALESCE(CustType,0)=0 THEN '顧客' ELSE '未顧客' END AS CustType1,"
      " CASE WHEN COALESCE(CustClass,0)=0 THEN '企業' ELSE '個人' END AS CustClass1,"
      " COALESCE(CompName_Kana,'') AS CompName_Kana1,"
      " COALESCE(CompName_Kanji,'') AS CompName_Kanji1,"
      " COALESCE(Post,'') AS Post1,"
      " COALESCE(Tanto,'') AS Tanto1,"
      " COALESCE(ZipCD,'') AS ZipCD1,"
      " COALESCE(Todo,'') AS Todo1,"
      " COALESCE(addr1,'') AS addr11,"
      " COALESCE(addr2,'') AS addr21,"
      " COALESCE(addr3,'') AS addr31,"
      " COALESCE(tel1,'') AS tel11,"
      " COALESCE(tel2,'') AS tel21,"
      " COALESCE(email,'') AS email1,"
      " COALESCE(fax,'') AS fax1,"
      " COALESCE(url,'') AS url1,"
      " COALESCE(GyoDai,'') AS GyoDai1,"
      " CASE COALESCE(sex,0) WHEN 0 THEN '男' WHEN 1 THEN '女' ELSE '' END AS sex1,"
      " COALESCE(birthday,'') AS birthday1,"
      " CASE WHEN COALESCE(MailNo_Flg,0)=0 THEN '○' ELSE '×' END AS MailNo_Flg1,"
      " CASE WHEN COALESCE(FAXNo_Flg,0)=0 THEN '○' ELSE '×' END AS FAXNo_Flg1,"
      " CASE WHEN COALESCE(DMNo_Flg,0)=0 THEN '○' ELSE '×' END AS DMNo_Flg1,"
      " COALESCE(biko,'') AS biko1,"
      " COALESCE(GyoSho,'') AS GyoSho1";

// These are the three names that ResultListModel::fill looks up.
const char *const kCustomerMainHead = "SELECT"
                                      " COALESCE(CustNo,0) AS CustNo1,"
                                      " COALESCE(CompName_Kana,'') AS CompName_Kana1,"
                                      " COALESCE(CompName_Kanji,'') AS CompName_Kanji1";

} // namespace

QString SearchSql::trimBlanks(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    return text.mid(b, e - b);
}

QStringList SearchSql::words(const QString &text)
{
    QString s = storedForm(text);
    s.replace(kIdeographicSpace, QLatin1Char(' '));
    return trimBlanks(s).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString SearchSql::kanaText(const QString &text)
{
    // Every half-width space is removed after narrowing, the inner ones too.
    return TextWidth::narrow(trimBlanks(storedForm(text))).remove(QLatin1Char(' '));
}

std::optional<SearchRefusal> SearchSql::check(const SearchConditions &c, SearchTarget target)
{
    // Ticks past lastCondition(target) are ignored, so a workbench-only tick alone does not count
    // as a condition for the main window.
    const int last = lastCondition(target);
    bool any = false;
    for (int i = 0; i <= last; ++i)
        any = any || c.isTicked(i);
    if (!any)
        return SearchRefusal {
            QStringLiteral("検索条件が指定されていません。\r\n検索条件を指定してください。"),
            QStringLiteral("Chk_SR_0")};

    const auto refuse = [](const char *message, const char *focus) {
        return SearchRefusal {QString::fromUtf8(message), QString::fromUtf8(focus)};
    };
    // -1, where neither option is chosen, is refused here.
    if (c.isTicked(CondKubun) && c.kubun != 0 && c.kubun != 1)
        return refuse("区分を正しく指定してください。", "Opt_kubun_0");
    if (c.isTicked(CondCustNo) && trimBlanks(c.custNo).isEmpty())
        return refuse("顧客番号を指定してください。", "Txt_SRno");
    if (c.isTicked(CondClass) && c.custClass != 0 && c.custClass != 1)
        return refuse("種別を正しく指定してください。", "Opt_Class_0");
    // A number without digits (only hyphens) is a valid condition: it finds the customers
    // without a stored number.
    if (c.isTicked(CondTel) && trimBlanks(c.tel).isEmpty())
        return refuse("電話番号を指定してください。", "Txt_SRtel");
    // A name of blanks of either width would match every named customer.
    if (c.isTicked(CondName) && blankOfEitherWidth(c.name))
        return refuse("名前・会社名を指定してください。", "Txt_SRcomp");
    // Street text needs a prefecture or a city; a prefecture or city with no street text passes.
    if (c.isTicked(CondAddress) && !trimBlanks(c.addr).isEmpty() && c.todo.isEmpty() && c.shiku.isEmpty())
        return refuse("住所を正しく指定してください。", "cbo_SRTodo");
    if (c.isTicked(CondGyoDai) && c.gyoDai.isEmpty())
        return refuse("業種を指定してください。", "cbo_SRGyoDai");
    // The dates are compared as MMDD texts: "7"/"31" to "7"/"1" gives "0731" > "0701", which is
    // refused; so is a range crossing the year end, such as "1201" to "0131".
    if (c.isTicked(CondBirthday)
        && twoDigits(c.birthMonthFrom) + twoDigits(c.birthDayFrom)
            > twoDigits(c.birthMonthTo) + twoDigits(c.birthDayTo))
        return refuse("誕生日を正しく指定してください。", "Cbo_SR_Birth_M_St");
    // Words of blanks only (either width) leave no word to search for.
    if (c.isTicked(CondBiko) && words(c.biko).isEmpty())
        return refuse("備考を指定してください。", "Txt_SRBiko");
    if (c.isTicked(CondMemo) && words(c.memo).isEmpty())
        return refuse("メモ内容を指定してください。", "Txt_SRMemo");
    if (c.isTicked(CondCustDate) && dayText(c.custDateFrom) > dayText(c.custDateTo))
        return refuse("顧客登録日を正しく指定してください。", "DTP_SRCustA");
    if (c.isTicked(CondMemoDate) && dayText(c.memoDateFrom) > dayText(c.memoDateTo))
        return refuse("メモ登録日を正しく指定してください。", "DTP_SRMemoA");
    if (c.isTicked(CondFree) && trimBlanks(c.free).isEmpty())
        return SearchRefusal {
            // The message names the free item by its caption.
            c.freeCaption + QStringLiteral("を指定してください。"), QStringLiteral("Txt_SRFree")};
    return std::nullopt;
}

BoundSql SearchSql::tail(const SearchConditions &c, SearchTarget target)
{
    // Every statement built from this tail skips rows that have a DelDate.
    BoundSql t(QStringLiteral(" FROM T_CUST_MAIN WHERE DelDate IS NULL"));
    if (c.isTicked(CondKubun))
        t.append(QStringLiteral(" AND CustType = ?"), {c.kubun == 0 ? 0 : 1});
    if (c.isTicked(CondCustNo)) {
        const QString no = trimBlanks(c.custNo);
        // After trimming, the number must be digits only. check refuses only an empty number, so
        // "12a", or a value past the qint64 range, reaches this throw.
        bool digits = !no.isEmpty();
        for (QChar ch : no)
            digits = digits && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        bool ok = false;
        const qint64 value = digits ? no.toLongLong(&ok) : 0;
        if (!ok)
            throw std::invalid_argument(
                QStringLiteral("顧客番号が数値ではありません。(%1)").arg(no).toStdString());
        t.append(QStringLiteral(" AND CustNo = ?"), {value});
    }
    if (c.isTicked(CondClass))
        t.append(QStringLiteral(" AND CustClass = ?"), {c.custClass == 0 ? 0 : 1});
    if (c.isTicked(CondTel)) {
        const QString digits = GetNumOnly(c.tel);
        // The same digits are bound twice, once for each stored number column.
        t.append(QStringLiteral(" AND (tel1_SR = ? OR tel2_SR = ?)"), {digits, digits});
    }
    if (c.isTicked(CondName)) {
        // Besides the CompNameLike test, the kana column is matched, with its first blank removed,
        // against kanaText of the typed name.
        CompNameLike like = MakeCompNameLike(storedForm(c.name), CompNameLike::Contains);
        like.orAlternative(LikePattern::contains(QStringLiteral("COALESCE(")
                + CompNameLike::firstBlankRemoved(QStringLiteral("CompName_Kana")) + QStringLiteral(",'')"),
            kanaText(c.name)));
        t.append(like.sql());
    }
    if (c.isTicked(CondAddress)) {
        if (!c.todo.isEmpty())
            t.append(QStringLiteral(" AND Todo = ?"), {c.todo});
        if (!c.shiku.isEmpty())
            t.append(QStringLiteral(" AND addr1 = ?"), {c.shiku});
        // The street is matched against addr2 and addr3 joined, so a text that spans both columns
        // still matches.
        const QString street = trimBlanks(storedForm(c.addr));
        if (!street.isEmpty())
            t.append(QStringLiteral(" AND "))
                .append(
                    LikePattern::contains(QStringLiteral("COALESCE(addr2,'')||COALESCE(addr3,'')"), street));
    }
    if (c.isTicked(CondGyoDai))
        t.append(QStringLiteral(" AND GyoDai = ?"), {c.gyoDai});
    if (c.isTicked(CondBirthday))
        t.append(QStringLiteral(" AND substr(birthday,6,2)||substr(birthday,9,2) BETWEEN ? AND ?"),
            {twoDigits(c.birthMonthFrom) + twoDigits(c.birthDayFrom),
                twoDigits(c.birthMonthTo) + twoDigits(c.birthDayTo)});
    if (c.isTicked(CondBiko)) {
        t.append(QStringLiteral(" AND ("))
            .append(wordTests(QStringLiteral("biko"), words(c.biko), c.bikoAllWords))
            .append(QStringLiteral(" AND biko IS NOT NULL)"));
    }
    if (c.isTicked(CondMemo)) {
        // A customer matches when any one of its live memos passes the word tests.
        t.append(QStringLiteral(" AND CustNo IN (SELECT CustNo FROM T_MEMO WHERE "))
            .append(wordTests(QStringLiteral("ST_MEMO"), words(c.memo), c.memoAllWords))
            .append(QStringLiteral(" AND DelDate IS NULL)"));
    }
    if (c.isTicked(CondCustDate))
        t.append(QStringLiteral(" AND substr(NewDate,1,10) BETWEEN ? AND ?"),
            {dayText(c.custDateFrom), dayText(c.custDateTo)});
    // Live memos only, as the memo words count them.
    if (c.isTicked(CondMemoDate))
        t.append(QStringLiteral(" AND CustNo IN (SELECT CustNo FROM T_MEMO WHERE"
                                " substr(Memo_Date,1,10) BETWEEN ? AND ? AND DelDate IS NULL)"),
            {dayText(c.memoDateFrom), dayText(c.memoDateTo)});
    if (c.isTicked(CondFree))
        t.append(QStringLiteral(" AND "))
            .append(LikePattern::startsWith(QStringLiteral("GyoSho"), trimBlanks(storedForm(c.free))));
    // These three ticks act only for the workbench. Mail and fax also need a non-empty address or
    // number, not just the flag.
    if (target == SearchTarget::Workbench) {
        if (c.isTicked(CondMail))
            t.append(QStringLiteral(" AND length(COALESCE(email,''))>0 AND MailNo_Flg = 0"));
        if (c.isTicked(CondFax))
            t.append(QStringLiteral(" AND length(COALESCE(fax,''))>0 AND FAXNo_Flg = 0"));
        if (c.isTicked(CondDm))
            t.append(QStringLiteral(" AND DMNo_Flg = 0"));
    }
    return t;
}

BoundSql SearchSql::countStatement(const BoundSql &tail)
{
    // The tail and its bound values are shared with select, so the count and the list cover the
    // same rows.
    return BoundSql(QStringLiteral("SELECT COUNT(*) AS CNT")).append(tail);
}

QString SearchSql::head(SearchTarget target)
{
    return QString::fromUtf8(target == SearchTarget::Workbench ? kWorkbenchHead : kCustomerMainHead);
}

BoundSql SearchSql::select(const BoundSql &tail, SearchTarget target)
{
    // The result list numbers its rows in this order.
    return BoundSql(head(target)).append(tail).append(QStringLiteral(" ORDER BY CustNo"));
}

qint64 SearchSql::count(const BoundSql &tail)
{
    db().connect();
    const RowSet rows = db().select(countStatement(tail));
    // An empty row set counts as 0.
    return rows.isEmpty() ? 0 : rows.value(0, QStringLiteral("CNT")).toLongLong();
}

QString SearchSql::question(qint64 count, SearchTarget target)
{
    return QStringLiteral("検索結果の件数が多いです。\r\n\r\n件数：%1件\r\n\r\n").arg(count)
        + (target == SearchTarget::Workbench
                ? QStringLiteral("表示に時間がかかりますが、このまま表示しますか？")
                : QStringLiteral("結果表示に時間がかかります。継続してもよろしいですか？"));
}

SearchSummary SearchSql::summary(const SearchConditions &c, SearchTarget target)
{
    // Unticked conditions leave empty texts and false flags. The birthdays keep the combos'
    // unpadded texts, while the dates use yyyy/MM/dd.
    SearchSummary s;
    if (c.isTicked(CondKubun))
        s.kubun = c.kubun == 0 ? QStringLiteral("顧客") : QStringLiteral("未顧客");
    if (c.isTicked(CondCustNo))
        s.custNo = trimBlanks(c.custNo);
    if (c.isTicked(CondClass))
        s.custClass = c.custClass == 0 ? QStringLiteral("企業") : QStringLiteral("個人");
    if (c.isTicked(CondTel))
        s.tel = trimBlanks(c.tel);
    if (c.isTicked(CondName))
        s.name = trimBlanks(c.name);
    if (c.isTicked(CondAddress)) {
        s.todo = c.todo;
        s.shiku = c.shiku;
        s.addr = trimBlanks(c.addr);
    }
    if (c.isTicked(CondGyoDai))
        s.gyoDai = c.gyoDai;
    if (c.isTicked(CondBirthday)) {
        s.birthMonthFrom = c.birthMonthFrom;
        s.birthDayFrom = c.birthDayFrom;
        s.birthMonthTo = c.birthMonthTo;
        s.birthDayTo = c.birthDayTo;
    }
    if (c.isTicked(CondBiko))
        s.biko = trimBlanks(c.biko);
    if (c.isTicked(CondMemo))
        s.memo = trimBlanks(c.memo);
    if (c.isTicked(CondCustDate)) {
        s.custDateFrom = dayText(c.custDateFrom);
        s.custDateTo = dayText(c.custDateTo);
    }
    if (c.isTicked(CondMemoDate)) {
        s.memoDateFrom = dayText(c.memoDateFrom);
        s.memoDateTo = dayText(c.memoDateTo);
    }
    if (c.isTicked(CondFree))
        s.free = trimBlanks(c.free);
    if (target == SearchTarget::Workbench) {
        s.mailOnly = c.isTicked(CondMail);
        s.faxOnly = c.isTicked(CondFax);
        s.dmOnly = c.isTicked(CondDm);
    }
    return s;
}

CustomerCounts SearchSql::customerCounts()
{
    db().connect();
    // Each statement gives one row; an empty result counts as 0. Rows whose CustType or CustClass
    // is NULL or another value fall in neither of their pair of counts.
    const auto one = [](const char *sql) {
        const RowSet rows = db().select(BoundSql(sql));
        return rows.isEmpty() ? qint64(0) : rows.value(0, QStringLiteral("CNT")).toLongLong();
    };
    CustomerCounts out;
    out.customers = one("SELECT COUNT(*) AS CNT FROM T_CUST_MAIN WHERE CustType=0 AND DelDate IS NULL");
    out.prospects = one("SELECT COUNT(*) AS CNT FROM T_CUST_MAIN WHERE CustType=1 AND DelDate IS NULL");
    out.companies = one("SELECT COUNT(*) AS CNT FROM T_CUST_MAIN WHERE CustClass=0 AND DelDate IS NULL");
    out.persons = one("SELECT COUNT(*) AS CNT FROM T_CUST_MAIN WHERE CustClass=1 AND DelDate IS NULL");
    return out;
}

} // namespace tolva
