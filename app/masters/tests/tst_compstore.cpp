/*
 * Tests CompStore's input check and its save against the fixture database. The table-driven checks
 * start from one valid input and spoil a single field per row. Each row expects a message prefix
 * and the widget name to focus, or both empty when the value passes. The save tests read M_Comp's
 * single row back to see how texts are trimmed and quotes stored, and that a column the input does
 * not touch keeps its value. They also check that a save into an empty table inserts the row and a
 * second save updates it.
 */
#include "common/Database.h"
#include "masters/CompStore.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/TestMain.h"

using namespace tolva;
using namespace tolva::masters;

namespace {
// An input expected to pass every check, so each row of checks_data makes exactly one field wrong.
// Fields not set here, such as the mail address, stay empty.
CompInput valid()
{
    CompInput in;
    in.compName = QStringLiteral("トルバ商事");
    in.compNameKana = QStringLiteral("ﾄﾙﾊﾞｼｮｳｼﾞ");
    in.zipCD = QStringLiteral("100-0001");
    in.todo = QStringLiteral("東京都");
    in.shiku = QStringLiteral("千代田区");
    in.address = QStringLiteral("千代田1-1");
    return in;
}
// Maps every column of M_Comp's row by field name. The map stays empty when the table holds no row
// or more than one, so a duplicated row also makes the saves' comparisons fail.
QVariantMap compRow()
{
    const RowSet rs = db().select(BoundSql(QStringLiteral("SELECT * FROM M_Comp")));
    QVariantMap m;
    if (rs.count() == 1)
        for (int c = 0; c < rs.row(0).count(); ++c)
            m.insert(rs.row(0).fieldName(c), rs.row(0).value(c));
    return m;
}
} // namespace

class TestCompStore : public QObject
{
    Q_OBJECT

private slots:
    void checks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // A name of one blank fails like an empty one, so the check looks at the trimmed text.
        QTest::newRow("name") << "name"
                              << " "
                              << "会社・店舗名が指定されていません。"
                              << "Txt_CompName";
        QTest::newRow("kana") << "kana"
                              << ""
                              << "会社・店舗名(ｶﾅ)が指定されていません。"
                              << "Txt_CompNameKana";
        QTest::newRow("zip empty") << "zip"
                                   << ""
                                   << "郵便番号が指定されていません。"
                                   << "Txt_ZipCD";
        // Rows on the postal code: a hyphen after the fourth digit and eight plain digits are both
        // refused. Seven plain digits pass, as does the valid input's three-hyphen-four form.
        QTest::newRow("zip 4-3") << "zip"
                                 << "1000-001"
                                 << "郵便番号が正しくありません。"
                                 << "Txt_ZipCD";
        QTest::newRow("zip 8 digits") << "zip"
                                      << "10000011"
                                      << "郵便番号が正しくありません。"
                                      << "Txt_ZipCD";
        QTest::newRow("zip 7 plain") << "zip"
                                     << "1000001"
                                     << ""
                                     << "";
        QTest::newRow("todo") << "todo"
                              << ""
                              << "都道府県が指定されていません。"
                              << "cbo_todo";
        QTest::newRow("shiku") << "shiku"
                               << ""
                               << "市区町村が指定されていません。"
                               << "cbo_Shiku";
        QTest::newRow("address") << "address"
                                 << "  "
                                 << "住所・番地以下が入力されていません。"
                                 << "Txt_Address";
        // Rows on the mail address: it needs a dot and may not start or end with @. A blank-only
        // address passes, since an empty mail field is not an error here.
        QTest::newRow("mail no dot") << "mail"
                                     << "a@b"
                                     << "メールアドレスが正しくありません。"
                                     << "Txt_EMAIL_PC";
        QTest::newRow("mail starts @") << "mail"
                                       << "@b.jp"
                                       << "メールアドレスが正しくありません。"
                                       << "Txt_EMAIL_PC";
        QTest::newRow("mail ends @") << "mail"
                                     << "a.b@"
                                     << "メールアドレスが正しくありません。"
                                     << "Txt_EMAIL_PC";
        QTest::newRow("mail blank") << "mail"
                                    << " "
                                    << ""
                                    << "";
    }
    void checks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        CompInput in = valid();
        if (field == "name")
            in.compName = value;
        else if (field == "kana")
            in.compNameKana = value;
        else if (field == "zip")
            in.zipCD = value;
        else if (field == "todo")
            in.todo = value;
        else if (field == "shiku")
            in.shiku = value;
        else if (field == "address")
            in.address = value;
        else if (field == "mail")
            in.emailPc = value;
        const CheckFailure f = CompStore::check(in);
        // The expected message is matched as a prefix, because the check may add more text after
        // it. An empty expected message means the check must report no failure at all.
        QVERIFY2(message.isEmpty() ? f.text.isEmpty() : f.text.startsWith(message), qPrintable(f.text));
        // The focus is compared exactly and is empty when nothing fails.
        QCOMPARE(f.focus, focus);
    }

    void saveUpdatesTheRow()
    {
        test::FixtureDb fx;
        // Keido is set before the save so the test can see that the save leaves columns outside
        // the input untouched.
        db().exec(BoundSql(QStringLiteral("UPDATE M_Comp SET Keido = '139.7'")));
        CompInput in = valid();
        // Surrounding blanks are trimmed from the post, URL and mail. In the post the ASCII
        // apostrophe is stored as ’, while the mail and URL keep theirs as typed.
        in.post = QStringLiteral(" 営業'部 ");
        in.emailPc = QStringLiteral("o'neil@a.jp");
        in.url = QStringLiteral(" http://a.jp/o'neil ");
        in.dbTitle = QStringLiteral("本社");
        in.freeItem = QStringLiteral(" ");
        CompStore::save(in);
        const QVariantMap r = compRow();
        QCOMPARE(r.value("Post").toString(), QStringLiteral("営業’部"));
        QCOMPARE(r.value("EMAIL_PC").toString(), QStringLiteral("o'neil@a.jp"));
        QCOMPARE(r.value("URL").toString(), QStringLiteral("http://a.jp/o'neil"));
        QCOMPARE(r.value("ZipCD").toString(), QStringLiteral("100-0001"));
        // The save sets initFlg to 1.
        QCOMPARE(r.value("initFlg").toInt(), 1);
        QCOMPARE(r.value("Keido").toString(), QStringLiteral("139.7"));
        // Ido reads back as an empty text after the save.
        QCOMPARE(r.value("Ido").toString(), QString(""));
        // DBTitle is read back through load() rather than from the raw row, which also checks that
        // load() sees the saved value.
        QCOMPARE(CompStore::load()->value("DBTitle").toString(), QStringLiteral("本社"));
    }

    void saveInsertsAMissingRow()
    {
        test::FixtureDb fx;
        db().exec(BoundSql(QStringLiteral("DELETE FROM M_Comp")));
        // load() gives nothing when M_Comp is empty, and the save must then insert a row.
        QVERIFY(!CompStore::load());
        CompStore::save(valid());
        const QVariantMap r = compRow();
        QCOMPARE(r.value("CompName").toString(), QStringLiteral("トルバ商事"));
        QCOMPARE(r.value("initFlg").toInt(), 1);
        CompStore::save(valid()); // a second save updates the one row
        // The count stays at one, so the second save updated the row rather than adding another.
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM M_Comp"))).toInt(), 1);
    }
};

TOLVA_TEST_MAIN(TestCompStore)
#include "tst_compstore.moc"
