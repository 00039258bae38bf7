/*
 * Stateless text checks and clean-up for master input: the callers test the postal code and the
 * mail address, and store the cleaned text.
 */
#include "masters/MasterChecks.h"

namespace tolva::masters {

bool MasterChecks::zipCodeValid(const QString &code)
{
    QString digits = code;
    digits.remove(QLatin1Char('-'));
    if (digits.size() != 7)
        return false;
    // For example, "123-4567" and "1234567" pass, while "12-34567" has seven digits but its hyphen
    // at index 2.
    const qsizetype hyphen = code.indexOf(QLatin1Char('-'));
    return hyphen < 0 || hyphen == 3;
}

bool MasterChecks::mailValid(const QString &mail)
{
    if (mail.startsWith(QLatin1Char('@')) && mail.indexOf(QLatin1Char('.'), 1) > 0)
        return false;
    if (mail.endsWith(QLatin1Char('@')))
        return false;
    const qsizetype at = mail.indexOf(QLatin1Char('@'));
    return at >= 0 && mail.indexOf(QLatin1Char('.'), at + 1) > at;
}

QString MasterChecks::cleaned(const QString &text)
{
    QString out = text.trimmed();
    out.replace(QLatin1Char('\''), QChar(0x2019));
    // Never a null string: bound, that would be NULL rather than an empty text.
    return out.isNull() ? QString(QLatin1String("")) : out;
}

} // namespace tolva::masters
