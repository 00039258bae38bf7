/*
 * Qt test of the history module. Table-driven cases check grid merging, click-tracking download
 * addresses, time parsing and the detail words. Database cases on a FixtureDb load click data,
 * read the day and recipient views, reject bad downloads, and read run lists and recipients.
 * Helper functions insert customers and mail recipients and serve a download from a local HTTP
 * test server.
 */
#include "common/Cp932Codec.h"
#include "common/Database.h"
#include "common/NetSettings.h"
#include "common/UrlText.h"
#include "history/ClickTrack.h"
#include "history/GridMerge.h"
#include "history/HistoryData.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

using namespace tolva;
using namespace tolva::history;
using namespace tolva::test;

namespace {

// Every customer shares department, postal code, address and FAX number. Customer 3 gets a NULL
// contact so the fallbacks can be seen, and a non-empty del marks the row deleted.
void customer(int no, const QString &name, const QString &del = {})
{
    db().exec(BoundSql(
        "INSERT INTO T_CUST_MAIN (CustNo, CompName_Kanji, Post, Tanto, ZipCD, Todo, addr1, addr2, addr3, "
        "fax, DelDate)"
        " VALUES(?,?,'営業部',?,'100-0001','東京都','千代田区','丸の内1-1','ビル5F','03-0000-0000',?)",
        {no, name, no == 3 ? QString() : QStringLiteral("担当%1").arg(no),
            del.isEmpty() ? QVariant() : QVariant(del)}));
}

// Addresses are built from the customer number in angle brackets; a non-empty del marks the
// recipient row deleted.
void mailRecipient(int run, int cust, const QString &del = {})
{
    db().exec(BoundSql("INSERT INTO T_MAIL_R (CustNo, MAIL_Send_D_No, MailAddrTo, DelDate) VALUES(?,?,?,?)",
        {cust, run, QStringLiteral("<c%1@example.jp>").arg(cust),
            del.isEmpty() ? QVariant() : QVariant(del)}));
}

// Serves the encoded bytes on the path downloadUrl builds for id, then downloads them through
// GetUrlText, so decoding on the way back is tested too.
QString fetch(HttpTestServer &server, const QString &id, const QByteArray &cp932)
{
    server.setRoute(
        QStringLiteral("/lw/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) + ".csv", 200, cp932);
    return GetUrlText(ClickTrack::downloadUrl(server.url(""), id));
}

int clickRows()
{
    return db().scalar(BoundSql("SELECT COUNT(*) FROM W_ClickTrack")).toInt();
}

} // namespace

class TestClickTrack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Proxy variables are cleared so requests to the local test server go direct.
        qunsetenv("http_proxy");
        qunsetenv("ALL_PROXY");
        NetSettings s;
        s.netMode = 1;
        // Replaces the process-wide settings with defaults apart from netMode.
        netSettings() = s;
    }

    void merging_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QList<CellSpan>>("spans");
        // Column 4 is outside the merge set passed below, so the equal pages never span, while
        // each of the four recipient columns spans three rows.
        QTest::newRow("one recipient, three pages") << QList<QStringList> {{"A", "a@x", "p", "t", "page1"},
            {"A", "a@x", "p", "t", "page2"},
            {"A", "a@x", "p", "t", "page2"}} << QList<CellSpan> {{0, 0, 3}, {0, 1, 3}, {0, 2, 3}, {0, 3, 3}};
        // The address is equal, but the name to its left differs, so nothing merges.
        QTest::newRow("equal address under another name stays")
            << QList<QStringList> {{"A", "x@x", "p", "t"}, {"B", "x@x", "p", "t"}} << QList<CellSpan> {};
        // Row 1 breaks columns 1 and 2 because a differs from b. Row 2 then merges all three, so
        // those two spans start at row 1.
        QTest::newRow("left cell breaks the run") << QList<QStringList> {{"A", "a", "p"}, {"A", "b", "p"},
            {"A", "b", "p"}} << QList<CellSpan> {{0, 0, 3}, {1, 1, 2}, {1, 2, 2}};
        QTest::newRow("single row") << QList<QStringList> {{"A", "a"}} << QList<CellSpan> {};
    }
    void merging()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QList<CellSpan>, spans);
        QCOMPARE(mergedSpans(rows, {0, 1, 2, 3}), spans);
    }

    void downloadAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << "https://click.example/"
                               << "P2026A"
                               << "https://click.example/lw/P2026A.csv";
        // Both characters are percent-encoded, so the id stays one path segment.
        QTest::newRow("slash and question mark") << "http://h"
                                                 << "S/x?y"
                                                 << "http://h/lw/S%2Fx%3Fy.csv";
        // Without a base the address is empty.
        QTest::newRow("no base") << ""
                                 << "P1"
                                 << "";
    }
    void downloadAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, id);
        QFETCH(QString, url);
        QCOMPARE(ClickTrack::downloadUrl(base, id), url);
    }

    void timesAndDays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("day");
        // Accepted forms are slashes or hyphens, with or without seconds, or a date alone.
        QTest::newRow("date and time") << "2025/1/5 9:03:07" << QStringLiteral("2025年1月5日 (日)");
        QTest::newRow("hyphens, no seconds") << "2025-01-06 10:00" << QStringLiteral("2025年1月6日 (月)");
        QTest::newRow("date only") << "2025/12/31" << QStringLiteral("2025年12月31日 (水)");
        QTest::newRow("unreadable") << "yesterday"
                                    << "";
        // A date the calendar lacks gives no time, so the day text is empty.
        QTest::newRow("no such day") << "2025/2/30"
                                     << "";
    }
    void timesAndDays()
    {
        QFETCH(QString, text);
        QFETCH(QString, day);
        const auto t = ClickTrack::parseTime(text);
        QCOMPARE(t ? ClickTrack::dayText(t->date()) : QString(), day);
    }

    void downloadAndViews()
    {
        FixtureDb fx;
        ScopedServices services;
        HttpTestServer server;
        // Customer 4 is deleted, so of the four recipients of run 7 only three can reach the
        // recipient view.
        for (int c : {1, 2, 3, 4})
            customer(c, QStringLiteral("顧客%1").arg(c), c == 4 ? "2026/01/01 00:00:00" : QString());
        for (int c : {1, 2, 3, 4})
            mailRecipient(7, c);
        // Customer 99 has clicks but is not a recipient. The lower-case marker line, the heading
        // and the blank line must not be stored.
        const QString text = QStringLiteral("CustID,Date,Title,URL\r\n"
                                            "LWSV,1,2025/1/5 9:00:00,O'Brien's page,http://x/a\r\n"
                                            "LWSV,1,2025/1/6 10:30:00,O'Brien's page,http://x/a\r\n"
                                            "lwsv,2,2025/1/5 9:00:00,ignored,http://x/z\r\n"
                                            "\r\n"
                                            "LWSV,2,2025/1/5 11:00:00,Title A,http://x/b\r\n"
                                            "LWSV,2,2025/1/5 12:00:00,Title B,http://x/b\r\n"
                                            "LWSV,99,2025/1/5 13:00:00,Title A,http://x/b\r\n"
                                            "LWSV,3,2025/1/7 8:00:00,last,http://x/c");
        // Sending CP932 bytes and comparing texts checks that the download decodes them back
        // unchanged.
        const QString got = fetch(server, "P2026", Cp932Codec::fromUnicode(text));
        QCOMPARE(got, text);
        ClickTrack::load("P2026", got);
        // The five kept rows are customer 1 twice, customer 2 twice and customer 99. Customer 3's
        // line is the one without LF.
        QCOMPARE(clickRows(), 5); // the last line has no LF; lower-case and the heading are skipped
        // An apostrophe in a title must be stored unchanged.
        QCOMPARE(
            db().scalar(BoundSql("SELECT COUNT(*) FROM W_ClickTrack WHERE WebTitle = ?", {"O'Brien's page"}))
                .toInt(),
            2);

        // Day rows count clicks per day and title: O'Brien's page once on the first day, then
        // Title A twice (customers 2 and 99), then Title B once, then the page again on the next
        // day.
        const QList<DayRow> days = ClickTrack::dayRows("P2026");
        QCOMPARE(days.size(), 4);
        QCOMPARE(days.at(0).day, QStringLiteral("2025年1月5日 (日)"));
        QCOMPARE(days.at(0).webTitle, QStringLiteral("O'Brien's page"));
        QCOMPARE(days.at(0).count, 1);
        QCOMPARE(days.at(1).webTitle, QString("Title A"));
        QCOMPARE(days.at(1).count, 2); // customer 99 counts per day
        QCOMPARE(days.at(2).webTitle, QString("Title B"));
        QCOMPARE(days.at(3).day, QStringLiteral("2025年1月6日 (月)"));

        // Recipient rows follow descending customer number. A recipient gets one row per clicked
        // title, or a single row with an empty count when it has no clicks.
        const QList<RecipientClickRow> rec = ClickTrack::recipientRows(7, "P2026");
        QCOMPARE(rec.size(), 4); // 3 (no clicks), 2 (two titles), 1 (one page, two days)
        QCOMPARE(rec.at(0).name, QStringLiteral("顧客3"));
        QCOMPARE(rec.at(0).count, QString());
        QCOMPARE(rec.at(1).name, QStringLiteral("顧客2"));
        QCOMPARE(rec.at(1).webTitle, QString("Title A"));
        QCOMPARE(rec.at(2).webTitle, QString("Title B"));
        QCOMPARE(rec.at(3).name, QStringLiteral("顧客1"));
        QCOMPARE(rec.at(3).count, QString("2"));
        // The last click is the later of customer 1's two times, written with zero-padded month,
        // day and hour.
        QCOMPARE(rec.at(3).lastClick, QString("2025/01/06 10:30:00"));
        QCOMPARE(rec.at(3).address, QString("<c1@example.jp>"));
    }

    void badLinesKeepThePreviousDownload()
    {
        FixtureDb fx;
        ScopedServices services;
        // One good row sets the baseline that the failing loads below must leave in place.
        ClickTrack::load("P1", "LWSV,1,2025/1/5 9:00,t,u\n");
        QCOMPARE(clickRows(), 1);
        // Any malformed line rejects the whole load, even with a valid line after it.
        QVERIFY_THROWS_EXCEPTION(
            ClickTrackError, ClickTrack::load("P1", "LWSV,1,2025/1/5,t,u,extra\nLWSV,2,2025/1/5,t,u\n"));
        QVERIFY_THROWS_EXCEPTION(ClickTrackError, ClickTrack::load("P1", "LWSV,1x,2025/1/5,t,u\n"));
        // A customer number no customer can have is malformed, not stored as some other number.
        QVERIFY_THROWS_EXCEPTION(
            ClickTrackError, ClickTrack::load("P1", "LWSV,123456789012345678901234567890,2025/1/5,t,u\n"));
        // One past the largest 32-bit int is malformed too.
        QVERIFY_THROWS_EXCEPTION(ClickTrackError, ClickTrack::load("P1", "LWSV,2147483648,2025/1/5,t,u\n"));
        // The count is unchanged, so each failed load left the earlier data in place.
        QCOMPARE(clickRows(), 1);
        // An answer without records empties the table.
        ClickTrack::load("P1", "<html>error</html>\n");
        QCOMPARE(clickRows(), 0);
    }

    void unreadableTime()
    {
        FixtureDb fx;
        customer(1, "A");
        mailRecipient(1, 1);
        // A time that cannot be read is still stored. Its day row has an empty day and comes after
        // the dated one, while the recipient view throws on it.
        ClickTrack::load("P9", "LWSV,1,someday,t,u\nLWSV,1,2025/1/5 9:00,t,u\n");
        const QList<DayRow> days = ClickTrack::dayRows("P9");
        QCOMPARE(days.size(), 2);
        QCOMPARE(days.at(0).day, QStringLiteral("2025年1月5日 (日)"));
        QCOMPARE(days.at(1).day, QString());
        QVERIFY_THROWS_EXCEPTION(ClickTrackError, ClickTrack::recipientRows(1, "P9"));
    }

    void oddIdRequestsOneSegment()
    {
        ScopedServices services;
        HttpTestServer server;
        fetch(server, "S/a?b", "x\n");
        // The encoded id reaches the server as a single path segment.
        QCOMPARE(server.lastRequest().target, QByteArray("/lw/S%2Fa%3Fb.csv"));
        // A missing file (404) gives the empty text.
        QCOMPARE(GetUrlText(ClickTrack::downloadUrl(server.url(""), "P404")), QString());
    }

    void runListsAndRecipients()
    {
        FixtureDb fx;
        // Run 3 is inserted and then given a delete date, so only runs 1 and 2 may be listed,
        // newest first.
        db().exec(BoundSql(
            "INSERT INTO T_MAIL_SEND_DATA (MAIL_Send_D_No, MailTitle, MailSendDate, ClickTrackID) VALUES"
            " (1,'old','2026/01/01 10:00:00',NULL),(2,'new','2026/02/01 11:30:00','P1'),"
            " (3,'gone','2026/03/01 00:00:00','')"));
        db().exec(
            BoundSql("UPDATE T_MAIL_SEND_DATA SET DelDate = '2026/03/02 00:00:00' WHERE MAIL_Send_D_No = 3"));
        QList<RunRow> mail = HistoryData::runs(RunKind::Mail);
        QCOMPARE(mail.size(), 2);
        QCOMPARE(mail.at(0).runNo, 2L);
        // shortTime cuts the stored seconds off.
        QCOMPARE(mail.at(0).date, QString("2026/02/01 11:30"));
        QCOMPARE(mail.at(0).trackId, QString("P1"));
        // A NULL tracking ID reads as an empty text.
        QCOMPARE(mail.at(1).trackId, QString());

        db().exec(BoundSql("INSERT INTO T_DM_KANRI (DMNo, DMPrtTitle, DMPrtDate, DMTanto, DMSheetType) VALUES"
                           " (5,'dm','2026/01/01 09:00:00',NULL,1)"));
        const QList<RunRow> dm = HistoryData::runs(RunKind::DM);
        QCOMPARE(dm.at(0).tanto, QString()); // NULL shows empty, not "0"
        QCOMPARE(dm.at(0).type, 1);

        for (int c : {1, 2, 3})
            customer(c, QStringLiteral("顧客%1").arg(c));
        customer(4, "deleted", "2026/01/01 00:00:00");
        // Customer 2's recipient row is deleted and customer 4 is a deleted customer, which leaves
        // customers 3 and 1 in descending order.
        for (int c : {1, 2, 3, 4})
            db().exec(BoundSql("INSERT INTO T_DM_R (CustNo, DMNo, DMTanto, DelDate) VALUES(?,5,'ご担当者',?)",
                {c, c == 2 ? QVariant("2026/01/01") : QVariant()}));
        const QList<QStringList> r = HistoryData::recipients(RunKind::DM, 5);
        QCOMPARE(r.size(), 2);
        // Customer 3 has no contact of its own, so the recipient row's contact fills in, and the
        // address leaves out addr3.
        QCOMPARE(r.at(0),
            (QStringList {QStringLiteral("顧客3"), QStringLiteral("営業部"), QStringLiteral("ご担当者"),
                "100-0001", QStringLiteral("東京都千代田区丸の内1-1")}));
        // Customer 1's own contact wins over the one on the recipient row.
        QCOMPARE(r.at(1).at(2), QStringLiteral("担当1"));
    }

    void detailWords_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("paper");
        QTest::newRow("0") << 0 << QStringLiteral("A4縦　10面") << QStringLiteral("用紙タイプA");
        QTest::newRow("1") << 1 << QStringLiteral("A4縦　12面") << QStringLiteral("用紙タイプB");
        QTest::newRow("2") << 2 << QStringLiteral("はがき") << QStringLiteral("用紙タイプC");
        // From 2 upward every sheet type shows the third word, while the paper types end at 3.
        QTest::newRow("3") << 3 << QStringLiteral("はがき") << QStringLiteral("用紙タイプD");
        QTest::newRow("7") << 7 << QStringLiteral("はがき") << QString();
        QTest::newRow("9") << 9 << QStringLiteral("はがき") << QString();
    }
    void detailWords()
    {
        QFETCH(int, type);
        QFETCH(QString, sheet);
        QFETCH(QString, paper);
        QCOMPARE(HistoryData::sheetTypeWord(type), sheet);
        QCOMPARE(HistoryData::paperTypeWord(type), paper);
    }
};

TOLVA_TEST_MAIN(TestClickTrack)
#include "tst_clicktrack.moc"
