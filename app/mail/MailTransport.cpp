#include "mail/MailTransport.h"

#include "common/MailSettings.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace tolva::mail {

namespace {

void ensureCurlInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Upload
{
    const QByteArray *data;
    qsizetype pos = 0;
    DataGate *gate = nullptr; // until it decides, the last byte stays back
};

size_t readUpload(char *buffer, size_t size, size_t count, void *userdata)
{
    auto *u = static_cast<Upload *>(userdata);
    const size_t room = size * count;
    size_t left = static_cast<size_t>(u->data->size() - u->pos);
    // The last byte itself waits, not a read after it: libcurl need not ask again once it has
    // the declared size, and the terminating "." would follow at once.
    if (u->gate) {
        if (left > 1) {
            --left;
        } else {
            if (!u->gate->awaitGo())
                return CURL_READFUNC_ABORT;
            u->gate = nullptr;
        }
    }
    const size_t n = std::min(room, left);
    std::memcpy(buffer, u->data->constData() + u->pos, n);
    u->pos += static_cast<qsizetype>(n);
    return n;
}

size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// An aborted gate ends the call before the data is complete.
int checkAbort(void *userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<DataGate *>(userdata)->aborted() ? 1 : 0;
}

// The server's replies kept for the error text: the last one, and the last refusal (SMTP 4xx
// or 5xx, POP3 "-ERR"), which says why a command failed, with the verb of the command it
// answered; the goodbye to the QUIT that follows a failure would hide it.
// A login (AUTH, PASS, APOP) is an exchange whose lines carry the credentials in some form
// (clear, base64, hex, a CRAM response), and a server may echo them in its answers in any
// form: of every line of every answer in such an exchange only the status is kept, and of the
// lines the client sends only a command's verb, so no text of the exchange reaches a message.
struct Replies
{
    QByteArray last;
    QByteArray refusal;
    QByteArray command; // verb of the last command sent
    QByteArray refusedCommand; // verb of the command the refusal answered
    bool inLogin = false; // a login exchange is going on, up to the last line of its last answer
    bool continuing = false; // the server asked for the next line of the exchange
};

// The verbs of the commands whose refusal says what went wrong; other lines going out (the
// answers of an AUTH exchange) are not looked at.
bool isCommandVerb(const QByteArray &verb)
{
    static const char *const verbs[] = {"EHLO", "HELO", "STARTTLS", "AUTH", "MAIL", "RCPT", "DATA", "QUIT",
        "CAPA", "STLS", "USER", "PASS", "APOP", "STAT", "RSET", "NOOP"};
    for (const char *v : verbs)
        if (verb == v)
            return true;
    return false;
}

bool isLoginVerb(const QByteArray &verb)
{
    return verb == "AUTH" || verb == "PASS" || verb == "APOP";
}

// Whether a line is the last of its reply, as libcurl reads replies: SMTP's has a blank or
// nothing after its code ("535-…" lines go before it), a POP reply is one line; a line that is
// neither belongs to a reply still going on.
bool endsReply(const QByteArray &line)
{
    const auto digit
        = [&line](qsizetype i) { return std::isdigit(static_cast<unsigned char>(line[i])) != 0; };
    if (line.size() >= 3 && digit(0) && digit(1) && digit(2))
        return line.size() == 3 || line[3] == ' ';
    return line.startsWith('+') || line.startsWith("-ERR");
}

// The status of a reply without its text: "535 5.7.8", "-ERR", "+OK".
QByteArray statusOnly(const QByteArray &line)
{
    static const QRegularExpression smtp(QStringLiteral("^[0-9]{3}([ -][245]\\.[0-9]{1,3}\\.[0-9]{1,3})?"));
    const QRegularExpressionMatch m = smtp.match(QString::fromLatin1(line));
    if (m.hasMatch())
        return m.captured(0).toLatin1().replace('-', ' ').trimmed();
    for (const char *pop : {"+OK", "-ERR", "+"})
        if (line.startsWith(pop))
            return pop;
    return {};
}

// Of lines going out only the verb is kept, so nothing the client sent (credentials) can end up
// in a text.
int recordReply(CURL *, curl_infotype type, char *data, size_t size, void *userp)
{
    auto *replies = static_cast<Replies *>(userp);
    if (type == CURLINFO_HEADER_OUT) {
        const QByteArray line = QByteArray::fromRawData(data, static_cast<qsizetype>(size));
        if (replies->inLogin && replies->continuing) {
            replies->continuing = false; // a line of the exchange, no command
            return 0;
        }
        qsizetype end = 0;
        while (end < line.size() && end < 8 && std::isalpha(static_cast<unsigned char>(line[end])))
            ++end;
        const QByteArray verb = line.left(end).toUpper();
        const bool whole = end == line.size() || line[end] == ' ' || line[end] == '\r' || line[end] == '\n';
        if (whole && isCommandVerb(verb)) {
            replies->command = verb;
            replies->inLogin = isLoginVerb(verb);
            replies->continuing = false;
        }
        return 0;
    }
    if (type != CURLINFO_HEADER_IN)
        return 0;
    QByteArray line(data, static_cast<qsizetype>(size));
    line = line.trimmed();
    if (line.isEmpty())
        return 0;
    if (replies->inLogin) {
        // At the last line of an answer: a challenge (334, "+") asks for the next line of the
        // exchange; anything else ends it.
        if (endsReply(line)) {
            replies->continuing = line.startsWith("334") || (line.startsWith('+') && !line.startsWith("+OK"));
            replies->inLogin = replies->continuing;
        }
        line = statusOnly(line);
        if (line.isEmpty())
            return 0;
    }
    replies->last = line;
    if (line.startsWith('4') || line.startsWith('5') || line.startsWith("-ERR")) {
        replies->refusal = line;
        replies->refusedCommand = replies->command;
    }
    return 0;
}

// The URL "scheme://host:port/path" from a host the user typed; nullopt when the host is no
// plain host name or address (it must not change what the URL says).
std::optional<QByteArray> serverUrl(
    const char *scheme, const MailServer &server, int defaultPort, const QByteArray &path, QString *error)
{
    const QString host = server.host.trimmed();
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9._-]*[A-Za-z0-9])?$"));
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*$"));
    const bool isIpv6 = ipv6.match(host).hasMatch();
    if (host.isEmpty() || (!isIpv6 && !hostName.match(host).hasMatch())) {
        *error = QStringLiteral("サーバー名が正しくありません。(%1)").arg(host);
        return std::nullopt;
    }
    int port = defaultPort;
    const QString portText = server.port.trimmed();
    if (!portText.isEmpty()) {
        bool ok = false;
        const int p = portText.toInt(&ok);
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        if (!ok || !digits.match(portText).hasMatch() || p > 65535) {
            *error = QStringLiteral("ポート番号が正しくありません。(%1)").arg(portText);
            return std::nullopt;
        }
        if (p != 0)
            port = p;
    }
    const QString hostPart = isIpv6 ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return QByteArray(scheme) + "://" + hostPart.toLatin1() + ':' + QByteArray::number(port) + '/' + path;
}

// The name this PC gives in EHLO: its host name when that is a plain domain, else "localhost".
QByteArray ehloName()
{
    static const QByteArray name = [] {
        const QString h = QSysInfo::machineHostName();
        static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
        return ok.match(h).hasMatch() ? h.toLatin1() : QByteArray("localhost");
    }();
    return name;
}

class Call
{
public:
    explicit Call(const MailTransportOptions &options) : m_curl(curl_easy_init())
    {
        if (!m_curl)
            return;
        caFile = options.caFile.toLocal8Bit();
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_curl, CURLOPT_PROXY, "");
        curl_easy_setopt(m_curl, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeoutMs));
        curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.timeoutMs));
        // Also bounds the goodbye (QUIT) when the connection closes, which the overall time-out
        // does not cover and which libcurl otherwise waits 120 s for.
        curl_easy_setopt(m_curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
            static_cast<long>(std::max(1, (options.timeoutMs + 999) / 1000)));
        curl_easy_setopt(m_curl, CURLOPT_CLOSESOCKETFUNCTION, &closeSocket);
        curl_easy_setopt(m_curl, CURLOPT_CLOSESOCKETDATA, &m_socket);
        curl_easy_setopt(m_curl, CURLOPT_USE_SSL,
            static_cast<long>(options.tlsRequired ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty())
            curl_easy_setopt(m_curl, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errbuf);
        curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, &recordReply);
        curl_easy_setopt(m_curl, CURLOPT_DEBUGDATA, &m_replies);
        curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &discard);
    }
    ~Call() { goodbye(); }
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;

    // Closes the connection: QUIT, and its answer awaited within the server-response time-out
    // unless cut() came first.
    void goodbye()
    {
        if (m_curl)
            curl_easy_cleanup(m_curl);
        m_curl = nullptr;
    }

    // Notes the connection of a call that has ended, for cut().
    void keepSocket()
    {
        curl_socket_t s = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(m_curl, CURLINFO_ACTIVESOCKET, &s) == CURLE_OK) {
            std::lock_guard lock(m_socket.mutex);
            m_socket.fd = s;
        }
    }

    // Any thread: the goodbye still says QUIT but no longer waits for its answer (the reading
    // side of the connection is shut). The socket is closed under the same lock, so a number
    // the system gave to another file meanwhile is never touched.
    void cut()
    {
        std::lock_guard lock(m_socket.mutex);
        if (m_socket.fd != CURL_SOCKET_BAD)
            ::shutdown(m_socket.fd, SHUT_RD);
    }

    CURL *handle() const { return m_curl; }
    CURLcode code() const { return m_code; }

    // A password goes out only over TLS unless the options allow it in the clear.
    void guardPassword(const MailTransportOptions &options, const QString &password)
    {
        if (!password.isEmpty() && !options.plainPasswordAllowed)
            curl_easy_setopt(m_curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    }

    // "" on success, else what went wrong (MailFailure) with libcurl's text and the server's
    // refusal (else its last reply) as detail; libcurl's own text names only codes.
    QString perform(MailProtocol protocol)
    {
        const CURLcode rc = curl_easy_perform(m_curl);
        m_code = rc;
        if (rc == CURLE_OK)
            return {};
        QString detail = QString::fromUtf8(m_errbuf).trimmed();
        if (detail.isEmpty())
            detail = QString::fromUtf8(curl_easy_strerror(rc));
        detail += QStringLiteral(" (curl %1)").arg(static_cast<int>(rc));
        const QString reply
            = QString::fromUtf8(m_replies.refusal.isEmpty() ? m_replies.last : m_replies.refusal);
        if (!reply.isEmpty())
            detail += QStringLiteral(" [") + reply + QLatin1Char(']');
        const QByteArray refused = m_replies.refusal.isEmpty() ? QByteArray() : m_replies.refusedCommand;
        return MailFailure::describe(MailFailure::classify(rc, refused), protocol, detail);
    }

private:
    struct Socket
    {
        std::mutex mutex;
        curl_socket_t fd = CURL_SOCKET_BAD;
    };
    static int closeSocket(void *userdata, curl_socket_t fd)
    {
        auto *socket = static_cast<Socket *>(userdata);
        std::lock_guard lock(socket->mutex);
        if (socket->fd == fd)
            socket->fd = CURL_SOCKET_BAD;
        return ::close(fd);
    }

    Socket m_socket;
    CURL *m_curl;
    CURLcode m_code = CURLE_OK;
    QByteArray caFile;
    Replies m_replies;
    char m_errbuf[CURL_ERROR_SIZE] = {};
};

// Performs the call. A server without STARTTLS (POP: STLS) that was refused only because of the
// password gets the refusal text (with MAIL_TLS_REQUIRED it is refused anyway).
QString performCall(Call &call, const MailTransportOptions &options, MailProtocol protocol)
{
    const QString result = call.perform(protocol);
    if (call.code() == CURLE_USE_SSL_FAILED && !options.tlsRequired)
        return MailTransport::plainPasswordRefusal(protocol);
    return result;
}

// Connections whose goodbye (QUIT and its answer) is said on a thread of their own, so the
// sender can go on meanwhile; the thread starts with the first one. Each goodbye waits at most
// the server-response time-out. A server that does not answer must not make connections pile
// up: at most kWaiting wait behind the one being said, and a further one cuts the goodbye of the
// oldest (QUIT goes out, its answer is not awaited). The last copy of the transport cuts every
// goodbye left, so it never waits for a server.
class Closer
{
public:
    static constexpr int kWaiting = 2;

    Closer() : m_thread([this] { loop(); }) { }
    ~Closer()
    {
        std::deque<std::unique_ptr<Call>> left;
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            left.swap(m_calls);
            if (m_current)
                m_current->cut();
        }
        m_changed.notify_all();
        for (std::unique_ptr<Call> &call : left)
            call->cut();
        left.clear();
        m_thread.join();
    }
    Closer(const Closer &) = delete;
    Closer &operator=(const Closer &) = delete;

    void close(std::unique_ptr<Call> call)
    {
        call->keepSocket();
        std::unique_ptr<Call> cut;
        {
            std::lock_guard lock(m_mutex);
            m_calls.push_back(std::move(call));
            if (m_calls.size() > kWaiting) {
                cut = std::move(m_calls.front());
                m_calls.pop_front();
            }
        }
        m_changed.notify_all();
        if (cut) {
            cut->cut();
            cut.reset();
        }
    }

private:
    void loop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stop || !m_calls.empty(); });
            if (m_calls.empty())
                return; // stopped
            std::unique_ptr<Call> call = std::move(m_calls.front());
            m_calls.pop_front();
            m_current = call.get();
            lock.unlock();
            call->goodbye();
            lock.lock();
            m_current = nullptr; // from here on nobody cuts it
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Call>> m_calls;
    Call *m_current = nullptr; // saying its goodbye
    bool m_stop = false;
    std::thread m_thread; // last: starts when the rest is in place
};

QByteArray loginOptions(int mechanism)
{
    switch (mechanism) {
    case AuthLogin:
        return "AUTH=LOGIN";
    case AuthCramMd5:
        return "AUTH=CRAM-MD5";
    case AuthPlain:
        return "AUTH=PLAIN";
    default:
        return "AUTH=*";
    }
}

} // namespace

MailTransportOptions MailTransportOptions::fromSettings()
{
    MailTransportOptions o;
    o.caFile = MailSettings::caFile();
    o.tlsRequired = MailSettings::tlsRequired();
    o.plainPasswordAllowed = MailSettings::plainPasswordAllowed();
    o.timeoutMs = MailSettings::timeoutMs();
    return o;
}

class MailTransport::Closing
{
public:
    void close(std::unique_ptr<Call> call)
    {
        std::lock_guard lock(m_mutex);
        if (!m_closer)
            m_closer = std::make_unique<Closer>();
        m_closer->close(std::move(call));
    }

private:
    std::mutex m_mutex;
    std::unique_ptr<Closer> m_closer;
};

MailTransport::MailTransport(MailTransportOptions options)
    : m_options(std::move(options)), m_closing(std::make_shared<Closing>())
{ }

QString MailTransport::plainPasswordRefusal(MailProtocol protocol)
{
    // Each protocol names its own command: STARTTLS for SMTP, STLS for POP.
    return (protocol == MailProtocol::Pop
                   ? QStringLiteral("POPサーバーが暗号化(STLS)に対応していないため、")
                   : QStringLiteral("メールサーバーが暗号化(STARTTLS)に対応していないため、"))
        + QStringLiteral("パスワードを送信しませんでした。"
                         "暗号化されていない接続でパスワードを送信するには、設定ファイルの[SETUP]に"
                         "MAIL_PLAIN_PASSWORD=1 を指定してください。");
}

bool MailTransport::isSingleAddress(const QString &text)
{
    // One "@", a local part and a domain, nothing that separates or quotes addresses.
    // ASCII only: the message is sent in 7 bits and no server is asked for SMTPUTF8.
    // Anchored at the very end: "$" alone would let a final line feed through. 254 characters
    // is the most a path of SMTP can hold.
    static const QRegularExpression one(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9!#$%&'*+/=?^_`{|}~.-]+@[A-Za-z0-9!#$%&'*+/=?^_`{|}~.-]+")));
    return text.size() <= 254 && one.match(text).hasMatch();
}

QString MailTransport::sendMail(const MailServer &server, const QString &envelopeFrom,
    const QString &recipient, const std::optional<SmtpCredentials> &credentials, const QByteArray &message,
    DataGate *gate, const std::function<void(const QString &)> &resultReady) const
{
    if (!isSingleAddress(recipient))
        return QStringLiteral("宛先のメールアドレスが正しくありません。(%1)").arg(recipient);
    if (!isSingleAddress(envelopeFrom))
        return QStringLiteral("送信元メールアドレスが正しくありません。(%1)").arg(envelopeFrom);
    QString error;
    const auto url
        = serverUrl("smtp", server, 25, QUrl::toPercentEncoding(QString::fromLatin1(ehloName())), &error);
    if (!url)
        return error;

    ensureCurlInit();
    auto owned = std::make_unique<Call>(m_options);
    Call &call = *owned;
    CURL *c = call.handle();
    if (!c)
        return QStringLiteral("メール送信の初期化に失敗しました。");

    const QByteArray from = '<' + envelopeFrom.toUtf8() + '>';
    const QByteArray to = '<' + recipient.toUtf8() + '>';
    curl_slist *rcpt = curl_slist_append(nullptr, to.constData());
    QByteArray user, password, options;

    curl_easy_setopt(c, CURLOPT_URL, url->constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    if (credentials) {
        user = credentials->user.toUtf8();
        password = credentials->password.toUtf8();
        options = loginOptions(credentials->mechanism);
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, options.constData());
        call.guardPassword(m_options, credentials->password);
    }
    Upload upload {&message, 0, gate};
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    if (gate) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &checkAbort);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, gate);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }

    const QString result = performCall(call, m_options, MailProtocol::Smtp);
    // The goodbye needs none of this call's data nor its gate.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, nullptr);
    curl_slist_free_all(rcpt);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, nullptr);
    curl_easy_setopt(c, CURLOPT_READDATA, nullptr);
    if (resultReady) {
        resultReady(result);
        m_closing->close(std::move(owned));
    }
    return result; // without resultReady, leaving closes the connection: QUIT and its answer
}

QString MailTransport::popLogin(const MailServer &server, const QString &user, const QString &password) const
{
    QString error;
    const auto url = serverUrl("pop3", server, 110, {}, &error);
    if (!url)
        return error;

    ensureCurlInit();
    Call call(m_options);
    CURL *c = call.handle();
    if (!c)
        return QStringLiteral("POP の初期化に失敗しました。");
    const QByteArray u = user.toUtf8();
    const QByteArray p = password.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url->constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "pop3");
    curl_easy_setopt(c, CURLOPT_USERNAME, u.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, p.constData());
    // STAT answers one line, so no body is expected.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "STAT");
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    call.guardPassword(m_options, password);
    return performCall(call, m_options, MailProtocol::Pop);
}

} // namespace tolva::mail
