/*
 * Table-driven tests of the pure text helpers in LabelText. labelAddress builds the CRLF-joined
 * address block of a DM label. postcardAddress and nameLines split the same record into the
 * postcard's address and name parts. zipDigits cuts a postal code into seven character slots, and
 * postcardNumberLine formats the running and customer numbers. row() builds each DMRow with a
 * fixed prefecture, city line and numbers, so only the varied parts change between cases.
 */
#include "labels/LabelText.h"
#include "testsupport/TestMain.h"

using namespace tolva::labels;

namespace {
// The prefecture and city line are fixed, so every expectation uses them joined as addr. The fixed
// prtNo "1" and custNo "000123" play no part in the address texts.
DMRow row(const QString &zip, const QString &building, const QString &company, const QString &post,
    const QString &tanto)
{
    DMRow r;
    r.prtNo = QStringLiteral("1");
    r.custNo = QStringLiteral("000123");
    r.zip = zip;
    r.todo = QStringLiteral("東京都");
    r.shiku = QStringLiteral("千代田区千代田１－１");
    r.building = building;
    r.company = company;
    r.post = post;
    r.tanto = tanto;
    return r;
}
} // namespace

class TestLabelText : public QObject
{
    Q_OBJECT
private slots:
    void labelAddress_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("building");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("post");
        QTest::addColumn<QString>("tanto");
        QTest::addColumn<QString>("expected");
        const QString addr = QStringLiteral("東京都千代田区千代田１－１");
        // The full block has seven lines: postal code, address, building, a blank line, company,
        // department and contact. The other rows show that empty parts drop their lines while the
        // blank separator always stays. With no names at all, the block ends in "\r\n\r\n".
        QTest::newRow("everything") << "〒100-0001"
                                    << "テストビル３階"
                                    << "テスト商事"
                                    << "営業部"
                                    << "山田 様"
                                    << "〒100-0001\r\n" + addr
                + "\r\nテストビル３階\r\n\r\nテスト商事\r\n営業部\r\n山田 様";
        QTest::newRow("no postal code") << ""
                                        << ""
                                        << "テスト商事"
                                        << ""
                                        << "ご担当者 様" << addr + "\r\n\r\nテスト商事\r\nご担当者 様";
        QTest::newRow("contact only") << "〒100-0001"
                                      << ""
                                      << ""
                                      << ""
                                      << "山田 様"
                                      << "〒100-0001\r\n" + addr + "\r\n\r\n山田 様";
        QTest::newRow("no names") << "〒100-0001"
                                  << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "〒100-0001\r\n" + addr + "\r\n\r\n";
        QTest::newRow("department only") << ""
                                         << ""
                                         << ""
                                         << "総務部 御中"
                                         << "" << addr + "\r\n\r\n総務部 御中";
    }
    void labelAddress()
    {
        QFETCH(QString, zip);
        QFETCH(QString, building);
        QFETCH(QString, company);
        QFETCH(QString, post);
        QFETCH(QString, tanto);
        QFETCH(QString, expected);
        QCOMPARE(tolva::labels::labelAddress(row(zip, building, company, post, tanto)), expected);
    }

    // The postcard address is the address plus the building on a second line. The name lines are
    // company, department and contact with empty parts left out, so an empty department leaves two
    // lines.
    void postcardTexts()
    {
        const DMRow r = row("〒100-0001", "テストビル", "テスト商事", "", "山田 様");
        QCOMPARE(postcardAddress(r), QStringLiteral("東京都千代田区千代田１－１\r\nテストビル"));
        QCOMPARE(nameLines(r), QStringLiteral("テスト商事\r\n山田 様"));
        QCOMPARE(postcardAddress(row("", "", "", "", "")), QStringLiteral("東京都千代田区千代田１－１"));
        QCOMPARE(nameLines(row("", "", "", "営業部", "")), QStringLiteral("営業部"));
    }

    void zipDigits_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QStringList>("digits");
        // The rows pin the rule: 〒, the ASCII hyphen and ― are dropped. A full-width hyphen or a
        // blank takes a slot, which pushes the seventh digit off. Extra digits are cut, and short
        // input is padded with empty strings up to seven.
        QTest::newRow("mark and hyphen") << "〒123-4567" << QStringList {"1", "2", "3", "4", "5", "6", "7"};
        QTest::newRow("digits only") << "1234567" << QStringList {"1", "2", "3", "4", "5", "6", "7"};
        QTest::newRow("horizontal bar") << "〒123―4567" << QStringList {"1", "2", "3", "4", "5", "6", "7"};
        QTest::newRow("full-width hyphen kept")
            << "〒123－4567" << QStringList {"1", "2", "3", "－", "4", "5", "6"};
        QTest::newRow("blank kept") << "〒123 4567" << QStringList {"1", "2", "3", " ", "4", "5", "6"};
        QTest::newRow("more than seven cut")
            << "〒123-45678" << QStringList {"1", "2", "3", "4", "5", "6", "7"};
        QTest::newRow("short") << "〒123" << QStringList {"1", "2", "3", "", "", "", ""};
        QTest::newRow("empty") << "" << QStringList {"", "", "", "", "", "", ""};
    }
    void zipDigits()
    {
        QFETCH(QString, zip);
        QFETCH(QStringList, digits);
        QCOMPARE(tolva::labels::zipDigits(zip), digits);
    }

    void numberLine_data()
    {
        QTest::addColumn<int>("cust");
        QTest::addColumn<int>("prtNo");
        QTest::addColumn<QString>("expected");
        // A flag value of 1 turns a part on. With both on, the running number comes first, as in
        // "(7-000123)". With both off, the line is empty, without parentheses.
        QTest::newRow("neither") << 0 << 0 << "";
        QTest::newRow("customer number") << 1 << 0 << "(000123)";
        QTest::newRow("running number") << 0 << 1 << "(7)";
        QTest::newRow("both") << 1 << 1 << "(7-000123)";
    }
    void numberLine()
    {
        QFETCH(int, cust);
        QFETCH(int, prtNo);
        QFETCH(QString, expected);
        // The customer number is the first argument and the running number the second, followed by
        // their flags in the same order.
        QCOMPARE(postcardNumberLine(QStringLiteral("000123"), QStringLiteral("7"), cust, prtNo), expected);
    }
};

TOLVA_TEST_MAIN(TestLabelText)
#include "tst_labeltext.moc"
