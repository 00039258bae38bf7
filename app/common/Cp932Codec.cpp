#include "common/Cp932Codec.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <stdexcept>

namespace tolva {

namespace {

// The conversion itself is iconv's "CP932". Calling iconv for every character costs more than the
// rest of a large import or export, so iconv's answer for each byte pair and each character of
// the basic plane is asked once per process and kept in two tables.
class Iconv
{
public:
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("文字コードを変換できません。(") + from + " → " + to + ")");
    }
    ~Iconv() { iconv_close(m_cd); }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // Converts one whole input. Returns the bytes written, or -1 when iconv refuses any of it.
    int convert(const char *in, size_t inLeft, char *out, size_t outSize)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char *i = const_cast<char *>(in);
        char *o = out;
        size_t oLeft = outSize;
        if (iconv(m_cd, &i, &inLeft, &o, &oLeft) == size_t(-1) || inLeft != 0)
            return -1;
        if (iconv(m_cd, nullptr, nullptr, &o, &oLeft) == size_t(-1))
            return -1;
        return int(outSize - oLeft);
    }

private:
    iconv_t m_cd;
};

constexpr char16_t kNoChar = 0xFFFF; // not a character CP932 decodes to
constexpr quint16 kNoBytes = 0xFFFF; // not a byte sequence CP932 encodes to

struct DecodeTable
{
    enum : char { Invalid, Single, Lead };
    std::array<char, 256> kind {};
    std::array<char16_t, 256> single {};
    std::array<char16_t, 65536> pair {}; // lead << 8 | trail
};

struct EncodeTable
{
    std::array<quint16, 65536> bytes {}; // <= 0xFF: one byte; else lead << 8 | trail
};

char16_t oneUnit(const char *utf16, int n)
{
    if (n != 2)
        return kNoChar;
    return char16_t(static_cast<unsigned char>(utf16[0]) | (static_cast<unsigned char>(utf16[1]) << 8));
}

const DecodeTable &decodeTable()
{
    static const std::unique_ptr<DecodeTable> table = [] {
        auto t = std::make_unique<DecodeTable>();
        t->pair.fill(kNoChar);
        Iconv cd("UTF-16LE", "CP932");
        char out[16];
        for (int b = 0; b < 256; ++b) {
            const char in = char(b);
            const int n = cd.convert(&in, 1, out, sizeof out);
            if (n >= 0) {
                t->single[size_t(b)] = oneUnit(out, n);
                t->kind[size_t(b)]
                    = t->single[size_t(b)] == kNoChar ? DecodeTable::Invalid : DecodeTable::Single;
                continue;
            }
            // A byte iconv takes only with a second one is a lead byte.
            bool lead = false;
            for (int trail = 0; trail < 256; ++trail) {
                const char two[2] = {char(b), char(trail)};
                const char16_t c = oneUnit(out, cd.convert(two, 2, out, sizeof out));
                if (c != kNoChar) {
                    t->pair[size_t(b << 8 | trail)] = c;
                    lead = true;
                }
            }
            t->kind[size_t(b)] = lead ? DecodeTable::Lead : DecodeTable::Invalid;
        }
        return t;
    }();
    return *table;
}

const EncodeTable &encodeTable()
{
    static const std::unique_ptr<EncodeTable> table = [] {
        auto t = std::make_unique<EncodeTable>();
        t->bytes.fill(kNoBytes);
        Iconv cd("CP932", "UTF-16LE");
        char out[16];
        for (int u = 0; u < 65536; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF)
                continue; // half of a pair; CP932 has nothing outside the basic plane
            const char in[2] = {char(u & 0xFF), char(u >> 8)};
            const int n = cd.convert(in, 2, out, sizeof out);
            const auto b0 = static_cast<unsigned char>(out[0]);
            if (n == 1)
                t->bytes[size_t(u)] = b0;
            else if (n == 2 && b0 > 0)
                t->bytes[size_t(u)] = quint16(b0 << 8 | static_cast<unsigned char>(out[1]));
        }
        return t;
    }();
    return *table;
}

bool isTrailByte(unsigned char b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

} // namespace

Cp932Codec::Encoded Cp932Codec::encode(const QString &text, Mode mode)
{
    const EncodeTable &t = encodeTable();
    Encoded result;
    result.bytes.resize(text.size() * 2); // never more than two bytes per UTF-16 unit
    char *out = result.bytes.data();
    const auto *s = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        const quint16 b = t.bytes[c];
        if (b != kNoBytes) {
            if (b > 0xFF)
                *out++ = char(b >> 8);
            *out++ = char(b & 0xFF);
            continue;
        }
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1]);
        if (mode == Mode::Strict) {
            result.ok = false;
            result.badIndex = i;
            result.badChar = text.mid(i, pair ? 2 : 1);
            result.bytes.clear();
            return result;
        }
        *out++ = '?';
        if (pair)
            ++i;
    }
    result.bytes.truncate(out - result.bytes.constData());
    return result;
}

void Cp932Codec::appendUtf8(QByteArray &out, QByteArrayView utf8)
{
    const EncodeTable &t = encodeTable();
    const qsizetype at = out.size();
    out.resize(at + utf8.size()); // never more bytes than UTF-8 takes
    char *o = out.data() + at;
    const auto *in = reinterpret_cast<const unsigned char *>(utf8.data());
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = in[i];
        char32_t c;
        int len;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F;
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F;
            len = 3;
        } else {
            c = 0; // four bytes (beyond the basic plane) or no lead byte: no CP932 character
            len = b >= 0xF0 && b <= 0xF4 ? 4 : 1;
        }
        const bool beyond = len == 4;
        bool ok = i + len <= n && (b < 0x80 || (b >= 0xC2 && b <= 0xF4));
        for (int k = 1; ok && k < len; ++k) {
            ok = (in[i + k] & 0xC0) == 0x80;
            c = (c << 6) | (in[i + k] & 0x3F);
        }
        if (!ok) {
            *o++ = '?';
            ++i; // resynchronise at the next byte
            continue;
        }
        i += len;
        const quint16 bytes = beyond ? kNoBytes : t.bytes[c];
        if (bytes == kNoBytes) {
            *o++ = '?';
        } else {
            if (bytes > 0xFF)
                *o++ = char(bytes >> 8);
            *o++ = char(bytes & 0xFF);
        }
    }
    out.truncate(o - out.constData());
}

Cp932Codec::Decoded Cp932Codec::decode(const QByteArray &bytes, Mode mode)
{
    const DecodeTable &t = decodeTable();
    Decoded result;
    result.text.resize(bytes.size()); // never more than one UTF-16 unit per byte
    QChar *out = result.text.data();
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = in[i];
        const char kind = t.kind[b];
        if (kind == DecodeTable::Single) {
            *out++ = QChar(t.single[b]);
            ++i;
            continue;
        }
        if (kind == DecodeTable::Lead && i + 1 < n) {
            const char16_t c = t.pair[size_t(b << 8 | in[i + 1])];
            if (c != kNoChar) {
                *out++ = QChar(c);
                i += 2;
                continue;
            }
        }
        if (mode == Mode::Strict) {
            result.ok = false;
            result.badOffset = i;
            result.text.clear();
            return result;
        }
        // One undecodable character: a lead byte with its trail byte, or a single byte.
        *out++ = QChar(0x30FB);
        i += (kind == DecodeTable::Lead && i + 1 < n && isTrailByte(in[i + 1])) ? 2 : 1;
    }
    result.text.truncate(out - result.text.constData());
    return result;
}

} // namespace tolva
