#include "common/Cp932Codec.h"

#include <QList>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace tolva {

namespace {

class Iconv
{
public:
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Iconv() { iconv_close(m_cd); }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // Converts as much as possible. Returns 0 when all input was consumed, else the errno
    // (EILSEQ: bad input at *in; EINVAL: incomplete sequence at the end).
    int convert(const char *&in, size_t &inLeft, QByteArray &out)
    {
        char buf[4096];
        while (inLeft > 0) {
            char *o = buf;
            size_t oLeft = sizeof buf;
            char *i = const_cast<char *>(in);
            const size_t r = iconv(m_cd, &i, &inLeft, &o, &oLeft);
            in = i;
            out.append(buf, qsizetype(sizeof buf - oLeft));
            if (r == size_t(-1) && errno != E2BIG)
                return errno;
        }
        char *o = buf;
        size_t oLeft = sizeof buf;
        iconv(m_cd, nullptr, nullptr, &o, &oLeft);
        out.append(buf, qsizetype(sizeof buf - oLeft));
        return 0;
    }
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool isTrailByte(unsigned char b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

} // namespace

Cp932Codec::Encoded Cp932Codec::encode(const QString &text, Mode mode)
{
    Encoded result;
    // UTF-32 input: one unit per character, so a bad character is skipped and located exactly.
    const QList<uint> ucs = text.toUcs4();
    QList<qsizetype> index; // text index of each code point
    index.reserve(ucs.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        index << i;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    Iconv cd("CP932", "UTF-32LE");
    const char *in = reinterpret_cast<const char *>(ucs.constData());
    size_t left = size_t(ucs.size()) * 4;
    const char *const start = in;
    while (true) {
        const int err = cd.convert(in, left, result.bytes);
        if (err == 0)
            break;
        const qsizetype cp = (in - start) / 4;
        if (mode == Mode::Strict) {
            result.ok = false;
            result.badIndex = cp < index.size() ? index.at(cp) : text.size();
            result.badChar = QString::fromUcs4(reinterpret_cast<const char32_t *>(ucs.constData() + cp), 1);
            result.bytes.clear();
            return result;
        }
        result.bytes.append('?');
        in += 4;
        left -= 4;
        cd.reset();
    }
    return result;
}

Cp932Codec::Decoded Cp932Codec::decode(const QByteArray &bytes, Mode mode)
{
    Decoded result;
    Iconv cd("UTF-16LE", "CP932");
    const char *in = bytes.constData();
    size_t left = size_t(bytes.size());
    QByteArray utf16;
    utf16.reserve(bytes.size() * 2); // never more than one UTF-16 unit per byte
    while (true) {
        const int err = cd.convert(in, left, utf16);
        if (err == 0)
            break;
        if (mode == Mode::Strict) {
            result.ok = false;
            result.badOffset = in - bytes.constData();
            return result;
        }
        // One undecodable character: a lead byte with its trail byte, or a single byte.
        const auto b = static_cast<unsigned char>(*in);
        const size_t skip
            = (isLeadByte(b) && left >= 2 && isTrailByte(static_cast<unsigned char>(in[1]))) ? 2 : 1;
        utf16.append('\xFB').append('\x30'); // U+30FB, little-endian like the rest

        in += skip;
        left -= skip;
        cd.reset();
    }
    result.text.resize(utf16.size() / 2);
    QChar *out = result.text.data();
    const auto *u = reinterpret_cast<const unsigned char *>(utf16.constData());
    for (qsizetype i = 0; i < result.text.size(); ++i)
        out[i] = QChar(char16_t(u[2 * i] | (u[2 * i + 1] << 8)));
    return result;
}

} // namespace tolva
