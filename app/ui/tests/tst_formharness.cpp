// The test support for windows: the form harness drives a small kit window as a user would, and
// the FixtureDb row builders write customers, memos and send history that read back as written.
#include "common/Database.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/FormHarness.h"
#include "testsupport/TestMain.h"
#include "testsupport/WindowHelpers.h"
#include "ui/FieldTable.h"
#include "ui/FormModeController.h"
#include "ui/Services.h"

#include <QPushButton>

using namespace tolva;

namespace {

// A one-table window: phone and name of a customer, saved on a question.
class PhoneForm : public QWidget
{
public:
    // Builds the four rows through FieldTable and wires Save. The handler's order is what the
    // harness test checks: first the Yes/No question, then the UPDATE, then the information box.
    PhoneForm()
    {
        setObjectName(QStringLiteral("F99_Phone"));
        fields = new FieldTable(this,
            {
                {.name = "txt_Name",
                    .at = {1500, 150, 3000, 300},
                    .caption = "会社名",
                    .captionName = "lbl_Name",
                    .captionAt = {150, 150, 1200, 300},
                    .column = "CompName_Kanji"},
                {.name = "txt_Tel",
                    .at = {1500, 600, 3000, 300},
                    .caption = "電話番号",
                    .captionName = "lbl_Tel",
                    .captionAt = {150, 600, 1200, 300},
                    .options = {.kind = InputKind::DigitsHyphen},
                    .column = "tel1"},
                {.name = "cbo_todo",
                    .kind = FieldKind::Combo,
                    .at = {1500, 1050, 2000, 300},
                    .column = "Todo",
                    .items = {"", "東京都", "大阪府"}},
                {.name = "cmd_Save", .kind = FieldKind::Button, .at = {4800, 150, 1200, 450}, .text = "保存"},
            });
        connect(fields->get<QPushButton>(QStringLiteral("cmd_Save")), &QPushButton::clicked, this, [this] {
            // A No answer returns at once: nothing is written and no second box appears. The
            // test's No path relies on this, expecting one box and the old company name still
            // stored.
            if (!Services::messages().askYesNo(
                    this, QStringLiteral("確認"), QStringLiteral("保存しますか？")))
                return;
            // record() is keyed by each row's .column name, so these keys must match the columns
            // given to FieldTable. The button row has no column.
            const QVariantMap r = fields->record();
            // The bound values follow the order of the ? placeholders: the three SET columns
            // first, then custNo for the WHERE clause.
            db().exec(BoundSql(
                QStringLiteral(
                    "UPDATE T_CUST_MAIN SET CompName_Kanji = ?, tel1 = ?, Todo = ? WHERE CustNo = ?"),
                {r.value("CompName_Kanji"), r.value("tel1"), r.value("Todo"), custNo}));
            // Shown only after the UPDATE has run, so the test sees the question first and this
            // box second.
            Services::messages().information(this, QStringLiteral("確認"), QStringLiteral("保存しました。"));
        });
    }
    FieldTable *fields = nullptr;
    // Zero until the test assigns it. The WHERE clause uses it, so it must be set before Save is
    // clicked.
    qint32 custNo = 0;
};

} // namespace

class TestFormHarness : public QObject
{
    Q_OBJECT

private slots:
    // Drives PhoneForm as a user would: typing, choosing, clicking and answering boxes. It then
    // reads the stored row back from the fixture database.
    void typeClickAnswerAndReadBack()
    {
        test::FixtureDb fx;
        const qint32 c = fx.addCustomer({{"CompName_Kanji", "旧社名"}});
        test::FormHarness h;
        PhoneForm w;
        w.custNo = c;
        // The row is loaded before the harness opens the window, so the first text check sees the
        // stored name.
        w.fields->load(test::FixtureDb::row("T_CUST_MAIN", "CustNo", c));
        QVERIFY(h.open(&w));
        QCOMPARE(h.text("txt_Name"), QStringLiteral("旧社名"));

        // The spaces are kept while typing. The name is trimmed only when the focus leaves it,
        // which the next type() into txt_Tel causes, so the check comes after that.
        QVERIFY(h.type("txt_Name", "  山田商事 "));
        QVERIFY(h.type("txt_Tel", "06-abc1234-５678")); // letters and full-width digits refused
        QCOMPARE(h.text("txt_Tel"), QStringLiteral("06-1234-678"));
        QCOMPARE(h.text("txt_Name"), QStringLiteral("山田商事")); // cleaned when it was left
        QVERIFY(h.choose("cbo_todo", "大阪府"));
        // choose() returns false for text that is not one of the combo's items.
        QVERIFY(!h.choose("cbo_todo", "京都府"));

        // The answer is queued before the click because the question is shown during the click.
        h.answerNext(QMessageBox::No);
        QVERIFY(h.click("cmd_Save"));
        QVERIFY(h.expectBox("保存しますか？", QMessageBox::Question));
        // Confirms that the No answer stopped the handler before its information box.
        QVERIFY(h.expectNoBox());
        QCOMPARE(test::FixtureDb::row("T_CUST_MAIN", "CustNo", c).value("CompName_Kanji").toString(),
            QStringLiteral("旧社名"));

        h.answerNext(QMessageBox::Yes);
        QVERIFY(h.click("cmd_Save"));
        QVERIFY(h.expectBox("保存しますか？"));
        QVERIFY(h.expectBox("保存しました。", QMessageBox::Information));
        QVERIFY(h.expectNoBox());
        const QVariantMap saved = test::FixtureDb::row("T_CUST_MAIN", "CustNo", c);
        QCOMPARE(saved.value("CompName_Kanji").toString(), QStringLiteral("山田商事"));
        QCOMPARE(saved.value("tel1").toString(), QStringLiteral("06-1234-678"));
        QCOMPARE(saved.value("Todo").toString(), QStringLiteral("大阪府"));

        // A hidden or disabled control cannot be used, as by a user.
        w.fields->widget(QStringLiteral("cmd_Save"))->setEnabled(false);
        // The disabled button refuses the click. An unknown control name is refused in the same
        // way.
        QVERIFY(!h.click("cmd_Save"));
        QVERIFY(!h.type("txt_Nothing", "x"));
    }

    void rowBuilders()
    {
        test::FixtureDb fx;
        const qint32 first = fx.addCustomer();
        const qint32 second = fx.addCustomer({{"tel1", "090-1111-2222"}, {"email", "a@example.jp"}});
        // Numbers without a given CustNo come from a counter, one apart.
        QCOMPARE(second, first + 1);
        const QVariantMap c = test::FixtureDb::row("T_CUST_MAIN", "CustNo", second);
        // tel1_SR is filled from tel1 without its hyphens: "090-1111-2222" becomes "09011112222".
        QCOMPARE(c.value("tel1_SR").toString(), QStringLiteral("09011112222"));
        QCOMPARE(c.value("email").toString(), QStringLiteral("a@example.jp"));
        QCOMPARE(c.value("CustType").toInt(), 0);
        // Rows carry defaults the test does not give: CustType 0 and a NULL DelDate.
        QVERIFY(c.value("DelDate").isNull());
        // A key the test gives raises the counter, so the next number does not collide.
        QCOMPARE(fx.addCustomer({{"CustNo", 50}}), 50);
        QCOMPARE(fx.addCustomer(), 51);

        // addMemo returns the memo's MEMO_KnrNo, which is the key used to read it back below.
        const qint32 memo = fx.addMemo(second, {{"ST_MEMO", "電話あり"}});
        QCOMPARE(test::FixtureDb::rows("T_MEMO", "CustNo", second).size(), 1);
        QCOMPARE(test::FixtureDb::row("T_MEMO", "MEMO_KnrNo", memo).value("ST_MEMO").toString(),
            QStringLiteral("電話あり"));

        const qint32 mail = fx.addMailRun({{"MailTitle", "春のご案内"}});
        fx.addMailRecipient(mail, first);
        fx.addMailRecipient(mail, second, {{"MailAddrTo", "<a@example.jp>"}});
        // Each recipient row carries the run's title. The test expects the rows in the order the
        // recipients were added.
        const QList<QVariantMap> sent = test::FixtureDb::rows("T_MAIL_R", "MAIL_Send_D_No", mail);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].value("MAIL_Send_Title").toString(), QStringLiteral("春のご案内"));
        QCOMPARE(sent[1].value("MailAddrTo").toString(), QStringLiteral("<a@example.jp>"));

        const qint32 dm = fx.addDmRun({{"DMSheetType", 2}});
        fx.addDmRecipient(dm, first);
        QCOMPARE(test::FixtureDb::row("T_DM_R", "CustNo", first).value("DMNo").toInt(), dm);
        const qint32 fax = fx.addFaxRun();
        fx.addFaxRecipient(fax, second);
        const QVariantMap faxRow = test::FixtureDb::row("T_FAX_R", "CustNo", second);
        // FAXName is filled with a default when the run is built without one.
        QCOMPARE(faxRow.value("FAXName").toString(), QStringLiteral("FAX案内"));
        QCOMPARE(faxRow.value("FAX_Send_D_No").toInt(), fax);

        // A key with no row gives an empty map, not an error.
        QVERIFY(test::FixtureDb::row("T_CUST_MAIN", "CustNo", 999).isEmpty());
        // A table name that is not a plain identifier is rejected with std::invalid_argument
        // before any query runs.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, test::FixtureDb::row("T_CUST_MAIN; --", "CustNo", 1));
    }

    // The recording opener stands in for the shell: it records the request and makes nothing.
    void recordingOpener()
    {
        // While this object lives, WindowOpener::instance().open() reaches it and records each
        // call instead of opening a window.
        test::RecordingOpener opener;
        WindowRequest r;
        r.modal = true;
        r.selCustNo = 12;
        const WindowResult result = WindowOpener::instance().open(QStringLiteral("F01_CUST_MAIN"), r);
        // By default the recorded call reports that nothing was opened.
        QVERIFY(!result.opened);
        QCOMPARE(opener.names(), QStringList {QStringLiteral("F01_CUST_MAIN")});
        QCOMPARE(opener.calls[0].request.selCustNo, std::optional<long>(12));
        // Replaces the default result for later calls, so the caller's handling of custUpdFlg can
        // be tested.
        opener.result = [](const QString &, const WindowRequest &) {
            WindowResult done;
            done.opened = true;
            done.custUpdFlg = 1;
            return done;
        };
        QCOMPARE(WindowOpener::instance().open(QStringLiteral("F01_CUST_MAIN"), r).custUpdFlg, 1);
    }
};

TOLVA_TEST_MAIN(TestFormHarness)
#include "tst_formharness.moc"
