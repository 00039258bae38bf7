// What the data-entry windows show of a loaded record: a value a fixed list does not hold is
// shown marked and saved as it was; a text longer than its box is shown from its beginning.
#include "common/AppGlobals.h"
#include "common/Database.h"
#include "common/MasterCache.h"
#include "namematch/KanjiTbl.h"
#include "schedule/ScheduleStore.h"
#include "shell/WindowService.h"
#include "testsupport/FixtureDb.h"
#include "testsupport/FormHarness.h"
#include "testsupport/TestMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

using namespace tolva;

namespace {

// Small lists, so that the stored values below are plainly not in them.
void setLists()
{
    // The lists live in the shared cache, so each test sets them again before it opens a window.
    // Each holds one or two entries, so the values in the data rows plainly fall outside them.
    MasterCache &m = masterCache();
    m.todoList = MasterList<TodoRec>({{"13", QStringLiteral("東京都")}, {"27", QStringLiteral("大阪府")}});
    // Each city entry carries its prefecture code and name. That lets the city rows store a
    // prefecture the list holds with a city it does not, so only the city combo should be marked.
    m.shikuList = MasterList<ShikuRec>({{"13", QStringLiteral("東京都"), "13101", QStringLiteral("千代田区")},
        {"27", QStringLiteral("大阪府"), "27128", QStringLiteral("大阪市中央区")}});
    m.gyoChuList = MasterList<GyoChuRec>({{1, QStringLiteral("小売業"), QStringLiteral("衣料品小売")}});
    m.chagList = MasterList<ChagRec>({{1, QStringLiteral("管理者"), {}, {}, {}}});
    m.freeItemLabel = QStringLiteral("フリー項目");
}

// The window shows the record of the customer 5, staff 5 or the own company.
void storeRecord(const QString &window, const QVariantMap &values)
{
    if (window == QLatin1String("F01_CUST_MAIN")) {
        // The copy is taken first and the fixed keys are inserted after it. On a clash the fixed
        // key wins, which keeps the record on code 5 whatever the row holds.
        QVariantMap v = values;
        v.insert(QStringLiteral("CustNo"), 5);
        v.insert(QStringLiteral("CompName_Kanji"), QStringLiteral("五"));
        v.insert(QStringLiteral("CustType"), 0);
        v.insert(QStringLiteral("CustClass"), 0);
        test::FixtureDb::insert(QStringLiteral("T_CUST_MAIN"), v);
    } else if (window == QLatin1String("F03_EmpMst")) {
        QVariantMap v = values;
        v.insert(QStringLiteral("ChagCD"), 5);
        v.insert(QStringLiteral("ChagName_Kanji"), QStringLiteral("鈴木"));
        v.insert(QStringLiteral("ChagName_Kana"), QStringLiteral("ｽｽﾞｷ"));
        v.insert(QStringLiteral("Sex"), 1);
        test::FixtureDb::insert(QStringLiteral("M_Chag"), v);
    } else if (window == QLatin1String("F06_Schedule")) {
        // Of the row's values, the schedule branch uses only Set_ChagID. The record goes through
        // ScheduleStore, not the fixture insert.
        ScheduleInput in;
        in.day = QStringLiteral("2026/12/12");
        in.owner = 1;
        in.memo = QStringLiteral("前");
        in.registrant = values.value(QStringLiteral("Set_ChagID")).toLongLong();
        ScheduleStore::insert(1, in, QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
    } else {
        // The statement has no WHERE clause, so it sets the base values on every row of M_Comp.
        // Each row value then overwrites its column in its own statement: the key is formatted
        // into the SQL text, and only the value is bound.
        db().exec(BoundSql(QStringLiteral("UPDATE M_Comp SET CompName = 'トルバ商事', CompNameKana = 'ﾄﾙﾊﾞ',"
                                          " ZipCD = '100-0001', Todo = '東京都', Shiku = '千代田区',"
                                          " Address = '本町1-1'")));
        for (auto it = values.begin(); it != values.end(); ++it)
            db().exec(BoundSql(QStringLiteral("UPDATE M_Comp SET %1 = ?").arg(it.key()), {it.value()}));
    }
}

QVariant storedValue(const QString &window, const QString &column)
{
    // The chosen table must match the one storeRecord wrote for the same window, or the read-back
    // compares the wrong row.
    const QString table = window == QLatin1String("F01_CUST_MAIN") ? QStringLiteral("T_CUST_MAIN")
        : window == QLatin1String("F03_EmpMst")                    ? QStringLiteral("M_Chag")
        : window == QLatin1String("F06_Schedule")                  ? QStringLiteral("T_Normal")
                                                                   : QStringLiteral("M_Comp");
    // Only the customer and staff tables get a key clause on code 5. The schedule and company
    // tables are read with no WHERE clause at all.
    const QString key = window == QLatin1String("F01_CUST_MAIN") ? QStringLiteral(" WHERE CustNo = 5")
        : window == QLatin1String("F03_EmpMst")                  ? QStringLiteral(" WHERE ChagCD = 5")
                                                                 : QString();
    return db().scalar(BoundSql(QStringLiteral("SELECT %1 FROM %2").arg(column, table) + key));
}

// Opens the window on the stored record.
bool openOnRecord(test::FormHarness &h, const QString &window, std::unique_ptr<QWidget> &w)
{
    // The flag is 1 only for the create call and goes back to 0 before open. That way only the
    // creation of the customer window sees it.
    globals().custSubWinFlg = window == QLatin1String("F01_CUST_MAIN") ? 1 : 0;
    globals().selCustNo = 5;
    // The clock is set to the day storeRecord gives the schedule, so the window opens on that day.
    h.services.clock.current = QDateTime(QDate(2026, 12, 12), QTime(10, 0)); // the schedule's day
    w.reset(shell::WindowService::instance().create(window, nullptr));
    globals().custSubWinFlg = 0;
    if (!h.open(w.get()))
        return false;
    // The staff window shows the first staff member; the one below is ours.
    return window != QLatin1String("F03_EmpMst") || h.click(QStringLiteral("cmd_down"));
}

// Enters edit mode where the window has one, types the text into the box (the remarks or memo
// when none is named) and saves, answering the questions with Yes.
bool editAndSave(
    test::FormHarness &h, const QString &window, QString box = {}, const QString &text = QStringLiteral("後"))
{
    // The box is taken by value, so an empty name can be swapped for the window's default memo box
    // below.
    const bool named = !box.isEmpty();
    QString edit, save, done;
    if (window == QLatin1String("F01_CUST_MAIN")) {
        edit = QStringLiteral("cmd_cust_upd");
        save = QStringLiteral("cmd_cust_Set");
        done = QStringLiteral("顧客情報を更新しました。");
        box = named ? box : QStringLiteral("txt_alart");
    } else if (window == QLatin1String("F03_EmpMst")) {
        edit = QStringLiteral("Cmd_Upd");
        save = QStringLiteral("Cmd_Add");
        done = QStringLiteral("社員情報を更新しました。");
        box = named ? box : QStringLiteral("Txt_Memo");
    } else if (window == QLatin1String("F06_Schedule")) {
        edit = QStringLiteral("cmd_Nomal_Upd");
        save = QStringLiteral("cmd_Nomal_Set");
        done = QStringLiteral("予定を更新しました。");
        box = named ? box : QStringLiteral("Txt_Nomal_SC");
    } else {
        // The company window sets no edit button. Edit stays empty, so the edit click is skipped
        // for it.
        save = QStringLiteral("Cmd_Up");
        done = QStringLiteral("自社・店舗情報を更新しました。");
        box = named ? box : QStringLiteral("Txt_Memo");
    }
    if (!edit.isEmpty() && !h.click(edit))
        return false;
    // A plain-text box is filled directly. A one-line box is typed into and then left, so whatever
    // the window does on leaving runs before the save. A failed type or leave ends the call with
    // false.
    if (auto *plain = h.get<QPlainTextEdit>(box))
        plain->setPlainText(text);
    else if (!h.type(box, text) || !h.leave())
        return false;
    // The Yes is queued before the click, so it is waiting when the save asks its question.
    h.answerNext(QMessageBox::Yes);
    // Success needs two things: the click must succeed and the last message must be exactly the
    // window's done text. A save that ends in another box fails here.
    const bool ok = h.click(save) && h.services.messages.last().text == done;
    // On failure the last box text is logged, showing what the window said instead.
    if (!ok && !h.services.messages.shown.isEmpty())
        qWarning() << "last box:" << h.services.messages.last().text;
    return ok;
}

} // namespace

class TestLoadedValues : public QObject
{
    Q_OBJECT
private slots:
    // This runs before every test function and data row. It resets the globals the windows read,
    // so a flag left by an earlier row cannot change which record or mode opens.
    void init()
    {
        initKanjiTable();
        globals().loginChagCD = QStringLiteral("1");
        globals().compInitMode = 0;
        globals().custSubWinFlg = 0;
        globals().custUpdFlg = 0;
    }

    // Every combo that shows a stored value through a fixed list: a value the list does not
    // hold (a master download replaced the list, an import stored another text) is shown marked,
    // and a save of an unrelated change stores it as it was.
    void valueOutsideItsListKept_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariantMap>("stored");
        auto row = [](const char *tag, const char *window, const char *combo, const char *column,
                       const QVariantMap &stored) {
            QTest::newRow(tag) << QString::fromLatin1(window) << QString::fromLatin1(combo)
                               << QString::fromLatin1(column) << stored;
        };
        // A prefecture row also stores a city, and a city row stores a listed prefecture. Each row
        // thus targets the mark of a single combo.
        row("customer prefecture", "F01_CUST_MAIN", "cbo_todo", "Todo",
            {{"Todo", "旧県"}, {"addr1", "旧市"}});
        row("customer city", "F01_CUST_MAIN", "cbo_Shiku", "addr1",
            {{"Todo", "東京都"}, {"addr1", "新宿区"}});
        row("customer industry", "F01_CUST_MAIN", "cbo_gyoDai", "gyoDai", {{"gyoDai", "旧業種"}});
        row("staff prefecture", "F03_EmpMst", "cbo_todo", "TodoName", {{"TodoName", "旧県"}});
        row("staff city", "F03_EmpMst", "cbo_Shiku", "ShikuName",
            {{"TodoName", "東京都"}, {"ShikuName", "新宿区"}});
        row("staff employment", "F03_EmpMst", "Cbo_EmpType", "EmpType", {{"EmpType", "業務委託"}});
        row("company prefecture", "F31_CompMst", "cbo_todo", "Todo", {{"Todo", "旧県"}, {"Shiku", "旧市"}});
        row("company city", "F31_CompMst", "cbo_Shiku", "Shiku", {{"Todo", "東京都"}, {"Shiku", "新宿区"}});
        // The registrant is staff code 7. The staff list from setLists holds only code 1.
        row("schedule registrant", "F06_Schedule", "Cbo_NOEIGYO", "Set_ChagID", {{"Set_ChagID", 7}});
    }
    void valueOutsideItsListKept()
    {
        QFETCH(QString, window);
        QFETCH(QString, combo);
        QFETCH(QString, column);
        QFETCH(QVariantMap, stored);
        test::FixtureDb fx;
        setLists();
        storeRecord(window, stored);
        // This is the expected combo text without its mark. For the schedule row, the integer 7
        // becomes "7".
        const QString value = stored.value(column).toString();
        test::FormHarness h;
        std::unique_ptr<QWidget> w;
        QVERIFY(openOnRecord(h, window, w));
        auto *box = h.get<QComboBox>(combo);
        QVERIFY(box);
        // The marked text is the stored value with the suffix appended. It is checked once after
        // loading and again after the save.
        QCOMPARE(box->currentText(), value + QStringLiteral("（マスタ外）"));
        // The change goes into the memo box, not the combo, so the combo's value is stored back
        // only if the save keeps it as loaded.
        QVERIFY(editAndSave(h, window));
        // Every stored column is read back, including those the edit never touched, and each must
        // equal what storeRecord wrote.
        for (auto it = stored.begin(); it != stored.end(); ++it)
            QCOMPARE(storedValue(window, it.key()), it.value());
        // After the save the combo still shows the marked value. A reload did not replace it with
        // a list entry.
        QCOMPARE(box->currentText(), value + QStringLiteral("（マスタ外）"));
    }

    // A loaded text longer than its one-line box is shown from its first character, as the box
    // shows it after the focus left it.
    void longValueShownFromItsBeginning_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        const char *const windows[][3] = {{"F01_CUST_MAIN", "txt_email", "email"},
            {"F01_CUST_MAIN", "txt_url", "url"}, {"F01_CUST_MAIN", "txt_Addr2", "addr2"},
            {"F03_EmpMst", "Txt_EMAIL_PC", "EMAIL_PC"}, {"F03_EmpMst", "Txt_Address", "Address"},
            {"F31_CompMst", "Txt_URL", "URL"}, {"F31_CompMst", "Txt_EMAIL_PC", "EMAIL_PC"}};
        for (const auto &r : windows)
            QTest::newRow(qPrintable(QString::fromLatin1(r[0]) + QLatin1Char(' ') + QLatin1String(r[1])))
                << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]) << QString::fromLatin1(r[2]);
    }
    void longValueShownFromItsBeginning()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, column);
        test::FixtureDb fx;
        setLists();
        const QString value
            = QStringLiteral("http://abcdefghijklmnopqrstuvwxyz.example.com/uuuuuuuuuuuuuuuuuuuuuuuuuu"
                             "uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu/name@example.com");
        storeRecord(window, {{column, value}});
        test::FormHarness h;
        std::unique_ptr<QWidget> w;
        QVERIFY(openOnRecord(h, window, w));
        auto *edit = h.get<QLineEdit>(box);
        QVERIFY(edit);
        QCOMPARE(edit->text(), value);
        // Without this check, a text that fits would pass the cursor check trivially.
        QVERIFY(edit->fontMetrics().horizontalAdvance(value) > edit->width());
        // With the cursor at 0, a QLineEdit shows its text from the first character.
        QCOMPARE(edit->cursorPosition(), 0);
    }

    // Typed into (the cursor at the end) and saved, the box shows its beginning again.
    void savedBoxShowsItsBeginning_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::newRow("customer") << "F01_CUST_MAIN"
                                  << "txt_email";
        QTest::newRow("staff") << "F03_EmpMst"
                               << "Txt_EMAIL_PC";
    }
    void savedBoxShowsItsBeginning()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        test::FixtureDb fx;
        setLists();
        // An empty map stores only the base record, so the box starts empty before typing.
        storeRecord(window, {});
        test::FormHarness h;
        std::unique_ptr<QWidget> w;
        QVERIFY(openOnRecord(h, window, w));
        const QString typed = QStringLiteral("taro.yamada.sales.department@mail.example.co.jp");
        // Typing leaves the cursor at the end of the text. Only the save can bring it back to 0.
        QVERIFY(editAndSave(h, window, box, typed));
        auto *edit = h.get<QLineEdit>(box);
        QCOMPARE(edit->text(), typed);
        // As in the load test, the width check proves the typed text overflows the box, so the
        // cursor check has a real effect.
        QVERIFY(edit->fontMetrics().horizontalAdvance(typed) > edit->width());
        QCOMPARE(edit->cursorPosition(), 0);
    }
};

TOLVA_TEST_MAIN(TestLoadedValues)
#include "tst_loadedvalues.moc"
