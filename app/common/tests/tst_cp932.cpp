#include "common/Cp932Codec.h"
#include "testsupport/TestMain.h"

using namespace tolva;

class TestCp932 : public QObject
{
    Q_OBJECT

private slots:
    void cp932Encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("wave dash FF5E") << "～" << QByteArray("\x81\x60");
        QTest::newRow("minus FF0D") << "－" << QByteArray("\x81\x7C");
        QTest::newRow("NEC circled one") << "①" << QByteArray("\x87\x40");
        QTest::newRow("IBM taka") << "髙" << QByteArray("\xFB\xFC");
        QTest::newRow("half-width kana") << "ﾔﾏﾀﾞ" << QByteArray("\xD4\xCF\xC0\xDE");
        QTest::newRow("ASCII and kanji") << "A山" << QByteArray("A\x8E\x52");
        QTest::newRow("empty") << "" << QByteArray();
    }
    void cp932Encode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const auto strict = Cp932Codec::encode(text, Cp932Codec::Mode::Strict);
        QVERIFY(strict.ok);
        QCOMPARE(strict.bytes, bytes);
        const auto back = Cp932Codec::decode(bytes, Cp932Codec::Mode::Strict);
        QVERIFY(back.ok);
        QCOMPARE(back.text, text);
    }

    void cp932Unmappable()
    {
        const QString text = QStringLiteral("a鷗b😀c");
        const auto lenient = Cp932Codec::encode(text, Cp932Codec::Mode::Lenient);
        QVERIFY(lenient.ok);
        QCOMPARE(lenient.bytes, QByteArray("a?b?c"));

        const auto strict = Cp932Codec::encode(text, Cp932Codec::Mode::Strict);
        QVERIFY(!strict.ok);
        QCOMPARE(strict.badIndex, 1);
        QCOMPARE(strict.badChar, QStringLiteral("鷗"));
        QVERIFY(strict.bytes.isEmpty());

        // the index is a text index, also after a character outside the basic plane
        const auto second = Cp932Codec::encode(QStringLiteral("𠮷x"), Cp932Codec::Mode::Strict);
        QCOMPARE(second.badIndex, 0);
        QCOMPARE(second.badChar, QStringLiteral("𠮷"));
        const auto third = Cp932Codec::encode(QStringLiteral("山😀鷗"), Cp932Codec::Mode::Strict);
        QCOMPARE(third.badIndex, 1);
    }

    void cp932BadBytes()
    {
        // 0x82 0x20 is a lead byte with an invalid trail byte; 0x81 at the end is cut short.
        const QByteArray bytes("A\x82\x20"
                               "B\x81",
            5);
        const auto strict = Cp932Codec::decode(bytes, Cp932Codec::Mode::Strict);
        QVERIFY(!strict.ok);
        QCOMPARE(strict.badOffset, 1);
        const auto lenient = Cp932Codec::decode(bytes, Cp932Codec::Mode::Lenient);
        QCOMPARE(lenient.text, QStringLiteral("A・ B・"));
    }
};

TOLVA_TEST_MAIN(TestCp932)
#include "tst_cp932.moc"
