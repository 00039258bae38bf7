/*
 * Builds one SQL statement that joins live customers to their live memos with one LIKE condition
 * per word, runs it and copies each row into a MemoHit. COALESCE turns a missing number into 0 and
 * missing text into ''.
 */
#include "search/MemoSearch.h"

#include "common/Database.h"
#include "common/LikePattern.h"

namespace tolva::search {

QList<MemoHit> MemoSearch::find(const QStringList &words, bool allWords)
{
    // The text ends inside "((". The loop adds the word conditions, and the closing append shuts
    // both brackets.
    BoundSql sql(QStringLiteral("SELECT COALESCE(T_CUST_MAIN.CustNo,0) AS CustNo1,"
                                " COALESCE(T_CUST_MAIN.CompName_Kanji,'') AS CompName_Kanji1,"
                                " T_MEMO.ST_MEMO AS ST_MEMO1, COALESCE(T_MEMO.NewDate,'') AS MemoNewdate1"
                                " FROM T_CUST_MAIN, T_MEMO WHERE T_CUST_MAIN.DelDate IS NULL"
                                " AND T_CUST_MAIN.CustNo = T_MEMO.CustNo AND (("));
    // For words {a, b} with allWords set, the clause reads ((a-condition AND b-condition) AND
    // T_MEMO.DelDate IS NULL); with allWords clear, OR joins the words.
    for (int i = 0; i < words.size(); ++i) {
        if (i > 0)
            sql.append(allWords ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
        sql.append(LikePattern::contains(QStringLiteral("T_MEMO.ST_MEMO"), words.at(i)));
    }
    // Ties of the update time keep one order: by memo number.
    sql.append(QStringLiteral(") AND T_MEMO.DelDate IS NULL)"
                              " ORDER BY T_CUST_MAIN.LastUpdate DESC, T_MEMO.MEMO_KnrNo"));
    db().connect();
    const RowSet rs = db().select(sql);
    QList<MemoHit> out;
    out.reserve(rs.count());
    // The ORDER BY makes the output order the list's display order.
    for (int i = 0; i < rs.count(); ++i)
        out << MemoHit {rs.value(i, QStringLiteral("CustNo1")).toString(),
            rs.text(i, QStringLiteral("MemoNewdate1")), rs.text(i, QStringLiteral("CompName_Kanji1")),
            rs.text(i, QStringLiteral("ST_MEMO1"))};
    return out;
}

} // namespace tolva::search
