/*
 * Builds 31-byte caller ID packets by hand, hands them to PhoneNumber::CreateFromPacket and checks
 * every parsed field against a data table. The helper rec lays out the frame byte, the date,
 * weekday and time digits, a 20-byte number field and the closing frame byte; some rows then
 * overwrite single bytes to test NUL and control characters. Each parsed object is released at the
 * end of its row. A second test checks that a default-constructed PhoneNumber reads as zero and
 * empty.
 */
#include "callerid/CallRecord.h"
#include "callerid/PhoneNumber.h"
#include "testsupport/TestMain.h"

using namespace tolva::ringscout;
using namespace ::ringscout;

namespace {
// 31 bytes: frame, month, day, weekday, hour, minute, 20-byte number field, frame.
QByteArray rec(const QByteArray &mmdd, char wd, const QByteArray &hhmm, const QByteArray &field)
{
    // Numbers longer than 20 bytes are cut, so the packet is always 31 bytes long.
    QByteArray f = field.left(20);
    // Pads with spaces to the full field width: "0312345678" gets 10 spaces appended.
    f.append(QByteArray(20 - f.size(), ' '));
    // Resulting offsets: 0 frame, 1-2 month, 3-4 day, 5 weekday, 6-7 hour, 8-9 minute, 10-29
    // number, 30 frame, which gives 1+4+1+4+20+1 = 31 bytes.
    return QByteArray("\x02") + mmdd + wd + hhmm + f + "\x03";
}
} // namespace

class TestCallRecord : public QObject
{
    Q_OBJECT
private slots:
    void fields_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("dow");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("number");

        QTest::newRow("number") << rec("0315", '4', "0930", "0312345678") << 3 << 15 << 4 << 9 << 30
                                << int(ntValidNumber) << "0312345678";
        QTest::newRow("withheld") << rec("0315", '4', "0930", "P") << 3 << 15 << 4 << 9 << 30
                                  << int(ntUnnotify) << "P";
        QTest::newRow("out of range O")
            << rec("0315", '4', "0930", "O") << 3 << 15 << 4 << 9 << 30 << int(ntOutOfRange) << "O";
        QTest::newRow("out of range S")
            << rec("0315", '4', "0930", "S") << 3 << 15 << 4 << 9 << 30 << int(ntOutOfRange) << "S";
        QTest::newRow("public phone")
            << rec("0315", '4', "0930", "C") << 3 << 15 << 4 << 9 << 30 << int(ntPublicPhone) << "C";
        QTest::newRow("no number") << rec("0315", '4', "0930", "") << 3 << 15 << 4 << 9 << 30
                                   << int(ntNoNumber) << "";
        QTest::newRow("lower-case p is an error")
            << rec("0315", '4', "0930", "p") << 3 << 15 << 4 << 9 << 30 << int(ntError) << "p";
        // A blank minute field is expected to parse as -1 while the other fields stay valid.
        QTest::newRow("blank minute") << rec("0315", '4', "09  ", "0312345678") << 3 << 15 << 4 << 9 << -1
                                      << int(ntValidNumber) << "0312345678";
        // A leading blank is accepted (" 9" reads as 9), but a trailing one ("9 ") reads as -1.
        QTest::newRow("leading blank hour")
            << rec("0315", '4', " 930", "1") << 3 << 15 << 4 << 9 << 30 << int(ntValidNumber) << "1";
        QTest::newRow("trailing blank hour")
            << rec("0315", '4', "9 30", "1") << 3 << 15 << 4 << -1 << 30 << int(ntValidNumber) << "1";
        // The expected values: a field holding a letter reads as -1, a sign is accepted ("-5"
        // reads as -5, "+9" as 9), and the weekday is the character minus '0' with no check, so '
        // ' gives 32-48 = -16.
        QTest::newRow("letters and sign")
            << rec("x1-5", ' ', "+9ab", "1") << -1 << -5 << -16 << 9 << -1 << int(ntValidNumber) << "1";
        // Out-of-range values such as month 13 or minute 99 pass through unchanged.
        QTest::newRow("no range test")
            << rec("1399", '9', "9999", "1") << 13 << 99 << 9 << 99 << 99 << int(ntValidNumber) << "1";
        QTest::newRow("twenty digits") << rec("0101", '0', "0000", "01234567890123456789") << 1 << 1 << 0 << 0
                                       << 0 << int(ntValidNumber) << "01234567890123456789";
        // "0312" fills bytes 10-13, so byte 14 is the first padding byte; it becomes NUL and the
        // '9' after it must not be read.
        QByteArray withNul = rec("0101", '0', "0000", "0312");
        withNul[14] = '\0';
        withNul[15] = '9';
        QTest::newRow("NUL ends the number")
            << withNul << 1 << 1 << 0 << 0 << 0 << int(ntValidNumber) << "0312";
        // Month bytes become "7\0", which must still read as month 7.
        QByteArray nulMonth = rec("0101", '0', "0000", "1");
        nulMonth[1] = '7';
        nulMonth[2] = '\0';
        QTest::newRow("NUL ends a field") << nulMonth << 7 << 1 << 0 << 0 << 0 << int(ntValidNumber) << "1";
        QByteArray ctl = rec("0101", '0', "0000", "0312");
        // A carriage return right after the digits is expected to be stripped from the number.
        ctl[14] = '\r';
        QTest::newRow("trailing control characters go")
            << ctl << 1 << 1 << 0 << 0 << 0 << int(ntValidNumber) << "0312";
    }

    void fields()
    {
        QFETCH(QByteArray, packet);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, dow);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, kind);
        QFETCH(QString, number);
        PhoneNumber *p = PhoneNumber::CreateFromPacket(packet);
        QCOMPARE(int(p->Month()), month);
        QCOMPARE(int(p->Day()), day);
        QCOMPARE(int(p->DayOfWeek()), dow);
        QCOMPARE(int(p->Hour()), hour);
        QCOMPARE(p->Minute(), minute);
        QCOMPARE(int(p->NumType()), kind);
        QCOMPARE(p->Number(), number);
        // The object from CreateFromPacket is expected to hold a single reference, so one release
        // brings the count to 0.
        QCOMPARE(p->release(), 0u);
    }

    void classFactoryObjectIsEmpty()
    {
        auto *p = new PhoneNumber;
        QCOMPARE(int(p->Month()), 0);
        QCOMPARE(int(p->Minute()), 0);
        QCOMPARE(int(p->NumType()), 0);
        QVERIFY(p->Number().isEmpty());
        p->release();
    }
};

TOLVA_TEST_MAIN(TestCallRecord)
#include "tst_callrecord.moc"
