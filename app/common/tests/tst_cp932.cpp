/*
 * Checks the CP932 codec: strict encoding and decoding of known characters, how strict mode
 * reports unmappable text and bad bytes and how lenient mode replaces them, agreement with the
 * system iconv over every byte, byte pair and basic-plane character, and the direct UTF-8 path.
 */
#include "common/Cp932Codec.h"
#include "testsupport/TestMain.h"
#include <QtTest>

#include <iconv.h>

using namespace tolva;

class TestCp932 : public QObject
{
    Q_OBJECT

private slots:
    void cp932Encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // Each row must encode to exactly these bytes and decode back to the same text; the empty
        // row checks that empty text maps to empty bytes.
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
        // Two unmappable characters: one inside the basic plane and one made of a surrogate pair.
        const QString text = QStringLiteral("a鷗b😀c");
        const auto lenient = Cp932Codec::encode(text, Cp932Codec::Mode::Lenient);
        QVERIFY(lenient.ok);
        // Lenient mode writes one "?" for each unmappable character, the surrogate pair included.
        QCOMPARE(lenient.bytes, QByteArray("a?b?c"));

        const auto strict = Cp932Codec::encode(text, Cp932Codec::Mode::Strict);
        QVERIFY(!strict.ok);
        // Strict mode stops at the first unmappable character, reports its index and the character
        // itself, and returns no bytes.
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

    // Every byte, every byte pair and every character of the basic plane converts exactly as a
    // direct iconv "CP932" call does, and so does a long mixed text in one piece.
    void cp932SameAsIconv()
    {
        // Converts in one call into a buffer four times the input plus 16 bytes. Success needs no
        // error and all input consumed, so a cut-short sequence counts as a failure. The output is
        // then cut to what was written.
        auto viaIconv = [](const char *to, const char *from, const QByteArray &in, QByteArray *out) {
            iconv_t cd = iconv_open(to, from);
            out->resize(in.size() * 4 + 16);
            char *i = const_cast<char *>(in.constData());
            size_t il = size_t(in.size());
            char *o = out->data();
            size_t ol = size_t(out->size());
            const bool ok = iconv(cd, &i, &il, &o, &ol) != size_t(-1) && il == 0;
            iconv_close(cd);
            out->resize(out->size() - qsizetype(ol));
            return ok;
        };
        auto utf16 = [](const QByteArray &le) {
            return QString(reinterpret_cast<const QChar *>(le.constData()), le.size() / 2);
        };
        QByteArray expected;
        QByteArray mixed;
        // Starting b at -1 makes each lead byte also be tried alone, before every pair that starts
        // with it.
        for (int a = 0; a < 256; ++a) {
            for (int b = -1; b < 256; ++b) {
                QByteArray in(1, char(a));
                if (b >= 0)
                    in.append(char(b));
                const bool ok = viaIconv("UTF-16LE", "CP932", in, &expected);
                const auto got = Cp932Codec::decode(in, Cp932Codec::Mode::Strict);
                // The codec must fail exactly where iconv fails, and otherwise give the same text.
                if (got.ok != ok || (ok && got.text != utf16(expected)))
                    QFAIL(qPrintable(QStringLiteral("decode %1").arg(QString::fromLatin1(in.toHex()))));
                // About one in five of the good pairs goes into the long text, which is decoded
                // afterwards in one piece.
                if (ok && b >= 0 && (a * 7 + b) % 5 == 0)
                    mixed += in;
            }
        }
        QVERIFY(viaIconv("UTF-16LE", "CP932", mixed, &expected));
        QCOMPARE(Cp932Codec::decode(mixed, Cp932Codec::Mode::Strict).text, utf16(expected));

        for (int u = 0; u < 0x10000; ++u) {
            // Surrogate halves are skipped, because none is a character on its own.
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            const QString ch {QChar(char16_t(u))};
            const QByteArray le(reinterpret_cast<const char *>(ch.utf16()), 2);
            const bool ok = viaIconv("CP932", "UTF-16LE", le, &expected);
            const auto got = Cp932Codec::encode(ch, Cp932Codec::Mode::Strict);
            if (got.ok != ok || (ok && got.bytes != expected))
                QFAIL(qPrintable(QStringLiteral("encode U+%1").arg(u, 4, 16, QLatin1Char('0'))));
        }
    }

    void cp932BadBytes()
    {
        // 0x82 0x20 is a lead byte with an invalid trail byte; 0x81 at the end is cut short.
        const QByteArray bytes("A\x82\x20"
                               "B\x81",
            5);
        const auto strict = Cp932Codec::decode(bytes, Cp932Codec::Mode::Strict);
        QVERIFY(!strict.ok);
        // The offset is that of the lead byte of the first bad sequence.
        QCOMPARE(strict.badOffset, 1);
        const auto lenient = Cp932Codec::decode(bytes, Cp932Codec::Mode::Lenient);
        // In lenient mode each bad lead byte becomes the replacement character shown, while the
        // invalid trail byte 0x20 stays as a space.
        QCOMPARE(lenient.text, QStringLiteral("A・ B・"));
    }

    // Straight from UTF-8 the bytes are those of the lenient UTF-16 path, for every basic-plane
    // character and beyond it; a malformed sequence becomes "?" a byte and the rest survives.
    void cp932FromUtf8()
    {
        QString all;
        // Starts from 1, leaving out NUL, and skips surrogate halves.
        for (char32_t u = 1; u < 0x10000; ++u)
            if (u < 0xD800 || u > 0xDFFF)
                all += QChar(char16_t(u));
        all += QStringLiteral("a鷗b😀c");
        QByteArray out("kept");
        // appendUtf8 adds to what the array already holds, so the prefix must survive.
        Cp932Codec::appendUtf8(out, all.toUtf8());
        QCOMPARE(out, QByteArray("kept") + Cp932Codec::fromUnicode(all));

        QByteArray bad;
        // The literal is split wherever a following letter would otherwise extend the hex escape.
        // The five bytes between A and B give five "?", the two after B give two, and the one
        // after C gives one.
        Cp932Codec::appendUtf8(bad, QByteArrayView("A\xFF\xC0\x80\xE5\xB1" "B\xF0\x9F" "C\xE5"));
        QCOMPARE(bad, QByteArray("A????" "?B??" "C?"));
    }
};

TOLVA_TEST_MAIN(TestCp932)
#include "tst_cp932.moc"
