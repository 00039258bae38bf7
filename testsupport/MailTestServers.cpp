/*
 * Starts real mail servers as child processes for the tests and reads back what they recorded. The
 * SMTP server is the embedded Python script, written into a temporary directory and run under
 * /usr/bin/python3. It prints "READY <port>" once it listens, saves each accepted message as a
 * JSON file and appends protocol events to events.log in its spool directory; received(), events()
 * and the connection counters parse these files afterwards. The POP3 server is dovecot in the
 * foreground, from a configuration generated on each attempt, and it counts as ready once its port
 * accepts a connection. Each child dies with the test process; the destructors stop it by process
 * id, dovecot together with its whole process group.
 */
#include "testsupport/MailTestServers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace tolva::test {

namespace {

// The SMTP server: LOGIN, PLAIN and CRAM-MD5 (any subset offered), 535 on a bad login
// (handled=False, else aiosmtpd stays silent), optional STARTTLS, 550 for chosen recipients (553 for them as
// senders), each message saved as JSON with its envelope and the mechanism of its session.
// Misbehaving on request: the 535 echoing what the client sent in the AUTH exchange, or running
// over several lines that name the password in hex and base64, the reply to QUIT or to the end
// of data held until SIGUSR1. Connections are logged as OPEN and CLOSED.
const char *const kSmtpScript = R"PY(
import argparse, base64, hashlib, hmac, json, os, signal, socket, ssl, sys, threading, time
from aiosmtpd.controller import Controller
import asyncio
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword, MISSING, syntax

p = argparse.ArgumentParser()
p.add_argument("--dir", required=True)
p.add_argument("--user", default="user")
p.add_argument("--password", default="pass")
p.add_argument("--mechs", default="LOGIN,PLAIN,CRAM-MD5")
p.add_argument("--refuse", default="")
p.add_argument("--cert", default="")
p.add_argument("--key", default="")
p.add_argument("--auth-required", action="store_true")
p.add_argument("--echo-auth", action="store_true")
p.add_argument("--echo-password", action="store_true")
p.add_argument("--hold-quit", action="store_true")
p.add_argument("--hold-data", action="store_true")
a = p.parse_args()
USER = a.user.encode()
PASS = a.password.encode()
REFUSE = {r.lower() for r in a.refuse.split(",") if r}
counter = [0]
lock = threading.Lock()

def log(line):
    with lock, open(os.path.join(a.dir, "events.log"), "a") as f:
        f.write(line + "\n")

_released = []

# Set by SIGUSR1: held replies go out, and later ones are not held.
def released():
    if not _released:
        _released.append(asyncio.Event())
    return _released[0]

def b64(data):
    return base64.b64encode(data).decode()

# A refusal that names what the client sent, as some servers do.
def refusal(echo, secret):
    if a.echo_password:
        return ("535-5.7.8 Login refused\r\n535-5.7.8 Exchange %s\r\n535 5.7.8 Password hex %s base64 %s"
                % (echo, secret.hex(), b64(secret)))
    if a.echo_auth:
        return "535 5.7.8 Authentication failed [%s]" % echo
    return None

def authenticator(server, session, envelope, mechanism, data):
    if not isinstance(data, LoginPassword):
        return AuthResult(success=False, handled=False)
    ok = data.login == USER and data.password == PASS
    log("AUTH %s %s" % (mechanism, "ok" if ok else "fail"))
    sent = b64(b"\0" + data.login + b"\0" + data.password) if mechanism == "PLAIN" \
        else b64(data.login) + " " + b64(data.password)
    return AuthResult(success=ok, handled=False, auth_data=(mechanism, data.login),
                      message=None if ok else refusal(sent, data.password))

class Handler:
    async def auth_CRAM__MD5(self, server, args):
        challenge = ("<%d.%d@127.0.0.1>" % (os.getpid(), time.time_ns())).encode()
        resp = await server.challenge_auth(challenge)
        if resp is MISSING:
            return AuthResult(success=False, handled=False)
        user, _, digest = resp.rpartition(b" ")
        expect = hmac.new(PASS, challenge, hashlib.md5).hexdigest().encode()
        ok = user == USER and hmac.compare_digest(digest, expect)
        log("AUTH CRAM-MD5 %s" % ("ok" if ok else "fail"))
        return AuthResult(success=ok, handled=False, auth_data=("CRAM-MD5", user),
                          message=None if ok else refusal(b64(resp), resp))

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        log("EHLO %s" % hostname)
        session.host_name = hostname
        return responses

    async def handle_MAIL(self, server, session, envelope, address, options):
        log("MAIL %s" % address)
        if address.lower() in REFUSE:
            return "553 5.7.1 <%s>: Sender address rejected" % address
        envelope.mail_from = address
        envelope.mail_options.extend(options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        log("RCPT %s" % address)
        if address.lower() in REFUSE:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if a.hold_data and not released().is_set():
            log("DATA held")
            await released().wait()
        auth = session.auth_data if session.authenticated else None
        with lock:
            counter[0] += 1
            n = counter[0]
        rec = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "mechanism": auth[0] if auth else "",
            "login": auth[1].decode("utf-8", "replace") if auth else "",
            "tls": session.ssl is not None,
            "raw": base64.b64encode(envelope.original_content).decode(),
        }
        tmp = os.path.join(a.dir, "msg%06d.tmp" % n)
        with open(tmp, "w") as f:
            json.dump(rec, f)
        os.rename(tmp, os.path.join(a.dir, "msg%06d.json" % n))
        return "250 2.0.0 Message accepted"

# A client that leaves inside a mail (its recipients taken, its data not ended) is logged, so
# a test can wait for a held mail that gave up.
# The controller's own check of the started server is not logged.
serving = [False]

class Server(SMTP):
    def connection_made(self, transport):
        self.logged = serving[0]
        if self.logged:
            log("OPEN")
        super().connection_made(transport)

    def connection_lost(self, error):
        if self.envelope is not None and self.envelope.rcpt_tos:
            log("DROPPED %s" % ",".join(self.envelope.rcpt_tos))
        if self.logged:
            log("CLOSED")
        super().connection_lost(error)

    @syntax("QUIT")
    async def smtp_QUIT(self, arg):
        if a.hold_quit and not released().is_set():
            log("QUIT held")
            await released().wait()
        await super().smtp_QUIT(arg)

class ServerController(Controller):
    def factory(self):
        return Server(self.handler, **self.SMTP_kwargs)

all_mechs = {"LOGIN", "PLAIN", "CRAM-MD5"}
wanted = {m for m in a.mechs.split(",") if m}
tls = None
if a.cert:
    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.load_cert_chain(a.cert, a.key)

ctl = None
for attempt in range(20):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    # A name of its own: without one every session asks the resolver for this machine's name
    # (getfqdn) on the server's only thread, which a slow resolver holds up for seconds.
    ctl = ServerController(Handler(), hostname="127.0.0.1", port=port, server_hostname="mail.test",
                           authenticator=authenticator, auth_required=a.auth_required,
                           auth_require_tls=False, tls_context=tls,
                           auth_exclude_mechanism=sorted(all_mechs - wanted))
    try:
        ctl.start()
        break
    except Exception:
        ctl = None
if ctl is None:
    sys.exit(2)

parent = os.getppid()
stop = threading.Event()
signal.signal(signal.SIGTERM, lambda *_: stop.set())
signal.signal(signal.SIGUSR1, lambda *_: ctl.loop.call_soon_threadsafe(lambda: released().set()))
serving[0] = True
print("READY %d" % port, flush=True)
while not stop.wait(0.3):
    if os.getppid() != parent:
        break
ctl.stop()
)PY";

// The child dies with the test process and, for dovecot, leads a process group of its own,
// so stopping it by its id takes its helpers along.
void prepareChild(bool ownGroup)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // setsid runs in the child before exec and makes it leader of a new process group whose id
    // equals its pid, which is what lets kill with a negative pid in PopTestServer reach every
    // dovecot helper.
    if (ownGroup)
        ::setsid();
}

bool waitForPort(int port, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
        // The connection is dropped at once; it only shows that something listens on the port.
        if (s.waitForConnected(200)) {
            s.disconnectFromHost();
            return true;
        }
        QThread::msleep(30);
    }
    return false;
}

} // namespace

// Listening on port 0 lets the system pick an unused port, which is read back; the listener closes
// when s goes out of scope, so the caller binds the port later and may find it taken, which is why
// PopTestServer makes up to five attempts with a new port each. Returns 0 if listening fails.
int freeLocalPort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
        return 0;
    return s.serverPort();
}

TestCertificate::TestCertificate()
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
            QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyFile(), QStringLiteral("-out"),
            certFile(), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
            QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
            QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // m_ok is true only if openssl ended within 30 s, without crashing and with exit code 0; if
    // the program cannot be started at all, waitForFinished returns false and m_ok stays false.
    m_ok = openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit
        && openssl.exitCode() == 0;
}

// Both paths lie in m_dir, whose files are deleted with the object; they hold valid files only
// when ok() is true.
QString TestCertificate::certFile() const
{
    return m_dir.filePath(QStringLiteral("cert.pem"));
}

QString TestCertificate::keyFile() const
{
    return m_dir.filePath(QStringLiteral("key.pem"));
}

// On any failure the constructor returns with m_port at 0, so isRunning() is false and error()
// tells what went wrong.
SmtpTestServer::SmtpTestServer(const Options &options)
{
    const QString script = m_dir.filePath(QStringLiteral("smtpd.py"));
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly) || f.write(kSmtpScript) < 0) {
        m_error = QStringLiteral("cannot write the server script");
        return;
    }
    f.close();
    // The spool directory receives both the message files and events.log; clear() empties it.
    QDir(m_dir.path()).mkdir(QStringLiteral("spool"));

    // "-W ignore" keeps Python's warnings out of stderr.log. The lists are joined with commas; an
    // empty mechanisms list gives an empty --mechs, which the script turns into an empty wanted
    // set, so all three mechanisms are excluded.
    QStringList args {QStringLiteral("-W"), QStringLiteral("ignore"), script, QStringLiteral("--dir"),
        m_dir.filePath(QStringLiteral("spool")), QStringLiteral("--user"), options.user,
        QStringLiteral("--password"), options.password, QStringLiteral("--mechs"),
        options.mechanisms.join(QLatin1Char(',')), QStringLiteral("--refuse"),
        options.refuse.join(QLatin1Char(','))};
    // Only certFile is tested; keyFile goes along as given, and the script loads both whenever
    // --cert is not empty.
    if (!options.certFile.isEmpty())
        args << QStringLiteral("--cert") << options.certFile << QStringLiteral("--key") << options.keyFile;
    if (options.authRequired)
        args << QStringLiteral("--auth-required");
    if (options.echoAuth)
        args << QStringLiteral("--echo-auth");
    if (options.echoPassword)
        args << QStringLiteral("--echo-password");
    if (options.holdQuit)
        args << QStringLiteral("--hold-quit");
    if (options.holdData)
        args << QStringLiteral("--hold-data");

    m_process = std::make_unique<QProcess>();
    // prepareChild(false): the script dies with the test but stays in the test's process group, so
    // the destructor signals its pid alone.
    m_process->setChildProcessModifier([] { prepareChild(false); });
    // stderr goes to a file that is read only when startup fails.
    m_process->setStandardErrorFile(m_dir.filePath(QStringLiteral("stderr.log")));
    // Debian's aiosmtpd is importable only by Debian's own interpreter.
    m_process->start(QStringLiteral("/usr/bin/python3"), args);
    QElapsedTimer t;
    t.start();
    QByteArray out;
    // Reads stdout until a newline arrives or 15 s pass, and stops early once a 200 ms wait brings
    // no data and the process has exited, for example when aiosmtpd cannot be imported or the
    // script exits with 2 after its 20 port attempts.
    while (t.elapsed() < 15000 && !out.contains('\n')) {
        if (!m_process->waitForReadyRead(200) && m_process->state() == QProcess::NotRunning)
            break;
        out += m_process->readAllStandardOutput();
    }
    // For example "READY 40123\n": mid(6) gives "40123\n", trimmed() gives "40123", so m_port
    // becomes 40123. Any other output, including none, becomes the error text together with
    // stderr.
    if (out.startsWith("READY ")) {
        m_port = out.mid(6).trimmed().toInt();
    } else {
        QFile err(m_dir.filePath(QStringLiteral("stderr.log")));
        // If stderr.log cannot be opened, readAll() yields nothing and the error holds only
        // stdout.
        err.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("aiosmtpd did not start: ") + QString::fromUtf8(out + err.readAll());
    }
}

// SIGTERM sets the script's stop event, which its main loop checks every 0.3 s before stopping the
// controller; after 5 s without an exit comes SIGKILL and up to 2 s more of waiting. A server that
// never started or already exited is left alone.
SmtpTestServer::~SmtpTestServer()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(m_process->processId()), SIGTERM);
        if (!m_process->waitForFinished(5000)) {
            ::kill(static_cast<pid_t>(m_process->processId()), SIGKILL);
            m_process->waitForFinished(2000);
        }
    }
}

// Name order is acceptance order because the script numbers files with a six-digit zero-padded
// counter. The script writes each message as .tmp and renames it, so only complete files match
// msg*.json. Unreadable files are skipped; a file that is not a JSON object yields a ReceivedMail
// with empty fields.
QList<ReceivedMail> SmtpTestServer::received() const
{
    QList<ReceivedMail> list;
    QDir spool(m_dir.filePath(QStringLiteral("spool")));
    const QStringList files = spool.entryList({QStringLiteral("msg*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile f(spool.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        ReceivedMail m;
        m.mailFrom = o.value(QStringLiteral("mail_from")).toString();
        for (const QJsonValue &v : o.value(QStringLiteral("rcpt_tos")).toArray())
            m.rcptTos << v.toString();
        m.mechanism = o.value(QStringLiteral("mechanism")).toString();
        m.login = o.value(QStringLiteral("login")).toString();
        m.tls = o.value(QStringLiteral("tls")).toBool();
        // The message is stored as base64 because its bytes need not be valid text; base64 is
        // plain ASCII, so toLatin1() loses nothing.
        m.raw = QByteArray::fromBase64(o.value(QStringLiteral("raw")).toString().toLatin1());
        list << m;
    }
    return list;
}

// Reads the whole log on each call and drops empty lines; before the first event, or after
// clear(), there is no file and the list is empty.
QStringList SmtpTestServer::events() const
{
    QFile f(m_dir.filePath(QStringLiteral("spool/events.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// SIGUSR1 makes the script set its asyncio event on the server's loop thread; the held QUIT or
// DATA replies then go out, and since the event stays set, later ones are not held. Does nothing
// when the process is not running.
void SmtpTestServer::release()
{
    if (m_process && m_process->state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(m_process->processId()), SIGUSR1);
}

// Replays OPEN and CLOSED in log order: OPEN, OPEN, CLOSED, OPEN gives open counts 1, 2, 1, 2 and
// a peak of 2. The controller's own check of the started server is not counted, as the script logs
// only once serving is set.
int SmtpTestServer::peakConnections() const
{
    int open = 0, peak = 0;
    for (const QString &e : events()) {
        if (e == QLatin1String("OPEN"))
            peak = std::max(peak, ++open);
        else if (e == QLatin1String("CLOSED"))
            --open;
    }
    return peak;
}

// OPEN lines count +1 and CLOSED lines -1, so the result reflects the log as last written by the
// server.
int SmtpTestServer::openConnections() const
{
    int open = 0;
    for (const QString &e : events())
        open += e == QLatin1String("OPEN") ? 1 : e == QLatin1String("CLOSED") ? -1 : 0;
    return open;
}

// Deletes every file in the spool, messages and events.log alike, so received(), events() and the
// counters start over; the script's counter is not reset, so after three messages and a clear()
// the next one is saved as msg000004.json, which keeps name order intact.
void SmtpTestServer::clear()
{
    QDir spool(m_dir.filePath(QStringLiteral("spool")));
    for (const QString &name : spool.entryList(QDir::Files))
        spool.remove(name);
}

// Lays out run, state and mail directories, a Maildir for the user and a passwd-file, then makes
// up to five attempts, each choosing a port, writing dovecot.conf and starting dovecot, until one
// of them accepts connections.
PopTestServer::PopTestServer(const Options &options)
{
    // The permissions set below amount to mode 0755 on the temporary directory, so other users can
    // enter it and read what lies inside.
    const QDir d(m_dir.path());
    // dovecot's auth and login processes run as other users and must reach the files.
    QFile::setPermissions(m_dir.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    for (const char *sub : {"run", "state", "mail"})
        d.mkpath(QString::fromLatin1(sub));
    // With the user "user" this is mail/user/Maildir, the same path that mail_location builds from
    // %u.
    const QString maildir = d.filePath(QStringLiteral("mail/%1/Maildir").arg(options.user));
    for (const char *sub : {"new", "cur", "tmp"})
        QDir().mkpath(maildir + QLatin1Char('/') + QString::fromLatin1(sub));

    // One passwd-file line: the name, the password with the {PLAIN} scheme, and the remaining
    // fields left empty.
    QFile passwd(d.filePath(QStringLiteral("passwd")));
    passwd.open(QIODevice::WriteOnly);
    passwd.write(
        (options.user + QStringLiteral(":{PLAIN}") + options.password + QStringLiteral("::::::\n")).toUtf8());
    passwd.close();

    // As root, the mail tree and the static userdb use nobody:nogroup; otherwise everything runs
    // as $USER, with a group of the same name, and the configuration names that user for dovecot's
    // login and internal processes too.
    const bool root = ::geteuid() == 0;
    QString user = QStringLiteral("nobody");
    QString group = QStringLiteral("nogroup");
    if (root) {
        // dovecot refuses to serve mail as uid 0.
        QProcess::execute(QStringLiteral("chown"),
            {QStringLiteral("-R"), QStringLiteral("nobody:nogroup"), d.filePath(QStringLiteral("mail"))});
    } else {
        user = qEnvironmentVariable("USER", QStringLiteral("nobody"));
        group = user;
    }

    // The loop ends as soon as an attempt sets m_port; each failed attempt overwrites m_error, so
    // after a late success error() can still hold text and isRunning() is what tells success.
    for (int attempt = 0; attempt < 5 && m_port == 0; ++attempt) {
        const int port = freeLocalPort();
        QString conf;
        // The server listens on the loopback address only.
        conf += QStringLiteral("protocols = pop3\nlisten = 127.0.0.1\n");
        conf += QStringLiteral("base_dir = %1\n").arg(d.filePath(QStringLiteral("run")));
        conf += QStringLiteral("state_dir = %1\n").arg(d.filePath(QStringLiteral("state")));
        conf += QStringLiteral("log_path = %1\n").arg(d.filePath(QStringLiteral("dovecot.log")));
        // "<path" makes dovecot read the value from that file, so the certificate and key are
        // loaded from the given paths.
        if (!options.certFile.isEmpty())
            conf += QStringLiteral("ssl = yes\nssl_cert = <%1\nssl_key = <%2\n")
                        .arg(options.certFile, options.keyFile);
        else
            conf += QStringLiteral("ssl = no\n");
        // Plaintext logins are accepted without TLS, and failed logins get no delay, so tests of
        // refused logins do not wait.
        conf += QStringLiteral("disable_plaintext_auth = no\nauth_mechanisms = plain login\n"
                               "auth_failure_delay = 0\n");
        // dovecot replaces %u with the login name, giving the Maildir prepared above.
        conf += QStringLiteral("mail_location = maildir:%1/%u/Maildir\n")
                    .arg(d.filePath(QStringLiteral("mail")));
        if (!root)
            conf += QStringLiteral("default_login_user = %1\ndefault_internal_user = %1\n"
                                   "default_internal_group = %2\n")
                        .arg(user, group);
        conf += QStringLiteral("passdb {\n  driver = passwd-file\n  args = scheme=PLAIN %1\n}\n")
                    .arg(d.filePath(QStringLiteral("passwd")));
        // The static userdb maps every login to the same uid, gid and a home under the mail
        // directory.
        conf += QStringLiteral("userdb {\n  driver = static\n  args = uid=%1 gid=%2 home=%3/%u\n}\n")
                    .arg(user, group, d.filePath(QStringLiteral("mail")));
        // Only pop3 listens on the chosen port; pop3s and imap get port 0, so they open no
        // listener.
        conf
            += QStringLiteral("service pop3-login {\n  inet_listener pop3 {\n    port = %1\n  }\n"
                              "  inet_listener pop3s {\n    port = 0\n  }\n}\n"
                              "service imap-login {\n  inet_listener imap {\n    port = 0\n  }\n}\n"
                              // No growing wait after repeated failed logins from 127.0.0.1.
                              "service anvil {\n  unix_listener anvil-auth-penalty {\n    mode = 0\n  }\n}\n")
                   .arg(port);
        // Truncate: each attempt replaces the configuration with one naming its new port.
        QFile cf(d.filePath(QStringLiteral("dovecot.conf")));
        cf.open(QIODevice::WriteOnly | QIODevice::Truncate);
        cf.write(conf.toUtf8());
        cf.close();

        m_process = std::make_unique<QProcess>();
        // prepareChild(true) puts dovecot in a process group of its own, so one signal to the
        // negative pid reaches all of its processes.
        m_process->setChildProcessModifier([] { prepareChild(true); });
        // Its output detached: a daemon holding a pipe of ctest keeps the test from ending.
        m_process->setStandardInputFile(QProcess::nullDevice());
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(QProcess::nullDevice());
        // -F keeps the master in the foreground, so it stays the direct child whose pid QProcess
        // tracks and whose group the kill reaches.
        m_process->start(
            QStringLiteral("dovecot"), {QStringLiteral("-F"), QStringLiteral("-c"), cf.fileName()});
        // Success needs the process started within 5 s and a connection accepted within another 5
        // s.
        if (m_process->waitForStarted(5000) && waitForPort(port, 5000)) {
            m_port = port;
        } else {
            if (m_process->state() != QProcess::NotRunning) {
                ::kill(-static_cast<pid_t>(m_process->processId()), SIGKILL);
                m_process->waitForFinished(2000);
            }
            // log() is empty if dovecot wrote nothing before it failed.
            m_error = QStringLiteral("dovecot did not start: ") + log();
        }
    }
}

// dovecot is killed at once, without a graceful shutdown, and waited for up to 3 s.
PopTestServer::~PopTestServer()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // The whole group: the master and its login, auth and log processes.
        ::kill(-static_cast<pid_t>(m_process->processId()), SIGKILL);
        m_process->waitForFinished(3000);
    }
}

// The whole log as text; empty when dovecot has not created it yet.
QString PopTestServer::log() const
{
    QFile f(m_dir.filePath(QStringLiteral("dovecot.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace tolva::test
