// Click tracking with a 100,000-line file: parsing, loading W_ClickTrack and both views against
// inserting the same rows with one prepared statement in one transaction.
// Run on demand: ./build/bench/bench_clicktrack [lines]
#include "common/Database.h"
#include "common/ProcessSettings.h"
#include "history/ClickTrack.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/TestMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>

using namespace tolva;
using namespace tolva::history;

int main(int argc, char *argv[])
{
    test::isolateEnvironment();
    applyProcessSettings(); // as the program does at start
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    test::FixtureDb fx;

    // 1,000 recipients of run 1, each clicking pages on several days.
    {
        Transaction tx;
        // Customers 1 to 1000 each get a T_CUST_MAIN row and a T_MAIL_R row with MAIL_Send_D_No 1,
        // all in one transaction.
        for (int c = 1; c <= 1000; ++c) {
            db().exec(BoundSql("INSERT INTO T_CUST_MAIN (CustNo, CompName_Kanji) VALUES(?,?)",
                {c, QStringLiteral("顧客%1").arg(c)}));
            db().exec(BoundSql("INSERT INTO T_MAIL_R (CustNo, MAIL_Send_D_No, MailAddrTo) VALUES(?,1,?)",
                {c, QStringLiteral("<c%1@example.jp>").arg(c)}));
        }
        tx.commit();
    }
    QString text = QStringLiteral("CustID,Date,Title,URL\r\n");
    QList<QStringList> fields;
    for (int i = 0; i < lines; ++i) {
        // Customer IDs run 1 to 1200 (i % 1200 + 1), so from i = 1000 on, for 200 of every 1200
        // lines, the ID has no customer row. Day of month is i % 28 + 1, hour i % 24 and minute i
        // % 60; for example, i = 30 gives day 3, 6:30.
        const QStringList f {QString::number(i % 1200 + 1),
            QStringLiteral("2025/1/%1 %2:%3:00").arg(i % 28 + 1).arg(i % 24).arg(i % 60),
            QStringLiteral("ページ%1").arg(i % 20), QStringLiteral("https://example.jp/p%1").arg(i % 20)};
        fields << f;
        // Each line of the file is "LWSV," followed by the four fields. The baseline below binds
        // only those four fields.
        text += QStringLiteral("LWSV,") + f.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }

    QElapsedTimer t;
    t.start();
    {
        Transaction tx;
        // Both sides start from an empty W_ClickTrack. The baseline clears it inside its timed
        // transaction.
        db().exec(BoundSql("DELETE FROM W_ClickTrack"));
        QSqlQuery q(db().handle());
        q.prepare("INSERT INTO W_ClickTrack (ClickTrackID, Click_CustID, Click_Date, WebTitle, URL) "
                  "VALUES(?,?,?,?,?)");
        for (const QStringList &f : std::as_const(fields)) {
            q.bindValue(0, QStringLiteral("P1"));
            q.bindValue(1, f.at(0).toLongLong());
            q.bindValue(2, f.at(1));
            q.bindValue(3, f.at(2));
            q.bindValue(4, f.at(3));
            q.exec();
        }
        q.finish();
        tx.commit();
    }
    const qint64 baseNs = t.nsecsElapsed();

    // Restarting the timer keeps the generated text out of this time, which covers parsing,
    // loading and both views.
    t.start();
    ClickTrack::load(QStringLiteral("P1"), text);
    const auto days = ClickTrack::dayRows(QStringLiteral("P1"));
    // The 1 matches the MAIL_Send_D_No given to every T_MAIL_R row above.
    const auto recipients = ClickTrack::recipientRows(1, QStringLiteral("P1"));
    const qint64 fullNs = t.nsecsElapsed();

    std::printf("baseline insert of %d rows: %.3f s\n", lines, baseNs / 1e9);
    std::printf("parse, load and both views: %.3f s (%lld day rows, %lld recipient rows)\n", fullNs / 1e9,
        static_cast<long long>(days.size()), static_cast<long long>(recipients.size()));
    // The ratio is the full path's time over the baseline's. For example, 0.6 s against 0.2 s
    // gives 3.00, just at the goal.
    std::printf("RESULT clicktrack_ratio_to_baseline %.2f goal <= 3\n", double(fullNs) / double(baseNs));
    return 0;
}
