/*
 * Drives the customer window through WindowFixture to check the features around the record: web,
 * route, mail, search and help links; postal address look-up; the memo list's add, edit, step and
 * delete; and the output history list. Links are recorded in services.urls instead of being
 * opened, and message boxes are recorded in services.messages. Answers are queued before the click
 * that asks for them. Each test builds its own fixture and seeds rows with insertCustomer or
 * insertRow; settings() writes the SETUP keys the link buttons read, and the own-company address
 * is set directly in masterCache.
 */
#include "WindowFixture.h"
#include "common/AppSettings.h"
#include "customer/F01_Rireki_List.h"
#include "testsupport/TestMain.h"
#include "ui/PostAddrForm.h"
#include "ui/ScreenRoutines.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTimeEdit>

using namespace tolva;
using namespace tolva::customer;
using namespace tolva::customer::test;

namespace {

QLineEdit *edit(QWidget *w, const char *name)
{
    return child<QLineEdit>(w, name);
}

// Uses the encoded form of each recorded URL, so the tests check exact percent-encoding.
QStringList opened(const tolva::test::RecordingUrls &urls)
{
    QStringList out;
    for (const QUrl &u : urls.opened)
        out << QString::fromLatin1(u.toEncoded());
    return out;
}

// Base addresses for map, search and help, plus the client value that appears as the map query's
// rlz parameter.
void settings()
{
    AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("MAP_URL"), QStringLiteral("https://map.test"));
    AppSettings::save(
        QStringLiteral("SETUP"), QStringLiteral("SEARCH_URL"), QStringLiteral("https://sr.test"));
    AppSettings::save(QStringLiteral("SETUP"), QStringLiteral("MAP_CLIENT"), QStringLiteral("c1"));
    AppSettings::save(
        QStringLiteral("SETUP"), QStringLiteral("HELP_URL"), QStringLiteral("https://help.test/"));
}

} // namespace

class TestF01CustLookups : public QObject
{
    Q_OBJECT
private slots:
    void webAddresses()
    {
        WindowFixture fx;
        settings();
        // The name and home page carry outer blanks, and the email carries ?, & and # so the
        // mailto handling can be checked.
        insertCustomer(5, QStringLiteral(" 山田 商店 "),
            {{"Todo", "東京都"}, {"addr1", "千代田区"}, {"addr2", "丸の内１－１"}, {"url", " https://x.jp/ "},
                {"email", "a?cc=b@x.jp&body=hi#f"}});
        // The own-company address becomes the route's start (saddr).
        masterCache().compInfo.Todo = QStringLiteral("大阪府");
        masterCache().compInfo.Shiku = QStringLiteral("大阪市中央区");
        masterCache().compInfo.Address = QStringLiteral("1-1");
        // The fixed clock feeds the route query: 2024/03/09 becomes date=2024%2F03%2F09 and
        // 14:05:30 becomes time=14%3A05, with the seconds dropped.
        fx.services.clock.current = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 30));
        auto w = fx.one(5);
        auto &urls = fx.services.urls;
        // The customer address as the map query (q) and the route's destination (daddr) both
        // expect it.
        const QString place = QStringLiteral("%E6%9D%B1%E4%BA%AC%E9%83%BD%E5%8D%83%E4%BB%A3%E7%94%B0%E5%8C%BA"
                                             "%E4%B8%B8%E3%81%AE%E5%86%85%EF%BC%91%EF%BC%8D%EF%BC%91");
        click(w.get(), "Cmd_MAP");
        click(w.get(), "Cmd_Root");
        click(w.get(), "Cmd_Web");
        click(w.get(), "cmd_MAIL");
        click(w.get(), "Cmd_HELP");
        child<QAbstractButton>(w.get(), "cmd_websr")->click(); // a company's button, hidden for a person
        const QStringList got = opened(urls);
        // Six buttons were clicked and six addresses were opened, in click order.
        QCOMPARE(got.size(), 6);
        QCOMPARE(got.at(0),
            QStringLiteral("https://map.test/maps?sourceid=navclient&ie=UTF-8&hl=ja&rlz=c1&q=") + place);
        QCOMPARE(got.at(1),
            QStringLiteral("https://map.test/maps?ie=UTF8&f=d&dirflg=r&saddr=")
                + QStringLiteral(
                    "%E5%A4%A7%E9%98%AA%E5%BA%9C%E5%A4%A7%E9%98%AA%E5%B8%82%E4%B8%AD%E5%A4%AE%E5%8C%BA1-1")
                + QStringLiteral("&daddr=") + place
                + QStringLiteral("&date=2024%2F03%2F09&time=14%3A05&ttype=dep&sort=time"));
        // The home page opens trimmed of its blanks.
        QCOMPARE(got.at(2), QStringLiteral("https://x.jp/"));
        // The whole email stays in the mailto path, so its ?, & and # do not turn into a query or
        // fragment.
        QCOMPARE(urls.opened.at(3).scheme(), QStringLiteral("mailto"));
        QVERIFY(!urls.opened.at(3).hasQuery());
        QVERIFY(!urls.opened.at(3).hasFragment());
        QCOMPARE(urls.opened.at(3).path(), QStringLiteral("a?cc=b@x.jp&body=hi#f"));
        // The help address is HELP_URL followed by help/cm.html.
        QCOMPARE(got.at(4), QStringLiteral("https://help.test/help/cm.html"));
        // The name's outer blanks are encoded too.
        QCOMPARE(got.at(5),
            QStringLiteral(
                "https://sr.test/search?hl=ja&source=hp&q=+%E5%B1%B1%E7%94%B0+%E5%95%86%E5%BA%97+"));
    }

    // Only a lower-case http or https scheme opens after trimming; the other rows open nothing and
    // show no message.
    void homePageNeedsItsScheme_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opens");
        QTest::newRow("no scheme") << "www.x.jp"
                                   << "";
        QTest::newRow("capitalised scheme") << "HTTPS://x.jp"
                                            << "";
        QTest::newRow("framed by blanks") << "  http://x.jp/  "
                                          << "http://x.jp/";
    }
    void homePageNeedsItsScheme()
    {
        QFETCH(QString, url);
        QFETCH(QString, opens);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"), {{"url", url}});
        auto w = fx.one(5);
        click(w.get(), "Cmd_Web");
        QCOMPARE(opened(fx.services.urls), opens.isEmpty() ? QStringList() : QStringList {opens});
        QVERIFY(fx.services.messages.shown.isEmpty());
    }

    void missingPartsDoNothing()
    {
        WindowFixture fx;
        settings();
        // An address part of blanks counts as missing, so the map opens nothing and shows no
        // message.
        insertCustomer(5, QStringLiteral("五"), {{"Todo", "東京都"}, {"addr1", "千代田区"}, {"addr2", "  "}});
        auto w = fx.one(5);
        click(w.get(), "Cmd_MAP");
        click(w.get(), "Cmd_Root"); // no own-company address: its message first
        QCOMPARE(fx.services.messages.last().text,
            u"自社住所が設定されていません。\r\nメインメニューの「自社（店舗）情報登録」で住所を登録してください"_qs);
        masterCache().compInfo.Todo = QStringLiteral("大阪府");
        masterCache().compInfo.Shiku = QStringLiteral("大阪市中央区");
        masterCache().compInfo.Address = QStringLiteral("1-1");
        // With the company address now set, the route still opens nothing because of the blank
        // part, and no second message appears.
        click(w.get(), "Cmd_Root");
        QCOMPARE(fx.services.messages.shown.size(), 1);
        QVERIFY(fx.services.urls.opened.isEmpty());
        // A mail program that cannot be started gives the opening warning.
        click(w.get(), "cmd_cust_upd");
        // Edit mode makes the email box typeable.
        edit(w.get(), "txt_email")->setText(QStringLiteral("a@b.jp"));
        // Makes the URL service report that the link could not be opened.
        fx.services.urls.result = false;
        click(w.get(), "cmd_MAIL");
        QCOMPARE(fx.services.messages.last().text, u"ホームページがオープンできませんでした。"_qs);
    }

    // Hyphen and trailing blank are accepted; wrong lengths and an unknown code find nothing.
    void postalLookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("hyphenated") << "100-0001" << true;
        QTest::newRow("plain") << "1000001" << true;
        QTest::newRow("trailing blank") << "1000001 " << true;
        QTest::newRow("6 characters") << "100001" << false;
        QTest::newRow("8 characters") << "10000012" << false;
        QTest::newRow("unknown") << "9999999" << false;
    }
    void postalLookup()
    {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        WindowFixture fx;
        insertRow("M_ZipCode",
            {{"PostNo", "1000001"}, {"Todofuken", "東京都"}, {"Shicho", "中央区"},
                {"Choumei", "ｷﾞﾝｻﾞ1ﾁｮｳﾒ（次のビルを除く）"}});
        // Add mode makes the postal and address boxes editable.
        auto w = fx.full();
        QVERIFY(activate(w.get()));
        click(w.get(), "cmd_cust_add");
        edit(w.get(), "txt_ZipCD")->setText(typed);
        // Pre-filled so a miss can be seen to leave the box untouched.
        edit(w.get(), "txt_Addr2")->setText(QStringLiteral("元"));
        click(w.get(), "Cmd_PostAddr");
        QCOMPARE(child<QComboBox>(w.get(), "cbo_todo")->currentText(), found ? u"東京都"_qs : QString());
        QCOMPARE(child<QComboBox>(w.get(), "cbo_Shiku")->currentText(), found ? u"中央区"_qs : QString());
        // A hit writes the full-width town text without its bracketed note; a miss changes nothing
        // and, with a loaded master, stays silent.
        QCOMPARE(edit(w.get(), "txt_Addr2")->text(), found ? u"ギンザ１チョウメ"_qs : u"元"_qs);
        QVERIFY(fx.services.messages.shown.isEmpty());
        if (found) {
            QVERIFY(edit(w.get(), "txt_Addr2")->hasFocus());
            // The cursor ends after the 8 characters of town text with nothing selected.
            QTRY_COMPARE(edit(w.get(), "txt_Addr2")->cursorPosition(), 8);
            QTRY_VERIFY(edit(w.get(), "txt_Addr2")->selectedText().isEmpty());
        }
    }

    // A fresh install has no postal data: the look-up says so once per window, and names the
    // place that loads it; a loaded master that lacks the code stays silent.
    void emptyPostalMasterSaysSoOnce()
    {
        WindowFixture fx;
        // Confirms the fixture starts with an empty postal master.
        QVERIFY(db().select(BoundSql("SELECT 1 FROM M_ZipCode")).isEmpty());
        auto w = fx.full();
        QVERIFY(activate(w.get()));
        click(w.get(), "cmd_cust_add");
        edit(w.get(), "txt_ZipCD")->setText(QStringLiteral("100-0001"));
        click(w.get(), "Cmd_PostAddr");
        QCOMPARE(fx.services.messages.shown.size(), 1);
        QCOMPARE(fx.services.messages.last().icon, QMessageBox::Information);
        QVERIFY(fx.services.messages.last().text.contains(
            QStringLiteral("郵便番号データがまだ読み込まれていません。")));
        QVERIFY(fx.services.messages.last().text.contains(QStringLiteral("「郵便番号管理」")));
        // A second look-up in the same window shows no second message.
        click(w.get(), "Cmd_PostAddr");
        QCOMPARE(fx.services.messages.shown.size(), 1);

        // The first window is gone and the master now holds a row, so the missing code in a new
        // window adds no message: the count stays 1.
        w.reset();
        insertRow("M_ZipCode", {{"PostNo", "1000002"}, {"Todofuken", "東京都"}, {"Shicho", "千代田区"}});
        auto other = fx.full();
        QVERIFY(activate(other.get()));
        click(other.get(), "cmd_cust_add");
        edit(other.get(), "txt_ZipCD")->setText(QStringLiteral("100-0001"));
        click(other.get(), "Cmd_PostAddr");
        QCOMPARE(fx.services.messages.shown.size(), 1);
    }

    void postalLookupEdges()
    {
        WindowFixture fx;
        insertRow("M_ZipCode",
            {{"PostNo", "1000002"}, {"Todofuken", "東京都"}, {"Shicho", "千代田区"},
                {"Choumei", "以下に掲載がない場合"}});
        // The locked box of view mode does nothing.
        insertCustomer(5, QStringLiteral("五"), {{"ZipCD", "1000002"}});
        // In view mode the postal box is locked and the look-up fills nothing.
        auto w = fx.one(5);
        click(w.get(), "Cmd_PostAddr");
        QCOMPARE(child<QComboBox>(w.get(), "cbo_todo")->currentText(), QString());

        // The same routine on a form with the staff master's control names.
        QWidget form;
        form.setObjectName(QStringLiteral("F03_EmpMst"));
        auto *zip = new QLineEdit(&form);
        zip->setObjectName(QStringLiteral("txt_ZipCD"));
        auto *todo = new QComboBox(&form);
        todo->setObjectName(QStringLiteral("cbo_todo"));
        auto *shiku = new QComboBox(&form);
        shiku->setObjectName(QStringLiteral("cbo_Shiku"));
        auto *address = new QLineEdit(&form);
        address->setObjectName(QStringLiteral("Txt_Address"));
        todo->addItems({QString(), QStringLiteral("東京都")});
        // Links the prefecture combo to the city combo so Set_PostAddr can select the city after
        // the prefecture.
        bindShikuCombo(todo, shiku);
        form.show();
        zip->setText(QStringLiteral("100-0002"));
        address->setText(QStringLiteral("そのまま"));
        // The last argument becomes the title of any error message, as checked below.
        Set_PostAddr(zip, todo, shiku, address, QStringLiteral("F03_EmpMst(Cmd_PostAddr_Click)"));
        QCOMPARE(todo->currentText(), u"東京都"_qs);
        QCOMPARE(shiku->currentText(), u"千代田区"_qs);
        QCOMPARE(address->text(), u"そのまま"_qs); // "以下に掲載がない場合" leaves the box

        // A failure names the form's title.
        db().exec(BoundSql("DROP TABLE M_ZipCode"));
        Set_PostAddr(zip, todo, shiku, address, QStringLiteral("F03_EmpMst(Cmd_PostAddr_Click)"));
        QCOMPARE(fx.services.messages.last().title, QStringLiteral("F03_EmpMst(Cmd_PostAddr_Click)"));
    }

    void memoWrites()
    {
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        // Three memos with rising NewDate; the list shows the newest, number 3, first.
        insertRow("T_MEMO",
            {{"MEMO_KnrNo", 1}, {"CustNo", 5}, {"ST_MEMO", "一"}, {"NewDate", "2026/01/01 00:00:00"}});
        insertRow("T_MEMO",
            {{"MEMO_KnrNo", 2}, {"CustNo", 5}, {"ST_MEMO", "二"}, {"NewDate", "2026/01/02 00:00:00"}});
        insertRow("T_MEMO",
            {{"MEMO_KnrNo", 3}, {"CustNo", 5}, {"ST_MEMO", "三"}, {"NewDate", "2026/01/03 00:00:00"}});
        // The counter starts at 10 so the added memo's number is above the seeded ones.
        db().exec(BoundSql("UPDATE T_MAX_MEMO_KnrNo SET MEMO_KnrNo_MAX = 10"));
        auto w = fx.one(5);
        auto *memos = child<QTreeWidget>(w.get(), "Lsv_MEMO_List");
        auto *text = child<QPlainTextEdit>(w.get(), "txt_MEMO_Memo");

        // ▲ on the first row does nothing; ▼ steps; ▼ on the last does nothing.
        click(w.get(), "cmd_up2");
        // Number 3 is the first row, so ▲ stayed put; three ▼ steps from 3 reach 1, and the third
        // step does nothing.
        QCOMPARE(w->curMemoKnrNo(), QStringLiteral("3"));
        click(w.get(), "cmd_down2");
        click(w.get(), "cmd_down2");
        click(w.get(), "cmd_down2");
        QCOMPARE(w->curMemoKnrNo(), QStringLiteral("1"));
        QCOMPARE(text->toPlainText(), QStringLiteral("一"));

        // Add: blanks refused, No keeps mode and text, then saved with "’" and the pickers' minute.
        click(w.get(), "cmd_MEMO_add");
        // Memo mode 1 is adding; stepping, the list and the picture are disabled until the save or
        // cancel.
        QCOMPARE(w->memoMode(), 1);
        QVERIFY(!child(w.get(), "cmd_up2")->isEnabled());
        QVERIFY(!child(w.get(), "cmd_down2")->isEnabled());
        QVERIFY(!memos->isEnabled());
        QVERIFY(!child(w.get(), "Pic_Cust")->isEnabled());
        text->setPlainText(QStringLiteral("   "));
        click(w.get(), "cmd_MEMO_set");
        QCOMPARE(
            fx.services.messages.last().text, u"メモが入力されていません。\r\nメモを入力してください。"_qs);
        // Outer blanks are trimmed on save and the apostrophe is stored as ’.
        text->setPlainText(QStringLiteral(" O'Neil様来店 "));
        child<QDateEdit>(w.get(), "DTP_MEMO_date")->setDate(QDate(2024, 3, 3));
        child<QTimeEdit>(w.get(), "DTP_MEMO_time")->setTime(QTime(9, 5));
        // A No to the confirmation keeps add mode and the typed text.
        fx.services.messages.answers << QMessageBox::No;
        click(w.get(), "cmd_MEMO_set");
        QCOMPARE(w->memoMode(), 1);
        QCOMPARE(text->toPlainText(), QStringLiteral(" O'Neil様来店 "));
        fx.services.messages.answers << QMessageBox::Yes;
        click(w.get(), "cmd_MEMO_set");
        QCOMPARE(fx.services.messages.last().text, u"メモを登録しました。"_qs);
        QCOMPARE(w->memoMode(), 0);
        // A memo added through the window sets custUpdFlg to 1.
        QCOMPARE(globals().custUpdFlg, 1);
        const qint64 added = w->curMemoKnrNo().toLongLong();
        QCOMPARE(cell("T_MEMO", "ST_MEMO", "MEMO_KnrNo", added).toString(), u"O’Neil様来店"_qs);
        // Memo_Date takes the date and time pickers' values to the minute: 2024/03/03 09:05.
        QCOMPARE(
            cell("T_MEMO", "Memo_Date", "MEMO_KnrNo", added).toString(), QStringLiteral("2024/03/03 09:05"));
        QCOMPARE(
            cell("T_MEMO", "NewDate", "MEMO_KnrNo", added).toString(), QStringLiteral("2026/04/01 09:30:15"));
        QCOMPARE(memos->currentItem()->text(0), QString::number(added));
        QVERIFY(child(w.get(), "cmd_up2")->isEnabled());

        // Edit the third row; cancel selects it again; a save rewrites it.
        globals().custUpdFlg = 0;
        // Selects the third row and emits the click signal, as a user's click would.
        memos->setCurrentItem(memos->topLevelItem(2));
        emit memos->itemClicked(memos->topLevelItem(2), 0);
        const QString third = w->curMemoKnrNo();
        click(w.get(), "cmd_MEMO_upd");
        QCOMPARE(w->memoMode(), 2);
        text->setPlainText(QStringLiteral("書き換え"));
        // Cancel ends the edit and selects the same memo again.
        click(w.get(), "cmd_MEMO_cancel");
        QCOMPARE(memos->currentItem()->text(0), third);
        click(w.get(), "cmd_MEMO_upd");
        text->setPlainText(QStringLiteral("書き換え"));
        fx.services.messages.answers << QMessageBox::Yes;
        click(w.get(), "cmd_MEMO_set");
        QCOMPARE(cell("T_MEMO", "ST_MEMO", "MEMO_KnrNo", third.toLongLong()).toString(), u"書き換え"_qs);
        QCOMPARE(memos->currentItem()->text(0), third);

        // Delete: soft, the first row selected after, custUpdFlg not set by it.
        globals().custUpdFlg = 0;
        fx.services.messages.answers << QMessageBox::Yes;
        click(w.get(), "cmd_MEMO_Del");
        QCOMPARE(fx.services.messages.last().text, u"メモを削除しました。"_qs);
        QVERIFY(!cell("T_MEMO", "DelDate", "MEMO_KnrNo", third.toLongLong()).isNull());
        // Four memos minus the deleted one leaves three rows.
        QCOMPARE(memos->topLevelItemCount(), 3);
        QCOMPARE(memos->currentItem(), memos->topLevelItem(0));
        QCOMPARE(globals().custUpdFlg, 0);
    }

    void memoCounterFailure()
    {
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        // A NULL counter makes the number fetch fail with its own message; add mode stays and no
        // row is written.
        db().exec(BoundSql("UPDATE T_MAX_MEMO_KnrNo SET MEMO_KnrNo_MAX = NULL"));
        auto w = fx.one(5);
        click(w.get(), "cmd_MEMO_add");
        child<QPlainTextEdit>(w.get(), "txt_MEMO_Memo")->setPlainText(QStringLiteral("メモ"));
        fx.services.messages.answers << QMessageBox::Yes;
        click(w.get(), "cmd_MEMO_set");
        QCOMPARE(fx.services.messages.last().text,
            u"メモ情報管理番号の取得でエラーが発生しました。処理を終了します。\r\n再度、ログインしてやり直しをしてください"_qs);
        QCOMPARE(w->memoMode(), 1);
        QCOMPARE(count("T_MEMO"), 0);

        // A database error rolls back and keeps the mode and the text.
        db().exec(BoundSql("UPDATE T_MAX_MEMO_KnrNo SET MEMO_KnrNo_MAX = 10"));
        // A trigger refuses every insert, forcing a database error after the number was taken.
        db().exec(BoundSql(
            "CREATE TRIGGER no_memo BEFORE INSERT ON T_MEMO BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        fx.services.messages.answers << QMessageBox::Yes;
        click(w.get(), "cmd_MEMO_set");
        // The error box is titled with the form and handler name.
        QCOMPARE(fx.services.messages.last().title, QStringLiteral("F01_CUST_MAIN(cmd_MEMO_set_Click)"));
        QCOMPARE(w->memoMode(), 1);
        QCOMPARE(child<QPlainTextEdit>(w.get(), "txt_MEMO_Memo")->toPlainText(), QStringLiteral("メモ"));
        QCOMPARE(count("T_MEMO"), 0);
    }

    // Kind 0 lists mail, 1 DM, 2 FAX, and any other kind is treated as FAX.
    void outputHistory_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("mail") << 0 << u" メール送信履歴一覧"_qs << u"メール件名"_qs << QStringList {"1", "2"};
        QTest::newRow("DM") << 1 << u" DM出力履歴一覧"_qs << u"DM出力名"_qs << QStringList {"40", "41"};
        QTest::newRow("FAX") << 2 << u" FAX送信履歴一覧"_qs << u"FAX送信名"_qs << QStringList {"1"};
        QTest::newRow("other kind as FAX")
            << 9 << u" FAX送信履歴一覧"_qs << u"FAX送信名"_qs << QStringList {"1"};
    }
    void outputHistory()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, header);
        QFETCH(QStringList, keys);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        // Mail row 2 has staff code 99, which has no name, so its staff column is empty.
        insertRow("T_MAIL_R",
            {{"MAIL_R_No", 1}, {"CustNo", 5}, {"MAIL_Send_Title", "春の案内"},
                {"MailSendDate", "2026/03/01 10:00:00"}, {"MailSendChag", 3}});
        insertRow(
            "T_MAIL_R", {{"MAIL_R_No", 2}, {"CustNo", 5}, {"MAIL_Send_Title", "夏"}, {"MailSendChag", 99}});
        // DM 41 is inserted before 40, yet 40 is listed first.
        insertRow("T_DM_R", {{"CustNo", 5}, {"DMNo", 41}, {"DMPrtTitle", "b"}, {"DMChagCD", 0}});
        insertRow("T_DM_R", {{"CustNo", 5}, {"DMNo", 40}, {"DMPrtTitle", "a"}, {"DMChagCD", 1}});
        insertRow("T_FAX_R", {{"CustNo", 5}, {"FAXName", "f"}});
        // A FAX row for another customer, which must not appear.
        insertRow("T_FAX_R", {{"CustNo", 6}, {"FAXName", "other"}});
        auto w = fx.one(5);
        QVERIFY(child(w.get(), "cmd_Mail_List")->isVisibleTo(w.get()));
        QVERIFY(child(w.get(), "Cmd_DM_List")->isVisibleTo(w.get()));
        QVERIFY(child(w.get(), "cmd_Fax_List")->isVisibleTo(w.get()));

        // The list reads the customer number and kind from globals when it is built, so they are
        // set first.
        globals().selCustNo = 5;
        globals().rirekiKind = kind;
        F01_Rireki_List list;
        QCOMPARE(list.Lbl_DMList->text(), title);
        QCOMPARE(list.Lsv_DMList->headerItem()->text(1), header);
        QStringList got;
        for (int i = 0; i < list.Lsv_DMList->topLevelItemCount(); ++i)
            got << list.Lsv_DMList->topLevelItem(i)->text(0);
        QCOMPARE(got, keys);
        // The count label is the row count followed by 件.
        QCOMPARE(list.lbl_DMCnt->text(), QString::number(keys.size()) + QStringLiteral("件"));
        if (kind == 0) {
            QCOMPARE(list.Lsv_DMList->topLevelItem(0)->text(2), QStringLiteral("2026/03/01 10:00:00"));
            QCOMPARE(list.Lsv_DMList->topLevelItem(0)->text(3), u"鈴木"_qs);
            QCOMPARE(list.Lsv_DMList->topLevelItem(1)->text(3), QString()); // unknown staff code
            // Header clicks flip the order.
            list.Lsv_DMList->header()->sectionClicked(1);
            const QString first = list.Lsv_DMList->topLevelItem(0)->text(0);
            list.Lsv_DMList->header()->sectionClicked(1);
            QVERIFY(list.Lsv_DMList->topLevelItem(0)->text(0) != first);
        }
        if (kind == 1)
            QCOMPARE(list.Lsv_DMList->topLevelItem(0)->text(3), u"管理者"_qs);
    }

    void outputHistoryEmptyAndOpenedByButton()
    {
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        insertRow("T_MAIL_R", {{"CustNo", 5}, {"MAIL_Send_Title", "x"}});
        auto w = fx.one(5);
        QStringList seen;
        // The opener hook gets the shown list; the test records its name and count and closes it.
        fx.opener.onShown = [&seen](QWidget *list) {
            seen << list->objectName() << child<QLabel>(list, "lbl_DMCnt")->text();
            list->close();
        };
        click(w.get(), "cmd_Mail_List");
        QCOMPARE(seen, (QStringList {"F01_Rireki_List", u"1件"_qs}));
        // The mail button sets the kind to 0 and the selected customer to 5.
        QCOMPARE(globals().rirekiKind, 0);
        QCOMPARE(globals().selCustNo, 5);

        // DM kind for a customer with no DM rows gives an empty list and 0件.
        globals().rirekiKind = 1;
        F01_Rireki_List none;
        QCOMPARE(none.lbl_DMCnt->text(), QStringLiteral("0件"));
        QCOMPARE(none.Lsv_DMList->topLevelItemCount(), 0);
    }
};

TOLVA_TEST_MAIN(TestF01CustLookups)
#include "tst_f01custlookups.moc"
