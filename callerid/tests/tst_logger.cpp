// The component's text log and its controller.
#include "callerid/FileLogger.h"
#include "callerid/LoggingController.h"
#include "testsupport/TestMain.h"

#include <QFile>
#include <QRegularExpression>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace tolva::ringscout;

namespace {
// A missing file and an empty file both give an empty array.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
QString tmp(const QString &name)
{
    return tolva::test::isolatedRoot() + QLatin1Char('/') + name;
}
} // namespace

class TestLogger : public QObject
{
    Q_OBJECT
    LoggingController *m_ctl = nullptr;

private slots:
    // init and cleanup run around every test function. Logging is switched off before release
    // because enabled state and file name are shared, and the next test must start disabled.
    void init() { m_ctl = new LoggingController; }
    void cleanup()
    {
        m_ctl->setEnabled(false);
        m_ctl->release();
    }

    void offByDefaultInTheDataFolder()
    {
        const QString def = qEnvironmentVariable("TOLVA_DATA_DIR") + QStringLiteral("/ringscout.log");
        QCOMPARE(m_ctl->LogFileName(), def);
        QVERIFY(!m_ctl->Enabled());
        m_ctl->AddLog(QStringLiteral("dropped"));
        // While disabled, object-tagged lines are dropped too, and the file is not even created.
        ObjLog(this, QStringLiteral("dropped too"), kLogTrace);
        QVERIFY(!QFile::exists(def));
        m_ctl->setEnabled(true);
        m_ctl->AddLog(QStringLiteral("kept"));
        // Lines from AddLog carry the [comnt] tag and end in CRLF.
        QVERIFY(contents(def).endsWith(" [comnt] kept\r\n"));
    }

    void lineFormat()
    {
        const QString path = tmp(QStringLiteral("format.log"));
        m_ctl->setLogFileName(path);
        m_ctl->setEnabled(true);
        // An empty message still writes a line, "[comnt] " with its trailing space.
        m_ctl->AddLog(QString());
        m_ctl->AddLog(QStringLiteral("着信テスト"));
        ObjLog(reinterpret_cast<void *>(quintptr(0xab12)), QStringLiteral("IPhoneNumber オブジェクト生成"),
            kLogTrace);
        WriteLog(QStringLiteral("bad"), kLogError);
        const QStringList lines = QString::fromUtf8(contents(path)).split(QStringLiteral("\r\n"));
        // Four lines plus the empty piece after the last CRLF gives 5.
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines[4].isEmpty());
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d "));
        for (int i = 0; i < 4; ++i)
            QVERIFY2(stamp.match(lines[i]).hasMatch(), qPrintable(lines[i]));
        // The stamp "YYYY/MM/DD hh:mm:ss " is 20 characters, so mid(20) leaves tag and text.
        QCOMPARE(lines[0].mid(20), QStringLiteral("[comnt] "));
        QCOMPARE(lines[1].mid(20), QStringLiteral("[comnt] 着信テスト"));
        // The object prefix is $ and eight upper-case hex digits in brackets: 0xab12 gives
        // [$0000AB12].
        QCOMPARE(lines[2].mid(20), QStringLiteral("[trace] [$0000AB12] IPhoneNumber オブジェクト生成"));
        QCOMPARE(lines[3].mid(20), QStringLiteral("[error] bad"));
        QVERIFY(contents(path).contains("着信テスト")); // UTF-8
    }

    void fileNameChanges()
    {
        const QString a = tmp(QStringLiteral("a.log"));
        const QString b = tmp(QStringLiteral("b.log"));
        m_ctl->setLogFileName(a);
        m_ctl->setEnabled(true);
        m_ctl->AddLog(QStringLiteral("one"));
        // Setting the same name keeps the file open; a different name closes it, and the next line
        // reopens the file under the new name.
        m_ctl->setLogFileName(a); // the same name keeps the file open
        QVERIFY(fileLogger().fileOpen());
        m_ctl->setLogFileName(b);
        QVERIFY(!fileLogger().fileOpen());
        m_ctl->AddLog(QStringLiteral("two"));
        QVERIFY(contents(a).endsWith("one\r\n"));
        QVERIFY(!contents(a).contains("two"));
        QVERIFY(contents(b).endsWith("two\r\n"));
        // Off and on again appends after the old content.
        m_ctl->setEnabled(false);
        QVERIFY(!fileLogger().fileOpen());
        m_ctl->setEnabled(true);
        m_ctl->AddLog(QStringLiteral("three"));
        // b now holds "two" and "three": reopening appends rather than truncates.
        QCOMPARE(contents(b).count('\n'), 2);
        // Names are case-sensitive here: another case is another file.
        const QString upper = tmp(QStringLiteral("B.log"));
        m_ctl->setLogFileName(upper);
        m_ctl->AddLog(QStringLiteral("four"));
        QVERIFY(contents(upper).endsWith("four\r\n"));
        // "B.log" got the line, and b still has only its two lines.
        QCOMPARE(contents(b).count('\n'), 2);
    }

    void controllersShareOneLogger()
    {
        LoggingController *other = new LoggingController;
        m_ctl->setLogFileName(tmp(QStringLiteral("shared.log")));
        m_ctl->setEnabled(true);
        // The second controller reports the enabled state and file name set through the first,
        // because both use one logger.
        QVERIFY(other->Enabled());
        QCOMPARE(other->LogFileName(), tmp(QStringLiteral("shared.log")));
        // Taken before release, since release writes the destruction trace with this prefix.
        const QString id = objectPrefix(other);
        other->release();
        QVERIFY(QString::fromUtf8(contents(tmp(QStringLiteral("shared.log"))))
                    .endsWith(QStringLiteral("[trace] ") + id
                        + QStringLiteral("ILoggingController オブジェクト廃棄\r\n")));
    }

    // One writer at a time: while another holds the file, lines are dropped; later ones land.
    void oneWriterAtATime()
    {
        const QString path = tmp(QStringLiteral("locked.log"));
        // Creates the empty file, then takes an exclusive lock on it through a separate
        // descriptor.
        QFile(path).open(QIODevice::WriteOnly);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        QVERIFY(fd >= 0);
        QCOMPARE(flock(fd, LOCK_EX | LOCK_NB), 0);
        m_ctl->setLogFileName(path);
        m_ctl->setEnabled(true);
        // While another descriptor holds the lock, the line is dropped, not queued for later.
        m_ctl->AddLog(QStringLiteral("lost"));
        QVERIFY(contents(path).isEmpty());
        ::close(fd);
        m_ctl->AddLog(QStringLiteral("kept"));
        // Closing fd releases the lock, so the next line is written.
        QVERIFY(contents(path).endsWith("kept\r\n"));
        QVERIFY(!contents(path).contains("lost"));
        // And this logger now keeps a second writer out.
        const int fd2 = ::open(QFile::encodeName(path).constData(), O_RDWR);
        // The logger now holds the lock itself, so a second non-blocking lock attempt fails with
        // -1.
        QCOMPARE(flock(fd2, LOCK_EX | LOCK_NB), -1);
        ::close(fd2);
    }

    // Four threads write 100 lines each. Each line ends in 40 three-byte UTF-8 characters (120
    // bytes), long enough that interleaved writes would show up as broken lines.
    void linesFromManyThreadsStayWhole()
    {
        const QString path = tmp(QStringLiteral("threads.log"));
        m_ctl->setLogFileName(path);
        m_ctl->setEnabled(true);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < 100; ++i)
                    WriteLog(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(40, QChar(u'電')),
                        kLogTrace);
            });
        for (auto &th : threads)
            th.join();
        // 400 lines split on '\n' leave an empty 401st piece, and each line keeps its '\r'.
        const QList<QByteArray> lines = contents(path).split('\n');
        QCOMPARE(lines.size(), 401);
        static const QRegularExpression re(
            QStringLiteral("^\\S+ \\S+ \\[trace\\] thread \\d line \\d+ 電{40}\\r$"));
        for (int i = 0; i < 400; ++i)
            QVERIFY(re.match(QString::fromUtf8(lines[i])).hasMatch());
    }

    void unwritableFileLosesLinesSilently()
    {
        m_ctl->setLogFileName(tmp(QStringLiteral("no/such/folder/x.log")));
        m_ctl->setEnabled(true);
        m_ctl->AddLog(QStringLiteral("lost"));
        // A path whose folder does not exist leaves no file open and reports nothing.
        QVERIFY(!fileLogger().fileOpen());
    }
};

TOLVA_TEST_MAIN(TestLogger)
#include "tst_logger.moc"
