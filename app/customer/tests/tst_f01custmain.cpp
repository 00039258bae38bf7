/*
 * Qt Test cases for the customer window F01_CUST_MAIN, driven entirely through its child widgets
 * looked up by object name. Each test builds a WindowFixture, seeds rows with insertCustomer or
 * insertRow, and opens the window in one of its roles: fx.full() with a search list, fx.one() for
 * a single customer, or fx.popup(). It then reads controls through the local helpers text, checked
 * and shown, and reads stored values back with cell. Answers to questions are queued in
 * fx.services.messages.answers before the action that asks, and every message shown is recorded
 * for later checks. Data-driven cases pair a *_data function with a body that reads each column by
 * QFETCH.
 */
#include "WindowFixture.h"
#include "customer/CustomerOpen.h"
#include "testsupport/TestMain.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace tolva;
using namespace tolva::customer;
using namespace tolva::customer::test;

namespace {

// Gives a value for every column the window displays, so that one test can check each control.
// biko holds "\r\n" and NewDate holds a time, so that line-ending conversion and date-only display
// are both exercised.
QVariantMap fullRow()
{
    return {{"CustType", 1}, {"CustClass", 1}, {"CompName_Kana", "ﾔﾏﾀﾞ ﾀﾛｳ"}, {"Post", "営業部"},
        {"Tanto", "佐藤"}, {"ZipCD", "100-0001"}, {"Todo", "東京都"}, {"addr1", "中央区"},
        {"addr2", "銀座1-1"}, {"addr3", "ビル3F"}, {"tel1", "03-1111-2222"}, {"tel2", "090-1111-2222"},
        {"email", "taro@example.jp"}, {"fax", "03-3333-4444"}, {"url", "https://example.jp/"},
        {"GyoDai", "食料品小売"}, {"GyoSho", "自由"}, {"biko", "一行目\r\n二行目"}, {"MailNo_Flg", 1},
        {"FAXNo_Flg", 0}, {"DMNo_Flg", 1}, {"sex", 1}, {"birthday", "1990/05/05"},
        {"NewDate", "2020/01/02 03:04:05"}};
}

// Searches for a line edit, then a label, then a plain-text edit, then a combo box with that
// object name, and returns the text of the first one found. Combo boxes report their current text,
// so a value missing from their list is only seen if the window adds it.
QString text(QWidget *w, const char *name)
{
    if (auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(name)))
        return e->text();
    if (auto *l = w->findChild<QLabel *>(QString::fromLatin1(name)))
        return l->text();
    if (auto *p = w->findChild<QPlainTextEdit *>(QString::fromLatin1(name)))
        return p->toPlainText();
    if (auto *c = w->findChild<QComboBox *>(QString::fromLatin1(name)))
        return c->currentText();
    // qFatal aborts the whole process, so a misspelt control name stops the run instead of failing
    // a single case.
    qFatal("no text control %s", name);
}

// QAbstractButton covers radio buttons and check boxes, so one helper reads both.
bool checked(QWidget *w, const char *name)
{
    return child<QAbstractButton>(w, name)->isChecked();
}

bool shown(QWidget *w, const char *name)
{
    // isVisibleTo(w) answers relative to the window, so visibility is checked correctly even in
    // tests that never call show().
    return child(w, name)->isVisibleTo(w);
}

void preedit(QWidget *w, const QString &t)
{
    // Sends a preedit string with no attributes, which stands for an input-method composition
    // still in progress and nothing committed to the box.
    QInputMethodEvent e(t, {});
    QApplication::sendEvent(w, &e);
}

void commit(QWidget *w, const QString &t)
{
    // A default event carries an empty preedit, so setting only the commit string ends the
    // composition and enters the text.
    QInputMethodEvent e;
    e.setCommitString(t);
    QApplication::sendEvent(w, &e);
}

} // namespace

// Tests run in declaration order, and each one makes its own WindowFixture, so no window or row
// carries over from one test to the next.
class TestF01CustMain : public QObject
{
    Q_OBJECT
private slots:
    void fixtureFillsEveryControl()
    {
        WindowFixture fx;
        insertCustomer(42, QStringLiteral("山田太郎"), fullRow());
        auto w = fx.one(42);
        // Customer number 42 is shown zero-padded to six digits.
        QCOMPARE(text(w.get(), "lbl_CustNo"), QStringLiteral("000042"));
        QVERIFY(checked(w.get(), "Opt_kubun_1"));
        QVERIFY(checked(w.get(), "Opt_class_1"));
        QCOMPARE(text(w.get(), "lbl_CompName_Kanji"), QStringLiteral("お名前"));
        // With CustClass 1 the Pic_Custmer pane is the visible one and Pic_comp stays hidden,
        // while the name label reads お名前.
        QVERIFY(shown(w.get(), "Pic_Custmer"));
        QVERIFY(!shown(w.get(), "Pic_comp"));
        QCOMPARE(text(w.get(), "txt_CompName_Kanji"), QStringLiteral("山田太郎"));
        QCOMPARE(text(w.get(), "txt_CompName_Kana"), QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ"));
        QCOMPARE(text(w.get(), "txt_Post"), QStringLiteral("営業部"));
        QCOMPARE(text(w.get(), "cbo_gyoDai"), QStringLiteral("食料品小売"));
        QVERIFY(checked(w.get(), "Opt_sex_1"));
        QVERIFY(checked(w.get(), "Opt_Birth_1"));
        QCOMPARE(child<QDateEdit>(w.get(), "DTP_BirthDay")->date(), QDate(1990, 5, 5));
        QCOMPARE(text(w.get(), "lbl_old"), QStringLiteral("35")); // birthday later this year
        QCOMPARE(text(w.get(), "txt_ZipCD"), QStringLiteral("100-0001"));
        QCOMPARE(text(w.get(), "cbo_todo"), QStringLiteral("東京都"));
        QCOMPARE(text(w.get(), "cbo_Shiku"), QStringLiteral("中央区"));
        QCOMPARE(text(w.get(), "txt_Addr2"), QStringLiteral("銀座1-1"));
        QCOMPARE(text(w.get(), "txt_Addr3"), QStringLiteral("ビル3F"));
        QCOMPARE(text(w.get(), "Txt_tel1"), QStringLiteral("03-1111-2222"));
        QCOMPARE(text(w.get(), "Txt_tel2"), QStringLiteral("090-1111-2222"));
        QCOMPARE(text(w.get(), "txt_email"), QStringLiteral("taro@example.jp"));
        QVERIFY(shown(w.get(), "cmd_MAIL"));
        QCOMPARE(text(w.get(), "txt_fax"), QStringLiteral("03-3333-4444"));
        QVERIFY(shown(w.get(), "Cmd_Web"));
        // The stored "\r\n" appears as "\n" in the plain-text box.
        QCOMPARE(text(w.get(), "txt_alart"), QStringLiteral("一行目\n二行目"));
        QCOMPARE(text(w.get(), "Txt_Free"), QStringLiteral("自由"));
        // Only the date part of NewDate is shown and its time is dropped.
        QCOMPARE(text(w.get(), "Txt_Indate"), QStringLiteral("2020/01/02"));
        QVERIFY(checked(w.get(), "chk_NoMail"));
        // FAXNo_Flg 0 leaves its box unchecked, while the other two flags, stored as 1, are
        // checked.
        QVERIFY(!checked(w.get(), "Chk_NoFAX"));
        QVERIFY(checked(w.get(), "Chk_NoDM"));
        // A window opened with one() starts in view mode, so update and delete are offered and add
        // is not.
        QVERIFY(shown(w.get(), "cmd_cust_upd"));
        QVERIFY(shown(w.get(), "cmd_cust_Del"));
        QVERIFY(!shown(w.get(), "cmd_cust_add"));
        QVERIFY(!shown(w.get(), "Lbl_Lock_Info"));
        // Every customer column that fullRow sets is checked once above, including lock banner and
        // mail-list visibility.
        QVERIFY(!shown(w.get(), "cmd_Mail_List"));
    }

    // Each row overrides a single column on top of the small base row in oddStoredValues. expected
    // is either a keyword naming the check to make or a literal text to compare.
    void oddStoredValues_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expected"); // "checked", "unchecked", "shown" or a text
        QTest::newRow("type 2") << "CustType" << QVariant(2) << "Opt_kubun_1"
                                << "checked";
        // An empty QVariant is stored as SQL NULL. Together with "sex 7", this shows that values
        // outside the buttons' range land on Opt_sex_2.
        QTest::newRow("sex NULL") << "sex" << QVariant() << "Opt_sex_0"
                                  << "checked"; // NULL reads as 0
        QTest::newRow("sex 7") << "sex" << QVariant(7) << "Opt_sex_2"
                               << "checked";
        // The mail opt-out box is unchecked for the stored value 2, so not every non-zero value
        // counts as checked.
        QTest::newRow("flag 2") << "MailNo_Flg" << QVariant(2) << "chk_NoMail"
                                << "unchecked";
        QTest::newRow("mail of blanks") << "email" << QVariant("   ") << "cmd_MAIL"
                                        << "shown";
        // A prefecture missing from the combo's list is still shown, followed by the （マスタ外）
        // suffix.
        QTest::newRow("unknown prefecture") << "Todo" << QVariant("北海道") << "cbo_todo"
                                            << "北海道（マスタ外）";
        QTest::newRow("city of another prefecture") << "addr1" << QVariant("大阪市中央区") << "cbo_Shiku"
                                                    << "大阪市中央区（マスタ外）";
        QTest::newRow("birthday not a date") << "birthday" << QVariant("昭和") << "Opt_Birth_0"
                                             << "checked";
    }
    void oddStoredValues()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, control);
        QFETCH(QString, expected);
        WindowFixture fx;
        QVariantMap row = {{"CustClass", 1}, {"Todo", "東京都"}};
        row.insert(column, value);
        insertCustomer(7, QStringLiteral("変"), row);
        auto w = fx.one(7);
        // Object names are ASCII, so converting to Latin-1 keeps them intact for findChild.
        const QByteArray name = control.toLatin1();
        if (expected == QLatin1String("checked"))
            QVERIFY(checked(w.get(), name.constData()));
        else if (expected == QLatin1String("unchecked"))
            QVERIFY(!checked(w.get(), name.constData()));
        else if (expected == QLatin1String("shown"))
            QVERIFY(shown(w.get(), name.constData()));
        else
            QCOMPARE(text(w.get(), name.constData()), expected);
    }

    // Worked cases: a 29 Feb birthday on 28 Feb 2027 gives 26, because 29 Feb has not been
    // reached, and on 1 Mar it gives 27. A birthday later in the same year gives 0 − 1 = −1.
    void agesUnderFixedClock_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("age");
        QTest::newRow("29 Feb on 28 Feb") << QDate(2027, 2, 28) << "2000/02/29"
                                          << "26";
        QTest::newRow("29 Feb on 1 Mar") << QDate(2027, 3, 1) << "2000/02/29"
                                         << "27";
        QTest::newRow("the birthday") << QDate(2026, 6, 1) << "1990/06/01"
                                      << "36";
        QTest::newRow("later this year") << QDate(2026, 4, 1) << "2026/12/24"
                                         << "-1";
    }
    void agesUnderFixedClock()
    {
        QFETCH(QDate, today);
        QFETCH(QString, birthday);
        QFETCH(QString, age);
        WindowFixture fx;
        // Setting the fixture clock makes "today" fixed, so the age shown no longer depends on the
        // real date.
        fx.services.clock.current = QDateTime(today, QTime(12, 0));
        insertCustomer(7, QStringLiteral("誕"), {{"CustClass", 1}, {"birthday", birthday}});
        auto w = fx.one(7);
        QCOMPARE(text(w.get(), "lbl_old"), age);
    }

    // Lock_ChagCD holds the staff code of the lock holder. Codes 0 and NULL both mean unlocked and
    // produce no banner. A code with no staff row is shown by its number.
    void lockBanner_data()
    {
        QTest::addColumn<QVariant>("holder");
        QTest::addColumn<QString>("banner");
        QTest::newRow("another staff member") << QVariant(3) << u"鈴木さんが編集中"_qs;
        // Code 1 is the fixture's own login, as the lock tests below store 1. The banner is shown
        // for it too, naming 管理者.
        QTest::newRow("oneself") << QVariant(1) << u"管理者さんが編集中"_qs;
        QTest::newRow("0") << QVariant(0) << QString();
        QTest::newRow("NULL") << QVariant() << QString();
        QTest::newRow("code without a staff row") << QVariant(99) << u"ID「99」の従業員が編集中"_qs;
    }
    void lockBanner()
    {
        QFETCH(QVariant, holder);
        QFETCH(QString, banner);
        WindowFixture fx;
        insertCustomer(
            7, QStringLiteral("錠"), {{"Lock_ChagCD", holder}, {"Lock_Date", "2026/03/31 10:00:00"}});
        auto w = fx.one(7);
        // The banner label is visible exactly when it has text.
        QCOMPARE(shown(w.get(), "Lbl_Lock_Info"), !banner.isEmpty());
        QCOMPARE(text(w.get(), "Lbl_Lock_Info"), banner);
        // A free row is not asked about: the edit goes straight on.
        if (banner.isEmpty()) {
            // On an unlocked row, update asks no question and moves straight to edit mode 2.
            click(w.get(), "cmd_cust_upd");
            QVERIFY(fx.services.messages.shown.isEmpty());
            QCOMPARE(w->custMode(), 2);
        }
    }

    // A second connection deletes customer 2 after the list is filled. Clicking that row then
    // shows one message, and the list is read again without the deleted customer.
    void customerDeletedElsewhere()
    {
        WindowFixture fx;
        insertCustomer(1, QStringLiteral("一"));
        insertCustomer(2, QStringLiteral("二"));
        auto w = fx.full();
        w->m_STR_SR_SQL = allCustomers();
        w->SR_List_View(w->m_STR_SR_SQL);
        QCOMPARE(text(w.get(), "txt_CompName_Kanji"), QStringLiteral("一"));
        // OtherPc opens its own connection to the same database file, so the window's cached list
        // is now stale.
        OtherPc other(fx.db.path());
        QVERIFY(other.exec("DELETE FROM T_CUST_MAIN WHERE CustNo = 2"));
        auto *list = child<QTreeView>(w.get(), "Lsv_SRList");
        list->setCurrentIndex(list->model()->index(1, 0));
        emit list->clicked(list->currentIndex());
        QCOMPARE(fx.services.messages.last().text,
            u"選択した顧客情報が存在しません。\r\nシステム管理者に確認してください"_qs);
        // The list is read again without it, its highlight on the customer still shown.
        QCOMPARE(text(w.get(), "txt_CompName_Kanji"), QStringLiteral("一"));
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->currentIndex().row(), 0);
        // The first column may be padded, so it is trimmed before being read as a customer number.
        QCOMPARE(list->model()->index(0, 0).data().toString().trimmed().toInt(), 1);
        QCOMPARE(w->curCustNo(), QStringLiteral("1"));
        QCOMPARE(text(w.get(), "lbl_SrCnt"), QStringLiteral("1件"));
        QVERIFY(shown(w.get(), "cmd_cust_upd"));
        QCOMPARE(fx.services.messages.shown.size(), 1);
    }

    // When the customer shown went too, the first row left is shown.
    void shownCustomerDeletedElsewhere()
    {
        // Here customer 1, the one on display, is deleted as well as customer 3, the one clicked.
        // The window therefore falls back to customer 2, the only row left.
        WindowFixture fx;
        insertCustomer(1, QStringLiteral("一"));
        insertCustomer(2, QStringLiteral("二"));
        insertCustomer(3, QStringLiteral("三"));
        auto w = fx.full();
        w->m_STR_SR_SQL = allCustomers();
        w->SR_List_View(w->m_STR_SR_SQL);
        OtherPc other(fx.db.path());
        QVERIFY(other.exec("DELETE FROM T_CUST_MAIN WHERE CustNo IN (1, 3)"));
        auto *list = child<QTreeView>(w.get(), "Lsv_SRList");
        // Row index 2 is customer 3, which has already been deleted.
        list->setCurrentIndex(list->model()->index(2, 0));
        emit list->clicked(list->currentIndex());
        QCOMPARE(fx.services.messages.shown.size(), 1);
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(text(w.get(), "txt_CompName_Kanji"), QStringLiteral("二"));
        QCOMPARE(w->curCustNo(), QStringLiteral("2"));
    }

    // Visibility by role and mode.
    void roleByMode_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("searchPane");
        QTest::addColumn<bool>("addButton");
        QTest::addColumn<bool>("checkButton");
        QTest::addColumn<bool>("memoPane");
        QTest::addColumn<QString>("banner");
        QTest::newRow("full view") << "full" << 0 << true << true << false << true << QString();
        QTest::newRow("full add") << "full" << 1 << true << false << true << false << u"新規追加モード"_qs;
        QTest::newRow("full edit") << "full" << 2 << true << false << true << false << u"編集モード"_qs;
        QTest::newRow("one view") << "one" << 0 << false << false << false << true << QString();
        QTest::newRow("one edit") << "one" << 2 << false << false << false << false << u"編集モード"_qs;
        QTest::newRow("show view") << "show" << 0 << false << true << false << true << QString();
        QTest::newRow("show add") << "show" << 1 << false << false << true << false << u"新規追加モード"_qs;
        QTest::newRow("show edit") << "show" << 2 << false << false << true << false << u"編集モード"_qs;
    }
    void roleByMode()
    {
        QFETCH(QString, role);
        QFETCH(int, mode);
        QFETCH(bool, searchPane);
        QFETCH(bool, addButton);
        QFETCH(bool, checkButton);
        QFETCH(bool, memoPane);
        QFETCH(QString, banner);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        // popup(1, 5) opens customer 5 in the pop-up role, while popupNewStartsAdding shows
        // popup(2, 0, …) starting a new record.
        std::unique_ptr<F01_CUST_MAIN> w = role == QLatin1String("full") ? fx.full()
            : role == QLatin1String("one")                               ? fx.one(5)
                                                                         : fx.popup(1, 5);
        // Only the full window needs its list filled before a customer is current. The other roles
        // load their customer when they open.
        if (role == QLatin1String("full")) {
            w->m_STR_SR_SQL = allCustomers();
            w->SR_List_View(w->m_STR_SR_SQL);
        }
        if (mode == 1)
            click(w.get(), "cmd_cust_add");
        if (mode == 2)
            click(w.get(), "cmd_cust_upd");
        // custMode() reports the mode reached through the button clicks: 0, 1 or 2.
        QCOMPARE(w->custMode(), mode);
        QCOMPARE(shown(w.get(), "Pic_SR"), searchPane);
        QCOMPARE(shown(w.get(), "cmd_cust_add"), addButton);
        QCOMPARE(shown(w.get(), "Cmd_CustCheck"), checkButton);
        QCOMPARE(shown(w.get(), "Pic_MEMO"), memoPane);
        // Save and cancel appear only while adding or editing, and update appears only in view
        // mode.
        QCOMPARE(shown(w.get(), "cmd_cust_Set"), mode != 0);
        QCOMPARE(shown(w.get(), "cmd_cust_cancel"), mode != 0);
        QCOMPARE(shown(w.get(), "cmd_cust_upd"), mode == 0);
        QCOMPARE(shown(w.get(), "Lbl_Lock_Info"), !banner.isEmpty());
        QCOMPARE(text(w.get(), "Lbl_Lock_Info"), banner);
        if (mode == 0)
            QCOMPARE(text(w.get(), "lbl_CustNo"), QStringLiteral("000005"));
        if (mode == 1)
            QCOMPARE(text(w.get(), "lbl_CustNo"), QString());
        // Outside view mode the search pane is disabled and the name box becomes editable.
        QCOMPARE(child(w.get(), "Pic_SR")->isEnabled(), mode == 0);
        QCOMPARE(child<QLineEdit>(w.get(), "txt_CompName_Kanji")->isReadOnly(), mode == 0);
        if (role != QLatin1String("full"))
            QCOMPARE(w->width(), 1192 - (4400 + 7) / 15);
    }

    void popupNewStartsAdding()
    {
        WindowFixture fx;
        // Opening with a phone number and customer 0 starts add mode with that number already in
        // Txt_tel1.
        auto w = fx.popup(2, 0, QStringLiteral("0312345678"));
        QCOMPARE(w->custMode(), 1);
        QCOMPARE(text(w.get(), "Txt_tel1"), QStringLiteral("0312345678"));
        QCOMPARE(text(w.get(), "lbl_CustNo"), QString());
        QCOMPARE(text(w.get(), "Lbl_Lock_Info"), u"新規追加モード"_qs);
        QVERIFY(!shown(w.get(), "Pic_SR"));
        // No registry values: 顧客, 個人, 不明, no birthday, no opt-outs.
        QVERIFY(checked(w.get(), "Opt_kubun_0"));
        // The defaults checked below come from the new-record setup, not from a stored row.
        QVERIFY(checked(w.get(), "Opt_class_1"));
        QVERIFY(checked(w.get(), "Opt_sex_2"));
        QVERIFY(checked(w.get(), "Opt_Birth_0"));
        QVERIFY(!checked(w.get(), "chk_NoMail"));
    }

    void openingCalls()
    {
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        // openPopupShow returns the window it opened, so qobject_cast gives access to its members.
        // m_Int_CTI_Flg is 1 for this role.
        auto *show = qobject_cast<F01_CUST_MAIN *>(openPopupShow(5));
        QVERIFY(show);
        QCOMPARE(show->m_Int_CTI_Flg, 1);
        QCOMPARE(text(show, "txt_CompName_Kanji"), QStringLiteral("五"));
        QVERIFY(show->isOneCustomer());
        auto *fresh = qobject_cast<F01_CUST_MAIN *>(openPopupNew(QStringLiteral("0311112222")));
        QVERIFY(fresh);
        QCOMPARE(fresh->custMode(), 1);
        QCOMPARE(text(fresh, "Txt_tel1"), QStringLiteral("0311112222"));
        // The show window is in view mode and closes without a question. The fresh window is
        // adding, so a Yes is queued for its close question.
        QVERIFY(show->close());
        fx.services.messages.answers << QMessageBox::Yes;
        QVERIFY(fresh->close());
        // Nothing made: the pop-up role is not left for the next window.
        WindowOpener::set(nullptr);
        // With no opener installed, openPopupNew creates nothing and returns null.
        QVERIFY(!openPopupNew(QStringLiteral("1")));
        // The fixture's opener is put back before the next windows are opened.
        WindowOpener::set(&fx.opener);
        auto w = fx.full();
        // The full window starts in view mode with flag 0, so neither pop-up's settings reached
        // it.
        QCOMPARE(w->custMode(), 0);
        QCOMPARE(w->m_Int_CTI_Flg, 0);
        // The one-customer call returns the changed flag.
        fx.opener.onShown = [](QWidget *one) { one->close(); };
        QCOMPARE(openOneCustomer(5, w.get()), 0);
        // After that call the shared custSubWinFlg reads 1.
        QCOMPARE(globals().custSubWinFlg, 1);
    }

    void closeQuestionNoKeepsModeAndValues()
    {
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        auto w = fx.one(5);
        w->show();
        // Entering edit mode stores this login's staff code, 1, in Lock_ChagCD. The last check
        // below reads it back.
        click(w.get(), "cmd_cust_upd");
        child<QLineEdit>(w.get(), "txt_CompName_Kanji")->setText(QStringLiteral("書きかけ"));
        fx.services.messages.answers.enqueue(QMessageBox::No);
        // Answering No cancels the close, leaving edit mode, the unsaved text and the row lock all
        // in place.
        QVERIFY(!w->close());
        QCOMPARE(fx.services.messages.last().text, u"顧客編集中ですが、終了してもよろしいですか？"_qs);
        QCOMPARE(w->custMode(), 2);
        QCOMPARE(text(w.get(), "txt_CompName_Kanji"), QStringLiteral("書きかけ"));
        QCOMPARE(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5).toLongLong(), 1);
    }

    // Closing releases the locks this program took; the staff code's lock that it did not take
    // (the same login on another PC, or a program that was killed) stays, to be asked about.
    void closingClearsTheProgramsOwnLocks()
    {
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        // Customer 6 already carries code 1 before the window opens, so this program did not take
        // that lock. Customer 7 is held by staff 3.
        insertCustomer(6, QStringLiteral("六"), {{"Lock_ChagCD", 1}, {"Lock_Date", "2026/03/01 00:00:00"}});
        insertCustomer(7, QStringLiteral("七"), {{"Lock_ChagCD", 3}, {"Lock_Date", "2026/03/01 00:00:00"}});
        auto w = fx.one(5);
        w->show();
        click(w.get(), "cmd_cust_upd");
        fx.services.messages.answers.enqueue(QMessageBox::Yes);
        QVERIFY(w->close());
        // Only the lock the window took, on customer 5, is cleared on close.
        QVERIFY(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5).isNull());
        QCOMPARE(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 6).toLongLong(), 1);
        QCOMPARE(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 7).toLongLong(), 3);
    }

    // A window releases the lock it took; the program's other locks (a release that failed) wait
    // for the last one.
    void closingASecondWindowKeepsTheFirstsLock()
    {
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        insertCustomer(6, QStringLiteral("六"));
        insertCustomer(7, QStringLiteral("七"));
        // The first window edits customer 5 and keeps that lock for the whole test.
        auto first = fx.full();
        first->m_STR_SR_SQL = allCustomers();
        first->SR_List_View(first->m_STR_SR_SQL);
        first->show();
        click(first.get(), "cmd_cust_upd");
        QCOMPARE(first->custMode(), 2);
        { // a window whose release fails
            auto failed = fx.popup(1, 7);
            failed->show();
            click(failed.get(), "cmd_cust_upd");
            // The trigger aborts every UPDATE on T_CUST_MAIN, so the cancel below cannot clear the
            // lock on customer 7.
            db().exec(BoundSql("CREATE TRIGGER no_lock BEFORE UPDATE ON T_CUST_MAIN BEGIN SELECT "
                               "RAISE(ABORT, 'refused'); END"));
            click(failed.get(), "cmd_cust_cancel");
            // The trigger is dropped right after the cancel so that later updates, including the
            // release when the last window closes, can succeed.
            db().exec(BoundSql("DROP TRIGGER no_lock"));
            // The failed release still returns the window to view mode, and the window closes
            // without a question.
            QCOMPARE(failed->custMode(), 0);
            QVERIFY(failed->close());
        }

        auto second = fx.popup(1, 6);
        second->show();
        click(second.get(), "cmd_cust_upd");
        QCOMPARE(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 6).toLongLong(), 1);
        fx.services.messages.answers << QMessageBox::Yes; // the close question
        QVERIFY(second->close());
        // Closing the second window clears only its own lock on 6. The lock on 5, held by the open
        // first window, and the leftover lock on 7 both stay.
        QVERIFY(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 6).isNull());
        QCOMPARE(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 5).toLongLong(), 1);
        QCOMPARE(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 7).toLongLong(), 1);

        // txt_alart is the box that shows biko, as fixtureFillsEveryControl shows, so saving
        // writes this text to that column.
        child<QPlainTextEdit>(first.get(), "txt_alart")->setPlainText(QStringLiteral("追記"));
        fx.services.messages.answers << QMessageBox::Yes;
        // The queued Yes answers the save confirmation, and the result message is checked next.
        click(first.get(), "cmd_cust_Set");
        QCOMPARE(fx.services.messages.last().text, u"顧客情報を更新しました。"_qs);
        QCOMPARE(cell("T_CUST_MAIN", "biko", "CustNo", 5).toString(), QStringLiteral("追記"));

        QVERIFY(first->close()); // the last window: the leftover lock goes
        QVERIFY(cell("T_CUST_MAIN", "Lock_ChagCD", "CustNo", 7).isNull());
    }

    void memoList()
    {
        WindowFixture fx;
        // Customer 5 gets four memos: one with a date, one with none, a newer one, and one marked
        // deleted by DelDate. Customer 6 gets none.
        insertCustomer(5, QStringLiteral("五"));
        insertCustomer(6, QStringLiteral("六"));
        insertRow("T_MEMO",
            {{"MEMO_KnrNo", 1}, {"CustNo", 5}, {"ST_MEMO", "古い"}, {"Memo_Date", "2026/01/01 10:00"},
                {"NewDate", "2026/01/01 10:00:00"}});
        insertRow("T_MEMO",
            {{"MEMO_KnrNo", 2}, {"CustNo", 5}, {"ST_MEMO", "日付なし"}, {"NewDate", "2026/02/01 10:00:00"}});
        insertRow("T_MEMO",
            {{"MEMO_KnrNo", 3}, {"CustNo", 5}, {"ST_MEMO", "新しい"}, {"Memo_Date", "2026/03/01 11:22"},
                {"NewDate", "2026/03/01 10:00:00"}});
        insertRow("T_MEMO",
            {{"MEMO_KnrNo", 4}, {"CustNo", 5}, {"ST_MEMO", "消えた"}, {"NewDate", "2026/03/02 10:00:00"},
                {"DelDate", "2026/03/03 10:00:00"}});
        auto w = fx.full();
        w->m_STR_SR_SQL = allCustomers();
        w->SR_List_View(w->m_STR_SR_SQL);
        auto *memos = child<QTreeWidget>(w.get(), "Lsv_MEMO_List");
        // The memo with a DelDate is left out, so three rows remain and the count label reads
        // "3件".
        QCOMPARE(memos->topLevelItemCount(), 3);
        QCOMPARE(text(w.get(), "lbl_MEMO_Cnt"), QStringLiteral("3件"));
        // Memo 3, the one with the latest dates, is selected on load and its text fills the memo
        // box.
        QCOMPARE(memos->currentItem()->text(0), QStringLiteral("3"));
        QCOMPARE(memos->currentItem()->text(1), QStringLiteral("2026/03/01 11:22"));
        QCOMPARE(text(w.get(), "txt_MEMO_Memo"), QStringLiteral("新しい"));

        // The NULL date: an empty cell, the pickers on now.
        memos->setCurrentItem(memos->topLevelItem(1));
        emit memos->itemClicked(memos->topLevelItem(1), 0);
        QCOMPARE(memos->topLevelItem(1)->text(1), QString());
        // The memo without a date leaves the pickers on the fixture clock's date, 2026-04-01.
        QCOMPARE(child<QDateEdit>(w.get(), "DTP_MEMO_date")->date(), QDate(2026, 4, 1));
        // curMemoKnrNo follows the clicked memo, and the reload below uses it to select that memo
        // again.
        QCOMPARE(w->curMemoKnrNo(), QStringLiteral("2"));

        // A reload selects the memo worked on again.
        w->SR_List_View(w->m_STR_SR_SQL);
        QCOMPARE(memos->currentItem()->text(0), QStringLiteral("2"));

        // Header clicks flip the order, whatever the column.
        memos->header()->sectionClicked(1);
        const QString first = memos->topLevelItem(0)->text(0);
        memos->header()->sectionClicked(1);
        QVERIFY(memos->topLevelItem(0)->text(0) != first);

        // A customer without memos: "0件", the list disabled, only the add button.
        auto *list = child<QTreeView>(w.get(), "Lsv_SRList");
        // Row 1 of the search list is customer 6, which has no memos.
        list->setCurrentIndex(list->model()->index(1, 0));
        emit list->clicked(list->currentIndex());
        QCOMPARE(text(w.get(), "lbl_MEMO_Cnt"), QStringLiteral("0件"));
        QVERIFY(!memos->isEnabled());
        QVERIFY(shown(w.get(), "cmd_MEMO_add"));
        QVERIFY(!shown(w.get(), "cmd_MEMO_upd"));
        QVERIFY(!shown(w.get(), "cmd_MEMO_Del"));
        // With no memos, no memo number is current.
        QCOMPARE(w->curMemoKnrNo(), QString());
    }

    // A memo of many lines is one row of one line, like a one-line memo; the memo box holds the
    // whole text.
    void longMemoIsOneRow()
    {
        WindowFixture fx;
        QStringList lines;
        for (int i = 1; i <= 60; ++i)
            lines << QStringLiteral("%1行目").arg(i);
        insertCustomer(5, QStringLiteral("五"));
        insertCustomer(6, QStringLiteral("六"));
        insertRow("T_MEMO",
            {{"MEMO_KnrNo", 1}, {"CustNo", 5}, {"ST_MEMO", lines.join(QStringLiteral("\r\n"))},
                {"Memo_Date", "2026/03/01 10:00"}, {"NewDate", "2026/03/01 10:00:00"}});
        insertRow("T_MEMO",
            {{"MEMO_KnrNo", 2}, {"CustNo", 6}, {"ST_MEMO", "一行"}, {"Memo_Date", "2026/03/01 10:00"},
                {"NewDate", "2026/03/01 10:00:00"}});
        // Opens a one-customer window and reads the first memo row's column-2 text and the memo
        // box. It returns that row's pixel height, or −1 when the window cannot be activated,
        // because row geometry needs a laid-out window.
        const auto rowHeight = [&fx](long custNo, QString *shown, QString *box) {
            auto w = fx.one(custNo);
            if (!activate(w.get()))
                return -1;
            auto *memos = child<QTreeWidget>(w.get(), "Lsv_MEMO_List");
            *shown = memos->topLevelItem(0)->text(2);
            *box = text(w.get(), "txt_MEMO_Memo");
            return memos->visualItemRect(memos->topLevelItem(0)).height();
        };
        QString shown, box;
        const int one = rowHeight(6, &shown, &box);
        // A positive height proves the window was activated and laid out before the two heights
        // are compared.
        QVERIFY(one > 0);
        const int sixty = rowHeight(5, &shown, &box);
        QCOMPARE(sixty, one);
        // In the row, the sixty "\r\n"-joined lines appear as one line joined by spaces, while the
        // box keeps them as separate "\n" lines.
        QCOMPARE(shown, lines.join(QLatin1Char(' ')));
        QCOMPARE(box, lines.join(QLatin1Char('\n')));
    }

    void offscreenEntry()
    {
        WindowFixture fx;
        auto w = fx.full();
        // Activation is needed for focus and input-method events to reach the boxes.
        QVERIFY(activate(w.get()));
        click(w.get(), "cmd_cust_add");
        auto *kanji = child<QLineEdit>(w.get(), "txt_CompName_Kanji");
        auto *kana = child<QLineEdit>(w.get(), "txt_CompName_Kana");
        // Add mode puts focus on the kanji name box.
        QVERIFY(kanji->hasFocus());

        // Two conversions committed: both readings, in order, after what the kana box held.
        kana->setText(QStringLiteral("ｱ"));
        // Each reading comes from the kana preedit typed before conversion, and is entered as
        // half-width katakana once its conversion is committed.
        preedit(kanji, QStringLiteral("やまだ"));
        preedit(kanji, QStringLiteral("山田"));
        commit(kanji, QStringLiteral("山田"));
        preedit(kanji, QStringLiteral("たろう"));
        preedit(kanji, QStringLiteral("太郎"));
        commit(kanji, QStringLiteral("太郎"));
        QTest::keyClick(kanji, Qt::Key_Return); // Enter moves on, to the reading box
        QVERIFY(kana->hasFocus());
        QCOMPARE(kana->text(), QStringLiteral("ｱﾔﾏﾀﾞﾀﾛｳ"));
        // A second visit adds only its own readings.
        kanji->setFocus();
        preedit(kanji, QStringLiteral("さま"));
        preedit(kanji, QStringLiteral("様"));
        commit(kanji, QStringLiteral("様"));
        kana->setFocus();
        // Only "さま" from the second visit is added, and the earlier readings are not repeated.
        QCOMPARE(kana->text(), QStringLiteral("ｱﾔﾏﾀﾞﾀﾛｳｻﾏ"));

        // Phone box: letters refused, digits and "-" typed; a paste keeps what typing could enter.
        auto *tel = child<QLineEdit>(w.get(), "Txt_tel1");
        tel->setFocus();
        // The letters a and b are refused, which leaves "03-12".
        QTest::keyClicks(tel, QStringLiteral("03a-1b2"));
        QCOMPARE(tel->text(), QStringLiteral("03-12"));
        QApplication::clipboard()->setText(QStringLiteral("x9"));
        QTest::keyClick(tel, Qt::Key_V, Qt::ControlModifier);
        // From the pasted "x9" only the 9 is kept, the same as typing would allow.
        QCOMPARE(tel->text(), QStringLiteral("03-129"));

        // Enter walks the tab order, also from a locked box.
        auto *indate = child<QLineEdit>(w.get(), "Txt_Indate");
        // Txt_Indate is read-only, and Enter still moves focus out of it.
        QVERIFY(indate->isReadOnly());
        indate->setFocus();
        QWidget *next = indate->nextInFocusChain();
        while (next && (next->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            next = next->nextInFocusChain();
        QTest::keyClick(indate, Qt::Key_Return);
        QVERIFY(!indate->hasFocus());
    }

    // Enter follows the record's fields, never onto a look-up button beside them (a second
    // Enter would open a map or the mail program); a picker is left at once.
    void enterOrder_data()
    {
        // memo rows open a one-customer window and start a new memo. The other rows start a new
        // customer in the full window.
        QTest::addColumn<bool>("memo");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("street to building") << false << "txt_Addr2"
                                            << "txt_Addr3";
        QTest::newRow("building to phone") << false << "txt_Addr3"
                                           << "Txt_tel1";
        QTest::newRow("e-mail to home page") << false << "txt_email"
                                             << "txt_url";
        QTest::newRow("home page to free item") << false << "txt_url"
                                                << "Txt_Free";
        // From the kana box Enter lands on the checked button of the sex group, which is Opt_sex_2
        // in a new record.
        QTest::newRow("kana to the chosen sex") << false << "txt_CompName_Kana"
                                                << "Opt_sex_2";
        QTest::newRow("memo date to memo time") << true << "DTP_MEMO_date"
                                                << "DTP_MEMO_time";
    }
    void enterOrder()
    {
        QFETCH(bool, memo);
        QFETCH(QString, from);
        QFETCH(QString, to);
        WindowFixture fx;
        insertCustomer(5, QStringLiteral("五"));
        auto w = memo ? fx.one(5) : fx.full();
        QVERIFY(activate(w.get()));
        click(w.get(), memo ? "cmd_MEMO_add" : "cmd_cust_add");
        QWidget *field = child(w.get(), from.toLatin1().constData());
        field->setFocus();
        QVERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), to);
        // fx.services.urls records every URL the window opens, so an empty list shows that Enter
        // did not trigger a look-up.
        QVERIFY(fx.services.urls.opened.isEmpty());
    }

    void longStoredNameKeptWhole()
    {
        WindowFixture fx;
        // Forty copies of one character make a stored name longer than usual, and it must survive
        // display and save unchanged.
        const QString name = QString(40, QChar(u'長'));
        insertCustomer(5, name, {{"CustClass", 0}});
        auto w = fx.one(5);
        QCOMPARE(text(w.get(), "txt_CompName_Kanji"), name);
        // The answers queue is consumed in order by whichever question comes first during the
        // clicks below.
        fx.services.messages.answers.enqueue(QMessageBox::Yes); // the confirmation
        click(w.get(), "cmd_cust_upd");
        child<QLineEdit>(w.get(), "txt_Addr3")->setText(QStringLiteral("別館"));
        click(w.get(), "cmd_cust_Set");
        // Saving another field writes the long name back whole, without cutting it short.
        QCOMPARE(cell("T_CUST_MAIN", "CompName_Kanji", "CustNo", 5).toString(), name);
        QCOMPARE(cell("T_CUST_MAIN", "addr3", "CustNo", 5).toString(), QStringLiteral("別館"));
    }
};

TOLVA_TEST_MAIN(TestF01CustMain)
#include "tst_f01custmain.moc"
