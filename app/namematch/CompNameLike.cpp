/*
 * Builds the SQL company-name condition. MakeCompNameLike adds the typed name without blanks, then
 * one spelling for each single variant exchange taken from the loaded KanjiChk table. Each
 * spelling becomes a prefix or a contains pattern, and sql() assembles them in the standard form
 * or the function form, followed by any caller alternatives.
 */
#include "namematch/CompNameLike.h"

#include "namematch/KanjiTbl.h"

#include "common/Database.h"
#include "common/LikePattern.h"
#include "common/NameLikeFunction.h"

#include <stdexcept>

namespace tolva {

namespace {

// Built once and cached in a function-local static.
const QString &storedName()
{
    static const QString expr = CompNameLike::firstBlankRemoved(QStringLiteral("CompName_Kanji"));
    return expr;
}

// Sets *n only on success, so callers start n at 0; "3" gives 3, while "10" or "9" give nothing.
bool acceptedCount(const QString &cnt, int *n)
{
    // Only the texts "2" to "8" count; anything else makes the row add nothing.
    if (cnt.size() != 1 || cnt.at(0) < QLatin1Char('2') || cnt.at(0) > QLatin1Char('8'))
        return false;
    *n = cnt.at(0).unicode() - u'0';
    return true;
}

} // namespace

// Only the first blank is removed; e.g. "山田 商事 本店" becomes "山田商事 本店".
QString CompNameLike::firstBlankRemoved(const QString &column)
{
    return QStringLiteral("CASE WHEN instr(%1, ' ') = 0 THEN %1"
                          " ELSE substr(%1, 1, instr(%1, ' ') - 1) || substr(%1, instr(%1, ' ') + 1)"
                          " END")
        .arg(column);
}

CompNameLike &CompNameLike::orAlternative(const BoundSql &condition)
{
    m_alternatives << condition;
    return *this;
}

// Spellings and patterns are appended together, so index i of one list matches index i of the
// other.
void CompNameLike::addSpelling(const QString &spelling)
{
    m_spellings << spelling;
    m_patterns << (m_mode == Prefix ? LikePattern::startingWith(spelling)
                                    : LikePattern::containing(spelling));
}

// Walks the first spelling's characters in order and returns the first one every spelling
// contains; e.g. "高橋" and "髙橋" give "橋", because 高 is missing from the second. Surrogate halves
// are skipped, since a lone half is not a whole character.
QString CompNameLike::commonLiteral() const
{
    if (m_spellings.isEmpty())
        return {};
    const auto usable
        = [](QChar c) { return !c.isSurrogate() && !((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')); };
    for (const QChar c : m_spellings.first()) {
        if (!usable(c))
            continue;
        bool everywhere = true;
        for (const QString &s : m_spellings)
            everywhere = everywhere && s.contains(c);
        if (everywhere)
            return QString(c);
    }
    return {};
}

BoundSql CompNameLike::sql(Form form) const
{
    if (form == Form::Automatic)
        form = db().hasNameLikeFunction() ? Form::Function : Form::Standard;

    BoundSql group(QStringLiteral(" AND ("));
    if (form == Form::Function) {
        group.append(QStringLiteral("("));
        // The literal sits on the raw column, ANDed ahead of the function call, so a row without
        // that character fails the group's first half.
        if (const QString literal = commonLiteral(); !literal.isEmpty())
            group.append(QStringLiteral("instr(CompName_Kanji, ?) > 0 AND "), {literal});
        group.append(QStringLiteral("%1(CompName_Kanji, ?))").arg(QLatin1String(NameLikeFunction::kName)),
            {NameLikeFunction::spellingsValue(m_patterns)});
    } else {
        // One blank-removing LIKE per pattern, joined by " OR ".
        for (int i = 0; i < m_patterns.size(); ++i)
            group.append(
                (i ? QStringLiteral(" OR ") : QString()) + storedName() + LikePattern::operatorText(),
                {m_patterns.at(i)});
    }
    for (const BoundSql &alternative : m_alternatives)
        group.append(QStringLiteral(" OR ")).append(alternative);
    group.append(QStringLiteral(")"));
    return group;
}

// Each variant spelling exchanges every occurrence of one form for one other form of the same row;
// forms are never combined. With a row of count 2 holding 高 and 髙, "高橋" adds "髙橋".
CompNameLike MakeCompNameLike(const QString &text, short mode)
{
    CompNameLike result(mode);
    QString name = text;
    name.remove(QChar(u' ')).remove(QChar(u'\u3000'));
    result.addSpelling(name);
    // Empty text returns before the table is read, so it works even when no table is loaded.
    if (text.isEmpty())
        return result;

    const std::vector<KanjiChkRec> &rows = KanjiChk();
    if (rows.empty())
        throw std::runtime_error("異体字表が読み込まれていません。");

    for (const KanjiChkRec &row : rows) {
        int n = 0;
        if (!acceptedCount(row.Cnt, &n))
            continue;
        for (int k = 1; k <= n; ++k) {
            const QString &found = row.form(k);
            if (found.isEmpty() || !text.contains(found))
                continue;
            for (int j = 1; j <= n; ++j) {
                const QString &put = row.form(j);
                if (j == k || put.isEmpty())
                    continue;
                // Copied first, because replace changes the string in place.
                result.addSpelling(QString(name).replace(found, put));
            }
        }
    }
    return result;
}

} // namespace tolva
