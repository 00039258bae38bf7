/*
 * Widget tests for the F70_HC_DM label window, which is created through WindowRegistry and fed
 * customer rows from the Ticked list registered as the SelCustList source. Tests click buttons,
 * move focus and type keys. They then check the preview viewer, the per-run PRT_DM_Y work table in
 * SQLite's temp schema, and the message boxes recorded by ScopedServices. They also check the
 * print record in T_DM_KANRI and T_DM_R and the stored positions under DM_INFO. init() gives every
 * test a fresh database, cleared messages, no work-table name, no stored positions and a new PDF
 * presenter, and cleanup() drops the presenter before the database.
 */
#include "LabelFixture.h"

#include "common/AppGlobals.h"
#include "common/AppSettings.h"
#include "common/ErrorText.h"
#include "common/SelCustList.h"
#include "labels/F70_HC_DM.h"
#include "labels/LabelWindows.h"
#include "report/ReportPresenter.h"
#include "report/ReportViewer.h"
#include "testsupport/LockWaitProbe.h"
#include "testsupport/ScriptedServices.h"
#include "testsupport/StrayLine.h"
#include "testsupport/TestMain.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

using namespace tolva;
using namespace tolva::labels;

namespace {

// rows() hands back the list that open() fills just before creating the window.
class Ticked : public SelCustList
{
public:
    QList<QStringList> list;
    QList<QStringList> rows() const override { return list; }
};

// Builds a 25-column search row with only the columns the window shows. Values vary with n: every
// fourth row is 個人, every third has a department and every second a contact, and row 1 has no
// postal code. For example, n = 12 gives 個人, 営業部 and 山田.
QStringList hit(int n)
{
    QStringList h(25);
    h[2] = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    h[4] = n % 4 == 0 ? QStringLiteral("個人") : QStringLiteral("企業");
    h[5] = QStringLiteral("テスト商事%1").arg(n);
    h[6] = n % 3 == 0 ? QStringLiteral("営業部") : QString();
    h[7] = n % 2 == 0 ? QStringLiteral("山田") : QString();
    h[12] = n == 1 ? QString() : QStringLiteral("〒100-0001");
    h[13] = QStringLiteral("東京都");
    h[14] = QStringLiteral("千代田区");
    h[15] = QStringLiteral("千代田１－１");
    h[16] = QStringLiteral("テストビル");
    return h;
}

int count(const QString &sql)
{
    return db().scalar(BoundSql(sql)).toInt();
}
// Counts temp tables whose names start with PRT_DM_Y followed by 2, the per-run work tables.
int workTables()
{
    return count(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name LIKE 'PRT_DM_Y2%'"));
}
// Returns -1 when no work-table name is set, which tells "no table" apart from an empty one.
int workRows()
{
    return dmPrtDB().isEmpty() ? -1 : count(QStringLiteral("SELECT COUNT(*) FROM ") + dmPrtDB());
}

} // namespace

class TestLabelWindow : public QObject
{
    Q_OBJECT

    test::ScopedServices services;
    std::unique_ptr<test::FixtureDb> fx;
    Ticked ticked;
    std::unique_ptr<report::ScopedPdfPresenter> shown;

    // The ticked rows are rebuilt before the window is created so it opens with exactly
    // `recipients` rows. WA_DeleteOnClose makes close() destroy the window, which the QPointer
    // test relies on. A window that never becomes active only logs a warning.
    F70_HC_DM *open(int recipients)
    {
        ticked.list.clear();
        for (int i = 1; i <= recipients; ++i)
            ticked.list << hit(i);
        auto *w = qobject_cast<F70_HC_DM *>(WindowRegistry::create(QStringLiteral("F70_HC_DM"), nullptr));
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QApplication::setActiveWindow(w);
        if (!QTest::qWaitForWindowActive(w))
            qWarning("window not active");
        return w;
    }
    // A missing control ends the whole test run through qFatal rather than failing one test.
    template <typename T = QWidget>
    static T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    static report::ReportViewer *viewer(QWidget *w) { return child<report::ReportViewer>(w, "ARViewer21"); }
    // Leaves a field by moving the focus to the title box (or from it to the substitute box).
    static void leave(QWidget *w, QWidget *field)
    {
        field->setFocus();
        QApplication::processEvents();
        QWidget *other = field == child(w, "Txt_Title") ? child(w, "Txt_Tanto") : child(w, "Txt_Title");
        other->setFocus();
        QApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        labels::registerWindows();
        SelCustList::set(&ticked);
    }
    // Stored positions are removed so each window opens with its defaults, unless a test saves
    // settings after this.
    void init()
    {
        fx = std::make_unique<test::FixtureDb>();
        globals().loginChagCD = QStringLiteral("1");
        services.messages.clear();
        dmPrtDB().clear();
        shown = std::make_unique<report::ScopedPdfPresenter>(test::isolatedRoot() + QStringLiteral("/shown"));
        for (const PositionRule &s : positionRules())
            AppSettings::remove(QStringLiteral("DM_INFO"), QString::fromLatin1(s.key));
    }
    void cleanup()
    {
        // The presenter is dropped before the database it was created alongside.
        shown.reset();
        fx.reset();
    }

    void opensWithTheTickedRows()
    {
        F70_HC_DM *w = open(30);
        auto *list = child<QTreeWidget>(w, "Lsv_DMList");
        QCOMPARE(list->topLevelItemCount(), 30);
        QCOMPARE(list->columnCount(), 13);
        QCOMPARE(child<QLabel>(w, "lbl_DMCnt")->text(), QStringLiteral("30件"));
        const QTreeWidgetItem *first = list->topLevelItem(0);
        QCOMPARE(first->text(1), QStringLiteral("1"));
        QCOMPARE(first->text(3), QString()); // no postal code
        QCOMPARE(first->text(5), QStringLiteral("千代田区千代田１－１"));
        QVERIFY(list->isColumnHidden(10) && list->isColumnHidden(11) && list->isColumnHidden(12));
        QVERIFY(w->windowTitle().contains(QStringLiteral("-DM宛名印刷-")));
        QCOMPARE(child<QLineEdit>(w, "Txt_Tanto")->text(), QStringLiteral("ご担当者"));
        QVERIFY(child<QRadioButton>(w, "Opt_PRT_0")->isChecked());
        // The first preview: the first sheet of 10 at 40 %.
        QCOMPARE(workRows(), 10);
        QCOMPARE(viewer(w)->zoom(), 40);
        QCOMPARE(viewer(w)->pageCount(), 1);
        // The texts follow positionRules() order, the first two being the left and top offsets,
        // 18.6 and 21.2 mm.
        const QStringList positions {"18.6", "21.2", "30", "30", "44", "12", "6", "70", "11"};
        for (int f = 0; f < 9; ++f)
            QCOMPARE(child<QLineEdit>(w, positionRules()[f].field)->text(), positions[f]);
        // Switching to 12-up refills the same single work table with 12 rows. Closing the window
        // drops the table and clears its name.
        child<QRadioButton>(w, "Opt_PRT_1")->click();
        QCOMPARE(workRows(), 12);
        QCOMPARE(workTables(), 1);
        w->close();
        QCOMPARE(workTables(), 0);
        QVERIFY(dmPrtDB().isEmpty());
    }

    void postcardSwapsThePanels()
    {
        F70_HC_DM *w = open(3);
        child<QRadioButton>(w, "Opt_PRT_2")->click();
        QVERIFY(!child(w, "Pic_DM")->isVisible());
        QVERIFY(child(w, "Pic_Post")->isVisible());
        QCOMPARE(viewer(w)->zoom(), 80);
        QCOMPARE(viewer(w)->pages().paper, QPageSize::Postcard);
        // The postcard preview holds one record at 80 % on postcard paper.
        QCOMPARE(workRows(), 1);
        QVERIFY(!child(w, "Txt_Limit")->isVisible());
        child<QCheckBox>(w, "Chk_POST_Limit")->click();
        QVERIFY(child(w, "Txt_Limit")->isVisible() && child(w, "Pic_Limit")->isVisible());
        QSignalSpy redraws(viewer(w), &report::ReportViewer::pagesChanged);
        QTest::keyClicks(child(w, "Txt_Limit"), QStringLiteral("ab"));
        QCOMPARE(redraws.count(), 2); // one redraw per typed character
        QCOMPARE(dmPrtSet().Limit_Text, QStringLiteral("ab"));
        child<QCheckBox>(w, "Chk_POST_Limit")->click();
        QVERIFY(!child(w, "Txt_Limit")->isVisible());
        // Unchecking the limit box hides the field but keeps its text.
        QCOMPARE(child<QLineEdit>(w, "Txt_Limit")->text(), QStringLiteral("ab"));
        child<QRadioButton>(w, "Opt_PRT_0")->click();
        QVERIFY(child(w, "Pic_DM")->isVisible() && !child(w, "Pic_Post")->isVisible());
        QCOMPARE(viewer(w)->zoom(), 40);
        w->close();
    }

    // Keys go to whatever holds the focus, as from a keyboard: each character redraws the preview,
    // and the box must keep the focus through it.
    void freeFieldTakesTypedText()
    {
        // The limit field exists only on the postcard panel with its checkbox on, so both are
        // clicked first.
        F70_HC_DM *w = open(3);
        child<QRadioButton>(w, "Opt_PRT_2")->click();
        child<QCheckBox>(w, "Chk_POST_Limit")->click();
        auto *box = child<QLineEdit>(w, "Txt_Limit");
        box->setFocus(Qt::TabFocusReason);
        QVERIFY(QTest::qWaitFor([box] { return box->hasFocus(); }));
        const QString typed = QStringLiteral(" O'k A ");
        for (QChar c : typed) {
            QWidget *focused = QApplication::focusWidget();
            QVERIFY2(focused == box, "the free-field box lost the focus while typing");
            // toLatin1 is enough because the typed text is plain ASCII.
            QTest::keyClick(focused, c.toLatin1());
        }
        QCOMPARE(box->text(), typed);
        QCOMPARE(dmPrtSet().Limit_Text, typed);
        child(w, "Txt_Title")->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // The leave rule: outer blanks trimmed, "'" as "’", and the preview data follows.
        QCOMPARE(box->text(), QStringLiteral("O’k A"));
        QCOMPARE(dmPrtSet().Limit_Text, QStringLiteral("O’k A"));
        w->close();
    }

    void substituteAndTitleFields()
    {
        F70_HC_DM *w = open(3);
        auto *tanto = child<QLineEdit>(w, "Txt_Tanto");
        auto *title = child<QLineEdit>(w, "Txt_Title");
        QSignalSpy redraws(viewer(w), &report::ReportViewer::pagesChanged);
        tanto->setFocus();
        QApplication::processEvents();
        QCOMPARE(child<QLabel>(w, "Lbl_DM_Tanto")->palette().color(QPalette::WindowText),
            vbColor(vbcolors::CaptionFocus));
        // A substitute of blanks only is restored to ご担当者 when focus leaves, and that leave
        // redraws once.
        tanto->setText(QStringLiteral("   "));
        title->setFocus();
        QApplication::processEvents();
        QCOMPARE(tanto->text(), QStringLiteral("ご担当者"));
        QCOMPARE(redraws.count(), 1);
        redraws.clear();
        title->setText(QStringLiteral("春の案内"));
        tanto->setFocus(); // leaving the title never refreshes
        QApplication::processEvents();
        QCOMPARE(redraws.count(), 0);
        w->close();
    }

    // Thirteen recipients on the 12-up sheet need two sheets.
    void printRunRecordsOnYes()
    {
        F70_HC_DM *w = open(13);
        child<QRadioButton>(w, "Opt_PRT_1")->click();
        child<QLineEdit>(w, "Txt_Title")->setText(QStringLiteral("O'Brien様向け"));
        // The Yes answer is queued before the click, because the record question is answered from
        // the queue when it comes up.
        services.messages.answers.enqueue(QMessageBox::Yes);
        child<QPushButton>(w, "cmd_DM_PRT")->click();
        QCOMPARE(shown->presenter.shown.size(), 1);
        const auto &s = shown->presenter.shown[0];
        QCOMPARE(s.pages.pageCount(), 2);
        // The document title keeps the apostrophe as typed, while the record in T_DM_KANRI stores
        // it as ’.
        QCOMPARE(s.documentTitle, QStringLiteral("ＤＭ宛名出力 -O'Brien様向け-"));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {s.pdfPath});
        info.waitForFinished();
        const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(infoText.contains(QStringLiteral("ＤＭ宛名出力 -O'Brien様向け-")), qPrintable(infoText));
        QVERIFY2(
            infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))), qPrintable(infoText));
        QCOMPARE(s.owner, w);
        QCOMPARE(workRows(), 13); // the print's table stays
        // There are two boxes, the record question and the confirmation, and no error.
        QCOMPARE(services.messages.shown.size(), 2);
        QCOMPARE(services.messages.shown[0].text,
            QStringLiteral("ＤＭ印刷情報を記録しますか？記録するとＤＭ出力履歴で確認できます。"));
        QCOMPARE(services.messages.last().text, QStringLiteral("ＤＭ印刷履歴情報に記録しました。"));
        QCOMPARE(
            count("SELECT COUNT(*) FROM T_DM_KANRI WHERE DMSheetType = 1 AND DMPrtTitle = 'O’Brien様向け'"),
            1);
        QCOMPARE(count("SELECT COUNT(*) FROM T_DM_R"), 13);
        // All 13 recipient rows share one DM number.
        QCOMPARE(count("SELECT COUNT(DISTINCT DMNo) FROM T_DM_R"), 1);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        w->close();
    }

    void printRunWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("No") << "no";
        QTest::newRow("counter failure") << "counter";
        QTest::newRow("recipient insert fails") << "trigger";
    }
    // In every case the print itself is still presented, but neither record table keeps a row. The
    // wait cursor is gone and the window stays enabled.
    void printRunWritesNothing()
    {
        QFETCH(QString, how);
        F70_HC_DM *w = open(5);
        child<QLineEdit>(w, "Txt_Title")->setText(QStringLiteral("案内"));
        services.messages.answers.enqueue(how == "no" ? QMessageBox::No : QMessageBox::Yes);
        // Setting LockFlg on the counter row makes fetching the next DM number fail.
        if (how == "counter")
            db().exec(BoundSql(QStringLiteral("UPDATE T_MAX_DM_KnrNo SET LockFlg = 1")));
        if (how == "trigger")
            db().exec(
                BoundSql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON T_DM_R WHEN NEW.CustNo = 4 "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        child<QPushButton>(w, "cmd_DM_PRT")->click();
        QCOMPARE(shown->presenter.shown.size(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM T_DM_KANRI"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM T_DM_R"), 0);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        if (how == "counter")
            QVERIFY(services.messages.last().text.startsWith(
                QStringLiteral("DM情報管理番号の取得でエラーが発生しました。")));
        if (how == "trigger")
            QCOMPARE(services.messages.last().title, QStringLiteral("F70_HC_DM(cmd_DM_PRT_Click)"));
        QVERIFY(w->isEnabled());
        w->close();
    }

    // Recording the run while another PC holds the database: 中止 ends it with a box that says
    // the printed run was not recorded, the time-out with the lock-wait box; nothing is recorded
    // either way.
    void printRecordWaitsForAnotherPc_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::newRow("中止") << true;
        QTest::newRow("time-out") << false;
    }
    // Five recipients with a title, answered Yes, while another connection holds the database.
    void printRecordWaitsForAnotherPc()
    {
        QFETCH(bool, abort);
        F70_HC_DM *w = open(5);
        child<QLineEdit>(w, "Txt_Title")->setText(QStringLiteral("案内"));
        // The other PC takes the database once the print is out, as the record question shows.
        const test::HeldRun run = test::runWhileHeld(
            fx->path(), abort ? test::WaitWatcher::End::Abort : test::WaitWatcher::End::TimeOut,
            [&] {
                services.messages.answers.enqueue(QMessageBox::Yes);
                child<QPushButton>(w, "cmd_DM_PRT")->click();
            },
            &services.messages, QStringLiteral("記録しますか"));
        QVERIFY(run.waits >= 1);
        QCOMPARE(shown->presenter.shown.size(), 1);
        QCOMPARE(services.messages.shown.size(), 2);
        if (abort) {
            QCOMPARE(services.messages.last().icon, QMessageBox::Information);
            QCOMPARE(services.messages.last().title, globals().appTitle);
            QCOMPARE(services.messages.last().text,
                QStringLiteral("ＤＭ印刷情報は記録されていません。\r\n記録する場合は、もう一度印刷してから「"
                               "はい」を選んでください。"));
        } else {
            QCOMPARE(services.messages.last().title, QStringLiteral("F70_HC_DM(cmd_DM_PRT_Click)"));
            QCOMPARE(services.messages.last().text, lockWaitTimeoutText());
        }
        QCOMPARE(count("SELECT COUNT(*) FROM T_DM_KANRI"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM T_DM_R"), 0);
        // The counter's maximum stays 0, so no DM number is used up.
        QCOMPARE(count("SELECT DM_KnrNo_MAX FROM T_MAX_DM_KnrNo"), 0);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(w->isEnabled());
        w->close();
    }

    // A title of blanks only counts as missing.
    void blankTitleIsRefused()
    {
        F70_HC_DM *w = open(3);
        auto *title = child<QLineEdit>(w, "Txt_Title");
        title->setText(QStringLiteral("   "));
        child<QPushButton>(w, "cmd_DM_PRT")->click();
        QCOMPARE(services.messages.shown.size(), 1);
        QCOMPARE(services.messages.last().icon, QMessageBox::Warning);
        QCOMPARE(services.messages.last().text,
            QStringLiteral(
                "DMタイトルが指定されていません。\r\n送付資料名など後でわかるタイトルを指定してください。"));
        QVERIFY(shown->presenter.shown.isEmpty());
        // After the warning, the focus returns to the title field.
        QCOMPARE(QApplication::focusWidget(), title);
        w->close();
    }

    // With the label source table renamed, filling the work table fails, so the print stops before
    // any layout or record question.
    void failedFillEndsThePrintRun()
    {
        F70_HC_DM *w = open(3);
        child<QLineEdit>(w, "Txt_Title")->setText(QStringLiteral("案内"));
        db().exec(BoundSql(QStringLiteral("ALTER TABLE PRT_DM_Y RENAME TO PRT_DM_Y_gone")));
        child<QPushButton>(w, "cmd_DM_PRT")->click();
        QCOMPARE(services.messages.shown.size(), 1);
        QCOMPARE(services.messages.last().title, QStringLiteral("F70_HC_DM(Set_DMPRTDB_CREATE)"));
        QVERIFY(shown->presenter.shown.isEmpty()); // no layout, no question
        // A preview after a failed fill: an empty page, and the window stays usable.
        services.messages.clear();
        // A preview after the failure shows one error box and an empty page, and the window stays
        // usable.
        child<QPushButton>(w, "cmd_pre_view")->click();
        QCOMPARE(services.messages.shown.size(), 1);
        QCOMPARE(viewer(w)->pageCount(), 1);
        QVERIFY(viewer(w)->pages().page(0).elements.empty());
        QVERIFY(w->isEnabled());
        w->close();
    }

    // The print-position fields in the window: one table of field, action, text before, text
    // after and what the next fill hands the layouts.
    void positionFields_data()
    {
        // Rows pin the rules by example. Leaving left at 40 gives 37.0, at 5 gives 5.0, and a lone
        // point gives 1.0. A down click on a stored 50 gives 49.9, and an up click leaves it at
        // 50. Top goes from 41.9 up to 42.0, and leaving the postcard top at 95 gives 90. The
        // empty size field becomes 10 on down and 7 on up, and the two resets restore 74 and 18.6.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("left leave 40") << "txt_left"
                                       << "leave"
                                       << "40"
                                       << "37.0";
        QTest::newRow("left leave 5") << "txt_left"
                                      << "leave"
                                      << "5"
                                      << "5.0";
        QTest::newRow("left leave lone point") << "txt_left"
                                               << "leave"
                                               << "."
                                               << "1.0";
        QTest::newRow("left stored 50 down") << "txt_left"
                                             << "down"
                                             << "50"
                                             << "49.9";
        QTest::newRow("left stored 50 up") << "txt_left"
                                           << "up"
                                           << "50"
                                           << "50";
        QTest::newRow("top 1.0 down") << "txt_top"
                                      << "down"
                                      << "1.0"
                                      << "1.0";
        QTest::newRow("top 41.9 up") << "txt_top"
                                     << "up"
                                     << "41.9"
                                     << "42.0";
        QTest::newRow("post top leave 95") << "txt_POST_top"
                                           << "leave"
                                           << "95"
                                           << "90";
        QTest::newRow("post top empty up") << "txt_POST_top"
                                           << "up"
                                           << ""
                                           << "21";
        QTest::newRow("size empty down") << "txt_LIMIT_Size"
                                         << "down"
                                         << ""
                                         << "10";
        QTest::newRow("size empty up") << "txt_LIMIT_Size"
                                       << "up"
                                       << ""
                                       << "7";
        QTest::newRow("limit reset") << "txt_LIMIT_top"
                                     << "cmd_LIMIT_reset"
                                     << "50"
                                     << "74";
        QTest::newRow("sheet reset") << "txt_left"
                                     << "cmd_reset"
                                     << "30.0"
                                     << "18.6";
    }
    void positionFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, action);
        QFETCH(QString, before);
        QFETCH(QString, after);
        F70_HC_DM *w = open(2);
        // Only left and top sit on the sheet panel. Every other field needs the postcard panel
        // with the limit box checked.
        const bool sheet = field == "txt_left" || field == "txt_top";
        if (!sheet) {
            child<QRadioButton>(w, "Opt_PRT_2")->click();
            child<QCheckBox>(w, "Chk_POST_Limit")->click();
        }
        auto *box = w->findChild<QLineEdit *>(field);
        QVERIFY(box);
        box->setText(before);
        QSignalSpy redraws(viewer(w), &report::ReportViewer::pagesChanged);
        // The rule is looked up by field name to get its captions, spinner and settings key.
        const PositionRule *rule = nullptr;
        for (const PositionRule &s : positionRules())
            if (field == QLatin1String(s.field))
                rule = &s;
        // While the field has focus, both its group and item captions take the focus colour. After
        // leaving, the group caption is back to 0x404040.
        if (action == "leave") {
            box->setFocus();
            QApplication::processEvents();
            QCOMPARE(w->findChild<QLabel *>(QString::fromLatin1(rule->groupCaption))
                         ->palette()
                         .color(QPalette::WindowText),
                vbColor(vbcolors::CaptionFocus));
            QCOMPARE(w->findChild<QLabel *>(QString::fromLatin1(rule->itemCaption))
                         ->palette()
                         .color(QPalette::WindowText),
                vbColor(vbcolors::CaptionFocus));
            leave(w, box);
            QCOMPARE(w->findChild<QLabel *>(QString::fromLatin1(rule->groupCaption))
                         ->palette()
                         .color(QPalette::WindowText),
                vbColor(0x404040));
        } else if (action == "up" || action == "down") {
            // The spinner buttons are named from the rule's spinner with _Up or _Down appended.
            child<QToolButton>(
                w, (QByteArray(rule->spinner) + (action == "up" ? "_Up" : "_Down")).constData())
                ->click();
        } else {
            // Any other action is the name of a push button, such as the two resets.
            child<QPushButton>(w, action.toLatin1().constData())->click();
        }
        QCOMPARE(box->text(), after);
        QVERIFY(redraws.count() >= 1); // every leave, click and reset redraws
        // The left offset fed to the next fill is the shown text converted to twips.
        if (field == "txt_left")
            QCOMPARE(dmPrtSet().Prt_Left, mmTextToTwips(after.toDouble()));
        w->close();
        // Closing stores the texts as they stand.
        QCOMPARE(AppSettings::get(QStringLiteral("DM_INFO"), QString::fromLatin1(rule->key)), after);
    }

    // A spinner click keeps the keyboard focus in the field: the digits typed next go there.
    void spinnerKeepsTheFocusInTheField()
    {
        // One recipient is enough, since only the left field and its spinner are used.
        F70_HC_DM *w = open(1);
        auto *box = child<QLineEdit>(w, "txt_left");
        box->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(box->hasFocus());
        const QString before = box->text();
        QTest::mouseClick(child<QToolButton>(w, "UpD_Left_Up"), Qt::LeftButton);
        QVERIFY(box->text() != before);
        QVERIFY(box->hasFocus());
        // After the click, the field still shows the focused background colour 0x9CFFFF.
        QCOMPARE(box->palette().color(QPalette::Base), vbColor(0x9CFFFF));
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("25"));
        QCOMPARE(box->text(), QStringLiteral("25"));
        w->close();
    }

    // The label window opens centred on the screen.
    void opensCentred()
    {
        F70_HC_DM *w = open(1);
        // A gap of up to 4 pixels between the frame centre and the available screen area's centre
        // is accepted.
        const QPoint off = w->frameGeometry().center() - w->screen()->availableGeometry().center();
        QVERIFY2(off.manhattanLength() <= 4, qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
        w->close();
    }

    // Stored values are read at open. An unreadable top for the limit falls back to 74, and the
    // close writes 74 back.
    void storedPositionsLoad()
    {
        AppSettings::save(QStringLiteral("DM_INFO"), QStringLiteral("TXT_LEFT"), QStringLiteral("50"));
        AppSettings::save(QStringLiteral("DM_INFO"), QStringLiteral("TXT_LIMIT_TOP"), QStringLiteral("abc"));
        AppSettings::save(QStringLiteral("DM_INFO"), QStringLiteral("TXT_POST_TOP"), QStringLiteral("5"));
        F70_HC_DM *w = open(1);
        QCOMPARE(child<QLineEdit>(w, "txt_left")->text(), QStringLiteral("50"));
        QCOMPARE(child<QLineEdit>(w, "txt_LIMIT_top")->text(), QStringLiteral("74"));
        QCOMPARE(child<QLineEdit>(w, "txt_POST_top")->text(), QStringLiteral("5"));
        QCOMPARE(dmPrtSet().Prt_Left, mmTextToTwips(50)); // used as it stands until left
        w->close();
        QCOMPARE(AppSettings::get(QStringLiteral("DM_INFO"), QStringLiteral("TXT_LIMIT_TOP")),
            QStringLiteral("74"));
    }

    // Positions that cannot be saved at the close: the box, the window stays open once with
    // them, and the next close saves them once the file is mended, or leaves without them and
    // without a second box.
    void positionsNotSavedKeepTheWindowOnce_data()
    {
        QTest::addColumn<bool>("mended");
        QTest::newRow("mended, closed again") << true;
        QTest::newRow("closed again as it is") << false;
    }
    // A stored left of 50 is changed to 30 in the window while the settings file holds a line that
    // cannot be read.
    void positionsNotSavedKeepTheWindowOnce()
    {
        QFETCH(bool, mended);
        AppSettings::save(QStringLiteral("DM_INFO"), QStringLiteral("TXT_LEFT"), QStringLiteral("50"));
        QPointer<F70_HC_DM> w = open(1);
        child<QLineEdit>(w, "txt_left")->setText(QStringLiteral("30"));
        test::StrayLine broken;
        QVERIFY(broken.ok());
        // The boxes shown while opening are counted so that only the boxes from closing are
        // compared.
        const qsizetype boxes = services.messages.shown.size();

        w->close();
        QCOMPARE(services.messages.shown.size(), boxes + 1);
        const QString text = services.messages.last().text;
        QVERIFY(text.contains(QStringLiteral(" 行目を読み取れません（")));
        QVERIFY2(text.endsWith(QStringLiteral(
                     "印刷位置は保存されていません。設定ファイルを直してから閉じると保存します。\n"
                     "このままもう一度閉じると、保存せずに閉じます。")),
            qPrintable(text));
        // The first close is refused: the window stays with its 30, and the stored value is still
        // 50.
        QVERIFY(w && w->isVisible());
        QCOMPARE(child<QLineEdit>(w, "txt_left")->text(), QStringLiteral("30"));
        QCOMPARE(
            AppSettings::get(QStringLiteral("DM_INFO"), QStringLiteral("TXT_LEFT")), QStringLiteral("50"));

        if (mended)
            QVERIFY(broken.mend());
        // The second close adds no box. It saves 30 only when the file was mended, otherwise it
        // leaves 50.
        w->close();
        // Deletion on close is deferred, so QTRY_VERIFY waits for the QPointer to clear.
        QTRY_VERIFY(!w);
        QCOMPARE(services.messages.shown.size(), boxes + 1);
        QCOMPARE(AppSettings::get(QStringLiteral("DM_INFO"), QStringLiteral("TXT_LEFT")),
            mended ? QStringLiteral("30") : QStringLiteral("50"));
    }

    void linksOpenTheHelpPages()
    {
        F70_HC_DM *w = open(1);
        child<QPushButton>(w, "Cmd_HELP")->click();
        child<QPushButton>(w, "cmd_paper")->click();
        // The help button opens the DM help page, and the paper button opens the same page at its
        // dm0101 anchor.
        QCOMPARE(services.urls.opened.size(), 2);
        QVERIFY(services.urls.opened[0].toString().endsWith(QStringLiteral("help/dm.html")));
        QVERIFY(services.urls.opened[1].toString().endsWith(QStringLiteral("help/dm.html#dm0101")));
        w->close();
    }
};

TOLVA_TEST_MAIN(TestLabelWindow)
#include "tst_labelwindow.moc"
