// The login: staff check against M_Chag (hashes, legacy clear values, bypass, refused input),
// the database-path check and panel, the first-start windows and the first login on the
// shipped version-1 file.
#include "TestWindows.h"

#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/DataFolder.h"
#include "common/Database.h"
#include "common/DbVersion.h"
#include "common/MasterCache.h"
#include "common/PasswordHash.h"
#include "common/SettingsFile.h"
#include "common/ShippedDatabase.h"
#include "common/VbColor.h"
#include "shell/AdminSecrets.h"
#include "shell/F00_Login.h"
#include "shell/F91_Login_Info.h"
#include "shell/FS01_DBVIEWID.h"
#include "shell/StaffLogin.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/LayoutCheck.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/StrayLine.h"
#include "testsupport/TestMain.h"
#include "ui/SettingsSave.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>

using namespace tolva;
using namespace tolva::shell;

namespace {

const QString kSetup = QStringLiteral("SETUP");

// Set-up's copy of the shipped file into the data folder, where none is; its initial password.
bool installShipped(QString &initial)
{
    const QString shipped
        = qEnvironmentVariable("TOLVA_BINARY_DIR") + QStringLiteral("/data/CORA-CustData.mdb");
    QFile::remove(defaultDatabasePath());
    return QFileInfo::exists(shipped)
        && ShippedDatabase::install(shipped, dataFolder(), &initial)
        == ShippedDatabase::InstallResult::Installed;
}

// The scripted file dialog, also keeping the filter each dialog offered.
class FilterFiles : public test::ScriptedFiles
{
public:
    QStringList filters;
    QString openFile(
        QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        filters << filter;
        return test::ScriptedFiles::openFile(parent, caption, dir, filter);
    }
};
const QString kBypass = QStringLiteral("AB12CD34");

void addStaff(int code, const QVariant &pass, const QString &name)
{
    db().exec(
        BoundSql(QStringLiteral("INSERT INTO M_Chag (ChagCD, LoginPass, ChagName_Kanji) VALUES (?, ?, ?)"),
            {code, pass, name}));
}

QString storedPass(int code)
{
    return db()
        .scalar(BoundSql(QStringLiteral("SELECT LoginPass FROM M_Chag WHERE ChagCD = ?"), {code}))
        .toString();
}

QString labelText(QWidget *w, const char *name)
{
    return w->findChild<QLabel *>(QLatin1String(name))->text();
}

// A login window past its first start, on the given file, with the administrator's ID and
// password typed.
void loadAdminLogin(F00_Login &login, const QString &dbPath)
{
    AppSettings::save(kSetup, QStringLiteral("INIT"), QStringLiteral("1"));
    AppSettings::save(kSetup, QStringLiteral("DBPATH"), dbPath);
    login.load();
    login.findChild<QLineEdit *>(QStringLiteral("txt_ID"))->setText(QStringLiteral("1"));
    login.findChild<QLineEdit *>(QStringLiteral("txt_Pass"))->setText(QStringLiteral("admin"));
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        AppSettings::save(kSetup, AdminSecrets::bypassPasswordKey(), kBypass);
    }

    void cleanup()
    {
        test::closeShellWindows();
        db().close();
        for (const char *key : {"DBPATH", "INIT", "FIRST"})
            AppSettings::remove(kSetup, QLatin1String(key));
    }

    void staffCheck_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("code"); // empty: refused
        QTest::addColumn<QString>("name");
        QTest::newRow("bypass, lower case") << "1" << kBypass.toLower() << "1"
                                            << "管理者";
        QTest::newRow("admin row hash") << "1"
                                        << "admin"
                                        << "1"
                                        << "管理者";
        QTest::newRow("hash, outer blanks") << " 9 "
                                            << " pw9 "
                                            << "9"
                                            << "九";
        QTest::newRow("hash, leading zeros") << "0009"
                                             << "PW9"
                                             << "9"
                                             << "九";
        QTest::newRow("hash, wrong") << "9"
                                     << "PW"
                                     << ""
                                     << "";
        QTest::newRow("hash, empty") << "9"
                                     << ""
                                     << ""
                                     << "";
        QTest::newRow("NULL, empty") << "7"
                                     << ""
                                     << "7"
                                     << "七";
        QTest::newRow("'', blanks") << "8"
                                    << "  "
                                    << "8"
                                    << "八";
        QTest::newRow("NULL, a password") << "7"
                                          << "X"
                                          << ""
                                          << "";
        QTest::newRow("clear value, empty") << "10"
                                            << ""
                                            << ""
                                            << "";
        QTest::newRow("bypass for another id") << "9" << kBypass << ""
                                               << "";
        QTest::newRow("no such staff") << "99"
                                       << ""
                                       << ""
                                       << "";
        QTest::newRow("pasted OR") << "1 OR 1=1"
                                   << ""
                                   << ""
                                   << "";
        QTest::newRow("pasted quote") << "1'--"
                                      << "x"
                                      << ""
                                      << "";
    }

    void staffCheck()
    {
        QFETCH(QString, id);
        QFETCH(QString, pass);
        QFETCH(QString, code);
        QFETCH(QString, name);
        test::FixtureDb fx;
        addStaff(7, QVariant(), QStringLiteral("七"));
        addStaff(8, QString(""), QStringLiteral("八"));
        addStaff(9, hashPassword(QStringLiteral("Pw9")), QStringLiteral("九"));
        addStaff(10, QStringLiteral("abc10"), QStringLiteral("十"));
        const LoginResult r = StaffLogin::check(id, pass);
        QCOMPARE(r.accepted, !code.isEmpty());
        QCOMPARE(r.chagCD, code);
        QCOMPARE(r.chagName, name);
        QCOMPARE(storedPass(10), QStringLiteral("abc10")); // a refused login changes nothing
    }

    // A clear password of an older file works once as before and is then stored as its hash.
    void legacyPasswordConverted()
    {
        test::FixtureDb fx;
        addStaff(10, QStringLiteral("abc10"), QStringLiteral("十"));
        LoginResult r = StaffLogin::check(QStringLiteral("10"), QStringLiteral("ABC10"));
        QVERIFY(r.accepted && r.upgraded);
        QVERIFY(isPasswordHash(storedPass(10)));
        QVERIFY(verifyPassword(QStringLiteral("abc10"), storedPass(10)));
        r = StaffLogin::check(QStringLiteral("10"), QStringLiteral("abc10"));
        QVERIFY(r.accepted && !r.upgraded);
        QCOMPARE(r.chagName, QStringLiteral("十"));
        QVERIFY(!StaffLogin::check(QStringLiteral("10"), QStringLiteral("ABC1")).accepted);
    }

    // The bypass needs no row 1; an ID that is no number never reaches the database.
    void bypassAndNoQuery()
    {
        test::FixtureDb fx;
        db().exec(BoundSql(QStringLiteral("DELETE FROM M_Chag")));
        LoginResult r = StaffLogin::check(QStringLiteral("1"), kBypass.toLower());
        QVERIFY(r.accepted && r.bypass);
        QCOMPARE(r.chagName, QStringLiteral("管理者"));
        db().close(); // a query would now throw
        QVERIFY(!StaffLogin::check(QStringLiteral("1 OR 1=1"), QString()).accepted);
        QVERIFY_THROWS_EXCEPTION(std::exception, StaffLogin::check(QStringLiteral("2"), QString()));
    }

    void adminSecretsGenerated()
    {
        AppSettings::remove(kSetup, AdminSecrets::adminIdKey());
        AppSettings::save(kSetup, AdminSecrets::bypassPasswordKey(), QStringLiteral("short"));
        AdminSecrets::ensure();
        const QString pw = AppSettings::get(kSetup, AdminSecrets::bypassPasswordKey());
        const QString id = AppSettings::get(kSetup, AdminSecrets::adminIdKey());
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Z0-9]{8}$")).match(pw).hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Z]{2}$")).match(id).hasMatch());
        AdminSecrets::ensure();
        QCOMPARE(AppSettings::get(kSetup, AdminSecrets::bypassPasswordKey()), pw);
        QCOMPARE(AdminSecrets::adminId(), id);
        QVERIFY(AdminSecrets::isAdminId(id));
        QVERIFY(!AdminSecrets::isAdminId(id.toLower()));
        QVERIFY(!AdminSecrets::isAdminId(id.left(1)));
        // The settings file holds secrets: owner-only, also after later writes.
        AppSettings::save(kSetup, QStringLiteral("OTHER"), QStringLiteral("x"));
        QCOMPARE(QFile::permissions(AppSettings::filePath())
                & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup),
            QFileDevice::Permissions());
        AppSettings::save(kSetup, AdminSecrets::bypassPasswordKey(), kBypass);
    }

    void pathCheck_data()
    {
        QTest::addColumn<QString>("fileName"); // empty: no DBPATH and no file
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("boxTitle");
        QTest::addColumn<QString>("info");
        QTest::newRow("nothing stored, no file")
            << QString() << false << "TOLVA 顧客管理システム(ＤＢ参照チェック)"
            << "データベースへ接続できません。\n参照先を指定してください";
        QTest::newRow("other letter case") << "cora-custdata.MDB" << true << ""
                                           << "";
        QTest::newRow("other name") << "other.mdb" << false << "TOLVA 顧客管理システム"
                                    << "データベース名が異なります。\n正しいデータベースを指定してください";
    }

    void pathCheck()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, enabled);
        QFETCH(QString, boxTitle);
        QFETCH(QString, info);
        test::ScopedServices services;
        test::TestWindows windows;
        QTemporaryDir folder;
        AppSettings::save(kSetup, QStringLiteral("INIT"), QStringLiteral("1"));
        QFile::remove(defaultDatabasePath());
        if (!fileName.isEmpty()) {
            test::FixtureDb::makeFile(folder.filePath(fileName), 5);
            AppSettings::save(kSetup, QStringLiteral("DBPATH"), folder.filePath(fileName));
        }
        F00_Login login;
        login.load();
        QCOMPARE(login.loginEnabled(), enabled);
        QCOMPARE(labelText(&login, "lbl_DBInfo"), info);
        QCOMPARE(services.messages.shown.isEmpty(), boxTitle.isEmpty());
        if (!boxTitle.isEmpty())
            QCOMPARE(services.messages.last().title, boxTitle);
        if (fileName.isEmpty())
            QCOMPARE(AppSettings::get(kSetup, QStringLiteral("DBPATH")), defaultDatabasePath());
        QCOMPARE(labelText(&login, "lbl_DBPath"), AppSettings::get(kSetup, QStringLiteral("DBPATH")));
        QVERIFY(windows.created.isEmpty()); // INIT "1": no first-start information
    }

    // The 参照 choice stores the chosen path and checks it again; cancel changes nothing.
    void chooseDatabaseFile()
    {
        test::ScopedServices services;
        FilterFiles files;
        Services::setFiles(&files);
        test::TestWindows windows;
        QTemporaryDir folder;
        AppSettings::save(kSetup, QStringLiteral("INIT"), QStringLiteral("1"));
        AppSettings::save(kSetup, QStringLiteral("DBPATH"), folder.filePath(QStringLiteral("gone/x.mdb")));
        F00_Login login;
        login.load();
        QVERIFY(!login.loginEnabled());

        files.answers.enqueue(QString()); // cancel
        login.cmd_DBLook_Click();
        QCOMPARE(AppSettings::get(kSetup, QStringLiteral("DBPATH")),
            folder.filePath(QStringLiteral("gone/x.mdb")));
        // The stored folder does not exist: the dialog starts in the program's folder.
        QCOMPARE(
            files.dirs.last(), QCoreApplication::applicationDirPath() + QStringLiteral("/CORA-CustData.mdb"));

        // A file of another name is stored anyway, and the check refuses it.
        const QString other = folder.filePath(QStringLiteral("other.mdb"));
        test::FixtureDb::makeFile(other, 5);
        files.answers.enqueue(other);
        login.cmd_DBLook_Click();
        QCOMPARE(AppSettings::get(kSetup, QStringLiteral("DBPATH")), other);
        QVERIFY(!login.loginEnabled());
        QCOMPARE(labelText(&login, "lbl_DBInfo"),
            QStringLiteral("データベース名が異なります。\n正しいデータベースを指定してください"));

        // The next dialog starts in the stored file's folder.
        const QString chosen = folder.filePath(QStringLiteral("CORA-CustData.mdb"));
        test::FixtureDb::makeFile(chosen, 5);
        files.answers.enqueue(chosen);
        login.cmd_DBLook_Click();
        QCOMPARE(files.dirs.last(), chosen);
        QCOMPARE(AppSettings::get(kSetup, QStringLiteral("DBPATH")), chosen);
        QVERIFY(login.loginEnabled());
        QCOMPARE(labelText(&login, "lbl_DBInfo"), QString());
        QCOMPARE(files.captions.last(), QStringLiteral("顧客管理データベースを指定してください。"));
        QCOMPARE(files.filters, QStringList(3, QStringLiteral("mdbﾌｧｲﾙ(*.mdb)")));
    }

    // The start's own writes into a settings file that cannot take them: one box names the file
    // and why before the login goes on; a secret that was not kept is never used, and a file its
    // owner made read-only stays so, byte for byte.
    void startWritesThatCannotBeMade_data()
    {
        QTest::addColumn<bool>("folderIsFile");
        QTest::addColumn<bool>("newDatabase");
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("repair"); // what to do, ahead of what a new start then does
        QTest::newRow("settings folder is a file") << true << false << "を作れません（"
                                                   << "設定ファイルを直してから";
        QTest::newRow("read-only settings file") << false << false << " は読み取り専用です"
                                                 << "設定ファイルへの書き込みを許可してから";
        // Its initial password stays in its file beside it: the hint still shows it.
        QTest::newRow("new database, settings folder is a file") << true << true << "を作れません（"
                                                                 << "設定ファイルを直してから";
    }
    void startWritesThatCannotBeMade()
    {
        QFETCH(bool, folderIsFile);
        QFETCH(bool, newDatabase);
        QFETCH(QString, why);
        QFETCH(QString, repair);
        test::ScopedServices services;
        test::TestWindows windows;
        QString initial;
        if (newDatabase)
            QVERIFY(installShipped(initial));
        else
            test::FixtureDb::makeFile(defaultDatabasePath(), 5);
        const QString file = AppSettings::filePath();
        const QString folder = QFileInfo(file).absolutePath();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        const QByteArray readOnly("[SETUP]\nINIT=1\nFIRST=1\n");
        // Put back as it was, also after a failed check.
        const auto restore = qScopeGuard([&] {
            QFile::remove(ShippedDatabase::initialPasswordFile(defaultDatabasePath()));
            if (!QFileInfo(folder).isDir()) {
                QFile::remove(folder);
                QDir().mkpath(folder);
            }
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile back(file);
            if (back.open(QIODevice::WriteOnly | QIODevice::Truncate))
                back.write(before);
        });
        if (folderIsFile) {
            QVERIFY(QDir(folder).removeRecursively());
            QFile plain(folder);
            QVERIFY(plain.open(QIODevice::WriteOnly));
            SettingsFile::forget(); // a start: there has been no file in this run
        } else {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(readOnly);
            f.close();
            QVERIFY(f.setPermissions(QFileDevice::ReadOwner));
        }
        {
            F00_Login login;
            login.load();
            QCOMPARE(services.messages.shown.size(), 1);
            const QString text = services.messages.last().text;
            QVERIFY2(text.contains(QStringLiteral("設定ファイル ") + file) && text.contains(why),
                qPrintable(text));
            QVERIFY2(text.endsWith(QStringLiteral("保存できなかった値は使わずに、このまま続けます（"
                                                  "データベース参照先の管理者IDなどは、"
                                                  "設定ファイルに書き込めるようになるまで使えません）。\n")
                         + repair + QStringLiteral("再起動すると、保存できなかった値を保存して使います。")),
                qPrintable(text));
            QVERIFY(login.loginEnabled()); // it goes on
            if (newDatabase)
                QVERIFY(labelText(&login, "lbl_Info_F").contains(initial));
            QCOMPARE(AdminSecrets::adminId(), QString());
            // The first-start information shows what the hint shows, and no ID to type.
            const QString info = F91_Login_Info::instructions();
            QVERIFY(!info.contains(QStringLiteral("「」")));
            if (newDatabase)
                QVERIFY2(info.contains(QStringLiteral("パスワード「") + initial + QStringLiteral("」")),
                    qPrintable(info));
            QVERIFY2(
                info.contains(QStringLiteral("「DB参照↓」ボタンで変更します。\r\n"
                                             "　（設定ファイルに書き込めるようになるまでは開けません。）")),
                qPrintable(info));
            QVERIFY(!info.contains(QStringLiteral("なし")));
        }
        if (!folderIsFile) {
            // the mode bits only (the "user" ones say what this process may do)
            QCOMPARE(QFile::permissions(file) & QFileDevice::Permissions(0x7077), QFileDevice::ReadOwner);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), readOnly);
            f.close();
        }
    }

    // A database file chosen in the panel that cannot be stored is said, and the path in force stays.
    void chosenFileNotStoredIsSaid()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        QTemporaryDir folder;
        const QString first = folder.filePath(QStringLiteral("a/CORA-CustData.mdb"));
        const QString second = folder.filePath(QStringLiteral("b/CORA-CustData.mdb"));
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("a"))));
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("b"))));
        test::FixtureDb::makeFile(first, 5);
        test::FixtureDb::makeFile(second, 5);
        AppSettings::save(kSetup, QStringLiteral("INIT"), QStringLiteral("1"));
        AppSettings::save(kSetup, QStringLiteral("DBPATH"), first);
        F00_Login login;
        login.load();
        QFile f(AppSettings::filePath());
        QVERIFY(f.open(QIODevice::Append));
        f.write("stray line\n");
        f.close();

        services.files.answers.enqueue(second);
        login.cmd_DBLook_Click();
        QCOMPARE(services.messages.shown.size(), 1);
        const QString text = services.messages.last().text;
        QVERIFY(text.contains(QStringLiteral(" 行目を読み取れません（")));
        // The panel has no save button: the choice is made again.
        QVERIFY2(
            text.endsWith(QStringLiteral("\nデータベースの参照先は変わっていません。"
                                         "設定ファイルを直してから、もう一度「参照」で選んでください。")),
            qPrintable(text));
        QCOMPARE(globals().dbPath, first);
        QCOMPARE(labelText(&login, "lbl_DBPath"), first);
        QVERIFY(login.loginEnabled());

        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray mended = f.readAll();
        f.close();
        mended.replace("stray line\n", "");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(mended);
        f.close();
        services.files.answers.enqueue(second);
        login.cmd_DBLook_Click();
        QCOMPARE(services.messages.shown.size(), 1);
        QCOMPARE(AppSettings::get(kSetup, QStringLiteral("DBPATH")), second);
        QCOMPARE(labelText(&login, "lbl_DBPath"), second);
    }

    // The settings file left without values while the program runs, as a cut-short write leaves
    // it: as for a file emptied to 0 bytes, the values read last stay in force, the login makes
    // no new secret, and a save is refused with the box and writes nothing.
    void fileWithoutValuesWhileRunning_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("one blank line") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("BOM alone") << QByteArray("\xef\xbb\xbf");
        QTest::newRow("comments only") << QByteArray("; TOLVA\r\n# saved by hand\r\n");
        QTest::newRow("[SETUP] alone") << QByteArray("[SETUP]\n");
    }
    void fileWithoutValuesWhileRunning()
    {
        QFETCH(QByteArray, bytes);
        test::ScopedServices services;
        test::TestWindows windows;
        QTemporaryDir folder;
        const QString dbPath = folder.filePath(QStringLiteral("CORA-CustData.mdb"));
        test::FixtureDb::makeFile(dbPath, 5);
        const QString file = AppSettings::filePath();
        F00_Login login;
        loadAdminLogin(login, dbPath);
        const QString id = AdminSecrets::adminId();
        QVERIFY(!id.isEmpty());
        QVERIFY(services.messages.shown.isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray whole = f.readAll();
        f.close();
        const auto mend = qScopeGuard([&] {
            QFile back(file);
            if (back.open(QIODevice::WriteOnly | QIODevice::Truncate))
                back.write(whole);
        });
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();

        QCOMPARE(AppSettings::get(kSetup, QStringLiteral("DBPATH")), dbPath);
        QCOMPARE(AppSettings::get(kSetup, QStringLiteral("INIT")), QStringLiteral("1"));
        QCOMPARE(AppSettings::get(kSetup, AdminSecrets::bypassPasswordKey()), kBypass);
        // A wrong password, the bypass and the administrator ID: the secrets in force, none new.
        login.findChild<QLineEdit *>(QStringLiteral("txt_Pass"))->setText(QStringLiteral("wrong"));
        login.cmd_Login_Click();
        QCOMPARE(labelText(&login, "lbl_Info"), StaffLogin::invalidText());
        QVERIFY(StaffLogin::check(QStringLiteral("1"), kBypass).accepted);
        QVERIFY(AdminSecrets::isAdminId(id));
        QCOMPARE(AdminSecrets::adminId(), id);
        QVERIFY(services.messages.shown.isEmpty());

        // A new path chosen in the panel: refused as for an emptied file.
        QTemporaryDir other;
        const QString second = other.filePath(QStringLiteral("CORA-CustData.mdb"));
        test::FixtureDb::makeFile(second, 5);
        services.files.answers.enqueue(second);
        login.cmd_DBLook_Click();
        QCOMPARE(services.messages.shown.size(), 1);
        const QString text = services.messages.last().text;
        QVERIFY2(text.contains(QStringLiteral("設定ファイル ") + file
                     + QStringLiteral(
                         " に設定の値が一つもありません（このプログラムの実行中に中身が消されました）。")),
            qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("設定ファイルの中身を元に戻してから")), qPrintable(text));
        QCOMPARE(globals().dbPath, dbPath);
        QCOMPARE(labelText(&login, "lbl_DBPath"), dbPath);

        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
        f.close();
    }

    void firstStartWindows()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        AppSettings::save(kSetup, ShippedDatabase::kInitialPasswordKey, QStringLiteral("QW12ER34"));
        {
            F00_Login login; // INIT absent, FIRST absent
            login.load();
            QCOMPARE(windows.created, QStringList {QStringLiteral("F91_Login_Info")});
            QVERIFY(labelText(&login, "lbl_Info_F").contains(QStringLiteral("QW12ER34")));
            const QString text = F91_Login_Info::instructions();
            QVERIFY(text.contains(QStringLiteral("QW12ER34")));
            QVERIFY(text.contains(
                QStringLiteral("「") + AdminSecrets::adminId().toLower() + QStringLiteral("」")));
            QVERIFY(!text.contains(kBypass, Qt::CaseInsensitive)); // the bypass is never shown
        }
        windows.created.clear();
        AppSettings::save(kSetup, QStringLiteral("INIT"), QStringLiteral("1"));
        AppSettings::save(kSetup, QStringLiteral("FIRST"), QStringLiteral("1"));
        F00_Login login;
        login.load();
        QVERIFY(windows.created.isEmpty());
        QCOMPARE(labelText(&login, "lbl_Info_F"), QString());
    }

    // Enter in the password box moves on to ログイン, which then shows that it has the
    // keyboard (its focus frame): the second Enter logs in as the user sees it will.
    void enterAfterThePasswordShowsOnLogin()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        QTemporaryDir folder;
        test::FixtureDb::makeFile(folder.filePath(QStringLiteral("CORA-CustData.mdb")), 5);
        F00_Login login;
        loadAdminLogin(login, folder.filePath(QStringLiteral("CORA-CustData.mdb")));
        login.show();
        login.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        auto *pass = login.findChild<QLineEdit *>(QStringLiteral("txt_Pass"));
        auto *button = login.findChild<QPushButton *>(QStringLiteral("cmd_Login"));
        pass->setFocus(Qt::MouseFocusReason);
        login.setAttribute(Qt::WA_KeyboardFocusChange, false); // the box was clicked into
        const QImage unfocused = button->grab().toImage();
        QTest::keyClick(pass, Qt::Key_Return);
        QVERIFY(button->hasFocus());
        QVERIFY(button->grab().toImage() != unfocused);
    }

    void firstStartInformationWritesInit()
    {
        {
            F91_Login_Info info;
            info.findChild<QCheckBox *>(QStringLiteral("Chk_No_Info"))->setChecked(true);
            info.reject(); // the close box writes nothing
            QVERIFY(!AppSettings::contains(kSetup, QStringLiteral("INIT")));
        }
        F91_Login_Info info;
        info.cmd_Close_Click();
        QVERIFY(!AppSettings::contains(kSetup, QStringLiteral("INIT"))); // not ticked
        info.findChild<QCheckBox *>(QStringLiteral("Chk_No_Info"))->setChecked(true);
        QTest::keyClick(&info, Qt::Key_Escape); // Esc is the OK button
        QCOMPARE(AppSettings::get(kSetup, QStringLiteral("INIT")), QStringLiteral("1"));
    }

    // Where the settings cannot be written, the first-start information shows at every start,
    // with a line that the database panel cannot be opened meanwhile: its text shows whole in
    // the window, without scrolling. From the second start the initial password is gone (the
    // first login used the file beside the database, the settings kept nothing): the text says
    // that it was shown at the first start instead of naming a password.
    void firstStartInformationWhereSettingsCannotBeWritten()
    {
        test::ScopedServices services;
        QString initial;
        QVERIFY(installShipped(initial));
        const QString file = AppSettings::filePath();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        const auto restore = qScopeGuard([&] {
            QFile::remove(ShippedDatabase::initialPasswordFile(defaultDatabasePath()));
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile back(file);
            if (back.open(QIODevice::WriteOnly | QIODevice::Truncate))
                back.write(before);
        });
        // Made read-only by its owner, with no administrator ID and no initial password in it,
        // at a start (a file left without values while the program runs is broken).
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[SETUP]\n");
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner));
        SettingsFile::forget();

        const auto shownWhole = [](F91_Login_Info &info) {
            info.show();
            QVERIFY(QTest::qWaitForWindowExposed(&info));
            QCoreApplication::processEvents();
            auto *text = info.findChild<QPlainTextEdit *>(QStringLiteral("Text2"));
            QVERIFY2(text->verticalScrollBar()->maximum() == 0,
                qPrintable(QStringLiteral("the text scrolls by %1 lines")
                               .arg(text->verticalScrollBar()->maximum())));
            const QStringList findings = test::LayoutCheck().check(&info);
            QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
        };
        {
            F91_Login_Info info;
            const QString text = F91_Login_Info::instructions();
            QVERIFY(text.contains(QStringLiteral("パスワード「") + initial + QStringLiteral("」")));
            QVERIFY(
                text.contains(QStringLiteral("（設定ファイルに書き込めるようになるまでは開けません。）")));
            shownWhole(info);
        }
        ShippedDatabase::initialPasswordUsed(defaultDatabasePath()); // the first login
        {
            F91_Login_Info info;
            const QString text = F91_Login_Info::instructions();
            QVERIFY2(text.contains(QStringLiteral(
                         "　ログインID「1」と管理者の初期パスワードでログインしてください。\r\n"
                         "　初期パスワードは初回起動時に表示しました。\r\n")),
                qPrintable(text));
            QVERIFY(!text.contains(QStringLiteral("パスワード「")));
            shownWhole(info);
        }
    }

    // The tick that cannot be saved: one box that says the information shows again and where
    // the tick is set again; nothing asks to save.
    void firstStartInformationTickNotSaved()
    {
        test::ScopedServices services;
        test::StrayLine broken;
        QVERIFY(broken.ok());
        F91_Login_Info info;
        info.findChild<QCheckBox *>(QStringLiteral("Chk_No_Info"))->setChecked(true);
        info.cmd_Close_Click();
        QCOMPARE(services.messages.shown.size(), 1);
        const QString text = services.messages.last().text;
        QVERIFY2(
            text.endsWith(QStringLiteral("次の起動でも、この案内を表示します。"
                                         "設定ファイルを直してから、もう一度チェックを付けてください。")),
            qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("保存してください")));
        QCOMPARE(info.result(), int(QDialog::Accepted));
    }

    void adminIdPrompt_data()
    {
        const QString id = AdminSecrets::adminId();
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("ok");
        QTest::addColumn<QString>("info");
        QTest::newRow("lower case") << id.toLower() << 1 << "";
        QTest::newRow("blank") << " " << 0 << "IDを入力してください";
        QTest::newRow("leading blank") << QStringLiteral(" ") + id.left(1) << 0 << "管理者IDが違います";
        QTest::newRow("wrong") << (id == QLatin1String("QQ") ? "QZ" : "QQ") << 0 << "管理者IDが違います";
    }

    void adminIdPrompt()
    {
        QFETCH(QString, entry);
        QFETCH(int, ok);
        QFETCH(QString, info);
        globals().dbViewOK = 0;
        FS01_DBVIEWID prompt;
        prompt.findChild<QLineEdit *>(QStringLiteral("Txt_ID"))->setText(entry);
        prompt.Cmd_OK_Click();
        QCOMPARE(globals().dbViewOK, ok);
        QCOMPARE(prompt.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(labelText(&prompt, "Lbl_Info"), info);
    }

    // The first note speaks of this platform's concern: write permission on the database file.
    void adminIdPromptNotes()
    {
        FS01_DBVIEWID prompt;
        const QString notes = labelText(&prompt, "lbl_Notes");
        QVERIFY(notes.contains(
            QStringLiteral("１．データベースファイルへの書き込み権限があるか確認してください。")));
        QVERIFY(!notes.contains(QStringLiteral("Windows")));
    }

    // The prompt's box: yellow (&HFFFF) with a red caption while focused, white and dark grey
    // after; Enter moves on without touching the text.
    void adminIdPromptFocusLook()
    {
        FS01_DBVIEWID prompt;
        prompt.show();
        prompt.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&prompt));
        auto *box = prompt.findChild<QLineEdit *>(QStringLiteral("Txt_ID"));
        auto *caption = prompt.findChild<QLabel *>(QStringLiteral("Lbl_ID"));
        box->setText(QStringLiteral("a "));
        const QPoint inside(box->width() - 6, box->height() / 2);
        box->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return box->hasFocus(); }));
        QCOMPARE(box->grab().toImage().pixelColor(inside), vbColor(0x00FFFF));
        QCOMPARE(caption->palette().color(QPalette::WindowText), vbColor(vbcolors::CaptionFocus));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !box->hasFocus(); }));
        QCOMPARE(box->grab().toImage().pixelColor(inside), vbColor(vbcolors::White));
        QCOMPARE(caption->palette().color(QPalette::WindowText), vbColor(vbcolors::CaptionNormal));
        QCOMPARE(box->text(), QStringLiteral("a "));
        QVERIFY(prompt.isVisible());
    }

    // The panel opens only after the prompt accepted the ID; closing it asks nothing.
    void databasePanel()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        bool accept = false;
        windows.make = [&accept](const QString &name, QWidget *parent) -> QWidget * {
            auto *d = new QDialog(parent);
            d->setObjectName(name);
            QTimer::singleShot(0, d, [d, &accept] {
                if (accept)
                    globals().dbViewOK = 1;
                d->reject();
            });
            return d;
        };
        AppSettings::save(kSetup, QStringLiteral("INIT"), QStringLiteral("1"));
        F00_Login login;
        login.load();
        const int hidden = login.height();
        login.cmd_DBview_Click();
        QVERIFY(!login.panelShown());
        accept = true;
        login.cmd_DBview_Click();
        QVERIFY(login.panelShown());
        QVERIFY(login.height() > hidden);
        QVERIFY(login.findChild<QWidget *>(QStringLiteral("Pic1"))->isVisibleTo(&login));
        login.cmd_DBview_Click();
        QVERIFY(!login.panelShown());
        QCOMPARE(login.height(), hidden);
        QCOMPARE(windows.created.count(), 2);
    }

    void loginRefusals()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        test::FixtureDb fx;
        AppSettings::save(kSetup, QStringLiteral("INIT"), QStringLiteral("1"));
        AppSettings::save(kSetup, QStringLiteral("DBPATH"), fx.path());
        db().close();
        F00_Login login;
        login.load();
        QVERIFY(login.loginEnabled());
        auto *id = login.findChild<QLineEdit *>(QStringLiteral("txt_ID"));
        auto *pass = login.findChild<QLineEdit *>(QStringLiteral("txt_Pass"));
        pass->setText(QStringLiteral("ab"));
        QCOMPARE(pass->displayText(), QStringLiteral("**")); // each character shown as "*"
        id->setText(QStringLiteral("   "));
        login.cmd_Login_Click();
        QCOMPARE(labelText(&login, "lbl_Info"), QStringLiteral("ログインIDを入力してください"));
        QVERIFY(!db().isOpen()); // no database access

        id->setText(QStringLiteral("1"));
        pass->setText(QStringLiteral("wrong"));
        login.cmd_Login_Click();
        QCOMPARE(labelText(&login, "lbl_Info"), StaffLogin::invalidText());
        QVERIFY(globals().loginChagCD.isEmpty());
        QCOMPARE(id->selectedText(), QStringLiteral("1"));
        QVERIFY(windows.quits.isEmpty());
        QVERIFY(!test::topLevel(QStringLiteral("F02_MainMenu")));
    }

    // The login boxes: yellow and a red caption while focused (drawn so, the password box too),
    // white and dark grey after, the text kept as typed.
    void loginBoxFocusLook()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        test::FixtureDb fx;
        AppSettings::save(kSetup, QStringLiteral("INIT"), QStringLiteral("1"));
        AppSettings::save(kSetup, QStringLiteral("DBPATH"), fx.path());
        F00_Login login;
        login.load();
        login.show();
        login.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        auto *id = login.findChild<QLineEdit *>(QStringLiteral("txt_ID"));
        auto *pass = login.findChild<QLineEdit *>(QStringLiteral("txt_Pass"));
        auto *lblPass = login.findChild<QLabel *>(QStringLiteral("lbl_Pass"));
        pass->setText(QStringLiteral(" ab "));
        const QPoint inside(pass->width() - 8, pass->height() / 2);
        pass->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return pass->hasFocus(); }));
        QCOMPARE(pass->grab().toImage().pixelColor(inside), vbColor(vbcolors::FocusBack));
        QCOMPARE(lblPass->palette().color(QPalette::WindowText), vbColor(vbcolors::CaptionFocus));
        id->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return id->hasFocus(); }));
        QCOMPARE(pass->grab().toImage().pixelColor(inside), vbColor(vbcolors::White));
        QCOMPARE(lblPass->palette().color(QPalette::WindowText), vbColor(vbcolors::CaptionNormal));
        QCOMPARE(pass->text(), QStringLiteral(" ab "));
    }

    // A file of the right name that is no database: the connection reports it, then the
    // login ends the program.
    void brokenFileEndsProgram()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("CORA-CustData.mdb"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        AppSettings::save(kSetup, QStringLiteral("INIT"), QStringLiteral("1"));
        AppSettings::save(kSetup, QStringLiteral("DBPATH"), path);
        F00_Login login;
        login.load();
        login.findChild<QLineEdit *>(QStringLiteral("txt_ID"))->setText(QStringLiteral("2"));
        login.cmd_Login_Click();
        QCOMPARE(services.messages.last().title, QStringLiteral("データベース認識エラー"));
        QCOMPARE(windows.quits, QList<int> {0});
    }

    // A file without one of the tables its version has is damaged, as a truncated file is:
    // the damaged-database box, then the end, whatever the staff table holds.
    void missingTableEndsProgram_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("table");
        for (const short version : {short(1), short(5)})
            for (const QString &table : requiredTables(version))
                QTest::addRow("version %d without %s", version, qPrintable(table)) << int(version) << table;
    }
    void missingTableEndsProgram()
    {
        QFETCH(int, version);
        QFETCH(QString, table);
        test::ScopedServices services;
        test::TestWindows windows;
        test::FixtureDb fx(version);
        db().exec(BoundSql(QStringLiteral("DROP TABLE \"%1\"").arg(table)));
        db().close();
        F00_Login login;
        loadAdminLogin(login, fx.path());
        login.cmd_Login_Click();
        QCOMPARE(services.messages.shown.size(), 1);
        QCOMPARE(services.messages.last().title, QStringLiteral("データベース認識エラー"));
        QCOMPARE(services.messages.last().icon, QMessageBox::Critical);
        QCOMPARE(windows.quits, QList<int> {0});
        QVERIFY(!test::topLevel(QStringLiteral("F02_MainMenu")));
        QVERIFY(windows.created.isEmpty());
    }

    // Without its version table the file's version reads as 0: the steps change nothing and
    // the login goes on to the menu. A version-1 file keeps its version-1 tables, so the
    // menu's notice count fails in the menu's own load box and the menu still opens.
    void loginWithoutVersionTable_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("menuBox"); // empty: none
        QTest::newRow("version 1") << 1 << QStringLiteral("F02_MainMenu(Form_Load) ErrNo:6");
        QTest::newRow("version 5") << 5 << QString();
    }
    void loginWithoutVersionTable()
    {
        QFETCH(int, version);
        QFETCH(QString, menuBox);
        test::ScopedServices services;
        test::TestWindows windows;
        test::FixtureDb fx(version);
        db().exec(BoundSql(QStringLiteral("DROP TABLE V_DB_Ver")));
        const auto schema = [] {
            const RowSet rows = db().select(
                BoundSql(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name")));
            QStringList out;
            for (int i = 0; i < rows.count(); ++i)
                out << rows.text(i, 0) + QLatin1Char(' ') + rows.text(i, 1) + QLatin1Char(' ')
                        + rows.text(i, 2);
            return out;
        };
        const QStringList before = schema();
        db().close();
        F00_Login login;
        loadAdminLogin(login, fx.path());
        login.show();
        login.cmd_Login_Click();

        QVERIFY(windows.quits.isEmpty());
        QWidget *menu = test::topLevel(QStringLiteral("F02_MainMenu"));
        QVERIFY(menu && menu->isVisible());
        QCOMPARE(globals().loginChagCD, QStringLiteral("1"));
        QStringList titles;
        for (const auto &box : services.messages.shown)
            titles << box.title;
        QCOMPARE(titles, menuBox.isEmpty() ? QStringList() : QStringList {menuBox});
        QCOMPARE(GetDBVer(), short(0));
        QCOMPARE(schema(), before);
    }

    // Every table there: the login goes on.
    void requiredTablesOfEveryVersion()
    {
        for (const short version : {short(1), short(2), short(3), short(4), short(5)}) {
            test::FixtureDb fx(version);
            QVERIFY2(missingTables().isEmpty(), qPrintable(missingTables().join(' ')));
        }
    }

    void escapeEndsProgram()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        AppSettings::save(kSetup, QStringLiteral("INIT"), QStringLiteral("1"));
        F00_Login login;
        login.load();
        login.show();
        QTest::keyClick(&login, Qt::Key_Escape);
        QCOMPARE(windows.quits, QList<int> {0});
    }

    // The set-up copy of the shipped file at version 1, the initial password from the
    // settings: the login raises the file to 5, loads the lists, and the own-company
    // registration comes before the menu.
    void firstLoginOnShippedFile()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        QString initial;
        QVERIFY(installShipped(initial));
        AppSettings::save(kSetup, QStringLiteral("INIT"), QStringLiteral("1"));
        masterCache() = MasterCache();

        F00_Login login;
        login.load();
        QVERIFY(login.loginEnabled());
        QVERIFY(labelText(&login, "lbl_Info_F").contains(initial));
        login.findChild<QLineEdit *>(QStringLiteral("txt_ID"))->setText(QStringLiteral("1"));
        login.findChild<QLineEdit *>(QStringLiteral("txt_Pass"))->setText(initial.toLower());
        login.show();
        login.cmd_Login_Click();

        QCOMPARE(globals().loginChagCD, QStringLiteral("1"));
        QCOMPARE(globals().loginChagName, QStringLiteral("管理者"));
        QCOMPARE(GetDBVer(), short(5));
        QVERIFY(masterCache().todoList.count() >= 47);
        QVERIFY(masterCache().shikuList.count() > 1000);
        QCOMPARE(masterCache().compInfo.initFlg, std::int16_t(0));
        // A new database shows the first-start information, whatever the settings said.
        QCOMPARE(
            windows.created, (QStringList {QStringLiteral("F91_Login_Info"), QStringLiteral("F31_CompMst")}));
        QVERIFY(!QFileInfo::exists(ShippedDatabase::initialPasswordFile(defaultDatabasePath())));
        QCOMPARE(windows.menuVisible, (QList<bool> {false, false}));
        QWidget *menu = test::topLevel(QStringLiteral("F02_MainMenu"));
        QVERIFY(menu && menu->isVisible());
        QVERIFY(!login.isVisible());
        QCOMPARE(AppSettings::get(kSetup, QStringLiteral("FIRST")), QStringLiteral("1"));
        QVERIFY(windows.quits.isEmpty());
        QVERIFY(services.messages.shown.isEmpty());
    }

    // The PC that ran set-up, the first-start information left to show: the initial password
    // shows at the first start only, the second says it was shown then.
    void secondStartOnTheSetUpPc()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        QString initial;
        QVERIFY(installShipped(initial));
        masterCache() = MasterCache();
        const QString shown = QStringLiteral("パスワード「") + initial + QStringLiteral("」");
        {
            F00_Login login;
            login.load();
            QCOMPARE(windows.created, QStringList {QStringLiteral("F91_Login_Info")});
            QVERIFY(F91_Login_Info::instructions().contains(shown));
            QVERIFY(labelText(&login, "lbl_Info_F").contains(initial));
            login.findChild<QLineEdit *>(QStringLiteral("txt_ID"))->setText(QStringLiteral("1"));
            login.findChild<QLineEdit *>(QStringLiteral("txt_Pass"))->setText(initial);
            login.show();
            login.cmd_Login_Click();
            QVERIFY(test::topLevel(QStringLiteral("F02_MainMenu")));
        }
        test::closeShellWindows();
        db().close();
        windows.created.clear();

        F00_Login again;
        again.load();
        QCOMPARE(windows.created, QStringList {QStringLiteral("F91_Login_Info")});
        const QString text = F91_Login_Info::instructions();
        QVERIFY2(!text.contains(initial), qPrintable(text));
        QVERIFY2(text.contains(
                     QStringLiteral("　ログインID「1」と管理者の初期パスワードでログインしてください。\r\n"
                                    "　初期パスワードは初回起動時に表示しました。\r\n")),
            qPrintable(text));
        QCOMPARE(labelText(&again, "lbl_Info_F"), QString());
        QVERIFY(services.messages.shown.isEmpty());
    }

    // The settings file broken during the first registration: the registration's box says what
    // was not kept, and the first-start flag that cannot be written after it adds no second box.
    void firstLoginWithSettingsBrokenShowsOneBox()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        QString initial;
        QVERIFY(installShipped(initial));
        AppSettings::save(kSetup, QStringLiteral("INIT"), QStringLiteral("1"));
        masterCache() = MasterCache();
        QFile file(AppSettings::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        file.close();
        const auto mend = qScopeGuard([&] {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(whole);
            file.close();
        });
        // The registration is written, its settings are not: the window says so once.
        windows.standIns.insert(QStringLiteral("F31_CompMst"), [&](QWidget *parent) {
            auto *d = new QDialog(parent);
            d->setObjectName(QStringLiteral("F31_CompMst"));
            QTimer::singleShot(0, d, [d, &file] {
                QVERIFY(file.open(QIODevice::Append));
                file.write("stray line\n");
                file.close();
                saveSetting(d, kSetup, QStringLiteral("Cust_Kubun"), QStringLiteral("1"),
                    QStringLiteral("自社・店舗情報は更新しました。"));
                globals().compInitMode = 0;
                d->accept();
            });
            return d;
        });
        F00_Login login;
        login.load();
        login.findChild<QLineEdit *>(QStringLiteral("txt_ID"))->setText(QStringLiteral("1"));
        login.findChild<QLineEdit *>(QStringLiteral("txt_Pass"))->setText(initial);
        login.show();
        login.cmd_Login_Click();
        QWidget *menu = test::topLevel(QStringLiteral("F02_MainMenu"));
        QVERIFY(menu && menu->isVisible());
        QCOMPARE(services.messages.shown.size(), 1);
        QVERIFY(services.messages.last().text.startsWith(QStringLiteral("自社・店舗情報は更新しました。\n")));
        QVERIFY(windows.quits.isEmpty());
    }

    // A database made again after the first start was done, by set-up run as another user
    // (whose settings this program never reads): the next start shows the new initial
    // password in the first-start information and the hint, until the first login.
    void reinstalledDatabaseShowsItsInitialPassword()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        QString initial;
        QVERIFY(installShipped(initial));
        // The first start was done long ago, with the password of the database before.
        AppSettings::save(kSetup, QStringLiteral("INIT"), QStringLiteral("1"));
        AppSettings::save(kSetup, QStringLiteral("FIRST"), QStringLiteral("1"));
        AppSettings::save(kSetup, ShippedDatabase::kInitialPasswordKey, QStringLiteral("OLD12345"));
        masterCache() = MasterCache();
        {
            F00_Login login;
            login.load();
            QCOMPARE(windows.created, QStringList {QStringLiteral("F91_Login_Info")});
            QVERIFY(F91_Login_Info::instructions().contains(initial));
            QVERIFY(labelText(&login, "lbl_Info_F").contains(initial));
        }
        // Until the first login every start shows it.
        windows.created.clear();
        AppSettings::save(kSetup, QStringLiteral("INIT"), QStringLiteral("1"));
        F00_Login login;
        login.load();
        QCOMPARE(windows.created, QStringList {QStringLiteral("F91_Login_Info")});
        QVERIFY(labelText(&login, "lbl_Info_F").contains(initial));
        login.findChild<QLineEdit *>(QStringLiteral("txt_ID"))->setText(QStringLiteral("1"));
        login.findChild<QLineEdit *>(QStringLiteral("txt_Pass"))->setText(initial);
        login.show();
        login.cmd_Login_Click();
        QCOMPARE(globals().loginChagName, QStringLiteral("管理者"));
        QCOMPARE(AppSettings::get(kSetup, QStringLiteral("FIRST")), QStringLiteral("1"));
        // After it the start is an ordinary one again.
        windows.created.clear();
        AppSettings::save(kSetup, QStringLiteral("INIT"), QStringLiteral("1"));
        F00_Login again;
        again.load();
        QVERIFY(windows.created.isEmpty());
        QCOMPARE(labelText(&again, "lbl_Info_F"), QString());
    }

    // A password that does not open the administrator of the database beside it (the file was
    // replaced since) is never shown, and goes.
    void initialPasswordOfAnotherDatabaseIgnored()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        QString initial;
        QVERIFY(installShipped(initial));
        ShippedDatabase::setAdminPassword(defaultDatabasePath(), QStringLiteral("CHANGED1"));
        AppSettings::remove(kSetup, ShippedDatabase::kInitialPasswordKey);
        AppSettings::save(kSetup, QStringLiteral("INIT"), QStringLiteral("1"));
        AppSettings::save(kSetup, QStringLiteral("FIRST"), QStringLiteral("1"));
        F00_Login login;
        login.load();
        QVERIFY(windows.created.isEmpty());
        QCOMPARE(labelText(&login, "lbl_Info_F"), QString());
        QVERIFY(!AppSettings::contains(kSetup, ShippedDatabase::kInitialPasswordKey));
        QCOMPARE(QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden),
            QStringList {QStringLiteral("CORA-CustData.mdb")});
    }

    // The set-up PC whose settings file was emptied while the program ran, before any login
    // opened the menu: the next start still shows the initial password, kept beside the
    // database until then.
    void emptiedSettingsKeepTheInitialPassword_data()
    {
        QTest::addColumn<bool>("login"); // a login that ended in the first registration
        QTest::newRow("no login") << false;
        QTest::newRow("first registration left") << true;
    }
    void emptiedSettingsKeepTheInitialPassword()
    {
        QFETCH(bool, login);
        test::ScopedServices services;
        test::TestWindows windows;
        windows.registerCompany = false;
        QString initial;
        QVERIFY(installShipped(initial));
        masterCache() = MasterCache();
        const QString file = AppSettings::filePath();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray whole = f.readAll();
        f.close();
        const auto mend = qScopeGuard([&] {
            QFile back(file);
            if (back.open(QIODevice::WriteOnly | QIODevice::Truncate))
                back.write(whole);
            back.close();
            SettingsFile::forget();
        });
        {
            F00_Login first;
            first.load();
            QVERIFY(labelText(&first, "lbl_Info_F").contains(initial));
            if (login) {
                first.findChild<QLineEdit *>(QStringLiteral("txt_ID"))->setText(QStringLiteral("1"));
                first.findChild<QLineEdit *>(QStringLiteral("txt_Pass"))->setText(initial);
                first.show();
                first.cmd_Login_Click();
                QCOMPARE(windows.created.last(), QStringLiteral("F31_CompMst"));
                QCOMPARE(windows.quits, QList<int> {0});
            }
        }
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.close();
        db().close();
        SettingsFile::forget(); // a new start
        windows.created.clear();
        F00_Login again;
        again.load();
        QCOMPARE(windows.created, QStringList {QStringLiteral("F91_Login_Info")});
        const QString text = F91_Login_Info::instructions();
        QVERIFY2(
            text.contains(QStringLiteral("パスワード「") + initial + QStringLiteral("」")), qPrintable(text));
        QCOMPARE(labelText(&again, "lbl_Info_F"),
            QStringLiteral("初めてご利用の場合は、ログインID「1」、パスワード「") + initial
                + QStringLiteral("」でログインしてください。（このメッセージは初回のみ表示されます）"));
    }

    // A new database on a PC whose settings cannot be written: the first login opens the menu,
    // but the first start cannot be recorded, so the next start shows the first-start
    // information and the hint again, and with them the initial password, kept beside the
    // database until a login records it.
    void initialPasswordKeptWhileTheFirstStartIsNotRecorded()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        QString initial;
        QVERIFY(installShipped(initial));
        masterCache() = MasterCache();
        const QString file = AppSettings::filePath();
        const QString folder = QFileInfo(file).absolutePath();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        const auto restore = qScopeGuard([&] {
            QFile::remove(ShippedDatabase::initialPasswordFile(defaultDatabasePath()));
            QFile::remove(folder);
            QDir().mkpath(folder);
            QFile back(file);
            if (back.open(QIODevice::WriteOnly | QIODevice::Truncate))
                back.write(before);
            SettingsFile::forget();
        });
        QVERIFY(QDir(folder).removeRecursively());
        QFile plain(folder);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        SettingsFile::forget(); // a start: there has been no file in this run
        const QString shown = QStringLiteral("パスワード「") + initial + QStringLiteral("」");
        {
            F00_Login login;
            login.load();
            QVERIFY(F91_Login_Info::instructions().contains(shown));
            login.findChild<QLineEdit *>(QStringLiteral("txt_ID"))->setText(QStringLiteral("1"));
            login.findChild<QLineEdit *>(QStringLiteral("txt_Pass"))->setText(initial);
            login.show();
            login.cmd_Login_Click();
            QWidget *menu = test::topLevel(QStringLiteral("F02_MainMenu"));
            QVERIFY(menu && menu->isVisible());
        }
        test::closeShellWindows();
        db().close();
        windows.created.clear();
        SettingsFile::forget();

        F00_Login again;
        again.load();
        QCOMPARE(windows.created, QStringList {QStringLiteral("F91_Login_Info")});
        QVERIFY2(F91_Login_Info::instructions().contains(shown), qPrintable(F91_Login_Info::instructions()));
        QVERIFY(labelText(&again, "lbl_Info_F").contains(initial));
    }

    // Ending inside the first registration: no menu, and the first-start hint stays.
    void firstRegistrationRefused()
    {
        test::ScopedServices services;
        test::TestWindows windows;
        windows.registerCompany = false;
        test::FixtureDb fx;
        F00_Login login;
        loadAdminLogin(login, fx.path());
        login.cmd_Login_Click();
        QCOMPARE(windows.created, QStringList {QStringLiteral("F31_CompMst")});
        QVERIFY(services.messages.last().text.contains(QStringLiteral("終了してもよろしいですか？")));
        QCOMPARE(windows.quits, QList<int> {0});
        QVERIFY(!db().isOpen());
        QWidget *menu = test::topLevel(QStringLiteral("F02_MainMenu"));
        QVERIFY(!menu || !menu->isVisible());
        QVERIFY(!AppSettings::contains(kSetup, QStringLiteral("FIRST")));
    }
};

TOLVA_TEST_MAIN(TestLogin)
#include "tst_login.moc"
