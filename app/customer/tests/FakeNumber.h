/*
 * A fixed phone-number object that lets a test drive the customer window's call handler directly.
 * It reports the kind and number given to its constructor, plus constant values of 4, 1, 3, 9 and
 * 30 from Month through Minute. It answers every interface query with kENoInterface and keeps no
 * reference count, so it lives in the scope of the test that creates it.
 */
#pragma once
#include "callerid/RingScout.h"

#include <QString>

namespace tolva::customer::test {

// A number object handed straight to the window's call handler, as the component hands one.
class FakeNumber final : public ::ringscout::IPhoneNumber
{
public:
    FakeNumber(::ringscout::NumberType kind, QString number) : m_kind(kind), m_number(std::move(number)) { }
    ::ringscout::HResult queryInterface(const char *, void **) override { return ::ringscout::kENoInterface; }
    // addRef and release both return 1 and free nothing; the object ends with its owner's scope.
    std::uint32_t addRef() override { return 1; }
    std::uint32_t release() override { return 1; }
    std::int16_t Month() override { return 4; }
    std::int16_t Day() override { return 1; }
    std::int16_t DayOfWeek() override { return 3; }
    std::int16_t Hour() override { return 9; }
    std::int32_t Minute() override { return 30; }
    ::ringscout::NumberType NumType() override { return m_kind; }
    QString Number() override { return m_number; }

private:
    ::ringscout::NumberType m_kind;
    QString m_number;
};

} // namespace tolva::customer::test
