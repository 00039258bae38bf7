/*
 * Qt Test suite that drives the employee master form F03_EmpMst through a FormHarness against a
 * fresh fixture database in each test. The tests cover the list and its retired-staff filter, the
 * colours and tab order in each mode, focus after a refusal box, adding, editing and deleting with
 * their confirmation boxes, password rules, NULL versus empty storage, a record deleted over a
 * second connection, printing to PDF, and the proposed ID. Boxes are answered in advance with
 * answerNext and then checked in the order shown with expectBox.
 */
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "common/MasterReaders.h"
#include "common/VbColor.h"
#include "masters/F03_EmpMst.h"
#include "masters/tests/LoginCheck.h"
#include "report/ReportPresenter.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/FormHarness.h"
#include "testsupport/OtherPc.h"
#include "testsupport/PdfText.h"
#include "testsupport/TestMain.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace tolva;

namespace {
// Builds an M_Chag row from default name, kana and sex values, then writes it to the fixture
// table.
void addStaff(qint64 id, const QString &kanji, const QVariantMap &more = {})
{
    QVariantMap v {{"ChagCD", id}, {"ChagName_Kanji", kanji}, {"ChagName_Kana", "ｶﾅ"}, {"Sex", 1}};
    // QVariantMap::insert replaces an existing key, so `more` can override a default as well as
    // add columns.
    for (auto it = more.begin(); it != more.end(); ++it)
        v.insert(it.key(), it.value());
    test::FixtureDb::insert(QStringLiteral("M_Chag"), v);
}
// Returns column 1 of each top-level row in display order; the form pads IDs to five characters,
// so 12 reads "   12".
QStringList ids(QTreeWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(1);
    return out;
}
} // namespace

class TestF03EmpMst : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test, so a test that does not load the prefecture and city lists sees them
    // empty rather than left over from an earlier test.
    void init()
    {
        masterCache().todoList = {};
        masterCache().shikuList = {};
    }

    void listDisplayAndFilter()
    {
        // ID 1 is already in the fixture database; addStaff adds only 12 and 5.
        test::FixtureDb fx;
        masterCache().todoList = readTodoList();
        masterCache().shikuList = readShikuList();
        addStaff(12, QStringLiteral("鈴木"), {{"BirthDay", "1990/12/13"}, {"EmpType", "正社員"}});
        // A row with OutDate set stays hidden until Chk_ExiStVew is ticked, which is why 5 is
        // missing from the first list.
        addStaff(5, QStringLiteral("退職者"), {{"OutDate", "2026/01/31"}});
        test::FormHarness h;
        // The clock is fixed at 2026-12-12, one day before the 1990-12-13 birthday, so the age
        // shown is 35 and not 36.
        h.services.clock.current = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
        auto *w = new F03_EmpMst;
        QVERIFY(h.open(w));
        auto *list = h.get<QTreeWidget>("Lsv_EmpList");
        QCOMPARE(ids(list), (QStringList {"    1", "   12"}));
        QCOMPARE(h.text("lbl_SrCnt"), QStringLiteral("2件"));
        // With no click, the first row (ID 1) is selected, and its password box stays empty.
        QCOMPARE(h.text("Txt_ChagCD"), QStringLiteral("1"));
        QVERIFY(h.get<QLineEdit>("Txt_LoginPass")->text().isEmpty());
        QVERIFY(h.click("cmd_down"));
        QCOMPARE(h.text("Txt_ChagName_Kanji"), QStringLiteral("鈴木"));
        QCOMPARE(h.text("lbl_old"), QStringLiteral("35"));
        QCOMPARE(h.text("Cbo_EmpType"), QStringLiteral("正社員"));
        // cmd_down on the last row leaves the record as it is, and no box is checked for.
        QVERIFY(h.click("cmd_down")); // last row: nothing
        QCOMPARE(h.text("Txt_ChagName_Kanji"), QStringLiteral("鈴木"));
        QVERIFY(h.click("Chk_ExiStVew"));
        QCOMPARE(ids(list), (QStringList {"    1", "    5", "   12"}));
        // Showing the retired rows rebuilds the list but keeps ID 12 selected instead of going
        // back to the top.
        QCOMPARE(list->currentItem()->text(1), QStringLiteral("   12"));
        w->close();
        // Closing in view mode asks no question.
        QVERIFY(h.expectNoBox());
    }

    // The record pane as painted: in view mode the boxes and lists are locked on &HE0FEFE, in
    // edit mode white.
    void modeFaces()
    {
        test::FixtureDb fx;
        addStaff(5, QStringLiteral("鈴木"), {{"Address", "本町1-1"}, {"Memo", "メモ"}});
        test::FormHarness h;
        QPointer<F03_EmpMst> w = new F03_EmpMst;
        QVERIFY(h.open(w));
        QVERIFY(h.click("cmd_down"));
        // A box's face inside it, clear of its text.
        const auto face = [&h](const char *name) {
            // A multi-line box such as the memo paints its face on the scroll area's viewport, not
            // on its frame.
            QWidget *box = h.find(QString::fromLatin1(name));
            if (auto *area = qobject_cast<QAbstractScrollArea *>(box))
                box = area->viewport();
            const QImage shot = box->grab().toImage();
            // The sample is taken 6 pixels from the right edge at mid-height, away from
            // left-aligned text.
            return shot.pixelColor(shot.width() - 6, shot.height() / 2);
        };
        const char *boxes[] = {"Txt_ChagCD", "Txt_ChagName_Kanji", "Txt_ZipCD", "Txt_Address", "Txt_Memo"};
        const char *lists[] = {"cbo_todo", "cbo_Shiku", "Cbo_EmpType"};
        for (const char *name : boxes)
            QVERIFY2(face(name) == vbColor(0xE0FEFE), qPrintable(QLatin1String(name) + face(name).name()));
        for (const char *name : lists)
            QVERIFY2(h.get<QComboBox>(name)->palette().color(QPalette::Button) == vbColor(0xE0FEFE), name);
        QVERIFY(h.click("Cmd_Upd"));
        for (const char *name : boxes)
            if (!h.find(QString::fromLatin1(name))->hasFocus())
                QVERIFY2(face(name) == vbColor(vbcolors::White),
                    qPrintable(QLatin1String(name) + face(name).name()));
        for (const char *name : lists)
            QVERIFY2(
                h.get<QComboBox>(name)->palette().color(QPalette::Button) == vbColor(vbcolors::White), name);
        QVERIFY(h.click("Cmd_Cancel"));
        // The QPointer guards the delete in case the window was already destroyed.
        delete w;
    }

    // Tab from the memo, the last field, goes to the mode's buttons (登録する, 取　消), not round
    // to the top bar's 閉じる and ヘルプ.
    void tabFromTheMemoToTheModeButtons()
    {
        test::FixtureDb fx;
        addStaff(5, QStringLiteral("鈴木"));
        test::FormHarness h;
        QPointer<F03_EmpMst> w = new F03_EmpMst;
        QVERIFY(h.open(w));
        // The same tab order must hold in both new mode and update mode.
        for (const char *mode : {"Cmd_New", "Cmd_Upd"}) {
            QVERIFY(h.click(QString::fromLatin1(mode)));
            QWidget *memo = h.find(QStringLiteral("Txt_Memo"));
            // TabFocusReason makes the memo get the focus as a Tab would give it.
            memo->setFocus(Qt::TabFocusReason);
            QTest::keyClick(memo, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Cmd_Add"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Cmd_Cancel"));
            QVERIFY(h.click(QStringLiteral("Cmd_Cancel")));
        }
        delete w;
    }

    // A refusal box hands the focus back to the field it names: the field shows its focus look
    // (colour, red caption) and the clicked button loses its own, although the box took the
    // activation and none came back by itself.
    void focusLookAfterARefusalBox()
    {
        test::FixtureDb fx;
        test::FormHarness h;
        QPointer<F03_EmpMst> w = new F03_EmpMst;
        QVERIFY(h.open(w));
        QVERIFY(h.click("Cmd_New"));
        QVERIFY(h.type("Txt_LoginPass", "abc"));
        // With takesFocus set, the fake message box takes the focus like a real one, so the form
        // has to hand it back on its own.
        h.services.messages.takesFocus = true;
        auto *save = h.get<QPushButton>("Cmd_Add");
        // QTest::mouseClick is used so the click moves the focus to the button before the save is
        // refused.
        QTest::mouseClick(save, Qt::LeftButton); // a click takes the focus
        QCOMPARE(h.services.messages.shown.size(), 1);
        QVERIFY(h.services.messages.last().text.startsWith(QStringLiteral("社員名が入力されていません。")));
        auto *name = h.get<QLineEdit>("Txt_ChagName_Kanji");
        // QTRY_VERIFY polls, because the focus may come back only after further events are
        // processed.
        QTRY_VERIFY(name->hasFocus());
        QCOMPARE(name->palette().color(QPalette::Base), vbColor(vbcolors::FocusBack));
        QCOMPARE(h.get<QLabel>("Lbl_ChagName_Kanji")->palette().color(QPalette::WindowText),
            vbColor(vbcolors::CaptionFocus));
        // The save button's colour must return to the normal button colour once it loses the
        // focus.
        QCOMPARE(save->palette().color(QPalette::Button), vbColor(vbcolors::ButtonBack));
        delete w;
    }

    void newEditDeleteAndPasswords()
    {
        test::FixtureDb fx;
        addStaff(5, QStringLiteral("鈴木"));
        test::FormHarness h;
        QPointer<F03_EmpMst> w = new F03_EmpMst;
        QVERIFY(h.open(w));
        // The administrator cannot be deleted; no question is asked.
        QVERIFY(h.click("Cmd_Del"));
        QVERIFY(h.expectBox(QStringLiteral("システム管理者は削除できません。"), QMessageBox::Information));
        // The information box is the only box; no delete question follows.
        QVERIFY(h.expectNoBox());

        QVERIFY(h.click("Cmd_New"));
        QCOMPARE(w->editMode(), 1);
        // The proposal here is 6, one above the highest existing ID, 5.
        QCOMPARE(h.text("Txt_ChagCD"), QStringLiteral("6"));
        QVERIFY(h.get<QRadioButton>("Opt_sex_2")->isChecked());
        QVERIFY(h.get<QCheckBox>("Chk_PassChange")->isChecked());
        QVERIFY(h.get<QLineEdit>("Txt_LoginPass")->hasFocus());
        QCOMPARE(h.get<QLineEdit>("Txt_LoginPass")->echoMode(), QLineEdit::Password);
        // The password box drops the "-" and the blanks, so typing "Ab-1 c" leaves "Ab1c".
        QVERIFY(h.type("Txt_LoginPass", "Ab-1 c")); // kind 6: "-" and blanks refused
        QCOMPARE(h.get<QLineEdit>("Txt_LoginPass")->text(), QStringLiteral("Ab1c"));
        QVERIFY(h.type("Txt_ChagName_Kanji", "山田"));
        QVERIFY(h.type("Txt_ChagName_Kana", "ﾔﾏﾀﾞ"));
        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("Cmd_Add"));
        QVERIFY(h.expectBox(
            QStringLiteral("社員番号：6 のデータを追加します。\r\nよろしいですか？"), QMessageBox::Question));
        QVERIFY(h.expectBox(QStringLiteral("社員情報を追加しました。")));
        QCOMPARE(w->editMode(), 0);
        QCOMPARE(w->shownId(), QStringLiteral("6"));
        QCOMPARE(h.text("Txt_ChagName_Kanji"), QStringLiteral("山田"));
        // The login accepts "ab1c" for the "Ab1c" that was saved, so letter case is not required
        // to match.
        QVERIFY(loginAccepted("6", "ab1c"));
        const QVariantMap r = test::FixtureDb::row("M_Chag", "ChagCD", 6);
        // The stored column must not hold the password as typed.
        QVERIFY(r.value("LoginPass").toString() != QStringLiteral("Ab1c"));

        // Edit without the password box keeps it; a new key reselects the row under it.
        QVERIFY(h.click("Cmd_Upd"));
        QVERIFY(!h.get<QCheckBox>("Chk_PassChange")->isChecked());
        // Changing the key from 6 to 16 rewrites the row's key, and the list selection follows it
        // to 16.
        QVERIFY(h.type("Txt_ChagCD", "16"));
        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("Cmd_Add"));
        QVERIFY(h.expectBox(QStringLiteral("社員番号：16 のデータを更新します。\r\nよろしいですか？")));
        QVERIFY(h.expectBox(QStringLiteral("社員情報を更新しました。")));
        QCOMPARE(h.get<QTreeWidget>("Lsv_EmpList")->currentItem()->text(1), QStringLiteral("   16"));
        // The password was kept through the edit because Chk_PassChange was left unticked.
        QVERIFY(loginAccepted("16", "AB1C"));

        // A pasted non-number writes nothing.
        QVERIFY(h.click("Cmd_Upd"));
        // setText bypasses the typing filter, so the non-number reaches the save.
        h.get<QLineEdit>("Txt_ChagCD")->setText(QStringLiteral("1 or 1"));
        QVERIFY(h.click("Cmd_Add"));
        // The box title names the routine that failed, and row 16 is left untouched.
        QCOMPARE(h.services.messages.last().title, QStringLiteral("F03_EmpMst(Cmd_Add_Click)"));
        QVERIFY(!test::FixtureDb::row("M_Chag", "ChagCD", 16).isEmpty());

        // Closing while editing asks; No keeps the window.
        h.answerNext(QMessageBox::No);
        w->close();
        QVERIFY(w && w->isVisible());
        QVERIFY(h.click("Cmd_Cancel"));
        QCOMPARE(w->editMode(), 0);

        h.answerNext(QMessageBox::Yes);
        // After the delete, the selection returns to ID 1.
        QVERIFY(h.click("Cmd_Del"));
        QCOMPARE(h.services.messages.last().text, QStringLiteral("社員情報を削除しました。"));
        QVERIFY(test::FixtureDb::row("M_Chag", "ChagCD", 16).isEmpty());
        QCOMPARE(h.text("Txt_ChagCD"), QStringLiteral("1"));
        w->close();
    }

    void newRecordWithoutCityOrProposal()
    {
        test::FixtureDb fx;
        test::FormHarness h;
        QPointer<F03_EmpMst> w = new F03_EmpMst;
        QVERIFY(h.open(w));
        // No city chosen: ShikuName is stored as NULL; the blank prefecture as an empty text.
        QVERIFY(h.click("Cmd_New"));
        // Only ID 1 exists, so the proposal is 2.
        QCOMPARE(h.text("Txt_ChagCD"), QStringLiteral("2"));
        QVERIFY(h.type("Txt_ChagName_Kanji", "佐藤"));
        // setText fills the kana box without typing.
        h.get<QLineEdit>("Txt_ChagName_Kana")->setText(QStringLiteral("ｻﾄｳ"));
        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("Cmd_Add"));
        QVERIFY(h.expectBox(QStringLiteral("社員番号：2 のデータを追加します。\r\nよろしいですか？")));
        QVERIFY(h.expectBox(QStringLiteral("社員情報を追加しました。")));
        const RowSet r = db().select(
            BoundSql(QStringLiteral("SELECT TodoName, ShikuName FROM M_Chag WHERE ChagCD = 2")));
        QCOMPARE(r.count(), 1);
        QCOMPARE(r.value(0, QStringLiteral("TodoName")).toString(), QString());
        QVERIFY(!r.value(0, QStringLiteral("TodoName")).isNull());
        QVERIFY(r.value(0, QStringLiteral("ShikuName")).isNull());

        // The ID proposal fails: its own box, and 0 in the ID box of the new record.
        db().exec(BoundSql(QStringLiteral("ALTER TABLE M_Chag RENAME TO M_Chag_gone")));
        QVERIFY(h.click("Cmd_New"));
        // That makes three boxes: the two from the save and the one error box from the ID query.
        QCOMPARE(h.services.messages.shown.size(), 3);
        QCOMPARE(h.services.messages.last().title, QStringLiteral("F03_EmpMst(Get_MAX_ChagID)"));
        QCOMPARE(h.text("Txt_ChagCD"), QStringLiteral("0"));
        QCOMPARE(w->editMode(), 1);
        // The table gets its name back so that closing the window reads a working M_Chag.
        db().exec(BoundSql(QStringLiteral("ALTER TABLE M_Chag_gone RENAME TO M_Chag")));
        w->close();
    }

    // A stored city the city list no longer holds survives a save of another field.
    void storedCityKeptThroughAnUnrelatedEdit()
    {
        test::FixtureDb fx;
        masterCache().todoList = readTodoList();
        masterCache().shikuList = readShikuList();
        // A prefecture taken from the loaded list, so that only the city is missing from the
        // master.
        const QString todo = masterCache().todoList[1].TodoName;
        addStaff(5, QStringLiteral("鈴木"), {{"TodoName", todo}, {"ShikuName", "消えた区"}});
        test::FormHarness h;
        QPointer<F03_EmpMst> w = new F03_EmpMst;
        QVERIFY(h.open(w));
        QVERIFY(h.click("cmd_down"));
        QCOMPARE(h.text("cbo_Shiku"), QStringLiteral("消えた区（マスタ外）"));
        QVERIFY(h.click("Cmd_Upd"));
        QVERIFY(h.type("Txt_Memo", "メモ"));
        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("Cmd_Add"));
        QVERIFY(h.expectBox(QStringLiteral("社員番号：5 のデータを更新します。\r\nよろしいですか？")));
        QVERIFY(h.expectBox(QStringLiteral("社員情報を更新しました。")));
        const QVariantMap r = test::FixtureDb::row("M_Chag", "ChagCD", 5);
        QCOMPARE(r.value("Memo").toString(), QStringLiteral("メモ"));
        QCOMPARE(r.value("TodoName").toString(), todo);
        QCOMPARE(r.value("ShikuName").toString(), QStringLiteral("消えた区"));
        w->close();
    }

    // Each row gives the button that meets the deleted record and the box it must show.
    void recordDeletedElsewhere_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::newRow("update")
            << "Cmd_Upd"
            << QStringLiteral(
                   "社員番号：5 のデータは他のパソコンで削除されているため、更新できませんでした。");
        QTest::newRow("delete")
            << "Cmd_Del"
            << QStringLiteral(
                   "社員番号：5 のデータは他のパソコンで削除されているため、削除できませんでした。");
        QTest::newRow("select")
            << "cmd_down"
            << QStringLiteral("選択した社員情報が存在しません。\r\nシステム管理者に確認してください");
    }

    void recordDeletedElsewhere()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        test::FixtureDb fx;
        addStaff(5, QStringLiteral("鈴木"));
        test::FormHarness h;
        QPointer<F03_EmpMst> w = new F03_EmpMst;
        QVERIFY(h.open(w));
        // For update and delete the record is selected first; the select row clicks cmd_down
        // itself after the deletion.
        if (button != QLatin1String("cmd_down"))
            QVERIFY(h.click("cmd_down"));
        // OtherPc opens a second connection to the same database file, standing for another
        // computer.
        test::OtherPc other(fx.path());
        QVERIFY(other.exec(QStringLiteral("DELETE FROM M_Chag WHERE ChagCD = 5")));
        if (button == QLatin1String("Cmd_Upd")) {
            QVERIFY(h.click("Cmd_Upd"));
            QVERIFY(h.type("Txt_ChagName_Kanji", "佐藤"));
            h.answerNext(QMessageBox::Yes);
            QVERIFY(h.click("Cmd_Add"));
        } else {
            h.answerNext(QMessageBox::Yes);
            QVERIFY(h.click(button.toLatin1().constData()));
        }
        // The expected text is the last box shown, and it must not be the success box.
        QCOMPARE(h.services.messages.last().text, box);
        QVERIFY(h.services.messages.last().text != QStringLiteral("社員情報を更新しました。"));
        // A clean window: view mode, the list read again without the record.
        QCOMPARE(w->editMode(), 0);
        QCOMPARE(ids(h.get<QTreeWidget>("Lsv_EmpList")), (QStringList {"    1"}));
        QCOMPARE(h.text("Txt_ChagCD"), QStringLiteral("1"));
        QVERIFY(test::FixtureDb::row("M_Chag", "ChagCD", 5).isEmpty());
        w->close();
    }

    void emptyListAndPrint()
    {
        test::FixtureDb fx;
        QTemporaryDir dir;
        report::ScopedPdfPresenter pdf(dir.path());
        addStaff(3, QStringLiteral("青木"));
        // Every row, ID 1 included, is marked retired, so the default list is empty.
        db().exec(BoundSql(QStringLiteral("UPDATE M_Chag SET OutDate = '2026/01/01'")));
        test::FormHarness h;
        QPointer<F03_EmpMst> w = new F03_EmpMst;
        QVERIFY(h.open(w));
        QCOMPARE(h.get<QTreeWidget>("Lsv_EmpList")->topLevelItemCount(), 0);
        // With no rows, printing is disabled, but a new record can still be started.
        QVERIFY(!h.get<QWidget>("Cmd_EmpPrt")->isEnabled());
        QVERIFY(h.get<QWidget>("Cmd_New")->isEnabled());
        QVERIFY(h.click("Chk_ExiStVew")); // rows again: the controls come back
        QVERIFY(h.get<QWidget>("Cmd_EmpPrt")->isEnabled());
        QVERIFY(h.get<QWidget>("Cmd_Upd")->isVisible());
        QVERIFY(h.click("Cmd_EmpPrt"));
        // The ScopedPdfPresenter writes the report under the temporary directory, and exactly one
        // report is shown.
        QCOMPARE(pdf.presenter.shown.size(), 1);
        const auto pages = test::readPdfWords(pdf.presenter.shown.first().pdfPath);
        QVERIFY(!pages.isEmpty());
        QVERIFY(pages.first().allText().contains(QStringLiteral("青木")));
        QVERIFY(h.expectNoBox());
        w->close();
    }

    // The password box takes, typed or pasted, what the login's box takes: a paste it could not
    // take whole is refused with the rule, never stored cut; text that reached the box another
    // way is refused by the save.
    void passwordTakesWhatTheLoginTakes()
    {
        test::FixtureDb fx;
        test::FormHarness h;
        QPointer<F03_EmpMst> w = new F03_EmpMst;
        QVERIFY(h.open(w));
        QVERIFY(h.click("Cmd_New"));
        auto *pass = h.get<QLineEdit>("Txt_LoginPass");
        const QString refused = QStringLiteral("貼り付けた文字はパスワードに使用できません。\r\n"
                                               "パスワードは半角英数字8文字以内で指定してください。");
        // Each paste breaks the rule whole, by blanks and "!", nine characters, or full-width
        // characters, and each one must leave the box empty rather than a shortened text.
        for (const char *pasted : {"pass word!", "abcd12345", "パスワード"}) {
            QVERIFY(h.paste("Txt_LoginPass", QString::fromUtf8(pasted)));
            QVERIFY2(h.expectBox(refused, QMessageBox::Information), pasted);
            QVERIFY2(pass->text().isEmpty(), qPrintable(pass->text()));
        }
        // A trailing CR LF from a copied line is dropped, and the rest is accepted.
        QVERIFY(h.paste("Txt_LoginPass", QStringLiteral("Pass1234\r\n"))); // a copied line's break goes
        QCOMPARE(pass->text(), QStringLiteral("Pass1234"));
        QVERIFY(h.type("Txt_ChagName_Kanji", "山田"));
        QVERIFY(h.type("Txt_ChagName_Kana", "ﾔﾏﾀﾞ"));
        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("Cmd_Add"));
        QVERIFY(h.expectBox(QStringLiteral("社員番号：2 のデータを追加します。\r\nよろしいですか？")));
        QVERIFY(h.expectBox(QStringLiteral("社員情報を追加しました。")));
        // The login again accepts the lower-case form of "Pass1234".
        QVERIFY(loginAccepted("2", "pass1234"));

        QVERIFY(h.click("Cmd_Upd"));
        QVERIFY(h.click("Chk_PassChange"));
        // setText bypasses the paste filter, so the blank reaches the save and the save refuses
        // it.
        pass->setText(QStringLiteral("pass wor"));
        QVERIFY(h.click("Cmd_Add"));
        QVERIFY(h.expectBox(QStringLiteral("パスワードが正しくありません。\r\n"
                                           "パスワードは半角英数字8文字以内で指定してください。"),
            QMessageBox::Information));
        QVERIFY(h.expectNoBox());
        QVERIFY(pass->hasFocus());
        QCOMPARE(w->editMode(), 2);
        QVERIFY(loginAccepted("2", "pass1234"));
        // The Yes answers the question that closing while editing asks.
        h.answerNext(QMessageBox::Yes);
        w->close();
    }

    // With the 8-digit ID 99999999 taken, the proposal is the lowest free ID, and it saves.
    void proposalAfterTheLastEightDigitId()
    {
        test::FixtureDb fx;
        // IDs 1, 2 and 99999999 are taken; one above the highest would be 100000000, with nine
        // digits, so the form proposes the lowest free ID, 3.
        addStaff(2, QStringLiteral("佐藤"));
        addStaff(99999999, QStringLiteral("鈴木"));
        test::FormHarness h;
        QPointer<F03_EmpMst> w = new F03_EmpMst;
        QVERIFY(h.open(w));
        QVERIFY(h.click("Cmd_New"));
        QCOMPARE(h.text("Txt_ChagCD"), QStringLiteral("3"));
        QVERIFY(h.type("Txt_ChagName_Kanji", "山田"));
        QVERIFY(h.type("Txt_ChagName_Kana", "ﾔﾏﾀﾞ"));
        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("Cmd_Add"));
        QVERIFY(h.expectBox(QStringLiteral("社員番号：3 のデータを追加します。\r\nよろしいですか？")));
        QVERIFY(h.expectBox(QStringLiteral("社員情報を追加しました。")));
        QVERIFY(h.expectNoBox());
        QCOMPARE(test::FixtureDb::row("M_Chag", "ChagCD", 3).value("ChagName_Kanji").toString(),
            QStringLiteral("山田"));
        w->close();
    }
};

TOLVA_TEST_MAIN(TestF03EmpMst)
#include "tst_f03empmst.moc"
