/*
 * Builds the host's call-record objects: CreateFromPacket parses a packet once into the record the
 * getters return, and creation and destruction are traced in the log.
 */
#include "callerid/PhoneNumber.h"

#include "callerid/FileLogger.h"

namespace tolva::ringscout {

PhoneNumber::PhoneNumber()
{
    ObjLog(this, QStringLiteral("IPhoneNumber オブジェクト生成"), kLogTrace);
}

PhoneNumber *PhoneNumber::CreateFromPacket(const QByteArray &packet)
{
    auto *p = new PhoneNumber;
    // The caller receives the raw pointer from new, with the parsed record already in place.
    p->m_rec = CallRecord::parse(packet);
    return p;
}

PhoneNumber::~PhoneNumber()
{
    ObjLog(this, QStringLiteral("IPhoneNumber オブジェクト廃棄"), kLogTrace);
}

} // namespace tolva::ringscout
