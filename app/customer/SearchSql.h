#pragma once
#include "common/BoundSql.h"
#include "customer/SearchConditions.h"

#include <QStringList>
#include <optional>

// The customer search of the condition dialog without widgets: the checks of the ticked
// conditions, the condition tail over T_CUST_MAIN as a query object, the count with its
// question, the finished SELECT for each opener and the summary handed back.
namespace tolva {

struct SearchRefusal
{
    QString message;
    QString focus; // object name of the control that takes the focus
};

struct CustomerCounts
{
    qint64 customers = 0; // CustType 0, live
    qint64 prospects = 0; // CustType 1
    qint64 companies = 0; // CustClass 0
    qint64 persons = 0; // CustClass 1
};

class SearchSql
{
public:
    // Above this many hits the dialog asks before handing the search back.
    static constexpr qint64 kQuestionLimit = 5000;

    // The first refused condition, in the dialog's order; nothing when the search may run.
    static std::optional<SearchRefusal> check(const SearchConditions &c, SearchTarget target);

    // " FROM T_CUST_MAIN WHERE DelDate IS NULL" and the pieces of the ticked conditions.
    // Throws std::invalid_argument when the customer number is not a number.
    static BoundSql tail(const SearchConditions &c, SearchTarget target);
    static BoundSql countStatement(const BoundSql &tail);
    // The opener's SELECT: its head, the tail and " ORDER BY CustNo".
    static BoundSql select(const BoundSql &tail, SearchTarget target);
    static QString head(SearchTarget target);

    // Runs the count statement (throws DbError).
    static qint64 count(const BoundSql &tail);
    static bool asksFirst(qint64 count) { return count > kQuestionLimit; }
    static QString question(qint64 count, SearchTarget target);

    // The summary texts of a search with these conditions.
    static SearchSummary summary(const SearchConditions &c, SearchTarget target);

    // The four counts the dialog shows beside its kind and class options (throws DbError).
    static CustomerCounts customerCounts();

    // Words of a word condition: "'" -> "’", "　" -> " ", trimmed, split at blanks; empty
    // words (two blanks in a row) are dropped, so they never match every record.
    static QStringList words(const QString &text);
    // Leading and trailing half-width blanks removed (the dialog's trimming).
    static QString trimBlanks(const QString &text);
    // The kana alternative of the name condition: "'" -> "’", trimmed, narrowed, blanks removed.
    static QString kanaText(const QString &text);

    static int lastCondition(SearchTarget target) { return target == SearchTarget::Workbench ? 15 : 12; }
    static QString dialogName(SearchTarget target)
    {
        return target == SearchTarget::Workbench ? QStringLiteral("F13_CUST_SR2")
                                                 : QStringLiteral("F01_CUST_SR");
    }
};

} // namespace tolva
