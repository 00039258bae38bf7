#pragma once
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Real mail servers on free ports of 127.0.0.1 for the tests, started by the test and stopped
// by their process id: aiosmtpd under Debian's /usr/bin/python3 with an own script, and
// dovecot's POP3 server from a generated configuration. Both die with the test process.
namespace tolva::test {

// A self-signed certificate for the address 127.0.0.1 only (not the name "localhost"), made
// with openssl; its own file is
// the CA file that trusts it.
class TestCertificate
{
public:
    TestCertificate();
    bool ok() const { return m_ok; }
    QString certFile() const;
    QString keyFile() const;

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

struct ReceivedMail
{
    QString mailFrom;
    QStringList rcptTos;
    QString mechanism; // "", "LOGIN", "PLAIN" or "CRAM-MD5"
    QString login;
    bool tls = false;
    QByteArray raw; // the message bytes as received
};

class SmtpTestServer
{
public:
    struct Options
    {
        QStringList mechanisms {QStringLiteral("LOGIN"), QStringLiteral("PLAIN"), QStringLiteral("CRAM-MD5")};
        QString user = QStringLiteral("user");
        QString password = QStringLiteral("pass");
        QStringList refuse; // recipients answered with 550, senders with 553
        bool authRequired = false;
        QString certFile, keyFile; // both set: STARTTLS offered
        bool echoAuth = false; // a refused login's 535 names the base64 lines the client sent
        bool echoPassword = false; // a refused login's 535 runs over three lines, the last
                                   // naming the password in hex and base64 (CRAM-MD5: the
                                   // client's response)
        bool holdQuit = false; // QUIT is answered only after release()
        bool holdData = false; // the end of data is answered only after release()
    };

    explicit SmtpTestServer(const Options &options);
    SmtpTestServer() : SmtpTestServer(Options {}) { }
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer &) = delete;
    SmtpTestServer &operator=(const SmtpTestServer &) = delete;

    bool isRunning() const { return m_port > 0; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    QString portText() const { return QString::number(m_port); }

    // Every message accepted so far, in order.
    QList<ReceivedMail> received() const;
    // The server's protocol events ("EHLO name", "AUTH LOGIN ok", "MAIL a@b", "RCPT c@d", and
    // "DROPPED c@d" for a client gone inside a mail, "OPEN" and "CLOSED" for each connection,
    // "QUIT held" and "DATA held").
    QStringList events() const;
    // Answers the held replies, and every later one at once.
    void release();
    // The most connections that were open at once, and those open now.
    int peakConnections() const;
    int openConnections() const;
    void clear();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
};

class PopTestServer
{
public:
    struct Options
    {
        QString user = QStringLiteral("user");
        QString password = QStringLiteral("pass");
        QString certFile, keyFile; // both set: STLS offered
    };

    explicit PopTestServer(const Options &options);
    PopTestServer() : PopTestServer(Options {}) { }
    ~PopTestServer();
    PopTestServer(const PopTestServer &) = delete;
    PopTestServer &operator=(const PopTestServer &) = delete;

    bool isRunning() const { return m_port > 0; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    QString portText() const { return QString::number(m_port); }
    // dovecot's log (logins and refusals).
    QString log() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
};

// A port of 127.0.0.1 that was free a moment ago.
int freeLocalPort();

} // namespace tolva::test
