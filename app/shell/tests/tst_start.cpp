// The start procedure: command-line split and the PATRONA2 process itself (start token,
// refusal boxes, single instance), read through the message log hook.
#include "ProgramRun.h"
#include "common/AppSettings.h"
#include "common/InstanceLock.h"
#include "common/StartToken.h"
#include "common/WindowCaption.h"
#include "shell/CommandLine.h"
#include "testsupport/TestMain.h"

#include <QProcess>

using namespace tolva;

namespace {

// Builds the line the message log hook writes for a shown box: the word "box", then the title and
// the text, each after a tab. For example, title "T" and text "x" give "box\tT\tx". Every expected
// log line below is built this way, so a change in the hook's layout needs changing only here.
QString boxLine(const QString &title, const QString &text)
{
    return QStringLiteral("box\t") + title + QLatin1Char('\t') + text;
}

} // namespace

// Runs the built program as a separate process for each case. The log file named in
// TOLVA_MESSAGE_LOG is then read back with readLog to see which windows and boxes the program
// reported. The cases never look at the screen.
class TestStart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_logs;
    // Numbers the log files. newLog increments it before use, so the first call gives log1.txt and
    // the second log2.txt. No two runs in one test object write to the same file.
    int m_logNo = 0;

    QString newLog() { return m_logs.filePath(QStringLiteral("log%1.txt").arg(++m_logNo)); }

    // Gives the child the test's own environment plus TOLVA_MESSAGE_LOG set to the given log. Its
    // standard error is forwarded, so the program's own errors show in the test output.
    void start(QProcess &p, const QStringList &args, const QString &log)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLVA_MESSAGE_LOG"), log);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program(), args);
        QVERIFY2(p.waitForStarted(10000), qPrintable(p.errorString()));
    }

    // Runs PATRONA2 to its end and returns the log lines.
    QStringList runToEnd(const QStringList &args)
    {
        const QString log = newLog();
        QProcess p;
        start(p, args, log);
        // A program that has not ended within 30 s, for example one still showing a window, is
        // killed. The single line "did not end" is returned instead of its log, so any comparison
        // with the expected lines fails and shows why.
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return {QStringLiteral("did not end")};
        }
        return readLog(log);
    }

    // Polls a file that another process writes, every 50 ms, until the exact line appears or ms
    // milliseconds pass. readLog rereads the whole file each round, so a line written between two
    // polls is still found.
    static bool waitForLine(const QString &log, const QString &line, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (readLog(log).contains(line))
                return true;
            QThread::msleep(50); // another process: no clock service to inject
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        // Each case starts this executable, so a missing build stops the run here rather than in
        // every case.
        QVERIFY(QFileInfo::exists(program()));
        // The first-start information would open before the login window.
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("INIT"), QStringLiteral("1"));
    }

    // Rows for getCommandArgs. Words are split on any run of spaces and tabs, and separators at
    // either edge give no empty words. Quotes stay ordinary characters, so "\"a b\"" gives two
    // words.
    void split_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("separators only") << QStringLiteral(" \t  \t") << QStringList();
        QTest::newRow("one") << QStringLiteral("abc") << QStringList {QStringLiteral("abc")};
        QTest::newRow("runs and edges")
            << QStringLiteral("\t a  \t b\t") << QStringList {QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("quotes are characters")
            << QStringLiteral("\"a b\"") << QStringList {QStringLiteral("\"a"), QStringLiteral("b\"")};
    }

    void split()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, words);
        // got starts non-empty to show that the call replaces the list rather than adding to it.
        // The return value is true exactly when at least one word was found: " \t  \t" gives false
        // and an empty list.
        QStringList got {QStringLiteral("left over")};
        QCOMPARE(shell::getCommandArgs(line, got), !words.isEmpty());
        QCOMPARE(got, words);
    }

    void tokenHas18Characters() { QCOMPARE(QString::fromLatin1(kStartToken).size(), 18); }

    // The number at the end of the refusal text tells two kinds apart. "(1)" is for no argument,
    // or one of blanks and tabs only. "(2)" is for a first argument that is present but is not the
    // token: case, length and quotes all count. The token as the second word also gives "(2)", and
    // so does a Qt option such as -style placed before it.
    void refused_data()
    {
        const QString token = QString::fromLatin1(kStartToken);
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("number");
        QTest::newRow("no argument") << QStringList() << QStringLiteral("(1)");
        QTest::newRow("blanks and tabs") << QStringList {QStringLiteral(" \t ")} << QStringLiteral("(1)");
        QTest::newRow("other word") << QStringList {QStringLiteral("hello")} << QStringLiteral("(2)");
        QTest::newRow("lower case") << QStringList {token.toLower()} << QStringLiteral("(2)");
        QTest::newRow("shortened") << QStringList {token.chopped(1)} << QStringLiteral("(2)");
        QTest::newRow("lengthened") << QStringList {token + QLatin1Char('X')} << QStringLiteral("(2)");
        QTest::newRow("quoted") << QStringList {QLatin1Char('"') + token + QLatin1Char('"')}
                                << QStringLiteral("(2)");
        QTest::newRow("token second") << QStringList {QStringLiteral("x"), token} << QStringLiteral("(2)");
        QTest::newRow("Qt option first") << QStringList {QStringLiteral("-style"), QStringLiteral("fusion"),
            token} << QStringLiteral("(2)");
    }

    // The refusal box carries the version text as its title and the process ends by itself.
    void refused()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, number);
        // runToEnd returns the log only when the process ended by itself. So a log of exactly this
        // one box line also shows that the program quit after the refusal and reported nothing
        // else.
        const QStringList log = runToEnd(args);
        QCOMPARE(log,
            QStringList {
                boxLine(versionText(), QStringLiteral("このプログラム単体では起動できません。") + number)});
        QVERIFY(versionText().startsWith(QStringLiteral("TOLVA 顧客管理システム　Ver ")));
    }

    // Accepted command lines: blanks and tabs before the token inside the first argument are
    // allowed, and so are further arguments after it.
    void tokenOpensLogin_data()
    {
        const QString token = QString::fromLatin1(kStartToken);
        QTest::addColumn<QStringList>("args");
        QTest::newRow("token") << QStringList {token};
        QTest::newRow("after blanks, more words")
            << QStringList {QStringLiteral(" \t") + token, QStringLiteral("more"), QStringLiteral("words")};
    }

    // With the token the login window opens; a second start meanwhile is refused whatever
    // its command line holds, and the first keeps running.
    void tokenOpensLogin()
    {
        QFETCH(QStringList, args);
        const QString log = newLog();
        QProcess first;
        start(first, args, log);
        // The second start must come only after the first copy shows its login window, so that the
        // first copy already counts as running.
        QVERIFY(waitForLine(log, QStringLiteral("window\tF00_Login")));
        QVERIFY(!readLog(log).join(QLatin1Char('\n')).contains(QStringLiteral("単体では起動できません")));

        // The "already open" box comes both for a start with the token and for one with no
        // argument, where a lone start would get "(1)". So the running-copy check comes before the
        // argument check.
        const QStringList second = runToEnd({QString::fromLatin1(kStartToken)});
        QCOMPARE(second,
            QStringList {boxLine(QStringLiteral("TOLVA 顧客管理システム"),
                QStringLiteral("このアプリケーションはすでに開かれています。"))});
        const QStringList third = runToEnd({});
        QCOMPARE(third, second);
        QCOMPARE(first.state(), QProcess::Running);

        // The first copy never ends by itself. It is killed and waited for, so no copy is still
        // running when the next case starts one.
        first.kill();
        first.waitForFinished();
    }

    // A settings file with a stray quote is not read whole: the start names the file and the
    // line and ends before the login window, and the file keeps every byte.
    void unreadableSettingsEndTheStart()
    {
        // The real settings file is kept in memory, replaced, and written back at the end.
        // Counting lines, "[SETUP]" is 1, "INIT=1" is 2, "FIRST=1" is 3, and the NET_Proxy line
        // with its unclosed quote is 4, the line the box must name.
        const QString path = AppSettings::filePath();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray kept = f.readAll();
        f.close();
        const QByteArray text("[SETUP]\nINIT=1\nFIRST=1\nNET_Proxy=\"proxy.example:8080\n"
                              "DBPATH=/srv/share/CORA-CustData.mdb\nADMIN_VIEW_ID=QZ\n");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();

        const QStringList log = runToEnd({QString::fromLatin1(kStartToken)});
        // One line only: the error box. No "window\tF00_Login" line may follow it.
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith(QStringLiteral("box\tTOLVA 顧客管理システム\t設定ファイル ") + path
                     + QStringLiteral(" の 4 行目を読み取れません")),
            qPrintable(log.first()));
        QVERIFY(log.first().contains(QStringLiteral("何も書き込まずに終了します")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file read back must equal text byte for byte, so the failed start rewrote nothing.
        QCOMPARE(f.readAll(), text);
        f.close();

        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(kept);
    }

    // A lock left by a copy that died is taken over: one killed while it ran, and one killed as
    // it made the lock file, which it left empty.
    void staleLockTakenOver_data()
    {
        QTest::addColumn<bool>("leftEmpty");
        QTest::newRow("killed while running") << false;
        QTest::newRow("killed as it made the lock file") << true;
    }
    void staleLockTakenOver()
    {
        QFETCH(bool, leftEmpty);
        if (leftEmpty) {
            // The previous row's killed copy can leave its lock file behind. It is removed first,
            // because NewOnly fails when the file already exists.
            QFile::remove(InstanceLock::defaultPath()); // the previous row's
            QFile left(InstanceLock::defaultPath());
            QVERIFY(left.open(QIODevice::WriteOnly | QIODevice::NewOnly));
            // The empty lock file is backdated by 20 s, so it looks left over by a copy that died
            // rather than one just being made.
            QVERIFY(left.setFileTime(
                QDateTime::currentDateTime().addSecs(-20), QFileDevice::FileModificationTime));
        } else {
            const QString log = newLog();
            QProcess p;
            start(p, {QString::fromLatin1(kStartToken)}, log);
            QVERIFY(waitForLine(log, QStringLiteral("window\tF00_Login")));
            // kill ends the copy at once, without its own shutdown, so the lock stays behind as
            // after a crash.
            p.kill();
            p.waitForFinished();
        }

        const QString log2 = newLog();
        QProcess again;
        start(again, {QString::fromLatin1(kStartToken)}, log2);
        // The new copy is killed on every way out of the case, a failed check included.
        const auto stop = qScopeGuard([&again] {
            again.kill();
            again.waitForFinished();
        });
        // A login window, rather than the "already open" box, shows the leftover lock was taken
        // over.
        QVERIFY(waitForLine(log2, QStringLiteral("window\tF00_Login")));
    }
};

TOLVA_TEST_MAIN(TestStart)
#include "tst_start.moc"
