/*
 * Checks the holiday functions against dated cases, then the equinox and weekday-mark helpers
 * against fixed years and indexes. Each holiday row gives a date, the name GetHolidayName should
 * return and the name GetHoliday should return. The two agree except on some substitute holidays,
 * which only GetHoliday names.
 */
#include "schedule/Holidays.h"
#include "testsupport/TestMain.h"

using namespace tolva;

class TestHolidays : public QObject
{
    Q_OBJECT

private slots:
    // Rows cover the start of the act, one-off days, days between two holidays, Monday holidays
    // and substitutes. For example, 2019-05-05 is a Sunday holiday, so 2019-05-06 is empty in
    // GetHolidayName and 振替休日 in GetHoliday.
    void holiday_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("withoutSubstitute");
        QTest::addColumn<QString>("holiday");
        // Converts the UTF-8 literals so that the Japanese names compare against the QString
        // results.
        const auto row = [](const char *name, QDate d, const char *plain, const char *full) {
            QTest::newRow(name) << d << QString::fromUtf8(plain) << QString::fromUtf8(full);
        };
        row("before the act", QDate(1948, 7, 19), "", "");
        row("first day of the act", QDate(1948, 7, 20), "", "");
        row("1948 autumn equinox", QDate(1948, 9, 23), "秋分の日", "秋分の日");
        row("1979 spring equinox", QDate(1979, 3, 21), "春分の日", "春分の日");
        row("1979 autumn equinox", QDate(1979, 9, 24), "秋分の日", "秋分の日");
        row("2019-04-29", QDate(2019, 4, 29), "昭和の日", "昭和の日");
        row("2019-04-30", QDate(2019, 4, 30), "国民の休日", "国民の休日");
        row("2019-05-01", QDate(2019, 5, 1), "即位の日", "即位の日");
        row("2019-05-02", QDate(2019, 5, 2), "国民の休日", "国民の休日");
        row("2019-05-03", QDate(2019, 5, 3), "憲法記念日", "憲法記念日");
        row("2019-05-04", QDate(2019, 5, 4), "みどりの日", "みどりの日");
        row("2019-05-05 sunday", QDate(2019, 5, 5), "こどもの日", "こどもの日");
        row("2019-05-06 substitute", QDate(2019, 5, 6), "", "振替休日");
        row("2019-10-22", QDate(2019, 10, 22), "即位礼正殿の儀", "即位礼正殿の儀");
        row("2019-12-23", QDate(2019, 12, 23), "", "");
        row("2020-07-23", QDate(2020, 7, 23), "海の日", "海の日");
        row("2020-07-24", QDate(2020, 7, 24), "スポーツの日", "スポーツの日");
        row("2020-08-10", QDate(2020, 8, 10), "山の日", "山の日");
        row("2020-10-12 second monday", QDate(2020, 10, 12), "", "");
        row("2021-08-08 sunday", QDate(2021, 8, 8), "山の日", "山の日");
        row("2021-08-09", QDate(2021, 8, 9), "", "振替休日");
        row("2009-09-21", QDate(2009, 9, 21), "敬老の日", "敬老の日");
        row("2009-09-22 between", QDate(2009, 9, 22), "国民の休日", "国民の休日");
        row("2009-09-23", QDate(2009, 9, 23), "秋分の日", "秋分の日");
        row("2015-09-22", QDate(2015, 9, 22), "国民の休日", "国民の休日");
        row("2026-09-22", QDate(2026, 9, 22), "国民の休日", "国民の休日");
        row("2049-09-20 far year", QDate(2049, 9, 20), "敬老の日", "敬老の日");
        row("2049-09-21 far year", QDate(2049, 9, 21), "国民の休日", "国民の休日");
        row("2049-09-22 far year", QDate(2049, 9, 22), "秋分の日", "秋分の日");
        // Here both functions return 振替休日, while for 2019-05-06, 2021-08-09, 1973-04-30 and
        // 2018-12-24 only GetHoliday does.
        row("2008-05-06 tuesday", QDate(2008, 5, 6), "振替休日", "振替休日");
        row("2015-05-06 wednesday", QDate(2015, 5, 6), "振替休日", "振替休日");
        row("1973-04-30 first substitute", QDate(1973, 4, 30), "", "振替休日");
        row("1973-02-12 before substitutes", QDate(1973, 2, 12), "", "");
        row("1986-05-04 sunday", QDate(1986, 5, 4), "", "");
        row("1988-05-04 wednesday", QDate(1988, 5, 4), "国民の休日", "国民の休日");
        row("1999-01-15", QDate(1999, 1, 15), "成人の日", "成人の日");
        row("2000-01-15 saturday", QDate(2000, 1, 15), "", "");
        row("2000-01-10 second monday", QDate(2000, 1, 10), "成人の日", "成人の日");
        row("1965-09-15", QDate(1965, 9, 15), "", "");
        row("1966-09-15", QDate(1966, 9, 15), "敬老の日", "敬老の日");
        row("1966-02-11", QDate(1966, 2, 11), "", "");
        row("1967-02-11", QDate(1967, 2, 11), "建国記念の日", "建国記念の日");
        row("2018-12-23 sunday", QDate(2018, 12, 23), "天皇誕生日", "天皇誕生日");
        row("2018-12-24", QDate(2018, 12, 24), "", "振替休日");
        // Empty, in line with both equinox functions returning 99 for 2151.
        row("2151-03-21", QDate(2151, 3, 21), "", "");
        row("1989-02-24", QDate(1989, 2, 24), "昭和天皇の大喪の礼", "昭和天皇の大喪の礼");
        row("1993-06-09", QDate(1993, 6, 9), "皇太子徳仁親王の結婚の儀", "皇太子徳仁親王の結婚の儀");
        row("2023-07-17 third monday", QDate(2023, 7, 17), "海の日", "海の日");
        row("2023-10-09 second monday", QDate(2023, 10, 9), "スポーツの日", "スポーツの日");
    }
    void holiday()
    {
        QFETCH(QDate, date);
        QFETCH(QString, withoutSubstitute);
        QFETCH(QString, holiday);
        QCOMPARE(GetHolidayName(date), withoutSubstitute);
        QCOMPARE(GetHoliday(date), holiday);
    }

    // 1947 and 2151 give 99, while 1948 and 2150 give real days, so the rows pin both ends of the
    // years the functions compute.
    void equinox_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("spring");
        QTest::addColumn<int>("autumn");
        QTest::newRow("1947") << 1947 << 99 << 99;
        QTest::newRow("1948") << 1948 << 21 << 23;
        QTest::newRow("1979") << 1979 << 21 << 24;
        QTest::newRow("2012") << 2012 << 20 << 22;
        QTest::newRow("2025") << 2025 << 20 << 23;
        QTest::newRow("2099") << 2099 << 20 << 23;
        QTest::newRow("2150") << 2150 << 21 << 23;
        QTest::newRow("2151") << 2151 << 99 << 99;
    }
    void equinox()
    {
        QFETCH(int, year);
        QFETCH(int, spring);
        QFETCH(int, autumn);
        QCOMPARE(GetShunbunDay(year), spring);
        QCOMPARE(GetShubunDay(year), autumn);
    }

    void youbiMark()
    {
        // Indexes 1 to 7 give Sunday to Saturday; 0 and 8 also give (日).
        const QStringList marks = {"(日)", "(日)", "(月)", "(火)", "(水)", "(木)", "(金)", "(土)", "(日)"};
        for (int w = 0; w <= 8; ++w)
            QCOMPARE(GetYoubiMark(w), marks.at(w));
        // weekdayNumber counts Sunday as 1 and Saturday as 7, the same numbering as the mark
        // indexes.
        QCOMPARE(weekdayNumber(QDate(2026, 12, 13)), 1); // a Sunday
        QCOMPARE(weekdayNumber(QDate(2026, 12, 12)), 7); // a Saturday
    }
};

TOLVA_TEST_MAIN(TestHolidays)
#include "tst_holidays.moc"
