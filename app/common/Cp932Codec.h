#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tolva {

// CP932 (Windows-31J) through iconv "CP932" — never "SHIFT_JIS", which differs on ～ and － and
// lacks the NEC and IBM extensions (①, 髙).
//
// Strict: the first character (encoding) or byte (decoding) that cannot be converted is reported
// and nothing is returned. Lenient, as the Windows conversion did: a character CP932 cannot carry
// becomes "?", and an undecodable byte sequence becomes "・" (U+30FB).
class Cp932Codec
{
public:
    enum class Mode { Strict, Lenient };

    struct Encoded
    {
        QByteArray bytes;
        bool ok = true;
        qsizetype badIndex = -1; // strict: index in the text of the first unmappable character
        QString badChar; // that character
    };
    struct Decoded
    {
        QString text;
        bool ok = true;
        qsizetype badOffset = -1; // strict: offset of the first undecodable byte
    };

    static Encoded encode(const QString &text, Mode mode);
    static Decoded decode(const QByteArray &bytes, Mode mode);

    // Lenient, from UTF-8 straight onto the end of `out` (a large export skips the UTF-16 text).
    // A malformed UTF-8 sequence becomes "?" as well.
    static void appendUtf8(QByteArray &out, QByteArrayView utf8);

    // Lenient shortcuts.
    static QByteArray fromUnicode(const QString &text) { return encode(text, Mode::Lenient).bytes; }
    static QString toUnicode(const QByteArray &bytes) { return decode(bytes, Mode::Lenient).text; }
};

} // namespace tolva
