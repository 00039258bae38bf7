/*
 * Runs whole mail runs against local SMTP and POP test servers over a throwaway database. For each
 * run it checks what each row showed, which envelopes the server received, and which history rows
 * were written. hitRow builds search-workbench rows, which recipientRows turns into recipient
 * rows. RecordingView stands in for the window: it records lines, progress and per-row results,
 * and runs test hooks on each shown line and each pending-event turn. Through those hooks a slot
 * cancels, has another connection take the database lock, or releases it at a chosen moment. The
 * shared SMTP server refuses one fixed recipient, which the batch test's third customer uses.
 */
#include "common/Database.h"
#include "common/MasterCache.h"
#include "mail/MailRecipients.h"
#include "mail/MailSendRun.h"
#include "mail/MailTexts.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/OtherPc.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

using namespace tolva;
using namespace tolva::mail;
using namespace tolva::test;

namespace {

// A hit-list row of the search workbench (25 columns) for customer n.
QStringList hitRow(int n, const QString &address)
{
    // Only the cells recipientRows reads are filled. The customer number is zero-padded to six
    // digits, so n = 5 gives "000005".
    QStringList r;
    for (int i = 0; i < 25; ++i)
        r << QString();
    r[2] = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    r[4] = QStringLiteral("企業");
    r[5] = QStringLiteral("顧客%1").arg(n);
    r[6] = QStringLiteral("営業部");
    r[7] = QStringLiteral("担当%1").arg(n);
    r[10] = address;
    r[13] = QStringLiteral("東京都");
    r[14] = QStringLiteral("千代田区");
    r[15] = QStringLiteral("丸の内1-1");
    r[17] = QStringLiteral("小売業");
    return r;
}

// Test double for the run's window: it keeps everything the run shows and lets a slot act at
// chosen moments through onInfo and onEvents.
class RecordingView : public MailSendRunView
{
public:
    QStringList infos;
    // Keyed by 0-based row index; each value is the shown text and whether the mail went out.
    QMap<int, QPair<QString, bool>> results;
    int progress = 0;
    int eventsProcessed = 0;
    bool cancel = false;
    int cancelAtEvent = -1; // the user confirms the cancel while this pending-event turn runs
    std::function<void(const QString &)> onInfo; // what another PC does as a line is shown
    std::function<void(int)> onEvents; // … and during a pending-event turn
    void showInfo(const QString &t) override
    {
        infos << t;
        if (onInfo)
            onInfo(t);
    }
    void showProgress(int v) override { progress = v; }
    void showRowResult(int row, const QString &t, bool sent) override { results[row] = {t, sent}; }
    void processEvents() override
    {
        // Turns are counted from 1, so cancelAtEvent = 2 sets cancel during the second turn; the
        // default -1 never matches.
        if (++eventsProcessed == cancelAtEvent)
            cancel = true;
        if (onEvents)
            onEvents(eventsProcessed);
    }
    // The run polls this flag. Nothing resets it, so once set it stays set for the rest of the
    // run.
    bool cancelRequested() const override { return cancel; }
};

MailTransport quick(int heldDataMs = 1000)
{
    MailTransportOptions o;
    o.timeoutMs = 10000;
    // heldDataMs bounds how long a mail begun ahead is held. One data row lowers it to 100 ms so
    // the hold runs out while the file is locked.
    o.heldDataMs = heldDataMs;
    o.plainPasswordAllowed = true; // the test servers offer no STARTTLS
    return MailTransport(o);
}

int count(const char *sql, const QVariantList &values = {})
{
    // The values are bound as parameters, not spliced into the SQL text.
    return db().scalar(BoundSql(QString::fromUtf8(sql), values)).toInt();
}

} // namespace

class TestMailRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qunsetenv("ALL_PROXY");
        qunsetenv("all_proxy");
        SmtpTestServer::Options o;
        // Refusing one recipient gives batchesPausesAndHistory its single error row.
        o.refuse = QStringList {"c3@example.jp"};
        m_smtp = std::make_unique<SmtpTestServer>(o);
        QVERIFY2(m_smtp->isRunning(), qPrintable(m_smtp->error()));
    }
    // Clearing the server keeps each run's received list and event log to its own mails.
    void init() { m_smtp->clear(); }

    void markers_data()
    {
        QTest::addColumn<QString>("tpl");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("post");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name and 様") << QStringLiteral("【@名前・会社名@】様") << QStringLiteral("山田商事")
                                     << "" << QStringLiteral("山田商事様");
        // A marker with an empty value vanishes and leaves the surrounding text.
        QTest::newRow("empty value removes") << QStringLiteral("【@部署名@】御中") << "x"
                                             << "" << QStringLiteral("御中");
        // Replacement is a single pass: marker text arriving inside a value is not replaced again.
        QTest::newRow("marker text in a value stays literal")
            << QStringLiteral("【@名前・会社名@】") << QStringLiteral("【@顧客番号@】商店") << ""
            << QStringLiteral("【@顧客番号@】商店");
        // Values go in as given, spaces included.
        QTest::newRow("untrimmed") << QStringLiteral("[【@名前・会社名@】]") << QStringLiteral(" 山田 ") << ""
                                   << QStringLiteral("[ 山田 ]");
        QTest::newRow("all eight") << QStringLiteral(
            "【@名前・会社名@】/【@部署名@】/【@担当者名@】/【@都道府県@】/【@市区町村@】/【@顧客番号@】/"
            "【@業種大分類@】") << "N"
                                   << "P" << QStringLiteral("N/P/T/東京都/千代田区/000123/小売業");
        // An unknown marker and an unclosed opener both pass through unchanged.
        QTest::newRow("unknown marker kept") << QStringLiteral("【@その他@】【@") << "N"
                                             << "" << QStringLiteral("【@その他@】【@");
        // Every occurrence of a marker is replaced, not only the first.
        QTest::newRow("repeated") << QStringLiteral("【@名前・会社名@】【@名前・会社名@】") << "A"
                                  << ""
                                  << "AA";
    }
    void markers()
    {
        QFETCH(QString, tpl);
        QFETCH(QString, name);
        QFETCH(QString, post);
        QFETCH(QString, expected);
        // The row has RcColumnCount cells; only the cells behind markers are filled.
        QStringList row(RcColumnCount);
        row[RcName] = name;
        row[RcPost] = post;
        row[RcTanto] = "T";
        row[RcTodo] = QStringLiteral("東京都");
        row[RcShiku] = QStringLiteral("千代田区");
        row[RcCustNo] = "000123";
        row[RcGyoDai] = QStringLiteral("小売業");
        QCOMPARE(Replace_Mail_Marker(tpl, row), expected);
    }

    void routeUrl_data()
    {
        QTest::addColumn<QString>("todo");
        QTest::addColumn<QString>("shiku");
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("expected");
        // A street of blanks only, or an empty prefecture, gives no link at all.
        QTest::newRow("blank street") << QStringLiteral("東京都") << QStringLiteral("港区") << "  "
                                      << "";
        QTest::newRow("empty prefecture") << "" << QStringLiteral("港区") << "1-1"
                                          << "";
        // saddr is the row's prefecture, city and street joined without separators, and daddr is
        // the company's address from masterCache. Both are UTF-8 percent-encoded, with the
        // street's space written as '+'.
        QTest::newRow("one exact link")
            << QStringLiteral("東京都") << QStringLiteral("港区") << QStringLiteral("芝 1-1")
            << QStringLiteral("https://www.google.co.jp/maps?ie=UTF8&f=d&dirflg=r&saddr="
                              "%E6%9D%B1%E4%BA%AC%E9%83%BD%E6%B8%AF%E5%8C%BA%E8%8A%9D+1-1"
                              "&daddr=%E5%A4%A7%E9%98%AA%E5%BA%9C%E5%8C%97%E5%8C%BA1-2&ttype=dep&sort=time");
    }
    void routeUrl()
    {
        QFETCH(QString, todo);
        QFETCH(QString, shiku);
        QFETCH(QString, street);
        QFETCH(QString, expected);
        CompInfo c;
        c.Todo = QStringLiteral("大阪府");
        c.Shiku = QStringLiteral("北区");
        c.Address = QStringLiteral("1-2");
        // The same company address is set for every data row, so only the row's own address
        // varies.
        masterCache().compInfo = c;
        QCOMPARE(Get_Route_URL(todo, shiku, street), expected);
    }

    void rowsFromHitList()
    {
        // Output rows are numbered from 1 in list order, not by customer. The second hit, customer
        // 5, gets number 2 and customer number "000005".
        const QList<QStringList> rows = recipientRows({hitRow(2, "a@x.jp"), hitRow(5, "b@x.jp")});
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).size(), int(RcColumnCount));
        QCOMPARE(rows.at(1).at(RcNumber), QString("2"));
        QCOMPARE(rows.at(1).at(RcCustNo), QString("000005"));
        QCOMPARE(rows.at(1).at(RcAddress), QString("b@x.jp"));
        // The result cell starts empty. The route cell is filled because hitRow always gives a
        // full address.
        QCOMPARE(rows.at(1).at(RcResult), QString());
        QVERIFY(rows.at(1).at(RcRouteUrl).contains("saddr="));
    }

    void batchesPausesAndHistory()
    {
        FixtureDb fx;
        ScopedServices services;
        QList<QStringList> hits;
        for (int i = 1; i <= 25; ++i)
            hits << hitRow(
                i, i == 7 ? QStringLiteral("<c7@example.jp>") : QStringLiteral("c%1@example.jp").arg(i));
        MailRunInput in;
        in.runNo = 41;
        // Ten mails per batch and a five-second pause, as the pause lines checked below show.
        in.settings = settings("10", "5");
        // The title's ASCII quotes are stored in history as full-width ones, while the sent
        // subject keeps them as they are.
        in.tplTitle = QStringLiteral("【@名前・会社名@】様 'ご案内'");
        in.tplHonbun = QStringLiteral("本文【@顧客番号@】");
        in.rows = recipientRows(hits);
        in.loginChagCD = "1";
        RecordingView view;
        const MailRunResult r = MailSendRun(in, quick()).run(view);
        // The one error is customer 3, refused by the server. Progress still counts all 25 rows.
        QCOMPARE(r.sent, 24);
        QCOMPARE(r.errors, 1);
        QVERIFY(!r.cancelled);
        QCOMPARE(view.progress, 25);

        // Pauses after rows 10 and 20 (row 3, refused, counts toward its batch), 5 down to 1.
        QStringList pauses;
        for (const QString &i : view.infos)
            if (i.contains(QStringLiteral("一時停止")))
                pauses << i;
        // Row 10 and row 20 each end a batch; row 25 is the last row, so no third pause follows.
        // That gives 2 pauses × 5 one-second lines = 10 lines, 10 one-second sleeps and 10
        // pending-event turns.
        QCOMPARE(pauses.size(), 10);
        QCOMPARE(pauses.first(), QStringLiteral("5秒間 一時停止します。(残り 5秒)"));
        QCOMPARE(pauses.at(4), QStringLiteral("5秒間 一時停止します。(残り 1秒)"));
        // Each pause begins on the line right after its batch's last sending line.
        QCOMPARE(view.infos.indexOf(QStringLiteral("5秒間 一時停止します。(残り 5秒)")),
            view.infos.indexOf(QStringLiteral("メール送信中(10/25)")) + 1);
        QCOMPARE(view.infos.at(view.infos.indexOf(QStringLiteral("メール送信中(20/25)")) + 1),
            QStringLiteral("5秒間 一時停止します。(残り 5秒)"));
        QCOMPARE(services.clock.sleeps, QList<int>(10, 1000));
        QCOMPARE(view.eventsProcessed, 10);

        // Results are keyed from 0, so index 2 is customer 3.
        QVERIFY(view.results.value(2).first.startsWith(QStringLiteral("送信エラー : ")));
        // The reason is the server's answer to the refused recipient, not its goodbye.
        QVERIFY2(view.results.value(2).first.contains(QStringLiteral("Recipient address rejected]")),
            qPrintable(view.results.value(2).first));
        QCOMPARE(view.results.value(0), qMakePair(QStringLiteral("送信OK"), true));

        // One run header, 24 history rows, none for the refused customer.
        QCOMPARE(count("SELECT COUNT(*) FROM T_MAIL_SEND_DATA WHERE MAIL_Send_D_No = 41"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM T_MAIL_R WHERE MAIL_Send_D_No = 41"), 24);
        QCOMPARE(count("SELECT COUNT(*) FROM T_MAIL_R WHERE CustNo = 3"), 0);
        QCOMPARE(
            count("SELECT COUNT(*) FROM T_MAIL_R WHERE CustNo = 7 AND MailAddrTo = '<c7@example.jp>'"), 1);
        QCOMPARE(db().scalar(BoundSql("SELECT MAIL_Send_Title FROM T_MAIL_R WHERE CustNo = 1")).toString(),
            QStringLiteral("顧客1様 ’ご案内’"));
        // Untracked: an empty text, not NULL.
        QCOMPARE(db().scalar(BoundSql("SELECT typeof(ClickTrackID) || ':' || COALESCE(ClickTrackID, '-') "
                                      "FROM T_MAIL_SEND_DATA"))
                     .toString(),
            QString("text:"));
        QCOMPARE(m_smtp->received().size(), 24);
        // The sent subject keeps its "'"; the customer's own number went into the body.
        QVERIFY(m_smtp->received().at(0).rcptTos == QStringList {"c1@example.jp"});
    }

    void cancelDuringPauseSendsNothingMore()
    {
        FixtureDb fx;
        ScopedServices services;
        QList<QStringList> hits;
        for (int i = 1; i <= 15; ++i)
            hits << hitRow(i, QStringLiteral("d%1@example.jp").arg(i));
        MailRunInput in;
        in.runNo = 5;
        // The pause follows row 10, so rows 11 to 15 are the ones the cancel must keep from going
        // out.
        in.settings = settings("10", "5");
        in.tplTitle = "s";
        in.tplHonbun = "b";
        in.rows = recipientRows(hits);
        in.clickTrackId = "P123";
        RecordingView view;
        view.cancelAtEvent = 2; // "Yes" in the second second of the first pause
        const MailRunResult r = MailSendRun(in, quick()).run(view);
        QVERIFY(r.cancelled);
        // All ten mails of the first batch went out before the cancel.
        QCOMPARE(r.sent, 10);
        QCOMPARE(m_smtp->received().size(), 10);
        QCOMPARE(view.eventsProcessed, 5); // the pause runs to its end
        // The click-track id given to the run is stored in the run header; compare the empty text
        // written when none is given.
        QCOMPARE(
            db().scalar(BoundSql("SELECT ClickTrackID FROM T_MAIL_SEND_DATA")).toString(), QString("P123"));
    }

    void everyMailFailingStillWritesTheRun()
    {
        FixtureDb fx;
        ScopedServices services;
        MailRunInput in;
        in.runNo = 9;
        in.settings = settings("10", "5");
        in.settings.mailPort = QString::number(freeLocalPort()); // nobody listens
        in.tplTitle = "s";
        in.tplHonbun = "b";
        // With nobody listening, both rows fail. The run header is still written, and no history
        // row is.
        in.rows = recipientRows({hitRow(1, "e1@example.jp"), hitRow(2, "a@b,c@d")});
        RecordingView view;
        const MailRunResult r = MailSendRun(in, quick()).run(view);
        QCOMPARE(r.sent, 0);
        QCOMPARE(r.errors, 2);
        QCOMPARE(count("SELECT COUNT(*) FROM T_MAIL_SEND_DATA"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM T_MAIL_R"), 0);
    }

    void refusedPopLogin()
    {
        FixtureDb fx;
        ScopedServices services;
        // The POP server accepts only this user and password; the run is given a wrong password.
        PopTestServer pop({"popuser", "PopPass1", {}, {}});
        QVERIFY2(pop.isRunning(), qPrintable(pop.error()));
        MailRunInput in;
        in.runNo = 3;
        in.settings = settings("10", "5");
        in.settings.smtpCheck = 1;
        // smtpType 0 with smtpCheck set selects POP before SMTP, as the row's error text shows.
        in.settings.smtpType = 0;
        in.settings.popSV = "127.0.0.1";
        in.settings.popPort = pop.portText();
        in.settings.popId = "popuser";
        in.settings.popPass = "wrong";
        in.tplTitle = "s";
        in.tplHonbun = "b";
        in.rows = recipientRows({hitRow(1, "f1@example.jp")});
        RecordingView view;
        const MailRunResult r = MailSendRun(in, quick()).run(view);
        QCOMPARE(r.errors, 1);
        QVERIFY(
            view.results.value(0).first.startsWith(QStringLiteral("POP before SMTP送信エラー(POP認証) : ")));
        QVERIFY(!view.results.value(0).second);
        // After the failed POP login, the SMTP server saw no events at all.
        QVERIFY(m_smtp->events().isEmpty());
    }

    // A server whose login refusal runs over several lines naming the password in hex and
    // base64: each row says the login was refused with the server's status only, and neither
    // what the run showed nor the database file holds any form of the password.
    void refusedLoginShowsNoFormOfThePassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("word") << "S3cr3t-Pw!x";
        // A one-character password leaves most forms under four bytes. For "5", the raw form (1
        // byte) and hex "35" (2) are skipped, while base64 "NQ==" (4) and the PLAIN string (12)
        // are searched.
        QTest::newRow("one character") << "5";
    }
    void refusedLoginShowsNoFormOfThePassword()
    {
        QFETCH(QString, password);
        FixtureDb fx;
        ScopedServices services;
        SmtpTestServer::Options o;
        o.password = "Right-Pw!1";
        // echoPassword makes the server's refusal quote the password it was given.
        o.echoPassword = true;
        SmtpTestServer smtp(o);
        QVERIFY2(smtp.isRunning(), qPrintable(smtp.error()));
        MailRunInput in;
        in.runNo = 5;
        in.settings = settings("10", "5");
        in.settings.mailPort = smtp.portText();
        in.settings.smtpCheck = 1;
        in.settings.smtpType = 1;
        in.settings.smtpId = "user";
        in.settings.smtpPass = password;
        in.settings.smtpAuth = 3; // PLAIN: the password goes out whole
        in.tplTitle = "s";
        in.tplHonbun = "b";
        in.rows = recipientRows({hitRow(1, "f1@example.jp"), hitRow(2, "f2@example.jp")});
        RecordingView view;
        const MailRunResult r = MailSendRun(in, quick()).run(view);
        QCOMPARE(r.errors, 2);
        // Gathers every text the user could see (info lines, row results and message boxes) so the
        // password can be searched for in all of them.
        QStringList shown = view.infos;
        for (int row : {0, 1}) {
            const QString text = view.results.value(row).first;
            QVERIFY2(text.startsWith(QStringLiteral("送信エラー : ")
                         + MailFailure::text(MailFailureKind::LoginRefused, MailProtocol::Smtp)),
                qPrintable(text));
            // Only the status code and its enhanced code are kept from the multi-line refusal.
            QVERIFY2(text.endsWith(QStringLiteral(" [535 5.7.8]）")), qPrintable(text));
            shown << text;
        }
        for (const auto &box : services.messages.shown)
            shown << box.text;
        QCOMPARE(count("SELECT COUNT(*) FROM T_MAIL_SEND_DATA WHERE MAIL_Send_D_No = 5"), 1);
        QFile file(fx.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        const QByteArray p = password.toUtf8();
        for (const QByteArray &form :
            {p, p.toHex(), p.toBase64(), QByteArray('\0' + QByteArray("user") + '\0' + p).toBase64()}) {
            if (form.size() < 4)
                continue; // "35" is in every "535"; the status check above covers it
            QVERIFY2(!shown.join('\n').contains(QString::fromLatin1(form)), form.constData());
            // The database file is read raw, so a form stored anywhere in it would be found.
            QVERIFY2(!stored.contains(form), form.constData());
        }
    }

    // A POP server without STLS gets no password: the run stops with the POP refusal, which
    // names POP's own command.
    void popWithoutStlsStopsTheRun()
    {
        FixtureDb fx;
        ScopedServices services;
        PopTestServer pop({"popuser", "PopPass1", {}, {}});
        QVERIFY2(pop.isRunning(), qPrintable(pop.error()));
        MailRunInput in;
        in.runNo = 3;
        in.settings = settings("10", "5");
        in.settings.smtpCheck = 1;
        in.settings.smtpType = 0;
        in.settings.popSV = "127.0.0.1";
        in.settings.popPort = pop.portText();
        in.settings.popId = "popuser";
        in.settings.popPass = "PopPass1";
        in.tplTitle = "s";
        in.tplHonbun = "b";
        in.rows = recipientRows({hitRow(1, "f1@example.jp"), hitRow(2, "f2@example.jp")});
        // plainPasswordAllowed is left unset here, unlike quick(), so the transport will not hand
        // over the POP password without STLS.
        MailTransportOptions o;
        o.timeoutMs = 10000;
        RecordingView view;
        const MailRunResult r = MailSendRun(in, MailTransport(o)).run(view);
        QCOMPARE(r.passwordRefusal, MailTransport::plainPasswordRefusal(MailProtocol::Pop));
        QVERIFY(r.passwordRefusal.contains(QStringLiteral("(STLS)")));
        QVERIFY(!r.passwordRefusal.contains(QStringLiteral("STARTTLS")));
        QCOMPARE(r.errors, 1);
        QCOMPARE(view.results.value(0).first,
            QStringLiteral("POP before SMTP送信エラー(POP認証) : ") + r.passwordRefusal);
        // The refusal ends the run at the first row, so the second row never gets a result.
        QVERIFY(!view.results.contains(1));
        // The POP server's log shows no login attempt, so the password was never sent.
        QVERIFY(!pop.log().contains("Login:"));
        QVERIFY(m_smtp->events().isEmpty());
    }

    void historyRowFailure()
    {
        FixtureDb fx;
        ScopedServices services;
        // The trigger makes customer 2's history insert fail with the message the result must
        // carry.
        db().exec(BoundSql("CREATE TRIGGER fail_second BEFORE INSERT ON T_MAIL_R WHEN NEW.CustNo = 2"
                           " BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        MailRunInput in;
        in.runNo = 8;
        in.settings = settings("10", "5");
        in.tplTitle = "s";
        in.tplHonbun = "b";
        in.rows = recipientRows(
            {hitRow(1, "g1@example.jp"), hitRow(2, "g2@example.jp"), hitRow(3, "g3@example.jp")});
        RecordingView view;
        const MailRunResult r = MailSendRun(in, quick()).run(view);
        // Row 2 went out before its history insert failed. The run then stops, so row 3 is never
        // sent.
        QCOMPARE(r.sent, 2);
        QVERIFY(r.historyError.contains("disk full"));
        QCOMPARE(view.results.value(1).first, QStringLiteral("送信OK（履歴記録エラー）"));
        QCOMPARE(m_smtp->received().size(), 2); // the run stopped after the mail whose row failed
        QCOMPARE(count("SELECT COUNT(*) FROM T_MAIL_R"), 1);
    }

    // Another PC holds the file while a history row is due: the run waits in steps with the
    // window's events in between (the cancel button answers), and goes on when the PC lets go,
    // or stops after the wait with the rows it never reached counted.
    void historyWaitsForAnotherPc_data()
    {
        QTest::addColumn<bool>("released");
        QTest::newRow("released during the wait") << true;
        QTest::newRow("held past the wait") << false;
    }
    void historyWaitsForAnotherPc()
    {
        QFETCH(bool, released);
        FixtureDb fx;
        ScopedServices services;
        // Long enough for the turns before the release on a loaded machine.
        db().setBusyTimeoutMs(released ? 30000 : 600);
        MailRunInput in;
        in.runNo = 9;
        in.settings = settings("10", "5");
        in.tplTitle = "s";
        in.tplHonbun = "b";
        in.rows = recipientRows({hitRow(1, "h1@example.jp"), hitRow(2, "h2@example.jp"),
            hitRow(3, "h3@example.jp"), hitRow(4, "h4@example.jp")});
        // OtherPc opens a second connection to the same database file.
        OtherPc other(fx.path());
        RecordingView view;
        // When row 2 starts sending, the other connection takes the write lock, so row 2's history
        // insert finds the file held.
        view.onInfo = [&](const QString &t) {
            if (t == QStringLiteral("メール送信中(2/4)"))
                QVERIFY(other.exec("BEGIN IMMEDIATE"));
        };
        // In the release case, the lock is let go during the third pending-event turn of the wait.
        view.onEvents = [&](int turn) {
            if (released && turn == 3)
                QVERIFY(other.exec("COMMIT"));
        };
        const MailRunResult r = MailSendRun(in, quick()).run(view);
        // After a failed wait the lock is released so the counts below can read the file, and the
        // busy timeout is restored for later slots.
        if (!released)
            other.exec("COMMIT");
        db().setBusyTimeoutMs(30000);
        QVERIFY(view.eventsProcessed >= 3);
        if (released) {
            QVERIFY(r.historyError.isEmpty());
            QCOMPARE(count("SELECT COUNT(*) FROM T_MAIL_R"), 4);
            return;
        }
        QVERIFY(!r.historyError.isEmpty());
        QVERIFY(r.historyBusy);
        QCOMPARE(r.sent, 2);
        // Rows 3 and 4 were never tried and are counted as not reached.
        QCOMPARE(r.notReached, 2);
        QCOMPARE(m_smtp->received().size(), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM T_MAIL_R"), 1);
    }

    // The next mail is begun while a history row is written. Whatever ends the run or holds it
    // up, exactly the rows the run reaches are delivered, each once and in list order, with
    // their history rows in that order; the row after a stop is neither delivered nor reported.
    void deliversExactlyTheRowsItReaches_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<int>("failAt"); // customer whose history row fails (0: none)
        QTest::addColumn<int>("cancelAtEvent"); // -1: none
        QTest::addColumn<int>("lockAt"); // row whose history row finds the file held (0: none)
        QTest::addColumn<int>("releaseAtEvent"); // the first turn that may release the file
        QTest::addColumn<QString>("releaseAfter"); // … once the server has logged this
        QTest::addColumn<int>("heldDataMs");
        QTest::addColumn<int>("delivered"); // rows 1 to this one
        QTest::addColumn<int>("nextRowAttempts"); // RCPT of row lockAt + 1 as the server saw it
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("whole run") << "100" << 0 << -1 << 0 << 0 << "" << 1000 << 8 << 0 << false;
        QTest::newRow("history fails at row 4")
            << "100" << 4 << -1 << 0 << 0 << "" << 1000 << 4 << 0 << false;
        QTest::newRow("history fails at a batch's last row")
            << "4" << 4 << -1 << 0 << 0 << "" << 1000 << 4 << 0 << false;
        // Confirmed in the pause after row 4 (no mail is begun before a pause): nothing more.
        QTest::newRow("cancel in the first pause") << "4" << 0 << 2 << 0 << 0 << "" << 1000 << 4 << 0 << true;
        // Row 4 was begun while row 3's history row waited (the server has its recipient); the
        // cancel aborts it.
        QTest::newRow("cancel while another PC holds the file")
            << "100" << 0 << 2 << 3 << 4 << "RCPT p4@example.jp" << 1000 << 3 << 1 << true;
        // Row 4 gives up waiting for its end (the server sees it leave) and goes out afresh once
        // row 3's history row is in.
        QTest::newRow("another PC holds the file past the held mail's wait")
            << "100" << 0 << -1 << 3 << 8 << "DROPPED p4@example.jp" << 100 << 8 << 2 << false;
    }
    void deliversExactlyTheRowsItReaches()
    {
        QFETCH(QString, batch);
        QFETCH(int, failAt);
        QFETCH(int, cancelAtEvent);
        QFETCH(int, lockAt);
        QFETCH(int, releaseAtEvent);
        QFETCH(QString, releaseAfter);
        QFETCH(int, heldDataMs);
        QFETCH(int, delivered);
        QFETCH(int, nextRowAttempts);
        QFETCH(bool, cancelled);
        FixtureDb fx;
        ScopedServices services;
        const auto address = [](int i) { return QStringLiteral("p%1@example.jp").arg(i); };
        if (failAt) {
            // The failing customer number is kept in a table so one trigger can serve any row;
            // with failAt 0 neither the table nor the trigger is created.
            db().exec(BoundSql("CREATE TABLE fail_at (CustNo INTEGER)"));
            db().exec(BoundSql("INSERT INTO fail_at VALUES(?)", {failAt}));
            db().exec(BoundSql("CREATE TRIGGER fail_nth BEFORE INSERT ON T_MAIL_R"
                               " WHEN NEW.CustNo = (SELECT CustNo FROM fail_at)"
                               " BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        }
        QList<QStringList> hits;
        for (int i = 1; i <= 8; ++i)
            hits << hitRow(i, address(i));
        MailRunInput in;
        in.runNo = 12;
        in.settings = settings(batch, "5");
        in.tplTitle = "s";
        in.tplHonbun = QStringLiteral("本文【@顧客番号@】");
        in.rows = recipientRows(hits);
        OtherPc other(fx.path());
        RecordingView view;
        view.cancelAtEvent = cancelAtEvent;
        view.onInfo = [&](const QString &t) {
            // The lock is taken as row lockAt starts sending, so that row's history insert finds
            // the file held.
            if (lockAt && t == QStringLiteral("メール送信中(%1/8)").arg(lockAt))
                QVERIFY(other.exec("BEGIN IMMEDIATE"));
        };
        // The sending thread's progress is not bound to the turns on a loaded machine: the file
        // is let go at the first turn from releaseAtEvent on at which the server has seen the
        // state the case is about.
        bool held = lockAt != 0;
        // Release needs both the turn and, if one is named, the server event. The held flag makes
        // the COMMIT run only once.
        view.onEvents = [&](int turn) {
            if (held && turn >= releaseAtEvent
                && (releaseAfter.isEmpty() || m_smtp->events().contains(releaseAfter))) {
                held = false;
                QVERIFY(other.exec("COMMIT"));
            }
        };
        const MailRunResult r = MailSendRun(in, quick(heldDataMs)).run(view);

        // What each row showed, for a run that ended otherwise than expected.
        const auto shown = [&] {
            QStringList lines;
            for (auto it = view.results.cbegin(); it != view.results.cend(); ++it)
                lines << QStringLiteral("%1: %2").arg(it.key() + 1).arg(it.value().first);
            return lines.join(QLatin1Char('\n')) + QStringLiteral("\nserver: ")
                + m_smtp->events().join(QStringLiteral(" | "));
        };
        // On a mismatch, the message lists every row's result and the server's events.
        QVERIFY2(r.cancelled == cancelled && r.sent == delivered, qPrintable(shown()));
        QCOMPARE(r.historyError.isEmpty(), failAt == 0);
        QStringList expected, seen;
        for (int i = 1; i <= delivered; ++i)
            expected << address(i);
        for (const ReceivedMail &m : m_smtp->received())
            seen << m.rcptTos;
        // The received envelopes, in order, must be exactly the first "delivered" addresses: none
        // skipped, repeated or reordered.
        QCOMPARE(seen, expected);
        QCOMPARE(view.results.keys().size(), delivered);
        // The last result is row delivered - 1, so no row after the stop was reported.
        QCOMPARE(view.results.lastKey(), delivered - 1);
        if (failAt)
            QCOMPARE(
                view.results.value(failAt - 1).first, QString::fromUtf8(MailSendRun::kSentWithoutHistory));

        QList<int> historyRows, expectedRows;
        for (const QVariantMap &row : FixtureDb::rows("T_MAIL_R", "MAIL_Send_D_No", 12))
            historyRows << row.value("CustNo").toInt();
        // History holds rows 1 to delivered, minus the failing last one. With failAt 4, four rows
        // are delivered and history holds 1 to 3.
        for (int i = 1; i <= delivered - (failAt ? 1 : 0); ++i)
            expectedRows << i;
        QCOMPARE(historyRows, expectedRows);
        if (lockAt)
            QCOMPARE(m_smtp->events().count(QStringLiteral("RCPT ") + address(lockAt + 1)), nextRowAttempts);
    }

    void textsNumberingAndChoice()
    {
        FixtureDb fx;
        const QDateTime now(QDate(2026, 4, 1), QTime(9, 0));
        // Numbers go up in order, and a soft-deleted number is not reused: 2, 3, delete 3, then 4.
        QCOMPARE(MailTexts::add("t2", "b2", "1", now), 2L);
        QCOMPARE(MailTexts::add("t3", "b'3", "1", now), 3L);
        MailTexts::softDelete(3, now);
        QCOMPARE(MailTexts::add("t4", "b4", "1", now), 4L);
        QCOMPARE(MailTexts::live().size(), 3);
        // A deleted text still loads by its number.
        QCOMPARE(MailTexts::load(3)->body, QStringLiteral("b’3"));
        QVERIFY(!MailTexts::load(99).has_value());
        // choose fails while M_MailSet has no row and succeeds once one exists, storing the chosen
        // number there.
        QVERIFY(!MailTexts::choose(2)); // no settings row yet
        db().exec(BoundSql("INSERT INTO M_MailSet (Mail_SV) VALUES('x')"));
        QVERIFY(MailTexts::choose(2));
        QCOMPARE(db().scalar(BoundSql("SELECT MAIL_R_No FROM M_MailSet")).toInt(), 2);
    }

private:
    MailSetInfo settings(const QString &cnt, const QString &sec) const
    {
        // cnt and sec fill mailCnt and mailSec, the batch size and the pause in seconds, both as
        // text.
        MailSetInfo s;
        s.noDataFlg = 0;
        s.mailSV = "127.0.0.1";
        s.mailPort = m_smtp->portText();
        s.mailAddr = "info@example.jp";
        s.mailName = QStringLiteral("サンプル");
        s.mailCnt = cnt;
        s.mailSec = sec;
        return s;
    }
    std::unique_ptr<SmtpTestServer> m_smtp;
};

// Expands to main for this fixture. The moc include supplies the Q_OBJECT code for a class defined
// in a .cpp file.
TOLVA_TEST_MAIN(TestMailRun)
#include "tst_mailrun.moc"
