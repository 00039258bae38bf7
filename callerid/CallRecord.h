#pragma once
#include "callerid/RingScout.h"

#include <QByteArray>
#include <QString>

namespace tolva::ringscout {

// The fields of one 31-byte call record (also the reply to a memory read):
// 0 frame byte, 1 month, 3 day, 5 weekday digit, 6 hour, 8 minute, 10..29 number field
// (digits padded with blanks, or a reason letter at 10), 30 frame byte.
struct CallRecord
{
    std::int16_t month = 0;
    std::int16_t day = 0;
    std::int16_t dayOfWeek = 0;
    std::int16_t hour = 0;
    std::int16_t minute = 0;
    ::ringscout::NumberType numType = ::ringscout::ntValidNumber;
    QString number;

    // Never fails: a field that does not convert becomes -1. A short packet is padded with NULs.
    static CallRecord parse(const QByteArray &packet);
    static ::ringscout::NumberType kindOf(char reason);
    // Two-character field as a signed decimal (leading blanks and a sign accepted), else -1.
    static std::int16_t twoDigits(const QByteArray &packet, int offset);
    // The raw 20 bytes of the number field, untrimmed.
    static QByteArray numberField(const QByteArray &packet);
};

} // namespace tolva::ringscout
