/*
 * Checks the month grid, its colours and captions, and the schedule store against a fixture
 * database. grid runs once per grid_data row. The store test inserts, counts, reads, updates and
 * removes entries in sequence, and each step relies on the rows left by the one before.
 */
#include "common/Database.h"
#include "schedule/CalendarMonth.h"
#include "schedule/ScheduleStore.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/TestMain.h"

using namespace tolva;

class TestCalendar : public QObject
{
    Q_OBJECT

private slots:
    // The month kind and day of every cell.
    void grid_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("shown");
        // before counts the previous-month cells ahead of the 1st, and shown is the number of days
        // in the month. February 2015 starts on Sunday, so it gives 0 and 28, followed by 14 cells
        // of March.
        QTest::newRow("february 2015 starts on sunday") << 2015 << 2 << "2015/02/01" << 0 << 28;
        QTest::newRow("february 2026") << 2026 << 2 << "2026/02/01" << 0 << 28;
        // 1 October 2022 is a Saturday, so 25-30 September fill six cells, then 31 days, then 1-5
        // November fill the last five of 42.
        QTest::newRow("october 2022 starts on saturday") << 2022 << 10 << "2022/09/25" << 6 << 31;
        // December 2026 starts on a Tuesday: 29-30 November, then 31 days, then 1-9 January 2027
        // fill the grid.
        QTest::newRow("december to next january") << 2026 << 12 << "2026/11/29" << 2 << 31;
    }
    void grid()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, first);
        QFETCH(int, before);
        QFETCH(int, shown);
        const auto cells = CalendarMonth::build(year, month);
        QCOMPARE(cells.size(), 42);
        QCOMPARE(cells.first().DateText, first);
        for (int i = 0; i < 42; ++i) {
            // Kind 1 is the previous month, 0 the shown one and 2 the next; column 0 is Sunday,
            // weekday 1.
            const int kind = i < before ? 1 : i < before + shown ? 0 : 2;
            QCOMPARE(cells[i].MonthKind, kind);
            QCOMPARE(cells[i].Weekday, i % 7 + 1);
            if (i > 0)
                QCOMPARE(cells[i].date(), cells[i - 1].date().addDays(1));
        }
        // The 1st of the shown month sits at index before, and the 1st of the next month at before
        // + shown.
        QCOMPARE(cells[before].Day, 1);
        QCOMPARE(cells[before + shown].Day, 1);
    }

    void colours()
    {
        // 2026-05: the 3rd is a Sunday holiday, the 6th a Wednesday substitute day.
        const auto may = CalendarMonth::build(2026, 5);
        const auto cellOf = [&](int day) {
            for (const auto &c : may)
                if (c.MonthKind == 0 && c.Day == day)
                    return c;
            return CalendarCell();
        };
        QCOMPARE(cellOf(2).Weekday, 7);
        // These colour values have red in the low byte: 0xFF is red and 0xFF0000 blue, as the
        // comments here read.
        QCOMPARE(CalendarMonth::dayColor(cellOf(2)), 0xFF0000u); // plain Saturday: blue
        QCOMPARE(CalendarMonth::dayColor(cellOf(3)), 0xFFu); // Sunday holiday
        QCOMPARE(CalendarMonth::holidayColor(cellOf(3)), 0xC0u);
        QCOMPARE(cellOf(6).HolidayName, QStringLiteral("振替休日"));
        // The 6th is named by GetHolidayName's rule for a Wednesday 6 May and coloured like a
        // holiday; the 7th is a plain weekday.
        QCOMPARE(CalendarMonth::dayColor(cellOf(6)), 0xFFu);
        QCOMPARE(CalendarMonth::dayColor(cellOf(7)), 0x404040u);
        // A Saturday holiday (2025-05-03) is red, not blue.
        const auto may25 = CalendarMonth::build(2025, 5);
        for (const auto &c : may25)
            if (c.MonthKind == 0 && c.Day == 3) {
                QCOMPARE(c.Weekday, 7);
                QCOMPARE(CalendarMonth::dayColor(c), 0xFFu);
                QCOMPARE(CalendarMonth::weekLineColor(c), 0xFFu);
            }
        // Pale colours outside the shown month.
        const auto oct = CalendarMonth::build(2022, 10);
        QCOMPARE(CalendarMonth::dayColor(oct[0]), 0x6060D0u); // Sunday 25 September
        QCOMPARE(CalendarMonth::dayColor(oct[1]), 0x8C8C8Cu);
        QCOMPARE(CalendarMonth::dayColor(oct[41]), 0xD06060u); // Saturday 5 November
    }

    void captions()
    {
        QCOMPARE(CalendarMonth::monthCaption(QDate(2026, 1, 31)), QStringLiteral("2026年01月"));
        QCOMPARE(CalendarMonth::monthFromCaption(QStringLiteral("2026年12月")), QDate(2026, 12, 1));
        QVERIFY(!CalendarMonth::monthFromCaption(QStringLiteral("x")).isValid());
    }

    void storeRoundTrip()
    {
        test::FixtureDb fx;
        const QDateTime t1(QDate(2026, 12, 1), QTime(9, 30, 15));
        // The memo's spaces and apostrophe check trimming and the "’" replacement; registrant 1
        // fills Set_ChagID.
        ScheduleInput timed {QStringLiteral("2026/12/03"), 1, QStringLiteral(" O'Brien 来社 "), false,
            QStringLiteral("09:05"), 1};
        ScheduleInput allDay {QStringLiteral("2026/12/03"), 1, QStringLiteral("終日"), true, {}, 0};
        QCOMPARE(ScheduleStore::insert(10, timed, t1), 1);
        QCOMPARE(ScheduleStore::insert(11, allDay, t1), 1);
        QCOMPARE(ScheduleStore::insert(12, allDay, t1), 1);
        // Another staff member, and a deleted row, are not counted.
        ScheduleInput other = allDay;
        other.owner = 2;
        ScheduleStore::insert(13, other, t1);
        // Soft delete: DelDate is set, so reads and counts skip row 12 while it stays in the
        // table.
        db().exec(BoundSql(QStringLiteral("UPDATE T_Normal SET DelDate = '2026/12/02' WHERE No_KnrNo = 12")));

        QCOMPARE(ScheduleStore::GetScheduleCnt(1, QStringLiteral("2026/12/03")), 2);
        const auto counts
            = ScheduleStore::countsBetween(1, QStringLiteral("2026/11/29"), QStringLiteral("2027/01/09"));
        QCOMPARE(counts.value(QStringLiteral("2026/12/03")), 2);
        // Only one key: the range is the December 2026 grid, and only the 3rd has live entries for
        // staff 1.
        QCOMPARE(counts.size(), 1);

        const auto rows = ScheduleStore::dayEntries(1, QStringLiteral("2026/12/03"));
        QCOMPARE(rows.size(), 2);
        // Entry 11 is all day with a NULL time, so it sorts before the 09:05 entry; its registrant
        // 0 reads back as 0.
        QCOMPARE(rows[0].knrNo, 11); // all day first
        QCOMPARE(rows[0].flg, 0);
        QCOMPARE(rows[0].setChagId, 0);
        QCOMPARE(rows[1].memo, QStringLiteral("O’Brien 来社"));
        QCOMPARE(rows[1].time, QStringLiteral("09:05"));
        // Set_Date keeps the minutes of t1, while LastUpdate, checked below, keeps the seconds.
        QCOMPARE(rows[1].setDate, QStringLiteral("2026/12/01 09:30"));

        // An update rewrites the stamps, keeps NewDate and stores NULL for no registrant.
        const QDateTime t2(QDate(2026, 12, 5), QTime(18, 0, 1));
        ScheduleInput moved = timed;
        moved.day = QStringLiteral("2026/12/04");
        moved.registrant = 0;
        ScheduleEntry loaded;
        for (const ScheduleEntry &e : rows)
            if (e.knrNo == 10)
                loaded = e;
        QCOMPARE(loaded.lastUpdate, QStringLiteral("2026/12/01 09:30:15"));
        // loaded must be the row exactly as dayEntries read it, or update would treat it as
        // changed.
        QCOMPARE(ScheduleStore::update(loaded, moved, t2), RowUpdate::Saved);
        const RowSet r = db().select(BoundSql(QStringLiteral(
            "SELECT No_Date, Set_Date, Set_ChagID, LastUpdate, NewDate FROM T_Normal WHERE No_KnrNo = 10")));
        QCOMPARE(r.text(0, "No_Date"), QStringLiteral("2026/12/04"));
        QCOMPARE(r.text(0, "Set_Date"), QStringLiteral("2026/12/05 18:00"));
        QVERIFY(r.isNull(0, "Set_ChagID"));
        QCOMPARE(r.text(0, "LastUpdate"), QStringLiteral("2026/12/05 18:00:01"));
        // NewDate still holds the insert stamp, because update never writes it.
        QCOMPARE(r.text(0, "NewDate"), QStringLiteral("2026/12/01 09:30:15"));

        // A vanished row changes nothing, and says so.
        QCOMPARE(ScheduleStore::remove(10), 1);
        QCOMPARE(ScheduleStore::remove(10), 0);
        // Row 10 no longer exists, so update reports Gone rather than a change.
        QCOMPARE(ScheduleStore::update(loaded, moved, t2), RowUpdate::Gone);
    }
};

TOLVA_TEST_MAIN(TestCalendar)
#include "tst_calendar.moc"
