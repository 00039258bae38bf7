#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <memory>

// A small HTTP server for tests on 127.0.0.1, on a free port, in a thread of its own (so a
// client that blocks the test's thread is still answered).
//
//   HttpTestServer server;
//   server.setRoute("/ver_info.html", 200, cp932Bytes);
//   server.setRedirect("/old", "/ver_info.html");
//   server.setRoute("/slow", 200, "ok", 500);            // answers after 500 ms
//   server.setNeverAnswer("/hang");                      // reads the request, never answers
//   ... fetch server.url("/ver_info.html") ...
//   server.lastRequest().requestLine  // "GET /ver_info.html HTTP/1.1"
//
// Used as a proxy (the client's proxy set to server.proxyAddress()), it sees the absolute
// URI in the request line; a route is looked up by that URI first, then by its path.
// Unknown paths answer 404. Given a certificate and key (PEM files), it speaks HTTPS.
namespace tolva::test {

struct HttpTestTls
{
    QString certFile;
    QString keyFile;
};

struct HttpTestRequest
{
    QByteArray requestLine; // "GET /path HTTP/1.0"
    QByteArray method;
    QByteArray target; // "/path" or, through a proxy, "http://host/path"
    QByteArray version; // "HTTP/1.0" or "HTTP/1.1"
    QList<QPair<QByteArray, QByteArray>> headers; // in order, names as sent
    QByteArray body;

    // Value of the first header of that name (case-insensitive), or a null array.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

struct HttpTestRoute
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // extra response headers
    int delayMs = 0; // wait before answering
    bool neverAnswer = false; // keep the connection open and silent
    int cutShortBy = 0; // announce the whole body but close after all but this many bytes
};

class HttpTestServer
{
public:
    HttpTestServer();
    explicit HttpTestServer(const HttpTestTls &tls);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer &) = delete;
    HttpTestServer &operator=(const HttpTestServer &) = delete;

    quint16 port() const;
    // "http://127.0.0.1:<port>" + path ("https://" with TLS)
    QString url(const QString &path = QStringLiteral("/")) const;
    // "127.0.0.1:<port>", for use as a proxy setting
    QString proxyAddress() const;

    void setRoute(const QString &pathOrUri, const HttpTestRoute &route);
    void setRoute(const QString &pathOrUri, int status, const QByteArray &body, int delayMs = 0);
    void setRedirect(const QString &pathOrUri, const QString &location, int status = 302);
    void setNeverAnswer(const QString &pathOrUri);

    QList<HttpTestRequest> requests() const;
    HttpTestRequest lastRequest() const; // empty when none came
    int requestCount() const;
    void clearRequests();
    // TLS: connections that started the handshake (whether or not it completed).
    int tlsHandshakes() const;

    // A port on 127.0.0.1 where nothing listens (connections are refused).
    static quint16 unusedPort();

private:
    class Worker;
    friend class Worker;
    bool findRoute(const QByteArray &target, HttpTestRoute *route) const;
    void record(const HttpTestRequest &request);

    mutable QMutex m_mutex;
    QHash<QString, HttpTestRoute> m_routes;
    QList<HttpTestRequest> m_requests;
    std::unique_ptr<Worker> m_thread;
    quint16 m_port = 0;
    bool m_tls = false;
    int m_handshakes = 0;
};

} // namespace tolva::test
