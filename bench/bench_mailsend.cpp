// Sending 500 mails to the local SMTP test server: composing and encoding each mail against
// sending one prebuilt message the same number of times through the same transport; then the
// send run as the bulk e-mail window starts it (MailSendRun: run row, expansion, send, history
// row per recipient) beside a Python smtplib loop sending the same messages to the same server.
// Run on demand: ./build/bench/bench_mailsend [count]
#include "common/ProcessSettings.h"
#include "mail/MailMessage.h"
#include "mail/MailRecipients.h"
#include "mail/MailSendRun.h"
#include "mail/MailSender.h"
#include "mail/MailTexts.h"
#include "mail/MailTransport.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolva;
using namespace tolva::mail;

namespace {

class QuietView : public MailSendRunView
{
public:
    void showInfo(const QString &) override { }
    void showProgress(int) override { }
    void showRowResult(int, const QString &, bool) override { }
    void processEvents() override { }
    bool cancelRequested() const override { return false; }
};

// Sends each message of the folder (envelope in envelopes.txt, bytes in <n>.eml) over a
// connection of its own, as the run does; prints the seconds of the sending alone.
const char *kSmtplibLoop = R"(
import smtplib, sys, time
folder, port = sys.argv[1], int(sys.argv[2])
mails = []
with open(folder + '/envelopes.txt', encoding='utf-8') as f:
    for n, line in enumerate(f):
        frm, to = line.rstrip('\n').split('\t')
        with open('%s/%d.eml' % (folder, n), 'rb') as m:
            mails.append((frm, to, m.read()))
start = time.perf_counter()
for frm, to, data in mails:
    with smtplib.SMTP('127.0.0.1', port) as s:
        s.sendmail(frm, [to], data)
print('%.6f' % (time.perf_counter() - start))
)";

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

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

    // The send run with its history rows, then smtplib sending what the server received from it.
    test::FixtureDb fx;
    test::ScopedServices services; // the batch pauses sleep on the scripted clock
    QList<QStringList> hits;
    for (int i = 0; i < count; ++i) {
        QStringList r(25);
        r[2] = QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        r[4] = QStringLiteral("企業");
        r[5] = QStringLiteral("山田商事%1").arg(i);
        r[6] = QStringLiteral("営業部");
        r[7] = QStringLiteral("担当%1").arg(i);
        r[10] = QStringLiteral("c%1@example.jp").arg(i);
        r[13] = QStringLiteral("東京都");
        r[14] = QStringLiteral("千代田区");
        r[15] = QStringLiteral("丸の内1-1");
        hits << r;
    }
    MailRunInput in;
    in.settings.noDataFlg = 0;
    in.settings.mailSV = server.host;
    in.settings.mailPort = smtp.portText();
    in.settings.mailAddr = from;
    in.settings.mailName = QStringLiteral("株式会社サンプル");
    in.tplTitle = QStringLiteral("【ご案内】【@名前・会社名@】 様 新製品のお知らせ");
    in.tplHonbun = QStringLiteral("【@名前・会社名@】\n【@部署名@】 【@担当者名@】 様\n") + body;
    in.rows = recipientRows(hits);
    in.loginChagCD = QStringLiteral("1");
    QTemporaryDir mails;
    QuietView view;
    std::vector<double> runs, loops;
    for (int round = 0; round < 3; ++round) {
        smtp.clear();
        in.runNo = round + 1;
        t.start();
        const MailRunResult r = MailSendRun(in, transport).run(view);
        runs.push_back(t.nsecsElapsed() / 1e9);
        const QList<test::ReceivedMail> got = smtp.received();
        if (r.sent != count || got.size() != count) {
            std::fprintf(stderr, "send run: %d sent, %d received\n", r.sent, int(got.size()));
            return 1;
        }
        QFile envelopes(mails.filePath(QStringLiteral("envelopes.txt")));
        envelopes.open(QIODevice::WriteOnly);
        for (int i = 0; i < got.size(); ++i) {
            envelopes.write(
                (got[i].mailFrom + QLatin1Char('\t') + got[i].rcptTos.value(0) + QLatin1Char('\n')).toUtf8());
            QFile eml(mails.filePath(QStringLiteral("%1.eml").arg(i)));
            eml.open(QIODevice::WriteOnly);
            eml.write(got[i].raw);
        }
        envelopes.close();
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromUtf8(kSmtplibLoop), mails.path(), smtp.portText()});
        python.waitForFinished(-1);
        bool ok = false;
        const double secs = QString::fromUtf8(python.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (!ok) {
            std::fprintf(stderr, "smtplib loop failed: %s\n", python.readAllStandardError().constData());
            return 1;
        }
        loops.push_back(secs);
    }
    const double run = median(runs), loop = median(loops);
    std::printf("send run of %d with history rows: %.3f s; smtplib loop: %.3f s\n", count, run, loop);

    // The history rows alone, each in its own transaction as the run writes them: what the run
    // spends beyond sending is mostly the journal syncs of these commits.
    std::vector<double> histories;
    for (int round = 0; round < 3; ++round) {
        t.start();
        for (int i = 0; i < count; ++i)
            MailRunRows::insertRecipient(100 + round, in.rows.at(i).value(RcCustNo), subject,
                QStringLiteral("<c%1@example.jp>").arg(i), in.loginChagCD, when);
        histories.push_back(t.nsecsElapsed() / 1e9);
    }
    const double history = median(histories);
    std::printf("%d history rows alone: %.3f s (%.2f ms a commit); send run less them: %.2f x smtplib\n",
        count, history, history * 1000.0 / count, (run - history) / loop);
    std::printf("RESULT mailsend_compose_overhead_pct %.2f goal <= 10\n", overhead);
    std::printf("RESULT mailsend_smtplib_ratio %.2f goal <= 1.5\n", run / loop);
    return 0;
}
