/*
 * Drives the F06_Schedule calendar window through a test harness on a fixture database, with the
 * clock fixed at 2026/12/12 10:00 and two staff in the master cache, logged in as staff 1. Each
 * slot builds a Fixture, seeds T_Normal rows through ScheduleStore::insert, opens the window, then
 * clicks, types and answers message boxes through the harness and checks labels, the day list,
 * grid cells and stored rows. Cell numbers are 1-based while cells() is 0-based, so indexOf adds
 * one and SelCellNo() - 1 indexes back. Changes made elsewhere are staged through OtherPc, a
 * second connection to the same fixture file, between opening an entry and saving it.
 */
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "common/VbColor.h"
#include "schedule/F06_Schedule.h"
#include "schedule/ScheduleStore.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/FormHarness.h"
#include "testsupport/OtherPc.h"
#include "testsupport/TestMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>

using namespace tolva;

namespace {

// Puts staff 1 and 2 in the master cache and logs in as staff 1. The expected names in the list
// and the staff combo come from here, so this runs before the window opens.
void staff()
{
    ChagRec a;
    a.ChagCD = 1;
    a.ChagName_Kanji = QStringLiteral("管理者");
    ChagRec b;
    b.ChagCD = 2;
    b.ChagName_Kanji = QStringLiteral("山田");
    masterCache().chagList = MasterList<ChagRec>(QList<ChagRec> {a, b});
    globals().loginChagCD = QStringLiteral("1");
}

// Stores entry number no for owner on day, with the text 予定<no>. The fourth field is
// time.isEmpty(), so an empty time makes an all-day entry; otherwise the time string is kept. The
// stamp, 2026/12/01 08:00, is earlier than the fixture clock.
void entry(qint32 no, qint64 owner, const QString &day, const QString &time = {})
{
    ScheduleStore::insert(no, {day, owner, QStringLiteral("予定%1").arg(no), time.isEmpty(), time, 1},
        QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
}

const QString kKeptLine = QStringLiteral("入力した内容は画面に残っています。控えを取ってから「取　消」で最新"
                                         "の内容を表示し、編集し直してください。");

// Returns the 1-based number of the cell whose DateText equals day, the numbering that SelCellNo()
// and cell() use. It returns 0 when the day is not in the grid, which arrowsMoveTheDay rejects
// with start > 0.
int indexOf(const F06_Schedule &w, const QString &day)
{
    for (int i = 0; i < w.cells().size(); ++i)
        if (w.cells()[i].DateText == day)
            return i + 1;
    return 0;
}

// Holds one test's database, harness and window. The destructor body deletes w before the members
// are destroyed, so the window goes while the database and harness it used still exist.
struct Fixture
{
    test::FixtureDb fx;
    test::FormHarness h;
    F06_Schedule *w = nullptr;
    Fixture()
    {
        staff();
        // Fixes the clock before open(), so the window starts on 2026/12/12 and saves are stamped
        // 2026/12/12 10:00.
        h.services.clock.current = QDateTime(QDate(2026, 12, 12), QTime(10, 0));
    }
    ~Fixture() { delete w; }
    F06_Schedule &open()
    {
        // Created only in open(), so rows that a test seeds before calling it are already stored
        // when the window is shown.
        w = new F06_Schedule;
        // A failed open only warns; the checks that follow then fail on their own.
        if (!h.open(w))
            qWarning("window did not open");
        return *w;
    }
    // The day list. As the slots read it, column 1 holds the time or 終日, column 2 the text on one
    // line, column 3 the owner's name and column 4 the date.
    QTreeWidget *list() { return h.get<QTreeWidget>("Lsv_Nomal_List"); }
};

} // namespace

class TestF06Schedule : public QObject
{
    Q_OBJECT

private slots:
    // Three entries on 12/12, two of them staff 1's. The cell mark counts only the shown staff's
    // entries (● 2), the all-day entry is item 0 and the 09:05 one item 1, and choosing 山田 in the
    // combo recounts to ● 1.
    void opensOnToday()
    {
        Fixture f;
        entry(1, 1, "2026/12/12");
        entry(2, 1, "2026/12/12", "09:05");
        entry(3, 2, "2026/12/12");
        F06_Schedule &w = f.open();
        QCOMPARE(f.h.text("Lbl_Month"), QStringLiteral("2026年12月"));
        const int t = indexOf(w, "2026/12/12");
        QCOMPARE(w.SelCellNo(), t);
        QCOMPARE(w.cell(t)->lbl_nomal->text(), QStringLiteral("● 2"));
        QCOMPARE(f.h.text("Lbl_SelDay"), QStringLiteral("2026/12/12"));
        QCOMPARE(f.h.text("lbl_Nomal_Cnt"), QStringLiteral("2件"));
        QCOMPARE(f.list()->topLevelItem(0)->text(1), QStringLiteral("終日"));
        QCOMPARE(f.list()->topLevelItem(1)->text(1), QStringLiteral("09時05分"));
        QCOMPARE(f.list()->topLevelItem(0)->text(3), QStringLiteral("管理者"));
        // Only the cell of today has its day label filled; navigationKeepsTheCell checks the other
        // side.
        QVERIFY(w.cell(t)->lbl_day->autoFillBackground());

        // The other staff member's calendar.
        QVERIFY(f.h.choose("Cbo_SREIGYO", QStringLiteral("2：山田")));
        QCOMPARE(w.cell(t)->lbl_nomal->text(), QStringLiteral("● 1"));
        QCOMPARE(f.list()->topLevelItemCount(), 1);
    }

    // An entry of several lines is one line in the day list; the entry box shows it whole.
    void multiLineEntryIsOneRow()
    {
        Fixture f;
        ScheduleStore::insert(1, {"2026/12/12", 1, QStringLiteral("会議\n資料の準備\n印刷"), true, {}, 1},
            f.h.services.clock.current);
        f.open();
        QCOMPARE(f.list()->topLevelItem(0)->text(2), QStringLiteral("会議 資料の準備 印刷"));
        QCOMPARE(
            f.h.get<QPlainTextEdit>("Txt_Nomal_SC")->toPlainText(), QStringLiteral("会議\n資料の準備\n印刷"));
    }

    void navigationKeepsTheCell()
    {
        Fixture f;
        F06_Schedule &w = f.open();
        // Focus plus the click select cell 10. Cmd_Next must keep the cell number, not the date,
        // so Lbl_SelDay becomes whatever January's tenth cell holds.
        w.cell(10)->setFocus();
        w.cellClick(10);
        QCOMPARE(w.SelCellNo(), 10);
        QVERIFY(f.h.click("Cmd_Next"));
        QCOMPARE(f.h.text("Lbl_Month"), QStringLiteral("2027年01月"));
        QCOMPARE(w.SelCellNo(), 10);
        QCOMPARE(f.h.text("Lbl_SelDay"), w.cells()[9].DateText);
        // Today is not in January's grid: no day number has today's background.
        for (int i = 1; i <= 42; ++i)
            QVERIFY(!w.cell(i)->lbl_day->autoFillBackground());
        // With no entries on the selected day, the info label says so and the list is disabled.
        QCOMPARE(f.h.text("lbl_info"), QStringLiteral("予定はありません。"));
        QVERIFY(!f.list()->isEnabled());
        QVERIFY(f.h.click("Cmd_Pre"));
        QVERIFY(f.h.click("Cmd_Pre"));
        // Two steps back from January land on November 2026; Cmd_Today then returns to the clock's
        // day.
        QCOMPARE(f.h.text("Lbl_Month"), QStringLiteral("2026年11月"));
        QVERIFY(f.h.click("Cmd_Today"));
        QCOMPARE(f.h.text("Lbl_SelDay"), QStringLiteral("2026/12/12"));
    }

    // The arrow keys move the day shown, its mark and the keyboard together; off the grid's edge
    // the calendar turns to that day's month, and a neighbouring month's day in the grid is taken
    // as a click on it takes it.
    void arrowsMoveTheDay_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("month");
        QTest::newRow("right") << "2026/12/12" << int(Qt::Key_Right) << "2026/12/13"
                               << "2026年12月";
        QTest::newRow("up a week") << "2026/12/12" << int(Qt::Key_Up) << "2026/12/05"
                                   << "2026年12月";
        // December 2026's grid starts on Sunday 2026/11/29, and its 42 cells end on 2027/01/09. So
        // 11/28 and 01/12 are off the grid and turn the month, while 01/01 is in it and December
        // stays.
        QTest::newRow("left off the first cell") << "2026/11/29" << int(Qt::Key_Left) << "2026/11/28"
                                                 << "2026年11月";
        QTest::newRow("down off the last row") << "2027/01/05" << int(Qt::Key_Down) << "2027/01/12"
                                               << "2027年01月";
        QTest::newRow("onto the next month's day in the grid")
            << "2026/12/31" << int(Qt::Key_Right) << "2027/01/01"
            << "2026年12月";
    }
    void arrowsMoveTheDay()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        QFETCH(QString, month);
        Fixture f;
        // An entry on the target day lets the list check show that the day list reloaded: exactly
        // one row, dated to.
        entry(1, 1, to);
        F06_Schedule &w = f.open();
        const int start = indexOf(w, from);
        QVERIFY(start > 0);
        // A real mouse click gives the cell focus so that the key event reaches it. QTRY_VERIFY
        // waits for the focus to arrive.
        QTest::mouseClick(w.cell(start), Qt::LeftButton);
        QTRY_VERIFY(w.cell(start)->hasFocus());
        QTest::keyClick(w.cell(start), Qt::Key(key));
        QCOMPARE(f.h.text("Lbl_Month"), month);
        QCOMPARE(f.h.text("Lbl_SelDay"), to);
        QCOMPARE(w.cells()[w.SelCellNo() - 1].DateText, to);
        // The focus must follow the selected cell, even after a month turn has laid the grid out
        // again.
        QVERIFY(w.cell(w.SelCellNo())->hasFocus());
        QCOMPARE(f.list()->topLevelItemCount(), 1);
        QCOMPARE(f.list()->topLevelItem(0)->text(4), to);
    }

    // One entry from start to end: a blank save is refused, the entry is added with a time, moved
    // to another month, updated after another PC deleted it, then added again.
    void addAndEdit()
    {
        Fixture f;
        F06_Schedule &w = f.open();
        // A blank text is refused.
        QVERIFY(f.h.click("cmd_Nomal_Add"));
        // As the steps show, EditMode is 1 while adding, 2 while editing and 0 while viewing.
        QCOMPARE(w.EditMode(), 1);
        QVERIFY(!f.h.get<QWidget>("Pic_Main")->isEnabled());
        QVERIFY(f.h.click("cmd_Nomal_Set"));
        QVERIFY(f.h.expectBox(QStringLiteral("予定が入力されていません。\n予定を入力してください。")));
        QCOMPARE(w.EditMode(), 1);

        // The straight apostrophe is stored as ’, as the No_MEMO check below shows.
        f.h.get<QPlainTextEdit>("Txt_Nomal_SC")->setPlainText(QStringLiteral("O'Brien 来社"));
        QVERIFY(f.h.click("Opt_Time_1"));
        QVERIFY(f.h.get<QTimeEdit>("DTP_SetTime")->isVisible());
        f.h.get<QTimeEdit>("DTP_SetTime")->setTime(QTime(9, 5));
        // answerNext sets the reply to the next question box; the expectBox calls then follow the
        // order in which the boxes appear.
        f.h.answerNext(QMessageBox::Yes);
        QVERIFY(f.h.click("cmd_Nomal_Set"));
        QVERIFY(f.h.expectBox(QStringLiteral("2026/12/12 の予定を追加します。\nよろしいですか？")));
        QVERIFY(f.h.expectBox(QStringLiteral("予定を追加しました。")));
        QCOMPARE(w.EditMode(), 0);
        const RowSet r = db().select(BoundSql(QStringLiteral(
            "SELECT No_Date, ChagID, No_MEMO, No_Flg, No_Time, Set_Date, Set_ChagID FROM T_Normal")));
        QCOMPARE(r.count(), 1);
        QCOMPARE(r.text(0, "No_MEMO"), QStringLiteral("O’Brien 来社"));
        QCOMPARE(r.value(0, "No_Flg").toInt(), 1);
        QCOMPARE(r.text(0, "No_Time"), QStringLiteral("09:05"));
        // Set_Date takes the fixed clock, to the minute.
        QCOMPARE(r.text(0, "Set_Date"), QStringLiteral("2026/12/12 10:00"));
        QCOMPARE(f.list()->topLevelItem(0)->text(1), QStringLiteral("09時05分"));

        // Editing and moving the day to another month: the calendar follows.
        QVERIFY(f.h.click("cmd_Nomal_Upd"));
        QCOMPARE(w.EditMode(), 2);
        // A date outside December makes the confirmation mention the date change, and the calendar
        // turns to January 2027.
        f.h.get<QDateEdit>("DTP_NomalDay")->setDate(QDate(2027, 1, 8));
        f.h.answerNext(QMessageBox::Yes);
        QVERIFY(f.h.click("cmd_Nomal_Set"));
        QVERIFY(f.h.expectBox(
            QStringLiteral("予定を更新します。（スケジュール日付を変更します。）\nよろしいですか？")));
        QVERIFY(f.h.expectBox(QStringLiteral("予定を更新しました。")));
        QCOMPARE(f.h.text("Lbl_Month"), QStringLiteral("2027年01月"));
        QCOMPARE(f.h.text("Lbl_SelDay"), QStringLiteral("2027/01/08"));
        QCOMPARE(f.list()->topLevelItemCount(), 1);

        // The row vanished on another PC: the update says so, keeps the typed entry and tells
        // how to add it again, and doing so adds it.
        QVERIFY(f.h.click("cmd_Nomal_Upd"));
        auto *box = f.h.get<QPlainTextEdit>("Txt_Nomal_SC");
        box->setPlainText(QStringLiteral("来社（変更）"));
        // OtherPc opens the same fixture file, so the window's next save sees its DELETE.
        test::OtherPc other(f.fx.path());
        QVERIFY(other.exec("DELETE FROM T_Normal"));
        f.h.answerNext(QMessageBox::Yes);
        QVERIFY(f.h.click("cmd_Nomal_Set"));
        QVERIFY(f.h.expectBox(QStringLiteral("予定を更新します。\nよろしいですか？")));
        // The warning builds the button names from the buttons' current captions, so the expected
        // text reads them from the window.
        QVERIFY(
            f.h.expectBox(QStringLiteral("この予定は他のパソコンで削除されたため、更新できませんでした。\n"
                                         "入力した内容は画面に残っています。控えを取ってから「")
                    + f.h.text("cmd_Nomal_Cancel") + QStringLiteral("」を押し、「")
                    + f.h.text("cmd_Nomal_Add") + QStringLiteral("」で追加し直してください。"),
                QMessageBox::Warning));
        // The failed update leaves edit mode and the typed text as they were; Cancel then shows
        // the now empty day.
        QCOMPARE(w.EditMode(), 2);
        QCOMPARE(box->toPlainText(), QStringLiteral("来社（変更）"));
        QVERIFY(f.h.click("cmd_Nomal_Cancel"));
        QCOMPARE(f.h.text("lbl_info"), QStringLiteral("予定はありません。"));
        // Adding again uses the day still selected, 2027/01/08, as the confirmation shows.
        QVERIFY(f.h.click("cmd_Nomal_Add"));
        box->setPlainText(QStringLiteral("来社（変更）"));
        f.h.answerNext(QMessageBox::Yes);
        QVERIFY(f.h.click("cmd_Nomal_Set"));
        QVERIFY(f.h.expectBox(QStringLiteral("2027/01/08 の予定を追加します。\nよろしいですか？")));
        QVERIFY(f.h.expectBox(QStringLiteral("予定を追加しました。")));
        QCOMPARE(f.list()->topLevelItemCount(), 1);
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT No_MEMO FROM T_Normal"))).toString(),
            QStringLiteral("来社（変更）"));
    }

    // An entry another PC saved after this window listed it is not overwritten: the box says so
    // and the typed entry stays in edit mode; cancel shows the stored one.
    void staleSaveKeepsTheEntry_data()
    {
        // Three ways the stored row changes under an open edit: a later LastUpdate, a text change
        // whose statement sets no LastUpdate, and a change to the time fields only. Each must be
        // refused.
        QTest::addColumn<QString>("otherPc");
        QTest::newRow("saved by the other PC")
            << "UPDATE T_Normal SET No_MEMO = 'B版', LastUpdate = '2026/12/12 10:00:30'";
        QTest::newRow("saved within the same second") << "UPDATE T_Normal SET No_MEMO = 'B版'";
        QTest::newRow("time changed by the other PC") << "UPDATE T_Normal SET No_Flg = 1, No_Time = '15:00'";
    }
    void staleSaveKeepsTheEntry()
    {
        QFETCH(QString, otherPc);
        Fixture f;
        entry(5, 1, "2026/12/12");
        F06_Schedule &w = f.open();
        QVERIFY(f.h.click("cmd_Nomal_Upd"));
        f.h.get<QPlainTextEdit>("Txt_Nomal_SC")->setPlainText(QStringLiteral("A版"));
        test::OtherPc other(f.fx.path());
        QVERIFY(other.exec(otherPc));
        // Read after the other PC's change: this text must survive the refused save, and Cancel
        // must show it.
        const QString stored
            = db().scalar(BoundSql(QStringLiteral("SELECT No_MEMO FROM T_Normal"))).toString();
        f.h.answerNext(QMessageBox::Yes);
        QVERIFY(f.h.click("cmd_Nomal_Set"));
        QVERIFY(f.h.expectBox(QStringLiteral("予定を更新します。\nよろしいですか？")));
        QVERIFY(f.h.expectBox(
            QStringLiteral("この予定は、表示した後に他のパソコンで更新されたため、更新できませんでした。\n")
                + kKeptLine,
            QMessageBox::Warning));
        QCOMPARE(w.EditMode(), 2);
        QCOMPARE(f.h.get<QPlainTextEdit>("Txt_Nomal_SC")->toPlainText(), QStringLiteral("A版"));
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT No_MEMO FROM T_Normal"))).toString(), stored);
        QVERIFY(f.h.click("cmd_Nomal_Cancel"));
        QCOMPARE(w.EditMode(), 0);
        QCOMPARE(f.h.get<QPlainTextEdit>("Txt_Nomal_SC")->toPlainText(), stored);
    }

    void deleteAndCounter()
    {
        Fixture f;
        entry(5, 1, "2026/12/12");
        F06_Schedule &w = f.open();
        f.h.answerNext(QMessageBox::Yes);
        QVERIFY(f.h.click("cmd_Nomal_Del"));
        QVERIFY(f.h.expectBox(QStringLiteral("指定された予定を削除します。\nよろしいですか？")));
        QVERIFY(f.h.expectBox(QStringLiteral("予定を削除しました。")));
        QCOMPARE(f.h.text("lbl_info"), QStringLiteral("予定はありません。"));
        // The cell mark clears together with the list.
        QCOMPARE(w.cell(w.SelCellNo())->lbl_nomal->text(), QString());

        // A counter held elsewhere: the box, no row, the flag cleared.
        db().exec(BoundSql(QStringLiteral("UPDATE T_MAX_Nomal_KnrNo SET LockFlg = 1")));
        QVERIFY(f.h.click("cmd_Nomal_Add"));
        f.h.get<QPlainTextEdit>("Txt_Nomal_SC")->setPlainText(QStringLiteral("x"));
        f.h.answerNext(QMessageBox::Yes);
        QVERIFY(f.h.click("cmd_Nomal_Set"));
        QVERIFY(f.h.expectBox(QStringLiteral("2026/12/12 の予定を追加します。\nよろしいですか？")));
        QVERIFY(f.h.expectBox(QStringLiteral("スケジュール情報管理番号の取得でエラーが発生しました。処理を終"
                                             "了します。\r\n再度、ログインしてやり直しをしてください")));
        QCOMPARE(w.EditMode(), 1);
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_Normal"))).toInt(), 0);
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT LockFlg FROM T_MAX_Nomal_KnrNo"))).toInt(), 0);
    }

    // close() returns false when the user answers No to leaving an unsaved add, and the mode and
    // the draft stay. Yes closes the window without storing the draft.
    void closingWhileAdding()
    {
        Fixture f;
        F06_Schedule &w = f.open();
        QVERIFY(f.h.click("cmd_Nomal_Add"));
        f.h.get<QPlainTextEdit>("Txt_Nomal_SC")->setPlainText(QStringLiteral("書きかけ"));
        f.h.answerNext(QMessageBox::No);
        QVERIFY(!w.close());
        QVERIFY(f.h.expectBox(QStringLiteral("スケジュールを新規追加中ですが、終了してもよろしいですか？")));
        QCOMPARE(w.EditMode(), 1);
        QCOMPARE(f.h.get<QPlainTextEdit>("Txt_Nomal_SC")->toPlainText(), QStringLiteral("書きかけ"));
        f.h.answerNext(QMessageBox::Yes);
        QVERIFY(w.close());
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM T_Normal"))).toInt(), 0);
    }

    // The entry box as a user sees it: locked on &HE0FEFE in view mode, and once a click on
    // 新規に追加 or 編集する opened it, focused in light yellow under a red caption; the
    // registrant list follows the mode's face.
    void entryBoxLooks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("add") << QStringLiteral("cmd_Nomal_Add");
        QTest::newRow("edit") << QStringLiteral("cmd_Nomal_Upd");
    }
    void entryBoxLooks()
    {
        QFETCH(QString, button);
        Fixture f;
        entry(1, 1, "2026/12/12");
        f.open();
        auto *box = f.h.get<QPlainTextEdit>("Txt_Nomal_SC");
        auto *caption = f.h.get<QLabel>("Lbl_Yotei");
        auto *registrant = f.h.get<QComboBox>("Cbo_NOEIGYO");
        // The face as painted, inside the box clear of its text.
        const auto face = [box] {
            const QImage shot = box->viewport()->grab().toImage();
            return shot.pixelColor(shot.width() - 6, shot.height() - 6);
        };
        const QColor locked = vbColor(0xE0FEFE);
        QCOMPARE(face(), locked);
        QCOMPARE(registrant->palette().color(QPalette::Button), locked);

        QTest::mouseClick(f.h.get<QPushButton>(button), Qt::LeftButton); // a click takes the focus
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(face(), vbColor(vbcolors::FocusBack));
        QCOMPARE(caption->palette().color(QPalette::WindowText), vbColor(vbcolors::CaptionFocus));
        QCOMPARE(registrant->palette().color(QPalette::Button), vbColor(vbcolors::White));

        // Moving the focus away turns the box white and the caption back to normal while the mode
        // stays open.
        registrant->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(registrant->hasFocus());
        QCOMPARE(face(), vbColor(vbcolors::White));
        QCOMPARE(caption->palette().color(QPalette::WindowText), vbColor(vbcolors::CaptionNormal));

        // Cancel restores the locked colour on both the box and the registrant list.
        QVERIFY(f.h.click("cmd_Nomal_Cancel"));
        QCOMPARE(face(), locked);
        QCOMPARE(registrant->palette().color(QPalette::Button), locked);
    }
};

TOLVA_TEST_MAIN(TestF06Schedule)
#include "tst_f06schedule.moc"
