/*
 * Tests of the customer window's search list: opening the condition dialog from Cmd_SR, filling
 * Lsv_SRList and the summary labels, stepping with cmd_up and cmd_down across sorts and refills,
 * clicking rows, and clearing the search. The dialog runs modally, so onDialog queues its actions
 * on a zero timer before the click that opens it, and the timer fires inside the dialog's event
 * loop. Each test starts from a new fixture with customers 7 and 45 of type 0 and 123456 of type
 * 1.
 */
#include "CustomerRows.h"
#include "WindowFixture.h"
#include "customer/F01_CUST_SR.h"
#include "testsupport/TestMain.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QTreeView>

using namespace tolva;
using namespace tolva::customer;
using namespace tolva::customer::test;
using tolva::test::addCustomer;

namespace {

// Converts the UTF-8 literals used for names and labels.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Acts on the condition dialog once the window under test has shown it modally.
void onDialog(std::function<void(F01_CUST_SR *)> act)
{
    // The zero timer first runs once the modal dialog's loop is turning, so activeModalWidget() is
    // the dialog. A failing QVERIFY returns only from this lambda. If act leaves the dialog open,
    // it is rejected so that the opening click returns.
    QTimer::singleShot(0, [act] {
        auto *d = qobject_cast<F01_CUST_SR *>(QApplication::activeModalWidget());
        QVERIFY(d);
        act(d);
        if (d->isVisible())
            d->reject();
    });
}

// The number column of the rows as shown.
QStringList listed(QTreeView *list)
{
    // Numbers are shown right-aligned to six characters, so customer 7 reads "    7" and 123456
    // reads "123456".
    QStringList out;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        out << list->model()->index(i, 1).data().toString();
    return out;
}

QString selectedNo(QTreeView *list)
{
    // The six-character padding is trimmed, and the result is empty when the list has no current
    // row.
    const QModelIndex current = list->currentIndex();
    return current.isValid() ? current.siblingAtColumn(1).data().toString().trimmed() : QString();
}

// A click on the shown row, as the user makes it.
void clickRow(QTreeView *list, int row)
{
    // The click targets the centre of the name cell in column 2; an invalid rect means the row is
    // not on screen.
    const QRect r = list->visualRect(list->model()->index(row, 2));
    QVERIFY(r.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

class TestSearchNavigation : public QObject
{
    Q_OBJECT

private:
    // Recreated per test, so the three customers from init are the whole database.
    std::unique_ptr<WindowFixture> fx;

private slots:
    void init()
    {
        fx = std::make_unique<WindowFixture>();
        addCustomer(7, {{"CustType", 0}, {"CompName_Kanji", u("山田商店")}, {"CompName_Kana", u("ﾔﾏﾀﾞ")}});
        addCustomer(45, {{"CustType", 0}, {"CompName_Kanji", u("田中工業")}});
        addCustomer(123456, {{"CustType", 1}, {"CompName_Kanji", u("山本")}});
    }
    void cleanup() { fx.reset(); }

    // With 区分 ticked and its first option, 顧客, the list shows 7 and 45. A cancelled second opening
    // keeps the SQL, the list and the labels, and drops the changed option. 田 matches 山田商店 and
    // 田中工業 but not 山本. m_Int_OK_Flg is 1 after an accepted search and 0 after a cancel.
    void searchFillsListAndSummary()
    {
        auto w = fx->full();
        onDialog([](F01_CUST_SR *d) {
            QCOMPARE(d->objectName(), QStringLiteral("F01_CUST_SR"));
            d->Chk_SR[CondKubun]->setChecked(true);
            QTest::mouseClick(d->Cmd_SR, Qt::LeftButton);
        });
        click(w.get(), "Cmd_SR");
        QCOMPARE(w->m_Int_OK_Flg, 1);
        QCOMPARE(listed(child<QTreeView>(w.get(), "Lsv_SRList")), QStringList({"    7", "   45"}));
        QCOMPARE(child<QLabel>(w.get(), "lbl_SrCnt")->text(), u("2件"));
        QCOMPARE(child<QLabel>(w.get(), "lbl_SRkubun_B")->text(), u("顧客"));
        QCOMPARE(child<QLabel>(w.get(), "Lbl_SRcomp_B")->text(), QString());
        QCOMPARE(selectedNo(child<QTreeView>(w.get(), "Lsv_SRList")), QStringLiteral("7"));

        // The next opening gets the summary as its presets; a cancel changes nothing.
        click(w.get(), "cmd_down");
        const BoundSql before = w->m_STR_SR_SQL;
        onDialog([](F01_CUST_SR *d) {
            QVERIFY(d->Chk_SR[CondKubun]->isChecked());
            QVERIFY(d->Opt_kubun[0]->isChecked());
            d->Opt_kubun[1]->setChecked(true);
            QTest::mouseClick(d->Cmd_Cancel, Qt::LeftButton);
        });
        click(w.get(), "Cmd_SR");
        QCOMPARE(w->m_Int_OK_Flg, 0);
        QCOMPARE(w->m_STR_SR_SQL.sql, before.sql);
        QCOMPARE(child<QLabel>(w.get(), "lbl_SRkubun_B")->text(), u("顧客"));
        QCOMPARE(listed(child<QTreeView>(w.get(), "Lsv_SRList")).size(), 2);
        QCOMPARE(selectedNo(child<QTreeView>(w.get(), "Lsv_SRList")), QStringLiteral("45"));

        // A new search selects the shown customer again, by number.
        onDialog([](F01_CUST_SR *d) {
            d->Chk_SR[CondKubun]->setChecked(false);
            d->Chk_SR[CondName]->setChecked(true);
            d->Txt_SRcomp->setText(u("田"));
            QTest::mouseClick(d->Cmd_SR, Qt::LeftButton);
        });
        click(w.get(), "Cmd_SR");
        QCOMPARE(listed(child<QTreeView>(w.get(), "Lsv_SRList")), QStringList({"    7", "   45"}));
        QCOMPARE(selectedNo(child<QTreeView>(w.get(), "Lsv_SRList")), QStringLiteral("45"));
        QCOMPARE(child<QLabel>(w.get(), "lbl_SRkubun_B")->text(), QString());
        QCOMPARE(child<QLabel>(w.get(), "Lbl_SRcomp_B")->text(), u("田"));
    }

    // Customers 1000 to 6000 add 5001 of type 0, so with 7 and 45 the search counts 5003 and asks.
    // No leaves the dialog open, onDialog then rejects it, and the window keeps no SQL, no kind
    // label and an empty list.
    void countQuestionNoLeavesTheWindow()
    {
        auto w = fx->full();
        {
            Transaction t;
            for (int i = 1000; i < 6001; ++i)
                addCustomer(i, {{"CustType", 0}});
            t.commit();
        }
        fx->services.messages.answers << QMessageBox::No;
        onDialog([](F01_CUST_SR *d) {
            d->Chk_SR[CondKubun]->setChecked(true);
            QTest::mouseClick(d->Cmd_SR, Qt::LeftButton);
            QVERIFY(d->isVisible()); // the dialog stays after No
        });
        click(w.get(), "Cmd_SR");
        QCOMPARE(w->m_Int_OK_Flg, 0);
        QVERIFY(w->m_STR_SR_SQL.isEmpty());
        QCOMPARE(child<QLabel>(w.get(), "lbl_SRkubun_B")->text(), QString());
        QCOMPARE(child<QTreeView>(w.get(), "Lsv_SRList")->model()->rowCount(), 0);
    }

    // The statement is set directly and the list filled without the dialog. The step buttons stop
    // at both ends without wrapping, and lbl_CustNo zero-pads to six digits, so 45 becomes 000045.
    void stepButtons()
    {
        auto w = fx->full();
        w->m_STR_SR_SQL = allCustomers();
        w->SR_List_View(w->m_STR_SR_SQL);
        QCOMPARE(listed(child<QTreeView>(w.get(), "Lsv_SRList")), QStringList({"    7", "   45", "123456"}));
        click(w.get(), "cmd_up"); // first row: nothing
        QCOMPARE(selectedNo(child<QTreeView>(w.get(), "Lsv_SRList")), QStringLiteral("7"));
        click(w.get(), "cmd_down");
        QCOMPARE(selectedNo(child<QTreeView>(w.get(), "Lsv_SRList")), QStringLiteral("45"));
        QCOMPARE(w->curCustNo(), QStringLiteral("45"));
        QCOMPARE(child<QLabel>(w.get(), "lbl_CustNo")->text(), QStringLiteral("000045"));
        click(w.get(), "cmd_down");
        click(w.get(), "cmd_down"); // last row: no wrap
        QCOMPARE(selectedNo(child<QTreeView>(w.get(), "Lsv_SRList")), QStringLiteral("123456"));

        // After a header sort the buttons follow the shown order. The first click sorts
        // descending, the second ascending.
        child<QTreeView>(w.get(), "Lsv_SRList")->header()->sectionClicked(2);
        QCOMPARE(listed(child<QTreeView>(w.get(), "Lsv_SRList")), QStringList({"   45", "    7", "123456"}));
        QCOMPARE(selectedNo(child<QTreeView>(w.get(), "Lsv_SRList")),
            QStringLiteral("123456")); // the selection moves along
        child<QTreeView>(w.get(), "Lsv_SRList")->header()->sectionClicked(2); // 山本, 山田商店, 田中工業
        QCOMPARE(listed(child<QTreeView>(w.get(), "Lsv_SRList")), QStringList({"123456", "    7", "   45"}));
        click(w.get(), "cmd_up"); // now the first row
        QCOMPARE(selectedNo(child<QTreeView>(w.get(), "Lsv_SRList")), QStringLiteral("123456"));
        click(w.get(), "cmd_down");
        QCOMPARE(selectedNo(child<QTreeView>(w.get(), "Lsv_SRList")), QStringLiteral("7"));
        QCOMPARE(w->curCustNo(), QStringLiteral("7"));

        // A refill keeps the sort and selects the shown customer again; the No column keeps
        // the statement's numbering.
        w->SR_List_View(w->m_STR_SR_SQL);
        QCOMPARE(listed(child<QTreeView>(w.get(), "Lsv_SRList")), QStringList({"123456", "    7", "   45"}));
        // Column 0 keeps the row's position in the statement's result: 123456 is third there,
        // although it is shown first.
        QCOMPARE(child<QTreeView>(w.get(), "Lsv_SRList")->model()->index(0, 0).data().toString(),
            QStringLiteral("3"));
        QCOMPARE(selectedNo(child<QTreeView>(w.get(), "Lsv_SRList")), QStringLiteral("7"));
        click(w.get(), "cmd_down");
        click(w.get(), "cmd_down"); // last shown row: no wrap
        QCOMPARE(selectedNo(child<QTreeView>(w.get(), "Lsv_SRList")), QStringLiteral("45"));
        QCOMPARE(child<QLabel>(w.get(), "lbl_CustNo")->text(), QStringLiteral("000045"));

        // A click on a row loads its customer.
        clickRow(child<QTreeView>(w.get(), "Lsv_SRList"), 0);
        QCOMPARE(selectedNo(child<QTreeView>(w.get(), "Lsv_SRList")), QStringLiteral("123456"));
        QCOMPARE(w->curCustNo(), QStringLiteral("123456"));
        QCOMPARE(child<QLabel>(w.get(), "lbl_CustNo")->text(), QStringLiteral("123456"));
    }

    // Cmd_SRCLS empties the statement, the list, the count and the summary labels, and curCustNo
    // becomes "0". The step buttons then do nothing, and the next dialog opens with no condition
    // ticked because no summary is left.
    void clearForgetsTheSearch()
    {
        auto w = fx->full();
        w->m_STR_SR_SQL = allCustomers();
        w->SR_List_View(w->m_STR_SR_SQL);
        child<QLabel>(w.get(), "Lbl_SRcomp_B")->setText(u("山"));
        click(w.get(), "Cmd_SRCLS");
        QVERIFY(w->m_STR_SR_SQL.isEmpty());
        QCOMPARE(w->curCustNo(), QStringLiteral("0"));
        QCOMPARE(child<QTreeView>(w.get(), "Lsv_SRList")->model()->rowCount(), 0);
        QCOMPARE(child<QLabel>(w.get(), "lbl_SrCnt")->text(), QString());
        QCOMPARE(child<QLabel>(w.get(), "Lbl_SRcomp_B")->text(), QString());
        click(w.get(), "cmd_up"); // empty list: nothing
        click(w.get(), "cmd_down");
        QCOMPARE(child<QTreeView>(w.get(), "Lsv_SRList")->model()->rowCount(), 0);
        onDialog([](F01_CUST_SR *d) {
            for (int i = 0; i <= 12; ++i)
                QVERIFY(!d->Chk_SR[size_t(i)]->isChecked());
        });
        click(w.get(), "Cmd_SR");
    }
};

TOLVA_TEST_MAIN(TestSearchNavigation)
#include "tst_searchnavigation.moc"
