/*
 * Checks the mail settings store and its password encryption. MailSetStore::check is run on forms
 * built from one valid form, with one field changed per data row. Load and save are run against a
 * fixture database: defaults, the columns written for each authentication mode, and encrypted
 * passwords. The key file is tested when absent, short, whole or longer, and when several
 * processes make it at once. main starts either the test run or, when an environment variable
 * names a database, a one-shot helper that another test starts as a separate process.
 */
#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/Database.h"
#include "common/MailSettings.h"
#include "mail/MailSecret.h"
#include "mail/MailSetInfo.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>

using namespace tolva;
using namespace tolva::mail;
using namespace tolva::test;

namespace {

// A form that passes every check. smtpCheck is false, so none of the POP or SMTP AUTH fields are
// examined, and each test or data row changes only what it needs.
MailSetForm validForm()
{
    MailSetForm f;
    f.server = "smtp.example.jp";
    f.address = "info@example.jp";
    f.name = "サンプル";
    f.port = "587";
    f.count = "100";
    f.seconds = "10";
    f.smtpCheck = false;
    return f;
}

// Returns the first row of M_MailSet as a column-to-value map, or an empty map when the table has
// no row. On an empty map, value() gives invalid variants instead of failing.
QVariantMap storedRow()
{
    const RowSet r = db().select(BoundSql("SELECT * FROM M_MailSet"));
    return r.isEmpty() ? QVariantMap() : r.row(0).toMap();
}

// Number of rows in M_MailSet. The save tests use it to show that saves update the single row
// instead of adding rows.
int rowCount()
{
    return db().scalar(BoundSql("SELECT COUNT(*) FROM M_MailSet")).toInt();
}

} // namespace

class TestMailSet : public QObject
{
    Q_OBJECT

private slots:
    // Each row sets one field to a value under an authentication mode and names the expected
    // failure number, message and focused control. Number -1 means the form must pass. Number 0 is
    // the failure for text that is not half-width digits.
    void checks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("mode"); // -1 unticked, 0 POP, 1 SMTP AUTH, 9 ticked without type
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QString addrMsg = QStringLiteral(
            "送信元メールアドレスが正しくありません。\r\n送信元メールアドレスを正しく入力してください。");
        QTest::newRow("1 server") << "server"
                                  << "  " << -1 << 1
                                  << QStringLiteral("メール送信サーバー(SMTP)が指定されていません。")
                                  << "Txt_Mail_SV";
        QTest::newRow("2 address") << "address"
                                   << "" << -1 << 2
                                   << QStringLiteral("送信元メールアドレスが指定されていません。")
                                   << "Txt_Mail_Addr";
        // Four shapes of a wrong address: leading @, no dot after @, a dot only before @, trailing
        // @. All give failure 3 with the same message.
        QTest::newRow("3 begins with @") << "address"
                                         << "@example.jp" << -1 << 3 << addrMsg << "Txt_Mail_Addr";
        QTest::newRow("3 no dot after @") << "address"
                                          << "info@example" << -1 << 3 << addrMsg << "Txt_Mail_Addr";
        QTest::newRow("3 dot only before @") << "address"
                                             << "in.fo@example" << -1 << 3 << addrMsg << "Txt_Mail_Addr";
        QTest::newRow("3 ends with @") << "address"
                                       << "info.jp@" << -1 << 3 << addrMsg << "Txt_Mail_Addr";
        QTest::newRow("4 port") << "port"
                                << "" << -1 << 4
                                << QStringLiteral("送信サーバーポート番号(SMTP)が指定されていません。")
                                << "Txt_Mail_Port";
        QTest::newRow("5 count") << "count"
                                 << "" << -1 << 5
                                 << QStringLiteral("メール送信間隔(件数)が指定されていません。") << "txt_cnt";
        QTest::newRow("6 seconds") << "seconds"
                                   << "" << -1 << 6
                                   << QStringLiteral("メール送信間隔(間隔秒)が指定されていません。")
                                   << "txt_sec";
        // "000" fails like "0", so the count is judged as a number, not compared as text.
        QTest::newRow("7 count 0") << "count"
                                   << "0" << -1 << 7 << QStringLiteral("送信件数に0件は設定できません。")
                                   << "txt_cnt";
        QTest::newRow("7 count 000") << "count"
                                     << "000" << -1 << 7 << QStringLiteral("送信件数に0件は設定できません。")
                                     << "txt_cnt";
        QTest::newRow("8 count 101") << "count"
                                     << "101" << -1 << 8 << QStringLiteral("送信件数が多すぎます。")
                                     << "txt_cnt";
        QTest::newRow("9 seconds 0") << "seconds"
                                     << "0" << -1 << 9 << QStringLiteral("送信間隔に0秒は設定できません。")
                                     << "txt_sec";
        // Seconds 4 fails with 10 while 5 passes, and count 101 fails with 8 while 100 passes. So
        // the accepted ranges are counts 1 to 100 and intervals of 5 seconds or more.
        QTest::newRow("10 seconds 4")
            << "seconds"
            << "4" << -1 << 10 << QStringLiteral("送信間隔が短すぎます。") << "txt_sec";
        QTest::newRow("11 POP server")
            << "popServer"
            << "" << 0 << 11 << QStringLiteral("POPサーバーが指定されていません。") << "Txt_Mail_pop_SV";
        QTest::newRow("12 POP id") << "popId"
                                   << "" << 0 << 12 << QStringLiteral("POPアカウントIDが指定されていません。")
                                   << "Txt_Mail_pop_id";
        QTest::newRow("13 POP password")
            << "popPass"
            << "" << 0 << 13 << QStringLiteral("POPパスワードが指定されていません。") << "Txt_Mail_pop_pass";
        QTest::newRow("14 POP port") << "popPort"
                                     << "" << 0 << 14 << QStringLiteral("POPポート番号が指定されていません。")
                                     << "Txt_Mail_pop_port";
        // The empty field name leaves every text unchanged. Mode 9 becomes smtpType -1 in
        // checks(), so only the missing type is at fault.
        QTest::newRow("15 no type") << ""
                                    << "" << 9 << 15 << QStringLiteral("認証方式が指定されていません。")
                                    << "Opt_smtp_type_0";
        QTest::newRow("16 SMTP id") << "smtpId"
                                    << "" << 1 << 16
                                    << QStringLiteral("SMTPアカウントIDが指定されていません。")
                                    << "Txt_Mail_smpt_id";
        QTest::newRow("17 SMTP password")
            << "smtpPass"
            << "" << 1 << 17 << QStringLiteral("SMTPパスワードが指定されていません。")
            << "Txt_Mail_smpt_pass";
        // authType is an int, so checks() parses "-1" with toInt instead of setting a text field.
        QTest::newRow("18 no mechanism")
            << "authType"
            << "-1" << 1 << 18 << QStringLiteral("SMTP AUTH 認証方式が指定されていません。")
            << "Opt_AuthType_0";
        // "58a" and full-width digits both give number 0. Each message names the field in which
        // half-width digits are wanted.
        QTest::newRow("pasted port") << "port"
                                     << "58a" << -1 << 0
                                     << QStringLiteral(
                                            "送信サーバーポート番号(SMTP)は半角数字で入力してください。")
                                     << "Txt_Mail_Port";
        QTest::newRow("full-width count")
            << "count" << QStringLiteral("１０") << -1 << 0
            << QStringLiteral("メール送信間隔(件数)は半角数字で入力してください。") << "txt_cnt";
        QTest::newRow("count 100 ok") << "count"
                                      << "100" << -1 << -1 << ""
                                      << "";
        QTest::newRow("seconds 5 ok") << "seconds"
                                      << "5" << -1 << -1 << ""
                                      << "";
        // Port 0 passes the check. statementPerMode shows it stored as 0 and loaded back as an
        // empty text.
        QTest::newRow("port 0 ok") << "port"
                                   << "0" << -1 << -1 << ""
                                   << "";
        // Twenty digits, more than a 64-bit integer holds, still give failure 8 (too many). They
        // do not give the digits-only failure, so an overflowing count is treated as too large.
        QTest::newRow("huge count") << "count"
                                    << "99999999999999999999" << -1 << 8
                                    << QStringLiteral("送信件数が多すぎます。") << "txt_cnt";
        // In POP mode an empty SMTP id passes: only the side chosen by smtpType is examined.
        QTest::newRow("unused side unexamined") << "smtpId"
                                                << "" << 0 << -1 << ""
                                                << "";
        // With the tick off, an empty POP server passes, since no authentication field is
        // examined.
        QTest::newRow("unticked: nothing examined") << "popServer"
                                                    << "" << -1 << -1 << ""
                                                    << "";
        // One full-width space does not count as blank, while two half-width spaces (row "1
        // server") do.
        QTest::newRow("full-width space kept") << "server" << QStringLiteral("　") << -1 << -1 << ""
                                               << "";
    }
    // Starts from the valid form, applies the row's mode and field, and compares the first failure
    // check returns with the expected number, message and focus.
    void checks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, mode);
        QFETCH(int, number);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        MailSetForm f = validForm();
        // In a ticked mode both sides are filled with valid values. That way the only failure left
        // comes from the field the row changes.
        if (mode >= 0) {
            f.smtpCheck = true;
            // Mode 9 stands for ticked with no type, which the form holds as -1.
            f.smtpType = mode == 9 ? -1 : mode;
            f.popServer = "pop.example.jp";
            f.popId = "id";
            f.popPass = "pw";
            f.popPort = "110";
            f.smtpId = "id";
            f.smtpPass = "pw";
            f.authType = 1;
        }
        const QMap<QString, QString *> texts {{"server", &f.server}, {"address", &f.address},
            {"port", &f.port}, {"count", &f.count}, {"seconds", &f.seconds}, {"popServer", &f.popServer},
            {"popId", &f.popId}, {"popPass", &f.popPass}, {"popPort", &f.popPort}, {"smtpId", &f.smtpId},
            {"smtpPass", &f.smtpPass}};
        // The named field is reached through a pointer map, so one line assigns any text field.
        // authType is the only int among them.
        if (field == "authType")
            f.authType = value.toInt();
        else if (texts.contains(field))
            *texts.value(field) = value;
        const auto failure = MailSetStore::check(f);
        // Number -1 expects no failure. On an unexpected one, its message is printed.
        if (number < 0) {
            QVERIFY2(!failure, failure ? qPrintable(failure->message) : "");
            return;
        }
        QVERIFY(failure.has_value());
        QCOMPARE(failure->number, number);
        QCOMPARE(failure->message, message);
        QCOMPARE(failure->focus, focus);
    }

    // Load fills empty or zero columns with defaults. With no row it flags noDataFlg 1 and gives
    // port 587, count 100, seconds 10 and SMTP AUTH ticked. With a row, port 0 loads empty, count
    // 0 or NULL seconds fall back to 100 and 10, and POP port 0 loads as 110 while NULL loads
    // empty.
    void loaderDefaults()
    {
        FixtureDb fx;
        const MailSetInfo none = MailSetStore::load();
        QCOMPARE(none.noDataFlg, 1);
        QCOMPARE(none.mailPort, QString("587"));
        QCOMPARE(none.mailCnt, QString("100"));
        QCOMPARE(none.mailSec, QString("10"));
        QCOMPARE(none.smtpCheck, 1);
        QCOMPARE(none.smtpType, 1);
        QCOMPARE(none.smtpAuth, 0);
        QCOMPARE(none.mailRNo, 0L);

        // The insert leaves the authentication columns out, and load reads them as 0 (smtpCheck
        // and smtpType both 0). In contrast, the no-row default has both at 1.
        db().exec(BoundSql("INSERT INTO M_MailSet (Mail_SV, Mail_Port, Mail_Cnt, Mail_Sec, Mail_pop_port) "
                           "VALUES('sv', 0, 0, NULL, 0)"));
        MailSetInfo i = MailSetStore::load();
        QCOMPARE(i.noDataFlg, 0);
        QCOMPARE(i.mailSV, QString("sv"));
        QCOMPARE(i.mailName, QString());
        QCOMPARE(i.mailPort, QString());
        QCOMPARE(i.mailCnt, QString("100"));
        QCOMPARE(i.mailSec, QString("10"));
        QCOMPARE(i.popPort, QString("110"));
        QCOMPARE(i.smtpCheck, 0);
        QCOMPARE(i.smtpType, 0);
        db().exec(BoundSql("UPDATE M_MailSet SET Mail_pop_port = NULL, Mail_Cnt = 30, Mail_Sec = 7, "
                           "MAIL_R_No = 4, Mail_Port = 25"));
        i = MailSetStore::load();
        QCOMPARE(i.popPort, QString());
        QCOMPARE(i.mailCnt, QString("30"));
        QCOMPARE(i.mailSec, QString("7"));
        QCOMPARE(i.mailPort, QString("25"));
        QCOMPARE(i.mailRNo, 4L);

        // The summary is derived from the loaded info. Count 30 and seconds 7 give the interval
        // text. ninshoType is chosen from smtpType only when smtpCheck is 1: 0 gives POP Before
        // SMTP, 1 gives SMTP AUTH, and 5 gives an empty text. noTitle is empty when mailRNo is 0.
        const MailSetSummary s = MailSetSummary::of(i);
        QCOMPARE(s.interval, QStringLiteral("30件づつ送信後、7秒間待機する。"));
        QCOMPARE(s.ninsho, QStringLiteral("なし"));
        QCOMPARE(s.ninshoType, QString());
        QCOMPARE(s.noTitle, QStringLiteral("登録メール本文No."));
        QCOMPARE(s.honbunNo, QString("4"));
        i.smtpCheck = 1;
        QCOMPARE(MailSetSummary::of(i).ninshoType, QStringLiteral("POP Before SMTP方式"));
        i.smtpType = 1;
        QCOMPARE(MailSetSummary::of(i).ninshoType, QStringLiteral("SMTP AUTH 方式"));
        i.smtpType = 5;
        QCOMPARE(MailSetSummary::of(i).ninshoType, QString());
        i.mailRNo = 0;
        QCOMPARE(MailSetSummary::of(i).noTitle, QString());
    }

    // One form is saved four times under different modes. After each save, the single stored row
    // shows which columns were written and which were set to NULL.
    void statementPerMode()
    {
        FixtureDb fx;
        // First save, SMTP AUTH: an insert with the POP side NULL.
        MailSetForm f = validForm();
        // A name of only spaces is stored as NULL.
        f.name = "  ";
        f.smtpCheck = true;
        f.smtpType = 1;
        f.smtpId = "sid";
        f.smtpPass = "spw1";
        f.authType = 2;
        // POP values typed while SMTP AUTH is chosen are not stored on the first save.
        f.popServer = "ignored";
        f.popPort = "999";
        MailSetStore::save(f);
        QVariantMap r = storedRow();
        QCOMPARE(rowCount(), 1);
        QVERIFY(r.value("Mail_Name").isNull()); // blank name stored as NULL
        QCOMPARE(r.value("Mail_Port").toInt(), 587);
        QCOMPARE(r.value("Mail_smtp_Check").toInt(), 1);
        QCOMPARE(r.value("Mail_smtp_Type").toInt(), 1);
        QCOMPARE(r.value("Mail_smtp_Auth").toInt(), 2);
        QCOMPARE(r.value("Mail_smpt_id").toString(), QString("sid"));
        QVERIFY(r.value("Mail_pop_SV").isNull());
        QVERIFY(r.value("Mail_pop_port").isNull());
        QVERIFY(r.value("MAIL_R_No").isNull());

        // POP before SMTP: the POP port is stored; the SMTP side NULL.
        f.smtpType = 0;
        f.popServer = "pop.example.jp";
        f.popId = "pid";
        f.popPass = "ppw1";
        f.popPort = "110";
        MailSetStore::save(f);
        r = storedRow();
        QCOMPARE(r.value("Mail_pop_port").toInt(), 110);
        QCOMPARE(r.value("Mail_pop_SV").toString(), QString("pop.example.jp"));
        QVERIFY(r.value("Mail_smpt_id").isNull());
        QVERIFY(r.value("Mail_smpt_pass").isNull());
        QCOMPARE(r.value("Mail_smtp_Auth").toInt(), 0);

        // SMTP AUTH after POP before SMTP keeps the POP port and clears the rest of POP.
        f.smtpType = 1;
        // Port 995 typed now is not stored: the POP port of the previous save (110) remains.
        f.popPort = "995";
        MailSetStore::save(f);
        r = storedRow();
        QCOMPARE(r.value("Mail_pop_port").toInt(), 110);
        QVERIFY(r.value("Mail_pop_SV").isNull());
        QVERIFY(r.value("Mail_pop_id").isNull());
        QVERIFY(r.value("Mail_pop_pass").isNull());
        QCOMPARE(MailSetStore::load().popPort, QString("110"));

        // No authentication: 0 in the three numbers, NULL on both sides whatever the boxes hold.
        f.smtpCheck = false;
        // With the tick off, port 0 is still saved as 0, but loads back as an empty text.
        f.port = "0";
        MailSetStore::save(f);
        r = storedRow();
        for (const char *c : {"Mail_smtp_Check", "Mail_smtp_Type", "Mail_smtp_Auth"})
            QCOMPARE(r.value(c).toInt(), 0);
        for (const char *c : {"Mail_pop_SV", "Mail_pop_id", "Mail_pop_pass", "Mail_pop_port", "Mail_smpt_id",
                 "Mail_smpt_pass"})
            QVERIFY2(r.value(c).isNull(), c);
        QCOMPARE(r.value("Mail_Port").toInt(), 0);
        QCOMPARE(MailSetStore::load().mailPort, QString());
        // After four saves the table still holds one row, so every later save updates it.
        QCOMPARE(rowCount(), 1);
    }

    // The POP password is stored encrypted and loaded back in clear. The key file follows the
    // database's folder and rights, and a second save keeps the key. A clear legacy value is read
    // as it stands. Once the key is lost, the value reads as unreadable until a new password is
    // typed.
    void passwordsEncrypted()
    {
        FixtureDb fx;
        MailSetForm f = validForm();
        f.smtpCheck = true;
        f.smtpType = 0;
        f.popServer = "pop.example.jp";
        f.popId = "pid";
        // The quote checks that the password survives the store unchanged.
        f.popPass = "Pop'Secret1";
        f.popPort = "110";
        MailSetStore::save(f);
        const QString stored = storedRow().value("Mail_pop_pass").toString();
        QVERIFY(stored != f.popPass);
        QVERIFY(!stored.contains("Secret1"));
        QVERIFY(MailSecret::isEncrypted(stored));
        QCOMPARE(MailSetStore::load().popPass, QString("Pop'Secret1"));
        QVERIFY(!MailSetStore::load().popPassUnreadable);

        // The key file lies beside the database with the database file's rights.
        const QString key = MailSecret::keyPath();
        QCOMPARE(QFileInfo(key).absolutePath(), QFileInfo(fx.path()).absolutePath());
        QCOMPARE(QFile::permissions(key), QFile::permissions(fx.path()));

        // A second save keeps the key; the value decrypts with it.
        const QByteArray keyBytes = [&] {
            // The key bytes are read before the second save, so the save can be shown to leave
            // them unchanged.
            QFile k(key);
            k.open(QIODevice::ReadOnly);
            return k.readAll();
        }();
        MailSetStore::save(f);
        QFile k(key);
        QVERIFY(k.open(QIODevice::ReadOnly));
        QCOMPARE(k.readAll(), keyBytes);
        k.close();

        // An old clear value is used as it stands and stored encrypted at the next save.
        db().exec(BoundSql("UPDATE M_MailSet SET Mail_pop_pass = 'clearpw'"));
        QCOMPARE(MailSetStore::load().popPass, QString("clearpw"));
        // The loaded clear value goes back into the form unchanged. The save that follows alone
        // turns it into an encrypted value.
        f.popPass = MailSetStore::load().popPass;
        MailSetStore::save(f);
        QVERIFY(MailSecret::isEncrypted(storedRow().value("Mail_pop_pass").toString()));
        QCOMPARE(MailSetStore::load().popPass, QString("clearpw"));

        // Key lost: the value is unreadable, the box stays empty and the run is stopped.
        QVERIFY(QFile::remove(key));
        MailSetInfo lost = MailSetStore::load();
        QVERIFY(lost.popPassUnreadable);
        QCOMPARE(lost.popPass, QString());
        QVERIFY(lost.neededPasswordUnreadable());
        // Not made anew while an encrypted value would survive.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, MailSecret::encrypt("x", [] { return true; }));
        QVERIFY(!QFile::exists(key));
        // Typing the password again replaces every stored value, so a new key may be made.
        f.popPass = "NewPw22";
        // This save stores a newly typed password, and a new key file exists afterwards.
        MailSetStore::save(f);
        QVERIFY(QFile::exists(key));
        QCOMPARE(MailSetStore::load().popPass, QString("NewPw22"));
    }

    // The key file setting moves the key path to the named file, and encrypting with the callback
    // returning false creates it. After the setting is removed, the default path has no key file,
    // so the value encrypted with the other key no longer decrypts.
    void keyFileSetting()
    {
        FixtureDb fx;
        const QString other = fx.folder() + "/elsewhere.key";
        AppSettings::save(kSectionSetup, settingkey::kMailKeyFile, other);
        QCOMPARE(MailSecret::keyPath(), other);
        const QString enc = MailSecret::encrypt("pw", [] { return false; });
        QVERIFY(QFile::exists(other));
        QCOMPARE(MailSecret::decrypt(enc), std::optional<QString>("pw"));
        AppSettings::remove(kSectionSetup, settingkey::kMailKeyFile);
        QVERIFY(!MailSecret::decrypt(enc).has_value()); // the default key file does not exist
    }

    // The key file as a save finds it. One shorter than a key, left by a writer killed as it made
    // it, never held a key and is replaced; a whole key, or a file longer than one, is kept.
    // Processes that make the key at once all use the one that ends up in the file.
    void keyFileFound_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("makersAtOnce"); // helper processes making the key
        QTest::addColumn<bool>("kept");
        // 32 bytes. keyFileFound treats this size as a whole key.
        const QByteArray whole("0123456789abcdefghijklmnopqrstuv");
        QTest::newRow("empty, left") << true << QByteArray() << 0 << false;
        // 17 bytes: shorter than a key, so the save replaces it.
        QTest::newRow("short, left") << true << whole.left(17) << 0 << false;
        QTest::newRow("whole key") << true << whole << 0 << true;
        // 33 bytes: kept as it is, but keyFileFound expects save to throw, since it is not a whole
        // key.
        QTest::newRow("longer than a key") << true << whole + "w" << 0 << true;
        // Four helper processes make the key together, with no file at first (this row) or with an
        // empty one left (next row).
        QTest::newRow("none, made at once") << false << QByteArray() << 4 << false;
        QTest::newRow("empty, replaced at once") << true << QByteArray() << 4 << false;
    }

    // Lays down the row's key file, optionally lets helper processes race to make the key, then
    // saves a POP password. It checks whether the file was kept or replaced, that earlier values
    // still decrypt, and that no other file with the key's name prefix remains.
    void keyFileFound()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, contents);
        QFETCH(int, makersAtOnce);
        QFETCH(bool, kept);
        FixtureDb fx;
        const QString key = MailSecret::keyPath();
        if (present) {
            QFile left(key);
            QVERIFY(left.open(QIODevice::WriteOnly));
            QCOMPARE(left.write(contents), contents.size());
            // The modification time is set a minute in the past, to match a file left behind
            // earlier as the data rows describe.
            QVERIFY(left.setFileTime(
                QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        }
        const bool wholeKey = contents.size() == 32;
        // A value stored with a whole key found stays readable.
        const QString earlier = wholeKey ? MailSecret::encrypt("OldPw1", [] { return true; }) : QString();

        // Each helper is this same executable. It waits for the go file, encrypts its own "pw<i>",
        // prints the result and exits 0. Any error goes to stderr with exit code 1.
        if (makersAtOnce > 0) {
            const QString go = fx.folder() + "/go";
            QList<QProcess *> procs;
            for (int i = 0; i < makersAtOnce; ++i) {
                auto *p = new QProcess(this);
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert("TOLVA_MAILKEY_DB", fx.path());
                env.insert("TOLVA_MAILKEY_GO", go);
                env.insert("TOLVA_MAILKEY_PLAIN", QString("pw%1").arg(i));
                p->setProcessEnvironment(env);
                p->start(QCoreApplication::applicationFilePath(), {});
                procs << p;
            }
            for (QProcess *p : procs)
                QVERIFY(p->waitForStarted());
            // Creating the go file releases all waiting helpers at the same moment.
            QVERIFY(QFile(go).open(QIODevice::WriteOnly));
            for (int i = 0; i < makersAtOnce; ++i) {
                QProcess *p = procs[i];
                QVERIFY(p->waitForFinished(30000));
                QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
                // Each helper's output must decrypt here, with the key now in the file, to that
                // helper's own text. So every maker used the one key that ended up in the file.
                QCOMPARE(MailSecret::decrypt(QString::fromLatin1(p->readAllStandardOutput())),
                    std::optional<QString>(QString("pw%1").arg(i)));
            }
        }

        MailSetForm f = validForm();
        f.smtpCheck = true;
        f.smtpType = 0;
        f.popServer = "pop.example.jp";
        f.popId = "pid";
        f.popPass = "Pop'Secret1";
        f.popPort = "110";
        // Only the longer-than-a-key row reaches this branch: a kept file that is not 32 bytes
        // makes the save throw.
        if (kept && !wholeKey) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, MailSetStore::save(f));
        } else {
            try {
                MailSetStore::save(f);
            } catch (const std::exception &e) {
                QFAIL(e.what());
            }
            const MailSetInfo loaded = MailSetStore::load();
            QVERIFY(!loaded.popPassUnreadable);
            QCOMPARE(loaded.popPass, QString("Pop'Secret1"));
        }
        if (wholeKey)
            QCOMPARE(MailSecret::decrypt(earlier), std::optional<QString>("OldPw1"));

        QFile k(key);
        QVERIFY(k.open(QIODevice::ReadOnly));
        const QByteArray now = k.readAll();
        // A kept file keeps its exact bytes. A replaced one holds a fresh 32-byte key with the
        // database file's permissions.
        if (kept) {
            QCOMPARE(now, contents);
        } else {
            QCOMPARE(now.size(), 32);
            QCOMPARE(QFile::permissions(key), QFile::permissions(fx.path()));
        }
        // Nothing else beside it: no copy of the key is left behind.
        QCOMPARE(QDir(fx.folder()).entryList({QFileInfo(key).fileName() + "*"}, QDir::Files | QDir::Hidden),
            QStringList {QFileInfo(key).fileName()});
    }

    // Two saves that each find no row, made in turn and then from four processes at once, still
    // leave a single row. In the sequential case, the later save's server is the one stored.
    void firstSavesOfTwoPcsLeaveOneRow()
    {
        FixtureDb fx;
        // Both PCs opened the settings while no row existed; each saves in turn.
        MailSetForm a = validForm();
        MailSetForm b = validForm();
        b.server = "smtp2.example.jp";
        MailSetStore::save(a);
        MailSetStore::save(b);
        QCOMPARE(rowCount(), 1);
        QCOMPARE(storedRow().value("Mail_SV").toString(), QString("smtp2.example.jp"));

        // Really at once: two processes saving the first settings into a fresh file.
        db().exec(BoundSql("DELETE FROM M_MailSet"));
        // The helpers are this executable. main sees TOLVA_MAILSET_SAVE_DB and performs one first
        // save into that file.
        const QString exe = QCoreApplication::applicationFilePath();
        QList<QProcess *> procs;
        for (int i = 0; i < 4; ++i) {
            auto *p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TOLVA_MAILSET_SAVE_DB", fx.path());
            p->setProcessEnvironment(env);
            p->start(exe, {});
            procs << p;
        }
        for (QProcess *p : procs) {
            QVERIFY(p->waitForFinished(30000));
            QCOMPARE(p->exitCode(), 0);
        }
        // The table was emptied first, so four concurrent first saves must have produced exactly
        // one row.
        QCOMPARE(rowCount(), 1);
    }
};

// Helper runs of this program, as another PC would: one first save into the named file, or one
// password encrypted (printed) once the go file appears.
int main(int argc, char *argv[])
{
    // The key-making helper. It points the database path at the test's file, which decides where
    // the key path lies.
    const QString keyDb = qEnvironmentVariable("TOLVA_MAILKEY_DB");
    if (!keyDb.isEmpty()) {
        QCoreApplication app(argc, argv);
        globals().dbPath = keyDb;
        // Waiting for the others lets the processes make the key at the same moment.
        while (!QFile::exists(qEnvironmentVariable("TOLVA_MAILKEY_GO")))
            QThread::usleep(200);
        // The callback returns false in this call. The encrypted value is printed for the parent
        // to decrypt, and a failure's text goes to stderr with exit code 1.
        try {
            const QString stored
                = MailSecret::encrypt(qEnvironmentVariable("TOLVA_MAILKEY_PLAIN"), [] { return false; });
            std::fputs(stored.toLatin1().constData(), stdout);
            return 0;
        } catch (const std::exception &e) {
            std::fputs(e.what(), stderr);
            return 1;
        }
    }
    // The first-save helper. Any exception or a failed connect gives exit code 1, which the parent
    // reports as a failure.
    const QString racePath = qEnvironmentVariable("TOLVA_MAILSET_SAVE_DB");
    if (!racePath.isEmpty()) {
        QCoreApplication app(argc, argv);
        globals().dbPath = racePath;
        // The connection is closed before the exit, so the helper ends with nothing left behind
        // (the leak checker reports whatever a process leaves).
        int rc = 0;
        try {
            // The connection must be opened explicitly here before saving; anything other than
            // Opened counts as failure.
            if (db().connect() != DbOpenStatus::Opened)
                rc = 1;
            else
                MailSetStore::save(validForm());
        } catch (...) {
            rc = 1;
        }
        db().close();
        return rc;
    }
    // The test run itself happens only when neither helper variable is set.
    tolva::test::isolateEnvironment();
    QApplication app(argc, argv);
    TestMailSet tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_mailset.moc"
