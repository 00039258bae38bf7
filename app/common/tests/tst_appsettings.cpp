// The settings file: a save writes the file only when the value changes, since each write syncs
// it to disk (the login saves the program folder at every start).
#include "common/AppSettings.h"
#include "testsupport/TestMain.h"

#include <QFile>
#include <QSettings>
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
};

TOLVA_TEST_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
