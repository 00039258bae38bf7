/*
 * Tests the notice board F40_Note and the entry dialog F41_Note_IN on a fixture database, with the
 * clock at noon on Saturday 2026/12/12 and three staff, logged in as staff 1. Notices are seeded
 * through NoticeStore::insert before the windows open. The board is checked for its count, marks,
 * paging and delete; the dialog for its checks in order, its confirmations and the rows it stores.
 * A RecordingOpener records the windows the board asks to open and returns whatever result the
 * test sets.
 */
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "schedule/F40_Note.h"
#include "schedule/F41_Note_IN.h"
#include "schedule/NoticeStore.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/FormHarness.h"
#include "testsupport/TestMain.h"
#include "testsupport/WindowHelpers.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace tolva;

namespace {

const QDate kToday(2026, 12, 12); // a Saturday

// loginRetired gives staff 1, the login, an OutDate, which keeps it out of the registrant combo.
void staff(bool loginRetired = false)
{
    QList<ChagRec> list;
    for (int i = 1; i <= 3; ++i) {
        ChagRec c;
        c.ChagCD = i;
        c.ChagName_Kanji = QStringLiteral("社員%1").arg(i);
        list << c;
    }
    if (loginRetired)
        list[0].OutDate = QStringLiteral("2026/01/01");
    masterCache().chagList = MasterList<ChagRec>(list);
    globals().loginChagCD = QStringLiteral("1");
}

// registrant writes notice no, opening on day; when toAll is false, only the staff in to receive
// it. The stamp is day at 09:05, which the board shows as the memo date. Type 1 reads 至急 and type
// 2 reads 重要.
void notice(qint32 no, qint64 registrant, const QDate &day, bool toAll, int type = 0, QList<qint64> to = {})
{
    NoticeInput in;
    in.openDate = day;
    in.toAll = toAll;
    in.noteType = type;
    in.title = QStringLiteral("件名%1").arg(no);
    in.body = QStringLiteral("本文%1").arg(no);
    in.registrant = registrant;
    in.addressees = to;
    NoticeStore::insert(no, in, QDateTime(day, QTime(9, 5, 0)));
}

// Reads one value as an int; used for counts and for single stored fields.
int count(const char *sql)
{
    return db().scalar(BoundSql(QString::fromUtf8(sql))).toInt();
}

} // namespace

class TestNoteWindows : public QObject
{
    Q_OBJECT

private slots:
    void board()
    {
        test::FixtureDb fx;
        test::FormHarness h;
        h.services.clock.current = QDateTime(kToday, QTime(12, 0));
        staff();
        // Staff 1 sees all three: the public one from a week ago, its own future one and the one
        // addressed to it.
        notice(1, 2, kToday.addDays(-7), true, 1);
        notice(2, 1, kToday.addDays(3), true, 2); // own, not yet public
        notice(3, 2, kToday.addDays(-6), false, 0, {1});
        F40_Note w;
        QVERIFY(h.open(&w));
        auto *list = h.get<QTreeWidget>("Lsv_NoteList");
        QCOMPARE(h.text("lbl_MailCnt"), QStringLiteral("3件"));
        // Rows run newest opening day first: 12/15 is 未公開, 12/06 is New, and 12/05 has no mark
        // because seven days is past the New range.
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("未公開"));
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("New"));
        QCOMPARE(list->topLevelItem(2)->text(0), QString());
        QCOMPARE(list->topLevelItem(2)->text(2), QStringLiteral("至急"));
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("指定"));
        // The first row is shown, and it is one's own: the delete button shows.
        QCOMPARE(h.text("Txt_Title"), QStringLiteral("件名2"));
        QCOMPARE(h.text("lbl_OpenDate"), QStringLiteral("2026年12月15日"));
        QCOMPARE(h.text("lbl_MemoDate"), QStringLiteral("2026年12月15日 09時05分"));
        QCOMPARE(h.text("Lbl_Type"), QStringLiteral("重要"));
        QVERIFY(h.get<QPushButton>("cmd_memo_Del")->isVisible());
        // cmd_down moves to notice 3, which belongs to someone else, so the delete button hides.
        QVERIFY(h.click("cmd_down"));
        QCOMPARE(h.text("Txt_Title"), QStringLiteral("件名3"));
        QVERIFY(!h.get<QPushButton>("cmd_memo_Del")->isVisible());
        QVERIFY(h.click("cmd_up"));
        QVERIFY(h.click("cmd_up")); // on the first row: nothing
        QCOMPARE(h.text("Txt_Title"), QStringLiteral("件名2"));

        // Deleting one's own notice, then one that is gone meanwhile.
        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("cmd_memo_Del"));
        QVERIFY(h.expectBox(QStringLiteral("指定された連絡メモを削除します。\nよろしいですか？")));
        QVERIFY(h.expectBox(QStringLiteral("連絡メモを削除しました。")));
        QCOMPARE(h.text("lbl_MailCnt"), QStringLiteral("2件"));
        // After the delete, the count drops and the next row, notice 3, is shown.
        QCOMPARE(h.text("Txt_Title"), QStringLiteral("件名3"));
    }

    void emptyBoardAndAdd()
    {
        test::FixtureDb fx;
        test::FormHarness h;
        h.services.clock.current = QDateTime(kToday, QTime(12, 0));
        staff();
        // Records the window names the board requests; its result function decides what each
        // request returns.
        test::RecordingOpener opener;
        F40_Note w;
        QVERIFY(h.open(&w));
        QCOMPARE(h.text("lbl_MailCnt"), QStringLiteral("0件"));
        QCOMPARE(h.text("Txt_Title"), QString());
        QVERIFY(!h.get<QPushButton>("cmd_memo_Del")->isVisible());
        // A cancelled entry does not reload; a saved one does.
        notice(9, 1, kToday, true);
        opener.result = [](const QString &, const WindowRequest &) {
            return WindowResult {true, QDialog::Rejected};
        };
        QVERIFY(h.click("cmd_memo_add"));
        QCOMPARE(opener.names(), QStringList {QStringLiteral("F41_Note_IN")});
        QCOMPARE(h.text("lbl_MailCnt"), QStringLiteral("0件"));
        opener.result = [](const QString &, const WindowRequest &) {
            return WindowResult {true, QDialog::Accepted};
        };
        QVERIFY(h.click("cmd_memo_add"));
        QCOMPARE(h.text("lbl_MailCnt"), QStringLiteral("1件"));
    }

    void entryChecks()
    {
        test::FixtureDb fx;
        test::FormHarness h;
        h.services.clock.current = QDateTime(kToday, QTime(12, 0));
        staff();
        F41_Note_IN w;
        QVERIFY(h.open(&w));
        QCOMPARE(h.text("Lbl_Post"), QStringLiteral("全員"));
        // Chosen staff with nothing ticked: the first box, even with empty texts.
        QVERIFY(h.click("Opt_kubun_1"));
        QVERIFY(h.get<QTreeWidget>("Lsv_EmpList")->isVisible());
        // The checks run in order: addressees, title, body. Each stops the save with its own box.
        QVERIFY(h.click("Cmd_set"));
        QVERIFY(h.expectBox(
            QStringLiteral(
                "連絡先が選択されていません。\n連絡メモを公開したい従業員にチェックを付けてください。"),
            QMessageBox::Warning));
        h.get<QTreeWidget>("Lsv_EmpList")->topLevelItem(1)->setCheckState(0, Qt::Checked);
        // Ticking a row puts * in its first column.
        QCOMPARE(h.get<QTreeWidget>("Lsv_EmpList")->topLevelItem(1)->text(0), QStringLiteral("*"));
        QVERIFY(h.click("Cmd_set"));
        QVERIFY(h.expectBox(QStringLiteral("連絡メモのタイトルが指定されていません。")));
        h.get<QLineEdit>("Txt_Title")->setText(QStringLiteral("It's"));
        QVERIFY(h.click("Cmd_set"));
        QVERIFY(h.expectBox(QStringLiteral("連絡メモ本文が指定されていません。")));
        h.get<QPlainTextEdit>("Txt_Memo")->setPlainText(QStringLiteral("本文"));

        // Yesterday asks; No at the confirmation uses the number up.
        h.get<QDateEdit>("DTP_MEMO_date")->setDate(kToday.addDays(-1));
        h.answerNext(QMessageBox::No);
        QVERIFY(h.click("Cmd_set"));
        QVERIFY(h.expectBox(QStringLiteral("公開する日が過去ですが、このまま登録してもよろしいですか？")));
        QVERIFY(h.expectNoBox());
        h.get<QDateEdit>("DTP_MEMO_date")->setDate(kToday);
        h.answerNext(QMessageBox::No);
        QVERIFY(h.click("Cmd_set"));
        QVERIFY(h.expectBox(QStringLiteral(
            "連絡メモを登録します。\n\n本日 2026年12月12日(土) 以降に公開されます。\n\nよろしいですか？")));
        QCOMPARE(count("SELECT COUNT(*) FROM T_Note_Main"), 0);
        // Read after the refused confirmation; the saved NoteNo is one past this value.
        const int used = count("SELECT NOTE_KnrNo_MAX FROM T_MAX_NOTE_KnrNo");

        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("Cmd_set"));
        QVERIFY(h.expectBox(QStringLiteral(
            "連絡メモを登録します。\n\n本日 2026年12月12日(土) 以降に公開されます。\n\nよろしいですか？")));
        QVERIFY(h.expectBox(QStringLiteral("連絡メモを保存しました。")));
        // A completed save accepts the dialog, the result the board reloads on in
        // emptyBoardAndAdd.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        const RowSet r = db().select(
            BoundSql(QStringLiteral("SELECT NoteNo, NoteTitle, OpenFlg, ChagCD FROM T_Note_Main")));
        QCOMPARE(r.value(0, "NoteNo").toInt(), used + 1); // a gap after the No
        QCOMPARE(r.text(0, "NoteTitle"), QStringLiteral("It’s"));
        // OpenFlg 1 and a single T_Note_Sub row for staff 2 record the chosen-staff audience.
        QCOMPARE(r.value(0, "OpenFlg").toInt(), 1);
        QCOMPARE(r.value(0, "ChagCD").toInt(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM T_Note_Sub WHERE ChagCD = 2"), 1);
    }

    // With 全員, the ticked row is ignored: OpenFlg is 0 and no T_Note_Sub rows are stored. The
    // retired login leaves Cbo_Chag empty, and ChagCD is stored as 0. A future date drops the 本日
    // prefix from the confirmation.
    void allStaffIgnoresTicksAndRetiredRegistrant()
    {
        test::FixtureDb fx;
        test::FormHarness h;
        h.services.clock.current = QDateTime(kToday, QTime(12, 0));
        staff(true);
        F41_Note_IN w;
        QVERIFY(h.open(&w));
        QCOMPARE(h.text("Cbo_Chag"), QString()); // the retired login is not offered
        h.get<QTreeWidget>("Lsv_EmpList")->topLevelItem(0)->setCheckState(0, Qt::Checked);
        h.get<QLineEdit>("Txt_Title")->setText(QStringLiteral("全員へ"));
        h.get<QPlainTextEdit>("Txt_Memo")->setPlainText(QStringLiteral("本文"));
        h.get<QDateEdit>("DTP_MEMO_date")->setDate(kToday.addDays(1));
        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("Cmd_set"));
        QVERIFY(h.expectBox(QStringLiteral(
            "連絡メモを登録します。\n\n2026年12月13日(日) 以降に公開されます。\n\nよろしいですか？")));
        QVERIFY(h.expectBox(QStringLiteral("連絡メモを保存しました。")));
        QCOMPARE(count("SELECT OpenFlg FROM T_Note_Main"), 0);
        QCOMPARE(count("SELECT ChagCD FROM T_Note_Main"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM T_Note_Sub"), 0);
    }
};

TOLVA_TEST_MAIN(TestNoteWindows)
#include "tst_notewindows.moc"
