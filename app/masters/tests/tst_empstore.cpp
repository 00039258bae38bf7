/*
 * Tests EmpStore against the fixture database: the lists and ID proposals, the display row, age,
 * the input check, insert, update and remove with hashed passwords, how blank boxes are stored,
 * and the printed staff list. Rows are put straight into M_Chag with addStaff and read back with
 * FixtureDb::row. Passwords are read back through loginAccepted, which compares them the way the
 * login does. The print tests inspect the PRT_CHAG work table the list is filled from, and also
 * write a PDF whose words are searched.
 */
#include "common/Database.h"
#include "common/PasswordHash.h"
#include "fax/P03_EmpList.h"
#include "masters/EmpStore.h"
#include "masters/tests/LoginCheck.h"
#include "report/ReportOutput.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/PdfText.h"
#include "testsupport/TestMain.h"

#include <QTemporaryDir>

using namespace tolva;
using namespace tolva::masters;

namespace {
// A fixed clock, so the stored date columns can be compared exactly. Its time of day shows up only
// where the store writes the full time.
const QDateTime kNow(QDate(2026, 12, 12), QTime(10, 30, 5));

// Inserts a minimal staff row with a name, a kana name and sex 0. Keys in more are added to these
// or replace them, so a test can set Sex to a NULL QVariant.
void addStaff(qint64 id, const QString &kanji, const QVariantMap &more = {})
{
    QVariantMap v {{"ChagCD", id}, {"ChagName_Kanji", kanji}, {"ChagName_Kana", "ｶﾅ"}, {"Sex", 0}};
    for (auto it = more.begin(); it != more.end(); ++it)
        v.insert(it.key(), it.value());
    test::FixtureDb::insert(QStringLiteral("M_Chag"), v);
}

// An input meant to pass the checks under the given ID text. Sex 2 is expected back unchanged in
// the stored row.
StaffInput valid(const QString &id)
{
    StaffInput in;
    in.chagCD = id;
    in.kanji = QStringLiteral("山田太郎");
    in.kana = QStringLiteral("ﾔﾏﾀﾞﾀﾛｳ");
    in.sex = 2;
    return in;
}

// Returns the M_Chag row with that ChagCD as a map, which is empty when there is no such row.
QVariantMap stored(qint64 id)
{
    return test::FixtureDb::row(QStringLiteral("M_Chag"), QStringLiteral("ChagCD"), id);
}
} // namespace

class TestEmpStore : public QObject
{
    Q_OBJECT

private slots:
    void listAndIds()
    {
        test::FixtureDb fx; // holds the administrator, ID 1
        addStaff(12, QStringLiteral("鈴木"));
        // Four rows in all, counting the fixture's administrator: one with an OutDate and one with
        // a DelDate. The active list gives two rows and the full list three, and the second active
        // row is ID 12's.
        addStaff(123456, QStringLiteral("佐藤"), {{"OutDate", "2026/01/31"}});
        addStaff(5, QStringLiteral("削除済"), {{"DelDate", "2026/01/01"}});
        RowSet active = EmpStore::list(true);
        QCOMPARE(active.count(), 2);
        QCOMPARE(active.text(1, "ChagName_Kanji1"), QStringLiteral("鈴木"));
        QCOMPARE(EmpStore::list(false).count(), 3);
        // idText pads on the left to five characters, so 12 becomes three blanks followed by 12. A
        // six-digit ID is kept whole.
        QCOMPARE(EmpStore::idText(12), QStringLiteral("   12"));
        QCOMPARE(EmpStore::idText(123456), QStringLiteral("123456"));
        // The highest ID counts, deleted rows included.
        QCOMPARE(EmpStore::proposedId(), std::optional<qint64>(123457));
        // With the table emptied the proposal starts at 1, and row() of an ID that is gone gives
        // nothing.
        db().exec(BoundSql(QStringLiteral("DELETE FROM M_Chag")));
        QCOMPARE(EmpStore::proposedId(), std::optional<qint64>(1));
        QVERIFY(!EmpStore::row(12));
    }

    // The proposal fits the ID box: past its digits, the lowest free ID; none when all are taken.
    void proposalFitsTheIdBox_data()
    {
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<qint64>("highest"); // the highest ID the box takes
        QTest::addColumn<qint64>("proposed"); // 0: none free
        const qint64 box = EmpStore::kMaxChagCD;
        // Worked cases: with 1 and 5 stored, the proposal is 6. Once the highest stored ID leaves
        // no room up to the box's highest, the lowest unused ID from 1 is proposed instead: 3 for
        // {1, 2, 5, 99999999}, or 2 when an ID lies beyond the box. With the highest set to 3 and
        // IDs 1 to 3 taken, nothing is proposed.
        QTest::newRow("highest + 1") << QList<qint64> {1, 5} << box << qint64(6);
        QTest::newRow("empty table") << QList<qint64> {} << box << qint64(1);
        QTest::newRow("after 99999999, the lowest gap")
            << QList<qint64> {1, 2, 5, 99999999} << box << qint64(3);
        QTest::newRow("after 99999999, ID 1 free") << QList<qint64> {2, 99999999} << box << qint64(1);
        QTest::newRow("beyond the box") << QList<qint64> {1, 100000005} << box << qint64(2);
        QTest::newRow("the box's highest") << QList<qint64> {1, 2} << qint64(3) << qint64(3);
        QTest::newRow("a gap below the top") << QList<qint64> {1, 2, 4} << qint64(4) << qint64(3);
        QTest::newRow("none free") << QList<qint64> {1, 2, 3} << qint64(3) << qint64(0);
    }
    void proposalFitsTheIdBox()
    {
        QFETCH(QList<qint64>, ids);
        QFETCH(qint64, highest);
        QFETCH(qint64, proposed);
        test::FixtureDb fx;
        // The administrator row goes too, so each row's IDs are the whole table.
        db().exec(BoundSql(QStringLiteral("DELETE FROM M_Chag")));
        for (qint64 id : ids)
            addStaff(id, QStringLiteral("社員"));
        const std::optional<qint64> got = EmpStore::proposedId(highest);
        // A missing proposal is compared as 0. No proposal can be 0, because the lowest one is 1.
        QCOMPARE(got.value_or(0), proposed);
    }

    void displayRowHasNoPassword()
    {
        test::FixtureDb fx;
        // The stored hash must not come out of row(), even though the name and the other columns
        // do.
        addStaff(2, QStringLiteral("鈴木"), {{"LoginPass", hashPassword("abc")}});
        const auto r = EmpStore::row(2);
        QVERIFY(r);
        QVERIFY(!r->contains(QStringLiteral("LoginPass")));
        QCOMPARE(r->value("ChagName_Kanji").toString(), QStringLiteral("鈴木"));
    }

    void age_data()
    {
        QTest::addColumn<QDate>("born");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("age");
        // Age counts whole years and goes up on the birthday itself. A 29 February birthday goes
        // up on 1 March in a common year, not on 28 February.
        QTest::newRow("birthday") << QDate(1990, 12, 12) << QDate(2026, 12, 12) << 36;
        QTest::newRow("tomorrow") << QDate(1990, 12, 13) << QDate(2026, 12, 12) << 35;
        QTest::newRow("leap 28 Feb") << QDate(2000, 2, 29) << QDate(2025, 2, 28) << 24;
        QTest::newRow("leap 1 Mar") << QDate(2000, 2, 29) << QDate(2025, 3, 1) << 25;
    }
    void age()
    {
        QFETCH(QDate, born);
        QFETCH(QDate, today);
        QFETCH(int, age);
        QCOMPARE(EmpStore::age(born, today), age);
    }

    void checks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Mode 1 adds a row, and current is then "0". Mode 2 edits the row whose ID is current.
        // The administrator, ID 1, cannot take a new ID, but an edit that keeps ID 1 passes (see
        // the row "admin edit other field").
        QTest::newRow("admin id change") << 2 << "1"
                                         << "id"
                                         << "7"
                                         << "システム管理者のＩＤは変更できません。"
                                         << "Txt_ChagCD";
        QTest::newRow("empty id") << 1 << "0"
                                  << "id"
                                  << " "
                                  << "社員IDが指定されていません。"
                                  << "Txt_ChagCD";
        QTest::newRow("name") << 1 << "0"
                              << "kanji"
                              << " "
                              << "社員名が入力されていません。"
                              << "Txt_ChagName_Kanji";
        QTest::newRow("kana") << 1 << "0"
                              << "kana"
                              << ""
                              << "社員名カナが入力されていません。"
                              << "Txt_ChagName_Kana";
        // Sex -1 means no option is chosen, and the focus goes to the first option button.
        QTest::newRow("sex") << 1 << "0"
                             << "sex"
                             << "-1"
                             << "性別が指定されていません。"
                             << "Opt_sex_0";
        // Rows on the postal code, which may be left empty since valid() sets none. Seven plain
        // digits pass, and so does a hyphen after the third digit, even with a second hyphen as in
        // 123-456-7. Six digits, or a hyphen first or after the fourth digit, are refused.
        QTest::newRow("zip 6 digits") << 1 << "0"
                                      << "zip"
                                      << "123456"
                                      << "郵便番号が正しくありません。"
                                      << "Txt_ZipCD";
        QTest::newRow("zip hyphen 5th") << 1 << "0"
                                        << "zip"
                                        << "1234-567"
                                        << "郵便番号が正しくありません。"
                                        << "Txt_ZipCD";
        QTest::newRow("zip hyphen 1st") << 1 << "0"
                                        << "zip"
                                        << "-1234567"
                                        << "郵便番号が正しくありません。"
                                        << "Txt_ZipCD";
        QTest::newRow("zip ok plain") << 1 << "0"
                                      << "zip"
                                      << "1234567"
                                      << ""
                                      << "";
        QTest::newRow("zip ok hyphen") << 1 << "0"
                                       << "zip"
                                       << "123-4567"
                                       << ""
                                       << "";
        QTest::newRow("zip ok two hyphens") << 1 << "0"
                                            << "zip"
                                            << "123-456-7"
                                            << ""
                                            << "";
        // Rows on the mail addresses: the @ may not be first or last, there must be a dot after
        // it, and an apostrophe is allowed. The mobile address is checked the same way and has its
        // own focus.
        QTest::newRow("mail starts @") << 1 << "0"
                                       << "pc"
                                       << "@a.jp"
                                       << "メールアドレスが正しくありません。"
                                       << "Txt_EMAIL_PC";
        QTest::newRow("mail no @") << 1 << "0"
                                   << "pc"
                                   << "a.jp"
                                   << "メールアドレスが正しくありません。"
                                   << "Txt_EMAIL_PC";
        QTest::newRow("mail no dot after") << 1 << "0"
                                           << "pc"
                                           << "a.b@jp"
                                           << "メールアドレスが正しくありません。"
                                           << "Txt_EMAIL_PC";
        QTest::newRow("mail ends @") << 1 << "0"
                                     << "mov"
                                     << "a.b@c.d@"
                                     << "メールアドレスが正しくありません。"
                                     << "Txt_EMAIL_Mov";
        QTest::newRow("mail ok") << 1 << "0"
                                 << "mov"
                                 << "o'neil@a.jp"
                                 << ""
                                 << "";
        // ID 5 is taken by addStaff in checks(), and ID 1 by the fixture's administrator, so
        // adding either is a duplicate.
        QTest::newRow("duplicate") << 1 << "0"
                                   << "id"
                                   << "5"
                                   << "指定された社員IDは既に使用済です。"
                                   << "Txt_ChagCD";
        QTest::newRow("admin duplicate") << 1 << "0"
                                         << "id"
                                         << "1"
                                         << "指定された社員IDは既に使用済です。"
                                         << "Txt_ChagCD";
        // In an edit the row's own ID is not a duplicate, but moving to another stored ID is.
        QTest::newRow("edit keeps own id") << 2 << "5"
                                           << "id"
                                           << "5"
                                           << ""
                                           << "";
        QTest::newRow("edit to used id") << 2 << "6"
                                         << "id"
                                         << "5"
                                         << "指定された社員IDは既に使用済です。"
                                         << "Txt_ChagCD";
        QTest::newRow("admin edit other field") << 2 << "1"
                                                << "id"
                                                << "1"
                                                << ""
                                                << "";
        // Text that is not a number is refused with this message prefix, and so is zero (the last
        // row). Unlike every other failure, this one carries an error title, which checks()
        // asserts.
        QTest::newRow("pasted letters") << 1 << "0"
                                        << "id"
                                        << "1 OR 1=1"
                                        << "社員IDは数字"
                                        << "Txt_ChagCD";
        // A password the login's box could not take is never stored.
        QTest::newRow("password with a blank")
            << 1 << "0"
            << "pass"
            << "pass wor"
            << "パスワードが正しくありません。\r\nパスワードは半角英数字8文字以内"
            << "Txt_LoginPass";
        // Passwords are half-width letters and digits, eight at most. A blank, a ninth character
        // or full-width letters are refused, in an edit as well as an add.
        QTest::newRow("password too long") << 1 << "0"
                                           << "pass"
                                           << "abcd12345"
                                           << "パスワードが正しくありません。"
                                           << "Txt_LoginPass";
        QTest::newRow("password full-width") << 2 << "5"
                                             << "pass"
                                             << "ｐａｓｓ"
                                             << "パスワードが正しくありません。"
                                             << "Txt_LoginPass";
        QTest::newRow("password ok") << 1 << "0"
                                     << "pass"
                                     << "Pass1234"
                                     << ""
                                     << "";
        QTest::newRow("zero id") << 1 << "0"
                                 << "id"
                                 << "0"
                                 << "社員IDは数字"
                                 << "Txt_ChagCD";
    }
    void checks()
    {
        QFETCH(int, mode);
        QFETCH(QString, current);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        test::FixtureDb fx;
        addStaff(5, QStringLiteral("鈴木"));
        addStaff(6, QStringLiteral("田中"));
        // The input starts with the unused ID 9, so only the field each row changes can fail. In
        // an edit the ID starts as the row's current one.
        StaffInput in = valid(QStringLiteral("9"));
        if (mode == 2)
            in.chagCD = current;
        if (field == "id")
            in.chagCD = value;
        else if (field == "kanji")
            in.kanji = value;
        else if (field == "kana")
            in.kana = value;
        else if (field == "sex")
            in.sex = value.toInt();
        else if (field == "zip")
            in.zipCD = value;
        else if (field == "pc")
            in.emailPc = value;
        else if (field == "mov")
            in.emailMov = value;
        else if (field == "pass")
            in.loginPass = value;
        // The mode is cast from the row's number. check() is given the current ID text and the
        // input, and reports the message, the widget to focus and the error title.
        const CheckFailure f = EmpStore::check(static_cast<EmpStore::Mode>(mode), current, in);
        QVERIFY2(message.isEmpty() ? f.text.isEmpty() : f.text.startsWith(message), qPrintable(f.text));
        QCOMPARE(f.focus, focus);
        // Only the refused non-number is an error box of the save.
        QCOMPARE(f.errorTitle.isEmpty(), !message.startsWith(QStringLiteral("社員IDは数字")));
    }

    void insertUpdateDelete()
    {
        test::FixtureDb fx;
        // The ID text has blanks around it, yet the row is stored under 7, so the ID is read as a
        // trimmed number.
        StaffInput in = valid(QStringLiteral(" 7 "));
        in.loginPass = QStringLiteral("Secret1");
        // A trailing blank is trimmed from the post name and its apostrophe is stored as ’. The
        // mail is trimmed but keeps its apostrophe.
        in.postName = QStringLiteral("営業'部 ");
        in.emailPc = QStringLiteral(" o'neil@a.jp ");
        in.todoName = QString(); // the blank item chosen
        in.shikuName = std::nullopt; // no item chosen
        // The list boxes show the two empty cases: an empty QString stores an empty text, and
        // nullopt stores NULL (lines below).
        in.empType = QString();
        in.birthDay = QStringLiteral("1990/04/01");
        EmpStore::insert(in, kNow);
        QVariantMap r = stored(7);
        QCOMPARE(r.value("PostName").toString(), QStringLiteral("営業’部"));
        QCOMPARE(r.value("EMAIL_PC").toString(), QStringLiteral("o'neil@a.jp"));
        // A box never filled, such as TelNo, is stored as NULL, and so is InDate, which valid()
        // does not set.
        QVERIFY(r.value("TelNo").isNull());
        QCOMPARE(r.value("TodoName").toString(), QString(""));
        QVERIFY(!r.value("TodoName").isNull());
        QVERIFY(r.value("ShikuName").isNull());
        QVERIFY(r.value("InDate").isNull());
        QCOMPARE(r.value("BirthDay").toString(), QStringLiteral("1990/04/01"));
        QCOMPARE(r.value("Sex").toInt(), 2);
        // On insert both LastUpdate and NewDate hold the day only, with no time.
        QCOMPARE(r.value("LastUpdate").toString(), QStringLiteral("2026/12/12"));
        QCOMPARE(r.value("NewDate").toString(), QStringLiteral("2026/12/12"));
        // The password: a salted hash, never the text; the login accepts it in any case.
        const QString hash = r.value("LoginPass").toString();
        QVERIFY(isPasswordHash(hash));
        // The hash must not contain the password text in any letter case.
        QVERIFY(!hash.contains(QStringLiteral("Secret1"), Qt::CaseInsensitive));
        QVERIFY(loginAccepted("7", "SECRET1"));
        QVERIFY(loginAccepted("7", "secret1"));
        QVERIFY(!loginAccepted("7", "other"));

        // Equal passwords are stored differently.
        StaffInput other = valid(QStringLiteral("8"));
        other.loginPass = QStringLiteral("Secret1");
        EmpStore::insert(other, kNow);
        QVERIFY(stored(8).value("LoginPass").toString() != hash);

        // An edit without the password box keeps the password; a changed key moves the row.
        StaffInput edit = valid(QStringLiteral("17"));
        edit.passChange = false;
        // With passChange false the store ignores loginPass, so this text never reaches the row.
        edit.loginPass = QStringLiteral("ignored");
        // A blank-only phone number is stored as NULL on update too, and the post name, which this
        // input leaves unset, also becomes NULL.
        edit.telNo = QStringLiteral(" ");
        edit.todoName = QString();
        // update() finds the row by the old ID text given first and writes the input's ID 17, so
        // nothing is left under 7.
        EmpStore::update(QStringLiteral("7"), edit, kNow);
        QVERIFY(stored(7).isEmpty());
        r = stored(17);
        QCOMPARE(r.value("LoginPass").toString(), hash);
        QVERIFY(r.value("TelNo").isNull());
        QVERIFY(r.value("PostName").isNull());
        QCOMPARE(r.value("TodoName").toString(), QString(""));
        // On update LastUpdate carries the time to the second, while NewDate keeps the day the row
        // was added.
        QCOMPARE(r.value("LastUpdate").toString(), QStringLiteral("2026/12/12 10:30:05"));
        QCOMPARE(r.value("NewDate").toString(), QStringLiteral("2026/12/12"));
        QVERIFY(loginAccepted("17", "secret1"));

        // A new password, then a cleared one (NULL): the login takes no password.
        edit.passChange = true;
        edit.loginPass = QStringLiteral("NewPw");
        EmpStore::update(QStringLiteral("17"), edit, kNow);
        QVERIFY(loginAccepted("17", "newpw"));
        // With passChange still true, an empty password is written as NULL. loginAccepted accepts
        // an empty entry only when the stored text reads as empty, which a NULL does.
        edit.loginPass.clear();
        EmpStore::update(QStringLiteral("17"), edit, kNow);
        QVERIFY(stored(17).value("LoginPass").isNull());
        QVERIFY(loginAccepted("17", ""));

        // An empty password on insert is NULL too; the login takes no password.
        EmpStore::insert(valid(QStringLiteral("9")), kNow);
        QVERIFY(stored(9).value("LoginPass").isNull());
        QVERIFY(loginAccepted("9", ""));

        EmpStore::remove(QStringLiteral("17"));
        QVERIFY(stored(17).isEmpty());
        QVERIFY(!stored(9).isEmpty());
        // Removing 17 leaves rows 1, 8 and 9, so the highest is 9 and the proposal is 10.
        QCOMPARE(EmpStore::proposedId(), std::optional<qint64>(10));
    }

    // An add stores the boxes left blank (empty or blanks only) as an edit does: NULL, as the
    // shipped administrator row has them; the blank item of a list is an empty text both ways.
    void blanksStoredAlikeByAddAndEdit_data()
    {
        QTest::addColumn<QString>("blank");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("  ");
    }
    void blanksStoredAlikeByAddAndEdit()
    {
        QFETCH(QString, blank);
        test::FixtureDb fx;
        StaffInput in = valid(QStringLiteral("7"));
        // Every free-text box gets the same blank, both in the added row 7 and in the edit of row
        // 8.
        for (QString *box : {&in.loginPass, &in.postName, &in.zipCD, &in.address, &in.telNo, &in.movNo,
                 &in.emailPc, &in.emailMov, &in.faxNo, &in.memo})
            *box = blank;
        in.todoName = QString();
        in.shikuName = QString();
        in.empType = QString();
        EmpStore::insert(in, kNow);
        // Row 8 starts with every one of these columns filled, so the edit must overwrite each of
        // them rather than skip the blank boxes.
        addStaff(8, QStringLiteral("前の値"),
            {{"LoginPass", hashPassword(QStringLiteral("pw8"))}, {"PostName", "営業"}, {"ZipCD", "100-0001"},
                {"TodoName", "東京都"}, {"ShikuName", "千代田区"}, {"Address", "本町1-1"},
                {"TelNo", "03-1111-2222"}, {"MovNo", "090-1111-2222"}, {"EMAIL_PC", "a@b.jp"},
                {"EMAIL_Mov", "c@d.jp"}, {"FAXNo", "03-1111-3333"}, {"EmpType", "正社員"}, {"Memo", "メモ"}});
        in.chagCD = QStringLiteral("8");
        QVERIFY(EmpStore::update(QStringLiteral("8"), in, kNow));
        const QVariantMap added = stored(7), edited = stored(8);
        for (const char *column : {"LoginPass", "PostName", "ZipCD", "Address", "TelNo", "MovNo", "EMAIL_PC",
                 "EMAIL_Mov", "FAXNo", "Memo"}) {
            QVERIFY2(added.value(column).isNull(), column);
            QVERIFY2(edited.value(column).isNull(), column);
        }
        // The list columns given an empty QString are stored as empty text, not NULL, by both the
        // add and the edit.
        for (const char *column : {"TodoName", "ShikuName", "EmpType"}) {
            QVERIFY2(!added.value(column).isNull() && added.value(column).toString().isEmpty(), column);
            QVERIFY2(!edited.value(column).isNull() && edited.value(column).toString().isEmpty(), column);
        }
        // A NULL password lets both rows log in with an empty entry.
        QVERIFY(loginAccepted("7", ""));
        QVERIFY(loginAccepted("8", ""));
    }

    // The staff list prints the postal mark only before a code: a member without one prints no
    // lone "〒", whether the code is NULL, an empty text (a row added before blanks were NULL)
    // or blanks, and whether the address is there or not.
    void noLonePostalMark()
    {
        test::FixtureDb fx;
        QTemporaryDir dir;
        // The four members cover a NULL code, empty texts, a blank-only code with an address, and
        // a real code. Only the last should print the mark.
        addStaff(2, QStringLiteral("空白なし"), {{"ZipCD", QVariant()}, {"Address", QVariant()}});
        addStaff(3, QStringLiteral("空文字"), {{"ZipCD", ""}, {"Address", ""}, {"TodoName", ""}});
        addStaff(4, QStringLiteral("空白だけ"), {{"ZipCD", "  "}, {"Address", "本町1-1"}});
        addStaff(5, QStringLiteral("番号あり"), {{"ZipCD", "100-0001"}, {"Address", "丸の内1-1"}});
        P03_EmpList layout;
        layout.tag = QStringLiteral("社員一覧");
        const report::PageModel pages = EmpStore::printList({2, 3, 4, 5}, layout);
        const QString pdf = dir.filePath(QStringLiteral("emp.pdf"));
        report::ReportOutput::writePdf(pages, pdf);
        const QList<test::PdfPage> read = test::readPdfWords(pdf);
        QCOMPARE(read.size(), 1);
        const QString text = read.first().allText();
        // The single page has exactly one mark, the one before 100-0001, and the blank-only
        // member's address is still printed.
        QVERIFY2(text.count(QStringLiteral("〒")) == 1, qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("100-0001")));
        QVERIFY(text.contains(QStringLiteral("本町1-1")));
    }

    void printFollowsListAndHidesPasswords()
    {
        test::FixtureDb fx;
        QTemporaryDir dir;
        // The administrator gets a hashed password, so the page can be searched for any sign of
        // the hash or the typed text.
        db().exec(BoundSql(QStringLiteral("UPDATE M_Chag SET LoginPass = ? WHERE ChagCD = 1"),
            {hashPassword(QStringLiteral("ADMINPW"))}));
        // Member 2 has a NULL sex and a NULL code but an address, plus a city in ShikuName that
        // the list must not print.
        addStaff(2, QStringLiteral("鈴木"),
            {{"Sex", QVariant()}, {"ZipCD", QVariant()}, {"Address", "本町1-1"}, {"ShikuName", "千代田区"}});
        addStaff(3, QStringLiteral("青木"), {{"Sex", 1}, {"ZipCD", ""}});
        addStaff(4, QStringLiteral("佐藤"), {{"ZipCD", "100-0001"}, {"LoginPass", hashPassword("pw4")}});
        // A stale row from an earlier print goes.
        db().exec(BoundSql(
            QStringLiteral("INSERT INTO PRT_CHAG (Prt_No, \"社員番号\", \"性別\") VALUES (1, '99', '男')")));

        P03_EmpList layout;
        layout.tag = QStringLiteral("社員一覧");
        // The IDs are passed out of order, and PRT_CHAG numbers its rows in that order: row 0 is
        // ID 3 and the administrator is last. The stale row inserted above is gone, since four
        // rows remain.
        const report::PageModel pages = EmpStore::printList({3, 4, 2, 1}, layout);
        const QList<QVariantMap> rows = [] {
            QList<QVariantMap> out;
            const RowSet rs = db().select(BoundSql(QStringLiteral("SELECT * FROM PRT_CHAG ORDER BY Prt_No")));
            for (int i = 0; i < rs.count(); ++i) {
                QVariantMap m;
                for (int c = 0; c < rs.row(i).count(); ++c)
                    m.insert(rs.row(i).fieldName(c), rs.row(i).value(c));
                out << m;
            }
            return out;
        }();
        QCOMPARE(rows.size(), 4);
        // Sex 1 is printed as 女, the default 0 as 男, and NULL as 不明.
        QCOMPARE(rows.at(0).value("社員番号").toString(), QStringLiteral("3"));
        QCOMPARE(rows.at(0).value("性別").toString(), QStringLiteral("女"));
        QVERIFY(rows.at(0).value("郵便番号").isNull()); // no lone mark for an empty code
        QCOMPARE(rows.at(1).value("郵便番号").toString(), QStringLiteral("〒100-0001"));
        QCOMPARE(rows.at(1).value("性別").toString(), QStringLiteral("男"));
        QCOMPARE(rows.at(2).value("性別").toString(), QStringLiteral("不明"));
        QVERIFY(rows.at(2).value("郵便番号").isNull());
        // The address column holds only the Address text, without the city name stored for the
        // same member.
        QCOMPARE(rows.at(2).value("住所").toString(), QStringLiteral("本町1-1"));
        QCOMPARE(rows.at(3).value("社員番号").toString(), QStringLiteral("1"));

        const QString pdf = dir.filePath(QStringLiteral("emp.pdf"));
        report::ReportOutput::writePdf(pages, pdf);
        const QList<test::PdfPage> read = test::readPdfWords(pdf);
        QVERIFY(!read.isEmpty());
        const QString text = read.first().allText();
        QVERIFY(text.contains(QStringLiteral("社員一覧")));
        // The PDF keeps the requested order: 3, then 4, then 2.
        QVERIFY(text.indexOf(QStringLiteral("青木")) < text.indexOf(QStringLiteral("佐藤")));
        QVERIFY(text.indexOf(QStringLiteral("佐藤")) < text.indexOf(QStringLiteral("鈴木")));
        QVERIFY(!text.contains(QStringLiteral("千代田区")));
        // No hash text and no typed administrator password reach the page.
        QVERIFY(!text.contains(QStringLiteral("argon2")));
        QVERIFY(!text.contains(QStringLiteral("ADMINPW")));
    }
};

TOLVA_TEST_MAIN(TestEmpStore)
#include "tst_empstore.moc"
