/*
 * Checks the database file shipped with the build. Its version-1 content is read by the separate
 * sqlite3 command-line tool, and a copy is upgraded to version 5 through DBOpen and
 * RunDBVersionSteps. ShippedDatabase::install copies the file once into a data folder with
 * owner-only modes and a freshly made initial administrator password. That password is hashed into
 * the copy, saved in the settings and written to a hidden file beside it, which
 * takeOverInitialPassword reads when the installer ran with other settings. Work is done on copies
 * under the isolated root, so the built file stays as shipped.
 */
#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/Database.h"
#include "common/DatabasePassword.h"
#include "common/DbError.h"
#include "common/DbVersion.h"
#include "common/PasswordHash.h"
#include "common/ShippedDatabase.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/DbBoxes.h"
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace tolva;

namespace {

QString shippedFile()
{
    // The build location comes from TOLVA_BINARY_DIR, so the test fails at initTestCase when the
    // variable or the file is missing.
    return qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/data/CORA-CustData.mdb");
}

// The sqlite3 command-line tool: an independent reader of the file.
QString sqlite3(const QString &file, const QString &sql)
{
    // Returns trimmed standard output. On a 30-second timeout or a nonzero exit it returns
    // standard error behind "ERROR: ", so any comparison fails and shows the reason.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("ERROR: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The old copy is removed first, because QFile::copy does not overwrite. The mode is set to owner
// read/write so the upgrade can write whatever mode the built file has. An empty result means the
// copy failed.
QString copyOfShipped(const QString &name)
{
    const QString path = test::isolatedRoot() + QLatin1Char('/') + name;
    QFile::remove(path);
    if (!QFile::copy(shippedFile(), path))
        return {};
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// The names are in binary sort order, matching the ORDER BY name COLLATE BINARY query that lists
// one table per line.
const QStringList kVersion1Tables = {"M_Chag", "M_Comp", "M_FAXSet", "M_FAX_SEND_EDIT", "M_MAIL_SEND_EDIT",
    "M_MailSet", "M_ZipCode", "PRT_CHAG", "PRT_CustList", "PRT_DM_Y", "PRT_FAX_SEND", "QRX_SUB_CID",
    "QRX_SUB_GCD", "QRX_SUB_GDD", "QRX_SUB_GSD", "QRX_SUB_TOD", "T_CUST_MAIN", "T_DM_KANRI", "T_DM_R",
    "T_Eigyo", "T_FAX_R", "T_FAX_SEND_DATA", "T_MAIL_R", "T_MAIL_SEND_DATA", "T_MAX_CustNo", "T_MAX_DM_KnrNo",
    "T_MAX_FAX_KnrNo", "T_MAX_MAIL_KnrNo", "T_MAX_MEMO_KnrNo", "T_MAX_Nomal_KnrNo", "T_MEMO", "T_Normal",
    "V_DB_Ver", "V_Mst_Ver", "W_ClickTrack"};

} // namespace

class TestShippedDb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(shippedFile()), qPrintable(QStringLiteral("not built: ") + shippedFile()));
        // A missing tool or file stops the whole class here, instead of failing each test with
        // "ERROR:" text.
        QVERIFY2(
            sqlite3(shippedFile(), QStringLiteral("SELECT 1")) == QLatin1String("1"), "sqlite3 tool missing");
    }

    void shippedFileHoldsTheVersion1State()
    {
        const QString f = shippedFile();
        QCOMPARE(sqlite3(f,
                     QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                    "'sqlite_%' ORDER BY name COLLATE BINARY"))
                     .split(QLatin1Char('\n')),
            kVersion1Tables);
        // Only INTEGER and TEXT: any other declared type would turn "00123" into 123.
        QCOMPARE(sqlite3(f,
                     QStringLiteral("SELECT m.name || '.' || p.name || ' ' || p.type FROM sqlite_master m, "
                                    "pragma_table_info(m.name) p WHERE m.type = 'table' AND m.name NOT LIKE "
                                    "'sqlite_%' AND p.type NOT IN ('INTEGER', 'TEXT')")),
            QString());
        // Delete journal mode means the shipped file has no write-ahead log beside it.
        QCOMPARE(sqlite3(f, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));

        QCOMPARE(sqlite3(f, QStringLiteral("SELECT DB_Ver FROM V_DB_Ver")), QStringLiteral("1"));
        // "1|" means one row whose three version columns join to no text.
        QCOMPARE(sqlite3(f,
                     QStringLiteral(
                         "SELECT COUNT(*) || '|' || MAX(Gyo_D_Ver || Todo_Ver || Shiku_Ver) FROM V_Mst_Ver")),
            QStringLiteral("1|"));
        QCOMPARE(sqlite3(f, QStringLiteral("SELECT COUNT(*) || '|' || MAX(initFlg) FROM M_Comp")),
            QStringLiteral("1|0"));
        QCOMPARE(sqlite3(f, QStringLiteral("SELECT COUNT(*) || '|' || MAX(ChagCD) FROM M_Chag")),
            QStringLiteral("1|1"));
        // The administrator, ChagCD 1, holds a real hash that an empty password does not open.
        const QString hash = sqlite3(f, QStringLiteral("SELECT LoginPass FROM M_Chag WHERE ChagCD = 1"));
        QVERIFY(isPasswordHash(hash));
        QVERIFY(!verifyPassword(QString(), hash));
        // Each of the six counter tables follows one naming scheme: T_MAX_<name> with column
        // <name>_MAX. Each must hold one row with the counter and LockFlg at 0.
        for (const char *t : {"CustNo", "MEMO_KnrNo", "DM_KnrNo", "FAX_KnrNo", "MAIL_KnrNo", "Nomal_KnrNo"}) {
            const QString c = QLatin1String(t);
            QCOMPARE(sqlite3(f,
                         QStringLiteral(
                             "SELECT COUNT(*) || '|' || MAX(%1_MAX) || '|' || MAX(LockFlg) FROM T_MAX_%1")
                             .arg(c)),
                QStringLiteral("1|0|0"));
        }
        QCOMPARE(sqlite3(f,
                     QStringLiteral("SELECT MAIL_R_No || '|' || (DelDate IS NULL) || '|' || "
                                    "(length(MailTitle) > 0) FROM M_MAIL_SEND_EDIT")),
            QStringLiteral("1|1|1"));
        QCOMPARE(sqlite3(f,
                     QStringLiteral("SELECT FAX_R_No || '|' || (DelDate IS NULL) || '|' || "
                                    "(length(FAXHonbun2) > 0) FROM M_FAX_SEND_EDIT")),
            QStringLiteral("1|1|1"));
        QCOMPARE(
            sqlite3(
                f, QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('T_Eigyo') WHERE name = 'E_MEMO'")),
            QStringLiteral("1"));
        QCOMPARE(sqlite3(f, QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('M_MailSet')")),
            QStringLiteral("Mail_SV,Mail_Name,Mail_Addr,Mail_Port,Mail_Cnt,Mail_Sec,MAIL_R_No"));

        // 47 prefecture rows, ordered by code from 01 to 47, and 1892 city rows.
        QCOMPARE(sqlite3(f, QStringLiteral("SELECT COUNT(*) FROM QRX_SUB_TOD")), QStringLiteral("47"));
        QCOMPARE(sqlite3(f, QStringLiteral("SELECT COUNT(*) FROM QRX_SUB_CID")), QStringLiteral("1892"));
        QCOMPARE(
            sqlite3(f, QStringLiteral("SELECT TodoCD || TodoName FROM QRX_SUB_TOD ORDER BY TodoCD LIMIT 1")),
            QStringLiteral("01北海道"));
        QCOMPARE(
            sqlite3(
                f, QStringLiteral("SELECT TodoCD || TodoName FROM QRX_SUB_TOD ORDER BY TodoCD DESC LIMIT 1")),
            QStringLiteral("47沖縄県"));
        // Each city code has 5 characters and starts with its prefecture code, and each city's
        // prefecture name is found in QRX_SUB_TOD. The count of rows breaking any of these must be
        // 0.
        QCOMPARE(sqlite3(f,
                     QStringLiteral(
                         "SELECT COUNT(*) FROM QRX_SUB_CID WHERE TodoCD <> substr(ShikuCD, 1, 2) "
                         "OR length(ShikuCD) <> 5 OR TodoName NOT IN (SELECT TodoName FROM QRX_SUB_TOD)")),
            QStringLiteral("0"));

        // Every other table starts empty.
        const QSet<QString> filled = {"V_DB_Ver", "V_Mst_Ver", "M_Comp", "M_Chag", "M_MAIL_SEND_EDIT",
            "M_FAX_SEND_EDIT", "QRX_SUB_TOD", "QRX_SUB_CID", "T_MAX_CustNo", "T_MAX_MEMO_KnrNo",
            "T_MAX_DM_KnrNo", "T_MAX_FAX_KnrNo", "T_MAX_MAIL_KnrNo", "T_MAX_Nomal_KnrNo"};
        // The name is double-quoted, so it is read as a table identifier.
        for (const QString &t : kVersion1Tables)
            if (!filled.contains(t))
                QVERIFY2(
                    sqlite3(f, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(t)) == QLatin1String("0"),
                    qPrintable(t));
    }

    void firstUpgradeGivesTheVersion5State()
    {
        // The services catch any box raised during the upgrade. The path must be in
        // globals().dbPath before DBOpen.
        test::ScopedServices s;
        const QString f = copyOfShipped(QStringLiteral("upgrade.mdb"));
        QVERIFY(!f.isEmpty());
        globals().dbPath = f;
        DBOpen();
        RunDBVersionSteps();
        // "00123" survives as text, with its leading zeros, because of the INTEGER/TEXT-only rule
        // checked above.
        db().exec(BoundSql(QStringLiteral("INSERT INTO T_CUST_MAIN (CustNo, GyoSho, ZipCD) VALUES (?, ?, ?)"),
            {1, QStringLiteral("00123"), QStringLiteral("001-0001")}));
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT GyoSho FROM T_CUST_MAIN"))).toString(),
            QStringLiteral("00123"));
        db().close();

        QCOMPARE(sqlite3(f, QStringLiteral("SELECT DB_Ver FROM V_DB_Ver")), QStringLiteral("5"));
        QCOMPARE(sqlite3(f,
                     QStringLiteral("SELECT group_concat(EigyoTypeNo || ':' || EigyoType, ',') FROM "
                                    "(SELECT * FROM M_Eigyo_Type ORDER BY EigyoTypeNo)")),
            QStringLiteral("1:問合わせ対応,2:アポイント,3:アプローチ,4:新規訪問,5:定期訪問,6:来社,7:プレゼン,"
                           "8:契約,9:サポート,10:その他"));
        QCOMPARE(
            sqlite3(f, QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('T_Note_Main')")),
            QStringLiteral(
                "NoteNo,OpenDate,OpenFlg,NoteType,NoteTitle,NoteHonbun,ChagCD,LastUpdate,NewDate,DelDate"));
        QCOMPARE(sqlite3(f, QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('T_Note_Sub')")),
            QStringLiteral("NoteSubNo,NoteNo,ChagCD,ChkFlg,ChkDate,LastUpdate,NewDate,DelDate"));
        // The new note counter starts at 0, unlocked, with a fixed LastDate written by the upgrade
        // steps.
        QCOMPARE(sqlite3(f,
                     QStringLiteral(
                         "SELECT NOTE_KnrNo_MAX || '|' || LockFlg || '|' || LastDate FROM T_MAX_NOTE_KnrNo")),
            QStringLiteral("0|0|2026/04/01 09:30:00"));
        QCOMPARE(sqlite3(f, QStringLiteral("SELECT group_concat(name) FROM pragma_table_info('M_MailSet')")),
            QStringLiteral(
                "Mail_SV,Mail_Name,Mail_Addr,Mail_Port,Mail_Cnt,Mail_Sec,MAIL_R_No,Mail_smtp_Check,"
                "Mail_smtp_Type,Mail_pop_SV,Mail_pop_id,Mail_pop_pass,Mail_pop_port,Mail_smpt_id,"
                "Mail_smpt_pass,Mail_smtp_Auth,Mail_Type_flg1,Mail_Type_flg2"));
        QCOMPARE(
            sqlite3(f,
                QStringLiteral(
                    "SELECT COUNT(*) FROM sqlite_master m, pragma_table_info(m.name) p WHERE "
                    "m.type = 'table' AND m.name NOT LIKE 'sqlite_%' AND p.type NOT IN ('INTEGER', 'TEXT')")),
            QStringLiteral("0"));
        // Read independently, the value is still stored with type text.
        QCOMPARE(sqlite3(f, QStringLiteral("SELECT GyoSho || '|' || typeof(GyoSho) FROM T_CUST_MAIN")),
            QStringLiteral("00123|text"));
        // Version 5 has exactly four tables more than version 1, in line with the four new tables
        // read above.
        QCOMPARE(
            sqlite3(f,
                QStringLiteral(
                    "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")),
            QString::number(kVersion1Tables.size() + 4));
    }

    void installCopiesOnceWithAnInitialPasswordOfItsOwn()
    {
        const QString folder = test::isolatedRoot() + QStringLiteral("/install-data");
        QDir(folder).removeRecursively();
        // Any initial password left in the settings is cleared, so what is read later comes from
        // this install.
        AppSettings::remove(QStringLiteral("SETUP"), QLatin1String(ShippedDatabase::kInitialPasswordKey));
        // The settings file is made owner-only before its first byte, not after.
        QFile::remove(AppSettings::filePath());
        AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("PROBE"), QStringLiteral("1"));
        struct stat st
        { };
        QCOMPARE(::stat(QFile::encodeName(AppSettings::filePath()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        QString password;
        QCOMPARE(ShippedDatabase::install(shippedFile(), folder, &password),
            ShippedDatabase::InstallResult::Installed);
        const QString installed = folder + QStringLiteral("/CORA-CustData.mdb");
        // The initial password is 8 uppercase letters or digits. The database password is 6
        // lowercase letters followed by 8 digits.
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Z0-9]{8}$")).match(password).hasMatch());
        QCOMPARE(
            AppSettings::get(QStringLiteral("SETUP"), QLatin1String(ShippedDatabase::kInitialPasswordKey)),
            password);
        QVERIFY(
            QRegularExpression(QStringLiteral("^[a-z]{6}[0-9]{8}$")).match(databasePassword()).hasMatch());
        QCOMPARE(
            QFile::permissions(AppSettings::filePath()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
        QCOMPARE(::stat(QFile::encodeName(installed).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        const QString hash
            = sqlite3(installed, QStringLiteral("SELECT LoginPass FROM M_Chag WHERE ChagCD = 1"));
        QVERIFY(verifyPassword(password, hash));
        // The lower-cased password also verifies, because verification ignores letter case.
        QVERIFY(verifyPassword(password.toLower(), hash));
        // The copy's administrator hash differs from the shipped one, so install rewrote it.
        QVERIFY(
            hash != sqlite3(shippedFile(), QStringLiteral("SELECT LoginPass FROM M_Chag WHERE ChagCD = 1")));
        // Beside it, owner-only, the password for the program's next start.
        const QString marker = ShippedDatabase::initialPasswordFile(installed);
        // The folder holds exactly two files. The hidden marker sorts first by name.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList {QStringLiteral(".CORA-CustData.initial"), QStringLiteral("CORA-CustData.mdb")}));
        QCOMPARE(::stat(QFile::encodeName(marker).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        QFile m(marker);
        QVERIFY(m.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(m.readAll()), password);

        // A database already there is never touched, nor is the stored password.
        sqlite3(installed, QStringLiteral("UPDATE M_Comp SET CompName = '自社'"));
        QString second;
        // A second install finds the database and returns AlreadyPresent without filling in the
        // password.
        QCOMPARE(ShippedDatabase::install(shippedFile(), folder, &second),
            ShippedDatabase::InstallResult::AlreadyPresent);
        QVERIFY(second.isEmpty());
        QCOMPARE(sqlite3(installed, QStringLiteral("SELECT CompName FROM M_Comp")), QStringLiteral("自社"));
        QCOMPARE(
            AppSettings::get(QStringLiteral("SETUP"), QLatin1String(ShippedDatabase::kInitialPasswordKey)),
            password);
    }

    // The clear initial password is kept while it still opens the administrator, and removed
    // once the administrator's password has been changed.
    void initialPasswordForgottenOnceChanged()
    {
        test::FixtureDb fx;
        const QString section = QStringLiteral("SETUP");
        const QString key = QLatin1String(ShippedDatabase::kInitialPasswordKey);
        // The fixture's administrator password still verifies, so the first call keeps the stored
        // value.
        AppSettings::save(section, key, QString::fromLatin1(test::FixtureDb::kAdminPassword));
        ShippedDatabase::forgetChangedInitialPassword();
        QVERIFY(AppSettings::contains(section, key));
        db().exec(BoundSql(QStringLiteral("UPDATE M_Chag SET LoginPass = ? WHERE ChagCD = 1"),
            {hashPassword(QStringLiteral("NEWPASS1"))}));
        // Once the administrator's hash no longer matches, the same call removes the key.
        ShippedDatabase::forgetChangedInitialPassword();
        QVERIFY(!AppSettings::contains(section, key));
    }

    void installOfAMissingShippedFileChangesNothing()
    {
        const QString folder = test::isolatedRoot() + QStringLiteral("/install-missing");
        // A missing source throws DbError and leaves no database in the target folder.
        QVERIFY_THROWS_EXCEPTION(
            DbError, ShippedDatabase::install(folder + QStringLiteral("/none.mdb"), folder));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/CORA-CustData.mdb")));
    }

    void makedbToolInstallsIntoTheDataFolder()
    {
        const QString tool = qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/bin/tolva-makedb");
        const QString folder = test::isolatedRoot() + QStringLiteral("/tool-data");
        QProcess p;
        // Run by another user: settings of its own, the password beside the database.
        QTemporaryDir otherUser;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tool gets a temporary XDG_CONFIG_HOME, so its settings are written elsewhere, as
        // another user's would be. This process's settings must still lack the key afterwards.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), otherUser.path());
        p.setProcessEnvironment(env);
        AppSettings::remove(QStringLiteral("SETUP"), QLatin1String(ShippedDatabase::kInitialPasswordKey));
        p.start(tool, {QStringLiteral("--install"), folder});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!AppSettings::contains(
            QStringLiteral("SETUP"), QLatin1String(ShippedDatabase::kInitialPasswordKey)));
        const QString installed = folder + QStringLiteral("/CORA-CustData.mdb");
        // Reads the marker beside the installed database and saves the password into this
        // process's settings, as the next check shows.
        const QString password = ShippedDatabase::takeOverInitialPassword(installed);
        QVERIFY(verifyPassword(
            password, sqlite3(installed, QStringLiteral("SELECT LoginPass FROM M_Chag WHERE ChagCD = 1"))));
        QCOMPARE(
            AppSettings::get(QStringLiteral("SETUP"), QLatin1String(ShippedDatabase::kInitialPasswordKey)),
            password);
        QCOMPARE(sqlite3(folder + QStringLiteral("/CORA-CustData.mdb"),
                     QStringLiteral("SELECT DB_Ver FROM V_DB_Ver")),
            QStringLiteral("1"));
        // The same QProcess is reused after the first run has finished. An unknown option exits
        // with 2.
        p.start(tool, {QStringLiteral("--bogus")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
    }
};

TOLVA_TEST_MAIN(TestShippedDb)
#include "tst_shippeddb.moc"
