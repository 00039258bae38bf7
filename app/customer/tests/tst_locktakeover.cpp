// Two PCs logged in under the same staff code: PC A edits a customer and PC B takes the edit lock
// over. This process is PC A; PC B is a second copy of this program working on the same file,
// driven line by line through its standard input, so each PC keeps what its own program knows.
#include "WindowFixture.h"
#include "testsupport/TestMain.h"
#include "ui/DbBoxes.h"

#include <QLineEdit>
#include <QProcess>

#include <cstring>
#include <iostream>
#include <string>

using namespace tolva;
using namespace tolva::customer;
using namespace tolva::customer::test;

namespace {

QByteArray encodeBoxes(const tolva::test::ScriptedMessages &m, qsizetype from)
{
    QByteArrayList out;
    for (qsizetype i = from; i < m.shown.size(); ++i)
        out << m.shown.at(i).text.toUtf8().toBase64();
    return out.join(',');
}

QStringList decodeBoxes(const QByteArray &field)
{
    QStringList out;
    for (const QByteArray &b : field.split(','))
        if (!b.isEmpty())
            out << QString::fromUtf8(QByteArray::fromBase64(b));
    return out;
}

// PC B. Commands, tab-separated: "open N" shows customer N in a one-customer window; "type BOX
// TEXT" types into a box; "click BUTTON ANSWERS" and "close ANSWERS" answer the boxes in order,
// Y or N, and P stops at that box: it writes "box" and its text and reads the answer (Y or N) from
// the next line. Each command is answered with "done", the record pane's mode and the boxes shown.
int otherPc(const QString &dbPath, const QString &now, const QString &staff)
{
    tolva::test::ScopedServices services;
    services.clock.current = QDateTime::fromString(now, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    WindowFixture::useTestSession();
    if (!staff.isEmpty())
        globals().loginChagCD = staff;
    globals().dbPath = dbPath;
    DBOpen();
    std::unique_ptr<F01_CUST_MAIN> w;
    services.messages.onShow = [&](const tolva::test::ShownBox &b) {
        if (services.messages.answers.isEmpty() || services.messages.answers.head() != QMessageBox::Help)
            return;
        services.messages.answers.dequeue();
        std::cout << "box\t" << b.text.toUtf8().toBase64().constData() << std::endl;
        std::string line;
        std::getline(std::cin, line);
        services.messages.answers.prepend(line == "Y" ? QMessageBox::Yes : QMessageBox::No);
    };
    auto queue = [&](const QByteArray &answers) {
        services.messages.answers.clear();
        for (char c : answers)
            services.messages.answers << (c == 'Y' ? QMessageBox::Yes
                    : c == 'P'                     ? QMessageBox::Help
                                                   : QMessageBox::No);
    };
    std::string line;
    while (std::getline(std::cin, line)) {
        const QList<QByteArray> f = QByteArray::fromStdString(line).split('\t');
        const qsizetype before = services.messages.shown.size();
        if (f.at(0) == "open") {
            globals().custSubWinFlg = 1;
            globals().selCustNo = f.value(1).toLong();
            w = std::make_unique<F01_CUST_MAIN>();
            globals().custSubWinFlg = 0;
            w->show();
        } else if (f.at(0) == "type") {
            child<QLineEdit>(w.get(), f.value(1).constData())->setText(QString::fromUtf8(f.value(2)));
        } else if (f.at(0) == "click") {
            queue(f.value(2));
            click(w.get(), f.value(1).constData());
        } else if (f.at(0) == "close") {
            queue(f.value(1));
            w->close();
        }
        std::cout << "done\t" << (w && w->isVisible() ? w->custMode() : -1) << '\t'
                  << encodeBoxes(services.messages, before).constData() << std::endl;
    }
    w.reset();
    db().close();
    return 0;
}

class OtherPcProcess
{
public:
    OtherPcProcess(const QString &dbPath, const QString &now, const QString &staff = QStringLiteral("1"))
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(
            QCoreApplication::applicationFilePath(), {QStringLiteral("--other-pc"), dbPath, now, staff});
        started = m_process.waitForStarted();
    }
    ~OtherPcProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
    }
    // Sends a command and reads the next line: "done" with the mode and the boxes, or "box" with
    // the text of a box the command stopped at.
    QList<QByteArray> send(const QByteArray &command)
    {
        m_process.write(command + '\n');
        m_process.waitForBytesWritten();
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(60000))
                return {};
        return m_process.readLine().trimmed().split('\t');
    }
    bool started = false;

private:
    QProcess m_process;
};

struct StoredLock
{
    QVariant holder, date;
    bool operator==(const StoredLock &o) const { return holder == o.holder && date == o.date; }
};

StoredLock lockOf(qint64 custNo)
{
    return {cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", custNo),
        cell("T_CUST_MAIN", "Lock_Date", "CustNo", custNo)};
}

} // namespace

class TestLockTakeover : public QObject
{
    Q_OBJECT
private slots:
    // After B's はい, to 顧客を編集's lock question or to 削除's, the lock is B's: A's 更新する
    // is refused with A's input kept (the box a takeover by another staff member gives), A's
    // 取　消 or close leaves B's edit lock or B's delete's hold alone, and B's 更新する or 削除
    // goes through. B's clock may show the second A took the lock in.
    void sameLoginTakeoverHolds_data()
    {
        QTest::addColumn<QString>("aAction");
        QTest::addColumn<QString>("bAction");
        QTest::addColumn<QString>("bClock");
        const QString later = u"2026/04/01 09:31:00"_qs, sameSecond = u"2026/04/01 09:30:15"_qs;
        for (const char *b : {"更新する", "削除"})
            for (const char *a : {"更新する", "取　消", "close"})
                QTest::addRow("A %s, B %s", a, b) << QString::fromUtf8(a) << QString::fromUtf8(b) << later;
        QTest::newRow("A 更新する, B 更新する, same second")
            << u"更新する"_qs << u"更新する"_qs << sameSecond;
        QTest::newRow("A 取　消, B 削除, same second") << u"取　消"_qs << u"削除"_qs << sameSecond;
    }
    void sameLoginTakeoverHolds()
    {
        QFETCH(QString, aAction);
        QFETCH(QString, bAction);
        QFETCH(QString, bClock);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"), {{"addr3", "元"}});
        insertRow("T_MEMO", {{"MEMO_KnrNo", 1}, {"CustNo", 5}, {"ST_MEMO", "m"}});
        auto a = fx.one(5);
        a->show();
        click(a.get(), "cmd_cust_upd");
        QCOMPARE(a->custMode(), 2);
        child<QLineEdit>(a.get(), "txt_Addr3")->setText(QStringLiteral("Aの入力"));
        const StoredLock aLock = lockOf(5);
        QCOMPARE(aLock.holder.toLongLong(), 1);

        OtherPcProcess b(fx.db.path(), bClock);
        QVERIFY(b.started);
        QCOMPARE(b.send("open\t5").value(0), QByteArray("done"));
        const QString asked = u"現在このお客様は、[2026/04/01 09:30:15]より、管理者さんが編集中です。"_qs;
        const bool bDeletes = bAction == u"削除"_qs;
        if (bDeletes) {
            // B's はい to the lock question; A acts while B's confirmation is open.
            const QList<QByteArray> r = b.send("click\tcmd_cust_Del\tYP");
            QCOMPARE(r.value(0), QByteArray("box"));
            QCOMPARE(decodeBoxes(r.value(1)),
                QStringList {u"名前・会社名：五 様のデータを削除します。\r\nよろしいですか？"_qs});
        } else {
            const QList<QByteArray> r = b.send("click\tcmd_cust_upd\tY");
            QCOMPARE(r.value(0), QByteArray("done"));
            QCOMPARE(r.value(1), QByteArray("2"));
            QCOMPARE(decodeBoxes(r.value(2)),
                QStringList {asked + u"編集ロックを強制解除して編集モードに移行しますか？"_qs});
        }
        const StoredLock bLock = lockOf(5);
        QCOMPARE(bLock.holder.toLongLong(), 1);
        QVERIFY2(!(bLock == aLock), qPrintable(bLock.date.toString()));

        fx.services.messages.clear();
        if (aAction == u"更新する"_qs) {
            fx.services.messages.answers << QMessageBox::Yes;
            click(a.get(), "cmd_cust_Set");
            QCOMPARE(fx.services.messages.last().icon, QMessageBox::Warning);
            QVERIFY2(
                fx.services.messages.last().text.startsWith(bDeletes
                        ? u"現在管理者さんが他のパソコンでこのお客様を削除しようとしているため、"_qs
                        : u"編集ロックが解除され、現在管理者さんが編集中のため、更新できませんでした。"_qs),
                qPrintable(fx.services.messages.last().text));
            QCOMPARE(a->custMode(), 2);
            QCOMPARE(child<QLineEdit>(a.get(), "txt_Addr3")->text(), QStringLiteral("Aの入力"));
            QCOMPARE(cell("T_CUST_MAIN", "addr3", "CustNo", 5).toString(), QStringLiteral("元"));
        } else if (aAction == u"取　消"_qs) {
            click(a.get(), "cmd_cust_cancel");
            QCOMPARE(a->custMode(), 0);
        } else {
            fx.services.messages.answers << QMessageBox::Yes; // the close question
            QVERIFY(a->close());
        }
        QVERIFY2(lockOf(5) == bLock, qPrintable(lockOf(5).date.toString()));

        QList<QByteArray> r;
        if (bDeletes) {
            r = b.send("Y");
            QCOMPARE(decodeBoxes(r.value(2)),
                (QStringList {asked + u"編集ロックを強制解除して削除しますか？"_qs,
                    u"名前・会社名：五 様のデータを削除します。\r\nよろしいですか？"_qs,
                    u"顧客情報を削除しました。"_qs}));
            QCOMPARE(count("T_CUST_MAIN"), 0);
            QCOMPARE(count("T_MEMO"), 0);
        } else {
            QCOMPARE(b.send("type\ttxt_Addr3\tBの入力").value(0), QByteArray("done"));
            r = b.send("click\tcmd_cust_Set\tY");
            QCOMPARE(decodeBoxes(r.value(2)),
                (QStringList {u"名前・会社名：五 様を更新します。\r\nよろしいですか？"_qs,
                    u"顧客情報を更新しました。"_qs}));
            QCOMPARE(r.value(1), QByteArray("0"));
            QCOMPARE(cell("T_CUST_MAIN", "addr3", "CustNo", 5).toString(), QStringLiteral("Bの入力"));
            QVERIFY(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5).isNull());
        }
    }

    // B's はい to 削除's lock question, then いいえ to its confirmation. While A still edits
    // (also after its 更新する was refused meanwhile) A's lock is put back and A's 更新する now
    // saves; A's 取　消 or close leaves B's hold alone, and A's program frees its lock once B
    // gives it back: the row is not left holding A's ended lock. B is the same login as A or
    // another staff member.
    void deleteNotConfirmedGivesTheLockBack_data()
    {
        QTest::addColumn<QString>("aAction");
        QTest::addColumn<QString>("bStaff");
        for (const char *staff : {"1", "3"})
            for (const char *a : {"", "更新する", "取　消", "close"})
                QTest::addRow("A %s, B staff %s", *a ? a : "editing", staff)
                    << QString::fromUtf8(a) << QString::fromUtf8(staff);
    }
    void deleteNotConfirmedGivesTheLockBack()
    {
        QFETCH(QString, aAction);
        QFETCH(QString, bStaff);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"), {{"addr3", "元"}});
        auto a = fx.one(5);
        a->show();
        click(a.get(), "cmd_cust_upd");
        QCOMPARE(a->custMode(), 2);
        child<QLineEdit>(a.get(), "txt_Addr3")->setText(QStringLiteral("Aの入力"));
        const StoredLock aLock = lockOf(5);

        OtherPcProcess b(fx.db.path(), u"2026/04/01 09:31:00"_qs, bStaff);
        QVERIFY(b.started);
        QCOMPARE(b.send("open\t5").value(0), QByteArray("done"));
        QCOMPARE(b.send("click\tcmd_cust_Del\tYP").value(0), QByteArray("box"));
        QVERIFY(!(lockOf(5) == aLock));
        QCOMPARE(lockOf(5).holder.toString(), bStaff);
        const bool aEnds = aAction == u"取　消"_qs || aAction == u"close"_qs;
        const StoredLock bHold = lockOf(5);
        if (aAction == u"更新する"_qs) {
            fx.services.messages.answers << QMessageBox::Yes;
            click(a.get(), "cmd_cust_Set");
            QCOMPARE(fx.services.messages.last().icon, QMessageBox::Warning);
        } else if (aAction == u"取　消"_qs) {
            click(a.get(), "cmd_cust_cancel");
            QCOMPARE(a->custMode(), 0);
        } else if (aAction == u"close"_qs) {
            fx.services.messages.answers << QMessageBox::Yes; // the close question
            QVERIFY(a->close());
        }
        QVERIFY(lockOf(5) == bHold);

        const QList<QByteArray> r = b.send("N");
        QCOMPARE(decodeBoxes(r.value(2)).size(), 2); // the lock question and the confirmation
        QCOMPARE(r.value(1), QByteArray("0"));
        QCOMPARE(count("T_CUST_MAIN"), 1);
        if (aEnds) {
            QTRY_VERIFY2_WITH_TIMEOUT(lockOf(5).holder.isNull() && lockOf(5).date.isNull(),
                qPrintable(lockOf(5).holder.toString() + u' ' + lockOf(5).date.toString()), 30000);
            return;
        }
        QVERIFY2(lockOf(5) == aLock, qPrintable(lockOf(5).date.toString()));
        fx.services.messages.answers << QMessageBox::Yes;
        click(a.get(), "cmd_cust_Set");
        QCOMPARE(fx.services.messages.last().text, u"顧客情報を更新しました。"_qs);
        QCOMPARE(cell("T_CUST_MAIN", "addr3", "CustNo", 5).toString(), QStringLiteral("Aの入力"));
        QVERIFY(lockOf(5).holder.isNull());
    }

    // Five PCs. A, B and C are one login on one clock: B takes A's lock over, C takes it over
    // from B and saves. D, another login whose clock stands at or near the times the takeovers
    // wrote, then edits the free row. B's 取　消 leaves D's lock alone: E, a third login, is asked
    // about D's edit, and D's 更新する saves.
    void releaseLeavesALaterEditorsLock_data()
    {
        QTest::addColumn<QString>("dClock");
        QTest::newRow("D at A's time") << u"2026/04/01 09:30:15"_qs;
        QTest::newRow("D at B's time") << u"2026/04/01 09:30:19"_qs;
        QTest::newRow("D a second after B's time") << u"2026/04/01 09:30:20"_qs;
        QTest::newRow("D three seconds after B's time") << u"2026/04/01 09:30:22"_qs;
        QTest::newRow("D at C's time") << u"2026/04/01 09:30:23"_qs;
    }
    void releaseLeavesALaterEditorsLock()
    {
        QFETCH(QString, dClock);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"), {{"addr3", "元"}});
        auto a = fx.one(5);
        a->show();
        click(a.get(), "cmd_cust_upd");
        QCOMPARE(a->custMode(), 2);

        const QString t = u"2026/04/01 09:30:15"_qs;
        OtherPcProcess b(fx.db.path(), t, u"1"_qs);
        OtherPcProcess c(fx.db.path(), t, u"1"_qs);
        OtherPcProcess d(fx.db.path(), dClock, u"3"_qs);
        OtherPcProcess e(fx.db.path(), t, u"5"_qs);
        QVERIFY(b.started && c.started && d.started && e.started);
        for (OtherPcProcess *pc : {&b, &c, &d, &e})
            QCOMPARE(pc->send("open\t5").value(0), QByteArray("done"));
        QCOMPARE(b.send("click\tcmd_cust_upd\tY").value(1), QByteArray("2"));
        QCOMPARE(c.send("click\tcmd_cust_upd\tY").value(1), QByteArray("2"));
        QCOMPARE(c.send("type\ttxt_Addr3\tCの入力").value(0), QByteArray("done"));
        QCOMPARE(
            decodeBoxes(c.send("click\tcmd_cust_Set\tY").value(2)).value(1), u"顧客情報を更新しました。"_qs);
        QVERIFY(lockOf(5).holder.isNull());

        QList<QByteArray> r = d.send("click\tcmd_cust_upd\tN");
        QCOMPARE(r.value(1), QByteArray("2"));
        QCOMPARE(decodeBoxes(r.value(2)), QStringList {});
        const StoredLock dLock = lockOf(5);
        QCOMPARE(dLock.holder.toLongLong(), 3);

        QCOMPARE(b.send("click\tcmd_cust_cancel\t").value(1), QByteArray("0"));
        QVERIFY2(
            lockOf(5) == dLock, qPrintable(lockOf(5).holder.toString() + u' ' + lockOf(5).date.toString()));

        r = e.send("click\tcmd_cust_upd\tN");
        QCOMPARE(r.value(1), QByteArray("0"));
        QCOMPARE(decodeBoxes(r.value(2)),
            QStringList {u"現在このお客様は、["_qs + dLock.date.toString()
                + u"]より、鈴木さんが編集中です。編集ロックを強制解除して編集モードに移行しますか？"_qs});

        QCOMPARE(d.send("type\ttxt_Addr3\tDの入力").value(0), QByteArray("done"));
        r = d.send("click\tcmd_cust_Set\tY");
        QCOMPARE(decodeBoxes(r.value(2)),
            (QStringList {u"名前・会社名：五 様を更新します。\r\nよろしいですか？"_qs,
                u"顧客情報を更新しました。"_qs}));
        QCOMPARE(cell("T_CUST_MAIN", "addr3", "CustNo", 5).toString(), QStringLiteral("Dの入力"));
        QVERIFY(lockOf(5).holder.isNull());
    }

    // B's 削除 holds A's edit lock; C takes B's hold over for an edit and cancels; D, whose clock
    // stands a second after B's hold, edits the free row. B's いいえ then leaves D's lock: only
    // B's hold, or a delete's hold over it, is replaced by the lock B asked about.
    void deleteNotConfirmedLeavesALaterEditorsLock()
    {
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        auto a = fx.one(5);
        a->show();
        click(a.get(), "cmd_cust_upd");
        QCOMPARE(a->custMode(), 2);

        const QString t = u"2026/04/01 09:30:15"_qs;
        OtherPcProcess b(fx.db.path(), t, u"1"_qs);
        OtherPcProcess c(fx.db.path(), t, u"1"_qs);
        OtherPcProcess d(fx.db.path(), u"2026/04/01 09:30:17"_qs, u"3"_qs);
        QVERIFY(b.started && c.started && d.started);
        for (OtherPcProcess *pc : {&b, &c, &d})
            QCOMPARE(pc->send("open\t5").value(0), QByteArray("done"));
        QCOMPARE(b.send("click\tcmd_cust_Del\tYP").value(0), QByteArray("box"));
        QCOMPARE(c.send("click\tcmd_cust_upd\tY").value(1), QByteArray("2"));
        QCOMPARE(c.send("click\tcmd_cust_cancel\t").value(1), QByteArray("0"));
        QVERIFY(lockOf(5).holder.isNull());
        QCOMPARE(d.send("click\tcmd_cust_upd\t").value(1), QByteArray("2"));
        const StoredLock dLock = lockOf(5);
        QCOMPARE(dLock.holder.toLongLong(), 3);

        QCOMPARE(b.send("N").value(1), QByteArray("0"));
        QVERIFY2(
            lockOf(5) == dLock, qPrintable(lockOf(5).holder.toString() + u' ' + lockOf(5).date.toString()));
    }

    // Three PCs: B takes A's edit lock over, then C takes it over from B with a clock a second or
    // two after A's lock time, or at A's very time under another login. C's lock keeps clear of
    // A's too, not only of B's: A's 取　消 leaves it, and A's 更新する is refused with the box of
    // a lock taken over for an edit, not of a delete.
    void takeoverOfATakeoverKeepsClearOfTheFirstLock_data()
    {
        QTest::addColumn<QString>("aAction");
        QTest::addColumn<QString>("cClock");
        QTest::addColumn<QString>("cStaff");
        for (const char *a : {"更新する", "取　消"}) {
            QTest::addRow("A %s, C two seconds on", a)
                << QString::fromUtf8(a) << u"2026/04/01 09:30:17"_qs << u"1"_qs;
            QTest::addRow("A %s, C at A's time, another login", a)
                << QString::fromUtf8(a) << u"2026/04/01 09:30:15"_qs << u"3"_qs;
        }
    }
    void takeoverOfATakeoverKeepsClearOfTheFirstLock()
    {
        QFETCH(QString, aAction);
        QFETCH(QString, cClock);
        QFETCH(QString, cStaff);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"), {{"addr3", "元"}});
        auto a = fx.one(5);
        a->show();
        click(a.get(), "cmd_cust_upd");
        QCOMPARE(a->custMode(), 2);
        child<QLineEdit>(a.get(), "txt_Addr3")->setText(QStringLiteral("Aの入力"));

        OtherPcProcess b(fx.db.path(), u"2026/04/01 09:30:50"_qs, u"1"_qs);
        OtherPcProcess c(fx.db.path(), cClock, cStaff);
        QVERIFY(b.started && c.started);
        QCOMPARE(b.send("open\t5").value(0), QByteArray("done"));
        QCOMPARE(b.send("click\tcmd_cust_upd\tY").value(1), QByteArray("2"));
        QCOMPARE(c.send("open\t5").value(0), QByteArray("done"));
        QCOMPARE(c.send("click\tcmd_cust_upd\tY").value(1), QByteArray("2"));
        const StoredLock cLock = lockOf(5);
        QCOMPARE(cLock.holder.toString(), cStaff);

        fx.services.messages.clear();
        if (aAction == u"更新する"_qs) {
            fx.services.messages.answers << QMessageBox::Yes;
            click(a.get(), "cmd_cust_Set");
            const QString holder = cStaff == u"1"_qs ? u"管理者さん"_qs : u"鈴木さん"_qs;
            QVERIFY2(fx.services.messages.last().text.startsWith(u"編集ロックが解除され、現在"_qs + holder
                         + u"が編集中のため、更新できませんでした。"_qs),
                qPrintable(fx.services.messages.last().text));
            QCOMPARE(a->custMode(), 2);
        } else {
            click(a.get(), "cmd_cust_cancel");
            QCOMPARE(a->custMode(), 0);
        }
        QVERIFY2(
            lockOf(5) == cLock, qPrintable(lockOf(5).holder.toString() + u' ' + lockOf(5).date.toString()));

        // C's edit goes on: its 更新する saves.
        QCOMPARE(c.send("type\ttxt_Addr3\tCの入力").value(0), QByteArray("done"));
        const QList<QByteArray> r = c.send("click\tcmd_cust_Set\tY");
        QCOMPARE(decodeBoxes(r.value(2)).value(1), u"顧客情報を更新しました。"_qs);
        QCOMPARE(cell("T_CUST_MAIN", "addr3", "CustNo", 5).toString(), QStringLiteral("Cの入力"));
    }

    // Three PCs: B's 削除 holds A's edit lock while its confirmation is open; C presses 削除 or
    // 顧客を編集: its lock question says that B is deleting, not editing, whether C showed the
    // customer before A's edit, while A edited, or with B's hold standing.
    void lockQuestionOverADeleteHoldNamesTheDelete_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("cOpens");
        const QString del = u"削除しますか？"_qs, edit = u"編集モードに移行しますか？"_qs;
        for (const char *when : {"before A's edit", "while A edits", "while B holds"}) {
            QTest::addRow("削除, C opened %s", when)
                << QByteArray("cmd_cust_Del") << del << QString::fromUtf8(when);
            QTest::addRow("顧客を編集, C opened %s", when)
                << QByteArray("cmd_cust_upd") << edit << QString::fromUtf8(when);
        }
    }
    void lockQuestionOverADeleteHoldNamesTheDelete()
    {
        QFETCH(QByteArray, button);
        QFETCH(QString, ending);
        QFETCH(QString, cOpens);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        OtherPcProcess b(fx.db.path(), u"2026/04/01 09:31:00"_qs, u"3"_qs);
        OtherPcProcess c(fx.db.path(), u"2026/04/01 09:32:00"_qs, u"1"_qs);
        QVERIFY(b.started && c.started);
        if (cOpens == u"before A's edit"_qs)
            QCOMPARE(c.send("open\t5").value(0), QByteArray("done"));
        auto a = fx.one(5);
        a->show();
        click(a.get(), "cmd_cust_upd");
        QCOMPARE(a->custMode(), 2);

        QCOMPARE(b.send("open\t5").value(0), QByteArray("done"));
        if (cOpens == u"while A edits"_qs)
            QCOMPARE(c.send("open\t5").value(0), QByteArray("done"));
        QCOMPARE(b.send("click\tcmd_cust_Del\tYP").value(0), QByteArray("box"));
        if (cOpens == u"while B holds"_qs)
            QCOMPARE(c.send("open\t5").value(0), QByteArray("done"));
        const QList<QByteArray> r = c.send("click\t" + button + "\tN");
        QCOMPARE(r.value(1), QByteArray("0"));
        QCOMPARE(decodeBoxes(r.value(2)),
            QStringList {u"現在このお客様は、[2026/04/01 09:30:16]より、鈴木さんが削除しようとしています。"
                         "編集ロックを強制解除して"_qs
                + ending});
        QCOMPARE(b.send("N").value(1), QByteArray("0"));
    }

    // Three PCs: B's and C's 削除 over A's edit, each はい to its lock question (C's asks about
    // B's hold), then いいえ to both confirmations in either order. A's 更新する is refused while a
    // hold stands, with a box that says a delete is under way; after both いいえ the lock is A's
    // again, never a hold of a delete that has ended: A's 更新する saves, or A's 取　消 or close
    // leaves the row free. C is A's staff code or B's.
    void twoDeletesNotConfirmedGiveTheLockBack_data()
    {
        QTest::addColumn<bool>("bFirst");
        QTest::addColumn<QString>("cStaff");
        QTest::addColumn<QString>("aAction");
        for (const char *a : {"更新する", "取　消", "close"})
            QTest::addRow("B then C, A %s", a) << true << u"1"_qs << QString::fromUtf8(a);
        QTest::newRow("B then C of B's staff, A 更新する") << true << u"3"_qs << u"更新する"_qs;
        QTest::newRow("C then B, A 更新する") << false << u"1"_qs << u"更新する"_qs;
    }
    void twoDeletesNotConfirmedGiveTheLockBack()
    {
        QFETCH(bool, bFirst);
        QFETCH(QString, cStaff);
        QFETCH(QString, aAction);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"), {{"addr3", "元"}});
        auto a = fx.one(5);
        a->show();
        click(a.get(), "cmd_cust_upd");
        child<QLineEdit>(a.get(), "txt_Addr3")->setText(QStringLiteral("Aの入力"));
        const StoredLock aLock = lockOf(5);

        OtherPcProcess b(fx.db.path(), u"2026/04/01 09:31:00"_qs, u"3"_qs);
        OtherPcProcess c(fx.db.path(), u"2026/04/01 09:32:00"_qs, cStaff);
        QVERIFY(b.started && c.started);
        QCOMPARE(b.send("open\t5").value(0), QByteArray("done"));
        QCOMPARE(c.send("open\t5").value(0), QByteArray("done"));
        QCOMPARE(b.send("click\tcmd_cust_Del\tYP").value(0), QByteArray("box"));
        QCOMPARE(lockOf(5).holder.toLongLong(), 3);
        const QList<QByteArray> asked = c.send("click\tcmd_cust_Del\tYP");
        QCOMPARE(asked.value(0), QByteArray("box"));
        QCOMPARE(lockOf(5).holder.toString(), cStaff);

        const QString holder = cStaff == u"1"_qs ? u"管理者さん"_qs : u"鈴木さん"_qs;
        fx.services.messages.answers << QMessageBox::Yes;
        click(a.get(), "cmd_cust_Set");
        QCOMPARE(fx.services.messages.last().text,
            u"現在"_qs + holder
                + u"が他のパソコンでこのお客様を削除しようとしているため、更新できませんでした。\r\n"
                  "入力した内容は画面に残っています。控えを取っておき、削除が取りやめられたら、もう一度「更新する」を押してください。"_qs);
        QCOMPARE(cell("T_CUST_MAIN", "addr3", "CustNo", 5).toString(), QStringLiteral("元"));

        OtherPcProcess &first = bFirst ? b : c;
        OtherPcProcess &second = bFirst ? c : b;
        QCOMPARE(first.send("N").value(1), QByteArray("0"));
        QCOMPARE(second.send("N").value(1), QByteArray("0"));
        QCOMPARE(count("T_CUST_MAIN"), 1);
        QVERIFY2(
            lockOf(5) == aLock, qPrintable(lockOf(5).holder.toString() + u' ' + lockOf(5).date.toString()));

        fx.services.messages.clear();
        if (aAction == u"更新する"_qs) {
            fx.services.messages.answers << QMessageBox::Yes;
            click(a.get(), "cmd_cust_Set");
            QCOMPARE(fx.services.messages.last().text, u"顧客情報を更新しました。"_qs);
            QCOMPARE(cell("T_CUST_MAIN", "addr3", "CustNo", 5).toString(), QStringLiteral("Aの入力"));
        } else if (aAction == u"取　消"_qs) {
            click(a.get(), "cmd_cust_cancel");
            QCOMPARE(a->custMode(), 0);
        } else {
            fx.services.messages.answers << QMessageBox::Yes; // the close question
            QVERIFY(a->close());
        }
        QVERIFY2(lockOf(5).holder.isNull() && lockOf(5).date.isNull(),
            qPrintable(lockOf(5).holder.toString() + u' ' + lockOf(5).date.toString()));
    }
};

int main(int argc, char *argv[])
{
    tolva::test::isolateEnvironment();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tolva::installUiFont();
    if (argc == 5 && std::strcmp(argv[1], "--other-pc") == 0)
        return otherPc(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
            QString::fromLocal8Bit(argv[4]));
    TestLockTakeover tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_locktakeover.moc"
