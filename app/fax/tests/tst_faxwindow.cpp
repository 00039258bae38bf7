/*
 * Drives the fax window and its text editor through their widgets, a scripted message-box service
 * and a fresh SQLite fixture per test, then checks labels, button states, previews, printed covers
 * and the rows written. Ticked feeds four customer rows to the window through SelCustList, and
 * ScriptedOpener stands in when the window opens the editor; both are installed once for the whole
 * run. init rebuilds the database before every test with template 2 current, so each test starts
 * from the same stored state. Tests that need another PC open a second connection on the same
 * file, and message answers must be queued before the click that asks them.
 */
#include "FaxFixture.h"

#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/ErrorText.h"
#include "common/SelCustList.h"
#include "common/WindowOpener.h"
#include "fax/F80_HC_FAX.h"
#include "fax/F80_HC_FAXEDIT.h"
#include "fax/FaxPrint.h"
#include "fax/FaxWindows.h"
#include "report/ReportPresenter.h"
#include "report/ReportViewer.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/LockWaitProbe.h"
#include "testsupport/OtherPc.h"
#include "testsupport/PdfText.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/TestMain.h"
#include "ui/WindowRegistry.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <memory>

using namespace tolva;
using namespace tolva::fax;

namespace {

// Installed through SelCustList::set in initTestCase, so the fax window reads its recipients from
// the list below instead of a real customer selection.
class Ticked : public SelCustList
{
public:
    // Filled once in initTestCase with one row per fixture recipient; nothing later changes it, so
    // every opened fax window starts with four recipients and shows 4件.
    QList<QStringList> list;
    QList<QStringList> rows() const override { return list; }
};

QStringList hitOf(const FaxRecipient &r)
{
    // Starts with 25 empty strings so every index assigned below exists and all other columns read
    // as empty.
    QStringList h(25);
    h[2] = r.custNo;
    h[5] = r.name;
    h[6] = r.post;
    h[7] = r.contact;
    h[11] = r.faxNo;
    h[13] = r.todo;
    h[14] = r.city;
    h[17] = r.industry;
    return h;
}

// Stands in for the shell's opener: the editor "ends" with the scripted result.
class ScriptedOpener : public WindowOpener
{
public:
    // Records each requested window name in call order, so a test can check with last() that the
    // editor was the window opened.
    QStringList opened;
    // Tests set this before clicking; it becomes the result the fax window sees, which decides
    // whether it reloads the template.
    int result = QDialog::Accepted;
    // Opens nothing: it records the name and returns true, the scripted result and then zero and
    // null, whatever the request holds.
    WindowResult open(const QString &name, const WindowRequest &) override
    {
        opened << name;
        return {true, result, 0, nullptr};
    }
};

// Runs a one-value query on the shared database and reads the value as an int, which covers both
// COUNT(*) and single-column reads such as FAX_R_No.
int count(const QString &sql)
{
    return db().scalar(BoundSql(sql)).toInt();
}

// Deletes first so M_FAXSet holds exactly one row, FAX_No 1, pointing at the given template
// number. The window reads that row, and the tests rely on there being only one.
void useTemplate(qint64 no)
{
    db().exec(BoundSql(QStringLiteral("DELETE FROM M_FAXSet")));
    db().exec(BoundSql(QStringLiteral("INSERT INTO M_FAXSet (FAX_No, FAX_R_No) VALUES (1, ?)"), {no}));
}

// Inserts an active template (DelDate is left out) with a fixed LastUpdate. The stale-save test
// relies on that stored timestamp when another connection changes the row without touching it.
void addTemplate(qint64 no, const QString &title, const QString &greeting, const QString &body)
{
    db().exec(
        BoundSql(QStringLiteral("INSERT INTO M_FAX_SEND_EDIT (FAX_R_No, FAXTitle, FAXHonbun1, FAXHonbun2, "
                                "LastUpdate) VALUES (?, ?, ?, ?, '2026/03/01 10:00:00')"),
            {no, title, greeting, body}));
}

} // namespace

// Each slot gets a fresh database from init. The windows and editors reach the scripted services,
// the ticked rows and the opener only through the globals set in initTestCase.
class TestFaxWindow : public QObject
{
    Q_OBJECT

    test::ScopedServices services;
    // Recreated in init and released in cleanup. Its path() gives OtherPc and runWhileHeld a
    // second connection to the same database file.
    std::unique_ptr<test::FixtureDb> fx;
    // Captures the reports the code presents instead of showing them, under a per-test folder;
    // presenter.shown lists each presented document with its pages and owner.
    std::unique_ptr<report::ScopedPdfPresenter> shown;
    Ticked ticked;
    // Stays alive for the whole run because WindowOpener holds its address until cleanupTestCase
    // clears it; the same holds for ticked and SelCustList.
    ScriptedOpener opener;

    // Finds a control by object name. A missing name ends the whole run through qFatal instead of
    // crashing on a null pointer, so a renamed control shows up at once.
    template <typename T = QWidget>
    static T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }

    // Creates the window by its registered name, so registerWindows in initTestCase must run
    // first. WA_DeleteOnClose makes each test's final close() delete the window, so no test
    // touches w after closing it.
    F80_HC_FAX *openFax()
    {
        auto *w = qobject_cast<F80_HC_FAX *>(WindowRegistry::create(QStringLiteral("F80_HC_FAX"), nullptr));
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        return w;
    }

private slots:
    // The order matters: windows are registered and the fakes installed before any test opens a
    // window, and the four rows are added once because ticked lives for the whole run.
    void initTestCase()
    {
        fax::registerWindows();
        SelCustList::set(&ticked);
        WindowOpener::set(&opener);
        for (const FaxRecipient &r : test::fourRecipients())
            ticked.list << hitOf(r);
    }
    // Clears the global pointers before ticked and opener are destroyed with the test object.
    void cleanupTestCase()
    {
        WindowOpener::set(nullptr);
        SelCustList::set(nullptr);
    }
    // Gives every test the same start: an empty fixture, login charge code "1" (later stored as
    // FAXSendChag), no recorded boxes, an empty print store, a sender, a new presenter folder, and
    // template 2 complete and current.
    void init()
    {
        fx = std::make_unique<test::FixtureDb>();
        globals().loginChagCD = QStringLiteral("1");
        services.messages.clear();
        faxPrtDB().clear();
        test::setSender();
        shown = std::make_unique<report::ScopedPdfPresenter>(test::isolatedRoot() + QStringLiteral("/shown"));
        addTemplate(2, QStringLiteral("【@名前・会社名@】御中　新製品のご案内資料送付のお知らせ"),
            QStringLiteral("拝啓　【@担当者名@】様"), QStringLiteral("顧客番号【@顧客番号@】"));
        useTemplate(2);
    }
    // Releases the presenter before the database fixture, the reverse of the order init creates
    // them.
    void cleanup()
    {
        shown.reset();
        fx.reset();
    }

    // Each row gives SQL run before the window opens, the expected notice label, whether printing
    // is enabled and the number label. A missing or zero M_FAXSet number empties that label; a
    // template missing a text keeps "2" but blocks printing. An empty body string counts as
    // missing just like NULL.
    void templateStates_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("printable");
        QTest::addColumn<QString>("number");
        QTest::newRow("complete") << ""
                                  << "FAX挨拶文、内容本文、件名を変更される場合はこちら→" << true << "2";
        QTest::newRow("no M_FAXSet row") << "DELETE FROM M_FAXSet"
                                         << "FAX挨拶文、内容本文、件名を設定してください" << false << "";
        QTest::newRow("number 0") << "UPDATE M_FAXSet SET FAX_R_No = 0"
                                  << "FAX挨拶文、内容本文、件名を設定してください" << false << "";
        QTest::newRow("no greeting") << "UPDATE M_FAX_SEND_EDIT SET FAXHonbun1 = NULL WHERE FAX_R_No = 2"
                                     << "FAX挨拶文を設定してください" << false << "2";
        QTest::newRow("no title") << "UPDATE M_FAX_SEND_EDIT SET FAXTitle = NULL WHERE FAX_R_No = 2"
                                  << "FAX件名を設定してください" << false << "2";
        QTest::newRow("no body") << "UPDATE M_FAX_SEND_EDIT SET FAXHonbun2 = '' WHERE FAX_R_No = 2"
                                 << "FAX内容本文を設定してください" << false << "2";
    }
    // Whatever the template state, the preview still renders one page for the first recipient. In
    // the "no greeting" row, F_DATA_1 is empty while the body marker is still replaced by that
    // recipient's number (000007). Closing the window must drop its temporary PRT_FAX_SEND2
    // tables, which the final count checks in sqlite_temp_master.
    void templateStates()
    {
        QFETCH(QString, setup);
        QFETCH(QString, notice);
        QFETCH(bool, printable);
        QFETCH(QString, number);
        if (!setup.isEmpty())
            db().exec(BoundSql(setup));
        F80_HC_FAX *w = openFax();
        QCOMPARE(child<QLabel>(w, "Lbl_FAX_Edit_Info")->text(), notice);
        QCOMPARE(child<QPushButton>(w, "cmd_FAX_PRT")->isEnabled(), printable);
        QCOMPARE(child<QLabel>(w, "lbl_FAX_Honbun_No")->text(), number);
        QCOMPARE(child<QLabel>(w, "lbl_FAXCnt")->text(), QStringLiteral("4件"));
        // The preview shows the first recipient whatever the template lacks.
        auto *viewer = child<report::ReportViewer>(w, "ARViewer21");
        QCOMPARE(viewer->pageCount(), 1);
        if (QTest::currentDataTag() == QLatin1String("no greeting")) {
            QCOMPARE(viewer->pages().page(0).texts("F_DATA_1"), QStringList {QString()});
            QCOMPARE(
                viewer->pages().page(0).texts("F_DATA_2"), QStringList {QStringLiteral("顧客番号000007")});
        }
        w->close();
        QCOMPARE(count("SELECT COUNT(*) FROM sqlite_temp_master WHERE name LIKE 'PRT_FAX_SEND2%'"), 0);
    }

    // Recording the run while another PC holds the database: 中止 ends it with a box that says
    // the printed run was not recorded, the time-out with the lock-wait box; nothing is recorded
    // either way.
    void printRecordWaitsForAnotherPc_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::newRow("中止") << true;
        QTest::newRow("time-out") << false;
    }
    // runWhileHeld runs the click while another connection grabs the database as soon as the
    // record question appears. The print is already presented by then, so exactly one report and
    // two boxes are expected: the question and the ending box. Whether the wait is aborted or
    // times out, T_FAX_SEND_DATA, T_FAX_R and the number counter stay untouched, the busy cursor
    // is restored and the window is enabled again.
    void printRecordWaitsForAnotherPc()
    {
        QFETCH(bool, abort);
        F80_HC_FAX *w = openFax();
        child<QLineEdit>(w, "Txt_Title")->setText(QStringLiteral("案内"));
        // The other PC takes the database once the print is out, as the record question shows.
        const test::HeldRun run = test::runWhileHeld(
            fx->path(), abort ? test::WaitWatcher::End::Abort : test::WaitWatcher::End::TimeOut,
            [&] {
                services.messages.answers.enqueue(QMessageBox::Yes);
                child<QPushButton>(w, "cmd_FAX_PRT")->click();
            },
            &services.messages, QStringLiteral("記録しますか"));
        // At least one wait proves the lock was actually met, so the checks below test the held
        // path and not an ordinary save.
        QVERIFY(run.waits >= 1);
        QCOMPARE(shown->presenter.shown.size(), 1);
        QCOMPARE(services.messages.shown.size(), 2);
        if (abort) {
            QCOMPARE(services.messages.last().icon, QMessageBox::Information);
            QCOMPARE(services.messages.last().title, globals().appTitle);
            QCOMPARE(services.messages.last().text,
                QStringLiteral("FAX送信情報は記録されていません。\r\n記録する場合は、もう一度印刷してから「は"
                               "い」を選んでください。"));
        } else {
            QCOMPARE(services.messages.last().title, QStringLiteral("F80_HC_FAX(cmd_FAX_PRT_Click)"));
            QCOMPARE(services.messages.last().text, lockWaitTimeoutText());
        }
        QCOMPARE(count("SELECT COUNT(*) FROM T_FAX_SEND_DATA"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM T_FAX_R"), 0);
        QCOMPARE(count("SELECT FAX_KnrNo_MAX FROM T_MAX_FAX_KnrNo"), 0);
        // Pending events run first, so the cursor check sees the state after any queued work of
        // the click.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(w->isEnabled());
        w->close();
    }

    // Checks that the preview follows the clicked row and the paper type, then prints. The preview
    // fills the title markers from the recipient's name (一番商事). Clicking the third row switches
    // the fax number but keeps one page. Paper type 3 blacks the title background. Printing gives
    // one four-page report, one cover per recipient, owned by the window.
    void previewFollowsTheClickAndThePaper()
    {
        F80_HC_FAX *w = openFax();
        auto *viewer = child<report::ReportViewer>(w, "ARViewer21");
        const QString full = QStringLiteral("一番商事御中　新製品のご案内資料送付のお知らせ");
        QCOMPARE(viewer->pages().page(0).texts("F_MAIN_TITLE"), QStringList {full});
        auto *list = child<QTreeWidget>(w, "Lsv_FAXList");
        // setCurrentItem alone does not emit itemClicked, which only a real mouse click sends, so
        // the signal is emitted by hand to reach the window's click handler.
        list->setCurrentItem(list->topLevelItem(2));
        emit list->itemClicked(list->topLevelItem(2), 0);
        QCOMPARE(viewer->pageCount(), 1);
        QCOMPARE(viewer->pages().page(0).texts("F_FAXNo_T"), QStringList {QStringLiteral("03-5555-0003")});
        child<QRadioButton>(w, "Opt_PRT_3")->click();
        QCOMPARE(faxPaperType(), 3);
        QCOMPARE(viewer->pages().page(0).find("F_MAIN_TITLE")->textStyle.backColor, QColor(Qt::black));
        QCOMPARE(viewer->pages().page(0).texts("F_FAXNo_T"), QStringList {QStringLiteral("03-5555-0003")});
        QVERIFY(w->isEnabled());

        // The print shows the title whole, four covers of the chosen type.
        child<QLineEdit>(w, "Txt_Title")->setText(QStringLiteral("新製品'案内'"));
        services.messages.answers.enqueue(QMessageBox::Yes);
        child<QPushButton>(w, "cmd_FAX_PRT")->click();
        QCOMPARE(shown->presenter.shown.size(), 1);
        const auto &s = shown->presenter.shown[0];
        QCOMPARE(s.documentTitle, QStringLiteral("FAX送信出力"));
        QCOMPARE(s.pages.pageCount(), 4);
        QCOMPARE(s.pages.page(0).texts("F_MAIN_TITLE"), QStringList {full});
        QCOMPARE(s.owner, w);
        QCOMPARE(services.messages.shown[0].text,
            QStringLiteral("FAX送信情報を記録しますか？記録するとFAX出力履歴で確認できます。"));
        QCOMPARE(services.messages.last().text, QStringLiteral("FAX送信履歴情報に記録しました。"));
        // The run row stores paper type 3 and the typed name with its ASCII quotes turned into
        // full-width ones. It keeps the template title with its markers unreplaced, while T_FAX_R
        // gets one row per recipient: four.
        const RowSet run = db().select(BoundSql("SELECT * FROM T_FAX_SEND_DATA"));
        QCOMPARE(run.count(), 1);
        QCOMPARE(run.value(0, "FAXSendType").toInt(), 3);
        QCOMPARE(run.text(0, "FAXName"), QStringLiteral("新製品’案内’"));
        QCOMPARE(run.text(0, "FAXTitle"),
            QStringLiteral("【@名前・会社名@】御中　新製品のご案内資料送付のお知らせ"));
        QCOMPARE(count("SELECT COUNT(*) FROM T_FAX_R"), 4);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        w->close();
        QCOMPARE(count("SELECT COUNT(*) FROM sqlite_temp_master WHERE name LIKE 'PRT_FAX_SEND2%'"), 0);
    }

    // Five ways a print ends with nothing recorded: the user answers No, the number counter is
    // locked, one recipient insert is refused, the print table is missing, or the title is only
    // blanks.
    void printWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("No") << "no";
        QTest::newRow("counter failure") << "counter";
        QTest::newRow("recipient insert fails") << "trigger";
        QTest::newRow("fill fails") << "fill";
        QTest::newRow("blank title") << "title";
    }
    // The trigger refuses only the recipient with CustNo 21, so earlier inserts of the same run
    // must be undone for T_FAX_R to count 0. For "fill" and "title" the run stops before any cover
    // or question, leaving exactly one box; its title tells the two apart.
    void printWritesNothing()
    {
        QFETCH(QString, how);
        F80_HC_FAX *w = openFax();
        child<QLineEdit>(w, "Txt_Title")
            ->setText(how == "title" ? QStringLiteral("  ") : QStringLiteral("案内"));
        // Cleared after the window opens, so the counts below cover only the boxes this click
        // shows.
        services.messages.clear();
        services.messages.answers.enqueue(how == "no" ? QMessageBox::No : QMessageBox::Yes);
        if (how == "counter")
            db().exec(BoundSql(QStringLiteral("UPDATE T_MAX_FAX_KnrNo SET LockFlg = 1")));
        if (how == "trigger")
            db().exec(
                BoundSql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON T_FAX_R WHEN NEW.CustNo = 21 "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        if (how == "fill")
            db().exec(BoundSql(QStringLiteral("ALTER TABLE PRT_FAX_SEND RENAME TO PRT_FAX_SEND_gone")));
        child<QPushButton>(w, "cmd_FAX_PRT")->click();
        QCOMPARE(count("SELECT COUNT(*) FROM T_FAX_SEND_DATA"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM T_FAX_R"), 0);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        if (how == "fill" || how == "title") {
            QVERIFY(shown->presenter.shown.isEmpty()); // no cover, no question
            QCOMPARE(services.messages.shown.size(), 1);
            QCOMPARE(services.messages.last().title,
                how == "fill" ? QStringLiteral("F80_HC_FAX(Set_FAXPRTDB_CREATE)") : globals().appTitle);
        }
        if (how == "title")
            QCOMPARE(services.messages.last().text,
                QStringLiteral("FAXタイトルが指定されていません。\r\n送付資料名など後でわかるタイトルを指定し"
                               "てください。"));
        if (how == "counter")
            QVERIFY(services.messages.last().text.startsWith(
                QStringLiteral("FAX情報管理番号の取得でエラーが発生しました。")));
        w->close();
    }

    // Template 3 is made current behind the open window's back. After a rejected editor the number
    // label still reads 2, so nothing was reloaded; after an accepted one the window reads
    // M_FAXSet again and shows 3 and the new title.
    void editorEndsReloadOnlyWhenAccepted()
    {
        F80_HC_FAX *w = openFax();
        addTemplate(3, QStringLiteral("別の件名"), QStringLiteral("挨拶"), QStringLiteral("本文"));
        useTemplate(3);
        opener.result = QDialog::Rejected; // the close box
        child<QPushButton>(w, "Cmd_FAX_Edit")->click();
        QCOMPARE(opener.opened.last(), QStringLiteral("F80_HC_FAXEDIT"));
        QCOMPARE(child<QLabel>(w, "lbl_FAX_Honbun_No")->text(), QStringLiteral("2"));
        opener.result = QDialog::Accepted; // OK or Cancel
        child<QPushButton>(w, "Cmd_FAX_Edit")->click();
        QCOMPARE(child<QLabel>(w, "lbl_FAX_Honbun_No")->text(), QStringLiteral("3"));
        QCOMPARE(w->m_texts.title, QStringLiteral("別の件名"));
        w->close();
    }

    // --- the cover-text editor ---

    void editorStates()
    {
        // An editor opened without a parent preselects template 1. The fixture holds two active
        // templates, 1 and the one init adds. In view mode, the list commands, OK, cancel and the
        // arrow are enabled, marker buttons are disabled, the set button and mode label are
        // hidden, and the title is read-only.
        F80_HC_FAXEDIT e;
        e.show();
        auto *list = child<QTreeWidget>(&e, "Lsv_FAXList");
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(child<QLabel>(&e, "lbl_FAXCnt")->text(), QStringLiteral("2件"));
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("1")); // no number handed over: template 1
        auto enabled = [&e](const char *n) { return child<QWidget>(&e, n)->isEnabled(); };
        auto visible = [&e](const char *n) { return child<QWidget>(&e, n)->isVisible(); };
        QVERIFY(enabled("Cmd_FAX_ADD") && enabled("Cmd_FAX_UPD") && enabled("Cmd_FAX_DEL")
            && enabled("Cmd_FAX_Copy"));
        QVERIFY(enabled("cmd_OK") && enabled("cmd_cancel") && enabled("cmd_up"));
        QVERIFY(!enabled("Cmd_Ins_1") && !visible("Cmd_MData_Set") && !visible("lbl_Mode_Info"));
        QVERIFY(child<QLineEdit>(&e, "Txt_FAXTitle")->isReadOnly());
        QCOMPARE(child<QLineEdit>(&e, "Txt_FAXTitle")->text(), QStringLiteral("資料送付のご案内"));
        QCOMPARE(child<QWidget>(&e, "Txt_FAX1")->palette().color(QPalette::Base), vbColor(0xE0FEFE));

        // Edit mode on template 2: texts kept, buttons as the state table gives them.
        list->setCurrentItem(list->topLevelItem(1));
        emit list->itemClicked(list->topLevelItem(1), 0);
        child<QPushButton>(&e, "Cmd_FAX_UPD")->click();
        QVERIFY(!enabled("Cmd_FAX_ADD") && !enabled("cmd_OK") && !enabled("cmd_cancel")
            && !enabled("Lsv_FAXList"));
        QVERIFY(enabled("Cmd_Ins_7") && visible("Cmd_MData_Set") && visible("Cmd_MData_Cancel"));
        QCOMPARE(child<QPushButton>(&e, "Cmd_MData_Set")->text(), QStringLiteral("更新する"));
        QCOMPARE(child<QLabel>(&e, "lbl_Mode_Info")->text(), QStringLiteral("編集モード"));
        QVERIFY(!child<QLineEdit>(&e, "Txt_FAXTitle")->isReadOnly());
        QCOMPARE(child<QLineEdit>(&e, "Txt_FAXTitle")->text(),
            QStringLiteral("【@名前・会社名@】御中　新製品のご案内資料送付のお知らせ"));
        QCOMPARE(child<QWidget>(&e, "Lbl_Back1")->palette().color(QPalette::Window), QColor(Qt::white));
        // Esc does nothing while cancel is disabled.
        QTest::keyClick(&e, Qt::Key_Escape);
        QVERIFY(e.isVisible());
        // Cancelling edit mode reselects the row of the held number, 1, not the row that was
        // clicked for editing.
        child<QPushButton>(&e, "Cmd_MData_Cancel")->click();
        QVERIFY(enabled("Cmd_FAX_ADD") && !visible("Cmd_MData_Set"));
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("1")); // the row of m_Lng_Sel_No

        // Add mode: boxes emptied.
        child<QPushButton>(&e, "Cmd_FAX_ADD")->click();
        // Add mode uses the same set button, now reading 登録する, and clears the boxes; the title
        // shows it.
        QCOMPARE(child<QPushButton>(&e, "Cmd_MData_Set")->text(), QStringLiteral("登録する"));
        QCOMPARE(child<QLabel>(&e, "lbl_Mode_Info")->text(), QStringLiteral("追加モード"));
        QVERIFY(child<QLineEdit>(&e, "Txt_FAXTitle")->text().isEmpty());

        // Empty table: only add, cancel and the arrows.
        db().exec(BoundSql(QStringLiteral("UPDATE M_FAX_SEND_EDIT SET DelDate = '2026/01/01 00:00:00'")));
        // With every row soft-deleted, a new editor lists none, so only add and cancel stay
        // usable; OK is disabled because there is no template to choose.
        F80_HC_FAXEDIT empty;
        QCOMPARE(child<QLabel>(&empty, "lbl_FAXCnt")->text(), QStringLiteral("0件"));
        QVERIFY(child<QWidget>(&empty, "Cmd_FAX_ADD")->isEnabled()
            && !child<QWidget>(&empty, "Cmd_FAX_UPD")->isEnabled());
        QVERIFY(!child<QWidget>(&empty, "cmd_OK")->isEnabled()
            && child<QWidget>(&empty, "cmd_cancel")->isEnabled());
    }

    // Template 1, selected by default, is the sample: update and delete are refused with boxes,
    // the title stays read-only, and both active rows remain. Copy makes an ordinary template
    // numbered 3 with the sample title and selects it. OK accepts and leaves M_FAXSet with a
    // single row pointing at 3.
    void sampleIsProtected()
    {
        F80_HC_FAXEDIT e;
        child<QPushButton>(&e, "Cmd_FAX_UPD")->click();
        // The box says how to start from the sample: its copy, one click away, can be edited.
        QCOMPARE(services.messages.last().text,
            QStringLiteral("サンプル文章は編集できません。\r\n「FAX文章をコピーする」でサンプルのコピーを作"
                           "り、そのコピーを編集してください。"));
        QVERIFY(child<QLineEdit>(&e, "Txt_FAXTitle")->isReadOnly());
        child<QPushButton>(&e, "Cmd_FAX_DEL")->click();
        QCOMPARE(services.messages.last().text, QStringLiteral("サンプル文章は削除できません。"));
        QCOMPARE(count("SELECT COUNT(*) FROM M_FAX_SEND_EDIT WHERE DelDate IS NULL"), 2);
        // Copy and OK are allowed; the copy is an ordinary template, selected.
        child<QPushButton>(&e, "Cmd_FAX_Copy")->click();
        QCOMPARE(
            count(
                "SELECT COUNT(*) FROM M_FAX_SEND_EDIT WHERE FAX_R_No = 3 AND FAXTitle = '資料送付のご案内'"),
            1);
        QCOMPARE(child<QTreeWidget>(&e, "Lsv_FAXList")->currentItem()->text(0), QStringLiteral("3"));
        child<QPushButton>(&e, "cmd_OK")->click();
        QCOMPARE(e.result(), int(QDialog::Accepted));
        QCOMPARE(count("SELECT FAX_R_No FROM M_FAXSet"), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM M_FAXSet"), 1);
        QCOMPARE(services.messages.last().text, QStringLiteral("FAX送付文を設定しました。"));
    }

    // Deleting template 2 only sets its DelDate: the list drops to one row and falls back to 1.
    // The next added template gets number 3 because the deleted 2 still counts. Saving turns ASCII
    // quotes into full-width ones, trims the greeting's spaces and stores the login charge code
    // "1" from init.
    void numbersAreNeverReused()
    {
        F80_HC_FAXEDIT e;
        auto *list = child<QTreeWidget>(&e, "Lsv_FAXList");
        list->setCurrentItem(list->topLevelItem(1)); // template 2
        services.messages.answers.enqueue(QMessageBox::Yes);
        child<QPushButton>(&e, "Cmd_FAX_DEL")->click();
        // The delete confirmation names the template number, which shows the Yes was given for
        // template 2.
        QVERIFY(services.messages.shown[0].text.contains(QStringLiteral("　【登録FAX本文No】: 　2")));
        QCOMPARE(count("SELECT COUNT(*) FROM M_FAX_SEND_EDIT WHERE FAX_R_No = 2 AND DelDate IS NOT NULL"), 1);
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("1"));

        child<QPushButton>(&e, "Cmd_FAX_ADD")->click();
        child<QLineEdit>(&e, "Txt_FAXTitle")->setText(QStringLiteral("新しい'件名'"));
        child<QPlainTextEdit>(&e, "Txt_FAX1")->setPlainText(QStringLiteral(" 挨拶 "));
        child<QPlainTextEdit>(&e, "Txt_FAX2")->setPlainText(QStringLiteral("本文\r\n二行目"));
        services.messages.clear();
        services.messages.answers.enqueue(QMessageBox::Yes);
        child<QPushButton>(&e, "Cmd_MData_Set")->click();
        QCOMPARE(
            services.messages.last().text, QStringLiteral("FAX挨拶文、内容文、タイトルを追加しました。"));
        const RowSet r = db().select(BoundSql("SELECT * FROM M_FAX_SEND_EDIT WHERE FAX_R_No = 3"));
        QCOMPARE(r.count(), 1); // 2 is deleted but still counts
        QCOMPARE(r.text(0, "FAXTitle"), QStringLiteral("新しい’件名’"));
        QCOMPARE(r.text(0, "FAXHonbun1"), QStringLiteral("挨拶"));
        QCOMPARE(r.text(0, "FAXSendChag"), QStringLiteral("1"));
        QCOMPARE(child<QTreeWidget>(&e, "Lsv_FAXList")->currentItem()->text(0), QStringLiteral("3"));
    }

    // A template another PC deleted meanwhile: said so, never success, the list read again.
    void templateDeletedElsewhere()
    {
        // The second connection soft-deletes template 2 after the editor listed it. Deleting it
        // here shows a box instead of success, rereads the list down to one row and stays in view
        // mode, as the visible update button shows.
        F80_HC_FAXEDIT e;
        auto *list = child<QTreeWidget>(&e, "Lsv_FAXList");
        list->setCurrentItem(list->topLevelItem(1)); // template 2
        test::OtherPc other(fx->path());
        QVERIFY(other.exec(
            QStringLiteral("UPDATE M_FAX_SEND_EDIT SET DelDate = '2026/01/01 00:00:00' WHERE FAX_R_No = 2")));
        services.messages.answers.enqueue(QMessageBox::Yes);
        child<QPushButton>(&e, "Cmd_FAX_DEL")->click();
        QCOMPARE(services.messages.last().text,
            QStringLiteral("このFAX本文は他のパソコンで既に削除されています。"));
        QCOMPARE(list->topLevelItemCount(), 1);
        QVERIFY(child<QPushButton>(&e, "Cmd_FAX_UPD")->isVisibleTo(&e));
    }

    // A template another PC saved or deleted after this window listed it is not overwritten: the
    // box says so and the typed texts stay in edit mode.
    void templateStaleSaveKeepsTheText_data()
    {
        // The "same second" row changes a text without touching LastUpdate and still expects the
        // changed box, so the stale check does not rest on the timestamp alone. The deleted row
        // gets a box of its own.
        QTest::addColumn<QString>("otherPc");
        QTest::addColumn<QString>("box");
        const QString changed = QStringLiteral(
            "このFAX本文は、表示した後に他のパソコンで更新されたため、更新できませんでした。");
        QTest::newRow("saved by the other PC")
            << "UPDATE M_FAX_SEND_EDIT SET FAXHonbun2 = 'B版', LastUpdate = '2026/05/01 10:00:00'" << changed;
        QTest::newRow("saved within the same second")
            << "UPDATE M_FAX_SEND_EDIT SET FAXHonbun1 = 'B版'" << changed;
        QTest::newRow("deleted by the other PC")
            << "UPDATE M_FAX_SEND_EDIT SET DelDate = '2026/01/01 00:00:00'"
            << QStringLiteral("このFAX本文は他のパソコンで削除されているため、更新できませんでした。");
    }
    // The expected box is built from the live button texts, so it names whichever labels the
    // buttons carry. After the refused save the editor stays in edit mode with "A版" typed, the
    // stored title is whatever the other PC left, and no row anywhere holds "A版".
    void templateStaleSaveKeepsTheText()
    {
        QFETCH(QString, otherPc);
        QFETCH(QString, box);
        F80_HC_FAXEDIT e;
        auto *list = child<QTreeWidget>(&e, "Lsv_FAXList");
        list->setCurrentItem(list->topLevelItem(1)); // template 2
        child<QPushButton>(&e, "Cmd_FAX_UPD")->click();
        child<QLineEdit>(&e, "Txt_FAXTitle")->setText(QStringLiteral("A版"));
        test::OtherPc other(fx->path());
        QVERIFY(other.exec(otherPc + QStringLiteral(" WHERE FAX_R_No = 2")));
        const QString storedTitle
            = db().scalar(BoundSql("SELECT FAXTitle FROM M_FAX_SEND_EDIT WHERE FAX_R_No = 2")).toString();
        services.messages.answers.enqueue(QMessageBox::Yes);
        child<QPushButton>(&e, "Cmd_MData_Set")->click();
        // A deleted text cannot be shown again, only added anew.
        const bool deleted = box.contains(QStringLiteral("削除"));
        QCOMPARE(services.messages.last().text,
            box + QStringLiteral("\r\n入力した内容は画面に残っています。控えを取ってから「")
                + child<QPushButton>(&e, "Cmd_MData_Cancel")->text()
                + (deleted ? QStringLiteral("」を押し、「") + child<QPushButton>(&e, "Cmd_FAX_ADD")->text()
                            + QStringLiteral("」で追加し直してください。")
                           : QStringLiteral("」で最新の内容を表示し、編集し直してください。")));
        QCOMPARE(services.messages.last().icon, QMessageBox::Warning);
        QVERIFY(child<QPushButton>(&e, "Cmd_MData_Set")->isVisibleTo(&e));
        QCOMPARE(child<QLineEdit>(&e, "Txt_FAXTitle")->text(), QStringLiteral("A版"));
        QCOMPARE(db().scalar(BoundSql("SELECT FAXTitle FROM M_FAX_SEND_EDIT WHERE FAX_R_No = 2")).toString(),
            storedTitle);
        QCOMPARE(count("SELECT COUNT(*) FROM M_FAX_SEND_EDIT WHERE FAXTitle = 'A版'"), 0);
    }

    // The checks run in a fixed order: greeting, then body, then title. Blanks count as an empty
    // greeting. An empty title only asks: No keeps add mode and stores nothing. Two Yes answers,
    // first to the empty title and then to the save, store template 3 with an empty title.
    void saveRefusals()
    {
        F80_HC_FAXEDIT e;
        child<QPushButton>(&e, "Cmd_FAX_ADD")->click();
        child<QPlainTextEdit>(&e, "Txt_FAX1")->setPlainText(QStringLiteral("   "));
        child<QPushButton>(&e, "Cmd_MData_Set")->click();
        QCOMPARE(services.messages.last().text, QStringLiteral("挨拶文が何も入力されていません。"));
        child<QPlainTextEdit>(&e, "Txt_FAX1")->setPlainText(QStringLiteral("挨拶"));
        child<QPushButton>(&e, "Cmd_MData_Set")->click();
        QCOMPARE(services.messages.last().text, QStringLiteral("FAX内容文が何も入力されていません。"));
        child<QPlainTextEdit>(&e, "Txt_FAX2")->setPlainText(QStringLiteral("本文"));
        services.messages.answers.enqueue(QMessageBox::No);
        child<QPushButton>(&e, "Cmd_MData_Set")->click();
        QVERIFY(
            services.messages.last().text.startsWith(QStringLiteral("FAXタイトルが入力されていません。")));
        QCOMPARE(count("SELECT COUNT(*) FROM M_FAX_SEND_EDIT"), 2);
        QVERIFY(child<QWidget>(&e, "Cmd_MData_Set")->isVisibleTo(&e)); // still in add mode
        // Yes to the empty title, then Yes to the save: stored with an empty title.
        services.messages.answers.enqueue(QMessageBox::Yes);
        services.messages.answers.enqueue(QMessageBox::Yes);
        child<QPushButton>(&e, "Cmd_MData_Set")->click();
        QCOMPARE(count("SELECT COUNT(*) FROM M_FAX_SEND_EDIT WHERE FAX_R_No = 3 AND FAXTitle = ''"), 1);
    }

    // The cancel button and Esc in view mode both end with Accepted, which makes the fax window
    // reload. Only the close box gives Rejected, even in add mode. None of the three stores a
    // template or changes M_FAXSet, which still points at 2.
    void cancelAgainstTheCloseBox()
    {
        {
            F80_HC_FAXEDIT e;
            e.show();
            child<QPushButton>(&e, "cmd_cancel")->click();
            QCOMPARE(e.result(), int(QDialog::Accepted));
        }
        {
            F80_HC_FAXEDIT e;
            e.show();
            QTest::keyClick(&e, Qt::Key_Escape); // Esc presses cancel in view mode
            QCOMPARE(e.result(), int(QDialog::Accepted));
        }
        {
            F80_HC_FAXEDIT e;
            e.show();
            child<QPushButton>(&e, "Cmd_FAX_ADD")->click();
            e.close(); // the close box, even in add mode
            QCOMPARE(e.result(), int(QDialog::Rejected));
            QVERIFY(!e.isVisible());
        }
        QCOMPARE(count("SELECT COUNT(*) FROM M_FAX_SEND_EDIT"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM M_FAXSet WHERE FAX_R_No = 2"), 1);
    }

    // Markers go in at the caret without touching the clipboard. With the caret between 前 and 後
    // the body becomes 前【@顧客番号@】後. A title selection is replaced by the marker. A marker that
    // would push the title past 30 characters leaves the title as it was, not cut short.
    void markerInsertLeavesTheClipboard()
    {
        QApplication::clipboard()->setText(QStringLiteral("ユーザーのコピー"));
        F80_HC_FAXEDIT e;
        e.show();
        // The editor must be the active window before its boxes can take focus, which focusFlag
        // and the later checks depend on.
        QApplication::setActiveWindow(&e);
        QVERIFY(QTest::qWaitForWindowActive(&e));
        child<QPushButton>(&e, "Cmd_FAX_ADD")->click();
        auto *body = child<QPlainTextEdit>(&e, "Txt_FAX2");
        body->setFocus();
        body->setPlainText(QStringLiteral("前後"));
        QTextCursor c = body->textCursor();
        c.setPosition(1);
        body->setTextCursor(c);
        // Focus in the body with its caret set gives a focus flag of 3, which is the state the
        // insert button reads.
        QCOMPARE(e.focusFlag(), 3);
        child<QPushButton>(&e, "Cmd_Ins_6")->click();
        QCOMPARE(body->toPlainText(), QStringLiteral("前【@顧客番号@】後"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ユーザーのコピー"));
        // Over a selection in the title; one that would pass 30 characters is not inserted.
        auto *title = child<QLineEdit>(&e, "Txt_FAXTitle");
        title->setFocus();
        title->setText(QStringLiteral("ご案内XX"));
        title->setSelection(3, 2);
        child<QPushButton>(&e, "Cmd_Ins_1")->click();
        QCOMPARE(title->text(), QStringLiteral("ご案内【@名前・会社名@】"));
        title->setText(QString(25, QChar(0x3042)));
        child<QPushButton>(&e, "Cmd_Ins_2")->click(); // 25 + 7 > 30
        QCOMPARE(title->text(), QString(25, QChar(0x3042)));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ユーザーのコピー"));
    }

    // Typing on after a marker adds to the text: the caret stands after the marker and nothing
    // is selected, though entering a box selects all of it; in the one-line box Ctrl+Z then takes
    // back the typing alone.
    // A selection the user made is replaced by the marker, as typing replaces it.
    void markerInsertKeepsTypingAtTheCaret_data()
    {
        // Each box gets two rows: caret at the end, appending after ご案内, or the last two
        // characters selected, so 案内 is replaced and ご【@顧客番号@】 remains.
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("selected"); // characters selected back from the end
        QTest::addColumn<QString>("expected");
        for (const char *box : {"Txt_FAXTitle", "Txt_FAX1", "Txt_FAX2"}) {
            QTest::newRow(box) << box << 0 << QStringLiteral("ご案内【@顧客番号@】");
            QTest::addRow("%s, selection", box) << box << 2 << QStringLiteral("ご【@顧客番号@】");
        }
    }

    // Clicks into the box, goes to its end with Ctrl+End and selects backwards with Shift+Left. It
    // then clicks the marker button with the mouse, so focus really leaves the box, and checks
    // that focus comes back with the caret after the marker and nothing selected: a typed Z lands
    // at the end.
    void markerInsertKeepsTypingAtTheCaret()
    {
        QFETCH(QString, box);
        QFETCH(int, selected);
        QFETCH(QString, expected);
        QApplication::clipboard()->setText(QStringLiteral("ユーザーのコピー"));
        F80_HC_FAXEDIT e;
        e.show();
        QApplication::setActiveWindow(&e);
        QVERIFY(QTest::qWaitForWindowActive(&e));
        child<QPushButton>(&e, "Cmd_FAX_ADD")->click();
        auto *target = child<QWidget>(&e, box.toLatin1().constData());
        auto *line = qobject_cast<QLineEdit *>(target);
        auto *plain = qobject_cast<QPlainTextEdit *>(target);
        const auto text = [&] { return line ? line->text() : plain->toPlainText(); };
        if (line)
            line->setText(QStringLiteral("ご案内"));
        else
            plain->setPlainText(QStringLiteral("ご案内"));
        // A plain-text box takes mouse events on its viewport, so the click goes there; a line
        // edit takes it directly.
        QTest::mouseClick(line ? target : plain->viewport(), Qt::LeftButton);
        QVERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < selected; ++i)
            QTest::keyClick(target, Qt::Key_Left, Qt::ShiftModifier);
        QTest::mouseClick(child<QPushButton>(&e, "Cmd_Ins_6"), Qt::LeftButton);
        QCOMPARE(text(), expected);
        QVERIFY(QApplication::focusWidget() == target);
        QTest::keyClick(QApplication::focusWidget(), 'Z');
        QCOMPARE(text(), expected + QLatin1Char('Z'));
        // In the one-line box Ctrl+Z takes back what was typed, not the marker with it.
        if (line) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(text(), expected);
        }
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ユーザーのコピー"));
    }

    // Typed through the keyboard, a marker, typed again: each is an undo step of its own. One
    // Ctrl+Z takes back the typing after the marker, the next the marker, the redo brings it back,
    // and the last Ctrl+Z the typing before it.
    void undoTakesBackTheMarkerAlone_data()
    {
        QTest::addColumn<QString>("box");
        for (const char *box : {"Txt_FAXTitle", "Txt_FAX1", "Txt_FAX2"})
            QTest::newRow(box) << box;
    }

    // Types ABC, inserts the name marker and types " xyz", then walks the undo stack. The first
    // Ctrl+Z leaves the marked text, the second leaves ABC, Ctrl+Y restores the marker, and two
    // more Ctrl+Z remove the marker and then ABC, leaving an empty box.
    void undoTakesBackTheMarkerAlone()
    {
        QFETCH(QString, box);
        F80_HC_FAXEDIT e;
        e.show();
        QApplication::setActiveWindow(&e);
        QVERIFY(QTest::qWaitForWindowActive(&e));
        child<QPushButton>(&e, "Cmd_FAX_ADD")->click();
        auto *target = child<QWidget>(&e, box.toLatin1().constData());
        auto *line = qobject_cast<QLineEdit *>(target);
        auto *plain = qobject_cast<QPlainTextEdit *>(target);
        const auto text = [&] { return line ? line->text() : plain->toPlainText(); };
        QTest::mouseClick(line ? target : plain->viewport(), Qt::LeftButton);
        QVERIFY(target->hasFocus());
        // Typed through key events so the box records the typing as undo steps of its own, apart
        // from the marker.
        QTest::keyClicks(target, QStringLiteral("ABC"));
        QCOMPARE(text(), QStringLiteral("ABC"));
        QTest::mouseClick(child<QPushButton>(&e, "Cmd_Ins_1"), Qt::LeftButton);
        const QString marked = QStringLiteral("ABC【@名前・会社名@】");
        QCOMPARE(text(), marked);
        QVERIFY(QApplication::focusWidget() == target);
        QTest::keyClicks(target, QStringLiteral(" xyz"));
        QCOMPARE(text(), marked + QStringLiteral(" xyz"));
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(), marked);
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(), QStringLiteral("ABC"));
        QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(text(), marked);
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(), QString());
    }

    // init made template 2 current, so an editor opened by the fax window preselects 2, where a
    // parentless editor selects 1.
    void editorPreselectsTheFaxWindowsTemplate()
    {
        F80_HC_FAX *w = openFax();
        F80_HC_FAXEDIT e(w); // reads the number label of its opener
        QCOMPARE(child<QTreeWidget>(&e, "Lsv_FAXList")->currentItem()->text(0), QStringLiteral("2"));
        w->close();
    }
};

TOLVA_TEST_MAIN(TestFaxWindow)
#include "tst_faxwindow.moc"
