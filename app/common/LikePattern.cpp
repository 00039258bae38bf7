/*
 * Builds LIKE patterns that match typed text literally and pairs them with the operator text as
 * bound SQL. contains and startsWith wrap containing and startingWith, and all of them rest on the
 * escaping done by literal.
 */
#include "common/LikePattern.h"

namespace tolva {

QString LikePattern::literal(const QString &text)
{
    QString out;
    // Two extra slots cover the usual case. Each escaped character adds one more, so "a%b" grows
    // to "a!%b" and "50%" to "%50!%%" once containing adds its wildcards.
    out.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == kEscape)
            out += QChar(kEscape);
        out += c;
    }
    return out;
}

QString LikePattern::containing(const QString &text)
{
    return QLatin1Char('%') + literal(text) + QLatin1Char('%');
}

QString LikePattern::startingWith(const QString &text)
{
    return literal(text) + QLatin1Char('%');
}

QString LikePattern::operatorText()
{
    return QStringLiteral(" LIKE ? ESCAPE '") + QChar(kEscape) + QStringLiteral("'");
}

BoundSql LikePattern::contains(const QString &expr, const QString &text)
{
    return BoundSql(expr + operatorText(), {containing(text)});
}

BoundSql LikePattern::startsWith(const QString &expr, const QString &text)
{
    return BoundSql(expr + operatorText(), {startingWith(text)});
}

} // namespace tolva
