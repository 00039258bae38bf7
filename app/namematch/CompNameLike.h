#pragma once
#include "common/BoundSql.h"

#include <QString>
#include <QStringList>

namespace tolva {

class CompNameLike;
CompNameLike MakeCompNameLike(const QString &text, short mode);

// The company-name condition over T_CUST_MAIN.CompName_Kanji: " AND (", the name tests of
// every spelling of the typed name (as typed, then each single variant-kanji exchange), the
// caller's alternatives, then ")". A stored name is compared with its first half-width blank
// removed; every pattern is a bound value, each spelling in it taken literally
// (common/LikePattern.h).
//
// Two forms give the same rows. The standard form ORs one LIKE per spelling, each over its own
// blank-removing expression; the function form hands all spellings to NAME_LIKE_ANY
// (common/NameLikeFunction.h) as one value, so each row is cleaned once, and puts an instr test
// in front when one character stands literally in every spelling. sql() picks the function
// form when the open connection carries the function.
class CompNameLike
{
public:
    enum Mode : short { Prefix = 1, Contains = 2 }; // any mode but 1 behaves as Contains
    enum class Form { Automatic, Standard, Function };

    explicit CompNameLike(short mode) : m_mode(mode == Prefix ? Prefix : Contains) { }

    Mode mode() const { return m_mode; }

    // The LIKE patterns of the name tests (ESCAPE LikePattern::kEscape), in clause order.
    const QStringList &patterns() const { return m_patterns; }

    // Adds an alternative of the caller's own (such as a test of the kana reading) to the
    // group, after the name tests: " OR " + condition.
    CompNameLike &orAlternative(const BoundSql &condition);

    // The complete condition, group closed, to append after a WHERE clause.
    BoundSql sql(Form form = Form::Automatic) const;

    // A character that every spelling holds (no ASCII letter, which LIKE compares without
    // regard to case), or an empty text.
    QString commonLiteral() const;

    // `column` with its first half-width blank removed, wherever it stands; NULL stays NULL.
    static QString firstBlankRemoved(const QString &column);

private:
    friend CompNameLike MakeCompNameLike(const QString &text, short mode);
    void addSpelling(const QString &spelling);

    Mode m_mode;
    QStringList m_spellings; // the name and its variant forms, as matched
    QStringList m_patterns;
    QList<BoundSql> m_alternatives;
};

// Builds the condition for `text` as typed (blanks are dropped from the name; a stored name
// is compared with its first half-width blank removed). Mode 1 matches names that begin with
// a spelling, any other mode names that contain one. Typed "%", "_" and the escape character
// match only themselves.
// An empty or all-blank text gives the single test "%" (or "%%"), which every named customer
// passes: callers refuse such names first. The group takes alternatives in every case.
// Throws std::runtime_error when the variant table is not loaded and `text` is not empty.
CompNameLike MakeCompNameLike(const QString &text, short mode);

} // namespace tolva
