/*
 * Data-driven checks of versionPageEntry, which finds a tag on a page and returns the text between
 * the 【 that follows it and the next 】. lookUp_data builds one row per case: the page, the tag
 * asked for, whether an entry should be found, and its expected value. lookUp fetches each row and
 * compares the result. Together the rows fix these rules: tag matching ignores case in both
 * directions, the value is kept exactly as written, the first entry wins, and a tag that is not
 * followed by 【 is passed over.
 */
#include "common/VersionPage.h"
#include "testsupport/TestMain.h"

using namespace tolva;

class TestVersionPage : public QObject
{
    Q_OBJECT
private slots:
    void lookUp_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "<p>PATRONAREL【2.0.26.0】</p>"
                               << "PATRONAREL" << true << "2.0.26.0";
        QTest::newRow("tag in lower case") << "patronarel【2.0.26.0】"
                                           << "PATRONAREL" << true << "2.0.26.0";
        QTest::newRow("asked in lower case") << "GYODAIREL【12】"
                                             << "gyodairel" << true << "12";
        QTest::newRow("value keeps case and blanks") << "X【 Ab c 】"
                                                     << "X" << true << " Ab c ";
        QTest::newRow("empty value") << "X【】"
                                     << "X" << true << "";
        // With no closing bracket there is no entry at all rather than an empty one, so found is
        // false.
        QTest::newRow("no closing bracket") << "X【1.0"
                                            << "X" << false << "";
        // The value runs to the first 】 after the opening bracket, even when that bracket closes a
        // later entry, so Y's tag ends up inside X's value.
        QTest::newRow("closing bracket of a later entry") << "X【1 Y【2】"
                                                          << "X" << true << "1 Y【2";
        QTest::newRow("first entry wins") << "X【1】X【2】"
                                          << "X" << true << "1";
        QTest::newRow("missing") << "Y【1】"
                                 << "X" << false << "";
        // The first X is followed by a blank, not 【, so the search carries on and finds the second
        // X.
        QTest::newRow("tag without its bracket") << "X 1】 X【2】"
                                                 << "X" << true << "2";
        // "ß" upper-cases to two letters; positions must not move for the value after it.
        QTest::newRow("letters that grow in upper case") << "ßßX【v】"
                                                         << "X" << true << "v";
    }
    void lookUp()
    {
        QFETCH(QString, page);
        QFETCH(QString, tag);
        QFETCH(bool, found);
        QFETCH(QString, value);
        const std::optional<QString> got = versionPageEntry(page, tag);
        // has_value is compared first, so a missing entry fails cleanly instead of dereferencing
        // an empty optional.
        QCOMPARE(got.has_value(), found);
        if (found)
            QCOMPARE(*got, value);
    }
};

TOLVA_TEST_MAIN(TestVersionPage)
#include "tst_versionpage.moc"
