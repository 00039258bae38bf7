/*
 * Sends mail through a local SMTP test server, or composes it without sending, and checks the raw
 * bytes. It then has Python's email package parse those bytes to confirm that subject, sender
 * name, addresses and body come back exactly as given. The receivedExactly rows choose between the
 * ISO-2022-JP/7bit path and the UTF-8/base64 path by whether the text fits JIS. The other slots
 * call MailMessage's helpers directly: encoded-word splitting, the ISO-2022-JP encoder compared
 * byte for byte with glibc's iconv, and the Date header. One server is started in initTestCase and
 * emptied by init before each slot, so received().at(0) is always the current slot's mail.
 */
#include "mail/MailMessage.h"
#include "mail/MailSender.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <iconv.h>

using namespace tolva;
using namespace tolva::mail;
using namespace tolva::test;

namespace {

// What Python's email package makes of the received bytes.
QJsonObject parsedByPython(const QByteArray &raw)
{
    // The default policy decodes encoded words and the transfer encoding. CRLF in the body is
    // folded to LF so the comparison does not depend on line-end form. subject_lines counts
    // Subject headers, which an injected header line would push above one.
    static const char *script = R"PY(
import email, email.policy, json, sys
m = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
f = m['from'].addresses[0]
print(json.dumps({
  "subject": str(m['subject']),
  "from_name": f.display_name, "from_addr": f.addr_spec,
  "to": m['to'].addresses[0].addr_spec,
  "body": m.get_content().replace('\r\n', '\n'),
  "charset": m.get_content_charset(), "cte": m['content-transfer-encoding'],
  "subject_lines": sum(1 for k in m.keys() if k.lower() == 'subject'),
  "bcc": m['bcc'] is not None,
  "date": str(m['date']), "message_id": str(m['message-id']),
}))
)PY";
    QProcess py;
    // The interpreter path is fixed. If it is missing, nothing is read back, the object is empty,
    // and the comparisons fail instead of being skipped.
    py.start("/usr/bin/python3", {"-c", script});
    py.write(raw);
    // Closing stdin is what lets the script's read() return; without it the child would wait until
    // the 20 s limit.
    py.closeWriteChannel();
    py.waitForFinished(20000);
    // After a timeout or crash the output is empty or cut short, fromJson fails, and object() is
    // empty, so every compared value reads as an empty string or false.
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

MailSetInfo settingsFor(const SmtpTestServer &smtp)
{
    // Minimal settings for an unauthenticated send to the given loopback server from a fixed
    // sender address.
    MailSetInfo s;
    s.noDataFlg = 0;
    s.mailSV = "127.0.0.1";
    s.mailPort = smtp.portText();
    s.mailAddr = "sender@example.jp";
    return s;
}

MailTransport quickTransport()
{
    MailTransportOptions o;
    // A 10 s bound makes a stalled exchange fail the slot instead of hanging the whole run.
    o.timeoutMs = 10000;
    o.plainPasswordAllowed = true; // the test servers offer no STARTTLS
    return MailTransport(o);
}

bool sevenBit(const QByteArray &bytes)
{
    // Any byte with the top bit set fails the check; an empty array counts as 7-bit.
    for (char c : bytes)
        if (static_cast<unsigned char>(c) > 0x7F)
            return false;
    return true;
}

// glibc's own ISO-2022-JP conversion of text, ending in ASCII.
std::optional<QByteArray> iconvIso2022Jp(const QString &text)
{
    // A fresh converter per call means each text starts in the ASCII shift state.
    iconv_t cd = iconv_open("ISO-2022-JP", "UTF-8");
    QByteArray utf8 = text.toUtf8();
    // Four bytes out per byte in, plus 16, leaves room for the escapes. For example, one kanji is
    // 3 UTF-8 bytes and becomes at most ESC $ B plus 2 bytes, which is 5 of the 12 reserved.
    QByteArray out(utf8.size() * 4 + 16, Qt::Uninitialized);
    char *in = utf8.data();
    size_t inLeft = size_t(utf8.size());
    char *o = out.data();
    size_t oLeft = size_t(out.size());
    // The second call, with null input, flushes the shift state by writing the return-to-ASCII
    // escape that the encoder under test must also end with.
    const bool ok = iconv(cd, &in, &inLeft, &o, &oLeft) != size_t(-1)
        && iconv(cd, nullptr, nullptr, &o, &oLeft) != size_t(-1);
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    // oLeft is the unused tail, so the converted length is size minus oLeft.
    out.truncate(out.size() - qsizetype(oLeft));
    return out;
}

} // namespace

// One SMTP server serves every slot; each slot sends through its own MailSender and transport.
class TestMailMessage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The proxy variables are cleared so the loopback connections do not depend on the
        // environment the tests run in.
        qunsetenv("ALL_PROXY");
        qunsetenv("all_proxy");
        m_smtp = std::make_unique<SmtpTestServer>();
        QVERIFY2(m_smtp->isRunning(), qPrintable(m_smtp->error()));
    }
    // Emptying the server before each slot keeps mails from earlier slots out of received().
    void init() { m_smtp->clear(); }

    void receivedExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        // iso is true when the text must go out as ISO-2022-JP with 7bit, false when it needs
        // UTF-8 with base64.
        QTest::addColumn<bool>("iso");
        // The lone "." line checks SMTP dot-stuffing: sent unstuffed, it would end the DATA early
        // and cut the body.
        QTest::newRow("plain Japanese")
            << QStringLiteral("株式会社 サンプル") << QStringLiteral("【ご案内】顧客管理のお知らせ")
            << QStringLiteral("山田様\nいつもお世話になっております。\n\n.\n以上") << true;
        // None of these characters have an ISO-2022-JP form (see toIso2022Jp below), so every
        // field falls to UTF-8. The body also mixes in a CRLF.
        QTest::newRow("outside JIS: UTF-8")
            << QStringLiteral("①㈱彅ｱ～") << QStringLiteral("①㈱彅ｱ～のご案内")
            << QStringLiteral("①㈱彅ｱ～\r\n髙橋様") << false;
        // One hundred kana make a subject that must be split into several encoded words. The empty
        // name leaves From with only the address.
        QTest::newRow("long subject") << QString() << QStringLiteral("あいうえおかきくけこ").repeated(10)
                                      << QStringLiteral("本文") << true;
        // Pure ASCII still takes the ISO-2022-JP path.
        QTest::newRow("ASCII only") << QStringLiteral("Sample Inc") << QStringLiteral("Hello")
                                    << QStringLiteral("Dear customer,\nthanks.") << true;
        QTest::newRow("line ends of every kind")
            << QString() << QStringLiteral("改行") << QStringLiteral("一行目\r\n二行目\r三行目\n\n四行目\r")
            << true;
        // The comma and quotes force the display name to be quoted. A subject that looks like an
        // encoded word must reach the reader as literal text.
        QTest::newRow("ASCII name with specials")
            << QStringLiteral("Sample, Inc. \"Tokyo\"") << QStringLiteral("=?x?= test") << QStringLiteral("x")
            << true;
    }
    void receivedExactly()
    {
        QFETCH(QString, name);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(bool, iso);
        MailSetInfo s = settingsFor(*m_smtp);
        s.mailName = name;
        // A fixed +0900 time lets the Date header be compared literally.
        const SendOutcome r = MailSender(s, quickTransport())
                                  .send("<to@example.jp>", subject, body,
                                      QDateTime(QDate(2026, 4, 1), QTime(9, 30), QTimeZone(9 * 3600)));
        QVERIFY2(r.sent, qPrintable(r.resultText));
        const auto mails = m_smtp->received();
        QCOMPARE(mails.size(), 1);
        const QByteArray raw = mails.at(0).raw;
        QCOMPARE(sevenBit(raw), true); // base64 on the UTF-8 path too
        // Exactly one charset and one transfer encoding appear, and the row's iso flag chooses
        // which.
        QCOMPARE(raw.contains("charset=ISO-2022-JP"), iso);
        QCOMPARE(raw.contains("charset=UTF-8"), !iso);
        QCOMPARE(raw.contains("Content-Transfer-Encoding: 7bit"), iso);
        QCOMPARE(raw.contains("Content-Transfer-Encoding: base64"), !iso);
        QVERIFY(raw.contains("MIME-Version: 1.0\r\n"));
        QVERIFY(raw.contains("Date: Wed, 01 Apr 2026 09:30:00 +0900\r\n"));

        const QJsonObject p = parsedByPython(raw);
        QCOMPARE(p.value("subject").toString(), subject);
        QCOMPARE(p.value("from_name").toString(), name);
        QCOMPARE(p.value("from_addr").toString(), QString("sender@example.jp"));
        QCOMPARE(p.value("to").toString(), QString("to@example.jp"));
        QString expectBody = body;
        // CRLF is replaced before lone CR; otherwise each CRLF would become two LFs. For the mixed
        // row, "一行目\r\n二行目\r三行目\n\n四行目\r" becomes "一行目\n二行目\n三行目\n\n四行目\n".
        expectBody.replace("\r\n", "\n");
        expectBody.replace('\r', '\n');
        // The parsed body carries one final LF more than was sent, so the mixed row must end in
        // two LFs.
        QCOMPARE(p.value("body").toString(), expectBody + "\n");
        // Only the Message-ID's domain is checked, and it must be the sender address's domain.
        QVERIFY(p.value("message_id").toString().endsWith("@example.jp>"));
    }

    void cp932FormsStayOnTheJisPath()
    {
        // ～ － ∥ ￠ ￡ ￢ of CP932 text map to their JIS code points instead of forcing UTF-8.
        const QString subject = QStringLiteral("10～20日 －∥￠￡￢");
        // compose builds the bytes without sending, so the charset choice and the bytes can be
        // checked directly.
        const ComposedMail m = MailMessage::compose(
            {"", "a@example.jp", "b@example.jp", subject, "x", QDateTime::currentDateTime()});
        QVERIFY(m.iso2022jp);
        QVERIFY(sevenBit(m.bytes));
        // Python maps the JIS code points to their standard Unicode forms, so the CP932 characters
        // come back as different characters from those sent.
        QCOMPARE(parsedByPython(m.bytes).value("subject").toString(), QStringLiteral("10〜20日 −‖¢£¬"));
    }

    void headerBreaksAreRemoved()
    {
        MailSetInfo s = settingsFor(*m_smtp);
        // A CRLF followed by a header line tries to add a Bcc header through the display name and
        // the subject alike.
        s.mailName = QStringLiteral("名前\r\nBcc: evil@example.jp");
        const SendOutcome r = MailSender(s, quickTransport())
                                  .send("<to@example.jp>", QStringLiteral("件名\r\nBcc: evil@example.jp\tX"),
                                      "body", QDateTime::currentDateTime());
        QVERIFY2(r.sent, qPrintable(r.resultText));
        const QByteArray raw = m_smtp->received().at(0).raw;
        const QJsonObject p = parsedByPython(raw);
        // CR, LF and tab are dropped, not folded or replaced, so the would-be header stays inside
        // the subject text.
        QCOMPARE(p.value("subject").toString(), QStringLiteral("件名Bcc: evil@example.jpX"));
        QCOMPARE(p.value("subject_lines").toInt(), 1);
        QCOMPARE(p.value("bcc").toBool(), false);
        // Only the real recipient is in the envelope; the injected text added no RCPT.
        QCOMPARE(m_smtp->received().at(0).rcptTos, QStringList {"to@example.jp"});
    }

    void encodedWordsLimits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("iso");
        QTest::newRow("kanji") << QStringLiteral("顧客管理システムからのお知らせです").repeated(6) << true;
        QTest::newRow("mixed ASCII") << QStringLiteral("ABC漢字def かな 123 ").repeated(8) << true;
        QTest::newRow("UTF-8 with pairs") << QStringLiteral("𠮷野家①ｱ").repeated(12) << false;
    }
    void encodedWordsLimits()
    {
        QFETCH(QString, text);
        QFETCH(bool, iso);
        // The first word may be held to a smaller size than the later ones; each later word is
        // held to 75, the encoded-word limit.
        const QList<QByteArray> words = MailMessage::encodedWords(text, iso, 67, 75);
        QVERIFY(words.size() > 1);
        QByteArray joined;
        for (int i = 0; i < words.size(); ++i) {
            const QByteArray &w = words.at(i);
            QVERIFY(w.size() <= (i == 0 ? 67 : 75));
            const QByteArray head = iso ? "=?ISO-2022-JP?B?" : "=?UTF-8?B?";
            QVERIFY(w.startsWith(head) && w.endsWith("?="));
            // The charset head and the closing "?=" are stripped to reach the base64 payload.
            const QByteArray bytes = QByteArray::fromBase64(w.mid(head.size(), w.size() - head.size() - 2));
            if (iso) {
                // Each word returns to ASCII before it ends.
                if (bytes.contains('\x1b'))
                    QCOMPARE(bytes.lastIndexOf('\x1b'), bytes.lastIndexOf("\x1b(B"));
            } else {
                QVERIFY(!QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter)); // whole characters
            }
            // Words are joined with CRLF plus a space, the header folding form; chop(3) drops the
            // trailing separator.
            joined += w + "\r\n ";
        }
        joined.chop(3);
        const QJsonObject p
            = parsedByPython("From: a@b.jp\r\nTo: c@d.jp\r\nSubject: " + joined + "\r\n\r\nx\r\n");
        // The reader must rebuild the exact original text from the folded words.
        QCOMPARE(p.value("subject").toString(), text);
    }

    void toIso2022Jp()
    {
        // Kanji convert and end with the return-to-ASCII escape.
        QVERIFY(MailMessage::toIso2022Jp(QStringLiteral("日本語")).has_value());
        QVERIFY(MailMessage::toIso2022Jp(QStringLiteral("日本語"))->endsWith("\x1b(B"));
        // Each of these has no JIS form, and the missing value is what sends a text down the UTF-8
        // path.
        for (const char *s : {"①", "㈱", "彅", "ｱ", "髙"})
            QVERIFY(!MailMessage::toIso2022Jp(QString::fromUtf8(s)).has_value());
    }

    // The encoder gives glibc's bytes: for every character of the BMP alone (the CP932 forms
    // aside, they are mapped first) and for texts that mix the character sets.
    void toIso2022JpGivesIconvBytes()
    {
        // These CP932 forms are skipped because the encoder remaps them before converting, so they
        // are bound to differ from iconv.
        const QString mapped = QStringLiteral("～－∥￠￡￢");
        int differing = 0;
        for (char32_t u = 0x01; u <= 0xFFFF; ++u) {
            const QChar c {char16_t(u)};
            // A lone surrogate is not a character and cannot form a valid one-character text.
            if (c.isSurrogate() || mapped.contains(c))
                continue;
            const QString text(c);
            // Every mismatch is counted, but only the first five are logged to keep the output
            // short.
            if (MailMessage::toIso2022Jp(text) != iconvIso2022Jp(text) && ++differing <= 5)
                qWarning("U+%04X differs", unsigned(u));
        }
        QCOMPARE(differing, 0);
        // The mix covers empty text, yen and overline signs, control characters, half-width
        // katakana and a character outside the BMP. Where iconv fails, the encoder must also give
        // no value, because std::nullopt equals std::nullopt.
        for (const char *s : {"", "ABC漢字def かな 123", "漢字", "¥100円です", "価格は¥100", "Ａ\tｂ\x01漢",
                 "‾ab字", "ｱ", "𠮷野家", "a\nb漢\nc", "全角　スペース"}) {
            const QString text = QString::fromUtf8(s);
            QCOMPARE(MailMessage::toIso2022Jp(text), iconvIso2022Jp(text));
        }
        // A CP932 wave dash yields the same bytes iconv gives for the JIS wave dash.
        QCOMPARE(
            MailMessage::toIso2022Jp(QStringLiteral("10～20")), iconvIso2022Jp(QStringLiteral("10〜20")));
    }

    void passwordInNoReceivedByte()
    {
        SmtpTestServer::Options o;
        o.password = "Zq9SecretPw";
        SmtpTestServer smtp(o);
        QVERIFY2(smtp.isRunning(), qPrintable(smtp.error()));
        MailSetInfo s = settingsFor(smtp);
        s.smtpCheck = 1;
        s.smtpType = 1;
        s.smtpId = "user";
        s.smtpPass = "Zq9SecretPw";
        // Each of three smtpAuth settings must log in. Afterwards, no stored message may hold the
        // password, either as is or in base64.
        for (int mech : {1, 2, 3}) {
            s.smtpAuth = mech;
            const SendOutcome r = MailSender(s, quickTransport())
                                      .send("<to@example.jp>", "s", "b", QDateTime::currentDateTime());
            QVERIFY2(r.sent, qPrintable(r.resultText));
        }
        const auto mails = smtp.received();
        QCOMPARE(mails.size(), 3);
        for (const ReceivedMail &m : mails) {
            QVERIFY(!m.raw.contains("Zq9SecretPw"));
            QVERIFY(!m.raw.contains(QByteArray("Zq9SecretPw").toBase64()));
        }
    }

    void dateHeader()
    {
        // UTC input is rendered at +0900: 23:05:09 UTC is 08:05:09 the next day, so both the day
        // and the weekday move forward.
        QCOMPARE(MailMessage::dateHeader(QDateTime(QDate(2026, 1, 4), QTime(23, 5, 9), Qt::UTC)),
            QByteArray("Mon, 05 Jan 2026 08:05:09 +0900"));
    }

private:
    // Created once in initTestCase and emptied by init before each slot.
    std::unique_ptr<SmtpTestServer> m_smtp;
};

// Expands to main for this fixture. The moc include supplies the Q_OBJECT code for a class defined
// in a .cpp file.
TOLVA_TEST_MAIN(TestMailMessage)
#include "tst_mailmessage.moc"
