/*
 * Tests NoticeStore directly on a fixture database. It covers which notices each staff member sees
 * on a day, the mark and kind texts, removal limited to the registrant, and the columns that
 * insert writes. Notices are added through add with the stamp 2026/12/12 10:00, then read back
 * through the store or with SQL.
 */
#include "common/Database.h"
#include "schedule/NoticeStore.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/TestMain.h"

using namespace tolva;

namespace {
const QDate kToday(2026, 12, 12);
const QDateTime kNow(kToday, QTime(10, 0));

void add(qint32 no, qint64 registrant, const QDate &day, bool toAll, QList<qint64> to = {})
{
    NoticeInput in;
    in.openDate = day;
    in.toAll = toAll;
    in.title = QStringLiteral("t%1").arg(no);
    in.body = QStringLiteral("b");
    in.registrant = registrant;
    in.addressees = to;
    NoticeStore::insert(no, in, kNow);
}

// Sorted, so the checks compare sets of numbers and not the store's order.
QList<qint64> numbers(const QVector<NoticeRow> &rows)
{
    QList<qint64> out;
    for (const auto &r : rows)
        out << r.noteNo;
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

class TestNoticeStore : public QObject
{
    Q_OBJECT

private slots:
    void visibility()
    {
        test::FixtureDb fx;
        // Staff 1 writes: to all past, to all future, to staff 2 today, to staff 3 past.
        add(1, 1, kToday.addDays(-3), true);
        add(2, 1, kToday.addDays(2), true);
        add(3, 1, kToday, false, {2});
        add(4, 1, kToday.addDays(-1), false, {3});
        // Staff 2 writes to staff 3 tomorrow; a deleted addressee row hides notice 6 from 3.
        add(5, 2, kToday.addDays(1), false, {3});
        add(6, 2, kToday.addDays(-10), false, {3});
        db().exec(BoundSql(QStringLiteral("UPDATE T_Note_Sub SET DelDate = '2026/12/01' WHERE NoteNo = 6")));

        // Staff 1 sees everything it wrote, the future notice too, but not 5 or 6, which staff 2
        // wrote to staff 3.
        QCOMPARE(numbers(NoticeStore::visible(QStringLiteral("1"), kToday)), (QList<qint64> {1, 2, 3, 4}));
        // Staff 2 sees the public notice 1, notice 3 addressed to it, and its own 5 and 6. Notice
        // 6 is included even though its addressee row is deleted.
        QCOMPARE(numbers(NoticeStore::visible(QStringLiteral("2"), kToday)), (QList<qint64> {1, 3, 5, 6}));
        // Staff 3 misses notice 2 and notice 5, which are not open yet, and notice 6, whose
        // addressee row is deleted.
        QCOMPARE(numbers(NoticeStore::visible(QStringLiteral("3"), kToday)), (QList<qint64> {1, 4}));
        // From its day on, the future notices reach the others.
        QCOMPARE(numbers(NoticeStore::visible(QStringLiteral("3"), kToday.addDays(2))),
            (QList<qint64> {1, 2, 4, 5}));
        // Newest day first.
        const auto own = NoticeStore::visible(QStringLiteral("1"), kToday);
        // Notice 2 opens on 12/14, the latest day among staff 1's notices.
        QCOMPARE(own.first().noteNo, 2);
        QCOMPARE(own.first().title, QStringLiteral("t2"));
    }

    void marks_data()
    {
        QTest::addColumn<QString>("openDate");
        QTest::addColumn<QString>("mark");
        // Today through six days back is New, seven days back and an empty date give no mark, and
        // later days are 未公開.
        QTest::newRow("future") << "2026/12/13"
                                << "未公開";
        QTest::newRow("today") << "2026/12/12"
                               << "New";
        QTest::newRow("six days ago") << "2026/12/06"
                                      << "New";
        QTest::newRow("seven days ago") << "2026/12/05"
                                        << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void marks()
    {
        QFETCH(QString, openDate);
        QFETCH(QString, mark);
        QCOMPARE(NoticeStore::mark(openDate, kToday), mark);
    }

    void kinds()
    {
        QCOMPARE(NoticeStore::kindText(0), QString());
        QCOMPARE(NoticeStore::kindText(1), QStringLiteral("至急"));
        QCOMPARE(NoticeStore::kindText(2), QStringLiteral("重要"));
        QCOMPARE(NoticeStore::audienceText(0), QStringLiteral("全員"));
        QCOMPARE(NoticeStore::audienceText(1), QStringLiteral("指定"));
    }

    void removeOnlyOwn()
    {
        test::FixtureDb fx;
        add(1, 1, kToday, false, {2, 3});
        // Someone else's notice stays whole.
        QCOMPARE(NoticeStore::remove(1, QStringLiteral("2")), 0);
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_Note_Sub"))).toInt(), 2);
        QCOMPARE(NoticeStore::remove(1, QStringLiteral("1")), 1);
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_Note_Main"))).toInt(), 0);
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_Note_Sub"))).toInt(), 0);
        // Already gone.
        QCOMPARE(NoticeStore::remove(1, QStringLiteral("1")), 0);
    }

    // registrant is not set here, and ChagCD reads 0. The title is trimmed and its apostrophe
    // replaced, OpenFlg is 0 for all staff, NewDate keeps the stamp to the second, and DelDate
    // stays NULL.
    void insertRows()
    {
        test::FixtureDb fx;
        NoticeInput in;
        in.openDate = kToday;
        in.toAll = true;
        in.noteType = 2;
        in.title = QStringLiteral(" It's ");
        in.body = QStringLiteral("本文");
        in.addressees = {2, 3}; // ignored for all staff
        NoticeStore::insert(7, in, kNow);
        const RowSet r = db().select(BoundSql(QStringLiteral(
            "SELECT OpenDate, OpenFlg, NoteType, NoteTitle, ChagCD, NewDate, DelDate FROM T_Note_Main")));
        QCOMPARE(r.text(0, "OpenDate"), QStringLiteral("2026/12/12"));
        QCOMPARE(r.value(0, "OpenFlg").toInt(), 0);
        QCOMPARE(r.value(0, "NoteType").toInt(), 2);
        QCOMPARE(r.text(0, "NoteTitle"), QStringLiteral("It’s"));
        QCOMPARE(r.value(0, "ChagCD").toInt(), 0);
        QCOMPARE(r.text(0, "NewDate"), QStringLiteral("2026/12/12 10:00:00"));
        QVERIFY(r.isNull(0, "DelDate"));
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_Note_Sub"))).toInt(), 0);
    }
};

TOLVA_TEST_MAIN(TestNoticeStore)
#include "tst_noticestore.moc"
