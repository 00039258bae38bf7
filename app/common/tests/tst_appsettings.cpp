// The settings file: a save writes the file only when the value changes, since each write syncs
// it to disk (the login saves the program folder at every start); a file that QSettings would
// not read whole (a stray quote) is never written.
#include "common/AppSettings.h"
#include "common/IniText.h"
#include "testsupport/TestMain.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tolva;

namespace {

// The file is replaced whole at each write: a new inode tells a write.
ino_t inode()
{
    struct stat st
    { };
    return stat(QFile::encodeName(AppSettings::filePath()).constData(), &st) == 0 ? st.st_ino : 0;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestAppSettings : public QObject
{
    Q_OBJECT

private slots:
    void unchangedTextNotWrittenAgain()
    {
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("PATH"), QStringLiteral("/opt/tolva"));
        const ino_t first = inode();
        QVERIFY(first != 0);
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("PATH"), QStringLiteral("/opt/tolva"));
        QCOMPARE(inode(), first);
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("PATH"), QStringLiteral("/opt/tolva2"));
        QVERIFY(inode() != first);
        QCOMPARE(
            AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("PATH")), QStringLiteral("/opt/tolva2"));
        // An empty text is a value too: the key is kept, written once.
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("EMPTY"), QString());
        const ino_t withEmpty = inode();
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("EMPTY"), QString());
        QCOMPARE(inode(), withEmpty);
        QVERIFY(AppSettings::contains(QStringLiteral("SETUP"), QStringLiteral("EMPTY")));
    }

    // Another program (the launcher, a second copy) changed the key meanwhile: the save still
    // writes its value, as before.
    void changedByAnotherWriterIsWritten()
    {
        AppSettings::save(
            QStringLiteral("SETUP"), QStringLiteral("DBPATH"), QStringLiteral("/a/CORA-CustData.mdb"));
        {
            QSettings other(AppSettings::filePath(), QSettings::IniFormat);
            other.setValue(QStringLiteral("SETUP/DBPATH"), QStringLiteral("/b/CORA-CustData.mdb"));
            other.sync();
            QCOMPARE(other.status(), QSettings::NoError);
        }
        AppSettings::save(
            QStringLiteral("SETUP"), QStringLiteral("DBPATH"), QStringLiteral("/a/CORA-CustData.mdb"));
        QSettings reader(AppSettings::filePath(), QSettings::IniFormat);
        QCOMPARE(
            reader.value(QStringLiteral("SETUP/DBPATH")).toString(), QStringLiteral("/a/CORA-CustData.mdb"));
        QCOMPARE(AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("DBPATH")),
            QStringLiteral("/a/CORA-CustData.mdb"));
    }

    // Whatever QSettings writes itself passes the check and reads back as written.
    void writtenByQSettingsReadWhole_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "DBPATH"
                               << "/srv/共有/CORA-CustData.mdb";
        QTest::newRow("quote inside") << "COMP"
                                      << "a\"b";
        QTest::newRow("quote first") << "NET_Proxy"
                                     << "\"abc";
        QTest::newRow("lone quote") << "Q"
                                    << "\"";
        QTest::newRow("commas") << "LIST"
                                << "a,b, c";
        QTest::newRow("backslashes") << "WIN"
                                     << "C:\\TOLVACS2\\";
        QTest::newRow("escaped quote text") << "ESC"
                                            << "\\\"";
        QTest::newRow("semicolon and equals") << "MIX"
                                              << "a;b=c";
        QTest::newRow("outer blanks") << "BLANKS"
                                      << "  x  ";
        QTest::newRow("full-width blank") << "WIDE"
                                          << "　顧客 管理　";
        QTest::newRow("line breaks and tab") << "LINES"
                                             << "1行目\n2行目\r\n\t3";
        QTest::newRow("empty") << "EMPTY" << QString();
        QTest::newRow("at sign") << "AT"
                                 << "@Variant(x";
        QTest::newRow("odd key") << "キー \"a=b;c\" [x]"
                                 << "v";
    }
    void writtenByQSettingsReadWhole()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        {
            QSettings s(path, QSettings::IniFormat);
            s.setValue(QStringLiteral("SETUP/FIRST"), QStringLiteral("1"));
            s.setValue(QStringLiteral("SETUP/") + key, value);
            s.setValue(QStringLiteral("SETUP/LAST"), QStringLiteral("ok"));
            s.setValue(QStringLiteral("DM_INFO/") + key, value);
        }
        const QByteArray bytes = fileBytes(path);
        const IniText::Fault fault = IniText::firstFault(bytes);
        QVERIFY2(fault.line == 0,
            qPrintable(QString::number(fault.line) + fault.reason + QString::fromUtf8(bytes)));
        QSettings back(path, QSettings::IniFormat);
        QCOMPARE(back.value(QStringLiteral("SETUP/") + key).toString(), value);
        QCOMPARE(back.value(QStringLiteral("DM_INFO/") + key).toString(), value);
        QCOMPARE(back.value(QStringLiteral("SETUP/LAST")).toString(), QStringLiteral("ok"));
        QCOMPARE(back.status(), QSettings::NoError);
    }

    // Hand-edited files: the first line QSettings misreads (it loses a value written there or
    // after it, or calls the file malformed), and what it reads whole.
    void handEditedFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line"); // 0: read whole
        QTest::addColumn<QString>("key"); // a value as the text shows it
        QTest::addColumn<QString>("value");
        QTest::newRow("stray quote") << QByteArray(
            "[SETUP]\nNET_Proxy=\"abc\nDBPATH=/srv/CORA-CustData.mdb\n")
                                     << 2 << "DBPATH"
                                     << "/srv/CORA-CustData.mdb";
        QTest::newRow("quote in a value")
            << QByteArray("[SETUP]\nINIT=1\nCOMP=a\"b\nFIRST=1\n") << 3 << "FIRST"
            << "1";
        QTest::newRow("quote in a key") << QByteArray("[SETUP]\n\"INIT=1\nFIRST=1\n") << 2 << "FIRST"
                                        << "1";
        QTest::newRow("quote, CR LF lines")
            << QByteArray("[SETUP]\r\nINIT=1\r\n\r\nX=\"abc\r\nFIRST=1\r\n") << 4 << "FIRST"
            << "1";
        QTest::newRow("quote on the last line") << QByteArray("[SETUP]\nFIRST=1\nX=a\"") << 3 << "X"
                                                << "a\"";
        QTest::newRow("backslash at line end")
            << QByteArray("[SETUP]\nWIN=C:\\dir\\\nFIRST=1\n") << 2 << "FIRST"
            << "1";
        QTest::newRow("no equals sign") << QByteArray("[SETUP]\nINIT=1\nDBPATH /srv/x\n") << 3 << "DBPATH"
                                        << "/srv/x";
        QTest::newRow("semicolon in a value") << QByteArray("[SETUP]\nDBPATH=/a;b\n") << 2 << "DBPATH"
                                              << "/a;b";
        QTest::newRow("section without bracket")
            << QByteArray("[SETUP]\nINIT=1\n[DM_INFO\nX=1\n") << 3 << "INIT"
            << "1";
        QTest::newRow("comments, blank lines, BOM")
            << QByteArray("\xef\xbb\xbf; note\n\n[SETUP]\n  ; another\nDBPATH = /srv/a b\n") << 0 << "DBPATH"
            << "/srv/a b";
        QTest::newRow("quoted semicolon, escaped quote")
            << QByteArray("[SETUP]\nA=\"x;y\"\nB=a\\\"b\n") << 0 << "B"
            << "a\"b";
        QTest::newRow("paired quotes") << QByteArray("[SETUP]\nA=say \"hi\"\n") << 0 << "A"
                                       << "say hi";
    }
    void handEditedFiles()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const IniText::Fault fault = IniText::firstFault(text);
        QCOMPARE(fault.line, line);
        QCOMPARE(fault.reason.isEmpty(), line == 0);
        // QSettings itself agrees.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        writeBytes(path, text);
        QSettings s(path, QSettings::IniFormat);
        const bool readAsShown = s.value(QStringLiteral("SETUP/") + key).toString() == value;
        QCOMPARE(readAsShown && s.status() == QSettings::NoError, line == 0);
    }

    // A stray quote: no save or removal touches the file, and the text names it and the line.
    void unreadableFileNeverWritten()
    {
        const QString path = AppSettings::filePath();
        const QByteArray text("[SETUP]\nINIT=1\nNET_Proxy=\"abc\nDBPATH=/srv/CORA-CustData.mdb\nFIRST=1\n");
        writeBytes(path, text);
        QVERIFY(!AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("DBPATH"), QStringLiteral("/x")));
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("INIT"), QStringLiteral("NO"));
        AppSettings::save(QStringLiteral("DM_INFO"), QStringLiteral("NEW"), 1);
        QVERIFY(!AppSettings::remove(QStringLiteral("SETUP"), QStringLiteral("INIT")));
        QCOMPARE(fileBytes(path), text);
        const QString why = AppSettings::unreadableText();
        QVERIFY2(why.contains(path + QStringLiteral(" の 3 行目を読み取れません")), qPrintable(why));
        QVERIFY(why.contains(QStringLiteral("「\"」が閉じていません")));

        // Mended by hand: written again as before.
        writeBytes(path, QByteArray("[SETUP]\nINIT=1\nNET_Proxy=\"abc\"\n"));
        QVERIFY(AppSettings::unreadableText().isEmpty());
        QVERIFY(AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("FIRST"), QStringLiteral("1")));
        QCOMPARE(
            AppSettings::get(QStringLiteral("SETUP"), QStringLiteral("NET_Proxy")), QStringLiteral("abc"));
        QFile::remove(path);
    }
};

TOLVA_TEST_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
