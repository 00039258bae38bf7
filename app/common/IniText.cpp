#include "app/common/IniText.h"

#include <QHash>
#include <QStringDecoder>

namespace tolva {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView withoutBlanks(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && isBlank(bytes.front()))
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && isBlank(bytes.back()))
        bytes.chop(1);
    return bytes;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Strict UTF-8: Qt would read anything else as U+FFFD and write that back.
bool isUtf8(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const auto c = uchar(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        char32_t least = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2, code = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, code = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, code = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (i + length > n)
            return false;
        for (int k = 1; k < length; ++k) {
            const auto d = uchar(bytes[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (d & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// U+FEFF as written: QString::fromUtf8 drops it at the start of the bytes it is given.
QString fromUtf8(QByteArrayView bytes)
{
    QStringDecoder decode(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decode(bytes);
}

// QSettings drops a U+FEFF that starts a section name, a key, or the first text of a value (after
// any escapes that begin it): what it reads there is not what is written.
bool startsWithBom(QByteArrayView bytes)
{
    return bytes.startsWith("\xef\xbb\xbf");
}

QString bomAt(const char *where)
{
    return QString::fromUtf8(where) + QStringLiteral("に見えない文字（U+FEFF）があります");
}

QString quoted(const QString &what)
{
    return QStringLiteral("「") + what + QStringLiteral("」");
}

// A key as QSettings writes it: "\" stands for "/", "%XX" and "%UXXXX" for other characters.
std::optional<QString> decodedKey(const QString &raw, QString &why)
{
    QString out;
    const qsizetype n = raw.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('\\')) {
            out += QLatin1Char('/');
            continue;
        }
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        const bool wide = i + 1 < n && raw.at(i + 1) == QLatin1Char('U');
        const qsizetype first = wide ? i + 2 : i + 1;
        const qsizetype digits = wide ? 4 : 2;
        char16_t code = 0;
        bool ok = first + digits <= n;
        for (qsizetype k = first; ok && k < first + digits; ++k) {
            const int d = raw.at(k).unicode() < 0x80 ? hexDigit(char(raw.at(k).unicode())) : -1;
            ok = d >= 0;
            code = char16_t(code * 16 + d);
        }
        if (!ok) {
            why = QStringLiteral("項目名の「%」の後ろが読み取れません（「%」は「%25」と書きます）");
            return std::nullopt;
        }
        out += QChar(code);
        i = first + digits - 1;
    }
    if (out.isEmpty()) {
        why = QStringLiteral("項目名がありません");
        return std::nullopt;
    }
    if (out.startsWith(QLatin1Char('/')) || out.endsWith(QLatin1Char('/'))
        || out.contains(QLatin1String("//"))) {
        why = QStringLiteral("項目名の区切り「\\」の前後に名前がありません");
        return std::nullopt;
    }
    return out;
}

// One escape after a backslash at raw[i]; the character it stands for, i moved past it.
std::optional<QChar> escaped(QByteArrayView raw, qsizetype &i, QString &why)
{
    static const char from[] = "abfnrtv\"?'\\";
    static const char to[] = "\a\b\f\n\r\t\v\"?'\\";
    if (i + 1 >= raw.size()) {
        why = QStringLiteral("行末が「\\」で、次の行へ続いてしまいます");
        return std::nullopt;
    }
    const char e = raw[i + 1];
    for (int k = 0; from[k] != 0; ++k) {
        if (e == from[k]) {
            i += 2;
            return QChar(QLatin1Char(to[k]));
        }
    }
    const bool hex = e == 'x';
    const bool octal = e >= '0' && e <= '7';
    if (hex || octal) {
        qsizetype j = hex ? i + 2 : i + 1;
        const qsizetype start = j;
        char32_t code = 0;
        for (; j < raw.size(); ++j) {
            const int d = hex ? hexDigit(raw[j]) : (raw[j] >= '0' && raw[j] <= '7' ? raw[j] - '0' : -1);
            if (d < 0)
                break;
            code = code * (hex ? 16 : 8) + char32_t(d);
            if (code > 0xFFFF)
                break;
        }
        if (j > start && code <= 0xFFFF && (code < 0xD800 || code > 0xDFFF)) {
            i = j;
            return QChar(char16_t(code));
        }
        if (j > start) {
            why = quoted(QString::fromLatin1(raw.sliced(i, (code > 0xFFFF ? j + 1 : j) - i)))
                + QStringLiteral("の文字は読み取れません");
            return std::nullopt;
        }
    }
    const QString shown = uchar(e) > 0x20 && uchar(e) < 0x7F ? QString(QLatin1Char(e)) : QString();
    why = quoted(QStringLiteral("\\") + shown)
        + QStringLiteral("は読み取れない書き方です（「\\」は「\\\\」と書きます）");
    return std::nullopt;
}

// The text after "=", as QSettings writes a text: one "…" with escapes inside, or bare with the
// same escapes, without a quote, "," or ";", and without the blanks around it.
std::optional<QString> decodedValue(QByteArrayView raw, QString &why)
{
    const qsizetype n = raw.size();
    qsizetype i = 0;
    while (i < n && isBlank(raw[i]))
        ++i;
    const bool isQuoted = i < n && raw[i] == '"';
    if (isQuoted)
        ++i;
    QString out;
    qsizetype kept = 0; // what an escape gave is never trimmed
    qsizetype runStart = i;
    bool closed = false;
    bool textSeen = false;
    auto flush = [&](qsizetype end) {
        const QByteArrayView run = raw.sliced(runStart, end - runStart);
        if (!textSeen && startsWithBom(run)) {
            why = bomAt("値の初め");
            return false;
        }
        textSeen = textSeen || !run.isEmpty();
        out += fromUtf8(run);
        return true;
    };
    while (i < n) {
        const char c = raw[i];
        if (c == '\\') {
            if (!flush(i))
                return std::nullopt;
            const auto ch = escaped(raw, i, why);
            if (!ch)
                return std::nullopt;
            out += *ch;
            kept = out.size();
            runStart = i;
            continue;
        }
        if (isQuoted && c == '"') {
            if (!flush(i))
                return std::nullopt;
            closed = true;
            ++i;
            break;
        }
        if (!isQuoted && c == '"') {
            why = QStringLiteral("値の途中の「\"」は「\\\"」と書きます");
            return std::nullopt;
        }
        if (!isQuoted && c == ';') {
            why = QStringLiteral("「;」から後ろが読み取られません（「;」を含む値は「\"」で囲みます）");
            return std::nullopt;
        }
        if (!isQuoted && c == ',') {
            why = QStringLiteral("「,」を含む値は「\"」で囲みます");
            return std::nullopt;
        }
        ++i;
    }
    if (isQuoted) {
        if (!closed) {
            why = QStringLiteral("「\"」が閉じていません");
            return std::nullopt;
        }
        while (i < n && isBlank(raw[i]))
            ++i;
        if (i < n) {
            why = QStringLiteral("閉じた「\"」の後ろに文字があります");
            return std::nullopt;
        }
    } else {
        if (!flush(n))
            return std::nullopt;
        while (out.size() > kept && (out.endsWith(QLatin1Char(' ')) || out.endsWith(QLatin1Char('\t'))))
            out.chop(1);
    }
    // QSettings' marks of other types than text: "@@" is a text's own "@".
    if (out.startsWith(QLatin1String("@@")))
        return out.mid(1);
    if (out.startsWith(QLatin1Char('@')) && out.endsWith(QLatin1Char(')'))) {
        why = QStringLiteral("「@」で始まり「)」で終わる値は読み取れません（先頭の「@」は「@@」と書きます）");
        return std::nullopt;
    }
    return out;
}

// What ends the text's last line before a line is added after it: a lone CR at the end of the
// file takes the LF of a CR LF.
QByteArray ending(QByteArrayView text, const QByteArray &eol)
{
    if (text.isEmpty() || text.endsWith('\n'))
        return {};
    return text.endsWith('\r') ? QByteArrayLiteral("\n") : eol;
}

QByteArray escapedKey(const QString &key)
{
    QByteArray out;
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-' || c == '.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        } else {
            out += "%U" + QByteArray::number(c, 16).toUpper().rightJustified(4, '0');
        }
    }
    return out;
}

// As QSettings writes a text, so that files stay readable by it.
QByteArray escapedValue(QString value)
{
    if (value.startsWith(QLatin1Char('@')))
        value.prepend(QLatin1Char('@'));
    QByteArray out;
    bool needsQuotes = false;
    bool escapeDigit = false; // a hex digit after "\x…" or "\0" would join that escape
    QString run;
    auto flush = [&] {
        out += run.toUtf8();
        run.clear();
    };
    for (const QChar qc : value) {
        const char16_t c = qc.unicode();
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        const bool hex = c < 0x80 && hexDigit(char(c)) >= 0;
        if (escapeDigit && hex) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeDigit = false;
        static const QByteArray named("\a\b\f\n\r\t\v\"\\", 9);
        static const char letters[] = "abfnrtv\"\\";
        const qsizetype k = c < 0x80 ? named.indexOf(char(c)) : -1;
        // U+FEFF too: unseen in the file, and QSettings would drop it at the value's start.
        if (k >= 0 || c <= 0x1F || c == 0xFEFF) {
            flush();
            if (k >= 0) {
                out += '\\';
                out += letters[k];
            } else {
                out += (c == 0 ? QByteArray("\\0") : "\\x" + QByteArray::number(c, 16));
                escapeDigit = true;
            }
        } else {
            run += qc;
        }
    }
    flush();
    if (needsQuotes || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}

} // namespace

IniText::IniText(const QByteArray &text) : m_text(text)
{
    parse();
}

// Lines end in LF or CR LF. Blank lines and those starting with ";" or "#" (after blanks) are
// comments; "[NAME]" starts a section; every other line is KEY=VALUE.
void IniText::parse()
{
    m_fault = {};
    m_entries.clear();
    m_blocks.clear();
    const QByteArray &t = m_text;
    const qsizetype n = t.size();
    qsizetype pos = t.startsWith("\xef\xbb\xbf") ? 3 : 0;
    m_blocks.append({QString(), pos}); // keys before the first section
    QHash<QString, int> lineOf; // section "\n" key
    for (int line = 1; pos < n; ++line) {
        const qsizetype lf = t.indexOf('\n', pos);
        const qsizetype next = lf < 0 ? n : lf + 1;
        qsizetype end = lf < 0 ? n : lf;
        // A CR ends the last line too (a CR LF file whose last LF is missing).
        if (end > pos && t[end - 1] == '\r')
            --end;
        const QByteArrayView content(t.constData() + pos, end - pos);
        auto refuse = [&](const QString &why) {
            m_fault = {line, why};
            m_entries.clear();
            m_blocks.clear();
        };
        // QSettings ends a line at a CR as well: the rest would be read as a line of its own.
        if (content.contains('\r'))
            return refuse(QStringLiteral("行の途中に改行文字（CR）があります"));
        qsizetype lead = 0;
        while (lead < content.size() && isBlank(content[lead]))
            ++lead;
        if (lead == content.size() || content[lead] == ';' || content[lead] == '#') {
            pos = next;
            continue;
        }
        if (!isUtf8(content))
            return refuse(QStringLiteral("UTF-8 として読めない文字があります"));
        for (const char c : content) {
            if (uchar(c) < 0x20 && c != '\t')
                return refuse(QStringLiteral("制御文字があります"));
        }
        if (content[lead] == '[') {
            const qsizetype close = content.indexOf(']');
            if (close < 0)
                return refuse(QStringLiteral("「]」がありません"));
            for (qsizetype k = close + 1; k < content.size(); ++k) {
                if (!isBlank(content[k]))
                    return refuse(QStringLiteral("「]」の後ろに文字があります"));
            }
            const QByteArrayView nameBytes = withoutBlanks(content.sliced(lead + 1, close - lead - 1));
            if (startsWithBom(nameBytes))
                return refuse(bomAt("セクション名の先頭"));
            const QString name = fromUtf8(nameBytes);
            if (name.isEmpty())
                return refuse(QStringLiteral("セクション名がありません"));
            for (const char *bad : {"\"", ";", "\\", "%", "["}) {
                if (name.contains(QLatin1String(bad)))
                    return refuse(QStringLiteral("セクション名に") + quoted(QLatin1String(bad))
                        + QStringLiteral("は使えません"));
            }
            m_blocks.append({name, next});
            pos = next;
            continue;
        }
        qsizetype equals = lead;
        while (equals < content.size() && content[equals] != '=' && content[equals] != '"'
            && content[equals] != ';')
            ++equals;
        if (equals == content.size())
            return refuse(QStringLiteral("「=」がありません"));
        if (content[equals] != '=')
            return refuse(QStringLiteral("項目名に") + quoted(QString(QLatin1Char(content[equals])))
                + QStringLiteral("は使えません"));
        const QByteArrayView keyBytes = withoutBlanks(content.sliced(lead, equals - lead));
        if (startsWithBom(keyBytes))
            return refuse(bomAt("項目名の先頭"));
        QString why;
        const auto key = decodedKey(fromUtf8(keyBytes), why);
        if (!key)
            return refuse(why);
        const auto value = decodedValue(content.sliced(equals + 1), why);
        if (!value)
            return refuse(why);
        const QString section = m_blocks.last().section;
        const QString id = section + QLatin1Char('\n') + *key;
        if (const auto seen = lineOf.constFind(id); seen != lineOf.constEnd())
            return refuse(quoted(*key) + QStringLiteral("が %1 行目にもあります").arg(*seen));
        lineOf.insert(id, line);
        qsizetype valueStart = equals + 1;
        while (valueStart < content.size() && isBlank(content[valueStart]))
            ++valueStart;
        m_entries.append({section, *key, *value, pos, pos + valueStart, end, next});
        m_blocks.last().insertAt = next;
        pos = next;
    }
}

std::optional<QString> IniText::value(const QString &section, const QString &key) const
{
    for (const Entry &e : m_entries) {
        if (e.section == section && e.key == key)
            return e.value;
    }
    return std::nullopt;
}

QStringList IniText::keys(const QString &section) const
{
    QStringList out;
    for (const Entry &e : m_entries) {
        if (e.section == section)
            out.append(e.key);
    }
    return out;
}

QByteArray IniText::lineEnd() const
{
    const qsizetype lf = m_text.indexOf('\n');
    if (lf < 0)
        return m_text.endsWith('\r') ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    return lf > 0 && m_text[lf - 1] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

bool IniText::set(const QString &section, const QString &key, const QString &value)
{
    if (!readWhole() || section.isEmpty() || key.isEmpty())
        return false;
    const QByteArray text = escapedValue(value);
    for (const Entry &e : std::as_const(m_entries)) {
        if (e.section != section || e.key != key)
            continue;
        if (e.value == value)
            return true;
        // The key as it is spelt and the blanks around "=" stay; the line end too.
        return changeTo(QByteArray(m_text).replace(e.valueStart, e.contentEnd - e.valueStart, text), section,
            key, &value);
    }
    const QByteArray eol = lineEnd();
    const QByteArray line = escapedKey(key) + '=' + text + eol;
    qsizetype at = -1;
    for (const Block &b : std::as_const(m_blocks)) {
        if (b.section == section)
            at = b.insertAt;
    }
    QByteArray changed = m_text;
    if (at >= 0) {
        // After the section's last key (its header when it has none): comments and blank lines
        // that follow belong to what comes next.
        changed.insert(at, ending(m_text.first(at), eol) + line);
    } else {
        changed += ending(changed, eol);
        // A blank line before the new section, as QSettings writes them.
        bool lastBlank = true;
        for (const char c : QByteArrayView(changed).sliced(changed.lastIndexOf('\n', changed.size() - 2) + 1))
            lastBlank = lastBlank && (isBlank(c) || c == '\r' || c == '\n');
        if (!changed.isEmpty() && !lastBlank)
            changed += eol;
        changed += '[' + escapedKey(section) + ']' + eol + line;
    }
    return changeTo(changed, section, key, &value);
}

bool IniText::remove(const QString &section, const QString &key)
{
    if (!readWhole())
        return false;
    QByteArray changed = m_text;
    const QString under = key + QLatin1Char('/');
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        const Entry &e = m_entries.at(i);
        if (e.section == section && (e.key == key || e.key.startsWith(under)))
            changed.remove(e.lineStart, e.nextLine - e.lineStart);
    }
    if (changed == m_text)
        return true;
    return changeTo(changed, section, key, nullptr);
}

// Takes the edited text only when it reads back whole, with the key as asked and no key other
// than the edited ones changed.
bool IniText::changeTo(QByteArray text, const QString &section, const QString &key, const QString *value)
{
    const IniText before = *this;
    m_text = std::move(text);
    parse();
    bool same = readWhole() && (value ? this->value(section, key) == *value : !this->value(section, key));
    const QString under = key + QLatin1Char('/');
    auto edited = [&](const Entry &e) {
        return e.section == section && (e.key == key || (!value && e.key.startsWith(under)));
    };
    qsizetype others = 0;
    for (const Entry &e : std::as_const(before.m_entries)) {
        if (edited(e))
            continue;
        ++others;
        same = same && this->value(e.section, e.key) == e.value;
    }
    for (const Entry &e : std::as_const(m_entries))
        others -= edited(e) ? 0 : 1;
    if (same && others == 0)
        return true;
    *this = before;
    return false;
}

} // namespace tolva
