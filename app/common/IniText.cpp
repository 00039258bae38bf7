#include "common/IniText.h"

namespace tolva {

namespace {

bool isNewline(char c)
{
    return c == '\n' || c == '\r';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || isNewline(c);
}

} // namespace

// Walks the text the way QSettings' ini reader splits it into lines: a quote toggles until the
// next quote, a backslash takes the next byte whatever it is, ";" at the start of a line makes
// it a comment and elsewhere ends the line's value.
IniText::Fault IniText::firstFault(const QByteArray &text)
{
    const qsizetype n = text.size();
    qsizetype i = text.startsWith("\xef\xbb\xbf") ? 3 : 0;
    int line = 1;
    // "\r\n" is one line end, as for the reader.
    auto newlineAt = [&](qsizetype &at) {
        if (text.at(at) == '\r' && at + 1 < n && text.at(at + 1) == '\n')
            ++at;
        ++at;
        ++line;
    };
    auto skipToLineEnd = [&] {
        while (i < n && !isNewline(text.at(i)))
            ++i;
    };
    while (i < n) {
        if (isNewline(text.at(i))) {
            newlineAt(i);
            continue;
        }
        if (isSpace(text.at(i))) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        if (text.at(i) == ';') {
            skipToLineEnd();
            continue;
        }
        bool inQuotes = false;
        bool hasEquals = false;
        qsizetype end = -1; // where an unquoted ";" cuts the line
        while (i < n && (inQuotes || !isNewline(text.at(i)))) {
            const char c = text.at(i++);
            if (isNewline(c))
                return {line, QStringLiteral("「\"」が閉じていません")};
            if (c == '\\' && i < n) {
                if (isNewline(text.at(i)))
                    return {line, QStringLiteral("行末が「\\」で、次の行へ続いてしまいます")};
                ++i;
            } else if (c == '"') {
                inQuotes = !inQuotes;
            } else if (c == '=' && !inQuotes) {
                hasEquals = true;
            } else if (c == ';' && !inQuotes) {
                end = i - 1;
                skipToLineEnd();
            }
        }
        if (inQuotes)
            return {line, QStringLiteral("「\"」が閉じていません")};
        const QByteArray read = text.mid(start, (end < 0 ? i : end) - start);
        if (read.startsWith('[')) {
            if (!read.contains(']'))
                return {line, QStringLiteral("「]」がありません")};
            continue;
        }
        if (!hasEquals)
            return {line, QStringLiteral("「=」がありません")};
        if (end >= 0)
            return {line, QStringLiteral("「;」から後ろが読み取られません")};
    }
    return {};
}

} // namespace tolva
