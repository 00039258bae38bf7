/*
 * Exercises the zip-code master end to end. ZipMaster::read turns CP932 bytes into records and
 * ZipMaster::rebuild replaces M_ZipCode and QRX_SUB_CID. The F32_ZIPMST form drives the same path
 * from Cmd_Post1, through a file-dialog answer and a confirmation question, and lists the rows
 * with Cmd_HSO_MST_POST_VIEW. Each test starts from its own FixtureDb. Form tests queue file
 * answers and message-box buttons on a FormHarness before the click that uses them. The tests
 * check that bad files, a full disk and a lock held by a second connection leave both tables
 * unchanged, and that the grid and link draw as expected.
 */
#include "common/Cp932Codec.h"
#include "common/Database.h"
#include "common/ErrorText.h"
#include "masters/F32_ZIPMST.h"
#include "masters/ZipListModel.h"
#include "masters/ZipMaster.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/FormHarness.h"
#include "testsupport/FullDisk.h"
#include "testsupport/LockWaitProbe.h"
#include "testsupport/TestMain.h"
#include "ui/LockWaitFeedback.h"

#include <QLabel>
#include <QTableView>

using namespace tolva;

namespace {

// Builds one CRLF-ended record of 15 fields: the code, the first five zip digits padded with three
// blanks, the full zip, three kana fields, the prefecture, the city, the town, then six zeros;
// e.g. zip "1050011" gives "10500   " as the second field.
QString line(
    const QString &code, const QString &zip, const QString &pref, const QString &city, const QString &town)
{
    return QStringLiteral("%1,\"%2   \",\"%3\",\"ｶﾅ\",\"ｶﾅ\",\"ｶﾅ\",\"%4\",\"%5\",\"%6\",0,0,0,0,0,0\r\n")
        .arg(code, zip.left(5), zip, pref, city, town);
}

// The first record's code "1101" lacks its leading zero, but it must land on the same city as
// "01101". The last three records split one town name over three lines, and they stay three rows.
QString sample()
{
    return line("1101", "0600000", "北海道", "札幌市中央区", "以下に掲載がない場合")
        + line("01101", "0600042", "北海道", "札幌市中央区", "大通西（１～１９丁目）")
        + line("13103", "1050011", "東京都", "港区", "芝公園（次のビルを除く）")
        + line("13103", "1050011", "東京都", "港区", "芝公園（１－３丁目）")
        + line("13103", "1050012", "東京都", "港区", "芝大門（一丁目、")
        + line("13103", "1050012", "東京都", "港区", "二丁目、")
        + line("13103", "1050012", "東京都", "港区", "三丁目）");
}

// Joins each row's fields with "|" so that a whole result compares as a plain QStringList.
QStringList tableRows(const char *sql)
{
    QStringList out;
    for (const RowView &r : db().select(BoundSql(QString::fromUtf8(sql)))) {
        QStringList f;
        for (int i = 0; i < r.count(); ++i)
            f << r.value(i).toString();
        out << f.join(QLatin1Char('|'));
    }
    return out;
}

// Returns the full path, ready to be queued as the file dialog's answer.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

} // namespace

class TestZipMaster : public QObject
{
    Q_OBJECT

private slots:
    // The seven records stay seven rows in file order, with no joining of split town names. The
    // cities come out once per code, with the prefecture code taken from its first two digits.
    void rebuildGivesBothTables()
    {
        test::FixtureDb fx;
        ZipMaster::rebuild(ZipMaster::read(Cp932Codec::fromUnicode(sample())));
        QCOMPARE(tableRows("SELECT PostNo, Todofuken, Shicho, Choumei FROM M_ZipCode ORDER BY rowid"),
            (QStringList {"0600000|北海道|札幌市中央区|以下に掲載がない場合",
                "0600042|北海道|札幌市中央区|大通西（１～１９丁目）",
                "1050011|東京都|港区|芝公園（次のビルを除く）", "1050011|東京都|港区|芝公園（１－３丁目）",
                "1050012|東京都|港区|芝大門（一丁目、", "1050012|東京都|港区|二丁目、",
                "1050012|東京都|港区|三丁目）"}));
        QCOMPARE(tableRows("SELECT TodoCD, TodoName, ShikuCD, ShikuName FROM QRX_SUB_CID ORDER BY ShikuCD"),
            (QStringList {"01|北海道|01101|札幌市中央区", "13|東京都|13103|港区"}));
    }

    void badFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("8 fields") << Cp932Codec::fromUnicode(
            sample() + "13103,\"105  \",\"1050013\",a,b,c,\"東京都\",\"港区\"\r\n")
                                  << "8行目";
        QTest::newRow("field 1 not digits")
            << Cp932Codec::fromUnicode(sample() + line("13A03", "1050013", "東京都", "港区", "x")) << "8行目";
        // A code of more than five digits would give a wrong prefecture code from its first two.
        QTest::newRow("field 1 of 7 digits")
            << Cp932Codec::fromUnicode(sample() + line("1310301", "1050013", "東京都", "港区", "x"))
            << "8行目: 全国地方公共団体コードが5桁を超えています。";
        QTest::newRow("field 1 of 6 digits")
            << Cp932Codec::fromUnicode(sample() + line("131030", "1050013", "東京都", "港区", "x"))
            << "8行目: 全国地方公共団体コードが5桁を超えています。";
        QTest::newRow("field 1 overflows") << Cp932Codec::fromUnicode(
            sample() + line("1310312345678901234567", "1050013", "東京都", "港区", "x"))
                                           << "8行目: 全国地方公共団体コードが5桁を超えています。";
        // The appended line begins with a byte pair that is not valid CP932.
        QTest::newRow("invalid byte")
            << Cp932Codec::fromUnicode(sample()) + QByteArray("\x81\x20,x\r\n") << "8行目";
    }
    // Seeds the single row 1050011 and then runs the form's path: the file answer, OK at the
    // question, and an error box titled after the form and its handler. The seeded row must remain
    // the only one.
    void badFilesChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        test::FixtureDb fx;
        ZipMaster::rebuild(
            ZipMaster::read(Cp932Codec::fromUnicode(line("13103", "1050011", "東京都", "港区", "芝公園"))));
        test::FormHarness h;
        QTemporaryDir dir;
        F32_ZIPMST w;
        QVERIFY(h.open(&w));
        h.services.files.answers << writeFile(dir, QStringLiteral("KEN_ALL.CSV"), bytes);
        h.answerNext(QMessageBox::Ok);
        QVERIFY(h.click("Cmd_Post1"));
        QVERIFY(h.expectBox(QStringLiteral("郵便番号データを更新してもよろしいですか？")));
        QCOMPARE(h.services.messages.last().title, QStringLiteral("F32_ZIPMST(Cmd_Post1_Click)"));
        QVERIFY(h.services.messages.last().text.contains(message));
        QCOMPARE(tableRows("SELECT PostNo FROM M_ZipCode"), QStringList {"1050011"});
    }

    // A disk that fills up during the rebuild: the box names the engine's own error, never a
    // follow-up of it, and both tables keep exactly their old rows.
    void fullDiskKeepsBothTables()
    {
        // Declared before the fixture, so it is destroyed after the fixture.
        test::FullDisk disk;
        test::FixtureDb fx;
        ZipMaster::rebuild(
            ZipMaster::read(Cp932Codec::fromUnicode(line("13103", "1050011", "東京都", "港区", "芝公園"))));
        // 10000 records with codes 13000 to 22999 and zips "10" plus five digits; for example, i =
        // 7 gives code 13007, zip 1000007 and city 市7. This is enough data to write past the 64
        // KiB limit.
        QString big;
        for (int i = 0; i < 10000; ++i)
            big += line(QString::number(13000 + i), QStringLiteral("10%1").arg(i, 5, 10, QLatin1Char('0')),
                "東京都", QStringLiteral("市%1").arg(i), "町");
        test::FormHarness h;
        QTemporaryDir dir;
        F32_ZIPMST w;
        QVERIFY(h.open(&w));
        h.services.files.answers << writeFile(
            dir, QStringLiteral("KEN_ALL.CSV"), Cp932Codec::fromUnicode(big));
        h.answerNext(QMessageBox::Ok);
        // Armed only after the seed rebuild and the form's opening, so only the click's writes can
        // be refused.
        disk.fullAfter(64 * 1024);
        QVERIFY(h.click("Cmd_Post1"));
        QVERIFY(h.expectBox(QStringLiteral("郵便番号データを更新してもよろしいですか？")));
        // Proves the limit was actually reached; otherwise the checks below would pass without
        // testing anything.
        QVERIFY(disk.refusedWrites() > 0);
        QCOMPARE(h.services.messages.last().title, QStringLiteral("F32_ZIPMST(Cmd_Post1_Click)"));
        // QVERIFY2 prints the box's actual text when the check fails.
        QVERIFY2(h.services.messages.last().text.contains(QStringLiteral("database or disk is full")),
            qPrintable(h.services.messages.last().text));
        QCOMPARE(tableRows("SELECT PostNo FROM M_ZipCode"), QStringList {"1050011"});
        QCOMPARE(tableRows("SELECT ShikuCD FROM QRX_SUB_CID"), QStringList {"13103"});
    }

    // The list and the rebuild wait for another PC and show it; 中止 ends without a box, the
    // time-out with the lock-wait box under the window's title; the list and both tables stay.
    void waitForAnotherPcEnds_data()
    {
        // Four rows: listing or rebuild, each ended by 中止 or by the time-out.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("abort");
        for (const bool abort : {true, false}) {
            const char *end = abort ? "中止" : "time-out";
            QTest::addRow("list, %s", end) << "Cmd_HSO_MST_POST_VIEW" << abort;
            QTest::addRow("rebuild, %s", end) << "Cmd_Post1" << abort;
        }
    }
    void waitForAnotherPcEnds()
    {
        QFETCH(QString, button);
        QFETCH(bool, abort);
        test::FixtureDb fx;
        ZipMaster::rebuild(
            ZipMaster::read(Cp932Codec::fromUnicode(line("13103", "1050011", "東京都", "港区", "芝公園"))));
        // With no window delay, the wait window appears at once. A 30 s busy timeout means only
        // the watcher's abort ends the wait; 300 ms means the time-out ends it.
        installLockWaitFeedback();
        setLockWaitWindowDelayMs(0);
        db().setBusyTimeoutMs(abort ? 30000 : 300);
        test::FormHarness h;
        QTemporaryDir dir;
        F32_ZIPMST w;
        QVERIFY(h.open(&w));
        // Lists first, so the grid holds the one row that must survive.
        QVERIFY(h.click("Cmd_HSO_MST_POST_VIEW"));
        QCOMPARE(w.model()->rowCount(), 1);
        const bool list = button == QLatin1String("Cmd_HSO_MST_POST_VIEW");
        if (!list) {
            h.services.files.answers << writeFile(
                dir, QStringLiteral("KEN_ALL.CSV"), Cp932Codec::fromUnicode(sample()));
            h.answerNext(QMessageBox::Ok);
        }
        test::OtherPc other(fx.path());
        // For listing, the second connection holds an exclusive transaction and writes inside it,
        // so the read has to wait. For the rebuild, a reserved write lock is enough to block its
        // writes.
        QVERIFY(other.exec(list ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE")));
        if (list)
            QVERIFY(other.exec(QStringLiteral("UPDATE M_ZipCode SET PostNo = PostNo")));
        // Cleared so that only boxes raised by the click below are counted.
        h.services.messages.clear();
        {
            // Scoped so the watcher ends the wait the chosen way and is gone before the settings
            // are restored.
            test::WaitWatcher watcher(
                abort ? test::WaitWatcher::End::Abort : test::WaitWatcher::End::TimeOut);
            QVERIFY(h.click(button));
            QVERIFY(other.exec(QStringLiteral("COMMIT")));
            QCOMPARE(watcher.waits, 1);
            QVERIFY(watcher.waitCursor);
            QCOMPARE(watcher.windowText, lockWaitWindowText());
        }
        // Restores the long timeout and delay before any check that could end the test early.
        db().setBusyTimeoutMs(30000);
        setLockWaitWindowDelayMs(2000);
        const auto &shown = h.services.messages.shown;
        // The rebuild adds its confirmation question, and the time-out adds the lock-wait box. For
        // example, rebuild with time-out expects 2, and listing with 中止 expects 0.
        QCOMPARE(shown.size(), (list ? 0 : 1) + (abort ? 0 : 1));
        if (!abort) {
            // The title carries the button's name, e.g. "F32_ZIPMST(Cmd_Post1_Click)".
            QCOMPARE(shown.last().title, QStringLiteral("F32_ZIPMST(") + button + QStringLiteral("_Click)"));
            QCOMPARE(shown.last().text, lockWaitTimeoutText());
        }
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(tableRows("SELECT PostNo FROM M_ZipCode"), QStringList {"1050011"});
        QCOMPARE(tableRows("SELECT ShikuCD FROM QRX_SUB_CID"), QStringList {"13103"});
        // Lets a queued cursor restore run before the check that no override cursor is left.
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!db().inTransaction());
    }

    void fileNames()
    {
        test::FixtureDb fx;
        test::FormHarness h;
        QTemporaryDir dir;
        F32_ZIPMST w;
        QVERIFY(h.open(&w));
        h.services.files.answers << writeFile(
            dir, QStringLiteral("KEN_ALL (2).CSV"), Cp932Codec::fromUnicode(sample()));
        // A name other than KEN_ALL.CSV, here with " (2)" added, is refused before the question is
        // asked.
        QVERIFY(h.click("Cmd_Post1"));
        QVERIFY(h.expectBox(QStringLiteral("指定されたファイルが正しくありません。"), QMessageBox::Warning));
        QVERIFY(h.expectNoBox());
        // Lower case passes; Cancel at the question changes nothing, OK rebuilds.
        const QString lower
            = writeFile(dir, QStringLiteral("ken_all.csv"), Cp932Codec::fromUnicode(sample()));
        h.services.files.answers << lower;
        h.answerNext(QMessageBox::Cancel);
        QVERIFY(h.click("Cmd_Post1"));
        QVERIFY(h.expectBox(QStringLiteral("郵便番号データを更新してもよろしいですか？")));
        // The fixture starts empty, so 0 shows that Cancel wrote nothing.
        QCOMPARE(tableRows("SELECT COUNT(*) FROM M_ZipCode"), QStringList {"0"});
        h.services.files.answers << lower;
        h.answerNext(QMessageBox::Ok);
        QVERIFY(h.click("Cmd_Post1"));
        QVERIFY(h.expectBox(QStringLiteral("郵便番号データを更新してもよろしいですか？")));
        QVERIFY(h.expectBox(QStringLiteral("郵便番号マスタを更新しました。")));
        QCOMPARE(tableRows("SELECT COUNT(*) FROM M_ZipCode"), QStringList {"7"});
        // The grid still shows nothing until listed; the list formats a leading-zero code.
        QCOMPARE(w.model()->rowCount(), 0);
        QVERIFY(h.click("Cmd_HSO_MST_POST_VIEW"));
        QCOMPARE(w.model()->rowCount(), 7);
        // Zip 0600000 is shown as 〒060-0000, keeping its leading zero.
        QCOMPARE(w.model()->index(0, 0).data().toString(), QStringLiteral("〒060-0000"));
        // Row 1 repeats row 0's prefecture, but its town differs, and the town column never
        // merges.
        QVERIFY(w.model()->sameAsAbove(w.model()->index(1, 1)));
        QVERIFY(!w.model()->sameAsAbove(w.model()->index(1, 3)));
    }

    // Equal cells of the first three columns are merged on screen: the repeat is drawn blank,
    // the town column never is.
    void mergedCellsRendered()
    {
        test::FixtureDb fx;
        ZipMaster::rebuild(ZipMaster::read(Cp932Codec::fromUnicode(sample())));
        test::FormHarness h;
        F32_ZIPMST w;
        QVERIFY(h.open(&w));
        QVERIFY(h.click("Cmd_HSO_MST_POST_VIEW"));
        auto *grid = h.get<QTableView>("VSFlexGrid1");
        // A single grab of the viewport; each cell is then tested for dark pixels.
        const QImage shot = grid->viewport()->grab().toImage();
        // Whether text is drawn inside the cell (its grid lines left out).
        const auto inked = [&](int row, int column) {
            // Shrunk by 3 px on each side so the grid lines are not counted as ink.
            const QRect r = grid->visualRect(grid->model()->index(row, column)).adjusted(3, 3, -3, -3);
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (qGray(shot.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        QVERIFY(inked(2, 0) && inked(2, 1) && inked(2, 2)); // 〒105-0011 東京都 港区: new values
        QVERIFY(!inked(3, 0) && !inked(3, 1) && !inked(3, 2)); // the same again: merged
        QVERIFY(inked(3, 3)); // the town is always shown
        QVERIFY(inked(4, 0) && !inked(4, 1) && !inked(4, 2)); // a new code, same prefecture and city
        // Row 1 has a new zip, 0600042, under the same prefecture and city as row 0.
        QVERIFY(!inked(1, 1) && !inked(1, 2) && inked(1, 0));
    }

    // The link to the national file names "ken_all.zip": its "_" shows above the link's
    // underline, not hidden in it.
    void linkShowsUnderscore()
    {
        test::FixtureDb fx;
        test::FormHarness h;
        F32_ZIPMST w;
        QVERIFY(h.open(&w));
        auto *link = h.get<QLabel>("LBL_HSO_MST_POST_DM2");
        const QImage shot = link->grab().toImage();
        const QFontMetrics fm = link->fontMetrics();
        const QString text = link->text();
        // The x position of the middle of "_": the contents' left edge, plus the width of the text
        // before it, plus half the width of "_".
        const int x = link->contentsRect().left() + fm.horizontalAdvance(text.left(text.indexOf(u'_')))
            + fm.horizontalAdvance(u'_') / 2;
        // Runs of ink down the middle of "_": its stroke and the underline apart.
        int runs = 0;
        bool inked = false;
        // Counts light-to-dark changes down that column. Two runs means the stroke and the
        // underline are apart, and one run means they touch.
        for (int y = 0; y < shot.height(); ++y) {
            const bool dark = qGray(shot.pixel(x, y)) < 160;
            runs += dark && !inked;
            inked = dark;
        }
        QCOMPARE(runs, 2);
    }
};

// The class is declared in this source file, so the moc output included below is needed.
TOLVA_TEST_MAIN(TestZipMaster)
#include "tst_zipmaster.moc"
