/*
 * Tests drive GetUrlText against a local HttpTestServer under each network profile, chosen by the
 * mode in netSettings: 0, 1 and 2 are Types A, B and C, and mode 5 fetches nothing. init builds a
 * fresh ScopedServices, whose clock records requested sleeps, and removes the timeout and
 * key-header settings so earlier tests do not leak in; cleanup drops the services. The checks
 * cover request lines and headers per profile, proxy choice, redirects, a large CP932 body, error
 * statuses, and refused, silent and untrusted-TLS servers. Only Type A reports a failed connection
 * by throwing HttpFetchError; Types B and C return empty text.
 */
#include "common/AppSettings.h"
#include "common/NetSettings.h"
#include "common/UrlText.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <iconv.h>

using namespace tolva;
using namespace tolva::test;

namespace {

// Encodes test text as CP932 through iconv, so the server sends the bytes a real server would. The
// buffer is twice the UTF-8 size plus slack, which is enough because CP932 uses at most two bytes
// per character. Any character CP932 cannot hold aborts the run rather than sending a wrong body.
QByteArray toCp932(const QString &text)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    QByteArray in = text.toUtf8();
    QByteArray out(in.size() * 2 + 16, '\0');
    char *ip = in.data();
    size_t il = static_cast<size_t>(in.size());
    char *op = out.data();
    size_t ol = static_cast<size_t>(out.size());
    const size_t rc = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        qFatal("test text is not CP932");
    // ol is the unused room left in the buffer, so cutting it off leaves exactly the encoded
    // bytes.
    out.truncate(out.size() - static_cast<qsizetype>(ol));
    return out;
}

// Replaces the whole network setting: mode picks the profile, flag the proxy rule and proxy the
// address; flag and proxy default to 0 and empty.
void useSettings(int mode, int flag = 0, const QString &proxy = {})
{
    netSettings() = NetSettings {mode, flag, proxy};
}

// The User-Agent that Type C must send, kept here because its row is too long for the table.
const QByteArray kAgentC = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322)";

// The text of the HttpFetchError that a fetch throws; empty when none.
QString fetchErrorText(const QString &url)
{
    // Only HttpFetchError is caught; any other exception passes through. A call that returns
    // normally, even with empty text, gives an empty string.
    try {
        GetUrlText(url);
    } catch (const HttpFetchError &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// A failed Type A fetch says first, in Japanese, what went wrong; libcurl's text only follows.
bool saysInJapanese(const QString &text, const QString &what)
{
    // The message must start with the common heading and the specific reason, then carry the
    // library's text inside full-width brackets up to its very end.
    const QString head = QStringLiteral("通信エラーが発生しました。") + what;
    if (text.startsWith(head + QStringLiteral("（")) && text.endsWith(QStringLiteral("）")))
        return true;
    // On a mismatch the actual message is printed, so a failing run shows what came back.
    qWarning("%s", qPrintable(text));
    return false;
}

} // namespace

class TestUrlText : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedServices> m_services;

private slots:
    void init()
    {
        // A fresh ScopedServices per test starts the sleep record empty, so each test sees only
        // its own sleeps.
        m_services = std::make_unique<ScopedServices>();
        AppSettings::remove(kSectionSetup, kKeyNetTimeout);
        AppSettings::remove(kSectionSetup, kKeyNetKeyHeader);
    }
    void cleanup() { m_services.reset(); }

    void eachProfileSendsItsOwnRequest_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("agent");
        QTest::addColumn<bool>("keyHeader");
        QTest::newRow("Type A") << 0 << QByteArray("HTTP/1.1")
                                << QByteArray("Microsoft URL Control - 6.00.8862") << false;
        QTest::newRow("Type B") << 1 << QByteArray("HTTP/1.1")
                                << QByteArray("Mozilla/4.0 (compatible; Win32; WinHttp.WinHttpRequest.5)")
                                << false;
        QTest::newRow("Type C") << 2 << QByteArray("HTTP/1.0") << kAgentC << true;
    }
    void eachProfileSendsItsOwnRequest()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, agent);
        QFETCH(bool, keyHeader);
        HttpTestServer server;
        server.setRoute("/dir/file.csv?id=P1", 200, "LWSV,1,2,3,4\n");
        useSettings(mode);

        // A full URL with its own port and query string is requested as written.
        QCOMPARE(GetUrlText(server.url("/dir/file.csv?id=P1")), QStringLiteral("LWSV,1,2,3,4\n"));
        // Exactly one request shows that no retry or extra request was made.
        QCOMPARE(server.requestCount(), 1);
        const HttpTestRequest req = server.lastRequest();
        QCOMPARE(req.requestLine, "GET /dir/file.csv?id=P1 " + version);
        // The Host header keeps the explicit port from the URL.
        QCOMPARE(req.header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
        QCOMPARE(req.header("User-Agent"), agent);
        // With no key header configured, Type C sends a built-in one; the other types send none,
        // which header() reports as an empty value.
        QCOMPARE(req.header("Hkrgha"), keyHeader ? QByteArray("EMLYWYYJ = VXVB_K_XZCHYP") : QByteArray());
        QCOMPARE(req.header("Pragma") == "no-cache", keyHeader); // Type C never from a cache
        // Each fetch records a single 1000 ms sleep, whatever the profile.
        QCOMPARE(m_services->clock.sleeps, QList<int> {1000});
    }

    // A configured key header replaces the built-in one, and its CR LF is stripped so it stays one
    // header line: the value arrives as abcEvil: 1 and no separate Evil header appears.
    void keyHeaderComesFromItsSettingAsOneLine()
    {
        HttpTestServer server;
        server.setRoute("/a", 200, "x");
        useSettings(2);
        AppSettings::save(kSectionSetup, kKeyNetKeyHeader, QStringLiteral("X-Key: abc\r\nEvil: 1"));
        QCOMPARE(GetUrlText(server.url("/a")), QStringLiteral("x"));
        const HttpTestRequest req = server.lastRequest();
        QCOMPARE(req.header("X-Key"), QByteArray("abcEvil: 1"));
        QVERIFY(!req.hasHeader("Evil"));
        QVERIFY(!req.hasHeader("Hkrgha"));
    }

    // proxied: the request for a made-up host must reach the test server acting as proxy.
    // direct: the proxy named is a dead port; the fetch must go straight to the server.
    void proxyRulesPerProfile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("emptyProxy");
        QTest::addColumn<bool>("proxied");
        // Flag 0 is direct for every type. Types A and C use the proxy for flags 1 and 2, Type B
        // only for flag 1, and an empty proxy address turns the proxy off.
        QTest::newRow("A flag 0") << 0 << 0 << false << false;
        QTest::newRow("A flag 1") << 0 << 1 << false << true;
        QTest::newRow("A flag 2") << 0 << 2 << false << true;
        QTest::newRow("B flag 0") << 1 << 0 << false << false;
        QTest::newRow("B flag 1") << 1 << 1 << false << true;
        QTest::newRow("B flag 2") << 1 << 2 << false << false;
        QTest::newRow("B flag 1, empty proxy") << 1 << 1 << true << false;
        QTest::newRow("C flag 0") << 2 << 0 << false << false;
        QTest::newRow("C flag 1") << 2 << 1 << false << true;
        QTest::newRow("C flag 2") << 2 << 2 << false << true;
    }
    void proxyRulesPerProfile()
    {
        QFETCH(int, mode);
        QFETCH(int, flag);
        QFETCH(bool, emptyProxy);
        QFETCH(bool, proxied);
        HttpTestServer server;
        server.setRoute("/ver_info.html", 200, toCp932(QStringLiteral("PATRONAREL【2.0.26.0】")));
        // dead names a port nothing listens on, so a fetch sent there cannot succeed.
        const QString dead = QStringLiteral("127.0.0.1:%1").arg(HttpTestServer::unusedPort());
        // The environment's proxy must never decide, whatever it names.
        qputenv("http_proxy", ("http://" + dead).toLatin1());
        qputenv("no_proxy", "*");

        QString text;
        if (proxied) {
            // Leading blanks before the proxy address are accepted. The test server acts as the
            // proxy, so the request line carries the absolute URL of the made-up host.
            useSettings(mode, flag, QStringLiteral("  ") + server.proxyAddress());
            // The host is under the reserved .test domain, so the body can only arrive through the
            // proxy.
            text = GetUrlText(QStringLiteral("http://updates.example.test/ver_info.html"));
            QCOMPARE(server.lastRequest().requestLine,
                QByteArray("GET http://updates.example.test/ver_info.html ")
                    + (mode == 2 ? "HTTP/1.0" : "HTTP/1.1"));
        } else {
            useSettings(mode, flag, emptyProxy ? QString() : dead);
            text = GetUrlText(server.url("/ver_info.html"));
            // A direct request carries only the path as its target, not an absolute URL.
            QCOMPARE(server.lastRequest().target, QByteArray("/ver_info.html"));
        }
        // Both variables are removed before the body check.
        qunsetenv("http_proxy");
        qunsetenv("no_proxy");
        // The body is served as CP932 and must come back decoded, including the full-width
        // brackets.
        QCOMPARE(text, QStringLiteral("PATRONAREL【2.0.26.0】"));
    }

    void proxyWithoutPortUsesPort80_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("expected");
        QTest::newRow("host") << "proxy.example.test"
                              << "http://proxy.example.test:80";
        QTest::newRow("host:port") << "proxy.example.test:8080"
                                   << "http://proxy.example.test:8080";
        QTest::newRow("with scheme") << "http://10.0.0.1:3128"
                                     << "http://10.0.0.1:3128";
        QTest::newRow("blanks") << " 10.0.0.1:3128 "
                                << "http://10.0.0.1:3128";
        QTest::newRow("empty") << ""
                               << "";
    }
    void proxyWithoutPortUsesPort80()
    {
        QFETCH(QString, proxy);
        QFETCH(QString, expected);
        QCOMPARE(HttpTransport::proxyUrl(proxy), expected);
    }

    void redirectIsFollowed_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("Type A") << 0;
        QTest::newRow("Type B") << 1;
        QTest::newRow("Type C") << 2;
    }
    void redirectIsFollowed()
    {
        QFETCH(int, mode);
        HttpTestServer server;
        server.setRedirect("/lw/P123.csv", "/files/P123.csv");
        server.setRoute("/files/P123.csv", 200, "moved here");
        server.setRedirect("/gone", server.url("/missing"), 301);
        useSettings(mode);

        // The relative redirect is followed to the new path, so two requests are made in all and
        // the second targets the new file.
        QCOMPARE(GetUrlText(server.url("/lw/P123.csv")), QStringLiteral("moved here"));
        QCOMPARE(server.requestCount(), 2);
        QCOMPARE(server.lastRequest().target, QByteArray("/files/P123.csv"));
        // The final status counts: a redirect to a missing page gives nothing.
        QCOMPARE(GetUrlText(server.url("/gone")), QString());
    }

    // Reuses the three-mode table.
    void largeCp932BodyArrivesWholeAndDecoded_data() { redirectIsFollowed_data(); }
    void largeCp932BodyArrivesWholeAndDecoded()
    {
        QFETCH(int, mode);
        // NEC and IBM extensions and the characters where CP932 and Shift_JIS differ.
        const QString line = QStringLiteral("業種マスタ,①～－∥￢ﾃｽﾄ,髙﨑,東京都千代田区\r\n");
        QString expected;
        QByteArray body;
        // Whole lines are added while they still fit within 70000 bytes, then single-byte x pads
        // the rest. The body is therefore exactly 70000 bytes, more than 65536, and no two-byte
        // character is cut at the end.
        while (body.size() + toCp932(line).size() <= 70000) {
            expected += line;
            body += toCp932(line);
        }
        while (body.size() < 70000) {
            expected += QLatin1Char('x');
            body += 'x';
        }
        QCOMPARE(body.size(), 70000);
        HttpTestServer server;
        server.setRoute("/big.csv", 200, body);
        useSettings(mode);

        const QString text = GetUrlText(server.url("/big.csv"));
        // Comparing the lengths first gives a clearer failure when part of the body is lost.
        QCOMPARE(text.size(), expected.size());
        QCOMPARE(text, expected);
    }

    void errorStatusGivesEmptyText_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        // Six rows: each mode paired with a 404 and a 500.
        for (int mode : {0, 1, 2})
            for (int status : {404, 500}) {
                const QByteArray name
                    = "mode " + QByteArray::number(mode) + ", " + QByteArray::number(status);
                QTest::newRow(name.constData()) << mode << status;
            }
    }
    void errorStatusGivesEmptyText()
    {
        QFETCH(int, mode);
        QFETCH(int, status);
        HttpTestServer server;
        server.setRoute("/ver_info.html", status, "<html>error page</html>");
        useSettings(mode);
        // The error page's body is thrown away; the single request shows that a failure status is
        // not retried.
        QCOMPARE(GetUrlText(server.url("/ver_info.html")), QString());
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(m_services->clock.sleeps, QList<int> {1000});
    }

    void refusedConnectionPerProfile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("throws");
        // A refused connection throws only under Type A; B and C return empty text. The sleep is
        // still recorded even though nothing connected.
        QTest::newRow("Type A") << 0 << true;
        QTest::newRow("Type B") << 1 << false;
        QTest::newRow("Type C") << 2 << false;
    }
    void refusedConnectionPerProfile()
    {
        QFETCH(int, mode);
        QFETCH(bool, throws);
        useSettings(mode);
        // No server listens on this port, so the connection is refused.
        const QString url
            = QStringLiteral("http://127.0.0.1:%1/ver_info.html").arg(HttpTestServer::unusedPort());
        if (throws) {
            QVERIFY(saysInJapanese(fetchErrorText(url), QStringLiteral("サーバーに接続できませんでした。")));
        } else {
            QCOMPARE(GetUrlText(url), QString());
        }
        QCOMPARE(m_services->clock.sleeps, QList<int> {1000});
    }

    void silentServerEndsAtTheTimeOut_data() { refusedConnectionPerProfile_data(); }
    void silentServerEndsAtTheTimeOut()
    {
        QFETCH(int, mode);
        QFETCH(bool, throws);
        HttpTestServer server;
        server.setNeverAnswer("/hang");
        // The timeout setting is stored as text in seconds; 0.3 makes the fetch give up after
        // about 300 ms.
        AppSettings::save(kSectionSetup, kKeyNetTimeout, QStringLiteral("0.3"));
        useSettings(mode);

        QElapsedTimer t;
        t.start();
        if (throws) {
            QVERIFY(saysInJapanese(fetchErrorText(server.url("/hang")),
                QStringLiteral("サーバーから応答がなく、時間切れになりました。")));
        } else {
            QCOMPARE(GetUrlText(server.url("/hang")), QString());
        }
        // The 250 ms bound leaves slack below 300 ms and proves the fetch waited rather than
        // failing at once.
        QVERIFY(t.elapsed() >= 250);
        // The request reached the server, which never answers it.
        QCOMPARE(server.requestCount(), 1);
    }

    void typeAKeepsTheEventLoopRunning()
    {
        HttpTestServer server;
        // The route answers only after a delay of 600. A 20 ms timer must tick at least 10 times
        // meanwhile, so Type A has to keep processing events while it waits.
        server.setRoute("/slow", 200, "done", 600);
        useSettings(0);
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start(20);

        QCOMPARE(GetUrlText(server.url("/slow")), QStringLiteral("done"));
        // On failure the tick count is printed.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    }

    // The user may close the calling window during a Type A wait: the window must outlive
    // the call that runs on it, and go once control is back in the event loop.
    void windowClosedDuringTypeAWaitLivesUntilTheCallReturns()
    {
        HttpTestServer server;
        server.setRoute("/slow", 200, "done", 400);
        useSettings(0);
        // WA_DeleteOnClose makes close() delete the window, and the QPointer becomes null once the
        // window is gone.
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QPointer<QWidget> alive(window);
        // The close fires 50 ms into the 400 ms wait, from inside the event loop that Type A keeps
        // running.
        QTimer::singleShot(50, window, &QWidget::close);

        QCOMPARE(GetUrlText(server.url("/slow")), QStringLiteral("done"));
        // Right after the call the window must still exist but be hidden. QTRY_VERIFY then spins
        // the event loop until the deferred deletion happens.
        QVERIFY(alive);
        QVERIFY(!alive->isVisible());
        QTRY_VERIFY(!alive);
    }

    // A server whose certificate no trusted authority signed is never read from.
    void untrustedTlsPeerIsRefused_data() { refusedConnectionPerProfile_data(); }
    void untrustedTlsPeerIsRefused()
    {
        QFETCH(int, mode);
        QFETCH(bool, throws);
        QTemporaryDir dir;
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
        // The test fails if openssl does not finish within 30 seconds or exits with an error.
        QVERIFY(openssl.waitForFinished(30000));
        QCOMPARE(openssl.exitCode(), 0);
        HttpTestServer server(HttpTestTls {cert, key});
        server.setRoute("/ver_info.html", 200, "secret");
        useSettings(mode);

        if (throws) {
            QVERIFY(saysInJapanese(fetchErrorText(server.url("/ver_info.html")),
                QStringLiteral("サーバーと暗号化された接続ができませんでした。（証明書を確認できません）")));
        } else {
            QCOMPARE(GetUrlText(server.url("/ver_info.html")), QString());
        }
        // The handshake count shows the client did connect, and a request count of zero shows that
        // no HTTP request followed the failed verification.
        QTRY_VERIFY(server.tlsHandshakes() >= 1);
        QCOMPARE(server.requestCount(), 0);
    }

    void otherModeFetchesNothing()
    {
        HttpTestServer server;
        server.setRoute("/a", 200, "x");
        // Mode 5 matches none of the three profiles, so nothing is requested, yet the 1000 ms
        // sleep is still recorded.
        useSettings(5);
        QCOMPARE(GetUrlText(server.url("/a")), QString());
        QCOMPARE(server.requestCount(), 0);
        QCOMPARE(m_services->clock.sleeps, QList<int> {1000});
    }
};

TOLVA_TEST_MAIN(TestUrlText)
#include "tst_urltext.moc"
