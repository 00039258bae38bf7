#pragma once
#include "common/HttpTransport.h"
#include "common/NetSettings.h"

#include <QString>
#include <stdexcept>

// GetUrlText: one URL fetched as text with the transport and proxy in force.
//
//   Type A (NetMode 0): keeps the window alive while it waits; a failed transfer (no
//                       connection, host unknown, time-out) throws HttpFetchError into the
//                       caller's own error handling.
//   Type B (NetMode 1): blocks; every failure gives the empty text.
//   Type C (NetMode 2): blocks; HTTP/1.0 with the fixed user agent, the key header and no
//                       cache; every failure gives the empty text.
//   Any other NetMode:  the empty text.
//
// An answer whose final status (after redirects) lies outside 200-399 gives the empty text
// for every type. The body is decoded from CP932 as the Windows
// conversion did (an undecodable byte sequence becomes "・"). Every call ends with a 1000 ms pause.
namespace tolva {

class HttpFetchError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class NetProfile { TypeA = 0, TypeB = 1, TypeC = 2 };

// The request one profile makes for a URL under the given settings (no transfer).
HttpRequest urlTextRequest(NetProfile profile, const QString &url, const NetSettings &settings);

QString GetUrlText(const QString &url);

} // namespace tolva
