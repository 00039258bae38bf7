/*
 * Tests of the search-condition dialog for both targets, the customer window and the workbench.
 * Each test opens the dialog with preset summaries, drives it with clicks and keys, and checks
 * focus, enabled inputs, tab and Enter order, and how presets turn into the result summary and
 * conditions. It also covers refusals, the large-count question and waits for another PC's lock.
 * init builds a fresh WindowFixture with three customers, one of them deleted, plus an industry
 * table before every test and data row. Message boxes go to the fixture's recording service, whose
 * answers are queued before the click that asks.
 */
#include "CustomerRows.h"
#include "WindowFixture.h"
#include "common/ErrorText.h"
#include "common/VbColor.h"
#include "customer/F01_CUST_SR.h"
#include "customer/SearchSql.h"
#include "testsupport/LockWaitProbe.h"
#include "testsupport/TestMain.h"
#include "ui/LockWaitFeedback.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

using namespace tolva;
using namespace tolva::customer;
using namespace tolva::customer::test;
using tolva::test::addCustomer;

// Registering SearchTarget lets it serve as a QTest data column in the _data functions below.
Q_DECLARE_METATYPE(SearchTarget)

namespace {

// Japanese literals in this file are UTF-8, so every comparison with widget text goes through this
// helper.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// The presets are stored in m_SR before prepare(), so prepare() sees them when it sets ticks,
// values and the first focus. The caller owns the dialog, and reassigning the pointer destroys the
// previous one.
std::unique_ptr<F01_CUST_SR> openDialog(SearchTarget target, const SearchSummary &presets = {})
{
    auto d = std::make_unique<F01_CUST_SR>(target);
    d->m_SR = presets;
    d->prepare();
    activate(d.get());
    return d;
}

// Climbs from the focus widget to the nearest ancestor that has an object name, so a date edit's
// unnamed inner line edit reports as DTP_…. The result is empty when nothing has focus or no
// ancestor is named.
QString focusName()
{
    QWidget *w = QApplication::focusWidget();
    // A date edit's inner line edit answers for its picker.
    while (w && w->objectName().isEmpty())
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}

// Processing events after the key lets any queued focus move land before the next focusName()
// check.
void press(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
    QCoreApplication::processEvents();
}

// A condition box counts as red when its WindowText colour is the CaptionFocus colour; tickRules
// expects this on the box whose input was just given focus.
bool isRed(QWidget *w)
{
    return w->palette().color(QPalette::WindowText) == vbColor(vbcolors::CaptionFocus);
}

// Fills every text, range and option condition, so condition boxes 0 to 12 are ticked when this is
// used as presets. mailOnly and dmOnly stay unset, and presetsRoundTrip sets them per target.
SearchSummary everyCondition()
{
    SearchSummary s;
    s.kubun = u("未顧客");
    s.custNo = "12";
    s.custClass = u("個人");
    s.tel = "03-1234";
    s.name = u("山田");
    s.todo = u("東京都");
    s.shiku = u("中央区");
    s.addr = u("銀座");
    s.gyoDai = u("食料品小売");
    s.birthMonthFrom = "7", s.birthDayFrom = "1", s.birthMonthTo = "7", s.birthDayTo = "31";
    s.biko = u("赤 青");
    s.memo = u("見積");
    s.custDateFrom = "2026/01/02", s.custDateTo = "2026/03/04";
    s.memoDateFrom = "2025/12/31", s.memoDateTo = "2026/01/01";
    s.free = "ABC";
    return s;
}

} // namespace

class TestSearchDialog : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and reset in cleanup, so every test function and every data row starts
    // from a new database.
    std::unique_ptr<WindowFixture> fx;

private slots:
    void init()
    {
        fx = std::make_unique<WindowFixture>();
        masterCache().compInfo.Todo = u("東京都");
        addCustomer(1,
            {{"CustType", 0}, {"CustClass", 0}, {"GyoDai", u("食料品小売")}, {"CompName_Kanji", u("山田")}});
        addCustomer(2, {{"CustType", 1}, {"CustClass", 1}, {"GyoDai", u("衣料品小売")}});
        addCustomer(3,
            {{"CustType", 0}, {"CustClass", 1}, {"DelDate", "2026/01/01 00:00:00"}, {"GyoDai", u("建設")}});
        // Only 衣料品小売 and 食料品小売 appear in the dialog's industry list. 建設 is in this table, but the
        // one customer holding it is deleted.
        db().exec(
            BoundSql(u("INSERT INTO QRX_SUB_GCD (GyoDaiName, GyoChuName) VALUES ('小売業','衣料品小売'),"
                       " ('小売業','食料品小売'), ('建設業','建設')")));
    }
    // Destroying the fixture between tests keeps one test's customers and settings out of the
    // next.
    void cleanup() { fx.reset(); }

    // The keyboard starts where the user goes on, and shows there: in the last search's first
    // ticked condition (digits typed at once land in its box), else on 区分 with its frame.
    void startsWhereTheUserGoesOn_data()
    {
        // preset is a comma-separated list of the summary fields to fill; expected is the object
        // name that should end up with focus.
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing ticked") << ""
                                        << "Chk_SR_0";
        QTest::newRow("customer number") << "custNo"
                                         << "Txt_SRno";
        QTest::newRow("customer number and name") << "custNo,name"
                                                  << "Txt_SRno";
        QTest::newRow("name") << "name"
                              << "Txt_SRcomp";
        QTest::newRow("kind") << "kubun"
                              << "Opt_kubun_1";
    }
    // With both number and name preset, focus goes to Txt_SRno, the earlier condition. Typing
    // "345" into it must then append to the preset "12", which is why only contains() is checked.
    void startsWhereTheUserGoesOn()
    {
        QFETCH(QString, preset);
        QFETCH(QString, expected);
        SearchSummary s;
        // contains() is used so that "custNo,name" fills both fields.
        if (preset.contains(QLatin1String("custNo")))
            s.custNo = "12";
        if (preset.contains(QLatin1String("name")))
            s.name = u("山田");
        if (preset.contains(QLatin1String("kubun")))
            s.kubun = u("未顧客");
        auto d = openDialog(SearchTarget::CustomerMain, s);
        QTRY_COMPARE(focusName(), expected);
        // WA_KeyboardFocusChange makes the focused widget draw its focus frame, as after a
        // keyboard move.
        QVERIFY(d->testAttribute(Qt::WA_KeyboardFocusChange)); // the focus frame shows
        if (expected == QLatin1String("Txt_SRno")) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("345"));
            QVERIFY2(d->Txt_SRno->text().contains(QStringLiteral("345")), qPrintable(d->Txt_SRno->text()));
        }
    }

    // With no presets, none of the 13 condition boxes is ticked, and the inputs belonging to those
    // conditions are disabled.
    void firstOpening()
    {
        auto d = openDialog(SearchTarget::CustomerMain);
        QCOMPARE(d->objectName(), QStringLiteral("F01_CUST_SR"));
        QVERIFY(d->windowTitle().contains(u("-検索条件指定-")));
        for (int i = 0; i <= 12; ++i) {
            QVERIFY(!d->Chk_SR[size_t(i)]->isChecked());
        }
        // On the customer window there is no box 13; tickRules shows that Chk_SR_13 is the mail
        // filter on the workbench.
        QVERIFY(!d->Chk_SR[13]);
        for (QWidget *w : {static_cast<QWidget *>(d->Txt_SRno), static_cast<QWidget *>(d->cbo_SRTodo),
                 static_cast<QWidget *>(d->Opt_kubun[0]), static_cast<QWidget *>(d->DTP_SRCustA),
                 static_cast<QWidget *>(d->Opt_Memo[1])})
            QVERIFY(!w->isEnabled());
        QCOMPARE(d->cbo_SRTodo->currentText(), u("東京都"));
        QCOMPARE(d->cbo_SRShiku->count(), 3); // empty entry, 千代田区, 中央区
        QCOMPARE(d->cbo_SRShiku->currentIndex(), 0);
        QStringList industries;
        for (int i = 0; i < d->cbo_SRGyoDai->count(); ++i)
            industries << d->cbo_SRGyoDai->itemText(i);
        // The list is an empty entry followed by the industries held by live customers; 建設 is
        // missing because only deleted customer 3 has it.
        QCOMPARE(industries, QStringList({QString(), u("衣料品小売"), u("食料品小売")}));
        QCOMPARE(d->DTP_SRMemoB->date(), QDate(2026, 4, 1));
        QCOMPARE(d->Lbl_CustCnt->text(), u("1件"));
        QCOMPARE(d->Lbl_NoCustCnt->text(), u("1件"));
        QCOMPARE(d->Lbl_ClassCnt1->text(), u("1件"));
        QCOMPARE(d->Lbl_ClassCnt2->text(), u("1件"));
        QCOMPARE(d->Chk_SR[12]->text(), u("フリー項目"));
        // The unticked boxes of the memo rows are drawn white inside, not in the row colour.
        for (int i : {9, 11}) {
            // The pixel tested is the centre of the indicator rectangle as the style lays it out,
            // taken from the check box's own grab.
            QCheckBox *chk = d->Chk_SR[size_t(i)];
            QStyleOptionButton opt;
            opt.initFrom(chk);
            const QPoint inside
                = chk->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, chk).center();
            QCOMPARE(QColor(chk->grab().toImage().pixel(inside)), QColor(Qt::white));
        }
        // Neither button becomes the default while a field has focus, so Return there moves focus
        // instead of pressing a button, as enterFollowsTheTabOrder checks.
        QVERIFY(!d->Cmd_SR->autoDefault() && !d->Cmd_Cancel->autoDefault());
    }

    void defaultEndDay_data()
    {
        // The rows cover months of 31, 28 (common year), 29 (leap year 2028) and 30 days, plus
        // December at the year's end.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("lastDay");
        QTest::newRow("January") << QDate(2026, 1, 15) << "1"
                                 << "31";
        QTest::newRow("February, common year") << QDate(2026, 2, 28) << "2"
                                               << "28";
        QTest::newRow("February, leap year") << QDate(2028, 2, 1) << "2"
                                             << "29";
        QTest::newRow("April") << QDate(2026, 4, 30) << "4"
                               << "30";
        QTest::newRow("December") << QDate(2026, 12, 31) << "12"
                                  << "31";
    }

    // With the clock fixed on a date, the birthday range defaults to the whole current month. For
    // example, 2028-02-01 gives 2/1 to 2/29.
    void defaultEndDay()
    {
        QFETCH(QDate, today);
        QFETCH(QString, month);
        QFETCH(QString, lastDay);
        fx->services.clock.current = QDateTime(today, QTime(10, 0));
        auto d = openDialog(SearchTarget::Workbench);
        QCOMPARE(d->Cbo_SR_Birth_M_St->currentText(), month);
        QCOMPARE(d->Cbo_SR_Birth_D_St->currentText(), QStringLiteral("1"));
        QCOMPARE(d->Cbo_SR_Birth_M_Ed->currentText(), month);
        QCOMPARE(d->Cbo_SR_Birth_D_Ed->currentText(), lastDay);
    }

    void presetsRoundTrip_data()
    {
        // Each target runs the same round trip, because the two dialogs differ in how many
        // conditions they show.
        QTest::addColumn<SearchTarget>("target");
        QTest::newRow("customer window") << SearchTarget::CustomerMain;
        QTest::newRow("workbench") << SearchTarget::Workbench;
    }

    // The loop reads Chk_SR up to lastCondition(target). Since the customer window has no box 13,
    // its loop stops by 12, and only the workbench reaches index 14, the one index expected
    // unticked.
    void presetsRoundTrip()
    {
        QFETCH(SearchTarget, target);
        SearchSummary presets = everyCondition();
        presets.mailOnly = presets.dmOnly = target == SearchTarget::Workbench;
        auto d = openDialog(target, presets);
        for (int i = 0; i <= SearchSql::lastCondition(target); ++i)
            QCOMPARE(d->Chk_SR[size_t(i)]->isChecked(), i != 14);
        QVERIFY(d->Txt_SRcomp->isEnabled());
        QCOMPARE(d->cbo_SRShiku->currentText(), u("中央区"));
        QCOMPARE(d->DTP_SRMemoA->date(), QDate(2025, 12, 31));
        // The memo any-word option is absent from the summary, so the accepted summary still
        // equals the presets, and the dialog reopened from it goes back to Opt_Memo[0].
        d->Opt_Memo[1]->setChecked(true); // any-word mode is part of no label
        QTest::mouseClick(d->Cmd_SR, Qt::LeftButton);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(d->resultSummary(), presets);

        auto again = openDialog(target, d->resultSummary());
        QVERIFY(again->Opt_Memo[0]->isChecked());
        // The first dialog's conditions are set to all-words to match the reopened default. Its
        // summary text and the tail's bound values must then match the reopened dialog's exactly.
        SearchConditions before = d->conditions();
        before.memoAllWords = true;
        const SearchConditions after = again->conditions();
        QCOMPARE(SearchSql::summary(after, target), SearchSql::summary(before, target));
        QCOMPARE(SearchSql::tail(after, target).values, SearchSql::tail(before, target).values);
    }

    // 北海道 is not in the prefecture list and 建設 is not in the industry list. Both combos stay on
    // index 0, the empty entry, while the address condition is still ticked from the presets.
    void unmatchedPresetsLeaveTheEmptyEntry()
    {
        SearchSummary presets;
        presets.todo = u("北海道");
        presets.gyoDai = u("建設"); // held only by a deleted customer
        auto d = openDialog(SearchTarget::CustomerMain, presets);
        QVERIFY(d->Chk_SR[CondAddress]->isChecked());
        QCOMPARE(d->cbo_SRTodo->currentIndex(), 0);
        QCOMPARE(d->cbo_SRGyoDai->currentIndex(), 0);
    }

    // The clicks at (8, 8) land on the box's indicator. Ticking 名前 enables its field, moves focus
    // there and reddens the caption. Unticking disables the field but keeps its text. Ticking the
    // mail filter keeps focus on the box and takes the red off 名前.
    void tickRules()
    {
        auto d = openDialog(SearchTarget::Workbench);
        d->Txt_SRcomp->setText(u("山田"));
        QTest::mouseClick(d->Chk_SR[CondName], Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY(d->Txt_SRcomp->isEnabled());
        QCOMPARE(focusName(), QStringLiteral("Txt_SRcomp"));
        QVERIFY(isRed(d->Chk_SR[CondName]));
        QTest::mouseClick(d->Chk_SR[CondName], Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY(!d->Txt_SRcomp->isEnabled());
        QCOMPARE(d->Txt_SRcomp->text(), u("山田")); // unticking keeps the value
        QTest::mouseClick(d->Chk_SR[CondMail], Qt::LeftButton, {}, QPoint(8, 8));
        QCOMPARE(focusName(), QStringLiteral("Chk_SR_13")); // a filter keeps the focus
        QVERIFY(!isRed(d->Chk_SR[CondName]));
    }

    // Return steps through the inputs of the ticked conditions in tab order. A date picker keeps
    // focus on Return, and the dialog stays open with result 0. Once the date condition is
    // unticked, its pickers are skipped, so Return from the memo field goes to Cmd_SR, and a
    // second Return accepts.
    void enterFollowsTheTabOrder()
    {
        SearchSummary presets;
        presets.name = u("山田");
        presets.biko = u("赤");
        presets.memo = u("見積");
        presets.custDateFrom = "2026/01/01";
        auto d = openDialog(SearchTarget::CustomerMain, presets);
        d->Txt_SRcomp->setFocus();
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("Txt_SRBiko"));
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("Txt_SRMemo"));
        press(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("DTP_SRCustA"));
        press(Qt::Key_Return); // a date picker keeps the focus and picks no button
        QCOMPARE(focusName(), QStringLiteral("DTP_SRCustA"));
        QVERIFY(d->isVisible());
        QCOMPARE(d->result(), 0);
        d->Txt_SRMemo->setFocus();
        d->Chk_SR[CondCustDate]->setChecked(false);
        press(Qt::Key_Return); // the unticked pickers are skipped
        QCOMPARE(focusName(), QStringLiteral("Cmd_SR"));
        press(Qt::Key_Return); // Enter on the focused button presses it
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }

    // The row names are the object names of the dialog each target opens.
    void tabOrder_data()
    {
        QTest::addColumn<SearchTarget>("target");
        QTest::newRow("F01_CUST_SR") << SearchTarget::CustomerMain;
        QTest::newRow("F13_CUST_SR2") << SearchTarget::Workbench;
    }

    // The expected cycle runs through the condition boxes, then the inputs in layout order, the
    // two buttons and the biko and memo mode pairs, and back to Chk_SR_0.
    void tabOrder()
    {
        QFETCH(SearchTarget, target);
        auto d = openDialog(target, everyCondition());
        QStringList expected;
        for (int i = 0; i <= SearchSql::lastCondition(target); ++i)
            expected << QStringLiteral("Chk_SR_%1").arg(i);
        // An option pair is one stop, at its chosen option.
        const auto chosen = [&d](const char *group) {
            const QString first = QString::fromLatin1(group) + QStringLiteral("_0");
            const QString second = QString::fromLatin1(group) + QStringLiteral("_1");
            return d->findChild<QRadioButton *>(second)->isChecked() ? second : first;
        };
        // everyCondition's 未顧客 checks the second kind option, so this row proves the stop follows
        // the choice and not the first button.
        QVERIFY(d->findChild<QRadioButton *>(QStringLiteral("Opt_kubun_1"))->isChecked()); // not the first
        expected << QStringList {chosen("Opt_kubun"), "Txt_SRno", chosen("Opt_Class"), "Txt_SRtel",
            "Txt_SRcomp", "cbo_SRTodo", "cbo_SRShiku", "Txt_SRaddr", "cbo_SRGyoDai", "Cbo_SR_Birth_M_St",
            "Cbo_SR_Birth_D_St", "Cbo_SR_Birth_M_Ed", "Cbo_SR_Birth_D_Ed", "Txt_SRBiko", "Txt_SRMemo",
            "DTP_SRCustA", "DTP_SRCustB", "DTP_SRMemoA", "DTP_SRMemoB", "Txt_SRFree", "Cmd_SR", "Cmd_Cancel",
            chosen("Opt_Biko"), chosen("Opt_Memo"), "Chk_SR_0"};
        d->Chk_SR[0]->setFocus();
        // Up to four Tabs are pressed until the focused name changes, because a date edit takes a
        // Tab per field before leaving.
        QStringList seen {focusName()};
        for (int i = 1; i < expected.size(); ++i) {
            // A date picker walks through its own fields before the Tab leaves it.
            const QString from = focusName();
            for (int k = 0; k < 4 && focusName() == from; ++k)
                press(Qt::Key_Tab);
            seen << focusName();
        }
        QCOMPARE(seen, expected);
    }

    // Shift+Tab goes back along the Tab order, stop by stop, with every condition ticked and with
    // the number alone (the dialog reopened on its box): Tab then brings the keyboard back.
    void backtabRetracesTheTabOrder_data()
    {
        QTest::addColumn<bool>("numberOnly");
        QTest::newRow("every condition") << false;
        QTest::newRow("the number alone") << true;
    }
    // Walks 60 stops forward and 60 back from Txt_SRno. cycle is the index where the start name
    // reappears in forward. If that index is 30, forward[1..29] must equal the last 29 entries of
    // backward after its tail is reversed, so the first Backtab stop equals forward[29].
    void backtabRetracesTheTabOrder()
    {
        QFETCH(bool, numberOnly);
        SearchSummary presets = everyCondition();
        if (numberOnly) {
            presets = {};
            presets.custNo = "2";
        }
        auto d = openDialog(SearchTarget::CustomerMain, presets);
        // TabFocusReason makes the start look as if it were reached by Tab.
        d->Txt_SRno->setFocus(Qt::TabFocusReason);
        QStringList forward {focusName()}, backward {focusName()};
        for (int i = 0; i < 60; ++i) {
            const QString from = focusName();
            for (int k = 0; k < 4 && focusName() == from; ++k)
                press(Qt::Key_Tab);
            forward << focusName();
        }
        d->Txt_SRno->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 60; ++i) {
            const QString from = focusName();
            for (int k = 0; k < 4 && focusName() == from; ++k)
                press(Qt::Key_Backtab);
            backward << focusName();
        }
        std::reverse(backward.begin() + 1, backward.end());
        // The stops walked forward and backward are one cycle, the other way round.
        const qsizetype cycle = forward.indexOf(forward.first(), 1);
        // This rules out indexOf returning -1 (no cycle within 60 stops) or a cycle of a single
        // stop.
        QVERIFY(cycle > 1);
        QCOMPARE(backward.mid(backward.size() - cycle + 1), forward.mid(1, cycle - 1));
    }

    // With nothing ticked, Cmd_SR shows a warning (its text uses CRLF breaks), puts focus back on
    // the first condition box and leaves the dialog open with result 0.
    void refusedConditionKeepsTheDialog()
    {
        auto d = openDialog(SearchTarget::CustomerMain);
        QTest::mouseClick(d->Cmd_SR, Qt::LeftButton);
        QCOMPARE(fx->services.messages.last().text,
            u("検索条件が指定されていません。\r\n検索条件を指定してください。"));
        QCOMPARE(fx->services.messages.last().icon, QMessageBox::Warning);
        QCOMPARE(focusName(), QStringLiteral("Chk_SR_0"));
        QVERIFY(d->isVisible());
        QCOMPARE(d->result(), 0);
    }

    // A preset bypasses the key filter, so a non-digit reaches Cmd_SR. The critical box's title
    // names F13_CUST_SR2, the workbench dialog, and no SQL is produced.
    void pastedNumberIsAnError()
    {
        SearchSummary presets;
        presets.custNo = "12a"; // as pasted: the key filter does not see it
        auto d = openDialog(SearchTarget::Workbench, presets);
        QTest::mouseClick(d->Cmd_SR, Qt::LeftButton);
        QCOMPARE(fx->services.messages.last().title, QStringLiteral("F13_CUST_SR2(Cmd_SR_Click)"));
        QCOMPARE(fx->services.messages.last().icon, QMessageBox::Critical);
        QVERIFY(d->isVisible());
        QCOMPARE(d->result(), 0);
        QVERIFY(d->resultSql().isEmpty());
    }

    // Customers 10 to 5008 make 4999 more of type 0; with customer 1, 顧客 matches 5000, since
    // deleted customer 3 is not counted. At 5000 there is no question; adding customer 9 makes
    // 5001, which asks. No keeps the dialog open, and Yes accepts.
    void countQuestion()
    {
        {
            // One transaction holds the 4999 inserts.
            Transaction t;
            for (int i = 10; i < 10 + 4999; ++i)
                addCustomer(i, {{"CustType", 0}});
            t.commit();
        }
        SearchSummary presets;
        presets.kubun = u("顧客");
        auto d = openDialog(SearchTarget::CustomerMain, presets);
        QTest::mouseClick(d->Cmd_SR, Qt::LeftButton); // 5000: no question
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(fx->services.messages.shown.isEmpty());

        addCustomer(9, {{"CustType", 0}});
        d = openDialog(SearchTarget::CustomerMain, presets);
        // The answer is queued before the click, so the count question consumes it.
        fx->services.messages.answers << QMessageBox::No;
        QTest::mouseClick(d->Cmd_SR, Qt::LeftButton);
        QCOMPARE(fx->services.messages.last().text,
            u("検索結果の件数が多いです。\r\n\r\n件数：5001件\r\n\r\n結果表示に時間がかかります。継続してもよ"
              "ろしいですか？"));
        QVERIFY(d->isVisible());
        QCOMPARE(d->result(), 0);
        fx->services.messages.answers << QMessageBox::Yes;
        QTest::mouseClick(d->Cmd_SR, Qt::LeftButton);
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }

    // Cancel and Escape both reject and leave resultSql empty; Escape is sent from inside the
    // number field.
    void cancelAndEsc()
    {
        auto d = openDialog(SearchTarget::CustomerMain, everyCondition());
        QTest::mouseClick(d->Cmd_Cancel, Qt::LeftButton);
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QVERIFY(d->resultSql().isEmpty());
        d = openDialog(SearchTarget::CustomerMain, everyCondition());
        d->Txt_SRno->setFocus();
        QTest::keyClick(d->Txt_SRno, Qt::Key_Escape);
        QCOMPARE(d->result(), int(QDialog::Rejected));
    }
    // A search whose count waits for another PC shows the wait; 中止 ends it without a box and
    // the time-out with the lock-wait box under the dialog's title, both with the dialog open
    // and the typed condition kept for a retry.
    void searchWaitingForAnotherPc_data()
    {
        // There are four rows: each target, ended by 中止 or by time-out. title is the caption the
        // time-out box must carry.
        QTest::addColumn<SearchTarget>("target");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("abort");
        for (const bool abort : {true, false}) {
            const char *end = abort ? "中止" : "time-out";
            QTest::addRow("customer window, %s", end)
                << SearchTarget::CustomerMain << "F01_CUST_SR(Cmd_SR_Click)" << abort;
            QTest::addRow("workbench, %s", end)
                << SearchTarget::Workbench << "F13_CUST_SR2(Cmd_SR_Click)" << abort;
        }
    }
    // The busy timeout is 30 s when the watcher presses 中止, and 300 ms for the time-out rows, so
    // the wait ends on its own. A zero window delay shows the wait window at once.
    void searchWaitingForAnotherPc()
    {
        QFETCH(SearchTarget, target);
        QFETCH(QString, title);
        QFETCH(bool, abort);
        installLockWaitFeedback();
        setLockWaitWindowDelayMs(0);
        db().setBusyTimeoutMs(abort ? 30000 : 300);
        auto d = openDialog(target);
        QTest::mouseClick(d->Chk_SR[CondName], Qt::LeftButton, {}, QPoint(8, 8));
        d->Txt_SRcomp->setText(u("山田"));
        tolva::test::OtherPc other(fx->db.path());
        // The other connection takes the exclusive lock and writes, so the dialog's count query
        // has to wait for it.
        QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(other.exec(QStringLiteral("UPDATE T_CUST_MAIN SET biko = biko")));
        // Clearing here means shown counts only boxes raised by the waiting search.
        fx->services.messages.clear();
        {
            // The watcher's scope covers the click and the commit. It records how many waits
            // happened, whether the wait cursor showed and the wait window's text, and its End
            // decides how the wait finishes.
            tolva::test::WaitWatcher watcher(
                abort ? tolva::test::WaitWatcher::End::Abort : tolva::test::WaitWatcher::End::TimeOut);
            QTest::mouseClick(d->Cmd_SR, Qt::LeftButton);
            QVERIFY(other.exec(QStringLiteral("COMMIT")));
            QCOMPARE(watcher.waits, 1);
            QVERIFY(watcher.waitCursor);
            QCOMPARE(watcher.windowText, lockWaitWindowText());
        }
        // The busy timeout and window delay are global, so they are set back after the wait.
        db().setBusyTimeoutMs(30000);
        setLockWaitWindowDelayMs(2000);
        const auto &shown = fx->services.messages.shown;
        QCOMPARE(shown.size(), abort ? 0 : 1);
        if (!abort) {
            QCOMPARE(shown.last().title, title);
            QCOMPARE(shown.last().text, lockWaitTimeoutText());
        }
        QVERIFY(d->isVisible());
        QCOMPARE(d->result(), 0);
        QVERIFY(d->resultSql().isEmpty());
        QVERIFY(d->Chk_SR[CondName]->isChecked());
        QCOMPARE(d->Txt_SRcomp->text(), u("山田"));
        // Once the other PC is done, the same click searches.
        QTest::mouseClick(d->Cmd_SR, Qt::LeftButton);
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }
};

TOLVA_TEST_MAIN(TestSearchDialog)
#include "tst_searchdialog.moc"
