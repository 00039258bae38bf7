/*
 * Builds the HTTP request for each network profile and fetches a URL as text decoded from CP932.
 * GetUrlText reads the network settings once, chooses the profile from NetMode, and passes the
 * request that urlTextRequest built to the transport. Only mode 0 turns an incomplete transfer
 * into an HttpFetchError.
 */
#include "common/UrlText.h"

#include "common/Clock.h"
#include "common/Cp932Codec.h"

namespace tolva {

namespace {

// The user agents the Windows clients of each transport sent, so the servers' logs and
// filters keep seeing the same clients.
const QByteArray kAgentA = QByteArrayLiteral("Microsoft URL Control - 6.00.8862");
const QByteArray kAgentB = QByteArrayLiteral("Mozilla/4.0 (compatible; Win32; WinHttp.WinHttpRequest.5)");
const QByteArray kAgentC
    = QByteArrayLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322)");

constexpr int kPauseAfterFetchMs = 1000;

} // namespace

HttpRequest urlTextRequest(NetProfile profile, const QString &url, const NetSettings &settings)
{
    HttpRequest r;
    r.url = url;
    r.timeoutMs = NetSettings::timeoutMs();
    // The profiles apply the proxy differently: A and C use it for any non-zero netProxyFlg, B
    // only for exactly 1, so a flag of 2 sends B direct.
    switch (profile) {
    case NetProfile::TypeA:
        r.userAgent = kAgentA;
        if (settings.netProxyFlg != 0)
            r.proxy = settings.netProxy;
        break;
    case NetProfile::TypeB:
        r.userAgent = kAgentB;
        if (settings.netProxyFlg == 1)
            r.proxy = settings.netProxy;
        break;
    case NetProfile::TypeC: {
        r.userAgent = kAgentC;
        r.http10 = true;
        if (settings.netProxyFlg != 0)
            r.proxy = settings.netProxy;
        // Always from the server, never from a cache on the way.
        r.headers << QByteArrayLiteral("Pragma: no-cache") << QByteArrayLiteral("Cache-Control: no-cache");
        // The key header is added only when keyHeader() returns a non-empty line.
        const QByteArray key = NetSettings::keyHeader();
        if (!key.isEmpty())
            r.headers << key;
        break;
    }
    }
    return r;
}

QString GetUrlText(const QString &url)
{
    const NetSettings settings = netSettings();
    QString text;
    QString failure;

    switch (settings.netMode) {
    case 0: {
        const HttpResponse resp
            = HttpTransport::performProcessingEvents(urlTextRequest(NetProfile::TypeA, url, settings));
        // Only this mode treats an incomplete transfer as an error. A completed answer with a
        // failing status still gives the empty text, without a throw.
        if (!resp.completed)
            failure = QStringLiteral("通信エラーが発生しました。") + resp.error;
        else if (resp.statusOk())
            text = Cp932Codec::toUnicode(resp.body);
        break;
    }
    case 1:
    case 2: {
        const NetProfile p = settings.netMode == 1 ? NetProfile::TypeB : NetProfile::TypeC;
        const HttpResponse resp = HttpTransport::perform(urlTextRequest(p, url, settings));
        if (resp.statusOk())
            text = Cp932Codec::toUnicode(resp.body);
        break;
    }
    default:
        break;
    }

    // The pause comes before the throw, so failing calls wait as well.
    Clock::instance().sleepMs(kPauseAfterFetchMs);
    if (!failure.isEmpty())
        throw HttpFetchError(failure.toStdString());
    return text;
}

} // namespace tolva
