#pragma once
#include "common/BoundSql.h"

#include <QString>

namespace tolva {

// A LIKE test of text the user typed, taken literally: "%", "_" and the escape character match
// only themselves. The pattern is a bound value; the statement carries the standard ESCAPE
// clause with the one escape character, so any SQL engine reads it alike.
class LikePattern
{
public:
    static constexpr char16_t kEscape = u'!';

    // `text` with "%", "_" and the escape character each preceded by the escape character.
    static QString literal(const QString &text);
    // The pattern of values that hold `text` anywhere, or that begin with it.
    static QString containing(const QString &text);
    static QString startingWith(const QString &text);

    // " LIKE ? ESCAPE '!'": the test of an expression against one bound pattern.
    static QString operatorText();

    // `expr` LIKE the pattern of `text`, bound.
    static BoundSql contains(const QString &expr, const QString &text);
    static BoundSql startsWith(const QString &expr, const QString &text);
};

} // namespace tolva
