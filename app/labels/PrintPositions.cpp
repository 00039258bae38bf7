/*
 * Holds one rule per print-position field and the text rewrites built on them. readPositionNumber
 * is the shared parser and formatPosition the shared writer; leaveText, spinText and loadText each
 * combine the two with one rule's bounds and fallbacks. The table is a function-local static,
 * built on the first call and then shared by reference, with its rows in PositionField order.
 */
#include "labels/PrintPositions.h"

#include <cmath>

namespace tolva::labels {

const std::array<PositionRule, 9> &positionRules()
{
    // Only the first two rows keep a decimal and step by 0.1. The size row falls back to 11 when
    // the field is left, and to its low bound 6 on an Up click, so a non-number clicked up shows
    // 7.
    static const std::array<PositionRule, 9> rules {{
        {"txt_left", "UpD_Left", 1, 1.0, 37.0, 0.1, "1.0", "1.0", "TXT_LEFT", "18.6", "18.6", "18.6", 4, true,
            "Lbl_DM_Prt_Pos", "Lbl_DM_Prt_Pos_Left"},
        {"txt_top", "UpD_Top", 1, 1.0, 42.0, 0.1, "1.0", "1.0", "TXT_TOP", "21.2", "21.2", "21.2", 4, true,
            "Lbl_DM_Prt_Pos", "Lbl_DM_Prt_Pos_Top"},
        {"txt_POST_left", "UpD_POST_Left", 0, 1, 40, 1, "1", "1", "TXT_POST_LEFT", "30", "30", "30", 2, false,
            "Lbl_POST_Prt_Pos", "Lbl_POST_Prt_Pos_Left"},
        {"txt_POST_top", "UpD_POST_Top", 0, 20, 90, 1, "20", "20", "TXT_POST_TOP", "30", "30", "30", 2, false,
            "Lbl_POST_Prt_Pos", "Lbl_POST_Prt_Pos_Top"},
        {"txt_ZIP_left", "UpD_ZIP_Left", 0, 1, 50, 1, "1", "1", "TXT_ZIP_LEFT", "44", "44", "44", 2, false,
            "Lbl_Zip_Prt_Pos", "Lbl_ZIP_Prt_Pos_Left"},
        {"txt_ZIP_top", "UpD_ZIP_Top", 0, 1, 30, 1, "1", "1", "TXT_ZIP_TOP", "12", "12", "12", 2, false,
            "Lbl_Zip_Prt_Pos", "Lbl_ZIP_Prt_Pos_Top"},
        {"txt_LIMIT_left", "UpD_LIMIT_Left", 0, 1, 40, 1, "1", "1", "TXT_LIMIT_LEFT", "6", "6", "6", 2, false,
            "Lbl_LIMIT_Prt_Pos", "Lbl_LIMIT_Prt_Pos_Left"},
        {"txt_LIMIT_top", "UpD_LIMIT_Top", 0, 1, 99, 1, "1", "1", "TXT_LIMIT_TOP", "70", "74", "74", 2, false,
            "Lbl_LIMIT_Prt_Pos", "Lbl_LIMIT_Prt_Pos_Top"},
        {"txt_LIMIT_Size", "UpD_LIMIT_Size", 0, 6, 20, 1, "11", "6", "TXT_LIMIT_SIZE", "11", "11", "11", 2,
            false, "Lbl_LIMIT_Prt_Pos", "Lbl_LIMIT_Prt_Pos_Size"},
    }};
    return rules;
}

std::optional<double> readPositionNumber(const QString &text)
{
    const QString t = text.trimmed();
    int digits = 0, points = 0;
    for (const QChar c : t) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.'))
            ++points;
        else
            return std::nullopt;
    }
    // A blank text or a lone point has no digit and reads as no number; "1.2.3" fails on the point
    // count.
    if (digits == 0 || points > 1)
        return std::nullopt;
    return QString(t).toDouble();
}

QString formatPosition(const PositionRule &rule, double value)
{
    const double scale = std::pow(10.0, rule.decimals);
    // The tiny bias keeps a decimal half (18.65 is stored a hair below) rounding away from zero.
    const double scaled = std::floor(std::abs(value) * scale + 0.5 + 1e-9);
    const double rounded = std::copysign(scaled / scale, value);
    // A negative value that rounds to zero, such as -0.04 at one decimal, is -0.0 after copysign;
    // this test writes it as 0, so "-0.0" never appears.
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', rule.decimals);
}

QString leaveText(const PositionRule &rule, const QString &text)
{
    const std::optional<double> v = readPositionNumber(text);
    const QString shown = v ? formatPosition(rule, *v) : QString::fromLatin1(rule.fallback);
    // The bounds are checked on the formatted value. For txt_left, "37.04" becomes "37.0" and
    // stays; "37.06" becomes "37.1", is over 37 and gives "37.0". A fallback passes the same
    // check.
    const double value = shown.toDouble();
    if (value > rule.high)
        return formatPosition(rule, rule.high);
    if (value < rule.low)
        return formatPosition(rule, rule.low);
    return shown;
}

QString spinText(const PositionRule &rule, const QString &text, bool up)
{
    QString t = text;
    std::optional<double> v = readPositionNumber(t);
    if (!v) {
        t = QString::fromLatin1(up ? rule.fallbackUp : rule.fallback);
        v = t.toDouble();
    }
    // The bound is tested before the step, so txt_ZIP_top "29.5" with Up gives 30.5, written "31".
    // At or past the bound, the text comes back as typed, not reformatted.
    if (up && *v < rule.high)
        return formatPosition(rule, *v + rule.step);
    if (!up && *v > rule.low)
        return formatPosition(rule, *v - rule.step);
    return t;
}

QString loadText(const PositionRule &rule, const QVariant &stored)
{
    if (!stored.isValid())
        return QString::fromLatin1(rule.registryDefault);
    const QString s = stored.toString();
    // The stored text is neither reformatted nor bounded here; a stored empty text is a valid
    // value and gets the load fallback, not the registry default.
    return readPositionNumber(s) ? s : QString::fromLatin1(rule.loadFallback);
}

} // namespace tolva::labels
