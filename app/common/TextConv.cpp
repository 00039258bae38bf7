/*
 * Cleans text for numbers, single lines and CSV fields, and percent-encodes text as UTF-8. Each
 * function stands alone and returns a new string. GetNumOnly relies on TextWidth::narrow to turn
 * full-width digits into ASCII before it filters.
 */
#include "common/TextConv.h"

#include "common/TextWidth.h"

#include <QStringList>

namespace tolva {

QString GetNumOnly(const QString &text)
{
    const QString narrow = TextWidth::narrow(text);
    QString out;
    // Only U+0030..U+0039 are kept. The narrow step is what lets full-width digits such as "３"
    // count; minus signs, blanks and every other character are dropped.
    for (QChar c : narrow) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            out += c;
    }
    return out;
}

QString DltCRLF(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

QString CsvItemClean(const QString &value)
{
    // Most items need none of the steps below: give them back as they are, without copies.
    bool plain = value.isEmpty() || (value.front() != QLatin1Char(' ') && value.back() != QLatin1Char(' '));
    // The scan looks for every character that the slow path below changes, so a value that passes
    // would come out the same either way.
    for (qsizetype i = 0; plain && i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        plain = c != u'"' && c != u'\'' && c != u',' && c != u'\r' && c != u'\n' && c != 0x0080;
    }
    if (plain)
        return value;
    QString s = value;
    s.remove(QLatin1Char('"'));
    s.replace(QLatin1Char('\''), QChar(0x2019));
    s.replace(QLatin1Char(','), QChar(0xFF0C));
    // Only half-width blanks are trimmed, and trimming runs before CR and LF are removed, so "a
    // \r\n" keeps its blank and gives "a ".
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && s.at(end - 1) == QLatin1Char(' '))
        --end;
    s = s.mid(begin, end - begin);
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    s.remove(QChar(0x0080));
    return s;
}

QString GetCsvItem(const QString &line, const QString &delimiter, int n)
{
    if (n < 0 || delimiter.isEmpty())
        return {};
    // Prepending the delimiter makes part 0 always empty and puts field n at index n. "a,b" with
    // "," splits into "", "a", "b", so n=1 gives "a", while n=0 or n=5 falls back to part 0 and
    // gives "".
    const QStringList parts = (delimiter + line).split(delimiter);
    QString item = n < parts.size() ? parts.at(n) : parts.at(0);
    item.remove(QLatin1Char('"'));
    item.replace(QLatin1Char('\''), QChar(0x2019));
    return item;
}

int CsvItemCount(QStringView line)
{
    if (line.isEmpty())
        return 0;
    int commas = 0;
    qsizetype pos = 0;
    while (pos < line.size()) {
        // A quoted run is skipped whole, so its commas are not counted: "a,b",c counts one comma
        // and returns 2.
        if (line.at(pos) == QLatin1Char('"')) {
            const qsizetype close = line.indexOf(QLatin1Char('"'), pos + 1);
            if (close < 0)
                return 0;
            pos = close + 1;
        }
        if (pos < line.size() && line.at(pos) == QLatin1Char(','))
            ++commas;
        ++pos;
    }
    return commas + 1;
}

QString UrlEncodeUTF8(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    auto byte = [&](unsigned b) {
        out += QLatin1Char('%');
        out += QLatin1Char(hex[(b >> 4) & 0xF]);
        out += QLatin1Char(hex[b & 0xF]);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // A surrogate pair is combined into one code point and both halves are consumed, so a
        // character above U+FFFF becomes four UTF-8 bytes rather than two encoded halves.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), text.at(i + 1).unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD; // a lone surrogate half has no UTF-8 form
        }
        if (c == U' ') {
            out += QLatin1Char('+');
        } else if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')
            || c == U'@' || c == U'*' || c == U'-' || c == U'.' || c == U'_') {
            out += QChar(char16_t(c));
        } else if (c < 0x80) {
            // ASCII outside the kept set, "+" among it, gets one %XX, so a literal plus stays
            // distinct from an encoded blank.
            byte(c);
        } else if (c < 0x800) {
            // Two-byte form: "é" (U+00E9) gives 0xC3 0xA9, written "%C3%A9".
            byte(0xC0 | (c >> 6));
            byte(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            byte(0xE0 | (c >> 12));
            byte(0x80 | ((c >> 6) & 0x3F));
            byte(0x80 | (c & 0x3F));
        } else {
            byte(0xF0 | (c >> 18));
            byte(0x80 | ((c >> 12) & 0x3F));
            byte(0x80 | ((c >> 6) & 0x3F));
            byte(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace tolva
