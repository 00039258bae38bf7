// Sending 500 mails to the local SMTP test server: composing and encoding each mail against
// sending one prebuilt message the same number of times through the same transport.
// Run on demand: ./build/bench/bench_mailsend [count]
#include "common/ProcessSettings.h"
#include "mail/MailMessage.h"
#include "mail/MailSender.h"
#include "mail/MailTransport.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/TestMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace tolva;
using namespace tolva::mail;

int main(int argc, char *argv[])
{
    test::isolateEnvironment();
    applyProcessSettings(); // as the program does at start
    QCoreApplication app(argc, argv);
    qunsetenv("ALL_PROXY");
    qunsetenv("all_proxy");
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 500;

    test::SmtpTestServer smtp;
    if (!smtp.isRunning()) {
        std::fprintf(stderr, "%s\n", qPrintable(smtp.error()));
        return 1;
    }
    MailTransportOptions options;
    options.timeoutMs = 10000;
    const MailTransport transport(options);
    const MailServer server {QStringLiteral("127.0.0.1"), smtp.portText()};
    const QString from = QStringLiteral("info@example.jp");

    const QString subject = QStringLiteral("【ご案内】山田商事株式会社 様 新製品のお知らせ");
    QString body;
    for (int i = 0; i < 30; ++i)
        body += QStringLiteral("いつも大変お世話になっております。顧客管理システムからのご案内です。第%1行\n")
                    .arg(i);
    const QDateTime when = QDateTime::currentDateTime();
    const QByteArray prebuilt = MailMessage::compose(
        {QStringLiteral("株式会社サンプル"), from, QStringLiteral("to@example.jp"), subject, body, when})
                                    .bytes;

    // Interleaved, so drift of the machine falls on both alike.
    qint64 baseNs = 0;
    qint64 fullNs = 0;
    int failures = 0;
    QElapsedTimer t;
    for (int i = 0; i < count; ++i) {
        const QString to = QStringLiteral("c%1@example.jp").arg(i);
        t.start();
        failures += transport.sendMail(server, from, to, std::nullopt, prebuilt).isEmpty() ? 0 : 1;
        baseNs += t.nsecsElapsed();

        t.start();
        const QByteArray bytes = MailMessage::compose(
            {QStringLiteral("株式会社サンプル"), from, to, subject + QString::number(i), body, when})
                                     .bytes;
        failures += transport.sendMail(server, from, to, std::nullopt, bytes).isEmpty() ? 0 : 1;
        fullNs += t.nsecsElapsed();
    }
    if (failures) {
        std::fprintf(stderr, "%d sends failed\n", failures);
        return 1;
    }
    const double overhead = (double(fullNs) - double(baseNs)) / double(baseNs) * 100.0;
    std::printf("baseline %d prebuilt sends: %.3f s\n", count, baseNs / 1e9);
    std::printf("composed %d sends:          %.3f s\n", count, fullNs / 1e9);
    std::printf("RESULT mailsend_compose_overhead_pct %.2f goal <= 10\n", overhead);
    return 0;
}
