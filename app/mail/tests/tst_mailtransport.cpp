/*
 * Tests the mail transport's SMTP and POP behaviour against local test servers. It covers which
 * login mechanism is used, TLS trust and TLS requirements, how failures are worded and what that
 * text must never contain, address and host checks, holding the end of DATA at a gate, and the
 * limit on waiting for an unanswered QUIT. The helper builds transports with a 10 s time-out and
 * plain passwords allowed, and anyEvent searches a server's event log by prefix. QuitHoldingServer
 * is a raw-socket SMTP server on loopback that accepts every mail but holds each QUIT until it is
 * released. Each slot starts its own server, calls sendMail or popLogin, and checks the returned
 * text (empty means success) against what the server saw.
 */
#include "common/AppSettings.h"
#include "common/MailSettings.h"
#include "mail/MailSendThread.h"
#include "mail/MailSender.h"
#include "mail/MailTransport.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/TestMain.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace tolva;
using namespace tolva::mail;
using namespace tolva::test;

namespace {

// Header lines, a blank line and one body line, all ending in CRLF; no line starts with a dot, so
// dot-stuffing leaves it unchanged.
const QByteArray kMessage = "Subject: test\r\nFrom: a@example.jp\r\n\r\nbody\r\n";

// Plain passwords allowed, so the plain test servers can check the logins themselves.
MailTransport transport(
    const QString &caFile = {}, bool tlsRequired = false, bool plainPasswordAllowed = true)
{
    MailTransportOptions o;
    o.caFile = caFile;
    o.tlsRequired = tlsRequired;
    o.plainPasswordAllowed = plainPasswordAllowed;
    // Every transport built through this helper gets this 10000 ms time-out; tests that need a
    // shorter or longer one fill MailTransportOptions themselves.
    o.timeoutMs = 10000;
    return MailTransport(o);
}

// Returns true at the first event that begins with the prefix, so "AUTH" also matches longer
// events such as an AUTH line with arguments; an empty list gives false.
bool anyEvent(const QStringList &events, const QString &prefix)
{
    for (const QString &e : events)
        if (e.startsWith(prefix))
            return true;
    return false;
}

// An SMTP server that accepts every mail but answers a QUIT only when told to (or after 10 s).
class QuitHoldingServer
{
public:
    // Binds a listening socket on loopback and starts one accepting thread; on any failure it
    // returns early, leaving m_port at 0 and no thread, which callers detect through port().
    QuitHoldingServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // The zeroed address has port 0, so the kernel picks a free port and getsockname then
        // writes the chosen one back into a.
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 1) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        // The loop ends only when accept fails, which the destructor causes by shutting down the
        // listening socket. Each connection gets its own session thread, so one held QUIT does not
        // stall later connections.
        m_thread = std::thread([this] {
            for (;;) {
                const int c = ::accept(m_listen, nullptr, nullptr);
                if (c < 0)
                    return;
                // Only this thread appends here, and the destructor reads m_sessions only after
                // joining this thread, so the vector needs no lock.
                m_sessions.emplace_back([this, c] { serve(c); });
            }
        });
    }
    // The order matters. Releasing first lets every session held at QUIT answer and exit. The
    // shutdown makes accept fail so the accepting thread returns. Only after that join is
    // m_sessions stable enough to join the sessions, which could otherwise each still be waiting
    // up to 10 s.
    ~QuitHoldingServer()
    {
        release();
        ::shutdown(m_listen, SHUT_RDWR); // ends the accepting thread
        if (m_thread.joinable())
            m_thread.join();
        for (std::thread &t : m_sessions)
            t.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }
    // Read by the test thread while session threads increment it, which is why the counter is
    // atomic.
    int quitsAnswered() const { return m_quitsAnswered; }
    // The flag is set under the mutex so a session cannot test the predicate and then miss the
    // wake-up. notify_all wakes every held session at once, and the flag is never cleared, so any
    // later QUIT is answered at once.
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    // Handles one command per buffered CRLF line, but while in DATA it waits for the whole message
    // ending in CRLF.CRLF. It answers 220 on connect, 354 to DATA, 250 after the message, 221 to
    // QUIT and 250 to anything else. It stops when the peer closes or after QUIT.
    void serve(int c)
    {
        // The boolean result says whether write wrote anything; every caller here ignores it.
        const auto say = [c](const char *line) { return ::write(c, line, std::strlen(line)) > 0; };
        say("220 holding ESMTP\r\n");
        QByteArray in;
        bool data = false;
        char buf[4096];
        for (;;) {
            // Example: in DATA with the buffer holding "body\r\n.\r\n", the terminator is found at
            // 4, the message text is "body" and removal skips 4 + 5 bytes, which empties the
            // buffer.
            const qsizetype eol = in.indexOf(data ? "\r\n.\r\n" : "\r\n");
            // When no complete line or message is buffered yet, it reads more; a read of 0 (peer
            // closed) or an error ends the session.
            if (eol < 0) {
                const ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0)
                    break;
                in.append(buf, n);
                continue;
            }
            // Commands are upper-cased so they match whatever case the client uses; inside DATA
            // this holds the message, which is thrown away.
            const QByteArray line = in.left(eol).toUpper();
            // Drops the text together with its terminator: 2 bytes for CRLF, 5 for CRLF.CRLF.
            in.remove(0, eol + (data ? 5 : 2));
            if (data) {
                data = false;
                say("250 accepted\r\n");
            } else if (line.startsWith("DATA")) {
                data = true;
                say("354 go on\r\n");
            } else if (line.startsWith("QUIT")) {
                std::unique_lock lock(m_mutex);
                // wait_for gives up the mutex while sleeping, so several sessions can be held
                // together. After 10 s without release the QUIT is answered anyway, and it is
                // counted in both cases.
                m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_released; });
                ++m_quitsAnswered;
                say("221 bye\r\n");
                break;
            } else {
                say("250 ok\r\n");
            }
        }
        ::close(c);
    }

    // Stays -1 if socket() fails.
    int m_listen = -1;
    int m_port = 0;
    std::atomic_int m_quitsAnswered = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex; the predicate in serve reads it under the same lock.
    bool m_released = false;
    std::thread m_thread;
    std::vector<std::thread> m_sessions; // only the accepting thread adds, until it ends
};

} // namespace

// Each private slot is one Qt Test case; a slot ending in _data supplies the rows for the slot of
// the same name.
class TestMailTransport : public QObject
{
    Q_OBJECT

private slots:
    // Proxy variables are cleared because libcurl honours them and would otherwise try to route
    // loopback connections through a proxy. The shared certificate is checked once here since
    // every TLS case depends on it.
    void initTestCase()
    {
        qunsetenv("http_proxy");
        qunsetenv("ALL_PROXY");
        qunsetenv("all_proxy");
        QVERIFY(m_cert.ok());
    }

    // The setting column is the credentials' mechanism number. The rows expect 1 to give LOGIN, 2
    // CRAM-MD5 and 3 PLAIN, while 0 takes CRAM-MD5 when all are offered and otherwise whichever
    // single mechanism the server offers.
    void mechanismAsTheServerSawIt_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("seen");
        const QStringList all {"LOGIN", "PLAIN", "CRAM-MD5"};
        QTest::newRow("1 LOGIN") << 1 << all << "LOGIN";
        QTest::newRow("2 CRAM-MD5") << 2 << all << "CRAM-MD5";
        QTest::newRow("3 PLAIN") << 3 << all << "PLAIN";
        QTest::newRow("0 strongest of all") << 0 << all << "CRAM-MD5";
        QTest::newRow("0 only PLAIN offered") << 0 << QStringList {"PLAIN"} << "PLAIN";
        QTest::newRow("0 only LOGIN offered") << 0 << QStringList {"LOGIN"} << "LOGIN";
    }
    // The mechanism is checked as the server recorded it, not as the client reports it, together
    // with the login name, the envelope addresses and exactly one mail.
    void mechanismAsTheServerSawIt()
    {
        QFETCH(int, setting);
        QFETCH(QStringList, offered);
        QFETCH(QString, seen);
        SmtpTestServer::Options o;
        o.mechanisms = offered;
        o.authRequired = true;
        SmtpTestServer smtp(o);
        QVERIFY2(smtp.isRunning(), qPrintable(smtp.error()));

        const QString result = transport().sendMail({"127.0.0.1", smtp.portText()}, "from@example.jp",
            "to@example.jp", SmtpCredentials {"user", "pass", setting}, kMessage);
        QCOMPARE(result, QString());
        const auto mails = smtp.received();
        QCOMPARE(mails.size(), 1);
        QCOMPARE(mails.at(0).mechanism, seen);
        QCOMPARE(mails.at(0).login, QString("user"));
        QCOMPARE(mails.at(0).mailFrom, QString("from@example.jp"));
        QCOMPARE(mails.at(0).rcptTos, QStringList {"to@example.jp"});
    }

    // With std::nullopt credentials the client must not start any AUTH, even though the server
    // offers it: the server records no mechanism and no AUTH event.
    void noCredentialsWithoutAuth()
    {
        SmtpTestServer smtp;
        QVERIFY2(smtp.isRunning(), qPrintable(smtp.error()));
        QCOMPARE(transport().sendMail(
                     {"127.0.0.1", smtp.portText()}, "f@example.jp", "t@example.jp", std::nullopt, kMessage),
            QString());
        QCOMPARE(smtp.received().size(), 1);
        QCOMPARE(smtp.received().at(0).mechanism, QString());
        QVERIFY(!anyEvent(smtp.events(), "AUTH"));
    }

    // One server serves three calls with mechanisms 1, 2 and 3. Each wrong login must give text
    // that contains the 535 reply code but neither the password tried nor the server's real one,
    // and no mail may be accepted.
    void wrongPasswordGivesTextWithoutIt()
    {
        SmtpTestServer::Options o;
        o.password = "RightPass1";
        SmtpTestServer smtp(o);
        QVERIFY2(smtp.isRunning(), qPrintable(smtp.error()));
        for (int mech : {1, 2, 3}) {
            const QString result = transport().sendMail({"127.0.0.1", smtp.portText()}, "f@example.jp",
                "t@example.jp", SmtpCredentials {"user", "WrongPass9", mech}, kMessage);
            QVERIFY(!result.isEmpty());
            QVERIFY2(result.contains("535"), qPrintable(result));
            QVERIFY(!result.contains("WrongPass9"));
            QVERIFY(!result.contains("RightPass1"));
        }
        QCOMPARE(smtp.received().size(), 0);
    }

    // A server whose refusal names what the client sent in the AUTH exchange: no form of the
    // password (clear, the base64 lines of PLAIN and LOGIN, the CRAM response) reaches the text,
    // not even a piece of one; the text still says in Japanese that the login was refused.
    void refusalEchoingTheExchange_data()
    {
        // The TLS rows give the server the test certificate; only PLAIN and LOGIN are repeated
        // over TLS.
        QTest::addColumn<int>("mechanism");
        QTest::addColumn<bool>("tls");
        QTest::newRow("PLAIN") << int(AuthPlain) << false;
        QTest::newRow("LOGIN") << int(AuthLogin) << false;
        QTest::newRow("CRAM-MD5") << int(AuthCramMd5) << false;
        QTest::newRow("strongest") << int(AuthStrongest) << false;
        QTest::newRow("PLAIN over TLS") << int(AuthPlain) << true;
        QTest::newRow("LOGIN over TLS") << int(AuthLogin) << true;
    }
    void refusalEchoingTheExchange()
    {
        QFETCH(int, mechanism);
        QFETCH(bool, tls);
        SmtpTestServer::Options o;
        o.user = "smtpuser";
        o.password = "Right-Pw!1";
        o.echoAuth = true;
        if (tls) {
            o.certFile = m_cert.certFile();
            o.keyFile = m_cert.keyFile();
        }
        SmtpTestServer smtp(o);
        QVERIFY2(smtp.isRunning(), qPrintable(smtp.error()));
        const QString user = "smtpuser", password = "S3cr3t-Pw!x";
        // Over TLS the transport trusts the test certificate and refuses plain passwords (third
        // argument !tls), so the login can only happen inside TLS. In the clear, plain passwords
        // are allowed so that the AUTH exchange takes place at all.
        const QString result = transport(tls ? m_cert.certFile() : QString(), false, !tls)
                                   .sendMail({"127.0.0.1", smtp.portText()}, "f@example.jp", "t@example.jp",
                                       SmtpCredentials {user, password, mechanism}, kMessage);
        QVERIFY(anyEvent(smtp.events(), "AUTH"));
        QVERIFY2(result.startsWith(MailFailure::text(MailFailureKind::LoginRefused, MailProtocol::Smtp)),
            qPrintable(result));
        QVERIFY2(result.contains("535"), qPrintable(result));
        // The PLAIN initial response is NUL, user, NUL, password; plain.mid(1) drops the leading
        // NUL so the form that starts with the user name is covered too.
        const QByteArray plain = '\0' + user.toUtf8() + '\0' + password.toUtf8();
        const QStringList forms {password, QString::fromLatin1(password.toUtf8().toBase64()),
            QString::fromLatin1(plain.toBase64()), QString::fromLatin1(plain.mid(1).toBase64())};
        // Only the first 8 characters of each form are searched, so even part of a leaked form
        // fails the test; for the clear password this is "S3cr3t-P".
        for (const QString &form : forms)
            QVERIFY2(!result.contains(form.left(8)), qPrintable(result));
        // Whatever else the client sent in the exchange (the CRAM response) is not there either.
        static const QRegularExpression base64Run(QStringLiteral("[A-Za-z0-9+/]{12,}=*"));
        QVERIFY2(!base64Run.match(result).hasMatch(), qPrintable(result));
        QCOMPARE(smtp.received().size(), 0);
    }

    // A refusal over several lines, the last naming the password in hex and base64: of every
    // line of a refusal in the login exchange only its status shows, so no form of the password
    // is there, however short (the base64 of "5" is "NQ==").
    void multiLineLoginRefusalShowsOnlyItsStatus_data()
    {
        // Each row uses a password the server rejects, and the server is set to name that password
        // in its multi-line refusal.
        QTest::addColumn<int>("mechanism");
        QTest::addColumn<QString>("password");
        QTest::newRow("PLAIN") << int(AuthPlain) << "S3cr3t-Pw!x";
        QTest::newRow("LOGIN") << int(AuthLogin) << "S3cr3t-Pw!x";
        QTest::newRow("CRAM-MD5") << int(AuthCramMd5) << "S3cr3t-Pw!x";
        QTest::newRow("PLAIN, one character") << int(AuthPlain) << "5";
        QTest::newRow("LOGIN, one character") << int(AuthLogin) << "5";
    }
    void multiLineLoginRefusalShowsOnlyItsStatus()
    {
        QFETCH(int, mechanism);
        QFETCH(QString, password);
        SmtpTestServer::Options o;
        o.password = "Right-Pw!1";
        o.echoPassword = true;
        SmtpTestServer smtp(o);
        QVERIFY2(smtp.isRunning(), qPrintable(smtp.error()));
        const QString result = transport().sendMail({"127.0.0.1", smtp.portText()}, "f@example.jp",
            "t@example.jp", SmtpCredentials {"user", password, mechanism}, kMessage);
        QVERIFY(anyEvent(smtp.events(), "AUTH"));
        QVERIFY2(result.startsWith(MailFailure::text(MailFailureKind::LoginRefused, MailProtocol::Smtp)),
            qPrintable(result));
        // The server's part of the text is its status and nothing else.
        static const QRegularExpression bracketed(QStringLiteral("\\[([^\\]]*)\\]"));
        QStringList said;
        for (auto it = bracketed.globalMatch(result); it.hasNext();)
            said << it.next().captured(1);
        QCOMPARE(said, QStringList {"535 5.7.8"});
        const QByteArray p = password.toUtf8();
        // Forms shorter than 4 bytes are skipped because they could match unrelated text. With the
        // password "5", the clear form and its 2-character hex forms are skipped, while the
        // 4-character base64 form and the longer PLAIN blob are still searched.
        for (const QByteArray &form : {p, p.toHex(), p.toHex().toUpper(), p.toBase64(),
                 QByteArray('\0' + QByteArray("user") + '\0' + p).toBase64()})
            if (form.size() >= 4)
                QVERIFY2(!result.contains(QString::fromLatin1(form)), qPrintable(result));
        QCOMPARE(smtp.received().size(), 0);
    }

    // One TLS-capable server handles three calls: with an untrusted certificate, with the
    // certificate trusted through the CA file, and with the wrong host name. Only the second call
    // may deliver a mail.
    void startTlsVerifiesThePeer()
    {
        SmtpTestServer::Options o;
        o.certFile = m_cert.certFile();
        o.keyFile = m_cert.keyFile();
        SmtpTestServer smtp(o);
        QVERIFY2(smtp.isRunning(), qPrintable(smtp.error()));

        // Not trusted by the system store: refused, nothing sent in the clear instead.
        const QString refused = transport().sendMail({"127.0.0.1", smtp.portText()}, "f@example.jp",
            "t@example.jp", SmtpCredentials {"user", "pass", 3}, kMessage);
        QVERIFY(!refused.isEmpty());
        // No AUTH event shows the credentials were not sent once the handshake failed.
        QVERIFY(!anyEvent(smtp.events(), "AUTH"));
        QCOMPARE(smtp.received().size(), 0);

        // Trusted through the CA file: the mail goes over TLS.
        QCOMPARE(transport(m_cert.certFile())
                     .sendMail({"127.0.0.1", smtp.portText()}, "f@example.jp", "t@example.jp",
                         SmtpCredentials {"user", "pass", 3}, kMessage),
            QString());
        QCOMPARE(smtp.received().size(), 1);
        QVERIFY(smtp.received().at(0).tls);

        // The host name is checked too: the certificate names 127.0.0.1, not "localhost".
        const QString wrongHost = transport(m_cert.certFile())
                                      .sendMail({"localhost", smtp.portText()}, "f@example.jp",
                                          "t@example.jp", std::nullopt, kMessage);
        QVERIFY(!wrongHost.isEmpty());
        QCOMPARE(smtp.received().size(), 1);
    }

    // With tlsRequired set and a server without a certificate, the call must fail before both AUTH
    // and MAIL, so neither the login nor the envelope is sent in the clear.
    void tlsRequiredFailsWithoutStartTls()
    {
        SmtpTestServer smtp;
        QVERIFY2(smtp.isRunning(), qPrintable(smtp.error()));
        const QString result = transport({}, true).sendMail({"127.0.0.1", smtp.portText()}, "f@example.jp",
            "t@example.jp", SmtpCredentials {"user", "pass", 3}, kMessage);
        QVERIFY(!result.isEmpty());
        QVERIFY(!anyEvent(smtp.events(), "AUTH"));
        QVERIFY(!anyEvent(smtp.events(), "MAIL"));
        QCOMPARE(smtp.received().size(), 0);
    }

    // With plain passwords refused, mechanisms 0, 1 and 3 against a plaintext server must each
    // return exactly the SMTP refusal text, with no AUTH and no mail. The same transport then
    // sends without credentials, logs in to POP and, given the CA file, sends with a password over
    // STARTTLS.
    void passwordOnlyOverTlsByDefault()
    {
        const MailTransport guarded = transport({}, false, false);
        SmtpTestServer plain;
        QVERIFY2(plain.isRunning(), qPrintable(plain.error()));
        const MailServer plainServer {"127.0.0.1", plain.portText()};
        for (int mech : {0, 1, 3}) {
            QCOMPARE(guarded.sendMail(plainServer, "f@example.jp", "t@example.jp",
                         SmtpCredentials {"user", "pass", mech}, kMessage),
                MailTransport::plainPasswordRefusal(MailProtocol::Smtp));
        }
        QVERIFY(!anyEvent(plain.events(), "AUTH"));
        QCOMPARE(plain.received().size(), 0);
        // Without a password the mail goes out as before.
        QCOMPARE(
            guarded.sendMail(plainServer, "f@example.jp", "t@example.jp", std::nullopt, kMessage), QString());
        QCOMPARE(plain.received().size(), 1);

        // The empty certificate and key entries leave this POP server without TLS, so it cannot
        // offer STLS.
        PopTestServer pop({"user", "pass", {}, {}});
        QVERIFY2(pop.isRunning(), qPrintable(pop.error()));
        // Each refusal names its protocol's own command.
        const QString popRefusal = guarded.popLogin({"127.0.0.1", pop.portText()}, "user", "pass");
        QCOMPARE(popRefusal, MailTransport::plainPasswordRefusal(MailProtocol::Pop));
        QVERIFY(popRefusal.startsWith(QStringLiteral("POPサーバーが暗号化(STLS)に対応していないため")));
        QVERIFY(!popRefusal.contains(QStringLiteral("STARTTLS")));
        QVERIFY(MailTransport::plainPasswordRefusal(MailProtocol::Smtp)
                    .startsWith(QStringLiteral("メールサーバーが暗号化(STARTTLS)に対応していないため")));
        // No "Login:" line in the POP server's log shows that no password ever reached it.
        QVERIFY(!pop.log().contains("Login:"));

        // A server that offers STARTTLS gets the password over TLS.
        SmtpTestServer::Options o;
        o.certFile = m_cert.certFile();
        o.keyFile = m_cert.keyFile();
        SmtpTestServer secure(o);
        QVERIFY2(secure.isRunning(), qPrintable(secure.error()));
        QCOMPARE(transport(m_cert.certFile(), false, false)
                     .sendMail({"127.0.0.1", secure.portText()}, "f@example.jp", "t@example.jp",
                         SmtpCredentials {"user", "pass", 3}, kMessage),
            QString());
        QVERIFY(secure.received().at(0).tls);
    }

    // The server refuses this address at RCPT; the text must carry the server's 550 code, and
    // nothing may be accepted.
    void refusedRecipient()
    {
        SmtpTestServer::Options o;
        o.refuse = QStringList {"gone@example.jp"};
        SmtpTestServer smtp(o);
        QVERIFY2(smtp.isRunning(), qPrintable(smtp.error()));
        const QString result = transport().sendMail(
            {"127.0.0.1", smtp.portText()}, "f@example.jp", "gone@example.jp", std::nullopt, kMessage);
        QVERIFY2(result.contains("550"), qPrintable(result));
        QCOMPARE(smtp.received().size(), 0);
    }

    // A failed call says first, in Japanese, what went wrong; libcurl's English and the server's
    // reply follow only in brackets.
    void failureSaysWhatWentWrong_data()
    {
        // scenario chooses how the exchange fails; kind names the MailFailureKind whose heading
        // the text must start with.
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("kind");
        const int smtp = int(MailProtocol::Smtp), pop = int(MailProtocol::Pop);
        QTest::newRow("nothing listening") << "closed" << smtp << int(MailFailureKind::CouldNotConnect);
        QTest::newRow("sender refused") << "sender" << smtp << int(MailFailureKind::SenderRefused);
        QTest::newRow("recipient refused") << "recipient" << smtp << int(MailFailureKind::RecipientRefused);
        QTest::newRow("password refused") << "password" << smtp << int(MailFailureKind::LoginRefused);
        QTest::newRow("server never answers") << "silent" << smtp << int(MailFailureKind::TimedOut);
        QTest::newRow("POP nothing listening") << "closed" << pop << int(MailFailureKind::CouldNotConnect);
        QTest::newRow("POP password refused") << "password" << pop << int(MailFailureKind::LoginRefused);
        QTest::newRow("POP never answers") << "silent" << pop << int(MailFailureKind::TimedOut);
    }
    void failureSaysWhatWentWrong()
    {
        QFETCH(QString, scenario);
        QFETCH(int, protocol);
        QFETCH(int, kind);
        const bool isPop = protocol == int(MailProtocol::Pop);
        MailTransportOptions o;
        o.plainPasswordAllowed = true;
        o.timeoutMs = 10000;
        QString port;
        QString sender = "f@example.jp", password = "Secret77";
        std::unique_ptr<SmtpTestServer> smtp;
        std::unique_ptr<PopTestServer> popServer;
        QTcpServer silent; // takes the connection and never says a word
        if (scenario == "closed") {
            // freeLocalPort only finds a port number; nothing binds it, so the connection is
            // refused.
            port = QString::number(freeLocalPort());
        } else if (scenario == "silent") {
            QVERIFY(silent.listen(QHostAddress::LocalHost));
            port = QString::number(silent.serverPort());
            o.timeoutMs = 500;
        } else if (isPop) {
            popServer = std::make_unique<PopTestServer>(PopTestServer::Options {"user", "Right77", {}, {}});
            QVERIFY2(popServer->isRunning(), qPrintable(popServer->error()));
            port = popServer->portText();
        } else {
            SmtpTestServer::Options so;
            so.refuse = QStringList {"bad@example.jp"};
            so.password = "Right77";
            smtp = std::make_unique<SmtpTestServer>(so);
            QVERIFY2(smtp->isRunning(), qPrintable(smtp->error()));
            port = smtp->portText();
        }
        const MailTransport t(o);
        QString result;
        if (isPop) {
            result = t.popLogin({"127.0.0.1", port}, "user", password);
        } else {
            std::optional<SmtpCredentials> credentials;
            // Only the password scenario sends credentials, using LOGIN, so the other SMTP
            // scenarios fail at the sender or recipient step.
            if (scenario == "password")
                credentials = SmtpCredentials {"user", password, AuthLogin};
            if (scenario == "sender")
                sender = "bad@example.jp";
            result = t.sendMail({"127.0.0.1", port}, sender,
                scenario == "recipient" ? "bad@example.jp" : "t@example.jp", credentials, kMessage);
        }
        const QString head = MailFailure::text(MailFailureKind(kind), MailProtocol(protocol));
        QVERIFY2(result.startsWith(head + QStringLiteral("（")), qPrintable(result));
        QVERIFY2(result.endsWith(QStringLiteral("）")), qPrintable(result));
        QVERIFY(!result.contains(password));
        // smtp is only set for SMTP scenarios with a real server; "closed", "silent" and POP leave
        // it null.
        if (smtp)
            QCOMPARE(smtp->received().size(), 0);
    }

    // The run learns that its mail was accepted as soon as the server says so, not only once the
    // server has answered the goodbye after it: the run writes the history row meanwhile, and
    // the next mail goes out while that goodbye is still unanswered.
    void outcomeBeforeTheGoodbye()
    {
        // Every QUIT is held until release, so both outcomes below must arrive while the server
        // has answered no goodbye at all.
        QuitHoldingServer server;
        QVERIFY(server.port() > 0);
        MailSetInfo s;
        s.noDataFlg = 0;
        s.mailSV = "127.0.0.1";
        s.mailPort = QString::number(server.port());
        s.mailAddr = "f@example.jp";
        const MailSender sender(s, transport());
        MailSendThread sending(sender, 5000);
        // begin hands the prepared mail to the thread and go waits within the 5000 ms bound given
        // to MailSendThread; the same thread object is reused for the second mail.
        sending.begin(sender.prepare("<t@example.jp>", "s", "b", QDateTime::currentDateTime()));
        QVERIFY(sending.go());
        const SendOutcome out = sending.outcome();
        QVERIFY2(out.sent, qPrintable(out.resultText));
        sending.begin(sender.prepare("<u@example.jp>", "s", "b", QDateTime::currentDateTime()));
        QVERIFY(sending.go());
        const SendOutcome next = sending.outcome();
        QVERIFY2(next.sent, qPrintable(next.resultText));
        QCOMPARE(server.quitsAnswered(), 0);
        // The held sessions are released here so they can answer QUIT before the server's
        // destructor joins them.
        server.release();
    }

    // A goodbye the server never answers ends within the transport's time-out, whether the call
    // says it itself (the POP login, a mail without resultReady) or hands it to the closing
    // thread; the last copy of the transport does not wait for the goodbyes it was handed.
    void unansweredGoodbyeIsBounded()
    {
        SmtpTestServer::Options so;
        so.holdQuit = true;
        SmtpTestServer smtp(so);
        QVERIFY2(smtp.isRunning(), qPrintable(smtp.error()));
        // The guard releases the held QUITs even when a check fails early, so the server can shut
        // down instead of holding connections open.
        auto releaseServer = qScopeGuard([&] { smtp.release(); });
        MailTransportOptions o;
        o.timeoutMs = 1000;
        QElapsedTimer t;
        t.start();
        QCOMPARE(MailTransport(o).sendMail(
                     {"127.0.0.1", smtp.portText()}, "f@example.jp", "t@example.jp", std::nullopt, kMessage),
            QString());
        QVERIFY(anyEvent(smtp.events(), "QUIT held"));
        QVERIFY2(t.elapsed() < 5 * o.timeoutMs, qPrintable(QString::number(t.elapsed())));

        MailTransportOptions longer = o; // the goodbyes handed on could not end by themselves
        longer.timeoutMs = 10000;
        // std::optional lets the test destroy the transport at a chosen moment and time that
        // destruction alone.
        std::optional<MailTransport> handing(std::in_place, longer);
        for (int i = 0; i < 5; ++i) {
            QString told = "none";
            QCOMPARE(handing->sendMail({"127.0.0.1", smtp.portText()}, "f@example.jp", "t@example.jp",
                         std::nullopt, kMessage, nullptr, [&](const QString &r) { told = r; }),
                QString());
            // told starts as "none", so an empty string shows that the callback ran and reported
            // success before sendMail returned.
            QCOMPARE(told, QString());
        }
        QVERIFY2(smtp.openConnections() <= 4, qPrintable(QString::number(smtp.openConnections())));
        t.restart();
        handing.reset();
        // Destruction must take less than the 10 s goodbye time-out. QTRY_COMPARE then polls until
        // the server sees every connection closed.
        QVERIFY2(t.elapsed() < longer.timeoutMs, qPrintable(QString::number(t.elapsed())));
        QTRY_COMPARE(smtp.openConnections(), 0);
        // Six mails: one from the first call plus five from the loop.
        QCOMPARE(smtp.received().size(), 6);
    }

    // With a gate the mail's end of data waits for its decision: the server accepts the mail
    // (every byte, dot-stuffed lines too) only on go; an abort, before or while it waits, or no
    // decision within the bound drops the connection inside DATA, and the server accepts nothing.
    void heldEndOfData_data()
    {
        QTest::addColumn<QString>("decision");
        QTest::addColumn<int>("boundMs");
        QTest::newRow("go") << "go" << 5000;
        QTest::newRow("abort while held") << "abort" << 5000;
        QTest::newRow("abort before it began") << "abort first" << 5000;
        QTest::newRow("no decision within the bound") << "none" << 200;
    }
    void heldEndOfData()
    {
        QFETCH(QString, decision);
        QFETCH(int, boundMs);
        SmtpTestServer smtp;
        QVERIFY2(smtp.isRunning(), qPrintable(smtp.error()));
        // Far more than one read of libcurl's, with lines the transport must dot-stuff.
        QByteArray message = "Subject: held\r\nFrom: a@example.jp\r\n\r\n";
        for (int i = 0; i < 20000; ++i)
            message += i % 1000 == 0 ? "." + QByteArray::number(i) + "\r\n"
                                     : "line " + QByteArray::number(i) + "\r\n";
        message += ".\r\n..\r\nend\r\n";

        // The "none" row uses a 200 ms bound so the gate expires without any decision; "abort
        // first" aborts before the call even starts.
        DataGate gate(boundMs);
        if (decision == "abort first")
            gate.abort();
        QString result;
        // sendMail runs on its own thread because it blocks at the gate while this thread watches
        // the server and decides.
        std::thread sender([&] {
            result = transport().sendMail(
                {"127.0.0.1", smtp.portText()}, "f@example.jp", "t@example.jp", std::nullopt, message, &gate);
        });
        // If a check fails early, the guard aborts the gate and joins the thread; destroying a
        // joinable std::thread would otherwise terminate the process.
        auto join = qScopeGuard([&] {
            gate.abort();
            sender.join();
        });
        if (decision == "go" || decision == "abort") {
            // Waits for RCPT, then gives the message 300 ms to flow; the server must still have
            // accepted nothing because the end of data is held.
            QTRY_VERIFY(anyEvent(smtp.events(), "RCPT"));
            QTest::qWait(300);
            QCOMPARE(smtp.received().size(), 0); // every byte but the end is there
            if (decision == "go")
                QVERIFY(gate.go());
            else
                gate.abort();
        }
        // On the normal path the guard is dismissed and the thread joined directly, so a later
        // abort cannot interfere with a go already given.
        join.dismiss();
        sender.join();

        if (decision == "go") {
            QCOMPARE(result, QString());
            QCOMPARE(smtp.received().size(), 1);
            QVERIFY(smtp.received().at(0).raw == message);
            return;
        }
        QVERIFY(!result.isEmpty());
        // Once the call has ended without sending, go must return false.
        QVERIFY(!gate.go()); // too late: the mail was not sent
        QTest::qWait(200); // a server that took the dropped DATA for a mail would have saved it by now
        QCOMPARE(smtp.received().size(), 0);
    }

    void oneAddressOrNoCall_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "t@example.jp" << true;
        QTest::newRow("apostrophe") << "o'neil@example.jp" << true;
        QTest::newRow("two with comma") << "a@b,c@d" << false;
        QTest::newRow("two with semicolon") << "a@b;c@d" << false;
        QTest::newRow("blank inside") << "a@b c@d" << false;
        QTest::newRow("two at signs") << "a@b@c" << false;
        QTest::newRow("no at") << "abc" << false;
        QTest::newRow("line break") << "a@b\r\nRCPT TO:<x@y>" << false;
        QTest::newRow("brackets") << "<a@b>" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("full-width") << "ａ@ｂ.jp" << false;
        QTest::newRow("trailing line feed") << "t@example.jp\n" << false;
        QTest::newRow("trailing CR LF") << "t@example.jp\r\n" << false;
        QTest::newRow("leading line feed") << "\nt@example.jp" << false;
        const QString domain = "@example.jp"; // 11 characters
        // 243 'a' plus the 11-character domain makes 254 characters, which is accepted; 244 makes
        // 255, which is rejected.
        QTest::newRow("254 characters") << QString(243, 'a') + domain << true;
        QTest::newRow("255 characters") << QString(244, 'a') + domain << false;
    }
    void oneAddressOrNoCall()
    {
        QFETCH(QString, to);
        QFETCH(bool, ok);
        // isSingleAddress must match ok. Every rejected address must then fail both as recipient
        // and as sender without the transport even connecting, shown by an empty event log.
        QCOMPARE(MailTransport::isSingleAddress(to), ok);
        if (ok)
            return;
        SmtpTestServer smtp;
        QVERIFY2(smtp.isRunning(), qPrintable(smtp.error()));
        const QString result = transport().sendMail(
            {"127.0.0.1", smtp.portText()}, "f@example.jp", to, std::nullopt, kMessage);
        QVERIFY(!result.isEmpty());
        const QString asSender = transport().sendMail(
            {"127.0.0.1", smtp.portText()}, to, "t@example.jp", std::nullopt, kMessage);
        QVERIFY(!asSender.isEmpty());
        QVERIFY(smtp.events().isEmpty()); // not even a connection with EHLO
    }

    // A host containing path and query characters and a port with a letter must each be refused,
    // with Japanese text naming the bad field.
    void serverTextMustBeAHost()
    {
        const QString r = transport().sendMail(
            {"evil.example/x?y", "25"}, "f@example.jp", "t@example.jp", std::nullopt, kMessage);
        QVERIFY(r.contains(QStringLiteral("サーバー名が正しくありません")));
        const QString p = transport().sendMail(
            {"127.0.0.1", "25x"}, "f@example.jp", "t@example.jp", std::nullopt, kMessage);
        QVERIFY(p.contains(QStringLiteral("ポート番号が正しくありません")));
    }

    void popLoginWithRightAndWrongPassword()
    {
        // The test server is built from a login name, a password and empty certificate and key
        // entries, so it runs without TLS.
        PopTestServer pop({"popuser", "PopPass77", {}, {}});
        QVERIFY2(pop.isRunning(), qPrintable(pop.error()));
        QCOMPARE(transport().popLogin({"127.0.0.1", pop.portText()}, "popuser", "PopPass77"), QString());
        const QString wrong = transport().popLogin({"127.0.0.1", pop.portText()}, "popuser", "Bad0Pass");
        QVERIFY(!wrong.isEmpty());
        QVERIFY(!wrong.contains("Bad0Pass"));
        QVERIFY(!wrong.contains("PopPass77"));

        // Through the sender: a refused POP login makes no SMTP transaction at all.
        SmtpTestServer smtp;
        QVERIFY2(smtp.isRunning(), qPrintable(smtp.error()));
        MailSetInfo s;
        s.noDataFlg = 0;
        s.mailSV = "127.0.0.1";
        s.mailPort = smtp.portText();
        s.mailAddr = "f@example.jp";
        // With these settings the sender logs in to POP before SMTP. The wrong POP password must
        // stop it before any SMTP connection, with a result starting with the POP-authentication
        // error prefix, while the right one sends the mail with the OK text.
        s.smtpCheck = 1;
        s.smtpType = 0;
        s.popSV = "127.0.0.1";
        s.popPort = pop.portText();
        s.popId = "popuser";
        s.popPass = "Bad0Pass";
        const SendOutcome refused
            = MailSender(s, transport()).send("<t@example.jp>", "s", "b", QDateTime::currentDateTime());
        QVERIFY(!refused.sent);
        QVERIFY(refused.resultText.startsWith(QStringLiteral("POP before SMTP送信エラー(POP認証) : ")));
        QVERIFY(smtp.events().isEmpty());

        s.popPass = "PopPass77";
        const SendOutcome sent
            = MailSender(s, transport()).send("<t@example.jp>", "s", "b", QDateTime::currentDateTime());
        QVERIFY2(sent.sent, qPrintable(sent.resultText));
        QCOMPARE(sent.resultText, QStringLiteral("送信OK"));
        QCOMPARE(smtp.received().size(), 1);
    }

    // The POP server offers STLS with the test certificate. Without the CA file the login fails;
    // with it the login succeeds, and the server's log must show that it happened over TLS.
    void popUsesStlsWhenOffered()
    {
        PopTestServer pop({"user", "pass", m_cert.certFile(), m_cert.keyFile()});
        QVERIFY2(pop.isRunning(), qPrintable(pop.error()));
        QVERIFY(!transport().popLogin({"127.0.0.1", pop.portText()}, "user", "pass").isEmpty());
        QCOMPARE(
            transport(m_cert.certFile()).popLogin({"127.0.0.1", pop.portText()}, "user", "pass"), QString());
        // The login's own line, written by dovecot's log process a moment after the login ends
        // (a connection from 127.0.0.1 is "secured" in dovecot's words with or without TLS).
        static const QRegularExpression overTls(QStringLiteral("Login: user=<user>,[^\n]*, TLS,"));
        QTRY_VERIFY2_WITH_TIMEOUT(overTls.match(pop.log()).hasMatch(), qPrintable(pop.log()), 10000);
    }

    // recipientText wraps the address in exactly one pair of angle brackets, collapsing doubled
    // ones. credentials returns a value carrying the mechanism for 0 to 3 only when smtpCheck and
    // smtpType are both 1; mechanism 7, smtpType 0 or smtpCheck 0 each give none.
    void senderTexts()
    {
        QCOMPARE(MailSender::recipientText("a@b.jp"), QString("<a@b.jp>"));
        QCOMPARE(MailSender::recipientText("<<a@b.jp>>"), QString("<a@b.jp>"));
        MailSetInfo s;
        s.smtpCheck = 1;
        s.smtpType = 1;
        s.smtpId = "u";
        s.smtpPass = "p";
        for (int mech : {0, 1, 2, 3}) {
            s.smtpAuth = mech;
            QVERIFY(MailSender::credentials(s).has_value());
            QCOMPARE(MailSender::credentials(s)->mechanism, mech);
        }
        s.smtpAuth = 7;
        QVERIFY(!MailSender::credentials(s).has_value());
        s.smtpAuth = 1;
        s.smtpType = 0;
        QVERIFY(!MailSender::credentials(s).has_value());
        s.smtpType = 1;
        s.smtpCheck = 0;
        QVERIFY(!MailSender::credentials(s).has_value());
    }

    // Without saved keys the defaults are 60000 ms, TLS not required and plain passwords refused.
    // The timeout key is read in seconds, so "5" becomes 5000 ms. Each key is removed afterwards
    // so later runs start from the defaults again.
    void optionsFromSettings()
    {
        const QString setup = QString::fromLatin1(kSectionSetup);
        QCOMPARE(MailTransportOptions::fromSettings().timeoutMs, 60000);
        QCOMPARE(MailTransportOptions::fromSettings().tlsRequired, false);
        QCOMPARE(MailTransportOptions::fromSettings().plainPasswordAllowed, false);
        AppSettings::save(setup, settingkey::kMailPlainPassword, "1");
        QCOMPARE(MailTransportOptions::fromSettings().plainPasswordAllowed, true);
        AppSettings::remove(setup, settingkey::kMailPlainPassword);
        AppSettings::save(setup, settingkey::kMailTimeout, "5");
        AppSettings::save(setup, settingkey::kMailTlsRequired, "1");
        AppSettings::save(setup, settingkey::kMailCaFile, "/x/ca.pem");
        const MailTransportOptions o = MailTransportOptions::fromSettings();
        QCOMPARE(o.timeoutMs, 5000);
        QCOMPARE(o.tlsRequired, true);
        QCOMPARE(o.caFile, QString("/x/ca.pem"));
        AppSettings::remove(setup, settingkey::kMailTimeout);
        AppSettings::remove(setup, settingkey::kMailTlsRequired);
        AppSettings::remove(setup, settingkey::kMailCaFile);
    }

private:
    TestCertificate m_cert;
};

TOLVA_TEST_MAIN(TestMailTransport)
#include "tst_mailtransport.moc"
