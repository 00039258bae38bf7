/*
 * Tests for the import pieces without the window: ImportFile counts fields, recognises a layout,
 * matches the header and splits records, marking overlong ones. ImportChecks turns a record into a
 * checked row with its messages in field order, and ImportCommit::run writes checked rows to the
 * fixture database. The checks read the master cache that loadMasters fills once, and the
 * old-layout address split also reads M_ZipCode. The commit tests cover field mapping and
 * numbering, rollback when a trigger refuses a row, a full disk, and another connection holding
 * the write lock past the busy timeout.
 */
#include "common/Cp932Codec.h"
#include "common/Database.h"
#include "common/ErrorText.h"
#include "common/MasterCache.h"
#include "maintenance/ImportChecks.h"
#include "maintenance/ImportCommit.h"
#include "maintenance/ImportFile.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/FullDisk.h"
#include "testsupport/OtherPc.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"

using namespace tolva;

namespace {

// The 24 new-layout titles, written as UTF-8 literals and read with fromUtf8 before encoding to
// CP932.
const char *kNewHeader
    = "顧客番号,区分,種別,名前・会社名カナ,名前・会社名,部署,担当者,郵便番号,都道府県,市区町村,"
      "町大字、番地,ビル名など,電話番号(1),電話番号(2),メールアドレス,FAX番号,ホームページ,業種,性別,"
      "誕生日,ﾒｰﾙ送信,FAX送信,DM送付,備考";
// The 16 old-layout titles; with a free title added they make 17 fields.
const char *kOldHeader = "区分,種別,名前・会社名カナ,名前・会社名,部署,担当者,郵便番号,住所,電話番号(1),"
                         "電話番号(2),メールアドレス,FAX番号,ホームページ,性別,誕生日,備考";

QByteArray cp932(const QString &text)
{
    return Cp932Codec::fromUnicode(text);
}

// Checked rows named "r1", "r2", … and nothing else.
QList<ImportRow> namedRows(int count)
{
    // Only the name in field 4 is filled, so a trigger can pick a row by its name "rN".
    ImportChecks checks;
    QList<ImportRow> rows;
    for (int i = 1; i <= count; ++i) {
        QStringList f(25);
        f[4] = QStringLiteral("r%1").arg(i);
        rows << checks.checkNew(f, i);
    }
    return rows;
}

// Pads the given fields to 25, giving 24 commas, the field count of a new-layout file with a free
// title.
QString newRow(QStringList fields)
{
    while (fields.size() < 25)
        fields << QString();
    return fields.join(QLatin1Char(','));
}

// Three prefectures, three municipalities and one industry; values outside them, such as 農業, fail
// the matching check.
void loadMasters()
{
    auto &m = masterCache();
    m.freeItemLabel = QStringLiteral("フリー項目");
    m.todoList = MasterList<TodoRec>({{"13", "東京都"}, {"12", "千葉県"}, {"26", "京都府"}});
    m.shikuList = MasterList<ShikuRec>({{"13", "東京都", "13103", "港区"},
        {"13", "東京都", "13206", "府中市"}, {"12", "千葉県", "12224", "鎌ケ谷市"}});
    GyoChuRec g;
    g.No = 1;
    g.GyoDaiName = QStringLiteral("製造業");
    g.GyoChuName = QStringLiteral("食料品製造業");
    m.gyoChuList = MasterList<GyoChuRec>({g});
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { loadMasters(); }

    void fieldCount_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("known");
        // 18 fields is neither layout, so the count is reported but not known.
        QTest::newRow("18 fields") << QString(17, QLatin1Char(',')) << 18 << false;
        // An unclosed quote gives a count of 0.
        QTest::newRow("unclosed quote") << QStringLiteral("\"a,b") << 0 << false;
        QTest::newRow("new 24") << QString::fromUtf8(kNewHeader) << 24 << true;
        // The old titles plus a free title make 17 fields, a known layout.
        QTest::newRow("old 17") << QString::fromUtf8(kOldHeader) + QStringLiteral(",自由") << 17 << true;
    }
    void fieldCount()
    {
        QFETCH(QString, line);
        QFETCH(int, count);
        QFETCH(bool, known);
        ImportFile f(cp932(line + QStringLiteral("\r\n")));
        QCOMPARE(f.fieldCount(), count);
        QCOMPARE(f.isKnownLayout(), known);
    }

    void header_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("mismatch");
        const QString h = QString::fromUtf8(kNewHeader);
        // A mismatch is the 1-based position of the first differing title; 0 means the header
        // matches.
        QTest::newRow("new ok") << cp932(h) << 0;
        // The free title is never compared, so any text passes.
        QTest::newRow("free title anything") << cp932(h + QStringLiteral(",何でも")) << 0;
        // Titles 5 and 9 both differ; only the first, 5, is reported.
        QTest::newRow("5th and 9th differ")
            << cp932(QString(h)
                         .replace(QStringLiteral("名前・会社名,"), QStringLiteral("会社名,"))
                         .replace(QStringLiteral("都道府県"), QStringLiteral("県")))
            << 5;
        // Full-width parentheses do not match the half-width ones, so title 13 fails.
        QTest::newRow("wide parentheses")
            << cp932(QString(h).replace(QStringLiteral("電話番号(1)"), QStringLiteral("電話番号（1）")))
            << 13;
        QTest::newRow("wide katakana")
            << cp932(QString(h).replace(QStringLiteral("ﾒｰﾙ送信"), QStringLiteral("メール送信"))) << 21;
        // Quotes around a title are not part of it.
        QTest::newRow("quoted title passes")
            << cp932(QString(h).replace(QStringLiteral("区分"), QStringLiteral("\"区分\""))) << 0;
        // Surrounding blanks are kept, so " 部署" fails at 6.
        QTest::newRow("blank around a title")
            << cp932(QString(h).replace(QStringLiteral("部署"), QStringLiteral(" 部署"))) << 6;
        QTest::newRow("utf-8 file") << h.toUtf8() << 1;
        QTest::newRow("old ok") << cp932(QString::fromUtf8(kOldHeader)) << 0;
        // 17 fields is the old layout's count, so the titles are compared with the old ones and
        // differ at the first.
        QTest::newRow("new header cut to 17") << cp932(h.section(QLatin1Char(','), 0, 16)) << 1;
        // A title longer than any title is known bad where it stands; quotes inside a title are
        // not part of it; the free title is not looked at, however long.
        const QString longText(3 << 20, QChar(u'備'));
        QTest::newRow("long 24th title")
            << cp932(QString(h).replace(QStringLiteral(",備考"), QLatin1Char(',') + longText)) << 24;
        // The earlier difference at title 2 is reported, not the long title after it.
        QTest::newRow("long title after a difference")
            << cp932(QString(h)
                         .replace(QStringLiteral("区分"), QStringLiteral("区"))
                         .replace(QStringLiteral(",備考"), QLatin1Char(',') + longText))
            << 2;
        QTest::newRow("title one longer than the longest") << cp932(
            QString(h).replace(QStringLiteral("名前・会社名カナ"), QStringLiteral("名前・会社名カナ1")))
                                                           << 4;
        QTest::newRow("title split by quotes")
            << cp932(QString(h).replace(QStringLiteral("区分"), QStringLiteral("区\"\"分"))) << 0;
        QTest::newRow("long free title") << cp932(h + QLatin1Char(',') + longText) << 0;
        QTest::newRow("old header, long 16th title") << cp932(
            QString::fromUtf8(kOldHeader).replace(QStringLiteral(",備考"), QLatin1Char(',') + longText))
                                                     << 16;
    }
    void header()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, mismatch);
        // The line break ends the header line.
        ImportFile f(bytes + "\r\n");
        QCOMPARE(f.headerMismatch(), mismatch);
    }

    void records()
    {
        const QString h = QString::fromUtf8(kNewHeader) + QStringLiteral(",フリー");
        QString text = h + QStringLiteral("\r\n");
        // The quoted comma comes back as a full-width comma, and the line break inside quotes is
        // removed, giving 一丁目二番.
        text += newRow(
                    {"1", "顧客", "企業", "ｶﾅ", "\"東京都,港区\"", "", "", "", "", "", "\"一丁目\r\n二番\""})
            + QStringLiteral("\r\n");
        // An empty customer number with other content is read whole.
        text += newRow({"", "未顧客", "個人", "", "山田"}) + QStringLiteral("\r\n");
        // A blank line, a line of 24 empty fields and a trailing blank line add no record.
        text += QStringLiteral("\r\n") + QString(24, QLatin1Char(',')) + QStringLiteral("\r\n\r\n");
        ImportFile f(cp932(text));
        const auto r = f.records();
        QVERIFY(!r.incomplete);
        QCOMPARE(r.rows.size(), 2);
        QCOMPARE(r.rows[0].size(), 25);
        QCOMPARE(r.rows[0][4], QStringLiteral("東京都，港区"));
        QCOMPARE(r.rows[0][10], QStringLiteral("一丁目二番"));
        QCOMPARE(r.rows[1][1], QStringLiteral("未顧客"));
        QCOMPARE(r.rows[1][4], QStringLiteral("山田"));

        // Header only: no rows; a file that ends inside a record is incomplete.
        QCOMPARE(ImportFile(cp932(h + QStringLiteral("\r\n"))).records().rows.size(), 0);
        // The file ends inside a record with no line break, so the result is marked incomplete.
        const auto cut = ImportFile(cp932(h + QStringLiteral("\r\n1,顧客,企業"))).records();
        QVERIFY(cut.incomplete);
        QVERIFY(ImportFile(QByteArray()).isEmpty());
    }

    // A line with more items than any layout holds is one bad record: the items after the 26th
    // are not split, and the next line is read as its own record.
    void overlongLinesAreMarked()
    {
        QString text = QString::fromUtf8(kNewHeader) + QStringLiteral(",フリー\r\n");
        // 30 fields, more than the layout holds.
        QStringList wide {"1", "顧客", "企業", "ｶﾅ", "A社"};
        while (wide.size() < 30)
            wide << QStringLiteral("x");
        text += wide.join(QLatin1Char(',')) + QStringLiteral("\r\n");
        text += newRow({"2", "顧客", "企業", "", "B社"}) + QStringLiteral("\r\n");
        // Record 3 holds 31 fields, then x, then 200,000 more commas.
        text += QStringLiteral("3") + QString(30, QLatin1Char(',')) + QStringLiteral("x")
            + QString(200000, QLatin1Char(',')) + QStringLiteral("\r\n");
        text += QString(200000, QLatin1Char(',')) + QStringLiteral("\r\n"); // blank: passed over
        // Blank items after a record are passed over as before, however many.
        text += newRow({"4", "顧客", "企業", "", "D社"}) + QString(100, QLatin1Char(','))
            + QStringLiteral("\r\n");
        // A quoted name holding a comma, doubled quotes and a line break; the comma becomes
        // full-width, the rest leaves nothing, and the next field stays empty.
        text += newRow({"5", "顧客", "企業", "", "\"E社,\"\"\r\n\"\"\""}) + QStringLiteral("\r\n");
        const auto r = ImportFile(cp932(text)).records();
        QVERIFY(!r.incomplete);
        QCOMPARE(r.rows.size(), 5);
        // Overlong entries are record indices, not file lines: the first record and the third.
        QCOMPARE(r.overlong, (QList<qsizetype> {0, 2}));
        // An overlong record is still cut to 25 fields.
        QCOMPARE(r.rows[0].size(), 25);
        QCOMPARE(r.rows[0][4], QStringLiteral("A社"));
        QCOMPARE(r.rows[1][0], QStringLiteral("2"));
        QCOMPARE(r.rows[1][4], QStringLiteral("B社"));
        QCOMPARE(r.rows[2][0], QStringLiteral("3"));
        QCOMPARE(r.rows[2].size(), 25);
        QCOMPARE(r.rows[3][4], QStringLiteral("D社"));
        QCOMPARE(r.rows[4][4], QStringLiteral("E社，"));
        QCOMPARE(r.rows[4][5], QString());

        // The old layout is bounded the same way.
        QString old = QString::fromUtf8(kOldHeader) + QStringLiteral("\r\n");
        // Four fields, 30 commas and y make 34 fields, overlong in the old layout.
        old += QStringLiteral("1,0,ｶﾅ,C社") + QString(30, QLatin1Char(',')) + QStringLiteral("y\r\n");
        old += QStringLiteral("1,0,ｶﾅ,D社") + QString(12, QLatin1Char(',')) + QStringLiteral("\r\n");
        const auto o = ImportFile(cp932(old)).records();
        QCOMPARE(o.rows.size(), 2);
        QCOMPARE(o.overlong, QList<qsizetype> {0});
        QCOMPARE(o.rows[1][3], QStringLiteral("D社"));
    }

    void newLayoutMessages()
    {
        ImportChecks checks;
        // A row failing every check, in order.
        QStringList f(25);
        // Column 0 shows the counter plus one, so this row's 1 appears as 2 whatever its customer
        // number.
        f[0] = "1";
        f[2] = "企業";
        // 51 half-width kana, one over the limit the message reports.
        f[3] = QString(51, QChar(u'ｱ'));
        f[4] = "";
        f[5] = QString(51, QLatin1Char('x'));
        f[6] = QString(21, QLatin1Char('x'));
        // Six digits make a zip error.
        f[7] = "123456";
        f[8] = "北海道";
        f[9] = "港区";
        f[10] = QString(101, QLatin1Char('x'));
        f[11] = QString(101, QLatin1Char('x'));
        f[12] = QString(21, QLatin1Char('1'));
        // A phone with parentheses is an error, not a length overflow.
        f[13] = "03(1234)5678";
        f[14] = QString(101, QLatin1Char('x'));
        f[15] = "FAXX";
        f[16] = QString(101, QLatin1Char('x'));
        f[17] = "農業";
        f[23] = QString(201, QLatin1Char('x'));
        f[24] = QString(51, QLatin1Char('x'));
        const ImportRow row = checks.checkNew(f, 1);
        QCOMPARE(row.verdict, ImportRow::Verdict::Ng);
        QCOMPARE(row.text(0), QStringLiteral("2"));
        // One message per failing field, in field order, each ending with a space.
        QCOMPARE(row.text(1),
            QStringLiteral("エラーあり [名前・会社名カナ文字数オーバー] [名前・会社名未設定] "
                           "[部署文字数オーバー] [担当者文字数オーバー] [郵便番号エラー] "
                           "[都道府県表記エラー] [市区町村表記エラー] [町大字、番地文字数オーバー] "
                           "[ビル名など文字数オーバー] [電話番号(1)文字数オーバー] [電話番号(2)エラー] "
                           "[メールアドレス文字数オーバー] [FAX番号エラー] [ホームページ文字数オーバー] "
                           "[業種表記エラー] [備考文字数オーバー] [フリー項目 文字数オーバー] "));
        // A person's checks.
        QStringList p(25);
        p[2] = "個人";
        p[4] = "山田";
        p[5] = "営業部";
        p[18] = "X";
        p[19] = "2023/02/30";
        const ImportRow person = checks.checkNew(p, 2);
        QCOMPARE(person.text(1), QStringLiteral("エラーあり [性別エラー] [誕生日日付エラー] "));
        // A person's department is not shown.
        QCOMPARE(person.text(6), QString()); // no department for a person
        // The NG count adds up over every check made with the same ImportChecks.
        QCOMPARE(checks.ngCount(), 2);
        QCOMPARE(checks.summary(2).countText, QStringLiteral("2件(NG数 2件)"));
        QVERIFY(!checks.summary(2).canCommit);
    }

    void valueChecks_data()
    {
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("message");
        QTest::newRow("ok") << "1980/1/5"
                            << "";
        // Length is checked first: 11 characters fail before format or date.
        QTest::newRow("too long") << "1980/01/051"
                                  << "[誕生日文字数オーバー] ";
        QTest::newRow("letters") << "1980/ab/05"
                                 << "[誕生日書式エラー] ";
        QTest::newRow("30 february") << "1980/02/30"
                                     << "[誕生日日付エラー] ";
        // A two-digit year fails as a date, not as a format.
        QTest::newRow("two-digit year") << "80/01/05"
                                        << "[誕生日日付エラー] ";
    }
    void valueChecks()
    {
        QFETCH(QString, birthday);
        QFETCH(QString, message);
        ImportChecks checks;
        QStringList p(25);
        p[2] = "個人";
        p[4] = "山田";
        p[19] = birthday;
        const ImportRow row = checks.checkNew(p, 1);
        QCOMPARE(row.text(1),
            message.isEmpty() ? QStringLiteral("チェックＯＫ") : QStringLiteral("エラーあり ") + message);
    }

    void zipShown()
    {
        // Seven digits get a hyphen after the third; a misplaced hyphen is moved there; five
        // digits are left as they are.
        QCOMPARE(ImportChecks::zipShown("1234567"), QStringLiteral("123-4567"));
        QCOMPARE(ImportChecks::zipShown("123-4567"), QStringLiteral("123-4567"));
        QCOMPARE(ImportChecks::zipShown("12-34567"), QStringLiteral("123-4567"));
        QCOMPARE(ImportChecks::zipShown("12345"), QStringLiteral("12345"));
    }

    void oldLayoutAddress()
    {
        test::FixtureDb fx;
        db().exec(BoundSql(QStringLiteral("INSERT INTO M_ZipCode (PostNo, Todofuken, Shicho, Choumei) VALUES"
                                          " ('2730101', '千葉県', '鎌ケ谷市', '道野辺'),"
                                          " ('1830023', '東京都', '府中市', '宮町')")));
        ImportChecks checks;
        // Builds a 17-field old record with 区分 1, 種別 0, a name, and the zip and address under
        // test.
        const auto old = [&](const QString &zip, const QString &addr) {
            QStringList g(17);
            g[0] = "1";
            g[1] = "0";
            g[3] = "名前";
            g[6] = zip;
            g[7] = addr;
            return checks.checkOld(g, 1);
        };
        // The zip finds the master spelling 鎌ケ谷市 although the address uses ヶ, and the address
        // splits into prefecture, municipality and town in columns 9 to 11.
        ImportRow r = old("273-0101", "千葉県鎌ヶ谷市道野辺");
        QCOMPARE(r.text(1), QStringLiteral("データチェックＯＫ"));
        QCOMPARE(r.text(9), QStringLiteral("千葉県"));
        QCOMPARE(r.text(10), QStringLiteral("鎌ケ谷市"));
        QCOMPARE(r.text(11), QStringLiteral("道野辺"));
        // Without a zip the split follows the master cache lists, and the town keeps the rest,
        // 宮町1-2.
        r = old("", "東京都府中市宮町1-2");
        QCOMPARE(r.text(9), QStringLiteral("東京都"));
        QCOMPARE(r.text(10), QStringLiteral("府中市"));
        QCOMPARE(r.text(11), QStringLiteral("宮町1-2"));
        // A code not in the master: the 廃止 warning only, prefecture from the address.
        r = old("999-9999", "東京都どこか");
        QCOMPARE(r.verdict, ImportRow::Verdict::Warning);
        QCOMPARE(r.text(1), QStringLiteral("警告:[郵便番号を確認してください(廃止)] "));
        QCOMPARE(r.text(9), QStringLiteral("東京都"));
        // Long streets are cut into street and building.
        r = old("", QStringLiteral("東京都港区") + QString(150, QChar(u'あ')));
        QCOMPARE(r.text(11).size(), 90);
        QCOMPARE(r.text(12).size(), 60);
        // 250 characters still give 90 for the town, and the building holds 100.
        r = old("", QStringLiteral("東京都港区") + QString(250, QChar(u'あ')));
        QCOMPARE(r.text(11).size(), 90);
        QCOMPARE(r.text(12).size(), 100);
        // 区分 "2" reads 顧客, 種別 "2" reads 企業 with a person's checks.
        QStringList g(17);
        g[0] = "2";
        g[1] = "2";
        g[3] = "名前";
        g[4] = "部";
        // A full-width phone is shown half-width with hyphens.
        g[8] = "０３－１２３４－５６７８";
        g[13] = "9";
        r = checks.checkOld(g, 5);
        QCOMPARE(r.text(2), QStringLiteral("顧客"));
        QCOMPARE(r.text(3), QStringLiteral("企業"));
        QCOMPARE(r.text(6), QString());
        QCOMPARE(r.text(13), QStringLiteral("03-1234-5678"));
        QCOMPARE(r.text(1), QStringLiteral("エラーあり [性別エラー] "));
        // Column 21 shows 0 for this row.
        QCOMPARE(r.text(21), QStringLiteral("0"));
    }

    void commit()
    {
        test::FixtureDb fx;
        test::ScopedServices services;
        // A fixed clock, so the stored dates can be compared exactly.
        services.clock.current = QDateTime(QDate(2026, 12, 12), QTime(10, 11, 12));
        ImportChecks checks;
        QStringList a(25);
        a[1] = "未顧客";
        a[2] = "個人";
        // Curly apostrophes in the name and mail are stored unchanged.
        a[4] = "O’Neil";
        a[12] = "03-1234-5678";
        // A phone of blanks only is stored as NULL.
        a[13] = "  ";
        a[14] = "a’b@example.jp";
        a[18] = "女";
        a[19] = "1980/1/5";
        a[20] = "×";
        a[24] = "自由";
        QStringList b(25);
        b[1] = "顧客";
        b[2] = "企業";
        b[4] = "株式会社B";
        QList<ImportRow> rows {checks.checkNew(b, 1), checks.checkNew(a, 2)};
        // Customer numbers continue from the current maximum.
        const int before
            = db().scalar(BoundSql(QStringLiteral("SELECT MAX(CustNo_MAX) FROM T_MAX_CustNo"))).toInt();
        const auto res = ImportCommit::run(rows, QStringLiteral("CUST.CSV"));
        QCOMPARE(res.outcome, ImportCommit::Outcome::Done);
        const RowSet r = db().select(BoundSql(QStringLiteral(
            "SELECT CustNo, CustType, CustClass, CompName_Kanji, tel1_SR, tel2_SR, email, sex, birthday,"
            " MailNo_Flg, FAXNo_Flg, GyoSho, CSV_FileName, CSV_Date, NewDate, Scoop_Date, GyoDai"
            " FROM T_CUST_MAIN ORDER BY CustNo")));
        QCOMPARE(r.count(), 2);
        // The first row in the list gets the maximum plus one.
        QCOMPARE(r.value(0, "CustNo").toInt(), before + 1); // numbers in the given order
        QCOMPARE(r.text(0, "CompName_Kanji"), QStringLiteral("株式会社B"));
        QCOMPARE(r.value(1, "CustType").toInt(), 1);
        QCOMPARE(r.value(1, "CustClass").toInt(), 1);
        // The stored search phone drops its hyphens.
        QCOMPARE(r.text(1, "tel1_SR"), QStringLiteral("0312345678"));
        QVERIFY(r.isNull(1, "tel2_SR"));
        QCOMPARE(r.text(1, "email"), QStringLiteral("a’b@example.jp"));
        QCOMPARE(r.value(1, "sex").toInt(), 1);
        // The birthday is stored zero-padded.
        QCOMPARE(r.text(1, "birthday"), QStringLiteral("1980/01/05"));
        QCOMPARE(r.value(1, "MailNo_Flg").toInt(), 1);
        QCOMPARE(r.value(1, "FAXNo_Flg").toInt(), 0);
        QCOMPARE(r.value(0, "sex").toInt(), 2);
        QVERIFY(r.isNull(0, "birthday"));
        QCOMPARE(r.text(1, "GyoSho"), QStringLiteral("自由"));
        QCOMPARE(r.text(1, "CSV_FileName"), QStringLiteral("CUST.CSV"));
        // Import and creation dates both take the clock's time, formatted yyyy/MM/dd hh:mm:ss.
        QCOMPARE(r.text(1, "CSV_Date"), QStringLiteral("2026/12/12 10:11:12"));
        QCOMPARE(r.text(1, "NewDate"), QStringLiteral("2026/12/12 10:11:12"));
        QVERIFY(r.isNull(1, "Scoop_Date"));
        QCOMPARE(r.text(0, "GyoDai"), QString());
    }

    // A failure part-way leaves neither rows nor a moved counter.
    void commitFailureRollsBack()
    {
        test::FixtureDb fx;
        // The trigger refuses the tenth of twenty rows named r1 to r20.
        db().exec(BoundSql(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON T_CUST_MAIN WHEN NEW.CompName_Kanji = 'r10'"
            " BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        const int before
            = db().scalar(BoundSql(QStringLiteral("SELECT CustNo_MAX FROM T_MAX_CustNo"))).toInt();
        const QList<ImportRow> rows = namedRows(20);
        const auto res = ImportCommit::run(rows, QStringLiteral("X.CSV"));
        QCOMPARE(res.outcome, ImportCommit::Outcome::Failed);
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_CUST_MAIN"))).toInt(), 0);
        // The customer number counter is back where it started.
        QCOMPARE(
            db().scalar(BoundSql(QStringLiteral("SELECT CustNo_MAX FROM T_MAX_CustNo"))).toInt(), before);
    }

    // No room left on the database's disk: the import fails saying so, never as a failed
    // customer number, and writes nothing.
    void commitOnAFullDisk()
    {
        // Declared before the fixture database, so it is destroyed after it.
        test::FullDisk disk;
        test::FixtureDb fx;
        const QList<ImportRow> rows = namedRows(3);
        // From now on every write is refused.
        disk.fullAfter(0);
        const auto res = ImportCommit::run(rows, QStringLiteral("X.CSV"));
        QVERIFY(disk.refusedWrites() > 0);
        QCOMPARE(res.outcome, ImportCommit::Outcome::Failed);
        QVERIFY2(res.error.contains(diskFullText()), qPrintable(res.error));
        // The failure is not reported as a lock wait.
        QCOMPARE(res.lockWait, LockWaitEnd::None);
        // Lifts the limit so the count below can run.
        disk.fullAfter(1 << 30);
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_CUST_MAIN"))).toInt(), 0);
    }

    // Another PC keeping the file past the wait fails the import as such, with nothing written.
    void commitWaitingForAnotherPc()
    {
        test::FixtureDb fx;
        ImportChecks checks;
        QStringList f(25);
        f[4] = QStringLiteral("r1");
        const QList<ImportRow> rows {checks.checkNew(f, 1)};
        // A second connection to the same file; BEGIN IMMEDIATE takes SQLite's write lock and
        // holds it.
        test::OtherPc other(fx.path());
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        // A 100 ms busy timeout makes the wait end quickly; 30000 is set again afterwards.
        db().setBusyTimeoutMs(100);
        const auto res = ImportCommit::run(rows, QStringLiteral("X.CSV"));
        db().setBusyTimeoutMs(30000);
        // Ends the other connection's transaction before the count is checked.
        QVERIFY(other.exec(QStringLiteral("COMMIT")));
        QCOMPARE(res.outcome, ImportCommit::Outcome::Failed);
        QCOMPARE(res.lockWait, LockWaitEnd::TimedOut);
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_CUST_MAIN"))).toInt(), 0);
    }
};

TOLVA_TEST_MAIN(TestImport)
#include "tst_import.moc"
