#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "common/MasterReaders.h"
#include "common/SettingKeys.h"
#include "common/SettingsFile.h"
#include "fax/FaxPrint.h"
#include "fax/P30_FAX_TYPEA.h"
#include "fax/tests/FaxFixture.h"
#include "masters/F31_CompMst.h"
#include "report/ReportPresenter.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/FormHarness.h"
#include "testsupport/PdfText.h"
#include "testsupport/TestMain.h"
#include "ui/ButtonEnter.h"
#include "ui/Look.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>

using namespace tolva;

namespace {
// Must run after the FixtureDb is built and before any window opens, because fillRequired and
// firstCityOf read these two cache lists.
void loadMasters()
{
    masterCache().todoList = readTodoList();
    masterCache().shikuList = readShikuList();
}
QString firstCityOf(const QString &todo)
{
    for (const ShikuRec &r : masterCache().shikuList)
        if (r.TodoName == todo)
            return r.ShikuName;
    return {};
}
bool fillRequired(test::FormHarness &h, QString *todo = nullptr)
{
    const QString t = masterCache().todoList[1].TodoName;
    if (todo)
        *todo = t;
    return h.type("Txt_CompName", "トルバ商事") && h.type("Txt_CompNameKana", "ﾄﾙﾊﾞ")
        && h.type("Txt_ZipCD", "100-0001") && h.choose("cbo_todo", t) && h.choose("cbo_Shiku", firstCityOf(t))
        && h.type("Txt_Address", "本町1-1");
}
// A caption counts as highlighted when its WindowText palette colour equals
// vbcolors::CaptionFocus.
bool red(const QLabel *l)
{
    return l->palette().color(QPalette::WindowText) == vbColor(vbcolors::CaptionFocus);
}
} // namespace

class TestF31CompMst : public QObject
{
    Q_OBJECT

private slots:
    // Mode 0 opens the window without the first-registration greeting. The test walks through a
    // refused empty save, field entry, a confirmed save, and then checks the database, the cache
    // and the settings.
    void maintenanceSave()
    {
        test::FixtureDb fx;
        loadMasters();
        globals().compInitMode = 0;
        test::FormHarness h;
        F31_CompMst w;
        QVERIFY(h.open(&w));
        QVERIFY(!h.get<QLabel>("lbl_init_mes")->isVisible());
        QCOMPARE(h.text("txt_Free"), QStringLiteral("フリー項目")); // NULL Ido fills the box
        QVERIFY(h.get<QRadioButton>("Opt_kubun_0")->isChecked());
        QVERIFY(h.get<QRadioButton>("Opt_class_1")->isChecked()); // Cust_Op defaults to 1

        // A refused save names its field.
        QVERIFY(h.click("Cmd_Up"));
        // The empty form is refused with an Information box, and focus moves to Txt_CompName, the
        // first missing field.
        QVERIFY(h.expectBox(
            QStringLiteral("会社・店舗名が指定されていません。\r\n会社・店舗名を指定してください。"),
            QMessageBox::Information));
        QVERIFY(h.get<QLineEdit>("Txt_CompName")->hasFocus());

        QString todo;
        QVERIFY(fillRequired(h, &todo));
        // The shared caption "住所" stays red from the postal code to the prefecture.
        auto *address = h.get<QLabel>("Lbl_Address_t");
        // Txt_ZipCD is typed again after fillRequired so that focus is on the postal code when the
        // shared caption's colour is checked.
        QVERIFY(h.type("Txt_ZipCD", "100-0001"));
        QVERIFY(red(address));
        QVERIFY(h.key("Txt_ZipCD", Qt::Key_Return)); // Enter moves on, to the look-up button
        QVERIFY(h.get<QWidget>("Cmd_PostAddr")->hasFocus());
        QVERIFY(h.type("Txt_TelNo_1", "03-12a34")); // kind 5 refuses the letter
        QCOMPARE(h.text("Txt_TelNo_1"), QStringLiteral("03-1234"));
        QVERIFY(h.type("Txt_DBTitle", "本社"));
        QVERIFY(h.type("txt_Free", "紹介元"));
        QVERIFY(h.click("Opt_kubun_1"));
        QVERIFY(h.click("Opt_class_0"));

        // The queued Yes answers the next question box, so it has to be queued before the click
        // that raises the confirmation.
        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("Cmd_Up"));
        QVERIFY(h.expectBox(
            QStringLiteral("自社・自店舗情報を更新します。\r\nよろしいですか？"), QMessageBox::Question));
        // After Yes, exactly two boxes appear: the question, then the Information box. expectNoBox
        // confirms that nothing follows.
        QVERIFY(h.expectBox(QStringLiteral("自社・店舗情報を更新しました。"), QMessageBox::Information));
        QVERIFY(h.expectNoBox());
        QVERIFY(w.isVisible()); // maintenance: stays open
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT initFlg FROM M_Comp"))).toInt(), 1);
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT Todo FROM M_Comp"))).toString(), todo);
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT TelNo_1 FROM M_Comp"))).toString(),
            QStringLiteral("03-1234"));
        // The save refreshes the cache. The title "本社" becomes the suffix " (本社)", with a leading
        // space and brackets. The free-item label takes the new txt_Free text.
        QCOMPARE(masterCache().compInfo.TitleSuffix, QStringLiteral(" (本社)"));
        QCOMPARE(masterCache().freeItemLabel, QStringLiteral("紹介元"));
        // Opt_kubun_1 and Opt_class_0 were checked, so the settings hold "1" and "0", which are
        // the indexes of the checked options.
        QCOMPARE(AppSettings::get(kSectionSetup, settingkey::kCustKubun), QStringLiteral("1"));
        QCOMPARE(AppSettings::get(kSectionSetup, settingkey::kCustOp), QStringLiteral("0"));
        QCOMPARE(h.text("cbo_todo"), todo); // reloaded
        // Closing after a successful maintenance save asks nothing, unlike the first-registration
        // close in firstStartLeftWithYes.
        w.close();
        QVERIFY(h.expectNoBox());
        QVERIFY(!w.isVisible());
    }

    // Enter on the focused 郵便番号から住所を検索 looks the code up, as a click does.
    void enterOnTheLookUpButton()
    {
        // Gives buttons the Enter behaviour that the Return on Cmd_PostAddr relies on. It is
        // called before the fixture and the window are created.
        installButtonEnter(); // as the start procedure does
        test::FixtureDb fx;
        loadMasters();
        const QString todo = masterCache().todoList[1].TodoName;
        const QString city = firstCityOf(todo);
        test::FixtureDb::insert(QStringLiteral("M_ZipCode"),
            {{"PostNo", "1000001"}, {"Todofuken", todo}, {"Shicho", city},
                {"Choumei", QStringLiteral("本町")}});
        globals().compInitMode = 0;
        test::FormHarness h;
        F31_CompMst w;
        QVERIFY(h.open(&w));
        QVERIFY(h.type("Txt_ZipCD", "100-0001"));
        QVERIFY(h.key("Txt_ZipCD", Qt::Key_Return)); // moves on to the button
        QVERIFY(h.get<QWidget>("Cmd_PostAddr")->hasFocus());
        QVERIFY(h.key("Cmd_PostAddr", Qt::Key_Return));
        QCOMPARE(h.text("cbo_todo"), todo);
        QCOMPARE(h.text("Txt_Address"), QStringLiteral("本町"));
        QVERIFY(h.expectNoBox());
    }

    // Customer kinds the settings file cannot take (made read-only by its owner, or deleted
    // while the program runs): one box says the record was written and which settings were not,
    // what to do to the file and what a new start would do; in maintenance the window stays with
    // the entries, at the first registration the start goes on and the box says where to choose
    // them later. The kinds in force stay as they were.
    void kindsNotSaved_data()
    {
        // initMode becomes compInitMode. fault chooses how the settings file is broken. why is the
        // text that follows the file path in the warning, and next is the advice that closes it.
        QTest::addColumn<int>("initMode");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("next");
        // The two read-only rows share readOnly and the restart sentence readOnlyStart. The
        // deleted row spells out its own restart consequence instead.
        const QString readOnly = QStringLiteral(" は読み取り専用です（書き込みが許可されていません）。");
        const QString readOnlyStart
            = QStringLiteral("このまま再起動しても、設定ファイルの設定で始まりますが、"
                             "書き込みを許可するまで保存はできません。");
        QTest::newRow("maintenance, read-only")
            << 0 << "read-only" << readOnly
            << "新規追加時区分・種別は保存されていません。"
               "設定ファイルへの書き込みを許可してから、もう一度「更新する」を押してください。\n"
                + readOnlyStart;
        QTest::newRow("maintenance, deleted")
            << 0 << "deleted"
            << " がありません（このプログラムの実行中に削除されたか、移されました）。"
            << "新規追加時区分・種別は保存されていません。"
               "設定ファイルを元の場所に戻してから、もう一度「更新する」を押してください。\n"
               "このまま再起動すると、すべての設定が初期値になり"
               "（データベースの参照先も初期の場所になります）、設定ファイルを新しく作ります。";
        QTest::newRow("first registration, read-only")
            << 1 << "read-only" << readOnly
            << "新規追加時区分・種別は保存されていません。"
               "設定ファイルへの書き込みを許可してから、環境設定の「自社・店舗情報」で選び直してください。\n"
               "次の起動でも、ログイン画面に初回の案内（初期パスワード）を表示します。\n"
                + readOnlyStart;
    }
    void kindsNotSaved()
    {
        QFETCH(int, initMode);
        QFETCH(QString, fault);
        QFETCH(QString, why);
        QFETCH(QString, next);
        test::FixtureDb fx;
        loadMasters();
        // Stores kubun "0" first. Opt_kubun_1 is then chosen, so after the failed write the value
        // still in force must still read "0".
        AppSettings::save(kSectionSetup, settingkey::kCustKubun, QStringLiteral("0"));
        globals().compInitMode = initMode;
        test::FormHarness h;
        F31_CompMst w;
        QVERIFY(h.open(&w));
        // At the first registration, opening shows the greeting box. It is consumed here so that
        // the later expectBox calls line up.
        if (initMode == 1)
            QVERIFY(h.expectBox(globals().appTitle
                    + QStringLiteral("のご利用には、先に自社・店舗情報の登録が必要です。\r\n"
                                     "自社・自店舗情報を登録してください。"),
                QMessageBox::Information));
        QVERIFY(fillRequired(h));
        QVERIFY(h.click("Opt_kubun_1"));
        // The path is taken before the file is damaged. The scope guard runs however the test
        // ends: it restores owner read and write if the file exists, or calls SettingsFile::forget
        // if it was removed, so later tests do not inherit the broken file.
        const QString file = AppSettings::filePath();
        const auto mended = qScopeGuard([&] {
            if (QFileInfo::exists(file))
                QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            else
                SettingsFile::forget(); // no file, as at a first start
        });
        // The read-only row leaves only the owner's read permission. The deleted row removes the
        // file while the program is running.
        if (fault == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
        else
            QVERIFY(QFile::remove(file));

        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("Cmd_Up"));
        QVERIFY(h.expectBox(
            QStringLiteral("自社・自店舗情報を更新します。\r\nよろしいですか？"), QMessageBox::Question));
        // The expected text is built as the fixed lead, then the file path, then why, a "\n", and
        // next. This box uses "\n" line breaks, unlike the "\r\n" of the confirmation.
        QVERIFY(h.expectBox(
            QStringLiteral("自社・店舗情報は更新しました。\n設定を保存できませんでした。\n設定ファイル ")
                + file + why + QLatin1Char('\n') + next,
            QMessageBox::Warning));
        QVERIFY(h.expectNoBox());
        // The database row is written even though the settings write failed: initFlg is 1 and
        // kubun keeps its earlier "0".
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT initFlg FROM M_Comp"))).toInt(), 1);
        QCOMPARE(AppSettings::get(kSectionSetup, settingkey::kCustKubun), QStringLiteral("0"));
        // At the first registration the dialog ends as Accepted and compInitMode drops to 0
        // despite the settings failure. In maintenance the window stays open with Opt_kubun_1
        // still checked, ready for another try.
        if (initMode == 1) {
            QVERIFY(!w.isVisible());
            QCOMPARE(w.result(), int(QDialog::Accepted));
            QCOMPARE(globals().compInitMode, 0);
        } else {
            QVERIFY(w.isVisible());
            QVERIFY(h.get<QRadioButton>("Opt_kubun_1")->isChecked());
            w.close();
        }
    }

    // Without the company's row the window still shows the kinds the settings file holds (or
    // their defaults, as new customers get them: also for a value that is no number), so a save
    // writes them back unchanged.
    void kindsShownAsStoredWithoutARow_data()
    {
        // "-" means the key is left unset, while QString() writes the key with an empty value. In
        // both cases kubun shows option 0 and op shows option 1.
        QTest::addColumn<QString>("kubun"); // stored; "-": none
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("kubunShown"); // the option checked
        QTest::addColumn<QString>("opShown");
        QTest::newRow("未顧客, 個人 stored") << "1"
                                             << "1"
                                             << "Opt_kubun_1"
                                             << "Opt_class_1";
        QTest::newRow("顧客, 企業 stored") << "0"
                                           << "0"
                                           << "Opt_kubun_0"
                                           << "Opt_class_0";
        QTest::newRow("none stored") << "-"
                                     << "-"
                                     << "Opt_kubun_0"
                                     << "Opt_class_1";
        QTest::newRow("empty values") << QString() << QString() << "Opt_kubun_0"
                                      << "Opt_class_1";
    }
    void kindsShownAsStoredWithoutARow()
    {
        QFETCH(QString, kubun);
        QFETCH(QString, op);
        QFETCH(QString, kubunShown);
        QFETCH(QString, opShown);
        test::FixtureDb fx;
        loadMasters();
        // With no M_Comp row, the only source the window has for the two kinds is the settings
        // file.
        db().exec(BoundSql(QStringLiteral("DELETE FROM M_Comp")));
        globals().compInitMode = 0;
        const QString setup = QString::fromLatin1(kSectionSetup);
        const QString kubunKey = QString::fromLatin1(settingkey::kCustKubun);
        const QString opKey = QString::fromLatin1(settingkey::kCustOp);
        // Maps "-" to std::nullopt, so that key is not set. Every other value, including the empty
        // string, is passed as present.
        const auto value
            = [](const QString &v) { return v == QLatin1String("-") ? std::nullopt : std::optional(v); };
        // write returns the entries it could not store, so an empty result means both keys were
        // written.
        QVERIFY(AppSettings::write({{setup, kubunKey, value(kubun)}, {setup, opKey, value(op)}}).isEmpty());
        test::FormHarness h;
        F31_CompMst w;
        QVERIFY(h.open(&w));
        QVERIFY(h.get<QRadioButton>(kubunShown)->isChecked());
        QVERIFY(h.get<QRadioButton>(opShown)->isChecked());
        QVERIFY(fillRequired(h));
        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("Cmd_Up"));
        QVERIFY(h.expectBox(QStringLiteral("自社・自店舗情報を更新します。\r\nよろしいですか？")));
        QVERIFY(h.expectBox(QStringLiteral("自社・店舗情報を更新しました。")));
        // right(1) takes the option name's last character, so "Opt_kubun_0" gives "0". In the
        // empty-values row, the save therefore replaces the empty strings with "0" and "1".
        QCOMPARE(AppSettings::get(setup, kubunKey), kubunShown.right(1)); // the option's index
        QCOMPARE(AppSettings::get(setup, opKey), opShown.right(1));
        w.close();
    }

    // A stored city the city list no longer holds survives a save of another field.
    void storedCityKeptThroughAnUnrelatedEdit()
    {
        test::FixtureDb fx;
        loadMasters();
        globals().compInitMode = 0;
        const QString todo = masterCache().todoList[1].TodoName;
        db().exec(BoundSql(QStringLiteral("UPDATE M_Comp SET CompName = 'トルバ商事', CompNameKana = 'ﾄﾙﾊﾞ',"
                                          " ZipCD = '100-0001', Todo = ?, Shiku = '消えた市',"
                                          " Address = '本町1-1'"),
            {todo}));
        test::FormHarness h;
        F31_CompMst w;
        QVERIFY(h.open(&w));
        // The window shows the unknown city with the marker "（マスタ外）" appended.
        QCOMPARE(h.text("cbo_Shiku"), QStringLiteral("消えた市（マスタ外）"));
        QVERIFY(h.type("Txt_Memo", "メモ"));
        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("Cmd_Up"));
        QVERIFY(h.expectBox(QStringLiteral("自社・自店舗情報を更新します。\r\nよろしいですか？")));
        QVERIFY(h.expectBox(QStringLiteral("自社・店舗情報を更新しました。")));
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT Memo FROM M_Comp"))).toString(),
            QStringLiteral("メモ"));
        // The marker is not written back: both the database and the refreshed cache hold the bare
        // name.
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT Shiku FROM M_Comp"))).toString(),
            QStringLiteral("消えた市"));
        QCOMPARE(masterCache().compInfo.Shiku, QStringLiteral("消えた市"));
        w.close();
    }

    void firstStart()
    {
        test::FixtureDb fx;
        loadMasters();
        db().exec(BoundSql(QStringLiteral("DELETE FROM M_Comp"))); // the save inserts the missing row
        // Mode 1 with no M_Comp row: the greeting box appears and lbl_init_mes is visible, whereas
        // it is hidden in mode 0.
        globals().compInitMode = 1;
        test::FormHarness h;
        F31_CompMst w;
        QVERIFY(h.open(&w));
        QVERIFY(h.expectBox(globals().appTitle
                + QStringLiteral("のご利用には、先に自社・店舗情報の登録が必要です。\r\n"
                                 "自社・自店舗情報を登録してください。"),
            QMessageBox::Information));
        QVERIFY(h.get<QLabel>("lbl_init_mes")->isVisible());
        const QString question
            = QStringLiteral("自社・自店舗情報が登録されていません。\r\n"
                             "※ご利用される場合、最初に自社・自店舗情報の登録が必要です。\r\n\r\n"
                             "終了してもよろしいですか？");
        // Answering No to the close question keeps the window open for registration.
        h.answerNext(QMessageBox::No);
        QVERIFY(h.click("Cmd_Close"));
        QVERIFY(h.expectBox(question, QMessageBox::Question));
        QVERIFY(w.isVisible());
        QVERIFY(fillRequired(h));
        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("Cmd_Up"));
        QVERIFY(h.expectBox(QStringLiteral("自社・自店舗情報を更新します。\r\nよろしいですか？")));
        // The first-registration success text has an extra readiness line. After it the window
        // closes, compInitMode returns to 0, and exactly one row with initFlg 1 exists.
        QVERIFY(h.expectBox(
            QStringLiteral("自社・店舗情報を更新しました。\r\nTOLVA 顧客管理の準備が出来ました。")));
        QVERIFY(h.expectNoBox());
        QVERIFY(!w.isVisible());
        QCOMPARE(globals().compInitMode, 0);
        QCOMPARE(
            db().scalar(BoundSql(QStringLiteral("SELECT COUNT(*) FROM M_Comp WHERE initFlg = 1"))).toInt(),
            1);
    }

    // A save the database refuses: the box says what to check, and at the first registration
    // also that the first-start hint keeps showing until the registration is done.
    void refusedSave_data()
    {
        QTest::addColumn<int>("initMode");
        QTest::addColumn<QString>("tail");
        // Begins with "】", which closes the bracket opened by the "エラーが発生しました。【" lead checked in
        // refusedSave. The first-registration row appends a further sentence.
        const QString check
            = QStringLiteral("】\r\n※データベースファイルへの書き込み権限があるか確認してください。");
        QTest::newRow("from the settings menu") << 0 << check;
        QTest::newRow("first registration") << 1
                                            << check
                + QStringLiteral("\r\n自社・店舗情報は登録されていません。登録が済むまでは、次の起動でもログ"
                                 "イン画面に初回の案内を表示します。");
    }
    void refusedSave()
    {
        QFETCH(int, initMode);
        QFETCH(QString, tail);
        test::FixtureDb fx;
        loadMasters();
        // BEFORE triggers on both UPDATE and INSERT abort with the message "書き込めません", so the save
        // fails whether it updates the row or inserts it.
        for (const char *when : {"UPDATE", "INSERT"})
            db().exec(BoundSql(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON M_Comp "
                                              "BEGIN SELECT RAISE(ABORT, '書き込めません'); END")
                                   .arg(QLatin1String(when))));
        globals().compInitMode = initMode;
        test::FormHarness h;
        F31_CompMst w;
        QVERIFY(h.open(&w));
        if (initMode == 1)
            QVERIFY(h.expectBox(globals().appTitle
                + QStringLiteral("のご利用には、先に自社・店舗情報の登録が必要です。\r\n"
                                 "自社・自店舗情報を登録してください。")));
        QVERIFY(fillRequired(h));
        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("Cmd_Up"));
        QVERIFY(h.expectBox(QStringLiteral("自社・自店舗情報を更新します。\r\nよろしいですか？")));
        // The box count is greeting, question and error in mode 1, or question and error in mode
        // 0. The last text is passed as the failure message so it shows in the test log.
        const QString text = h.services.messages.last().text;
        QVERIFY2(h.services.messages.shown.size() == (initMode == 1 ? 3 : 2), qPrintable(text));
        QCOMPARE(h.services.messages.last().icon, QMessageBox::Critical);
        const QString start = QStringLiteral("エラーが発生しました。【");
        QVERIFY2(text.startsWith(start) && text.endsWith(tail), qPrintable(text));
        // The part between the lead and the tail must contain the trigger's message, so the
        // database's own error reaches the user.
        QVERIFY2(text.mid(start.size(), text.size() - start.size() - tail.size())
                     .contains(QStringLiteral("書き込めません")),
            qPrintable(text));
        // After the refused save the window stays open and compInitMode keeps the mode it opened
        // with.
        QVERIFY(w.isVisible());
        QCOMPARE(globals().compInitMode, initMode);
    }

    void firstStartLeftWithYes()
    {
        test::FixtureDb fx;
        loadMasters();
        globals().compInitMode = 1;
        test::FormHarness h;
        F31_CompMst w;
        QVERIFY(h.open(&w));
        QCOMPARE(h.services.messages.shown.size(), 1); // the greeting
        h.answerNext(QMessageBox::Yes);
        // Escape raises the same close question as Cmd_Close. Answering Yes closes the window
        // without saving, so compInitMode stays 1 and initFlg stays 0.
        QTest::keyClick(&w, Qt::Key_Escape);
        QCOMPARE(h.services.messages.shown.size(), 2);
        QVERIFY(h.services.messages.last().text.startsWith(
            QStringLiteral("自社・自店舗情報が登録されていません。")));
        QVERIFY(!w.isVisible());
        QCOMPARE(globals().compInitMode, 1); // the main menu then ends the program
        QCOMPARE(db().scalar(BoundSql(QStringLiteral("SELECT initFlg FROM M_Comp"))).toInt(), 0);
    }

    // Pasted lines, tabs and full-width digits are stored as one line with half-width digits, so
    // the FAX cover's sender block prints the whole address and telephone number.
    void pastedTextPrintsWholeOnTheFaxCover()
    {
        test::FixtureDb fx;
        loadMasters();
        globals().compInitMode = 0;
        test::FormHarness h;
        F31_CompMst w;
        QVERIFY(h.open(&w));
        QString todo;
        QVERIFY(fillRequired(h, &todo));
        // Pastes full-width digits and a full-width dash, which the stored value turns into
        // "060-0001".
        QVERIFY(h.paste("Txt_ZipCD", QStringLiteral("０６０－０００１")));
        QVERIFY(h.paste("Txt_Address", QStringLiteral("本町1-2-3\r\nトルバビル5階\t501号室")));
        QVERIFY(h.paste("Txt_TelNo_1", QStringLiteral("０３－１１１１\t－２２２２\r\n")));
        QVERIFY(h.paste("Txt_FAXNo", QStringLiteral("03-1111-3333\n")));
        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("Cmd_Up"));
        QVERIFY(h.expectBox(QStringLiteral("自社・自店舗情報を更新します。\r\nよろしいですか？")));
        QVERIFY(h.expectBox(QStringLiteral("自社・店舗情報を更新しました。")));
        QVERIFY(h.expectNoBox());
        const RowSet r
            = db().select(BoundSql(QStringLiteral("SELECT ZipCD, Address, TelNo_1, Fax_No FROM M_Comp")));
        // In Address, CR LF and the tab each become one space. In TelNo_1 the full-width
        // characters become half-width, the tab is dropped without a space, and the trailing line
        // break is removed, giving "03-1111-2222".
        QCOMPARE(r.text(0, "ZipCD"), QStringLiteral("060-0001"));
        QCOMPARE(r.text(0, "Address"), QStringLiteral("本町1-2-3 トルバビル5階 501号室"));
        QCOMPARE(r.text(0, "TelNo_1"), QStringLiteral("03-1111-2222"));
        QCOMPARE(r.text(0, "Fax_No"), QStringLiteral("03-1111-3333"));
        w.close();

        // Fills the FAX data for the first of the four fixture recipients, and captures the
        // presenter's PDF under the isolated test root.
        fax::FaxPrintData::fillAll({test::fourRecipients().first()}, test::faxTexts());
        report::ScopedPdfPresenter shown(test::isolatedRoot() + QStringLiteral("/fax"));
        P30_FAX_TYPEA cover;
        report::ReportServices::presenter().present(nullptr, cover);
        QCOMPARE(shown.presenter.shown.size(), 1);
        const auto pages = test::readPdfWords(shown.presenter.shown.at(0).pdfPath);
        QCOMPARE(pages.size(), 1);
        QString all;
        // Words are joined without separators, so the spaces stored in Address disappear from the
        // comparison text.
        for (const auto &word : pages.at(0).words)
            all += word.text;
        const QString city = firstCityOf(todo);
        QVERIFY2(all.contains(QStringLiteral("〒060-0001") + todo + city
                     + QStringLiteral("本町1-2-3トルバビル5階501号室")),
            qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("TEL:03-1111-2222")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("FAX:03-1111-3333")), qPrintable(all));
    }
};

TOLVA_TEST_MAIN(TestF31CompMst)
#include "tst_f31compmst.moc"
