#include "mail/MailMessage.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace tolva::mail {

namespace {

// SMTP lines may not exceed 998 octets.
constexpr qsizetype kMaxLine = 998;

// CP932 text carries these where JIS X 0208 has the code points on the right.
char16_t mapCp932Form(char16_t u)
{
    switch (u) {
    case 0xFF5E:
        return 0x301C; // ～
    case 0xFF0D:
        return 0x2212; // －
    case 0x2225:
        return 0x2016; // ∥
    case 0xFFE0:
        return 0x00A2; // ￠
    case 0xFFE1:
        return 0x00A3; // ￡
    case 0xFFE2:
        return 0x00AC; // ￢
    default:
        return u;
    }
}

QString mapCp932Forms(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(mapCp932Form(c.unicode()));
    return out;
}

class Iso2022Jp
{
public:
    Iso2022Jp() : m_cd(iconv_open("ISO-2022-JP", "UTF-8")) { }
    ~Iso2022Jp()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Iso2022Jp(const Iso2022Jp &) = delete;
    Iso2022Jp &operator=(const Iso2022Jp &) = delete;

    std::optional<QByteArray> convert(const QByteArray &utf8)
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return std::nullopt;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        QByteArray out(utf8.size() * 4 + 16, Qt::Uninitialized);
        char *in = const_cast<char *>(utf8.constData());
        size_t inLeft = static_cast<size_t>(utf8.size());
        char *o = out.data();
        size_t oLeft = static_cast<size_t>(out.size());
        if (iconv(m_cd, &in, &inLeft, &o, &oLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        // The flush writes the closing ESC ( B.
        if (iconv(m_cd, nullptr, nullptr, &o, &oLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        out.truncate(out.size() - static_cast<qsizetype>(oLeft));
        return out;
    }

private:
    iconv_t m_cd;
};

Iso2022Jp &converter()
{
    thread_local Iso2022Jp cd;
    return cd;
}

// Composing a mail asked iconv for every line and every header character, which cost more
// than sending the mail. A character's JIS X 0208 code is now asked once per thread and kept;
// text of ASCII and JIS X 0208 alone is encoded from the codes, anything else (JIS X 0201
// Roman, characters without a form) still goes through iconv, so the bytes stay iconv's.
constexpr quint16 kNotKnown = 0;
constexpr quint16 kNoJis0208 = 1; // codes are two bytes 0x21-0x7E each, never 0 or 1

// This thread's codes, indexed by UTF-16 unit: kNotKnown until asked.
quint16 *jisCodes()
{
    thread_local std::unique_ptr<quint16[]> codes(new quint16[0x10000]());
    return codes.get();
}

quint16 jis0208(quint16 *codes, char16_t u)
{
    quint16 &code = codes[u];
    if (code == kNotKnown) {
        code = kNoJis0208;
        if (!QChar::isSurrogate(u)) {
            const auto bytes = converter().convert(QString(QChar(u)).toUtf8());
            if (bytes && bytes->size() == 8 && bytes->startsWith("\x1b$B") && bytes->endsWith("\x1b(B"))
                code = quint16(quint8(bytes->at(3)) << 8 | quint8(bytes->at(4)));
        }
    }
    return code;
}

// text when it holds ASCII and JIS X 0208 only (CP932 forms mapped), as iconv encodes it:
// ESC $ B before a run of JIS X 0208, ESC ( B before ASCII after one and at the end.
std::optional<QByteArray> jis0208Text(const QString &text)
{
    quint16 *codes = jisCodes();
    // At most 5 bytes a character (an escape and two bytes) and the closing escape.
    QByteArray out(text.size() * 5 + 3, Qt::Uninitialized);
    char *o = out.data();
    bool kanji = false;
    for (QChar c : text) {
        const char16_t u = mapCp932Form(c.unicode());
        if (u < 0x80) {
            if (kanji) {
                o = std::copy_n("\x1b(B", 3, o);
                kanji = false;
            }
            *o++ = char(u);
            continue;
        }
        const quint16 code = jis0208(codes, u);
        if (code == kNoJis0208)
            return std::nullopt;
        if (!kanji) {
            o = std::copy_n("\x1b$B", 3, o);
            kanji = true;
        }
        *o++ = char(code >> 8);
        *o++ = char(code & 0xFF);
    }
    if (kanji)
        o = std::copy_n("\x1b(B", 3, o);
    out.truncate(o - out.constData());
    return out;
}

// The text split into lines at CR LF, CR or LF.
QStringList lines(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        out << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    out << text.mid(start);
    return out;
}

bool isPlainAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// An ASCII display name that needs neither quoting nor encoding.
bool isAtomPhrase(const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool atext = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')
            || QStringLiteral("!#$%&'*+-/=?^_`{|}~ ").contains(c);
        if (!atext)
            return false;
    }
    return true;
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        out += b64.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

QByteArray headerWithWords(const QByteArray &name, const QList<QByteArray> &words)
{
    QByteArray out = name + ": ";
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0)
            out += "\r\n ";
        out += words.at(i);
    }
    return out + "\r\n";
}

// A header value: as it stands when it is short plain ASCII, else B-words.
QByteArray textHeader(const QByteArray &name, const QString &value, bool iso)
{
    const qsizetype prefix = name.size() + 2;
    if (isPlainAscii(value) && !value.contains(QStringLiteral("=?")) && prefix + value.size() <= 76)
        return name + ": " + value.toLatin1() + "\r\n";
    return headerWithWords(name, MailMessage::encodedWords(value, iso, static_cast<int>(76 - prefix)));
}

QByteArray messageId(const QString &fromAddress, const QDateTime &when)
{
    const qsizetype at = fromAddress.lastIndexOf(QLatin1Char('@'));
    const QByteArray domain = at >= 0 ? fromAddress.mid(at + 1).toLatin1() : QByteArray("localhost");
    quint64 r[2];
    QRandomGenerator::system()->fillRange(r);
    return '<' + when.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + '.'
        + QByteArray::number(r[0], 16) + QByteArray::number(r[1], 16) + '@' + domain + '>';
}

} // namespace

QString MailMessage::cleanHeaderValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F))
            continue;
        out += c;
    }
    return out;
}

std::optional<QByteArray> MailMessage::toIso2022Jp(const QString &text)
{
    if (auto bytes = jis0208Text(text))
        return bytes;
    return converter().convert(mapCp932Forms(text).toUtf8());
}

QList<QByteArray> MailMessage::encodedWords(const QString &text, bool iso2022jp, int firstMax, int maxWord)
{
    const QByteArray head = iso2022jp ? "=?ISO-2022-JP?B?" : "=?UTF-8?B?";
    const auto wordLength = [&](qsizetype bytes) { return head.size() + (bytes + 2) / 3 * 4 + 2; };

    // Each whole character (a surrogate pair stays together) with its bytes; in ISO-2022-JP
    // the escape of its character set apart from its bytes, so a word's length is counted
    // without converting it again for every character added.
    struct Piece
    {
        QByteArray escape; // empty: ASCII
        QByteArray bytes;
    };
    QList<Piece> pieces;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len
            = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString ch = text.mid(i, len);
        i += len - 1;
        Piece p;
        const char16_t u = len == 1 ? mapCp932Form(ch.at(0).unicode()) : 0;
        if (!iso2022jp) {
            p.bytes = ch.toUtf8();
        } else if (len == 1 && u < 0x80) {
            p.bytes = QByteArray(1, char(u));
        } else if (const quint16 code = len == 1 ? jis0208(jisCodes(), u) : kNoJis0208; code != kNoJis0208) {
            static const QByteArray kanji("\x1b$B");
            p.escape = kanji;
            const char pair[2] = {char(code >> 8), char(code & 0xFF)};
            p.bytes = QByteArray(pair, 2);
        } else {
            QByteArray b = toIso2022Jp(ch).value_or(QByteArray("?"));
            if (b.startsWith('\x1b')) {
                p.escape = b.left(3);
                b = b.mid(3);
                if (b.endsWith("\x1b(B"))
                    b.chop(3);
            }
            p.bytes = b;
        }
        pieces << p;
    }

    QList<QByteArray> words;
    QByteArray chunk;
    QByteArray set; // escape in force at the chunk's end
    const auto close = [&] {
        if (!set.isEmpty())
            chunk += "\x1b(B";
        words << head + chunk.toBase64() + "?=";
        chunk.clear();
        set.clear();
    };
    for (const Piece &p : std::as_const(pieces)) {
        const int limit = words.isEmpty() ? std::min(firstMax, maxWord) : maxWord;
        const qsizetype switchCost = p.escape != set ? 3 : 0;
        const qsizetype endCost = p.escape.isEmpty() ? 0 : 3;
        if (!chunk.isEmpty() && wordLength(chunk.size() + switchCost + p.bytes.size() + endCost) > limit)
            close();
        if (p.escape != set) {
            chunk += p.escape.isEmpty() ? QByteArray("\x1b(B") : p.escape;
            set = p.escape;
        }
        chunk += p.bytes;
    }
    if (!chunk.isEmpty())
        close();
    return words;
}

QByteArray MailMessage::dateHeader(const QDateTime &when)
{
    static const char *const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const months[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime jst = when.toOffsetFromUtc(9 * 3600);
    const QDate d = jst.date();
    const QTime t = jst.time();
    return QByteArray(days[d.dayOfWeek() - 1]) + ", " + QByteArray::number(d.day()).rightJustified(2, '0')
        + ' ' + months[d.month() - 1] + ' ' + QByteArray::number(d.year()) + ' '
        + t.toString(QStringLiteral("HH:mm:ss")).toLatin1() + " +0900";
}

ComposedMail MailMessage::compose(const MailContent &content)
{
    const QString name = cleanHeaderValue(content.fromName).trimmed();
    const QString subject = cleanHeaderValue(content.subject);
    const QString from = cleanHeaderValue(content.fromAddress);
    const QString to = cleanHeaderValue(content.to);
    const QStringList bodyLines = lines(content.body);

    // ISO-2022-JP only when every text fits it and no body line grows past the SMTP limit.
    QList<QByteArray> isoLines;
    bool iso = toIso2022Jp(name).has_value() && toIso2022Jp(subject).has_value();
    if (iso) {
        isoLines.reserve(bodyLines.size());
        for (const QString &line : bodyLines) {
            auto bytes = toIso2022Jp(line);
            if (!bytes || bytes->size() > kMaxLine) {
                iso = false;
                break;
            }
            isoLines << *bytes;
        }
    }

    ComposedMail mail;
    mail.iso2022jp = iso;
    QByteArray &m = mail.bytes;
    m.reserve(256 + content.body.size() * 3);
    m += "Date: " + dateHeader(content.date) + "\r\n";
    m += "Message-ID: " + messageId(from, content.date) + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    if (name.isEmpty()) {
        m += "From: " + from.toLatin1() + "\r\n";
    } else if (isAtomPhrase(name) && 6 + name.size() + from.size() + 3 <= 76) {
        m += "From: " + name.toLatin1() + " <" + from.toLatin1() + ">\r\n";
    } else {
        QByteArray h = headerWithWords("From", encodedWords(name, iso, 76 - 6));
        h.chop(2);
        m += h + "\r\n <" + from.toLatin1() + ">\r\n";
    }
    m += "To: <" + to.toLatin1() + ">\r\n";
    m += textHeader("Subject", subject, iso);
    if (iso) {
        m += "Content-Type: text/plain; charset=ISO-2022-JP\r\n";
        m += "Content-Transfer-Encoding: 7bit\r\n\r\n";
        for (const QByteArray &line : std::as_const(isoLines))
            m += line + "\r\n";
    } else {
        m += "Content-Type: text/plain; charset=UTF-8\r\n";
        m += "Content-Transfer-Encoding: base64\r\n\r\n";
        m += base64Lines(bodyLines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    }
    return mail;
}

} // namespace tolva::mail
