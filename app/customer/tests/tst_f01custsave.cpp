/*
 * Drives the customer window F01_CUST_MAIN with Qt Test through its save, edit, cancel, delete,
 * memo and duplicate-check buttons, and checks three things afterwards: the message boxes it
 * showed, the mode it ends in, and the rows the database holds. Each test builds a WindowFixture,
 * seeds rows with insertCustomer or insertRow, and opens a window with full, one or popup. Before
 * the click that asks, it queues the answers the scripted boxes will take. A second connection,
 * OtherPc, writes the same database file as another PC would, locking, saving or deleting rows
 * between this window's load and its click. Triggers that raise ABORT make one kind of statement
 * fail. FullDisk, WaitWatcher and ReleaseOnWait make writes run out of room or wait on a held
 * lock.
 */
#include "WindowFixture.h"
#include "common/ErrorText.h"
#include "customer/CustomerStore.h"
#include "customer/F11_Cust_Check.h"
#include "testsupport/FormHarness.h"
#include "testsupport/FullDisk.h"
#include "testsupport/LockWaitProbe.h"
#include "testsupport/TestMain.h"
#include "ui/LockWaitFeedback.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace tolva;
using namespace tolva::customer;
using namespace tolva::customer::test;

namespace {

// Shorthand for child<QLineEdit>; every test reaches its one-line boxes through it by object name,
// so the names here must match the window's widgets.
QLineEdit *edit(QWidget *w, const char *name)
{
    return child<QLineEdit>(w, name);
}

// Pastes text into a box with Ctrl+V, the box focused as Tab focuses it.
bool paste(QLineEdit *box, const QString &text)
{
    // Tab focus is used because a QLineEdit focused by Tab selects all its text, so the paste
    // replaces whatever the box held rather than inserting into it.
    box->setFocus(Qt::TabFocusReason);
    // Focus only arrives once the window is active; waiting for it keeps the Ctrl+V from going to
    // another widget, and a timeout makes the helper report false instead of pasting blind.
    if (!QTest::qWaitFor([box] { return box->hasFocus(); }))
        return false;
    // The clipboard is set only after focus is confirmed, right before the key, so the text pasted
    // is exactly the test's text.
    QGuiApplication::clipboard()->setText(text);
    // A real Ctrl+V goes through the box's own key handling, so any filtering the window applies
    // to pasted text runs, which setText would bypass.
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    return true;
}

// Joins the text of every box shown, in order, with '|', so a single comparison checks both which
// boxes appeared and their sequence; two boxes "A" and "B" give "A|B".
QString boxTexts(const tolva::test::ScriptedMessages &m)
{
    QStringList out;
    for (const auto &b : m.shown)
        out << b.text;
    return out.join(QLatin1Char('|'));
}

} // namespace

// Qt Test runs each private slot as a test in declaration order; a slot ending in _data supplies
// the rows for the slot with the same name minus that suffix.
class TestF01CustSave : public QObject
{
    Q_OBJECT
private slots:
    // With three faults at once (blank name, malformed postal code, bad email), the save reports
    // only the first, focuses its box, and stops; each correction then reveals the next fault.
    void checkOrder()
    {
        WindowFixture fx;
        auto w = fx.full();
        QVERIFY(activate(w.get()));
        click(w.get(), "cmd_cust_add");
        // Half-width blanks only: the name check must treat them as empty even though the box is
        // not empty.
        edit(w.get(), "txt_CompName_Kanji")->setText(QStringLiteral("   "));
        edit(w.get(), "txt_ZipCD")->setText(QStringLiteral("12-34567"));
        edit(w.get(), "txt_email")->setText(QStringLiteral("bad"));
        click(w.get(), "cmd_cust_Set");
        // Exactly one box proves the save stopped at its first failing check instead of listing
        // every fault.
        QCOMPARE(fx.services.messages.shown.size(), 1);
        QCOMPARE(fx.services.messages.last().text,
            u"名前・会社名(漢字)が入力されていません。\r\n名前・会社名(漢字)を入力してください。"_qs);
        QVERIFY(edit(w.get(), "txt_CompName_Kanji")->hasFocus());

        edit(w.get(), "txt_CompName_Kanji")->setText(QStringLiteral("名"));
        click(w.get(), "cmd_cust_Set");
        QCOMPARE(fx.services.messages.last().text,
            u"郵便番号が正しくありません。\r\n郵便番号を正しく入力してください。"_qs);
        QVERIFY(edit(w.get(), "txt_ZipCD")->hasFocus());

        // Seven bare digits pass; the add test shows such a code stored with a hyphen after the
        // third digit.
        edit(w.get(), "txt_ZipCD")->setText(QStringLiteral("1234567"));
        click(w.get(), "cmd_cust_Set");
        QCOMPARE(fx.services.messages.last().text,
            u"メールアドレスが正しくありません。\r\nメールアドレスを正しく入力してください。"_qs);
        QVERIFY(edit(w.get(), "txt_email")->hasFocus());
        // Mode 1 is the add mode that cmd_cust_add enters; a refused save leaves it there and
        // writes no row.
        QCOMPARE(w->custMode(), 1);
        QCOMPARE(count("T_CUST_MAIN"), 0);
    }

    // A name of blanks of either width counts as empty: the duplicate check and the web search
    // do nothing, the save refuses it.
    void blankNameCountsAsEmpty_data()
    {
        // Half-width spaces, full-width ideographic spaces and a mix of both must all count as an
        // empty name.
        QTest::addColumn<QString>("name");
        QTest::newRow("half-width") << u"   "_qs;
        QTest::newRow("full-width") << u"　　"_qs;
        QTest::newRow("both") << u" 　 "_qs;
    }

    void blankNameCountsAsEmpty()
    {
        QFETCH(QString, name);
        WindowFixture fx;
        // A stored customer gives the duplicate search something to list, so an empty list proves
        // the search did not run rather than finding nothing.
        insertCustomer(5, QStringLiteral("五"));
        auto w = fx.full();
        QVERIFY(activate(w.get()));
        click(w.get(), "cmd_cust_add");
        // Choosing a class first means the blank name is the only thing the save can refuse.
        child<QRadioButton>(w.get(), "Opt_class_0")->setChecked(true);
        edit(w.get(), "txt_CompName_Kanji")->setText(name);
        bool listShown = false;
        // The timer below uses this object as its context; destroying it at the end of the test
        // drops the pending call if no modal dialog ever ran it, so it cannot close a dialog in a
        // later test.
        QObject scope; // no answer left for a later test
        // A zero-delay timer fires only once an event loop runs; if the duplicate check opens a
        // modal list, that dialog's own loop runs the lambda, which records the list and closes
        // it.
        QTimer::singleShot(0, &scope, [&listShown] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                listShown = true;
                m->close();
            }
        });
        click(w.get(), "Cmd_CustCheck");
        // No modal dialog appeared, so the blank name ran no duplicate search.
        QVERIFY(!listShown);
        QVERIFY(fx.services.messages.shown.isEmpty());
        click(w.get(), "cmd_websr");
        // Nothing was opened, so the web search also ignored the blank name.
        QVERIFY(fx.services.urls.opened.isEmpty());
        click(w.get(), "cmd_cust_Set");
        QCOMPARE(fx.services.messages.shown.size(), 1);
        QCOMPARE(fx.services.messages.last().text,
            u"名前・会社名(漢字)が入力されていません。\r\n名前・会社名(漢字)を入力してください。"_qs);
        QCOMPARE(w->custMode(), 1);
        // One row is the seeded customer only; the blank name saved nothing.
        QCOMPARE(count("T_CUST_MAIN"), 1);
    }

    // After an add, the search list is replaced by the new customer alone, although the earlier
    // search listed an existing one.
    void addShowsOnlyTheNewCustomer()
    {
        WindowFixture fx;
        insertCustomer(1, QStringLiteral("既存"));
        auto w = fx.full();
        // The search statement is set and run first, so the list holds the existing customer
        // before the add.
        w->m_STR_SR_SQL = allCustomers();
        w->SR_List_View(w->m_STR_SR_SQL);
        click(w.get(), "cmd_cust_add");
        edit(w.get(), "txt_CompName_Kanji")->setText(QStringLiteral("新規商店"));
        child<QRadioButton>(w.get(), "Opt_class_0")->setChecked(true);
        edit(w.get(), "txt_ZipCD")->setText(QStringLiteral("1000001"));
        // One answer is enough: the names differ, so only the confirmation is asked.
        fx.services.messages.answers.enqueue(QMessageBox::Yes); // the confirmation
        click(w.get(), "cmd_cust_Set");
        QCOMPARE(fx.services.messages.shown.at(0).text,
            u"名前・会社名：新規商店 様を登録します。\r\nよろしいですか？"_qs);
        QCOMPARE(fx.services.messages.shown.at(1).text, u"顧客情報を登録しました。"_qs);
        // The new customer's number is read back as the highest CustNo; it must exceed the seeded
        // customer's 1.
        const qint64 n = db().scalar(BoundSql("SELECT MAX(CustNo) FROM T_CUST_MAIN")).toLongLong();
        QVERIFY(n > 1);
        // The typed "1000001" is stored as "100-0001": the save inserts a hyphen after the third
        // digit.
        QCOMPARE(cell("T_CUST_MAIN", "ZipCD", "CustNo", n).toString(), QStringLiteral("100-0001"));
        QCOMPARE(w->custMode(), 0);
        // custUpdFlg is the shared flag the save sets to 1 after writing a customer.
        QCOMPARE(globals().custUpdFlg, 1);
        auto *list = child<QTreeView>(w.get(), "Lsv_SRList");
        QCOMPARE(list->model()->rowCount(), 1);
        // Column 1 of the list holds the customer number; trimmed because the shown text may carry
        // padding.
        QCOMPARE(list->model()->index(0, 1).data().toString().trimmed(), QString::number(n));
        QCOMPARE(child<QLabel>(w.get(), "Lbl_SRno_B")->text(), QString::number(n));
        // The number label shows the number zero-padded to six digits, built by custNoLabelText.
        QCOMPARE(child<QLabel>(w.get(), "lbl_CustNo")->text(), custNoLabelText(n));
    }

    // The save's duplicate question matches a stored name written with the variant character 髙 and
    // a longer name; No to it opens the list, and closing the list leads on to the confirmation.
    void noToDuplicateQuestionShowsTheListThenSaves()
    {
        WindowFixture fx;
        insertCustomer(1, QStringLiteral("髙橋商事"));
        auto w = fx.full();
        click(w.get(), "cmd_cust_add");
        edit(w.get(), "txt_CompName_Kanji")->setText(QStringLiteral("高橋"));
        // First answer: No to the duplicate question, which opens the list; second: Yes to the
        // confirmation that follows.
        fx.services.messages.answers << QMessageBox::No << QMessageBox::Yes;
        QStringList listed;
        // Runs inside the modal list's event loop: collects column 1 of every row of the
        // F11_Cust_Check dialog, then closes it so the save can go on.
        QTimer::singleShot(0, [&listed] {
            if (auto *d = qobject_cast<F11_Cust_Check *>(QApplication::activeModalWidget())) {
                auto *l = d->Lsv_CustList;
                for (int i = 0; i < l->topLevelItemCount(); ++i)
                    listed << l->topLevelItem(i)->text(1);
                d->close();
            }
        });
        click(w.get(), "cmd_cust_Set");
        QCOMPARE(listed, QStringList {u"髙橋商事"_qs});
        // startsWith, since the duplicate question continues past this opening sentence.
        QVERIFY(boxTexts(fx.services.messages).startsWith(u"同じ名前の登録が既にあります。"_qs));
        // Two rows: the seeded customer and the one saved after the list closed.
        QCOMPARE(count("T_CUST_MAIN"), 2);
        // custSubWinFlg must be back to 0 once the list window has closed.
        QCOMPARE(globals().custSubWinFlg, 0);
    }

    // In the one-customer window, updating a customer whose name another customer shares asks no
    // duplicate question: the first box is already the confirmation.
    void noCountInOneCustomerWindow()
    {
        WindowFixture fx;
        insertCustomer(1, QStringLiteral("同名"));
        insertCustomer(2, QStringLiteral("同名"));
        auto w = fx.one(2);
        // Enters edit mode (2) on customer 2, whose name equals customer 1's.
        click(w.get(), "cmd_cust_upd");
        fx.services.messages.answers << QMessageBox::Yes;
        click(w.get(), "cmd_cust_Set");
        QCOMPARE(fx.services.messages.shown.at(0).text,
            u"名前・会社名：同名 様を更新します。\r\nよろしいですか？"_qs);
        QCOMPARE(fx.services.messages.shown.at(1).text, u"顧客情報を更新しました。"_qs);
    }

    // With the number counter unreadable, the add fails with a critical box, stays in add mode,
    // keeps the typed name and writes nothing.
    void counterFailureKeepsAddMode()
    {
        WindowFixture fx;
        // A NULL maximum in T_MAX_CustNo makes taking the next customer number fail.
        db().exec(BoundSql("UPDATE T_MAX_CustNo SET CustNo_MAX = NULL"));
        auto w = fx.full();
        click(w.get(), "cmd_cust_add");
        edit(w.get(), "txt_CompName_Kanji")->setText(QStringLiteral("名"));
        // Yes answers the confirmation, so the save gets as far as taking a number.
        fx.services.messages.answers << QMessageBox::Yes;
        click(w.get(), "cmd_cust_Set");
        QCOMPARE(fx.services.messages.last().text,
            u"顧客番号の取得でエラーが発生しました。処理を終了します。\r\n再度、ログインしてやり直しをしてください"_qs);
        QCOMPARE(fx.services.messages.last().icon, QMessageBox::Critical);
        QCOMPARE(w->custMode(), 1);
        QCOMPARE(edit(w.get(), "txt_CompName_Kanji")->text(), QStringLiteral("名"));
        QCOMPARE(count("T_CUST_MAIN"), 0);
    }

    // No room left on the database's disk: the save says so in Japanese in the standard box,
    // never that the customer number could not be taken, and keeps the typed values.
    void fullDiskSaysSo()
    {
        // FullDisk is created before the fixture so that it is in place when the database opens.
        tolva::test::FullDisk disk;
        WindowFixture fx;
        auto w = fx.full();
        click(w.get(), "cmd_cust_add");
        edit(w.get(), "txt_CompName_Kanji")->setText(QStringLiteral("名"));
        fx.services.messages.answers << QMessageBox::Yes;
        // From here on every write is refused for lack of room, so the save fails while writing,
        // after the confirmation.
        disk.fullAfter(0);
        click(w.get(), "cmd_cust_Set");
        // At least one refused write proves the failure came from the disk and not from an earlier
        // check.
        QVERIFY(disk.refusedWrites() > 0);
        const QString text = fx.services.messages.last().text;
        // diskFullText is the shared wording for a full disk; QVERIFY2 prints the actual text on
        // failure.
        QVERIFY2(text.contains(diskFullText()), qPrintable(text));
        QVERIFY2(!text.contains(u"顧客番号の取得"_qs), qPrintable(text));
        // The box title names the window and the click handler, the standard title for an error in
        // a save.
        QCOMPARE(fx.services.messages.last().title, u"F01_CUST_MAIN(cmd_cust_Set_Click)"_qs);
        QCOMPARE(w->custMode(), 1);
        QCOMPARE(edit(w.get(), "txt_CompName_Kanji")->text(), QStringLiteral("名"));
        // Lifts the limit before the row count is read.
        disk.fullAfter(1 << 30);
        QCOMPARE(count("T_CUST_MAIN"), 0);
    }

    // A save in edit mode that fails in the database keeps edit mode and the typed values and
    // leaves the stored row as it was.
    void saveErrorKeepsModeAndValues()
    {
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        auto w = fx.one(5);
        click(w.get(), "cmd_cust_upd");
        edit(w.get(), "txt_Addr3")->setText(QStringLiteral("打ち込み"));
        // The update path writes through an INSERT into T_CUST_MAIN, so a trigger refusing inserts
        // makes the update fail.
        db().exec(BoundSql("CREATE TRIGGER no_insert BEFORE INSERT ON T_CUST_MAIN BEGIN SELECT RAISE(ABORT, "
                           "'refused'); END"));
        fx.services.messages.answers << QMessageBox::Yes;
        click(w.get(), "cmd_cust_Set");
        QCOMPARE(fx.services.messages.last().title, QStringLiteral("F01_CUST_MAIN(cmd_cust_Set_Click)"));
        // Mode 2 is edit mode; the failure does not drop back to view mode.
        QCOMPARE(w->custMode(), 2);
        QCOMPARE(edit(w.get(), "txt_Addr3")->text(), QStringLiteral("打ち込み"));
        // The name is unchanged, so nothing of the failed save stayed in the table.
        QCOMPARE(cell("T_CUST_MAIN", "CompName_Kanji", "CustNo", 5).toString(),
            QStringLiteral("五")); // rolled back
    }

    // The city list was rebuilt without the stored city: the window shows it marked, and a save
    // of an unrelated change stores it as it was.
    void storedCityKeptThroughAnUnrelatedEdit()
    {
        WindowFixture fx;
        // Stores a city, 新宿区, that the rebuilt list for 東京都 does not contain, plus a remark in
        // biko that the edit will change.
        insertCustomer(5, QStringLiteral("五"), {{"Todo", "東京都"}, {"addr1", "新宿区"}, {"biko", "前"}});
        auto w = fx.one(5);
        auto *shiku = child<QComboBox>(w.get(), "cbo_Shiku");
        // The combo shows the stored city with the out-of-list mark appended instead of picking
        // some listed city.
        QCOMPARE(shiku->currentText(), u"新宿区（マスタ外）"_qs);
        click(w.get(), "cmd_cust_upd");
        // txt_alart is the box stored in column biko; only it changes.
        child<QPlainTextEdit>(w.get(), "txt_alart")->setPlainText(QStringLiteral("後"));
        fx.services.messages.answers << QMessageBox::Yes;
        click(w.get(), "cmd_cust_Set");
        QCOMPARE(fx.services.messages.last().text, u"顧客情報を更新しました。"_qs);
        QCOMPARE(cell("T_CUST_MAIN", "biko", "CustNo", 5).toString(), QStringLiteral("後"));
        // addr1 is written back as it was, without the display mark.
        QCOMPARE(cell("T_CUST_MAIN", "addr1", "CustNo", 5).toString(), QStringLiteral("新宿区"));
        QCOMPARE(shiku->currentText(), u"新宿区（マスタ外）"_qs);

        // Picking a listed city replaces it.
        click(w.get(), "cmd_cust_upd");
        // Choosing a listed entry replaces the unlisted city on the next save.
        shiku->setCurrentIndex(shiku->findText(QStringLiteral("中央区")));
        fx.services.messages.answers << QMessageBox::Yes;
        click(w.get(), "cmd_cust_Set");
        QCOMPARE(cell("T_CUST_MAIN", "addr1", "CustNo", 5).toString(), QStringLiteral("中央区"));
    }

    // A lock another PC took before the load: the banner names its holder, the edit asks whether
    // to take it over, No leaves it, Yes takes it, cancel clears it, and the delete asks with its
    // own wording.
    void lockAcrossPcs()
    {
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        // A second connection on the same database file acts as another PC.
        OtherPc other(fx.db.path());
        QVERIFY(other.exec(
            "UPDATE T_CUST_MAIN SET Lock_Date = '2026/03/31 10:00:00', Lock_ChagCD = 3 WHERE CustNo = 5"));
        auto w = fx.one(5);
        QCOMPARE(child<QLabel>(w.get(), "Lbl_Lock_Info")->text(), u"鈴木さんが編集中"_qs);
        const QString question = u"現在このお客様は、[2026/03/31 10:00:00]より、鈴木さんが編集中です。"
                                 u"編集ロックを強制解除して編集モードに移行しますか？"_qs;
        fx.services.messages.answers << QMessageBox::No;
        click(w.get(), "cmd_cust_upd");
        QCOMPARE(fx.services.messages.last().text, question);
        QCOMPARE(w->custMode(), 0);
        // No leaves the other PC's lock untouched, and the window stays in view mode (0).
        QCOMPARE(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5).toLongLong(), 3);

        fx.services.messages.answers << QMessageBox::Yes;
        click(w.get(), "cmd_cust_upd");
        QCOMPARE(w->custMode(), 2);
        // Yes rewrites the lock under staff code 1, the code this window runs under.
        QCOMPARE(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5).toLongLong(), 1);
        QCOMPARE(
            cell("T_CUST_MAIN", "Lock_Date", "CustNo", 5).toString(), QStringLiteral("2026/04/01 09:30:15"));

        click(w.get(), "cmd_cust_cancel");
        QCOMPARE(w->custMode(), 0);
        // Cancel clears both lock columns, not only the code.
        QVERIFY(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5).isNull());
        QVERIFY(cell("T_CUST_MAIN", "Lock_Date", "CustNo", 5).isNull());
        // isVisibleTo checks the banner against the window, so it works whether or not the window
        // is shown.
        QVERIFY(!child<QLabel>(w.get(), "Lbl_Lock_Info")->isVisibleTo(w.get()));

        // The delete asks with its own wording when the row shows a lock; No keeps everything.
        QVERIFY(other.exec(
            "UPDATE T_CUST_MAIN SET Lock_Date = '2026/03/31 11:00:00', Lock_ChagCD = 3 WHERE CustNo = 5"));
        // The window re-reads the row so that it has the new lock as well.
        w->SR_List_View(w->m_STR_SR_SQL);
        fx.services.messages.answers << QMessageBox::No;
        click(w.get(), "cmd_cust_Del");
        QVERIFY(
            fx.services.messages.last().text.endsWith(u"です。編集ロックを強制解除して削除しますか？"_qs));
        // No to the delete's lock question deletes nothing.
        QCOMPARE(count("T_CUST_MAIN"), 1);
    }

    // A lock taken after this window loaded the row is still asked about, because the edit reads
    // the lock at the click; one released after the load is taken silently.
    void secondEditorGetsTheLockQuestion()
    {
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        OtherPc other(fx.db.path());
        auto w = fx.one(5);
        // At load the row had no lock, so no banner shows.
        QVERIFY(!child<QLabel>(w.get(), "Lbl_Lock_Info")->isVisibleTo(w.get()));
        // The other PC enters edit mode after this window loaded the row.
        QVERIFY(
            other.exec("UPDATE T_CUST_MAIN SET Lock_Date = '2026/04/01 09:00:00', Lock_ChagCD = 3"
                       " WHERE CustNo = 5 AND (Lock_ChagCD IS NULL OR Lock_ChagCD = 0 OR Lock_ChagCD = 3)"));
        fx.services.messages.answers << QMessageBox::No;
        click(w.get(), "cmd_cust_upd");
        QCOMPARE(fx.services.messages.last().text,
            u"現在このお客様は、[2026/04/01 09:00:00]より、鈴木さんが編集中です。"
            u"編集ロックを強制解除して編集モードに移行しますか？"_qs);
        QCOMPARE(w->custMode(), 0);
        QCOMPARE(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5).toLongLong(), 3);
        // The click's check also refreshes the banner with the holder it found.
        QCOMPARE(child<QLabel>(w.get(), "Lbl_Lock_Info")->text(), u"鈴木さんが編集中"_qs);
        fx.services.messages.answers << QMessageBox::Yes;
        click(w.get(), "cmd_cust_upd");
        QCOMPARE(w->custMode(), 2);
        // Yes takes the lock over under code 1.
        QCOMPARE(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5).toLongLong(), 1);

        // A lock released since the load is taken without a question, though the banner showed it.
        click(w.get(), "cmd_cust_cancel");
        QVERIFY(other.exec("UPDATE T_CUST_MAIN SET Lock_Date = '2026/04/01 09:10:00', Lock_ChagCD = 3"
                           " WHERE CustNo = 5"));
        w->SR_List_View(w->m_STR_SR_SQL);
        // After the re-read the banner shows code 3's lock.
        QCOMPARE(child<QLabel>(w.get(), "Lbl_Lock_Info")->text(), u"鈴木さんが編集中"_qs);
        QVERIFY(other.exec("UPDATE T_CUST_MAIN SET Lock_Date = NULL, Lock_ChagCD = NULL WHERE CustNo = 5"));
        // The number of boxes so far, so that the next click can be shown to add none.
        const auto boxes = fx.services.messages.shown.size();
        click(w.get(), "cmd_cust_upd");
        QCOMPARE(w->custMode(), 2);
        // The row was unlocked before the click, so the edit entered mode 2 without a question
        // although the banner still showed a lock.
        QCOMPARE(fx.services.messages.shown.size(), boxes);
    }

    // The staff code's own lock that no window of this program edits (the same login on another
    // PC, or left by a program that was killed) is asked about before 顧客を編集 as any lock is:
    // No keeps view mode and the lock, Yes takes it over. Another window of this program that
    // edits the customer still refuses the edit, and a lock this window took and could not
    // release is taken back without a question.
    void editAsksAboutTheStaffCodesOwnLock_data()
    {
        // Each row names how staff code 1's lock came about, the answer queued, the box text
        // expected, the resulting mode and the lock stamp left.
        QTest::addColumn<QString>("lockedBy");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("box"); // what 顧客を編集 shows; empty: nothing
        QTest::addColumn<int>("custMode");
        QTest::addColumn<QString>("lockDate"); // stored afterwards, always under staff code 1
        const QString question = u"現在このお客様は、[2026/04/01 09:00:00]より、管理者さんが編集中です。"
                                 u"編集ロックを強制解除して編集モードに移行しますか？"_qs;
        const QString refused = u"このお客様は、このパソコンの別のウィンドウで編集中です。\r\n"
                                u"そのウィンドウで「更新する」か「取　消」を押してから編集してください。"_qs;
        const int yes = QMessageBox::Yes, no = QMessageBox::No;
        // theirs is the stamp the other PC wrote; ours is the stamp this program writes when it
        // takes the lock.
        const QString theirs = u"2026/04/01 09:00:00"_qs, ours = u"2026/04/01 09:30:15"_qs;
        QTest::newRow("another PC before the load, No")
            << "another PC before the load" << no << question << 0 << theirs;
        QTest::newRow("another PC before the load, Yes")
            << "another PC before the load" << yes << question << 2 << ours;
        QTest::newRow("another PC since the load, No")
            << "another PC since the load" << no << question << 0 << theirs;
        QTest::newRow("another PC since the load, Yes")
            << "another PC since the load" << yes << question << 2 << ours;
        // Another window of this program edits: the edit is refused outright, so the queued Yes is
        // never used and the stamp is the popup's.
        QTest::newRow("another window here") << "another window here" << yes << refused << 0 << ours;
        // A lock this window could not release is reclaimed with no box, so the queued No is never
        // used.
        QTest::newRow("this window, release failed")
            << "this window, release failed" << no << QString() << 2 << ours;
    }
    void editAsksAboutTheStaffCodesOwnLock()
    {
        QFETCH(QString, lockedBy);
        QFETCH(int, answer);
        QFETCH(QString, box);
        QFETCH(int, custMode);
        QFETCH(QString, lockDate);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        OtherPc other(fx.db.path());
        // As the same login's edit on another PC leaves the row (or a program killed meanwhile).
        const char *sameLogin
            = "UPDATE T_CUST_MAIN SET Lock_Date = '2026/04/01 09:00:00', Lock_ChagCD = 1 WHERE CustNo = 5";
        if (lockedBy == u"another PC before the load"_qs)
            QVERIFY(other.exec(sameLogin));
        auto w = fx.one(5);
        // Holds the popup that edits the customer in the "another window here" row; it must
        // outlive the click.
        std::unique_ptr<F01_CUST_MAIN> editor;
        if (lockedBy == u"another PC since the load"_qs) {
            QVERIFY(other.exec(sameLogin));
        } else if (lockedBy == u"another window here"_qs) {
            editor = fx.popup(1, 5);
            click(editor.get(), "cmd_cust_upd");
            QCOMPARE(editor->custMode(), 2);
        } else if (lockedBy == u"this window, release failed"_qs) {
            // This window takes the lock itself, so that the cancel below leaves it behind.
            click(w.get(), "cmd_cust_upd");
            QCOMPARE(w->custMode(), 2);
            // A trigger refusing updates makes cancel unable to clear the lock; the error box is
            // titled with the cancel handler, mode still returns to 0, and the row keeps code 1
            // with this window's stamp.
            db().exec(BoundSql("CREATE TRIGGER no_lock BEFORE UPDATE ON T_CUST_MAIN BEGIN SELECT "
                               "RAISE(ABORT, 'refused'); END"));
            click(w.get(), "cmd_cust_cancel");
            db().exec(BoundSql("DROP TRIGGER no_lock"));
            QCOMPARE(
                fx.services.messages.last().title, QStringLiteral("F01_CUST_MAIN(cmd_cust_cancel_Click)"));
            QCOMPARE(w->custMode(), 0);
        }
        auto *banner = child<QLabel>(w.get(), "Lbl_Lock_Info");
        // Clears earlier boxes so only those from the next click are compared.
        fx.services.messages.clear();
        fx.services.messages.answers << QMessageBox::StandardButton(answer);
        click(w.get(), "cmd_cust_upd");
        // The joined texts are printed on failure; an expected empty string means no box at all.
        QVERIFY2(boxTexts(fx.services.messages) == box, qPrintable(boxTexts(fx.services.messages)));
        QCOMPARE(w->custMode(), custMode);
        // Whatever the path, the row ends locked under code 1.
        QCOMPARE(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5).toLongLong(), 1);
        QCOMPARE(cell("T_CUST_MAIN", "Lock_Date", "CustNo", 5).toString(), lockDate);
        if (custMode == 2) {
            // In edit mode the banner reads 編集モード instead of naming a holder.
            QCOMPARE(banner->text(), u"編集モード"_qs);
        } else if (lockedBy.startsWith(u"another PC"_qs)) {
            QVERIFY(banner->isVisibleTo(w.get()));
            QCOMPARE(banner->text(), u"管理者さんが編集中"_qs);
        }
        if (editor)
            QCOMPARE(editor->custMode(), 2);
    }

    // Each row is a way another PC changes the row while this window edits it: taking the lock
    // over, saving, or deleting; a deletion is checked in both window kinds because the advice
    // differs.
    void staleSaveKeepsTypedValues_data()
    {
        QTest::addColumn<QString>("otherPc");
        QTest::addColumn<QString>("box");
        QTest::addColumn<qint64>("rowsLeft");
        // true opens the customer window with a search list; false the one-customer window.
        QTest::addColumn<bool>("full"); // the customer window, not the one-customer window
        QTest::newRow("lock taken over")
            << u"UPDATE T_CUST_MAIN SET Lock_Date = '2026/04/01 09:40:00', Lock_ChagCD = 3 WHERE CustNo = 5"_qs
            << u"編集ロックが解除され、現在鈴木さんが編集中のため、更新できませんでした。"_qs << qint64(1)
            << false;
        QTest::newRow("saved by the other PC")
            << u"UPDATE T_CUST_MAIN SET addr3 = '他', LastUpdate = '2026/04/01 09:40:00' WHERE CustNo = 5"_qs
            << u"このお客様の情報は、表示した後に他のパソコンで更新されたため、更新できませんでした。"_qs
            << qint64(1) << false;
        // The delete row is added twice, once per window kind, and addRow puts the kind into its
        // name.
        for (const bool full : {false, true})
            QTest::addRow("deleted by the other PC%s", full ? ", customer window" : "")
                << u"DELETE FROM T_CUST_MAIN WHERE CustNo = 5"_qs
                << u"このお客様の情報は他のパソコンで削除されたため、更新できませんでした。"_qs << qint64(0)
                << full;
    }

    // The other PC acts between this window's edit and its save; the save is refused with a
    // warning that names the cancel button and how to go on, and keeps edit mode, the typed text
    // and the stored row.
    void staleSaveKeepsTypedValues()
    {
        QFETCH(QString, otherPc);
        QFETCH(QString, box);
        QFETCH(qint64, rowsLeft);
        QFETCH(bool, full);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"), {{"addr3", "元"}});
        OtherPc other(fx.db.path());
        auto w = full ? fx.full() : fx.one(5);
        if (full) {
            w->m_STR_SR_SQL = allCustomers();
            w->SR_List_View(w->m_STR_SR_SQL);
        }
        click(w.get(), "cmd_cust_upd");
        QCOMPARE(w->custMode(), 2);
        edit(w.get(), "txt_Addr3")->setText(QStringLiteral("打ち込み"));
        QVERIFY(other.exec(otherPc));
        // Read after the other PC wrote, so the last check proves the refused save did not
        // overwrite it.
        const QVariant stored = cell("T_CUST_MAIN", "addr3", "CustNo", 5);
        fx.services.messages.answers << QMessageBox::Yes;
        click(w.get(), "cmd_cust_Set");
        // The box names the buttons the user sees. A deleted customer cannot be shown again,
        // only added anew: in the customer window, as this window adds none.
        const QString cancel = child<QPushButton>(w.get(), "cmd_cust_cancel")->text();
        // Common prefix, then the ending: re-show the latest if the row still exists; otherwise
        // add again, from this window when it is the customer window, or after closing it when it
        // is the one-customer window.
        QCOMPARE(fx.services.messages.last().text,
            box + u"\r\n入力した内容は画面に残っています。控えを取ってから「"_qs + cancel
                + (rowsLeft != 0 ? u"」で最新の内容を表示し、編集し直してください。"_qs
                        : full
                        ? u"」を押し、「顧客を追加」で追加し直してください。"_qs
                        : u"」を押してこの画面を閉じ、顧客管理の「顧客を追加」で追加し直してください。"_qs));
        QCOMPARE(fx.services.messages.last().icon, QMessageBox::Warning);
        QCOMPARE(w->custMode(), 2);
        QCOMPARE(edit(w.get(), "txt_Addr3")->text(), QStringLiteral("打ち込み"));
        QCOMPARE(count("T_CUST_MAIN"), rowsLeft);
        // The stored value equals what the other PC left.
        QCOMPARE(cell("T_CUST_MAIN", "addr3", "CustNo", 5), stored);
        // Cancel releases only this window's own lock.
        const QVariant holder = cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5);
        click(w.get(), "cmd_cust_cancel");
        QCOMPARE(w->custMode(), 0);
        // When the other PC (code 3) holds the lock, cancel must leave it in place.
        if (holder.toLongLong() == 3)
            QCOMPARE(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5).toLongLong(), 3);
    }

    // A customer or memo that another PC deleted is reported as such, never as done, and the
    // window goes back to view mode without it.
    void rowDeletedElsewhere_data()
    {
        // A delete button pressed after another PC already deleted the same customer or memo.
        QTest::addColumn<QString>("otherPc");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::newRow("customer delete") << u"DELETE FROM T_CUST_MAIN WHERE CustNo = 5"_qs << "cmd_cust_Del"
                                         << u"この顧客情報は他のパソコンで既に削除されています。"_qs;
        QTest::newRow("memo delete") << u"DELETE FROM T_MEMO"_qs << "cmd_MEMO_Del"
                                     << u"このメモは他のパソコンで既に削除されています。"_qs;
    }

    void rowDeletedElsewhere()
    {
        QFETCH(QString, otherPc);
        QFETCH(QString, button);
        QFETCH(QString, box);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        insertCustomer(6, QStringLiteral("六"));
        // One memo for customer 5, so the memo delete has a row to target.
        insertRow("T_MEMO", {{"MEMO_KnrNo", 1}, {"CustNo", 5}, {"ST_MEMO", "元"}});
        auto w = fx.full();
        w->m_STR_SR_SQL = allCustomers();
        w->SR_List_View(w->m_STR_SR_SQL);
        OtherPc other(fx.db.path());
        // Deletes after the window loaded, so the window still shows the row.
        QVERIFY(other.exec(otherPc));
        fx.services.messages.answers << QMessageBox::Yes;
        // click takes a C string, so the object name is converted.
        click(w.get(), button.toLatin1().constData());
        // The box reports the row as already deleted, not as deleted now.
        QCOMPARE(fx.services.messages.last().text, box);
        QCOMPARE(w->custMode(), 0);
        QCOMPARE(w->memoMode(), 0);
        // No memo text was rewritten by either button.
        QVERIFY(db().scalar(BoundSql("SELECT COUNT(*) FROM T_MEMO WHERE ST_MEMO = '書き換え'")).toInt() == 0);
        // Either way the memo list ends empty.
        QCOMPARE(child<QTreeWidget>(w.get(), "Lsv_MEMO_List")->topLevelItemCount(), 0);
    }

    // A memo another PC saved or deleted after this window loaded it is not overwritten: the box
    // says so and the typed text stays in edit mode.
    void staleMemoSaveKeepsTheText_data()
    {
        // Each row is a change another PC makes to the memo while this window edits it, with the
        // box expected and the live memo text left, null when none is left.
        QTest::addColumn<QString>("otherPc");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("stored"); // null: no live memo left
        const QString changed
            = u"このメモは、表示した後に他のパソコンで更新されたため、更新できませんでした。"_qs;
        QTest::newRow("saved by the other PC")
            << u"UPDATE T_MEMO SET ST_MEMO = 'B版', LastUpdate = '2026/04/01 09:40:00'"_qs << changed
            << u"B版"_qs;
        // Same content change with the stamp untouched, so the check must notice the text itself
        // and not only LastUpdate.
        QTest::newRow("saved within the same second")
            << u"UPDATE T_MEMO SET ST_MEMO = 'B版'"_qs << changed << u"B版"_qs;
        // Only the memo date changes, yet the save is still refused.
        QTest::newRow("date changed by the other PC")
            << u"UPDATE T_MEMO SET Memo_Date = '2026/03/01 10:00'"_qs << changed << u"元"_qs;
        // A deletion through DelDate: the row stays but no longer counts as live.
        QTest::newRow("deleted by the other PC")
            << u"UPDATE T_MEMO SET DelDate = '2026/04/01 09:00:00'"_qs
            << u"このメモは他のパソコンで削除されたため、更新できませんでした。"_qs << QString();
        // A physical delete gives the same box as the DelDate deletion.
        QTest::newRow("removed by the other PC")
            << u"DELETE FROM T_MEMO"_qs
            << u"このメモは他のパソコンで削除されたため、更新できませんでした。"_qs << QString();
    }
    void staleMemoSaveKeepsTheText()
    {
        QFETCH(QString, otherPc);
        QFETCH(QString, box);
        QFETCH(QString, stored);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        // Through the counter, as a saved memo is: a memo added again takes the next number.
        fx.db.addMemo(5,
            {{"MEMO_KnrNo", 1}, {"ST_MEMO", "元"}, {"Memo_Date", "2026/02/01 09:00"},
                {"LastUpdate", "2026/04/01 09:30:00"}, {"NewDate", "2026/02/01 09:00:00"}});
        OtherPc other(fx.db.path());
        auto w = fx.one(5);
        click(w.get(), "cmd_MEMO_upd");
        // memoMode 2 is memo edit mode.
        QCOMPARE(w->memoMode(), 2);
        auto *memo = child<QPlainTextEdit>(w.get(), "txt_MEMO_Memo");
        memo->setPlainText(QStringLiteral("A版"));
        // The other PC writes after the edit began and before the save.
        QVERIFY(other.exec(otherPc));
        fx.services.messages.answers << QMessageBox::Yes;
        click(w.get(), "cmd_MEMO_set");
        // A deleted memo cannot be shown again: the box says how to add it again.
        const QString cancel = child<QPushButton>(w.get(), "cmd_MEMO_cancel")->text();
        // Common prefix, then: for a deleted memo, press cancel and the add button, whose caption
        // is read from the button; otherwise re-show and edit again.
        QCOMPARE(fx.services.messages.last().text,
            box + u"\r\n入力した内容は画面に残っています。控えを取ってから「"_qs + cancel
                + (stored.isNull() ? u"」を押し、「"_qs + child<QPushButton>(w.get(), "cmd_MEMO_add")->text()
                            + u"」で追加し直してください。"_qs
                                   : u"」で最新の内容を表示し、編集し直してください。"_qs));
        QCOMPARE(fx.services.messages.last().icon, QMessageBox::Warning);
        QCOMPARE(w->memoMode(), 2);
        QCOMPARE(memo->toPlainText(), QStringLiteral("A版"));
        // Live memos are those with DelDate NULL.
        const RowSet live = db().select(BoundSql("SELECT ST_MEMO FROM T_MEMO WHERE DelDate IS NULL"));
        // A deletion leaves no live memo; any other row leaves exactly the stored text.
        QCOMPARE(live.isEmpty(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(live.text(0, 0), stored);
        // Cancel shows what is stored now; editing that again saves.
        click(w.get(), "cmd_MEMO_cancel");
        QCOMPARE(w->memoMode(), 0);
        // For a deleted memo, adding it afresh succeeds and becomes the only live memo.
        if (stored.isNull()) {
            click(w.get(), "cmd_MEMO_add");
            QCOMPARE(w->memoMode(), 1);
            memo->setPlainText(QStringLiteral("A版"));
            fx.services.messages.answers << QMessageBox::Yes;
            click(w.get(), "cmd_MEMO_set");
            QCOMPARE(fx.services.messages.last().text, u"メモを登録しました。"_qs);
            QCOMPARE(db().scalar(BoundSql("SELECT ST_MEMO FROM T_MEMO WHERE DelDate IS NULL")).toString(),
                QStringLiteral("A版"));
            return;
        }
        // Cancel reloaded the stored text, so editing from it saves without a stale refusal.
        QCOMPARE(memo->toPlainText(), stored);
        click(w.get(), "cmd_MEMO_upd");
        memo->setPlainText(QStringLiteral("A版"));
        fx.services.messages.answers << QMessageBox::Yes;
        click(w.get(), "cmd_MEMO_set");
        QCOMPARE(fx.services.messages.last().text, u"メモを更新しました。"_qs);
        QCOMPARE(db().scalar(BoundSql("SELECT ST_MEMO FROM T_MEMO")).toString(), QStringLiteral("A版"));
    }

    // A save or a close in edit mode that waits for another PC paints the window (the answered
    // question goes) with the wait cursor showing.
    void waitForAnotherPcShows_data()
    {
        // A save and a close in edit mode both write to the database, so both can wait on another
        // PC.
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << true;
        QTest::newRow("close in edit mode") << false;
    }
    void waitForAnotherPcShows()
    {
        QFETCH(bool, save);
        WindowFixture fx;
        // Installs the feedback the window shows while a write waits for a lock.
        installLockWaitFeedback();
        insertCustomer(5, QStringLiteral("五"));
        auto w = fx.one(5);
        // Painting is only observable on a visible, exposed window.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        click(w.get(), "cmd_cust_upd");
        edit(w.get(), "txt_Addr3")->setText(QStringLiteral("打ち込み"));
        // Flushes pending paints so the log below records only those during the wait.
        QCoreApplication::processEvents();
        tolva::test::PaintLog log(w.get());
        OtherPc other(fx.db.path());
        // The other connection holds the write lock, so this window's next write waits.
        QVERIFY(other.exec("BEGIN IMMEDIATE"));
        // Counts the waits and, as the later checks require, releases the other connection so the
        // write then completes.
        tolva::test::ReleaseOnWait release(other);
        fx.services.messages.answers << QMessageBox::Yes;
        if (save)
            click(w.get(), "cmd_cust_Set");
        else
            QVERIFY(w->close());
        // The write waited at least once.
        QVERIFY(release.waits >= 1);
        // The window was repainted while the wait cursor showed.
        QVERIFY(log.paintedWaiting());
        if (save)
            QCOMPARE(cell("T_CUST_MAIN", "addr3", "CustNo", 5).toString(), QStringLiteral("打ち込み"));
        else
            QVERIFY(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5).isNull());
        QCoreApplication::processEvents();
        // No override cursor remains once the wait is over.
        QVERIFY(!QApplication::overrideCursor());
    }

    // A save, a delete and a memo save that wait for another PC show the wait window; 中止 ends
    // them without a box and the time-out with the lock-wait box under the standard title,
    // both with nothing written and the window in its mode with the typed values.
    void waitForAnotherPcEnds_data()
    {
        // Three buttons, each ended once by 中止 and once by the time-out.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<bool>("abort");
        for (const bool abort : {true, false}) {
            const char *end = abort ? "中止" : "time-out";
            QTest::addRow("save, %s", end) << "cmd_cust_Set"
                                           << "cmd_cust_Set_Click" << abort;
            QTest::addRow("delete, %s", end) << "cmd_cust_Del"
                                             << "cmd_cust_Del_Click" << abort;
            QTest::addRow("memo save, %s", end) << "cmd_MEMO_set"
                                                << "cmd_MEMO_set_Click" << abort;
        }
    }
    void waitForAnotherPcEnds()
    {
        QFETCH(QString, button);
        QFETCH(QString, procedure);
        QFETCH(bool, abort);
        WindowFixture fx;
        installLockWaitFeedback();
        // Shows the wait window at once instead of after a delay.
        setLockWaitWindowDelayMs(0);
        // 中止 gets a long busy timeout so the abort ends the wait first; the time-out rows get a
        // short one so the timeout comes first.
        db().setBusyTimeoutMs(abort ? 30000 : 300);
        insertCustomer(5, QStringLiteral("五"));
        insertRow("T_MEMO", {{"MEMO_KnrNo", 1}, {"CustNo", 5}, {"ST_MEMO", "元"}});
        auto w = fx.full();
        w->m_STR_SR_SQL = allCustomers();
        w->SR_List_View(w->m_STR_SR_SQL);
        // The memo save and the customer save first need edit mode and a typed change; the delete
        // needs neither.
        const bool memo = button == QLatin1String("cmd_MEMO_set");
        if (memo) {
            click(w.get(), "cmd_MEMO_upd");
            child<QPlainTextEdit>(w.get(), "txt_MEMO_Memo")->setPlainText(QStringLiteral("書き換え"));
        } else if (button == QLatin1String("cmd_cust_Set")) {
            click(w.get(), "cmd_cust_upd");
            edit(w.get(), "txt_Addr3")->setText(QStringLiteral("打ち込み"));
        }
        // Modes before the click; the ended wait must leave them as they were.
        const int custMode = w->custMode(), memoMode = w->memoMode();
        OtherPc other(fx.db.path());
        // The other PC holds the write lock for the whole click.
        QVERIFY(other.exec("BEGIN IMMEDIATE"));
        tolva::test::WaitWatcher watcher(
            abort ? tolva::test::WaitWatcher::End::Abort : tolva::test::WaitWatcher::End::TimeOut);
        fx.services.messages.clear();
        // Enough Yes answers for the confirmation and any question before it.
        fx.services.messages.answers << QMessageBox::Yes << QMessageBox::Yes;
        click(w.get(), button.toLatin1().constData());
        // Released only after the click has returned, so the whole click ran under the lock.
        QVERIFY(other.exec("COMMIT"));
        // Puts back the long busy timeout and the usual window delay so later tests run with them.
        db().setBusyTimeoutMs(30000);
        setLockWaitWindowDelayMs(2000);

        QVERIFY(watcher.waits >= 1);
        QVERIFY(watcher.waitCursor);
        // The wait window shows the shared lock-wait text.
        QCOMPARE(watcher.windowText, lockWaitWindowText());
        // Neither ending may show a critical error box.
        for (const auto &b : fx.services.messages.shown)
            QVERIFY2(b.icon != QMessageBox::Critical, qPrintable(b.text));
        if (abort) {
            // After 中止 no box follows, so the last box is the question answered before the wait.
            QCOMPARE(fx.services.messages.last().icon, QMessageBox::Question);
        } else {
            QCOMPARE(fx.services.messages.last().title, u"F01_CUST_MAIN("_qs + procedure + u")"_qs);
            // The time-out shows the lock-wait text under the title of the button's own procedure.
            QCOMPARE(fx.services.messages.last().text, lockWaitTimeoutText());
        }
        QCOMPARE(w->custMode(), custMode);
        QCOMPARE(w->memoMode(), memoMode);
        if (memo)
            QCOMPARE(
                child<QPlainTextEdit>(w.get(), "txt_MEMO_Memo")->toPlainText(), QStringLiteral("書き換え"));
        if (button == QLatin1String("cmd_cust_Set"))
            QCOMPARE(edit(w.get(), "txt_Addr3")->text(), QStringLiteral("打ち込み"));
        QCOMPARE(count("T_CUST_MAIN"), 1);
        QVERIFY(cell("T_CUST_MAIN", "addr3", "CustNo", 5).toString() != QStringLiteral("打ち込み"));
        QCOMPARE(cell("T_MEMO", "ST_MEMO", "MEMO_KnrNo", 1).toString(), QStringLiteral("元"));
        // No transaction remains open after either ending.
        QVERIFY(!db().inTransaction());
    }

    // Another PC writing the file holds even reads off, so a save can wait at its duplicate count,
    // or at the count of the duplicate list the user asked for at its question: 中止 ends the save
    // without a box, the time-out with the lock-wait box under the save's own procedure; no
    // confirmation follows and nothing is written.
    void saveWaitsAtItsDuplicateCount_data()
    {
        // atList picks where the save waits: at its own duplicate count, or at the count for the
        // list opened after No to the duplicate question.
        QTest::addColumn<bool>("atList");
        QTest::addColumn<bool>("abort");
        for (const bool abort : {true, false}) {
            const char *end = abort ? "中止" : "time-out";
            QTest::addRow("duplicate count, %s", end) << false << abort;
            QTest::addRow("duplicate list, %s", end) << true << abort;
        }
    }
    void saveWaitsAtItsDuplicateCount()
    {
        QFETCH(bool, atList);
        QFETCH(bool, abort);
        WindowFixture fx;
        installLockWaitFeedback();
        setLockWaitWindowDelayMs(0);
        db().setBusyTimeoutMs(abort ? 30000 : 300);
        insertCustomer(5, QStringLiteral("五"), {{"addr3", "元"}});
        // A second customer with the same name gives the update a duplicate to count.
        insertCustomer(6, QStringLiteral("五"));
        auto w = fx.full();
        w->m_STR_SR_SQL = allCustomers();
        w->SR_List_View(w->m_STR_SR_SQL);
        click(w.get(), "cmd_cust_upd");
        QCOMPARE(w->custMode(), 2);
        edit(w.get(), "txt_Addr3")->setText(QStringLiteral("打ち込み"));
        OtherPc other(fx.db.path());
        const QString duplicates = u"同じ名前の登録が既にあります。"_qs;
        // Takes the exclusive lock only when the duplicate question shows, so the save's own count
        // has finished and the list's count is the one that waits.
        if (atList)
            fx.services.messages.onShow = [&](const tolva::test::ShownBox &b) {
                if (b.text.startsWith(duplicates))
                    QVERIFY(other.exec("BEGIN EXCLUSIVE"));
            };
        else
            QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        tolva::test::WaitWatcher watcher(
            abort ? tolva::test::WaitWatcher::End::Abort : tolva::test::WaitWatcher::End::TimeOut);
        fx.services.messages.clear();
        // No to the duplicate question shows the list; a confirmation, were it asked, is refused.
        fx.services.messages.answers << QMessageBox::No << QMessageBox::No;
        click(w.get(), "cmd_cust_Set");
        // Dropped before COMMIT so no later box can run the callback.
        fx.services.messages.onShow = nullptr;
        QVERIFY(other.exec("COMMIT"));
        db().setBusyTimeoutMs(30000);
        setLockWaitWindowDelayMs(2000);

        QVERIFY(watcher.waits >= 1);
        QCOMPARE(watcher.windowText, lockWaitWindowText());
        QStringList expected;
        // At the list, the duplicate question was shown before the wait; the time-out adds its
        // box; 中止 adds none.
        if (atList)
            expected << fx.services.messages.shown.value(0).text;
        if (!abort)
            expected << lockWaitTimeoutText();
        QVERIFY2(boxTexts(fx.services.messages) == expected.join(QLatin1Char('|')),
            qPrintable(boxTexts(fx.services.messages)));
        if (atList)
            QVERIFY(fx.services.messages.shown.at(0).text.startsWith(duplicates));
        if (!abort)
            QCOMPARE(fx.services.messages.last().title, u"F01_CUST_MAIN(cmd_cust_Set_Click)"_qs);
        QCOMPARE(w->custMode(), 2);
        QCOMPARE(edit(w.get(), "txt_Addr3")->text(), QStringLiteral("打ち込み"));
        QCOMPARE(cell("T_CUST_MAIN", "addr3", "CustNo", 5).toString(), QStringLiteral("元"));
        // The window still holds its lock under code 1, since the edit did not end.
        QCOMPARE(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5).toLongLong(), 1);
        QVERIFY(!db().inTransaction());
    }

    // When the lock cannot be written, the edit stays in view mode with an error box; when it
    // cannot be cleared, cancel leaves edit mode with an error box; and the window refuses to
    // close.
    void lockFailureStaysInViewMode()
    {
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        auto w = fx.one(5);
        // A trigger refusing updates on T_CUST_MAIN stops the lock from being written.
        db().exec(BoundSql(
            "CREATE TRIGGER no_lock BEFORE UPDATE ON T_CUST_MAIN BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        click(w.get(), "cmd_cust_upd");
        QCOMPARE(fx.services.messages.last().title, QStringLiteral("F01_CUST_MAIN(cmd_cust_upd_Click)"));
        QCOMPARE(w->custMode(), 0);
        db().exec(BoundSql("DROP TRIGGER no_lock"));
        click(w.get(), "cmd_cust_upd");
        // Without the trigger the same click enters edit mode.
        QCOMPARE(w->custMode(), 2);
        db().exec(BoundSql(
            "CREATE TRIGGER no_lock BEFORE UPDATE ON T_CUST_MAIN BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        click(w.get(), "cmd_cust_cancel");
        QCOMPARE(fx.services.messages.last().title, QStringLiteral("F01_CUST_MAIN(cmd_cust_cancel_Click)"));
        // Cancel still leaves edit mode although the lock stays behind.
        QCOMPARE(w->custMode(), 0);
        // Closing with the locks not clearable keeps the window open without a box.
        w->show();
        const int boxes = int(fx.services.messages.shown.size());
        // close() returns false: the window stays open because its locks cannot be cleared, and it
        // shows no further box.
        QVERIFY(!w->close());
        QCOMPARE(fx.services.messages.shown.size(), boxes);
    }

    // The duplicate-check button does nothing for an empty name, and it reports no duplicate when
    // the name matches a stored customer but the phone number does not.
    void duplicateCheckButton()
    {
        WindowFixture fx;
        // tel1_SR holds the stored phone number in digits only.
        insertCustomer(5, QStringLiteral("五"), {{"tel1_SR", "0311112222"}});
        auto w = fx.full();
        QVERIFY(activate(w.get()));
        click(w.get(), "cmd_cust_add");
        // An empty name does nothing.
        click(w.get(), "Cmd_CustCheck");
        QVERIFY(fx.services.messages.shown.isEmpty());
        edit(w.get(), "txt_CompName_Kanji")->setText(QStringLiteral("五"));
        edit(w.get(), "Txt_tel1")->setText(QStringLiteral("03-9999-0000"));
        click(w.get(), "Cmd_CustCheck");
        QCOMPARE(fx.services.messages.last().text, u"重複はありません。"_qs);
        // After the report, focus moves on to the postal code box.
        QVERIFY(edit(w.get(), "txt_ZipCD")->hasFocus());
    }

    // The delete asks about the lock the row holds when 削除 is pressed, not the one the load
    // showed; a lock taken while its questions are open stops it and is asked about in turn.
    void deleteAsksAboutTheLockOfTheClick_data()
    {
        // atLoad locks before the window loads, beforeClick between load and click, atConfirmation
        // while the confirmation is open; answers and boxes are consumed and compared in order.
        QTest::addColumn<QString>("atLoad");
        QTest::addColumn<QString>("beforeClick");
        QTest::addColumn<QString>("atConfirmation");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<qint64>("rowsLeft");
        const QString lockBy3 = u"UPDATE T_CUST_MAIN SET Lock_Date = '2026/04/01 09:00:00', Lock_ChagCD = 3"
                                u" WHERE CustNo = 5"_qs;
        const QString unlock = u"UPDATE T_CUST_MAIN SET Lock_Date = NULL, Lock_ChagCD = NULL"_qs;
        const QString question = u"現在このお客様は、[2026/04/01 09:00:00]より、鈴木さんが編集中です。"
                                 u"編集ロックを強制解除して削除しますか？"_qs;
        const QString confirmation = u"名前・会社名：五 様のデータを削除します。\r\nよろしいですか？"_qs;
        const QString deleted = u"顧客情報を削除しました。"_qs;
        const int yes = QMessageBox::Yes, no = QMessageBox::No;
        QTest::newRow("locked after the load, No")
            << QString() << lockBy3 << QString() << QList<int> {no} << QStringList {question} << qint64(2);
        QTest::newRow("locked after the load, Yes")
            << QString() << lockBy3 << QString() << QList<int> {yes, yes}
            << QStringList {question, confirmation, deleted} << qint64(1);
        QTest::newRow("locked during the question")
            << QString() << QString() << lockBy3 << QList<int> {yes, no}
            << QStringList {confirmation, question} << qint64(2);
        QTest::newRow("locked during the question, Yes")
            << QString() << QString() << lockBy3 << QList<int> {yes, yes}
            << QStringList {confirmation, question, deleted} << qint64(1);
        // Locked when loaded but unlocked before the click: only the confirmation is asked,
        // although the banner showed a lock.
        QTest::newRow("released after the load") << lockBy3 << unlock << QString() << QList<int> {yes}
                                                 << QStringList {confirmation, deleted} << qint64(1);
    }

    void deleteAsksAboutTheLockOfTheClick()
    {
        QFETCH(QString, atLoad);
        QFETCH(QString, beforeClick);
        QFETCH(QString, atConfirmation);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, boxes);
        QFETCH(qint64, rowsLeft);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        insertCustomer(6, QStringLiteral("六"));
        OtherPc other(fx.db.path());
        // Locks before the load only when the row asks for it.
        if (!atLoad.isEmpty())
            QVERIFY(other.exec(atLoad));
        auto w = fx.full();
        w->m_STR_SR_SQL = allCustomers();
        w->SR_List_View(w->m_STR_SR_SQL);
        // The banner shows exactly when the row was locked at load.
        QCOMPARE(child<QLabel>(w.get(), "Lbl_Lock_Info")->isVisibleTo(w.get()), !atLoad.isEmpty());
        if (!beforeClick.isEmpty())
            QVERIFY(other.exec(beforeClick));
        fx.services.messages.clear();
        for (int a : answers)
            fx.services.messages.answers << QMessageBox::StandardButton(a);
        // Takes the lock while the confirmation is open, so the delete must check the lock again
        // after its confirmation.
        fx.services.messages.onShow = [&](const tolva::test::ShownBox &b) {
            if (!atConfirmation.isEmpty() && b.text.contains(u"様のデータを削除します。"_qs))
                QVERIFY(other.exec(atConfirmation));
        };
        click(w.get(), "cmd_cust_Del");
        fx.services.messages.onShow = nullptr;
        QStringList shown;
        for (const auto &b : fx.services.messages.shown)
            shown << b.text;
        QCOMPARE(shown, boxes);
        QCOMPARE(count("T_CUST_MAIN"), rowsLeft);
        // Two rows left means nothing was deleted; the other PC's lock stays and the banner now
        // names it.
        if (rowsLeft == 2) {
            // Kept: the other PC's lock stays and the banner shows it.
            QCOMPARE(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5).toLongLong(), 3);
            QCOMPARE(child<QLabel>(w.get(), "Lbl_Lock_Info")->text(), u"鈴木さんが編集中"_qs);
            QVERIFY(child<QLabel>(w.get(), "Lbl_Lock_Info")->isVisibleTo(w.get()));
        }
        // No transaction remains open whichever way the delete ended.
        QVERIFY(!db().inTransaction());
    }

    // A lock is a lock whoever holds it: a staff member registered after this window read its
    // staff list, or a code the staff table has no row for, is named in every lock question as
    // the staff table names it at that moment.
    void lockOfStaffUnknownToTheWindow_data()
    {
        // Each button, both for a staff code registered after the window read its staff list and
        // for a code with no row.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("box");
        // %1 is filled in with the holder's name as the staff table gives it at that moment.
        const QString asked = u"現在このお客様は、[2026/04/01 09:00:00]より、%1が編集中です。"_qs;
        for (const bool registered : {true, false}) {
            const char *who = registered ? "registered after the window" : "code without a row";
            QTest::addRow("delete, %s", who)
                << "cmd_cust_Del" << registered << asked + u"編集ロックを強制解除して削除しますか？"_qs;
            QTest::addRow("edit, %s", who)
                << "cmd_cust_upd" << registered
                << asked + u"編集ロックを強制解除して編集モードに移行しますか？"_qs;
            // The save is refused after the other PC took the lock over during this window's edit.
            QTest::addRow("save after a takeover, %s", who)
                << "cmd_cust_Set" << registered
                << u"編集ロックが解除され、現在%1が編集中のため、更新できませんでした。"_qs;
        }
    }
    void lockOfStaffUnknownToTheWindow()
    {
        QFETCH(QString, action);
        QFETCH(bool, registered);
        QFETCH(QString, box);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"), {{"addr3", "元"}});
        insertCustomer(6, QStringLiteral("六"));
        insertRow("T_MEMO", {{"MEMO_KnrNo", 1}, {"CustNo", 5}, {"ST_MEMO", "m"}});
        auto w = fx.full();
        w->m_STR_SR_SQL = allCustomers();
        w->SR_List_View(w->m_STR_SR_SQL);
        const bool saving = action == QLatin1String("cmd_cust_Set");
        // The save needs this window's own edit first, taken before the other PC's lock.
        if (saving) {
            click(w.get(), "cmd_cust_upd");
            QCOMPARE(w->custMode(), 2);
            edit(w.get(), "txt_Addr3")->setText(QStringLiteral("打ち込み"));
        }
        // Another PC registers staff member 5 and logs in as 5 (or edits under a code that has no
        // row) after this window's staff list was read.
        OtherPc other(fx.db.path());
        // Code 5 gets a staff row after the window loaded; code 9 never has one.
        const qint64 code = registered ? 5 : 9;
        if (registered)
            QVERIFY(other.exec(u"INSERT INTO M_Chag (ChagCD, ChagName_Kanji) VALUES (5, '佐藤')"_qs));
        QVERIFY(other.exec(
            "UPDATE T_CUST_MAIN SET Lock_Date = '2026/04/01 09:00:00', Lock_ChagCD = ? WHERE CustNo = 5",
            {code}));
        // A registered code is named with さん after the name; a code without a row is named by its
        // number in the ID form.
        const QString holder = registered ? u"佐藤さん"_qs : u"ID「9」の従業員"_qs;
        fx.services.messages.clear();
        // No declines the lock question for the delete and the edit; the save needs Yes to its
        // confirmation to reach its lock check.
        fx.services.messages.answers << (saving ? QMessageBox::Yes : QMessageBox::No);
        click(w.get(), action.toLatin1().constData());
        // startsWith, since the save's refusal continues with advice after this sentence.
        QVERIFY2(!fx.services.messages.shown.isEmpty()
                && fx.services.messages.last().text.startsWith(box.arg(holder)),
            qPrintable(boxTexts(fx.services.messages)));
        // The other PC's edit goes on: its row, memo and lock stay.
        QCOMPARE(count("T_CUST_MAIN"), 2);
        QCOMPARE(count("T_MEMO"), 1);
        QCOMPARE(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5).toLongLong(), code);
        QCOMPARE(cell("T_CUST_MAIN", "addr3", "CustNo", 5).toString(), QStringLiteral("元"));
        // The refused save stays in edit mode; the declined delete and edit stay in view mode.
        QCOMPARE(w->custMode(), saving ? 2 : 0);
        if (!saving)
            QCOMPARE(child<QLabel>(w.get(), "Lbl_Lock_Info")->text(), holder + u"が編集中"_qs);
        // A window opened now shows the holder too.
        auto later = fx.one(5);
        QCOMPARE(child<QLabel>(later.get(), "Lbl_Lock_Info")->text(), holder + u"が編集中"_qs);
        QVERIFY(child<QLabel>(later.get(), "Lbl_Lock_Info")->isVisibleTo(later.get()));
    }

    // Another window of this program saved the customer after this one showed it: 顧客を編集
    // starts from the row as stored, and the save goes through.
    void editStartsFromTheStoredRow()
    {
        // Another window of this program saved the customer after this one loaded it; entering
        // edit re-reads the row, so this window's save keeps the other window's change.
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"), {{"addr3", "元"}, {"Tanto", "前"}});
        auto r = fx.full();
        r->m_STR_SR_SQL = allCustomers();
        r->SR_List_View(r->m_STR_SR_SQL);
        // A popup on customer 5, the second window of this program.
        auto l = fx.popup(1, 5);
        click(l.get(), "cmd_cust_upd");
        QCOMPARE(l->custMode(), 2);
        edit(l.get(), "txt_Addr3")->setText(QStringLiteral("左で保存"));
        fx.services.messages.answers << QMessageBox::Yes;
        click(l.get(), "cmd_cust_Set");
        QCOMPARE(fx.services.messages.last().text, u"顧客情報を更新しました。"_qs);
        // The full window still shows the value it loaded.
        QCOMPARE(edit(r.get(), "txt_Addr3")->text(), QStringLiteral("元")); // as shown before

        click(r.get(), "cmd_cust_upd");
        QCOMPARE(r->custMode(), 2);
        // Entering edit mode reloaded the stored row.
        QCOMPARE(edit(r.get(), "txt_Addr3")->text(), QStringLiteral("左で保存"));
        edit(r.get(), "txt_Tanto")->setText(QStringLiteral("右で保存"));
        fx.services.messages.answers << QMessageBox::Yes;
        click(r.get(), "cmd_cust_Set");
        QCOMPARE(fx.services.messages.last().text, u"顧客情報を更新しました。"_qs);
        QCOMPARE(r->custMode(), 0);
        // The earlier save survives the later one, so the later save did not write back a stale
        // value.
        QCOMPARE(cell("T_CUST_MAIN", "addr3", "CustNo", 5).toString(), QStringLiteral("左で保存"));
        QCOMPARE(cell("T_CUST_MAIN", "Tanto", "CustNo", 5).toString(), QStringLiteral("右で保存"));
    }

    // The staff code's lock on a customer that another window of this program edits: the delete
    // is refused as the edit is (which buttons end that edit), deletes nothing, and the edit then
    // saves. The same code's lock with no window editing here (another PC under the same login, a
    // program that ended abnormally) keeps the lock question.
    void deleteWhileTheStaffCodeEdits_data()
    {
        // editedHere is true when a window of this program edits the customer, false when only
        // staff code 1's lock is on the row.
        QTest::addColumn<bool>("editedHere");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("edited in another window here")
            << true
            << QStringList {u"このお客様は、このパソコンの別のウィンドウで編集中です。\r\n"
                            u"そのウィンドウで「更新する」か「取　消」を押してから削除してください。"_qs};
        // Without a window editing here, the lock question, the confirmation and the done box
        // follow, and the popup's reloaded search finds nothing.
        QTest::newRow("the code's lock, no window editing here")
            << false
            << QStringList {u"現在このお客様は、[2026/04/01 09:00:00]より、管理者さんが編集中です。"
                            u"編集ロックを強制解除して削除しますか？"_qs,
                   u"名前・会社名：五 様のデータを削除します。\r\nよろしいですか？"_qs,
                   u"顧客情報を削除しました。"_qs, u"検索結果は０件です"_qs};
    }
    void deleteWhileTheStaffCodeEdits()
    {
        QFETCH(bool, editedHere);
        QFETCH(QStringList, boxes);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        insertCustomer(6, QStringLiteral("六"));
        std::unique_ptr<F01_CUST_MAIN> editor;
        if (editedHere) {
            editor = fx.popup(1, 5);
            click(editor.get(), "cmd_cust_upd");
            QCOMPARE(editor->custMode(), 2);
            // A typed change that the later save must still store.
            edit(editor.get(), "txt_Addr3")->setText(QStringLiteral("打ち込み"));
        } else {
            // Scoped to this branch: the other PC only writes the lock under code 1.
            OtherPc other(fx.db.path());
            QVERIFY(other.exec("UPDATE T_CUST_MAIN SET Lock_Date = '2026/04/01 09:00:00', Lock_ChagCD = 1 "
                               "WHERE CustNo = 5"));
        }
        auto second = fx.popup(1, 5);
        fx.services.messages.clear();
        // Two Yes answers, for the lock question and the confirmation when they come.
        fx.services.messages.answers << QMessageBox::Yes << QMessageBox::Yes;
        click(second.get(), "cmd_cust_Del");
        QStringList shown;
        for (const auto &b : fx.services.messages.shown)
            shown << b.text;
        QCOMPARE(shown, boxes);
        // The refusal deletes nothing; the lock question path deletes customer 5.
        QCOMPARE(count("T_CUST_MAIN"), editedHere ? 2 : 1);
        if (!editedHere)
            return;
        // The refusal is an information box, not an error.
        QCOMPARE(fx.services.messages.last().icon, QMessageBox::Information);
        // The editing window's lock stays in place.
        QCOMPARE(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5).toLongLong(), 1);
        QCOMPARE(editor->custMode(), 2);

        fx.services.messages.clear();
        fx.services.messages.answers << QMessageBox::Yes;
        click(editor.get(), "cmd_cust_Set");
        QCOMPARE(fx.services.messages.last().text, u"顧客情報を更新しました。"_qs);
        QCOMPARE(cell("T_CUST_MAIN", "addr3", "CustNo", 5).toString(), QStringLiteral("打ち込み"));
        // Once that edit ended, the delete asks only its confirmation.
        fx.services.messages.clear();
        fx.services.messages.answers << QMessageBox::Yes;
        // The editing window's save cleared its lock, so the delete goes straight to its
        // confirmation.
        click(second.get(), "cmd_cust_Del");
        QCOMPARE(fx.services.messages.shown.at(0).text,
            u"名前・会社名：五 様のデータを削除します。\r\nよろしいですか？"_qs);
        QCOMPARE(fx.services.messages.shown.at(1).text, u"顧客情報を削除しました。"_qs);
        QCOMPARE(count("T_CUST_MAIN"), 1);
    }

    // A delete removes the customer with its memo, mail, DM and fax records in one step, leaves
    // T_DM_KANRI, and when any part fails removes nothing and keeps the customer shown.
    void windowDelete()
    {
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        insertCustomer(6, QStringLiteral("六"));
        insertRow("T_MEMO", {{"MEMO_KnrNo", 1}, {"CustNo", 5}, {"ST_MEMO", "m"}});
        insertRow("T_MAIL_R", {{"CustNo", 5}, {"MAIL_Send_D_No", 1}});
        insertRow("T_DM_R", {{"CustNo", 5}, {"DMNo", 1}});
        insertRow("T_FAX_R", {{"CustNo", 5}, {"FAX_Send_D_No", 1}});
        // A DM run record that the customer's delete must leave.
        insertRow("T_DM_KANRI", {{"DMNo", 1}, {"DMPrtTitle", "run"}});
        auto w = fx.full();
        w->m_STR_SR_SQL = allCustomers();
        w->SR_List_View(w->m_STR_SR_SQL);

        // A trigger refusing deletes on T_FAX_R makes the last part of the delete fail.
        db().exec(BoundSql(
            "CREATE TRIGGER no_del BEFORE DELETE ON T_FAX_R BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        fx.services.messages.answers << QMessageBox::Yes;
        click(w.get(), "cmd_cust_Del");
        QCOMPARE(fx.services.messages.last().title, QStringLiteral("F01_CUST_MAIN(cmd_cust_Del_Click)"));
        QCOMPARE(count("T_CUST_MAIN"), 2);
        // Memo and mail rows survive too, so the earlier deletions were rolled back with the
        // failure.
        QCOMPARE(count("T_MEMO"), 1);
        QCOMPARE(count("T_MAIL_R"), 1);
        // The window still shows customer 5.
        QCOMPARE(child<QLabel>(w.get(), "lbl_CustNo")->text(), QStringLiteral("000005"));

        db().exec(BoundSql("DROP TRIGGER no_del"));
        fx.services.messages.answers << QMessageBox::Yes;
        click(w.get(), "cmd_cust_Del");
        QCOMPARE(fx.services.messages.last().text, u"顧客情報を削除しました。"_qs);
        QCOMPARE(count("T_CUST_MAIN"), 1);
        // Every row tied to customer 5 in the four record tables is gone.
        QCOMPARE(count("T_MEMO") + count("T_MAIL_R") + count("T_DM_R") + count("T_FAX_R"), 0);
        QCOMPARE(count("T_DM_KANRI"), 1);
        QCOMPARE(child<QTreeView>(w.get(), "Lsv_SRList")->model()->rowCount(), 1);
        // After the delete, the list holds only customer 6 and the window shows it.
        QCOMPARE(child<QLabel>(w.get(), "lbl_CustNo")->text(), QStringLiteral("000006"));
    }

    // The duplicate list reads its rows again only when the customer opened from it was changed
    // there; closing without saving keeps the list as it was.
    void duplicateListReloadsOnlyAfterAChange()
    {
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("高橋"),
            {{"ZipCD", "100-0001"}, {"Todo", "東京都"}, {"addr1", "千代田区"}, {"addr2", "1-1"},
                {"addr3", "ビル"}});
        insertCustomer(6, QStringLiteral("高橋二"));
        // Built directly from the duplicate statement for the name 高橋, with no other condition.
        F11_Cust_Check list(
            duplicateListSql(duplicateCondition(QStringLiteral("高橋"), QString(), std::nullopt)));
        auto *l = list.Lsv_CustList;
        QCOMPARE(l->topLevelItemCount(), 2);
        // The row order is not fixed, so customer 5 is found by the number in column 0.
        QTreeWidgetItem *five
            = l->topLevelItem(0)->text(0) == QLatin1String("5") ? l->topLevelItem(0) : l->topLevelItem(1);
        QTreeWidgetItem *six = five == l->topLevelItem(0) ? l->topLevelItem(1) : l->topLevelItem(0);
        // Column 3 prefixes the postal code with 〒.
        QCOMPARE(five->text(3), u"〒100-0001"_qs);
        // Column 4 joins prefecture, city, street and building with no separator.
        QCOMPARE(five->text(4), u"東京都千代田区1-1ビル"_qs);
        QCOMPARE(six->text(3), QString()); // no "〒" without a code

        // Closed without saving: no reload (a row added meanwhile stays unseen).
        l->setCurrentItem(six);
        // The opener records each window opened and hands it to onShown; closing it at once means
        // nothing was saved.
        fx.opener.onShown = [](QWidget *w) { w->close(); };
        // Added after the list was read; the list only shows it if it reloads.
        insertCustomer(7, QStringLiteral("高橋三"));
        list.openSelected();
        QCOMPARE(fx.opener.opened, QStringList {"F01_CUST_MAIN"});
        // Two rows: no reload, so customer 7 stays unseen.
        QCOMPARE(l->topLevelItemCount(), 2);

        // The opened customer deleted there: the list is read again.
        l->setCurrentItem(l->topLevelItem(0));
        fx.services.messages.answers << QMessageBox::Yes;
        // The opened window deletes its customer, the queued Yes confirming it.
        fx.opener.onShown = [](QWidget *w) { child<QPushButton>(w, "cmd_cust_Del")->click(); };
        list.openSelected();
        // Reloaded: three matching rows less the deleted one.
        QCOMPARE(l->topLevelItemCount(), 2); // 3 rows less the deleted one
        QCOMPARE(count("T_CUST_MAIN"), 2);

        // Enter on the list opens the selected customer, as a double-click does.
        fx.opener.onShown = [](QWidget *w) { w->close(); };
        l->setCurrentItem(l->topLevelItem(0));
        QTest::keyClick(l, Qt::Key_Return);
        // Enter opened a third window.
        QCOMPARE(fx.opener.opened.size(), 3);

        // An empty statement lists nothing.
        F11_Cust_Check empty {BoundSql()};
        // An empty statement builds an empty list.
        QCOMPARE(empty.Lsv_CustList->topLevelItemCount(), 0);
        empty.openSelected();
        // Opening with nothing selected opens no window.
        QCOMPARE(fx.opener.opened.size(), 3);
    }

    // Pasted tabs and line breaks do not stay in one-line boxes, and full-width digits arrive
    // half-width: seven of them make the postal code "123-4567". A number box keeps of a paste
    // only what typing could enter, so the postal mark and a caption before the number go.
    void pastedTextIsStoredAsOneLine()
    {
        // Pastes through the real Ctrl+V path into phone, postal code, fax and address boxes, then
        // checks the stored values.
        WindowFixture fx;
        auto w = fx.full();
        QVERIFY(activate(w.get()));
        click(w.get(), "cmd_cust_add");
        edit(w.get(), "txt_CompName_Kanji")->setText(QStringLiteral("貼付商店"));
        child<QRadioButton>(w.get(), "Opt_class_0")->setChecked(true);
        // Tabs between the digit groups vanish from the phone number box.
        QVERIFY(paste(edit(w.get(), "Txt_tel2"), u"03\t1234\t5678"_qs));
        // 〒 and full-width digits: only the seven digits remain, stored as 123-4567.
        QVERIFY(paste(edit(w.get(), "txt_ZipCD"), u"〒１２３４５６７"_qs));
        // The caption goes and full-width digits and dashes arrive half-width.
        QVERIFY(paste(edit(w.get(), "txt_fax"), u"ＦＡＸ：０３－１２３４－５６７８"_qs));
        QVERIFY(paste(edit(w.get(), "txt_Addr2"), u"本町\t1-1\r\n2F"_qs));
        fx.services.messages.answers.enqueue(QMessageBox::Yes);
        click(w.get(), "cmd_cust_Set");
        QCOMPARE(boxTexts(fx.services.messages),
            u"名前・会社名：貼付商店 様を登録します。\r\nよろしいですか？|顧客情報を登録しました。"_qs);
        const qint64 n = db().scalar(BoundSql("SELECT MAX(CustNo) FROM T_CUST_MAIN")).toLongLong();
        QCOMPARE(cell("T_CUST_MAIN", "tel2", "CustNo", n).toString(), u"0312345678"_qs);
        // tel2_SR holds the same digits-only form.
        QCOMPARE(cell("T_CUST_MAIN", "tel2_SR", "CustNo", n).toString(), u"0312345678"_qs);
        QCOMPARE(cell("T_CUST_MAIN", "ZipCD", "CustNo", n).toString(), u"123-4567"_qs);
        QCOMPARE(cell("T_CUST_MAIN", "fax", "CustNo", n).toString(), u"03-1234-5678"_qs);
        // A tab becomes a blank; a line break goes, as one-line customer values lose theirs.
        QCOMPARE(cell("T_CUST_MAIN", "addr2", "CustNo", n).toString(), u"本町 1-12F"_qs);
    }

    // A line break pasted into a one-line box of the record goes: a name copied over two lines
    // stays one name, a web address one address that opens.
    void pastedLineBreaksGo()
    {
        // Pastes text with line breaks into each one-line box of the record through FormHarness
        // and checks that each stored value has no breaks.
        WindowFixture fx;
        auto w = fx.full();
        tolva::test::FormHarness h;
        QVERIFY(h.open(w.get()));
        QVERIFY(h.click("cmd_cust_add"));
        QVERIFY(h.click("Opt_class_0"));
        // Each case pairs a box and its column with the pasted text and the value expected in the
        // table.
        const struct
        {
            const char *box, *column;
            QString pasted, stored;
        } cases[] = {
            {"txt_CompName_Kanji", "CompName_Kanji", u"山田商事\n本店"_qs, u"山田商事本店"_qs},
            {"txt_CompName_Kana", "CompName_Kana", u"ﾔﾏﾀﾞｼｮｳｼﾞ\r\nﾎﾝﾃﾝ"_qs, u"ﾔﾏﾀﾞｼｮｳｼﾞﾎﾝﾃﾝ"_qs},
            {"txt_Post", "Post", u"営業部\r第一課"_qs, u"営業部第一課"_qs},
            {"txt_Tanto", "Tanto", u"山田\n"_qs, u"山田"_qs},
            {"txt_Addr2", "addr2", u"本町1-1\r\n"_qs, u"本町1-1"_qs},
            {"txt_Addr3", "addr3", u"山田ビル\n2F"_qs, u"山田ビル2F"_qs},
            {"txt_email", "email", u"info@a.exam\r\nple.jp"_qs, u"info@a.example.jp"_qs},
            {"txt_url", "url", u"http://a.example/\nb"_qs, u"http://a.example/b"_qs},
            {"Txt_Free", "GyoSho", u"A\r\nB"_qs, u"AB"_qs},
        };
        for (const auto &c : cases)
            QVERIFY(h.paste(QString::fromLatin1(c.box), c.pasted));
        // Leaves the last box before the save, as a user moving to the button would.
        QVERIFY(h.leave());
        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("cmd_cust_Set"));
        // The confirmation already shows the joined name.
        QVERIFY(h.expectBox(u"名前・会社名：山田商事本店 様を登録します。\r\nよろしいですか？"_qs));
        QVERIFY(h.expectBox(u"顧客情報を登録しました。"_qs));
        const qint64 n = db().scalar(BoundSql("SELECT MAX(CustNo) FROM T_CUST_MAIN")).toLongLong();
        for (const auto &c : cases)
            QCOMPARE(cell("T_CUST_MAIN", QLatin1String(c.column), "CustNo", n).toString(), c.stored);
    }

private:
    // Pads the number with zeros to six digits, as the number label shows it; 42 gives "000042",
    // while a longer number keeps all its digits.
    static QString custNoLabelText(qint64 n)
    {
        return QString::number(n).rightJustified(6, QLatin1Char('0'));
    }
};

TOLVA_TEST_MAIN(TestF01CustSave)
#include "tst_f01custsave.moc"
