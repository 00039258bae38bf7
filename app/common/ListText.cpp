/*
 * Flattens a text to one line by turning each line break into one blank. A text with no break is
 * returned as it is.
 */
#include "common/ListText.h"

#include <algorithm>

namespace tolva {

QString oneLineText(const QString &text)
{
    const auto isBreak = [](QChar c) {
        return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator;
    };
    if (std::none_of(text.cbegin(), text.cend(), isBreak))
        return text; // shared, no copy
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            // A CR LF pair counts as one break, so skipping the LF gives "a\r\nb" as "a b" rather
            // than "a  b" with two blanks.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1Char(' ');
        } else if (isBreak(c)) {
            out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace tolva
