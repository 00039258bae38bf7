/*
 * Serves scripted HTTP answers from a worker thread with its own event loop; the constructor
 * starts that thread and blocks on a semaphore until the listening port is known. Each connection
 * gathers bytes until parseRequest sees the headers and the announced body. The request is then
 * recorded, a route is looked up by its target (absolute URI first, then path and query), and the
 * answer is written once before the connection closes. Routes, recorded requests and the handshake
 * count live in the owner and are shared with the worker under m_mutex, so tests may read or
 * change them while clients connect.
 */
#include "testsupport/HttpTestServer.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace tolva::test {

// A linear scan returns the first match, so later duplicates are ignored; a missing header yields
// a null array.
QByteArray HttpTestRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

bool HttpTestRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

// Only the listed codes get their usual phrase; any other status, e.g. 418, goes out as "418
// Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Parses one request from the buffer; false while it is incomplete.
bool parseRequest(const QByteArray &buffer, HttpTestRequest *req)
{
    // Headers end at the first blank line; splitting on '\n' and trimming each line also drops its
    // '\r'.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    req->requestLine = lines.value(0).trimmed();
    const QList<QByteArray> parts = req->requestLine.split(' ');
    req->method = parts.value(0);
    req->target = parts.value(1);
    req->version = parts.value(2);
    req->headers.clear();
    // Lines without a colon, or starting with one, are skipped.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            req->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // A missing or unreadable Content-Length counts as 0, so the request is complete once the
    // headers end. Example: headers end at offset 100 with Content-Length 10, so 114 bytes are
    // needed.
    const qsizetype length = req->header("Content-Length").toLongLong();
    if (buffer.size() < end + 4 + length)
        return false;
    req->body = buffer.mid(end + 4, length);
    return true;
}

} // namespace

class HttpTestServer::Worker : public QThread
{
public:
    Worker(HttpTestServer *owner, const HttpTestTls &tls) : m_owner(owner), m_tls(tls) { }

    quint16 port = 0;
    QSemaphore ready;

protected:
    // The servers are created inside run() so that they belong to the worker thread and their
    // signals are handled by its exec() loop.
    void run() override
    {
        std::unique_ptr<QTcpServer> server;
        // An empty certFile means plain HTTP; keyFile is read only together with a certificate.
        if (m_tls.certFile.isEmpty()) {
            server = std::make_unique<QTcpServer>();
        } else {
            auto ssl = std::make_unique<QSslServer>();
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            QFile cert(m_tls.certFile), key(m_tls.keyFile);
            cert.open(QIODevice::ReadOnly);
            key.open(QIODevice::ReadOnly);
            conf.setLocalCertificate(QSslCertificate(&cert, QSsl::Pem));
            conf.setPrivateKey(QSslKey(&key, QSsl::Rsa, QSsl::Pem));
            ssl->setSslConfiguration(conf);
            QObject::connect(ssl.get(), &QSslServer::startedEncryptionHandshake, ssl.get(), [this] {
                QMutexLocker lock(&m_owner->m_mutex);
                ++m_owner->m_handshakes;
            });
            server = std::move(ssl);
        }
        // Port 0 lets the system choose a free port; port is set before ready.release(), so the
        // constructor reads it only after acquire().
        server->listen(QHostAddress::LocalHost, 0);
        port = server->serverPort();
        QTcpServer *s = server.get();
        // Drains every pending connection on each signal, so none waits for a later one.
        QObject::connect(s, &QTcpServer::pendingConnectionAvailable, s, [this, s] {
            while (QTcpSocket *socket = s->nextPendingConnection())
                serve(socket);
        });
        ready.release();
        exec();
    }

private:
    void serve(QTcpSocket *socket)
    {
        // The buffer is heap-allocated and freed when the socket is destroyed, so it lasts exactly
        // as long as the connection.
        auto *buffer = new QByteArray;
        QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            // Only the first complete request on a connection is answered; any bytes after it are
            // read and thrown away.
            if (socket->property("handled").toBool()) {
                socket->readAll();
                return;
            }
            buffer->append(socket->readAll());
            HttpTestRequest req;
            if (!parseRequest(*buffer, &req))
                return;
            socket->setProperty("handled", true);
            m_owner->record(req);
            HttpTestRoute route;
            if (!m_owner->findRoute(req.target, &route)) {
                route.status = 404;
                route.body = "Not Found";
            }
            // With neverAnswer the socket stays open and silent until the client disconnects or
            // the worker stops.
            if (route.neverAnswer)
                return;
            // The guard lets a delayed answer do nothing if the socket was deleted meanwhile, e.g.
            // after the client disconnected.
            QPointer<QTcpSocket> guard(socket);
            auto answer = [guard, route] {
                if (!guard)
                    return;
                QByteArray out = "HTTP/1.1 " + QByteArray::number(route.status) + ' '
                    + reasonPhrase(route.status) + "\r\n";
                out += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
                out += "Connection: close\r\n";
                for (const auto &h : route.headers)
                    out += h.first + ": " + h.second + "\r\n";
                // Content-Length announces the whole body while cutShortBy bytes are withheld: a
                // 10-byte body with cutShortBy 3 announces 10 and sends 7.
                out += "\r\n" + route.body.left(route.body.size() - route.cutShortBy);
                guard->write(out);
                guard->disconnectFromHost();
            };
            // The timer is parented to the socket, so it is dropped together with it.
            if (route.delayMs > 0)
                QTimer::singleShot(route.delayMs, socket, answer);
            else
                answer();
        });
    }

    HttpTestServer *m_owner;
    HttpTestTls m_tls;
};

// Delegates with an empty HttpTestTls, which selects plain HTTP.
HttpTestServer::HttpTestServer() : HttpTestServer(HttpTestTls {}) { }

HttpTestServer::HttpTestServer(const HttpTestTls &tls)
    : m_thread(std::make_unique<Worker>(this, tls)), m_tls(!tls.certFile.isEmpty())
{
    // Blocks until the worker is listening, so port() and url() are valid as soon as construction
    // returns.
    m_thread->start();
    m_thread->ready.acquire();
    m_port = m_thread->port;
}

// quit() ends exec(), and wait() lets run() return and destroy the server before the Worker object
// itself is deleted.
HttpTestServer::~HttpTestServer()
{
    m_thread->quit();
    m_thread->wait();
}

quint16 HttpTestServer::port() const
{
    return m_port;
}

QString HttpTestServer::url(const QString &path) const
{
    // The path is appended as given, so it should begin with "/".
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port)
        .arg(path);
}

QString HttpTestServer::proxyAddress() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

void HttpTestServer::setRoute(const QString &pathOrUri, const HttpTestRoute &route)
{
    QMutexLocker lock(&m_mutex);
    // insert replaces any route already set for the same key.
    m_routes.insert(pathOrUri, route);
}

void HttpTestServer::setRoute(const QString &pathOrUri, int status, const QByteArray &body, int delayMs)
{
    HttpTestRoute r;
    r.status = status;
    r.body = body;
    r.delayMs = delayMs;
    setRoute(pathOrUri, r);
}

void HttpTestServer::setRedirect(const QString &pathOrUri, const QString &location, int status)
{
    HttpTestRoute r;
    r.status = status;
    r.body = "moved";
    r.headers.append({"Location", location.toUtf8()});
    setRoute(pathOrUri, r);
}

void HttpTestServer::setNeverAnswer(const QString &pathOrUri)
{
    HttpTestRoute r;
    r.neverAnswer = true;
    setRoute(pathOrUri, r);
}

QList<HttpTestRequest> HttpTestServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

HttpTestRequest HttpTestServer::lastRequest() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.isEmpty() ? HttpTestRequest() : m_requests.last();
}

int HttpTestServer::requestCount() const
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_requests.size());
}

void HttpTestServer::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

int HttpTestServer::tlsHandshakes() const
{
    QMutexLocker lock(&m_mutex);
    return m_handshakes;
}

// The port comes from a listener that is closed at once, so nothing listens there unless something
// else takes it later.
quint16 HttpTestServer::unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

bool HttpTestServer::findRoute(const QByteArray &target, HttpTestRoute *route) const
{
    QMutexLocker lock(&m_mutex);
    const QString t = QString::fromUtf8(target);
    auto it = m_routes.constFind(t);
    if (it == m_routes.constEnd() && t.contains(QStringLiteral("://"))) {
        const QUrl u(t);
        QString path = u.path(QUrl::FullyEncoded);
        if (path.isEmpty())
            path = QStringLiteral("/");
        if (u.hasQuery())
            path += QLatin1Char('?') + u.query(QUrl::FullyEncoded);
        it = m_routes.constFind(path);
    }
    if (it == m_routes.constEnd())
        return false;
    *route = it.value();
    return true;
}

void HttpTestServer::record(const HttpTestRequest &request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}

} // namespace tolva::test
