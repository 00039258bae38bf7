// Every folder and file the programs make is the user's alone (folders 0700, files 0600)
// whatever the umask: this process runs under umask 000, the most open one.
#include "common/AppSettings.h"
#include "common/DataFolder.h"
#include "common/InstanceLock.h"
#include "common/ShippedDatabase.h"
#include "testsupport/TestMain.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

using namespace tolva;

namespace {

// Gives the permission bits, including setuid, setgid and sticky, as octal text such as "700".
// lstat reports a symlink's own mode rather than its target's. A path that cannot be read gives
// "missing".
QString modeOf(const QString &path)
{
    struct stat st
    { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? QString::number(st.st_mode & 07777, 8)
                                                                  : QStringLiteral("missing");
}

// Every entry under the folder that others may read, write or enter, with its mode.
QStringList openToOthers(const QString &folder)
{
    QStringList out;
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        struct stat st
        { };
        // Mask 077 keeps the group and other bits, so any nonzero result means the entry is open
        // to others.
        if (::lstat(QFile::encodeName(e.filePath()).constData(), &st) == 0 && (st.st_mode & 077) != 0)
            out << e.fileName() + QLatin1Char(' ') + QString::number(st.st_mode & 07777, 8);
        // Only real folders are entered, never symlinks, so a link can neither lead outside the
        // tree nor loop.
        if (e.isDir() && !e.isSymLink())
            out << openToOthers(e.filePath());
    }
    return out;
}

} // namespace

class TestPrivateFiles : public QObject
{
    Q_OBJECT

    mode_t m_umask = 0;

private slots:
    // umask returns the previous mask, which cleanupTestCase puts back. Under mask 0, each file
    // gets exactly the mode the code asks for.
    void initTestCase() { m_umask = ::umask(0); }
    void cleanupTestCase() { ::umask(m_umask); }

    void settingsFolderAndFile()
    {
        const QString folder = QFileInfo(AppSettings::filePath()).absolutePath();
        // The settings folder must not exist yet, so the test sees it being created.
        QVERIFY(!QFileInfo::exists(folder));
        // The modes are checked after a rewrite and a removal, not just after the first write.
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("PROBE"), QStringLiteral("1"));
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("PROBE"), QStringLiteral("2"));
        AppSettings::remove(QStringLiteral("SETUP"), QStringLiteral("PROBE"));
        QCOMPARE(modeOf(folder), QStringLiteral("700"));
        QCOMPARE(modeOf(AppSettings::filePath()), QStringLiteral("600"));
        QCOMPARE(openToOthers(folder), QStringList());
        QCOMPARE(AppSettings::notPrivateReason(), QString());
    }

    void dataFolderAndTheFoldersAboveIt()
    {
        // The variable is put back before QVERIFY, so a failure does not leave the setting in
        // place for later tests.
        const QByteArray before = qgetenv("TOLVA_DATA_DIR");
        const QString root = test::isolatedRoot() + QStringLiteral("/made");
        // Two folders that do not exist yet lie below root. root itself must come out 0700, so
        // each folder made along the way is private too.
        qputenv("TOLVA_DATA_DIR", QFile::encodeName(root + QStringLiteral("/a/TOLVACS2")));
        const bool made = ensureDataFolder();
        qputenv("TOLVA_DATA_DIR", before);
        QVERIFY(made);
        QCOMPARE(modeOf(root), QStringLiteral("700"));
        QCOMPARE(openToOthers(root), QStringList());
    }

    void shippedDatabaseAndItsFolder()
    {
        const QString root = test::isolatedRoot() + QStringLiteral("/install");
        const QString shipped
            = qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/data/CORA-CustData.mdb");
        // install copies into a folder nested below root that does not exist yet, so the created
        // folders and the copied file are all checked.
        QCOMPARE(ShippedDatabase::install(shipped, root + QStringLiteral("/a/TOLVACS2")),
            ShippedDatabase::InstallResult::Installed);
        QCOMPARE(modeOf(root), QStringLiteral("700"));
        QCOMPARE(openToOthers(root), QStringList());
    }

    void instanceLockFile()
    {
        const QString path = test::isolatedRoot() + QStringLiteral("/locks/PROBE.lock");
        // The test makes the lock's folder itself, so only the lock file's own mode is checked.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        InstanceLock lock(path);
        QVERIFY(lock.acquire());
        QCOMPARE(modeOf(path), QStringLiteral("600"));
    }
};

TOLVA_TEST_MAIN(TestPrivateFiles)
#include "tst_privatefiles.moc"
