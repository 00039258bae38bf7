// Every action that writes, while another PC holds the database: 中止 ends it without a box
// and the time-out with the lock-wait box under the action's title; nothing is written, no box
// shows the engine's text or advice about write permission, and typed input stays.
#include "common/AppGlobals.h"
#include "common/Cp932Codec.h"
#include "common/Database.h"
#include "common/ErrorText.h"
#include "common/MasterCache.h"
#include "fax/F80_HC_FAXEDIT.h"
#include "fax/FaxTemplates.h"
#include "mail/F61_HC_MailEDIT.h"
#include "mail/F61_HC_MailSET.h"
#include "mail/MailSetInfo.h"
#include "mail/MailTexts.h"
#include "maintenance/F52_Import.h"
#include "namematch/KanjiTbl.h"
#include "schedule/F40_Note.h"
#include "schedule/F41_Note_IN.h"
#include "schedule/NoticeStore.h"
#include "schedule/ScheduleStore.h"
#include "shell/WindowService.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/FormHarness.h"
#include "testsupport/LockWaitProbe.h"
#include "testsupport/TestMain.h"
#include "ui/LockWaitFeedback.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>
#include <memory>

using namespace tolva;

namespace {

// The one day shared by the stored schedule, notice and mail records and by the harness clock,
// which the test sets to 10:00 on it.
const QDate kToday(2026, 12, 12);

// Fills the master cache that the forms read for their combos and staff names: one prefecture with
// one city, one industry, and staff codes 1 to 3. The test calls it once per row, after the
// fixture database is made.
void setLists()
{
    MasterCache &m = masterCache();
    m.todoList = MasterList<TodoRec>({{"13", QStringLiteral("東京都")}});
    m.shikuList
        = MasterList<ShikuRec>({{"13", QStringLiteral("東京都"), "13101", QStringLiteral("千代田区")}});
    m.gyoChuList = MasterList<GyoChuRec>({{1, QStringLiteral("小売業"), QStringLiteral("衣料品小売")}});
    QList<ChagRec> staff;
    // Codes 1 to 3 cover the login code 1 set in init and the Lock_ChagCD 3 that
    // storeLockedCustomer writes.
    for (int i = 1; i <= 3; ++i) {
        ChagRec c;
        c.ChagCD = i;
        c.ChagName_Kanji = QStringLiteral("社員%1").arg(i);
        staff << c;
    }
    m.chagList = MasterList<ChagRec>(staff);
    m.freeItemLabel = QStringLiteral("フリー項目");
}

// Stores customer 5 with one memo row: the record customerWindow opens and the edit, memo and
// delete rows act on.
void storeCustomer()
{
    test::FixtureDb::insert(QStringLiteral("T_CUST_MAIN"),
        {{"CustNo", 5}, {"CompName_Kanji", QStringLiteral("五")}, {"CustType", 0}, {"CustClass", 0}});
    test::FixtureDb::addMemo(5, {{"ST_MEMO", QStringLiteral("元")}});
}

// Stores customer 5 with a lock by staff code 3 already recorded, for the delete row that first
// meets the lock question.
void storeLockedCustomer()
{
    storeCustomer();
    db().exec(BoundSql(QStringLiteral(
        "UPDATE T_CUST_MAIN SET Lock_ChagCD = 3, Lock_Date = '2026/12/12 09:00:00' WHERE CustNo = 5")));
}

// Stores staff code 5 in M_Chag for the staff window's save, delete and print rows.
void storeStaff()
{
    test::FixtureDb::insert(QStringLiteral("M_Chag"),
        {{"ChagCD", 5}, {"ChagName_Kanji", QStringLiteral("鈴木")}, {"ChagName_Kana", QStringLiteral("ｽｽﾞｷ")},
            {"Sex", 1}});
}

// The UPDATE has no WHERE, so it rewrites every M_Comp row the fixture holds with the own
// company's details.
void storeCompany()
{
    db().exec(BoundSql(QStringLiteral("UPDATE M_Comp SET CompName = 'トルバ商事', CompNameKana = 'ﾄﾙﾊﾞ',"
                                      " ZipCD = '100-0001', Todo = '東京都', Shiku = '千代田区',"
                                      " Address = '本町1-1'")));
}

// One schedule row, owned and registered by staff 1 at 08:00 on kToday, for the schedule save and
// delete rows.
void storeSchedule()
{
    ScheduleInput in;
    in.day = QStringLiteral("2026/12/12");
    in.owner = 1;
    in.memo = QStringLiteral("前");
    in.registrant = 1;
    ScheduleStore::insert(1, in, QDateTime(kToday, QTime(8, 0)));
}

// One notice open to all from kToday, registered by staff 1, for the notice delete row.
void storeNotice()
{
    NoticeInput in;
    in.openDate = kToday;
    in.toAll = true;
    in.title = QStringLiteral("件名");
    in.body = QStringLiteral("本文");
    in.registrant = 1;
    NoticeStore::insert(1, in, QDateTime(kToday, QTime(9, 0)));
}

// One mail text for the mail registration, copy, delete and choice rows.
void storeMailText()
{
    mail::MailTexts::add(
        QStringLiteral("題"), QStringLiteral("本文"), QStringLiteral("1"), QDateTime(kToday, QTime(9, 0)));
}

// An import file of one good record.
QString importFile(const QTemporaryDir &dir)
{
    // The 24 column captions of the import layout, in order. The record below fills only the first
    // five (number, class, type, kana name and name) and leaves the rest empty.
    QStringList header = QStringLiteral(
        "顧客番号,区分,種別,名前・会社名カナ,名前・会社名,部署,担当者,郵便番号,都道府県,市区町村,"
        "町大字、番地,ビル名など,電話番号(1),電話番号(2),メールアドレス,FAX番号,ホームページ,業種,性別,"
        "誕生日,ﾒｰﾙ送信,FAX送信,DM送付,備考")
                             .split(QLatin1Char(','));
    // One empty field per caption, so the joined record has as many commas as the header.
    QStringList f(24);
    f[0] = QStringLiteral("000001");
    f[1] = QStringLiteral("顧客");
    f[2] = QStringLiteral("企業");
    f[3] = QStringLiteral("ｴｰ");
    f[4] = QStringLiteral("A社");
    const QString path = dir.filePath(QStringLiteral("import.csv"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // Header and record are encoded to CP932 in one go, each line ended by CRLF.
    file.write(Cp932Codec::fromUnicode(header.join(QLatin1Char(',')) + QStringLiteral("\r\n")
        + f.join(QLatin1Char(',')) + QStringLiteral("\r\n")));
    // The file lives in the caller's temporary directory and lasts only as long as that directory
    // does.
    return path;
}

QWidget *byName(const char *name)
{
    // Creates a window through the shell's window service by its form name, with no parent.
    return shell::WindowService::instance().create(QString::fromLatin1(name), nullptr);
}

// The customer window on customer 5, as the customer list opens it.
QWidget *customerWindow()
{
    // custSubWinFlg 1 with selCustNo 5 is set only while the window is created; the flag is back
    // at 0 before anything else runs.
    globals().custSubWinFlg = 1;
    globals().selCustNo = 5;
    QWidget *w = byName("F01_CUST_MAIN");
    globals().custSubWinFlg = 0;
    return w;
}

// Sets a multi-line box's text at once, with no key events. It returns false, failing the row's
// prepare, when the form has no plain-text box of that name.
bool typePlain(test::FormHarness &h, const char *box, const QString &text)
{
    auto *plain = h.get<QPlainTextEdit>(QString::fromLatin1(box));
    if (!plain)
        return false;
    plain->setPlainText(text);
    return true;
}

// One writing action of one window: how to store its data, open the window and bring it to the
// click, which button writes, how many questions come before the write, the expected title of the
// lock-wait box, and optionally a box whose typed text must survive.
struct Action
{
    const char *tag;
    std::function<void()> store; // the data the window shows
    std::function<QWidget *()> make;
    std::function<bool(test::FormHarness &)> prepare; // the user's steps before the action
    const char *button; // the action, clicked while the other PC holds the database
    // The test queues this many Yes answers before the click, then skips this many boxes before
    // checking what followed them.
    int questions; // answered Yes
    const char *title; // of the lock-wait box
    // nullptr skips the kept-input check. Otherwise kept is compared with the box's QLineEdit or
    // QPlainTextEdit text.
    const char *keptBox = nullptr; // a box the user typed into
    QString kept = {};
};

// The text typed into edited boxes. Rows that keep it name it as kept too, so the test can check
// the box still shows it after the write failed.
const QString kTyped = QStringLiteral("打ち込み");

// Built anew on each call. The data function takes only tags and indices, and each test row
// rebuilds the list and picks its entry by index, so the order here fixes the row numbers.
QList<Action> actions()
{
    return {
        {"customer registration", [] {},
            [] {
                // With the flag at 0 the customer window is created without customerWindow's
                // selection of customer 5, ready for a new registration.
                globals().custSubWinFlg = 0;
                return byName("F01_CUST_MAIN");
            },
            [](test::FormHarness &h) {
                // The && chain stops at the first step that fails, and the false fails the row's
                // QVERIFY before anything is clicked under the lock.
                return h.click("cmd_cust_add") && h.click("Opt_class_0")
                    && h.type("txt_CompName_Kanji", QStringLiteral("新規商店")) && h.leave();
            },
            "cmd_cust_Set", 1, "F01_CUST_MAIN(cmd_cust_Set_Click)", "txt_CompName_Kanji",
            QStringLiteral("新規商店")},
        {"customer edit start", storeCustomer, customerWindow, {}, "cmd_cust_upd", 0,
            "F01_CUST_MAIN(cmd_cust_upd_Click)"},
        {"customer save", storeCustomer, customerWindow,
            [](test::FormHarness &h) { return h.click("cmd_cust_upd") && h.type("txt_Addr3", kTyped); },
            "cmd_cust_Set", 1, "F01_CUST_MAIN(cmd_cust_Set_Click)", "txt_Addr3", kTyped},
        {"customer edit cancel", storeCustomer, customerWindow,
            [](test::FormHarness &h) { return h.click("cmd_cust_upd"); }, "cmd_cust_cancel", 0,
            "F01_CUST_MAIN(cmd_cust_cancel_Click)"},
        {"customer delete", storeCustomer, customerWindow, {}, "cmd_cust_Del", 1,
            "F01_CUST_MAIN(cmd_cust_Del_Click)"},
        // Yes to the lock question takes the lock over before the confirmation.
        {"customer delete over a lock", storeLockedCustomer, customerWindow, {}, "cmd_cust_Del", 1,
            "F01_CUST_MAIN(cmd_cust_Del_Click)"},
        {"memo save", storeCustomer, customerWindow,
            [](test::FormHarness &h) {
                // The memo box is multi-line, so its text goes in through typePlain once editing
                // is started.
                return h.click("cmd_MEMO_upd") && typePlain(h, "txt_MEMO_Memo", kTyped);
            },
            "cmd_MEMO_set", 1, "F01_CUST_MAIN(cmd_MEMO_set_Click)", "txt_MEMO_Memo", kTyped},
        {"memo delete", storeCustomer, customerWindow, {}, "cmd_MEMO_Del", 1,
            "F01_CUST_MAIN(cmd_MEMO_Del_Click)"},
        {"staff save", storeStaff, [] { return byName("F03_EmpMst"); },
            [](test::FormHarness &h) {
                // Steps with cmd_down, starts editing and types into the memo box before the save
                // click.
                return h.click("cmd_down") && h.click("Cmd_Upd") && h.type("Txt_Memo", kTyped) && h.leave();
            },
            "Cmd_Add", 1, "F03_EmpMst(Cmd_Add_Click)", "Txt_Memo", kTyped},
        {"staff registration", storeStaff, [] { return byName("F03_EmpMst"); },
            [](test::FormHarness &h) {
                // A new staff member needs both the kanji and the kana name typed before Cmd_Add.
                return h.click("Cmd_New") && h.type("Txt_ChagName_Kanji", kTyped)
                    && h.type("Txt_ChagName_Kana", QStringLiteral("ﾔﾏﾀﾞ")) && h.leave();
            },
            "Cmd_Add", 1, "F03_EmpMst(Cmd_Add_Click)", "Txt_ChagName_Kanji", kTyped},
        {"staff delete", storeStaff, [] { return byName("F03_EmpMst"); },
            [](test::FormHarness &h) { return h.click("cmd_down"); }, "Cmd_Del", 1,
            "F03_EmpMst(Cmd_Del_Click)"},
        {"staff list print", storeStaff, [] { return byName("F03_EmpMst"); }, {}, "Cmd_EmpPrt", 0,
            "F03_EmpMst(Cmd_EmpPrt_Click)"},
        {"own company save", storeCompany, [] { return byName("F31_CompMst"); },
            [](test::FormHarness &h) { return h.type("Txt_Memo", kTyped) && h.leave(); }, "Cmd_Up", 1,
            "F31_CompMst(Cmd_Up_Click)", "Txt_Memo", kTyped},
        {"schedule entry", [] {}, [] { return byName("F06_Schedule"); },
            [](test::FormHarness &h) {
                // A new schedule entry, with its text typed into the multi-line box.
                return h.click("cmd_Nomal_Add") && typePlain(h, "Txt_Nomal_SC", kTyped);
            },
            "cmd_Nomal_Set", 1, "F06_Schedule(cmd_Nomal_Set_Click)", "Txt_Nomal_SC", kTyped},
        {"schedule save", storeSchedule, [] { return byName("F06_Schedule"); },
            [](test::FormHarness &h) {
                // Edits the stored schedule row, with its text replaced in the multi-line box.
                return h.click("cmd_Nomal_Upd") && typePlain(h, "Txt_Nomal_SC", kTyped);
            },
            "cmd_Nomal_Set", 1, "F06_Schedule(cmd_Nomal_Set_Click)", "Txt_Nomal_SC", kTyped},
        {"schedule delete", storeSchedule, [] { return byName("F06_Schedule"); }, {}, "cmd_Nomal_Del", 1,
            "F06_Schedule(cmd_Nomal_Del_Click)"},
        {"notice entry", [] {}, [] { return new F41_Note_IN(); },
            [](test::FormHarness &h) {
                // No question comes before Cmd_set; the title is the kept input and the body is
                // set for completeness.
                return h.type("Txt_Title", kTyped) && h.leave()
                    && typePlain(h, "Txt_Memo", QStringLiteral("本文"));
            },
            "Cmd_set", 0, "F41_Note_IN(Cmd_set_Click)", "Txt_Title", kTyped},
        {"notice delete", storeNotice, [] { return new F40_Note(); }, {}, "cmd_memo_Del", 1,
            "F40_Note(cmd_memo_Del_Click)"},
        {"mail text registration", storeMailText,
            [] { return new mail::F61_HC_MailEDIT(QStringLiteral("2")); },
            [](test::FormHarness &h) {
                // Starts a new mail text, then types its title and its body.
                return h.click("Cmd_Mail_ADD") && h.type("Txt_MailTitle", kTyped) && h.leave()
                    && typePlain(h, "Txt_Mail", QStringLiteral("本文"));
            },
            "Cmd_MData_Set", 1, "F61_HC_MailEDIT(Cmd_MData_Set_Click)", "Txt_MailTitle", kTyped},
        {"mail text copy", storeMailText, [] { return new mail::F61_HC_MailEDIT(QStringLiteral("2")); }, {},
            "Cmd_Mail_Copy", 0, "F61_HC_MailEDIT(Cmd_Mail_Copy_Click)"},
        {"mail text delete", storeMailText, [] { return new mail::F61_HC_MailEDIT(QStringLiteral("2")); }, {},
            "Cmd_Mail_DEL", 1, "F61_HC_MailEDIT(Cmd_Mail_DEL_Click)"},
        {"mail text choice", storeMailText, [] { return new mail::F61_HC_MailEDIT(QStringLiteral("2")); }, {},
            "cmd_OK", 0, "F61_HC_MailEDIT(cmd_OK_Click)"},
        {"FAX text registration", [] {}, [] { return new F80_HC_FAXEDIT(); },
            [](test::FormHarness &h) {
                // A new FAX text needs its title and both text boxes filled.
                return h.click("Cmd_FAX_ADD") && h.type("Txt_FAXTitle", kTyped) && h.leave()
                    && typePlain(h, "Txt_FAX1", QStringLiteral("拝啓"))
                    && typePlain(h, "Txt_FAX2", QStringLiteral("本文"));
            },
            "Cmd_MData_Set", 1, "F80_HC_FAXEDIT(Cmd_MData_Set_Click)", "Txt_FAXTitle", kTyped},
        {"FAX text delete",
            [] {
                fax::FaxTemplates::add(
                    {QStringLiteral("題"), QStringLiteral("拝啓"), QStringLiteral("本文")});
            },
            [] { return new F80_HC_FAXEDIT(); },
            [](test::FormHarness &h) {
                // The list must hold at least two rows; the second, index 1, is chosen for
                // deletion.
                auto *list = h.get<QTreeWidget>(QStringLiteral("Lsv_FAXList"));
                if (!list || list->topLevelItemCount() < 2)
                    return false;
                list->setCurrentItem(list->topLevelItem(1));
                return true;
            },
            "Cmd_FAX_DEL", 1, "F80_HC_FAXEDIT(Cmd_FAX_DEL_Click)"},
        {"mail settings", [] {},
            [] {
                // The settings window is filled from MailSetInfo::noRow() before the harness opens
                // it.
                auto *w = new mail::F61_HC_MailSET();
                w->fill(mail::MailSetInfo::noRow());
                return w;
            },
            [](test::FormHarness &h) {
                // Server, address, id and password are all typed, and the server box is the kept
                // input.
                return h.type("Txt_Mail_SV", QStringLiteral("smtp.example.jp"))
                    && h.type("Txt_Mail_Addr", QStringLiteral("info@example.jp"))
                    && h.type("Txt_Mail_smpt_id", QStringLiteral("sid"))
                    && h.type("Txt_Mail_smpt_pass", QStringLiteral("spw")) && h.leave();
            },
            "cmd_OK", 0, "F61_HC_MailSET(cmd_OK_Click)", "Txt_Mail_SV", QStringLiteral("smtp.example.jp")},
        {"FAX text copy", [] {}, [] { return new F80_HC_FAXEDIT(); }, {}, "Cmd_FAX_Copy", 0,
            "F80_HC_FAXEDIT(Cmd_FAX_Copy_Click)"},
        {"FAX text choice", [] {}, [] { return new F80_HC_FAXEDIT(); }, {}, "cmd_OK", 0,
            "F80_HC_FAXEDIT(cmd_OK_Click)"},
        {"import", [] {}, [] { return new F52_Import(); },
            [](test::FormHarness &h) {
                // Static, so the directory and its file outlive prepare until the program ends.
                // Every import row writes import.csv into this same directory again.
                static QTemporaryDir dir;
                // Queues the path as the next file-dialog answer and a Yes answer, both ahead of
                // the cmd_view click.
                h.services.files.answers << importFile(dir);
                h.answerNext(QMessageBox::Yes);
                return h.click("cmd_view");
            },
            "Cmd_ADD", 1, "F52_Import(Cmd_ADD_Click)"},
    };
}

// Every row of every table, as text: what the action must leave as it was.
QStringList contents()
{
    // A snapshot of every row of every table, taken before and after the click.
    QStringList out;
    // Tables are listed by name, sorted, so two snapshots line up table by table.
    const RowSet tables = db().select(
        BoundSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")));
    for (int t = 0; t < tables.count(); ++t) {
        const QString name = tables.text(t, "name");
        // The table name is quoted as an identifier, and every column is read.
        const RowSet rows = db().select(BoundSql(QStringLiteral("SELECT * FROM \"%1\"").arg(name)));
        for (int r = 0; r < rows.count(); ++r) {
            QStringList values;
            for (int c = 0; c < rows.columnCount(); ++c)
                values << rows.value(r, c).toString();
            // Each row becomes "table|value|value…", so a change in any column, or a row added or
            // removed, changes the list.
            out << name + QLatin1Char('|') + values.join(QLatin1Char('|'));
        }
    }
    return out;
}

} // namespace

class TestWriteLockWait : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test row: resets the globals the windows read and installs the lock-wait
    // feedback, whose window text and time-out text the test compares against.
    void init()
    {
        initKanjiTable();
        // The logged-in staff code, one of the three in setLists.
        globals().loginChagCD = QStringLiteral("1");
        globals().compInitMode = 0;
        globals().custSubWinFlg = 0;
        globals().custUpdFlg = 0;
        installLockWaitFeedback();
    }

    // Two rows per action, 中止 and time-out, each carrying the action's index into actions().
    void waitForAnotherPcEnds_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("abort");
        const QList<Action> all = actions();
        for (int i = 0; i < all.size(); ++i)
            for (const bool abort : {true, false})
                QTest::addRow("%s, %s", all[i].tag, abort ? "中止" : "time-out") << i << abort;
    }
    void waitForAnotherPcEnds()
    {
        QFETCH(int, action);
        QFETCH(bool, abort);
        // A copy of the chosen entry from a freshly built list.
        const Action a = actions().at(action);
        // A fresh fixture database per row; fx.path() is the file runWhileHeld holds while the
        // click runs.
        test::FixtureDb fx;
        setLists();
        test::FormHarness h;
        // The harness clock is at 10:00 on kToday, after the times of the stored schedule and
        // notice.
        h.services.clock.current = QDateTime(kToday, QTime(10, 0));
        // The data is stored after the fixture and masters exist and before the window is created,
        // so the window is made over it.
        a.store();
        std::unique_ptr<QWidget> w(a.make());
        QVERIFY(h.open(w.get()));
        // Actions with no prepare step are clicked right after the window opens.
        if (a.prepare)
            QVERIFY(a.prepare(h));
        // Snapshots of the database and of the box count after preparation, so only what the click
        // does is checked.
        const QStringList before = contents();
        const qsizetype boxesBefore = h.services.messages.shown.size();

        bool clicked = false;
        // The Yes answers are queued inside the held run, just before the click. The watcher ends
        // each wait with 中止 or lets it time out.
        const test::HeldRun run = test::runWhileHeld(
            fx.path(), abort ? test::WaitWatcher::End::Abort : test::WaitWatcher::End::TimeOut, [&] {
                for (int i = 0; i < a.questions; ++i)
                    h.answerNext(QMessageBox::Yes);
                clicked = h.click(QString::fromLatin1(a.button));
            });
        // The button was found and clicked, the action waited on the lock at least once, and the
        // wait showed the feedback's window text.
        QVERIFY(clicked);
        QVERIFY(run.waits >= 1);
        QCOMPARE(run.windowText, lockWaitWindowText());

        // The boxes of the action: its questions, then nothing (中止) or the lock-wait box.
        const QRegularExpression english(QStringLiteral("[a-z]{4,}"));
        // Only boxes shown since the snapshot count. Any run of four lower-case Latin letters
        // counts as engine text, and both the write-permission advice and the critical icon are
        // ruled out as well.
        QList<test::ShownBox> after = h.services.messages.shown.mid(boxesBefore);
        for (const auto &b : after) {
            QVERIFY2(!b.text.contains(english), qPrintable(b.text));
            QVERIFY2(!b.text.contains(QStringLiteral("書き込み権限")), qPrintable(b.text));
            QVERIFY2(b.icon != QMessageBox::Critical, qPrintable(b.text));
        }
        // The action's own questions come first, and there must be at least as many boxes as
        // answers queued.
        QVERIFY(after.size() >= a.questions);
        after = after.mid(a.questions);
        // 中止 ends the action with no further box at all; the first extra box's text is the failure
        // message.
        if (abort) {
            QVERIFY2(after.isEmpty(), after.isEmpty() ? "" : qPrintable(after.first().text));
        } else {
            // A time-out shows exactly one box, with the action's window(procedure) title and the
            // feedback's time-out text.
            QCOMPARE(after.size(), 1);
            QCOMPARE(after.first().title, QString::fromUtf8(a.title));
            QCOMPARE(after.first().text, lockWaitTimeoutText());
        }
        // Nothing was written anywhere, compared row for row.
        QCOMPARE(contents(), before);
        // No transaction is left open after the failed write.
        QVERIFY(!db().inTransaction());
        if (a.keptBox) {
            QWidget *box = h.find(QString::fromLatin1(a.keptBox));
            // The box must still exist and be enabled, so the user can go on editing.
            QVERIFY(box && box->isEnabled());
            // Only line and plain-text boxes have their text compared; any other widget passes on
            // being present and enabled.
            if (auto *line = qobject_cast<QLineEdit *>(box))
                QCOMPARE(line->text(), a.kept);
            else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
                QCOMPARE(plain->toPlainText(), a.kept);
        }
        // Pending events run before the check that no override cursor is left set.
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::overrideCursor());
    }
};

TOLVA_TEST_MAIN(TestWriteLockWait)
#include "tst_writelockwait.moc"
