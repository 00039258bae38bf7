/*
 * Qt Test cases for the mail-sending window F60_HC_Mail, the mail-text editor F61_HC_MailEDIT and
 * the tracking-ID prompt F63_LW_IN, each run against a fixture database and a local SMTP test
 * server. Customer rows come from the Rows object, which initTestCase installs as the SelCustList
 * source. Each test builds its own FixtureDb and ScopedServices, writes a settings row that points
 * at a server port and fills m_rows. It then constructs a window and calls its click handlers
 * directly. Message boxes take their answers from a queue that answer() prepares, and results are
 * read from named child controls, the boxes shown, database counts and what the server received.
 */
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/SelCustList.h"
#include "common/VbColor.h"
#include "mail/F60_HC_Mail.h"
#include "mail/F61_HC_MailEDIT.h"
#include "mail/F63_LW_IN.h"
#include "mail/MailRecipients.h"
#include "mail/MailTexts.h"
#include "mail/MailWindows.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/OtherPc.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace tolva;
using namespace tolva::mail;
using namespace tolva::test;

namespace {

// Customer source whose rows() hands back whatever the test last stored in list. Because
// initTestCase installs it globally, any window built or refreshed afterwards reads the current
// contents.
class Rows : public SelCustList
{
public:
    // Each test replaces or extends this before it constructs a window or calls Set_Mail_CustList,
    // since those are the points at which the rows are read.
    QList<QStringList> list;
    QList<QStringList> rows() const override { return list; }
};

// Builds a 25-column customer row with only the fields the mail tests rely on filled in. n becomes
// a zero-padded six-digit customer number, so 9 gives "000009"; the list later shows that value in
// column 3. The name "顧客n" makes the previewed subject predictable.
QStringList hitRow(int n, const QString &address)
{
    QStringList r;
    // All 25 slots are created first so that the index assignments below stay in range.
    for (int i = 0; i < 25; ++i)
        r << QString();
    // arg(n, 6, 10, '0') pads to width six in base ten, so n = 2 gives "000002".
    r[2] = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    r[4] = QStringLiteral("企業");
    r[5] = QStringLiteral("顧客%1").arg(n);
    // Column 10 carries the address. Tests pass "a@b,c@d" here when they want that row's send to
    // fail.
    r[10] = address;
    r[13] = QStringLiteral("東京都");
    r[14] = QStringLiteral("港区");
    r[15] = QStringLiteral("芝1-1");
    return r;
}

// Finds a named descendant of type T and aborts the whole run with qFatal when there is none. A
// renamed or retyped control therefore stops the tests at the lookup rather than leading to a null
// dereference later.
template <class T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

void settingsRow(const QString &port, int textNo, const QString &cnt = "10", const QString &sec = "5")
{
    db().exec(BoundSql("INSERT INTO M_MailSet (Mail_SV, Mail_Addr, Mail_Port, Mail_Cnt, Mail_Sec, MAIL_R_No,"
                       " Mail_smtp_Check, Mail_smtp_Type) VALUES('127.0.0.1','info@example.jp',?,?,?,?,0,0)",
        {port.toInt(), cnt.toInt(), sec.toInt(), textNo}));
}

// Replaces the queue of scripted message-box answers. The answers are consumed in order, so a list
// of Ok, Ok, No, Yes answers the first four boxes of a run.
void answer(ScopedServices &s, std::initializer_list<QMessageBox::StandardButton> list)
{
    s.messages.answers.clear();
    for (auto b : list)
        s.messages.answers.enqueue(b);
}

// Reports whether the client ever began SMTP authentication, judged by any recorded server event
// that starts with AUTH.
bool anyAuth(const QStringList &events)
{
    for (const QString &e : events)
        if (e.startsWith("AUTH"))
            return true;
    return false;
}

// Counts this process's open descriptors by listing /proc/self/fd, which only works on Linux. The
// descriptor test uses it to compare counts before and during a run.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Runs a single-value SQL query and converts the result to int, which is used for row counts.
int count(const char *sql)
{
    return db().scalar(BoundSql(QString::fromUtf8(sql))).toInt();
}

} // namespace

class TestMailWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qunsetenv("ALL_PROXY");
        qunsetenv("all_proxy");
        // Must happen before any window is constructed, because windows read their customer rows
        // from this source.
        SelCustList::set(&m_rows);
        // A single server is shared by most tests. Tests that need refusals or a withheld QUIT
        // start their own server with Options instead.
        m_smtp = std::make_unique<SmtpTestServer>();
        QVERIFY2(m_smtp->isRunning(), qPrintable(m_smtp->error()));
        globals().loginChagCD = "1";
    }
    // Clears the global pointer before m_rows is destroyed with the test object, so nothing is
    // left pointing at it.
    void cleanupTestCase() { SelCustList::set(nullptr); }
    // Clears the shared server's record before each test, so received() and events() only reflect
    // the current test.
    void init() { m_smtp->clear(); }

    void openingPreviewAndReselect()
    {
        // Opening the window lists one item per row and selects the first. The up and down buttons
        // stop at the ends of the list. After a rebuild with a new first row, the same customer is
        // still selected, now one place lower.
        FixtureDb fx;
        ScopedServices services;
        settingsRow(m_smtp->portText(), 1);
        m_rows.list = {hitRow(2, "a2@example.jp"), hitRow(5, "a5@example.jp"), hitRow(9, "a9@example.jp")};
        // The registry must know the window under its class name before any lookup by name.
        registerWindows();
        QVERIFY(WindowRegistry::has("F60_HC_Mail"));
        F60_HC_Mail w;
        auto *list = child<QTreeWidget>(&w, "Lsv_MailList");
        QCOMPARE(list->topLevelItemCount(), 3);
        // Column 0 holds the 1-based position, so the third item shows "3".
        QCOMPARE(list->topLevelItem(2)->text(0), QString("3"));
        QCOMPARE(child<QLabel>(&w, "lbl_MailCnt")->text(), QStringLiteral("3件"));
        QCOMPARE(list->currentItem(), list->topLevelItem(0));
        // The subject preview is built from the selected customer's name in column 5 of the first
        // row, "顧客2".
        QCOMPARE(child<QLineEdit>(&w, "Txt_MailTitle")->text(), QStringLiteral("顧客2様へのご案内"));
        QVERIFY(child<QPushButton>(&w, "cmd_MAIL_Send")->isEnabled());
        QVERIFY(list->isColumnHidden(13));
        QVERIFY(list->topLevelItem(0)->text(13).contains("saddr="));

        // With three rows, the one up click and the three down clicks below leave the selection at
        // index 0 and then index 2. Neither click moves past the ends.
        w.cmd_up_Click(); // first row: nothing
        QCOMPARE(list->currentItem(), list->topLevelItem(0));
        w.cmd_down_Click();
        w.cmd_down_Click();
        w.cmd_down_Click(); // last row: nothing more
        QCOMPARE(list->currentItem(), list->topLevelItem(2));
        // The same customer is selected again after the list is rebuilt.
        m_rows.list.prepend(hitRow(1, "a1@example.jp"));
        w.Set_Mail_CustList();
        QCOMPARE(list->currentItem()->text(3), QString("000009"));
        QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), 3);
    }

    void sendButtonMatrix_data()
    {
        // Each data row gives whether a settings row exists, the stored subject and body of text
        // 2, the expected state of the send button and the expected edit-info caption.
        QTest::addColumn<bool>("settings");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("info");
        QTest::newRow("no settings row")
            << false << "t"
            << "b" << false << QStringLiteral("メール送信文、件名を設定してください");
        QTest::newRow("empty subject") << true << ""
                                       << "b" << false << QStringLiteral("件名を設定してください");
        QTest::newRow("empty body") << true << "t"
                                    << "" << false << QStringLiteral("メール送信文を設定してください");
        QTest::newRow("complete") << true << "t"
                                  << "b" << true << QStringLiteral("送信文と件名を変更される場合はこちら→");
    }
    void sendButtonMatrix()
    {
        QFETCH(bool, settings);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(bool, enabled);
        QFETCH(QString, info);
        FixtureDb fx;
        ScopedServices services;
        // Text 2 is always stored. The optional settings row is the only thing that selects it,
        // through MAIL_R_No = 2.
        db().exec(BoundSql(
            "INSERT INTO M_MAIL_SEND_EDIT (MAIL_R_No, MailTitle, MailHonbun) VALUES(2,?,?)", {title, body}));
        if (settings)
            settingsRow(m_smtp->portText(), 2);
        m_rows.list = {hitRow(1, "a@example.jp")};
        F60_HC_Mail w;
        QCOMPARE(child<QPushButton>(&w, "cmd_MAIL_Send")->isEnabled(), enabled);
        QCOMPARE(child<QLabel>(&w, "Lbl_Mail_Edit_Info")->text(), info);
        QCOMPARE(child<QLabel>(&w, "Lbl_Mail_Set_Info")->text(),
            settings ? QStringLiteral("メール送信情報") : QStringLiteral("メール送信情報を設定してください"));
        // Whenever sending is disabled, the body preview must also be empty.
        if (!enabled)
            QCOMPARE(child<QPlainTextEdit>(&w, "Txt_Mail")->toPlainText(), QString());
    }

    void endBoxes_data()
    {
        // The address list decides the outcome: "a@b,c@d" always fails and the other addresses are
        // sent. The Information icon is expected only when nothing failed. The counts shown are
        // 2/0, 1/1 and 0/1.
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("info");
        QTest::newRow("all sent")
            << QStringList {"b1@example.jp", "b2@example.jp"} << int(QMessageBox::Information)
            << QStringLiteral("メールの送信が完了しました。\r\n\r\n送信済件数：2件\r\nエラー件数：0件")
            << QStringLiteral("送信完了：2件送信、0件失敗");
        QTest::newRow("some failed")
            << QStringList {"b1@example.jp", "a@b,c@d"} << int(QMessageBox::Warning)
            << QStringLiteral("一部メール送信ができませんでした。\r\n\r\n送信済件数：1件\r\nエラー件数：1件")
            << QStringLiteral("一部送信できませんでした：1件送信、1件失敗");
        QTest::newRow("none sent")
            << QStringList {"a@b,c@d"} << int(QMessageBox::Warning)
            << QStringLiteral(
                   "メールが送信できませんでした。\r\n\r\nメール送信設定を再度ご確認ください。\r\n"
                   "※Gmail、SoftBank経由では送信できません。\r\n\r\n送信済件数：0件\r\nエラー件数：1件")
            << QStringLiteral("送信できませんでした：0件送信、1件失敗");
    }
    void endBoxes()
    {
        QFETCH(QStringList, addresses);
        QFETCH(int, icon);
        QFETCH(QString, text);
        QFETCH(QString, info);
        FixtureDb fx;
        ScopedServices services;
        settingsRow(m_smtp->portText(), 1);
        m_rows.list.clear();
        for (int i = 0; i < addresses.size(); ++i)
            m_rows.list << hitRow(i + 1, addresses.at(i));
        F60_HC_Mail w;
        // The two answers cover the two questions asked before a run. refusedQuestionsSendNothing
        // shows that Cancel at either one stops the run.
        answer(services, {QMessageBox::Ok, QMessageBox::Ok});
        w.cmd_MAIL_Send_Click();
        const ShownBox &last = services.messages.last();
        QCOMPARE(int(last.icon), icon);
        QCOMPARE(last.text, text);
        QCOMPARE(child<QLineEdit>(&w, "txt_mail_info")->text(), info);
        QVERIFY(!w.isRunning());
        QVERIFY(child<QPushButton>(&w, "cmd_MAIL_Send")->isVisibleTo(&w));
        QVERIFY(!child<QPushButton>(&w, "cmd_MAIL_cancel")->isVisibleTo(&w));
        QVERIFY(child<QPushButton>(&w, "Cmd_Mail_Set")->isEnabled());
        // The first row's result cell starts with the error prefix only when its address is the
        // failing one.
        QCOMPARE(child<QTreeWidget>(&w, "Lsv_MailList")
                     ->topLevelItem(0)
                     ->text(1)
                     .startsWith(addresses.at(0) == "a@b,c@d" ? QStringLiteral("送信エラー : ")
                                                              : QStringLiteral("送信OK")),
            true);
        // A run writes exactly one send-data row whatever its outcome, even when no mail went out.
        QCOMPARE(count("SELECT COUNT(*) FROM T_MAIL_SEND_DATA"), 1);
    }

    // With the mail server down every row says so in Japanese, libcurl's English only after it,
    // and the status line says that nothing went out.
    void serverDownSaysSoInJapanese()
    {
        FixtureDb fx;
        ScopedServices services;
        // The port comes from freeLocalPort and no server is started on it, so every connection
        // attempt fails.
        settingsRow(QString::number(freeLocalPort()), 1);
        m_rows.list = {hitRow(1, "e1@example.jp"), hitRow(2, "e2@example.jp")};
        F60_HC_Mail w;
        answer(services, {QMessageBox::Ok, QMessageBox::Ok});
        w.cmd_MAIL_Send_Click();
        auto *list = child<QTreeWidget>(&w, "Lsv_MailList");
        for (int i = 0; i < 2; ++i)
            QVERIFY2(list->topLevelItem(i)->text(1).startsWith(
                         QStringLiteral("送信エラー : メールサーバーに接続できませんでした。")),
                qPrintable(list->topLevelItem(i)->text(1)));
        QCOMPARE(child<QLineEdit>(&w, "txt_mail_info")->text(),
            QStringLiteral("送信できませんでした：0件送信、2件失敗"));
        // The progress bar counts rows attempted, not rows sent: it reaches 2 although both rows
        // failed.
        QCOMPARE(child<QProgressBar>(&w, "PB1")->value(), 2);
    }

    // A failed row's result is cut at the column's edge; its tool tip, on every cell of the row,
    // holds the whole text, a sentence a line, the library's detail last, each line on the screen.
    void failedRowShowsTheWholeResultInItsToolTip()
    {
        FixtureDb fx;
        ScopedServices services;
        SmtpTestServer::Options o;
        o.refuse = QStringList {"gone@example.jp"};
        SmtpTestServer smtp(o);
        QVERIFY2(smtp.isRunning(), qPrintable(smtp.error()));
        settingsRow(smtp.portText(), 1);
        m_rows.list = {hitRow(1, "t1@example.jp"), hitRow(2, "gone@example.jp")};
        F60_HC_Mail w;
        answer(services, {QMessageBox::Ok, QMessageBox::Ok});
        w.cmd_MAIL_Send_Click();
        auto *list = child<QTreeWidget>(&w, "Lsv_MailList");
        QTreeWidgetItem *sent = list->topLevelItem(0);
        QCOMPARE(sent->text(1), QStringLiteral("送信OK"));
        // A successful row has no tool tip.
        QCOMPARE(sent->toolTip(1), QString());

        QTreeWidgetItem *failed = list->topLevelItem(1);
        const QString text = failed->text(1);
        QVERIFY(text.startsWith(QStringLiteral("送信エラー : ")));
        const QString tip = failed->toolTip(1);
        // The tip is the cell text with line breaks added and nothing else changed, so removing
        // the '\n' characters gives the text back exactly.
        QCOMPARE(QString(tip).remove(QLatin1Char('\n')), text);
        // The same tip is expected on columns 0 through RcColumnCount - 2.
        for (int c = 0; c < RcColumnCount - 1; ++c)
            QCOMPARE(failed->toolTip(c), tip);
        const QStringList lines = tip.split(QLatin1Char('\n'));
        // The sentences first, each ending its line; the detail from its own line to the end.
        qsizetype detail = 0;
        // Walks forward until a line starts with the full-width opening parenthesis, where the
        // detail begins. Each line before that must end with the Japanese full stop. Afterwards,
        // detail holds the index of the first detail line.
        while (detail < lines.size() && !lines.at(detail).startsWith(QStringLiteral("（")))
            QVERIFY2(lines.at(detail++).endsWith(QStringLiteral("。")), qPrintable(tip));
        // There must be at least one sentence line, and the detail must actually be present.
        QVERIFY2(detail >= 1 && detail < lines.size(), qPrintable(tip));
        QVERIFY2(lines.last().endsWith(QStringLiteral("）")), qPrintable(tip));
        // Line widths are measured in the tool-tip font. No line may reach 1000 pixels, so each
        // line fits on the screen.
        const QFontMetrics metrics(QToolTip::font());
        for (const QString &line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) < 1000, qPrintable(line));
        // The column itself cuts the text: the tool tip is the way to read it.
        QVERIFY(metrics.horizontalAdvance(text) > list->columnWidth(1));
    }

    // A history row that cannot be written stops the run: no completion box, the counts with
    // the rows never reached, and those rows blank though the earlier run had marked them.
    void historyFailureStopsTheRun()
    {
        FixtureDb fx;
        ScopedServices services;
        settingsRow(m_smtp->portText(), 1);
        m_rows.list = {hitRow(1, "s1@example.jp"), hitRow(2, "s2@example.jp"), hitRow(3, "s3@example.jp")};
        F60_HC_Mail w;
        answer(services, {QMessageBox::Ok, QMessageBox::Ok});
        // The first run sends all three rows and marks them, so the second run's results can be
        // told apart from the first run's.
        w.cmd_MAIL_Send_Click();
        auto *list = child<QTreeWidget>(&w, "Lsv_MailList");
        QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("送信OK"));

        // The trigger aborts the history insert for customer 2 with a "database is locked" error.
        // Customer 1 is sent and recorded; customer 2's mail goes out but its history row fails,
        // and customer 3 is never reached. That gives counts of 2 sent, 0 errors and 1 unsent.
        db().exec(BoundSql("CREATE TRIGGER held BEFORE INSERT ON T_MAIL_R WHEN NEW.CustNo = 2"
                           " BEGIN SELECT RAISE(ABORT, 'database is locked'); END"));
        // The first run's boxes are dropped, so the loop over shown only inspects boxes from the
        // second run.
        services.messages.clear();
        answer(services, {QMessageBox::Ok, QMessageBox::Ok});
        w.cmd_MAIL_Send_Click();
        const ShownBox &last = services.messages.last();
        QCOMPARE(last.icon, QMessageBox::Critical);
        QVERIFY2(last.text.startsWith(
                     QStringLiteral("送信履歴を記録できなかったため、メールの送信を中止しました。")),
            qPrintable(last.text));
        QVERIFY(last.text.contains(QStringLiteral("送信済件数：2件\r\nエラー件数：0件\r\n未送信件数：1件")));
        for (const ShownBox &b : services.messages.shown)
            QVERIFY(!b.text.contains(QStringLiteral("完了")));
        QCOMPARE(child<QLineEdit>(&w, "txt_mail_info")->text(),
            QStringLiteral("送信中止：2件送信、0件失敗、1件未送信"));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("送信OK"));
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("送信OK（履歴記録エラー）"));
        // Row 3 is blank rather than keeping the "送信OK" from the first run, which shows the new
        // run resets rows it does not reach.
        QCOMPARE(list->topLevelItem(2)->text(1), QString());
        QVERIFY(!w.isRunning());
    }

    void passwordWithoutTlsStopsTheRunWithABox()
    {
        FixtureDb fx;
        ScopedServices services;
        settingsRow(m_smtp->portText(), 1);
        // Turns on SMTP login with an id and password (the column names Mail_smpt_id and
        // Mail_smpt_pass are used as they stand). The run is expected to refuse before it
        // connects, and its warning names the MAIL_PLAIN_PASSWORD=1 setting.
        db().exec(BoundSql("UPDATE M_MailSet SET Mail_smtp_Check = 1, Mail_smtp_Type = 1,"
                           " Mail_smpt_id = 'user', Mail_smpt_pass = 'pass', Mail_smtp_Auth = 3"));
        m_rows.list = {hitRow(1, "d1@example.jp"), hitRow(2, "d2@example.jp")};
        F60_HC_Mail w;
        answer(services, {QMessageBox::Ok, QMessageBox::Ok});
        w.cmd_MAIL_Send_Click();
        const ShownBox &last = services.messages.last();
        QCOMPARE(int(last.icon), int(QMessageBox::Warning));
        QVERIFY2(last.text.contains("MAIL_PLAIN_PASSWORD=1"), qPrintable(last.text));
        QVERIFY(last.text.endsWith(QStringLiteral("送信済件数：0件\r\nエラー件数：1件")));
        auto *list = child<QTreeWidget>(&w, "Lsv_MailList");
        QVERIFY(list->topLevelItem(0)->text(1).startsWith(QStringLiteral("送信エラー : ")));
        // The first row counts as the one error and the second is never tried, which matches the 0
        // sent / 1 error counts in the box.
        QCOMPARE(list->topLevelItem(1)->text(1), QString());
        // The server saw no AUTH command and no mail, so the refusal happened before any
        // credentials were sent.
        QVERIFY(!anyAuth(m_smtp->events()));
        QCOMPARE(m_smtp->received().size(), 0);
        QVERIFY(!w.isRunning());
    }

    void refusedQuestionsSendNothing()
    {
        FixtureDb fx;
        ScopedServices services;
        settingsRow(m_smtp->portText(), 1);
        m_rows.list = {hitRow(1, "c1@example.jp")};
        F60_HC_Mail w;
        // The first run is cancelled at the first question. The second run is accepted at the
        // first question and cancelled at the second. Neither run may write a send-data row or
        // send mail.
        answer(services, {QMessageBox::Cancel});
        w.cmd_MAIL_Send_Click();
        answer(services, {QMessageBox::Ok, QMessageBox::Cancel});
        w.cmd_MAIL_Send_Click();
        QCOMPARE(count("SELECT COUNT(*) FROM T_MAIL_SEND_DATA"), 0);
        QCOMPARE(m_smtp->received().size(), 0);
    }

    void cancelDuringPause()
    {
        FixtureDb fx;
        ScopedServices services;
        // Fifteen rows with a batch of 10 and a 5-second pause: the window sends 10 mails, then
        // pauses before the remaining 5.
        settingsRow(m_smtp->portText(), 1, "10", "5");
        m_rows.list.clear();
        for (int i = 1; i <= 15; ++i)
            m_rows.list << hitRow(i, QStringLiteral("d%1@example.jp").arg(i));
        F60_HC_Mail w;
        // The two Ok answers start the run. No answers the first cancel question, so the run keeps
        // pausing; Yes answers the second, so it stops with 10 sent.
        answer(services, {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::No, QMessageBox::Yes});
        // The clicks reach the window in the pauses: first No (the run goes on), then Yes.
        int clicks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, &w, [&] {
            // Clicks are capped at two, matching the two answers queued for cancel questions. The
            // visibility check keeps clicks out of the moments when the cancel button is hidden.
            if (w.isRunning() && clicks < 2 && child<QPushButton>(&w, "cmd_MAIL_cancel")->isVisible()) {
                ++clicks;
                w.cmd_MAIL_cancel_Click();
            }
        });
        // A zero-interval timer fires on every pass of the event loop. cmd_MAIL_Send_Click only
        // returns when the run is over, so the two clicks counted afterwards must have come from
        // events processed inside the run.
        timer.start(0);
        // The window must be shown, otherwise isVisible on the cancel button is false and the
        // lambda never clicks.
        w.show();
        w.cmd_MAIL_Send_Click();
        QCOMPARE(clicks, 2);
        QCOMPARE(m_smtp->received().size(), 10);
        QCOMPARE(services.messages.last().text,
            QStringLiteral("メールの送信を中断しました。\r\n\r\n送信済件数：10件\r\nエラー件数：0件"));
        QVERIFY(!w.isRunning());
        // Ending the run re-enables navigation, which was locked while mail was going out.
        QVERIFY(child<QPushButton>(&w, "cmd_up")->isEnabled());
        QCOMPARE(
            child<QLineEdit>(&w, "txt_mail_info")->text(), QStringLiteral("送信中断：10件送信、0件失敗"));
    }

    void closingDuringARunAsksAndClosesAfterIt()
    {
        FixtureDb fx;
        ScopedServices services;
        settingsRow(m_smtp->portText(), 1, "10", "5");
        m_rows.list.clear();
        for (int i = 1; i <= 12; ++i)
            m_rows.list << hitRow(i, QStringLiteral("h%1@example.jp").arg(i));
        F60_HC_Mail w;
        // Two answers start the run. The third, Yes, answers the interruption question that the
        // close raises.
        answer(services, {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Yes});
        bool asked = false;
        QTimer timer;
        connect(&timer, &QTimer::timeout, &w, [&] {
            // asked limits the test to one close, so only one interruption question is raised.
            if (w.isRunning() && !asked) {
                asked = true;
                w.close(); // the title-bar close box during the pause
            }
        });
        timer.start(0);
        w.show();
        w.cmd_MAIL_Send_Click();
        QVERIFY(asked);
        // Boxes 0 and 1 are the start questions, so the question raised by the close is the third
        // box.
        QCOMPARE(services.messages.shown.at(2).title, QStringLiteral("メール送信処理中断"));
        QCOMPARE(m_smtp->received().size(), 10);
        // The close was held back until the run stopped after its first batch of 10, and took
        // effect then.
        QVERIFY(!w.isVisible()); // closed once the run had stopped
    }

    // A server that never answers QUIT: a run of 400 mails under a limit of 256 descriptors sends
    // every mail with its history row and holds only a few connections at a time; closing the
    // window afterwards does not wait for the unanswered goodbyes.
    void serverThatNeverSaysGoodbye()
    {
        FixtureDb fx;
        ScopedServices services;
        SmtpTestServer::Options o;
        // holdQuit makes the server withhold its reply to QUIT until release() is called. The
        // scope guard releases it even when a check below returns early, so no connection is left
        // waiting.
        o.holdQuit = true;
        SmtpTestServer smtp(o);
        QVERIFY2(smtp.isRunning(), qPrintable(smtp.error()));
        auto releaseServer = qScopeGuard([&] { smtp.release(); });
        // A batch of 100 with 400 rows.
        settingsRow(smtp.portText(), 1, "100", "5");
        m_rows.list.clear();
        const int n = 400;
        for (int i = 1; i <= n; ++i)
            m_rows.list << hitRow(i, QStringLiteral("q%1@example.jp").arg(i));
        auto w = std::make_unique<F60_HC_Mail>();
        MailTransportOptions options;
        // A 10-second transport timeout. The closing check below must finish well under it, so a
        // close that waited for the timeout would fail.
        options.timeoutMs = 10000;
        w->setTransportOptions(options);
        answer(services, {QMessageBox::Ok, QMessageBox::Ok});

        rlimit old {};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &old), 0);
        rlimit low = old;
        // The soft limit is lowered to 256 but never raised above the current limit. The guard
        // restores the old limit when the test leaves.
        low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 256);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        auto restoreLimit = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &old); });
        // The baseline is taken after lowering the limit, so peak is compared with what this test
        // itself opened.
        const int before = openDescriptors();
        // The descriptors are watched while the run goes. A run that kept a connection per mail
        // would wait for every goodbye when it ends: the server answers them once half the
        // limit is used, so such a run fails here instead of hanging.
        std::atomic_bool runEnded = false;
        std::atomic_int peak = before;
        std::thread watch([&] {
            while (!runEnded) {
                const int now = openDescriptors();
                // The load-then-store below is not an atomic max, but this thread is the only
                // writer of peak.
                peak = std::max(peak.load(), now);
                // 128 is half of the 256 limit. Past it the server answers the held goodbyes, so a
                // run that keeps connections open finishes and fails the peak check instead of
                // hanging.
                if (now > 128)
                    smtp.release();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        w->cmd_MAIL_Send_Click();
        // Set only after the run returns, so the watcher samples throughout the run and then exits
        // before the join.
        runEnded = true;
        watch.join();

        QCOMPARE(services.messages.last().text,
            QStringLiteral("メールの送信が完了しました。\r\n\r\n送信済件数：400件\r\nエラー件数：0件"));
        // One history row per mail, 400 in all.
        QCOMPARE(count("SELECT COUNT(*) FROM T_MAIL_R"), n);
        QCOMPARE(smtp.received().size(), n);
        // Three a connection: the mail going out, one goodbye being said, two waiting.
        QVERIFY2(peak <= before + 24,
            qPrintable(QStringLiteral("%1 descriptors open before the run, %2 at most during it")
                           .arg(before)
                           .arg(peak.load())));
        // The mail going out, one goodbye being said and two waiting; the server may see a
        // closed one go a moment after the next one came.
        QVERIFY2(smtp.peakConnections() <= 6,
            qPrintable(QStringLiteral("%1 connections open at once").arg(smtp.peakConnections())));

        // The elapsed time covers both close() and the destruction of the window in reset().
        QElapsedTimer closing;
        closing.start();
        w->close();
        w.reset();
        QVERIFY2(closing.elapsed() < options.timeoutMs,
            qPrintable(QStringLiteral("closing the window took %1 ms").arg(closing.elapsed())));
        // Polls until the server has seen every connection closed.
        QTRY_COMPARE(smtp.openConnections(), 0);
    }

    // A close that comes while the run only paints (between its steps) is asked about at the
    // next pause, as one that comes in a pause is.
    void closeWhilePaintingIsAskedAtThePause()
    {
        FixtureDb fx;
        ScopedServices services;
        settingsRow(m_smtp->portText(), 1, "10", "5");
        m_rows.list.clear();
        for (int i = 1; i <= 12; ++i)
            m_rows.list << hitRow(i, QStringLiteral("p%1@example.jp").arg(i));
        F60_HC_Mail w;
        // The two Ok answers start the run, and Yes answers the interruption question that the
        // posted close raises at the pause.
        answer(services, {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Yes});
        w.show();
        // Posted before the run: it arrives while the run paints the window before its first mail.
        QMetaObject::invokeMethod(&w, &QWidget::close, Qt::QueuedConnection);
        w.cmd_MAIL_Send_Click();
        // Four boxes: the two start questions, the interruption question at index 2, and one more
        // before the run ends.
        QCOMPARE(services.messages.shown.size(), 4);
        QCOMPARE(services.messages.shown.at(2).title, QStringLiteral("メール送信処理中断"));
        QCOMPARE(m_smtp->received().size(), 10);
        QVERIFY(!w.isVisible());
    }

    void counterFailureUnlocks()
    {
        FixtureDb fx;
        ScopedServices services;
        settingsRow(m_smtp->portText(), 1);
        // With LockFlg set on the counter table, fetching the next mail management number fails.
        // This tests that the run then gives up and leaves the window usable.
        db().exec(BoundSql("UPDATE T_MAX_MAIL_KnrNo SET LockFlg = 1"));
        m_rows.list = {hitRow(1, "e1@example.jp")};
        F60_HC_Mail w;
        answer(services, {QMessageBox::Ok, QMessageBox::Ok});
        w.cmd_MAIL_Send_Click();
        QVERIFY(services.messages.last().text.startsWith(
            QStringLiteral("メール情報管理番号の取得でエラーが発生しました。")));
        QVERIFY(!w.isRunning());
        // Close being enabled again shows that the controls locked at the start of the run were
        // released on this error path.
        QVERIFY(child<QPushButton>(&w, "Cmd_Close")->isEnabled());
        QCOMPARE(count("SELECT COUNT(*) FROM T_MAIL_SEND_DATA"), 0);
        QCOMPARE(m_smtp->received().size(), 0);
    }

    void trackedRunStoresTheId()
    {
        FixtureDb fx;
        ScopedServices services;
        settingsRow(m_smtp->portText(), 1);
        m_rows.list = {hitRow(1, "f1@example.jp")};
        F60_HC_Mail w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // With tracking checked, sending first opens the modal F63_LW_IN prompt. A single answer
        // is queued for the message boxes of this run.
        child<QCheckBox>(&w, "Chk_LW")->setChecked(true);
        answer(services, {QMessageBox::Ok});
        // The window is painted again once the prompt has closed, before the run's first pause.
        struct PaintCount : QObject
        {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                // Adds 1 for each paint event. Returning false lets the event through, so the
                // window still paints.
                paints += e->type() == QEvent::Paint;
                return false;
            }
        } painted;
        // The zero-delay single shot fires once the prompt's modal loop runs, so the active modal
        // widget is the prompt. The ID is typed with blanks around it, and the filter is installed
        // only after OK, so only paints after the prompt has closed are counted.
        QTimer::singleShot(0, &w, [&] {
            auto *prompt = qobject_cast<F63_LW_IN *>(QApplication::activeModalWidget());
            QVERIFY(prompt);
            child<QLineEdit>(prompt, "Txt_LWID")->setText("  p2026abc ");
            prompt->cmd_OK_Click();
            w.installEventFilter(&painted);
        });
        w.cmd_MAIL_Send_Click();
        w.removeEventFilter(&painted);
        QVERIFY(painted.paints >= 1);
        // The stored ID has the surrounding blanks trimmed.
        QCOMPARE(db().scalar(BoundSql("SELECT ClickTrackID FROM T_MAIL_SEND_DATA")).toString(),
            QString("p2026abc"));
        QCOMPARE(m_smtp->received().size(), 1);
    }

    void idPrompt_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("refusal");
        // An empty expected refusal means the ID is accepted. Blanks alone count as empty, a
        // leading X is refused, and lower-case p and a pasted " S-ABC " are accepted.
        QTest::newRow("empty") << "" << QStringLiteral("クリック追跡IDが指定されていません。");
        QTest::newRow("blanks") << "   " << QStringLiteral("クリック追跡IDが指定されていません。");
        QTest::newRow("X") << "X123" << QStringLiteral("クリック追跡IDが正しくありません。");
        QTest::newRow("lower p") << "p123"
                                 << "";
        QTest::newRow("pasted with hyphen") << " S-ABC "
                                            << "";
    }
    void idPrompt()
    {
        QFETCH(QString, id);
        QFETCH(QString, refusal);
        // value_or maps an accepted ID (no refusal) to an empty string, so one column covers both
        // outcomes.
        QCOMPARE(F63_LW_IN::refusal(id).value_or(QString()), refusal);
    }

    void idPromptBox()
    {
        ScopedServices services;
        F63_LW_IN prompt;
        prompt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompt));
        auto *box = child<QLineEdit>(&prompt, "Txt_LWID");
        box->setFocus();
        // The box keeps only letters and digits and stops at 20 characters. From
        // "Sab-c_1234567890123456789" that keeps "Sabc" plus the first 16 of the 19 digits: 4 + 16
        // = 20.
        QTest::keyClicks(box, "Sab-c_1234567890123456789");
        QCOMPARE(box->text(), QString("Sabc1234567890123456")); // letters and digits, 20 at most
        // Return moves the keyboard off the box but does not accept the dialog. It stays open, and
        // m_str_LWID is still empty until OK.
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(!box->hasFocus());
        QVERIFY(prompt.isVisible());
        QVERIFY(prompt.m_str_LWID.isEmpty());
        // Escape rejects the dialog.
        QTest::keyClick(&prompt, Qt::Key_Escape);
        QCOMPARE(prompt.result(), int(QDialog::Rejected));
    }

    void editorNumberingAndSampleText()
    {
        FixtureDb fx;
        ScopedServices services;
        // The settings row names text 0. The editor opened with "" lists only the sample, so the
        // count label shows one item.
        settingsRow(m_smtp->portText(), 0);
        F61_HC_MailEDIT e("");
        QCOMPARE(child<QLabel>(&e, "lbl_MailCnt")->text(), QStringLiteral("1件"));
        // The sample is read-only: update and delete are both refused with a box.
        e.Cmd_Mail_UPD_Click();
        // The box says how to start from the sample: its copy can be edited.
        QCOMPARE(services.messages.last().text,
            QStringLiteral(
                "サンプル文章は編集できません。\r\n「メール文章をコピーする」でサンプルのコピーを作"
                "り、そのコピーを編集してください。"));
        e.Cmd_Mail_DEL_Click();
        QCOMPARE(services.messages.last().text, QStringLiteral("サンプル文章は削除できません。"));
        // Copying the sample creates text 2 and selects it.
        e.Cmd_Mail_Copy_Click();
        QCOMPARE(e.selMailNo(), 2L);
        auto *list = child<QTreeWidget>(&e, "Lsv_MailList");
        QCOMPARE(list->currentItem()->text(0), QString("2"));
        // Text 3 is added and soft-deleted, and the next add still returns 4. Numbers of deleted
        // texts are not handed out again.
        MailTexts::add("t3", "b3", "1", QDateTime::currentDateTime());
        MailTexts::softDelete(3, QDateTime::currentDateTime());
        QCOMPARE(MailTexts::add("t4", "b4", "1", QDateTime::currentDateTime()), 4L);

        // OK stores the choice.
        e.cmd_OK_Click();
        QCOMPARE(e.result(), int(QDialog::Accepted));
        QCOMPARE(db().scalar(BoundSql("SELECT MAIL_R_No FROM M_MailSet")).toInt(), 2);
    }

    // A text another PC deleted meanwhile: said so, never success, the list read again.
    void editorTextDeletedElsewhere()
    {
        FixtureDb fx;
        ScopedServices services;
        MailTexts::add("t2", "b2", "1", QDateTime::currentDateTime());
        F61_HC_MailEDIT e("2");
        auto *list = child<QTreeWidget>(&e, "Lsv_MailList");
        QCOMPARE(list->currentItem()->text(0), QString("2"));
        // OtherPc opens a separate connection to the fixture file, so its update acts as a change
        // made by another machine behind the editor's back.
        tolva::test::OtherPc other(fx.path());
        QVERIFY(
            other.exec("UPDATE M_MAIL_SEND_EDIT SET DelDate = '2026/01/01 00:00:00' WHERE MAIL_R_No = 2"));
        // Yes answers the delete confirmation. The window then finds the text already gone and
        // shows that box instead.
        answer(services, {QMessageBox::Yes});
        e.Cmd_Mail_DEL_Click();
        QCOMPARE(services.messages.last().text,
            QStringLiteral("このメール本文は他のパソコンで既に削除されています。"));
        // The list is read again, and only the sample is left.
        QCOMPARE(list->topLevelItemCount(), 1);
    }

    // A text another PC saved or deleted after this window listed it is not overwritten: the box
    // says so and the typed text stays in edit mode.
    void editorStaleSaveKeepsTheText_data()
    {
        QTest::addColumn<QString>("otherPc");
        QTest::addColumn<QString>("box");
        const QString changed = QStringLiteral(
            "このメール本文は、表示した後に他のパソコンで更新されたため、更新できませんでした。");
        // In the first case the other PC changes the body and LastUpdate. In the second it changes
        // only the title and leaves LastUpdate alone, so staleness cannot be detected from the
        // timestamp alone. In the third it marks the text deleted.
        QTest::newRow("saved by the other PC")
            << "UPDATE M_MAIL_SEND_EDIT SET MailHonbun = 'B版', LastUpdate = '2026/05/01 10:00:00'"
            << changed;
        QTest::newRow("saved within the same second")
            << "UPDATE M_MAIL_SEND_EDIT SET MailTitle = 'B版'" << changed;
        QTest::newRow("deleted by the other PC")
            << "UPDATE M_MAIL_SEND_EDIT SET DelDate = '2026/01/01 00:00:00'"
            << QStringLiteral("このメール本文は他のパソコンで削除されているため、更新できませんでした。");
    }
    void editorStaleSaveKeepsTheText()
    {
        QFETCH(QString, otherPc);
        QFETCH(QString, box);
        FixtureDb fx;
        ScopedServices services;
        MailTexts::add("t2", "b2", "1", QDateTime::currentDateTime());
        MailTexts::add("t3", "b3", "1", QDateTime::currentDateTime());
        // The editor opens on the sample, and a click on the second item selects text 2 for
        // editing.
        F61_HC_MailEDIT e(""); // no text in use: the sample is selected
        auto *list = child<QTreeWidget>(&e, "Lsv_MailList");
        QTreeWidgetItem *second = list->topLevelItem(1);
        QCOMPARE(second->text(0), QString("2"));
        list->setCurrentItem(second);
        emit list->itemClicked(second, 0);
        e.Cmd_Mail_UPD_Click();
        child<QLineEdit>(&e, "Txt_MailTitle")->setText("A版");
        tolva::test::OtherPc other(fx.path());
        QVERIFY(other.exec(otherPc + " WHERE MAIL_R_No = 2"));
        // The title the stored row holds after the other PC's change: "B版" where the title was
        // changed, "t2" otherwise. The refused save must leave it as it is.
        const QString before
            = count("SELECT COUNT(*) FROM M_MAIL_SEND_EDIT WHERE MailTitle = 'B版'") ? "B版" : "t2";
        answer(services, {QMessageBox::Yes});
        e.Cmd_MData_Set_Click();
        // A deleted text cannot be shown again, only added anew.
        const bool deleted = box.contains(QStringLiteral("削除"));
        QCOMPARE(services.messages.last().text,
            box + QStringLiteral("\r\n入力した内容は画面に残っています。控えを取ってから「")
                + child<QPushButton>(&e, "Cmd_MData_Cancel")->text()
                + (deleted ? QStringLiteral("」を押し、「") + child<QPushButton>(&e, "Cmd_Mail_ADD")->text()
                            + QStringLiteral("」で追加し直してください。")
                           : QStringLiteral("」で最新の内容を表示し、編集し直してください。")));
        QCOMPARE(services.messages.last().icon, QMessageBox::Warning);
        // The save button is still there and the mode label still says edit mode, so the typed
        // "A版" can be copied before cancelling.
        QVERIFY(child<QPushButton>(&e, "Cmd_MData_Set")->isVisibleTo(&e));
        QCOMPARE(child<QLabel>(&e, "lbl_Mode_Info")->text(), QStringLiteral("編集モード"));
        QCOMPARE(child<QLineEdit>(&e, "Txt_MailTitle")->text(), QStringLiteral("A版"));
        QCOMPARE(
            db().scalar(BoundSql("SELECT MailTitle FROM M_MAIL_SEND_EDIT WHERE MAIL_R_No = 2")).toString(),
            before);
        // Cancel shows the text that was being edited as it is stored now, not the sample.
        child<QPushButton>(&e, "Cmd_MData_Cancel")->click();
        QCOMPARE(child<QLabel>(&e, "lbl_Mode_Info")->isVisibleTo(&e), false);
        // A deleted text is no longer listed, so there is no current item to check.
        if (otherPc.contains("DelDate"))
            return;
        QCOMPARE(list->currentItem()->text(0), QString("2"));
        QCOMPARE(child<QLineEdit>(&e, "Txt_MailTitle")->text(), before);
    }

    void editorSelectionRule()
    {
        FixtureDb fx;
        ScopedServices services;
        // Texts 2 to 7 are inserted and 6 and 7 are deleted, leaving the sample and texts 2 to 5:
        // five items.
        for (int n = 2; n <= 7; ++n)
            db().exec(
                BoundSql("INSERT INTO M_MAIL_SEND_EDIT (MAIL_R_No, MailTitle, MailHonbun) VALUES(?,?,'b')",
                    {n, QStringLiteral("t%1").arg(n)}));
        db().exec(BoundSql(
            "UPDATE M_MAIL_SEND_EDIT SET DelDate = '2026/01/01 00:00:00' WHERE MAIL_R_No IN (6, 7)"));
        // The text in use, 7, is deleted. The selection lands on index 4, the last live text, and
        // OK stays enabled.
        F61_HC_MailEDIT e("7"); // text 7 in use but deleted, five live texts
        auto *list = child<QTreeWidget>(&e, "Lsv_MailList");
        QCOMPARE(list->topLevelItemCount(), 5);
        QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), 4);
        QVERIFY(child<QPushButton>(&e, "cmd_OK")->isEnabled());
    }

    void editorMarkersAndOkWithoutSettings()
    {
        FixtureDb fx;
        ScopedServices services;
        F61_HC_MailEDIT e("");
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        // The insert buttons are disabled in browse mode.
        QVERIFY(!child<QPushButton>(&e, "Cmd_Ins_1")->isEnabled());
        e.Cmd_Mail_ADD_Click();
        auto *subject = child<QLineEdit>(&e, "Txt_MailTitle");
        auto *body = child<QPlainTextEdit>(&e, "Txt_Mail");
        body->setFocus();
        // The caret is put between A and B, and the keyboard is moved to an insert button, as a
        // mouse click on it would do.
        body->setPlainText("AB");
        QTextCursor c = body->textCursor();
        c.setPosition(1);
        body->setTextCursor(c);
        QApplication::clipboard()->setText("kept");
        child<QPushButton>(&e, "Cmd_Ins_6")->setFocus();
        // The marker is inserted at the body's caret without going through the clipboard, which
        // still holds "kept". The keyboard goes back to the body.
        e.Ins_MailCol(6);
        QCOMPARE(body->toPlainText(), QStringLiteral("A【@顧客番号@】B"));
        QCOMPARE(QApplication::clipboard()->text(), QString("kept"));
        QVERIFY(body->hasFocus());

        subject->setFocus();
        subject->setText(QString(95, QLatin1Char('x')));
        // Marker 1 is 9 characters long, so 95 + 9 = 104 would exceed 100. The insert is refused
        // and the subject stays at 95 characters.
        e.Ins_MailCol(1); // 95 + 9 characters would pass 100
        QCOMPARE(subject->text().size(), 95);
        subject->setText(QString(80, QLatin1Char('x')));
        // Marker 2 is 7 characters long, so 80 + 7 = 87 fits.
        e.Ins_MailCol(2);
        QVERIFY(subject->text().endsWith(QStringLiteral("【@部署名@】")));

        // Save as a new text, then OK without a settings row is refused and the editor stays.
        answer(services, {QMessageBox::Yes});
        // Yes confirms the save. The new text becomes number 2 beside the sample, so there are 2
        // rows.
        e.Cmd_MData_Set_Click();
        QCOMPARE(count("SELECT COUNT(*) FROM M_MAIL_SEND_EDIT"), 2);
        QCOMPARE(
            db().scalar(BoundSql("SELECT MailHonbun FROM M_MAIL_SEND_EDIT WHERE MAIL_R_No = 2")).toString(),
            QStringLiteral("A【@顧客番号@】B"));
        // Without a settings row, OK is refused with a box and the editor stays open.
        e.cmd_OK_Click();
        QCOMPARE(services.messages.last().text, QStringLiteral("先に「メール送信設定」を保存してください。"));
        QVERIFY(e.isVisible());

        // The close box in add mode writes nothing.
        e.Cmd_Mail_ADD_Click();
        body->setPlainText("unsaved");
        // Closing in add mode stores nothing and does not accept the dialog.
        e.close();
        QCOMPARE(count("SELECT COUNT(*) FROM M_MAIL_SEND_EDIT"), 2);
        QVERIFY(e.result() != QDialog::Accepted);
    }

    // The looks of browse, add and edit: the action buttons, OK and cancel, the list, the boxes
    // with their panel, the insert buttons, save and the mode label.
    // Typing on after a marker adds to the text: the caret stands after the marker and nothing
    // is selected, though entering a box selects all of it; in the one-line box Ctrl+Z then takes
    // back the typing alone.
    // A selection the user made is replaced by the marker, as typing replaces it.
    void markerInsertKeepsTypingAtTheCaret_data()
    {
        QTest::addColumn<QString>("box");
        // "ご案内" has three characters. With 2 selected back from the end, only "ご" is left before
        // the marker; with none selected, the marker is appended.
        QTest::addColumn<int>("selected"); // characters selected back from the end
        QTest::addColumn<QString>("expected");
        QTest::newRow("subject") << "Txt_MailTitle" << 0 << QStringLiteral("ご案内【@顧客番号@】");
        QTest::newRow("subject, selection") << "Txt_MailTitle" << 2 << QStringLiteral("ご【@顧客番号@】");
        QTest::newRow("body") << "Txt_Mail" << 0 << QStringLiteral("ご案内【@顧客番号@】");
        QTest::newRow("body, selection") << "Txt_Mail" << 2 << QStringLiteral("ご【@顧客番号@】");
    }

    void markerInsertKeepsTypingAtTheCaret()
    {
        QFETCH(QString, box);
        QFETCH(int, selected);
        QFETCH(QString, expected);
        FixtureDb fx;
        ScopedServices services;
        // The clipboard is filled first so the final check can show the insert did not use it.
        QApplication::clipboard()->setText("kept");
        F61_HC_MailEDIT e("");
        e.show();
        // The window must really be active, or the mouse and key events below would not reach the
        // focused box.
        QApplication::setActiveWindow(&e);
        QVERIFY(QTest::qWaitForWindowActive(&e));
        e.Cmd_Mail_ADD_Click();
        auto *target = child<QWidget>(&e, box.toLatin1().constData());
        auto *line = qobject_cast<QLineEdit *>(target);
        auto *plain = qobject_cast<QPlainTextEdit *>(target);
        const auto text = [&] { return line ? line->text() : plain->toPlainText(); };
        if (line)
            line->setText(QStringLiteral("ご案内"));
        else
            plain->setPlainText(QStringLiteral("ご案内"));
        // A QPlainTextEdit takes mouse input on its viewport, so the click goes there. A QLineEdit
        // takes it on itself.
        QTest::mouseClick(line ? target : plain->viewport(), Qt::LeftButton);
        QVERIFY(target->hasFocus());
        // Ctrl+End moves to the end in both kinds of box, and the Shift+Left presses then select
        // back from there.
        QTest::keyClick(target, Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < selected; ++i)
            QTest::keyClick(target, Qt::Key_Left, Qt::ShiftModifier);
        QTest::mouseClick(child<QPushButton>(&e, "Cmd_Ins_6"), Qt::LeftButton);
        QCOMPARE(text(), expected);
        QVERIFY(QApplication::focusWidget() == target);
        // Typing Z appends to the marker. That shows the caret sits after the marker and nothing
        // is selected.
        QTest::keyClick(QApplication::focusWidget(), 'Z');
        QCOMPARE(text(), expected + QLatin1Char('Z'));
        // In the one-line box Ctrl+Z takes back what was typed, not the marker with it.
        if (line) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(text(), expected);
        }
        QCOMPARE(QApplication::clipboard()->text(), QString("kept"));
    }

    // Typed through the keyboard, a marker, typed again: each is an undo step of its own. One
    // Ctrl+Z takes back the typing after the marker, the next the marker, the redo brings it back,
    // and the last Ctrl+Z the typing before it.
    void undoTakesBackTheMarkerAlone_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("subject") << "Txt_MailTitle";
        QTest::newRow("body") << "Txt_Mail";
    }

    void undoTakesBackTheMarkerAlone()
    {
        QFETCH(QString, box);
        FixtureDb fx;
        ScopedServices services;
        F61_HC_MailEDIT e("");
        e.show();
        QApplication::setActiveWindow(&e);
        QVERIFY(QTest::qWaitForWindowActive(&e));
        e.Cmd_Mail_ADD_Click();
        auto *target = child<QWidget>(&e, box.toLatin1().constData());
        auto *line = qobject_cast<QLineEdit *>(target);
        auto *plain = qobject_cast<QPlainTextEdit *>(target);
        const auto text = [&] { return line ? line->text() : plain->toPlainText(); };
        QTest::mouseClick(line ? target : plain->viewport(), Qt::LeftButton);
        QVERIFY(target->hasFocus());
        QTest::keyClicks(target, QStringLiteral("ABC"));
        QCOMPARE(text(), QStringLiteral("ABC"));
        QTest::mouseClick(child<QPushButton>(&e, "Cmd_Ins_1"), Qt::LeftButton);
        // The marker inserted by Cmd_Ins_1 is the first entry of mailMarkers().
        const QString marked = QStringLiteral("ABC") + mailMarkers().value(0);
        QCOMPARE(text(), marked);
        QVERIFY(QApplication::focusWidget() == target);
        QTest::keyClicks(target, QStringLiteral(" xyz"));
        QCOMPARE(text(), marked + QStringLiteral(" xyz"));
        // Undo steps: " xyz" first, then the marker, leaving "ABC". Redo brings the marker back,
        // and two more undos take out the marker and then "ABC".
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(), marked);
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(), QStringLiteral("ABC"));
        QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(text(), marked);
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(), QString());
    }

    // A marker the subject has no room for is refused; the keyboard goes back to the subject,
    // at the caret and over the selection the user left, so typing goes on there.
    void refusedMarkerGivesTheKeyboardBack_data()
    {
        QTest::addColumn<int>("selected"); // characters selected back from the caret
        QTest::addColumn<QString>("expected"); // after a typed "X"
        // 60 'a' characters followed by 35 'b' characters: 95 in all, so no marker fits under the
        // 100 limit. With 2 characters selected before the caret, the typed X replaces the last
        // two 'a' characters.
        const QString head(60, QLatin1Char('a')), tail(35, QLatin1Char('b'));
        QTest::newRow("caret") << 0 << head + QLatin1Char('X') + tail;
        QTest::newRow("selection") << 2 << head.chopped(2) + QLatin1Char('X') + tail;
    }

    void refusedMarkerGivesTheKeyboardBack()
    {
        QFETCH(int, selected);
        QFETCH(QString, expected);
        FixtureDb fx;
        ScopedServices services;
        F61_HC_MailEDIT e("");
        e.show();
        QApplication::setActiveWindow(&e);
        QVERIFY(QTest::qWaitForWindowActive(&e));
        e.Cmd_Mail_ADD_Click();
        auto *subject = child<QLineEdit>(&e, "Txt_MailTitle");
        const QString before = QString(60, QLatin1Char('a')) + QString(35, QLatin1Char('b'));
        subject->setText(before); // 95 characters: no marker fits
        QTest::mouseClick(subject, Qt::LeftButton);
        QVERIFY(subject->hasFocus());
        QTest::keyClick(subject, Qt::Key_Home);
        // Home followed by 60 Right presses puts the caret between the 'a' and 'b' characters.
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(subject, Qt::Key_Right);
        for (int i = 0; i < selected; ++i)
            QTest::keyClick(subject, Qt::Key_Left, Qt::ShiftModifier);
        QTest::mouseClick(child<QPushButton>(&e, "Cmd_Ins_1"), Qt::LeftButton);
        QCOMPARE(subject->text(), before);
        QVERIFY2(QApplication::focusWidget() == subject, "the keyboard stayed on the 挿入 button");
        QTest::keyClick(QApplication::focusWidget(), 'X');
        QCOMPARE(subject->text(), expected);
        // The refusal shows no message box; the text is simply left unchanged.
        QVERIFY(services.messages.shown.isEmpty());
    }

    void editorModes_data()
    {
        // The data columns give the step taken after opening text 2, the mode label expected, and
        // the subject expected in the box.
        QTest::addColumn<QString>("step"); // "", "add", "edit", "edit, cancel" or "empty"
        QTest::addColumn<QString>("mode"); // caption of the mode label, empty: browse
        QTest::addColumn<QString>("subject");
        QTest::newRow("browse") << QString() << QString() << QStringLiteral("t2");
        QTest::newRow("add") << QStringLiteral("add") << QStringLiteral("追加モード") << QString();
        QTest::newRow("edit") << QStringLiteral("edit") << QStringLiteral("編集モード")
                              << QStringLiteral("t2");
        QTest::newRow("edit, then 取消")
            << QStringLiteral("edit, cancel") << QString() << QStringLiteral("t2");
        QTest::newRow("browse, no text") << QStringLiteral("empty") << QString() << QString();
    }
    void editorModes()
    {
        QFETCH(QString, step);
        QFETCH(QString, mode);
        QFETCH(QString, subject);
        FixtureDb fx;
        ScopedServices services;
        MailTexts::add("t2", "b2", "1", QDateTime::currentDateTime());
        // The "empty" case deletes every stored text, so the list has nothing to select and the
        // subject and body boxes stay blank.
        if (step == "empty")
            db().exec(BoundSql("UPDATE M_MAIL_SEND_EDIT SET DelDate = '2026/01/01 00:00:00'"));
        F61_HC_MailEDIT e("2");
        e.show();
        QVERIFY(QTest::qWaitForWindowActive(&e));
        if (step == "add")
            e.Cmd_Mail_ADD_Click();
        if (step.startsWith("edit"))
            e.Cmd_Mail_UPD_Click();
        if (step == "edit, cancel")
            child<QPushButton>(&e, "Cmd_MData_Cancel")->click();

        const bool browse = mode.isEmpty();
        const bool rows = step != "empty";
        const auto enabled = [&e](const char *name) { return child<QWidget>(&e, name)->isEnabled(); };
        QCOMPARE(enabled("Cmd_Mail_ADD"), browse);
        // These buttons act on the selected text, so they are enabled only in browse mode and only
        // when the list has a text.
        for (const char *name : {"Cmd_Mail_UPD", "Cmd_Mail_Copy", "Cmd_Mail_DEL", "cmd_OK"})
            QCOMPARE(enabled(name), browse && rows);
        // Cancel, moving through the list and the list itself are enabled only in browse mode.
        for (const char *name : {"cmd_cancel", "cmd_up", "cmd_down", "Lsv_MailList"})
            QCOMPARE(enabled(name), browse);
        // The eight insert buttons are the opposite of the list: enabled only while adding or
        // editing.
        for (int n = 1; n <= 8; ++n)
            QCOMPARE(enabled(QStringLiteral("Cmd_Ins_%1").arg(n).toLatin1().constData()), !browse);
        // locked is the colour vbColor gives for that value. The list's viewport takes it outside
        // browse mode, while the boxes and Lbl_Back take it in browse mode.
        const QColor locked = vbColor(0xE0FEFE), white = QColor(Qt::white);
        auto *list = child<QTreeWidget>(&e, "Lsv_MailList");
        QCOMPARE(list->viewport()->palette().color(QPalette::Base), browse ? white : locked);

        auto *title = child<QLineEdit>(&e, "Txt_MailTitle");
        auto *body = child<QPlainTextEdit>(&e, "Txt_Mail");
        QCOMPARE(title->text(), subject);
        QCOMPARE(body->toPlainText(), QString(subject.isEmpty() ? "" : "b2"));
        QCOMPARE(title->isReadOnly(), browse);
        QCOMPARE(body->isReadOnly(), browse);
        QCOMPARE(body->palette().color(QPalette::Base), browse ? locked : white);
        QCOMPARE(child<QLabel>(&e, "Lbl_Back")->palette().color(QPalette::Window), browse ? locked : white);
        // Outside browse mode the subject takes focus. QTRY_VERIFY polls until that focus arrives.
        if (browse)
            QCOMPARE(title->palette().color(QPalette::Base), locked);
        else
            QTRY_VERIFY(title->hasFocus());

        auto *save = child<QPushButton>(&e, "Cmd_MData_Set");
        QCOMPARE(save->isVisible(), !browse);
        QCOMPARE(child<QWidget>(&e, "Cmd_MData_Cancel")->isVisible(), !browse);
        auto *label = child<QLabel>(&e, "lbl_Mode_Info");
        QCOMPARE(label->isVisible(), !browse);
        if (!browse) {
            QCOMPARE(label->text(), mode);
            // The save button's caption follows the mode: "登録する" when adding, "更新する" when editing.
            QCOMPARE(save->text(), QString(step == "add" ? "登録する" : "更新する"));
        }

        // Esc is the cancel button's key: it closes only while that button is enabled.
        if (!browse)
            QTest::keyClicks(title, QStringLiteral("x"));
        // In add and edit mode an x has just been typed. The Escape press must leave that text in
        // place, and the window must not close.
        const QString typed = title->text();
        QTest::keyClick(title, Qt::Key_Escape);
        QCOMPARE(e.isVisible(), !browse);
        QCOMPARE(title->text(), typed);
    }

private:
    // Installed as the global customer source in initTestCase and cleared in cleanupTestCase, so
    // it covers every window the tests create.
    Rows m_rows;
    // Started once in initTestCase and cleared before every test by init.
    std::unique_ptr<SmtpTestServer> m_smtp;
};

TOLVA_TEST_MAIN(TestMailWindows)
#include "tst_mailwindows.moc"
