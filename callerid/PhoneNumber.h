#pragma once
#include "callerid/CallRecord.h"
#include "callerid/ComBase.h"

namespace tolva::ringscout {

// The read-only record object handed to the host (one per call and per memory read).
class PhoneNumber : public RefCounted<::ringscout::IPhoneNumber>
{
public:
    PhoneNumber(); // every number 0, NumType 0, empty Number
    static PhoneNumber *CreateFromPacket(const QByteArray &packet);
    ~PhoneNumber() override;

    ::ringscout::HResult queryInterface(const char *iid, void **out) override
    {
        return queryFor(::ringscout::kIID_IPhoneNumber, iid, out);
    }
    std::int16_t Month() override { return m_rec.month; }
    std::int16_t Day() override { return m_rec.day; }
    std::int16_t DayOfWeek() override { return m_rec.dayOfWeek; }
    std::int16_t Hour() override { return m_rec.hour; }
    std::int32_t Minute() override { return m_rec.minute; }
    ::ringscout::NumberType NumType() override { return m_rec.numType; }
    QString Number() override { return m_rec.number; }

private:
    CallRecord m_rec;
};

} // namespace tolva::ringscout
