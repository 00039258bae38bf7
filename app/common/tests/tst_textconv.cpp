/*
 * Table-driven Qt tests pin down the common text helpers: timestamp formatting, digit extraction,
 * line-break removal, cleaning, splitting and counting CSV fields, and UTF-8 percent-encoding.
 * Each _data slot adds columns and named rows. The matching slot fetches one row at a time and
 * compares the helper's result with the expected column.
 */
#include "common/Clock.h"
#include "common/TextConv.h"
#include "testsupport/TestMain.h"

using namespace tolva;

class TestTextConv : public QObject
{
    Q_OBJECT

private slots:
    // The stored form, written out by hand, against Qt's own formatting of it.
    void storedTimestamp_data()
    {
        QTest::addColumn<QDateTime>("at");
        // The rows cover two-digit fields, single-digit fields that must be zero-padded (3:04:05
        // must read 03:04:05), midnight on a leap day, and a year below 1000 that the helper must
        // pad the same way Qt's yyyy does.
        QTest::newRow("ordinary") << QDateTime(QDate(2026, 12, 13), QTime(21, 45, 59));
        QTest::newRow("single digits") << QDateTime(QDate(2026, 1, 5), QTime(3, 4, 5));
        QTest::newRow("midnight") << QDateTime(QDate(2000, 2, 29), QTime(0, 0, 0));
        QTest::newRow("three-digit year") << QDateTime(QDate(999, 12, 31), QTime(23, 59, 59));
    }
    void storedTimestamp()
    {
        QFETCH(QDateTime, at);
        // The expected text comes from Qt's own formatter, so 2026-01-05 03:04:05 must give
        // 2026/01/05 03:04:05.
        QCOMPARE(tolva::storedTimestamp(at), at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
        // An invalid, default-constructed QDateTime must give an empty string rather than
        // placeholder text; this is checked again on every row.
        QCOMPARE(tolva::storedTimestamp(QDateTime()), QString());
    }

    void getNumOnly_data()
    {
        // Full-width digits count as digits and come out as ASCII, so （０３）１２３４－５６７８ gives
        // 0312345678; hyphens, brackets, blanks, Latin letters and kana are all dropped.
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("hyphens") << "03-1234-5678"
                                 << "0312345678";
        QTest::newRow("full-width digits and brackets") << "（０３）１２３４－５６７８"
                                                        << "0312345678";
        // Only 0, 6, 1 and 2 survive here, in order, giving 0612.
        QTest::newRow("blanks, letters, half-width kana") << " TEL 06 ｶﾅ 12 "
                                                          << "0612";
        QTest::newRow("no digits") << "なし-abc"
                                   << "";
        // Input with no digits and empty input both give an empty string, not a zero.
        QTest::newRow("empty") << ""
                               << "";
    }
    void getNumOnly()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(GetNumOnly(in), out);
    }

    void dltCrLf_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // CR LF pairs, a lone CR and a lone LF are each removed rather than replaced by a blank,
        // so the four pieces join as abcd.
        QTest::newRow("pairs, lone CR and LF") << "a\r\nb\rc\nd\r\n"
                                               << "abcd";
        // Only CR and LF go; tabs and blanks pass through unchanged, even at the ends.
        QTest::newRow("tabs and blanks stay") << " a\tb "
                                              << " a\tb ";
        QTest::newRow("only breaks") << "\r\n\n\r"
                                     << "";
    }
    void dltCrLf()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(DltCRLF(in), out);
    }

    void csvItemClean_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Double quotes are removed, the ASCII apostrophe becomes a right single quotation mark
        // and the comma becomes a full-width comma, so the value can no longer break a CSV line.
        QTest::newRow("quotes, apostrophe, comma") << "\"O'Neil, Inc\""
                                                   << "O’Neil， Inc";
        // Only half-width blanks are trimmed from the ends; the ideographic space stays, so the
        // result is 山田 followed by the ideographic space.
        QTest::newRow("outer half-width blanks only") << "  山田　 "
                                                      << "山田　";
        // The two blanks before the trailing CR LF survive, so the blanks are trimmed before the
        // line break is removed: ' abc  \r\n' gives 'abc  '.
        QTest::newRow("blanks before a trailing break stay") << " abc  \r\n"
                                                             << "abc  ";
        // The C1 control character U+0080 is deleted outright.
        QTest::newRow("U+0080 removed") << QString::fromUtf16(u"a\u0080b") << "ab";
        QTest::newRow("empty") << ""
                               << "";
        // A blank between words is never trimmed.
        QTest::newRow("plain, inner blank kept") << "山田 太郎"
                                                 << "山田 太郎";
        QTest::newRow("one leading blank") << " a"
                                           << "a";
        QTest::newRow("one trailing blank") << "a "
                                            << "a";
    }
    void csvItemClean()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(CsvItemClean(in), out);
    }

    void getCsvItem_data()
    {
        // Fields are numbered from 1; an n of zero, below zero or past the last field gives an
        // empty string.
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("out");
        QTest::newRow("second") << "a,b,c" << 2 << "b";
        QTest::newRow("past the end") << "a,b,c" << 4 << "";
        QTest::newRow("zero") << "a,b,c" << 0 << "";
        QTest::newRow("negative") << "a,b,c" << -1 << "";
        // Quotes do not protect a comma here: the line splits at the first comma, and field 1 is
        // the opening quote plus x, cleaned to x.
        QTest::newRow("quoted comma is split") << "\"x,y\",z" << 1 << "x";
        // The returned field goes through the same apostrophe substitution as CsvItemClean.
        QTest::newRow("apostrophe") << "it's,b" << 1 << "it’s";
        QTest::newRow("empty field") << "a,,c" << 2 << "";
        QTest::newRow("empty line") << "" << 1 << "";
    }
    void getCsvItem()
    {
        QFETCH(QString, line);
        QFETCH(int, n);
        QFETCH(QString, out);
        // The separator is passed in explicitly; every row uses a comma.
        QCOMPARE(GetCsvItem(line, QStringLiteral(","), n), out);
    }

    void csvItemCount_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("count");
        // An empty line counts as zero fields; otherwise there is one more field than separating
        // commas, so ,, holds three empty fields.
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("one") << "a" << 1;
        QTest::newRow("two") << "a,b" << 2;
        QTest::newRow("only commas") << ",," << 3;
        // Unlike GetCsvItem, counting honours quotes: the comma inside the quoted a,b does not
        // split, so the line has 2 fields.
        QTest::newRow("quoted comma") << "\"a,b\",c" << 2;
        // When the quotes do not balance, the count is 0 rather than a partial count; the next row
        // expects 0 for a doubled quote inside a quoted field too.
        QTest::newRow("unclosed quote") << "a,\"b,c" << 0;
        QTest::newRow("doubled quote") << "\"a\"\"b\",c" << 0;
        // A quoted field that closes at the very end of the line still counts, giving 2.
        QTest::newRow("quote at the end") << "a,\"b\"" << 2;
    }
    void csvItemCount()
    {
        QFETCH(QString, line);
        QFETCH(int, count);
        QCOMPARE(CsvItemCount(line), count);
    }

    void urlEncode_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Each UTF-8 byte of a character that is not kept becomes upper-case %XX, and a blank
        // becomes +, so each kanji turns into three escapes.
        QTest::newRow("kanji and blank") << "東京 都"
                                         << "%E6%9D%B1%E4%BA%AC+%E9%83%BD";
        // Letters, digits and - _ . * @ pass through unchanged, while ~ / ? are escaped.
        QTest::newRow("kept") << "a-b_c.d*e@Z9"
                              << "a-b_c.d*e@Z9";
        QTest::newRow("ASCII symbols") << "~/?"
                                       << "%7E%2F%3F";
        QTest::newRow("two bytes") << "é"
                                   << "%C3%A9";
        // This character is a surrogate pair inside QString but must come out as its single
        // four-byte UTF-8 sequence, not as two escaped halves.
        QTest::newRow("outside the basic plane") << "𠮷"
                                                 << "%F0%A0%AE%B7";
        QTest::newRow("control") << "\n"
                                 << "%0A";
        QTest::newRow("empty") << ""
                               << "";
    }
    void urlEncode()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(UrlEncodeUTF8(in), out);
    }
};

TOLVA_TEST_MAIN(TestTextConv)
#include "tst_textconv.moc"
