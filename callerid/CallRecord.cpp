/*
 * Decodes one 31-byte caller-ID record into month, day, weekday, hour, minute, number kind and
 * number text. Every helper first passes the packet through padded, which cuts it to 31 bytes or
 * fills it with NULs, so the fixed offsets can never read past the end. twoDigits reads the
 * two-character date and time fields, kindOf classifies the byte at offset 10, and numberField
 * takes bytes 10 to 29.
 */
#include "callerid/CallRecord.h"

namespace tolva::ringscout {

using namespace ::ringscout;

namespace {
QByteArray padded(const QByteArray &packet)
{
    QByteArray p = packet.left(31);
    if (p.size() < 31)
        p.append(QByteArray(31 - p.size(), '\0'));
    return p;
}
} // namespace

std::int16_t CallRecord::twoDigits(const QByteArray &packet, int offset)
{
    // A NUL ends the field early. Worked cases: " 7" gives 7, "-3" gives -3, "1" followed by NUL
    // gives 1, and "  " or "1a" give -1.
    QByteArray text = padded(packet).mid(offset, 2);
    const int nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    int i = 0;
    while (i < text.size() && text.at(i) == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == '+' || text.at(i) == '-')) {
        negative = text.at(i) == '-';
        ++i;
    }
    if (i >= text.size())
        return -1;
    int value = 0;
    for (; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return static_cast<std::int16_t>(negative ? -value : value);
}

NumberType CallRecord::kindOf(char reason)
{
    if (reason >= '0' && reason <= '9')
        return ntValidNumber;
    switch (reason) {
    case 'P':
        return ntUnnotify;
    case 'O':
    case 'S':
        return ntOutOfRange;
    case 'C':
        return ntPublicPhone;
    case ' ':
        return ntNoNumber;
    default:
        return ntError;
    }
}

QByteArray CallRecord::numberField(const QByteArray &packet)
{
    return padded(packet).mid(10, 20);
}

CallRecord CallRecord::parse(const QByteArray &packet)
{
    const QByteArray p = padded(packet);
    CallRecord r;
    r.month = twoDigits(p, 1);
    r.day = twoDigits(p, 3);
    // The weekday digit is not checked: it is the raw byte minus '0', so a NUL byte gives -48.
    r.dayOfWeek = static_cast<std::int16_t>(static_cast<unsigned char>(p.at(5)) - 48);
    r.hour = twoDigits(p, 6);
    r.minute = twoDigits(p, 8);
    r.numType = kindOf(p.at(10));
    QByteArray field = numberField(p);
    const int nul = field.indexOf('\0');
    if (nul >= 0)
        field.truncate(nul);
    // Trailing blanks and control bytes go, so "0312345678" followed by ten blanks becomes
    // "0312345678". A reason letter at offset 10 stays in the text.
    while (!field.isEmpty() && static_cast<unsigned char>(field.back()) <= ' ')
        field.chop(1);
    r.number = QString::fromLocal8Bit(field);
    return r;
}

} // namespace tolva::ringscout
