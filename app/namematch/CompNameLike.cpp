#include "namematch/CompNameLike.h"

#include "namematch/KanjiTbl.h"

#include <stdexcept>

namespace tolva {

namespace {

const QString &storedName()
{
    static const QString expr = CompNameLike::firstBlankRemoved(QStringLiteral("CompName_Kanji"));
    return expr;
}

bool acceptedCount(const QString &cnt, int *n)
{
    // Only the texts "2" to "8" count; anything else makes the row add nothing.
    if (cnt.size() != 1 || cnt.at(0) < QLatin1Char('2') || cnt.at(0) > QLatin1Char('8'))
        return false;
    *n = cnt.at(0).unicode() - u'0';
    return true;
}

} // namespace

QString CompNameLike::firstBlankRemoved(const QString &column)
{
    return QStringLiteral("CASE WHEN instr(%1, ' ') = 0 THEN %1"
                          " ELSE substr(%1, 1, instr(%1, ' ') - 1) || substr(%1, instr(%1, ' ') + 1)"
                          " END")
        .arg(column);
}

void CompNameLike::addPattern(const QString &pattern)
{
    m_group.append(m_patterns.isEmpty() ? QStringLiteral(" AND (") : QStringLiteral(" OR "));
    m_group.append(storedName() + QStringLiteral(" LIKE ?"), {pattern});
    m_patterns << pattern;
}

CompNameLike &CompNameLike::orAlternative(const BoundSql &condition)
{
    m_group.append(QStringLiteral(" OR ")).append(condition);
    return *this;
}

BoundSql CompNameLike::sql() const
{
    BoundSql closed = m_group;
    closed.append(QStringLiteral(")"));
    return closed;
}

CompNameLike MakeCompNameLike(const QString &text, short mode)
{
    CompNameLike result(mode);
    const bool prefix = result.mode() == CompNameLike::Prefix;
    const auto pattern = [prefix](const QString &name) {
        return prefix ? name + QLatin1Char('%') : QLatin1Char('%') + name + QLatin1Char('%');
    };

    QString name = text;
    name.remove(QChar(u' ')).remove(QChar(u'\u3000'));
    result.addPattern(pattern(name));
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
                result.addPattern(pattern(QString(name).replace(found, put)));
            }
        }
    }
    return result;
}

} // namespace tolva
