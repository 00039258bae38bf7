/*
 * Tests for TextWidth, which converts between full-width and half-width Japanese text. Round-trip
 * rows must convert both ways. narrowOnly rows narrow text that cannot come back unchanged.
 * wideJoinsOnlyWhatExists checks that widening merges a half-width voicing mark into the kana
 * before it only where a combined full-width character exists. halfKana and isAllKana cover
 * turning hiragana into half-width katakana and checking that a string is kana only.
 */
#include "common/TextWidth.h"
#include "testsupport/TestMain.h"

using namespace tolva;

class TestTextWidth : public QObject
{
    Q_OBJECT

private slots:
    // Pairs that convert both ways.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("wide");
        QTest::addColumn<QString>("narrow");
        // One full-width voiced kana narrows to two half-width characters, a base plus a mark, and
        // widening joins the pair back into one character.
        QTest::newRow("voiced") << "ガ"
                                << "ｶﾞ";
        QTest::newRow("semi-voiced") << "パピプペポ"
                                     << "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ";
        QTest::newRow("vu") << "ヴ"
                            << "ｳﾞ";
        QTest::newRow("long vowel") << "ー"
                                    << "ｰ";
        QTest::newRow("letter") << "Ａ"
                                << "A";
        QTest::newRow("ideographic space") << "　"
                                           << " ";
        QTest::newRow("punctuation") << "。「」、・"
                                     << "｡｢｣､･";
        QTest::newRow("small kana") << "ァッョ"
                                    << "ｧｯｮ";
        QTest::newRow("word") << "ヤマダ　タロウ１２３"
                              << "ﾔﾏﾀﾞ ﾀﾛｳ123";
        QTest::newRow("symbols") << "！＂＃～＼"
                                 << "!\"#~\\";
    }
    void roundTrip()
    {
        QFETCH(QString, wide);
        QFETCH(QString, narrow);
        // Both directions are checked on the same row, so each entry here must map one to one.
        QCOMPARE(TextWidth::narrow(wide), narrow);
        QCOMPARE(TextWidth::wide(narrow), wide);
    }

    void narrowOnly_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Hiragana and kanji have no half-width form and pass through unchanged.
        QTest::newRow("hiragana and kanji stay") << "やまだ山田"
                                                 << "やまだ山田";
        // Small ヮ, ヵ and ヶ narrow to full-size half-width letters, so the small forms are lost and
        // these rows cannot round-trip.
        QTest::newRow("small wa, ka, ke") << "ヮヵヶ"
                                          << "ﾜｶｹ";
        // Stand-alone full-width voicing marks narrow to the half-width marks.
        QTest::newRow("voicing marks") << "゛゜"
                                       << "ﾞﾟ";
    }
    void narrowOnly()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(TextWidth::narrow(in), out);
    }

    void wideJoinsOnlyWhatExists_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // ア has no voiced form, so ｱﾞ widens to ア followed by the stand-alone mark ゛ instead of
        // joining; likewise カ has no semi-voiced form.
        QTest::newRow("mark after a vowel") << "ｱﾞ"
                                            << "ア゛";
        QTest::newRow("semi-voiced mark after ka") << "ｶﾟ"
                                                   << "カ゜";
        // A mark with nothing before it becomes the stand-alone full-width mark.
        QTest::newRow("lone mark") << "ﾞ"
                                   << "゛";
    }
    void wideJoinsOnlyWhatExists()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(TextWidth::wide(in), out);
    }

    void halfKana_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Hiragana come out as half-width katakana, with voicing split off as a separate mark: だ
        // gives ﾀﾞ.
        QTest::newRow("hiragana") << "やまだ"
                                  << "ﾔﾏﾀﾞ";
        QTest::newRow("mixed") << "がっこう・ヴぁ"
                               << "ｶﾞｯｺｳ･ｳﾞｧ";
        // The hiragana vu also maps to ｳ plus the voicing mark.
        QTest::newRow("vu hiragana") << "ゔ"
                                     << "ｳﾞ";
        // Kanji stay as they are while the kana around them are narrowed.
        QTest::newRow("kanji stays") << "山田たろう"
                                     << "山田ﾀﾛｳ";
    }
    void halfKana()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(TextWidth::halfKana(in), out);
    }

    void isAllKana()
    {
        // Hiragana, katakana with the long-vowel mark and half-width kana with a voicing mark all
        // count as kana. A kanji or a Latin letter fails the check, and so does an empty string.
        QVERIFY(TextWidth::isAllKana(QStringLiteral("やまだ")));
        QVERIFY(TextWidth::isAllKana(QStringLiteral("ヤマダー")));
        QVERIFY(TextWidth::isAllKana(QStringLiteral("ﾔﾏﾀﾞ")));
        QVERIFY(!TextWidth::isAllKana(QStringLiteral("山田")));
        QVERIFY(!TextWidth::isAllKana(QStringLiteral("やまd")));
        QVERIFY(!TextWidth::isAllKana(QString()));
    }
};

TOLVA_TEST_MAIN(TestTextWidth)
#include "tst_textwidth.moc"
