#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>

// One libcurl engine behind every HTTP fetch of the program. A request names its proxy
// explicitly (empty: direct), so proxy variables of the environment never decide.
namespace tolva {

struct HttpRequest
{
    QString url;
    QString proxy; // host, host:port or http://host:port; empty = direct
    QByteArray userAgent;
    QList<QByteArray> headers; // extra header lines, "Name: value"
    bool http10 = false; // HTTP/1.0 request line
    int timeoutMs = 60000; // whole transfer, connection included
    int maxRedirects = 10;
};

struct HttpResponse
{
    bool completed = false; // the server answered (whatever the status)
    bool timedOut = false;
    bool cancelled = false;
    QString error; // why the transfer did not complete: in Japanese, libcurl's text after it
    long status = 0; // final status, after redirects
    QByteArray body;
    QString effectiveUrl; // the URL that gave the final answer

    bool statusOk() const { return completed && status >= 200 && status <= 399; }
};

class HttpTransport
{
public:
    // Blocks the calling thread until the transfer ends. Setting *cancel aborts it.
    static HttpResponse perform(const HttpRequest &request, const std::atomic_bool *cancel = nullptr);

    // Runs the transfer on a worker thread while the calling thread keeps processing its
    // events (timers, paints, clicks). When the event loop is told to quit meanwhile (the
    // application ends), the transfer is aborted and the response says cancelled. An object
    // deleted later meanwhile (a window closed with WA_DeleteOnClose) lives until the call returns.
    static HttpResponse performProcessingEvents(const HttpRequest &request);

    // The proxy as libcurl wants it; a proxy without a port gets port 80, as the Windows
    // clients assumed.
    static QString proxyUrl(const QString &proxy);
};

} // namespace tolva
