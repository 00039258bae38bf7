/*
 * Drives F12_MEMO_SR through its widgets against fixture customers and memos. It covers word
 * matching in all-word and any-word mode, ordering by customer update, refusal of blank input, and
 * which row is selected after repeated searches, after a clear and after the detail window
 * returns. It also checks the one-line display of long memos. init builds a fresh fixture and
 * registers the windows that the detail button opens.
 */
#include "customer/tests/CustomerRows.h"
#include "customer/tests/WindowFixture.h"
#include "search/F12_MEMO_SR.h"
#include "search/SearchWindows.h"
#include "testsupport/TestMain.h"

#include <QPlainTextEdit>
#include <QRadioButton>

using namespace tolva;
using namespace tolva::search;
using tolva::customer::test::WindowFixture;
using tolva::test::addCustomer;
using tolva::test::addMemo;

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Column 3 holds the memo text.
QStringList memoTexts(QTreeWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        out << l->topLevelItem(i)->text(3);
    return out;
}

} // namespace

class TestMemoSearch : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> fx;

private slots:
    void init()
    {
        fx = std::make_unique<WindowFixture>();
        search::registerWindows();
        // Customer 2 was updated later than 1, so its memos list first; customer 3 is deleted, so
        // memo 5 never appears.
        addCustomer(1, {{"CompName_Kanji", u("山田")}, {"LastUpdate", "2026/03/01 00:00:00"}});
        addCustomer(2, {{"CompName_Kanji", u("田中")}, {"LastUpdate", "2026/03/09 00:00:00"}});
        addCustomer(3, {{"CompName_Kanji", u("削除済")}, {"DelDate", "2026/03/09 00:00:00"}});
        addMemo(1, 1, u("It’s 見積 請求"), {{"NewDate", "2026/03/01 10:00:00"}});
        addMemo(2, 1, u("見積"), {{"NewDate", "2026/03/02 10:00:00"}});
        addMemo(3, 2, u("請求"), {{"NewDate", "2026/03/03 10:00:00"}});
        // Memo 4 is deleted and memo 6 has NULL text; neither may be found.
        addMemo(4, 2, u("見積 請求"), {{"DelDate", "2026/03/04 00:00:00"}});
        addMemo(5, 3, u("見積 請求"));
        addMemo(6, 2, QVariant());
        addMemo(7, 2, u("その他"));
    }
    void cleanup() { fx.reset(); }

    void words_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("anyWord");
        QTest::addColumn<QStringList>("memos");
        // The typed ASCII apostrophe must find the stored typographic one in memo 1.
        QTest::newRow("quote finds the stored mark") << "It's" << false << QStringList {u("It’s 見積 請求")};
        // The wide space separates the words, and only memo 1 holds both.
        QTest::newRow("all words within one memo")
            << u("見積　請求") << false << QStringList {u("It’s 見積 請求")};
        // Customer 2's memo 3 comes first; customer 1's memos follow by memo number, 1 then 2.
        QTest::newRow("any word, newest customer first")
            << u("見積 請求") << true << QStringList {u("請求"), u("It’s 見積 請求"), u("見積")};
        QTest::newRow("two blanks add nothing in any-word mode")
            << u("請求  請求") << true << QStringList {u("請求"), u("It’s 見積 請求")};
        QTest::newRow("nothing") << u("納品") << false << QStringList {};
    }

    void words()
    {
        QFETCH(QString, typed);
        QFETCH(bool, anyWord);
        QFETCH(QStringList, memos);
        F12_MEMO_SR w;
        w.Txt_SRMemo->setText(typed);
        // Button 0 is all words and button 1 is any word.
        w.Opt_Memo[anyWord ? 1 : 0]->setChecked(true);
        w.Cmd_SR_Click();
        QCOMPARE(memoTexts(w.Lsv_MEMO_List), memos);
        QCOMPARE(w.lbl_SrCnt->text(), QString::number(memos.size()) + u("件"));
        if (memos.isEmpty())
            QCOMPARE(fx->services.messages.last().text, u("検索結果は０件です"));
    }

    void blanksAreRefused()
    {
        F12_MEMO_SR w;
        // Wide and narrow blanks only, which leave no word.
        w.Txt_SRMemo->setText(u("　 "));
        w.Cmd_SR_Click();
        QCOMPARE(fx->services.messages.last().text, u("メモ内容を指定してください。"));
    }

    void reselection()
    {
        addMemo(8, 1, u("見積 再"));
        F12_MEMO_SR w;
        w.show(); // the search runs again only from a shown window
        w.Txt_SRMemo->setText(u("見積"));
        w.Cmd_SR_Click();
        // The first search selects the first row; three of customer 1's memos match "見積".
        QCOMPARE(w.Lsv_MEMO_List->currentItem()->text(0), QStringLiteral("1")); // row 1
        QCOMPARE(w.Txt_Memo->toPlainText(), u("It’s 見積 請求"));
        QCOMPARE(w.lbl_CompName->text(), u("山田"));
        QTest::mouseClick(w.cmd_up, Qt::LeftButton); // first row: nothing
        QCOMPARE(w.Lsv_MEMO_List->indexOfTopLevelItem(w.Lsv_MEMO_List->currentItem()), 0);
        w.Cmd_SR_Click(); // three memos of customer 1: the last of its rows
        QCOMPARE(w.Lsv_MEMO_List->indexOfTopLevelItem(w.Lsv_MEMO_List->currentItem()), 2);
        QTest::mouseClick(w.cmd_down, Qt::LeftButton); // last row: nothing
        QCOMPARE(w.Lsv_MEMO_List->indexOfTopLevelItem(w.Lsv_MEMO_List->currentItem()), 2);
        // Clearing forgets the last customer, so the next search selects the first row again.
        QTest::mouseClick(w.Cmd_SRCLS, Qt::LeftButton);
        QCOMPARE(w.m_Str_LastCustNo, QString());
        w.Txt_SRMemo->setText(u("請求"));
        w.Cmd_SR_Click();
        QCOMPARE(w.Lsv_MEMO_List->indexOfTopLevelItem(w.Lsv_MEMO_List->currentItem()), 0);

        // The opened detail window reports an update and closes at once, which makes the memo
        // window search again and pick up memo 3's changed text.
        fx->opener.onShown = [](QWidget *opened) {
            globals().custUpdFlg = 1;
            opened->close();
        };
        db().exec(BoundSql("UPDATE T_MEMO SET ST_MEMO = '請求 済' WHERE MEMO_KnrNo = 3"));
        QTest::mouseClick(w.cmd_det, Qt::LeftButton);
        // Row 0 of the "請求" search is memo 3 of customer 2, the customer the detail button hands
        // on.
        QCOMPARE(globals().selCustNo, 2L);
        QCOMPARE(w.Txt_Memo->toPlainText(), u("請求 済")); // searched again
    }

    // A hit of many lines is one row of one line, like a one-line hit; the detail holds the
    // whole memo.
    void longMemoIsOneRow()
    {
        QStringList lines;
        for (int i = 1; i <= 60; ++i)
            lines << u("長文%1行目").arg(i);
        // Sixty lines joined with CRLF.
        addMemo(8, 1, lines.join(QStringLiteral("\r\n")));
        addMemo(9, 2, u("短文"));
        F12_MEMO_SR w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const auto rowHeight = [&w](const QString &word) {
            w.Txt_SRMemo->setText(word);
            w.Cmd_SR_Click();
            return w.Lsv_MEMO_List->visualItemRect(w.Lsv_MEMO_List->topLevelItem(0)).height();
        };
        const int one = rowHeight(u("短文"));
        QVERIFY(one > 0);
        QCOMPARE(rowHeight(u("長文")), one);
        // In the list the lines are joined with single spaces, while the detail below keeps all
        // sixty lines.
        QCOMPARE(memoTexts(w.Lsv_MEMO_List), QStringList {lines.join(QLatin1Char(' '))});
        QCOMPARE(w.Txt_Memo->toPlainText().count(u("行目")), 60);
    }
};

TOLVA_TEST_MAIN(TestMemoSearch)
#include "tst_memosearch.moc"
